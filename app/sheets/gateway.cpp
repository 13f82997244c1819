/*
 * Edits one slot's routes through an entry list, twelve octet boxes and a grid. The grid is the
 * stage between record and boxes: Load and DispGrid fill it from the record, OnChoose copies its
 * cells into the boxes, and Confirm parses the boxes, writes the record and fills the grid again.
 * Load has to run before the other steps, and an entry has to be chosen before Confirm stores
 * anything. Confirm writes into the live record, so Cancel depends on the copies and the mark the
 * constructor took.
 */
#include "app/sheets/gateway.h"

#include "app/services/textutil.h"
#include "app/sheets/netsheet.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>

namespace kiptel {

std::optional<std::int32_t> ParseOctetBox(const std::string& typed) {
  const std::string text = NarrowNumberText(typed);
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(' ');
  const std::string t = text.substr(first, last - first + 1);
  // A number is an optional sign, digits with at most one point; nothing after.
  std::size_t i = 0;
  // The text is not empty here, since a blank box has already returned, so t[0] exists. A lone
  // sign or point passes the scan but is refused below for having no digit.
  if (t[i] == '+' || t[i] == '-') ++i;
  bool digit = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') digit = true;
    else if (t[i] == '.' && !point) point = true;
    else return std::nullopt;
  }
  if (!digit) return std::nullopt;
  const double r = std::nearbyint(ValText(t));
  // The range is tested after rounding: "255.4" becomes 255 and passes, "255.5" becomes 256 and is
  // refused.
  if (!(r >= 0 && r <= 255)) return std::nullopt;
  return static_cast<std::int32_t>(r);
}

GatewayDialog::GatewayDialog(SheetForm& form, SetupState& setup, std::int16_t curSlot, Dialogs* dialogs)
    : form_(form), setup_(setup), slot_(curSlot), dialogs_(dialogs), x25_(setup.IsX25(curSlot)),
      savedMark_(setup.SlotModified[curSlot]) {
  auto& table = x25_ ? setup_.x25Records : setup_.stdRecords;
  // Copies the whole table of the slot's layout, in table order; Cancel matches the copies to the
  // records by that index.
  for (const auto& rec : table) saved_.emplace_back(rec.Bytes().begin(), rec.Bytes().end());
}

void GatewayDialog::Load() {
  form_.ClearList("cboNo");
  for (int i = 1; i <= kRouteCount; ++i) {
    char num[4];
    std::snprintf(num, sizeof num, "%02d", i);
    form_.AddListItem("cboNo", num);
  }
  form_.SetListIndex("cboNo", -1);
  for (int b = 0; b < 12; ++b) form_.SetText(ControlName("IPAddress", b), std::string());
  InitGatewayGrid(form_, "MSFGateWay");
  DispGrid();
}

void GatewayDialog::DispGrid() {
  FillGatewayGrid(form_, "MSFGateWay", std::as_const(setup_).Record(slot_).CommonBlock());
}

void GatewayDialog::OnChoose() {
  const int n = form_.ListIndex("cboNo").value_or(-1);
  if (n < 0 || n >= kRouteCount) return;
  for (int c = 1; c <= 3; ++c) {
    // Grid rows count from 1 while the list index counts from 0, so list index 0 reads row 1.
    const std::string cell = form_.Text("MSFGateWay_" + std::to_string(n + 1) + "_" + std::to_string(c)).value_or("");
    std::size_t pos = 0;
    for (int k = 0; k < 4; ++k) {
      // Cuts the cell at its dots. When the dots run out, pos stands at the end of the text and
      // the remaining boxes are emptied.
      std::size_t dot = cell.find('.', pos);
      std::string piece = cell.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
      form_.SetText(ControlName("IPAddress", 4 * (c - 1) + k), piece);
      pos = dot == std::string::npos ? cell.size() : dot + 1;
    }
  }
}

void GatewayDialog::Say(const std::string& text) {
  if (dialogs_ == nullptr) return;
  MessageRequest req;
  req.text = text;
  req.title = "KIPtel";
  req.buttons = MsgButtons::Ok;
  req.icon = MsgIcon::Critical;
  req.systemModal = true;
  dialogs_->Message(req);
}

bool GatewayDialog::Confirm() {
  focusBox_ = -1;
  const int n = form_.ListIndex("cboNo").value_or(-1);
  if (n < 0 || n >= kRouteCount) {
    Say(kGwNoEntryMsg);
    return false;
  }
  // All twelve boxes are parsed before the first byte is written, so a refused box leaves the
  // record untouched.
  std::array<std::int32_t, 12> values{};
  for (int b = 0; b < 12; ++b) {
    const auto v = ParseOctetBox(form_.Text(ControlName("IPAddress", b)).value_or(""));
    if (!v) {
      Say(kGwBadAddrMsg);
      focusBox_ = b;
      form_.SetFocus(ControlName("IPAddress", b));
      return false;
    }
    values[static_cast<std::size_t>(b)] = *v;
  }
  auto cb = setup_.Record(slot_).CommonBlock();
  // The order of the bases has to match the grid's columns and the groups of four boxes: gateway,
  // network, mask.
  const std::size_t bases[] = {kCbGwtAdr, kCbDestNetAdr, kCbAteMskAdr};
  bool changed = false;
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 4; ++k) {
      // Each octet fills a 32-bit word of its own. For entry "03" (n = 2), the mask's second octet
      // (c = 2, k = 1) comes from box 9 and goes to kCbAteMskAdr + 2 * kRouteSize + 4.
      const std::size_t at = bases[c] + kRouteSize * static_cast<std::size_t>(n) + 4 * static_cast<std::size_t>(k);
      const auto value = static_cast<std::uint32_t>(values[static_cast<std::size_t>(4 * c + k)]);
      changed = changed || GetLE32(cb, at) != value;
      PutLE32(cb, at, value);
    }
  }
  DispGrid();
  // An entry confirmed with the values it holds changes no byte.
  if (changed) setup_.SlotModified[slot_] = kFlagSet;
  return true;
}

void GatewayDialog::Cancel() {
  auto& table = x25_ ? setup_.x25Records : setup_.stdRecords;
  for (std::size_t i = 0; i < table.size() && i < saved_.size(); ++i) {
    auto bytes = table[i].Bytes();
    if (bytes.size() == saved_[i].size()) std::copy(saved_[i].begin(), saved_[i].end(), bytes.begin());
  }
  // The records are as the dialog found them, and so is the slot's mark.
  setup_.SlotModified[slot_] = savedMark_;
}

void GatewayDialog::OnGridDoubleClick(int row, int col) {
  if (row < 1 || row > kRouteCount || col < 1 || col > 3) return;
  form_.SetListIndex("cboNo", row - 1);
  OnChoose();
  // The first box of the column's address: column 2 gives box 4.
  focusBox_ = 4 * (col - 1);
  form_.SetFocus(ControlName("IPAddress", focusBox_));
}

}  // namespace kiptel
