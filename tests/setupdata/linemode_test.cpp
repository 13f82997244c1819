/*
 * Checks how a line mode is worked out from a channel image, and how per-slot and per-channel
 * values are read, recomputed and reset. The tests that need a setup build a fresh SetupEnv, give
 * a slot its protocol code where the default does not do, write bytes straight into the slot's
 * record, and then compare the returned code or the changed setup field. The protocol code matters
 * because it decides whether a slot has one set of values or one per channel. Flags are returned
 * as -1 for true and 0 for false, while the stored bytes hold 1.
 */
#include "app/setupdata/linemode.h"
#include "app/setupdata/optionkind.h"
#include "tests/setupdata/setup_env.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

using setup_test::PutOctets;
using setup_test::SetupEnv;
using setup_test::Sj;

struct ModeCase {
  // Printed when a row fails, since all rows share one assertion.
  const char* name;
  // Offset and value pairs written over an image of zeros; an offset that is not listed stays 0.
  std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
  std::int16_t mode;
};

// Byte 14 is judged first: 2 gives mode 7 on its own, 1 leads on to byte 190, and 3 gives 8 even
// though byte 106 would select an async mode. With byte 14 at 0 and byte 106 at 2, the delimiter
// and frame bytes decide. For example 14=1, 190=0x1C, 109=0xFE gives 1, while 109=3 fits neither
// selector and falls to 8.
TEST(LineMode, Table) {
  const std::vector<ModeCase> cases = {
      {"all zero", {}, 8},
      {"zengin", {{14, 1}, {190, 0x10}}, 0},
      {"jca", {{14, 1}, {190, 0x1C}, {109, 0xFE}}, 1},
      {"bsc", {{14, 1}, {190, 0x1C}, {109, 0x01}}, 2},
      {"bsc selector 3", {{14, 1}, {190, 0x1C}, {109, 3}}, 8},
      {"bsc other code set", {{14, 1}, {190, 0x11}}, 8},
      {"lapb", {{14, 2}}, 7},
      {"async through", {{106, 2}}, 3},
      {"async through with delimiter bits", {{106, 2}, {225, 1}}, 8},
      {"async delimiter", {{106, 2}, {232, 0xF1}}, 4},
      {"stx/etx", {{106, 2}, {230, 0x03}}, 5},
      {"stx/etx with delimiter", {{106, 2}, {230, 0x03}, {225, 3}}, 8},
      {"stx/etx with control", {{106, 2}, {230, 0x1B}}, 6},
      {"mixed frame bits", {{106, 2}, {230, 0x08}}, 8},
      {"async without 106", {{106, 1}}, 8},
      {"unknown class", {{14, 3}, {106, 2}}, 8},
  };
  for (const auto& c : cases) {
    std::array<std::uint8_t, 1024> img{};
    for (auto [off, v] : c.bytes) img[off] = v;
    EXPECT_EQ(GetLineMode(img), c.mode) << c.name;
  }
}

TEST(LineMode, TextsAndEditors) {
  EXPECT_EQ(LineModeText(0), Sj("全銀"));
  EXPECT_EQ(LineModeText(3), Sj("無 ｽﾙｰ"));
  EXPECT_EQ(LineModeText(4), Sj("無 ﾃﾞﾘﾐﾀ"));
  EXPECT_EQ(LineModeText(6), Sj("有 STX/ETX"));
  EXPECT_EQ(LineModeText(8), Sj("その他"));
  EXPECT_EQ(LineModeText(99), Sj("その他"));
  EXPECT_EQ(std::string(kOptionParamWarning),
            Sj("ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの設定がされています。\r設定を変更すると、元のﾊﾟﾗﾒｰﾀが壊れる可能性があります。継続しますか？"));

  SetupEnv e;
  auto img = e.setup.stdRecords[2].ChImage(1);
  // The image is a view into the record, so this write is what IsModeAllowed sees.
  img[14] = 2;  // LAPB
  EXPECT_EQ(IsModeAllowed(e.ctx, kEditorLapb, 2, 1), -1);
  EXPECT_EQ(IsModeAllowed(e.ctx, kEditorBsc, 2, 1), 0);
  EXPECT_EQ(IsModeAllowed(e.ctx, kEditorMu, 2, 1), 0);
  // Editor number 3 is accepted for the same LAPB channel that the BSC editor refuses.
  EXPECT_EQ(IsModeAllowed(e.ctx, 3, 2, 1), -1);
}

