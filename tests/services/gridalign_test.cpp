// The alignment of the program's grids, cell by cell as each window's
// design sets it: row 0 the headings, column 0 the row captions.
#include "app/services/gridalign.h"

#include <gtest/gtest.h>

#include <string>

namespace kiptel {
namespace {

constexpr CellAlign L = CellAlign::Left;
constexpr CellAlign C = CellAlign::Centre;

struct Case {
  const char* grid;
  int row;
  int column;
  CellAlign want;
};

TEST(GridAlign, EachGridAsItsDesignSetsIt) {
  const Case cases[] = {
      // BSC communication (2): the own address and sub-address (rows 15 and
      // 16) at the left in all four channels; every other value centred.
      {"grdCom1_2", 15, 1, L},
      {"grdCom1_2", 15, 4, L},
      {"grdCom1_2", 16, 1, L},
      {"grdCom1_2", 16, 4, L},
      {"grdCom1_2", 14, 1, C},
      {"grdCom1_2", 17, 4, C},
      {"grdCom1_2", 1, 2, C},
      {"grdCom1_2", 22, 3, C},
      {"grdCom1_2", 15, 0, L},  // the caption
      {"grdCom1_2", 16, 0, L},
      {"grdCom1_2", 0, 0, L},
      {"grdCom1_2", 0, 1, C},   // the channel's heading
      // rows 15 and 16 of the other summary grids are centred as their columns
      {"grdCom1", 10, 0, L},
      {"grdCom1", 10, 1, C},
      {"grdCom2", 15, 2, C},
      {"grdCom2", 16, 3, C},
      {"grdCom3", 8, 0, L},
      {"grdCom3", 8, 4, C},
      {"grdModem", 13, 0, L},
      {"grdModem", 13, 1, C},
      // MU and the main control unit
      {"grdComDataMu", 16, 0, L},
      {"grdComDataMu", 16, 4, C},
      {"grdComDataMu2", 15, 1, C},
      {"grdComDataMu3", 8, 0, L},
      {"grdSlotMu", 0, 0, L},
      {"grdSlotMu", 0, 16, C},
      {"grdSlotMu", 12, 0, L},
      {"grdSlotMu", 12, 9, C},
      // X.25
      {"grdComDataX25", 1, 0, L},
      {"grdComDataX25", 1, 1, C},
      {"grdComDataX25B", 15, 0, L},
      {"grdComDataX25B", 15, 4, C},
      {"grdComDataX25C", 17, 0, L},
      {"grdComDataX25D", 6, 0, L},
      {"grdComDataX25E", 13, 0, L},
      {"grdComDataX25E", 13, 2, C},
      {"LC_Grid1", 1, 0, C},
      {"LC_Grid1", 0, 4, C},
      {"NetGrid1", 2, 0, C},
      {"NetGrid1", 2, 3, C},
      // LAPB
      {"grdComDataLapb", 10, 0, L},
      {"grdComDataLapb", 10, 1, C},
      {"grdComDataLapb2", 7, 0, L},
      {"grdComDataLapb2", 7, 4, C},
      // Zengin TCP/IP: the entry numbers at the left, the values centred
      {"grdComDataZtcp", 11, 0, L},
      {"grdComDataZtcp", 11, 3, C},
      {"grdComDataZtcp2", 8, 0, L},
      {"grdComDataZtcp2", 6, 2, C},
      {"grdComDataZtcp3", 1, 0, L},
      {"grdComDataZtcp3", 1, 1, C},
      {"grdComDataZtcp3", 0, 2, C},
      {"grdComDataZtcp4", 1, 0, L},
      {"grdComDataZtcp4", 1, 1, C},
      {"grdComDataZtcp4", 3, 12, C},
      // Zengin TLS
      {"grdCRList", 1, 0, L},
      {"grdCRList", 0, 1, L},
      {"grdCRList", 8, 1, L},
      {"grdCRList", 1, 2, C},
      {"grdCRList", 1, 3, C},
      {"grdRemoteinfo", 1, 0, L},
      {"grdRemoteinfo", 0, 1, C},
      {"grdRemoteinfo", 2, 4, C},
      {"grdCiphersuite", 1, 0, L},
      {"grdCiphersuite", 1, 1, C},
      {"grdCiphersuite", 0, 1, C},
      {"grdCiphersuite", 1, 2, L},
      // the shared sheets
      {"MSFNwAll", 3, 0, L},
      {"MSFNwAll", 3, 1, L},
      {"MSFGateWay", 1, 0, C},
      {"MSFGateWay", 32, 3, C},
      // maintenance
      {"grdMente", 1, 0, C},
      {"grdMente", 1, 1, L},
      {"grdMente", 0, 5, L},
      {"grdTrace", 1, 0, C},
      {"grdTrace", 1, 8, C},
      {"grdTrace", 1, 9, L},
      {"grdPacket", 0, 1, C},
      {"grdPacket", 3, 9, L},
      {"grdX25", 1, 0, C},
      {"grdTRM", 1, 8, C},
      {"grdHistory", 1, 0, C},
      {"grdHistory", 1, 1, L},
      {"grdHistory", 100, 7, L},
      {"grdMem", 128, 16, C},
      {"grdNac", 255, 3, C},
      {"grdAct", 1, 0, C},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(GridAlignKnown(c.grid)) << c.grid;
    EXPECT_EQ(GridCellAlign(c.grid, c.row, c.column), c.want)
        << c.grid << " (" << c.row << ", " << c.column << ")";
  }
}

// A grid the table does not know is centred; no name stands for another.
TEST(GridAlign, AnUnknownGridIsCentred) {
  for (const char* name : {"", "grdOption_0", "grdcom1_2", "grdCom1_2 ", "grdCom12"}) {
    EXPECT_FALSE(GridAlignKnown(name)) << name;
    EXPECT_EQ(GridCellAlign(name, 15, 1), C) << name;
    EXPECT_EQ(GridCellAlign(name, 1, 0), C) << name;
  }
}

}  // namespace
}  // namespace kiptel
