// frmUtilMain: menus, status bar, load sequence and closing.
#include "app/shell/qt/mainwindow.h"

#include "app/shell/qt/commands.h"
#include "app/zgpkg/certdir.h"
#include "app/zgpkg/temp.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QShowEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/services/appstate.h"
#include "app/services/qt/keys/listkeys.h"
#include "app/services/qt/keys/wheelguard.h"
#include "app/services/qt/keys/keyrules.h"
#include "app/services/qt/focus/focusreturn.h"
#include "app/services/qt/keys/sheetkeys.h"
#include "app/services/qt/focus/taborder.h"
#include "app/services/childwin.h"
#include "app/setupdata/defs.h"
#include "app/services/devicelib.h"
#include "app/services/errmsg.h"
#include "app/services/process.h"
#include "app/setupdata/linemode.h"
#include "app/services/filecause.h"
#include "app/services/print.h"
#include "app/services/tempfolder.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/menutree.h"
#include "app/shell/windowopen.h"
#include "app/services/qt/windows/childarea.h"
#include "app/services/qt/windows/nativegone.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/longop/defaultshooks.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/printing/printer.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/shell/qt/paramload.h"
#include "app/shell/qt/slotpicker.h"

namespace kiptel {
namespace {

QString ArrayName(const char* array, int index) { return QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(index); }

MainWindow::PrintDialogHook& PrintHook() {
  static MainWindow::PrintDialogHook hook;
  return hook;
}

QtSlotPicker& ProgramSlotPicker() {
  static QtSlotPicker picker;
  return picker;
}

int KindOf(const QMdiSubWindow* sub) {
  bool ok = false;
  const int kind = sub && sub->widget() ? sub->widget()->property("kiptelChildKind").toInt(&ok) : -1;
  return ok ? kind : -1;
}

// A menu of the menu tree whose enabled state is its item's (menuAction)
// alone. QMenu hands every change of its own widget state to its item: the
// menu bar disabled for a long operation and enabled again would enable
// every menu that its rule keeps disabled, and an item that Qt reports
// disabled while it is hidden would stay disabled once shown. The item is
// set by the rules only; the menu widget follows the bar.
class ItemMenu : public QMenu {
 public:
  ItemMenu(const QString& caption, QWidget* parent) : QMenu(caption, parent) {}

 protected:
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::EnabledChange) {
      QWidget::changeEvent(e);  // the widget's own repaint, not the item
      return;
    }
    QMenu::changeEvent(e);
  }
};

}  // namespace

// The child area as the host of the child-window procedures.
class MainChildHost : public ChildHost {
 public:
  explicit MainChildHost(MainWindow& w) : w_(w) {}
  std::int32_t QuerySlotChange(int kind, std::int16_t& slot) override {
    auto* child = Child(kind);
    return child ? child->QuerySlotChange(slot) : 0;
  }
  void SlotChange(int kind, std::int16_t& oldSlot) override {
    if (auto* child = Child(kind)) child->SlotChange(oldSlot);
  }
  bool Unload(int kind) override {
    w_.Unload(kind);
    return SubOf(kind) == nullptr;
  }
  void BringToFront(int kind) override { w_.BringChildToFront(kind); }
  bool Open(int kind) override { return w_.OpenChild(kind); }
  bool CanOpen(int kind) override { return MainWindow::HasChildWindow(kind); }
  bool Maximised(int kind) override {
    QMdiSubWindow* sub = SubOf(kind);
    return sub != nullptr && sub->isMaximized();
  }
  void Maximise(int kind) override {
    if (QMdiSubWindow* sub = SubOf(kind)) sub->showMaximized();
  }
  // The data and print menus follow the active child's commands.
  void SetMainMenuState() override { w_.ApplyMenuState(ComputeMainMenuState(w_.CurrentMenuInputs())); }
  void SetMenuEnabled(const char* item, bool enabled) override { w_.SetMenu(item, MenuProp::Enabled, enabled); }
  void SetWaitState(bool enabled) override { w_.Frame().SetWaitState(enabled); }
  void ProgressPreparing() override { w_.Frame().ProgressStart(0, 0, ui::FromCp932(kMsgPreparing)); }
  void ProgressEnd() override { w_.Frame().ProgressEnd(); }
  void UpdateChAddrFlags(int slot) override { kiptel::UpdateChAddrFlags(ProgramSetupCtx(), slot); }

