#include "app/editors/line/qt/editor_base.h"

#include "app/services/appstate.h"
#include "app/services/qt/mainwindow_base.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/editors/line/qt/lapb_linepage.h"

#include <QComboBox>
#include <QTabWidget>

namespace kiptel::setup {

namespace {

EditorFrame::Layout LineLayout(EditorFrame::Layout l, int sheets) {
  l.noticeFirstTab = LineEditorWindow::kFirstComTab;
  l.noticeLastTab = LineEditorWindow::kFirstComTab + sheets - 1;
  return l;
}

// The environment with the window's own hooks in place of the caller's.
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

std::unique_ptr<DefaultsHooks> OrBase(std::unique_ptr<DefaultsHooks> h) {
  return h ? std::move(h) : std::make_unique<DefaultsHooks>();
}

}  // namespace

QString LineEditorWindow::Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

LineEditorWindow::LineEditorWindow(Layout layout, int sheets, const QString& objectName, std::string_view captionUtf8,
                                   const FrameEnv& env, std::unique_ptr<DefaultsHooks> hooks, bool fullWidthParens,
                                   QWidget* parent)
    : detail::EditorHooksHolder(OrBase(std::move(hooks))),
      SetupEditorWindow(LineLayout(std::move(layout), sheets), objectName, Utf8(captionUtf8),
                        WithHooks(env, *ownedHooks), fullWidthParens, parent),
      sheets_(sheets) {}

LineEditorWindow::~LineEditorWindow() = default;

bool LineEditorWindow::Loaded() { return Binder().Loaded(); }

std::vector<line::ConstImage> LineEditorWindow::Images(int slot) {
  std::vector<line::ConstImage> images;
  const auto& rec = std::as_const(Env().setup).Record(slot);
  for (int ch = 0; ch < kSetupChannelCount; ++ch) images.push_back(rec.ChImage(ch));
  return images;
}

void LineEditorWindow::AddComSheet(LineComPage* page, const QString& caption, bool focusRule) {
  const int tab = AddPage(page, caption);
  const int sheet = tab - kFirstComTab + 1;
  AddChannelTab(tab, page->Selector());
  AddEditFrame(page->Frame());
  AddModel3Grid(page->Grid(), 1, 1, focusRule);
  page->onChannel = [this, sheet](int ch) {
    if (DispFlag() == 0) RefreshChannel(sheet, ch);
  };
}

std::string LineEditorWindow::SourceLine() {
  return Widgets().Text("lblYomimoto").value_or(std::string()) +
         Widgets().Text(GetLayout().readSourceLabel).value_or(std::string());
}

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

void RegisterLineEditor(ChildKind kind, LineEditorWindow* (*make)(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks)) {
  MainWindowBase::RegisterChildWindow(static_cast<int>(kind), [make](MainWindowBase& main) -> QWidget* {
    auto hooks = main.MakeDefaultsHooks();
    FrameEnv env = ProgramFrameEnv(main, *hooks);
    return make(env, std::move(hooks));
  });
}

}  // namespace kiptel::setup
