/*
 * Shows and edits the SDLC setup of the current slot on three line parameter sheets, followed by
 * an SNMP and an SNTP sheet. An edit arrives through a page callback, is stored in the selected
 * channel's image of the slot record, and the grid column is then rebuilt from that record.
 * Filling widgets from code runs under a DispGuard on DispFlag, which makes the edit handlers
 * ignore the signals this causes. The selected channel is shared through curChannel_, so it
 * follows the user from one line sheet to the next.
 */
#include "app/setup/sdlc_editor.h"

#include "app/common/appstate.h"
#include "app/common/device_api.h"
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

EditorFrame::Layout SdlcLayout() {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(ChildKind::SetupInfoSDLC);
  l.tabs = "stabSetupSDLC";
  l.snmpTab = SdlcEditorWindow::kTabSnmp;
  l.sntpTab = SdlcEditorWindow::kTabSntp;
  return l;
}

// The hooks go in through the constructor, while the remaining members are carried over one by
// one. A member added to FrameEnv needs a line here too, or the editor runs with its default
// value.
FrameEnv WithHooks(const FrameEnv& env, DefaultsHooks& hooks) {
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

// Replaces null by the base hooks, so the constructor can dereference ownedHooks without a test.
std::unique_ptr<DefaultsHooks> OrBase(std::unique_ptr<DefaultsHooks> h) {
  return h ? std::move(h) : std::make_unique<DefaultsHooks>();
}

QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

}  // namespace

// The hooks holder has to be constructed before the frame, because *ownedHooks is already
// dereferenced while the frame's arguments are built.
SdlcEditorWindow::SdlcEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : detail::SdlcHooksHolder(OrBase(std::move(hooks))),
      SetupEditorWindow(SdlcLayout(), "frmSetupInfoSDLC", U(sdlc::kCaption), WithHooks(env, *ownedHooks), true,
                        parent) {
  // Sheets count from 1: sheet 1 is pages_[0] and takes caption 3, sheet 3 is pages_[2] and takes
  // caption 5. The order of the AddPage calls matters, since tabs are later addressed by index.
  for (int s = 1; s <= 3; ++s) {
    const QString n = QString::number(s);
    auto* page = new LineComPage(sdlc::ComItems(s), sdlc::ComLabels(s),
                                 {"grdCom" + n, "fraCom" + n + "Data", "cboCom" + n + "Ch"}, Tabs());
    pages_[static_cast<std::size_t>(s - 1)] = page;
    AddPage(page, U(sdlc::kTabCaptions[static_cast<std::size_t>(s + 2)]));
    if (Env().app.ModelKind == 3) page->SetChannelCount(2);
    page->onChannel = [this, s](int ch) {
      curChannel_ = ch;
      RefreshChannel(s, ch);
    };
    page->onChoice = [this, s](int row, int pos) { OnChoice(s, row, pos); };
    page->onText = [this, s](int row, const std::string& t) { OnText(s, row, t); };
    // While the user types, the input keeps the raw text; on leaving, the refresh fills it again
    // from what was actually stored.
    page->onLeave = [this, s, page](int) {
      if (Loaded() && page->SelectedChannel() >= 0) RefreshChannel(s, page->SelectedChannel());
    };
  }
  snmp_ = new SnmpSheet(Tabs());
  AddPage(snmp_, QString("SNMP"));
  sntp_ = new SntpSheet(false, Tabs());
  AddPage(sntp_, QString("SNTP"));
  selectedChannel = [this] { return curChannel_; };
  // Connected after the pages are in place, so tab changes caused by adding them do not reach
  // OnTab.
  connect(Tabs(), &QTabWidget::currentChanged, this, [this](int index) { OnTab(index); });
}

SdlcEditorWindow::~SdlcEditorWindow() = default;

bool SdlcEditorWindow::Loaded() { return Binder().Loaded(); }

