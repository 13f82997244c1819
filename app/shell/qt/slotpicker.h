// frmSlotSetup "ｽﾛｯﾄの設定": the modal slot picker (rules in
// app/shell/slotpick.h) and the program's SlotPicker service over it.
//
// Controls by object name: chkSlot_0 .. chkSlot_14 (a box showing value 2 is
// Qt::PartiallyChecked), cmdAll, cmdReset, cmdDefault, cmdProtLanSt, cmdOk,
// cmdCancel (also Escape).
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

#include "app/services/ui_services.h"
#include "app/shell/slotpick.h"

class QCheckBox;
class QPushButton;

namespace kiptel {

class SlotPickerDialog : public QDialog {
  Q_OBJECT
 public:
  // Loads the picker for `mode`; `selected` is the caller's selection (read
  // in mode 3, cleared here in modes 1, 2 and 5, written by OK).
  SlotPickerDialog(std::int16_t mode, PickFlags& selected, QWidget* parent = nullptr);
  ~SlotPickerDialog() override;

  const SlotPickModel& Model() const { return model_; }

 public slots:
  void reject() override;

 private:
  void Refresh();
  void OnOk();
  void OnProtLan();

  SlotPickModel model_;
  PickFlags& selected_;
  std::array<QCheckBox*, kAppSlots> boxes_{};
  QPushButton* protLan_ = nullptr;
  bool refreshing_ = false;
};

// The picker's mode while it is shown, 0 otherwise (SlotPickMode).
std::int16_t CurrentSlotPickMode();

// The program's slot picker: shows SlotPickerDialog modally over the main
// window, sets App().PickCancelled (1 unless OK) and returns it.
class QtSlotPicker : public SlotPicker {
 public:
  std::int16_t Show(std::int16_t mode, std::array<std::int16_t, 15>& slotSelected) override;
};

// The protocol and LAN settings dialog behind "ﾌﾟﾛﾄｺﾙ / LAN設定" (mode 1),
// shown modally over the picker; installed by the window that provides it.
// While none is installed the button does nothing.
void SetProtLanDialog(std::function<void(QWidget* parent)> show);

}  // namespace kiptel
