/*
 * Runs the setup window of one kind of slot: it arranges the communication, network and journal
 * pages as tabs and takes the slot through display, checking, CSV files and printing. The
 * communication pages reach the slot's record through the shared ctx_; this window decides which
 * tabs are open and when they are redrawn. A check gives only a code, from which CheckMessage and
 * OwnFault search the record again for the text and its box. A CSV import works on a copy that
 * replaces the record as a whole. Printing reads the grids, so the pages must be up to date.
 */
#include "app/editors/zgtcp/qt/editor.h"

#include "app/editors/zgtcp/com1.h"
#include "app/editors/zgtcp/com2.h"
#include "app/editors/zgtcp/csv.h"
#include "app/editors/zgtcp/frame.h"
#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/pathtext.h"
#include "app/services/print.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/filedlg.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/slowwork.h"
#include "app/services/slotstate_ui.h"
#include "app/services/textutil.h"
#include "app/shell/windowopen.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/sheets/qt/snmp_sheet.h"
#include "app/sheets/sheetprint.h"
#include "app/sheets/userinfo.h"
#include "app/zgpkg/text.h"
#include "platform/atomicfile.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>

namespace kiptel::setup {

using namespace zgtcp;
using ui::U;

namespace {

EditorFrame::Layout ZtcpLayout() {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(ChildKind::SetupInfoZtcp);
  l.tabs = "stabSetup";
  l.readSourceCaption = kReadSourceCaptionSpaced;
  l.noticeFirstTab = kTabCom1;
  l.noticeLastTab = kTabCom3;
  return l;
}

// The box of each field of the tables' package lines (the entry number is
// field 1).
constexpr FieldControl kFieldBoxes[] = {
    {"in_auth", 1, "txtCom3Data_0"},     {"in_auth", 2, "txtCom3Data_1"},     {"in_auth", 3, "txtCom3Data_2"},
    {"out_remote", 1, "txtCom4Data_0"},  {"out_remote", 2, "txtCom4Data_1"},  {"out_remote", 3, "txtKobetuCh1_4"},
    {"out_remote", 4, "txtCom4Data_2"},  {"out_remote", 5, "cboCom4Data_0"},  {"out_remote", 6, "txtCom4Data_3"},
    {"out_remote", 7, "cboCom4Data_1"},  {"out_remote", 11, "txtCom4Data_4"}, {"out_remote", 12, "txtCom4Data_5"},
    {"out_remote", 13, "txtCom4Data_6"},
};

// The cells of a grid as the printout reads them (CP932).
Grid GridOf(const QTableWidget* g) {
  // A cell without an item counts as an empty text, so every row has columnCount() cells and the
  // columns stay in line.
  Grid grid;
  for (int r = 0; r < g->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < g->columnCount(); ++c) {
      const QTableWidgetItem* it = g->item(r, c);
      row.push_back(it ? ui::ToCp932(it->text()) : std::string());
    }
    grid.push_back(std::move(row));
  }
  return grid;
}

void PrintLinesOf(PrintSink& out, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) PrintText(out, l);
}

// A grid sheet's printout: each column as wide as its widest cell and the gap.
void PrintGridListing(PrintSink& out, const QTableWidget* g) {
  PrintLinesOf(out, GridListingLines(GridOf(g), {}, GridColumnWidth::WidestCell));
}

}  // namespace

