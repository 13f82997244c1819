// Program images, storage dump and device control through the real
// libraries against the device simulator, over the LAN and the serial line.
#include <gtest/gtest.h>

#include <fstream>

#include "app/deviceops/devicectl.h"
#include "app/services/devicelib.h"
#include "app/services/errmsg.h"
#include "app/deviceops/progimage.h"
#include "app/deviceops/storagedump.h"
#include "tests/devsim/devsim.h"
#include "tests/support/device_e2e.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fake_ui.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::FakeUi;
using testing::Road;
using testing::TempFolder;

// Byte i is seed * 3 + i * 5 cut to eight bits: seed 1 gives 3, 8, 13 and seed 2 gives 6, 11, 16.
// The seeds used here differ from the first byte on, so a block written to the wrong place is
// noticed.
std::vector<std::uint8_t> Block(std::uint8_t seed) {
  std::vector<std::uint8_t> b(kProgramBlockSize);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(seed * 3 + i * 5);
  return b;
}

// Only counts the result lists; the other hooks keep what DevOpHooks does.
struct NoHooks : DevOpHooks {
  int results = 0;
  void ShowResultAndReset() override { ++results; }
};

// Ctx() hands the commands this fixture's own app and setup instead of the program-wide App() and
// Setup(), together with the bench's api.
class DevOpsOverDevice : public ::testing::TestWithParam<Road>, protected testing::DeviceBench {
 protected:
  void SetUp() override {
    ui.dialogs.AnswerAllMessages(kAnswerOk);
    app.AppTitle = kAppTitleMain;
    // A fatal failure inside OpenRoad returns only from OpenRoad; the macro ends SetUp as well.
    ASSERT_NO_FATAL_FAILURE(OpenRoad(GetParam().lan));
    if (GetParam().lan) app.ConnIsLan = -1;
    for (int s = 0; s < kSetupSlotCount; ++s) app.ini.SlotLanAddr[static_cast<std::size_t>(s)] = LanAddress(s);
  }
  DevOpCtx Ctx() { return DevOpCtx{app, setup, &api, hooks}; }
  std::vector<std::uint8_t> Codes() const {
    std::vector<std::uint8_t> out;
    for (const auto& e : sim.log()) out.push_back(e.code);
    return out;
  }

  AppState app;
  // Takes a pointer into app, so app has to be declared, and thus built, before it.
  SetupState setup{&app.SlotLayoutX25};
  NoHooks hooks;
  FakeUi ui;
  TempFolder tmp{"devops-e2e"};
};

// The block list pairs with the image by order: the first block goes to segment 8000h, the second
// to B780h.
TEST_P(DevOpsOverDevice, ProgramWriteLandsInTheSlotsProgramMemory) {
  app.CurSlot = 4;
  ui.slotPicker.ExpectOk({4});
  const auto b0 = Block(1), b1 = Block(2);
  const std::string base = (tmp.path / "prog").string();
  testing::WriteBytes(base + ".nfg", "P\r\n8000\r\nB780\r\n");
  {
    std::ofstream f(base + ".pgm", std::ios::binary);
    f.write(reinterpret_cast<const char*>(b0.data()), static_cast<std::streamsize>(b0.size()));
    f.write(reinterpret_cast<const char*>(b1.data()), static_cast<std::streamsize>(b1.size()));
  }
  auto c = Ctx();
  ASSERT_EQ(ProgKobWrite(c, kImageProgram, base), 0) << GetErrMsg(0);
  EXPECT_EQ(hooks.results, 1);
  auto& mem = sim.memory(4);
  EXPECT_EQ(mem.read_program(0x8000, 0, kProgramBlockSize), b0);
  EXPECT_EQ(mem.read_program(0xB780, 0, kProgramBlockSize), b1);
  // B800h is in no line of the list: besides the listed blocks the write leaves the bytes 0 to 255
  // there, which accounts for the third F9 request.
  const auto mark = mem.read_program(0xB800, 0, 256);
  for (std::size_t i = 0; i < mark.size(); ++i) EXPECT_EQ(mark[i], i);
  EXPECT_EQ(mem.values["flash_clear"], (std::vector<std::uint8_t>{0x00}));
  EXPECT_EQ(Codes(), (std::vector<std::uint8_t>{0xE5, 0xFE, 0xF9, 0xF9, 0xF9}));
}

