/*
 * Lists, loads and stores the entries of the outgoing destination table. RemoteRulesOf works out
 * from the slot which authentication texts apply, and listing, loading, checking and storing all
 * follow that result. RemoteIndex turns the typed number into an entry index for LoadRemote,
 * RemoteRefusal and ConfirmRemote. ConfirmRemote finishes its checks before it writes, then
 * normalises the port and address texts in the inputs so that the boxes and the record agree.
 */
#include "app/editors/zgtcp/com4.h"

#include "app/editors/zgtcp/com1.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kiptel::zgtcp {

namespace {

// Index 0 belongs to grid column 1; column 0 holds the entry number and gets an empty heading from
// RemoteHeading.
constexpr std::string_view kHeadings[] = {"端末電話番号", "接続先IPｱﾄﾞﾚｽ", "接続先ﾎﾟｰﾄ番号", "認証方式",
                                          "認証ﾕｰｻﾞID",   "認証ﾊﾟｽﾜｰﾄﾞ",   "ｱﾄﾞﾚｽﾌｨｰﾙﾄﾞ圧縮", "TCP/IPﾍｯﾀﾞ圧縮",
                                          "ﾏｼﾞｯｸﾅﾝﾊﾞｰ使用", "発信時IPｱﾄﾞﾚｽ", "KOB ID",          "KOB ﾊﾟｽﾜｰﾄﾞ"};
constexpr std::string_view kTextCaptions[kRemoteTexts] = {"編集対象 No.", "端末電話番号", "接続先ﾎﾟｰﾄ番号", "認証ﾕｰｻﾞID",
                                                           "認証ﾊﾟｽﾜｰﾄﾞ",  "KOB ID",       "KOB ﾊﾟｽﾜｰﾄﾞ"};
// There is no automatic choice here, so no authentication is stored as 2, whereas the incoming
// options store it as 3; the two bytes are not interchangeable.
constexpr std::string_view kMethod[] = {"CHAP", "PAP", "認証なし"};
constexpr std::string_view kComp[] = {"圧縮あり", "圧縮なし"};
constexpr std::string_view kUse[] = {"使用する", "使用しない"};
constexpr std::string_view kOutIp[] = {"接続先が割当", "自己のIPを割当"};

// The order is that of the list boxes and must stay the same here, in ListValues and in
// RemoteListItems, because all three are indexed by box number.
std::array<std::uint8_t*, kRemoteLists> ListBytes(OutRemoteEntry& e) {
  return {&e.AuthMethod, &e.AddrComp, &e.HdrComp, &e.MagicNumber, &e.OutIpMode};
}
std::array<std::uint8_t, kRemoteLists> ListValues(const OutRemoteEntry& e) {
  return {e.AuthMethod, e.AddrComp, e.HdrComp, e.MagicNumber, e.OutIpMode};
}

std::string ListText(int box, int value) {
  const auto items = RemoteListItems(box);
  return value >= 0 && value < static_cast<int>(items.size()) ? Cp(items[static_cast<std::size_t>(value)])
                                                                 : std::string();
}

// The first `n` characters of a CP932 text.
std::string FirstChars(std::string_view cp932, std::size_t n) {
  // Stepping by whole characters keeps a double-byte character from being split. The step is at
  // least 1 so the loop always moves on, and substr stops at the end of the text should pos run
  // past it.
  std::size_t pos = 0;
  for (std::size_t k = 0; k < n && pos < cp932.size(); ++k) pos += std::max<std::size_t>(1, Cp932CharLength(cp932, pos));
  return std::string(cp932.substr(0, pos));
}

int RemoteCount(const ZtcpExtRecord& ext) {
  return std::min<int>(ext.OutRemoteCount, static_cast<int>(ext.OutRemote.size()));
}

}  // namespace

std::string_view RemoteHeading(int column) {
  return column >= 1 && column < kRemoteColumns ? kHeadings[column - 1] : std::string_view();
}

