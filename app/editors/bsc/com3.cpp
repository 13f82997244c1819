/*
 * Shows and edits timers, counters and blocking values that are stored as raw bytes in a channel
 * image. One table gives each row its storage kind and offset; reading and writing both switch on
 * that kind, so the two switches must stay in step. Input boxes and lists have their own numbering
 * and reach the table through two index arrays. After a write, the enabled states have to be
 * worked out again, since several depend on the bytes just stored.
 */
#include "app/editors/bsc/com3.h"

#include "app/services/textutil.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cmath>

namespace kiptel::bsc {

namespace {

enum class Kind : std::uint8_t { HalfStep, Byte, Timer20, Counter, Blocking, BlockCount, Deblock, DeblockSize, Word, Rs };

// lo and hi bound typed numbers only. Rows with 0, 0 do not use them: half-step rows have their
// limits in WriteCom3Text, and the others are chosen from lists.
struct Row {
  const char* caption;
  Kind kind;
  std::size_t offset;
  std::int32_t lo;
  std::int32_t hi;
};

// Blocking and its count share one byte, where 1 means off and a larger value is the count.
// Deblocking and its size share one word, where 0 means off. The lower bounds 2 and 1 keep a typed
// number from switching either one off.
constexpr Row kRows[kCom3Rows] = {
    {"ﾀｲﾏｰ0:呼出ENQ送信後応答待ち", Kind::HalfStep, 110, 0, 0},
    {"ﾀｲﾏｰ2:入力確認ｾﾝｽ待ち", Kind::Byte, 112, 1, 255},
    {"ﾀｲﾏｰ3:電文送信後応答待ち", Kind::HalfStep, 113, 0, 0},
    {"ﾀｲﾏｰ6:ACK送信後応答待ち", Kind::HalfStep, 116, 0, 0},
    {"ﾀｲﾏｰ13:電文/督促ENQ受信からWACK送信まで",
     Kind::HalfStep, kOffTimer13, 0, 0},
    {"ﾀｲﾏｰ14:相手局から応答受信後TTD送信まで",
     Kind::HalfStep, kOffTimer14, 0, 0},
    {"ﾀｲﾏｰ20:呼出ENQ待ち(公衆回線 無通信監視)",
     Kind::Timer20, 76, 1, 65535},
    {"ｶｳﾝﾀｰ1:無応答時呼出ENQ再送", Kind::Counter, 127, 1, 254},
    {"ｶｳﾝﾀｰ2:NAK受信時呼出ENQ再送", Kind::Counter, 128, 1, 254},
    {"ｶｳﾝﾀｰ4:電文送信後NAK受信による再送",
     Kind::Counter, 130, 1, 254},
    {"ｶｳﾝﾀｰ5:電文送信後無応答による督促ENQ再送",
     Kind::Counter, 131, 1, 254},
    {"ｶｳﾝﾀｰ6:電文送信後WACK受信による督促ENQ再送",
     Kind::Counter, 132, 1, 254},
    {"ｶｳﾝﾀｰ7:ENQ送信後WACK受信による督促ENQ再送",
     Kind::Counter, 133, 1, 254},
    {"ｶｳﾝﾀｰ13:TTD受信", Kind::Counter, 139, 1, 254},
    {"ﾌﾞﾛｯｷﾝｸ", Kind::Blocking, kOffBlocking, 0, 0},
    {"ﾌﾞﾛｯｷﾝｸﾞ数", Kind::BlockCount, kOffBlocking, 2, 32},
    {"ﾃﾞﾌﾞﾛｯｷﾝｸﾞ", Kind::Deblock, kOffDeblockSize, 0, 0},
    {"ﾃﾞﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ", Kind::DeblockSize, kOffDeblockSize, 1, 2048},
    {"電文ﾌﾞﾛｯｸ長", Kind::Word, 23, 1, 4100},
    {"RS制御", Kind::Rs, kOffLineKind, 0, 0},
};

// Box numbers skip the list rows 14, 16 and 19, so box 14 is row 15, box 15 is row 17 and box 16
// is row 18.
constexpr int kTextRows[kCom3Boxes] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18};
constexpr int kListRows[kCom3Lists] = {14, 16, 19};

constexpr char kSuru[] = "する";
constexpr char kShinai[] = "しない";

// Words are stored low byte first: 4100 (1004h) is 04h at off and 10h at off + 1.
std::uint16_t Word(const BscChannels& chs, int ch, std::size_t off) {
  return static_cast<std::uint16_t>(chs.Get(ch, off) | (chs.Get(ch, off + 1) << 8));
}

void SetWord(BscChannels& chs, int ch, std::size_t off, std::int32_t v) {
  chs.Set(ch, off, static_cast<std::uint8_t>(v & 0xFF));
  chs.Set(ch, off + 1, static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// The typed number bounded to [lo, hi], halves to even.
std::int32_t Bounded(std::string_view text, std::int32_t lo, std::int32_t hi) { return HeldValText(text, lo, hi); }

bool IsA(std::string_view text) { return text == "A" || text == "a"; }

}  // namespace

std::string Com3Caption(int row) { return row >= 0 && row < kCom3Rows ? Cp(kRows[row].caption) : std::string(); }

std::string Com3ShortCaption(int row) {
  static constexpr const char* kShort[kCom3Rows] = {
    "ﾀｲﾏ-0",
    "ﾀｲﾏ-2",
    "ﾀｲﾏ-3",
    "ﾀｲﾏ-6",
    "ﾀｲﾏ-13",
    "ﾀｲﾏ-14",
    "*ﾀｲﾏ-20",
    "*ｶｳﾝﾀ-1",
    "*ｶｳﾝﾀ-2",
    "*ｶｳﾝﾀ-4",
    "*ｶｳﾝﾀ-5",
    "*ｶｳﾝﾀ-6",
    "*ｶｳﾝﾀ-7",
    "*ｶｳﾝﾀ-13",
    "ﾌﾞﾛｯｷﾝｸﾞ",
    "ﾌﾞﾛｯｷﾝｸﾞ数",
    "ﾃﾞﾌﾞﾛｯｷﾝｸﾞ",
    "ﾃﾞﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ",
    "電文ﾌﾞﾛｯｸ長",
    "RS信号制御",
  };
  return row >= 0 && row < kCom3Rows ? Cp(kShort[row]) : std::string();
}

int Com3TextRow(int box) { return box >= 0 && box < kCom3Boxes ? kTextRows[box] : -1; }
bool Com3TextTakesPoint(int box) {
  const int row = Com3TextRow(box);
  return row >= 0 && kRows[row].kind == Kind::HalfStep;
}
bool Com3TextTakesA(int box) {
  const int row = Com3TextRow(box);
  return row >= 0 && (kRows[row].kind == Kind::Timer20 || kRows[row].kind == Kind::Counter);
}
int Com3ListRow(int list) { return list >= 0 && list < kCom3Lists ? kListRows[list] : -1; }
std::string Com3ListItem(int k) { return k == 0 ? Cp(kSuru) : (k == 1 ? Cp(kShinai) : std::string()); }

std::string Com3CellText(int row, const BscChannels& chs, int ch) {
  if (row < 0 || row >= kCom3Rows) return {};
  const Row& r = kRows[row];
  const std::uint8_t b = chs.Get(ch, r.offset);
  switch (r.kind) {
    // The byte counts half units, so 3 is shown as 1.5.
    case Kind::HalfStep: return ScaleToText(b, 0.5);
    case Kind::Byte:
    case Kind::BlockCount: return std::to_string(b);
    case Kind::Timer20: {
      const std::uint16_t w = Word(chs, ch, r.offset);
      // Zero is the stored form of "A" here, while counters use 255. Both values lie outside the
      // range of typed numbers (1 to 65535 and 1 to 254), so a number can never turn into "A".
      return w == 0 ? "A" : std::to_string(w);
    }
    case Kind::Counter: return b == 255 ? "A" : std::to_string(b);
    case Kind::Blocking: return Cp(b == 1 ? kShinai : kSuru);
    case Kind::Deblock: return Cp(Word(chs, ch, r.offset) != 0 ? kSuru : kShinai);
    case Kind::DeblockSize:
    case Kind::Word: return std::to_string(Word(chs, ch, r.offset));
    case Kind::Rs: return Cp((b & 0x04) ? kSuru : kShinai);
  }
  return {};
}

void WriteCom3Text(BscChannels& chs, int ch, int box, std::string_view text) {
  const int row = Com3TextRow(box);
  if (row < 0) return;
  const Row& r = kRows[row];
  switch (r.kind) {
    case Kind::HalfStep: {
      // The limits 0.5 and 127 correspond to bytes 1 and 254.
      const auto v = static_cast<std::uint8_t>(DivTenths(HeldReal(ValText(text), 0.5, 127), 0.5));
      chs.Set(ch, r.offset, v);
      // Timer 0 fills two neighbouring bytes, 110 and 111, with the same value; the grid reads
      // only the first.
      if (row == 0) chs.Set(ch, r.offset + 1, v);
      break;
    }
    case Kind::Byte:
    case Kind::BlockCount: chs.Set(ch, r.offset, static_cast<std::uint8_t>(Bounded(text, r.lo, r.hi))); break;
    case Kind::Timer20: SetWord(chs, ch, r.offset, IsA(text) ? 0 : Bounded(text, r.lo, r.hi)); break;
    case Kind::Counter:
      chs.Set(ch, r.offset, IsA(text) ? 255 : static_cast<std::uint8_t>(Bounded(text, r.lo, r.hi)));
      break;
    case Kind::DeblockSize:
    case Kind::Word: SetWord(chs, ch, r.offset, Bounded(text, r.lo, r.hi)); break;
    default: break;
  }
}

void WriteCom3Item(BscChannels& chs, int ch, int list, int k) {
  if (k != 0 && k != 1) return;
  switch (list) {
    // Switching on stores the smallest count, 2, whatever the byte held; the size in the next case
    // likewise starts at 1.
    case 0: chs.Set(ch, kOffBlocking, k == 0 ? 2 : 1); break;
    case 1: SetWord(chs, ch, kOffDeblockSize, k == 0 ? 1 : 0); break;
    case 2: chs.SetBit(ch, kOffLineKind, 2, k == 0); break;
    default: break;
  }
}

// Everything starts enabled and is then narrowed by the channel's bytes. The indexes are box and
// list numbers, not rows: boxes 4, 14 and 15 are timer 13, the block count and the deblocking
// size, and list 2 is RS control.
Com3Enabled Com3EnabledFor(const BscChannels& chs, int ch, std::int16_t lineType) {
  Com3Enabled e;
  e.boxes.fill(true);
  e.lists.fill(true);
  e.boxes[4] = !chs.Bit(ch, kOffSense, 2);
  e.boxes[14] = chs.Get(ch, kOffBlocking) != 1;
  e.boxes[15] = Word(chs, ch, kOffDeblockSize) != 0;
  e.lists[2] = !KIoffCheck(chs, ch) && lineType != kLineModemDirect;
  return e;
}

}  // namespace kiptel::bsc
