// Reading and writing slots' setup through the real libraries against the
// device simulator, over the LAN and over the serial line (pty): what is
// written comes back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/setupdata/security.h"
#include "app/setupdata/transfer.h"
#include "tests/devsim/devsim.h"
#include "tests/support/device_e2e.h"

namespace kiptel {
namespace {

using testing::Road;

class SetupOverDevice : public ::testing::TestWithParam<Road>, protected testing::DeviceBench {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenRoad(GetParam().lan));
    if (GetParam().lan) app.ConnIsLan = -1;
    for (int s = 0; s < kSetupSlotCount; ++s) app.ini.SlotLanAddr[s] = LanAddress(s);
  }
  void SetProtocol(int slot, int code) {
    app.ini.SlotTable[slot].itejun = static_cast<std::int16_t>(code);
    app.SlotProtocol[slot] = SlotProtocolForCode(code);
    app.SlotLayoutX25[slot] = LayoutX25ForCode(code);
  }

  AppState app;
  DefaultsHooks hooks;  // the frame's calls are of no interest here
};

// Reads the selected slots as the editors do.
void Read(AppState& app, SetupState& setup, DeviceApi& api, DefaultsHooks& hooks) {
  TransferCtx t{SetupCtx{app, setup, nullptr}, &api, hooks};
  ReadSetupFromDevice(t, 0);
  ReadExtAreaFromDevice(t, kExtMaskEditor);
}

TEST_P(SetupOverDevice, WrittenSetupReadsBackByteForByte) {
  std::vector<int> slots = {3};
  SetProtocol(3, 2);
  if (GetParam().lan) {
    SetProtocol(5, 5);  // four-channel X.25 board
    slots.push_back(5);
  }
  // What the device holds now, read as the editors read it.
  SetupState first(&app.SlotLayoutX25);
  for (int s : slots) first.SlotSelected[s] = kFlagSet;
  Read(app, first, api, hooks);
  for (int s : slots) {
    ASSERT_EQ(first.SlotFailed[s], kFlagClear) << s;
    ASSERT_EQ(first.SlotLoaded[s], kFlagSet) << s;
  }

  // New images, extension area and own address; written with all blocks.
  for (int s : slots) {
    SetupSlotRecord& rec = first.Record(s);
    for (int ch = 0; ch < kSetupChannelCount; ++ch) {
      // A four-channel board keeps one 1,024-byte block per channel.
      auto img = rec.ChImage(ch).first(kChImageSize);
      for (std::size_t k = 0; k < img.size(); ++k) img[k] = static_cast<std::uint8_t>(k * 31 + ch * 7 + s);
    }
    auto area = rec.ExtArea();
    for (std::size_t k = 0; k < area.size(); ++k) area[k] = static_cast<std::uint8_t>(k * 17 + s);
    for (int k = 0; k < 4; ++k) PutLE32(rec.CommonBlock(), kCbIp + 4 * k, static_cast<std::uint32_t>(10 + k + s));
  }
  {
    TransferCtx t{SetupCtx{app, first, nullptr}, &api, hooks};
    WriteSetupToDevice(t, 0);
    WriteExtAreaToDevice(t, kExtMaskService);
  }
  for (int s : slots) ASSERT_EQ(first.SlotFailed[s], kFlagClear) << s;

  SetupState second(&app.SlotLayoutX25);
  for (int s : slots) second.SlotSelected[s] = kFlagSet;
  Read(app, second, api, hooks);
  for (int s : slots) {
    ASSERT_EQ(second.SlotLoaded[s], kFlagSet) << s;
    const auto a = first.Record(s).Bytes();
    const auto b = second.Record(s).Bytes();
    ASSERT_EQ(a.size(), b.size());
    std::size_t diff = 0;
    while (diff < a.size() && a[diff] == b[diff]) ++diff;
    EXPECT_EQ(diff, a.size()) << "slot " << s << ": first difference at record offset " << diff;
  }
  // The extension area went to segment 0x3E40 as written.
  const auto dev = sim.memory(3).read(0x3E40, 0, kExtAreaSize);
  const auto rec = first.Record(3).ExtArea();
  EXPECT_TRUE(std::equal(dev.begin(), dev.end(), rec.begin()));
}

TEST_P(SetupOverDevice, EditorWriteLeavesTheFirstExtensionBlock) {
  SetProtocol(2, 2);
  SetupState st(&app.SlotLayoutX25);
  st.SlotSelected[2] = st.SlotLoaded[2] = kFlagSet;
  auto area = st.Record(2).ExtArea();
  std::fill(area.begin(), area.end(), 0x5A);
  TransferCtx t{SetupCtx{app, st, nullptr}, &api, hooks};
  WriteExtAreaToDevice(t, kExtMaskEditor);
  ASSERT_EQ(st.SlotFailed[2], kFlagClear);
  const auto dev = sim.memory(2).read(0x3E40, 0, kExtAreaSize);
  EXPECT_TRUE(std::all_of(dev.begin(), dev.begin() + 80, [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(dev.begin() + 80, dev.end(), [](std::uint8_t b) { return b == 0x5A; }));
}

TEST(SecurityOverLan, DeviceReceivesTheRequestBytes) {
  testing::DeviceBench bench;
  auto& sim = bench.sim;
  ASSERT_NO_FATAL_FAILURE(bench.OpenRoad(true));
  const LanAddr addr = bench.LanAddress(3);
  std::uint8_t lock = 0x06;
  std::string t1 = "pass", t2;
  const auto expected = BuildSecurityRequest(kSecurityLock, lock, t1, t2);
  // No password is registered on the slot: the device refuses with 50 and
  // the lock bits stay as they were.
  EXPECT_EQ(SendSecurityRequest(&bench.api, addr, 3, kSecurityLock, lock, t1, t2), 50);
  EXPECT_EQ(lock, 0x06);
  ASSERT_TRUE(sim.wait_for_log(1));
  const auto log = sim.log();
  EXPECT_EQ(log[0].slot, 3);
  EXPECT_TRUE(log[0].check_ok);
  EXPECT_EQ(log[0].message, std::vector<std::uint8_t>(expected.begin(), expected.end()));
  EXPECT_EQ(t1, HexDumpBytes(expected.data(), expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Roads, SetupOverDevice, ::testing::Values(Road{"lan", true}, Road{"serial", false}),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel
