// Slow work of the program's own off the window's thread.
//
// Principles of operation
//   A key derivation, or writing or parsing a large file, would hold the
//   window's event loop still for a noticeable time. Such work goes the way
//   the device calls go (devicelib.h): through the installed device-call
//   runner, which in the program carries it out on the long-operation
//   frame's device worker thread while the window's thread turns its event
//   loop without the user's input (repaints and timers go on; clicks and
//   keys wait until the work has ended, as they waited while the work ran in
//   place). Without a runner (tests, tools), or when the runner refuses
//   (device work is running), the work runs in place. Either way the call
//   returns once the work has ended, and what the work throws is thrown here.
//
//   The work touches no widget and no window service (questions stay with
//   the caller, before or after it), and only data the windows do not change
//   meanwhile: copies, or the state of an operation that holds the input.
#pragma once

#include <atomic>
#include <functional>

namespace kiptel {

void RunSlowWork(const std::function<void()>& work);

// The steps of slow work done so far, counted by the work on its own thread.
class SlowWorkSteps {
 public:
  void StepDone() { done_.fetch_add(1); }
  int Done() const { return done_.load(); }

 private:
  std::atomic<int> done_{0};
};

// Slow work that tells how far it has come: `work` is handed the count of its
// steps, which it raises as each step ends; `stepShown` is called on the
// calling thread once for each step done, as the steps end (a step the
// window's thread has not seen yet, once the work has ended, before this
// returns), so that the window's progress follows the work.
void RunSlowWork(const std::function<void(SlowWorkSteps&)>& work, const std::function<void()>& stepShown);

}  // namespace kiptel
