#include "app/editors/bsc/modem.h"

namespace kiptel::bsc {

namespace {

struct Item {
  const char* caption;
  std::size_t offset;
  int low;
  std::uint8_t mask;
  int count;
  const char* items[14];
  std::uint8_t values[14];
};

constexpr char kUnused[] = "\x8E\x67\x97\x70\x82\xB5\x82\xC8\x82\xA2";  // 使用しない
constexpr char kNormal[] = "\x92\xCA\x8F\xED\x93\xAE\x8D\xEC";          // 通常動作

constexpr Item kItems[kModemItems] = {
    {"\xC0\xDE\xB2\xD4\xD9\xD3\xB0\xC4\xDE", 480, 0, 3, 3, {"DP 10PPS", "DP 20PPS", "PB"}, {0, 2, 1}},  // ﾀﾞｲﾔﾙﾓｰﾄﾞ
    {"\xB1\xDD\xBB\xB0\xC4\xB0\xDD", 480, 2, 1, 2,  // ｱﾝｻｰﾄｰﾝ: 送信する, 送信しない
     {"\x91\x97\x90\x4D\x82\xB7\x82\xE9", "\x91\x97\x90\x4D\x82\xB5\x82\xC8\x82\xA2"}, {0, 1}},
    {"\x8E\xF3\x90\x4D\xB2\xBA\xD7\xB2\xBB\xDE", 480, 3, 3, 4, {"0dB", "4dB", "8dB", "16dB"}, {0, 1, 2, 3}},  // 受信ｲｺﾗｲｻﾞ
    {"INC\x91\x97\x90\x4D", kOffModemCopy, 1, 1, 2, {"1\x89\xF1\x82\xCC\x82\xDD", "\x96\x88\x89\xF1"}, {0, 1}},  // INC送信: 1回のみ, 毎回
    {"\x8E\xA9\x93\xAE\x92\x85\x90\x4D", kOffModemCopy, 2, 1, 2,  // 自動着信: 自動着信, 手動着信
     {"\x8E\xA9\x93\xAE\x92\x85\x90\x4D", "\x8E\xE8\x93\xAE\x92\x85\x90\x4D"}, {0, 1}},
    {"CRN\xD3\xB0\xC4\xDE", kOffModemCopy, 6, 3, 4,  // CRNﾓｰﾄﾞ: 通常動作, 付加なし, 「F」付加, 「N」付加
     {kNormal, "\x95\x74\x89\xC1\x82\xC8\x82\xB5", "\x81\x75" "F\x81\x76\x95\x74\x89\xC1", "\x81\x75N\x81\x76\x95\x74\x89\xC1"},
     {0, 1, 2, 3}},
    {"SCR", 482, 1, 1, 2, {kUnused, "\x8E\x67\x97\x70\x82\xB7\x82\xE9"}, {0, 1}},  // 使用しない, 使用する
    {"DCD DLY", 482, 2, 1, 2, {"15ms", "500ms"}, {0, 1}},
    {"RTS-CTS DLY", 482, 3, 3, 4, {"35ms", "80ms", "238ms", "1075ms"}, {2, 0, 1, 3}},
    {"\xBD\xB9\xD9\xC1\x8E\x9E\x8A\xD4", 482, 5, 3, 4, {"14ms", "40ms", "50ms", "150ms"}, {3, 0, 2, 1}},  // ｽｹﾙﾁ時間
    {"\x95\xC2\x8D\xC7\x90\xDD\x92\xE8", 483, 0, 1, 2,  // 閉塞設定: 通常動作, 閉塞(ｵﾌﾌｯｸ)固定
     {kNormal, "\x95\xC2\x8D\xC7(\xB5\xCC\xCC\xAF\xB8)\x8C\xC5\x92\xE8"}, {0, 1}},
    {"\x96\xB3\x92\xCA\x90\x4D\x8A\xC4\x8E\x8B", 483, 3, 1, 2,  // 無通信監視: 使用しない, 使用する(100秒)
     {kUnused, "\x8E\x67\x97\x70\x82\xB7\x82\xE9(100\x95\x62)"}, {0, 1}},
    {"\x91\x97\x90\x4D\xDA\xCD\xDE\xD9\x90\xDD\x92\xE8\x92\x6C", 483, 4, 15, 14,  // 送信ﾚﾍﾞﾙ設定値
     {"-9dBm", "-10dBm", "-11dBm", "-12dBm", "-13dBm", "-14dBm", "-15dBm", "-16dBm", "-17dBm", "-18dBm", "-19dBm",
      "-20dBm", "-21dBm", "-22dBm"},
     {14, 10, 8, 6, 4, 2, 0, 3, 5, 7, 9, 11, 13, 15}},
};

// List index shown for each transmit-level field 0..15.
constexpr int kLevelShown[16] = {6, 6, 5, 7, 4, 8, 3, 9, 2, 10, 1, 11, 0, 12, 0, 13};

bool ValidItem(int item) { return item >= 0 && item < kModemItems; }

}  // namespace

const char* ModemCaption(int item) { return ValidItem(item) ? kItems[item].caption : ""; }

std::vector<std::string> ModemListItems(int item) {
  if (!ValidItem(item)) return {};
  return {std::begin(kItems[item].items), std::begin(kItems[item].items) + kItems[item].count};
}

ModemParam GetModemParam(const BscChannels& chs, int ch, int item) {
  ModemParam p;
  if (!ValidItem(item)) return p;
  const Item& it = kItems[item];
  const int field = (chs.Get(ch, it.offset) >> it.low) & it.mask;
  if (item == 12) {
    p.listIndex = kLevelShown[field];
  } else {
    for (int i = 0; i < it.count; ++i)
      if (it.values[i] == field) p.listIndex = i;
  }
  p.enabled = item != 4;
  return p;
}

std::string ModemCellText(const BscChannels& chs, int ch, int item) {
  const ModemParam p = GetModemParam(chs, ch, item);
  if (p.listIndex < 0) return {};
  if (item == 10 && p.listIndex == 1) return "\x95\xC2\x8D\xC7\x8C\xC5\x92\xE8";  // 閉塞固定
  if (item == 11 && p.listIndex == 1) return "100\x95\x62";                   // 100秒
  return kItems[item].items[p.listIndex];
}

bool WriteModemItem(BscChannels& chs, int ch, int item, int k) {
  if (!ValidItem(item) || k < 0 || k >= kItems[item].count) return false;
  const Item& it = kItems[item];
  const auto mask = static_cast<std::uint8_t>(it.mask << it.low);
  const auto b = chs.Get(ch, it.offset);
  chs.Set(ch, it.offset, static_cast<std::uint8_t>((b & ~mask) | ((it.values[k] << it.low) & mask)));
  return true;
}

}  // namespace kiptel::bsc
