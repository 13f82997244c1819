/*
 * Holds the state and rules of a dialog that edits the destination addresses of a slot, either one
 * for all or one per channel or LCN. The constructor copies the records, working table and modes,
 * then fills boxes and rows; a pick loads an entry into the boxes and Confirm stores it. The
 * standard layout edits record and working table together, the X.25 layouts only the working
 * table. Changes take effect at once, so the dialog must end through Close, with CloseAnswered
 * after Ask, or through Cancel, which puts the copies back.
 */
#include "app/destins/destdialog.h"

#include "app/services/appstate.h"
#include "app/services/textutil.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/netcheck.h"
#include "platform/cp932.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace kiptel::destins {

namespace {

std::string Cp(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }

// Three digits with leading zeros ("000"); a sign stays in front.
std::string Padded(std::int32_t v) {
  // Widened to 64 bits because the lowest 32-bit number has no positive counterpart. 7 gives
  // "007", -7 gives "-007" and 1234 stays as it is.
  const std::int64_t a = v < 0 ? -static_cast<std::int64_t>(v) : v;
  std::string digits = std::to_string(a);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A box's text as a signed 32-bit number; nullopt when it holds none.
std::optional<std::int32_t> Number(const std::string& text) {
  const std::string t = Trimmed(NarrowNumberText(text));
  if (t.empty()) return std::nullopt;
  std::int32_t v = 0;
  // std::from_chars does not accept a plus sign, so a leading one is skipped.
  const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), v);
  // The whole text must be used up: "12a" and numbers beyond 32 bits count as no number.
  if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// Entries from 0 to 999 take three characters each, so part k starts at position 4*k. PickLcn cuts
// the text apart by these positions.
std::string IpText(const DestValues& v, char separator) {
  std::string s;
  for (int k = 0; k < 4; ++k) {
    if (k) s += separator;
    s += Padded(v[static_cast<std::size_t>(k)]);
  }
  return s;
}

std::string KindText(std::int32_t slotProtocol) {
  switch (slotProtocol) {
    case 0: return Cp("(BSC ");
    case 1: return Cp("(無手順 ");
    case 2: return Cp("(LAPB ");
    case 3: return Cp("(X.25 ");
    case 4: return Cp("(その他 ");
    case 5: return Cp("(X.25_4CH ");
    case 6: return Cp("(B改半二重 ");
    case 7: return Cp("(SDLC ");
    case 8:
    case 81: return Cp("(全銀TCP ");
    case 83: return Cp("(全銀TLS ");
    default: return {};
  }
}

std::string ModelText(std::int16_t modelKind) {
  switch (modelKind) {
    case 1: return "TQ-5180";
    case 2: return "TQ-5160";
    case 3: return "TQ-5130";
    default: return {};
  }
}

}  // namespace

LcnDestWork& SharedLcnDest() {
  static LcnDestWork work;
  return work;
}

std::string SameDestinationQuestion() { return Cp("個別指定ですが、宛先が全て同一です。同一指定に変更しますか？"); }