 private:
  QMdiSubWindow* SubOf(int kind) {
    for (QMdiSubWindow* sub : w_.Mdi()->subWindowList())
      if (KindOf(sub) == kind) return sub;
    return nullptr;
  }
  ChildWindowInterface* Child(int kind) {
    QMdiSubWindow* sub = SubOf(kind);
    return sub != nullptr ? dynamic_cast<ChildWindowInterface*>(sub->widget()) : nullptr;
  }
  MainWindow& w_;
};

MainWindow::MainWindow(const StartParams& params, DeviceLibs& devices, QWidget* parent)
    : MainWindowBase(parent), params_(params), devices_(devices) {
  setObjectName(QStringLiteral("frmUtilMain"));
  // The Enter or Esc that closes a drop-down list goes no further.
  ui::GuardListKeys();
  // The wheel changes only the control that has the focus.
  ui::GuardWheel();
  // Option buttons and grids under the keyboard as on every desktop.
  ui::InstallKeyRules();
  // Ctrl+Tab and its kin change the sheet; the focus comes back after a dialog.
  ui::InstallSheetKeys();
  ui::InstallFocusReturn();
  // Tab goes as the screen shows each window.
  ui::InstallScreenTabOrder();
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("mdiUtilMain"));
  setCentralWidget(mdi_);
  connect(mdi_, &QMdiArea::subWindowActivated, this, &MainWindow::OnSubWindowActivated);
  busyTimer_ = new QTimer(this);
  busyTimer_->setObjectName(QStringLiteral("tmBusy"));
  busyTimer_->setSingleShot(true);
  busyTimer_->setInterval(1000);
  BuildMenus();
  BuildStatusBar();

  ui::FrameHost host;
  host.main = this;
  for (int i = 0; i < 3; ++i) host.panels[i] = panels_[i];
  host.busyTimer = busyTimer_;
  host.activeChild = [this]() -> QWidget* { return activeSub_; };
  host.appTitle = [] { return ui::FromCp932(App().AppTitle); };
  frame_ = std::make_unique<ui::LongOpFrame>(host);
  host_ = std::make_unique<MainChildHost>(*this);
  InstallAllCommands(*this);
  resize(800, 600);
  // Its window on the screen destroyed by another program: shown again.
  ui::ShowAgainWhenDestroyed(this);
}

MainWindow::~MainWindow() {
  // Children still open go first, while this window is whole: their registry
  // entries are cleared here, not by the handlers of a half-destroyed window.
  closing_ = true;
  disconnect(mdi_, nullptr, this, nullptr);
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    disconnect(sub, nullptr, this, nullptr);
    const int kind = KindOf(sub);
    if (kind >= 0) App().WindowRegistry.SetOpen(kind, false);
    delete sub;
  }
  activeSub_ = nullptr;
  if (Ui().mainWindow == this) Ui().mainWindow = nullptr;
  if (Ui().children == this) Ui().children = nullptr;
  if (Ui().slotPicker == &ProgramSlotPicker()) Ui().slotPicker = nullptr;
}

QAction* MainWindow::AddAction(QMenu* menu, const QString& name, const QString& caption) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  menu->addAction(a);
  actions_.insert(name, a);
  return a;
}

QMenu* MainWindow::AddMenu(QMenu* parent, const QString& name, const QString& caption) {
  QWidget* owner = parent ? static_cast<QWidget*>(parent) : static_cast<QWidget*>(menuBar());
  auto* m = new ItemMenu(caption, owner);
  if (parent)
    parent->addMenu(m);
  else
    menuBar()->addMenu(m);
  m->setObjectName(name + QStringLiteral("Popup"));
  m->menuAction()->setObjectName(name);
  actions_.insert(name, m->menuAction());
  return m;
}

