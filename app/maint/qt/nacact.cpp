/*
 * Shows two tables of the current slot as grids side by side, and fills those tables from the
 * device or from a setup file the user picks. The window holds no table data itself: it lives per
 * slot in NacActTables(), which the read commands hand to the core flows and which drawing, menus
 * and printing look up by App().CurSlot. Both reads take the same path: hold the window in a wait,
 * run the flow with its question and progress callbacks, copy the failed marks to Setup(), redraw
 * through EndDeviceWork, then list the results. The marks must be in Setup() first, because
 * ShowSlotResults reads them there.
 */
#include "app/maint/qt/nacact.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/maint/flow.h"
#include "app/services/appstate.h"
#include "app/services/device_api.h"
#include "app/services/errmsg.h"
#include "app/services/print.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/filedlg.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/slotstate_ui.h"
#include "app/setupdata/cfgfile/reader.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/windowopen.h"

namespace kiptel {

namespace {

// Keeps the index inside the per-slot arrays whatever CurSlot holds: -1 gives slot 0, and a value
// past the end gives the last slot.
int CurSlotIndex() { return std::clamp<int>(App().CurSlot, 0, kNacActSlots - 1); }

QTableWidget* MakeGrid(QWidget* parent, const char* name) {
  auto* g = new QTableWidget(kNacActEntries, 4, parent);
  // The name does more than label the widget: FillGrid passes it to ui::CellAlignment, so a
  // renamed grid may get other alignments.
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
  // `rows` counts the headings as row 0 and the grid does not, so rows[1] lands in grid row 0.
  // Rows beyond the grid's height are dropped; `rows` itself must not be empty, as rows[0] is read
  // unchecked.
  for (int r = 1; r < static_cast<int>(rows.size()) && r <= g->rowCount(); ++r)
    for (int c = 0; c < 4; ++c) {
      const auto& text = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      auto* item = new QTableWidgetItem(QString::fromStdString(text));
      // The alignment is asked for with r, the row counted with the headings, not with the grid
      // row r - 1 used below.
      item->setTextAlignment(ui::CellAlignment(g->objectName(), r, c));
      // The grid takes ownership of the item and deletes the one it replaces.
      g->setItem(r - 1, c, item);
    }
}

}  // namespace

NacActWindow::NacActWindow(MainWindowBase& main) : MaintWindowBase(main) {
  setObjectName(QStringLiteral("frmNacActTbl"));
  setWindowTitle(ui::FromCp932(kNacActCaption));
  auto* layout = new QVBoxLayout(Body());
  auto* row = new QHBoxLayout;
  auto* nacFrame = new QGroupBox(ui::FromCp932(kNacFrameCaption), this);
  nacFrame->setObjectName(QStringLiteral("fraNcaTable"));
  auto* actFrame = new QGroupBox(ui::FromCp932(kActFrameCaption), this);
  actFrame->setObjectName(QStringLiteral("fraActTable"));
  nac_ = MakeGrid(nacFrame, "grdNac");
  act_ = MakeGrid(actFrame, "grdAct");
  // Sets headings, column widths and the grid's minimum width from the heading texts, so the
  // window can be sized before any slot has data.
  FitColumnsToHeadings(nac_, NacHeadings());
  FitColumnsToHeadings(act_, ActHeadings());
  (new QVBoxLayout(nacFrame))->addWidget(nac_);
  (new QVBoxLayout(actFrame))->addWidget(act_);
  row->addWidget(nacFrame);
  row->addWidget(actFrame);
  layout->addLayout(row);
  layout->addWidget(MakeCloseButton("btnClose"), 0, Qt::AlignRight);
  // The view closes as soon as another child window becomes active.
  WatchActivation(true);
}

void NacActWindow::DispForm() {
  const auto slot = static_cast<std::size_t>(CurSlotIndex());
  const auto& st = NacActTables();
  // Both tables must be loaded: with only one of them, the grids are built with `show` false, as
  // for a slot with neither.
  const bool show = st.nacLoaded[slot] != 0 && st.actLoaded[slot] != 0;
  // Removes the cells but leaves the column headings, which FillGrid then sets again.
  nac_->clearContents();
  act_->clearContents();
  const auto grids = BuildNacActGrids(st.nac[slot], st.act[slot], show);
  FillGrid(nac_, grids.nac);
  FillGrid(act_, grids.act);
  SetMenuBar(true);
}

void NacActWindow::SetMenuBar(bool on) {
  const auto slot = static_cast<std::size_t>(CurSlotIndex());
  // With `on` false the two lists and the print flag are ignored and the main window sets its own
  // menus.
  SetWindowMenus(on, {"menuData", "menuDataKobRead", "menuDataFileRead"},
                 {"menuDataKobWrite", "menuDataFileSave", "menuDataDefault"},
                 NacActTables().nacLoaded[slot] != 0 || NacActTables().actLoaded[slot] != 0);
}

void NacActWindow::DataKobRead() {
  // Declared first, so it is destroyed last: the focus is set once the work and the result list
  // are over, on whichever path the method returns.
  const OutcomeFocus focus(*this);
  auto& frame = main_.Frame();
  auto& st = Setup();
  frame.SetWaitState(false);
  frame.ShowBusy(ui::FromCp932(kNacActBusyText));
  frame.ProgressStart(CountSelectedSlots(st.SlotSelected), 0, QStringLiteral("読込中です"));
  NacActSlotFlags selected{}, failed{};
  for (int s = 0; s < kNacActSlots; ++s) selected[static_cast<std::size_t>(s)] = st.SlotSelected[static_cast<std::size_t>(s)];
  std::array<LanAddr, kNacActSlots> addrs{};
  for (int s = 0; s < kNacActSlots; ++s) addrs[static_cast<std::size_t>(s)] = App().ini.SlotLanAddr[static_cast<std::size_t>(s)];
  if (DeviceApi* dev = Device()) {
    ReadNacActSlots(
        *dev, App().ConnIsLan != 0, addrs, NacActTables(), selected, failed,
        [](std::int32_t code) { return AskContinueOnCommError(code) != 7; }, [&] { frame.ProgressStep(); });
  } else {
    // Without a device nothing is read; the selected slots count as failed, so the result list
    // still reports them and the tables stay as they were.
    failed = selected;
  }
  for (int s = 0; s < kNacActSlots; ++s) st.SlotFailed[static_cast<std::size_t>(s)] = failed[static_cast<std::size_t>(s)];
  EndDeviceWork();
  ShowSlotResults();
}

void NacActWindow::DataFileRead() {
  const OutcomeFocus focus(*this);
  const QString path = ui::SelectSetupFile(0);
  if (path.isEmpty()) return;
  auto& frame = main_.Frame();
  auto message = [&frame](const std::string& text) {
    if (Ui().dialogs) Ui().dialogs->Message({text, ui::ToCp932(frame.AppTitle()), MsgButtons::Ok, MsgIcon::None, 0, false});
  };
  // A missing or unreadable file changes nothing; only a name that is not
  // there at all is the missing file, anything else is told with its cause.
  std::error_code ec;
  // symlink_status does not follow a link, so a link whose target is gone counts as present and is
  // reported by the read below with its cause. The error_code form returns a status where the
  // other would throw.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path.toStdString(), ec))) {
    message(kMsgFileMissing);
    return;
  }
  std::string text;
  std::string why;
  if (!cfgfile::ReadWholeFile(path.toStdString(), text, &why)) {
    message(NacActReadFailedText(why));
    return;
  }
  // A file that is no setup file (empty, UTF-16, no slot section) is
  // refused before the slots are asked for; the tables stay.
  if (why = cfgfile::NotSetupFileReason(text); !why.empty()) {
    message(NacActNotSetupFileText(path.toStdString(), why));
    return;
  }
  auto& st = Setup();
  // The picker clears the failed marks of the last operation: a file refused
  // after it gives them back.
  const SlotFlags selectedBefore = st.SlotSelected;
  const SlotFlags failedBefore = st.SlotFailed;
  std::array<std::int16_t, kNacActSlots> selected{};
  // No picker at all is treated like a cancel, as is a nonzero result from Show.
  const bool cancelled = Ui().slotPicker == nullptr || Ui().slotPicker->Show(kPickModeFile, selected) != 0;
  main_.BringChildToFront(Kind());
  if (cancelled) return;
  frame.ShowBusy(ui::FromCp932(kNacActBusyText));
  frame.SetWaitState(false);
  frame.ProgressStart(kNacActSlots, 0, QStringLiteral("読込中です"));
  const SetupCtx setup = ProgramSetupCtx();
  NacActFileInput in;
  in.lan = App().ConnIsLan != 0;
  in.modelKind = App().ModelKind;
  // Gathered for all slots, chosen or not, so `in` has the same slot index as the tables and
  // flags.
  for (int s = 0; s < kNacActSlots; ++s) {
    const auto i = static_cast<std::size_t>(s);
    in.slotLayoutX25[i] = App().SlotLayoutX25[i];
    in.slotProtocol[i] = App().SlotProtocol[i];
    in.protocolCode[i] = App().ini.SlotTable[i].itejun;
    in.chAddrFlag[i] = GetSlotChValue(setup, s, 0);
  }
  NacActSlotFlags failed{};
  NacActFileOutcome outcome;
  if (DeviceApi* dev = Device()) {
    outcome = ComputeNacActFromSetupText(
        *dev, text, in, NacActTables(), selected, failed,
        [](std::int32_t code) { return AskContinueOnCommError(code) != 7; }, [&] { frame.ProgressStep(); });
  } else {
    failed.fill(-1);
  }
  if (!outcome.refused.empty()) {
    // No chosen slot's section was read whole: nothing changed.
    st.SlotSelected = selectedBefore;
    st.SlotFailed = failedBefore;
    // Ends the wait and takes down the busy display before the message appears; the flags are
    // already restored when the window redraws.
    EndDeviceWork();
    message(NacActNotSetupFileText(path.toStdString(), outcome.refused));
    main_.BringChildToFront(Kind());
    return;
  }
  // The choice made in the picker is stored along with the failures, since ShowSlotResults takes
  // both from Setup().
  for (int s = 0; s < kNacActSlots; ++s) {
    st.SlotSelected[static_cast<std::size_t>(s)] = selected[static_cast<std::size_t>(s)];
    st.SlotFailed[static_cast<std::size_t>(s)] = failed[static_cast<std::size_t>(s)];
  }
  EndDeviceWork();
  // A file cut short inside chosen slots: those slots by name, before the
  // result list that shows them failed.
  if (!outcome.notHeld.empty()) message(NacActCutText(path.toStdString(), outcome.notHeld));
  // Sections it could not read: each slot by name, with why.
  if (!outcome.damaged.empty()) message(NacActDamagedText(path.toStdString(), outcome));
  ShowSlotResults();
  main_.BringChildToFront(Kind());
  SetMenuBar(true);  // the result list hands the menus back to the main window
}

void NacActWindow::PrintProc() {
  const OutcomeFocus focus(*this);
  auto& frame = main_.Frame();
  // Declared after `focus`, so it is destroyed before it: the wait is lifted first, and the focus
  // then goes to a window that can take it.
  const PrintWait wait(frame);
  PrintSink& out = Printer();
  PrintHeading(out, kNacActCaption, CurSlotIndex());
  const auto slot = static_cast<std::size_t>(CurSlotIndex());
  const auto& st = NacActTables();
  // Built from the same grids and the same both-loaded condition as DispForm, so the page agrees
  // with the window.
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

// (the NAC table, which the ACT table stands beside)
QWidget* NacActWindow::SheetFocusTarget() { return nac_; }

// The old slot is not needed: DispForm looks up the current one itself and draws what the tables
// hold for it, without reading the device.
void NacActWindow::SlotChange(std::int16_t& /*oldSlot*/) { DispForm(); }

void RegisterNacActWindow() { RegisterMaintWindow<NacActWindow>(ChildKind::NacActTbl); }

}  // namespace kiptel
