// SNTP settings layout and the SNTP sheet procedures.
#include "app/sheets/sntp.h"

#include "tests/sheets/sheet_fakes.h"

#include <gtest/gtest.h>

namespace kiptel::test {
namespace {

TEST(SntpLayout, WriteThenReadRoundTrips) {
  SntpSettings s;
  s.on = true;
  s.server = {10, 0, 0, 1};
  s.port = 32767;
  s.hour = 23;
  s.minute = 59;
  s.days = {1, 15, 31, 0, 0};
  s.samples = 10;
  s.wait = 60;
  std::vector<std::uint8_t> ext(kExtAreaSize, 0xEE);
  WriteSntpSettings(ext, s);
  EXPECT_EQ(ReadSntpSettings(ext), s);
  // From byte 80 on: switch, four address bytes, port low byte first, hour, minute, five days,
  // sampling count and wait. Hour, minute and days are stored in BCD, so 23 is 0x23. The leading
  // 0xEE is byte 79, which must stay as it was.
  EXPECT_EQ(std::vector<std::uint8_t>(ext.begin() + 79, ext.begin() + 96),
            (std::vector<std::uint8_t>{0xEE, 255, 10, 0, 0, 1, 0xFF, 0x7F, 0x23, 0x59, 0x01, 0x15, 0x31, 0, 0, 10,
                                       60}));
  EXPECT_EQ(ext[96], 0xEE);

  // Only 255 counts as on.
  ext[80] = 1;
  // This is stricter than the SNMP flags, where any non-zero byte is on.
  EXPECT_FALSE(ReadSntpSettings(ext).on);
  // The wait is at index 95, so a span of 95 bytes lacks it.
  EXPECT_THROW(ReadSntpSettings(std::span<const std::uint8_t>(ext).first(95)), SetupRangeError);
}

// A 0 stands for the "--" choice. Days come out ascending, repeated ones collapse into one and the
// places gained become 0: 15, 0, 3, 15, 1 gives 1, 3, 15, 0, 0.
TEST(SntpDays, SortedOnceWithUnsetLast) {
  using Days = std::array<int, 5>;
  struct Case {
    Days in, want;
  };
  const Case cases[] = {
      {{15, 0, 3, 15, 1}, {1, 3, 15, 0, 0}},
      {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {{31, 30, 29, 28, 27}, {27, 28, 29, 30, 31}},
      {{5, 5, 5, 5, 5}, {5, 0, 0, 0, 0}},
      {{0, 2, 0, 2, 1}, {1, 2, 0, 0, 0}},
      {{-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}},  // an empty sheet stays empty
  };
  for (const Case& c : cases) EXPECT_EQ(SortSntpDays(c.in), c.want);

  // Every choice of days from a small set: ascending, unique, "--" last.
  for (int code = 0; code < 7 * 7 * 7 * 7 * 7; ++code) {
    Days d{};
    int rest = code;
    // The base 7 digits of code pick the five days; code 8 gives 5, 5, 0, 0, 0. Both assignments
    // belong to the loop, joined by the comma.
    for (int& v : d) v = rest % 7 * 5, rest /= 7;  // 0 ("--"), 5, 10 ... 30
    const Days out = SortSntpDays(d);
    // The expected days are worked out separately with the standard algorithms: sort, drop
    // repeats, drop the zeros.
    std::vector<int> set(d.begin(), d.end()), got;
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    set.erase(std::remove(set.begin(), set.end(), 0), set.end());
    for (int v : out)
      if (v != 0) got.push_back(v);
    EXPECT_EQ(got, set);
    // Together with the comparison above, this pins the zeros to the end; zeros between days would
    // otherwise go unnoticed.
    for (std::size_t k = got.size(); k < 5; ++k) EXPECT_EQ(out[k], 0);
  }
}

TEST(SntpDays, CheckWritesTheOrderBackToTheLists) {
  FakeSheetForm form;
  AddSntpSheetControls(form);
  // The index in a day list is the day itself, with 0 for "--", so the sorted days can be written
  // back as indexes.
  const int chosen[5] = {15, 0, 3, 15, 1};
  for (int k = 0; k < 5; ++k) form.At(ControlName("cboSntpDay", k)).listIndex = chosen[k];
  EXPECT_EQ(CheckSntpInput(form, 0), 0);
  const int want[5] = {1, 3, 15, 0, 0};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(form.At(ControlName("cboSntpDay", k)).listIndex, want[k]) << k;
}

// One display of a stored record: what the controls must show and what the record must hold
// afterwards.
struct ShowCase {
  const char* name;
  bool tcp;
  std::vector<std::uint8_t> stored;  // bytes 80..95
  int wantSwitch;
  std::array<const char*, 5> wantBoxes;  // txtSntpIp 0..4
  // Count and wait lists begin at 1, so their index is the value less one; hour and minute lists
  // begin at 0. An index of -1 means no choice.
  int wantSamples, wantWait, wantHour, wantMinute;
  std::array<int, 5> wantDays;
  std::vector<std::uint8_t> wantStored;  // bytes 80..95 afterwards
};

TEST(SntpSheet, ShowsAndStoresBackTheShownValues) {
  // Values above a limit are corrected on the form and in the record: hour 0x25 becomes 0x23, wait
  // 75 becomes 60. The line sheet turns port 0 into 123 once a server is set, and shows count 0 as
  // 1 and wait 0 as 30 while the record keeps the zeros. The Zengin sheet shows port 0 as it is
  // and leaves count and wait without a choice.
  const ShowCase cases[] = {
      {"defaults on the line sheet", false,
       {255, 10, 0, 0, 1, 0, 0, 0x12, 0x30, 0x05, 0, 0, 0, 0, 0, 0},
       0, {"10", "0", "0", "1", "123"}, 0, 29, 12, 30, {5, 0, 0, 0, 0},
       {255, 10, 0, 0, 1, 123, 0, 0x12, 0x30, 0x05, 0, 0, 0, 0, 0, 0}},
      {"limits on the line sheet", false,
       {1, 0, 0, 0, 0, 0, 0, 0x25, 0x99, 0x45, 0x31, 0x01, 0xAF, 0, 12, 75},
       1, {"", "", "", "", ""}, 9, 59, 23, 59, {31, 31, 1, 31, 0},
       {1, 0, 0, 0, 0, 0, 0, 0x23, 0x59, 0x31, 0x31, 0x01, 0x31, 0, 10, 60}},
      {"port without a server is shown", false,
       {0, 0, 0, 0, 0, 0x88, 0x13, 0, 0, 0, 0, 0, 0, 0, 3, 7},
       1, {"", "", "", "", "5000"}, 2, 6, 0, 0, {0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0x88, 0x13, 0, 0, 0, 0, 0, 0, 0, 3, 7}},
      {"high port kept", false,
       {255, 1, 2, 3, 4, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1, 1},
       0, {"1", "2", "3", "4", "65535"}, 0, 0, 0, 0, {0, 0, 0, 0, 0},
       {255, 1, 2, 3, 4, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
      {"zengin sheet keeps zeros", true,
       {255, 10, 0, 0, 1, 0, 0, 0x08, 0x00, 0x01, 0x02, 0, 0, 0, 0, 0},
       0, {"10", "0", "0", "1", "0"}, -1, -1, 8, 0, {1, 2, 0, 0, 0},
       {255, 10, 0, 0, 1, 0, 0, 0x08, 0x00, 0x01, 0x02, 0, 0, 0, 0, 0}},
      {"zengin sheet limits", true,
       {0, 0, 0, 0, 0, 0, 0, 0x24, 0x60, 0x32, 0, 0, 0, 0, 11, 61},
       1, {"", "", "", "", ""}, 9, 59, 23, 59, {31, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0x23, 0x59, 0x31, 0, 0, 0, 0, 10, 60}},
  };
  for (const ShowCase& c : cases) {
    SheetEnv env;
    env.app.CurSlot = 11;
    env.Load(11);
    auto ext = env.Ext(11);
    std::copy(c.stored.begin(), c.stored.end(), ext.begin() + 80);
    FakeSheetForm form;
    AddSntpSheetControls(form);
    // Old texts are planted so that a box the procedure should empty cannot pass by chance.
    for (int i = 0; i < 5; ++i) form.At(ControlName("txtSntpIp", i)).text = "old";
    if (c.tcp)
      DispSntpTabTcp(form, env.ctx);
    else
      DispSntpTab(form, env.ctx);
    EXPECT_EQ(form.At("cboSntp").listIndex, c.wantSwitch) << c.name;
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(form.At(ControlName("txtSntpIp", i)).text, c.wantBoxes[static_cast<std::size_t>(i)])
          << c.name << " box " << i;
    EXPECT_EQ(form.At("cboSntpNum_0").listIndex, c.wantSamples) << c.name;
    EXPECT_EQ(form.At("cboSntpNum_1").listIndex, c.wantWait) << c.name;
    EXPECT_EQ(form.At("cboSntpTime_0").listIndex, c.wantHour) << c.name;
    EXPECT_EQ(form.At("cboSntpTime_1").listIndex, c.wantMinute) << c.name;
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(form.At(ControlName("cboSntpDay", k)).listIndex, c.wantDays[static_cast<std::size_t>(k)])
          << c.name << " day " << k;
    EXPECT_EQ(std::vector<std::uint8_t>(ext.begin() + 80, ext.begin() + 96), c.wantStored) << c.name;
    // The corrections reach the record, but the display procedures themselves do not mark the
    // slot.
    EXPECT_EQ(env.setup.SlotModified[11], kFlagClear) << c.name;
  }
}

// Runs both sheet variants with service mode off and on; a non-zero service mode shows the debug
// controls.
TEST(SntpSheet, SlotWithoutDataAndControlStates) {
  for (bool tcp : {false, true}) {
    for (std::int16_t service : {0, -1}) {
      SheetEnv env;
      env.app.CurSlot = 2;
      env.app.ServiceMode = service;
      // Slot 2 has a byte in its record but is not loaded, so the byte must be neither shown nor
      // changed.
      env.Ext(2)[80] = 255;
      FakeSheetForm form;
      AddSntpSheetControls(form);
      form.At("cboSntp").listIndex = 0;
      form.At("cboSntpDay_3").listIndex = 4;
      form.At("txtSntpIp_2").text = "9";
      // These start disabled so that a control the procedure enables differs from one it leaves as
      // designed.
      for (const char* c : {"txtSntpIp_0", "txtSntpIp_4", "cboSntpNum_0", "cboSntpDay_4"})
        form.At(c).enabled = false;
      if (tcp)
        DispSntpTabTcp(form, env.ctx);
      else
        DispSntpTab(form, env.ctx);
      EXPECT_EQ(form.At("cmdDebug").visible, service != 0);
      EXPECT_EQ(form.At("txtDebug").visible, service != 0);
      EXPECT_EQ(form.At("cboSntp").listIndex, -1);
      EXPECT_EQ(form.At("cboSntpDay_3").listIndex, -1);
      EXPECT_EQ(form.At("txtSntpIp_2").text, "");
      EXPECT_TRUE(form.At("txtSntpIp_0").enabled);
      EXPECT_EQ(form.At("txtSntpIp_4").enabled, !tcp);  // the port is read-only on the Zengin sheet
      EXPECT_EQ(form.At("cboSntpNum_0").enabled, !tcp);  // design state kept there
      EXPECT_EQ(form.At("cboSntpDay_4").enabled, !tcp);
      EXPECT_EQ(env.Ext(2)[80], 255);
    }
  }
}

TEST(SntpSheet, EnableProcedures) {
  FakeSheetForm form;
  AddSntpSheetControls(form);
  EnableSntpControls(form, false);
  for (const char* c : {"txtSntpIp_0", "txtSntpIp_4", "cboSntpNum_1", "cboSntpTime_0", "cboSntpDay_4"})
    EXPECT_FALSE(form.At(c).enabled) << c;
  EXPECT_TRUE(form.At("cboSntp").enabled);
  // Only the four address boxes are switched back on; the port and the lists keep the disabled
  // state from before.
  EnableSntpIpControls(form, true);
  EXPECT_TRUE(form.At("txtSntpIp_3").enabled);
  EXPECT_FALSE(form.At("txtSntpIp_4").enabled);
  EXPECT_FALSE(form.At("cboSntpNum_0").enabled);
}

TEST(SntpEdits, BoxesAndChoices) {
  struct BoxCase {
    int box;
    const char* text;
    std::size_t off;
    std::int32_t want;
  };
  // Boxes 0 to 3 write the bytes 81 to 84 and box 4 the port word at 85. Address parts are held at
  // 255 and the port at 32767, negative input becomes 0.
  const BoxCase boxes[] = {{0, "10", 81, 10}, {3, "300", 84, 255}, {2, "", 83, 0},
                           {4, "40000", 85, 32767}, {4, "123", 85, 123}, {4, "-1", 85, 0}};
  for (const BoxCase& c : boxes) {
    SheetEnv env;
    auto ext = env.Ext(3);
    std::fill(ext.begin(), ext.end(), std::uint8_t{0x11});
    ASSERT_TRUE(StoreSntpIpBox(env.setup, 3, c.box, c.text));
    EXPECT_EQ(c.box == 4 ? GetLE16(ext, c.off) : ext[c.off], c.want) << c.box << " " << c.text;
    EXPECT_EQ(env.setup.SlotModified[3], kFlagSet);
    const std::size_t width = c.box == 4 ? 2 : 1;
    for (std::size_t i = 0; i < ext.size(); ++i) {
      if (i < c.off || i >= c.off + width) {
        ASSERT_EQ(ext[i], 0x11) << "byte " << i;
      }
    }
  }

  // index selects the list within its group and item is the position chosen in it; ok tells
  // whether the pair is accepted.
  struct ChoiceCase {
    const char* what;
    int index, item;
    bool ok;
    std::size_t off;
    std::uint8_t want;
  };
  // A count or wait is stored as item + 1, so item 59 becomes 60. Times and days are stored in
  // BCD, so day 31 becomes 0x31. The rows just past an end, such as hour 24, day 32 or a sixth day
  // list, must be refused.
  const ChoiceCase choices[] = {
      {"num", 0, 0, true, 94, 1},     {"num", 0, 9, true, 94, 10},   {"num", 0, 10, false, 94, 0},
      {"num", 1, 59, true, 95, 60},   {"num", 1, -1, false, 95, 0},  {"num", 2, 0, false, 94, 0},
      {"time", 0, 23, true, 87, 0x23}, {"time", 0, 24, false, 87, 0}, {"time", 1, 59, true, 88, 0x59},
      {"day", 0, 0, true, 89, 0},     {"day", 4, 31, true, 93, 0x31}, {"day", 5, 1, false, 89, 0},
      {"day", 2, 32, false, 91, 0},
  };
  for (const ChoiceCase& c : choices) {
    SheetEnv env;
    auto ext = env.Ext(3);
    std::string what = c.what;
    const bool ok = what == "num"    ? StoreSntpNum(env.setup, 3, c.index, c.item)
                    : what == "time" ? StoreSntpTime(env.setup, 3, c.index, c.item)
                                     : StoreSntpDay(env.setup, 3, c.index, c.item);
    EXPECT_EQ(ok, c.ok) << c.what << " " << c.index << " " << c.item;
    // For a refused choice this looks at the byte that must still be 0.
    EXPECT_EQ(ext[c.off], c.want) << c.what << " " << c.index << " " << c.item;
    // Choices from the lists do not mark the slot, in contrast to the typed boxes above.
    EXPECT_EQ(env.setup.SlotModified[3], kFlagClear);
  }

  SheetEnv env;
  StoreSntpSwitch(env.setup, 1, true);
  EXPECT_EQ(env.Ext(1)[80], 255);
  StoreSntpSwitch(env.setup, 1, false);
  EXPECT_EQ(env.Ext(1)[80], 0);
  // Box 4 is the last one, so 5 is refused.
  EXPECT_FALSE(StoreSntpIpBox(env.setup, 1, 5, "1"));
}

}  // namespace
}  // namespace kiptel::test
