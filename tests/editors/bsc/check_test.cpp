/*
 * Runs the two communication-sheet checks over a table of channel images and compares the error
 * codes they return, 0 meaning a pass. Each case starts from a new record, fills it through Base,
 * bends a few bytes toward one rule, and then has both checks read the same image, so a case that
 * expects one error also proves the other check silent. A separate sweep pins the speed grouping
 * that the speed rule rests on.
 */
#include "app/editors/bsc/check.h"
#include "app/setupdata/record.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kiptel::bsc {
namespace {

// Line modes of a channel image: 0 Zengin, 1 JCA, 2 BSC, other = 8.
void SetMode(BscChannels& chs, int ch, int mode) {
  // Modes 1 and 2 differ only in byte 109. Mode 0 leaves that byte alone, and the default leaves
  // byte 190 too, so call this before setting either byte by hand.
  switch (mode) {
    case 0: chs.Set(ch, 14, 1); chs.Set(ch, 190, 0x10); break;
    case 1: chs.Set(ch, 14, 1); chs.Set(ch, 190, 0x1C); chs.Set(ch, 109, 2); break;
    case 2: chs.Set(ch, 14, 1); chs.Set(ch, 190, 0x1C); chs.Set(ch, 109, 1); break;
    default: chs.Set(ch, 14, 3); break;
  }
}

struct Case {
  const char* name;
  std::int16_t model;
  std::function<void(BscChannels&)> setup;
  // Expected result of CheckCom1; com2 is that of CheckCom1_2.
  std::int32_t com1;
  std::int32_t com2;
};

// Every channel in line mode 0 with header 4 and CH1..CH4 at 9600 unless changed.
void Base(BscChannels& chs, int modeCh3Ch4 = 0) {
  for (int ch = 0; ch < 4; ++ch) {
    SetMode(chs, ch, ch >= 2 ? modeCh3Ch4 : 0);
    chs.Set(ch, 10, 4);
    chs.Set(ch, 15, 9);
  }
}

TEST(BscCheck, Rules) {
  const std::vector<Case> cases = {
      {"all pass", 1, [](BscChannels& c) { Base(c); }, 0, 0},
      {"speed groups differ", 1,
       [](BscChannels& c) { Base(c, 8); c.Set(0, 15, 8); }, kErrSpeedGroup, 0},
      {"unused channel under INS direct", 1,
       [](BscChannels& c) {
         // Same speeds as the case above, code 8 (group A) against 9 (group B), but bit 0 of byte
         // 384 takes CH2 out of the comparison.
         Base(c, 8);
         c.Set(0, 15, 8);
         c.Set(0, 370, 1);
         c.SetBit(1, 384, 0, true);
       },
       0, 0},
      {"CH1 outside BSC modes sets the reference", 1,
       [](BscChannels& c) {
         // The speed codes give groups A, B, B, A from CH1 to CH4.
         Base(c, 0);
         SetMode(c, 0, 8);
         c.Set(0, 15, 15);
         c.Set(1, 15, 13);
         c.Set(2, 15, 6);
         c.Set(3, 15, 15);
       },
       kErrSpeedGroup, 0},
      {"header fault wins over speed group", 1,
       [](BscChannels& c) { Base(c); c.Set(1, 15, 8); c.Set(3, 10, 2); },
       kErrHeaderKind, 0},
      {"header 0 passes", 1, [](BscChannels& c) { Base(c); c.Set(2, 10, 0xF0); }, 0, 0},
      {"header 1 fails", 1, [](BscChannels& c) { Base(c); c.Set(2, 10, 1); }, kErrHeaderKind, 0},
      {"RVI 1 under JCA passes", 1,
       [](BscChannels& c) { Base(c); SetMode(c, 1, 1); c.Set(1, 217, 1); }, 0, 0},
      {"RVI 5 under BSC fails", 1,
       [](BscChannels& c) { Base(c); SetMode(c, 1, 2); c.Set(1, 217, 5); }, kErrRviHandling, 0},
      {"RVI 5 under Zengin passes", 1, [](BscChannels& c) { Base(c); c.Set(1, 217, 5); }, 0, 0},
      {"model 3 ignores CH3 and CH4", 3,
       [](BscChannels& c) { Base(c); c.Set(2, 10, 1); c.Set(3, 15, 8); }, 0, 0},
      {"transmission code 2", 1, [](BscChannels& c) { Base(c); c.Set(3, 107, 2); }, 0, kErrTransCode},
      {"error control 9 passes", 1, [](BscChannels& c) { Base(c); c.Set(0, 108, 9); }, 0, 0},
      {"error control 10", 1, [](BscChannels& c) { Base(c); c.Set(0, 108, 10); }, 0, kErrErrorControl},
      {"WACK 1Fh passes", 2,
       [](BscChannels& c) { Base(c); SetMode(c, 1, 8); c.Set(1, 190, 0x1F); }, 0, 0},
      {"WACK is read from byte 190 alone", 1,
       [](BscChannels& c) { Base(c); c.Set(1, 189, 0x20); c.Set(1, 191, 0x20); }, 0, 0},
      {"WACK 2Fh leaves the BSC modes", 2,
       [](BscChannels& c) { Base(c); SetMode(c, 1, 8); c.Set(1, 190, 0x2F); }, 0, 0},
      {"fixed terminal speed with C4h passes", 1,
       [](BscChannels& c) {
         Base(c);
         c.Set(0, 370, 1);
         c.Set(1, 10, 0xC4);
         c.SetBit(1, 384, 1, true);
       },
       0, 0},
      {"fixed terminal speed with 84h outside BSC modes", 1,
       [](BscChannels& c) {
         // 84h is C4h without bit 40h; the case above passes because that bit is set. Mode 8 on
         // CH3 shows that this rule also reaches channels outside the BSC modes.
         Base(c);
         c.Set(0, 370, 1);
         SetMode(c, 2, 8);
         c.Set(2, 10, 0x84);
         c.SetBit(2, 384, 1, true);
       },
       0, kErrTermSpeedFixed},
      {"fixed terminal speed on CH3 of model 3", 3,
       [](BscChannels& c) { Base(c); c.Set(0, 370, 1); c.SetBit(2, 384, 1, true); }, 0, 0},
  };
  for (const auto& c : cases) {
    SetupSlotRecord rec;
    BscChannels chs = BscChannels::Of(rec);
    c.setup(chs);
    EXPECT_EQ(CheckCom1(chs, c.model), c.com1) << c.name;
    EXPECT_EQ(CheckCom1_2(chs, c.model), c.com2) << c.name;
  }
}

TEST(BscCheck, SpeedGroups) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. Codes
  // with no listed speed must still land in group B.
  for (int code = 0; code < 256; ++code) {
    const bool a = code == 8 || code == 10 || code == 15;
    EXPECT_EQ(SpeedGroup(static_cast<std::uint8_t>(code)), a ? 'A' : 'B') << code;
  }
}

}  // namespace
}  // namespace kiptel::bsc
