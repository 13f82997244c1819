// The self-diagnosis mode dialog.
#include "app/deviceops/qt/devicectl_diag.h"
#include "app/services/qt/keys/keyrules.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kiptel {

// Nothing is stored on OK or Cancel: the choice stays in the radio buttons, and the caller reads
// it through Mode() after exec() while the dialog still exists.
DiagModeDialog::DiagModeDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmDiag"));
  setWindowTitle(QString::fromUtf8("自己診断ﾓｰﾄﾞ"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  auto* frame = new QGroupBox(QString::fromUtf8("ﾓｰﾄﾞ"), this);
  frame->setObjectName(QStringLiteral("frmMode"));
  internal_ = new QRadioButton(QString::fromUtf8("内部"), frame);
  // The object name suffix is one less than the mode: optMode_1 yields mode 2 and optMode_0 yields
  // mode 1.
  internal_->setObjectName(QStringLiteral("optMode_1"));
  external_ = new QRadioButton(QString::fromUtf8("外部"), frame);
  external_->setObjectName(QStringLiteral("optMode_0"));
  auto* modes = new QVBoxLayout(frame);
  modes->addWidget(internal_);
  modes->addWidget(external_);
  // Both buttons share one parent and so exclude each other; with one preselected, a mode is
  // chosen from the start.
  internal_->setChecked(true);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  auto* cancel = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  ui::CancelButton(cancel);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Only the external button is tested; whenever it is not checked, the result is 2.
std::int16_t DiagModeDialog::Mode() const { return external_->isChecked() ? 1 : 2; }

}  // namespace kiptel
