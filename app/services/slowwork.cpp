// Slow work off the window's thread; see slowwork.h.
#include "app/services/slowwork.h"

#include "app/services/devicelib.h"

namespace kiptel {

void RunSlowWork(const std::function<void()>& work) {
  bool ran = false;
  RunDeviceCall([&] {
    ran = true;
    work();
    return 0;
  });
  // The flag, not the runner's result, tells whether the work was taken, so it is not run a second
  // time.
  if (!ran) work();
}

void RunSlowWork(const std::function<void(SlowWorkSteps&)>& work, const std::function<void()>& stepShown) {
  SlowWorkSteps steps;
  int shown = 0;
  const auto catchUp = [&] {
    // The count is read once per call; steps ending during the loop wait for the next call.
    for (const int done = steps.Done(); shown < done; ++shown)
      if (stepShown) stepShown();
  };
  bool ran = false;
  RunDeviceCall(
      [&] {
        ran = true;
        work(steps);
        return 0;
      },
      catchUp);
  if (!ran) work(steps);
  // Reports the steps that ended after the runner's last call of catchUp, or all of them when the
  // work ran in place.
  catchUp();
}

}  // namespace kiptel