// The hooks go to a base class of their own, named ahead of the window's base, because env already
// refers to them: they have to be alive for as long as the window's base may use them.
ZtcpEditorWindow::ZtcpEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : detail::EditorHooksHolder(std::move(hooks)),
      SetupEditorWindow(ZtcpLayout(), "frmSetupInfoZtcp", U("ｾｯﾄｱｯﾌﾟ情報（全銀TCP）"), env, false, parent),
      ctx_(Binder(), Env().app, Env().dialogs) {
  Net1().UseZenginLayout("lblAitePortZtcp");
  Net2().UseGarpOnly();
  // Tabs are addressed by position later on, so the pages have to be added in the order of the
  // kTab constants. That is why AddNetworkSheets stands between tab 6 and the journal.
  com1_ = new ztcp::Com1Page(ctx_);
  AddPage(com1_, U(TabCaption(kTabCom1)));
  com2_ = new ztcp::Com2Page(ctx_);
  AddPage(com2_, U(TabCaption(kTabCom2)));
  com3_ = new ztcp::Com3Page(ctx_);
  com3_->onCsv = [this](int b) { OnCsv(b); };
  AddPage(com3_, U(TabCaption(kTabCom3)));
  com4_ = new ztcp::Com4Page(ctx_);
  com4_->onCsv = [this](int b) { OnCsv(b); };
  AddPage(com4_, U(TabCaption(kTabCom4)));
  AddNetworkSheets(true);
  journal_ = new ztcp::JournalPage(ctx_);
  AddPage(journal_, U(TabCaption(kTabJournal)));
  // The journal must come directly after SNMP and SNTP. Constants that say otherwise stop the
  // build here instead of sending calls to the wrong tab.
  static_assert(kTabSntp == kTabSnmp + 1 && kTabJournal == kTabSntp + 1);
  AddChannelTab(kTabCom2, com2_->ChannelBox(), {com2_->ChannelInputs()});
  AddChannelTab(kTabCom3, com3_->ChannelBox(), {com3_->ChannelInputs()});
  AddModel3Grid(com2_->Grid(), 1, 1, false);
  AddModel3Grid(com3_->OptionGrid(), 1, 1, false);
  // Read mode closes the network (1) and (2), communication and SNMP frames;
  // SNTP and the journal stay as they are.
  AddEditFrame(&Net1());
  AddEditFrame(&Net2());
  // Found by object name, so this has to come after the pages are added, and each name must match
  // the one its page has set.
  for (const char* frame : {"fraSetup_3", "fraComData", "fraSetup_5", "fraSetup_6"})
    AddEditFrame(findChild<QWidget*>(frame));
  AddEditFrame(Snmp());
  if (Env().mainWindow != nullptr) Env().mainWindow->SetMenu("menuMaintJournalOperation", MenuProp::Enabled, false);
  com4_->ClearInputs();
}

ZtcpEditorWindow::~ZtcpEditorWindow() = default;

// ---- frame --------------------------------------------------------------------

void ZtcpEditorWindow::ActivationTabRule() {
  const int slot = Env().app.CurSlot;
  // Guarded so that a change of tab made here is not handled like one made by the user.
  DispGuard guard(DispFlag());
  Tabs()->setCurrentIndex(ActivationTab(Tabs()->currentIndex(), slot, Env().app.CmdLineMode != 0, false, kTabCount));
}

bool ZtcpEditorWindow::Activated() {
  // The tab is chosen first, so that the base activates the window with the right one already in
  // front.
  ActivationTabRule();
  return SetupEditorWindow::Activated();
}

void ZtcpEditorWindow::showEvent(QShowEvent* e) {
  // A window shown outside the child area is activated here.
  if (qobject_cast<QMdiSubWindow*>(parentWidget()) == nullptr) ActivationTabRule();
  SetupEditorWindow::showEvent(e);
}

void ZtcpEditorWindow::DispSheets() {
  const int slot = Env().app.CurSlot;
  if (slot < 0 || slot >= kSetupSlotCount) return;
  {
    DispGuard guard(DispFlag());
    // Code 8 has no journal: its tab is neither shown nor reachable.
    const bool journal = JournalShown(Env().app.ini.SlotTable[static_cast<std::size_t>(slot)].itejun);
    Tabs()->setTabVisible(kTabJournal, journal);
    Tabs()->setTabEnabled(kTabJournal, journal);
    com1_->Disp();
    com2_->Disp();
    com3_->Disp();
    // Com3Page::Disp() leaves the entry boxes alone, so they are emptied here; otherwise an entry
    // of the former slot could be confirmed into the new one.
    com3_->ClearInputs();
    com4_->Disp();
    com4_->ClearInputs();
  }
  journal_->Disp();
}

void ZtcpEditorWindow::SetFormExtra() {
  DispGuard guard(DispFlag());
  const int slot = Env().app.CurSlot;
  // A tab for which TabAvailable gives no answer keeps the state it already has.
  for (int tab = 0; tab < kTabCount; ++tab)
    if (const auto on = TabAvailable(tab, slot)) Tabs()->setTabEnabled(tab, *on);
}

bool ZtcpEditorWindow::ChCopyOffered(int /*tab*/) { return Env().app.CurSlot != 0; }

void ZtcpEditorWindow::DataFileRead() {
  if (Env().files == nullptr || !Env().files->ReadSetupFile()) return;
  // The tables of every slot read are set.
  for (int s = 0; s < kSetupSlotCount; ++s) {
    // Slots that were not selected were not read either, so their flags stay as they are.
    if (Env().setup.SlotSelected[static_cast<std::size_t>(s)] == 0) continue;
    ZgPkg().ztcp[static_cast<std::size_t>(s)].InOptFlag = -1;
    ZgPkg().ztcp[static_cast<std::size_t>(s)].OutRemoteFlag = -1;
  }
  if (Env().updateChAddrFlags) Env().updateChAddrFlags(Env().app.CurSlot);
  Redisplay();
}

