// frmLoopback "ﾙｰﾌﾟﾊﾞｯｸ起動": single or continuous loopback test from the
// current slot's unit over the serial line. Modal; the work is in
// app/deviceops/loopback.h. While a continuous test runs the dialog cannot be
// closed: "停止" and OK end the test first.
#pragma once

#include <QDialog>
#include <array>

#include "app/deviceops/loopback.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kiptel {

class MainWindowBase;

class LoopbackDialog : public QDialog {
  Q_OBJECT
 public:
  explicit LoopbackDialog(MainWindowBase& main);

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void OnOk();

  std::array<QLineEdit*, 4> boxes_{};
  std::array<QRadioButton*, 3> options_{};
  QLabel* counter_;
  QLabel* mac_;
  QPushButton* cancel_;
  LoopbackView view_;
};

void ShowLoopbackDialog(MainWindowBase& main);

}  // namespace kiptel
