/*
 * Exercises the two network setup sheets, NetSheet1 and NetSheet2, through a test form and a setup
 * record held in memory. One direction puts bytes into the record, calls Disp and reads the boxes;
 * the other puts a text or choice on the form, calls the sheet's handler and reads the bytes back.
 * A change handler limits the value and stores it at once, while OnLostFocus brings the box into
 * line with what was stored and, on NetSheet2, raises the warning. The fixture shares one form,
 * record and slot number between a test's sheets, and slot 1 must count as loaded for an edit to
 * be stored.
 */
#include "app/sheets/netsheet.h"

#include "app/setupdata/netcheck.h"

#include "tests/sheets/map_form.h"
#include "tests/support/fake_ui.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

using test::MapForm;

class NetSheetTest : public ::testing::Test {
 protected:
  NetSheetTest() : setup(&layout), binder(form, setup, cur, disp) {
    // The handlers store nothing for a slot that is not loaded, so without this flag the edit
    // tests would find an unchanged record. The not-loaded tests set it back to 0.
    setup.SlotLoaded[1] = kFlagSet;
  }
  std::span<std::uint8_t> Cb() { return setup.Record(1).CommonBlock(); }
  // The NetSheet2 tests use fixed offsets in this image: 358 and 359 hold flag bits, 360 and 362
  // two-byte sizes, 364 and 365 single bytes.
  std::span<std::uint8_t> Ch() { return setup.Record(1).ChImage(0); }
  // Types a text into a box: the change handler runs.
  void Type1(NetSheet1& s, const std::string& box, const std::string& text) {
    form.SetText(box, text);
    s.OnChange(box);
  }
  void Type2(NetSheet2& s, const std::string& box, const std::string& text) {
    form.SetText(box, text);
    s.OnChange(box);
  }
  // Sets the list's index before OnClick, because the handler takes the chosen item from the form.
  void Choose(NetSheet2& s, const std::string& list, int item) {
    form.SetListIndex(list, item);
    s.OnClick(list);
  }

  // Order matters from here on: members are built as declared, so the layout must come before the
  // setup that takes its address, and the form, setup and slot numbers before the binder built
  // from them.
  SlotLayoutArray layout{};
  SetupState setup;
  AppState app;
  // The binder follows this variable after construction: a test that sets it to 0 gets slot 0
  // shown without building a new binder.
  std::int16_t cur = 1;
  std::int16_t disp = 0;
  MapForm form;
  SheetBinder binder;
  testing::FakeDialogs dialogs;
};

// ---- network (1) ----

TEST_F(NetSheetTest, Net1ShowsRecordWithLaOnePortsNineNineNineAndGrid) {
  PutLE32(Cb(), kCbIp, 192);
  // An address takes four little-endian 32-bit words, one for each octet, so the last octet lies
  // 12 bytes after the first.
  PutLE32(Cb(), kCbIp + 12, 7);
  PutLE32(Cb(), kCbLa, 42);
  PutLE32(Cb(), kCbRemotePort, 5000);
  PutLE32(Cb(), kCbDest + 3 * kDestEntrySize, 9);
  PutLE32(Cb(), kCbGwtAdr + 4 * kRouteSize, 10);
  PutLE32(Cb(), kCbGwtAdr + 4 * kRouteSize + 12, 1);
  NetSheet1 s(binder, app);
  s.Disp();
  EXPECT_EQ(form.At("txtJikAdress_0").text, "192");
  EXPECT_EQ(form.At("txtJikAdress_3").text, "7");
  // Outside parameter mode the box shows 1 although the record holds 42; the next test gets 42
  // from the same field.
  EXPECT_EQ(form.At("txtLa").text, "1");
  EXPECT_EQ(form.At("txtJikPort").text, "999");
  EXPECT_EQ(form.At("txtAitePort").text, "5000");
  EXPECT_EQ(form.At("txtAteCh4_0").text, "9");
  EXPECT_EQ(form.At("MSFGateWay_5_1").text, "010.000.000.001");
  EXPECT_EQ(form.At("MSFGateWay_5_2").text, "000.000.000.000");
  EXPECT_EQ(disp, 0);
  EXPECT_EQ(setup.SlotModified[1], 0);
}

