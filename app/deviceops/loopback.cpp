// Loopback test work; see loopback.h.
#include "app/deviceops/loopback.h"

#include <cmath>
#include <limits>

#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/textutil.h"
#include "app/services/ui_services.h"

namespace kiptel {

LoopbackState& Loopback() {
  static LoopbackState s;
  return s;
}

// The maximum is tested before the addition because signed overflow is undefined in C++:
// 2147483646 gives 2147483647, and that gives 0.
std::int32_t NextLoopbackCount(std::int32_t count) {
  return count >= std::numeric_limits<std::int32_t>::max() ? 0 : count + 1;
}

// `addr` stays untouched when all boxes are empty, but it is already written when the all-255
// check refuses it, so callers must go by the result. Boxes "192", "168", "", "5" give 192, 168,
// 0, 5 and result 0.
std::int32_t LoopbackAddrFromBoxes(const std::array<std::string, 4>& boxes, std::array<std::int32_t, 4>& addr) {
  bool allEmpty = true;
  for (const auto& b : boxes) allEmpty = allEmpty && b.empty();
  if (allEmpty) return kErrBadDestAddr;
  std::array<std::int32_t, 4> v{};
  for (std::size_t k = 0; k < 4; ++k) {
    v[k] = HeldValText(boxes[k], std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  }
  addr = v;
  if (v[0] == 255 && v[1] == 255 && v[2] == 255 && v[3] == 255) return kErrBadDestAddr;
  return 0;
}

namespace {

// The view's callbacks are optional, and calling an empty std::function would throw.
void Show(const std::function<void(const std::string&)>& f, const std::string& text) {
  if (f) f(text);
}

void EnableCancel(LoopbackView& view, bool on) {
  if (view.enableCancel) view.enableCancel(on);
}

std::string MacText(const LoopbackState& s) { return MacAddrToText(std::span<const std::uint8_t, 6>(s.LoopbackMac)); }

// `device` must not be null; LoopbackOk checks that first. `r` keeps the first failure: a failed
// StartCom skips ExecLoopback, while EndCom runs in both cases and its own result is not used.
void RunSingle(LoopbackState& s, DeviceApi* device, std::int16_t slot, LoopbackView& view) {
  s.LoopbackRunning = kFlagSet;
  s.LoopbackStop = 0;
  s.LoopbackCount = 0;
  Show(view.setCounter, "0");
  std::int32_t r = device->StartCom();
  if (r == 0) r = device->ExecLoopback(slot, s.LoopbackAddr, s.LoopbackMac);
  device->EndCom();
  if (r != 0) {
    ShowErrMsg(r);
  } else {
    s.LoopbackCount = 1;
    Show(view.setCounter, "1");
    Show(view.setMac, MacText(s));
  }
  s.LoopbackRunning = 0;
  s.LoopbackStop = kFlagSet;
  EnableCancel(view, true);
}

void RunContinuous(LoopbackState& s, DeviceApi* device, std::int16_t slot, LoopbackView& view) {
  s.LoopbackRunning = kFlagSet;
  // Must be cleared before the loop: a single test or an earlier stop leaves it set, and the loop
  // would then end before its first exchange.
  s.LoopbackStop = 0;
  s.LoopbackCount = 0;
  Show(view.setCounter, "0");
  EnableCancel(view, false);
  std::int32_t r = device->StartCom();
  if (r == 0) r = device->SetLoopback(slot, s.LoopbackAddr, s.LoopbackMac);
  if (r == 0) {
    Show(view.setMac, MacText(s));
    while (s.LoopbackStop == 0) {
      r = device->ExecLoopback2();
      if (r != 0) break;
      s.LoopbackCount = NextLoopbackCount(s.LoopbackCount);
      Show(view.setCounter, TrimNum(s.LoopbackCount));
      // The only point where a stop can get in: the event loop may call LoopbackOk again, nested
      // inside this call, which sets LoopbackStop for the next loop test. That works only if both
      // calls share the same `s`.
      if (view.yield) view.yield();
    }
  }
  device->EndCom();
  if (r != 0) ShowErrMsg(r);
  s.LoopbackRunning = 0;
  EnableCancel(view, true);
}

}  // namespace

void LoopbackOk(LoopbackState& s, DeviceApi* device, std::int16_t slot, bool lan,
                const std::array<std::string, 4>& boxes, LoopbackCommand command, LoopbackView& view) {
  // Handled before the running check, because a stop normally arrives while a test runs and would
  // otherwise be dropped there. Cancel stays disabled until the running test has ended and enables
  // it itself.
  if (command == LoopbackCommand::Stop) {
    s.LoopbackStop = kFlagSet;
    EnableCancel(view, s.LoopbackRunning == 0);
    return;
  }
  if (s.LoopbackRunning != 0) return;  // a test is running: no second one
  if (lan) {
    if (Ui().dialogs) {
      MessageRequest req;
      req.text = kLoopbackLanText;
      req.title = App().AppTitle;
      Ui().dialogs->Message(req);
    }
    return;
  }
  std::array<std::int32_t, 4> addr{};
  const std::int32_t check = LoopbackAddrFromBoxes(boxes, addr);
  if (check != 0) {
    ShowErrMsg(check);
    if (view.addressRefused) view.addressRefused();
    return;
  }
  // Stored only after the check passes, so a refused entry leaves the previous destination in
  // place.
  s.LoopbackAddr = addr;
  if (!device) {
    ShowErrMsg(kDeviceApiUnavailable);
    return;
  }
  if (command == LoopbackCommand::Single) {
    RunSingle(s, device, slot, view);
  } else {
    RunContinuous(s, device, slot, view);
  }
}

}  // namespace kiptel