void MainWindow::BuildMenus() {
  menuBar()->setObjectName(QStringLiteral("menuBarUtilMain"));
  QMap<QString, QMenu*> menus;
  for (const MenuTreeEntry& e : kMainMenuTree) {
    QMenu* parent = e.parent ? menus.value(QLatin1String(e.parent), nullptr) : nullptr;
    const QString name = QLatin1String(e.name);
    if (e.menu)
      menus.insert(name, AddMenu(parent, name, QString::fromUtf8(e.caption)));
    else
      AddAction(parent, name, QString::fromUtf8(e.caption))->setCheckable(e.checkable);
  }
  Action(QLatin1String(kHiddenMenu))->setVisible(false);

  // Quit and the slot switch are connected here; the other commands by the
  // shell's command files. (The end leaves the box the user is in itself,
  // as it does for the close box: QueryClose.)
  connect(Action("menuMainQuit"), &QAction::triggered, this, &MainWindow::OnQuit);
  for (int i = 0; i < kMenuSlots; ++i) OnCommand(ArrayName("menuSlotCheck", i), [this, i] { RunSlotSwitch(i); });
  // The encryption items show the current slot's state whenever the menu
  // opens, whatever changed it since (program defaults, a read, a copy).
  connect(menus.value(QStringLiteral("menuOption")), &QMenu::aboutToShow, this,
          [this] { ApplyMenuSettings(ComputeCryptMenuState(CurrentMenuInputs())); });

  // Design state.
  Action("menuMainMaintTAUFROM")->setEnabled(false);
  Action("menuMainCeTAUFROM")->setEnabled(false);
  Action(ArrayName("menuOptionAuSel", 0))->setChecked(true);
  Action(ArrayName("menuOptionConSel", 0))->setChecked(true);
}

void MainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("sbarUtilMain"));
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(this);
    panels_[i]->setObjectName(QStringLiteral("sbarUtilMain_%1").arg(i + 1));
    panels_[i]->setFrameShape(QFrame::Panel);
    panels_[i]->setFrameShadow(QFrame::Sunken);
    bar->addPermanentWidget(panels_[i], i == 2 ? 0 : 1);
  }
  panels_[2]->setMinimumWidth(100);
}

QAction* MainWindow::Action(const QString& name) const { return actions_.value(name, nullptr); }

QLabel* MainWindow::Panel(int panel) const { return panel >= 1 && panel <= 3 ? panels_[panel - 1] : nullptr; }

ChildWindowInterface* MainWindow::ActiveChild() const {
  QMdiSubWindow* sub = activeSub_ ? activeSub_ : mdi_->currentSubWindow();
  return sub ? dynamic_cast<ChildWindowInterface*>(sub->widget()) : nullptr;
}

void MainWindow::SetMenu(const std::string& item, MenuProp prop, bool value) {
  QAction* a = Action(QString::fromStdString(item));
  if (!a) return;
  switch (prop) {
    // An item of a command the active child does not carry out stays grey,
    // whoever enables it.
    case MenuProp::Enabled: a->setEnabled(value && ChildMayOffer(item, ActiveChildCommands())); break;
    case MenuProp::Visible: a->setVisible(value); break;
    case MenuProp::Checked: a->setChecked(value); break;
  }
}

void MainWindow::ApplyMenuSettings(const std::vector<MenuSetting>& settings) {
  for (const auto& s : settings) SetMenu(s.item, s.prop, s.value);
}

void MainWindow::SetStatusText(int panel, const std::string& text) {
  if (QLabel* p = Panel(panel)) p->setText(ui::FromCp932(text));
}

void MainWindow::SetEnabled(bool enabled) {
  menuBar()->setEnabled(enabled);
  mdi_->setEnabled(enabled);
}

void MainWindow::SetActiveChildEnabled(bool enabled) {
  if (activeSub_) activeSub_->setEnabled(enabled);
}

void MainWindow::BringToFront() {
  raise();
  activateWindow();
}