TEST_F(NetSheetTest, Net1ParameterModeShowsLaAndHidesPortsAndMonitor) {
  app.CmdLineMode = -1;
  PutLE32(Cb(), kCbLa, 42);
  NetSheet1 s(binder, app);
  s.Disp();
  EXPECT_EQ(form.At("txtLa").text, "42");
  EXPECT_EQ(form.At("txtJikPort").text, "---");
  EXPECT_EQ(form.At("txtKansisouti_2").text, "---");
  EXPECT_FALSE(form.At("txtJikAdress_0").enabled);
  EXPECT_FALSE(form.At("txtAitePort").enabled);
}

TEST_F(NetSheetTest, Net1SlotZeroShowsOnlyChannelOneAndDisablesDestinations) {
  cur = 0;
  setup.SlotLoaded[0] = kFlagSet;
  PutLE32(setup.Record(0).CommonBlock(), kCbDest + kDestEntrySize, 8);
  // A leftover text, so that the empty box expected below proves Disp clears it rather than merely
  // leaving it alone.
  form.SetText("txtAteCh2_0", "old");
  NetSheet1 s(binder, app);
  s.Disp();
  EXPECT_EQ(form.At("txtAteCh1_0").text, "0");
  EXPECT_EQ(form.At("txtAteCh2_0").text, "");
  EXPECT_FALSE(form.At("txtAteCh1_0").enabled);
  EXPECT_FALSE(form.At("txtAteCh4_3").enabled);
  // The record is unchanged; this table value alone makes the next Disp show the 8 already stored
  // for channel 2.
  app.ini.SlotTable[0].itejun = 5;
  s.Disp();
  EXPECT_EQ(form.At("txtAteCh2_0").text, "8");
}

TEST_F(NetSheetTest, Net1OctetBoxesClampAndMarkModified) {
  setup.SlotDefaultIpValid[1] = kFlagSet;
  NetSheet1 s(binder, app);
  struct Case {
    const char* box;
    const char* text;
    std::size_t offset;
    std::uint32_t want;
  };
  // Out-of-range numbers go to the nearer end of 0 to 255, an empty text counts as 0, and a
  // fraction is rounded, so "1.5" gives 2.
  const Case cases[] = {
      {"txtJikAdress_0", "300", kCbIp, 255},        {"txtJikAdress_1", "-5", kCbIp + 4, 0},
      {"txtJikAdress_2", "", kCbIp + 8, 0},         {"txtNetMasuku_3", "255", kCbMskAdr + 12, 255},
      {"txtKansisouti_1", "1.5", kCbPalwynIp + 4, 2}, {"txtKansisouti_2", "99999999999", kCbPalwynIp + 8, 255},
  };
  for (const auto& c : cases) {
    // Starting from 77, which no case expects, shows that the handler really wrote the value, the
    // zeros included.
    PutLE32(Cb(), c.offset, 77);
    Type1(s, c.box, c.text);
    EXPECT_EQ(GetLE32(Cb(), c.offset), c.want) << c.box << " " << c.text;
  }
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
  // Editing the addresses also withdraws the slot's default-address mark set at the start of the
  // test.
  EXPECT_EQ(setup.SlotDefaultIpValid[1], 0);
  // The box shows what was stored once it is left.
  EXPECT_EQ(form.At("txtJikAdress_0").text, "300");
  s.OnLostFocus("txtJikAdress_0");
  EXPECT_EQ(form.At("txtJikAdress_0").text, "255");
  // This box was emptied but not itself left: leaving txtJikAdress_0 refreshed it too.
  EXPECT_EQ(form.At("txtJikAdress_2").text, "0");
}

