// The MU setup editor `frmSetupInfoMu`: slots of the asynchronous protocol
// (code 1) and slot 0, the main control unit. The shared frame's overview and
// network sheets (tabs 0 to 2), the three communication sheets (tabs 3 to 5),
// the main control unit's monitoring and slot-table sheets (tabs 6 and 7) and
// the SNMP and SNTP sheets (tabs 8 and 9). Every edit goes straight into the
// current slot's record; the rules live in app/editors/mu.
#pragma once

#include "app/editors/mu/mcu.h"
#include "app/editors/mu/slottable.h"
#include "app/setupdata/defaults.h"
#include "app/sheets/qt/editorwindow.h"

#include <array>
#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kiptel {
class PrintSink;
}  // namespace kiptel

namespace kiptel::setup {

class MuEditorWindow : private detail::EditorHooksHolder, public SetupEditorWindow {
 public:
  // `hooks`: the object `env.hooks` refers to when the window is to own it
  // (the program's); null when the caller keeps it.
  MuEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks = nullptr, QWidget* parent = nullptr);
  ~MuEditorWindow() override;

  void PrintProc() override;
  std::int32_t CheckOwnSheets(std::int16_t slot) override;
  std::int32_t CheckOwnTab(int tab, std::int16_t slot) override;
  std::int32_t QuerySlotChange(std::int16_t& slot) override;
  void SlotChange(std::int16_t& oldSlot) override;

  // Sheet procedures.
  void DispComSheet(int sheet);            // 1..3
  void DispComCh(int sheet, int ch);
  void DispComInp(int sheet, int ch);      // -1 clears the input controls
  void DispMcuSheet();
  void DispSlotSheet();
  mu::SlotTableSheet& SlotTable() { return slotTable_; }

 protected:
  void DispSheets() override;
  void DispTab(int tab) override;
  QWidget* FocusTarget(int tab) override;
  // setForm's part of this editor: the tabs, the channel copy and the
  // current tab that suit the slot.
  void SetFormExtra() override;
  bool ChCopyOffered(int tab) override;

 private:
  // One communication sheet: grid, channel box, edit frame and its inputs.
  struct ComPage {
    QTableWidget* grid = nullptr;
    QComboBox* channel = nullptr;
    QGroupBox* frame = nullptr;
    QGridLayout* rows = nullptr;  // the channel's inputs below the channel box (ChannelInputRows)
    std::vector<QComboBox*> lists;
    std::vector<QLineEdit*> texts;
  };

  void BuildCom1Page();
  void BuildCom2Page();
  void BuildCom3Page();
  void BuildMcuPage();
  void BuildSlotPage();
  ComPage& Page(int sheet) { return pages_[static_cast<std::size_t>(sheet - 1)]; }
  QWidget* NewComPage(int sheet, const char* grid, const char* frame, const char* channel, int rows);

  bool Loaded();
  bool Loaded0();
  std::span<std::uint8_t> Image(int ch);
  std::span<std::uint8_t> McuImage();
  void MarkModified();
  void OnChannel(int sheet);
  void OnCom1List(int box);
  void OnCom1Text(int box);
  void OnCom2List(int box);
  void OnCom2Text(int box);
  void OnCom3Text(int box);
  void RedrawChosen(int sheet);
  void OnMcuText(int box);
  void OnMcuList(int which, int index);
  void OnGarpTimerLeft();
  void ShowSlotInput(int slot);
  void OnSlotList(int col, QComboBox* box);
  // Box `box` of the own address edited: the row's cell follows; a number
  // beyond an octet shows as the octet it gives once the box is left.
  void OnSlotOwnIp(int box);
  // An OK / Cancel question of the slot-table buttons: true for OK.
  bool Confirm(std::string_view questionUtf8);
  void OnSetSlotTable();
  void OnCancelSlotTable();
  void PrintComSheet(PrintSink& out, int sheet);
  void PrintHead(PrintSink& out, int tab);
  bool NewFormat();

  std::array<ComPage, 3> pages_;
  QComboBox* mcuStatus_ = nullptr;
  QComboBox* mcuReset_ = nullptr;
  std::array<QLineEdit*, mu::kMcuTexts> mcuTexts_{};
  std::array<QComboBox*, 3> garp_{};
  QLineEdit* garpTimer_ = nullptr;
  QTableWidget* slotGrid_ = nullptr;
  QComboBox* slotSelector_ = nullptr;
  std::array<QLineEdit*, 4> slotIp_{};
  std::array<QComboBox*, 7> slotData_{};
  std::array<QComboBox*, 4> fbUnit_{};
  std::array<QComboBox*, 4> fbSlot_{};
  mu::SlotTableSheet slotTable_;
};

// Registers the editor as the child window of kind 7.
void RegisterMuEditorWindow();

}  // namespace kiptel::setup