void MainWindow::ApplyMenuState(const MenuStateResult& r) {
  ApplyMenuSettings(r.settings);
  SetStatusText(1, r.slotPanelText);
}

MenuInputs MainWindow::WindowMenuInputs() const {
  MenuInputs in = CurrentMenuInputs();
  in.viewOnly = params_.CmdLineMode != 0 && params_.ViewOnly != 0;
  return in;
}

void MainWindow::SetMenuBar() { ApplyMenuState(ComputeMainWindowMenuBar(WindowMenuInputs())); }

void MainWindow::SetTcpMenuState() { ApplyMenuSettings(ComputeTcpMenuState(CurrentMenuInputs(), App().MaintInfoKind)); }

void MainWindow::OpenConnection() {
  const AppState& app = App();
  std::int32_t result = 0;
  DeviceLibrary* lib = nullptr;
  if (app.ConnIsLan) {
    // Library set-up only, no device reached: made when a device is first
    // reached, so that the library loads then and not while this window
    // opens. A library file that is not there is said now.
    devices_.StartLanOnFirstUse(2, 0, 20, 120);
    lib = &devices_.Tonmar();
  } else {
    const std::int32_t port = app.ini.iComPort;
    result = devices_.OpenCom(port);
    if (devices_.LastLoaderError() == 0) {
      devices_.SaveCom(port);
      devices_.InitCom(port);
    }
    lib = &devices_.Brevik();
  }
  // A library that cannot be loaded, and a serial port that cannot be opened,
  // are said at once; the device's other results are reported by the first
  // device operation.
  const std::int32_t loader = devices_.LastLoaderError();
  if (loader != 0) {
    ui::Dialogs::Message(this, QString::fromStdString(DeviceLibErrorText(loader, *lib)),
                         ui::FromCp932(app.AppTitle), ui::DlgButtons::Ok, ui::DlgIcon::Critical);
  } else if (!app.ConnIsLan && result != 0) {
    ui::Dialogs::Message(this, ui::FromCp932(GetErrMsg(result)), ui::FromCp932(app.AppTitle));
  }
}

bool MainWindow::Load() {
  // From the start on, a write past the file-size limit ("ulimit -f") is a
  // failed write, told with its file and the limit like any other, not the
  // end of the program with the user's data.
  IgnoreFileSizeSignal();
  AppState& app = App();
  setWindowTitle(QString());
  // Folders the program writes into.
  for (const auto* dir : {&app.paths.DataDir, &app.paths.PgmDir, &app.paths.BootDir, &app.paths.TempDir}) {
    std::error_code ec;
    if (!dir->empty()) std::filesystem::create_directories(*dir, ec);
  }
  // The ini reading already sets menu marks (the MCU format) and reads the
  // Zengin TCP/IP definitions: the window and the hook are in place first.
  Ui().mainWindow = this;
  Ui().children = this;
  if (Ui().slotPicker == nullptr) Ui().slotPicker = &ProgramSlotPicker();
  app.CmdLineMode = params_.CmdLineMode;
  app.SntpSnmpMode = params_.SntpSnmpMode;
  app.readZtcpDefExtra = [] { ReadZtcpDefExtra(ProgramSetupCtx()); };
  if (InitAppState() == 0) return false;
  if (params_.CmdLineMode) app.CurSlot = static_cast<std::int16_t>(params_.Slot);
  // Zengin work files a previous run left behind, in the program's private
  // Temp folder; the certificate folders of the code-83 slots. A Temp that
  // cannot be made private (a link, a file, another owner's folder) is not
  // cleaned: what lies there is not the program's.
  FileFailure tempWhy;
  const bool tempReady = PrepareTempFolder(app.paths.TempDir, &tempWhy);
  if (tempReady) DeleteTempFiles(app.paths.TempDir, true, true);
  // The certificate folders a killed package read left half filled beside
  // the slots' folders.
  RemoveLeftoverCertFolders(app.paths.CertDir);
  // Certificate folders an earlier version made open to others.
  KeepCertFoldersPrivate(app.paths.CertDir);
  if (!params_.CmdLineMode && Ui().ztls) Ui().ztls->MakeCertificateFolder();
  // Parameter mode on a TLS slot prepares that slot's certificate folder,
  // also where the program defaults fill the slot.
  if (params_.CmdLineMode && params_.Protocol == 83)
    MakeUnitCertFolder(CertFoldersOf(app.paths.CertDir, params_.Slot), app.paths.CertDir);

  const QString suffix = app.ConnIsLan ? QStringLiteral("  (LAN接続)") : QStringLiteral("  (COM接続)");
  setWindowTitle(ui::FromCp932(app.ModelName) + QLatin1Char(' ') + ui::FromCp932(kAppTitleMain) + suffix);
  app.AppTitle = kAppTitleMain;
  if (!tempReady) {
    ui::Dialogs::Message(this, ui::FromCp932(TempFolderMessage(app.paths.TempDir, tempWhy)), ui::FromCp932(app.AppTitle),
                         ui::DlgButtons::Ok, ui::DlgIcon::Exclamation);
  }

  // The menus as the rules give them for this run (the connection, parameter
  // mode, the conversion that is offered nowhere included).
  SetMenuBar();
  OpenConnection();
  SetTcpMenuState();
  if (params_.CmdLineMode) {
    std::string why;
    if (!LoadParamSlot(params_, &why)) {
      ui::Dialogs::StartError(QString::fromUtf8(kParamLoadFailed) +
                              (why.empty() ? QString() : QStringLiteral("\r\n") + QString::fromStdString(why)));
      return false;
    }
    editorAtShow_ = true;
  }
  return true;
}

