/*
 * Assembles the editor window from its sheets and ties them to the setup record of the current
 * slot. The constructor builds the pages and then registers their widgets with the shared frame,
 * which calls back through the overrides to display, check, print and change slots. Image hands
 * out writable views of the record, and the communication sheets' edit handlers call MarkModified
 * after writing through them. Displays run under a DispGuard on the shared DispFlag, which keeps
 * them from being taken for edits. The main control unit and slot-table sheets are drawn only
 * while slot 0 is current.
 */
#include "app/editors/mu/qt/editor.h"

#include "app/services/qt/boxes/sheetwidgets.h"

#include "app/editors/mu/com1.h"
#include "app/editors/mu/com2.h"
#include "app/editors/mu/com3.h"
#include "app/editors/mu/frame.h"
#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/print.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/slotstate_ui.h"
#include "app/services/textutil.h"
#include "app/shell/windowopen.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/sheets/sheetprint.h"
#include "app/sheets/userinfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace kiptel::setup {

using ui::Items;
using ui::OnFocusLeft;
using ui::U;

using namespace mu;

namespace {

EditorFrame::Layout MuLayout() {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(ChildKind::SetupInfoMu);
  l.tabs = "stabSetupMu";
  l.readSourceCaption = kReadSourceCaptionSpaced;
  l.noticeFirstTab = kTabCom1;
  l.noticeLastTab = kTabCom3;
  l.netSuffix = "Mu";
  l.netStyle.portsInRange = true;
  return l;
}

}  // namespace

// The hooks holder is the first base, so it is constructed before the frame and destroyed after
// it; an object it owns for env.hooks thus outlives the frame. Moving the unique_ptr passes on
// ownership and leaves the object where it is.
MuEditorWindow::MuEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : detail::EditorHooksHolder(std::move(hooks)),
      SetupEditorWindow(MuLayout(), "frmSetupInfoMu", U("ｾｯﾄｱｯﾌﾟ情報（無手順）"), env, false, parent),
      slotTable_(Env().setup) {
  // The pages must exist before the registrations further down, which take widgets out of pages_
  // and look two frames up by object name.
  BuildCom1Page();
  BuildCom2Page();
  BuildCom3Page();
  BuildMcuPage();
  BuildSlotPage();
  AddNetworkSheets();
  static_assert(kTabSntp == kTabSnmp + 1 && kTabSnmp == kTabSlot + 1);
  // Read mode locks every sheet that edits: both network sheets, the
  // communication sheets' edit frames, the monitoring sheet and the slot
  // table's edit frame.
  AddEditFrame(&Net1());
  AddEditFrame(&Net2());
  for (int sheet = 1; sheet <= 3; ++sheet) {
    AddChannelTab(kTabCom1 + sheet - 1, Page(sheet).channel, {Page(sheet).rows->parentWidget()});
    AddEditFrame(Page(sheet).frame);
    AddModel3Grid(Page(sheet).grid, 1, 1, true);
  }
  AddEditFrame(findChild<QWidget*>("fraSetupMu_6"));
  AddEditFrame(findChild<QWidget*>("fraSlotDataMu"));
  // Network (2): its ARP-table and window-flow choices show again on
  // channel 1 of communication (2).
  Net2().Sheet().onComRedisplay = [this] {
    DispComCh(2, 0);
    DispComInp(2, 0);
  };
  if (Env().app.CmdLineMode != 0) slotTable_.Cancel();  // the working copy from slot 0's record
}

MuEditorWindow::~MuEditorWindow() = default;

bool MuEditorWindow::Loaded() {
  const int slot = Env().app.CurSlot;
  return slot >= 0 && slot < kSetupSlotCount && Env().setup.SlotLoaded[static_cast<std::size_t>(slot)] != 0;
}

bool MuEditorWindow::Loaded0() { return Env().setup.SlotLoaded[0] != 0; }

// Returns a view into the record, so writing through it edits the setup directly. Slot and channel
// are clamped: slot -1 yields slot 0's record, so a caller must rule out "no channel chosen"
// before it writes.
std::span<std::uint8_t> MuEditorWindow::Image(int ch) {
  const int slot = std::clamp<int>(Env().app.CurSlot, 0, kSetupSlotCount - 1);
  return Env().setup.stdRecords[static_cast<std::size_t>(slot)].ChImage(std::clamp(ch, 0, kSetupChannelCount - 1));
}

std::span<std::uint8_t> MuEditorWindow::McuImage() { return Env().setup.stdRecords[0].ChImage(0); }

