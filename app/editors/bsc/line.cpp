/*
 * Reads and changes the channel images of a slot record at byte and bit level, and keeps line
 * type, speeds and terminal-adapter settings consistent with each other. BscChannels is a
 * bounds-checked view onto the record, so every change made through it lands in the record at
 * once. The speed helpers translate between codes and texts and limit a channel to what a pattern
 * allows. ApplyTachChoice ties these parts together, and its steps depend on their order, because
 * later ones read bits and speeds that earlier ones wrote.
 */
#include "app/editors/bsc/line.h"

#include "app/setupdata/linemode.h"
#include "app/setupdata/record.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cctype>

namespace kiptel::bsc {

// ---- channel access -----------------------------------------------------------

BscChannels BscChannels::Of(SetupSlotRecord& rec) {
  // The spans point into rec, so the record must outlive the view, and copies of the view share
  // the same bytes.
  std::array<std::span<std::uint8_t>, 4> imgs;
  for (int ch = 0; ch < 4; ++ch) imgs[static_cast<std::size_t>(ch)] = rec.ChImage(ch);
  return BscChannels(imgs);
}

// The one place where channel and offset are checked. Through it, a read outside the image gives 0
// and a write there does nothing, so callers cannot tell a missing byte from a stored 0.
std::uint8_t* BscChannels::At(int ch, std::size_t off) const {
  if (ch < 0 || ch > 3) return nullptr;
  const auto& img = img_[static_cast<std::size_t>(ch)];
  if (off >= img.size()) return nullptr;
  return &img[off];
}

std::uint8_t BscChannels::Get(int ch, std::size_t off) const {
  const std::uint8_t* p = At(ch, off);
  return p ? *p : 0;
}

void BscChannels::Set(int ch, std::size_t off, std::uint8_t v) {
  if (std::uint8_t* p = At(ch, off)) *p = v;
}

bool BscChannels::Bit(int ch, std::size_t off, int bit) const {
  return ((Get(ch, off) >> bit) & 1) != 0;
}

void BscChannels::SetBit(int ch, std::size_t off, int bit, bool on) {
  std::uint8_t* p = At(ch, off);
  if (!p) return;
  const auto mask = static_cast<std::uint8_t>(1u << bit);
  *p = on ? static_cast<std::uint8_t>(*p | mask) : static_cast<std::uint8_t>(*p & ~mask);
}

std::span<const std::uint8_t> BscChannels::Image(int ch) const {
  if (ch < 0 || ch > 3) return {};
  return img_[static_cast<std::size_t>(ch)];
}

std::span<std::uint8_t> BscChannels::MutableImage(int ch) {
  if (ch < 0 || ch > 3) return {};
  return img_[static_cast<std::size_t>(ch)];
}

int LastChannel(std::int16_t modelKind) { return modelKind == 3 ? 1 : 3; }

// ---- speeds -------------------------------------------------------------------

namespace {

struct SpeedEntry {
  std::uint8_t code;
  const char* text;
};

// Codes 23 to 31 are not assigned, so a code cannot serve as an index here. The texts are lower
// case because lookups compare them with lower-cased input.
constexpr SpeedEntry kSpeeds[] = {
    {0, "50"},      {1, "110"},     {2, "200"},     {3, "300"},     {4, "600"},
    {5, "1200"},    {6, "2400"},    {7, "4800"},    {8, "7200"},    {9, "9600"},
    {10, "14.4k"},  {11, "19.2k"},  {12, "48k"},    {13, "64k"},    {14, "96k"},
    {15, "128k"},   {16, "192k"},   {17, "256k"},   {18, "384k"},   {19, "512k"},
    {20, "768k"},   {21, "1024k"},  {22, "1536k"},  {32, "38.4k"},  {33, "57.6k"},
    {34, "115.2k"}, {35, "56k"},
};

// The order matters: speed flags use positions in this list, and a maximum speed covers every
// entry up to its own.
constexpr const char* kInsSpeeds[] = {"2400", "4800", "9600", "19.2k",
                                      "48k",  "56k",  "64k",  "128k"};
constexpr const char* kOtherSpeeds[] = {"1200",  "2400",  "4800", "7200",  "9600", "14.4k",
                                        "19.2k", "38.4k", "48k",  "57.6k", "64k"};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Case is ignored, so "64K" gives 13. Unknown text gives 0, which is also the code of "50".
std::uint8_t BscSpeedTextToCode(std::string_view text) {
  const std::string t = Lower(text);
  for (const auto& e : kSpeeds)
    if (t == e.text) return e.code;
  return 0;
}

const char* BscSpeedCodeToText(std::uint8_t code) {
  for (const auto& e : kSpeeds)
    if (e.code == code) return e.text;
  return "";
}

std::vector<std::string> SpeedList(std::int16_t kind) {
  if (kind == kLineInsDirect) return {std::begin(kInsSpeeds), std::end(kInsSpeeds)};
  if (kind == kLineV25bis || kind == kLineX21Call || kind == kLineModemDirect)
    return {std::begin(kOtherSpeeds), std::end(kOtherSpeeds)};
  return {};
}

// Marks the speeds up to maxText as allowed. "48k" sits at index 4, so flags 0 to 4 become 1; a
// text that is not in the list leaves every speed allowed.
void GetSpeedFlags(SpeedFlags& flags, std::string_view maxText) {
  flags.fill(0);
  const std::string m = Lower(maxText);
  std::size_t upTo = flags.size() - 1;
  for (std::size_t i = 0; i < std::size(kInsSpeeds); ++i) {
    if (m == kInsSpeeds[i]) {
      upTo = i;
      break;
    }
  }
  for (std::size_t i = 0; i <= upTo; ++i) flags[i] = 1;
}

// Replaces a speed that is not allowed by the highest allowed one. With a maximum of "48k", code
// 13 ("64k") has flag 0 and becomes 12. The result is true only for such a correction; a forced
// change returns false, so the caller does not report it.
bool CorrectSpeed(const std::vector<std::string>& items, const SpeedFlags& flags,
                  std::uint8_t& code, bool force) {
  const std::string text = BscSpeedCodeToText(code);
  // A speed missing from the list, such as 7200 under INS direct, keeps this value and counts as
  // out of range.
  bool out = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (Lower(items[i]) == Lower(text)) {
      out = i >= flags.size() || flags[i] == 0;
      break;
    }
  }
  if (force) out = true;
  if (!out) return false;
  std::string taken = text;
  // Searches from the top down for the highest allowed entry. If no flag is set, the old text
  // stays and is turned back into its code.
  for (std::size_t i = flags.size(); i-- > 0;) {
    if (flags[i] == 1 && i < items.size()) {
      taken = items[i];
      break;
    }
  }
  code = BscSpeedTextToCode(taken);
  return !force;
}

// "適用範囲外の速度が選択されています。" CR LF "通信速度の値は強制的に変更します。" CR LF
// "確認して再設定して下さい。"
const std::string kSpeedCorrectedMsg = Cp("適用範囲外の速度が選択されています。\r\n通信速度の値は強制的に変更します。\r\n確認して再設定して下さい。");

// Corrects only the channels named in patternText, such as "CH1  CH3"; the others keep their
// speed. The flags must belong to the INS speed list, since both are used with the same index.
bool CheckChSpeed(BscChannels& chs, std::int16_t modelKind, bool insDirect,
                  std::string_view patternText, const SpeedFlags& flags, bool force) {
  if (!insDirect) return false;
  const std::vector<std::string> items = SpeedList(kLineInsDirect);
  bool any = false;
  for (int ch = 0; ch <= LastChannel(modelKind); ++ch) {
    const std::string name = "CH" + std::to_string(ch + 1);
    if (patternText.find(name) == std::string_view::npos) continue;
    std::uint8_t code = chs.Get(ch, kOffSpeed);
    if (CorrectSpeed(items, flags, code, force)) any = true;
    chs.Set(ch, kOffSpeed, code);
  }
  return any;
}

bool IsHeaderBits67(std::span<const std::uint8_t> image) {
  return image.size() > kOffHeader && (image[kOffHeader] & 0xC0) == 0xC0;
}

// last is inclusive: 2 to 4 gives three bytes. A range that does not fit gives an empty vector,
// never a shortened one.
std::vector<std::uint8_t> CopyBytesOut(std::span<const std::uint8_t> src, int first, int last) {
  if (first < 0 || last < first || static_cast<std::size_t>(last) >= src.size()) return {};
  return {src.begin() + first, src.begin() + last + 1};
}

// Unlike CopyBytesOut, this cuts the copy off at the end of dst and keeps the part that fits.
void CopyBytesIn(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src, int at) {
  if (at < 0) return;
  for (std::size_t i = 0; i < src.size(); ++i) {
    const std::size_t pos = static_cast<std::size_t>(at) + i;
    if (pos >= dst.size()) break;
    dst[pos] = src[i];
  }
}

// Stores the digits of text as character codes, with their count in a separate byte. "03-12" with
// maxLen 3 keeps "031": count 3, then 30h, 33h, 31h. The limit applies to digits kept, not to
// characters read, and the kept digits are returned.
std::string TextToBytes(std::string_view text, int maxLen, std::span<std::uint8_t> dst,
                        int lenPos, int dataPos) {
  const auto put = [&](int pos, std::uint8_t v) {
    if (pos >= 0 && static_cast<std::size_t>(pos) < dst.size())
      dst[static_cast<std::size_t>(pos)] = v;
  };
  const int n = std::max(maxLen, 0);
  put(lenPos, 0);
  // The whole field is cleared first, so a shorter number leaves no digits of the old one behind.
  for (int i = 0; i < n; ++i) put(dataPos + i, 0);
  std::string kept;
  for (char c : text) {
    if (static_cast<int>(kept.size()) >= n) break;
    if (c >= '0' && c <= '9') kept.push_back(c);
  }
  put(lenPos, static_cast<std::uint8_t>(kept.size()));
  for (std::size_t i = 0; i < kept.size(); ++i)
    put(dataPos + static_cast<int>(i), static_cast<std::uint8_t>(kept[i]));
  return kept;
}

// ---- line types -------------------------------------------------------------

std::int16_t LineTypeOf(const BscChannels& chs) {
  // CH1 alone decides the line type of the slot. The second byte matters only when the first is 1;
  // combinations that match no test count as V.25bis.
  const std::uint8_t a = chs.Get(0, kOffLineType);
  const std::uint8_t b = chs.Get(0, kOffLineType2);
  if (a == 2) return kLineX21Call;
  if (a == 1 && b == 0) return kLineInsDirect;
  if (a == 1 && b == 1) return kLineModemDirect;
  return kLineV25bis;
}

void WriteLineTypeBytes(BscChannels& chs, std::int16_t kind, std::int16_t modelKind) {
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  switch (kind) {
    case kLineInsDirect: a = 1; break;
    case kLineX21Call: a = 2; break;
    case kLineModemDirect: a = 1; b = 1; break;
    default: break;
  }
  // Every channel of the model gets the same pair, although LineTypeOf reads it back from CH1
  // only. V.25bis and unknown kinds are written as 0, 0.
  for (int ch = 0; ch <= LastChannel(modelKind); ++ch) {
    chs.Set(ch, kOffLineType, a);
    chs.Set(ch, kOffLineType2, b);
  }
}

// Overwrites the fields that LXUchange forces, apart from the speed and the bit settings, with
// fixed values. Earlier values are not remembered, and all four channels are written whatever the
// model.
void ResetX21Leftovers(BscChannels& chs) {
  for (int ch = 0; ch < 4; ++ch) {
    chs.Set(ch, kOffInitMode, 0);
    chs.Set(ch, kOffTimer115, 120);
    chs.Set(ch, kOffTimer118, 29);
    chs.Set(ch, kOffTimer119, 20);
    chs.Set(ch, kOffV25Char, 0);
  }
}

void SetIncBitAll(BscChannels& chs, bool on) {
  for (int ch = 0; ch < 4; ++ch) chs.SetBit(ch, kOffHeader, 6, on);
}

void SetIncBitModel(BscChannels& chs, std::int16_t modelKind, bool on) {
  for (int ch = 0; ch <= LastChannel(modelKind); ++ch) chs.SetBit(ch, kOffHeader, 6, on);
}

void ClearChBit6(BscChannels& chs, int ch) { chs.SetBit(ch, kOffSync, 6, false); }

void ClearChBit6All(BscChannels& chs, std::int16_t modelKind) {
  for (int ch = 0; ch <= LastChannel(modelKind); ++ch) ClearChBit6(chs, ch);
}

// value is merged in as it is, so it must be 0 or 4; any other bit in it would be set as well.
void SetModemBit2(BscChannels& chs, int ch, std::uint8_t value) {
  chs.Set(ch, kOffModemCopy, static_cast<std::uint8_t>((chs.Get(ch, kOffModemCopy) & ~0x04) | value));
}

void ApplyModemBits(BscChannels& chs) {
  for (int ch = 0; ch < 4; ++ch) {
    // Bit 2 of the copy follows header bit 7, so the header must be final before this runs. Code 6
    // below sets the speed to 2400.
    SetModemBit2(chs, ch, chs.Bit(ch, kOffHeader, 7) ? 4 : 0);
    chs.SetBit(ch, kOffLineKind, 1, true);
    chs.SetBit(ch, kOffLineKind, 2, true);
    chs.Set(ch, kOffSpeed, 6);
  }
}

// The line type comes from CH1 for every channel, while the line-kind bit is the channel's own.
// SetChLineBits sets that bit for a public line and clears it for a leased one.
bool KIoffCheck(const BscChannels& chs, int ch) {
  return chs.Get(0, kOffLineType) == 2 && chs.Bit(ch, kOffLineKind, 1);
}

// Forces the settings of channels that pass KIoffCheck and leaves the others alone. n == 1 also
// sets the initial mode, the speed (code 9, 9600) and three timers; with any other n those keep
// their values.
void LXUchange(BscChannels& chs, std::int16_t modelKind, int n) {
  for (int ch = 0; ch <= LastChannel(modelKind); ++ch) {
    if (!KIoffCheck(chs, ch)) continue;
    std::uint8_t h = chs.Get(ch, kOffHeader);
    // The low nibble becomes 4 and bit 7 is set, while bit 6 survives until it is cleared below:
    // 61h becomes E4h and finally A4h. Clearing bit 6 has to follow the Set, which would otherwise
    // write the old bit back.
    h = static_cast<std::uint8_t>((h & 0xF0) | 0x04);
    h = static_cast<std::uint8_t>(h | 0x80);
    chs.Set(ch, kOffHeader, h);
    chs.SetBit(ch, kOffOpenClose, 0, false);
    chs.SetBit(ch, kOffHeader, 6, false);
    chs.SetBit(ch, kOffCarrier, 0, false);
    // Only the high nibble is replaced: 3Ah becomes 5Ah.
    chs.Set(ch, kOffCarrierTime, static_cast<std::uint8_t>((chs.Get(ch, kOffCarrierTime) & 0x0F) | 0x50));
    chs.Set(ch, kOffV25Char, 43);
    chs.SetBit(ch, kOffLineKind, 7, false);
    chs.SetBit(ch, kOffLineKind, 2, true);
    if (n == 1) {
      chs.Set(ch, kOffInitMode, 255);
      chs.Set(ch, kOffSpeed, 9);
      chs.Set(ch, kOffTimer115, 6);
      chs.Set(ch, kOffTimer118, 4);
      chs.Set(ch, kOffTimer119, 12);
    }
  }
}

// ---- terminal-adapter patterns ------------------------------------------------

namespace {

constexpr std::int8_t N = -1;  // not used

// In kinds, 0 is a leased line and 1 a public one. Codes have a meaning only together with the
// model: 2 is a single public channel here, but two leased channels in the table below.
constexpr TachPattern kModel3Patterns[] = {
    {"CH1", 1, "専用", {0, N, N, N}, "64k"},
    {"CH1", 2, "公衆", {1, N, N, N}, "64k"},
    {"CH1  CH2", 3, "公衆 公衆", {1, 1, N, N}, "48k"},
};

constexpr TachPattern kOtherPatterns[] = {
    {"CH1", 1, "専用", {0, N, N, N}, "128k"},
    {"CH1  CH3", 2, "専用 専用", {0, N, 0, N}, "48k"},
    {"CH1  CH3", 3, "専用 公衆", {0, N, 1, N}, "48k"},
    {"CH1", 7, "公衆", {1, N, N, N}, "64k"},
    {"CH1  CH2", 8, "公衆 公衆", {1, 1, N, N}, "64k"},
    {"CH1  CH2  CH3", 9, "公衆 公衆 公衆", {1, 1, 1, N}, "19.2k"},
    {"CH1  CH2  CH3  CH4", 10,
     "公衆 公衆 公衆 公衆", {1, 1, 1, 1}, "19.2k"},
};

}  // namespace

std::span<const TachPattern> TachPatterns(std::int16_t modelKind) {
  if (modelKind == 3) return kModel3Patterns;
  return kOtherPatterns;
}

// The codes have gaps (3 is followed by 7), so the table is searched rather than indexed. The
// pointer refers to a constant table and stays valid; an unknown code gives null.
const TachPattern* FindTachPattern(std::int16_t modelKind, std::int16_t code) {
  for (const auto& p : TachPatterns(modelKind))
    if (p.code == code) return &p;
  return nullptr;
}

std::string TachNote(std::int16_t modelKind, std::int16_t code) {
  const TachPattern* p = FindTachPattern(modelKind, code);
  return p ? Cp(p->note) : std::string();
}

// The flags mean "unused", so a named channel gets 0: "CH1  CH3" gives 0, 1, 0, 1, and a text
// without channel names marks all four as unused. Digits outside 1 to 4 are ignored.
std::array<std::int16_t, 4> SplitChPattern(std::string_view text) {
  std::array<std::int16_t, 4> flags{1, 1, 1, 1};
  const std::string t = Lower(text);
  std::size_t pos = t.find("ch");
  while (pos != std::string::npos) {
    if (pos + 2 < t.size()) {
      const int d = t[pos + 2] - '0';
      if (d >= 1 && d <= 4) flags[static_cast<std::size_t>(d - 1)] = 0;
    }
    pos = t.find("ch", pos + 2);
  }
  return flags;
}

void ApplyChPattern(BscChannels& chs, std::string_view text) {
  const auto flags = SplitChPattern(text);
  for (int ch = 0; ch < 4; ++ch) chs.SetBit(ch, kOffTaUnused, 0, flags[static_cast<std::size_t>(ch)] != 0);
}

// Mode 0 is a leased line and mode 1 a public one; other values change nothing. Line-kind bit 2 is
// the RS control shown on the communication (3) sheet, so a public line switches it on and a
// leased one switches it off.
void SetChLineBits(BscChannels& chs, int ch, int mode) {
  const std::int16_t lineMode = GetLineMode(chs.Image(ch));
  if (mode == 0) {
    chs.SetBit(ch, kOffLineKind, 1, false);
    chs.SetBit(ch, kOffLineKind, 2, false);
  } else if (mode == 1) {
    chs.SetBit(ch, kOffLineKind, 1, true);
    chs.SetBit(ch, kOffLineKind, 2, true);
    // Only BSC line modes get this bit; it turns a header nibble of 0 into 4, the other value that
    // CheckCom1 accepts.
    if (lineMode >= 0 && lineMode <= 2) chs.SetBit(ch, kOffHeader, 2, true);
  }
}

void SetModel3Default(BscChannels& chs, std::int16_t modelKind) {
  if (modelKind == 3) {
    chs.Set(0, kOffTaConfig, 56);
    chs.Set(1, kOffTaConfig, 56);
    return;
  }
  // The bits mean "unused", hence the negation for CH1 alone. Speed code 15 is 128k, so the value
  // 65 is kept for CH1 working alone at that speed.
  const bool ch1Alone = !chs.Bit(0, kOffTaUnused, 0) && chs.Bit(1, kOffTaUnused, 0) &&
                        chs.Bit(2, kOffTaUnused, 0) && chs.Bit(3, kOffTaUnused, 0);
  const std::uint8_t v = (ch1Alone && chs.Get(0, kOffSpeed) == 15) ? 65 : 56;
  for (int ch = 0; ch < 4; ++ch) chs.Set(ch, kOffTaConfig, v);
}

std::int16_t TachPatternCode(std::int16_t modelKind, const std::array<bool, 4>& used,
                             const std::array<bool, 4>& pub) {
  if (modelKind == 3) {
    if (used[0] && !used[1]) return pub[0] ? 2 : 1;
    // Reached when both channels are in use, and also when CH1 is not.
    return 3;
  }
  const auto only = [&](bool a, bool b, bool c, bool d) {
    return used[0] == a && used[1] == b && used[2] == c && used[3] == d;
  };
  if (only(true, false, false, false)) return pub[0] ? 7 : 1;
  if (only(true, false, true, false)) {
    // CH1 public with CH3 leased matches neither line and ends at the final 10, like any other
    // combination without a pattern of its own.
    if (!pub[0] && !pub[2]) return 2;
    if (!pub[0] && pub[2]) return 3;
  }
  if (only(true, true, false, false) && pub[0] && pub[1]) return 8;
  if (only(true, true, true, false) && pub[0] && pub[1] && pub[2]) return 9;
  return 10;
}

// Derives the code from the stored bits. Channels beyond the model's last stay marked as not in
// use, whatever their bytes hold.
std::int16_t TachPatternCode(const BscChannels& chs, std::int16_t modelKind) {
  std::array<bool, 4> used{};
  std::array<bool, 4> pub{};
  for (int ch = 0; ch <= LastChannel(modelKind); ++ch) {
    used[static_cast<std::size_t>(ch)] = !chs.Bit(ch, kOffTaUnused, 0);
    pub[static_cast<std::size_t>(ch)] = chs.Bit(ch, kOffLineKind, 1);
  }
  return TachPatternCode(modelKind, used, pub);
}

// Applies a chosen pattern to the channels. For code 1 on a model other than 3, with enabled set,
// CH1 becomes a leased line, its speed is forced to 128k (code 15), and the last step then stores
// 65 as the adapter setting.
TachResult ApplyTachChoice(BscChannels& chs, std::int16_t modelKind, std::string_view text,
                           std::int16_t code, bool enabled, SpeedFlags& flags) {
  TachResult r;
  ApplyChPattern(chs, text);
  const TachPattern* p = FindTachPattern(modelKind, code);
  if (p && enabled) {
    for (int ch = 0; ch < 4; ++ch) {
      const std::int8_t k = p->kinds[static_cast<std::size_t>(ch)];
      if (k >= 0) SetChLineBits(chs, ch, k);
    }
  }
  // Has to follow the line bits, because KIoffCheck reads the public-line bit they set.
  LXUchange(chs, modelKind, 0);
  // With an unknown code the caller's flags stay as they are and still limit the speeds below.
  if (p) GetSpeedFlags(flags, p->maxSpeed);
  // enabled doubles as force: channels named in the text then move to the top allowed speed and no
  // message is asked for. Without it, only speeds out of range are corrected and reported.
  r.speedMessage = CheckChSpeed(chs, modelKind, true, text, flags, enabled);
  // Comes last because it reads the unused bits and CH1's speed as the steps above left them.
  SetModel3Default(chs, modelKind);
  return r;
}

}  // namespace kiptel::bsc
