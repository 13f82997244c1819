/*
 * Turns the settings bytes of one X.25 channel into display text and back, and lays them out as
 * five editing sheets. Two constant tables drive this, one for fields picked from a list and one
 * for fields typed as text, and they tie a field to its offset and its coding. CellText reads
 * through these tables, while StoreChoice and StoreTyped write through them, so reading and
 * writing a field have to be changed together. A SheetSpec says which fields form the rows;
 * BuildGrid and FillColumn join it with the channel images. Nothing is remembered between calls:
 * the state is the image the caller passes in.
 */
#include "app/editors/x25/sheets.h"

#include "app/services/textutil.h"
#include "app/setupdata/x25rules.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cmath>

namespace kiptel::x25 {

namespace {

// ---- list texts -----------------------------------------------------------------

constexpr std::string_view kYesNo[] = {"有", "無"};
// The position in these lists is the index that Decoded returns and StoreChoice takes. Reordering
// the entries would change which bytes a text stands for.
constexpr std::string_view kRnr[] = {"RQ,CQ", "続行"};
constexpr std::string_view kSubAddrClass[] = {"IA5", "BCD"};
// Item i is stored as the code (i + 3) * 0x11, so the order and the number of entries are part of
// the coding.
constexpr std::string_view kThroughput[] = {"75", "150", "300", "600", "1200", "2400",
                                            "4800", "9600", "19.2K", "48K", "64K", "128K"};
constexpr std::string_view kRr[] = {"T-COMP", "SENSE"};
constexpr std::string_view kPaLcn[] = {"ﾀﾞｲﾅﾐｯｸ", "固定"};
constexpr std::string_view kSt[] = {"RR受信時", "DT送信直前"};
constexpr std::string_view kDataLink[] = {"無", "SQ"};
constexpr std::string_view kSeqErr[] = {"CQ", "RQ"};
constexpr std::string_view kClearStatus[] = {"2ﾊﾞｲﾄ", "4ﾊﾞｲﾄ"};
constexpr std::string_view kCause[] = {"弊社独自", "ISO準拠"};
constexpr std::string_view kRecvD[] = {"許可", "不許可"};
constexpr std::string_view kSendD[] = {"付加無", "全付加"};
// Read from the same two bytes as kDataLink, but the other way round: nonzero bytes are "SQ" in
// both lists, at index 0 here and index 1 there, while zero bytes are "RQ" here and "無" there.
constexpr std::string_view kPowerOn[] = {"SQ", "RQ"};
constexpr std::string_view kSpecStatus[] = {"0ﾊﾞｲﾄ", "4ﾊﾞｲﾄ"};

// ---- choice fields ----------------------------------------------------------------

enum class Decode : std::uint8_t {
  // Storing touches only the masked bits of the first byte, then writes that byte to all copies.
  Bits,        // (first byte & mask) != 0 shows item setIndex, else the other
  // Stored as the whole byte values[index], so values[setIndex] must be nonzero and the other one
  // zero, or a stored choice would read back as its opposite.
  AnyNonzero,  // any of the bytes nonzero shows item setIndex, else the other
  // "No item" is index -1, which CellText shows as an empty cell.
  Exact,       // values[i] shows item i, any other value no item
  // Codes 0x33 to 0xEE with two equal hex digits give items 0 to 11.
  Throughput,  // (code / 0x11) - 3; any other value item 0
  RrTiming,    // byte 2 bit 2 clear: 0; set: byte 690 0x00 -> 0, 0xFF -> 1, else none
};

// One list field and its place in the image. Which members count depends on decode: mask serves
// Bits, setIndex serves Bits and AnyNonzero, and values serves AnyNonzero, Exact and RrTiming.
// Throughput needs none of the three, since its code is computed.
struct ChoiceRule {
  Field field;
  std::size_t off;
  // Apart from AnyNonzero, decoding looks only at the first copy, so copies that differ do not
  // show up in the cell text.
  int count;  // bytes written alike
  Decode decode;
  // Two fields can share a byte through separate masks: PacketNg owns the high half of the byte at
  // kOffPacketNg and WindowNg the low half.
  std::uint8_t mask;
  // Lets one list serve both polarities: with kYesNo, a set bit means "有" for Charging (0) but "無"
  // for MBitBlock (1). The other item is found as 1 - setIndex, so this works only for lists of
  // two.
  int setIndex;
  std::array<std::uint8_t, 2> values;
  // The default for StoreChoice's compareFirst; the overload of ComparesFirst that takes a variant
  // and a sheet can overrule it.
  bool compareFirst;
  std::span<const std::string_view> items;
};

// clang-format off
constexpr ChoiceRule kChoices[] = {
  // field                   offset            n  decode               mask  set values        compare items
  {Field::Rnr,            kOffOptions2,     1, Decode::Bits,       0x10, 1, {0x00, 0x00}, true,  kRnr},
  {Field::SubAddrClass,   kOffSubAddrClass, 1, Decode::AnyNonzero, 0x00, 1, {0x00, 0xFF}, true,  kSubAddrClass},
  {Field::Throughput,     kOffThroughput,   4, Decode::Throughput, 0x00, 0, {0x00, 0x00}, true,  kThroughput},
  {Field::PacketNg,       kOffPacketNg,     1, Decode::Bits,       0xF0, 0, {0x00, 0x00}, true,  kYesNo},
  {Field::WindowNg,       kOffPacketNg,     1, Decode::Bits,       0x0F, 0, {0x00, 0x00}, true,  kYesNo},
  {Field::FirstNg,        kOffFirstNg,      1, Decode::Bits,       0xF0, 0, {0x00, 0x00}, true,  kYesNo},
  {Field::ThroughNg,      kOffFirstNg,      1, Decode::Bits,       0x0F, 0, {0x00, 0x00}, true,  kYesNo},
  {Field::Charging,       kOffCharging,     4, Decode::Bits,       0x01, 0, {0x00, 0x00}, true,  kYesNo},
  {Field::MBitBlock,      kOffOptions,      4, Decode::Bits,       0x01, 1, {0x00, 0x00}, true,  kYesNo},
  {Field::MBitHeader,     kOffOptions,      4, Decode::Bits,       0x02, 0, {0x00, 0x00}, true,  kYesNo},
  {Field::RrTiming,       kOffRrTiming,     1, Decode::RrTiming,   0x00, 0, {0x00, 0xFF}, true,  kRr},
  {Field::NoticeDte,      kOffOptions,      4, Decode::Bits,       0x04, 0, {0x00, 0x00}, true,  kYesNo},
  {Field::NoticeCud,      kOffOptions,      4, Decode::Bits,       0x08, 0, {0x00, 0x00}, true,  kYesNo},
  {Field::PaLcn,          kOffPaLcn,        1, Decode::Exact,      0x00, 0, {0x00, 0xFF}, false, kPaLcn},
  {Field::StTiming,       kOffStTiming,     1, Decode::AnyNonzero, 0x00, 1, {0x00, 0xFF}, false, kSt},
  {Field::DataLinkPacket, kOffPowerOn,      2, Decode::AnyNonzero, 0x00, 1, {0x00, 0xFF}, false, kDataLink},
  {Field::SeqErrPacket,   kOffSeqErr,       1, Decode::Bits,       0x0F, 1, {0x00, 0x00}, true,  kSeqErr},
  {Field::ClearStatus,    kOffOptions2,     1, Decode::Bits,       0x04, 1, {0x00, 0x00}, false, kClearStatus},
  {Field::FaultNotice,    kOffOptions2,     1, Decode::Bits,       0x01, 0, {0x00, 0x00}, false, kYesNo},
  {Field::CauseDiag,      kOffOptions2,     1, Decode::Bits,       0x80, 1, {0x00, 0x00}, false, kCause},
  {Field::RecvD,          kOffOptions,      4, Decode::Bits,       0x80, 1, {0x00, 0x00}, false, kRecvD},
  {Field::SendD,          kOffOptions,      4, Decode::Bits,       0x40, 1, {0x00, 0x00}, false, kSendD},
  {Field::RqOnFault,      kOffOptions2,     1, Decode::Bits,       0x20, 1, {0x00, 0x00}, false, kYesNo},
  {Field::PowerOnPacket,  kOffPowerOn,      2, Decode::AnyNonzero, 0x00, 0, {0xFF, 0x00}, false, kPowerOn},
  {Field::SpecStatus,     kOffOptions2,     1, Decode::Bits,       0x02, 1, {0x00, 0x00}, false, kSpecStatus},
};
// clang-format on

const ChoiceRule* ChoiceOf(Field f) {
  // Null is an ordinary answer here: it tells the callers that the field is not a table-driven
  // list, and they test for it.
  for (const auto& c : kChoices)
    if (c.field == f) return &c;
  return nullptr;
}

// Gives the index of the item that the image shows, or -1 when the bytes match none. CellText uses
// it for display and StoreChoice uses it to see whether a choice changes anything.
int Decoded(const ChoiceRule& c, ConstImage img) {
  const std::uint8_t first = At(img, c.off);
  switch (c.decode) {
    case Decode::Bits: return (first & c.mask) != 0 ? c.setIndex : 1 - c.setIndex;
    case Decode::AnyNonzero: {
      bool any = false;
      // The copies are joined with "or", so bytes 0x00 and 0xFF count as nonzero even though the
      // first one is zero.
      for (int k = 0; k < c.count; ++k) any = any || At(img, c.off + static_cast<std::size_t>(k)) != 0;
      return any ? c.setIndex : 1 - c.setIndex;
    }
    case Decode::Exact:
      for (int i = 0; i < 2; ++i)
        if (first == c.values[static_cast<std::size_t>(i)]) return i;
      return -1;
    case Decode::Throughput:
      // 0x99 is 9 * 0x11, so it gives 9 - 3 = 6, "4800". 0x34 is no multiple of 0x11 and falls
      // back to item 0, "75"; Mujun is what tells such a code from a real 0x33.
      return first % 0x11 == 0 && first >= 0x33 && first <= 0xEE ? first / 0x11 - 3 : 0;
    case Decode::RrTiming:
      // With the bit clear, the timing byte is not looked at, whatever it holds.
      if ((At(img, kOffRrForm) & 0x04) == 0) return 0;
      return first == 0x00 ? 0 : (first == 0xFF ? 1 : -1);
  }
  return -1;
}

// ---- text fields ------------------------------------------------------------------

enum class TextKind : std::uint8_t { Address, Count, Timer, CountA, Resp, Idle, Dte, SubAddr };

// One typed field. For Dte and SubAddr the offset is that of the length byte; the characters
// themselves lie at kOffDte and kOffSubAddr, which the code names directly.
struct TextRule {
  Field field;
  std::size_t off;
  TextKind kind;
  // When false, blanks around the letter are ignored, so " A " counts as "A" too.
  bool exactA;  // "A" only when the text is exactly "A" or "a"
};

// clang-format off
constexpr TextRule kTexts[] = {
  {Field::OwnAddr,      kOffOwnAddr,      TextKind::Address, false},
  {Field::PartnerAddr,  kOffPartnerAddr,  TextKind::Address, false},
  {Field::TimeoutCount, kOffTimeoutCount, TextKind::CountA,  false},
  {Field::MaxIRetry,    kOffMaxIRetry,    TextKind::CountA,  false},
  {Field::RespTimer,    kOffRespTimer,    TextKind::Resp,    false},
  {Field::CdOffTimer,   kOffCdOffTimer,   TextKind::Timer,   true},
  {Field::Dte,          kOffDteLen,       TextKind::Dte,     false},
  {Field::SubAddr,      kOffSubAddrLen,   TextKind::SubAddr, false},
  {Field::CrTimer,      kOffCrTimer,      TextKind::Timer,   false},
  {Field::CqTimer,      kOffCqTimer,      TextKind::Timer,   false},
  {Field::CqRetry,      kOffCqRetry,      TextKind::Count,   false},
  {Field::RqTimer,      kOffRqTimer,      TextKind::Timer,   false},
  {Field::RqRetry,      kOffRqRetry,      TextKind::Count,   false},
  {Field::ConnTimer,    kOffConnTimer,    TextKind::Timer,   false},
  {Field::IdleTimer,    kOffIdleTimer,    TextKind::Idle,    true},
  {Field::DtRrTimer,    kOffDtRrTimer,    TextKind::Timer,   false},
  {Field::RnrRrTimer,   kOffRnrRrTimer,   TextKind::Timer,   false},
  {Field::ResetTimer,   kOffResetTimer,   TextKind::Timer,   false},
  {Field::SqTimer,      kOffSqTimer,      TextKind::Timer,   false},
  {Field::SqRetry,      kOffSqRetry,      TextKind::Count,   false},
};
// clang-format on

const TextRule* TextOf(Field f) {
  for (const auto& t : kTexts)
    if (t.field == f) return &t;
  return nullptr;
}

// Cuts plain blanks only, not tabs or ideographic blanks. The result is a view into the caller's
// text and must not outlive it; a text of blanks alone gives an empty view.
std::string_view Trimmed(std::string_view t) {
  const auto first = t.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

bool IsLetterA(std::string_view t) { return t == "A" || t == "a"; }

// The leading number rounded half to even and held to lo..hi.
long Held(std::string_view text, std::int32_t lo, std::int32_t hi) { return HeldValText(text, lo, hi); }

std::string Decimal(long v) { return std::to_string(v); }

}  // namespace

// ---- fields -----------------------------------------------------------------------

Input InputOf(Field f) {
  // Speed counts as a choice without having a ChoiceRule. ChoiceItems returns an empty list for it
  // and StoreChoice returns false, so a caller needs another source for its items and another way
  // to store it.
  if (f == Field::Speed || ChoiceOf(f) != nullptr) return Input::Choice;
  if (TextOf(f) != nullptr) return Input::Text;
  // Reached by fields that CellText can show but StoreChoice and StoreTyped do not write, such as
  // PlpMode, PacketSize, WindowSize and Blocking.
  return Input::None;
}

std::span<const std::string_view> ChoiceItems(Field f) {
  const ChoiceRule* c = ChoiceOf(f);
  return c != nullptr ? c->items : std::span<const std::string_view>{};
}

bool ComparesFirst(Field f) {
  const ChoiceRule* c = ChoiceOf(f);
  return c != nullptr && c->compareFirst;
}

// The answer is meant for StoreChoice's compareFirst. False matters when the copies of a byte
// differ: picking the item already shown then still writes, and makes the copies equal. RrTiming
// is exempt on Pvc1 only, so on the first VC sheet it still compares.
bool ComparesFirst(Variant v, Sheet s, Field f) {
  if (v == Variant::Four) {
    // The lists the four-channel editor takes from the X.25 editor as they
    // are: every choice stores.
    if ((s == Sheet::Common && f == Field::Rnr) || (s == Sheet::Vc2 && f == Field::SeqErrPacket) ||
        (s == Sheet::Pvc1 && (f == Field::MBitBlock || f == Field::MBitHeader || f == Field::RrTiming)))
      return false;
  }
  return ComparesFirst(f);
}

// Returns true only when the image was written. An index outside the list, such as the -1 of an
// empty selection, changes nothing.
bool StoreChoice(Field f, Image img, int index, bool compareFirst) {
  const ChoiceRule* c = ChoiceOf(f);
  if (c == nullptr || index < 0 || index >= static_cast<int>(c->items.size())) return false;
  if (compareFirst) {
    const int shown = Decoded(*c, img);
    // A shown value that matches no item (-1) also ends here without a store.
    if (shown < 0 || shown == index) return false;
  }
  switch (c->decode) {
    case Decode::Bits: {
      std::uint8_t v = At(img, c->off);
      // Starting from the first copy keeps the neighbouring settings in the byte. For MBitHeader
      // (mask 0x02, setIndex 0) a first byte of 0x81 becomes 0x83 for item 0 and stays 0x81 for
      // item 1. The result then replaces all four copies, including any that differed.
      v = index == c->setIndex ? static_cast<std::uint8_t>(v | c->mask) : static_cast<std::uint8_t>(v & ~c->mask);
      SetCopies(img, c->off, c->count, v);
      break;
    }
    case Decode::AnyNonzero:
    case Decode::Exact: SetCopies(img, c->off, c->count, c->values[static_cast<std::size_t>(index)]); break;
    // The reverse of Decoded: item 6 gives (6 + 3) * 0x11 = 0x99.
    case Decode::Throughput: SetCopies(img, c->off, c->count, static_cast<std::uint8_t>((index + 3) * 0x11)); break;
    case Decode::RrTiming: {
      // Two bytes change together, because Decoded needs both the bit set and 0xFF in the timing
      // byte to show item 1. Only bit 2 of the form byte is touched; its other bits stay.
      const std::uint8_t form = At(img, kOffRrForm);
      Put(img, kOffRrForm, index == 0 ? static_cast<std::uint8_t>(form & ~0x04) : static_cast<std::uint8_t>(form | 0x04));
      Put(img, kOffRrTiming, c->values[static_cast<std::size_t>(index)]);
      break;
    }
  }
  return true;
}

// The text of one grid cell. List fields are settled first through the table, then fields with a
// form of their own in the switch, and the remaining typed fields as plain numbers at the end. A
// field none of these know gives an empty string.
std::string CellText(Field f, ConstImage img) {
  if (const ChoiceRule* c = ChoiceOf(f)) {
    const int i = Decoded(*c, img);
    return i < 0 ? std::string() : Cp(c->items[static_cast<std::size_t>(i)]);
  }
  switch (f) {
    case Field::Speed: return SpeedCodeToText(At(img, kOffSpeed));
    case Field::OwnAddr: return Decimal(At(img, kOffOwnAddr));
    case Field::PartnerAddr: return Decimal(At(img, kOffPartnerAddr));
    case Field::TimeoutCount:
    case Field::MaxIRetry: {
      const std::uint8_t v = At(img, TextOf(f)->off);
      // 255 is reserved for "A", which is why StoreTyped holds typed numbers for these two fields
      // to 254.
      return v == 255 ? "A" : Decimal(v);
    }
    case Field::RespTimer: return ScaleToText(At(img, kOffRespTimer), 0.5);
    case Field::PlpMode: {
      static constexpr std::string_view kModes[] = {"VC", "PVC", "その他"};
      // Nothing checks the index here, so PlpModeIndex has to stay within 0 to 2.
      return Cp(kModes[PlpModeIndex(At(img, kOffPlpMode))]);
    }
    // The word holds the size plus 3: a stored 131 is shown as 128.
    case Field::PacketSize: return Decimal(static_cast<long>(Word(img, kOffPacketSize)) - 3);
    case Field::WindowSize: return Decimal(At(img, kOffWindow));
    case Field::Blocking: {
      const std::uint16_t v = Word(img, kOffBlocking);
      return v == 0 ? Cp("なし") : Decimal(v);
    }
    case Field::Dte: {
      // The length byte comes from the image and may hold up to 255; the cap keeps the loop within
      // the address digits.
      const std::size_t n = std::min<std::size_t>(At(img, kOffDteLen), kDteMax);
      if (n == 0) return Cp("なし");
      std::string s;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = At(img, kOffDte + i / 2);
        // Two digits per byte, high half first: bytes 0x12 0x30 with length 3 read "123". For odd
        // positions the whole byte is passed, which relies on HexDigit using only the low four
        // bits.
        s += HexDigit(i % 2 == 0 ? b >> 4 : b);
      }
      return s;
    }
    case Field::SubAddr: {
      const std::size_t n = std::min<std::size_t>(At(img, kOffSubAddrLen), kSubAddrMax);
      if (n == 0) return Cp("なし");
      std::string s;
      // A zero byte ends the text early even when the length byte claims more, so the cell never
      // contains a NUL.
      for (std::size_t i = 0; i < n && At(img, kOffSubAddr + i) != 0; ++i)
        s += static_cast<char>(At(img, kOffSubAddr + i));
      return s;
    }
    case Field::IdleTimer: {
      // Zero stands for "A" as with the one-byte timers, but this timer is a word and so has its
      // own case.
      const std::uint16_t v = Word(img, kOffIdleTimer);
      return v == 0 ? "A" : Decimal(v);
    }
    default: break;
  }
  if (const TextRule* t = TextOf(f)) {
    const std::uint8_t v = At(img, t->off);
    // Only timers read zero as "A"; for a retry count, zero is a real number and is shown as "0".
    return t->kind == TextKind::Timer && v == 0 ? "A" : Decimal(v);
  }
  return {};
}

// Stores what was typed, bending it to fit instead of rejecting it: numbers are held to their
// range, unfit characters are dropped. stored stays at its default only for a field without a
// TextRule. The box members are filled for Dte and SubAddr alone; for numbers, the value that was
// really kept can be read back with CellText.
Typed StoreTyped(Field f, Image img, std::string_view text) {
  Typed out;
  const TextRule* t = TextOf(f);
  if (t == nullptr) return out;
  // For CdOffTimer and IdleTimer the raw text is compared, so " A " is not the letter there and is
  // read as a number.
  const bool letterA = IsLetterA(t->exactA ? text : Trimmed(text));
  out.stored = true;
  switch (t->kind) {
    // The range excludes both 0 and 255: typing 0 stores 1 and typing 300 stores 254.
    case TextKind::Address: Put(img, t->off, static_cast<std::uint8_t>(Held(text, 1, 254))); break;
    case TextKind::Count: {
      const long v = Held(text, 0, 255);
      Put(img, t->off, static_cast<std::uint8_t>(v));
      break;
    }
    // Zero is the code for "A", so numbers start at 1: a typed "0" is stored as 1, and only the
    // letter stores 0.
    case TextKind::Timer: Put(img, t->off, letterA ? 0 : static_cast<std::uint8_t>(Held(text, 1, 255))); break;
    case TextKind::CountA: Put(img, t->off, letterA ? 255 : static_cast<std::uint8_t>(Held(text, 1, 254))); break;
    case TextKind::Resp: {
      // The entry is held to 0.5 to 127 before it is divided into half-second steps; 127 / 0.5 is
      // 254, which still fits the byte.
      Put(img, t->off, static_cast<std::uint8_t>(DivTenths(HeldReal(ValText(text), 0.5, 127), 0.5)));
      break;
    }
    case TextKind::Idle: PutWord(img, t->off, letterA ? 0 : static_cast<std::uint16_t>(Held(text, 1, 65535))); break;
    case TextKind::Dte: {
      std::string digits;
      for (char c : text)
        if (c >= '0' && c <= '9' && digits.size() < kDteMax) digits += c;
      Put(img, kOffDteLen, static_cast<std::uint8_t>(digits.size()));
      // All eight bytes are written each time, with zero for missing digits, so nothing of a
      // longer earlier address stays behind. "12345" is stored as 0x12 0x34 0x50 and five zero
      // bytes.
      for (std::size_t k = 0; k < 8; ++k) {
        const auto d = [&](std::size_t i) { return i < digits.size() ? digits[i] - '0' : 0; };
        Put(img, kOffDte + k, static_cast<std::uint8_t>((d(2 * k) << 4) | d(2 * k + 1)));
      }
      // The comparison has to come before the move in the next step, which leaves digits without a
      // dependable value.
      out.rewriteBox = digits != text;
      out.box = std::move(digits);
      break;
    }
    case TextKind::SubAddr: {
      std::string kept;
      for (char c : text) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (alnum && kept.size() < kSubAddrMax) kept += c;
      }
      Put(img, kOffSubAddrLen, static_cast<std::uint8_t>(kept.size()));
      // The unused rest is zeroed, which removes old characters and gives CellText its end mark.
      for (std::size_t k = 0; k < kSubAddrMax; ++k)
        Put(img, kOffSubAddr + k, k < kept.size() ? static_cast<std::uint8_t>(kept[k]) : 0);
      out.rewriteBox = kept != text;
      out.box = std::move(kept);
      break;
    }
  }
  return out;
}