std::int32_t ZtcpEditorWindow::DataDefault() {
  {
    // The guard covers only the change of tab and ends before the base sets the defaults, so that
    // the base runs under the usual handling.
    DispGuard guard(DispFlag());
    Tabs()->setCurrentIndex(kTabOverview);
  }
  return SetupEditorWindow::DataDefault();
}

std::int32_t ZtcpEditorWindow::CheckOwnSheets(std::int16_t slot) {
  // Runs ahead of the text check because it also corrects values. A code other than 0 ends the
  // checking at once and is what the caller sees.
  if (const std::int32_t code = CheckOwnTab(kTabCom2, slot); code != 0) return code;
  // A text of the tables the setup file would take for a section of its own.
  return ZtcpSetupTextFault(ZgPkg().ztcp[static_cast<std::size_t>(slot)]) ? cfgfile::kCodeFreeTextSectionName : 0;
}

// The code does not say which text is at fault, so the record is searched for it again. If the
// search finds nothing, or the code is another one, the base words the message.
std::string ZtcpEditorWindow::CheckMessage(std::int32_t code, std::int16_t slot) {
  if (code == cfgfile::kCodeFreeTextSectionName && slot >= 0 && slot < kSetupSlotCount) {
    if (const auto fault = ZtcpSetupTextFault(ZgPkg().ztcp[static_cast<std::size_t>(slot)]))
      return cfgfile::PackageTextMessage(*fault);
  }
  return SetupEditorWindow::CheckMessage(code, slot);
}

// Uses the same search as CheckMessage, so the place and the message speak of the same text. For
// instance, field 4 of out_remote in entry 7 leads to tab 6, entry 7 and the box txtCom4Data_2.
std::optional<FaultPlace> ZtcpEditorWindow::OwnFault(std::int32_t code, std::int16_t slot) {
  if (code == cfgfile::kCodeFreeTextSectionName && slot >= 0 && slot < kSetupSlotCount) {
    if (const auto fault = ZtcpSetupTextFault(ZgPkg().ztcp[static_cast<std::size_t>(slot)])) {
      // The entry of its table, on the sheet of that table, and the box of
      // the field that holds the text.
      return PlaceOfField(fault->name == "out_remote" ? kTabCom4 : kTabCom3, kFieldBoxes, fault->name, fault->field,
                          fault->entry);
    }
  }
  return SetupEditorWindow::OwnFault(code, slot);
}

// Loads the entry into the input boxes, so that the box found by OwnFault holds the text in
// question; without this the boxes could still show another entry.
void ZtcpEditorWindow::ChooseFaultEntry(const FaultPlace& place) {
  if (place.tab == kTabCom3) com3_->ShowEntry(place.entry);
  if (place.tab == kTabCom4) com4_->ShowEntry(place.entry);
}

std::int32_t ZtcpEditorWindow::CheckOwnTab(int tab, std::int16_t slot) {
  if (tab != kTabCom2) return 0;
  // CheckSetupCom2 never fails; the speeds it puts right are a change of the slot.
  if (CheckSetupCom2(Env().setup.Record(slot))) Env().setup.SlotModified[static_cast<std::size_t>(slot)] = kFlagSet;
  return 0;
}

// Redraws one tab without ClearInputs(), unlike DispSheets, so an authentication entry being typed
// on tab 5 is not lost.
void ZtcpEditorWindow::DispTab(int tab) {
  switch (tab) {
    case kTabCom1: com1_->Disp(); break;
    case kTabCom2: com2_->Disp(); break;
    case kTabCom3: com3_->Disp(); break;
    case kTabCom4: com4_->Disp(); break;
    case kTabJournal: journal_->Disp(); break;
    default: break;
  }
}

QWidget* ZtcpEditorWindow::FocusTarget(int tab) {
  switch (tab) {
    case kTabNet2: return findChild<QWidget*>("cboGarp_0");
    case kTabCom1: return findChild<QWidget*>("txtDaiAdress_0");
    default: return SetupEditorWindow::FocusTarget(tab);
  }
}

// ---- CSV files ----------------------------------------------------------------

void ZtcpEditorWindow::ShowText(const std::string& utf8) {
  ctx_.Message(utf8, {}, MsgIcon::None);
}

