// The NAC/ACT table view (frmNacActTbl): the NAC and ACT tables of the
// current slot side by side, read from the device or computed from a setup
// file.
#pragma once

#include "app/maint/qt/window_base.h"
#include "app/maint/nacactview.h"

class QTableWidget;

namespace kiptel {

class NacActWindow : public MaintWindowBase {
 public:
  explicit NacActWindow(MainWindowBase& main);

  int Kind() const override { return static_cast<int>(ChildKind::NacActTbl); }
  ChildCommands Commands() const override { return kCmdKobRead | kCmdFileRead | kCmdPrint; }
  void DataKobRead() override;
  void DataFileRead() override;
  void PrintProc() override;
  void SlotChange(std::int16_t& oldSlot) override;
  QWidget* SheetFocusTarget() override;

  void DispForm() override;
  void SetMenuBar(bool on);

 private:
  QTableWidget* nac_ = nullptr;
  QTableWidget* act_ = nullptr;
};

// Registers the view for its child kind with the main window.
void RegisterNacActWindow();

}  // namespace kiptel
