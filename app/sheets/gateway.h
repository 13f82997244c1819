// The gateway table dialog ("ｹﾞｰﾄｳｪｲ情報設定"): the 32 routes of the current
// slot, edited one entry at a time and confirmed into the record at once;
// Cancel puts back every record of the slot's layout as it was when the
// dialog opened. The slot is marked modified by a confirm that changes a
// byte of its record; Cancel gives the mark back as the dialog found it.
//
// Principles of operation
//   `GatewayDialog` works on the dialog's controls through `FormAccess`:
//   the entry list `cboNo` (items "01" to "32"), the twelve boxes
//   "IPAddress_0" to "IPAddress_11" (gateway, network, mask; four octets each)
//   and the grid `MSFGateWay` (cells "MSFGateWay_<row>_<col>"). Messages go to
//   `Dialogs`. No Qt; texts CP932.
#pragma once

#include "app/setupdata/slot_state.h"
#include "app/sheets/snmp_form.h"
#include "platform/cp932.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kiptel {

inline const std::string kGwNoEntryMsg = Cp("№が設定されていません。");
inline const std::string kGwBadAddrMsg = Cp("ｱﾄﾞﾚｽ設定が不正です。");
inline const std::string kGwCaption = Cp("ｹﾞｰﾄｳｪｲ情報設定");

// One typed octet: its value when the trimmed text is a number whose rounded
// value lies in 0..255, else nullopt.
std::optional<std::int32_t> ParseOctetBox(const std::string& text);

class GatewayDialog {
 public:
  // Takes the copy of the slot layout's fifteen records that Cancel restores.
  GatewayDialog(SheetForm& form, SetupState& setup, std::int16_t curSlot, Dialogs* dialogs);

  // Form_Load after the copy: list items, empty boxes, grid headings and rows.
  void Load();
  // DispGateWayGrid.
  void DispGrid();
  // cboNo_Click: the chosen entry's texts into the twelve boxes.
  void OnChoose();
  // cmdKakutei_Click. Returns true when the entry was stored.
  bool Confirm();
  // cmdCancelX25Koyu_Click: restores the records, and the slot's modified
  // mark as it was when the dialog opened.
  void Cancel();
  // MSFGateWay_DblClick on (row, col): chooses the row's entry and focuses the
  // first box of the column's address; rows 1..32, columns 1..3 only.
  void OnGridDoubleClick(int row, int col);
  // The box the last failed Confirm pointed at (-1 none); the window moves the focus there.
  int FocusBox() const { return focusBox_; }

 private:
  void Say(const std::string& text);

  SheetForm& form_;
  SetupState& setup_;
  std::int16_t slot_;
  Dialogs* dialogs_;
  bool x25_;
  std::vector<std::vector<std::uint8_t>> saved_;
  Flag16 savedMark_;  // SlotModified of the slot when the dialog opened
  int focusBox_ = -1;
};

}  // namespace kiptel
