// frmTqChange (model for the next start): a thin window over
// app/deviceops/modelopts.h. The password dialogs of the options menu are
// the package's own (app/zgpkg/qt/passdlg.h).
#pragma once

#include <QDialog>

class QRadioButton;

namespace kiptel {

class TqChangeDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TqChangeDialog(QWidget* parent = nullptr);

 private:
  void OnOk();
  QRadioButton* opt_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace kiptel
