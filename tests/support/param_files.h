// Parameter-mode files for the tests that start Kiptel2 in parameter mode.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/shell/startparams.h"

namespace kiptel::testing {

// The command line of parameter mode on `slot` (protocol `protocol`) with
// these UCT and NET files, not in default mode.
inline StartParams ParamModeOn(const std::filesystem::path& uct, const std::filesystem::path& net, int slot,
                               std::int32_t protocol) {
  StartParams p;
  p.CmdLineMode = -1;
  p.UctFile = uct.string();
  p.NetFile = net.string();
  p.Slot = slot;
  p.Protocol = protocol;
  return p;
}

// A NET file (5,100 bytes) whose own NAC entry 1 is 192.168.1 with octet 10.
inline std::string ParamNetFile() {
  std::string net(5100, '\0');
  net[0] = 1;
  net[1] = 10;
  net[793 + 3] = static_cast<char>(192);
  net[793 + 4] = static_cast<char>(168);
  net[793 + 5] = 1;
  return net;
}

}  // namespace kiptel::testing
