// Every setup editor on a slot that offers all its sheets: the main control
// unit (slot 0 of the TQ-5180) and each protocol code on the first slot of
// the TQ-5160, which offers every sheet.
#pragma once

#include <cstdint>

namespace kiptel::testing {

struct SetupEditor {
  const char* label;
  int slot;
  std::int32_t code;
  std::int16_t model;
};

inline constexpr SetupEditor kEverySetupEditor[] = {
    {"MCU", 0, 1, 1},        {"BSC", 13, 0, 2},        {"MU", 13, 1, 2},      {"LAPB", 13, 2, 2},
    {"BSC3", 13, 3, 2},      {"X25", 13, 4, 2},        {"X25_4CH", 13, 5, 2}, {"Bkaihan", 13, 6, 2},
    {"SDLC", 13, 7, 2},      {"Ztcp", 13, 8, 2},       {"ZtcpJournal", 13, 81, 2},
    {"Custom", 13, 82, 2},   {"Ztls", 13, 83, 2},
};

}  // namespace kiptel::testing
