#include "app/maint/qt/window_base.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "app/services/appstate.h"
#include "app/services/print.h"
#include "app/services/qt/frame.h"
#include "app/services/qt/mainwindow_base.h"
#include "app/services/slotstate_ui.h"
#include "app/setupdata/slot_state.h"

namespace kiptel {

void MaintWindowBase::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  DispForm();
}

QPushButton* MaintWindowBase::MakeCloseButton(const char* objectName) {
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QString::fromLatin1(objectName));
  connect(close, &QPushButton::clicked, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else this->close();
  });
  return close;
}

void MaintWindowBase::WatchActivation(bool closeOnOther) {
  QMdiArea* mdi = main_.Mdi();
  if (mdi == nullptr) return;
  connect(mdi, &QMdiArea::subWindowActivated, this, [this, closeOnOther](QMdiSubWindow* w) {
    auto* mine = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (closeOnOther && mine && w && w != mine) mine->close();
    if (mine && w == mine) DispForm();  // activation: redraw, then this window's menus
  });
}

void MaintWindowBase::EndDeviceWork() {
  auto& frame = main_.Frame();
  DispForm();
  frame.SetWaitState(true);
  frame.HideBusy();
  frame.ProgressEnd();
}

void MaintWindowBase::ShowSlotResults() {
  auto& st = Setup();
  main_.Frame().ShowResultAndReset(App().ModelKind, st.SlotSelected, st.SlotFailed, st.RestartRequest,
                                   [this](int slot) { return main_.ResetSlot(slot); });
}

void MaintWindowBase::SetAction(const char* name, bool enabled) {
  if (QAction* a = main_.Action(QString::fromLatin1(name))) a->setEnabled(enabled);
}

void MaintWindowBase::PrintHeading(PrintSink& out, std::string_view caption, int slot) {
  out.SetCurrentX(kPrintLeftMargin);
  out.SetCurrentY(kPrintTop);
  PrintText(out, caption);
  PrintText(out, "");
  PrintText(out, GetSlotName(slot));
  PrintText(out, "");
}

MaintWindowBase::PrintWait::PrintWait(ui::LongOpFrame& frame) : frame_(frame) { frame_.SetWaitState(false); }

MaintWindowBase::PrintWait::~PrintWait() {
  frame_.ProgressEnd();
  frame_.SetWaitState(true);
}

void RegisterMaintWindow(ChildKind kind, QWidget* (*make)(MainWindowBase&)) {
  MainWindowBase::RegisterChildWindow(static_cast<int>(kind), make);
}

}  // namespace kiptel