std::vector<line::ConstImage> SdlcEditorWindow::Images(int slot) {
  std::vector<line::ConstImage> images;
  const auto& rec = std::as_const(Env().setup).Record(slot);
  for (int ch = 0; ch < kSetupChannelCount; ++ch) images.push_back(rec.ChImage(ch));
  return images;
}

// Rebuilds one channel's column and the inputs from the record. With no slot loaded or a negative
// channel the grid stays as it is and the inputs are filled for channel -1.
void SdlcEditorWindow::RefreshChannel(int sheet, int ch) {
  LineComPage& page = Page(sheet);
  DispGuard guard(DispFlag());
  const int slot = Env().app.CurSlot;
  if (Loaded() && ch >= 0) page.SetColumn(ch, sdlc::ComGrid(sheet, Images(slot), slot, Env().app.ModelKind));
  page.FillInputs(Loaded() ? ch : -1);
  // Rows 3 and 4 of sheet 1 depend on the channel's own data, so they are re-evaluated after each
  // stored choice, which comes through here.
  if (sheet == 1 && Loaded() && ch >= 0) {
    const bool nrm = sdlc::NrmRowsEnabled(std::as_const(Env().setup).Record(slot).ChImage(ch));
    page.SetInputEnabled(3, nrm);
    page.SetInputEnabled(4, nrm);
  }
}

void SdlcEditorWindow::OnChoice(int sheet, int row, int position) {
  const int ch = Page(sheet).SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  // A choice that StoreChoice turns down neither redraws the column nor marks the slot modified.
  if (!sdlc::StoreChoice(sheet, row, Binder().Record().ChImage(ch), position)) return;
  RefreshChannel(sheet, ch);
  Binder().MarkModified();
}

void SdlcEditorWindow::OnText(int sheet, int row, const std::string& text) {
  const int ch = Page(sheet).SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  // Grid rows count from 1, so row 1 is item 0.
  const auto& item = sdlc::ComItems(sheet)[static_cast<std::size_t>(row - 1)];
  line::StoreTyped(item, Binder().Record().ChImage(ch), text);
  // The column follows at once; the box keeps the typed text until it is
  // left. Typing alone does not mark the slot modified.
  const int slot = Env().app.CurSlot;
  DispGuard guard(DispFlag());
  // RefreshChannel would not do here: its FillInputs would replace the text still being typed.
  Page(sheet).SetColumn(ch, sdlc::ComGrid(sheet, Images(slot), slot, Env().app.ModelKind));
}

// Redraws the whole sheet, where RefreshChannel replaces a single column. Without a loaded slot
// the grid is built from an empty image list, so no record is read.
void SdlcEditorWindow::DispComSheet(int sheet) {
  DispGuard guard(DispFlag());
  const int slot = Env().app.CurSlot;
  LineComPage& page = Page(sheet);
  page.SetGrid(sdlc::ComGrid(sheet, Loaded() ? Images(slot) : std::vector<line::ConstImage>{}, slot,
                             Env().app.ModelKind));
  const int ch = Loaded() ? page.SelectedChannel() : -1;
  page.FillInputs(ch);
  if (sheet == 1 && ch >= 0) {
    const bool nrm = sdlc::NrmRowsEnabled(std::as_const(Env().setup).Record(slot).ChImage(ch));
    page.SetInputEnabled(3, nrm);
    page.SetInputEnabled(4, nrm);
  }
}

void SdlcEditorWindow::DispForm() {
  {
    // Disabling the tab that is showing makes Qt select another one. Under the guard OnTab then
    // only notes the new tab; the block ends the guard before the frame's own DispForm runs.
    DispGuard guard(DispFlag());
    Tabs()->setTabEnabled(kTabSntp, Env().app.ModelKind != 1);
  }
  SetupEditorWindow::DispForm();
  for (int s = 1; s <= 3; ++s) DispComSheet(s);
  snmp_->DispSnmpSheet();
  sntp_->DispSntpSheet();
}

