// frmTimerSetup "ﾘｱﾙﾀｲﾏ設定": reads the device clock of the current slot and
// sets the clocks of chosen slots to the PC's present time. Modal; the work
// is in app/deviceops/clockdlg.h.
#pragma once

#include <QDialog>

#include "app/deviceops/clockdlg.h"

class QLabel;
class QPushButton;
class QTimer;

namespace kiptel {

class MainWindowBase;

class ClockDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ClockDialog(MainWindowBase& main);

  // The program-wide clock arrays of the dialog.
  static ClockData& Data();

 protected:
  void reject() override;

 private:
  void ShowNow();
  void OnRead();
  void OnSet();

  MainWindowBase& main_;
  QLabel* kobDate_;
  QLabel* kobTime_;
  QLabel* nowDate_;
  QLabel* nowTime_;
  QTimer* timer_;
};

// The menu command: shows the dialog modally, then brings the main window
// to the front.
void ShowClockDialog(MainWindowBase& main);

}  // namespace kiptel
