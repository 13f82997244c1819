// The SDLC setup editor `frmSetupInfoSDLC`: the shared editor frame with the
// SDLC communication sheets "通信(1)" to "通信(3)" (tabs 3 to 5) and the
// SNMP and SNTP sheets (tabs 6 and 7). Every edit goes straight into the
// channel images of the current slot's record; the rules live in
// app/editors/line/sdlc_sheet.h.
#pragma once

#include "app/editors/line/qt/editor_base.h"
#include "app/editors/line/sdlc_sheet.h"

#include <array>
#include <memory>

namespace kiptel::setup {

class SdlcEditorWindow : public LineEditorWindow {
 public:
  static constexpr int kTabCom1 = 3;  // "通信(2)" and "通信(3)" follow
  static constexpr int kTabSnmp = 6;
  static constexpr int kTabSntp = 7;

  SdlcEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks = nullptr, QWidget* parent = nullptr);
  ~SdlcEditorWindow() override;

  void PrintProc() override;
  // The communication sheets are checked only when the user leaves them.
  std::int32_t CheckOwnTab(int tab, std::int16_t slot) override;

  // Sheet 1..3.
  void DispComSheet(int sheet) override;
  LineComPage& Page(int sheet) override { return *pages_[static_cast<std::size_t>(sheet - 1)]; }

 private:
  void RefreshChannel(int sheet, int ch) override;
  void PrintComSheet(int sheet) override;
  void OnChoice(int sheet, int row, int position);
  void OnText(int sheet, int row, const std::string& text);

  std::array<LineComPage*, 3> pages_{};
};

// Registers the SDLC editor as the child window of its kind.
void RegisterSdlcEditorWindow();

}  // namespace kiptel::setup