TEST(ChannelValues, SlotProtocolAndDestMode) {
  SetupEnv e;
  e.SetProtocol(4, 4);
  EXPECT_EQ(GetSlotProtocol(e.app, 4), 4);
  // The two protocol numbers differ: code 4 is read back as 4 by GetSlotProtocol, while the
  // application's own array holds 3 for the slot.
  EXPECT_EQ(e.app.SlotProtocol[4], 3);
  e.SetProtocol(5, 5);
  SetSlotChValue(e.ctx, 5, -1, 7);
  // Channel -1 addresses the slot's first element. A real channel of a four-channel slot is at
  // slot + 15 * channel, so channel 2 of slot 5 is element 35.
  EXPECT_EQ(e.setup.DestIndividual[5], 7);
  SetSlotChValue(e.ctx, 5, 2, 9);
  EXPECT_EQ(e.setup.DestIndividual[5 + 30], 9);
  EXPECT_EQ(GetSlotChValue(e.ctx, 5, 2), 9);
  SetSlotChValue(e.ctx, 1, 3, 4);  // other slots ignore the channel
  EXPECT_EQ(e.setup.DestIndividual[1], 4);
  EXPECT_EQ(GetSlotChValue(e.ctx, 1, 2), 4);
}

// Only the last octet varies, so two entries count as different exactly when they were given
// different lastOctet values.
void SetDest(SetupEnv& e, int slot, int entry, std::int32_t lastOctet) {
  PutOctets(e.setup.Record(slot).CommonBlock(), kCbDest + kDestEntrySize * static_cast<std::size_t>(entry), 10, 0,
            0, lastOctet);
}

// Model 1 compares four destinations and model 3 only two: a differing entry 2 leaves the flag at
// 0 on model 3, a differing entry 1 sets it.
TEST(ChannelValues, UpdateChAddrFlagsStandard) {
  struct Case {
    std::int16_t model;
    int differing;  // entry that differs from entry 0, -1 none
    std::int32_t expect;
  };
  for (Case c : {Case{1, -1, 0}, Case{1, 3, 1}, Case{3, 2, 0}, Case{3, 1, 1}}) {
    SetupEnv e;
    e.app.ModelKind = c.model;
    for (int i = 0; i < 4; ++i) SetDest(e, 2, i, 1);
    if (c.differing >= 0) SetDest(e, 2, c.differing, 2);
    // A start value that is neither 0 nor 1 shows that the flag is written in the "no difference"
    // case too.
    e.setup.DestIndividual[2] = 5;
    UpdateChAddrFlags(e.ctx, 2);
    EXPECT_EQ(e.setup.DestIndividual[2], c.expect) << c.model << " " << c.differing;
  }
}

// Each channel owns 16 destination entries and compares as many of them as its LCN count says.
// Channel 1 has entries 16 to 18, so the change in entry 18 sets its flag at element 6 + 15. Entry
// 68 lies past channel 3's last entry, 63, and must not set one.
TEST(ChannelValues, UpdateChAddrFlagsFourChannel) {
  SetupEnv e;
  e.SetProtocol(6, 5);
  auto& rec = e.setup.x25Records[6];
  rec.ChImage(0)[kX25OffLcnCount] = 1;  // one LCN: always 0
  SetDest(e, 6, 1, 9);
  rec.ChImage(1)[kX25OffLcnCount] = 3;
  SetDest(e, 6, 16 + 2, 9);
  rec.ChImage(3)[kX25OffLcnCount] = 255;  // bounded to 16: entries 49..63 only
  SetDest(e, 6, 48 + 20, 9);
  UpdateChAddrFlags(e.ctx, 6);
  EXPECT_EQ(e.setup.DestIndividual[6], 0);
  EXPECT_EQ(e.setup.DestIndividual[6 + 15], 1);
  EXPECT_EQ(e.setup.DestIndividual[6 + 30], 0);
  EXPECT_EQ(e.setup.DestIndividual[6 + 45], 0);
}

