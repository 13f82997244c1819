#include "app/sheets/qt/slotcopy_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/errmsg.h"
#include "app/services/qt/coredialogs.h"
#include "app/services/ui_services.h"

namespace kiptel {

namespace {

void SetWaitState(bool on) {
  if (MainWindowPort* main = Ui().mainWindow) {
    main->SetEnabled(on);
    main->SetActiveChildEnabled(on);
  }
  if (on)
    QApplication::restoreOverrideCursor();
  else
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

}  // namespace

CopyDialog::CopyDialog(bool slotCopy, int curCh, CopyPackageHooks* hooks, QWidget* parent)
    : QDialog(parent), slotCopy_(slotCopy), curCh_(curCh), hooks_(hooks) {
  setObjectName(QStringLiteral("frmCopy"));
  App().PickCancelled = 1;
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  auto* srcLabel = new QLabel(this);
  srcLabel->setObjectName(QStringLiteral("lblCopy_0"));
  auto* src = new QComboBox(this);
  src->setObjectName(QStringLiteral("cboCopy_0"));
  srcLabel->hide();
  src->hide();
  auto* destLabel = new QLabel(ui::FromCp932(CopyDestHeading(slotCopy)), this);
  destLabel->setObjectName(QStringLiteral("lblCopy_1"));
  dest_ = new QComboBox(this);
  dest_->setObjectName(QStringLiteral("cboCopy_1"));
  dest_->setEditable(true);
  const auto items = slotCopy ? SlotCopyList(App().SlotRange) : ChannelCopyList(App().ModelKind);
  for (const CopyListItem& item : items) {
    dest_->addItem(ui::FromCp932(item.text), item.value);
    if (!slotCopy) src->addItem(ui::FromCp932(item.text), item.value);
  }
  dest_->setCurrentIndex(-1);
  grid->addWidget(srcLabel, 0, 0);
  grid->addWidget(src, 0, 1);
  grid->addWidget(destLabel, 1, 0);
  grid->addWidget(dest_, 1, 1);
  layout->addLayout(grid);
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &CopyDialog::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CopyDialog::OnOk() {
  SetWaitState(false);
  App().PickCancelled = 1;
  // Typed text that names no list entry chooses nothing.
  int position = dest_->currentIndex();
  if (position >= 0 && dest_->currentText() != dest_->itemText(position)) position = -1;
  SetupCtx ctx = ProgramSetupCtx();
  const int src = slotCopy_ ? App().CurSlot : curCh_;
  const std::int32_t rc = slotCopy_ ? RunSlotCopy(ctx, position, hooks_) : RunChannelCopy(ctx, curCh_, position, hooks_);
  if (rc != 0) {
    SetWaitState(true);
    if (rc != kResultCopyDeclined) ShowErrMsg(rc);
    return;
  }
  App().PickCancelled = 0;
  const int dst = slotCopy_ ? App().SlotRange.first + position : position;
  if (MainWindowPort* main = Ui().mainWindow)
    main->SetStatusText(2, CopyEndText(src, dst, slotCopy_ ? 0 : 1, App().ModelKind));
  SetWaitState(true);
  accept();
}

}  // namespace kiptel
