// The long-operation frame.
#include "app/services/qt/longop/frame.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"

namespace kiptel::ui {
namespace {

// (read by the device-call runner on whatever thread calls a library)
std::atomic<LongOpFrame*>& CurrentFrame() {
  static std::atomic<LongOpFrame*> frame{nullptr};
  return frame;
}

// Every export call of the device libraries goes through the running frame.
bool RunOnCurrentFrame(const std::function<void()>& call, const std::function<void()>& turn) {
  LongOpFrame* frame = CurrentFrame().load();
  if (frame == nullptr) {
    call();
    return true;
  }
  return frame->RunDeviceWork(call, turn);
}

// The frame texts of longop.h are CP932.

}  // namespace

// The one thread that carries out device work, one piece at a time; it wakes
// the GUI thread's event loop when a piece has ended.
class DeviceWorker {
 public:
  explicit DeviceWorker(QAbstractEventDispatcher* gui) : gui_(gui), thread_([this] { Loop(); }) {}
  ~DeviceWorker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  DeviceWorker(const DeviceWorker&) = delete;
  DeviceWorker& operator=(const DeviceWorker&) = delete;

  // `work` must stay alive until Done().
  void Start(const std::function<void()>& work) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &work;
      done_ = false;
      error_ = nullptr;
    }
    wake_.notify_all();
  }
  bool Done() {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
  }
  // Throws what the ended work threw.
  void Rethrow() {
    std::exception_ptr e;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::swap(e, error_);
    }
    if (e) std::rethrow_exception(e);
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || job_ != nullptr; });
      if (job_ == nullptr) return;  // stopped
      const std::function<void()>* job = job_;
      lock.unlock();
      std::exception_ptr error;
      try {
        (*job)();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      job_ = nullptr;
      error_ = error;
      done_ = true;
      if (gui_) gui_->wakeUp();  // thread-safe
    }
  }

  QAbstractEventDispatcher* gui_;
  std::mutex mutex_;
  std::condition_variable wake_;
  const std::function<void()>* job_ = nullptr;
  bool done_ = false;
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // last: starts once the members above exist
};

double TimeScale() {
  const char* s = std::getenv("KOB_TIME_SCALE");
  if (!s || !*s) return 1.0;
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (end == s || *end != '\0' || !(v > 0.0) || !std::isfinite(v)) return 1.0;
  return v;
}

BusyWindow::BusyWindow(const QString& text, const QString& caption, QWidget* served) : QDialog(served) {
  setObjectName(QStringLiteral("frmBusy"));
  setWindowTitle(caption);
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose, false);
  // A title and the close box (which the window refuses), nothing more: a
  // window that names none of its buttons is given every one by the window
  // system, and its minimise button took the main window away with it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  label_ = new QLabel(text, this);
  label_->setObjectName(QStringLiteral("lblBusyMsg"));
  label_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_, 0, Qt::AlignHCenter);
  setMinimumWidth(240);
}

QString BusyWindow::Text() const { return label_->text(); }

void BusyWindow::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // A window manager that minimises or maximises it all the same (by a key
  // of its own) finds it back as it was.
  if (e->type() == QEvent::WindowStateChange && (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) != 0)
    QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); });
}

void BusyWindow::closeEvent(QCloseEvent* e) {
  // Only the program (HideBusy) removes the busy window, without a close
  // request; the close box and the window menu are refused.
  e->ignore();
}

LongOpFrame::LongOpFrame(FrameHost host, QObject* parent) : QObject(parent), host_(std::move(host)) {
  if (host_.busyTimer) {
    host_.busyTimer->setSingleShot(true);
    connect(host_.busyTimer, &QTimer::timeout, this, [this] {
      busyTick_ = true;
      host_.busyTimer->stop();
    });
  }
  CurrentFrame() = this;
  static const bool installed = [] {
    SetDeviceCallRunner(RunOnCurrentFrame);
    return true;
  }();
  (void)installed;
}

LongOpFrame::~LongOpFrame() {
  HideBusy();
  if (cursorOverridden_) QApplication::restoreOverrideCursor();
  LongOpFrame* self = this;
  CurrentFrame().compare_exchange_strong(self, nullptr);
  worker_.reset();  // joins the worker thread
}

