// Dump page reads and patches through the device interface.
#include <gtest/gtest.h>

#include "app/common/dumppatch.h"
#include "tests/support/fake_device.h"

namespace kiptel {
namespace {

using testing::FakeDevice;

// Runs dump page reads and patches against a scripted fake device that records its calls and
// returns a chosen code for a named one. Over LAN the transfer is bracketed by StartLan and
// EndLan; over serial it is a single call. The tests compare the recorded names, arguments and
// bytes with what the page holds.
TEST(DumpDevice, ReadSerialAndLan) {
  struct Case { bool lan; std::vector<std::pair<std::string, std::int32_t>> fail; std::int32_t rc;
                std::vector<std::string> calls; };
  const Case cases[] = {
      {false, {}, 0, {"MemDump"}},
      {true, {}, 0, {"StartLan", "LMemDump", "EndLan"}},
      {true, {{"StartLan", 11}}, 11, {"StartLan"}},
      {true, {{"LMemDump", 12}}, 12, {"StartLan", "LMemDump", "EndLan"}},
      {false, {{"MemDump", 13}}, 13, {"MemDump"}},
  };
  for (const auto& c : cases) {
    FakeDevice dev;
    // A failed StartLan ends the sequence without EndLan, but a failed LMemDump still closes the
    // session.
    for (const auto& [name, code] : c.fail) dev.Return(name, code);
    dev.Fill(c.lan ? "LMemDump" : "MemDump", std::vector<std::uint8_t>(2048, 0x5A));
    DumpPage page;
    // Set beforehand so that a failed read is seen to clear it.
    page.present = true;
    EXPECT_EQ(ReadDumpPage(dev, c.lan, LanAddr{}, 4, 1, 0x3000, 0xFC00, page), c.rc);
    EXPECT_EQ(dev.Names(), c.calls);
    EXPECT_EQ(page.present, c.rc == 0);
    if (c.rc != 0) continue;
    EXPECT_EQ(page.length, 1024);
    EXPECT_EQ(page.module, 1);
    EXPECT_EQ(page.data[1023], 0x5A);
    // Over LAN, call 0 is StartLan.
    const auto& call = dev.calls()[c.lan ? 1 : 0];
    EXPECT_EQ(call.slot, 4);
    EXPECT_EQ(call.args, (std::vector<std::int32_t>{1, 0x3000, 0xFC00, 1024}));
  }
}

TEST(DumpDevice, PatchSendsRangeBytes) {
  DumpPage page;
  page.present = true;
  page.segment = 0x3000;
  page.offset = 0x1000;
  page.length = 0x100;
  page.module = 1;
  for (std::size_t i = 0; i < 0x100; ++i) page.data[i] = static_cast<std::uint8_t>(i);
  // Hexadecimal offsets, both ends included: 0x1010 to 0x1012 is 3 bytes, from index 0x10 of a
  // page starting at 0x1000.
  const auto range = CheckPatchRange(page, "1010", "1012");
  ASSERT_TRUE(range);
  FakeDevice dev;
  EXPECT_EQ(PatchDumpRange(dev, true, LanAddr{}, 2, page, *range), 0);
  ASSERT_EQ(dev.Names(), (std::vector<std::string>{"StartLan", "LMemPatch", "EndLan"}));
  EXPECT_EQ(dev.calls()[1].args, (std::vector<std::int32_t>{1, 0x3000, 0x1010, 3}));
  EXPECT_EQ(dev.calls()[1].data, (std::vector<std::uint8_t>{0x10, 0x11, 0x12}));
  FakeDevice serial;
  serial.Return("MemPatch", 77);
  EXPECT_EQ(PatchDumpRange(serial, false, LanAddr{}, 2, page, *range), 77);
  // 0x0FFF lies one below the page's first offset, so the range is refused with its own code, not
  // the device's 77.
  EXPECT_EQ(PatchDumpRange(serial, false, LanAddr{}, 2, page, PatchRange{0x3000, 0x0FFF, 2}), kErrDumpBadValue);
}

}  // namespace
}  // namespace kiptel