void MainWindow::ShowOnScreen() { ShowWithin(screen()->availableGeometry()); }

void MainWindow::ShowWithin(const QRect& room) {
  // The window manager's frame is not known before the window shows: room
  // for a title bar and borders is what a screen needs besides the window.
  // The size is settled before the window shows, so that an editor opened
  // as it shows (parameter mode) finds the child area it keeps.
  resize(std::min(width(), room.width() - kScreenFrameWidth), std::min(height(), room.height() - kScreenFrameHeight));
  show();
}

void MainWindow::showEvent(QShowEvent* e) {
  MainWindowBase::showEvent(e);
  if (!editorAtShow_ || e->spontaneous()) return;
  editorAtShow_ = false;
  // A child fits itself to the child area when it first becomes active: it
  // opens once the window shows and has laid that area out, as the setup
  // menu opens it in an interactive start (not before, at the unshown
  // area's size of a few pixels).
  OpenSetupEditor(*host_);
}

bool MainWindow::ChildrenLetTheProgramEnd() {
  // The active child first: the box the user typed into is in it.
  QList<QMdiSubWindow*> subs = mdi_->subWindowList();
  if (activeSub_ != nullptr && subs.removeOne(activeSub_)) subs.prepend(activeSub_);
  for (QMdiSubWindow* sub : subs) {
    auto* child = dynamic_cast<ChildWindowInterface*>(sub->widget());
    if (child != nullptr && child->QueryDataReplace() != 0) return false;
  }
  return true;
}

bool MainWindow::BoxLeftWithoutAWord() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || !mdi_->isAncestorOf(focus)) return true;
  const int asked = ui::Dialogs::Asked();
  ui::LeaveAndComeBack(focus);
  return ui::Dialogs::Asked() == asked;
}

void MainWindow::OnCommand(const QString& name, std::function<void()> command) {
  QAction* a = Action(name);
  if (a == nullptr) return;
  connect(a, &QAction::triggered, this, [this, a, command = std::move(command)] {
    // (the menus are closed by now, the focus back where the user was)
    if (!BoxLeftWithoutAWord()) {
      if (a->isCheckable()) a->setChecked(!a->isChecked());
      return;
    }
    command();
  });
}

