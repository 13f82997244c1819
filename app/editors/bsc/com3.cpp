#include "app/editors/bsc/com3.h"

#include "app/services/textutil.h"

#include <algorithm>
#include <cmath>

namespace kiptel::bsc {

namespace {

enum class Kind : std::uint8_t { HalfStep, Byte, Timer20, Counter, Blocking, BlockCount, Deblock, DeblockSize, Word, Rs };

struct Row {
  const char* caption;
  Kind kind;
  std::size_t offset;
  std::int32_t lo;
  std::int32_t hi;
};

constexpr Row kRows[kCom3Rows] = {
    // ﾀｲﾏｰ0:呼出ENQ送信後応答待ち
    {"\xC0\xB2\xCF\xB0" "0:\x8C\xC4\x8F\x6F" "ENQ\x91\x97\x90\x4D\x8C\xE3\x89\x9E\x93\x9A\x91\xD2\x82\xBF", Kind::HalfStep, 110, 0, 0},
    // ﾀｲﾏｰ2:入力確認ｾﾝｽ待ち
    {"\xC0\xB2\xCF\xB0" "2:\x93\xFC\x97\xCD\x8A\x6D\x94\x46\xBE\xDD\xBD\x91\xD2\x82\xBF", Kind::Byte, 112, 1, 255},
    // ﾀｲﾏｰ3:電文送信後応答待ち
    {"\xC0\xB2\xCF\xB0" "3:\x93\x64\x95\xB6\x91\x97\x90\x4D\x8C\xE3\x89\x9E\x93\x9A\x91\xD2\x82\xBF", Kind::HalfStep, 113, 0, 0},
    // ﾀｲﾏｰ6:ACK送信後応答待ち
    {"\xC0\xB2\xCF\xB0" "6:ACK\x91\x97\x90\x4D\x8C\xE3\x89\x9E\x93\x9A\x91\xD2\x82\xBF", Kind::HalfStep, 116, 0, 0},
    // ﾀｲﾏｰ13:電文/督促ENQ受信からWACK送信まで
    {"\xC0\xB2\xCF\xB0" "13:\x93\x64\x95\xB6/\x93\xC2\x91\xA3" "ENQ\x8E\xF3\x90\x4D\x82\xA9\x82\xE7WACK\x91\x97\x90\x4D\x82\xDC\x82\xC5",
     Kind::HalfStep, kOffTimer13, 0, 0},
    // ﾀｲﾏｰ14:相手局から応答受信後TTD送信まで
    {"\xC0\xB2\xCF\xB0" "14:\x91\x8A\x8E\xE8\x8B\xC7\x82\xA9\x82\xE7\x89\x9E\x93\x9A\x8E\xF3\x90\x4D\x8C\xE3TTD\x91\x97\x90\x4D\x82\xDC\x82\xC5",
     Kind::HalfStep, kOffTimer14, 0, 0},
    // ﾀｲﾏｰ20:呼出ENQ待ち(公衆回線 無通信監視)
    {"\xC0\xB2\xCF\xB0" "20:\x8C\xC4\x8F\x6F" "ENQ\x91\xD2\x82\xBF(\x8C\xF6\x8F\x4F\x89\xF1\x90\xFC \x96\xB3\x92\xCA\x90\x4D\x8A\xC4\x8E\x8B)",
     Kind::Timer20, 76, 1, 65535},
    // ｶｳﾝﾀｰ1:無応答時呼出ENQ再送
    {"\xB6\xB3\xDD\xC0\xB0" "1:\x96\xB3\x89\x9E\x93\x9A\x8E\x9E\x8C\xC4\x8F\x6F" "ENQ\x8D\xC4\x91\x97", Kind::Counter, 127, 1, 254},
    // ｶｳﾝﾀｰ2:NAK受信時呼出ENQ再送
    {"\xB6\xB3\xDD\xC0\xB0" "2:NAK\x8E\xF3\x90\x4D\x8E\x9E\x8C\xC4\x8F\x6F" "ENQ\x8D\xC4\x91\x97", Kind::Counter, 128, 1, 254},
    // ｶｳﾝﾀｰ4:電文送信後NAK受信による再送
    {"\xB6\xB3\xDD\xC0\xB0" "4:\x93\x64\x95\xB6\x91\x97\x90\x4D\x8C\xE3NAK\x8E\xF3\x90\x4D\x82\xC9\x82\xE6\x82\xE9\x8D\xC4\x91\x97",
     Kind::Counter, 130, 1, 254},
    // ｶｳﾝﾀｰ5:電文送信後無応答による督促ENQ再送
    {"\xB6\xB3\xDD\xC0\xB0" "5:\x93\x64\x95\xB6\x91\x97\x90\x4D\x8C\xE3\x96\xB3\x89\x9E\x93\x9A\x82\xC9\x82\xE6\x82\xE9\x93\xC2\x91\xA3" "ENQ\x8D\xC4\x91\x97",
     Kind::Counter, 131, 1, 254},
    // ｶｳﾝﾀｰ6:電文送信後WACK受信による督促ENQ再送
    {"\xB6\xB3\xDD\xC0\xB0" "6:\x93\x64\x95\xB6\x91\x97\x90\x4D\x8C\xE3WACK\x8E\xF3\x90\x4D\x82\xC9\x82\xE6\x82\xE9\x93\xC2\x91\xA3" "ENQ\x8D\xC4\x91\x97",
     Kind::Counter, 132, 1, 254},
    // ｶｳﾝﾀｰ7:ENQ送信後WACK受信による督促ENQ再送
    {"\xB6\xB3\xDD\xC0\xB0" "7:ENQ\x91\x97\x90\x4D\x8C\xE3WACK\x8E\xF3\x90\x4D\x82\xC9\x82\xE6\x82\xE9\x93\xC2\x91\xA3" "ENQ\x8D\xC4\x91\x97",
     Kind::Counter, 133, 1, 254},
    // ｶｳﾝﾀｰ13:TTD受信
    {"\xB6\xB3\xDD\xC0\xB0" "13:TTD\x8E\xF3\x90\x4D", Kind::Counter, 139, 1, 254},
    {"\xCC\xDE\xDB\xAF\xB7\xDD\xB8", Kind::Blocking, kOffBlocking, 0, 0},                        // ﾌﾞﾛｯｷﾝｸ
    {"\xCC\xDE\xDB\xAF\xB7\xDD\xB8\xDE\x90\x94", Kind::BlockCount, kOffBlocking, 2, 32},          // ﾌﾞﾛｯｷﾝｸﾞ数
    {"\xC3\xDE\xCC\xDE\xDB\xAF\xB7\xDD\xB8\xDE", Kind::Deblock, kOffDeblockSize, 0, 0},              // ﾃﾞﾌﾞﾛｯｷﾝｸﾞ
    {"\xC3\xDE\xCC\xDE\xDB\xAF\xB7\xDD\xB8\xDE\xBB\xB2\xBD\xDE", Kind::DeblockSize, kOffDeblockSize, 1, 2048},  // ﾃﾞﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ
    {"\x93\x64\x95\xB6\xCC\xDE\xDB\xAF\xB8\x92\xB7", Kind::Word, 23, 1, 4100},          // 電文ﾌﾞﾛｯｸ長
    {"RS\x90\xA7\x8C\xE4", Kind::Rs, kOffLineKind, 0, 0},                               // RS制御
};

constexpr int kTextRows[kCom3Boxes] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18};
constexpr int kListRows[kCom3Lists] = {14, 16, 19};

constexpr char kSuru[] = "\x82\xB7\x82\xE9";            // する
constexpr char kShinai[] = "\x82\xB5\x82\xC8\x82\xA2";  // しない

std::uint16_t Word(const BscChannels& chs, int ch, std::size_t off) {
  return static_cast<std::uint16_t>(chs.Get(ch, off) | (chs.Get(ch, off + 1) << 8));
}

void SetWord(BscChannels& chs, int ch, std::size_t off, std::int32_t v) {
  chs.Set(ch, off, static_cast<std::uint8_t>(v & 0xFF));
  chs.Set(ch, off + 1, static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// The typed number bounded to [lo, hi], halves to even.
std::int32_t Bounded(std::string_view text, std::int32_t lo, std::int32_t hi) {
  double v = ValText(text);
  if (std::isnan(v)) v = 0;
  v = std::clamp(v, static_cast<double>(lo), static_cast<double>(hi));
  return std::clamp(static_cast<std::int32_t>(std::nearbyint(v)), lo, hi);
}

bool IsA(std::string_view text) { return text == "A" || text == "a"; }

}  // namespace

const char* Com3Caption(int row) { return row >= 0 && row < kCom3Rows ? kRows[row].caption : ""; }

const char* Com3ShortCaption(int row) {
  static constexpr const char* kShort[kCom3Rows] = {
    "\xC0\xB2\xCF-0",  // ﾀｲﾏ-0
    "\xC0\xB2\xCF-2",  // ﾀｲﾏ-2
    "\xC0\xB2\xCF-3",  // ﾀｲﾏ-3
    "\xC0\xB2\xCF-6",  // ﾀｲﾏ-6
    "\xC0\xB2\xCF-13",  // ﾀｲﾏ-13
    "\xC0\xB2\xCF-14",  // ﾀｲﾏ-14
    "*\xC0\xB2\xCF-20",  // *ﾀｲﾏ-20
    "*\xB6\xB3\xDD\xC0-1",  // *ｶｳﾝﾀ-1
    "*\xB6\xB3\xDD\xC0-2",  // *ｶｳﾝﾀ-2
    "*\xB6\xB3\xDD\xC0-4",  // *ｶｳﾝﾀ-4
    "*\xB6\xB3\xDD\xC0-5",  // *ｶｳﾝﾀ-5
    "*\xB6\xB3\xDD\xC0-6",  // *ｶｳﾝﾀ-6
    "*\xB6\xB3\xDD\xC0-7",  // *ｶｳﾝﾀ-7
    "*\xB6\xB3\xDD\xC0-13",  // *ｶｳﾝﾀ-13
    "\xCC\xDE\xDB\xAF\xB7\xDD\xB8\xDE",  // ﾌﾞﾛｯｷﾝｸﾞ
    "\xCC\xDE\xDB\xAF\xB7\xDD\xB8\xDE\x90\x94",  // ﾌﾞﾛｯｷﾝｸﾞ数
    "\xC3\xDE\xCC\xDE\xDB\xAF\xB7\xDD\xB8\xDE",  // ﾃﾞﾌﾞﾛｯｷﾝｸﾞ
    "\xC3\xDE\xCC\xDE\xDB\xAF\xB7\xDD\xB8\xDE\xBB\xB2\xBD\xDE",  // ﾃﾞﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ
    "\x93\x64\x95\xB6\xCC\xDE\xDB\xAF\xB8\x92\xB7",  // 電文ﾌﾞﾛｯｸ長
    "RS\x90M\x8D\x86\x90\xA7\x8C\xE4",  // RS信号制御
  };
  return row >= 0 && row < kCom3Rows ? kShort[row] : "";
}

int Com3TextRow(int box) { return box >= 0 && box < kCom3Boxes ? kTextRows[box] : -1; }
int Com3ListRow(int list) { return list >= 0 && list < kCom3Lists ? kListRows[list] : -1; }
const char* Com3ListItem(int k) { return k == 0 ? kSuru : (k == 1 ? kShinai : ""); }

std::string Com3CellText(int row, const BscChannels& chs, int ch) {
  if (row < 0 || row >= kCom3Rows) return {};
  const Row& r = kRows[row];
  const std::uint8_t b = chs.Get(ch, r.offset);
  switch (r.kind) {
    case Kind::HalfStep: return ScaleToText(b, 0.5);
    case Kind::Byte:
    case Kind::BlockCount: return std::to_string(b);
    case Kind::Timer20: {
      const std::uint16_t w = Word(chs, ch, r.offset);
      return w == 0 ? "A" : std::to_string(w);
    }
    case Kind::Counter: return b == 255 ? "A" : std::to_string(b);
    case Kind::Blocking: return b == 1 ? kShinai : kSuru;
    case Kind::Deblock: return Word(chs, ch, r.offset) != 0 ? kSuru : kShinai;
    case Kind::DeblockSize:
    case Kind::Word: return std::to_string(Word(chs, ch, r.offset));
    case Kind::Rs: return (b & 0x04) ? kSuru : kShinai;
  }
  return {};
}

void WriteCom3Text(BscChannels& chs, int ch, int box, std::string_view text) {
  const int row = Com3TextRow(box);
  if (row < 0) return;
  const Row& r = kRows[row];
  switch (r.kind) {
    case Kind::HalfStep: {
      double x = ValText(text);
      if (std::isnan(x)) x = 0;
      x = std::clamp(x, 0.5, 127.0);
      const auto v = static_cast<std::uint8_t>(DivTenths(x, 0.5));
      chs.Set(ch, r.offset, v);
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
    case 0: chs.Set(ch, kOffBlocking, k == 0 ? 2 : 1); break;
    case 1: SetWord(chs, ch, kOffDeblockSize, k == 0 ? 1 : 0); break;
    case 2: chs.SetBit(ch, kOffLineKind, 2, k == 0); break;
    default: break;
  }
}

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
