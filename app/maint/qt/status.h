// The status window (frmStatusRequest): the last status read for each slot
// and the program information of the current slot's board.
#pragma once

#include "app/maint/qt/window_base.h"
#include "app/maint/statusreq.h"

class QLabel;

namespace kiptel {

class StatusRequestWindow : public MaintWindowBase {
 public:
  explicit StatusRequestWindow(MainWindowBase& main);

  int Kind() const override { return static_cast<int>(ChildKind::StatusRequest); }
  ChildCommands Commands() const override { return kCmdKobRead | kCmdPrint; }
  void DataKobRead() override;
  void PrintProc() override;
  void SlotChange(std::int16_t& oldSlot) override;
  // The first value: the values are read (and their texts selected) with
  // the keys as with the mouse.
  QWidget* SheetFocusTarget() override;

  void DispForm() override;
  void SetMenuBar(bool on);

 private:
  StatusState state_;
  std::array<QLabel*, kStatusValueCount> values_{};
};

// Registers the window for its child kind with the main window.
void RegisterStatusRequestWindow();

}  // namespace kiptel