// ---- sheets -------------------------------------------------------------------------

namespace {

constexpr std::string_view kBlank38 = "                                      ";
// 5 ideographic blanks, 2 blanks, 2 ideographic, 8 blanks, 13 ideographic, 1 blank
constexpr std::string_view kCornerB = "　　　　　  　　        　　　　　　　　　　　　　 ";
constexpr std::string_view kCornerB4 = "　　　　　  　　        　　　　　　　　　　　　　  ";
constexpr std::string_view kCorner20 = "　　　　　　　　　　　　　　　　　　　　 ";
constexpr std::array<std::string_view, 4> kChWide = {"　　　CH1　　　", "　　　CH2　　　", "　　　CH3　　　",
                                                     "　　　CH4　　　"};
constexpr std::array<std::string_view, 4> kChB = {"　　　  CH1  　　　", "　　　  CH2  　　　", "　　　  CH3  　　　",
                                                  "　　　  CH4  　　　"};
constexpr std::array<std::string_view, 4> kChB4 = {"        CH1         ", "        CH2         ",
                                                   "        CH3         ", "        CH4         "};

// clang-format off
#define X25_COMMON_HEAD \
  {"通信速度",          Field::Speed,        "cboComDataX25",   "　通信速度"}, \
  {"自己ｱﾄﾞﾚｽ(0～255)", Field::OwnAddr,      "txtX25ComData_0", "　自己ｱﾄﾞﾚｽ (1～254)", 3}, \
  {"相手ｱﾄﾞﾚｽ(0～255)", Field::PartnerAddr,  "txtX25ComData_1", "　相手ｱﾄﾞﾚｽ (1～254)", 3}, \
  {"RNRﾀｲﾑｱｳﾄ後処理",   Field::Rnr,          "cboRNRTimeOut",   "   RNRﾀｲﾑｱｳﾄ後処理"}
// The last four rows have no control name: on the common sheet they are for display, and InputOf
// gives None for their fields. Head and tail are separate so that the four-channel table can put a
// row between them.
#define X25_COMMON_TAIL \
  {"連続ﾀｲﾑｱｳﾄ回数",    Field::TimeoutCount, "txtX25ComData_2", "* 連続ﾀｲﾑｱｳﾄ回数", 3}, \
  {"最大 I 再送回数",   Field::MaxIRetry,    "txtX25ComData_3", "* 最大 I 再送回数", 3}, \
  {"応答監視ﾀｲﾏ-",      Field::RespTimer,    "txtX25ComData_4", "   応答監視ﾀｲﾏ-(0.5秒単位)", 4}, \
  {"CD off 監視ﾀｲﾏ-",   Field::CdOffTimer,   "txtX25ComData_5", "* CD off 監視ﾀｲﾏ-(秒単位)", 3}, \
  {"PLPﾓｰﾄﾞ",           Field::PlpMode,      "", ""}, \
  {"ﾊﾟｹｯﾄｻｲｽﾞ",         Field::PacketSize,   "", ""}, \
  {"ｳｨﾝﾄﾞｳｻｲｽﾞ",        Field::WindowSize,   "", ""}, \
  {"受信ﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ",  Field::Blocking,     "", ""}

constexpr Row kCommon[] = {X25_COMMON_HEAD, X25_COMMON_TAIL};
// The extra row moves everything after it down by one: TimeoutCount is row 5 in kCommon but row 6
// here. Code that needs a row number should ask RowOf.
constexpr Row kCommon4[] = {
  X25_COMMON_HEAD,
  {"発信時の相手ｻﾌﾞｱﾄﾞﾚｽ区分", Field::SubAddrClass, "cboSubAdr", "　発信時の相手ｻﾌﾞｱﾄﾞﾚｽ区分"},
  X25_COMMON_TAIL};

#define X25_VC1_TAIL \
  {"ｽﾙｰﾌﾟｯﾄｸﾗｽ 送受信同値",              Field::Throughput, "cboThroughPut",     "　ｽﾙｰﾌﾟｯﾄｸﾗｽ"}, \
  {"ﾊﾟｹｯﾄｻｲｽﾞﾈｺﾞｼｴｰｼｮﾝ",                Field::PacketNg,   "cboPacketNG",       "　ﾊﾟｹｯﾄｻｲｽﾞﾈｺﾞｼｴｰｼｮﾝ"}, \
  {"ｳｨﾝﾄﾞｳｻｲｽﾞﾈｺﾞｼｴｰｼｮﾝ",               Field::WindowNg,   "cboWindowNG",       "　ｳｨﾝﾄﾞｳｻｲｽﾞﾈｺﾞｼｴｰｼｮﾝ"}, \
  {"ﾌｧｰｽﾄｾﾚｸﾄﾈｺﾞｼｴｰｼｮﾝ",                Field::FirstNg,    "cboFirstNG",        "　ﾌｧｰｽﾄｾﾚｸﾄﾈｺﾞｼｴｰｼｮﾝ"}, \
  {"ｽﾙｰﾌﾟｯﾄｸﾗｽﾈｺﾞｼｴｰｼｮﾝ",               Field::ThroughNg,  "cboThroughNG",      "　ｽﾙｰﾌﾟｯﾄｸﾗｽﾈｺﾞｼｴｰｼｮﾝ"}, \
  {"着信課金要求",                        Field::Charging,   "cboChakushin",      "　着信課金要求"}, \
  {"Mﾋﾞｯﾄによるﾌﾞﾛｯｷﾝｸﾞ",                Field::MBitBlock,  "cboMBitBrock",      "　Mﾋﾞｯﾄ・ﾌﾞﾛｯｷﾝｸﾞ"}, \
  {"MﾋﾞｯﾄHOST-KOB間のﾍｯﾀﾞ-反映",         Field::MBitHeader, "cboMBitBrock2",     "　Mﾋﾞｯﾄのﾍｯﾀﾞ-反映"}, \
  {"受信ﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ",                   Field::Blocking,   "txtX25ComData1_1",  "　受信ﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ", 4, true}, \
  {"RR送信ﾀｲﾐﾝｸﾞ（T-COMP/SENSE）",       Field::RrTiming,   "cboRR",             "　RR送信ﾀｲﾐﾝｸﾞ"}, \
  {"接続通知への起呼 DTEの付加",          Field::NoticeDte,  "cboSetuzoku_DTE",   "　接続通知への起呼 DTEｱﾄﾞﾚｽ付加"}, \
  {"接続通知へのCUDの付加",               Field::NoticeCud,  "cboSetuzoku_CUD",   "　接続通知へのCUD付加"}, \
  {"PAとLCNの関係付け（ﾀﾞｲﾅﾐｯｸ/固定）",  Field::PaLcn,      "cboPA_LCN",         "　PAとLCNの関係付け"}, \
  {"ST完了入力ﾀｲﾐﾝｸﾞ（RR/DT）",          Field::StTiming,   "cboST_NYURYOKU",    "  ST完了入力ﾀｲﾐﾝｸﾞ"}

constexpr Row kVc1[] = {
  {"自局DTEｱﾄﾞﾚｽ（最大15桁）", Field::Dte, "txtX25ComData1_0", "　自局DTEｱﾄﾞﾚｽ(最大15桁)", 15},
  X25_VC1_TAIL};
// SubAddr as second row shifts the shared tail by one against kVc1, and kOmitB4 is numbered to
// match.
constexpr Row kVc14[] = {
  {"自局DTEｱﾄﾞﾚｽ(自ｱﾄﾞﾚｽ)", Field::Dte,     "txtX25ComData1_0", "　自局DTEｱﾄﾞﾚｽ(最大15桁)", 15},
  {"自ｻﾌﾞｱﾄﾞﾚｽ",            Field::SubAddr, "txtX25ComData1_2", "　自ｻﾌﾞｱﾄﾞﾚｽ(最大40桁)", 40},
  X25_VC1_TAIL};

constexpr Row kVc2[] = {
  {"ﾃﾞｰﾀﾘﾝｸ確立後の送信ﾊﾟｹｯﾄ", Field::DataLinkPacket, "cboDataLink_Packet", "* ﾃﾞｰﾀﾘﾝｸ確立後の送信ﾊﾟｹｯﾄ"},
  {"CR送信後応答待ちﾀｲﾏ-",     Field::CrTimer,        "txtX25ComData2_0",   "* CR送信後応答待ちﾀｲﾏ-(秒単位)", 3},
  {"CQ送信後応答待ちﾀｲﾏ-",     Field::CqTimer,        "txtX25ComData2_1",   "* CQ送信後応答待ちﾀｲﾏ-(秒単位)", 3},
  {"CQ再送回数(除くｵﾘｼﾞﾅﾙ)",   Field::CqRetry,        "txtX25ComData2_2",   "  CQ再送回数(除くｵﾘｼﾞﾅﾙ)(最大255回)", 3},
  {"RQ送信後応答待ちﾀｲﾏ-",     Field::RqTimer,        "txtX25ComData2_3",   "* RQ送信後応答待ちﾀｲﾏ-(秒単位)", 3},
  {"RQ再送回数(除くｵﾘｼﾞﾅﾙ)",   Field::RqRetry,        "txtX25ComData2_4",   "  RQ再送回数(除くｵﾘｼﾞﾅﾙ)", 3},
  {"ｼｰｹﾝｽNo.ｴﾗｰ時送信ﾊﾟｹｯﾄ",   Field::SeqErrPacket,   "cboSCPacket",        "　ｼｰｹﾝｽNo.ｴﾗｰ時の送信ﾊﾟｹｯﾄ"},
  {"接続後応答待ちﾀｲﾏ-",       Field::ConnTimer,      "txtX25ComData2_5",   "* 接続通知入力後応答待ちﾀｲﾏ-(秒単位)", 3},
  {"無通信ﾀｲﾏ-",               Field::IdleTimer,      "txtX25ComData2_6",   "* 無通信ﾀｲﾏ-(秒単位)", 5},
  {"送信DT RR待ちﾀｲﾏ-",        Field::DtRrTimer,      "txtX25ComData2_7",   "* 送信DTに対するRR待ちﾀｲﾏ-(秒単位)", 3},
  {"RNR受信後RR待ちﾀｲﾏ-",      Field::RnrRrTimer,     "txtX25ComData2_8",   "* RNR受信後RR待ちﾀｲﾏ-(秒単位)", 3},
  {"ﾘｾｯﾄ緩衝ﾀｲﾏ-",             Field::ResetTimer,     "txtX25ComData2_9",   "* ﾘｾｯﾄ緩衝ﾀｲﾏ-(秒単位)", 3},
  {"切断通知ｽﾃｰﾀｽ長",          Field::ClearStatus,    "cboSetudan",         "  切断通知のｽﾃｰﾀｽ長"},
  {"障害通知使用",             Field::FaultNotice,    "cboSyougai",         "  障害通知の使用"},
  {"CAUSE/DIAGｺｰﾄﾞ",           Field::CauseDiag,      "cboCAUSE_DAIG",      "  CAUSE/DIAGのｺｰﾄﾞ"},
  {"受信Dﾋﾞｯﾄ使用",            Field::RecvD,          "cboRECVD",           "  受信Dビットの使用"},
  {"送信Dﾋﾞｯﾄ使用",            Field::SendD,          "cboSENDD",           "  送信Dビットの使用"},
};

// MBitBlock, MBitHeader, Blocking, RrTiming and StTiming are also on the first VC sheet under
// other control names. They are the same bytes, so a store on one sheet changes what the other
// shows.
constexpr Row kPvc1[] = {
  {"Mﾋﾞｯﾄによるﾌﾞﾛｯｷﾝｸﾞ",        Field::MBitBlock,  "cboM_Brock",      "　Mﾋﾞｯﾄ・ﾌﾞﾛｯｷﾝｸﾞ"},
  {"MﾋﾞｯﾄHOST-KOB間のﾍｯﾀﾞ-反映", Field::MBitHeader, "cboM_Header",     "　Mﾋﾞｯﾄのﾍｯﾀﾞ-反映"},
  {"受信ﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ",           Field::Blocking,   "txtX25ComData3",  "　受信ﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ", 4, true},
  {"RR送信ﾀｲﾐﾝｸﾞ",               Field::RrTiming,   "cboRR_2",         "　RR送信ﾀｲﾐﾝｸﾞ"},
  {"ST完了入力ﾀｲﾐﾝｸﾞ",           Field::StTiming,   "cboST_Nyuuryoku", "　ST完了入力ﾀｲﾐﾝｸﾞ"},
  {"PVC異常検知時のRQ送信",      Field::RqOnFault,  "RQComb",          "　PVC異常検知時のRQ送信ﾞ"},
};

// Several of these fields, such as RqTimer and ResetTimer, also stand in kVc2 and share their
// bytes with it; only the labels and control names differ.
#define X25_PVC2_TAIL \
  {"SQ送信後応答待ちﾀｲﾏ-",   Field::SqTimer,     "txtX25ComData4_0", "* SQ送信後応答待ちﾀｲﾏ-(秒単位)", 3}, \
  {"SQ再送回数(除くｵﾘｼﾞﾅﾙ)", Field::SqRetry,     "txtX25ComData4_1", "　SQ再送回数（除くｵﾘｼﾞﾅﾙ）(最大255回)", 3}, \
  {"RQ送信後応答待ちﾀｲﾏ-",   Field::RqTimer,     "txtX25ComData4_2", "* RQ送信後応答待ちﾀｲﾏ-(秒単位)", 3}, \
  {"RQ再送回数(除くｵﾘｼﾞﾅﾙ)", Field::RqRetry,     "txtX25ComData4_3", "　RQ再送回数（除くｵﾘｼﾞﾅﾙ）", 3}, \
  {"送信DT RR待ちﾀｲﾏ-",      Field::DtRrTimer,   "txtX25ComData4_4", "* 送信DTに対するRR待ちﾀｲﾏ-(秒単位)", 3}, \
  {"RNR受信後RR待ちﾀｲﾏ-",    Field::RnrRrTimer,  "txtX25ComData4_5", "* RNR受信後RR待ちﾀｲﾏ-(秒単位)", 3}, \
  {"ﾘｾｯﾄ緩衝ﾀｲﾏ-",           Field::ResetTimer,  "txtX25ComData4_6", "* ﾘｾｯﾄ緩衝ﾀｲﾏ-(秒単位)", 3}, \
  {"切断通知ｽﾃｰﾀｽ長",        Field::ClearStatus, "cboX25Out1",       "　切断通知のｽﾃｰﾀｽ長"}, \
  {"特定接続通知ｽﾃｰﾀｽ長",    Field::SpecStatus,  "cboStates_Size",   "　特定接続通知のｽﾃｰﾀｽ長"}, \
  {"CAUSE/DIAGｺｰﾄﾞ",         Field::CauseDiag,   "cboX25CAUSE_DIAG", "　CAUSE/DIAGのｺｰﾄﾞ"}, \
  {"受信Dﾋﾞｯﾄ使用",          Field::RecvD,       "cboX25RECV",       "　受信Dﾋﾞｯﾄの使用"}, \
  {"送信Dﾋﾞｯﾄ使用",          Field::SendD,       "cboX25SEND",       "　送信Dﾋﾞｯﾄの使用"}

constexpr Row kPvc2[] = {
  {"Power-ON後の送信ﾊﾟｹｯﾄ", Field::PowerOnPacket, "cboPower_On", "　ﾃﾞｰﾀﾘﾝｸ確立後の送信ﾊﾟｹｯﾄ"},
  X25_PVC2_TAIL};
// Differs from kPvc2 only in the first grid heading; field, control and edit label are the same.
constexpr Row kPvc24[] = {
  {"ﾃﾞｰﾀﾘﾝｸ確立後の送信ﾊﾟｹｯﾄ", Field::PowerOnPacket, "cboPower_On", "　ﾃﾞｰﾀﾘﾝｸ確立後の送信ﾊﾟｹｯﾄ"},
  X25_PVC2_TAIL};

// An array cannot have zero elements, so this one holds a dummy and is used through a span of
// length 0; its 0 is never part of the list.
constexpr int kOmitNone[] = {0};
// Row numbers count from 1, as in RowOf. Row 10 of kVc1 is Blocking, as are row 11 of kVc14 and
// row 3 of kPvc1, so these lists have to follow when a row is inserted or moved.
constexpr int kOmitB[] = {10};
constexpr int kOmitB4[] = {1, 2, 11};
constexpr int kOmitD[] = {3};

// SpecOf indexes this table with the numeric value of Sheet, so the order here and in kFour must
// match that enumeration.
constexpr SheetSpec kSingle[] = {
  {"grdComDataX25",  "cboX25Ch",  "fraComDataX25",  "ﾃﾞｰﾀ編集(共通)",   "通信(1)", "共通)",     "ｾｯﾄｱｯﾌﾟ情報（X25 共通）-",   kBlank38,  kChWide, kCommon, std::span(kOmitNone, 0)},
  {"grdComDataX25B", "cboX25Ch2", "fraComDataX25B", "ﾃﾞｰﾀ編集(VC 1/2)",  "通信(2)", "VC(1/2))",  "ｾｯﾄｱｯﾌﾟ情報（X25 VC1/2）-",  kCornerB,  kChB,    kVc1,    kOmitB},
  {"grdComDataX25C", "cboX25Ch3", "fraComDataX25C", "ﾃﾞｰﾀ編集(VC 2/2)",  "通信(3)", "VC(2/2))",  "ｾｯﾄｱｯﾌﾟ情報（X25 VC2/2）-",  kCorner20, kChWide, kVc2,    std::span(kOmitNone, 0)},
  {"grdComDataX25D", "cboX25Ch4", "fraComDataX25D", "ﾃﾞｰﾀ編集(PVC 1/2)", "通信(4)", "PVC(1/2))", "ｾｯﾄｱｯﾌﾟ情報（X25 PVC1/2）-", kCorner20, kChWide, kPvc1,   kOmitD},
  {"grdComDataX25E", "cboX25Ch5", "fraComDataX25E", "ﾃﾞｰﾀ編集(PVC 2/2)", "通信(5)", "PVC(2/2))", "ｾｯﾄｱｯﾌﾟ情報（X25 PVC2/2）-", kCorner20, kChWide, kPvc2,   std::span(kOmitNone, 0)},
};
constexpr SheetSpec kFour[] = {
  {"grdComDataX25",  "cboX25Ch",  "fraComDataX25",  "ﾃﾞｰﾀ編集(共通)",   "通信(1)", "共通)",     "ｾｯﾄｱｯﾌﾟ情報（X25_4CH 共通）-",   kBlank38,  kChWide, kCommon4, std::span(kOmitNone, 0)},
  {"grdComDataX25B", "cboX25Ch2", "fraComDataX25B", "ﾃﾞｰﾀ編集(VC 1/2)",  "通信(2)", "VC(1/2))",  "ｾｯﾄｱｯﾌﾟ情報（X25_4CH VC1/2）-",  kCornerB4, kChB4,   kVc14,    kOmitB4},
  {"grdComDataX25C", "cboX25Ch3", "fraComDataX25C", "ﾃﾞｰﾀ編集(VC 2/2)",  "通信(3)", "VC(2/2))",  "ｾｯﾄｱｯﾌﾟ情報（X25_4CH VC2/2）-",  kCorner20, kChWide, kVc2,     std::span(kOmitNone, 0)},
  {"grdComDataX25D", "cboX25Ch4", "fraComDataX25D", "ﾃﾞｰﾀ編集(PVC 1/2)", "通信(4)", "PVC(1/2))", "ｾｯﾄｱｯﾌﾟ情報（X25_4CH PVC1/2）-", kCorner20, kChWide, kPvc1,    kOmitD},
  {"grdComDataX25E", "cboX25Ch5", "fraComDataX25E", "ﾃﾞｰﾀ編集(PVC 2/2)", "通信(5)", "PVC(2/2))", "ｾｯﾄｱｯﾌﾟ情報（X25_4CH PVC2/2）-", kCorner20, kChWide, kPvc24,   std::span(kOmitNone, 0)},
};
#undef X25_COMMON_HEAD
#undef X25_COMMON_TAIL
#undef X25_VC1_TAIL
#undef X25_PVC2_TAIL
// clang-format on

}  // namespace

