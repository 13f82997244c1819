// The sheets of the Zengin TCP/IP editor as pages of its tab control. Each
// page creates its controls (object names as the printouts and tests reach
// them), fills them from the current slot's records and writes every edit
// straight back through the rules of app/editors/zgtcp; the window
// (editor.h) places the pages and runs the frame around them.
//
// Every page stores nothing while the window fills its controls (the
// display flag) and nothing for a slot that holds no data; every stored edit
// marks the slot modified.
#pragma once

#include "app/editors/zgtcp/com3.h"
#include "app/editors/zgtcp/com4.h"
#include "app/editors/zgtcp/journal.h"
#include "app/editors/zgtcp/print.h"
#include "app/services/appstate.h"
#include "app/sheets/sheetbind.h"
#include "app/zgpkg/record.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kiptel::setup::ztcp {

using namespace kiptel::zgtcp;

// What the pages share: the current slot and its records.
class SheetContext {
 public:
  SheetContext(SheetBinder& binder, const AppState& app, Dialogs* dialogs)
      : b_(binder), app_(app), dialogs_(dialogs) {}
  int Slot() const { return b_.Slot(); }
  bool Loaded() const { return b_.Loaded(); }
  bool Filling() const { return b_.Filling(); }
  std::int16_t& DispFlag() { return b_.DispFlag(); }
  SetupSlotRecord& Record() { return b_.Record(); }
  SetupState& Setup() { return b_.State(); }
  ZtcpExtRecord& Ext() const;
  // The package as the sheets show it: an empty one for a slot without
  // data, whose own record keeps what it holds (showing changes no data).
  const ZtcpExtRecord& Shown() const;
  // The package's access-controlled states (4 and 5): the authentication
  // texts are neither shown nor changed.
  bool Locked() const;
  void MarkModified() { b_.MarkModified(); }
  const AppState& App() const { return app_; }
  Dialogs* GetDialogs() const { return dialogs_; }
  // A message box titled `title` (UTF-8 texts).
  void Message(std::string_view textUtf8, std::string_view titleUtf8, MsgIcon icon);

 private:
  SheetBinder& b_;
  const AppState& app_;
  Dialogs* dialogs_;
};

// Tab 3 "通信(1)": the connection sheet.
class Com1Page : public QWidget {
 public:
  explicit Com1Page(SheetContext& ctx, QWidget* parent = nullptr);
  // DispCom1Sheet.
  void Disp();
  // What PrintCom1 prints (CP932).
  Com1Printed Printed() const;

 private:
  void Fill();
  void OnNumber(const std::string& control);
  void OnList(const std::string& control);
  void OnKob(bool password);

  SheetContext& c_;
  std::vector<QLineEdit*> numbers_;
  std::vector<QComboBox*> lists_;
  QLineEdit* kobId_ = nullptr;
  QLineEdit* kobPass_ = nullptr;
};

// Tab 4 "通信(2)": line and modem per channel, board type.
class Com2Page : public QWidget {
 public:
  explicit Com2Page(SheetContext& ctx, QWidget* parent = nullptr);
  // DispCom2Sheet.
  void Disp();
  QComboBox* ChannelBox() const { return channel_; }
  // The part of the edit frame that holds the channel's inputs.
  QWidget* ChannelInputs() const;
  QTableWidget* Grid() const { return grid_; }
  // The caption of the chosen board option ("" when none).
  QString BoardCaption() const;

 private:
  void DrawColumn(int ch);
  void FillInputs(int ch);
  int Chosen() const;
  void OnChannel();
  void OnList(int box);
  void OnListLeft();
  void OnAt(int box);
  void OnOther(int box);
  void OnPhone(int box);
  void OnBoard(int option);
  ConstImage DefHcu() const;
  ConstImage DefHtu() const;

  SheetContext& c_;
  QTableWidget* grid_ = nullptr;
  QComboBox* channel_ = nullptr;
  std::array<QComboBox*, 4> lists_{};
  std::array<QLineEdit*, 2> at_{};
  std::array<QLineEdit*, 3> other_{};
  std::array<QLineEdit*, 2> phone_{};
  std::array<QLabel*, 2> phoneLabels_{};
  std::array<QRadioButton*, 3> board_{};
};