std::span<const std::string_view> RemoteListItems(int box) {
  switch (box) {
    case 0: return kMethod;
    case 1:
    case 2: return kComp;
    case 3: return kUse;
    case 4: return kOutIp;
    default: return {};
  }
}

RemoteRules RemoteRulesOf(const SetupSlotRecord& rec, const ZtcpExtRecord& ext, bool locked) {
  RemoteRules r;
  r.allowed = !locked;
  r.twoWay = At(rec.ChImage(0), kOffDirection) != 0;
  r.kob = ext.FileVersion == 3;
  return r;
}

std::vector<RemoteRow> RemoteRows(const ZtcpExtRecord& ext, const RemoteRules& rules) {
  std::vector<RemoteRow> rows;
  for (int i = 0; i < RemoteCount(ext); ++i) {
    const OutRemoteEntry& e = ext.OutRemote[static_cast<std::size_t>(i)];
    // Free entries are skipped but numbering follows the table position, so the entry at index 4
    // is listed as "0005" even if those before it are free.
    if (IsOutRemoteEntryEmpty(e)) continue;
    RemoteRow r;
    r.index = i;
    char num[16];
    std::snprintf(num, sizeof num, "%04d", i + 1);
    r.cells[0] = num;
    // Only the grid cell is shortened to 12 characters; LoadRemote hands out the whole number.
    r.cells[1] = FirstChars(e.Phone, 12);
    r.cells[2] = OctetText(e.Address);
    r.cells[3] = e.Port;
    const auto values = ListValues(e);
    r.cells[4] = ListText(0, values[0]);
    // The method sits in column 4 and columns 5 and 6 hold the user ID and password, so boxes 1 to
    // 4 land in columns 7 to 10.
    for (int box = 1; box < kRemoteLists; ++box) r.cells[static_cast<std::size_t>(6 + box)] = ListText(box, values[static_cast<std::size_t>(box)]);
    if (rules.UserApplies()) {
      r.cells[5] = e.AuthId;
      r.cells[6] = MaskText(e.AuthPassword);
    } else {
      r.grey[5] = r.grey[6] = true;
    }
    if (rules.KobApplies()) {
      r.cells[11] = e.KobId;
      r.cells[12] = MaskText(e.KobPassword);
    } else {
      r.grey[11] = r.grey[12] = true;
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

RemoteInputs ClearedRemoteInputs() {
  RemoteInputs in;
  in.texts[2] = kDefaultRemotePort;
  in.address = {"0", "0", "0", "0"};
  // Box 3 starts at 1 because kUse lists "not used" second; the other boxes start at their first
  // item.
  in.lists = {0, 0, 0, 1, 0};
  return in;
}

std::optional<int> RemoteIndex(const ZtcpExtRecord& ext, std::string_view number) {
  const auto n = BoxNumber(number);
  if (!n) return std::nullopt;
  if (*n < 1 || *n > RemoteCount(ext)) return std::nullopt;
  return static_cast<int>(*n) - 1;
}

// Texts left unset tell the caller to keep what the box shows: the number box always, and the user
// and KOB boxes where the rules exclude them.
std::optional<RemoteLoad> LoadRemote(ZtcpExtRecord& ext, std::string_view number, const RemoteRules& rules) {
  const auto index = RemoteIndex(ext, number);
  if (!index) return std::nullopt;
  OutRemoteEntry& e = ext.OutRemote[static_cast<std::size_t>(*index)];
  if (IsOutRemoteEntryEmpty(e) && e.Port.empty()) e.Port = kDefaultRemotePort;
  RemoteLoad l;
  l.texts[1] = e.Phone;
  l.texts[2] = e.Port;
  if (rules.UserApplies()) {
    l.texts[3] = e.AuthId;
    l.texts[4] = e.AuthPassword;
  }
  if (rules.KobApplies()) {
    l.texts[5] = e.KobId;
    l.texts[6] = e.KobPassword;
  }
  for (int k = 0; k < 4; ++k) l.address[static_cast<std::size_t>(k)] = std::to_string(e.Address[static_cast<std::size_t>(k)]);
  const auto values = ListValues(e);
  for (int box = 0; box < kRemoteLists; ++box) {
    const int v = values[static_cast<std::size_t>(box)];
    // The values come from unsigned bytes, so only the upper end needs a check; an unknown value
    // becomes -1, no selection.
    l.lists[static_cast<std::size_t>(box)] = v < static_cast<int>(RemoteListItems(box).size()) ? v : -1;
  }
  return l;
}

std::string ClampRemotePortText(std::string_view text) {
  if (text.empty()) return {};
  const std::int64_t v = TypedNumber(text);
  // Only a text made up entirely of zeros turns into "1", so "000" does, while a text with any
  // other character passes through even if its value is 0. Texts in range come back as typed,
  // leading zeros included.
  if (v == 0 && text.find_first_not_of('0') == std::string_view::npos) return "1";
  if (v >= 65536) return "65535";
  return std::string(text);
}

std::string_view RemoteTextCaption(int k) {
  return k >= 0 && k < kRemoteTexts ? kTextCaptions[k] : std::string_view();
}

std::optional<BoxRefusal> RemoteRefusal(const ZtcpExtRecord& ext, const RemoteInputs& in, const RemoteRules& rules) {
  if (!RemoteIndex(ext, in.texts[0])) return std::nullopt;
  for (int k = 1; k < kRemoteTexts; ++k) {
    // The boxes "確定" stores: phone and port always, the user ID and
    // password, the KOB ID and password where they apply.
    if ((k == 3 || k == 4) && !rules.UserApplies()) continue;
    if ((k == 5 || k == 6) && !rules.KobApplies()) continue;
    // Boxes 4 and 6 are the passwords, whose text must stay out of the message.
    if (auto refused = SectionNameRefusal(k, kTextCaptions[k], in.texts[static_cast<std::size_t>(k)], k == 4 || k == 6))
      return refused;
  }
  return std::nullopt;
}

bool ConfirmRemote(ZtcpExtRecord& ext, RemoteInputs& in, const RemoteRules& rules) {
  const auto index = RemoteIndex(ext, in.texts[0]);
  // The refusal check has to precede every assignment below, because both the entry and the inputs
  // are changed in place.
  if (!index || RemoteRefusal(ext, in, rules)) return false;
  OutRemoteEntry& e = ext.OutRemote[static_cast<std::size_t>(*index)];
  e.Phone = in.texts[1];
  in.texts[2] = ClampRemotePortText(in.texts[2]);
  e.Port = in.texts[2];
  // Where the rules exclude these texts the entry keeps its old ones, so an empty box cannot wipe
  // them.
  if (rules.UserApplies()) {
    e.AuthId = in.texts[3];
    e.AuthPassword = in.texts[4];
  }
  if (rules.KobApplies()) {
    e.KobId = in.texts[5];
    e.KobPassword = in.texts[6];
  }
  for (int k = 0; k < 4; ++k) {
    std::string& box = in.address[static_cast<std::size_t>(k)];
    box = ClampByteText(box, false);
    // "300" is shown and stored as 255. An empty box stays empty on screen but stores 0, and four
    // zero octets make the entry count as free.
    e.Address[static_cast<std::size_t>(k)] = box.empty() ? 0 : StrToIP(box);
  }
  const auto bytes = ListBytes(e);
  for (int box = 0; box < kRemoteLists; ++box) {
    const int v = in.lists[static_cast<std::size_t>(box)];
    // A box without a selection leaves its byte alone, so a value outside the list survives
    // loading and confirming.
    if (v >= 0 && v < static_cast<int>(RemoteListItems(box).size())) *bytes[static_cast<std::size_t>(box)] = static_cast<std::uint8_t>(v);
  }
  return true;
}

}  // namespace kiptel::zgtcp