// The pages' button numbers arrive here: 0 and 1 are Import and Export of tab 5, 2 and 3 are
// Export and Import of tab 6. Both paths use ctx_.Ext(), hence the need for a loaded slot.
void ZtcpEditorWindow::OnCsv(int button) {
  if (!Binder().Loaded()) return;
  switch (button) {
    case 0: ImportCsv(false); break;
    case 1: ExportCsv(false); break;
    case 2: ExportCsv(true); break;
    case 3: ImportCsv(true); break;
    default: break;
  }
}

void ZtcpEditorWindow::ExportCsv(bool remote) {
  // Taken from channel 0, where any value but 0 counts as two-way. ImportCsv makes the same test,
  // so that both directions treat the lines of the remote table alike.
  const bool twoWay = Env().setup.Record(Env().app.CurSlot).ChImage(0)[kOffDirection] != 0;
  // An entry the import would not read back as it stands (a comma in one of
  // its texts, from a device package or an older file) refuses the export
  // before a file is asked for.
  if (const int entry = remote ? UnreadableRemoteEntry(ctx_.Ext(), twoWay) : UnreadableAuthEntry(ctx_.Ext())) {
    ShowText(ShownText(ui::CsvEntryUnwritableText(entry)));
    return;
  }
  const QString name = ui::SelectCsvFile(1);
  if (name.isEmpty()) return;
  int count = 0;
  const std::string text = remote ? ExportRemoteCsv(ctx_.Ext(), count, twoWay) : ExportAuthCsv(ctx_.Ext(), count);
  // A table without a used entry writes no file (an existing file stays).
  if (count == 0) return;
  // Shown only when nothing can end the export early any more, so that each ShowBusy has its
  // HideBusy.
  Env().hooks.ShowBusy(Cp(CsvWritingText()));
  const std::filesystem::path path(name.toStdString());
  int err = 0;
  // User IDs and passwords: private, also over a file that others could read.
  const bool ok = WriteFileAtomic(path, text, 0600, &err, ReplacedMode::KeepPrivate);
  // Taken away before the message, which would otherwise open while the busy notice still stands.
  Env().hooks.HideBusy();
  ShowText(ok ? CsvExportedText(count) : ShownText(ui::CsvFileUnwrittenText(path, FailureOfWrite(err, path))));
}

void ZtcpEditorWindow::ImportCsv(bool remote) {
  const QString name = ui::SelectCsvFile(0);
  if (name.isEmpty()) return;
  Env().hooks.ShowBusy(Cp(CsvReadingText()));
  const std::filesystem::path path(name.toStdString());
  const bool twoWay = Env().setup.Record(Env().app.CurSlot).ChImage(0)[kOffDirection] != 0;
  // The file is read and its lines checked into a copy of the tables off
  // the window's thread; the slot takes the copy only when every line is good.
  FileFailure why;
  ui::CsvFileRead read = ui::CsvFileRead::Unreadable;
  CsvImportResult r;
  ZtcpExtRecord imported;
  // The work fills the variables above by reference and they are read straight afterwards, so this
  // call must not return before the work is done. Nothing in it may touch a widget, as it runs off
  // the window's thread.
  RunSlowWork([&] {
    std::string text;
    read = ui::ReadCsvFile(path, text, &why);
    if (read != ui::CsvFileRead::Read) return;
    // Starts from the present record, so that whatever the import leaves alone is still there when
    // the copy takes the record's place.
    imported = ctx_.Ext();
    r = remote ? ImportRemoteCsv(text, imported, twoWay) : ImportAuthCsv(text, imported);
  });
  if (read != ui::CsvFileRead::Read) {
    // A file that cannot be read at all is named with its cause.
    Env().hooks.HideBusy();
    ShowText(read == ui::CsvFileRead::Missing ? std::string(CsvNoFileText())
                                              : ShownText(ui::CsvFileUnreadableText(path, why)));
    return;
  }
  // The copy is dropped here: one bad line is enough to leave the slot untouched and unmarked.
  if (!r.ok) {
    Env().hooks.HideBusy();
    ShowText(CsvBadLineText(r.badLine));
    return;
  }
  // The slot changes only from this point on, so marking it and drawing the list again have to
  // follow.
  ctx_.Ext() = std::move(imported);
  Binder().MarkModified();
  if (remote) {
    com4_->RefreshGrid();
  } else {
    com3_->ListEntries();
    // The boxes may still show an entry that the import has just replaced.
    com3_->ClearInputs();
  }
  Env().hooks.HideBusy();
  if (r.lines > 0) ShowText(CsvImportedText(r.lines));
}

// ---- printing -----------------------------------------------------------------

void ZtcpEditorWindow::PrintHead(PrintSink& out, int tab) {
  const SheetWindow w{Widgets(), ui::ToCp932(windowTitle()), GetLayout().tabs};
  PrintTabHeading(out, w, tab);
}

