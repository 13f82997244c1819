// frmTqChange (model for the next start) and the two password dialogs of the
// current slot's authentication information (frmZGAuthPass, frmZGConPass):
// thin windows over app/deviceops/modelopts.h.
#pragma once

#include <QDialog>

class QLineEdit;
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

// The password dialog; `access` false: authentication password
// (frmZGAuthPass), true: access-control password (frmZGConPass).
class ZgPasswordDialog : public QDialog {
  Q_OBJECT
 public:
  ZgPasswordDialog(bool access, QWidget* parent = nullptr);

 private:
  void OnSet();
  bool access_;
  QLineEdit* boxes_[2] = {nullptr, nullptr};
};

}  // namespace kiptel
