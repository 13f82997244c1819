#include "app/maint/qt/window_base.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

#include "app/services/appstate.h"
#include "app/services/print.h"
#include "app/services/qt/windows/childarea.h"
#include "app/services/qt/windows/childpage.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/slotstate_ui.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/windowopen.h"

namespace kiptel {

MaintWindowBase::MaintWindowBase(MainWindowBase& main) : main_(main), body_(ui::ScrollingPage(this)) {}

void MaintWindowBase::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Drawn as it opens; shown again (its frame hides it and shows it again
  // as it is maximised, restored or minimised) it keeps what it shows: the
  // grids their current cells and their pages.
  if (fitted_) return;
  fitted_ = true;
  // The window opens at the size the child area lets it have, and takes
  // the size it would open at there as the main window is sized.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    ui::FollowChildArea(sub, [this, sub](const QSize& area) { return FrameSize(sub, area); });
  DispForm();
}

QSize MaintWindowBase::OpeningSize(const QSize& /*area*/) const { return sizeHint(); }

QSize MaintWindowBase::FrameSize(const QMdiSubWindow* sub, const QSize& area) const {
  // The frame around the window: its title bar and borders.
  const QSize frame = sub->sizeHint() - sizeHint();
  QSize want = OpeningSize(area).expandedTo(minimumSizeHint()) + frame;
  // The caption and the frame's three buttons.
  want.setWidth(std::max(want.width(), sub->fontMetrics().horizontalAdvance(windowTitle()) + 4 * frame.height()));
  return want;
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
  main_.SetMenu(name, MenuProp::Enabled, enabled);
}

void MaintWindowBase::SetWindowMenus(bool on, std::initializer_list<const char*> enabled,
                                     std::initializer_list<const char*> disabled, bool print) {
  if (!on) {
    main_.SetMenuBar();
    return;
  }
  main_.Host().SetMainMenuState();
  for (const char* name : enabled) SetAction(name, true);
  for (const char* name : disabled) SetAction(name, false);
  SetAction("menuPrint", print);
}

void MaintWindowBase::FitColumnsToHeadings(QTableWidget* grid, const std::vector<std::string>& headings) {
  QStringList labels;
  for (const auto& h : headings) labels << ui::FromCp932(h);
  grid->setHorizontalHeaderLabels(labels);
  const QFontMetrics fm = grid->fontMetrics();
  grid->verticalHeader()->setDefaultSectionSize(fm.height() + 4);
  int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < labels.size() && c < grid->columnCount(); ++c) {
    grid->setColumnWidth(c, fm.horizontalAdvance(labels[c]) + 12);
    width += grid->columnWidth(c);
  }
  grid->setMinimumWidth(width);
}

void MaintWindowBase::PrintHeading(PrintSink& out, std::string_view caption, int slot) {
  out.SetCurrentX(kPrintLeftMargin);
  out.SetCurrentY(kPrintTop);
  PrintText(out, caption);
  PrintText(out, "");
  PrintText(out, GetSlotName(slot));
  PrintText(out, "");
}

MaintWindowBase::OutcomeFocus::~OutcomeFocus() {
  // (not while the window is still held in a wait)
  QWidget* to = entry_ != nullptr ? entry_ : window_.SheetFocusTarget();
  if (to != nullptr && to->isVisible() && to->isEnabled()) to->setFocus(Qt::OtherFocusReason);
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