void MuEditorWindow::MarkModified() {
  const int slot = Env().app.CurSlot;
  if (slot >= 0 && slot < kSetupSlotCount) Env().setup.SlotModified[static_cast<std::size_t>(slot)] = kFlagSet;
}

bool MuEditorWindow::NewFormat() { return McuTableNewFormat(Env().setup); }

// ---- frame --------------------------------------------------------------------

void MuEditorWindow::DispSheets() {
  const int slot = Env().app.CurSlot;
  if (slot < 0 || slot >= kSetupSlotCount) return;
  {
    DispGuard guard(DispFlag());
    if (slot == 0) setWindowTitle(ui::FromCp932(MuFormCaption(NewFormat() ? kFlagSet : kFlagClear)));
  }
  // The communication sheets are redrawn for slot 0 as well; the other two only there, as their
  // data belongs to slot 0.
  for (int sheet = 1; sheet <= 3; ++sheet) DispComSheet(sheet);
  if (slot == 0) {
    DispMcuSheet();
    DispSlotSheet();
  }
}

// The order matters: tabs the slot offers are enabled first, then the current tab gives way to the
// home tab if it is unusable, and only then are the rest disabled. Disabling the current tab
// earlier would let Qt pick another one itself. A tab for which TabAvailable gives no answer is
// skipped by both loops and keeps its state.
void MuEditorWindow::SetFormExtra() {
  DispGuard guard(DispFlag());
  const int slot = Env().app.CurSlot;
  for (int tab = 0; tab < kTabCount; ++tab)
    if (TabAvailable(tab, slot).value_or(false)) Tabs()->setTabEnabled(tab, true);
  if (!Tabs()->isTabEnabled(Tabs()->currentIndex()) || !TabAvailable(Tabs()->currentIndex(), slot).value_or(true))
    Tabs()->setCurrentIndex(HomeTab(slot));
  for (int tab = 0; tab < kTabCount; ++tab)
    if (!TabAvailable(tab, slot).value_or(true)) Tabs()->setTabEnabled(tab, false);
}

// The main control unit has no channel sheets to copy.
bool MuEditorWindow::ChCopyOffered(int /*tab*/) { return Env().app.CurSlot != 0; }

// The jump to the home tab runs under the guard; the Redisplay afterwards draws the new slot, and
// it also runs when the slot is unchanged.
void MuEditorWindow::SlotChange(std::int16_t& oldSlot) {
  if (oldSlot != Env().app.CurSlot) {
    DispGuard guard(DispFlag());
    Tabs()->setCurrentIndex(HomeTab(Env().app.CurSlot));
  }
  Redisplay();
}

// Slot-table edits stay in a working copy until applied, so a slot change is refused with 20015
// while some are pending and that tab is in front.
std::int32_t MuEditorWindow::QuerySlotChange(std::int16_t& slot) {
  if (Tabs()->currentIndex() == kTabSlot && slotTable_.Pending()) {
    ShowErrMsg(20015);
    return 20015;
  }
  return SetupEditorWindow::QuerySlotChange(slot);
}

std::int32_t MuEditorWindow::CheckOwnSheets(std::int16_t slot) {
  // Unapplied slot-table edits keep the window open.
  if (Tabs()->currentIndex() == kTabSlot && slotTable_.Pending()) return 20015;
  const SetupState& st = Env().setup;
  const auto& rec = st.stdRecords[static_cast<std::size_t>(slot)];
  std::vector<ConstImage> images;
  for (int ch = 0; ch < kSetupChannelCount; ++ch) images.push_back(rec.ChImage(ch));
  // The first nonzero code wins, in the order communication (1), communication (2) and, for slot 0
  // only, main control unit and committed slot table.
  std::int32_t code = CheckSetupCom1(images, slot);
  if (code == 0) code = CheckSetupCom2(images, slot);
  if (code != 0 || slot != 0) return code;
  code = CheckSetupMcu(images[0], st.SlotLoaded[0] != 0);
  return code != 0 ? code : SlotTableSheet::CheckCommitted(st);
}

std::int32_t MuEditorWindow::CheckOwnTab(int tab, std::int16_t slot) {
  const SetupState& st = Env().setup;
  const auto& rec = st.stdRecords[static_cast<std::size_t>(slot)];
  std::vector<ConstImage> images;
  for (int ch = 0; ch < kSetupChannelCount; ++ch) images.push_back(rec.ChImage(ch));
  switch (tab) {
    case kTabCom1: return CheckSetupCom1(images, slot);
    case kTabCom2: return CheckSetupCom2(images, slot);
    // Reads slot 0's record whatever `slot` is, as McuImage does.
    case kTabMcu: return CheckSetupMcu(st.stdRecords[0].ChImage(0), st.SlotLoaded[0] != 0);
    case kTabSlot: return slotTable_.Pending() ? 20015 : SlotTableSheet::CheckCommitted(st);
    default: return 0;
  }
}

