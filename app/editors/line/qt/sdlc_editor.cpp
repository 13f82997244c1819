/*
 * Builds the SDLC editor window by passing the table `sdlc::kSheets` to the shared sheet window
 * and adding the network sheets, and registers the class under its child kind.
 */
#include "app/editors/line/qt/sdlc_editor.h"

namespace kiptel::setup {

SdlcEditorWindow::SdlcEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : ComSheetsEditorWindow(sdlc::kSheets, ChildKind::SetupInfoSDLC, "stabSetupSDLC", "frmSetupInfoSDLC", env,
                            std::move(hooks), parent) {
  AddNetworkSheets();
}

SdlcEditorWindow::~SdlcEditorWindow() = default;

void RegisterSdlcEditorWindow() { RegisterLineEditor<SdlcEditorWindow>(ChildKind::SetupInfoSDLC); }

}  // namespace kiptel::setup