bool MainWindow::QueryClose() {
  // The box the user is in is left first, as a click into another box
  // leaves it: a value its check puts right is said before any question,
  // and the program goes on with the focus back in the box, where the user
  // sees what it now holds.
  if (!BoxLeftWithoutAWord()) return false;
  // The end would throw away a text typed into a child's box that its field
  // did not take, as a read would: that box's refusal comes before any
  // question, and the program goes on with the box as it was.
  if (!ChildrenLetTheProgramEnd()) return false;
  const AppState& app = App();
  const QString title = ui::FromCp932(app.AppTitle);
  bool close = true;
  if (params_.CmdLineMode) {
    if (!params_.ViewOnly &&
        ui::Dialogs::Message(this, QStringLiteral("終了してもよろしいですか?"), title, ui::DlgButtons::OkCancel) !=
            ui::DlgAnswer::Ok)
      close = false;
  } else {
    bool unsaved = false;
    for (auto f : Setup().SlotModified) unsaved = unsaved || f != 0;
    for (auto f : Shell().OptionParamChanged) unsaved = unsaved || f != 0;
    if (unsaved && ui::Dialogs::Message(this, QStringLiteral("ｾｯﾄｱｯﾌﾟ情報が保存されていません。終了してもよろしいですか?"),
                                        title, ui::DlgButtons::OkCancel) != ui::DlgAnswer::Ok)
      close = false;
  }
  // Only when the program is to end are the certificate folders offered for
  // deletion (Cancel there keeps it running); they go once it really ends.
  deleteCertificates_ = false;
  if (close && Ui().ztls) {
    const ZtlsPackageService::CertExit answer = Ui().ztls->AskDeleteCertificateFolder();
    if (answer == ZtlsPackageService::CertExit::Cancel) close = false;
    deleteCertificates_ = answer == ZtlsPackageService::CertExit::Delete;
  }
  return close;
}

void MainWindow::closeEvent(QCloseEvent* e) {
  // A long operation is running: the close box and the window menu are refused.
  if (frame_->Waiting()) {
    e->ignore();
    return;
  }
  if (!QueryClose()) {
    e->ignore();
    return;
  }
  // The questions are answered: the children close without their checks.
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (auto* child = dynamic_cast<ChildWindowInterface*>(sub->widget())) child->MarkClose(CloseMode::Shutdown);
  mdi_->closeAllSubWindows();
  if (!mdi_->subWindowList().isEmpty()) {
    e->ignore();
    return;
  }
  if (!closing_) {
    closing_ = true;
    if (deleteCertificates_ && Ui().ztls) Ui().ztls->DeleteCertificateFolder();
    SaveAppStateAtExit();
  }
  e->accept();
}

void MainWindow::OnQuit() { close(); }

QMdiSubWindow* MainWindow::AddChild(QWidget* child, int kind) {
  child->setAttribute(Qt::WA_DeleteOnClose);
  child->setProperty("kiptelChildKind", kind);
  // (a frame that keeps the focus where it is as the window is maximised
  // or restored)
  QMdiSubWindow* sub = mdi_->addSubWindow(ui::NewChildFrame(child));
  CloseByCtrlF4(sub);
  App().WindowRegistry.SetOpen(kind, true);
  // The registry changes when the window goes, not when Qt deletes it later.
  connect(sub, &QObject::destroyed, this, [this, kind, sub] {
    if (activeSub_ == sub) activeSub_ = nullptr;
    OnChildGone(kind);
  });
  sub->show();
  mdi_->setActiveSubWindow(sub);
  return sub;
}

void MainWindow::CloseByCtrlF4(QMdiSubWindow* sub) {
  // Ctrl+F4 closes a child window as its window menu's close item does, on
  // every desktop: the close keys of some (Ctrl+W alone) lack it. The
  // desktop's own keys stay.
  const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
  const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
  if (sub->systemMenu() == nullptr || keys.isEmpty() || keys.contains(ctrlF4)) return;
  for (QAction* a : sub->systemMenu()->actions())
    if (a->shortcuts() == keys) a->setShortcuts(QList<QKeySequence>{ctrlF4} + keys);
}

