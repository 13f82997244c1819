// frmComSetup (serial port) and frmTftpSetup (UDP port of the TFTP service):
// thin windows over app/deviceops/connsettings.h.
#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace kiptel {

class ComSetupDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ComSetupDialog(QWidget* parent = nullptr);

 private:
  void OnOk();
  QRadioButton* opt_[4] = {nullptr, nullptr, nullptr, nullptr};
};

class TftpSetupDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TftpSetupDialog(QWidget* parent = nullptr);

 private:
  void OnEdited(const QString& text);
  void OnOk();
  QLineEdit* box_ = nullptr;
};

}  // namespace kiptel
