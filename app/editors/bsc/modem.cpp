/*
 * Reads and writes the built-in modem settings of one channel as bit fields of its image, driven
 * by one table. Each table row places a field in the bytes and pairs list texts with field values.
 * GetModemParam goes from field to list index, ModemCellText turns that index into grid text, and
 * WriteModemItem goes back from index to field. An item number outside the table gives an empty
 * result or false.
 */
#include "app/editors/bsc/modem.h"
#include "platform/cp932.h"

namespace kiptel::bsc {

namespace {

struct Item {
  const char* caption;
  std::size_t offset;
  int low;
  std::uint8_t mask;
  int count;
  const char* items[14];
  // values[k] is the field value stored for list item k, so the two orders may differ: RTS-CTS DLY
  // lists 35ms first but stores 2 for it. Only the first `count` entries are meaningful.
  std::uint8_t values[14];
};

constexpr char kUnused[] = "使用しない";
constexpr char kNormal[] = "通常動作";

constexpr Item kItems[kModemItems] = {
    {"ﾀﾞｲﾔﾙﾓｰﾄﾞ", 480, 0, 3, 3, {"DP 10PPS", "DP 20PPS", "PB"}, {0, 2, 1}},
    {"ｱﾝｻｰﾄｰﾝ", 480, 2, 1, 2,
     {"送信する", "送信しない"}, {0, 1}},
    {"受信ｲｺﾗｲｻﾞ", 480, 3, 3, 4, {"0dB", "4dB", "8dB", "16dB"}, {0, 1, 2, 3}},
    {"INC送信", kOffModemCopy, 1, 1, 2, {"1回のみ", "毎回"}, {0, 1}},
    {"自動着信", kOffModemCopy, 2, 1, 2,
     {"自動着信", "手動着信"}, {0, 1}},
    {"CRNﾓｰﾄﾞ", kOffModemCopy, 6, 3, 4,
     {kNormal, "付加なし", "「F」付加", "「N」付加"},
     {0, 1, 2, 3}},
    {"SCR", 482, 1, 1, 2, {kUnused, "使用する"}, {0, 1}},
    {"DCD DLY", 482, 2, 1, 2, {"15ms", "500ms"}, {0, 1}},
    {"RTS-CTS DLY", 482, 3, 3, 4, {"35ms", "80ms", "238ms", "1075ms"}, {2, 0, 1, 3}},
    {"ｽｹﾙﾁ時間", 482, 5, 3, 4, {"14ms", "40ms", "50ms", "150ms"}, {3, 0, 2, 1}},
    {"閉塞設定", 483, 0, 1, 2,
     {kNormal, "閉塞(ｵﾌﾌｯｸ)固定"}, {0, 1}},
    {"無通信監視", 483, 3, 1, 2,
     {kUnused, "使用する(100秒)"}, {0, 1}},
    {"送信ﾚﾍﾞﾙ設定値", 483, 4, 15, 14,
     {"-9dBm", "-10dBm", "-11dBm", "-12dBm", "-13dBm", "-14dBm", "-15dBm", "-16dBm", "-17dBm", "-18dBm", "-19dBm",
      "-20dBm", "-21dBm", "-22dBm"},
     {14, 10, 8, 6, 4, 2, 0, 3, 5, 7, 9, 11, 13, 15}},
};

// List index shown for each transmit-level field 0..15.
constexpr int kLevelShown[16] = {6, 6, 5, 7, 4, 8, 3, 9, 2, 10, 1, 11, 0, 12, 0, 13};

bool ValidItem(int item) { return item >= 0 && item < kModemItems; }

}  // namespace

std::string ModemCaption(int item) { return ValidItem(item) ? Cp(kItems[item].caption) : std::string(); }

std::vector<std::string> ModemListItems(int item) {
  if (!ValidItem(item)) return {};
  std::vector<std::string> out;
  for (int i = 0; i < kItems[item].count; ++i) out.push_back(Cp(kItems[item].items[i]));
  return out;
}

ModemParam GetModemParam(const BscChannels& chs, int ch, int item) {
  ModemParam p;
  if (!ValidItem(item)) return p;
  const Item& it = kItems[item];
  const int field = (chs.Get(ch, it.offset) >> it.low) & it.mask;
  if (item == 12) {
    // Field values 1 and 12 belong to no list item, so a search would end at -1; this table shows
    // them as item 6 (-15dBm) and item 0 (-9dBm).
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
  if (item == 10 && p.listIndex == 1) return Cp("閉塞固定");
  if (item == 11 && p.listIndex == 1) return Cp("100秒");
  return Cp(kItems[item].items[p.listIndex]);
}

bool WriteModemItem(BscChannels& chs, int ch, int item, int k) {
  if (!ValidItem(item) || k < 0 || k >= kItems[item].count) return false;
  const Item& it = kItems[item];
  const auto mask = static_cast<std::uint8_t>(it.mask << it.low);
  const auto b = chs.Get(ch, it.offset);
  // Replaces this field alone: RTS-CTS DLY item 0 (value 2, bits 3-4) on a byte 0xFF gives 0xE7 |
  // 0x10 = 0xF7.
  chs.Set(ch, it.offset, static_cast<std::uint8_t>((b & ~mask) | ((it.values[k] << it.low) & mask)));
  return true;
}

}  // namespace kiptel::bsc
