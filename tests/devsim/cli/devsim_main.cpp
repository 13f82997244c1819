// devsim: runs the device simulator until its input ends, for trying the
// device libraries by hand. Prints where it listens; "log" prints the
// requests received so far in hex, "quit" (or end of input) stops it.
//
// Options: --first-port N   slot s listens on N + s (else ports the system
//                           chooses)
//          --demo           the demo device (setups, maintenance data); its
//                           slots' protocol codes are printed as
//                           "demo slot S protocol P"
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "tests/devsim/devsim.h"

int main(int argc, char** argv) {
  devsim::Options options;
  bool demo = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--demo") {
      demo = true;
    } else if (arg == "--first-port" && i + 1 < argc) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || port < 1 || port > 65535 - (devsim::kSlots - 1)) {
        std::fprintf(stderr, "devsim: --first-port takes 1 to %d\n", 65535 - (devsim::kSlots - 1));
        return 2;
      }
      options.first_port = static_cast<uint16_t>(port);
    } else {
      std::fprintf(stderr, "usage: devsim_cli [--first-port N] [--demo]\n");
      return 2;
    }
  }
  try {
    devsim::Simulator sim(options);
    if (demo) devsim::load_demo(sim);
    std::printf("pty %s\nmodem-file %s\n", sim.pty_path().c_str(), sim.modem_file().c_str());
    for (int s = 0; s < devsim::kSlots; ++s) std::printf("slot %d 127.0.0.1:%u\n", s, sim.port(s));
    if (demo)
      for (const auto& d : devsim::kDemoSlots) std::printf("demo slot %d protocol %d\n", d.slot, d.protocol);
    std::printf("set KOB_COM1=%s KOB_MODEM_TTY=%s KOB_MODEM_FILE=%s and preload libkob_modem_shim.so\n",
                sim.pty_path().c_str(), sim.pty_path().c_str(), sim.modem_file().c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line == "quit") break;
      if (line == "log") {
        for (const auto& e : sim.log()) {
          std::printf("%s slot %d code %02X%s:", e.transport == devsim::Transport::kSerial ? "serial" : "lan",
                      e.slot, e.code, e.check_ok ? "" : " (bad check)");
          for (uint8_t b : e.wire) std::printf(" %02X", b);
          std::printf("\n");
        }
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