void ZtcpEditorWindow::PrintNet2(PrintSink& out) {
  PrintHead(out, kTabNet2);
  std::array<std::string, 4> labels;
  // A control that is not found prints as an empty text, so the labels and values keep their four
  // places.
  for (int i = 0; i < 4; ++i) labels[static_cast<std::size_t>(i)] = Widgets().Text(ControlName("lblGARP", i)).value_or("");
  const std::array<std::string, 4> values = {
      Widgets().Text("cboGarp_0").value_or(""), Widgets().Text("cboGarp_1").value_or(""),
      Widgets().Text("cboNet2Data_3").value_or(""), Widgets().Text("txtNet2Data_3").value_or("")};
  PrintLinesOf(out, GarpPrintLines(Widgets().Text("fraGarp").value_or(""), labels, values));
}

void ZtcpEditorWindow::PrintProc() {
  PrintSink& out = Printer();
  const AppState& app = Env().app;
  DefaultsHooks& hooks = Env().hooks;
  const SheetWindow w{Widgets(), ui::ToCp932(windowTitle()), GetLayout().tabs};
  const int code = app.ini.SlotTable[static_cast<std::size_t>(app.CurSlot)].itejun;
  // Cleared for the whole printout and set again at the end. Nothing in between returns early, so
  // the two calls stay paired.
  hooks.SetWaitState(kFlagClear);
  hooks.ProgressStart(kPrintProgressTotal, 0, Cp("印刷中です"));
  out.SetCurrentX(kPrintLeftMargin);
  out.SetCurrentY(kPrintTop);
  // PrintPlan settles which sheets, page starts and breaks come, and in which order, from the
  // command line mode, the state of the SNMP tab and the slot's code; the loop only carries out
  // the steps.
  for (PrintStep step : PrintPlan(app.CmdLineMode != 0, Tabs()->isTabEnabled(kTabSnmp), code)) {
    switch (step) {
      case PrintStep::UserInfo: PrintUserInfo(out, ProgramUserInfo()); break;
      case PrintStep::Net: PrintGatewayTabTcp(out, w); break;
      case PrintStep::Net2: PrintNet2(out); break;
      case PrintStep::Com1:
        PrintHead(out, kTabCom1);
        PrintLinesOf(out, Com1PrintLines(com1_->Printed()));
        break;
      case PrintStep::Com2:
        PrintHead(out, kTabCom2);
        PrintText(out, ui::ToCp932(findChild<QLabel*>("SubType_l")->text() + com2_->BoardCaption()));
        PrintGridListing(out, com2_->Grid());
        break;
      case PrintStep::Com3:
        PrintHead(out, kTabCom3);
        PrintGridListing(out, com3_->OptionGrid());
        PrintText(out, "");
        PrintGridListing(out, com3_->AuthGrid());
        break;
      case PrintStep::Com4:
        PrintText(out, "");
        PrintText(out, "");
        PrintHead(out, kTabCom4);
        PrintLinesOf(out, RemotePrintLines(GridOf(com4_->Grid())));
        break;
      case PrintStep::Snmp: PrintSnmpTab(out, w); break;
      case PrintStep::Sntp: PrintSntpTab(out, w); break;
      case PrintStep::Journal:
        PrintHead(out, kTabJournal);
        // as_const makes the call go to the read-only Record(), so that printing has no way to
        // change the slot here.
        PrintLinesOf(out, JournalPrintLines(journal_->Printed(), std::as_const(Env().setup).Record(app.CurSlot).ChImage(0)));
        break;
      case PrintStep::PageStart: PrintPageStart(out); break;
      case PrintStep::Break:
        // Progress moves on at the breaks only, not with each sheet printed.
        PrintText(out, "");
        PrintText(out, "");
        hooks.ProgressStep();
        break;
    }
  }
  PrintEndDoc(out);
  hooks.ProgressEnd();
  hooks.SetWaitState(kFlagSet);
}

// ---- registration -----------------------------------------------------------------

void RegisterZtcpEditorWindow() {
  MainWindowBase::RegisterChildWindow(static_cast<int>(ChildKind::SetupInfoZtcp), [](MainWindowBase& main) -> QWidget* {
    auto hooks = main.MakeDefaultsHooks();
    // env is made from the hooks before they are moved. Moving the unique_ptr hands over the
    // ownership but leaves the object at its address, so what env refers to stays valid in the
    // window.
    FrameEnv env = ProgramFrameEnv(main, *hooks);
    return new ZtcpEditorWindow(env, std::move(hooks));
  });
}

}  // namespace kiptel::setup