TEST(ChannelValues, UpdateChAddrFlagsX25Board) {
  SetupEnv e;
  e.SetProtocol(7, 4);
  e.setup.x25Records[7].ChImage(0)[kX25OffLcnCount] = 255;
  SetDest(e, 7, 254, 3);  // beyond 248 LCNs: not looked at
  UpdateChAddrFlags(e.ctx, 7);
  EXPECT_EQ(e.setup.DestIndividual[7], 0);
  // Entry 247 is the 248th and last one compared, so the same change now sets the flag.
  SetDest(e, 7, 247, 3);
  UpdateChAddrFlags(e.ctx, 7);
  EXPECT_EQ(e.setup.DestIndividual[7], 1);
}

TEST(ChannelValues, CountsAndTraceKinds) {
  EXPECT_EQ(GetChCountCode(3, 1), 1);
  EXPECT_EQ(GetChCountCode(5, 3), 2);
  EXPECT_EQ(GetChCountCode(0, 1), 4);
  EXPECT_EQ(BuildTraceItemList(5, 2), (std::vector<std::uint8_t>{7, 23, 39}));
  // A second argument of 4 keeps the length of the list but fills it with zeros: three for kind 5,
  // one for kind 1.
  EXPECT_EQ(BuildTraceItemList(5, 4), (std::vector<std::uint8_t>{0, 0, 0}));
  EXPECT_EQ(BuildTraceItemList(3, 9), (std::vector<std::uint8_t>{5, 7, 8}));
  EXPECT_EQ(BuildTraceItemList(1, 3), (std::vector<std::uint8_t>{8}));
  EXPECT_EQ(BuildTraceItemList(1, 4), (std::vector<std::uint8_t>{0}));
}

TEST(ChannelValues, InsFlag) {
  SetupEnv e;
  e.SetProtocol(3, 5);
  // SetX25ChFlag takes no slot and works on CurSlot, which therefore has to be set before the
  // call.
  e.app.CurSlot = 3;
  SetX25ChFlag(e.ctx, -1);
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(e.setup.x25Records[3].ChImage(ch)[370], 1);
  EXPECT_EQ(IsX25FullMode(e.ctx, 3), -1);
  SetX25ChFlag(e.ctx, 0);
  EXPECT_EQ(IsX25FullMode(e.ctx, 3), 0);
  e.SetProtocol(4, 4);
  e.app.CurSlot = 4;
  SetX25ChFlag(e.ctx, -1);
  EXPECT_EQ(e.setup.x25Records[4].ChImage(0)[370], 1);
  // With protocol code 4 only the first channel image gets the flag; with code 5 all four do.
  EXPECT_EQ(e.setup.x25Records[4].ChImage(1)[370], 0);
}

