/*
 * Lays out two small modal dialogs and runs them. One lists, in a fixed number of rows, the slots
 * whose protocol in a setup file differs from the configured one; the other shows a notice with a
 * check box. Texts, rows and the decision to show the notice come from the functions of
 * mismatch.h, and the check box's state goes back through CloseComNotice. ShowComNoticeIfWanted
 * asks the same ComNotice() state that its dialog writes on closing, so the choice made there
 * counts at the next call.
 */
#include "app/sheets/qt/mismatch_dlg.h"
#include "app/services/qt/keys/keyrules.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/ui_services.h"

namespace kiptel {

using ui::NamedLabel;

ProtocolMismatchDialog::ProtocolMismatchDialog(const cfgfile::ProtocolScanResult& scan, std::int16_t modelKind,
                                               QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("frmReadErrProtcol"));
  setWindowTitle(ui::FromCp932(MismatchCaption()));
  auto* layout = new QVBoxLayout(this);
  auto* text = NamedLabel(this, QStringLiteral("Label1"), ui::FromCp932(MismatchExplanation()));
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("Frame1"));
  auto* grid = new QGridLayout(frame);
  grid->addWidget(NamedLabel(frame, QStringLiteral("Label4"), QStringLiteral("SLOT№")), 0, 0);
  grid->addWidget(NamedLabel(frame, QStringLiteral("Label5"), QStringLiteral("KIPtel側のﾌﾟﾛﾄｺﾙ")), 0, 1);
  grid->addWidget(NamedLabel(frame, QStringLiteral("Label6"), QStringLiteral("ﾌｧｲﾙ側のﾌﾟﾛﾄｺﾙ")), 0, 2);
  const auto rows = MismatchRows(scan, modelKind);
  for (int i = 0; i < kMismatchRows; ++i) {
    const bool used = i < static_cast<int>(rows.size());
    const MismatchRow row = used ? rows[static_cast<std::size_t>(i)] : MismatchRow{};
    grid->addWidget(NamedLabel(frame, QStringLiteral("lblSlotNo_%1").arg(i), ui::FromCp932(row.slot)), i + 1, 0);
    grid->addWidget(NamedLabel(frame, QStringLiteral("lblTQProtcol_%1").arg(i), ui::FromCp932(row.configured)), i + 1,
                    1);
    grid->addWidget(NamedLabel(frame, QStringLiteral("lblFileProtcol_%1").arg(i), ui::FromCp932(row.inFile)), i + 1,
                    2);
  }
  layout->addWidget(frame);
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("cmdCloseX25Sub"));
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(close);
  layout->addLayout(row);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// A null `state` falls back to the program's ComNotice(), so state_ is never null and the closing
// code uses it unchecked. A state passed in has to outlive the dialog.
ComNoticeDialog::ComNoticeDialog(QWidget* parent, ComNoticeState* state)
    : QDialog(parent), state_(state ? state : &ComNotice()) {
  setObjectName(QStringLiteral("frmWarningCom"));
  setWindowTitle(ui::FromCp932(App().AppTitle));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NamedLabel(this, QStringLiteral("Label1"), QStringLiteral("[ご注意]")));
  auto* msg = NamedLabel(this, QStringLiteral("lblMsg"), ui::FromCp932(ComNoticeText()));
  msg->setWordWrap(true);
  layout->addWidget(msg);
  next_ = new QCheckBox(QStringLiteral("次からﾌﾟﾛｸﾞﾗﾑ終了まで、このﾒｯｾｰｼﾞを表示しない。"), this);
  next_->setObjectName(QStringLiteral("chkNext"));
  next_->setChecked(false);
  layout->addWidget(next_);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  ui::CancelButton(ok);  // Esc presses OK
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &ComNoticeDialog::OnOk);
}

void ComNoticeDialog::OnOk() {
  CloseComNotice(*state_, next_->isChecked());
  accept();
}

// Stores the choice just as OnOk does, so a ticked box counts however the notice is closed. Only
// the dialog's result differs, and ShowComNoticeIfWanted does not look at it.
void ComNoticeDialog::reject() {
  CloseComNotice(*state_, next_->isChecked());
  QDialog::reject();
}

// The main window is enabled before exec() and disabled again afterwards, which leaves it as the
// running file read expects. Without a main window only the dialog is shown.
void ShowReadErrProtocol(QWidget* parent, const cfgfile::ProtocolScanResult& scan) {
  MainWindowPort* main = Ui().mainWindow;
  if (main) main->SetEnabled(true);
  ProtocolMismatchDialog dlg(scan, App().ModelKind, parent);
  dlg.exec();
  if (main) main->SetEnabled(false);
}

bool ShowComNoticeIfWanted(QWidget* parent, bool slotLoaded) {
  if (!ShouldShowComNotice(slotLoaded, ComNotice())) return false;
  ComNoticeDialog dlg(parent);
  dlg.exec();
  if (parent) {
    parent->raise();
    parent->activateWindow();
  }
  return true;
}

}  // namespace kiptel
