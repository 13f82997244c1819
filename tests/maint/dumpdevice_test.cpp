// Dump page reads and patches through the device interface.
#include <gtest/gtest.h>

#include "app/maint/dumppatch.h"
#include "tests/support/fake_device.h"

namespace kiptel {
namespace {

using testing::FakeDevice;

// Runs one page read over both roads. On the LAN a failed StartLan ends it at once, while a failed
// read still closes the connection with EndLan.
TEST(DumpDevice, ReadSerialAndLan) {
  // `fail` lists the calls that return an error code, `rc` is the code ReadDumpPage must pass on,
  // and `calls` is the exact order at the device.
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
    for (const auto& [name, code] : c.fail) dev.Return(name, code);
    dev.Fill(c.lan ? "LMemDump" : "MemDump", std::vector<std::uint8_t>(2048, 0x5A));
    DumpPage page;
    // Set beforehand so that the failing cases show a failed read clearing the flag.
    page.present = true;
    EXPECT_EQ(ReadDumpPage(dev, c.lan, LanAddr{}, 4, 1, 0x3000, 0xFC00, page), c.rc);
    EXPECT_EQ(dev.Names(), c.calls);
    EXPECT_EQ(page.present, c.rc == 0);
    if (c.rc != 0) continue;
    // Offset 0xFC00 leaves 0x10000 - 0xFC00 = 0x400 bytes, so the read is cut to 1024 instead of
    // 2048.
    EXPECT_EQ(page.length, 1024);
    EXPECT_EQ(page.module, 1);
    EXPECT_EQ(page.data[1023], 0x5A);
    // On the LAN, StartLan is call 0 and the read is call 1.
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
  // Both ends belong to the range: 0x1012 - 0x1010 + 1 = 3 bytes, taken from index 0x10 of the
  // page data.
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
  // 0x0FFF lies one below the page's first offset 0x1000, so the range is refused with the dump's
  // own error and not with a device code.
  EXPECT_EQ(PatchDumpRange(serial, false, LanAddr{}, 2, page, PatchRange{0x3000, 0x0FFF, 2}), kErrDumpBadValue);
}

}  // namespace
}  // namespace kiptel

#include "app/maint/statusreq.h"

namespace kiptel {
namespace {

// The status read follows the same road rules as the dump read. In the last case EndLan fails as
// well, and the earlier code 12 must win over its 5.
TEST(StatusDevice, ReadSerialAndLan) {
  struct Case { bool lan; std::vector<std::pair<std::string, std::int32_t>> fail; std::int32_t rc;
                std::vector<std::string> calls; };
  const Case cases[] = {
      {false, {}, 0, {"GetStatus"}},
      {true, {}, 0, {"StartLan", "LGetStatus", "EndLan"}},
      {true, {{"StartLan", 11}}, 11, {"StartLan"}},
      {true, {{"LGetStatus", 12}, {"EndLan", 5}}, 12, {"StartLan", "LGetStatus", "EndLan"}},
  };
  for (const auto& c : cases) {
    testing::FakeDevice dev;
    for (const auto& [name, code] : c.fail) dev.Return(name, code);
    dev.Fill(c.lan ? "LGetStatus" : "GetStatus", std::vector<std::uint8_t>{0x0A});
    StatusRecord rec{};
    EXPECT_EQ(ReadSlotStatus(dev, c.lan, LanAddr{}, 6, rec), c.rc);
    EXPECT_EQ(dev.Names(), c.calls);
    // The record is looked at after a successful read; the byte 0x0A then shows as "A", without a
    // leading zero.
    if (c.rc == 0) {
      EXPECT_EQ(StatusValueTexts(rec)[0], "A");
    }
  }
}

}  // namespace
}  // namespace kiptel

#include "app/maint/nacactview.h"

namespace kiptel {
namespace {

// Reads the NAC and ACT tables of slots 3 and 5 in turn, with a LAN connection opened and closed
// per slot.
TEST(NacActDevice, ReadLoop) {
  // `cont` is the user's answer after an error, `failed` names slots that must be marked, and
  // `nac3` and `act3` tell whether slot 3's tables count as loaded.
  struct Case {
    bool lan;
    std::vector<std::pair<std::string, std::int32_t>> fail;
    bool cont;
    std::vector<std::string> calls;
    std::vector<int> failed;
    bool nac3, act3;
  };
  const Case cases[] = {
      {false, {}, true, {"GetNacTbl", "GetActTbl", "GetNacTbl", "GetActTbl"}, {}, true, true},
      {true, {}, true,
       {"StartLan", "LGetNacTbl", "LGetActTbl", "EndLan", "StartLan", "LGetNacTbl", "LGetActTbl", "EndLan"}, {}, true,
       true},
      // NAC fails, the user goes on: the ACT table is still read.
      {false, {{"GetNacTbl", 9}}, true, {"GetNacTbl", "GetActTbl", "GetNacTbl", "GetActTbl"}, {3}, false, true},
      // NAC fails over LAN, the user stops: EndLan, slot 5 marked failed unread.
      {true, {{"LGetNacTbl", 9}}, false, {"StartLan", "LGetNacTbl", "EndLan"}, {3, 5}, false, false},
      {true, {{"StartLan", 8}}, true, {"StartLan", "StartLan", "LGetNacTbl", "LGetActTbl", "EndLan"}, {3}, false,
       false},
  };
  for (const auto& c : cases) {
    testing::FakeDevice dev;
    // A scripted code hits one call: in the StartLan case slot 3 fails with 8, and the second
    // StartLan, for slot 5, succeeds.
    for (const auto& [name, code] : c.fail) dev.Return(name, code);
    NacActState st;
    NacActSlotFlags sel{}, failed{};
    sel[3] = sel[5] = -1;
    std::array<LanAddr, kNacActSlots> addrs{};
    int steps = 0;
    // The first callback answers whether to go on after an error; the second counts progress.
    ReadNacActSlots(dev, c.lan, addrs, st, sel, failed, [&](std::int32_t) { return c.cont; }, [&] { ++steps; });
    EXPECT_EQ(dev.Names(), c.calls);
    for (int s : c.failed) EXPECT_EQ(failed[static_cast<std::size_t>(s)], -1) << s;
    EXPECT_EQ(st.nacLoaded[3] != 0, c.nac3);
    EXPECT_EQ(st.actLoaded[3] != 0, c.act3);
    // Going on gives a step for both slots, even where one failed. Stopping at slot 3 gives none.
    EXPECT_EQ(steps, c.cont ? 2 : 0);
  }
}

}  // namespace
}  // namespace kiptel
