#include "app/services/gridalign.h"

#include <algorithm>
#include <array>

namespace kiptel {

namespace {

// A grid's columns from column 0 on, as its format string gives them: '<'
// left-aligned, '^' centred; the last one stands for every column after it.
struct GridColumns {
  std::string_view grid;
  std::string_view columns;
};

// The summary grids of the setup editors: the row captions left-aligned,
// the channels (or the slots' items) centred.
constexpr std::string_view kCaptionsLeft = "<^";

constexpr std::array<GridColumns, 36> kGrids = {{
    // BSC (and the line editors' grdCom1 to grdCom3)
    {"grdCom1", kCaptionsLeft},
    {"grdCom1_2", kCaptionsLeft},
    {"grdCom2", kCaptionsLeft},
    {"grdCom3", kCaptionsLeft},
    {"grdModem", kCaptionsLeft},
    // MU and the main control unit
    {"grdComDataMu", kCaptionsLeft},
    {"grdComDataMu2", kCaptionsLeft},
    {"grdComDataMu3", kCaptionsLeft},
    {"grdSlotMu", kCaptionsLeft},
    // X.25
    {"grdComDataX25", kCaptionsLeft},
    {"grdComDataX25B", kCaptionsLeft},
    {"grdComDataX25C", kCaptionsLeft},
    {"grdComDataX25D", kCaptionsLeft},
    {"grdComDataX25E", kCaptionsLeft},
    {"LC_Grid1", "^"},
    {"NetGrid1", "^"},  // the X.25 network reference and the destinations
    // LAPB
    {"grdComDataLapb", kCaptionsLeft},
    {"grdComDataLapb2", kCaptionsLeft},
    // Zengin TCP/IP
    {"grdComDataZtcp", kCaptionsLeft},
    {"grdComDataZtcp2", kCaptionsLeft},
    {"grdComDataZtcp3", kCaptionsLeft},
    {"grdComDataZtcp4", kCaptionsLeft},
    // Zengin TLS
    {"grdCRList", "<<^"},
    {"grdRemoteinfo", kCaptionsLeft},
    {"grdCiphersuite", "<^<"},
    // the shared sheets
    {"MSFNwAll", "<"},
    {"MSFGateWay", "^"},
    // maintenance
    {"grdMente", "^<"},
    {"grdTrace", "^^^^^^^^^<"},
    {"grdPacket", "^^^^^^^^^<"},
    {"grdX25", "^"},
    {"grdTRM", "^"},
    {"grdHistory", "^<"},
    {"grdMem", "^"},
    {"grdNac", "^"},
    {"grdAct", "^"},
}};

const GridColumns* Find(std::string_view grid) {
  const auto it = std::find_if(kGrids.begin(), kGrids.end(), [grid](const GridColumns& g) { return g.grid == grid; });
  return it == kGrids.end() ? nullptr : &*it;
}

}  // namespace

CellAlign GridCellAlign(std::string_view grid, int row, int column) {
  // BSC communication (2): the own address and sub-address, digit strings
  // of up to 32 and 40 characters, stand at the left of their channels.
  if (grid == "grdCom1_2" && (row == 15 || row == 16) && column >= 1 && column <= 4) return CellAlign::Left;
  const GridColumns* g = Find(grid);
  if (g == nullptr || column < 0) return CellAlign::Centre;
  const auto at = std::min(static_cast<std::size_t>(column), g->columns.size() - 1);
  return g->columns[at] == '<' ? CellAlign::Left : CellAlign::Centre;
}

bool GridAlignKnown(std::string_view grid) { return Find(grid) != nullptr; }

}  // namespace kiptel