// The copies are taken before anything else because selecting a mode below already writes to the
// setup. Slot and channel are clamped, so a bad request opens the nearest valid one.
DestDialogModel::DestDialogModel(const SetupCtx& c, const DestinationOpen& open)
    : ctx_(c),
      layout_(open.layout),
      slot_(std::clamp(open.slot, 0, kSetupSlotCount - 1)),
      ch_(std::clamp(open.ch, 0, kSetupChannelCount - 1)),
      lcn_(open.lcn ? *open.lcn : SharedLcnDest()),
      savedRecords_(c.setup.stdRecords),
      savedLcn_(lcn_),
      savedModes_(c.setup.DestIndividual) {
  // Store compares the record with these bytes to decide whether the slot was modified.
  const auto bytes = std::as_const(ctx_.setup).Record(slot_).Bytes();
  recordAtOpen_.assign(bytes.begin(), bytes.end());
  const auto s = static_cast<std::size_t>(slot_);
  source = ctx_.setup.SlotSource[s];
  if (ctx_.setup.SlotLoaded[s] != 0) {
    if (ctx_.app.CmdLineMode != 0) {
      mac = "-- -- -- -- -- --";
    } else {
      const auto cb = std::as_const(ctx_.setup).Record(slot_).CommonBlock();
      mac = MacAddrToText(cb.subspan<kCbMacAdr, 6>());
    }
  }
  const std::string model = ModelText(ctx_.app.ModelKind);
  caption = model + " " + Cp("ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ -[ｾｯﾄｱｯﾌﾟ情報") + KindText(ctx_.app.SlotProtocol[s]) + Cp("ﾈｯﾄﾜｰｸ詳細]");
  sameEnabled = true;
  individualEnabled = true;

  if (StandardLayout()) {
    if (ctx_.app.SlotProtocol[s] == 83) individualEnabled = false;
    if (GetSlotChValue(ctx_, slot_, ch_) != 0) SelectIndividual();
    else SelectSame();
    for (int k = 0; k <= LastChannel(); ++k) chItems.push_back("CH" + std::to_string(k + 1));
    headings = {"CH", Cp("  宛先IPｱﾄﾞﾚｽ  "), "  PA  "};
    for (int k = 0; k <= LastChannel(); ++k) {
      const DestValues v = StoredEntry(k);
      // The working table is filled along with the rows, since Store writes the channels from it
      // and channels never confirmed must keep their stored values.
      lcn_.work[static_cast<std::size_t>(k)] = v;
      rows.push_back({"CH " + std::to_string(k + 1), IpText(v, ','), Padded(v[4])});
    }
    return;
  }

  // The X.25 layouts: the LCNs of the LCGNs that exist.
  if (layout_ == DestLayout::X25FourChannel) frameCaption = "CH" + std::to_string(ch_ + 1);
  const int lcgns = Lcgns();
  for (int g = 0; g < lcgns; ++g) lcgnItems.push_back(std::to_string(g));
  const int start = GroupStart();
  const DestValues first = lcn_.work[static_cast<std::size_t>(start)];
  const std::int32_t mode = GetSlotChValue(ctx_, slot_, ch_);
  if (mode == 0 || mode == 2) {
    // Mode 2 marks a channel without LCNs and is turned into 0, the plain same mode.
    if (mode == 2) SetMode(0);
    SelectSame();
    // SelectSame has just filled the boxes from the record; the working table's first entry
    // replaces that, as X.25 edits live only there.
    FillBoxes(0, first, false);
    if (mode == 2) {
      // No LCN: same mode only, no lists, no rows.
      individualEnabled = false;
      return;
    }
  } else {
    SelectIndividual();
    FillBoxes(5, first, false);
  }
  headings = {"LCGN", "LCN", Cp("宛先IPｱﾄﾞﾚｽ"), "PA"};
  // Runs before the rows exist on purpose of order: PickLcn finds no row yet, so the boxes keep
  // the first entry filled in above.
  PickLcgn(0);
  int row = 0;
  for (int g = 0; g < lcgns; ++g) {
    // The row number runs on across the LCGNs, so entries are packed. With 2 LCNs in LCGN 0, LCN 1
    // of LCGN 1 is entry start + 2.
    for (int k = 1; k <= RowsOf(g); ++k, ++row) {
      const DestValues& v = lcn_.work[static_cast<std::size_t>(start + row)];
      rows.push_back({" " + std::to_string(g), std::to_string(k), IpText(v, ','), Padded(v[4])});
    }
  }
  lcn_.dlgFlag = 0;
}

int DestDialogModel::LastChannel() const { return ctx_.app.ModelKind == 3 ? 1 : 3; }

// On the four-channel board each channel owns 16 consecutive entries, so channel index 2 starts at
// 32.
int DestDialogModel::GroupStart() const { return layout_ == DestLayout::X25FourChannel ? ch_ * 16 : 0; }

int DestDialogModel::Lcgns() const {
  // A channel of the four-channel board has LCGNs 0 to 3 in either mode.
  if (layout_ == DestLayout::X25FourChannel) return 4;
  return ctx_.app.ExtLcgn != 0 ? kLcgnMax : 4;
}

// On the four-channel board, counts of 10 and 8 give LCGN 0 ten rows and LCGN 1 only the remaining
// six.
int DestDialogModel::RowsOf(int lcgn) const {
  if (lcgn < 0 || lcgn >= Lcgns()) return 0;
  // The rows never run past the group's entries: an LCGN has the rows left
  // after those of the LCGNs below it, and its list offers no other LCN.
  int room = layout_ == DestLayout::X25FourChannel ? 16 : kDestEntries - GroupStart();
  for (int g = 0; g < lcgn; ++g) room -= std::max(0, lcn_.lcgnCounts[static_cast<std::size_t>(g)]);
  return std::clamp(lcn_.lcgnCounts[static_cast<std::size_t>(lcgn)], 0, std::max(0, room));
}

// Reads five little-endian 32-bit fields, the four address parts and then the PA, from the record
// and not from the working table.
DestValues DestDialogModel::StoredEntry(int entry) const {
  const int e = std::clamp(entry + (StandardLayout() ? 0 : GroupStart()), 0, kDestEntries - 1);
  const auto cb = std::as_const(ctx_.setup).Record(slot_).CommonBlock();
  DestValues v{};
  for (std::size_t f = 0; f < 5; ++f)
    v[f] = static_cast<std::int32_t>(GetLE32(cb, kCbDest + kDestEntrySize * static_cast<std::size_t>(e) + 4 * f));
  return v;
}