TEST_F(NetSheetTest, Net1PortBoxesLimitTheirValue) {
  NetSheet1 s(binder, app);
  Type1(s, "txtJikPort", "");
  // Unlike the octet boxes, a port box is corrected while typing, with no OnLostFocus: empty
  // becomes 1 and 40000 becomes 32767.
  EXPECT_EQ(form.At("txtJikPort").text, "1");
  EXPECT_EQ(GetLE32(Cb(), kCbMyPort), 1u);
  Type1(s, "txtAitePort", "40000");
  EXPECT_EQ(form.At("txtAitePort").text, "32767");
  EXPECT_EQ(GetLE32(Cb(), kCbRemotePort), 32767u);
  Type1(s, "txtAitePort", "8080");
  EXPECT_EQ(GetLE32(Cb(), kCbRemotePort), 8080u);
}

TEST_F(NetSheetTest, Net1NotLoadedShowsEmptyAndStoresNothing) {
  setup.SlotLoaded[1] = 0;
  NetSheet1 s(binder, app);
  form.SetText("MSFGateWay_1_1", "x");
  s.Disp();
  EXPECT_EQ(form.At("txtJikAdress_0").text, "");
  EXPECT_EQ(form.At("MSFGateWay_1_1").text, "");
  Type1(s, "txtJikAdress_0", "12");
  EXPECT_EQ(GetLE32(Cb(), kCbIp), 0u);
  EXPECT_EQ(setup.SlotModified[1], 0);
}

TEST_F(NetSheetTest, Net1SuffixedNamesForOtherEditors) {
  PutLE32(Cb(), kCbIp, 10);
  // The suffix goes between the base name and the index, as in txtJikAdressMu_0, for reading and
  // storing alike. The gateway grid takes no suffix.
  NetSheet1 s(binder, app, "Mu");
  s.Disp();
  EXPECT_EQ(form.At("txtJikAdressMu_0").text, "10");
  EXPECT_EQ(form.At("MSFGateWay_1_1").text, "000.000.000.000");  // one grid name in every editor
  Type1(s, "txtJikAdressMu_0", "11");
  EXPECT_EQ(GetLE32(Cb(), kCbIp), 11u);
}