void MainWindow::OnSubWindowActivated(QMdiSubWindow* sub) {
  // A modal dialog or another application taking the focus reports no active
  // child; the child that was active stays the active one.
  if (!sub || sub == activeSub_) return;
  ChildRegistry& reg = App().WindowRegistry;
  if (activeSub_ && activeSub_->widget()) {
    bool ok = false;
    int old = activeSub_->widget()->property("kiptelChildKind").toInt(&ok);
    if (ok) reg.SetActive(old, false);
  }
  activeSub_ = sub;
  bool ok = false;
  int kind = sub->widget() ? sub->widget()->property("kiptelChildKind").toInt(&ok) : -1;
  if (!ok) return;
  reg.SetActive(kind, true);
  // The child shows its slot and sets the menus itself; otherwise the main
  // state with the data and print items of the commands it carries out.
  auto* child = dynamic_cast<ChildWindowInterface*>(sub->widget());
  if (child != nullptr && child->Activated()) return;
  ApplyMenuState(ComputeMainMenuState(CurrentMenuInputs()));
}

QMdiSubWindow* MainWindow::SubWindowOf(int kind) const {
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    bool ok = false;
    if (sub->widget() && sub->widget()->property("kiptelChildKind").toInt(&ok) == kind && ok) return sub;
  }
  return nullptr;
}

std::int32_t MainWindow::QuerySlotChange(int kind, std::int16_t slot) {
  QMdiSubWindow* sub = SubWindowOf(kind);
  auto* child = sub ? dynamic_cast<ChildWindowInterface*>(sub->widget()) : nullptr;
  return child ? child->QuerySlotChange(slot) : 0;
}

void MainWindow::Unload(int kind) {
  if (QMdiSubWindow* sub = SubWindowOf(kind)) {
    if (auto* child = dynamic_cast<ChildWindowInterface*>(sub->widget())) child->MarkClose(CloseMode::Code);
    sub->close();
    if (!sub->isVisible()) delete sub;  // the registry changes now, not at the next event loop pass
  }
}

void MainWindow::SetCaption(int kind, const std::string& caption) {
  if (QMdiSubWindow* sub = SubWindowOf(kind)) sub->setWindowTitle(ui::FromCp932(caption));
}

void MainWindow::OnChildGone(int kind) {
  App().WindowRegistry.SetOpen(kind, false);
  // The menus go back to the main window's own state only when no child is
  // active: a window that closes behind the active one (the security window
  // leaves when another child comes up) leaves that child's menus as they are.
  if (!closing_ && activeSub_ == nullptr) SetMenuBar();
}

std::int32_t MainWindow::ResetSlot(int slot) {
  const AppState& app = App();
  if (slot < 0 || slot >= kAppSlots) return -1;
  if (!app.ConnIsLan) return devices_.KobReset(slot);
  if (std::int32_t rc = devices_.StartLan(app.ini.SlotLanAddr[slot])) return rc;
  std::int32_t rc = devices_.LKobReset(slot);
  devices_.EndLan(slot);
  return rc;
}

std::unique_ptr<DefaultsHooks> MainWindow::MakeDefaultsHooks() {
  return std::make_unique<ui::FrameDefaultsHooks>(*frame_, Ui().slotPicker, [this](int slot) { return ResetSlot(slot); });
}

namespace {

// Holds the drawing of `window` back to a turn of the event loop of its
// own: a child window just shown and filled (the activation fills every
// sheet of an editor) and its drawing in one stretch would hold the main
// window still for both. What is to be drawn stays marked; the drawing asked
// for meanwhile is asked again by a timer (a call queued without one would
// come in the same turn).
class DrawAtTurnOfItsOwn : public QObject {
 public:
  explicit DrawAtTurnOfItsOwn(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    auto* later = new QTimer(this);
    later->setSingleShot(true);
    connect(later, &QTimer::timeout, this, [this] {
      window_->removeEventFilter(this);
      if (held_) QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
      deleteLater();
    });
    later->start(0);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != window_ || e->type() != QEvent::UpdateRequest) return false;
    held_ = true;
    return true;
  }

