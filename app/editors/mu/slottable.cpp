/*
 * Holds the main control unit's slot table as cell texts and translates them to and from the
 * 16-byte slot entries in McuSlotImage, a working copy apart from the records. DispAll decodes the
 * entries into cells; ChooseCell sets a cell, has ChangeSlot encode the cells and decodes the row
 * again. TypeOwnIp changes only a cell, which is encoded at the next ChangeSlot. Commit writes the
 * copy and the own addresses to the records, and Cancel reloads the copy from them. Commit does
 * not check, so CheckInput has to run before it.
 */
#include "app/editors/mu/slottable.h"

#include "app/services/textutil.h"
#include "app/setupdata/netcheck.h"

#include <algorithm>
#include <utility>

namespace kiptel::mu {

namespace {

constexpr std::string_view kHeadings[kSlotGridCols] = {
    "　 　",      "　自局IPｱﾄﾞﾚｽ　", "基板ID",      "基板属性",    "ｸﾞﾙｰﾌﾟ",      "自動切替",
    "自動ﾘｽﾀｰﾄ",  "FBｽｲｯﾁ",         "ﾁｬﾈﾙ総数",    "UNIT1ｱﾄﾞﾚｽ", "ｽﾛｯﾄ1ｱﾄﾞﾚｽ", "UNIT2ｱﾄﾞﾚｽ",
    "ｽﾛｯﾄ2ｱﾄﾞﾚｽ", "UNIT3ｱﾄﾞﾚｽ",     "ｽﾛｯﾄ3ｱﾄﾞﾚｽ", "UNIT4ｱﾄﾞﾚｽ", "ｽﾛｯﾄ4ｱﾄﾞﾚｽ"};
constexpr std::string_view kSlots[] = {"ｽﾛｯﾄ1", "ｽﾛｯﾄ2", "ｽﾛｯﾄ3", "ｽﾛｯﾄ4", "ｽﾛｯﾄ5", "ｽﾛｯﾄ6",
                                       "ｽﾛｯﾄ7", "ｽﾛｯﾄ8", "ｽﾛｯﾄ9", "ｽﾛｯﾄA", "ｽﾛｯﾄB", "ｽﾛｯﾄC"};

constexpr std::string_view kBoards[] = {"未装着", "LVU", "LXU", "LTU", "LMU", "HCU", "HMU", "HTU"};
// Runs parallel to kBoards: code 5 at index 2 is "LXU". BoardText and ChangeSlot translate by this
// shared index, so an entry must be added to both at the same place.
constexpr std::uint8_t kBoardCodes[] = {0, 3, 5, 6, 7, 9, 10, 11};
constexpr std::string_view kAttr[] = {"予備", "本番"};
constexpr std::string_view kGroups[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C"};
constexpr std::string_view kNoYes[] = {"なし", "あり"};
constexpr std::string_view kTotals[] = {"1", "2", "3", "4"};
constexpr std::string_view kUnits[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                       "8", "9", "A", "B", "C", "D", "E", "F"};
// Starts one place earlier than the lists do: SlotDataLabel(-1) is the own address, and list k has
// its label at k + 1.
constexpr std::string_view kLabels[] = {"自局IPｱﾄﾞﾚｽ", "基板ID", "基板属性", "ｸﾞﾙｰﾌﾟNo",
                                        "自動切替",      "自動ﾘｽﾀｰﾄ", "有無",     "ﾁｬﾈﾙ総数"};

// Slot 1's entry starts at byte 528 and slot 12's at 704.
constexpr std::size_t Entry(int slot) { return 512 + 16 * static_cast<std::size_t>(slot); }

// Code 0, an empty slot, is in the table for its text but does not count as a board.
bool IsBoardKind(std::uint8_t b) { return b != 0 && std::find(std::begin(kBoardCodes), std::end(kBoardCodes), b) != std::end(kBoardCodes); }

std::string BoardText(std::uint8_t b) {
  for (std::size_t i = 0; i < std::size(kBoardCodes); ++i)
    if (kBoardCodes[i] == b) return Cp(kBoards[i]);
  return {};
}

std::string NoYes(std::uint8_t b) { return b <= 1 ? Cp(kNoYes[b]) : std::string(); }

// Compares in code page 932, the encoding of the cells. An empty cell matches no item and gives
// -1, which the callers take as no choice.
int ItemOf(std::span<const std::string_view> items, std::string_view cp932) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (Cp(items[i]) == cp932) return static_cast<int>(i);
  return -1;
}

// A decimal cell of digits only, or -1.
int DecimalCell(std::string_view t) {
  // Three digits at most keep the result to 999; callers test the range they need. "12" gives 12,
  // "1A" gives -1.
  if (t.empty() || t.size() > 3) return -1;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The gate of both group checks: slot 0 holds data and its first channel is
// in an asynchronous line mode.
bool ChecksApply(const SetupState& st) {
  return st.SlotLoaded[0] != 0 && IsAsyncMode(LineMode(st.stdRecords[0].ChImage(0)));
}

// The default mask of an own address: 255 in the first octet when its bit 7
// is clear, in the first three when bits 7 and 6 are set, else the first two.
void SetClassfulMask(std::int32_t firstOctet, std::span<std::uint8_t> cb) {
  const int n = (firstOctet & 0x80) == 0 ? 1 : ((firstOctet & 0xC0) == 0xC0 ? 3 : 2);
  for (int k = 0; k < 4; ++k) PutLE32(cb, kCbMskAdr + 4 * static_cast<std::size_t>(k), k < n ? 255u : 0u);
}

}  // namespace

std::span<const std::string_view> SlotDataItems(int box) {
  switch (box) {
    case 0: return kBoards;
    case 1: return kAttr;
    case 2: return kGroups;
    case 3:
    case 4:
    case 5: return kNoYes;
    case 6: return kTotals;
    default: return {};
  }
}
std::span<const std::string_view> FbUnitItems() { return kUnits; }
std::span<const std::string_view> SlotSelectorItems() { return kSlots; }
std::string_view SlotDataLabel(int box) { return box >= -1 && box <= 6 ? kLabels[box + 1] : std::string_view(); }

bool McuTableNewFormat(const SetupState& st) {
  // Byte 533 is byte 5 of slot 1's entry (528 + 5); its bit 7 tells the format for the whole
  // table. ChangeSlot writes that bit again with the FB choice. With slot 0 not loaded the new
  // format is assumed.
  return !(st.SlotLoaded[0] != 0 && (st.McuSlotImage[533] & 0x80) == 0);
}

void SlotTableSheet::InitGrid() {
  for (auto& row : grid_) row.fill(std::string());
  for (int c = 0; c < kSlotGridCols; ++c) grid_[0][c] = Cp(kHeadings[c]);
  for (int s = 1; s <= kTableSlots; ++s) grid_[s][0] = Cp(kSlots[s - 1]);
}

std::string SlotTableSheet::OwnIpCell(int slot) const {
  std::array<std::int32_t, 4> o{};
  // While entries are pending, the addresses in SlotDefaultIp are newer than the records, which
  // get them only in Commit. A slot without data has no record to show and uses them too.
  if (st_.SlotLoaded[slot] != 0 && !Pending()) {
    const auto cb = st_.Record(slot).CommonBlock();
    for (int k = 0; k < 4; ++k) o[k] = static_cast<std::int32_t>(GetLE32(cb, kCbIp + 4 * static_cast<std::size_t>(k)));
  } else {
    for (int k = 0; k < 4; ++k) o[k] = st_.SlotDefaultIp[slot][k];
  }
  return TrimNum(o[0]) + "." + TrimNum(o[1]) + "." + TrimNum(o[2]) + "." + TrimNum(o[3]);
}

SlotFlags SlotTableSheet::DispAll(bool newFormat) {
  InitGrid();
  SlotFlags reset{};
  // Only the old format derives later channels from the first and can run past address 15. The
  // marks are copied before the loop because DispSlot clears each slot's mark.
  if (!newFormat && FixSlotChannelRange()) reset = addrReset_;
  for (int s = 1; s <= kTableSlots; ++s) DispSlot(s, newFormat);
  return reset;
}

void SlotTableSheet::DispSlot(int slot, bool newFormat) {
  if (slot < 1 || slot > kTableSlots) return;
  // Bytes 0 to 5 hold board, attribute, group, switching, restart and FB switch. In the new format
  // byte 6 is the channel total and 7 to 14 are four pairs of unit and address; in the old one
  // bytes 6, 7 and 8 are unit, first address and total.
  const ConstImage e = ConstImage(st_.McuSlotImage).subspan(Entry(slot), 16);
  auto& row = grid_[slot];
  for (int c = 1; c < kSlotGridCols; ++c) row[c].clear();
  row[kColBoard] = BoardText(e[0]);
  const bool mounted = IsBoardKind(e[0]);
  if (mounted) {
    row[kColOwnIp] = OwnIpCell(slot);
    row[kColAttr] = e[1] <= 1 ? Cp(kAttr[e[1]]) : std::string();
    row[kColGroup] = e[2] >= 1 && e[2] <= 12 ? Cp(kGroups[e[2] - 1]) : std::string();
    row[kColRestart] = NoYes(e[4]);
    // 128 and 129 are 0 and 1 with the new format's bit 7 set.
    if (e[5] == 0 || e[5] == 128) row[kColFb] = Cp(kNoYes[0]);
    else if (e[5] == 1 || e[5] == 129) row[kColFb] = Cp(kNoYes[1]);
  }
  const bool active = mounted && e[1] == 1;
  const bool fbOn = e[5] == 1 || e[5] == 129;
  if (active) row[kColSwitch] = NoYes(e[3]);
  // Stays 0 unless the board is active, its FB switch is on and the stored total is 1 to 4, so in
  // other cases the channel columns remain blank.
  int total = 0;
  if (active && fbOn) {
    const std::uint8_t t = e[newFormat ? 6 : 8];
    if (t >= 1 && t <= 4) {
      row[kColTotal] = Cp(kTotals[t - 1]);
      total = t;
    }
  }
  for (int n = 1; n <= total; ++n) {
    const int unitCol = kColUnit1 + 2 * (n - 1);
    const std::uint8_t unit = newFormat ? e[5 + 2 * n] : e[6];
    const std::uint8_t addr = newFormat ? e[6 + 2 * n] : e[7];
    row[unitCol] = unit <= 15 ? Cp(kUnits[unit]) : std::string();
    // The old format stores one address and counts up from it: with 4 stored, CH3 shows 6.
    if (addr <= 15) row[unitCol + 1] = TrimNum(newFormat ? addr : addr + (n - 1));
  }
  addrReset_[slot] = kFlagClear;
}

bool SlotTableSheet::FixSlotChannelRange() {
  bool any = false;
  for (int s = 1; s <= kTableSlots; ++s) {
    const Image e = Image(st_.McuSlotImage).subspan(Entry(s), 16);
    if (!IsBoardKind(e[0]) || e[1] != 1 || e[5] != 1) continue;
    // The last channel is at address + total - 1 and must not pass 15. Address 14 with three
    // channels would reach 16: 14 is greater than 16 - 3, so the address goes back to 0.
    if (static_cast<int>(e[7]) > 16 - static_cast<int>(e[8])) {
      e[7] = 0;
      addrReset_[s] = kFlagSet;
      any = true;
    } else {
      addrReset_[s] = kFlagClear;
    }
  }
  return any;
}

// Works out the input frame's state from the cells of one slot, changing nothing. Controls start
// enabled with no choice, and the rules at the end only switch more of them off, so their order
// does not matter.
SlotInput SlotTableSheet::Input(int slot, bool newFormat) const {
  SlotInput in;
  in.dataEnabled.fill(true);
  in.unitEnabled.fill(true);
  in.slotAddrEnabled.fill(true);
  in.data.fill(-1);
  in.unit.fill(-1);
  in.slotAddr.fill(-1);
  if (slot < 0) {
    in.keepAddresses = true;
    return in;
  }
  if (slot == 0 || slot > kTableSlots) return in;
  const auto& row = grid_[slot];
  in.selector = slot - 1;
  const std::string ip(Trim(row[kColOwnIp]));
  for (int k = 0; k < 4; ++k) in.ownIp[k] = GetDelimField(ip, k, '.');
  for (int k = 0; k < 7; ++k) in.data[k] = ItemOf(SlotDataItems(k), row[k + 2]);
  in.locked = !newFormat;
  const int totalItem = in.data[6];
  if (totalItem >= 0) {
    const int total = totalItem + 1;
    for (int n = 1; n <= 4; ++n) {
      if (newFormat) {
        in.slotAddrItems[n - 1] = 16;
      } else if (n <= total) {
        // Leaves room for the channels that follow: with a total of 3, CH1 offers 14 addresses (0
        // to 13), CH2 15 and CH3 16.
        in.slotAddrItems[n - 1] = 16 - total + n;
      } else {
        in.slotAddrItems[n - 1] = 0;
        in.unitEnabled[n - 1] = in.slotAddrEnabled[n - 1] = false;
      }
    }
  } else {
    in.unitEnabled.fill(false);
    in.slotAddrEnabled.fill(false);
  }
  for (int n = 1; n <= 4; ++n) {
    const int unitCol = kColUnit1 + 2 * (n - 1);
    in.unit[n - 1] = ItemOf(kUnits, row[unitCol]);
    const int addr = DecimalCell(row[unitCol + 1]);
    const int items = in.slotAddrItems[n - 1].value_or(16);
    // The address serves as list index, so one beyond the list's items becomes no choice.
    in.slotAddr[n - 1] = addr >= 0 && addr < items ? addr : -1;
  }
  // An empty slot leaves only the board list usable. Its total cell is blank, so the channel lists
  // were already switched off above.
  if (in.data[0] == 0) {
    in.ownIpEnabled = false;
    for (int k = 1; k <= 6; ++k) in.dataEnabled[k] = false;
  }
  // With the attribute "予備", switching, total and channel addresses cannot be entered.
  if (in.data[1] == 0) {
    in.dataEnabled[3] = in.dataEnabled[6] = false;
    in.unitEnabled.fill(false);
    in.slotAddrEnabled.fill(false);
  }
  if (in.data[5] == 0) {
    in.dataEnabled[6] = false;
    in.unitEnabled.fill(false);
    in.slotAddrEnabled.fill(false);
  }
  return in;
}

void SlotTableSheet::MarkPending() {
  // The copies are taken only on the first mark after a Commit or Cancel; later entries must not
  // overwrite what Cancel puts back.
  if (st_.McuSlotTableChanged[0] == 0) {
    savedIp_ = st_.SlotDefaultIp;
    savedIpValid_ = st_.SlotDefaultIpValid;
  }
  st_.McuSlotTableChanged[0] = kFlagSet;
}

void SlotTableSheet::ChooseCell(int slot, int col, const std::string& text, bool newFormat) {
  if (slot < 1 || slot > kTableSlots || col < 1 || col >= kSlotGridCols) return;
  grid_[slot][col] = text;
  // ChangeSlot must run before DispSlot, which rebuilds the row from the image and would otherwise
  // drop the new text.
  ChangeSlot(newFormat);
  MarkPending();
  DispSlot(slot, newFormat);
}

void SlotTableSheet::TypeOwnIp(int slot, const std::array<std::string, 4>& boxes) {
  if (slot < 1 || slot > kTableSlots) return;
  // The texts are joined as typed, empty ones included, so that each octet keeps its place between
  // the dots.
  grid_[slot][kColOwnIp] = boxes[0] + "." + boxes[1] + "." + boxes[2] + "." + boxes[3];
  MarkPending();
}

void SlotTableSheet::ChangeSlot(bool newFormat) {
  if (st_.SlotLoaded[0] == 0) return;
  // The cells are encoded into a copy that replaces the image at the end. A blank or unknown cell
  // leaves its byte alone: turning the FB switch to "なし" blanks the total, but byte 6 or 8 keeps
  // it, and "あり" brings it back.
  std::array<std::uint8_t, kChImageSize> copy = st_.McuSlotImage;
  for (int s = 1; s <= kTableSlots; ++s) {
    const Image e = Image(copy).subspan(Entry(s), 16);
    auto cell = [&](int col) { return std::string(Trim(grid_[s][col])); };
    const int board = ItemOf(kBoards, cell(kColBoard));
    if (board < 0) continue;
    e[0] = kBoardCodes[board];
    // An empty slot changes only its board byte; the rest of its entry is kept for when a board is
    // chosen again.
    if (board == 0) continue;
    const std::string ip = cell(kColOwnIp);
    int stored = 0;
    for (int k = 0; k < 4; ++k) {
      // (full-width digits, as the box shows them, are digits)
      const std::string field = NarrowNumberText(GetDelimField(ip, k, '.'));
      if (field.empty() || !IsDigitStarText(field)) continue;
      // (its leading digits, 0 when it starts with "*", held to a byte as
      // every octet box holds them: "999" gives the slot 255)
      st_.SlotDefaultIp[s][k] = static_cast<std::int16_t>(TypedOctet(field));
      ++stored;
    }
    // The address counts as valid only with all four octets present. From "192.168..5" three are
    // stored and the mark is cleared, so Commit does not write this address.
    st_.SlotDefaultIpValid[s] = stored == 4 ? kFlagSet : kFlagClear;
    const int attr = ItemOf(kAttr, cell(kColAttr));
    if (attr >= 0) e[1] = static_cast<std::uint8_t>(attr);
    if (const std::string g = cell(kColGroup); !g.empty()) e[2] = static_cast<std::uint8_t>(HexValText(g));
    if (const int r = ItemOf(kNoYes, cell(kColRestart)); r >= 0) e[4] = static_cast<std::uint8_t>(r);
    // "あり" is stored as 129 in the new format and as 1 in the old.
    if (const int fb = ItemOf(kNoYes, cell(kColFb)); fb >= 0)
      e[5] = static_cast<std::uint8_t>((newFormat ? 128 : 0) + fb);
    if (attr < 0) continue;
    if (const int sw = ItemOf(kNoYes, cell(kColSwitch)); sw >= 0) e[3] = static_cast<std::uint8_t>(sw);
    auto unitAt = [&](int col) {
      const std::string t = cell(col);
      const std::int32_t v = t.empty() ? -1 : HexValText(t);
      return v >= 0 && v <= 15 ? v : -1;
    };
    auto slotAt = [&](int col) {
      const int v = DecimalCell(cell(col));
      return v <= 15 ? v : -1;
    };
    const int total = DecimalCell(cell(kColTotal));
    if (newFormat) {
      for (int n = 1; n <= 4; ++n)
        if (const int v = unitAt(kColUnit1 + 2 * (n - 1)); v >= 0) e[5 + 2 * n] = static_cast<std::uint8_t>(v);
      for (int n = 1; n <= 4; ++n)
        if (const int v = slotAt(kColUnit1 + 2 * (n - 1) + 1); v >= 0) e[6 + 2 * n] = static_cast<std::uint8_t>(v);
      if (total >= 1 && total <= 4) e[6] = static_cast<std::uint8_t>(total);
    } else {
      // Only CH1's cells are read here, since DispSlot derives the other channels from them.
      if (const int v = unitAt(kColUnit1); v >= 0) e[6] = static_cast<std::uint8_t>(v);
      if (const int v = slotAt(kColUnit1 + 1); v >= 0) e[7] = static_cast<std::uint8_t>(v);
      if (total >= 1 && total <= 4) e[8] = static_cast<std::uint8_t>(total);
    }
  }
  st_.McuSlotImage = copy;
}

// Checks the cells, so entries not yet committed count. In each group the mounted boards must be
// of one kind (LVU with LXU gives 20017) and at most one may be "予備" (two give 20016). 0 means
// accepted, also where the checks do not apply. The lowest group at fault decides the code.
std::int32_t SlotTableSheet::CheckInput() const {
  if (!ChecksApply(st_)) return 0;
  for (int g = 1; g <= 12; ++g) {
    std::string board;
    int spares = 0;
    for (int s = 1; s <= kTableSlots; ++s) {
      const std::string b(Trim(grid_[s][kColBoard]));
      const std::string group(Trim(grid_[s][kColGroup]));
      if (b == Cp(kBoards[0]) || group.empty() || HexValText(group) != g) continue;
      if (board.empty()) board = b;
      else if (b != board) return 20017;
      if (Trim(grid_[s][kColAttr]) == Cp(kAttr[0])) ++spares;
    }
    if (spares > 1) return 20016;
  }
  return 0;
}

// The same two rules on slot 0's record instead of the cells. Only codes 3, 5 and 6 (LVU, LXU,
// LTU) take part here, while CheckInput counts every mounted board.
std::int32_t SlotTableSheet::CheckCommitted(const SetupState& st) {
  if (!ChecksApply(st)) return 0;
  const ConstImage img = st.stdRecords[0].ChImage(0);
  for (int g = 1; g <= 12; ++g) {
    int board = -1;
    int spares = 0;
    for (int s = 1; s <= kTableSlots; ++s) {
      const ConstImage e = img.subspan(Entry(s), 16);
      if ((e[0] != 3 && e[0] != 5 && e[0] != 6) || e[2] != g) continue;
      if (board < 0) board = e[0];
      else if (e[0] != board) return 20017;
      if (e[1] == 0) ++spares;
    }
    if (spares > 1) return 20016;
  }
  return 0;
}

void SlotTableSheet::Commit(bool newFormat) {
  // Brings in own addresses typed since the last list choice, which so far are only in the cells.
  ChangeSlot(newFormat);
  // Every slot whose own address the table writes gets its mark when a
  // byte of its record changed: a program default of slot 0 alone clears
  // slot 0's mark, and the address must not be lost with it.
  std::array<std::vector<std::uint8_t>, kSetupSlotCount> before;
  for (int b = 1; b <= kTableSlots; ++b) {
    const auto bytes = std::as_const(st_).Record(b).Bytes();
    before[static_cast<std::size_t>(b)].assign(bytes.begin(), bytes.end());
  }
  // Both records of slot 0 get the table, and only its own byte range, so the rest of each image
  // is untouched.
  for (SetupSlotRecord* rec : {&st_.stdRecords[0], &st_.x25Records[0]}) {
    const auto img = rec->ChImage(0);
    std::copy(st_.McuSlotImage.begin() + kTableFirst, st_.McuSlotImage.begin() + kTableEnd, img.begin() + kTableFirst);
  }
  for (int b = 0; b <= kTableSlots; ++b) {
    if (st_.SlotDefaultIpValid[b] == 0) continue;
    const auto cb = st_.Record(b).CommonBlock();
    for (int k = 0; k < 4; ++k)
      PutLE32(cb, kCbIp + 4 * static_cast<std::size_t>(k), static_cast<std::uint32_t>(static_cast<std::int32_t>(st_.SlotDefaultIp[b][k])));
    // A mask is filled in only when all four octets are 0; one already set is kept even if the
    // address changed.
    bool maskEmpty = true;
    for (int k = 0; k < 4; ++k) maskEmpty = maskEmpty && GetLE32(cb, kCbMskAdr + 4 * static_cast<std::size_t>(k)) == 0;
    if (maskEmpty) SetClassfulMask(st_.SlotDefaultIp[b][0], cb);
  }
  for (int b = 1; b <= kTableSlots; ++b) {
    const auto i = static_cast<std::size_t>(b);
    const auto after = std::as_const(st_).Record(b).Bytes();
    if (st_.SlotLoaded[i] != 0 && !std::equal(after.begin(), after.end(), before[i].begin(), before[i].end()))
      st_.SlotModified[i] = kFlagSet;
  }
  st_.SlotModified[0] = kFlagSet;
  // With the mark cleared, the next MarkPending takes fresh copies for Cancel.
  st_.McuSlotTableChanged[0] = kFlagClear;
}

void SlotTableSheet::Cancel() {
  const auto img = st_.stdRecords[0].ChImage(0);
  std::copy(img.begin(), img.end(), st_.McuSlotImage.begin());
  // The saved addresses mean something only after MarkPending has taken them; with nothing
  // pending, SlotDefaultIp stays as it is.
  if (st_.McuSlotTableChanged[0] != 0) {
    st_.SlotDefaultIp = savedIp_;
    st_.SlotDefaultIpValid = savedIpValid_;
  }
  st_.McuSlotTableChanged[0] = kFlagClear;
}

// Prints the cells as they stand, pending entries included, in two blocks with an empty line
// between. Both start with column 0, so the second block's rows carry the slot names too.
std::vector<std::string> SlotTableSheet::PrintLines() const {
  mu::Grid g;
  for (const auto& row : grid_) g.emplace_back(row.begin(), row.end());
  static constexpr int kFirst[] = {0, 1, 2, 3, 4, 5, 6};
  static constexpr int kSecond[] = {0, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::vector<std::string> lines = GridLines(g, kFirst);
  lines.emplace_back();
  for (auto& l : GridLines(g, kSecond)) lines.push_back(std::move(l));
  return lines;
}

}  // namespace kiptel::mu