// Each refusal of the network (1) check names the control the user mends
// it in; the LA (display only) and the codes of other checks none.
TEST_F(NetSheetTest, Net1FaultControlOfEachRefusal) {
  NetSheet1 s(binder, app, "X25");
  const std::pair<std::int32_t, const char*> cases[] = {
      {kErrOwnIp, "txtJikAdressX25_0"}, {kErrLa, ""},
      {kErrDestIp, "Command1_0"},        {kErrGatewayIp, "Command1_4"},
      {kErrDestNet, "Command1_4"},       {kErrNetMask, "txtNetMasukuX25_0"},
      {kErrMonitorIp, "txtKansisoutiX25_0"}, {kErrBadSetting, ""},
      {kErrPvcOnInsC, ""},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(s.FaultControl(code), name) << code;
}

TEST_F(NetSheetTest, Net1StylesOfTheX25Editors) {
  PutLE32(Cb(), kCbLa, 42);
  // Each entry holds its own index, so the number shown tells which entry a channel was read from.
  // With a stride of 16, channel 2 reads entry 16 and channel 4 entry 48; entry 1 would appear
  // only with a stride of 1.
  for (int e : {1, 16, 32, 48}) PutLE32(Cb(), kCbDest + kDestEntrySize * static_cast<std::size_t>(e), e);
  NetSheet1 one(binder, app, "X25");
  one.SetStyle({.laFromRecord = true, .destChannels = 1, .destStride = 1});
  one.Disp();
  EXPECT_EQ(form.At("txtLaX25").text, "42");  // the record's LA
  EXPECT_EQ(form.At("txtAteCh2X25_0").text, "");  // the X.25 board: CH1's destination only
  NetSheet1 four(binder, app, "X25");
  four.SetStyle({.laFromRecord = true, .destChannels = 4, .destStride = 16});
  four.Disp();
  EXPECT_EQ(form.At("txtAteCh2X25_0").text, "16");  // each channel's first entry of 16
  EXPECT_EQ(form.At("txtAteCh4X25_0").text, "48");
}

// ---- network (2) ----

TEST_F(NetSheetTest, Net2AllZeroShowsDefaultsAndKeepsRecord) {
  // Zero bytes stand for "use the default" on display, and the defaults must stay on the form: the
  // loop at the end checks that no byte of the record was filled in.
  NetSheet2 s(binder, &dialogs);
  s.Disp();
  EXPECT_TRUE(form.At("OptDouituNet_0").checked);
  EXPECT_EQ(form.At("txtDouitsuNet").text, "3");
  EXPECT_EQ(form.At("txtBetsuNet").text, "10");
  EXPECT_EQ(form.At("txtTcpRetrySu").text, "3");
  EXPECT_EQ(form.At("cmbArpTable").listIndex, 0);
  EXPECT_EQ(form.At("cmbWinFlow").listIndex, 0);
  EXPECT_EQ(form.At("txtWinSize").text, "6144");
  EXPECT_EQ(form.At("txtR_ReqRetrySu").text, "30");
  EXPECT_EQ(form.At("cboNet2Data_1").listIndex, 1);
  EXPECT_EQ(form.At("txtNet2Data_0").text, "1460");
  EXPECT_FALSE(form.At("txtNet2Data_0").enabled);
  EXPECT_EQ(form.At("txtNet2Data_1").text, "536");
  EXPECT_EQ(form.At("txtNet2Data_2").text, "00");
  EXPECT_FALSE(form.At("txtNet2Data_2").enabled);
  EXPECT_EQ(form.At("cboNet2Data_0").listIndex, 0);
  EXPECT_EQ(form.At("cboGarp_0").listIndex, 1);
  EXPECT_EQ(form.At("cboGarp_1").listIndex, 1);
  EXPECT_EQ(form.At("cboNet2Data_3").listIndex, 0);
  EXPECT_EQ(form.At("txtNet2Data_3").text, "5");
  for (auto b : setup.Record(1).Bytes()) ASSERT_EQ(b, 0);
  EXPECT_EQ(setup.SlotModified[1], 0);
}

TEST_F(NetSheetTest, Net2TimerUnitsAndRanges) {
  NetSheet2 s(binder, &dialogs);
  s.Disp();
  struct Case {
    bool tenths;
    const char* text;
    std::uint8_t want;
  };
  // The top bit marks tenths of a second and the low seven bits hold the count. Whole seconds stay
  // within 1 to 25. In tenths, 1.5 gives 15, stored as 0x8F; 0.15 is cut to one tenth, 0x81; 13
  // stops at 127 tenths, 0xFF.
  const Case cases[] = {
      {false, "30", 25}, {false, "0", 1}, {false, "12", 12},
      {true, "0.05", 0x81}, {true, "13", 0xFF}, {true, "0.15", 0x81}, {true, "1.5", 0x8F},
  };
  for (const auto& c : cases) {
    // The unit is set straight on the form, without OnClick, since a click on a unit button resets
    // the timer.
    form.SetChecked("OptDouituNet_0", !c.tenths);
    form.SetChecked("OptDouituNet_1", c.tenths);
    Type2(s, "txtDouitsuNet", c.text);
    EXPECT_EQ(Cb()[kCbTcpDouitsu], c.want) << c.text;
  }
  // Corrections made while typing stay silent; the warning waits until the box is left.
  EXPECT_TRUE(dialogs.calls().empty());
}

TEST_F(NetSheetTest, Net2LeavingATimerWarnsOncePerCorrectionAndRedisplays) {
  NetSheet2 s(binder, &dialogs);
  s.Disp();
  Type2(s, "txtBetsuNet", "30");
  // The answer is queued before the box is left, because OnLostFocus itself raises the message.
  dialogs.ExpectMessage(kAnswerOk);
  s.OnLostFocus("txtBetsuNet");
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].text, TcpWarningText(kTcpItemBetsu));
  EXPECT_EQ(dialogs.messages()[0].title, "Kiptel2");
  EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Critical);
  EXPECT_EQ(form.At("txtBetsuNet").text, "25");
}

