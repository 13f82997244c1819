// Long-operation hooks that record what a dialog's work asked of the frame.
#pragma once

#include <string>
#include <vector>

#include "app/setupdata/defaults.h"

namespace kiptel::testing {

// Keeps each hook call as a short word in `calls`, in the order made, so that a test can compare
// the whole sequence with one expected list.
struct RecordingHooks : DefaultsHooks {
  std::vector<std::string> calls;
  void BringMainToFront() override { calls.push_back("front"); }
  // The word is the reverse of the flag: nonzero is kept as "wait-off", zero as "wait-on".
  void SetWaitState(Flag16 on) override { calls.push_back(on ? "wait-off" : "wait-on"); }
  void ProgressStart(std::int16_t total, std::int16_t start, const std::string&) override {
    calls.push_back("start " + std::to_string(total) + " " + std::to_string(start));
  }
  void ProgressStep() override { calls.push_back("step"); }
  void ProgressEnd() override { calls.push_back("end"); }
  void ShowResultAndReset() override { calls.push_back("result"); }
};

}  // namespace kiptel::testing
