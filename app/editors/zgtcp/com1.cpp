/*
 * Moves values between the controls of a sheet and the slot record, with constant tables that tie
 * a control name to its place or kind. A caller looks up a row by name and hands it to the
 * matching store or show function. A row with channel -1 is written to all the channel images and
 * read back from image 0. The authentication choices span two records: the direction sits in the
 * images, the unit in FileVersion of the extension record. Choosing item 0 of either empties
 * credentials in the extension record, and Com1Authentication combines both values to decide what
 * the KOB boxes may show.
 */
#include "app/editors/zgtcp/com1.h"

#include <algorithm>

namespace kiptel::zgtcp {

namespace {

// clang-format off
constexpr Com1Number kNumbers[] = {
  // control              offset            w  lo  hi     ch  zero    A      address
  {"txtDaiAdress_0",      kOffDai,          1, 0,  255,   -1, {},     false, true},
  {"txtDaiAdress_1",      kOffDai + 1,      1, 0,  255,   -1, {},     false, true},
  {"txtDaiAdress_2",      kOffDai + 2,      1, 0,  255,   -1, {},     false, true},
  {"txtDaiAdress_3",      kOffDai + 3,      1, 0,  255,   -1, {},     false, true},
  {"txtDaiAdress_2_0",    kOffDai2,         1, 0,  255,   -1, {},     false, true},
  {"txtDaiAdress_2_1",    kOffDai2 + 1,     1, 0,  255,   -1, {},     false, true},
  {"txtDaiAdress_2_2",    kOffDai2 + 2,     1, 0,  255,   -1, {},     false, true},
  {"txtDaiAdress_2_3",    kOffDai2 + 3,     1, 0,  255,   -1, {},     false, true},
  {"txtKobetuCh1_0",      kOffKobetu,       1, 0,  255,    0, {},     false, true},
  {"txtKobetuCh1_1",      kOffKobetu + 1,   1, 0,  255,    0, {},     false, true},
  {"txtKobetuCh1_2",      kOffKobetu + 2,   1, 0,  255,    0, {},     false, true},
  {"txtKobetuCh1_3",      kOffKobetu + 3,   1, 0,  255,    0, {},     false, true},
  {"txtKobetuCh2_0",      kOffKobetu,       1, 0,  255,    1, {},     false, true},
  {"txtKobetuCh2_1",      kOffKobetu + 1,   1, 0,  255,    1, {},     false, true},
  {"txtKobetuCh2_2",      kOffKobetu + 2,   1, 0,  255,    1, {},     false, true},
  {"txtKobetuCh2_3",      kOffKobetu + 3,   1, 0,  255,    1, {},     false, true},
  {"txtKobetuCh3_0",      kOffKobetu,       1, 0,  255,    2, {},     false, true},
  {"txtKobetuCh3_1",      kOffKobetu + 1,   1, 0,  255,    2, {},     false, true},
  {"txtKobetuCh3_2",      kOffKobetu + 2,   1, 0,  255,    2, {},     false, true},
  {"txtKobetuCh3_3",      kOffKobetu + 3,   1, 0,  255,    2, {},     false, true},
  {"txtKobetuCh4_0",      kOffKobetu,       1, 0,  255,    3, {},     false, true},
  {"txtKobetuCh4_1",      kOffKobetu + 1,   1, 0,  255,    3, {},     false, true},
  {"txtKobetuCh4_2",      kOffKobetu + 2,   1, 0,  255,    3, {},     false, true},
  {"txtKobetuCh4_3",      kOffKobetu + 3,   1, 0,  255,    3, {},     false, true},
  {"txtKobetuCh1po",      kOffServerPort,   2, 1,  65535,  0, {},     false, false},
  {"txtKobetuCh2po",      kOffServerPort,   2, 1,  65535,  1, {},     false, false},
  {"txtKobetuCh3po",      kOffServerPort,   2, 1,  65535,  2, {},     false, false},
  {"txtKobetuCh4po",      kOffServerPort,   2, 1,  65535,  3, {},     false, false},
  {"txtContRecvCnt1",     kOffRecvCnt,      1, 0,  15,     0, {},     false, false},
  {"txtContRecvCnt2",     kOffRecvCnt,      1, 0,  15,     1, {},     false, false},
  {"txtContRecvCnt3",     kOffRecvCnt,      1, 0,  15,     2, {},     false, false},
  {"txtContRecvCnt4",     kOffRecvCnt,      1, 0,  15,     3, {},     false, false},
  {"txtCom1Data_0",       74,               1, 1,  255,   -1, "60",   true,  false},
  {"txtCom1Data_1",       75,               1, 1,  255,   -1, "60",   true,  false},
  {"txtCom1Data_2",       78,               1, 1,  255,   -1, "60",   true,  false},
  {"txtCom1Data_3",       112,              1, 1,  255,   -1, "255",  true,  false},
  {"txtCom1Data_4",       76,               2, 1,  65535, -1, "60",   false, false},
  {"txtCom1Data_5",       82,               2, 1,  4096,  -1, "2048", false, false},
};
// clang-format on

constexpr std::string_view kTextLens[] = {"256", "512", "1024", "2048", "4096", "8192", "32K"};
// Runs parallel to kTextLens, so both need the same length and order. The item "32K" is stored as
// 32768, which still fits an unsigned 16-bit word.
constexpr std::uint16_t kTextLenValues[] = {256, 512, 1024, 2048, 4096, 8192, 32768};
constexpr int kTextLenDefault = 3;  // "2048"
constexpr std::string_view kSense[] = {"不使用", "使用"};
// Stored in reverse: item 0 as 2, item 1 as 1 and item 2 as 0. Reordering these texts would change
// the meaning of bytes already stored.
constexpr std::string_view kConnect[] = {"端末側を優先", "本体側を優先", "IPｱﾄﾞﾚｽの大きい方"};
constexpr std::string_view kNotice[] = {"入力しない", "入力する"};
constexpr std::string_view kStatus[] = {"追加なし", "追加あり"};
constexpr std::string_view kIncoming[] = {"なし", "あり"};
constexpr std::string_view kDirection[] = {"単方向", "双方向"};
constexpr std::string_view kUnit[] = {"ｽﾛｯﾄ毎", "接続先毎"};

// The index of a text in its list is what the store and show functions work with, so the order of
// the items is part of the storage rule.
constexpr Com1ListRow kLists[] = {
    {"cboCom1Data_0", Com1List::TextLen, 0, kTextLens},
    {"cboCom1Data_1", Com1List::TextLen, 1, kTextLens},
    {"cboCom1Data_2", Com1List::TextLen, 2, kTextLens},
    {"cboCom1Data_3", Com1List::TextLen, 3, kTextLens},
    {"cboCom1Sense", Com1List::Sense, -1, kSense},
    {"cboCom1Con", Com1List::Connect, -1, kConnect},
    {"cboCom1NG", Com1List::Notice, -1, kNotice},
    {"cboCom1Stat", Com1List::Status, -1, kStatus},
    {"cboCom1Tyaku", Com1List::Incoming, -1, kIncoming},
    {"cboCom1NinData", Com1List::Direction, -1, kDirection},
    {"cboCom1NinDatatani", Com1List::Unit, -1, kUnit},
};

// The switch bit of a two-item list: item 1 sets it.
struct SwitchBit {
  std::size_t offset;
  std::uint8_t mask;
};
// Gives the bit for the kinds that are plain flags and nullopt for the rest, so callers handle
// flags first and switch over the remaining kinds. Notice and Status share one byte with the masks
// 0x04 and 0x02; each must be changed by its bit, or storing one would overwrite the other.
std::optional<SwitchBit> SwitchOf(Com1List kind) {
  switch (kind) {
    case Com1List::Sense: return SwitchBit{kOffSense, 0x04};
    case Com1List::Notice: return SwitchBit{kOffNotice, 0x04};
    case Com1List::Status: return SwitchBit{kOffNotice, 0x02};
    case Com1List::Incoming: return SwitchBit{kOffIncoming, 0x80};
    default: return std::nullopt;
  }
}

ConstImage ImageOf(const SetupSlotRecord& rec, int channel) { return rec.ChImage(channel < 0 ? 0 : channel); }

}  // namespace

// Returns a pointer into the static table, valid for the whole run, or null for a name without a
// row; test it before passing the row on.
const Com1Number* FindCom1Number(std::string_view control) {
  for (const auto& n : kNumbers)
    if (n.control == control) return &n;
  return nullptr;
}

Com1Stored StoreCom1Number(SetupSlotRecord& rec, const Com1Number& n, std::string_view text) {
  std::int64_t v = 0;
  Com1Stored result = Com1Stored::Stored;
  // Only the single letter counts, so "A1" is read as a number. Here v stays 0 and skips the
  // clamp, which is the one way to store 0 in a row whose lower limit is 1.
  if (n.letterA && (text == "A" || text == "a")) {
    result = Com1Stored::StoredDefault;
  } else {
    // A typed 0 in a timer row becomes 1, and 300 in an address octet becomes 255.
    v = std::clamp<std::int64_t>(TypedNumber(text), n.lo, n.hi);
  }
  // No bits are lost: the table's upper limits are at most 65535 for two-byte rows and 255 for
  // one-byte rows.
  const auto value = static_cast<std::uint16_t>(v);
  if (n.channel < 0) {
    if (n.width == 2) PutAllWord(rec, n.offset, value);
    else PutAll(rec, n.offset, static_cast<std::uint8_t>(value));
  } else {
    const Image img = rec.ChImage(n.channel);
    if (n.width == 2) PutWord(img, n.offset, value);
    else Put(img, n.offset, static_cast<std::uint8_t>(value));
  }
  return result;
}

std::string Com1NumberText(const SetupSlotRecord& rec, const Com1Number& n) {
  const ConstImage img = ImageOf(rec, n.channel);
  const unsigned v = n.width == 2 ? Word(img, n.offset) : At(img, n.offset);
  // The default text is shown for a stored 0 without being written back. After "A" in
  // txtCom1Data_3, for example, the byte is 0 and the box shows "255".
  if (v == 0 && !n.zeroText.empty()) return std::string(n.zeroText);
  return std::to_string(v);
}

const Com1ListRow* FindCom1List(std::string_view control) {
  for (const auto& l : kLists)
    if (l.control == control) return &l;
  return nullptr;
}

int Com1ListIndex(const SetupSlotRecord& rec, const ZtcpExtRecord& ext, const Com1ListRow& row) {
  const ConstImage img = ImageOf(rec, row.channel);
  if (const auto sw = SwitchOf(row.kind)) return (At(img, sw->offset) & sw->mask) != 0 ? 1 : 0;
  switch (row.kind) {
    case Com1List::TextLen: {
      const std::uint16_t v = Word(img, kOffTextLen);
      for (std::size_t i = 0; i < std::size(kTextLenValues); ++i)
        if (kTextLenValues[i] == v) return static_cast<int>(i);
      // A word that matches no item, such as 0 or 1000, shows as "2048"; the record keeps its
      // value.
      return kTextLenDefault;
    }
    case Com1List::Connect: {
      const std::uint8_t v = At(img, kOffConnect);
      // Mirror of the 2 - index rule in StoreCom1List, except that bytes above 2 also show as item
      // 0.
      return v == 0 ? 2 : (v == 1 ? 1 : 0);
    }
    case Com1List::Direction: return At(img, kOffDirection) != 0 ? 1 : 0;
    // Only version 3 means item 1; every other version shows as item 0.
    case Com1List::Unit: return ext.FileVersion == 3 ? 1 : 0;
    default: return -1;
  }
}

bool StoreCom1List(SetupSlotRecord& rec, ZtcpExtRecord& ext, const Com1ListRow& row, int index) {
  // Must come first, because the index is used below to address kTextLenValues and to derive
  // stored bytes. A list without a selection, index -1, changes nothing.
  if (index < 0 || index >= static_cast<int>(row.items.size())) return false;
  if (const auto sw = SwitchOf(row.kind)) {
    SetBitAll(rec, sw->offset, sw->mask, index == 1);
    return true;
  }
  switch (row.kind) {
    case Com1List::TextLen:
      // The one list kind stored per channel; its row needs a channel from 0 to 3.
      PutWord(rec.ChImage(row.channel), kOffTextLen, kTextLenValues[index]);
      return true;
    case Com1List::Connect:
      PutAll(rec, kOffConnect, static_cast<std::uint8_t>(2 - index));
      return true;
    case Com1List::Direction:
      PutAll(rec, kOffDirection, static_cast<std::uint8_t>(index));
      // One-way authentication drops the user ID and password of every outgoing entry. Going back
      // to item 1 does not restore them.
      if (index == 0) {
        for (auto& e : ext.OutRemote) {
          e.AuthId.clear();
          e.AuthPassword.clear();
        }
      }
      return true;
    case Com1List::Unit:
      // Writes only 1 or 3, so choosing the item already shown can still change a version that was
      // neither. Item 0 also drops the per-destination KOB credentials, while the KOB fields in
      // the images stay as they are.
      ext.FileVersion = index == 0 ? 1 : 3;
      if (index == 0) {
        for (auto& e : ext.OutRemote) {
          e.KobId.clear();
          e.KobPassword.clear();
        }
      }
      return true;
    default: return false;
  }
}

void StoreKobText(SetupSlotRecord& rec, bool password, std::string_view text) {
  const std::size_t off = password ? kOffKobPass : kOffKobId;
  // All images get the same text, which is why KobText can read image 0 alone.
  for (int ch = 0; ch < kSetupChannelCount; ++ch) PutFieldText(rec.ChImage(ch), off, kKobFieldSize, kKobFieldSize, text);
}

std::string KobText(const SetupSlotRecord& rec, bool password) {
  return FieldText(rec.ChImage(0), password ? kOffKobPass : kOffKobId, kKobFieldSize);
}

// Not a pure query: with one-way direction and version 3 it also erases the stored KOB ID and
// password. It depends on the current direction and version, so call it again after StoreCom1List
// has changed either.
Com1AuthView Com1Authentication(SetupSlotRecord& rec, const ZtcpExtRecord& ext, bool locked) {
  Com1AuthView v;
  v.listsEnabled = ZG_nin_chk(ext) != 0;
  // Tested before the erasing branch, so a locked package has its boxes emptied on screen while
  // the stored credentials stay untouched.
  if (locked) {
    v.boxesEmptied = true;
  } else if (At(rec.ChImage(0), kOffDirection) == 0 && ext.FileVersion == 3) {
    v.boxesEmptied = true;
    // An empty text zeroes the whole field in each image, leaving no remains of a longer earlier
    // entry.
    StoreKobText(rec, false, {});
    StoreKobText(rec, true, {});
  } else {
    v.boxesEnabled = true;
  }
  return v;
}

}  // namespace kiptel::zgtcp
