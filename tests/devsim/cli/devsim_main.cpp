// devsim: runs the device simulator until its input ends, for trying the
// device libraries by hand. Prints where it listens; "log" prints the
// requests received so far in hex, "quit" (or end of input) stops it.
#include <cstdio>
#include <iostream>
#include <string>

#include "tests/devsim/devsim.h"

int main() {
  devsim::Simulator sim;
  std::printf("pty %s\nmodem-file %s\n", sim.pty_path().c_str(), sim.modem_file().c_str());
  for (int s = 0; s < devsim::kSlots; ++s) std::printf("slot %d 127.0.0.1:%u\n", s, sim.port(s));
  std::printf("set KOB_COM1=%s KOB_MODEM_TTY=%s KOB_MODEM_FILE=%s and preload libkob_modem_shim.so\n",
              sim.pty_path().c_str(), sim.pty_path().c_str(), sim.modem_file().c_str());
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "quit") break;
    if (line == "log") {
      for (const auto& e : sim.log()) {
        std::printf("%s slot %d code %02X%s:", e.transport == devsim::Transport::kSerial ? "serial" : "lan", e.slot,
                    e.code, e.check_ok ? "" : " (bad check)");
        for (uint8_t b : e.wire) std::printf(" %02X", b);
        std::printf("\n");
      }
      std::fflush(stdout);
    }
  }
  return 0;
}
