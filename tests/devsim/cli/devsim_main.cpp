// devsim: runs the device simulator until its input ends, for trying the
// device libraries by hand. Prints where it listens; "log" prints the
// requests received so far in hex, "quit" (or end of input) stops it.
// Options: see --help (faults, fixed ports, the demo device).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tests/devsim/devsim.h"

namespace {

// Turns the command line into simulator options, a demo flag and a list of faults, then runs one
// simulator and serves a small text console. The whole command line is checked first, so a wrong
// argument ends the program before any pty or port is opened. The simulator is then filled with
// the demo device if asked, given its faults, and its addresses are printed for the user or a
// calling script. After that the main thread only waits on standard input, and leaving that loop
// destroys the simulator.
const char kUsage[] =
    "usage: devsim_cli [--first-port N] [--demo] [--fault CODE:KIND]... [--help]\n"
    "\n"
    "Runs the Kob device simulator: 15 slots of device memory behind a pty (serial\n"
    "frames, COM port of libbrevik.so) and one TCP listener per slot on 127.0.0.1\n"
    "(libtonmar.so). Prints the pty, the modem-line file and the ports, then reads\n"
    "commands: \"log\" prints the requests received so far in hex, \"quit\" (or the\n"
    "end of input) stops.\n"
    "\n"
    "  --first-port N     slot s listens on port N + s (else ports the system chooses)\n"
    "  --demo             the demo device (setups, maintenance data); its slots'\n"
    "                     protocol codes are printed as \"demo slot S protocol P\"\n"
    "  --fault CODE:KIND  every request with the code CODE (two hex digits, e.g. F6,\n"
    "                     F2; \"any\" for every code) is answered with the fault KIND,\n"
    "                     until the program ends. Give it once per code; where two\n"
    "                     match a request, the first given applies. KIND is one of\n"
    "      status=XX        the reply carries the status byte XX (hex, not 00)\n"
    "      status-badcheck=XX  the status byte XX and a wrong check byte / sum\n"
    "      badcheck         a wrong check byte (serial) or sum (LAN)\n"
    "      stale            first a reply of another request (serial: another slot;\n"
    "                       LAN: bytes 0 and 1 not swapped), then the real one\n"
    "      noise            serial: noise bytes before the frame\n"
    "      half             the first half of the reply, then nothing\n"
    "      silence          no reply at all\n"
    "      drop             LAN: half the reply (none for a request without reply),\n"
    "                       then the connection is closed; serial: as half\n"
    "      oversize         a reply larger than the libraries' receive buffer\n"
    "      short            a memory read (F2) answers one data byte fewer\n"
    "      late             the reply comes only after the next request, just before\n"
    "                       its reply (as a reply that missed its time-out)\n"
    "  --help             this text\n"
    "\n"
    "Example: devsim_cli --fault F6:oversize --fault E1:status=21\n";

}  // namespace

// Exit status: 0 after --help, "quit" or end of input, 1 when an exception ends the run, 2 for a
// bad argument.
int main(int argc, char** argv) {
  devsim::Options options;
  bool demo = false;
  std::vector<devsim::FaultSpec> faults;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--demo") {
      demo = true;
      continue;
    }
    // Without a value after it, the option fails this test and is reported below as an unknown
    // argument.
    if (arg == "--first-port" && i + 1 < argc) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      // The last slot must still get a valid port: with 15 slots the limit is 65535 - 14 = 65521,
      // which puts slot 14 on 65535. An empty value passes the end test but parses as 0, so the
      // lower bound rejects it.
      if (*end != '\0' || port < 1 || port > 65535 - (devsim::kSlots - 1)) {
        std::fprintf(stderr, "devsim_cli: --first-port takes 1 to %d\n", 65535 - (devsim::kSlots - 1));
        return 2;
      }
      options.first_port = static_cast<uint16_t>(port);
      continue;
    }
    std::string spec;
    if (arg == "--fault" && i + 1 < argc) {
      spec = argv[++i];
    } else if (arg.rfind("--fault=", 0) == 0) {
      // The joined form: "--fault=F6:half" leaves "F6:half", the same text the two-argument form
      // takes from the next argument.
      spec = arg.substr(std::strlen("--fault="));
    } else {
      std::fprintf(stderr, "devsim_cli: unknown argument \"%s\"\n%s", arg.c_str(), kUsage);
      return 2;
    }
    devsim::FaultSpec f;
    std::string why;
    if (!devsim::parse_fault(spec, f, &why)) {
      std::fprintf(stderr, "devsim_cli: --fault %s: %s\n", spec.c_str(), why.c_str());
      return 2;
    }
    faults.push_back(f);
  }

  try {
    devsim::Simulator sim(options);
    // The demo goes in before the faults because its setups are written as requests through the
    // simulator's own answer path, and a failing return code there throws.
    if (demo) devsim::load_demo(sim);
    // Injected in command-line order, which decides between two faults that match the same
    // request.
    for (const auto& f : faults) sim.inject(f);
    std::printf("pty %s\nmodem-file %s\n", sim.pty_path().c_str(), sim.modem_file().c_str());
    for (int s = 0; s < devsim::kSlots; ++s) std::printf("slot %d 127.0.0.1:%u\n", s, sim.port(s));
    if (demo)
      for (const auto& d : devsim::kDemoSlots) std::printf("demo slot %d protocol %d\n", d.slot, d.protocol);
    for (const auto& f : faults) {
      // Code 0 stands for "any" here, so it is printed as a word and not as 00.
      if (f.code)
        std::printf("fault %02X %s", f.code, devsim::fault_name(f.kind));
      else
        std::printf("fault any %s", devsim::fault_name(f.kind));
      // Only these two kinds carry a status byte.
      if (f.kind == devsim::Fault::kStatus || f.kind == devsim::Fault::kStatusBadCheck) std::printf("=%02X", f.status);
      std::printf("\n");
    }
    std::printf("set KOB_COM1=%s KOB_MODEM_TTY=%s KOB_MODEM_FILE=%s and preload libkob_modem_shim.so\n",
                sim.pty_path().c_str(), sim.pty_path().c_str(), sim.modem_file().c_str());
    // Standard output to a pipe is block-buffered, so without the flush a script waiting for the
    // ports would see nothing while the loop below blocks on input.
    std::fflush(stdout);
    std::string line;
    // Commands must match exactly; other lines, "quit" with a trailing blank included, are ignored
    // silently.
    while (std::getline(std::cin, line)) {
      if (line == "quit") break;
      if (line == "log") {
        for (const auto& e : sim.log()) {
          // The optional parts collapse to empty strings, so a good request without a fault prints
          // as "lan slot 3 code F2:" followed by its bytes.
          std::printf("%s slot %d code %02X%s%s%s:", e.transport == devsim::Transport::kSerial ? "serial" : "lan",
                      e.slot, e.code, e.check_ok ? "" : " (bad check)",
                      e.fault == devsim::Fault::kNone ? "" : " fault ",
                      e.fault == devsim::Fault::kNone ? "" : devsim::fault_name(e.fault));
          for (uint8_t b : e.wire) std::printf(" %02X", b);
          std::printf("\n");
        }
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "devsim_cli: %s\n", e.what());
    return 1;
  }
  return 0;
}
