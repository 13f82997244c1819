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
  if (!ran) work();
}

}  // namespace kiptel
