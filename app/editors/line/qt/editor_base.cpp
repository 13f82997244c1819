#include "app/editors/line/qt/editor_base.h"

#include "app/services/appstate.h"
#include "app/services/qt/mainwindow_base.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/editors/line/qt/lapb_linepage.h"
#include "app/sheets/qt/snmp_sheet.h"
#include "app/sheets/qt/sntp_sheet.h"

#include <QComboBox>
#include <QTabWidget>

namespace kiptel::setup {

namespace {

EditorFrame::Layout LineLayout(ChildKind kind, std::string tabs, int sheets) {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(kind);
  l.tabs = std::move(tabs);
  l.snmpTab = LineEditorWindow::kFirstComTab + sheets;
  l.sntpTab = l.snmpTab + 1;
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

LineEditorWindow::LineEditorWindow(ChildKind kind, std::string tabs, int sheets, const QString& objectName,
                                   std::string_view captionUtf8, const FrameEnv& env,
                                   std::unique_ptr<DefaultsHooks> hooks, bool fullWidthParens, QWidget* parent)
    : detail::EditorHooksHolder(OrBase(std::move(hooks))),
      SetupEditorWindow(LineLayout(kind, std::move(tabs), sheets), objectName, Utf8(captionUtf8),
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

void LineEditorWindow::AddNetworkSheets() {
  snmp_ = new SnmpSheet(Tabs());
  AddPage(snmp_, QString("SNMP"));
  sntp_ = new SntpSheet(false, Tabs());
  AddPage(sntp_, QString("SNTP"));
}

void LineEditorWindow::WatchTabs() {
  selectedChannel = [this] { return curChannel_; };
  connect(Tabs(), &QTabWidget::currentChanged, this, [this](int index) { OnTab(index); });
}

int LineEditorWindow::SheetOfTab(int tab) const {
  return tab >= kFirstComTab && tab < kFirstComTab + sheets_ ? tab - kFirstComTab + 1 : 0;
}

void LineEditorWindow::OnTab(int index) {
  if (Tabs()->currentIndex() != index) return;  // the frame has sent the user back
  const int from = lastTab_;
  lastTab_ = index;
  if (DispFlag() != 0) return;
  // The channel chosen on one communication sheet is carried to the next.
  if (const int sheet = SheetOfTab(from)) curChannel_ = Page(sheet).SelectedChannel();
  if (const int sheet = SheetOfTab(index)) {
    DispComSheet(sheet);
    if (curChannel_ >= 0 && curChannel_ < Page(sheet).Selector()->count()) RefreshChannel(sheet, curChannel_);
  }
}

void LineEditorWindow::DispForm() {
  {
    DispGuard guard(DispFlag());
    Tabs()->setTabEnabled(GetLayout().sntpTab, Env().app.ModelKind != 1);
  }
  SetupEditorWindow::DispForm();
  for (int s = 1; s <= sheets_; ++s) DispComSheet(s);
  snmp_->DispSnmpSheet();
  sntp_->DispSntpSheet();
}

void RegisterLineEditor(ChildKind kind, LineEditorWindow* (*make)(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks)) {
  MainWindowBase::RegisterChildWindow(static_cast<int>(kind), [make](MainWindowBase& main) -> QWidget* {
    auto hooks = main.MakeDefaultsHooks();
    FrameEnv env = ProgramFrameEnv(main, *hooks);
    return make(env, std::move(hooks));
  });
}

}  // namespace kiptel::setup
