// The LAPB setup editor `frmSetupInfoLapb`: the shared editor frame with the
// LAPB communication sheets "通信(1)" and "通信(2)" (tabs 3 and 4) and the
// SNMP and SNTP sheets (tabs 5 and 6). Every edit goes straight into the
// channel images of the current slot's record; the rules live in
// app/editors/line/lapb_sheet.h.
#pragma once

#include "app/editors/line/lapb_sheet.h"
#include "app/editors/line/qt/editor_base.h"

#include <memory>

namespace kiptel::setup {

class LapbEditorWindow : public LineEditorWindow {
 public:
  static constexpr int kTabCom1 = 3;
  static constexpr int kTabCom2 = 4;
  static constexpr int kTabSnmp = 5;
  static constexpr int kTabSntp = 6;

  // `hooks`: the defaults hooks the frame uses (null: the base behaviour);
  // `env.hooks` is replaced by them.
  LapbEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks = nullptr, QWidget* parent = nullptr);
  ~LapbEditorWindow() override;

  void PrintProc() override;
  std::int32_t CheckOwnSheets(std::int16_t slot) override;
  std::int32_t CheckOwnTab(int tab, std::int16_t slot) override;

  void DispCom1Sheet();
  void DispCom2Sheet();
  LineComPage& Com1() { return *com1_; }
  LineComPage& Com2() { return *com2_; }

 private:
  LineComPage& Page(int sheet) override { return sheet == 1 ? *com1_ : *com2_; }
  void DispComSheet(int sheet) override;
  void RefreshChannel(int sheet, int ch) override;
  void PrintComSheet(int sheet) override;
  line::Image Image(int ch);
  void OnChoice(int row, int position);
  void OnText(int sheet, int row, const std::string& text);

  LineComPage* com1_ = nullptr;
  LineComPage* com2_ = nullptr;
};

// Registers the LAPB editor as the child window of its kind.
void RegisterLapbEditorWindow();

}  // namespace kiptel::setup