TEST_F(NetSheetTest, Net2TenthsTimerWithZeroCountShowsZero) {
  // Only a byte that is entirely zero shows the default 3. With the tenths bit set the value is
  // taken literally, so a zero count shows 0.
  Cb()[kCbTcpDouitsu] = 0x80;
  NetSheet2 s(binder, &dialogs);
  s.Disp();
  EXPECT_TRUE(form.At("OptDouituNet_1").checked);
  EXPECT_EQ(form.At("txtDouitsuNet").text, "0");
  Cb()[kCbTcpDouitsu] = 0x8F;
  s.Disp();
  EXPECT_EQ(form.At("txtDouitsuNet").text, "1.5");
}

TEST_F(NetSheetTest, Net2UnitSwitchRestartsTimerAtSmallestValue) {
  NetSheet2 s(binder, &dialogs);
  s.Disp();
  // The 20 is dropped, not converted: switching to tenths starts at 0.1 (0x81), and switching back
  // starts at 1 (0x01).
  form.SetText("txtDouitsuNet", "20");
  s.OnClick("OptDouituNet_1");
  EXPECT_EQ(form.At("txtDouitsuNet").text, "0.1");
  EXPECT_EQ(Cb()[kCbTcpDouitsu], 0x81);
  s.OnClick("OptDouituNet_0");
  EXPECT_EQ(form.At("txtDouitsuNet").text, "1");
  EXPECT_EQ(Cb()[kCbTcpDouitsu], 0x01);
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
}

