// The SDLC setup editor `frmSetupInfoSDLC`: the shared editor frame with the
// SDLC communication sheets "通信(1)" to "通信(3)" (tabs 3 to 5) and the
// SNMP and SNTP sheets (tabs 6 and 7). Every edit goes straight into the
// channel images of the current slot's record; the rules live in
// app/editors/line/sdlc_sheet.h.
#pragma once

#include "app/editors/line/qt/editor_base.h"
#include "app/editors/line/sdlc_sheet.h"

#include <memory>

namespace kiptel::setup {

class SdlcEditorWindow : public ComSheetsEditorWindow {
 public:
  SdlcEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks = nullptr, QWidget* parent = nullptr);
  ~SdlcEditorWindow() override;
};

// Registers the SDLC editor as the child window of its kind.
void RegisterSdlcEditorWindow();

}  // namespace kiptel::setup
