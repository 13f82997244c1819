/*
 * Builds two small settings dialogs, one choosing among four serial ports and one taking a TFTP
 * port number. Each constructor loads the present value from App().ini, and only OK writes a new
 * one; Cancel leaves the settings alone. On OK the value is handed over in memory first, then the
 * dialog is accepted and SaveSettings is called, so the save sees the new value. Which values are
 * valid is decided by the connsettings functions, and the dialogs only carry values between them
 * and the widgets.
 */
#include "app/deviceops/qt/connection_dlg.h"
#include "app/services/qt/keys/keyrules.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/deviceops/connsettings.h"
#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/windows/titlebar.h"

namespace kiptel {
namespace {

// Cancel is wired here because it acts the same in both dialogs. The OK button goes back through
// the reference so that each dialog can connect its own handler.
QHBoxLayout* OkCancelRow(QDialog* d, QPushButton*& ok) {
  auto* row = new QHBoxLayout;
  ok = new QPushButton(QStringLiteral("OK"), d);
  ok->setObjectName(QStringLiteral("cmdOk"));
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), d);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  ui::CancelButton(cancel);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace

ComSetupDialog::ComSetupDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmComSetup"));
  setWindowTitle(QStringLiteral("COMﾎﾟｰﾄの設定"));
  auto* layout = new QVBoxLayout(this);
  auto* frame = new QGroupBox(QStringLiteral("COMﾎﾟｰﾄ"), this);
  frame->setObjectName(QStringLiteral("Frame1"));
  auto* inner = new QVBoxLayout(frame);
  // Index i stands for COM i + 1: opt_[2] is labelled COM 3 and reaches ApplyComPort as 2.
  for (int i = 0; i < 4; ++i) {
    opt_[i] = new QRadioButton(QStringLiteral(" COM %1").arg(i + 1), frame);
    opt_[i]->setObjectName(QStringLiteral("optCom_%1").arg(i));
    inner->addWidget(opt_[i]);
  }
  layout->addWidget(frame);
  QPushButton* ok = nullptr;
  layout->addLayout(OkCancelRow(this, ok));
  connect(ok, &QPushButton::clicked, this, &ComSetupDialog::OnOk);

  const int selected = ComDialogInitialOption(App().ini.iComPort);
  // A negative index leaves all four buttons unchecked. OK then applies no port, though it still
  // closes the dialog and saves.
  if (selected >= 0) opt_[selected]->setChecked(true);
  // Four short options: narrower than the title.
  ui::KeepTitleWhole(this);
}

void ComSetupDialog::OnOk() {
  for (int i = 0; i < 4; ++i) {
    if (opt_[i]->isChecked()) {
      ApplyComPort(i);
      break;
    }
  }
  accept();
  SaveSettings();  // now, not only at exit: a crash keeps the setting
}

TftpSetupDialog::TftpSetupDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmTftpSetup"));
  setWindowTitle(QStringLiteral("TFTPﾎﾟｰﾄの設定"));
  auto* layout = new QVBoxLayout(this);
  auto* frame = new QGroupBox(QStringLiteral("TFTP用通信ﾎﾟｰﾄ"), this);
  frame->setObjectName(QStringLiteral("Frame1"));
  auto* inner = new QHBoxLayout(frame);
  auto* label = new QLabel(QStringLiteral("通信ﾎﾟｰﾄNo."), frame);
  label->setObjectName(QStringLiteral("Label1"));
  box_ = ui::NamedEdit(frame, QStringLiteral("OptTxt"), 5);
  ui::TakesDigits(box_);
  inner->addWidget(label);
  inner->addWidget(box_);
  layout->addWidget(frame);
  QPushButton* ok = nullptr;
  layout->addLayout(OkCancelRow(this, ok));
  connect(ok, &QPushButton::clicked, this, &TftpSetupDialog::OnOk);
  connect(box_, &QLineEdit::textChanged, this, &TftpSetupDialog::OnEdited);
  // Set after the connection above, so the stored value passes through OnEdited just like typed
  // text.
  box_->setText(QString::fromStdString(TftpPortText(std::to_string(App().ini.iTftpPortNo))));
}

// Setting the text fires textChanged again, so TftpPortText must return its own output unchanged;
// otherwise this handler would keep calling itself.
void TftpSetupDialog::OnEdited(const QString& text) {
  // Brought into 1..65535 when the port is taken, not at each keystroke.
  const QString shown = QString::fromStdString(TftpPortText(ui::ToCp932(text)));
  if (shown != text) ui::ShowWhenTaken(box_, shown);  // comes back here once with the same text
}

void TftpSetupDialog::OnOk() {
  // ProgKobWriteZTCP later uses the low 16 bits of this value as the port.
  App().ini.iTftpPortNo = TftpPortOfText(ui::ToCp932(box_->text()));
  accept();
  SaveSettings();
}

}  // namespace kiptel
