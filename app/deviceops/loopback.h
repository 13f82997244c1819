// The loopback test dialog's work: a single or continuous loopback test from
// the current slot's unit to a destination address, over the serial line.
//
// Principles of operation
//   The program-wide `LoopbackState` keeps the destination, the slot's MAC
//   address, the count of completed exchanges and the running/stop flags
//   between openings of the dialog. `LoopbackOk` is the dialog's OK button:
//   it checks the four address boxes, then runs the chosen command. A single
//   test is StartCom, ExecLoopback, EndCom. A continuous test is StartCom,
//   SetLoopback, then ExecLoopback2 until the stop flag is set (by a later OK
//   with "停止", which the dialog's event loop delivers between exchanges) or
//   an exchange fails, then EndCom. A nonzero code is shown after the line is
//   closed; stopping shows nothing.
//
//   The dialog is told what to show through `LoopbackView`. Texts are CP932;
//   the address boxes' texts are ASCII. No Qt; single GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "app/services/device_api.h"
#include "app/setupdata/record.h"
#include "platform/cp932.h"

namespace kiptel {

inline const std::string kLoopbackLanText = Cp("LAN接続では未サポートです");
// Destination address empty or 255.255.255.255.
inline constexpr std::int32_t kErrBadDestAddr = 20010;

struct LoopbackState {
  std::array<std::int32_t, 4> LoopbackAddr{};
  std::array<std::uint8_t, 6> LoopbackMac{};
  std::int32_t LoopbackCount = 0;  // wraps to 0 after 2147483647
  Flag16 LoopbackRunning = 0;
  Flag16 LoopbackStop = 0;
};

// The program-wide state of the test.
LoopbackState& Loopback();

enum class LoopbackCommand { Single = 0, Continuous = 1, Stop = 2 };

struct LoopbackView {
  std::function<void(const std::string&)> setCounter;  // lblCounter
  std::function<void(const std::string&)> setMac;      // lblMac
  std::function<void(bool)> enableCancel;              // cmdCancel
  std::function<void()> yield;                         // lets the event loop run once
  std::function<void()> addressRefused;                // after the address's refusal: its boxes
};

// The four boxes as address values: 0 and the values, or 20010 when all
// boxes are empty or every value is 255. Each value is the box's leading
// number rounded to an integer (an empty box 0, no range check; values
// beyond 32 bits are held at the nearest 32-bit value).
std::int32_t LoopbackAddrFromBoxes(const std::array<std::string, 4>& boxes, std::array<std::int32_t, 4>& addr);

// The OK button. `lan`: the run's connection is the LAN (the test is not
// offered then: a message, no test).
void LoopbackOk(LoopbackState& s, DeviceApi* device, std::int16_t slot, bool lan,
                const std::array<std::string, 4>& boxes, LoopbackCommand command, LoopbackView& view);

// The next count after `count`.
std::int32_t NextLoopbackCount(std::int32_t count);

}  // namespace kiptel
