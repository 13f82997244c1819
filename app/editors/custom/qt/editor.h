// The custom-protocol setup editor `frmSetupInfoCus` (protocol code 82): one
// tab with the slot's custom package text. The frame's tab control is there
// but covered: nothing of the slot's network or channel data is shown or
// edited, and the network checks do not run; the text is checked for the
// line a setup file cannot hold (app/editors/custom/text.h). The text goes
// straight into ZgPkg().cusText of the current slot.
#pragma once

#include "app/services/qt/textarea.h"
#include "app/setupdata/defaults.h"
#include "app/sheets/qt/editorwindow.h"

#include <memory>

class QTabWidget;

namespace kiptel::setup {

class CusEditorWindow : private detail::EditorHooksHolder, public SetupEditorWindow {
 public:
  CusEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks = nullptr, QWidget* parent = nullptr);
  ~CusEditorWindow() override;

  // The parameter write is not offered for custom slots.
  void DataKobWrite2() override {}
  // ReadZGTCPCUSDefault for the current slot; no redisplay; 0.
  std::int32_t DataDefault() override;
  void SlotChange(std::int16_t& oldSlot) override;
  void PrintProc() override;
  std::int32_t CheckOwnSheets(std::int16_t slot) override;
  // A refused line of the text is named after the check's message.
  std::string CheckMessage(std::int32_t code, std::int16_t slot) override;

  ui::TextArea* TextBox() const { return cusText_; }

 protected:
  void DispSheets() override;
  // The channel copy is never offered.
  void SetFormExtra() override;
  // The custom protocol has no channel sheets to copy.
  bool ChCopyOffered(int /*tab*/) override { return false; }

 private:
  void OnTextChanged();

  QTabWidget* sstab_ = nullptr;
  ui::TextArea* cusText_ = nullptr;
};

// Registers the editor as the child window of kind 15.
void RegisterCusEditorWindow();

}  // namespace kiptel::setup
