// The long-operation frame: busy window, wait state, status-bar progress, the
// one-tick wait timer and the per-slot result list with its restart offer.
//
// Threads. A long operation runs inside its menu command on the GUI thread,
// and so does everything it asks of the windows (questions, file dialogs,
// the slot picker, progress, waits): they come in the operation's own order.
// Only the device work, and slow work of the program's own (a key derivation,
// writing or parsing a large file: app/services/slowwork.h), leave that
// thread: every call into a device library (the binding of
// app/services/devicelib.h hands each export call to RunDeviceWork) runs on
// the frame's one device worker thread while the GUI
// thread keeps turning its event loop without user input: the windows
// repaint, timers fire, the window system sees a live program, and the
// user's clicks and keys wait until the call has ended, exactly as they
// waited on the blocking call before. Between device calls the operation
// processes pending events at each progress step and in every wait. The
// wait state disables the menu bar and the child area of the main window (so
// message boxes of the operation stay usable) and makes the main window
// refuse its close box; the busy window cannot be closed by the user.
// LongOpScope ends the wait state, the busy window and the progress on every
// way out of a block, an exception included.
//
// The rule for all code: reach the device only through Device() (or the
// library binding, DeviceLibs) and never from a thread of your own; the call
// then runs on the worker by itself. Code handed to RunDeviceWork touches no
// widget and no window service.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/services/longop.h"
#include "app/services/qt/focus/focusreturn.h"

class QLabel;
class QMainWindow;
class QTimer;

namespace kiptel::ui {

// frmBusy: one centred line of text; refuses the user's close requests. It
// belongs to the window it serves (`served`, the main window), so that the
// window system keeps it in front of that window: a click there during the
// operation does not hide it. It offers no minimise or maximise (minimised,
// it took the main window with it) and goes back to its size when a window
// manager does either all the same.
class BusyWindow : public QDialog {
  Q_OBJECT
 public:
  BusyWindow(const QString& text, const QString& caption, QWidget* served = nullptr);
  QString Text() const;

 public slots:
  void reject() override {}  // Escape does not close it

 protected:
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QLabel* label_;
};

// What the frame needs of the main window.
struct FrameHost {
  QMainWindow* main = nullptr;
  std::array<QLabel*, 3> panels{};         // status-bar panels 1 to 3
  QTimer* busyTimer = nullptr;             // tmBusy: single-shot
  std::function<QWidget*()> activeChild;   // nullptr when no child is active
  std::function<QString()> appTitle;       // title of the frame's messages
};

class DeviceWorker;

class LongOpFrame : public QObject {
  Q_OBJECT
 public:
  explicit LongOpFrame(FrameHost host, QObject* parent = nullptr);
  ~LongOpFrame() override;

  // The frame of the running main window (nullptr before it exists).
  static LongOpFrame* Current();

  void ShowBusy(const QString& text);
  void HideBusy();
  BusyWindow* Busy() const { return busy_; }

  void SetWaitState(bool enabled);
  bool Waiting() const { return waiting_; }

  void ProgressStart(std::int16_t total, std::int16_t current, const QString& text);
  void ProgressStep();
  void ProgressEnd();
  std::int16_t ProgressTotal() const { return total_; }
  std::int16_t ProgressCurrent() const { return current_; }

  // Arms tmBusy for one tick of `intervalMs` (scaled by KOB_TIME_SCALE).
  void StartBusyTimer(int intervalMs);
  bool GetBusyTick() const { return busyTick_; }
  void WaitTimerTicks(int intervalMs, int count);
  void WaitTimerSteps(int intervalMs, int count);

  // The result list, then the restart offer for the slots marked in
  // `restart` (entry 15: any marked). `resetSlot` resets one slot and
  // returns 0 when it did; a nonzero result passes the slot over without
  // the wait, and such slots are listed under "ｴﾗｰ終了" after the resets.
  // `restart` is cleared in every case.
  void ShowResultAndReset(int modelKind, const SlotFlagArray& selected, const SlotFlagArray& failed,
                          std::array<std::int16_t, 16>& restart, const std::function<std::int32_t(int)>& resetSlot);
  void ShowSlotErrorList(const QString& text, SlotFlagArray& failed);

  // Raises the main window and makes it the active window, or the modal
  // window open over it when there is one (the keys go there).
  void BringMainToFront();
  QString AppTitle() const;

  // Runs `work` on the device worker thread and returns once it has ended,
  // turning this thread's event loop meanwhile without user input (above);
  // an exception `work` throws is thrown here. `turn` (when set) is called
  // on this thread every 50 ms while the work runs, and once at its end (the
  // progress of work that tells how far it has come). Called off the GUI
  // thread (on the worker itself included), `work` runs in place. A call
  // while another one runs (from an event handled in the meantime) is
  // refused: false, and `work` is not run.
  bool RunDeviceWork(const std::function<void()>& work, const std::function<void()>& turn = {});
  // True while RunDeviceWork waits for its work.
  bool DeviceWorkRunning() const { return deviceWork_; }

 private:
  void SetPercentPanel();
  void SetPanel(int panel, const QString& text);
  // Waits `count` ticks of tmBusy, advancing the progress on each when
  // `stepProgress` is set.
  void WaitTimer(int intervalMs, int count, bool stepProgress);

  FrameHost host_;
  QPointer<BusyWindow> busy_;
  QString busyText_;
  bool waiting_ = false;
  FocusMemo focusBefore_;  // the focus when the wait began
  bool cursorOverridden_ = false;
  std::int16_t total_ = 0;
  std::int16_t current_ = 0;
  bool busyTick_ = false;
  bool deviceWork_ = false;
  std::unique_ptr<DeviceWorker> worker_;  // started at the first device work
};

// Busy window and wait state for the length of a block; the progress ends and
// the main window comes back when the block is left in any way.
class LongOpScope {
 public:
  LongOpScope(LongOpFrame& frame, const QString& busyText);
  ~LongOpScope();
  LongOpScope(const LongOpScope&) = delete;
  LongOpScope& operator=(const LongOpScope&) = delete;

 private:
  LongOpFrame& frame_;
};

// KOB_TIME_SCALE as a multiplier (default 1; ignored when not a positive number).
double TimeScale();

}  // namespace kiptel::ui
