// The X.25 setup editors: `frmSetupInfoX25` for the X.25 board (protocol
// code 4, only CH1 edited) and its four-channel variant
// `frmSetupInfoX25_4CH` (protocol code 5, every channel edited). One window
// class serves both; the variant decides the channel rules, the extra rows
// of the four-channel board, the consistency highlight's channel, tab
// enabling, slot change and printing.
//
// The window shows the current slot's `SetupSlotRecordX25` on ten tabs: the
// shared overview, network (1) and (2) sheets, the five communication sheets
// (tables of app/editors/x25/sheets.h), SNMP and SNTP. Every edit goes
// straight into the record and marks the slot modified. The window rules
// (tab change, channel carry, read and parameter mode, close) are the shared
// editor window's; "INS直収設定" opens the INS dialog and the PLP details'
// "宛先設定 ..." the destination dialog (app/destins).
#pragma once

#include "app/editors/x25/image.h"
#include "app/editors/x25/sheets.h"
#include "app/setupdata/defaults.h"
#include "app/sheets/qt/editorwindow.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kiptel::setup {

class X25EditorWindow : private detail::EditorHooksHolder, public SetupEditorWindow {
 public:
  static constexpr int kTabCom1 = 3;
  static constexpr int kTabSnmp = 8;
  static constexpr int kTabSntp = 9;

  // `hooks` may be null (the base behaviour of DefaultsHooks is used).
  X25EditorWindow(x25::Variant variant, FrameEnv env, std::unique_ptr<DefaultsHooks> hooks = nullptr,
                  QWidget* parent = nullptr);
  ~X25EditorWindow() override;

  x25::Variant BoardVariant() const { return variant_; }

  // ---- the editor interface ----
  void PrintProc() override;
  void DataKobRead() override;
  void DataFileRead() override;
  void DataFileSave() override;
  std::int32_t DataDefault() override;
  void SlotChange(std::int16_t& oldSlot) override;
  bool Activated() override;

  // ---- procedures the dialogs call ----
  // The common sheet again for the channels in use (after INS settings).
  void RefreshComSheet1();
  // The consistency highlight of CH1 (the four-channel editor: of CurCh).
  void Mujun();
  // The channel being edited on the communication sheets, -1 none.
  int CurCh() const { return CurChannel(); }
  // The PLP mode shown last (0 VC, 1 PVC, 2 other).
  int PlpModeIndex() const { return plpModeIndex_; }

 protected:
  // The rules of the network (1) check over the board's channels (a PVC on
  // an INS-C channel, the LCN total, the address conversion) lead to the
  // channel list of the common sheet, where the speed, INS direct and the
  // packet details are set.
  std::optional<FaultPlace> OwnFault(std::int32_t code, std::int16_t slot) override;
  // The five communication sheets, the line-attribute correction and the
  // INS state of a whole redisplay.
  void DispSheets() override;
  void DispTab(int tab) override;
  // setForm's part of this editor: the copy buttons, read mode's frames,
  // the channels the board lacks.
  void SetFormExtra() override;
  bool ChCopyOffered(int tab) override;
  void AfterChannelCopy() override;
  // The slot again after a device read, when it is still selected.
  void ShowAfterDeviceRead() override;

 private:
  struct SheetWidgets {
    QTableWidget* grid = nullptr;
    QComboBox* selector = nullptr;
    QGroupBox* frame = nullptr;
    std::map<std::string, QWidget*> inputs;  // by control name
    std::vector<QWidget*> channelParts;      // what stores into the channel chosen (AddChannelTab)
  };

  const x25::SheetSpec& Spec(int sheet) const;
  std::span<std::uint8_t> Ch(int ch);
  bool Loaded();
  SetupCtx Ctx() { return EditorFrame::Ctx(); }
  bool Four() const { return variant_ == x25::Variant::Four; }
  int LastChannel();  // the highest channel the window edits
  void MarkModified();

  void BuildComPage(int sheet);
  void BuildCommonExtras(QWidget* frame, QGridLayout* grid, int& row);
  QWidget* Control(int sheet, std::string_view control) const;

  // Sheet procedures (sheet 0..4 = tabs 3..7).
  void DispComSheet(int sheet);
  void DispComCh(int sheet, int ch);
  void DispComInp(int sheet, int ch);
  void InitGrid(int sheet);
  void SetCell(int sheet, int row, int col, const std::string& cp932);
  std::string Cell(int sheet, int row, int col) const;
  void PaintUnusedColumns();
  // The current cell of a sheet's grid moved to `column`.
  void OnGridCell(int sheet, int column);
  void SetTabsByPlp(int plpModeIndex);
  void SetChTabEnabled(int ch);

  // Handlers.
  void OnChoice(int sheet, const x25::Row& row);
  void OnText(int sheet, const x25::Row& row);
  void OnTextLeft(int sheet);
  void OnSpeed();
  void OnSelector(int sheet);
  void OnInsClicked(bool on);
  void ShowIns(bool on, bool switched);
  void OnInsSettings();
  void EnableNetRefButtons();
  void OnPlpDetail();
  // "詳細設定 ..." offered from the first showing of data on (on the
  // four-channel board it stands with the inputs of the channel chosen on
  // 通信(1), grey with them while none is chosen).
  void OfferPlpDetail();
  void OpenNetRef(int ch);
  void FillSpeeds();
  void ApplyModelLimits();

  x25::Variant variant_;
  std::array<SheetWidgets, x25::kSheets> sheets_{};
  QCheckBox* chkIns_ = nullptr;
  QPushButton* cmdIns_ = nullptr;
  QPushButton* cmdLcgn_ = nullptr;
  QComboBox* speed_ = nullptr;
  int plpModeIndex_ = 2;
  int prevSpeedIndex_ = -1;
  bool displaying_ = false;    // a whole redisplay is under way (its setForm follows)
  bool chCopyByIns_ = false;   // ... and it cleared the INS check box
  bool insCopy_ = false;       // the INS state offers the channel copy (until the next setForm)
  int insShown_ = -1;  // the INS state the window shows (-1 not yet shown)
};

// Registers the editors as the child windows of kinds 8 and 9.
void RegisterX25EditorWindows();

}  // namespace kiptel::setup
