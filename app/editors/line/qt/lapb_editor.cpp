/*
 * Carries data between the LAPB record of the current slot and its two communication pages. For
 * display, a grid is built from the channel images and written to the page, and the inputs are
 * then loaded from that grid. An edit runs the other way: a page callback stores it into the
 * channel image, the grid is brought up to date and MarkIfChanged follows. The edit handlers do
 * nothing while the display flag is up, no slot is loaded or no channel is selected.
 */
#include "app/editors/line/qt/lapb_editor.h"

#include "app/services/appstate.h"
#include "app/services/device_api.h"
#include "app/services/errmsg.h"
#include "app/services/print.h"
#include "app/sheets/sheetprint.h"
#include "app/services/slotstate_ui.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/sheets/userinfo.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/editors/line/qt/lapb_linepage.h"

#include <QComboBox>
#include <QTabWidget>

namespace kiptel::setup {

using ui::FromCp932;
using ui::FromUnit;
using ui::ToCp932;

// The base counts tabs from kFirstComTab while CheckOwnTab and the captions go by this class's own
// constants, so a shift of either must stop the build.
static_assert(LapbEditorWindow::kTabCom1 == LineEditorWindow::kFirstComTab);
// The 2 is the number of communication sheets, the same 2 the constructor hands to the base; a
// further sheet changes both.
static_assert(LapbEditorWindow::kTabSnmp == LineEditorWindow::kFirstComTab + 2);

namespace {

EditorFrame::Layout LapbLayout() {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(ChildKind::SetupInfoLapb);
  l.tabs = "stabSetupLapb";
  l.readSourceLabel = "lblYomikomi";
  l.readSourceCaption = Cp(lapb::kReadSourceLabel);
  l.firstShowLastTabOnSlot0 = true;
  l.slotChangeLastTabOnSlot0 = false;
  return l;
}

}  // namespace

// The base must be built first, since the pages take Tabs() as their parent. Both pages must exist
// before AddComSheet, because Page() dereferences them.
LapbEditorWindow::LapbEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : LineEditorWindow(LapbLayout(), 2, "frmSetupInfoLapb", lapb::kCaption, env, std::move(hooks), false, parent) {
  // (the boxes of the LAPB sheets select nothing of their own as they get
  // the focus)
  com1_ = new LineComPage(lapb::Com1Items(), lapb::Com1Labels(),
                          {"grdComDataLapb", "fraComDatalapb", "cboLapbCh", ui::OnFocus::KeepCaret}, Tabs());
  com2_ = new LineComPage(lapb::Com2Items(), lapb::Com2Labels(),
                          {"grdComDataLapb2", "fraComDataLapb2", "cboLapbCh2", ui::OnFocus::KeepCaret}, Tabs());
  // The order of these calls sets the tab numbers: the two sheets take 3 and 4, and the network
  // sheets follow on 5 and 6.
  AddComSheet(com1_, Utf8(lapb::kTabCaptions[kTabCom1]), true);
  AddComSheet(com2_, Utf8(lapb::kTabCaptions[kTabCom2]), true);
  AddNetworkSheets();
  // Read mode also locks the overview sheet.
  AddEditFrame(Tabs()->widget(0));
  // Only the first page gets an onChoice; a list added to the second sheet's items would show but
  // store nothing until one is set there too.
  com1_->onChoice = [this](int row, int pos) { OnChoice(row, pos); };
  com1_->onText = [this](int row, const std::string& t) { OnText(1, row, t); };
  com2_->onText = [this](int row, const std::string& t) { OnText(2, row, t); };
  // While typing, the cell holds the text as typed. Leaving the box rebuilds the column from the
  // record, so cell and box then show what was really stored.
  com1_->onLeave = [this](int) {
    if (Loaded()) RefreshChannel(1, com1_->SelectedChannel());
  };
  com2_->onLeave = [this](int) {
    if (Loaded()) RefreshChannel(2, com2_->SelectedChannel());
  };
}

LapbEditorWindow::~LapbEditorWindow() = default;

// Takes the channel unchecked; the handlers test for -1 (no channel selected) before they call it.
line::Image LapbEditorWindow::Image(int ch) { return Binder().Record().ChImage(ch); }

// The column is written before FillInputs, which reads the grid cells and would otherwise load old
// values. Without a loaded slot the grid stays as it is and the inputs are emptied.
void LapbEditorWindow::RefreshChannel(int sheet, int ch) {
  LineComPage& page = sheet == 1 ? *com1_ : *com2_;
  DispGuard guard(DispFlag());
  if (Loaded() && ch >= 0) {
    const int slot = Env().app.CurSlot;
    const auto images = Images(slot);
    page.SetColumn(ch, sheet == 1 ? lapb::Com1Grid(images, slot, Env().app.ModelKind)
                                  : lapb::Com2Grid(images, slot, Env().app.ModelKind));
  }
  page.FillInputs(Loaded() ? ch : -1, sheet == 2);
}

// Rows count from 1 because grid row 0 is the heading, so row 1 is items[0].
void LapbEditorWindow::OnChoice(int row, int position) {
  const int ch = com1_->SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  const auto& item = lapb::Com1Items()[static_cast<std::size_t>(row - 1)];
  // A choice that stores nothing leaves the grid, the inputs and the changed mark alone.
  if (!line::StoreChoice(item, Image(ch), position)) return;
  RefreshChannel(1, ch);
  MarkIfChanged();
}

// Writes just the one cell instead of calling RefreshChannel, which would set the text of the box
// again under the user's typing and move the caret.
void LapbEditorWindow::OnText(int sheet, int row, const std::string& text) {
  LineComPage& page = sheet == 1 ? *com1_ : *com2_;
  const int ch = page.SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  const auto items = sheet == 1 ? lapb::Com1Items() : lapb::Com2Items();
  const auto& item = items[static_cast<std::size_t>(row - 1)];
  QString shown = FromUnit(text);
  // Trims the displayed cell alone; StoreTyped below still gets the text with its blanks.
  if (sheet == 2) shown = shown.trimmed();
  page.SetCell(row, ch, shown);
  line::StoreTyped(item, Image(ch), text);
  // Works on the image StoreTyped has just written, so it must come after it and before the change
  // test.
  if (sheet == 2) lapb::UpdateDerivedTime(Image(ch));
  MarkIfChanged();
}

// An unloaded slot gets the grid of an empty image list and no selected channel; a loaded one
// keeps the channel the user had chosen.
void LapbEditorWindow::DispCom1Sheet() {
  DispGuard guard(DispFlag());
  const int slot = Env().app.CurSlot;
  const auto images = Images(slot);
  com1_->SetGrid(Loaded() ? lapb::Com1Grid(images, slot, Env().app.ModelKind)
                          : lapb::Com1Grid({}, slot, Env().app.ModelKind));
  com1_->FillInputs(Loaded() ? com1_->SelectedChannel() : -1);
}

void LapbEditorWindow::DispCom2Sheet() {
  DispGuard guard(DispFlag());
  const int slot = Env().app.CurSlot;
  const auto images = Images(slot);
  com2_->SetGrid(Loaded() ? lapb::Com2Grid(images, slot, Env().app.ModelKind)
                          : lapb::Com2Grid({}, slot, Env().app.ModelKind));
  com2_->FillInputs(Loaded() ? com2_->SelectedChannel() : -1, true);
}

// A slot out of range counts as no error (0). The first non-zero result is returned, so the second
// sheet is checked only once the first has passed.
std::int32_t LapbEditorWindow::CheckOwnSheets(std::int16_t slot) {
  if (slot < 0 || slot >= kSetupSlotCount) return 0;
  const bool loaded = Env().setup.SlotLoaded[static_cast<std::size_t>(slot)] != 0;
  const auto images = Images(slot);
  if (const std::int32_t r = lapb::CheckCom1(images, loaded, Env().app.ModelKind)) return r;
  return lapb::CheckCom2();
}

// Leaving tab 3 checks both sheets through CheckOwnSheets, leaving tab 4 only the second; other
// tabs have no check here and give 0.
std::int32_t LapbEditorWindow::CheckOwnTab(int tab, std::int16_t slot) {
  if (tab == kTabCom1) return CheckOwnSheets(slot);
  if (tab == kTabCom2) return lapb::CheckCom2();
  return 0;
}

void LapbEditorWindow::DispComSheet(int sheet) {
  if (sheet == 1) DispCom1Sheet();
  else DispCom2Sheet();
}

// Builds the grid afresh from the record instead of reading the table on the page, so the printout
// does not depend on the sheet having been displayed.
void LapbEditorWindow::PrintComSheet(int sheet) {
  const int tab = sheet == 1 ? kTabCom1 : kTabCom2;
  const int slot = Env().app.CurSlot;
  const auto images = Images(slot);
  const auto grid = tab == kTabCom1 ? lapb::Com1Grid(images, slot, Env().app.ModelKind)
                                    : lapb::Com2Grid(images, slot, Env().app.ModelKind);
  const std::string source = SourceLine();
  for (const auto& l : lapb::PrintComSection(tab, grid, GetSlotName(slot), source)) PrintText(Printer(), l);
}

void LapbEditorWindow::PrintProc() {
  PrintByPlan(lapb::PrintPlan(Env().app.CmdLineMode != 0, Env().app.SntpSnmpMode), lapb::kPrintProgressSteps);
}

void RegisterLapbEditorWindow() { RegisterLineEditor<LapbEditorWindow>(ChildKind::SetupInfoLapb); }

}  // namespace kiptel::setup