// Returns 0 for tabs other than the three line sheets and for slots out of range. The range test
// must stay first, because slot indexes SlotLoaded and the records. Tab kTabCom1 + 1 is checked as
// sheet 2.
std::int32_t SdlcEditorWindow::CheckOwnTab(int tab, std::int16_t slot) {
  if (tab < kTabCom1 || tab > kTabCom1 + 2 || slot < 0 || slot >= kSetupSlotCount) return 0;
  const bool loaded = Env().setup.SlotLoaded[static_cast<std::size_t>(slot)] != 0;
  return sdlc::CheckCom(tab - kTabCom1 + 1, Images(slot), loaded, Env().app.ModelKind);
}

void SdlcEditorWindow::OnTab(int index) {
  if (Tabs()->currentIndex() != index) return;  // the frame has sent the user back
  const int from = lastTab_;
  // Noted even while the display flag is set, so the next change knows which tab was really left.
  lastTab_ = index;
  if (DispFlag() != 0) return;
  // Picks up the channel of the line sheet being left; leaving another tab keeps the earlier one.
  if (from >= kTabCom1 && from <= kTabCom1 + 2) curChannel_ = Page(from - kTabCom1 + 1).SelectedChannel();
  if (index >= kTabCom1 && index <= kTabCom1 + 2) {
    const int sheet = index - kTabCom1 + 1;
    DispComSheet(sheet);
    // The count test skips a channel that this sheet's selector does not offer, and -1 means none
    // has been chosen yet.
    if (curChannel_ >= 0 && curChannel_ < Page(sheet).Selector()->count()) RefreshChannel(sheet, curChannel_);
  }
}

void SdlcEditorWindow::PrintProc() {
  PrintSink& out = Printer();
  const SheetWindow w{Widgets(), ToCp932(windowTitle()), GetLayout().tabs};
  const bool paramMode = Env().app.CmdLineMode != 0;
  const int slot = Env().app.CurSlot;
  const std::string source = line::Cp(sdlc::kReadSourceLabel) + Widgets().Text("lblRead").value_or(std::string());
  auto com = [&](int sheet) {
    const auto grid = sdlc::ComGrid(sheet, Images(slot), slot, Env().app.ModelKind);
    for (const auto& l : sdlc::PrintComSection(sheet, grid, GetSlotName(slot), source)) PrintText(out, l);
  };
  // PrintPlan decides which sections appear and in what order; the loop only carries it out.
  for (sdlc::PrintStep step : sdlc::PrintPlan(paramMode, Tabs()->isTabEnabled(kTabSnmp) ? 1 : 0)) {
    switch (step) {
      case sdlc::PrintStep::UserInfo: PrintUserInfo(out, ProgramUserInfo()); break;
      case sdlc::PrintStep::Net: PrintGatewayTab(out, w); break;
      // The continue skips the PrintLines call that follows the other steps.
      case sdlc::PrintStep::PageStart: PrintPageStart(out); continue;
      case sdlc::PrintStep::Net2: PrintTcpParamTab(out, w); break;
      case sdlc::PrintStep::Com1: com(1); break;
      case sdlc::PrintStep::Com2: com(2); break;
      case sdlc::PrintStep::Com3: com(3); break;
      case sdlc::PrintStep::Snmp: PrintSnmpTab(out, w); break;
      case sdlc::PrintStep::Sntp: PrintSntpTab(out, w); break;
    }
    PrintLines(out, "", 2);
  }
  PrintNewPage(out);
}

void RegisterSdlcEditorWindow() {
  MainWindow::RegisterChildWindow(static_cast<int>(ChildKind::SetupInfoSDLC), [](MainWindow& main) -> QWidget* {
    auto hooks = main.MakeDefaultsHooks();
    // env refers to the hooks object, so it is built before the pointer is moved. Moving the
    // unique_ptr leaves the object at its address, and the reference stays valid.
    FrameEnv env = ProgramFrameEnv(main, *hooks);
    return new SdlcEditorWindow(env, std::move(hooks));
  });
}

}  // namespace kiptel::setup
