// The maintenance read through the real libraries against the device
// simulator, over the LAN and over the serial line (pty).
#include <gtest/gtest.h>

#include "app/maint/read.h"
#include "app/services/devicelib.h"
#include "tests/devsim/devsim.h"
#include "tests/support/device_e2e.h"

namespace kiptel {
namespace {

class MaintOverDevice : public ::testing::TestWithParam<bool>, protected testing::DeviceBench {
 protected:
  void SetUp() override {
    in.connIsLan = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenRoad(GetParam()));
    for (int s = 0; s < kMaintSlots; ++s) in.lanAddr[static_cast<std::size_t>(s)] = LanAddress(s);
    hooks.askContinue = [this](std::int32_t code) {
      asked.push_back(code);
      return true;
    };
  }

  MaintReadInput in;
  MaintReadHooks hooks;
  std::vector<std::int32_t> asked;
};

TEST_P(MaintOverDevice, ReadsEveryItemOfASlot) {
  constexpr int kSlot = 3;
  // Error-log memory: write pointer at the second ring entry, whose
  // terminal address is 0x1234; it is the oldest entry.
  std::vector<std::uint8_t> image(kErrorLogImageSize, 0);
  image[0] = 0x28;  // 0x5028 = offset 40 = entry 1
  image[1] = 0x50;
  image[40 + 13] = 0x12;
  image[40 + 14] = 0x34;
  sim.memory(kSlot).write(0x3000, 0x5000, image);

  MaintState st;
  MaintFlags present{}, selected{}, failed{};
  selected[kSlot] = -1;
  const MaintReadResult r = ReadMaintFromDevice(api, in, st, present, selected, failed, hooks);
  EXPECT_EQ(r.startComError, 0);
  EXPECT_EQ(asked, std::vector<std::int32_t>{});
  EXPECT_EQ(failed[kSlot], 0);
  EXPECT_EQ(present[kSlot], -1);
  EXPECT_EQ(st.ErrLogValid[kSlot], -1);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(st.Trace(kSlot, c), -1) << c;
  EXPECT_EQ(st.OpTimeValid[kSlot], -1);
  EXPECT_EQ(st.HistoryValid[kSlot], -1);
  EXPECT_EQ(st.VersionValid[kSlot], -1);
  EXPECT_EQ(st.SourceText[kSlot], "KOB");
  if (GetParam()) {
    const auto& rec = st.records[kSlot];
    EXPECT_EQ(rec.ErrCount(), 455);
    EXPECT_EQ(rec.GetI32(kMrOffErrorLog + kElTerminal), 0x1234);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, MaintOverDevice, ::testing::Values(true, false),
                         [](const auto& tpi) { return std::string(tpi.param ? "Lan" : "Serial"); });

}  // namespace
}  // namespace kiptel
