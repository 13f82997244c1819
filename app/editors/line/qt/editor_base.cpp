/*
 * Forms the common base of the line-protocol setup windows, in two layers. LineEditorWindow maps
 * tabs to sheets, adds pages and runs a print plan; ComSheetsEditorWindow makes one page per sheet
 * of a table and connects its callbacks to storing and redisplay. An edit goes from the page to
 * OnChoice or OnText, into the channel image, and back to the grid through ComGrid. These paths
 * share DispFlag: a DispGuard holds it during filling, and the handlers return while it is not 0,
 * so that filling a box is not taken for an edit.
 */
#include "app/editors/line/qt/editor_base.h"

#include <QComboBox>
#include <QTabWidget>

#include "app/editors/line/qt/lapb_linepage.h"
#include "app/services/appstate.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/slotstate_ui.h"
#include "app/sheets/qt/setupfile_ops.h"

namespace kiptel::setup {

namespace {

// The tab range includes its last tab, hence the -1: three sheets starting at tab 3 end at tab 5.
EditorFrame::Layout LineLayout(EditorFrame::Layout l, int sheets) {
  l.noticeFirstTab = LineEditorWindow::kFirstComTab;
  l.noticeLastTab = LineEditorWindow::kFirstComTab + sheets - 1;
  return l;
}

// The environment with the window's own hooks in place of the caller's.
FrameEnv WithHooks(const FrameEnv& env, DefaultsHooks& hooks) {
  // The hooks are given to the constructor, so a plain copy of `env` would still refer to the
  // caller's. The other fields are copied by hand: one added to FrameEnv needs a line here too, or
  // the window does not receive the caller's value.
  FrameEnv e(env.app, env.setup, env.dialogs, hooks);
  e.device = env.device;
  e.mainWindow = env.mainWindow;
  e.files = env.files;
  e.setMainMenuState = env.setMainMenuState;
  e.mainSetMenuBar = env.mainSetMenuBar;
  e.updateChAddrFlags = env.updateChAddrFlags;
  e.ztcp = env.ztcp;
  e.ztls = env.ztls;
  return e;
}

// The result must not be null, because the LineEditorWindow constructor dereferences it at once.
std::unique_ptr<DefaultsHooks> OrBase(std::unique_ptr<DefaultsHooks> h) {
  return h ? std::move(h) : std::make_unique<DefaultsHooks>();
}

}  // namespace

QString LineEditorWindow::Utf8(std::string_view text) {
  // A string_view need not end in a zero byte, so the length is passed along.
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The holder base takes the hooks first, since WithHooks needs *ownedHooks while SetupEditorWindow
// is being built. It has to be declared ahead of that base: bases are built in declared order and
// destroyed in reverse, so the hooks also outlive the window part.
LineEditorWindow::LineEditorWindow(Layout layout, int sheets, const QString& objectName, std::string_view captionUtf8,
                                   const FrameEnv& env, std::unique_ptr<DefaultsHooks> hooks, bool fullWidthParens,
                                   QWidget* parent)
    : detail::EditorHooksHolder(OrBase(std::move(hooks))),
      SetupEditorWindow(LineLayout(std::move(layout), sheets), objectName, Utf8(captionUtf8),
                        WithHooks(env, *ownedHooks), fullWidthParens, parent),
      sheets_(sheets) {}

LineEditorWindow::~LineEditorWindow() = default;

bool LineEditorWindow::Loaded() { return Binder().Loaded(); }

// The spans view the record's own bytes and copy nothing, so they must not be kept longer than the
// record.
std::vector<line::ConstImage> LineEditorWindow::Images(int slot) {
  std::vector<line::ConstImage> images;
  const auto& rec = std::as_const(Env().setup).Record(slot);
  for (int ch = 0; ch < kSetupChannelCount; ++ch) images.push_back(rec.ChImage(ch));
  return images;
}

void LineEditorWindow::AddComSheet(LineComPage* page, const QString& caption, bool focusRule) {
  const int tab = AddPage(page, caption);
  // Sheet numbers count from 1 and follow from the tab: with a first tab of 3, tab 4 is sheet 2.
  // Pages must therefore be added in sheet order.
  const int sheet = tab - kFirstComTab + 1;
  AddChannelTab(tab, page->Selector(), {page->Inputs()});
  AddEditFrame(page->Frame());
  AddModel3Grid(page->Grid(), 1, 1, focusRule);
  page->onChannel = [this, sheet](int ch) {
    // A channel change raised while the window is being filled is ignored, as the filling code
    // sets the frame itself.
    if (DispFlag() == 0) RefreshChannel(sheet, ch);
  };
}

// A control that is not found adds nothing to the line, so printing goes on without it.
std::string LineEditorWindow::SourceLine() {
  return Widgets().Text("lblYomimoto").value_or(std::string()) +
         Widgets().Text(GetLayout().readSourceLabel).value_or(std::string());
}

// Returns 0 for a tab without a communication sheet, which makes DispTab leave that tab alone.
int LineEditorWindow::SheetOfTab(int tab) const {
  return tab >= kFirstComTab && tab < kFirstComTab + sheets_ ? tab - kFirstComTab + 1 : 0;
}

void LineEditorWindow::DispTab(int tab) {
  const int sheet = SheetOfTab(tab);
  if (sheet == 0) return;
  DispComSheet(sheet);
  if (const int ch = Page(sheet).SelectedChannel(); ch >= 0) RefreshChannel(sheet, ch);
}

void LineEditorWindow::DispSheets() {
  for (int s = 1; s <= sheets_; ++s) DispComSheet(s);
}

// `steps` is the total given to the progress job. It has to be counted without the PageStart
// entries of the plan, as these do not advance the job.
void LineEditorWindow::PrintByPlan(const std::vector<line::PrintStep>& plan, int steps) {
  using Step = line::PrintStep;
  PrintSink& out = Printer();
  const SheetWindow w{Widgets(), ui::ToCp932(windowTitle()), GetLayout().tabs};
  EditorPrintJob job(Env().hooks, steps);
  for (Step step : plan) {
    switch (step) {
      case Step::UserInfo:
        PrintUserInfo(out, ProgramUserInfo());
        break;
      // The shared network (1) sheet carries the unsuffixed control names.
      case Step::Net:
        PrintGatewayTab(out, w);
        break;
      case Step::PageStart:
        PrintPageStart(out);
        // Skips the separator lines and the progress step below, which belong to printed sheets.
        continue;
      case Step::Net2:
        PrintTcpParamTab(out, w);
        break;
      case Step::Snmp:
        PrintSnmpTab(out, w);
        break;
      case Step::Sntp:
        PrintSntpTab(out, w);
        break;
      case Step::Com1:
        PrintComSheet(1);
        break;
      case Step::Com2:
        PrintComSheet(2);
        break;
      case Step::Com3:
        PrintComSheet(3);
        break;
    }
    PrintLines(out, "", 2);
    job.Step();
  }
  PrintNewPage(out);
}

namespace {

// Holds the settings common to the table-driven windows; LineLayout adds the notice tab range
// later.
EditorFrame::Layout TableLayout(ChildKind kind, const std::string& tabs) {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(kind);
  l.tabs = tabs;
  l.code3ReadOnly = true;
  l.ownChecksInSetupData = false;
  l.chCopyOffForInsDirect = true;
  return l;
}

}  // namespace

// The base class gets its count and caption from `sheets`, because table_ is not yet built at that
// point. The pages are made in the body for the same reason: they read table_.
ComSheetsEditorWindow::ComSheetsEditorWindow(const line::ComSheets& sheets, ChildKind kind, const std::string& tabs,
                                             const QString& objectName, const FrameEnv& env,
                                             std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : LineEditorWindow(TableLayout(kind, tabs), sheets.Count(), objectName, sheets.caption, env,
                       std::move(hooks), true, parent),
      table_(sheets) {
  // The callbacks capture `s`, while AddComSheet works out its own number from the tab. Both agree
  // only if the sheets are added in rising order from 1.
  for (int s = 1; s <= table_.Count(); ++s) {
    const QString n = QString::number(s);
    // (an item's box of the SDLC and "B改半二重" sheets selects its whole
    // text as it gets the focus, a click included)
    auto* page = new LineComPage(table_.ComItems(s), table_.ComLabels(s),
                                 {"grdCom" + n, "fraCom" + n + "Data", "cboCom" + n + "Ch", ui::OnFocus::SelectAll,
                                  table_.Sheet(s).frameColumns},
                                 Tabs());
    pages_.push_back(page);
    AddComSheet(page, Utf8(table_.Sheet(s).tabCaption));
    page->onChoice = [this, s](int row, int pos) { OnChoice(s, row, pos); };
    page->onText = [this, s](int row, const std::string& t) { OnText(s, row, t); };
    // Leaving a box puts the stored value back into it: 300 typed where `hi` is 255 shows as 255
    // afterwards.
    page->onLeave = [this, s, page](int) {
      if (Loaded() && page->SelectedChannel() >= 0) RefreshChannel(s, page->SelectedChannel());
    };
  }
}

ComSheetsEditorWindow::~ComSheetsEditorWindow() = default;

line::Grid ComSheetsEditorWindow::ComGrid(int sheet) {
  const int slot = Env().app.CurSlot;
  return table_.ComGrid(sheet, Images(slot), slot, Env().app.ModelKind);
}

// The order matters: values first, then the table's enabling rules, then AfterFill, which may read
// the filled boxes and override a rule. A negative channel stops before an image is read.
void ComSheetsEditorWindow::FillFrame(int sheet, int ch) {
  LineComPage& page = Page(sheet);
  page.FillInputs(ch);
  if (ch < 0) return;
  const auto img = std::as_const(Env().setup).Record(Env().app.CurSlot).ChImage(ch);
  for (const line::InputRule& rule : table_.Sheet(sheet).inputRules) page.SetInputEnabled(rule.row, rule.enabled(img));
  AfterFill(sheet, ch);
}

// Only this channel's column is replaced in the grid. The guard covers both steps, so filling the
// boxes does not come back through OnChoice or OnText.
void ComSheetsEditorWindow::RefreshChannel(int sheet, int ch) {
  DispGuard guard(DispFlag());
  if (Loaded() && ch >= 0) Page(sheet).SetColumn(ch, ComGrid(sheet));
  FillFrame(sheet, Loaded() ? ch : -1);
}

void ComSheetsEditorWindow::DispComSheet(int sheet) {
  DispGuard guard(DispFlag());
  const int slot = Env().app.CurSlot;
  LineComPage& page = Page(sheet);
  // For a slot that is not loaded an empty image list is passed, and the frame is filled for
  // channel -1, so no record is read.
  page.SetGrid(
      table_.ComGrid(sheet, Loaded() ? Images(slot) : std::vector<line::ConstImage>{}, slot, Env().app.ModelKind));
  FillFrame(sheet, Loaded() ? page.SelectedChannel() : -1);
}

// A table without a storeChoice function answers false, which ends OnChoice before it refreshes
// and marks.
bool ComSheetsEditorWindow::StoreChoice(int sheet, int row, int ch, int position) {
  return table_.storeChoice != nullptr && table_.storeChoice(sheet, row, Binder().Record().ChImage(ch), position);
}

void ComSheetsEditorWindow::OnChoice(int sheet, int row, int position) {
  const int ch = Page(sheet).SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  if (!StoreChoice(sheet, row, ch, position)) return;
  RefreshChannel(sheet, ch);
  MarkIfChanged();
}

void ComSheetsEditorWindow::OnText(int sheet, int row, const std::string& text) {
  const int ch = Page(sheet).SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  // Rows count from 1 because grid row 0 holds the headings, while the item table counts from 0.
  const auto& item = table_.ComItems(sheet)[static_cast<std::size_t>(row - 1)];
  line::StoreTyped(item, Binder().Record().ChImage(ch), text);
  // The column follows at once; the box keeps the typed text until it is
  // left. The frame marks the slot when a byte changed (NoteEdit).
  DispGuard guard(DispFlag());
  Page(sheet).SetColumn(ch, ComGrid(sheet));
}

std::int32_t ComSheetsEditorWindow::CheckOwnTab(int tab, std::int16_t slot) {
  const int sheet = tab - kTabCom1 + 1;
  // The slot is tested before it indexes SlotLoaded. A tab of another kind answers 0, the same as
  // a check without a fault.
  if (sheet < 1 || sheet > table_.Count() || slot < 0 || slot >= kSetupSlotCount) return 0;
  const bool loaded = Env().setup.SlotLoaded[static_cast<std::size_t>(slot)] != 0;
  return table_.CheckCom(sheet, Images(slot), loaded, slot, Env().app.ModelKind);
}

void ComSheetsEditorWindow::PrintComSheet(int sheet) {
  const int slot = Env().app.CurSlot;
  const std::string source = SourceLine();
  // The grid is built anew from the images, so the print shows the values as stored even if a box
  // still holds the text as typed.
  const auto grid = ComGrid(sheet);
  for (const auto& l : table_.PrintComSection(sheet, grid, GetSlotName(slot), source)) PrintText(Printer(), l);
}

void ComSheetsEditorWindow::PrintProc() {
  // A nonzero CmdLineMode is what the plan treats as parameter mode.
  PrintByPlan(table_.PrintPlan(Env().app.CmdLineMode != 0, Env().app.SntpSnmpMode), table_.PrintProgressSteps());
}

void RegisterLineEditor(ChildKind kind, LineEditorWindow* (*make)(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks)) {
  MainWindowBase::RegisterChildWindow(static_cast<int>(kind), [make](MainWindowBase& main) -> QWidget* {
    // The environment is made from *hooks, so the pointer may be moved only afterwards. The move
    // hands over ownership but leaves the object where it is, so a reference to it in `env` stays
    // valid as long as the new owner keeps it.
    auto hooks = main.MakeDefaultsHooks();
    FrameEnv env = ProgramFrameEnv(main, *hooks);
    return make(env, std::move(hooks));
  });
}

}  // namespace kiptel::setup
