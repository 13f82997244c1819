// The "B改半二重" setup editor `frmSetupInfoBkaihan`: the shared editor frame
// with the communication sheets "通信(1)" to "通信(3)" (tabs 3 to 5; the
// timers of "通信(2)" with their unit option pairs `OptTim0`..`OptTim6`) and
// the SNMP and SNTP sheets (tabs 6 and 7). Every edit goes straight into the
// channel images of the current slot's record; the rules live in
// app/editors/line/bkai_sheet.h.
#pragma once

#include "app/editors/line/bkai_sheet.h"
#include "app/editors/line/qt/editor_base.h"

#include <array>
#include <memory>

class QRadioButton;

namespace kiptel::setup {

class BkaiEditorWindow : public ComSheetsEditorWindow {
 public:
  BkaiEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks = nullptr, QWidget* parent = nullptr);
  ~BkaiEditorWindow() override;

 private:
  bool StoreChoice(int sheet, int row, int ch, int position) override;
  void AfterFill(int sheet, int ch) override;
  void FillTimerPairs(int ch);
  void OnKind(int ch, int position);
  void OnUnit(int pair, bool fifths);

  std::array<std::array<QRadioButton*, 2>, 7> units_{};
};

// Registers the "B改半二重" editor as the child window of its kind.
void RegisterBkaiEditorWindow();

}  // namespace kiptel::setup