// Any variant other than Four gets the single-channel table. The reference points to constant data
// and stays valid for the whole run.
const SheetSpec& SpecOf(Variant v, Sheet s) {
  const auto i = static_cast<std::size_t>(s);
  return v == Variant::Four ? kFour[i] : kSingle[i];
}

// Counts from 1 to match the grid, where row 0 holds the channel headings; that leaves 0 free to
// mean that the sheet lacks the field.
int RowOf(const SheetSpec& spec, Field f) {
  for (std::size_t r = 0; r < spec.rows.size(); ++r)
    if (spec.rows[r].field == f) return static_cast<int>(r) + 1;
  return 0;
}

std::string_view PrintUnit(Field f) {
  // RespTimer comes first because its kind is neither Timer nor Idle and would otherwise get no
  // unit.
  if (f == Field::RespTimer) return "[0.5秒]";
  const TextRule* t = TextOf(f);
  return t != nullptr && (t->kind == TextKind::Timer || t->kind == TextKind::Idle) ? "[秒]" : "";
}

bool KeepsUntrimmed(Sheet s) { return s == Sheet::Common; }

// ---- grids -------------------------------------------------------------------------

void FillColumn(Grid& grid, const SheetSpec& spec, int ch, ConstImage img) {
  if (ch < 0 || ch >= kChannels) return;
  // Column 0 holds the row headings, so channel 0 goes into column 1.
  const auto col = static_cast<std::size_t>(ch) + 1;
  // A grid with fewer rows than the sheet is filled as far as it reaches. The column is not
  // checked, so every row needs kChannels + 1 cells, as BuildGrid makes them.
  for (std::size_t r = 0; r < spec.rows.size() && r + 1 < grid.size(); ++r)
    grid[r + 1][col] = CellText(spec.rows[r].field, img);
}

