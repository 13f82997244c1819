/*
 * Shows the nac and act tables of the current slot in two grids, reads them from the device and
 * prints them. The tables live outside the window, in NacActTables(), so DataKobRead fills that
 * shared state and DispForm redraws from it. Showing, activation, a slot change and a finished
 * read all end in DispForm, which also sets the menus. BuildNacActGrids makes the rows for screen
 * and printout alike. RegisterNacActWindow has to run before the main window can open this window
 * by its kind.
 */
#include "app/maint_nacact.h"

#include <algorithm>

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/common/appstate.h"
#include "app/common/device_api.h"
#include "app/common/errmsg.h"
#include "app/common/print.h"
#include "app/common/slot_state.h"
#include "app/common/slotstate_ui.h"
#include "app/common/ui/coredialogs.h"
#include "app/common/ui/frame.h"
#include "app/common/windowopen.h"
#include "app/mainwindow.h"

namespace kiptel {

namespace {

// The result indexes the per-slot arrays directly, so a CurSlot outside them is pulled to the
// nearest end: -1 gives 0, and kNacActSlots gives kNacActSlots - 1.
int CurSlotIndex() { return std::clamp<int>(App().CurSlot, 0, kNacActSlots - 1); }

QTableWidget* MakeGrid(QWidget* parent, const char* name) {
  auto* g = new QTableWidget(kNacActEntries, 4, parent);
  g->setObjectName(QString::fromLatin1(name));
  g->verticalHeader()->setVisible(false);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return g;
}

// Shows a grid's rows; row 0 of `rows` goes to the column headings.
void FillGrid(QTableWidget* g, const GridRows& rows) {
  QStringList headings;
  for (const auto& h : rows[0]) headings << ui::FromCp932(h);
  g->setHorizontalHeaderLabels(headings);
  // Row r of `rows` lands in grid row r - 1 because the headings took row 0. The loop stops at the
  // shorter of the two, so surplus rows are dropped and missing ones leave blank cells.
  for (int r = 1; r < static_cast<int>(rows.size()) && r <= g->rowCount(); ++r)
    for (int c = 0; c < 4; ++c) {
      const auto& text = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      auto* item = new QTableWidgetItem(QString::fromStdString(text));
      item->setTextAlignment(Qt::AlignCenter);
      // The grid takes ownership of the item and deletes it when it is replaced or cleared.
      g->setItem(r - 1, c, item);
    }
}

}  // namespace

NacActWindow::NacActWindow(MainWindow& main) : main_(main) {
  setObjectName(QStringLiteral("frmNacActTbl"));
  setWindowTitle(ui::FromCp932(kNacActCaption));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* nacFrame = new QGroupBox(ui::FromCp932(kNacFrameCaption), this);
  nacFrame->setObjectName(QStringLiteral("fraNcaTable"));
  auto* actFrame = new QGroupBox(ui::FromCp932(kActFrameCaption), this);
  actFrame->setObjectName(QStringLiteral("fraActTable"));
  nac_ = MakeGrid(nacFrame, "grdNac");
  act_ = MakeGrid(actFrame, "grdAct");
  (new QVBoxLayout(nacFrame))->addWidget(nac_);
  (new QVBoxLayout(actFrame))->addWidget(act_);
  row->addWidget(nacFrame);
  row->addWidget(actFrame);
  layout->addLayout(row);
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  layout->addWidget(close, 0, Qt::AlignRight);
  connect(close, &QPushButton::clicked, this, [this] {
    // When hosted in the child area, the surrounding subwindow has to be closed, or its empty
    // frame would stay behind.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else this->close();
  });
  // The view closes as soon as another child window becomes active.
  if (QMdiArea* mdi = main_.Mdi()) {
    // The host is looked up at each signal because the widget has no subwindow yet while it is
    // being constructed. A null `w` means that no child is active, and then nothing closes.
    // Passing `this` as context ends the connection with the window.
    connect(mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
      auto* mine = qobject_cast<QMdiSubWindow*>(parentWidget());
      if (mine && w && w != mine) mine->close();
      if (mine && w == mine) DispForm();  // activation: redraw, then this window's menus
    });
  }
}

void NacActWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  DispForm();
}

// The contents are cleared first, so a shorter or empty set of rows cannot leave cells of the
// previous slot on screen. `show` needs both tables of the slot to be loaded.
void NacActWindow::DispForm() {
  const auto slot = static_cast<std::size_t>(CurSlotIndex());
  const auto& st = NacActTables();
  const bool show = st.nacLoaded[slot] != 0 && st.actLoaded[slot] != 0;
  nac_->clearContents();
  act_->clearContents();
  const auto grids = BuildNacActGrids(st.nac[slot], st.act[slot], show);
  FillGrid(nac_, grids.nac);
  FillGrid(act_, grids.act);
  SetMenuBar(true);
}

