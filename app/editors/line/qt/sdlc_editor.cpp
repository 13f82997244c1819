#include "app/editors/line/qt/sdlc_editor.h"

#include "app/services/appstate.h"
#include "app/services/device_api.h"
#include "app/services/print.h"
#include "app/sheets/sheetprint.h"
#include "app/services/slotstate_ui.h"
#include "app/services/qt/coredialogs.h"
#include "app/sheets/userinfo.h"
#include "app/services/qt/mainwindow_base.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/editors/line/qt/lapb_linepage.h"

#include <QComboBox>
#include <QTabWidget>

namespace kiptel::setup {

using ui::FromCp932;
using ui::ToCp932;

static_assert(SdlcEditorWindow::kTabCom1 == LineEditorWindow::kFirstComTab);
static_assert(SdlcEditorWindow::kTabSnmp == LineEditorWindow::kFirstComTab + 3);

namespace {

EditorFrame::Layout SdlcLayout() {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(ChildKind::SetupInfoSDLC);
  l.tabs = "stabSetupSDLC";
  l.readSourceCaption = Cp(sdlc::kReadSourceLabel);
  l.code3ReadOnly = true;
  l.ownChecksInSetupData = false;
  l.chCopyOffForInsDirect = true;
  return l;
}

}  // namespace

SdlcEditorWindow::SdlcEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : LineEditorWindow(SdlcLayout(), 3, "frmSetupInfoSDLC", sdlc::kCaption, env, std::move(hooks), true, parent) {
  for (int s = 1; s <= 3; ++s) {
    const QString n = QString::number(s);
    auto* page = new LineComPage(sdlc::ComItems(s), sdlc::ComLabels(s),
                                 {"grdCom" + n, "fraCom" + n + "Data", "cboCom" + n + "Ch"}, Tabs());
    pages_[static_cast<std::size_t>(s - 1)] = page;
    AddComSheet(page, Utf8(sdlc::kTabCaptions[static_cast<std::size_t>(s + 2)]));
    page->onChoice = [this, s](int row, int pos) { OnChoice(s, row, pos); };
    page->onText = [this, s](int row, const std::string& t) { OnText(s, row, t); };
    page->onLeave = [this, s, page](int) {
      if (Loaded() && page->SelectedChannel() >= 0) RefreshChannel(s, page->SelectedChannel());
    };
  }
  AddNetworkSheets();
}

SdlcEditorWindow::~SdlcEditorWindow() = default;

void SdlcEditorWindow::RefreshChannel(int sheet, int ch) {
  LineComPage& page = Page(sheet);
  DispGuard guard(DispFlag());
  const int slot = Env().app.CurSlot;
  if (Loaded() && ch >= 0) page.SetColumn(ch, sdlc::ComGrid(sheet, Images(slot), slot, Env().app.ModelKind));
  page.FillInputs(Loaded() ? ch : -1);
  if (sheet == 1 && Loaded() && ch >= 0) {
    const bool nrm = sdlc::NrmRowsEnabled(std::as_const(Env().setup).Record(slot).ChImage(ch));
    page.SetInputEnabled(3, nrm);
    page.SetInputEnabled(4, nrm);
  }
}

void SdlcEditorWindow::OnChoice(int sheet, int row, int position) {
  const int ch = Page(sheet).SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  if (!sdlc::StoreChoice(sheet, row, Binder().Record().ChImage(ch), position)) return;
  RefreshChannel(sheet, ch);
  MarkIfChanged();
}

void SdlcEditorWindow::OnText(int sheet, int row, const std::string& text) {
  const int ch = Page(sheet).SelectedChannel();
  if (DispFlag() != 0 || !Loaded() || ch < 0) return;
  const auto& item = sdlc::ComItems(sheet)[static_cast<std::size_t>(row - 1)];
  line::StoreTyped(item, Binder().Record().ChImage(ch), text);
  // The column follows at once; the box keeps the typed text until it is
  // left. The frame marks the slot when a byte changed (NoteEdit).
  const int slot = Env().app.CurSlot;
  DispGuard guard(DispFlag());
  Page(sheet).SetColumn(ch, sdlc::ComGrid(sheet, Images(slot), slot, Env().app.ModelKind));
}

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

std::int32_t SdlcEditorWindow::CheckOwnTab(int tab, std::int16_t slot) {
  if (tab < kTabCom1 || tab > kTabCom1 + 2 || slot < 0 || slot >= kSetupSlotCount) return 0;
  const bool loaded = Env().setup.SlotLoaded[static_cast<std::size_t>(slot)] != 0;
  return sdlc::CheckCom(tab - kTabCom1 + 1, Images(slot), loaded, Env().app.ModelKind);
}

void SdlcEditorWindow::PrintComSheet(int sheet) {
  const int slot = Env().app.CurSlot;
  const std::string source = SourceLine();
  const auto grid = sdlc::ComGrid(sheet, Images(slot), slot, Env().app.ModelKind);
  for (const auto& l : sdlc::PrintComSection(sheet, grid, GetSlotName(slot), source)) PrintText(Printer(), l);
}

void SdlcEditorWindow::PrintProc() {
  PrintByPlan(sdlc::PrintPlan(Env().app.CmdLineMode != 0, Env().app.SntpSnmpMode), 8);
}

void RegisterSdlcEditorWindow() {
  RegisterLineEditor(ChildKind::SetupInfoSDLC,
                     [](FrameEnv env, std::unique_ptr<DefaultsHooks> hooks) -> LineEditorWindow* {
                       return new SdlcEditorWindow(env, std::move(hooks));
                     });
}

}  // namespace kiptel::setup