LongOpFrame* LongOpFrame::Current() { return CurrentFrame().load(); }

bool LongOpFrame::RunDeviceWork(const std::function<void()>& work, const std::function<void()>& turn) {
  if (QThread::currentThread() != thread()) {
    work();
    return true;
  }
  if (deviceWork_) return false;
  deviceWork_ = true;
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{deviceWork_};
  if (!worker_) worker_ = std::make_unique<DeviceWorker>(QAbstractEventDispatcher::instance(thread()));
  // The caller's turns, on this thread while the work runs.
  QTimer turns;
  if (turn) {
    turns.setInterval(50);
    connect(&turns, &QTimer::timeout, this, [&turn] { turn(); });
    turns.start();
  }
  worker_->Start(work);
  // Repaints, timers and the window system's requests go on; clicks and keys
  // stay queued for after the work (the ExcludeUserInputEvents flag).
  while (!worker_->Done())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
  turns.stop();
  if (turn) turn();
  worker_->Rethrow();
  return true;
}

QString LongOpFrame::AppTitle() const { return host_.appTitle ? host_.appTitle() : FromCp932(kAppTitleStart); }

void LongOpFrame::ShowBusy(const QString& text) {
  busyText_ = text;
  if (!busy_) busy_ = new BusyWindow(busyText_, AppTitle(), host_.main);
  busy_->show();
  busy_->raise();
}

void LongOpFrame::HideBusy() {
  if (busy_) {
    BusyWindow* w = busy_;
    busy_ = nullptr;
    w->hide();
    delete w;
  }
}

void LongOpFrame::SetWaitState(bool enabled) {
  // Disabling the windows takes the focus from the control the user was in;
  // it goes back there when the wait ends (to the sheet's first control when
  // it has gone, is hidden or disabled), unless the work put the focus on a
  // control of its own.
  // (a window that is not active yet, as a dialog has just closed, keeps
  // the control that takes the focus when it becomes active)
  if (!enabled && !waiting_) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr && host_.main != nullptr) focus = host_.main->focusWidget();
    focusBefore_.Note(focus);
  }
  waiting_ = !enabled;
  if (host_.main) {
    if (QMenuBar* bar = host_.main->menuBar()) {
      // The bar passes its state on to its menus, and a menu copies its own
      // state into its item of the bar, which would wipe out the states the
      // windows gave the items: the menus do not hear it.
      struct KeepItems : QObject {
        bool eventFilter(QObject* /*watched*/, QEvent* e) override { return e->type() == QEvent::EnabledChange; }
      } keep;
      const QList<QMenu*> menus = bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
      for (QMenu* m : menus) m->installEventFilter(&keep);
      bar->setEnabled(enabled);
      for (QMenu* m : menus) m->removeEventFilter(&keep);
    }
    if (host_.main->centralWidget()) host_.main->centralWidget()->setEnabled(enabled);
  }
  if (QWidget* child = host_.activeChild ? host_.activeChild() : nullptr) child->setEnabled(enabled);
  if (enabled) {
    const QWidget* now = QApplication::focusWidget();
    if (now == nullptr || !now->isVisible() || !now->isEnabled()) focusBefore_.Restore();
    else focusBefore_.Clear();
  }
  if (!enabled && !cursorOverridden_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorOverridden_ = true;
  } else if (enabled && cursorOverridden_) {
    QApplication::restoreOverrideCursor();
    cursorOverridden_ = false;
  }
}

void LongOpFrame::SetPanel(int panel, const QString& text) {
  if (panel >= 1 && panel <= 3 && host_.panels[panel - 1]) host_.panels[panel - 1]->setText(text);
}

void LongOpFrame::SetPercentPanel() { SetPanel(3, FromCp932(ProgressPanelText(ProgressPercent(current_, total_)))); }

void LongOpFrame::ProgressStart(std::int16_t total, std::int16_t current, const QString& text) {
  total_ = total;
  current_ = current;
  if (total_ == 0) {
    SetPanel(3, QString());
  } else {
    SetPercentPanel();
  }
  SetPanel(2, text);
  QCoreApplication::processEvents();
}