void MuEditorWindow::DispTab(int tab) {
  // ComSheetOfTab gives 0 for a tab without a communication sheet, which skips the call.
  if (const int sheet = ComSheetOfTab(tab)) DispComSheet(sheet);
  if (tab == kTabMcu) DispMcuSheet();
  if (tab == kTabSlot) DispSlotSheet();
}

QWidget* MuEditorWindow::FocusTarget(int tab) {
  if (tab == kTabMcu) return mcuStatus_;
  if (tab == kTabSlot) return slotSelector_;
  return SetupEditorWindow::FocusTarget(tab);
}

// ---- printing -------------------------------------------------------------------

void MuEditorWindow::PrintHead(PrintSink& out, int tab) {
  const auto head = SheetHead(ui::ToCp932(windowTitle()), ui::ToCp932(Tabs()->tabText(tab)),
                              GetSlotName(Env().app.CurSlot),
                              Widgets().Text("lblYomimoto").value_or("") + Widgets().Text("lblRead").value_or(""));
  for (const auto& l : head) PrintText(out, l);
}

// Sends the steps of the plan to one sink in plan order. The communication and main control unit
// sheets print what their controls show, not the record, so the display must be up to date. The
// progress total is computed apart from the plan, so a change to the plan's Progress steps has to
// be matched there.
void MuEditorWindow::PrintProc() {
  PrintSink& out = Printer();
  const int slot = Env().app.CurSlot;
  const AppState& app = Env().app;
  DefaultsHooks& hooks = Env().hooks;
  const SheetWindow w{Widgets(), ui::ToCp932(windowTitle()), GetLayout().tabs};
  hooks.ProgressStart(static_cast<std::int16_t>(PrintProgressTotal(slot)), 0, Cp("印刷中です"));
  for (PrintStep step : PrintPlan(slot, app.CmdLineMode != 0, Tabs()->isTabEnabled(kTabSnmp))) {
    switch (step) {
      case PrintStep::UserInfo: PrintUserInfo(out, ProgramUserInfo()); break;
      case PrintStep::Net: PrintGatewayTabMu(out, w); break;
      case PrintStep::Net2: PrintTcpParamTab(out, w); break;
      case PrintStep::Com1: PrintComSheet(out, 1); break;
      case PrintStep::Com2: PrintComSheet(out, 2); break;
      case PrintStep::Com3: PrintComSheet(out, 3); break;
      case PrintStep::Mcu: {
        PrintHead(out, kTabMcu);
        McuPrinted shown;
        shown.status = ui::ToCp932(mcuStatus_->currentText());
        for (int k = 0; k < kMcuTexts; ++k) shown.texts[k] = ui::ToCp932(mcuTexts_[k]->text());
        shown.fallbackReset = ui::ToCp932(mcuReset_->currentText());
        for (int k = 0; k < 3; ++k) shown.garp[k] = ui::ToCp932(garp_[k]->currentText());
        shown.garpTimer = ui::ToCp932(garpTimer_->text());
        PrintMcuFrames(out, shown);
        break;
      }
      case PrintStep::Slot:
        PrintHead(out, kTabSlot);
        for (const auto& l : slotTable_.PrintLines()) PrintText(out, l);
        break;
      case PrintStep::Snmp: PrintSnmpTab(out, w); break;
      case PrintStep::Sntp: PrintSntpTab(out, w); break;
      case PrintStep::PageStart: PrintPageStart(out); break;
      case PrintStep::Blank2:
        PrintText(out, "");
        PrintText(out, "");
        break;
      case PrintStep::Progress: hooks.ProgressStep(); break;
    }
  }
  PrintEndDoc(out);
  hooks.ProgressEnd();
}

// ---- registration -----------------------------------------------------------------

void RegisterMuEditorWindow() {
  MainWindowBase::RegisterChildWindow(static_cast<int>(ChildKind::SetupInfoMu), [](MainWindowBase& main) -> QWidget* {
    auto hooks = main.MakeDefaultsHooks();
    // `env` refers to the hooks object, so it is made while `hooks` still points to it; the window
    // then takes over ownership and the reference stays valid.
    FrameEnv env = ProgramFrameEnv(main, *hooks);
    return new MuEditorWindow(env, std::move(hooks));
  });
}

}  // namespace kiptel::setup
