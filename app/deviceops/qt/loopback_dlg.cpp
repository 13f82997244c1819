// Loopback test dialog; see loopback_dlg.h.
#include "app/deviceops/qt/loopback_dlg.h"
#include "app/services/qt/keys/keyrules.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/slotstate_ui.h"

namespace kiptel {

using ui::NamedLabel;

// Builds the widgets first and then fills view_, the set of callbacks through which the test code
// in loopback.h reaches this dialog. The callbacks capture this, so they must not be called after
// the dialog is destroyed.
LoopbackDialog::LoopbackDialog(MainWindowBase& main) : QDialog(&main) {
  setObjectName(QStringLiteral("frmLoopback"));
  setWindowTitle(QStringLiteral("ﾙｰﾌﾟﾊﾞｯｸ起動"));
  auto* top = new QVBoxLayout(this);
  top->addWidget(NamedLabel(this, QStringLiteral("Label1"), QStringLiteral("宛先IPｱﾄﾞﾚｽ")));
  auto* addr = new QHBoxLayout;
  // One box per octet, at most three digits each; the separator goes before every box but the
  // first, giving three separators for four boxes.
  for (int k = 0; k < 4; ++k) {
    if (k) addr->addWidget(new QLabel(QStringLiteral("．"), this));
    QLineEdit* box = ui::NamedEdit(this, QStringLiteral("txtIpAddr_%1").arg(k), 3);
    ui::TakesDigits(box);
    ui::FocusRule(box, ui::OnFocus::SelectAll);
    boxes_[static_cast<std::size_t>(k)] = box;
    addr->addWidget(box);
  }
  top->addLayout(addr);
  auto* info = new QGridLayout;
  info->addWidget(NamedLabel(this, QStringLiteral("Label3"), QStringLiteral("発信元ｽﾛｯﾄ：")), 0, 0);
  // The slot name is read once, while OnOk reads App().CurSlot again at each press.
  info->addWidget(NamedLabel(this, QStringLiteral("lblSlot"), ui::FromCp932(GetSlotName(App().CurSlot))), 0, 1);
  info->addWidget(NamedLabel(this, QStringLiteral("Label2"), QStringLiteral("ｶｳﾝﾀ =")), 1, 0);
  counter_ = NamedLabel(this, QStringLiteral("lblCounter"), {});
  info->addWidget(counter_, 1, 1);
  info->addWidget(NamedLabel(this, QStringLiteral("Label5"), QStringLiteral("MACｱﾄﾞﾚｽ：")), 2, 0);
  mac_ = NamedLabel(this, QStringLiteral("lblMac"), {});
  info->addWidget(mac_, 2, 1);
  top->addLayout(info);
  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("Frame1"));
  auto* opts = new QHBoxLayout(frame);
  const QString captions[3] = {QStringLiteral("単発"), QStringLiteral("連続"), QStringLiteral("停止")};
  for (int k = 0; k < 3; ++k) {
    auto* o = new QRadioButton(captions[k], frame);
    o->setObjectName(QStringLiteral("optCommand_%1").arg(k));
    options_[static_cast<std::size_t>(k)] = o;
    opts->addWidget(o);
  }
  // The three buttons share the parent frame, so Qt keeps them exclusive; with this one checked at
  // the start, OnOk always finds one choice.
  options_[0]->setChecked(true);
  top->addWidget(frame);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  cancel_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel_->setObjectName(QStringLiteral("cmdCancel"));
  ui::CancelButton(cancel_);
  buttons->addWidget(ok);
  buttons->addWidget(cancel_);
  top->addLayout(buttons);
  // Must follow the last widget added, since the size hint is taken from the finished layout.
  setFixedSize(sizeHint());

  // The test code hands over its texts in CP932, so both label callbacks convert them before
  // display.
  view_.setCounter = [this](const std::string& t) { counter_->setText(ui::FromCp932(t)); };
  view_.setMac = [this](const std::string& t) { mac_->setText(ui::FromCp932(t)); };
  view_.enableCancel = [this](bool on) { cancel_->setEnabled(on); };
  // Handles pending events when the test code calls it, clicks included. OnOk can therefore be
  // entered again before an earlier LoopbackOk call has returned, which lets "停止" reach a test in
  // progress.
  view_.yield = [] { QCoreApplication::processEvents(); };
  // The address refused: the focus in its first box, its text selected.
  view_.addressRefused = [this] {
    boxes_[0]->setFocus(Qt::OtherFocusReason);
    boxes_[0]->selectAll();
  };
  connect(ok, &QPushButton::clicked, this, &LoopbackDialog::OnOk);
  connect(cancel_, &QPushButton::clicked, this, &LoopbackDialog::reject);
}

// Does not call accept(), so the dialog stays open after OK and the counter and MAC address remain
// visible. The command starts as Single and is replaced when another option is checked: with
// options_[2] checked, Stop is passed on.
void LoopbackDialog::OnOk() {
  std::array<std::string, 4> texts;
  for (std::size_t k = 0; k < 4; ++k) texts[k] = ui::ToCp932(boxes_[k]->text());
  LoopbackCommand cmd = LoopbackCommand::Single;
  if (options_[1]->isChecked()) cmd = LoopbackCommand::Continuous;
  if (options_[2]->isChecked()) cmd = LoopbackCommand::Stop;
  LoopbackOk(Loopback(), Device(), App().CurSlot, App().ConnIsLan != 0, texts, cmd, view_);
}

// The cancel button and Esc both end here. Returning without calling the base class keeps the
// dialog open.
void LoopbackDialog::reject() {
  if (Loopback().LoopbackRunning != 0) return;  // a running test is stopped with "停止" first
  QDialog::reject();
}

// The close button of the title bar arrives as a close event, so the same condition as in reject()
// is tested here; ignoring the event keeps the window on screen.
void LoopbackDialog::closeEvent(QCloseEvent* e) {
  if (Loopback().LoopbackRunning != 0) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void ShowLoopbackDialog(MainWindowBase& main) {
  {
    // The inner block destroys the dialog before the main window is brought forward.
    LoopbackDialog dlg(main);
    dlg.exec();
  }
  main.Frame().BringMainToFront();
}

}  // namespace kiptel