// Builds the full table at its fixed size, whatever channels are shown. A hidden channel, or one
// beyond the end of images, keeps its heading and has empty cells, so column numbers do not depend
// on the mask.
Grid BuildGrid(const SheetSpec& spec, std::span<const ConstImage> images, const ChannelMask& shown) {
  Grid grid(spec.rows.size() + 1, std::vector<std::string>(kChannels + 1));
  grid[0][0] = Cp(spec.corner);
  for (int ch = 0; ch < kChannels; ++ch)
    grid[0][static_cast<std::size_t>(ch) + 1] = Cp(spec.channelHeadings[static_cast<std::size_t>(ch)]);
  for (std::size_t r = 0; r < spec.rows.size(); ++r) grid[r + 1][0] = Cp(spec.rows[r].heading);
  for (int ch = 0; ch < kChannels; ++ch)
    if (shown[static_cast<std::size_t>(ch)] && static_cast<std::size_t>(ch) < images.size())
      FillColumn(grid, spec, ch, images[static_cast<std::size_t>(ch)]);
  return grid;
}

// ---- sheet rules ---------------------------------------------------------------------

std::array<bool, 4> PacketTabsEnabled(int plpModeIndex) {
  // The index is the position in the mode list of CellText: 0 is VC, 1 is PVC. Anything else,
  // "その他" included, leaves only the first tab open.
  switch (plpModeIndex) {
    case 0: return {true, true, false, false};
    case 1: return {false, false, true, true};
    default: return {true, false, false, false};
  }
}

