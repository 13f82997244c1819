// The maintenance read through the real libraries against the device
// simulator, over the LAN and over the serial line (pty).
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/common/devicelib.h"
#include "app/common/maint_read.h"
#include "tests/devsim/devsim.h"

namespace kiptel {
namespace {

// The program's binding with StartLan called through the export's exact
// pointer type (the sanitizer build checks every call's type).
class TestDeviceApi : public LibraryDeviceApi {
 public:
  explicit TestDeviceApi(DeviceLibs& libs) : LibraryDeviceApi(libs), libs_(libs) {}
  // The export takes one pointer to five 32-bit values: the four address parts, then the port as
  // the fifth.
  std::int32_t StartLan(const LanAddr& addr) override {
    const std::int32_t five[5] = {addr.ip[0], addr.ip[1], addr.ip[2], addr.ip[3], addr.port};
    return libs_.Call<std::int32_t(const std::int32_t*)>(libs_.Tonmar(), "StartLan", five);
  }
  // Returns the first non-zero code; SetWSTOut is called only once StartupWinsock has returned 0.
  std::int32_t OpenWinsock() {
    const std::int32_t version[2] = {2, 0};
    const std::int32_t rc = libs_.Call<std::int32_t(const std::int32_t*)>(libs_.Tonmar(), "StartupWinsock", version);
    if (rc != 0) return rc;
    return libs_.Call<std::int32_t(std::int32_t, std::int32_t)>(libs_.Tonmar(), "SetWSTOut", 20, 120);
  }

 private:
  DeviceLibs& libs_;
};

// The parameter picks the road: true reads over the LAN, false over the serial line.
class MaintOverDevice : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, yet TearDown still runs.
    ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr) << "run through ctest (modem-line shim)";
    in.connIsLan = GetParam();
    if (in.connIsLan) {
      ASSERT_EQ(api.OpenWinsock(), 0);
    } else {
      sim.use_as_com(1);
      ASSERT_EQ(libs.OpenCom(0), 0);
      ASSERT_EQ(libs.SaveCom(0), 0);
      ASSERT_EQ(libs.InitCom(0), 0);
    }
    // Each slot gets its own simulator address on both roads: elements 0 to 3 are the IP parts,
    // element 4 the port.
    for (int s = 0; s < kMaintSlots; ++s) {
      const auto a = sim.lan_address(s);
      for (int k = 0; k < 4; ++k) in.lanAddr[static_cast<std::size_t>(s)].ip[k] = a[static_cast<std::size_t>(k)];
      in.lanAddr[static_cast<std::size_t>(s)].port = a[4];
    }
    // Answering true lets the read go on after an error, so the test must check the recorded codes
    // to notice one.
    hooks.askContinue = [this](std::int32_t code) {
      asked.push_back(code);
      return true;
    };
  }
  void TearDown() override {
    // Undoes SetUp's serial steps in reverse: the saved settings go back while the port is still
    // open.
    if (!GetParam()) {
      libs.Call<std::int32_t(std::int32_t)>(libs.Brevik(), "RestoreCom", 0);
      libs.Call<std::int32_t(std::int32_t)>(libs.Brevik(), "CloseCom", 0);
    }
  }

  // Members are destroyed in reverse order, so the simulator outlives the libraries, and libs
  // outlives api, which holds a reference to it.
  devsim::Simulator sim;
  DeviceLibs libs{KIPTEL_STAGE};
  TestDeviceApi api{libs};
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
  // The terminal address is stored high byte first, unlike the write pointer above, whose low byte
  // comes first.
  image[40 + 13] = 0x12;
  image[40 + 14] = 0x34;
  // The image starts at offset 0x5000, so the pointer 0x5028 less 0x5000 gives 0x28, byte 40 of
  // the image.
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
  // The decoded contents are checked over the LAN only; the serial run stops at the valid flags
  // and the source text. Finding 0x1234 in the first error-log row shows that the ring is unrolled
  // from the write pointer, oldest entry first.
  if (GetParam()) {
    const auto& rec = st.records[kSlot];
    EXPECT_EQ(rec.ErrCount(), 455);
    EXPECT_EQ(rec.GetI32(kMrOffErrorLog + kElTerminal), 0x1234);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, MaintOverDevice, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Lan" : "Serial"); });

}  // namespace
}  // namespace kiptel
