// The ini file of a program folder whose slots reach the device simulator,
// for the tests and benchmarks that run Kiptel2's main window against it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "tests/devsim/devsim.h"

namespace kiptel::testing {

// "Kiptel2.ini" for model TQ-5180: slot 0 the MCU, the other slots BSC or
// the protocol code `codes` gives them; the connection over the LAN or the
// serial line; the slots in `lanSlots` at the simulator's LAN addresses, the
// others at 0.0.0.0; TFTP on `tftpPort` (0: a port the system chooses).
inline void WriteSimulatorIni(const std::filesystem::path& file, bool lan, const devsim::Simulator& sim,
                              const std::vector<int>& lanSlots, const std::map<int, int>& codes = {},
                              int tftpPort = 69) {
  std::ofstream ini(file, std::ios::binary);
  for (int s = 0; s < 15; ++s) {
    ini << "[SLOT_INFO_" << s << "]\r\n";
    ini << "bEnable=" << (s <= 12 ? "True" : "False") << "\r\niCom=0\r\n";
    const auto code = codes.find(s);
    ini << "iTejun=" << (code != codes.end() ? code->second : s == 0 ? 1 : 0) << "\r\niTq5170=1\r\niComPort=0\r\n";
    ini << "bLanCon=" << (lan ? "True" : "False") << "\r\n";
    if (std::find(lanSlots.begin(), lanSlots.end(), s) != lanSlots.end()) {
      const auto addr = sim.lan_address(s);
      for (int k = 0; k < 4; ++k) ini << "iIpAdr_" << k + 1 << "=" << addr[static_cast<std::size_t>(k)] << "\r\n";
      ini << "iPortNo=" << addr[4] << "\r\n";
    } else {
      ini << "iIpAdr_1=0\r\niIpAdr_2=0\r\niIpAdr_3=0\r\niIpAdr_4=0\r\niPortNo=999\r\n";
    }
    ini << "iTftpPortNo=" << tftpPort << "\r\n";
  }
}

}  // namespace kiptel::testing