 private:
  QWidget* window_;
  bool held_ = false;
};

}  // namespace

bool MainWindow::OpenChild(int kind) {
  const ChildFactory* factory = FactoryOf(kind);
  if (factory == nullptr) return false;
  QPointer<QWidget> child;
  {
    // (built sheet by sheet, a turn of the event loop after each)
    const ui::BuildingInTurns inTurns;
    child = (*factory)(*this);
  }
  // The event loop runs between building the window, measuring it (the size
  // it asks for, which asks every sheet of a setup editor for its own) and
  // showing it (its activation shows the slot in it), the window not yet
  // shown and the user's input kept waiting: all in one stretch would hold
  // the main window still for all.
  const auto turn = [&child] {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return child != nullptr;
  };
  if (child == nullptr || !turn()) return false;
  child->sizeHint();
  if (!turn()) return false;
  AddChild(child, kind);
  new DrawAtTurnOfItsOwn(this);
  return true;
}

void MainWindow::BringChildToFront(int kind) {
  if (QMdiSubWindow* sub = SubWindowOf(kind)) {
    mdi_->setActiveSubWindow(sub);
    sub->raise();
  }
}

ChildHost& MainWindow::Host() { return *host_; }

void MainWindow::SyncSlotChecks() {
  const int cur = App().CurSlot;
  for (int i = 0; i < kMenuSlots; ++i)
    if (QAction* a = Action(ArrayName("menuSlotCheck", i))) a->setChecked(i == cur);
}

void MainWindow::RunSlotSwitch(int slot) {
  const SlotSwitchResult result = SwitchSlot(*host_, slot);
  // An editor opened while the child area was disabled becomes the active
  // child now that the area is enabled again.
  if (result == SlotSwitchResult::Replaced && App().WindowRegistry.FindActiveWindow() < 0) {
    const QList<QMdiSubWindow*> subs = mdi_->subWindowList(QMdiArea::CreationOrder);
    if (!subs.isEmpty()) {
      // The event loop runs once between building the editor and showing
      // the slot in it (its activation), the editor not yet drawn and the
      // user's input kept waiting: both in one stretch would hold the
      // window still for both.
      QPointer<QMdiSubWindow> sub = subs.back();
      sub->setUpdatesEnabled(false);
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (sub != nullptr) {
        sub->setUpdatesEnabled(true);
        mdi_->setActiveSubWindow(nullptr);
        mdi_->setActiveSubWindow(sub);
        new DrawAtTurnOfItsOwn(this);
      }
    }
  }
  // Only the current slot's item is checked, whatever the outcome.
  SyncSlotChecks();
}

void MainWindow::SetPrintDialogHook(PrintDialogHook hook) { PrintHook() = std::move(hook); }

bool MainWindow::IsPrintExec() {
  const char* pdf = std::getenv(ui::kPrintPdfEnv);
  const bool toPdf = pdf != nullptr && *pdf != '\0';
  chosenPrinter_ = {};
  bool accepted = true;
  if (PrintHook()) {
    std::optional<ui::PrintTarget> chosen = PrintHook()(this);
    accepted = chosen.has_value();
    if (accepted) chosenPrinter_ = *chosen;
  } else if (!toPdf) {
    if (ui::PrintSupport* support = ui::ProgramPrintSupport()) {
      // No printer installed: the dialog opens on its PDF file choice.
      std::optional<ui::PrintTarget> chosen =
          support->ChooseOutput(this, QStringLiteral("Kiptel2"),
                                QString::fromStdString((App().paths.DataDir / "Kiptel2.pdf").string()),
                                [](QWidget* dialog) { ui::TakeAsTypedInQtDialog(dialog); });
      accepted = chosen.has_value();
      if (accepted) chosenPrinter_ = *chosen;
    } else {
      // Without Qt's print support no output can be offered.
      ui::TellNoPrinter();
      accepted = false;
    }
  }
  BringToFront();
  return accepted;
}

}  // namespace kiptel
