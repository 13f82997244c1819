/*
 * Asks for an access code and closes as accepted only if ServiceModeDialogOk takes it. The
 * constructor builds the notices and the masked box, then calls ServiceModeDialogLoad before the
 * user can enter anything. OnOk passes the typed text on for the decision, while cancel goes to
 * reject() without any check of the code.
 */
#include "app/deviceops/qt/servicemode_dlg.h"
#include "app/services/qt/keys/keyrules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/deviceops/servicemode.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"

namespace kiptel {

NuvkoCeDialog::NuvkoCeDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmNuvkoCe"));
  setWindowTitle(QStringLiteral("NUVKO.CE起動"));
  auto* layout = new QVBoxLayout(this);
  const QString notices[3] = {QStringLiteral("本画面は、弊社ｻｰﾋﾞｽﾏﾝのためのものです。"),
                              QStringLiteral("お客様のご使用に際しては、入力の必要はありません。"),
                              QStringLiteral("ｷｬﾝｾﾙして下さい。")};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(notices[i], this);
    label->setObjectName(QStringLiteral("Label2_%1").arg(i));
    layout->addWidget(label);
  }
  auto* codeRow = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("NUVKO.CE起動ﾊﾟｽﾜｰﾄﾞ :"), this);
  label->setObjectName(QStringLiteral("Label1"));
  // Takes at most 11 characters; a longer code could not be typed in full.
  box_ = ui::NamedEdit(this, QStringLiteral("txtPassword"), 11);
  ui::MaskBox(box_);
  codeRow->addWidget(label);
  codeRow->addWidget(box_);
  layout->addLayout(codeRow);
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  // Esc presses ｷｬﾝｾﾙ; Enter in the box presses nothing, so that it never
  // throws the typed code away.
  ui::CancelButton(cancel);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &NuvkoCeDialog::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Fixed once all rows are in the layout, since the hint depends on them.
  setFixedSize(sizeHint());
  ServiceModeDialogLoad();
}

// The text is converted to CP932 before the check. On refusal nothing is closed or cleared here,
// so the dialog stays open and the user can correct the entry or cancel.
void NuvkoCeDialog::OnOk() {
  if (ServiceModeDialogOk(ui::ToCp932(box_->text()))) accept();
}

}  // namespace kiptel
