// The BSC setup editor `frmSetupInfo`: the shared frame with the BSC
// communication sheets, the line type of the slot and the terminal-adapter
// line choice. Every edit goes straight into the channel images of the
// current slot's record; the rules live in app/editors/bsc.
#pragma once

#include "app/editors/bsc/line.h"
#include "app/setupdata/defaults.h"
#include "app/sheets/qt/editorwindow.h"

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace kiptel {
class PrintSink;
}  // namespace kiptel

namespace kiptel {
class MainWindowBase;
}

namespace kiptel::setup {

class BscEditorWindow : private detail::EditorHooksHolder, public SetupEditorWindow {
 public:
  // `hooks` may be null (the base behaviour of DefaultsHooks is used).
  BscEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks = nullptr, QWidget* parent = nullptr);

  void PrintProc() override;
  std::int32_t CheckOwnSheets(std::int16_t slot) override;
  std::int32_t CheckOwnTab(int tab, std::int16_t slot) override;

  // Sheet procedures (also used after line-type and adapter changes).
  void DispCom1Sheet();
  void DispCom1Ch(int ch);
  void DispCom1Inp(int ch);
  void DispCom1_2Sheet();
  void DispCom1_2Ch(int ch);
  void DispCom1_2Inp(int ch);
  void DispCom2Sheet();
  void DispCom2Ch(int ch);
  void DispCom2Inp(int ch);
  void DispModemSheet();
  void DispModemCh(int ch);
  void DispModemInp(int ch);

  // Line-type choice (the option buttons run these too).
  void ChooseLineType(std::int16_t kind);

  static constexpr int kTabCom1 = 3;
  static constexpr int kTabCom1_2 = 4;
  static constexpr int kTabCom2 = 5;
  static constexpr int kTabModem = 6;
  static constexpr int kTabSnmp = 7;
  static constexpr int kTabSntp = 8;
  // The row of 自ｱﾄﾞﾚｽ on communication (2) (自ｻﾌﾞｱﾄﾞﾚｽ follows).
  static constexpr int kCom2OwnAddressRow = 14;

 protected:
  void DispSheets() override;
  void DispTab(int tab) override;

 private:
  bsc::BscChannels Channels();
  bool Loaded();
  bool EditEnabled();
  int LastCh();
  void Message(const std::string& text, bool exclamation);
  void BuildCom1Page();
  void BuildCom1_2Page();
  void BuildCom2Page();
  void BuildModemPage();
  // Rows firstRow..endRow-1 of a grid (after its heading line).
  void PrintGrid(PrintSink& out, QTableWidget* grid, int which, int firstRow, int endRow, bool heading);
  static std::vector<std::string> GridRow(QTableWidget* grid, int row);
  void OnCom2Item(int index);
  void OnCom2Text(int box);
  void OnCom1Item(int index);
  void OnCom1_2Item(int index);
  void OnCom1_2Text(int box);
  void OnTach();
  void OnChannel(QComboBox* combo, int prev, int which);
  void ApplyTachFromBytes();
  void FlagDefaultAll();
  void SetTauFromMenus();
  void FillSpeedList();
  void MarkModified();
  void SetModemTab(bool on);

  QTableWidget* grdCom1_ = nullptr;
  QTableWidget* grdCom1_2_ = nullptr;
  QComboBox* cboCom1Ch_ = nullptr;
  QComboBox* cboCom1_2Ch_ = nullptr;
  QComboBox* cboCom2Ch_ = nullptr;
  QComboBox* cboModemCh_ = nullptr;
  QComboBox* cboTach_ = nullptr;
  QLabel* lblTachNote_ = nullptr;
  QLabel* lblKobInitValue_ = nullptr;
  QRadioButton* opt_[4] = {};  // V.25 bis, INS direct, X.21 call, modem direct
  QComboBox* com1Data_[13] = {};
  QComboBox* com1_2Data_[14] = {};
  QLineEdit* com1_2Text_[8] = {};
  QTableWidget* grdCom2_ = nullptr;
  QComboBox* com2Data_[3] = {};
  QLineEdit* com2Text_[17] = {};
  QTableWidget* grdModem_ = nullptr;
  QComboBox* modem_[13] = {};
  QWidget* frames_[7] = {};
  int prevCom1DataIndex_ = -1;
  int prevChIndex_ = -1;
  bool x21Flag_ = false;
  bool lxuFlag_ = false;
  bool modemFlag_ = false;
  bool inSlotDisplay_ = false;  // a redisplay runs (as under the wait state): no line-type writes
  bsc::SpeedFlags tachSpeedAllowed_{};
};

// Registers the editor as the child window of kind 0.
void RegisterBscEditorWindow();

}  // namespace kiptel::setup