// Boxes 0 to 4 belong to the same mode and 5 to 9 to the individual mode; first picks the group.
void DestDialogModel::FillBoxes(int first, const DestValues& v, bool padded) {
  for (std::size_t f = 0; f < 5; ++f)
    boxes[static_cast<std::size_t>(first) + f] = padded ? Padded(v[f]) : std::to_string(v[f]);
}

void DestDialogModel::SetMode(std::int32_t mode) { SetSlotChValue(ctx_, slot_, ch_, mode); }

// Reloads the boxes from the record, which discards typed text, and stores mode 0 immediately.
void DestDialogModel::SelectSame() {
  same = true;
  for (int b = 0; b < 10; ++b) boxEnabled[static_cast<std::size_t>(b)] = b < 5;
  FillBoxes(0, StoredEntry(0), false);
  gridEnabled = false;
  listsEnabled = false;
  confirmEnabled = false;
  focusBox = 0;
  SetMode(0);
}

void DestDialogModel::SelectIndividual() {
  same = false;
  for (int b = 0; b < 10; ++b) boxEnabled[static_cast<std::size_t>(b)] = b >= 5;
  FillBoxes(5, StoredEntry(0), false);
  gridEnabled = true;
  listsEnabled = true;
  confirmEnabled = true;
  focusBox = 5;
  SetMode(1);
}

// Reading the record shows confirmed values too, because Confirm writes them there in the standard
// layout.
void DestDialogModel::PickChannel(int index) {
  if (!StandardLayout() || index < 0 || index >= static_cast<int>(chItems.size())) return;
  chIndex = index;
  FillBoxes(5, StoredEntry(index), true);
}

void DestDialogModel::PickLcgn(int index) {
  if (index < 0 || index >= static_cast<int>(lcgnItems.size())) return;
  lcgnIndex = index;
  lcnItems.clear();
  lcnIndex = -1;
  for (int k = 1; k <= RowsOf(index); ++k) lcnItems.push_back(std::to_string(k));
  if (!lcnItems.empty()) PickLcn(0);
}

void DestDialogModel::PickLcn(int index) {
  if (index < 0 || index >= static_cast<int>(lcnItems.size())) return;
  lcnIndex = index;
  // While this flag is 1 the pick changes only the list position and leaves the boxes alone.
  if (lcn_.dlgFlag == 1) return;
  for (const auto& r : rows) {
    // Compared as numbers because the first column starts with a space until Confirm rewrites the
    // row.
    if (Number(r[0]) != lcgnIndex || Number(r[1]) != index + 1) continue;
    boxes[9] = r[3];
    for (std::size_t k = 0; k < 4; ++k) boxes[5 + k] = r[2].size() >= 4 * k + 3 ? r[2].substr(4 * k, 3) : std::string();
    focusBox = 5;
    return;
  }
}

// An empty box returns false without a message, while a bad value also sets refusal and moves the
// focus. On failure out may be partly filled, so callers must not use it.
bool DestDialogModel::BoxValues(int first, DestValues& out) {
  refusal.clear();
  for (std::size_t f = 0; f < 5; ++f) {
    const std::string& text = boxes[static_cast<std::size_t>(first) + f];
    if (Trimmed(text).empty()) return false;
    const auto v = Number(text);
    // The other four fields stay 0, so the range check judges this box alone; text that is no
    // number becomes -1 and is refused.
    DestValues one{};
    one[f] = v.value_or(-1);
    if (!v || DestFieldOutOfRange(one) >= 0) {
      refusal = Cp(std::string(f < 4 ? "宛先IPｱﾄﾞﾚｽ" : "PA") + "は0～" + std::to_string(kDestFieldMax) +
                   "の範囲で入力して下さい。");
      focusBox = first + static_cast<int>(f);
      return false;
    }
    out[f] = *v;
  }
  return true;
}