void NacActWindow::SetMenuBar(bool on) {
  if (!on) {
    main_.SetMenuBar();
    return;
  }
  // The general state comes first, since the settings below adjust it for this window; in the
  // other order it could overwrite them.
  main_.Host().SetMainMenuState();
  auto set = [this](const char* name, bool enabled) {
    if (QAction* a = main_.Action(QString::fromLatin1(name))) a->setEnabled(enabled);
  };
  for (const char* name : {"menuData", "menuDataKobRead", "menuDataFileRead"}) set(name, true);
  for (const char* name : {"menuDataKobWrite", "menuDataFileSave", "menuDataDefault"}) set(name, false);
  const auto slot = static_cast<std::size_t>(CurSlotIndex());
  set("menuPrint", NacActTables().nacLoaded[slot] != 0 || NacActTables().actLoaded[slot] != 0);
}

void NacActWindow::DataKobRead() {
  auto& frame = main_.Frame();
  auto& st = Setup();
  frame.SetWaitState(false);
  frame.ShowBusy(ui::FromCp932(kNacActBusyText));
  frame.ProgressStart(CountSelectedSlots(st.SlotSelected), 0, QStringLiteral("読込中です"));
  // ReadNacActSlots works on its own fixed-size arrays, so selection and addresses are copied in
  // here and the failures copied back to Setup() afterwards.
  NacActSlotFlags selected{}, failed{};
  for (int s = 0; s < kNacActSlots; ++s) selected[static_cast<std::size_t>(s)] = st.SlotSelected[static_cast<std::size_t>(s)];
  std::array<LanAddr, kNacActSlots> addrs{};
  for (int s = 0; s < kNacActSlots; ++s) addrs[static_cast<std::size_t>(s)] = App().ini.SlotLanAddr[static_cast<std::size_t>(s)];
  if (DeviceApi* dev = Device()) {
    // The first callback is asked on a communication error and lets the read go on for any answer
    // but 7. The second moves the progress bar, whose length was set to the number of selected
    // slots.
    ReadNacActSlots(
        *dev, App().ConnIsLan != 0, addrs, NacActTables(), selected, failed,
        [](std::int32_t code) { return AskContinueOnCommError(code) != 7; }, [&] { frame.ProgressStep(); });
  } else {
    // Without a device nothing can be read, so each selected slot is reported as failed.
    failed = selected;
  }
  for (int s = 0; s < kNacActSlots; ++s) st.SlotFailed[static_cast<std::size_t>(s)] = failed[static_cast<std::size_t>(s)];
  DispForm();
  frame.SetWaitState(true);
  frame.HideBusy();
  frame.ProgressEnd();
  // This uses the SlotFailed values stored above, and runs after the busy display and progress bar
  // are gone.
  frame.ShowResultAndReset(App().ModelKind, st.SlotSelected, st.SlotFailed, st.RestartRequest,
                           [this](int slot) { return main_.ResetSlot(slot); });
}

void NacActWindow::PrintProc() {
  auto& frame = main_.Frame();
  frame.SetWaitState(false);
  // The destructor ends the progress and lifts the wait state on every way out of the function, an
  // exception included.
  struct Restore {
    ui::LongOpFrame& f;
    ~Restore() {
      f.ProgressEnd();
      f.SetWaitState(true);
    }
  } restore{frame};
  PrintSink& out = Printer();
  out.SetCurrentX(kPrintLeftMargin);
  out.SetCurrentY(kPrintTop);
  PrintText(out, kNacActCaption);
  PrintText(out, "");
  PrintText(out, GetSlotName(CurSlotIndex()));
  PrintText(out, "");
  const auto slot = static_cast<std::size_t>(CurSlotIndex());
  const auto& st = NacActTables();
  const auto lines =
      NacActPrintLines(BuildNacActGrids(st.nac[slot], st.act[slot], st.nacLoaded[slot] != 0 && st.actLoaded[slot] != 0));
  PrintText(out, lines[0]);
  PrintText(out, lines[1]);
  frame.ProgressStart(kNacActEntries, 0, QStringLiteral("印刷中です"));
  for (std::size_t i = 2; i < lines.size(); ++i) {
    PrintText(out, lines[i]);
    if (i > 2) frame.ProgressStep();  // one step per table row
  }
  PrintNewPage(out);
}

// The old slot is not needed, as DispForm takes the current one from the run state.
void NacActWindow::SlotChange(std::int16_t& /*oldSlot*/) { DispForm(); }

void RegisterNacActWindow() {
  // The widget is made without a parent; the main window hosts it and deletes it on closing.
  MainWindow::RegisterChildWindow(static_cast<int>(ChildKind::NacActTbl),
                                  [](MainWindow& w) -> QWidget* { return new NacActWindow(w); });
}

}  // namespace kiptel