TEST_P(DevOpsOverDevice, Boot2Write) {
  ui.slotPicker.ExpectOk({0});
  const auto b0 = Block(7);
  const std::string base = (tmp.path / "boot").string();
  testing::WriteBytes(base + ".nfg", "B\r\nBC00\r\n");
  {
    std::ofstream f(base + ".pgm", std::ios::binary);
    f.write(reinterpret_cast<const char*>(b0.data()), static_cast<std::streamsize>(b0.size()));
  }
  auto c = Ctx();
  const std::int32_t rc = ProgKobWrite(c, kImageBoot2, base);
  if (GetParam().lan) {
    // The LAN library takes no boot image: refused before anything is erased.
    EXPECT_EQ(rc, 861);
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(ui.dialogs.messages().at(0).text, GetErrMsg(861));
  } else {
    EXPECT_EQ(rc, 0);
    // A boot image clears with 82h where the program image used 00h.
    EXPECT_EQ(sim.memory(0).values["flash_clear"], (std::vector<std::uint8_t>{0x82}));
    EXPECT_EQ(sim.memory(0).read_program(0xBC00, 0, kProgramBlockSize), b0);
    // One F9 for one block: unlike the program write, there is no E5 request and no extra block.
    EXPECT_EQ(Codes(), (std::vector<std::uint8_t>{0xFE, 0xF9}));
  }
}

TEST_P(DevOpsOverDevice, Boot2ReadKeepsTheBlocksThatAreNotErased) {
  ui.slotPicker.ExpectOk({0});
  auto& mem = sim.memory(0);
  const std::vector<std::uint8_t> erased(kProgramBlockSize, 0xFF);
  // Eight blocks, BC00h to BF80h in steps of 80h, are erased; writing BE00h afterwards leaves one
  // that is not, and only that one may appear in the pair.
  for (std::uint16_t seg = 0xBC00; seg <= 0xBF80; seg += 0x80) mem.write(seg, 0, erased);
  const auto data = Block(9);
  mem.write(0xBE00, 0, data);
  const std::string base = (tmp.path / "readback").string();
  auto c = Ctx();
  ASSERT_EQ(ProgKobRead(c, kImageBoot2, base), 0);
  EXPECT_EQ(testing::ReadBytes(base + ".nfg"), "B\r\nBE00\r\n");
  EXPECT_EQ(testing::ReadBytes(base + ".pgm"), std::string(data.begin(), data.end()));
}

// The folder must be empty altogether, so a half-written file under another name fails the test
// too.
TEST_P(DevOpsOverDevice, FailedReadLeavesNoPair) {
  ui.slotPicker.ExpectOk({0});
  sim.inject({devsim::Fault::kStatus, 0x21, 0});
  const std::string base = (tmp.path / "failed").string();
  auto c = Ctx();
  EXPECT_NE(ProgKobRead(c, kImageProgram, base), 0);
  EXPECT_TRUE(fs::is_empty(tmp.path));
  EXPECT_EQ(hooks.results, 0);
}

// The road's name ends the test's name, where googletest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Roads, DevOpsOverDevice, ::testing::Values(Road{"lan", true}, Road{"serial", false}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

// A suite of its own because parameters belong to a suite: the LAN is left out, where
// InitTblCommand is refused.
class SerialOverDevice : public DevOpsOverDevice {};

TEST_P(SerialOverDevice, StorageDumpFailureLeavesNoFile) {
  ui.slotPicker.ExpectOk({0});
  sim.inject({devsim::Fault::kStatus, 0x21, 0});  // the first block's request fails
  const fs::path path = tmp.path / "dump.nmi";
  auto c = Ctx();
  // 7000 plus the injected status 21h, that is 7033.
  EXPECT_EQ(SDump(c, path.string()), 7000 + 0x21);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(tmp.path));
}

// Both of the 5160's slots reach the device as one request for slot 255; slot 14 alone keeps its
// number.
TEST_P(SerialOverDevice, ControlRequestsReachTheChosenSlots) {
  app.ModelKind = kModelTq5160;
  app.SlotRange = ModelSlotRange(kModelTq5160);
  ui.slotPicker.ExpectOk({13, 14});  // reset: the whole device
  ui.slotPicker.ExpectOk({14});      // table initialisation of one slot
  auto c = Ctx();
  ResetCommand(c);
  InitTblCommand(c);
  ASSERT_TRUE(sim.wait_for_log(2));
  const auto log = sim.log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].code, 0xFB);
  EXPECT_EQ(log[0].slot, 255);
  EXPECT_EQ(log[1].code, 0xE3);
  EXPECT_EQ(log[1].slot, 14);
  EXPECT_EQ(hooks.results, 2);
}

INSTANTIATE_TEST_SUITE_P(Serial, SerialOverDevice, ::testing::Values(Road{"serial", false}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

}  // namespace
}  // namespace kiptel