TEST_F(NetSheetTest, Net2RetryAndSegmentsAndWindow) {
  NetSheet2 s(binder, &dialogs);
  s.Disp();
  Type2(s, "txtTcpRetrySu", "abc");
  EXPECT_EQ(Cb()[kCbTcpRetrySu], 1);
  dialogs.ExpectMessage(kAnswerOk);
  s.OnLostFocus("txtTcpRetrySu");
  EXPECT_EQ(form.At("txtTcpRetrySu").text, "1");
  Type2(s, "txtTcpRetrySu", "255");
  EXPECT_EQ(Cb()[kCbTcpRetrySu], 254);
  // Imitates typing 300 digit by digit, with the change handler run on each partial text. Leaving
  // afterwards must not warn about a partial value.
  for (const char* t : {"3", "30", "300"}) Type2(s, "txtWinSize", t);
  EXPECT_EQ(GetLE16(Cb(), kCbWindowsSize), 300);
  s.OnLostFocus("txtWinSize");  // in range: no message
  Type2(s, "txtNet2Data_0", "5000");
  // A refused segment size falls back to the default, not to the nearest limit: 5000 gives 1460
  // and 100 gives 536, while 4118 is accepted. 4118 is 0x1016, stored low byte first as 0x16,
  // 0x10.
  EXPECT_EQ(GetLE16(Ch(), 360), 1460);
  Type2(s, "txtNet2Data_1", "100");
  EXPECT_EQ(GetLE16(Ch(), 362), 536);
  Type2(s, "txtNet2Data_0", "4118");
  EXPECT_EQ(Ch()[360], 0x16);
  EXPECT_EQ(Ch()[361], 0x10);
  EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(NetSheetTest, Net2TosIsHexadecimal) {
  NetSheet2 s(binder, &dialogs);
  s.Disp();
  Type2(s, "txtNet2Data_2", "f");
  EXPECT_EQ(Ch()[364], 0x0F);
  s.OnLostFocus("txtNet2Data_2");
  EXPECT_EQ(form.At("txtNet2Data_2").text, "0F");
}

TEST_F(NetSheetTest, Net2ResendTimer) {
  NetSheet2 s(binder, &dialogs);
  s.Disp();
  Type2(s, "txtNet2Data_3", "2");
  // 2 is raised to 3, the smallest running value, but 0 is stored as 0 and shown as the default 5.
  // 200 stops at 127, which leaves the top bit free for the off switch.
  EXPECT_EQ(Ch()[365], 3);
  Type2(s, "txtNet2Data_3", "0");
  dialogs.ExpectMessage(kAnswerOk);
  s.OnLostFocus("txtNet2Data_3");
  EXPECT_EQ(Ch()[365], 0);
  EXPECT_EQ(form.At("txtNet2Data_3").text, "5");
  Type2(s, "txtNet2Data_3", "200");
  dialogs.ExpectMessage(kAnswerOk);
  s.OnLostFocus("txtNet2Data_3");
  EXPECT_EQ(Ch()[365], 127);
  EXPECT_EQ(dialogs.messages()[1].text, TcpWarningText(kTcpItemGarpTimer));
}

TEST_F(NetSheetTest, Net2ResendOffKeepsTimerBits) {
  Ch()[365] = 20;
  NetSheet2 s(binder, &dialogs);
  s.Disp();
  Choose(s, "cboNet2Data_3", 1);
  // Switching resend off sets only the top bit, so the 20 below it survives and returns when
  // resend is switched on again.
  EXPECT_EQ(Ch()[365], 0x80 | 20);
  EXPECT_FALSE(form.At("txtNet2Data_3").enabled);
  Choose(s, "cboNet2Data_3", 0);
  EXPECT_EQ(Ch()[365], 20);
  EXPECT_TRUE(form.At("txtNet2Data_3").enabled);
}

TEST_F(NetSheetTest, Net2DisplayPutsRightTooSmallResendTimerWithoutMarking) {
  // Off bit plus a count of 1. Disp raises the count to 3 and keeps the bit, giving 0x83. It
  // writes this to the record, yet the slot must not count as modified by the user.
  Ch()[365] = 0x81;
  NetSheet2 s(binder, &dialogs);
  s.Disp();
  EXPECT_EQ(form.At("txtNet2Data_3").text, "3");
  EXPECT_EQ(Ch()[365], 0x83);
  EXPECT_EQ(setup.SlotModified[1], 0);
}

TEST_F(NetSheetTest, Net2ListsStoreBytesAndFlagBits) {
  int comRedisplays = 0;
  NetSheet2 s(binder, &dialogs);
  s.onComRedisplay = [&] { ++comRedisplays; };
  // 1 matches neither list item, which are stored as 0 and 255, so the list shows no selection.
  Cb()[kCbArpTable] = 1;
  s.Disp();
  EXPECT_EQ(form.At("cmbArpTable").listIndex, -1);
  Choose(s, "cmbArpTable", 1);
  EXPECT_EQ(Cb()[kCbArpTable], 255);
  EXPECT_EQ(Ch()[358], 0x02);
  Choose(s, "cmbWinFlow", 1);
  EXPECT_EQ(Ch()[358], 0x06);
  Choose(s, "cboNet2Data_0", 1);
  EXPECT_EQ(Cb()[kCbArpTableSendNg], 1);
  Choose(s, "cboNet2Data_1", 0);
  Choose(s, "cboNet2Data_2", 0);
  // The flags add up over the choices: 0x06 from the first two lists plus 0x19 from the ones
  // since. Each choice must leave the other bits alone.
  EXPECT_EQ(Ch()[358], 0x1F);
  EXPECT_TRUE(form.At("txtNet2Data_0").enabled);
  Choose(s, "cboGarp_0", 0);
  Choose(s, "cboGarp_1", 0);
  EXPECT_EQ(Ch()[359], 0x03);
  Choose(s, "cboGarp_0", 1);
  // Item 0 sets a bit and item 1 clears it: choosing item 1 in cboGarp_0 removes bit 0 and leaves
  // the bit of cboGarp_1.
  EXPECT_EQ(Ch()[359], 0x02);
  EXPECT_EQ(comRedisplays, 2);
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
}

TEST_F(NetSheetTest, Net2NotLoadedClearsAndStoresNothing) {
  setup.SlotLoaded[1] = 0;
  NetSheet2 s(binder, &dialogs);
  form.SetText("txtWinSize", "9");
  s.Disp();
  EXPECT_EQ(form.At("txtWinSize").text, "");
  EXPECT_EQ(form.At("cboGarp_0").listIndex, -1);
  Type2(s, "txtWinSize", "300");
  Choose(s, "cboGarp_0", 0);
  Choose(s, "cmbArpTable", 1);
  // Checks the whole record, so a store at a wrong offset would be caught as well.
  for (auto b : setup.Record(1).Bytes()) ASSERT_EQ(b, 0);
  EXPECT_EQ(setup.SlotModified[1], 0);
}

}  // namespace
}  // namespace kiptel
