/*
 * Converts incoming PPP options between stored bytes, list positions and grid texts, and edits a
 * numbered authentication table. Reading runs from OptionValue through Com3ListIndexes, which
 * checks the range, to Com3Column, which produces CP932 texts; StoreCom3Choice is the way back.
 * Loading, clearing and storing a table entry first pass its typed number through InAuthNumber.
 * The pending-clear flag ties these calls together: Clear raises it without touching the record,
 * and the next successful Confirm uses it up.
 */
#include "app/editors/zgtcp/com3.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

namespace kiptel::zgtcp {

namespace {

constexpr std::string_view kRows[] = {"認証方式",        "ｱﾄﾞﾚｽﾌｨｰﾙﾄﾞ圧縮", "TCP/IPﾍｯﾀﾞ圧縮",  "ﾏｼﾞｯｸﾅﾝﾊﾞｰ使用",
                                      "ﾘﾓｰﾄ割当IP使用", "ﾘﾓｰﾄ割当IPｱﾄﾞﾚｽ", "CCP使用",          "Ping応答"};
// An item's position is the byte value stored for it, so reordering or inserting items here
// changes what existing records mean; PAP, for example, is stored as 1.
constexpr std::string_view kAuth[] = {"CHAP", "PAP", "自動切替", "認証なし"};
constexpr std::string_view kComp[] = {"圧縮あり", "圧縮なし"};
constexpr std::string_view kUse[] = {"使用する", "使用しない"};
// CCP and Ping store 0 for not used and 1 for used, the opposite of kUse, where 0 means used.
constexpr std::string_view kUseReversed[] = {"使用しない", "使用する"};

// Boxes 5 and 6 yield a null pointer because their bytes lie in the channel image, not in the
// entry; StoreCom3Choice handles them before it calls this.
std::uint8_t* OptionByte(InOptEntry& o, int box) {
  switch (box) {
    case 0: return &o.AuthMethod;
    case 1: return &o.AddrComp;
    case 2: return &o.HdrComp;
    case 3: return &o.MagicNumber;
    case 4: return &o.RemoteIpUse;
    default: return nullptr;
  }
}

int OptionValue(const InOptEntry& o, ConstImage img, int box) {
  switch (box) {
    case 5: return At(img, kOffCcp);
    case 6: return At(img, kOffPing);
    case 0: return o.AuthMethod;
    case 1: return o.AddrComp;
    case 2: return o.HdrComp;
    case 3: return o.MagicNumber;
    case 4: return o.RemoteIpUse;
    default: return -1;
  }
}

}  // namespace

std::string_view Com3RowHeading(int row) { return row >= 1 && row <= kCom3Rows ? kRows[row - 1] : std::string_view(); }

std::span<const std::string_view> Com3ListItems(int box) {
  switch (box) {
    case 0: return kAuth;
    case 1:
    case 2: return kComp;
    case 3:
    case 4: return kUse;
    case 5:
    case 6: return kUseReversed;
    default: return {};
  }
}

// A stored value beyond its list, such as 4 for the four authentication methods, gives -1 and so
// an empty grid cell; the stored byte itself is left alone.
std::array<int, kCom3Lists> Com3ListIndexes(const InOptEntry& opt, ConstImage img) {
  std::array<int, kCom3Lists> out{};
  for (int box = 0; box < kCom3Lists; ++box) {
    const int v = OptionValue(opt, img, box);
    out[static_cast<std::size_t>(box)] = v >= 0 && v < static_cast<int>(Com3ListItems(box).size()) ? v : -1;
  }
  return out;
}

std::array<std::string, kCom3Rows> Com3Column(const InOptEntry& opt, ConstImage img) {
  std::array<std::string, kCom3Rows> c;
  const auto idx = Com3ListIndexes(opt, img);
  const auto text = [&](int box) {
    const int i = idx[static_cast<std::size_t>(box)];
    return i < 0 ? std::string() : Cp(Com3ListItems(box)[static_cast<std::size_t>(i)]);
  };
  for (int box = 0; box < 5; ++box) c[static_cast<std::size_t>(box)] = text(box);
  // The address takes index 5 and has no list box, so from here on the box number is one less than
  // the cell index: box 5 fills c[6] and box 6 fills c[7].
  c[5] = OctetText(opt.RemoteIp);
  c[6] = text(5);
  c[7] = text(6);
  return c;
}

void StoreCom3Choice(InOptEntry& opt, Image img, int box, int index) {
  // A negative index means nothing is selected and must not overwrite the stored option. The upper
  // end is not compared with the list, so callers pass a position from Com3ListItems.
  if (index < 0) return;
  const auto v = static_cast<std::uint8_t>(index);
  if (box == 5) Put(img, kOffCcp, v);
  else if (box == 6) Put(img, kOffPing, v);
  else if (std::uint8_t* b = OptionByte(opt, box)) *b = v;
}

std::string_view PingNotice() {
  return "Ping応答をご使用の場合すべてのﾁｬﾈﾙで\r\n"
         "「ﾘﾓｰﾄ割付IPｱﾄﾞﾚｽ」をﾕﾆｰｸに設定していただく必要があります。\r\n"
         "その他注意事項を「導入・運用の手引き」で必ずご確認ください。";
}

std::vector<InAuthRow> InAuthRows(const ZtcpExtRecord& ext, bool locked) {
  std::vector<InAuthRow> rows;
  // The record's own count may not exceed the entries really held, so the smaller of the two
  // bounds the loop.
  const int count = std::min<int>(ext.InAuthCount, static_cast<int>(ext.InAuth.size()));
  for (int n = 1; n <= count; ++n) {
    const InAuthEntry& e = ext.InAuth[static_cast<std::size_t>(n - 1)];
    if (IsInAuthEntryFree(e)) continue;
    InAuthRow r;
    r.number = n;
    r.locked = locked;
    // Locked rows still appear with their number, so entries in use can be seen, but their texts
    // never leave the record.
    if (!locked) {
      r.id = e.Id;
      r.password = MaskText(e.Password);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

std::string InAuthNumberText(int number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", number);
  return buf;
}

std::optional<int> InAuthNumber(const ZtcpExtRecord& ext, std::string_view text) {
  const auto n = BoxNumber(text);
  const int count = std::min<int>(ext.InAuthCount, static_cast<int>(ext.InAuth.size()));
  if (!n || *n < 1 || *n > count) return std::nullopt;
  return static_cast<int>(*n);
}

std::optional<std::array<std::string, 2>> InAuthEditor::Enter(const ZtcpExtRecord& ext, std::string_view number,
                                                                bool locked) {
  if (number.empty()) return std::nullopt;
  // The flag drops before the number is checked, so even an invalid number or a locked table
  // cancels a pending clear; only an empty box keeps it.
  clearPending_ = false;
  const auto n = InAuthNumber(ext, number);
  if (!n || locked) return std::nullopt;
  const InAuthEntry& e = ext.InAuth[static_cast<std::size_t>(*n - 1)];
  return std::array<std::string, 2>{e.Id, e.Password};
}

bool InAuthEditor::Clear(const ZtcpExtRecord& ext, std::string_view number) {
  if (!InAuthNumber(ext, number)) return false;
  clearPending_ = true;
  return true;
}

std::optional<BoxRefusal> InAuthRefusal(const ZtcpExtRecord& ext, std::string_view number, std::string_view id,
                                        std::string_view password, bool locked) {
  if (locked || !InAuthNumber(ext, number)) return std::nullopt;
  // The ID is checked before the password, so when both are unacceptable the ID is the one
  // reported.
  if (auto refused = SectionNameRefusal(1, "認証ﾕｰｻﾞID", id, false)) return refused;
  return SectionNameRefusal(2, "認証ﾊﾟｽﾜｰﾄﾞ", password, true);
}

bool InAuthEditor::Confirm(ZtcpExtRecord& ext, std::string_view number, std::string_view id,
                           std::string_view password, bool locked) {
  const auto n = InAuthNumber(ext, number);
  // Both checks come before the first write, so a refusal leaves the entry and the pending flag as
  // they were.
  if (!n || InAuthRefusal(ext, number, id, password, locked)) return false;
  InAuthEntry& e = ext.InAuth[static_cast<std::size_t>(*n - 1)];
  // The used mark is written even when locked. After Clear on number 12, Confirm sets
  // InAuth[11].Used to 0; if KeyTaken came between, the same call marks it used.
  e.Used = clearPending_ ? 0 : kInAuthUsed;
  clearPending_ = false;
  if (!locked) {
    e.Id = std::string(id);
    e.Password = std::string(password);
  }
  return true;
}

}  // namespace kiptel::zgtcp
