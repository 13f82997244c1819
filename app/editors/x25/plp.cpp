/*
 * Holds the working state of the PLP detail dialog for one channel, from loading the image to
 * storing it. The constructor reads mode, sizes, counts and destinations; CommitCount and
 * ChooseMode change only this working state, and Validate judges it without altering anything.
 * Store writes the result into the record. Counts and working destinations are shared with the
 * destination dialog, so BeforeDestinations has to run before that dialog reads them. Construction
 * can itself change the record, when extended mode forces PVC on the one-line board.
 */
#include "app/editors/x25/plp.h"

#include "app/editors/x25/sheets.h"
#include "app/services/textutil.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/x25rules.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace kiptel::x25 {

namespace {

constexpr char kTitleInput[] = "入力値ｴﾗｰ";
constexpr char kTitleKiptel[] = "KIPTEL";

std::string_view Trim(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// "なし", as the dialog shows a blocking size of 0, counts as "0"; full-width
// digits count as the digits they show.
std::string BlockingNumber(std::string_view text) {
  static const std::string kNone = Cp("なし");
  return Trim(text) == kNone ? std::string("0") : NarrowNumberText(text);
}

}  // namespace

// Accepts a sign, digits with an optional point, and an exponent, between spaces. At least one
// digit must stand before or after the point, so ".5" and "5." pass while "+", "1e" and empty text
// do not.
bool IsNumberText(std::string_view typed) {
  const std::string text = NarrowNumberText(typed);
  const std::string_view t = Trim(text);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == t.size();
}

std::optional<long> CountOfText(std::string_view text) {
  if (!IsNumberText(text)) return std::nullopt;
  const double v = std::trunc(ValText(text));
  // The bound keeps the cast defined where long has 32 bits, and the negated form also turns away
  // NaN.
  if (!(v >= -1e9 && v <= 1e9)) return std::nullopt;
  return static_cast<long>(v);
}

PlpDetail::PlpDetail(const SetupCtx& c, int slot, const Policy& p, LcnDestShared& shared)
    : c_(c), slot_(slot), p_(p), shared_(shared) {
  p_.lcgnCount = std::clamp(p_.lcgnCount, 1, 16);
  // The shared counts are this channel's alone: none is left over from
  // another slot's dialog, cancelled or not.
  shared_.lcgnCounts.fill(0);
  shared_.dlgFlag = 0;
  Image img = Img();
  mode_ = PlpModeIndex(At(img, kOffPlpMode));
  if (mode_ == 2) {
    closeEnabled_ = false;
    modeEnabled_ = false;
  }
  if (p_.extended && p_.variant == Variant::Single) {
    // The image is changed here at once: all four modes PVC, one LCN with code 0x40 (LCGN 0) and
    // the five VC count bytes zero. This must precede the CountLcns call below, which then finds a
    // count of 1 for LCGN 0.
    if (mode_ != 1) {
      SetCopies(img, kOffPlpMode, 4, kPlpPvc);
      SetLcnCode(img, 0, 0x40);
      Put(img, kOffLcnCount, 1);
      SetCopies(img, kOffVcTotal, 5, 0);
      forced_ = true;
      c_.setup.SlotModified[static_cast<std::size_t>(slot_)] = kFlagSet;
    }
    mode_ = 1;
    modeEnabled_ = false;
  }
  lastMode_ = mode_;
  const std::uint8_t code = At(img, kOffPacketCode + 1);
  // Codes 7 to 12 stand for 128 to 4096 bytes, so code 10 selects index 3, 1024. A code outside
  // that range falls back to index 1 (256) and is marked.
  packetMarked_ = code < 7 || code > 12;
  packet_ = packetMarked_ ? 1 : code - 7;
  const std::uint8_t win = At(img, kOffWindow);
  windowMarked_ = win < 1 || win > 7;
  window_ = windowMarked_ ? 3 : win - 1;
  const std::uint16_t blocking = Word(img, kOffBlocking);
  blocking_ = blocking == 0 ? Cp("なし") : std::to_string(blocking);
  const LcgnCounts loaded = CountLcns(img, LcnCapacity(p_.variant), p_.extended);
  for (int g = 0; g < p_.lcgnCount; ++g) counts_[static_cast<std::size_t>(g)] = loaded[static_cast<std::size_t>(g)];
  for (int g = 0; g < p_.lcgnCount; ++g) shared_.lcgnCounts[static_cast<std::size_t>(g)] = counts_[static_cast<std::size_t>(g)];
  // The working destinations of the channel's LCN entries.
  const int base = DestBase();
  const int span = p_.variant == Variant::Four ? kLcnCapacityFour : kDestEntryCount;
  // Cleared before loading so that entries past the table's count hold no leftover destination; on
  // the four-channel board the other channels' entries stay untouched.
  for (int e = base; e < base + span && e < kDestEntryCount; ++e) shared_.work[static_cast<std::size_t>(e)] = {};
  const auto cb = std::as_const(c_.setup).Record(slot_).CommonBlock();
  const int n = LcnEntries(img, LcnCapacity(p_.variant));
  for (int e = 0; e < n && base + e < kDestEntryCount; ++e) {
    for (std::size_t k = 0; k < 5; ++k)
      shared_.work[static_cast<std::size_t>(base + e)][k] = static_cast<std::int32_t>(
          GetLE32(cb, kCbDest + kDestEntrySize * static_cast<std::size_t>(base + e) + 4 * k));
  }
}

Image PlpDetail::Img() { return c_.setup.Record(slot_).ChImage(p_.channel); }

int PlpDetail::DestBase() const { return p_.variant == Variant::Four ? p_.channel * kLcnCapacityFour : 0; }

int PlpDetail::Count(int lcgn) const {
  return lcgn >= 0 && lcgn < p_.lcgnCount ? counts_[static_cast<std::size_t>(lcgn)] : 0;
}

int PlpDetail::Total() const {
  return std::accumulate(counts_.begin(), counts_.begin() + p_.lcgnCount, 0);
}

int PlpDetail::Remaining() const { return p_.limit - Total(); }

std::string PlpDetail::FirstNotice() const {
  return p_.insDirect && p_.insC ? Cp("INS-CではLCN数は1しか設定出来ません") : std::string();
}

// When the text is the count already stored for an LCGN, this is the highest value CommitCount
// would take for it: limit 16, total 10 and a typed 4 give 10. Unreadable text counts as 0.
int PlpDetail::RemainingFor(std::string_view text) const {
  const long typed = CountOfText(text).value_or(0);
  return static_cast<int>(typed) + p_.limit - Total();
}

std::string PlpDetail::CommitCount(int lcgn, std::string_view text) {
  const auto v = CountOfText(text);
  if (!v || lcgn < 0 || lcgn >= p_.lcgnCount) return "0";
  // The LCGN's own count is given back first, so retyping the same number is accepted even when
  // the limit is reached.
  const int remaining = Count(lcgn) + p_.limit - Total();
  if (*v < 0 || *v > remaining) {
    counts_[static_cast<std::size_t>(lcgn)] = 0;
    return "0";
  }
  counts_[static_cast<std::size_t>(lcgn)] = static_cast<int>(*v);
  shared_.lcgnCounts[static_cast<std::size_t>(lcgn)] = static_cast<int>(*v);
  return std::to_string(*v);
}

// An empty return means the choice was accepted, or ignored because the control is disabled or the
// index out of range; a text is the refusal to show. Refusals put mode_ back to lastMode_, the
// last accepted choice.
std::string PlpDetail::ChooseMode(int index) {
  if (!modeEnabled_ || index < 0 || index > 2) return {};
  if (index == 2 && lastMode_ != 2) {
    mode_ = lastMode_;
    return Cp("その他はここでは選択出来ません");
  }
  if (p_.insC && p_.insDirect && index == 1) {
    mode_ = lastMode_;
    return Cp("回線属性がINS-Cである為、PVCは選択出来ません");
  }
  mode_ = lastMode_ = index;
  return {};
}

void PlpDetail::BeforeDestinations() {
  // Every count the destination dialog may read, those of LCGNs the channel
  // lacks being 0.
  for (std::size_t g = 0; g < shared_.lcgnCounts.size(); ++g)
    shared_.lcgnCounts[g] = static_cast<int>(g) < p_.lcgnCount ? counts_[g] : 0;
  if (Total() < 1) SetSlotChValue(c_, slot_, p_.channel, 2);
  shared_.dlgFlag = 1;
}

// Returns the first failure, so the order decides which message appears; the zero total comes last
// because it only asks for confirmation.
PlpDetail::Check PlpDetail::Validate(int packetIndex, std::string_view blockingText) const {
  Check out;
  const auto refuse = [&](Refusal r, std::string_view text, const char* title) {
    out.refusal = r;
    out.text = Cp(text);
    out.title = Cp(title);
    return out;
  };
  if (p_.insDirect && p_.insC && mode_ == 1)
    return refuse(Refusal::InsCPvc, "回線属性がINS-Cである為、PVCは選択出来ません", kTitleInput);
  const std::string block = BlockingNumber(blockingText);
  if (!IsNumberText(block)) return refuse(Refusal::Blocking, "受信ﾊﾞｯﾌｧｻｲｽﾞの値が不正です", kTitleInput);
  const long packet = 128L << std::clamp(packetIndex, 0, 5);
  const double n = std::trunc(ValText(block));
  // Index 3 demands 1024 to 4096. Zero is let through by its text, so "0" or "なし" passes but "0.0"
  // does not.
  if (!(n >= static_cast<double>(packet) && n <= 4096) && Trim(block) != "0")
    return refuse(Refusal::Blocking, "受信ﾊﾞｯﾌｧｻｲｽﾞの値が不正です", kTitleInput);
  const int total = Total();
  // Beyond the table's capacity the LCN entries would leave the table: refused
  // like a total above the line's limit, with or without INS.
  if ((p_.insDirect && total > p_.limit) || total > LcnCapacity(p_.variant)) {
    out.refusal = Refusal::LcnTotal;
    out.text = kLcnSettingBadText;
    out.title = kTitleKiptel;
    return out;
  }
  if (p_.insDirect && total == 0) {
    out = refuse(Refusal::ZeroTotal, "総LCN数が0になります。作業を継続しますか？", kTitleKiptel);
    out.question = true;
  }
  return out;
}

// The steps depend on their order: PLP modes go in first because the VC counts and LCN codes are
// derived from the mode bytes read back from the image. With mode_ 2 those bytes stay as they
// were, so the LCGNs may keep differing modes.
int PlpDetail::Store(int packetIndex, int windowIndex, std::string_view blockingText) {
  const auto atStart = std::as_const(c_.setup).Record(slot_).Bytes();
  const std::vector<std::uint8_t> before(atStart.begin(), atStart.end());
  Image img = Img();
  // S1..S3 packet size
  const int pi = std::clamp(packetIndex, 0, 5);
  const int packet = 128 << pi;
  SetupState& setup = c_.setup;
  PutWord(img, kOffPacketSize, static_cast<std::uint16_t>(packet + 3));
  PutWord(img, kOffPacketSize2, static_cast<std::uint16_t>(packet + 3));
  SetCopies(img, kOffPacketCode, 8, static_cast<std::uint8_t>(7 + pi));
  // S4, S5 PLP mode
  if (mode_ == 0) SetCopies(img, kOffPlpMode, 4, kPlpVc);
  if (mode_ == 1) SetCopies(img, kOffPlpMode, 4, kPlpPvc);
  // S6 VC counts of LCGNs 0..3
  int vcTotal = 0;
  for (int g = 0; g < 4; ++g) {
    const int n = At(img, kOffPlpMode + static_cast<std::size_t>(g)) == kPlpVc ? Count(g) : 0;
    Put(img, kOffVcCounts + static_cast<std::size_t>(g), static_cast<std::uint8_t>(n));
    vcTotal += n;
  }
  Put(img, kOffVcTotal, static_cast<std::uint8_t>(vcTotal));
  // S7, S8 LCN table
  const int capacity = LcnCapacity(p_.variant);
  const int total = std::min(Total(), capacity);
  Put(img, kOffLcnCount, static_cast<std::uint8_t>(total));
  // The four-channel board clears one entry beyond its 16, so a full table is still followed by an
  // end code.
  const int cleared = p_.variant == Variant::Four ? kLcnCapacityFour + 1 : kLcnCapacitySingle;
  for (int e = 0; e < cleared; ++e) SetLcnCode(img, e, 0);
  int entry = 0;
  for (int g = 0; g < p_.lcgnCount; ++g) {
    // There are only four mode bytes; extended mode, with LCGNs up to 15, therefore takes the
    // first for all of them.
    const std::size_t modeOff = kOffPlpMode + (p_.extended ? 0 : static_cast<std::size_t>(g));
    const std::uint8_t code = LcgnCode(g, At(img, modeOff) == kPlpPvc, p_.extended);
    for (int k = 0; k < Count(g) && entry < capacity; ++k) SetLcnCode(img, entry++, code);
  }
  // S9 receive blocking size
  const std::string block = BlockingNumber(blockingText);
  double r = Trim(block) == "0" ? 0 : std::nearbyint(ValText(block));
  // Zero, like any value below the packet size, is raised to it. The upper bound matters too,
  // since Validate truncates while this rounds: 4096.9 passes there and becomes 4097 here.
  if (!(r >= packet)) r = packet;
  if (r >= 4096) r = 4096;
  for (int k = 0; k < 4; ++k) PutWord(img, kOffBlocking + 2 * static_cast<std::size_t>(k), static_cast<std::uint16_t>(r));
  // S10 window size
  SetCopies(img, kOffWindow, 8, static_cast<std::uint8_t>(std::clamp(windowIndex, 0, 6) + 1));
  // S11 destinations
  auto cb = setup.Record(slot_).CommonBlock();
  const int base = DestBase();
  const auto put = [&](int e, const DestValues& v) {
    if (e < 0 || e >= kDestEntryCount) return;
    for (std::size_t k = 0; k < 5; ++k)
      PutLE32(cb, kCbDest + kDestEntrySize * static_cast<std::size_t>(e) + 4 * k, static_cast<std::uint32_t>(v[k]));
  };
  // For individual destinations the channel's whole range is zeroed before the used entries are
  // written, so entries freed by a smaller count do not linger. Otherwise the first working
  // destination is copied to each used entry and later entries keep their content.
  if (GetSlotChValue(c_, slot_, p_.channel) == 1) {
    const int span = p_.variant == Variant::Four ? kLcnCapacityFour : kDestEntryCount;
    for (int e = base; e < base + span; ++e) put(e, DestValues{});
    for (int n = 0; n < total; ++n) put(base + n, shared_.work[static_cast<std::size_t>(base + n)]);
  } else {
    const DestValues first = shared_.work[static_cast<std::size_t>(base)];
    for (int n = 0; n < total; ++n) put(base + n, first);
  }
  // A stored change is an edit of the slot like any other; a close that
  // changed no byte leaves the slot's flag as it was.
  const auto after = std::as_const(setup).Record(slot_).Bytes();
  if (!std::equal(before.begin(), before.end(), after.begin(), after.end()))
    setup.SlotModified[static_cast<std::size_t>(slot_)] = kFlagSet;
  return mode_;
}

}  // namespace kiptel::x25
