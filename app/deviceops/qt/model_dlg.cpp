/*
 * Lets the user choose one of three models and stores the choice for the next start. The
 * constructor checks the button that TqChangeInitialOption gives for the current App().ModelKind.
 * OK passes the index of the checked button to TqChangeOk, closes the dialog and saves the
 * settings; cancel goes straight to reject() and stores nothing.
 */
#include "app/deviceops/qt/model_dlg.h"
#include "app/services/qt/keys/keyrules.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/deviceops/modelopts.h"
#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"

namespace kiptel {

TqChangeDialog::TqChangeDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmTqChange"));
  setWindowTitle(QStringLiteral("機種選択"));
  auto* layout = new QVBoxLayout(this);
  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("Frame1"));
  auto* inner = new QVBoxLayout(frame);
  // The position here is the number TqChangeOk receives: choosing "TQ-5160" passes 1. Reordering
  // the names would change what is stored.
  const char* names[3] = {"TQ-5180", "TQ-5160", "TQ-5130"};
  for (int i = 0; i < 3; ++i) {
    opt_[i] = new QRadioButton(QString::fromLatin1(names[i]), frame);
    opt_[i]->setObjectName(QStringLiteral("optTqSelect_%1").arg(i));
    inner->addWidget(opt_[i]);
  }
  layout->addWidget(frame);
  auto* note = new QLabel(QStringLiteral("設定の変更内容は、次回、本ﾕｰﾃｨﾘﾃｨを起動する時まで有効になりません"), this);
  note->setObjectName(QStringLiteral("Label1"));
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  ui::CancelButton(cancel);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &TqChangeDialog::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The result is used as an array index unchecked, so it must be 0 to 2.
  opt_[TqChangeInitialOption(App().ModelKind)]->setChecked(true);
}

void TqChangeDialog::OnOk() {
  // The buttons exclude each other, so the search can end at the first checked one. TqChangeOk has
  // to run before SaveSettings, which writes what it stored.
  for (int i = 0; i < 3; ++i) {
    if (opt_[i]->isChecked()) {
      TqChangeOk(i);
      break;
    }
  }
  accept();
  SaveSettings();  // the model of the next start, kept also through a crash
}

}  // namespace kiptel