bool DestDialogModel::Confirm() {
  refusal.clear();
  if (StandardLayout() ? chIndex < 0 : (lcgnIndex < 0 || lcnIndex < 0)) return false;
  DestValues v{};
  if (!BoxValues(5, v)) return false;  // nothing stored
  const std::string ip = IpText(v, '.');
  if (StandardLayout()) {
    const auto cb = ctx_.setup.Record(slot_).CommonBlock();
    for (std::size_t f = 0; f < 5; ++f)
      PutLE32(cb, kCbDest + kDestEntrySize * static_cast<std::size_t>(chIndex) + 4 * f, static_cast<std::uint32_t>(v[f]));
    auto& row = rows.at(static_cast<std::size_t>(chIndex));
    row[1] = ip;
    row[2] = Padded(v[4]);
    lcn_.work[static_cast<std::size_t>(chIndex)] = v;
    changedRow = chIndex + 1;
    return true;
  }
  // Turns the picked pair into a row number counted from 1. With 2 rows in LCGN 0, LCN 2 of LCGN 1
  // is row 2 + 2 = 4.
  int r = lcnIndex + 1;
  for (int g = 0; g < lcgnIndex; ++g) r += RowsOf(g);
  if (r < 1 || r > static_cast<int>(rows.size())) return false;
  rows[static_cast<std::size_t>(r - 1)] = {lcgnItems[static_cast<std::size_t>(lcgnIndex)],
                                           lcnItems[static_cast<std::size_t>(lcnIndex)], ip, Padded(v[4])};
  lcn_.work[static_cast<std::size_t>(GroupStart() + r - 1)] = v;
  changedRow = r;
  return true;
}

// Address and PA are the last two columns in both row shapes. Opened rows use commas and confirmed
// ones dots, so the separators are made equal first. A single row counts as all equal.
bool DestDialogModel::RowsAllEqual() const {
  if (rows.empty()) return false;
  const std::size_t ipCol = rows[0].size() - 2;
  const auto dotted = [](std::string s) {
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
  };
  for (const auto& r : rows) {
    if (dotted(r[ipCol]) != dotted(rows[0][ipCol]) || dotted(r[ipCol + 1]) != dotted(rows[0][ipCol + 1])) return false;
  }
  return true;
}

// Ask means nothing has been stored yet: the caller puts the question and passes the answer to
// CloseAnswered.
DestDialogModel::CloseStep DestDialogModel::Close() {
  refusal.clear();
  if (!same && RowsAllEqual()) return CloseStep::Ask;
  return Store();
}

DestDialogModel::CloseStep DestDialogModel::CloseAnswered(bool yes) {
  if (!yes) return CloseStep::Stay;
  SetMode(0);
  SelectSame();
  // The one destination is the one every row holds: the rows' first entry,
  // not the record's entry (X.25 rows confirmed since the PLP details loaded
  // live only in the working table).
  FillBoxes(0, lcn_.work[static_cast<std::size_t>(StandardLayout() ? 0 : GroupStart())], false);
  return Store();
}

DestDialogModel::CloseStep DestDialogModel::Store() {
  // Only the same mode reads the boxes here. In individual mode, text that was typed but not
  // confirmed is not stored.
  DestValues v{};
  if (same && !BoxValues(0, v)) return CloseStep::Stay;
  if (StandardLayout()) {
    const auto cb = ctx_.setup.Record(slot_).CommonBlock();
    // In same mode the one destination is copied to each channel; otherwise each channel gets its
    // own working entry.
    for (int k = 0; k <= LastChannel(); ++k) {
      const DestValues& e = same ? v : lcn_.work[static_cast<std::size_t>(k)];
      for (std::size_t f = 0; f < 5; ++f)
        PutLE32(cb, kCbDest + kDestEntrySize * static_cast<std::size_t>(k) + 4 * f, static_cast<std::uint32_t>(e[f]));
    }
  } else if (same) {
    // Clears the whole group and puts the destination into its first entry, where the constructor
    // looks for it on the next opening.
    const int start = GroupStart();
    const int count = layout_ == DestLayout::X25FourChannel ? 16 : kDestEntries;
    for (int k = start; k < start + count && k < kDestEntries; ++k) lcn_.work[static_cast<std::size_t>(k)] = DestValues{};
    lcn_.work[static_cast<std::size_t>(start)] = v;
  }
  SetMode(same ? 0 : 1);
  // A changed destination is an edit of the slot like any other.
  const auto bytes = std::as_const(ctx_.setup).Record(slot_).Bytes();
  if (!std::equal(bytes.begin(), bytes.end(), recordAtOpen_.begin(), recordAtOpen_.end()))
    ctx_.setup.SlotModified[static_cast<std::size_t>(slot_)] = kFlagSet;
  return CloseStep::Closed;
}

// Restores the standard records and modes of all slots, not just this one, along with the working
// table, which undoes confirmed rows and mode switches.
void DestDialogModel::Cancel() {
  ctx_.setup.stdRecords = savedRecords_;
  lcn_ = savedLcn_;
  ctx_.setup.DestIndividual = savedModes_;
}

}  // namespace kiptel::destins
