// The custom-protocol setup editor `frmSetupInfoCus` (protocol code 82): one
// tab with the slot's custom package text. The frame's tab control is there
// but covered: nothing of the slot's network or channel data is shown or
// edited, and the network checks do not run; the text is checked for the
// line a setup file cannot hold (app/editors/custom/text.h). The text goes
// straight into ZgPkg().cusText of the current slot as it is typed, but for
// a text with such a line (app/sheets/enteredtext.h): the slot's text keeps
// what the box showed or last took, the box keeps the text, and leaving the
// box (or the slot or window, before a save, a device write or a slot copy)
// refuses it with the check's message, the focus back in the box and the
// line selected. The slot stays marked as changed meanwhile: the typing is
// not saved, and the program's end asks before it goes.
#pragma once

#include "app/services/qt/boxes/textarea.h"
#include "app/setupdata/defaults.h"
#include "app/sheets/enteredtext.h"
#include "app/sheets/qt/editorwindow.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTabWidget;

namespace kiptel::ui {
class RefusalOnLeaving;
}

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
  // The slot's text; the current slot's, while the box holds a text it did
  // not take, the box's.
  std::int32_t CheckOwnSheets(std::int16_t slot) override;
  // The box's text while the slot's text did not take it.
  std::int32_t CheckEnteredTexts(std::int16_t slot) override;
  // A refused line of the text is named after the check's message; a line
  // of the box's is selected, the focus in the box.
  std::string CheckMessage(std::int32_t code, std::int16_t slot) override;
  // A refused line leads to the text.
  std::optional<FaultPlace> OwnFault(std::int32_t code, std::int16_t slot) override;
  // After the refusal's message: the box with the focus and its refused line
  // selected, whether the box's typing or the slot's text (from the board,
  // a file) holds the line, as leaving the box leaves it.
  void PointAtFault(const FaultPlace& place) override;

  ui::TextArea* TextBox() const { return cusText_; }

 protected:
  void DispSheets() override;
  // The channel copy is never offered.
  void SetFormExtra() override;
  // The custom protocol has no channel sheets to copy.
  bool ChCopyOffered(int /*tab*/) override { return false; }

 private:
  void OnTextChanged();
  // The refusal of the text the box holds when the slot's text did not take
  // it; nullopt otherwise.
  std::optional<std::string> RefusedText();
  // The lines the checks of `slot` look at (see CheckOwnSheets).
  std::vector<std::string> CheckedLines(std::int16_t slot);
  // The box with the focus, its refused line selected and in view.
  void PresentRefusedLine();

  QTabWidget* sstab_ = nullptr;
  ui::TextArea* cusText_ = nullptr;
  EnteredText entered_;
  ui::RefusalOnLeaving* leaving_ = nullptr;
};

// Registers the editor as the child window of kind 15.
void RegisterCusEditorWindow();

}  // namespace kiptel::setup
