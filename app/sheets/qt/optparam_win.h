// frmOptionPara "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの編集": the channel images of the current slot,
// byte by byte in hexadecimal, one grid per channel (rules in
// app/sheets/optparam.h). A child window of the main window (kind 3); it
// never stays open behind another child.
#pragma once

#include <QWidget>
#include <array>
#include <vector>

#include "app/services/childwin.h"
#include "app/services/qt/focus/focusreturn.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QTabWidget;

namespace kiptel {

class MainWindowBase;
class SetupFileOps;

class OptionParamWindow : public QWidget, public ChildWindowInterface, public ui::SheetFocusRule {
  Q_OBJECT
 public:
  explicit OptionParamWindow(MainWindowBase& main);
  ~OptionParamWindow() override;

  int Kind() const override { return static_cast<int>(ChildKind::OptionPara); }
  ChildCommands Commands() const override { return kDataMenuCommands | kCmdPrint; }
  void DataKobRead() override;
  void DataKobWrite() override;
  void DataFileRead() override;
  void DataFileSave() override;
  std::int32_t DataDefault() override;
  void PrintProc() override;
  std::int32_t QuerySlotChange(std::int16_t&) override { return 0; }
  void SlotChange(std::int16_t& oldSlot) override;

  // Shows CurSlot.
  void DispForm() override;
  bool Activated() override;
  // Stores the grids' texts into the records of `slot`.
  void UpdateOptionPara(int slot);
  void SetMenuBar(bool on);
  // Closes the window (its frame in the child area).
  void CloseWindow();
  // The grid of the tab shown: the window opens with the focus there, where
  // the user works, and Enter takes the user on into the entry box.
  QWidget* SheetFocusTarget() override;

  // The setup-file reading and saving the file commands use (none: they do
  // nothing).
  static void SetFileOps(SetupFileOps* ops);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetForm();
  void SetTab();
  void DataChange(int tab);
  void Apply(bool fromButton);
  void Page(int page);
  static void FitGrid(QTableWidget* grid);
  int Rows() const;
  void Redisplay();

  MainWindowBase& main_;
  QTabWidget* tabs_ = nullptr;
  std::array<QTableWidget*, 4> grids_{};
  QLabel* source_ = nullptr;
  QLabel* addr_ = nullptr;
  QLineEdit* data_ = nullptr;
  bool suppressTab_ = false;
  bool unloaded_ = false;
  bool fitted_ = false;
  bool shownAtOpening_ = false;  // displayed by the constructor, not yet activated
  int rows_ = 64;
};

// Registers the window as the main window's child of kind 3, which the
// service menu's "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの編集(&O)" opens.
void RegisterOptionParamWindow();

}  // namespace kiptel