// Finds settings whose raw bytes have no clear reading in the lists, which CellText does not
// reveal because it mostly looks at the first copy. The result names the controls of the VC and
// PVC sheets alike and includes those in order, with false, so a caller can also take a mark away.
// The offsets are plain numbers here, so a change of layout has to be made in this function as
// well.
std::vector<Highlight> Mujun(ConstImage img) {
  const auto same = [&](std::initializer_list<std::size_t> offs) {
    const std::uint8_t first = At(img, *offs.begin());
    return std::all_of(offs.begin(), offs.end(), [&](std::size_t o) { return At(img, o) == first; });
  };
  // Each half of the byte must be all ones or all zeros: 0xF0 passes, 0x3F does not. Two settings
  // share the byte, so a bad half marks both of their controls.
  const auto nibbles = [&](std::size_t off) {
    const std::uint8_t v = At(img, off);
    return v == 0x00 || v == 0x0F || v == 0xF0 || v == 0xFF;
  };
  const std::uint8_t tp = At(img, kOffThroughput);
  // Equal copies are not enough: four bytes of 0x34 agree but are no valid code, and Decoded would
  // show them as "75".
  const bool throughput = same({533, 534, 535, 536}) && tp % 0x11 == 0 && tp >= 0x33 && tp <= 0xEE;
  const bool packetCodes = same({526, 528, 530, 532});
  // Whole bytes are compared, so a difference in a single bit marks all six controls that depend
  // on these bytes, even those whose own bit agrees.
  const bool options = same({553, 554, 555, 556});
  // Decoded tests only the low half, so 0x05 is shown as "RQ"; here it is marked, since only 0x00
  // and 0x0F are accepted.
  const std::uint8_t seq = At(img, kOffSeqErr);
  return {
      {"cboThroughPut", !throughput},
      {"cboPacketNG", !nibbles(kOffPacketNg)},
      {"cboWindowNG", !nibbles(kOffPacketNg)},
      {"cboFirstNG", !nibbles(kOffFirstNg)},
      {"cboThroughNG", !nibbles(kOffFirstNg)},
      {"cboChakushin", !same({537, 538, 539, 540})},
      {"txtX25ComData1_1", !packetCodes},
      {"txtX25ComData3", !packetCodes},
      {"cboMBitBrock", !options},
      {"cboMBitBrock2", !options},
      {"cboM_Brock", !options},
      {"cboM_Header", !options},
      {"cboSetuzoku_DTE", !options},
      {"cboSetuzoku_CUD", !options},
      {"cboSCPacket", !(seq == 0x00 || seq == 0x0F)},
  };
}

}  // namespace kiptel::x25