// The result is a flag and not a count: -1 when an entry lacks its destination reference. A zero
// reference in entry 1 gives -1 in the fourth row, but the one in entry 3 of the third row does
// not.
TEST(ChannelValues, CountPvcChannels) {
  struct Case {
    const char* name;
    int n;
    std::vector<std::uint8_t> groups;  // group byte of entries 0..
    std::vector<std::uint8_t> refs;    // destination reference of entries 0..
    bool ext;
    Flag16 expect;
  };
  const std::vector<Case> cases = {
      {"no LCNs", 0, {}, {}, false, 0},
      {"referenced", 2, {1, 2}, {1, 2}, false, 0},
      {"first entries tested whatever their group", 4, {0, 0x41, 0x48, 4}, {5, 5, 5, 0}, false, 0},
      {"missing reference", 3, {0, 8, 0x42}, {5, 0, 5}, false, -1},
      {"0x43 only with extended LCGN", 1, {0x43}, {0}, false, 0},
      {"0x43 extended", 1, {0x43}, {0}, true, -1},
  };
  for (const auto& c : cases) {
    SetupEnv e;
    e.SetProtocol(2, 4);
    e.app.ExtLcgn = c.ext ? -1 : 0;
    auto img = e.setup.x25Records[2].ChImage(0);
    img[kX25OffLcnCount] = static_cast<std::uint8_t>(c.n);
    for (std::size_t j = 0; j < c.groups.size(); ++j) {
      // Table entries are 6 bytes long, with the reference at +0 and the group at +4; entry 1 has
      // them at 6 and 10.
      img[kX25OffLcnTable + 6 * j + 4] = c.groups[j];
      img[kX25OffLcnTable + 6 * j] = c.refs[j];
    }
    EXPECT_EQ(CountPvcChannels(e.ctx, 2), c.expect) << c.name;
  }
}

TEST(ChannelValues, ClearX25Records) {
  SetupEnv e;
  for (int s : {2, 3}) {
    auto& r = e.setup.x25Records[s];
    r.SetProtocolCode(4);
    auto cb = r.CommonBlock();
    // A filler other than 0 tells the bytes that are cleared from those that are kept.
    std::fill(cb.begin(), cb.end(), 0x11);
    r.ChImage(2)[100] = 5;
    r.ExtArea()[0] = 6;
  }
  // This call resets the X.25 record of the slot given. Slot 2 was filled the same way and must
  // stay as it is.
  GetChKindText(e.ctx, 3);
  const auto& r3 = e.setup.x25Records[3];
  const auto cb = r3.CommonBlock();
  // The LA is reset to 1 and not to 0, which CheckNetAddrSetup would reject.
  EXPECT_EQ(GetLE32(cb, kCbLa), 1u);
  EXPECT_EQ(GetLE32(cb, kCbIp), 0u);
  EXPECT_EQ(GetLE32(cb, kCbMyPort), 0u);
  EXPECT_EQ(GetLE32(cb, kCbDest + 20 * 254 + 16), 0u);
  EXPECT_EQ(cb[kCbMacAdr + 5], 0);
  EXPECT_EQ(cb[kCbAteMskAdr], 0x11);   // route masks stay
  EXPECT_EQ(cb[kCbTcpDouitsu], 0x11);  // TCP bytes stay
  EXPECT_EQ(r3.ChImage(2)[100], 0);
  EXPECT_EQ(r3.ExtArea()[0], 6);
  EXPECT_EQ(r3.ProtocolCode(), 0);
  EXPECT_EQ(e.setup.x25Records[2].ProtocolCode(), 4);
  // Slot 0 stands for all slots here: slot 2, and slot 14 which the test never touched, are both
  // reset.
  GetChKindText(e.ctx, 0);
  EXPECT_EQ(e.setup.x25Records[2].ProtocolCode(), 0);
  EXPECT_EQ(GetLE32(e.setup.x25Records[14].CommonBlock(), kCbLa), 1u);
}

// The line type of a slot from bytes 370 and 371 of its first channel image.
TEST(OptionKindTest, LineTypes) {
  // Byte 371 counts only when byte 370 is 1: (1, 1) gives 3 and (1, 2) gives 0, while (2, 7) is 2
  // just like (2, 0).
  struct C {
    std::uint8_t b370, b371;
    std::int16_t kind;
  } cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 3}, {1, 2, 0}, {2, 0, 2}, {2, 7, 2}, {3, 0, 0}, {255, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(OptionKindOf(c.b370, c.b371), c.kind) << int(c.b370) << "," << int(c.b371);
}

}  // namespace
}  // namespace kiptel
