/*
 * Runs the LAPB setup editor: two communication sheets plus SNMP and SNTP sheets, set into the
 * shared editor frame. An edit travels from a page callback to OnChoice or OnText, which store it
 * in the selected channel's image of the current slot's record and mark the record modified.
 * Display goes the other way: grids are rebuilt from the images and handed to the pages. The
 * handlers share DispFlag, which separates filling the widgets from user edits, and curChannel_
 * and lastTab_, which carry the chosen channel between the two communication sheets.
 */
#include "app/setup/lapb_editor.h"

#include "app/common/appstate.h"
#include "app/common/device_api.h"
#include "app/common/errmsg.h"
#include "app/common/print.h"
#include "app/common/sheetprint.h"
#include "app/common/slotstate_ui.h"
#include "app/common/ui/coredialogs.h"
#include "app/common/userinfo.h"
#include "app/mainwindow.h"
#include "app/setup/setupfile_ops.h"
#include "app/setup/lapb_linepage.h"
#include "app/setup/snmp_sheet.h"
#include "app/setup/sntp_sheet.h"

#include <QComboBox>
#include <QTabWidget>

namespace kiptel::setup {

using ui::FromCp932;
using ui::ToCp932;

namespace {

EditorFrame::Layout LapbLayout() {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(ChildKind::SetupInfoLapb);
  l.tabs = "stabSetupLapb";
  l.snmpTab = LapbEditorWindow::kTabSnmp;
  l.sntpTab = LapbEditorWindow::kTabSntp;
  return l;
}

// The environment with the window's own hooks in place of the caller's.
FrameEnv WithHooks(const FrameEnv& env, DefaultsHooks& hooks) {
  // The hooks go in through the constructor and the remaining members are copied one by one, so a
  // member added to FrameEnv has to be added here too or the editor will not receive the caller's
  // value.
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

// A null argument becomes a plain DefaultsHooks, so the constructor can dereference ownedHooks
// without a test.
std::unique_ptr<DefaultsHooks> OrBase(std::unique_ptr<DefaultsHooks> h) {
  return h ? std::move(h) : std::make_unique<DefaultsHooks>();
}

// The length is passed along because a string_view need not end in a null byte.
QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

}  // namespace

// The hooks holder has to be constructed before the frame, because the frame's environment is
// built from *ownedHooks. C++ follows the order of the bases in the class declaration here, not
// the order of this list.
LapbEditorWindow::LapbEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : detail::LapbHooksHolder(OrBase(std::move(hooks))),
      SetupEditorWindow(LapbLayout(), "frmSetupInfoLapb", U(lapb::kCaption), WithHooks(env, *ownedHooks), false,
                        parent) {
  Widgets().SetText("lblYomimoto", line::Cp(lapb::kReadSourceLabel));
  com1_ = new LineComPage(lapb::Com1Items(), lapb::Com1Labels(),
                          {"grdComDataLapb", "fraComDatalapb", "cboLapbCh"}, Tabs());
  com2_ = new LineComPage(lapb::Com2Items(), lapb::Com2Labels(),
                          {"grdComDataLapb2", "fraComDataLapb2", "cboLapbCh2"}, Tabs());
  AddPage(com1_, U(lapb::kTabCaptions[kTabCom1]));
  AddPage(com2_, U(lapb::kTabCaptions[kTabCom2]));
  snmp_ = new SnmpSheet(Tabs());
  AddPage(snmp_, QString("SNMP"));
  sntp_ = new SntpSheet(false, Tabs());
  AddPage(sntp_, QString("SNTP"));
  if (Env().app.ModelKind == 3) {
    com1_->SetChannelCount(2);
    com2_->SetChannelCount(2);
  }

  // curChannel_ is set before the redraw, so selectedChannel already answers with the new channel.
  com1_->onChannel = [this](int ch) {
    curChannel_ = ch;
    RefreshChannel(1, ch);
  };
  com2_->onChannel = [this](int ch) {
    curChannel_ = ch;
    RefreshChannel(2, ch);
  };
  com1_->onChoice = [this](int row, int pos) { OnChoice(row, pos); };
  com1_->onText = [this](int row, const std::string& t) { OnText(1, row, t); };
  com2_->onText = [this](int row, const std::string& t) { OnText(2, row, t); };
  // Leaving an input redraws the channel from the record, which replaces the text as typed with
  // the value as stored.
  com1_->onLeave = [this](int) {
    if (Loaded()) RefreshChannel(1, com1_->SelectedChannel());
  };
  com2_->onLeave = [this](int) {
    if (Loaded()) RefreshChannel(2, com2_->SelectedChannel());
  };
  selectedChannel = [this] { return curChannel_; };
  // Connected after the pages are added, so that adding them cannot run OnTab.
  connect(Tabs(), &QTabWidget::currentChanged, this, [this](int index) { OnTab(index); });
}

LapbEditorWindow::~LapbEditorWindow() = default;

bool LapbEditorWindow::Loaded() { return Binder().Loaded(); }

// Holds one image per channel up to kSetupChannelCount, whatever the model, so the index in the
// list is the channel number. The const access to the setup selects read-only images.
std::vector<line::ConstImage> LapbEditorWindow::Images(int slot) {
  std::vector<line::ConstImage> images;
  const auto& rec = std::as_const(Env().setup).Record(slot);
  for (int ch = 0; ch < kSetupChannelCount; ++ch) images.push_back(rec.ChImage(ch));
  return images;
}

line::Image LapbEditorWindow::Image(int ch) { return Binder().Record().ChImage(ch); }

// Redraws one channel's column and its inputs. With no loaded slot the column is left alone and
// the inputs are filled for channel -1. The guard matters because OnChoice and OnText return early
// while DispFlag is nonzero, so values filled in here are not stored again as edits.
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

void LapbEditorWindow::OnChoice(int row, int position) {
  const int ch = com1_->SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  // Rows count from 1 and items from 0: row 3 is item 2.
  const auto& item = lapb::Com1Items()[static_cast<std::size_t>(row - 1)];
  // When StoreChoice reports false, the column is not redrawn and the record is not marked
  // modified.
  if (!line::StoreChoice(item, Image(ch), position)) return;
  RefreshChannel(1, ch);
  Binder().MarkModified();
}

// Writes the one cell directly instead of calling RefreshChannel, which would refill the inputs
// while the user is still typing. The full redraw waits for onLeave.
void LapbEditorWindow::OnText(int sheet, int row, const std::string& text) {
  LineComPage& page = sheet == 1 ? *com1_ : *com2_;
  const int ch = page.SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  const auto items = sheet == 1 ? lapb::Com1Items() : lapb::Com2Items();
  const auto& item = items[static_cast<std::size_t>(row - 1)];
  QString shown = FromCp932(text);
  // Trimming affects the grid cell alone; StoreTyped below receives the text untrimmed.
  if (sheet == 2) shown = shown.trimmed();
  page.SetCell(row, ch, shown);
  line::StoreTyped(item, Image(ch), text);
  // Has to follow StoreTyped, since it works on the image that call has just updated.
  if (sheet == 2) lapb::UpdateDerivedTime(Image(ch));
  Binder().MarkModified();
}

// Redraws the whole grid, unlike RefreshChannel. Without a loaded slot the grid is built from an
// empty image list.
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

void LapbEditorWindow::DispForm() {
  {
    // Disabling the current tab makes Qt switch to another one. Under the guard OnTab then records
    // the new tab but neither carries a channel nor redraws a sheet.
    DispGuard guard(DispFlag());
    Tabs()->setTabEnabled(kTabSntp, Env().app.ModelKind != 1);
  }
  SetupEditorWindow::DispForm();
  DispCom1Sheet();
  DispCom2Sheet();
  snmp_->DispSnmpSheet();
  sntp_->DispSntpSheet();
}

std::int32_t LapbEditorWindow::CheckOwnSheets(std::int16_t slot) {
  // Tested before the slot is used as an index; a slot out of range counts as passed.
  if (slot < 0 || slot >= kSetupSlotCount) return 0;
  const bool loaded = Env().setup.SlotLoaded[static_cast<std::size_t>(slot)] != 0;
  const auto images = Images(slot);
  if (const std::int32_t r = lapb::CheckCom1(images, loaded, Env().app.ModelKind)) return r;
  return lapb::CheckCom2();
}

// Leaving the first communication sheet checks both sheets, leaving the second checks the second
// alone, and other tabs pass with 0.
std::int32_t LapbEditorWindow::CheckOwnTab(int tab, std::int16_t slot) {
  if (tab == kTabCom1) return CheckOwnSheets(slot);
  if (tab == kTabCom2) return lapb::CheckCom2();
  return 0;
}

void LapbEditorWindow::OnTab(int index) {
  if (Tabs()->currentIndex() != index) return;  // the frame has sent the user back
  const int from = lastTab_;
  // Updated before the DispFlag test, so a switch made by the program also counts as the tab the
  // user comes from next.
  lastTab_ = index;
  if (DispFlag() != 0) return;
  // The channel chosen on one communication sheet is carried to the other.
  if (from == kTabCom1) curChannel_ = com1_->SelectedChannel();
  if (from == kTabCom2) curChannel_ = com2_->SelectedChannel();
  if (index == kTabCom1 || index == kTabCom2) {
    LineComPage& page = index == kTabCom1 ? *com1_ : *com2_;
    // The full redraw fills the inputs for the page's own selected channel; the refresh after it
    // puts in the carried one. With channel 2 chosen on the first sheet, opening the second runs
    // RefreshChannel(2, 2). A carried channel of -1, or one beyond this page's selector, is
    // skipped.
    if (index == kTabCom1) DispCom1Sheet();
    else DispCom2Sheet();
    if (curChannel_ >= 0 && curChannel_ < page.Selector()->count()) RefreshChannel(index == kTabCom1 ? 1 : 2, curChannel_);
  }
}

void LapbEditorWindow::PrintCom(int tab) {
  const int slot = Env().app.CurSlot;
  const auto images = Images(slot);
  // Printed from a grid freshly built from the record, not from the cells on screen.
  const auto grid = tab == kTabCom1 ? lapb::Com1Grid(images, slot, Env().app.ModelKind)
                                    : lapb::Com2Grid(images, slot, Env().app.ModelKind);
  const std::string source = line::Cp(lapb::kReadSourceLabel) + Widgets().Text("lblRead").value_or(std::string());
  for (const auto& l : lapb::PrintComSection(tab, grid, GetSlotName(slot), source)) PrintText(Printer(), l);
}

void LapbEditorWindow::PrintProc() {
  PrintSink& out = Printer();
  const SheetWindow w{Widgets(), ToCp932(windowTitle()), GetLayout().tabs};
  const bool paramMode = Env().app.CmdLineMode != 0;
  const bool snmpOffered = Tabs()->isTabEnabled(kTabSnmp);
  // PrintPlan fixes which sections are printed and in what order, from the command-line mode and
  // whether the SNMP tab is enabled.
  for (lapb::PrintStep step : lapb::PrintPlan(paramMode, snmpOffered ? 1 : 0)) {
    switch (step) {
      case lapb::PrintStep::UserInfo: PrintUserInfo(out, ProgramUserInfo()); break;
      // The shared network (1) sheet carries the unsuffixed control names.
      case lapb::PrintStep::Net: PrintGatewayTab(out, w); break;
      // Here continue moves on to the next step, so a page start skips the PrintLines call that
      // follows the other sections.
      case lapb::PrintStep::PageStart: PrintPageStart(out); continue;
      case lapb::PrintStep::Net2: PrintTcpParamTab(out, w); break;
      case lapb::PrintStep::Com1: PrintCom(kTabCom1); break;
      case lapb::PrintStep::Com2: PrintCom(kTabCom2); break;
      case lapb::PrintStep::Snmp: PrintSnmpTab(out, w); break;
      case lapb::PrintStep::Sntp: PrintSntpTab(out, w); break;
    }
    PrintLines(out, "", 2);
  }
  PrintNewPage(out);
}

void RegisterLapbEditorWindow() {
  MainWindow::RegisterChildWindow(static_cast<int>(ChildKind::SetupInfoLapb), [](MainWindow& main) -> QWidget* {
    auto hooks = main.MakeDefaultsHooks();
    // The environment is made while hooks still owns the object. Moving the unique_ptr afterwards
    // hands over ownership without relocating the object, so references to it stay valid.
    FrameEnv env = ProgramFrameEnv(main, *hooks);
    return new LapbEditorWindow(env, std::move(hooks));
  });
}

}  // namespace kiptel::setup
