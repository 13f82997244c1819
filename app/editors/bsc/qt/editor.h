// The BSC setup editor `frmSetupInfo`: the shared frame with the BSC
// communication sheets, the line type of the slot and the terminal-adapter
// line choice. Every edit goes straight into the channel images of the
// current slot's record; the rules live in app/editors/bsc.
#pragma once

#include "app/editors/bsc/line.h"
#include "app/setupdata/defaults.h"
#include "app/sheets/qt/editorwindow.h"

#include <QStringList>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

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

  // The channel sheet of `tab` (kTabCom1 to kTabModem), also shown again
  // after line-type and adapter changes: the whole sheet, the grid column of
  // channel ch, the edit frame for channel ch (-1: none chosen).
  void DispSheet(int tab);
  void DispCh(int tab, int ch);
  void DispInp(int tab, int ch);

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
  bool ChCopyOffered(int tab) override;

 private:
  // What differs between the channel sheets.
  struct ChannelSheet {
    QTableWidget* grid = nullptr;
    QComboBox* channel = nullptr;  // "編集対象 CH"
    std::span<QComboBox* const> lists{};
    std::span<QLineEdit* const> boxes{};
    std::string (*cell)(int row, const bsc::BscChannels& chs, int ch) = nullptr;  // a grid cell's text
    bool ch2OnSlot0 = false;       // the CH2 column shows on slot 0 as well
    bool clearEnables = false;     // with no channel chosen the inputs are emptied and enabled
    bool adapterChannels = false;  // under INS direct only the channels of the adapter choice can be chosen
    bool cellFocusRule = true;     // the grid hides its focus frame in the columns model 3 lacks
    void (BscEditorWindow::*beforeFrame)() = nullptr;  // after the grid's columns, before the edit frame
    void (BscEditorWindow::*fill)(int ch) = nullptr;   // the edit frame for channel ch (0..3)
    void (BscEditorWindow::*afterFrame)() = nullptr;   // last
  };
  // A channel sheet's page: the grid, with what stands below it, beside the
  // edit frames (one below the other where the window is narrow).
  struct ChannelPage {
    QWidget* page = nullptr;
    QVBoxLayout* gridSide = nullptr;
    QVBoxLayout* editSide = nullptr;
    QTableWidget* grid = nullptr;
  };
  // An edit frame "ﾃﾞｰﾀ編集": the channel list, below it the rows of the
  // channel's inputs.
  struct EditFrame {
    QGroupBox* box = nullptr;
    QGridLayout* rows = nullptr;  // ChannelInputRows
    QComboBox* channel = nullptr;
  };

  ChannelSheet& Sheet(int tab) { return sheets_[static_cast<std::size_t>(tab - kTabCom1)]; }
  // `editStretch`: the edit frames take the room the grid leaves.
  static ChannelPage MakeChannelPage(const char* gridName, const QStringList& captions, int editStretch);
  // The edit frame `name` of the sheet of `tab`, on the edit side of its
  // page; `labelName` names the label of its channel list where given.
  EditFrame NewEditFrame(ChannelPage& p, int tab, const char* name, const char* channelName,
                         const char* labelName = nullptr);
  void AddChannelPage(const ChannelPage& p, const QString& caption);
  // A box that leaves the focus shows its sheet's channel again from the record.
  void RedrawOnLeaving(QLineEdit* box, int tab);
  // The edit frame of the sheet of `tab` from column ch of its grid: each list
  // selects the item its row shows, each box takes its row's text; `listOn`
  // and `boxOn` say which of them may be used.
  void FrameFromColumn(int tab, int ch, int (*listRow)(int), std::span<const bool> listOn, int (*boxRow)(int),
                       std::span<const bool> boxOn);
  void FillCom1Frame(int ch);
  void FillCom1_2Frame(int ch);
  void FillCom2Frame(int ch);
  void FillModemFrame(int ch);
  void ShowLineType();
  // The channel an input of the sheet of `tab` edits: -1 while a display
  // fills the sheet, when the slot holds no data or no channel is chosen.
  int EditedCh(int tab);
  // As EditedCh for a box of the sheet: the edited channel's cell of the
  // box's grid row `row` shows its text as typed (until the box is left).
  int Typed(int tab, const QLineEdit* box, int row);
  // Channel ch of the sheet of `tab` shown again from the record; Stored
  // marks the slot modified as well.
  void Redraw(int tab, int ch);
  void Stored(int tab, int ch);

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
  void OnModemItem(int item);
  void OnCom2Item(int index);
  void OnCom2Text(int box);
  void OnCom1Item(int index);
  void OnCom1_2Item(int index);
  void OnCom1_2Text(int box);
  void OnTach();
  void OnChannel(int tab);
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
  std::array<std::vector<QWidget*>, 4> channelInputs_{};  // per channel sheet: what stores into its channel
  int prevCom1DataIndex_ = -1;
  int prevChIndex_ = -1;
  bool x21Flag_ = false;
  bool lxuFlag_ = false;
  bool modemFlag_ = false;
  bool inSlotDisplay_ = false;  // a redisplay runs (as under the wait state): no line-type writes
  bsc::SpeedFlags tachSpeedAllowed_{};
  std::array<ChannelSheet, 4> sheets_{};
};

// Registers the editor as the child window of kind 0.
void RegisterBscEditorWindow();

}  // namespace kiptel::setup
