#include "app/sheets/qt/slotcopy_dlg.h"
#include "app/services/qt/keys/keyrules.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/services/errmsg.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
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

// The destination list ("ｺﾋﾟｰ先"): an item is chosen from its list (opened,
// or with the arrow keys or the wheel on the closed list); text typed or
// pasted into its box chooses none, also when it spells an item, until an
// item is chosen again. Typed text is never added to the list. Its box takes
// what every text box takes (no control character, none CP932 lacks),
// pasted as typed, and shows a full-width digit as the narrow one, as every
// box that takes digits does (the list's entries are numbered narrow).
class CopyDestinationList : public QComboBox {
 public:
  explicit CopyDestinationList(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    ui::TakeAsTyped(lineEdit());
    ui::ShowsNarrowDigits(lineEdit());
    ui::EntriesAsInEveryList(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(this, &QComboBox::activated, this, [this] {
      if (choosing_) typed_ = false;
    });
  }
  // The position chosen from the list; -1 when none is, or text was typed
  // since.
  int Chosen() const {
    const int position = currentIndex();
    if (typed_ || position < 0 || currentText() != itemText(position)) return -1;
    return position;
  }

 protected:
  void hidePopup() override {
    // (an item chosen in the open list is taken as the list closes)
    choosing_ = true;
    QComboBox::hidePopup();
    QTimer::singleShot(0, this, [this] { choosing_ = false; });
  }
  void keyPressEvent(QKeyEvent* e) override {
    const bool moves = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
                       e->key() == Qt::Key_PageDown;
    const bool was = choosing_;
    choosing_ = choosing_ || moves;
    QComboBox::keyPressEvent(e);
    choosing_ = was;
  }
  void wheelEvent(QWheelEvent* e) override {
    const bool was = choosing_;
    choosing_ = true;
    QComboBox::wheelEvent(e);
    choosing_ = was;
  }

 private:
  bool typed_ = false;
  bool choosing_ = false;
};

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
  dest_ = new CopyDestinationList(this);
  dest_->setObjectName(QStringLiteral("cboCopy_1"));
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
  ui::CancelButton(cancel);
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
  // Typed text chooses nothing, also when it spells an entry.
  const int position = dest_->Chosen();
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
