// Real-time clock dialog; see clock_dlg.h.
#include "app/deviceops/qt/clock_dlg.h"
#include "app/services/qt/keys/keyrules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/slotstate_ui.h"

namespace kiptel {

namespace {

// The parent owns the label, so the pointers kept by the dialog must not be deleted separately.
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

// Created on first use and shared by all instances, so values read or set outlive the dialog. The
// labels for the device's time still start empty each time it opens.
ClockData& ClockDialog::Data() {
  static ClockData data;
  return data;
}

ClockDialog::ClockDialog(MainWindowBase& main) : QDialog(&main), main_(main) {
  setObjectName(QStringLiteral("frmTimerSetup"));
  setWindowTitle(QStringLiteral("ﾘｱﾙﾀｲﾏ設定"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(NamedLabel(this, "Label1_0", QStringLiteral("読込日時")), 0, 0);
  kobDate_ = NamedLabel(this, "lblKobDate", {});
  kobTime_ = NamedLabel(this, "lblKobTime", {});
  grid->addWidget(kobDate_, 0, 1);
  grid->addWidget(kobTime_, 0, 2);
  grid->addWidget(NamedLabel(this, "Label1_1", QStringLiteral("設定日時")), 1, 0);
  nowDate_ = NamedLabel(this, "lblNowDate", {});
  nowTime_ = NamedLabel(this, "lblNowTime", {});
  grid->addWidget(nowDate_, 1, 1);
  grid->addWidget(nowTime_, 1, 2);
  grid->addWidget(NamedLabel(this, "Label2", QStringLiteral("読込元/設定先： ")), 2, 0);
  grid->addWidget(NamedLabel(this, "lblSlot", ui::FromCp932(GetSlotName(App().CurSlot))), 2, 1);
  auto* buttons = new QHBoxLayout;
  auto* read = NamedButton(this, "cmdRead", QStringLiteral("読込"));
  auto* set = NamedButton(this, "cmdSet", QStringLiteral("設定"));
  auto* cancel = NamedButton(this, "cmdCancel", QStringLiteral("ｷｬﾝｾﾙ"));
  ui::CancelButton(cancel);
  buttons->addWidget(read);
  buttons->addWidget(set);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 3, 0, 1, 3);
  // The date and time labels are filled after the window is built (and the
  // device's only on reading): each keeps the room of its widest text, and
  // the window takes the size its contents ask for in the font it shows.
  ShowNow();
  for (QLabel* l : {kobDate_, nowDate_})
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("00年00月00日")));
  for (QLabel* l : {kobTime_, nowTime_})
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("00時00分00秒")));
  // The window follows the layout's size hint and cannot be resized by hand, which is why the
  // label widths have to be reserved beforehand.
  grid->setSizeConstraint(QLayout::SetFixedSize);

  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("tmTimer"));
  // Twice a second, so the shown seconds lag the PC clock by about half a second at most while the
  // event loop runs freely.
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, &ClockDialog::ShowNow);
  connect(read, &QPushButton::clicked, this, &ClockDialog::OnRead);
  connect(set, &QPushButton::clicked, this, &ClockDialog::OnSet);
  connect(cancel, &QPushButton::clicked, this, &ClockDialog::reject);  // Esc too

  // Refreshes the time at once, as the first tick comes only 500 ms after the start.
  ShowNow();
  timer_->start();
}

// Date and time are formatted from one stamp; two separate clock readings could straddle midnight
// and show the old date with the new time.
void ClockDialog::ShowNow() {
  const ClockStamp now = PcNow();
  nowDate_->setText(ui::FromCp932(PcDateText(now)));
  nowTime_->setText(ui::FromCp932(PcTimeText(now)));
}

// Works on a copy of the shared data. Only a result of 0 stores it and updates the labels, so a
// failed or cancelled read leaves the earlier values standing.
void ClockDialog::OnRead() {
  auto hooks = main_.MakeDefaultsHooks();
  ClockCtx ctx{App(), Setup(), Device(), *hooks, {}};
  ClockData read = Data();
  if (RunClockRead(ctx, read) == 0) {
    Data() = read;
    kobDate_->setText(ui::FromCp932(ClockDateText(read.ClockDate)));
    kobTime_->setText(ui::FromCp932(ClockTimeText(read.ClockTime)));
  }
}

void ClockDialog::OnSet() {
  timer_->stop();  // the display stands still at the time that is sent
  // Taken once, so the whole run works from the same stamp however long it lasts.
  const ClockStamp t = PcNow();
  auto hooks = main_.MakeDefaultsHooks();
  // The callback lets the run disable and enable this dialog. It captures this, so it must not be
  // called after the dialog is gone; here the context ends with the method.
  ClockCtx ctx{App(), Setup(), Device(), *hooks, [this](bool on) { setEnabled(on); }};
  RunClockSet(ctx, t, Data());
  // Restarted whatever the result, or the display would stay frozen after a failure.
  timer_->start();
}

// The Cancel button, Esc and the close box all end here, since QDialog routes the last two through
// reject as well.
void ClockDialog::reject() {
  timer_->stop();
  QDialog::reject();
}

void ShowClockDialog(MainWindowBase& main) {
  {
    // The inner block destroys the dialog before the main window is raised.
    ClockDialog dlg(main);
    dlg.exec();
  }
  main.Frame().BringMainToFront();
}

}  // namespace kiptel