// Tab 5 "通信(3)": incoming PPP options and the authentication table.
class Com3Page : public QWidget {
 public:
  explicit Com3Page(SheetContext& ctx, QWidget* parent = nullptr);
  // DispCom3Sheet.
  void Disp();
  // ClearInAuthInput.
  void ClearInputs();
  // DispInAuthList.
  void ListEntries();
  // Authentication entry `number` in the boxes: its number in the number
  // box and Enter, as the user loads it.
  void ShowEntry(int number);
  QComboBox* ChannelBox() const { return channel_; }
  // The part beside the options' grid that holds the channel's options.
  QWidget* ChannelInputs() const;
  QTableWidget* OptionGrid() const { return grid_; }
  QTableWidget* AuthGrid() const { return authGrid_; }
  // The CSV buttons: Import (0) and Export (1).
  std::function<void(int button)> onCsv;

 protected:
  // The Ping list getting the focus.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FillInputs(int ch);
  void DrawColumn(int ch);
  void OnChannel();
  void OnList(int box);
  void OnAddress(int box);
  void OnAddressLeft(int box);
  void OnPingFocus();
  void OnNumberEnter();
  void OnClear();
  void OnConfirm();

  SheetContext& c_;
  QTableWidget* grid_ = nullptr;
  QComboBox* channel_ = nullptr;
  std::array<QComboBox*, kCom3Lists> lists_{};
  std::array<QLineEdit*, 4> address_{};
  QTableWidget* authGrid_ = nullptr;
  std::array<QLineEdit*, 3> authBoxes_{};
  InAuthEditor editor_;
};

// Tab 6 "通信(4)": the outgoing remote table.
class Com4Page : public QWidget {
 public:
  explicit Com4Page(SheetContext& ctx, QWidget* parent = nullptr);
  // DispCom4Sheet.
  void Disp();
  // ClearOutRemoteInputs.
  void ClearInputs();
  // RefreshOutRemoteGrid.
  void RefreshGrid();
  // Remote entry `number` in the boxes, as its number typed and Enter load it.
  void ShowEntry(int number);
  QTableWidget* Grid() const { return grid_; }
  // The CSV buttons: Export (2) and Import (3).
  std::function<void(int button)> onCsv;

 private:
  RemoteInputs Inputs() const;
  void Show(const RemoteInputs& in);
  void OnEnter();
  void OnConfirm();
  void OnClear();

  SheetContext& c_;
  std::array<QLineEdit*, kRemoteTexts> texts_{};
  std::array<QLineEdit*, 4> address_{};
  std::array<QComboBox*, kRemoteLists> lists_{};
  QTableWidget* grid_ = nullptr;
};

// Tab 9 "ｼﾞｬｰﾅﾙ": the journal sheet (protocol code 81). The server,
// schedule and external LAN settings are bytes of the channel images; the
// FTP logins and the cipher key are the slot's journal settings of the
// package records (the key changes only through the update button). Only
// the user's edits on a slot that holds data store, and they mark it
// modified.
class JournalPage : public QWidget {
 public:
  explicit JournalPage(SheetContext& ctx, QWidget* parent = nullptr);
  // DispJnlInp.
  void Disp();
  // What PrintJnl prints of the boxes (CP932).
  JournalPrinted Printed() const;

 private:
  JournalKeyEntry& Keys() const;
  bool Editing() const;
  void OnBox(const std::string& control);
  void OnBoxLeft(const std::string& control);
  void OnSchedule();
  void OnSetting();
  void OnLinkSpeed();
  void OnKeyUpdate();
  void ShowKey();
  void EnableSchedule(bool on);

  SheetContext& c_;
  bool filling_ = false;  // the journal display flag
  int setting_ = 0;       // the schedule setting shown, kept across slots
  // Per server: the four octets, port, FTP login ID and password.
  std::array<std::array<QLineEdit*, 7>, 2> server_{};
  std::array<QLineEdit*, 4> lan_{}, mask_{}, gateway_{};
  std::array<QLineEdit*, 2> key_{};
  std::array<QComboBox*, 5> lists_{};
  std::array<QCheckBox*, 7> days_{};
};

}  // namespace kiptel::setup::ztcp
