/*
 * Works out how the channels of an X.25 board share an INS line and which speeds fit that use. The
 * line code bytes in channels 0 and 2 are the source: GetChSpeed decodes them into classes, and
 * GetChSpeedCode looks those up in the board's pattern table. The pattern number itself is not
 * stored, so each query derives it again. InitLineSpeed goes the other way and has to run before
 * the speed functions, whose lists depend on the pattern then found. CheckLineAttr and
 * CheckLineSpeed combine both directions for the editor.
 */
#include "app/setupdata/x25rules.h"

#include "app/services/appstate.h"
#include "app/services/ui_services.h"
#include "app/setupdata/linemode.h"

#include <algorithm>
#include <cctype>

namespace kiptel {
namespace {

struct SpeedEntry {
  std::uint8_t code;
  const char* text;
};

constexpr SpeedEntry kSpeeds[] = {
    {0, "50"},      {1, "110"},     {2, "200"},    {3, "300"},    {4, "600"},      {5, "1200"},
    {6, "2400"},    {7, "4800"},    {8, "7200"},   {9, "9600"},   {10, "14.4K"},   {11, "19.2K"},
    {12, "48K"},    {13, "64K"},    {14, "96K"},   {15, "128K"},  {16, "192K"},    {17, "256K"},
    {18, "384K"},   {19, "512K"},   {20, "768K"},  {21, "1024K"}, {22, "1536K"},   {32, "38.4K"},
    {33, "57.6K"},  {34, "115.2K"}, {35, "56K"},
};

// Speed lists.
const std::vector<std::uint8_t> kListPlain = {5, 6, 7, 9, 11, 12, 13, 14, 15};
// Order matters in these lists: GetMaxSpeedCode and GetChSpeedIndex take the last entry as the
// highest speed. Entries therefore rise by speed, not by code, which is why 35 (56K) stands
// between 12 (48K) and 13 (64K).
const std::vector<std::uint8_t> kListFull = {6, 7, 9, 11, 12, 35, 13, 15};
const std::vector<std::uint8_t> kListReduced = {6, 7, 9, 11, 12, 35, 13};
const std::vector<std::uint8_t> kList48K = {6, 7, 9, 11, 12};
const std::vector<std::uint8_t> kList192K = {6, 7, 9, 11};
const std::vector<std::uint8_t> kListInsP = {13};
const std::vector<std::uint8_t> kListEmpty = {};

// A line-usage pattern: classes of channels 0..3 and the line codes written
// into channels 0 and 2 ('p': the pair's INS-P contract code).
struct Pattern {
  std::int16_t number;
  std::int16_t cls[4];
  char code0;
  char code2;
};

constexpr std::int16_t H = kChClassHsd, C = kChClassInsC, P = kChClassInsP, U = kChClassUnused;

// Each row's classes must equal what ClassesOfCode gives for its two codes, or GetChSpeedCode
// could not recognise a pattern just applied. Row 4 shows it: '8' gives H, U and '0' gives C, C,
// which together are its four classes.
constexpr Pattern kFourPatterns[] = {
    {1, {H, U, U, U}, 'A', 'B'},  {2, {H, U, H, U}, '8', '8'},  {3, {H, U, C, U}, '8', '5'},
    {4, {H, U, C, C}, '8', '0'},  {5, {H, U, P, U}, '8', 'p'},  {6, {C, C, U, U}, '0', 'B'},
    {7, {C, U, C, U}, '5', '5'},  {8, {C, C, C, U}, '0', '5'},  {9, {C, C, C, C}, '0', '0'},
    {10, {P, U, C, U}, 'p', '5'}, {11, {P, U, U, U}, 'p', 'B'}, {12, {P, U, P, U}, 'p', 'p'},
};
constexpr Pattern kFourModel3Patterns[] = {
    {1, {H, U, U, U}, 'A', 'B'},
    {2, {C, U, U, U}, '5', 'B'},
    {3, {C, C, U, U}, '0', 'B'},
    {4, {P, U, U, U}, 'p', 'B'},
};
constexpr Pattern kSinglePatterns[] = {
    {1, {H, U, U, U}, 'A', 0},
    {2, {C, U, U, U}, '5', 0},
    {3, {P, U, U, U}, 'p', 0},
};

std::span<const Pattern> PatternsOf(InsBoard board) {
  switch (board) {
    case InsBoard::Four: return kFourPatterns;
    case InsBoard::FourModel3: return kFourModel3Patterns;
    case InsBoard::Single: return kSinglePatterns;
    default: return {};
  }
}

const Pattern* FindPattern(InsBoard board, std::int16_t number) {
  for (const auto& p : PatternsOf(board)) {
    if (p.number == number) return &p;
  }
  return nullptr;
}

// Classes of channels 0 or 2 (first) and 1 or 3 (second) by line code.
std::pair<std::int16_t, std::int16_t> ClassesOfCode(std::uint8_t code) {
  // '8' and 'A' share a class; GetChFieldText chooses between them by speed. An unlisted code
  // makes both channels invalid, a class no pattern row holds, so the lookup fails.
  switch (code) {
    case '0': return {C, C};
    case '5': return {C, U};
    case '6': case '7': case 'C': case 'D': case 'E': return {P, U};
    case '8': case 'A': return {H, U};
    case 'B': return {U, U};
    default: return {kChClassInvalid, kChClassInvalid};
  }
}

void CheckSlot(int slot) {
  if (slot < 0 || slot >= kSetupSlotCount) throw SetupRangeError("slot out of range: " + std::to_string(slot));
}

std::span<std::uint8_t> Image(const SetupCtx& c, int slot, int ch) { return c.setup.x25Records[slot].ChImage(ch); }

bool InsOn(const SetupCtx& c, int slot) { return IsX25FullMode(c, slot) == kFlagSet; }

void Tell(const SetupCtx& c, const std::string& text, MsgIcon icon) {
  if (c.dialogs == nullptr) return;
  MessageRequest req;
  req.text = text;
  req.title = c.app.AppTitle;
  req.buttons = MsgButtons::Ok;
  req.icon = icon;
  c.dialogs->Message(req);
}

// Pair 0 serves channel 0 and pair 1 serves channel 2. A zero byte falls back to '6', since 0 is
// no line code that ClassesOfCode knows.
std::uint8_t ContractCode(const SetupCtx& c, int pair) {
  const std::uint8_t v = c.setup.InsPContract[pair];
  return v == 0 ? '6' : v;
}

}  // namespace

const std::array<InsPContractKind, 5> kInsPContractKinds = {{
    {'6', kInsPFixedB1},
    {'7', kInsPFixedB2},
    {'C', kInsPGeneralB1},
    {'D', kInsPGeneralB2},
    {'E', kInsPAnyGeneral},
}};

std::uint8_t SpeedTextToCode(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  for (const auto& s : kSpeeds) {
    if (upper == s.text) return s.code;
  }
  return 255;
}

std::string SpeedCodeToText(int code) {
  for (const auto& s : kSpeeds) {
    if (s.code == code) return s.text;
  }
  return {};
}

InsBoard InsBoardOf(const SetupCtx& c, int slot) {
  const std::int16_t code = GetSlotProtocol(c.app, slot);
  if (code == 5) return c.app.ModelKind == 3 ? InsBoard::FourModel3 : InsBoard::Four;
  if (code == 4) return InsBoard::Single;
  return InsBoard::None;
}

std::vector<int> InsChannels(InsBoard board) {
  switch (board) {
    case InsBoard::Four: return {0, 1, 2, 3};
    case InsBoard::FourModel3: return {0, 1};
    case InsBoard::Single: return {0};
    default: return {};
  }
}

// Each default row puts every INS channel of the board in class INS-C: 9 is C, C, C, C on the
// four-channel board, 3 is C, C on model 3 and 2 is C on the single one.
std::int16_t DefaultInsPattern(InsBoard board) {
  switch (board) {
    case InsBoard::Four: return 9;
    case InsBoard::FourModel3: return 3;
    case InsBoard::Single: return 2;
    default: return -1;
  }
}

// A bad slot throws, but a channel the board does not have just counts as unused. Odd channels
// take their class from the pair's even channel: channel 3 reads channel 2's byte, where '0' makes
// it INS-C and '5' leaves it unused.
std::int16_t GetChSpeed(const SetupCtx& c, int slot, int ch) {
  CheckSlot(slot);
  if (ch < 0 || ch >= kSetupChannelCount) return kChClassUnused;
  if (c.app.ModelKind == 3 && ch >= 2) return kChClassUnused;
  if (GetSlotProtocol(c.app, slot) == 4 && ch > 0) return kChClassUnused;
  if (ch % 2 == 0) return ClassesOfCode(Image(c, slot, ch)[kX25OffLineCode]).first;
  return ClassesOfCode(Image(c, slot, ch - 1)[kX25OffLineCode]).second;
}

std::int16_t GetChSpeedCode(const SetupCtx& c) {
  const int slot = c.app.CurSlot;
  if (!InsOn(c, slot)) return -1;
  const InsBoard board = InsBoardOf(c, slot);
  int compared = 0;
  switch (board) {
    case InsBoard::Four: compared = 4; break;
    case InsBoard::FourModel3: compared = 2; break;
    case InsBoard::Single: compared = 1; break;
    default: return -1;
  }
  std::int16_t cls[4];
  for (int ch = 0; ch < 4; ++ch) cls[ch] = GetChSpeed(c, slot, ch);
  // Only the channels the board has are compared. On the four-channel board, codes '5' and '0'
  // give C, U, C, C, which no row lists, so the result is -1 although each code is valid alone.
  for (const auto& p : PatternsOf(board)) {
    if (std::equal(cls, cls + compared, p.cls)) return p.number;
  }
  return -1;
}

// A number unknown to the board marks its INS channels unused, clears their INS-C bits and leaves
// the line codes as they were. Speeds are not touched; callers follow up with GetMaxSpeedCode.
void InitLineSpeed(const SetupCtx& c, std::int16_t pattern) {
  const int slot = c.app.CurSlot;
  CheckSlot(slot);
  const InsBoard board = InsBoardOf(c, slot);
  const Pattern* p = FindPattern(board, pattern);
  for (int ch : InsChannels(board)) {
    const std::int16_t cls = p != nullptr ? p->cls[ch] : kChClassUnused;
    auto img = Image(c, slot, ch);
    img[kX25OffUnused] = static_cast<std::uint8_t>((img[kX25OffUnused] & ~0x01) | (cls == kChClassUnused ? 0x01 : 0));
    img[kX25OffInsC] = static_cast<std::uint8_t>((img[kX25OffInsC] & ~0x02) | (cls == kChClassInsC ? 0x02 : 0));
  }
  if (p == nullptr) return;
  // 'p' is a table marker only and is replaced by the pair's contract code before anything is
  // stored.
  Image(c, slot, 0)[kX25OffLineCode] = p->code0 == 'p' ? ContractCode(c, 0) : static_cast<std::uint8_t>(p->code0);
  if (board == InsBoard::Four || board == InsBoard::FourModel3) {
    Image(c, slot, 2)[kX25OffLineCode] = p->code2 == 'p' ? ContractCode(c, 1) : static_cast<std::uint8_t>(p->code2);
  }
}

// The pattern must be in place first, because GetMaxSpeedCode derives its list from the line codes
// just written. With INS on, pattern 9 on the four-channel board sets every channel to 11 (19.2K).
void SetLineAttrIns(const SetupCtx& c, std::int16_t pattern) {
  InitLineSpeed(c, pattern);
  for (int ch : InsChannels(InsBoardOf(c, c.app.CurSlot))) GetMaxSpeedCode(c, ch);
}

std::vector<std::uint8_t> GetSpeedList(const SetupCtx& c, int ch) {
  const std::int16_t pattern = GetChSpeedCode(c);
  if (pattern == -1) return kListPlain;
  const std::int16_t cls = GetChSpeed(c, c.app.CurSlot, ch);
  if (cls == kChClassUnused) return kListEmpty;
  if (cls == kChClassInsP) return kListInsP;
  switch (InsBoardOf(c, c.app.CurSlot)) {
    case InsBoard::Four:
      switch (pattern) {
        case 1: return kListFull;
        case 2: case 3: case 5: case 6: case 7: case 10: return kListReduced;
        // Here the channels of one pattern differ: the HSD channel 0 goes up to 64K, the INS-C
        // channels 2 and 3 only to 19.2K.
        case 4: return ch == 0 ? kListReduced : kList192K;
        case 8: return kList48K;
        case 9: return kList192K;
        default: return kListEmpty;
      }
    case InsBoard::FourModel3:
      switch (pattern) {
        case 1: return kListFull;
        case 2: case 3: return kListReduced;
        default: return kListEmpty;
      }
    case InsBoard::Single:
      switch (pattern) {
        case 1: return kListFull;
        case 2: return kListReduced;
        default: return kListEmpty;
      }
    default: return kListEmpty;
  }
}

std::vector<std::pair<std::string, std::uint8_t>> SpeedComboItems(const SetupCtx& c) {
  const auto& list = InsOn(c, c.app.CurSlot) ? kListFull : kListPlain;
  std::vector<std::pair<std::string, std::uint8_t>> items;
  for (std::uint8_t code : list) items.emplace_back(SpeedCodeToText(code), code);
  return items;
}

void FillSpeedCombo(const SetupCtx& c, SpeedCombo& combo) {
  combo.Clear();
  for (const auto& [text, code] : SpeedComboItems(c)) combo.AddItem(text, code);
}

Flag16 CheckSpeedText(const SetupCtx& c, int ch, std::string_view text) {
  if (ch < 0 || !InsOn(c, c.app.CurSlot)) return kFlagSet;
  const auto list = GetSpeedList(c, ch);
  return ToFlag(std::find(list.begin(), list.end(), SpeedTextToCode(text)) != list.end());
}

void GetMaxSpeedCode(const SetupCtx& c, int ch) {
  const auto list = GetSpeedList(c, ch);
  if (list.empty()) return;
  // The speed must be stored before GetChFieldText, which picks 'A' or '8' from it: on the
  // four-channel board pattern 1 ends at 128K and keeps 'A', pattern 2 ends at 64K and keeps '8'.
  Image(c, c.app.CurSlot, ch)[kX25OffSpeed] = list.back();
  GetChFieldText(c, ch);
}

void GetChSpeedIndex(const SetupCtx& c, int ch, Flag16& changed) {
  changed = kFlagClear;
  const auto list = GetSpeedList(c, ch);
  auto img = Image(c, c.app.CurSlot, ch);
  if (std::find(list.begin(), list.end(), img[kX25OffSpeed]) != list.end()) return;
  img[kX25OffSpeed] = list.empty() ? 0 : list.back();
  changed = kFlagSet;
}

void GetChFieldText(const SetupCtx& c, int ch) {
  const int slot = c.app.CurSlot;
  if (!InsOn(c, slot)) return;
  auto img = Image(c, slot, ch);
  const std::uint8_t code = img[kX25OffLineCode];
  // Other codes carry no speed choice and must not be overwritten. 'A' and '8' decode to the same
  // class, so the swap never changes the pattern.
  if (code != 'A' && code != '8') return;
  img[kX25OffLineCode] = img[kX25OffSpeed] == kSpeed128K ? 'A' : '8';
}

// Starts from the board's full count, 16 or 248, and cuts it by class when INS is on. With kind 5
// and pattern 4 the four channels get 16, 0, 1 and 1.
std::int16_t GetChClockMode(const SetupCtx& c, int slot, int ch) {
  CheckSlot(slot);
  if (ch < 0) return 0;
  const std::int32_t kind = c.app.SlotProtocol[slot];
  std::int16_t full = 0;
  if (kind == 5) {
    full = 16;
  } else if (kind == 3) {
    full = 248;
  } else {
    return 0;
  }
  if (!InsOn(c, slot)) return full;
  switch (GetChSpeed(c, slot, ch)) {
    case kChClassHsd: case kChClassInsP: return full;
    case kChClassInsC: return 1;
    default: return 0;
  }
}

Flag16 IsChSpeedValid(const SetupCtx& c, int slot) {
  if (!InsOn(c, slot)) return kFlagClear;
  for (int ch : InsChannels(InsBoardOf(c, slot))) {
    if (GetChSpeed(c, slot, ch) == kChClassInsC && Image(c, slot, ch)[kX25OffPlpMode] == kPlpModePvc) return kFlagSet;
  }
  return kFlagClear;
}

Flag16 IsSpeedSelectable(const SetupCtx& c, int ch) {
  if (ch < 0 || !InsOn(c, c.app.CurSlot)) return kFlagSet;
  const std::int16_t cls = GetChSpeed(c, c.app.CurSlot, ch);
  return ToFlag(cls != kChClassUnused && cls != kChClassInvalid);
}

void CheckLineAttr(const SetupCtx& c) {
  const int slot = c.app.CurSlot;
  CheckSlot(slot);
  if (c.setup.SlotLoaded[slot] == kFlagClear) return;
  const InsBoard board = InsBoardOf(c, slot);
  bool told = false;
  // Normally only channel 0 is checked; the list grows to all INS channels when the pattern had to
  // be replaced.
  std::vector<int> channels = {0};
  if (InsOn(c, slot) && GetChSpeedCode(c) == -1) {
    Tell(c, kLineAttrFixText, MsgIcon::Critical);
    told = true;
    InitLineSpeed(c, DefaultInsPattern(board));
    channels = InsChannels(board);
    for (int ch : channels) GetMaxSpeedCode(c, ch);
  }
  bool changed = false;
  for (int ch : channels) {
    // An unused channel has an empty list when a pattern matches, and GetChSpeedIndex would zero
    // its speed and report a change.
    if (GetChSpeed(c, slot, ch) == kChClassUnused) continue;
    Flag16 one = kFlagClear;
    GetChSpeedIndex(c, ch, one);
    changed = changed || one == kFlagSet;
  }
  if (changed && !told) Tell(c, kLineAttrFixText, MsgIcon::Critical);
}

void CheckLineSpeed(const SetupCtx& c, Flag16 on, Flag16 windowEnabled, SpeedCombo& combo) {
  // The flag goes first: the pattern, the speed lists and the combo items below all depend on
  // whether INS is on.
  SetX25ChFlag(c, on);
  const int slot = c.app.CurSlot;
  const InsBoard board = InsBoardOf(c, slot);
  if (windowEnabled != kFlagClear && on == kFlagSet) {
    InitLineSpeed(c, DefaultInsPattern(board));
    for (int ch : InsChannels(board)) GetMaxSpeedCode(c, ch);
  } else if (windowEnabled != kFlagClear) {
    bool changed = false;
    for (int ch : InsChannels(board)) {
      auto img = Image(c, slot, ch);
      // 56K is missing from the plain list used with INS off, so it drops to the next lower speed
      // there, 48K.
      if (img[kX25OffSpeed] == kSpeed56K) {
        img[kX25OffSpeed] = kSpeed48K;
        changed = true;
      }
      img[kX25OffInsC] = static_cast<std::uint8_t>(img[kX25OffInsC] & ~0x02);
    }
    if (changed) Tell(c, kSpeedForcedText, MsgIcon::Exclamation);
  }
  FillSpeedCombo(c, combo);
}

}  // namespace kiptel