void LongOpFrame::ProgressStep() {
  if (current_ < total_) ++current_;
  SetPercentPanel();
  // (a step shown while device work runs: its loop turns already, and keeps
  // the user's input for after the work)
  if (!deviceWork_) QCoreApplication::processEvents();
}

void LongOpFrame::ProgressEnd() {
  total_ = 0;
  current_ = 0;
  SetPanel(3, QString());
  SetPanel(2, QString());
}

void LongOpFrame::StartBusyTimer(int intervalMs) {
  busyTick_ = false;
  if (!host_.busyTimer) return;
  int scaled = static_cast<int>(std::lround(intervalMs * TimeScale()));
  host_.busyTimer->setInterval(scaled < 1 ? 1 : scaled);
  host_.busyTimer->start();
}

void LongOpFrame::WaitTimer(int intervalMs, int count, bool stepProgress) {
  if (!host_.busyTimer || count < 1) return;
  int ticks = 0;
  StartBusyTimer(intervalMs);
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!busyTick_) continue;
    if (stepProgress) ProgressStep();
    if (++ticks >= count) return;
    StartBusyTimer(intervalMs);
  }
}

void LongOpFrame::WaitTimerTicks(int intervalMs, int count) { WaitTimer(intervalMs, count, false); }

void LongOpFrame::WaitTimerSteps(int intervalMs, int count) { WaitTimer(intervalMs, count, true); }

void LongOpFrame::BringMainToFront() {
  if (host_.main) {
    host_.main->raise();
    // A modal window still open over it (the dialog the command was started
    // from) stays the window the keys go to: the main window cannot take
    // them while it is open.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* active = modal != nullptr && modal != host_.main && modal->isVisible() ? modal : host_.main;
    active->raise();
    active->activateWindow();
  }
}

void LongOpFrame::ShowResultAndReset(int modelKind, const SlotFlagArray& selected, const SlotFlagArray& failed,
                                     std::array<std::int16_t, 16>& restart,
                                     const std::function<std::int32_t(int)>& resetSlot) {
  Dialogs::Message(host_.main, FromCp932(ResultListText(modelKind, selected, failed)), AppTitle());
  if (restart[15] == -1) {
    const std::string list = RestartListText(modelKind, restart);
    if (!list.empty()) {
      const int n = RestartListCount(modelKind, restart);
      DlgAnswer a = Dialogs::Message(host_.main, FromCp932(RestartQuestionText(list)), AppTitle(), DlgButtons::OkCancel);
      if (a == DlgAnswer::Ok) {
        SlotFlagArray notReset{};
        bool anyNotReset = false;
        {
          ProgressStart(2, 0, QStringLiteral("ﾘｾｯﾄ中です"));
          LongOpScope scope(*this, QStringLiteral("ﾘｾｯﾄ中"));
          for (int s = 0; s < kLongOpSlots; ++s) {
            // Slot 0 is not part of models 2 and 3 and was not in the question.
            if (restart[s] != -1 || (s == 0 && (modelKind == 2 || modelKind == 3))) continue;
            if (resetSlot && resetSlot(s) == 0) {
              WaitTimerSteps(500, n == 1 ? 1 : 2);
            } else {
              notReset[s] = -1;
              anyNotReset = true;
            }
          }
        }
        // A slot that could not be reset is not passed over in silence: the
        // user would take it for restarted.
        if (anyNotReset) Dialogs::Message(host_.main, FromCp932(ResultListText(modelKind, notReset, notReset)), AppTitle());
      }
    }
  }
  restart.fill(0);
  BringMainToFront();
}

void LongOpFrame::ShowSlotErrorList(const QString& text, SlotFlagArray& failed) {
  Dialogs::Message(host_.main, FromCp932(SlotErrorListText(ToCp932(text), failed)), AppTitle());
  failed.fill(0);
  BringMainToFront();
}

LongOpScope::LongOpScope(LongOpFrame& frame, const QString& busyText) : frame_(frame) {
  frame_.ShowBusy(busyText);
  frame_.SetWaitState(false);
}

LongOpScope::~LongOpScope() {
  frame_.SetWaitState(true);
  frame_.HideBusy();
  frame_.ProgressEnd();
}

}  // namespace kiptel::ui
