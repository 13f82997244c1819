// Printouts of the shared sheets: window and record in, exact lines out.
#include "app/sheets/sheetprint.h"

#include "app/services/appstate.h"
#include "app/services/slotstate_ui.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"
#include "tests/support/fake_ui.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kiptel {
namespace {

using testing::FakeForm;
using Lines = std::vector<std::string>;

// Converts an expected text to CP932, the encoding of the printed lines. There a half-width
// katakana takes one byte and a kanji two, so a string's size is also its width in print cells.
// The result is dereferenced without a check, so the literal must have a CP932 form.
std::string Sj(const char* utf8) { return *Utf8ToCp932(utf8); }
std::string Sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string Cat(const char* prefix, long long n) {
  std::string s = prefix;
  s += std::to_string(n);
  return s;
}

// The read-source line for CurSlot's record, in the table its layout picks.
TEST(SheetPrint, ReadSourceCaptionOfTheCurrentSlot) {
  // The slot stays on the X.25 layout while the protocol code changes: code 2 takes the caption
  // from lblYomikomi, code 8 from lblRead. This test has no fixture, so it resets the shared App()
  // and Setup() itself at both ends.
  FakeForm form;
  form.Add("lblYomimoto").text = "\x93\xC7\x8D\x9E\x8C\xB3\x81\x46";  // 読込元：
  form.Add("lblRead").text = "KOB";
  form.Add("lblYomikomi").text = "a.cfg5";
  ResetAppState();
  App().CurSlot = 4;
  App().SlotLayoutX25[4] = 1;
  kiptel::Setup().Reset();
  kiptel::Setup().Record(4).SetProtocolCode(2);
  // The literal is split because a hex escape takes in every hex digit after it, and the "a" of
  // "a.cfg5" would become part of \x46.
  EXPECT_EQ(GetReadSourceCaption(form), "\x93\xC7\x8D\x9E\x8C\xB3\x81\x46" "a.cfg5");
  kiptel::Setup().Record(4).SetProtocolCode(8);
  EXPECT_EQ(GetReadSourceCaption(form), "\x93\xC7\x8D\x9E\x8C\xB3\x81\x46KOB");
  kiptel::Setup().Reset();
  ResetAppState();
}

// Gives each test cleared global state, slot 1 as the current slot and a form with three tabs and
// the read-source captions. The prints read App() and Setup() as well as the form, so both are
// reset before and after each test to keep values from leaking into the next.
class SheetPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    kiptel::Setup().Reset();
    App().CurSlot = 1;
    form.Add("tabs").items = {"a", "b", "c"};
    form.Add("tabs_0").text = "Comm";
    form.Add("tabs_1").text = "Net1";
    form.Add("tabs_2").text = "Net2";
    form.Add("lblYomimoto").text = "SRC:";
    form.Add("lblRead").text = "KOB";
    form.Add("lblYomikomi").text = "LOAD";
  }
  void TearDown() override {
    kiptel::Setup().Reset();
    ResetAppState();
  }

  // Puts a slot on the X.25 layout. The code is held in the ini table, in SlotProtocol and in the
  // record itself, with the layout flag beside them; set them together, or the prints could see a
  // slot whose parts disagree.
  void SetLayoutX25(int slot, int code) {
    App().ini.SlotTable[static_cast<std::size_t>(slot)].itejun = static_cast<std::int16_t>(code);
    App().SlotProtocol[static_cast<std::size_t>(slot)] = code;
    App().SlotLayoutX25[static_cast<std::size_t>(slot)] = 1;
    kiptel::Setup().Record(slot).SetProtocolCode(static_cast<std::int16_t>(code));
  }

  // Destination entry n of the current slot: octets and PA.
  void SetDest(int n, std::array<std::uint32_t, 5> v) {
    // An entry is five little-endian 32-bit words, the four octets and then the PA. It goes into
    // the current slot's record, so a change of CurSlot must come before this call.
    auto rec = kiptel::Setup().Record(App().CurSlot).Bytes();
    for (std::size_t i = 0; i < 5; ++i)
      PutLE32(rec, kRecOffCommonBlock + kCbDest + kDestEntrySize * static_cast<std::size_t>(n) + 4 * i, v[i]);
  }

  std::span<std::uint8_t> Image(int ch) { return kiptel::Setup().Record(App().CurSlot).ChImage(ch); }

  // Fills the controls of a network sheet. The suffix picks the variant of the sheet ("" , "Mu" or
  // "X25" here), but the MSFGateWay cells carry no suffix and serve each variant.
  void AddNetwork(const std::string& s) {
    form.Add("lblJicAdress" + s).text = "IP";
    for (int i = 0; i < 4; ++i) form.Add(ControlName("txtJikAdress" + s, i)).text = std::to_string(i + 1);
    // The two leading blanks are not added to the print's indent: this caption prints after four
    // blanks, just as the unindented "LA2" does on the TLS sheet.
    form.Add("lblLa" + s).text = "  LA";
    form.Add("txtLa" + s).text = "7";
    form.Add("lblJikPort" + s).text = "MYPORT";
    form.Add("txtJikPort" + s).text = "5000";
    form.Add("lblAitePort" + s).text = "PEER";
    form.Add("txtAitePort" + s).text = "6000";
    form.Add("lblAteAadress" + s).text = "DEST";
    form.Add("lblGateWay" + s).text = "GW";
    for (int r = 1; r <= 32; ++r)
      for (int c = 1; c <= 3; ++c) form.Add(ControlName(ControlName("MSFGateWay", r), c)).text = Cat("10.0.0.", c);
    form.Add("lblNetMasuku" + s).text = "MASK";
    for (int i = 0; i < 4; ++i) form.Add(ControlName("txtNetMasuku" + s, i)).text = "255";
    form.Add("lblKansisouti" + s).text = "MON";
    for (int i = 0; i < 4; ++i) form.Add(ControlName("txtKansisouti" + s, i)).text = "0";
  }

  // The five lines that open a sheet: title with the tab's caption, blank, slot name, read source,
  // blank. The slot name depends on CurSlot at the time of the call.
  Lines Heading(const std::string& tab) {
    return {"Editor-" + tab, "", GetSlotName(App().CurSlot), "SRC:KOB", ""};
  }

  FakeForm form;
  // The window is built on form, so form must stay declared before it.
  SheetWindow window{form, "Editor", "tabs"};
  RecordingPrintSink out;
};

const std::string kGridRow = "     010.000.000.001     010.000.000.002     010.000.000.003";

TEST_F(SheetPrintTest, UserInfo) {
  UserInfo u;
  u.iraiNo = "R1";
  u.date = {"2024", "5", "6"};
  u.sysName = "SYS";
  u.party[0] = {"Cust", "U1", "Dept", "Mr", "03", "12", "04"};
  u.party[1].name = "End";
  PrintUserInfo(out, u);
  // The second party has a name alone, yet its other labels still print with nothing after them.
  // Each party's block ends with a blank line.
  const Lines want = {Sj("ﾕｰｻﾞｰ情報"), "", Sj("ご依頼番号：R1"), Sj("年月日：2024年5月6日"), Sj("ｼｽﾃﾑ名：SYS"), "",
                      Sj("お客様：Cust"), Sj("ﾕｰｻﾞｰｺｰﾄﾞ：U1"), Sj("所属：Dept"), Sj("ご芳名：Mr"), Sj("TEL：03"),
                      Sj("内線：12"), Sj("FAX：04"), "",
                      Sj("ｴﾝﾄﾞﾕｰｻﾞｰ様：End"), Sj("ﾕｰｻﾞｰｺｰﾄﾞ："), Sj("所属："), Sj("ご芳名："), Sj("TEL："),
                      Sj("内線："), Sj("FAX："), ""};
  EXPECT_EQ(out.Lines(), want);
}

TEST_F(SheetPrintTest, NetworkSheetOfBsc) {
  AddNetwork("");
  // Entries 0 and 3 land in the rows of CH1 and CH4. The two between them were cleared by SetUp
  // and must still print, as zeros.
  SetDest(0, {192, 168, 1, 10, 5});
  SetDest(3, {1, 2, 3, 4, 255});
  PrintGatewayTab(out, window);
  Lines want = Heading("Net1");
  // Values start at cell 25 and numbers are set to the right in a field of their own width. LA has
  // three cells, so its 7 stands in cell 27; a port has five, so 5000 begins in cell 26.
  const Lines body = {
      "IP" + Sp(23) + "  1.  2.  3.  4",
      "    LA" + Sp(21) + "7",
      "    MYPORT" + Sp(16) + "5000",
      "    PEER" + Sp(18) + "6000",
      "DEST , PA",
      "    (1)  CH1" + Sp(13) + "192.168.  1. 10,  5",
      "    (2)  CH2" + Sp(13) + "  0.  0.  0.  0,  0",
      "    (3)  CH3" + Sp(13) + "  0.  0.  0.  0,  0",
      "    (4)  CH4" + Sp(13) + "  1.  2.  3.  4,255",
      "GW",
      Sp(14) + Sj("ｹﾞｰﾄｳｪｲIPｱﾄﾞﾚｽ") + Sp(8) + Sj("宛先ﾈｯﾄﾜｰｸ") + Sp(10) + Sj("宛先ﾈｯﾄﾏｽｸ"),
  };
  want.insert(want.end(), body.begin(), body.end());
  for (int r = 1; r <= 32; ++r) want.push_back("    (" + std::string(r < 10 ? "0" : "") + std::to_string(r) + ")" + kGridRow);
  want.push_back("MASK" + Sp(21) + "255.255.255.255");
  want.push_back("MON" + Sp(22) + "  0.  0.  0.  0");
  EXPECT_EQ(out.Lines(), want);
}

TEST_F(SheetPrintTest, NetworkSheetOfTls) {
  AddNetwork("");
  // This variant takes the LA and peer port captions from controls of its own, so the "LA" and
  // "PEER" set by AddNetwork must not show up in the lines checked below.
  form.Add("lblLaMu").text = "LA2";
  form.Add("lblAitePortZtls").text = "PEER2";
  form.Add("lblConect_c").text = "CONN";
  form.Add("cboConnect_c").text = "2";
  form.Add("lbllogtrans").text = "LOG";
  for (int i = 0; i < 4; ++i) form.Add(ControlName("txtlogTrans", i)).text = "9";
  form.Add("cbologFacility").text = "local3";
  form.Add("cbologLevel").text = "info";
  SetDest(0, {1, 1, 1, 1, 1});
  PrintGatewayTabTls(out, window);
  const Lines got = out.Lines();
  // After the heading come nine lines down to the grid's column titles, then the 32 gateway rows,
  // then mask, monitor address and the three log lines.
  ASSERT_EQ(got.size(), Heading("").size() + 9 + 32 + 5u);
  EXPECT_EQ(got[6], "    LA2" + Sp(20) + "7");
  EXPECT_EQ(got[8], "    PEER2" + Sp(17) + "6000");
  EXPECT_EQ(got[9], "DEST , PA");
  // One destination prints here, without a channel label, in place of the four rows of the BSC
  // sheet.
  EXPECT_EQ(got[10], Sp(25) + "  1.  1.  1.  1,  1");
  EXPECT_EQ(got[11], "    CONN" + Sp(17) + "    2");
  const Lines tail(got.end() - 3, got.end());
  EXPECT_EQ(tail, (Lines{"LOG" + Sp(22) + "  9.  9.  9.  9", Sj("ﾌｧｼﾘﾃｨ") + Sp(19) + "local3",
                         Sj("ﾚﾍﾞﾙ") + Sp(21) + "info"}));
}

TEST_F(SheetPrintTest, GatewayCellWithoutFourPartsEndsThePrint) {
  AddNetwork("Mu");
  // Row 5 is given an address of three parts. Its first cell is valid, but the row is put together
  // before it goes out, so the last line printed is row 4 and no part of row 5 appears.
  form.Add("MSFGateWay_5_2").text = "10.0.1";
  EXPECT_THROW(PrintGatewayTabMu(out, window), PrintError);
  EXPECT_EQ(out.Lines().back(), "    (04)" + kGridRow);
}

TEST_F(SheetPrintTest, NetworkSheetOfFourChannelX25) {
  SetLayoutX25(1, 5);
  AddNetwork("X25");
  PrintGatewayTabX25(out, window);
  // Transcript() is used instead of Lines() because it also records page breaks, as "<page>".
  const Lines got = out.Transcript();
  const Lines want = {"IP" + Sp(23) + "  1.  2.  3.  4",  "    LA" + Sp(21) + "7",
                      "    MYPORT" + Sp(16) + "5000",      "    PEER" + Sp(18) + "6000",
                      "",                                 "DEST , PA"};
  // Guards the iterator arithmetic below, which would run past the end of a short transcript.
  ASSERT_GT(got.size(), 12u);
  EXPECT_EQ(Lines(got.begin() + 5, got.begin() + 11), want);
  // The destination table ends with a new page; the net mask row is followed
  // by a blank line on a four-channel board.
  const auto page = std::find(got.begin(), got.end(), "<page>");
  ASSERT_NE(page, got.end());
  EXPECT_EQ(*(page + 1), "GW");
  EXPECT_EQ(Lines(got.end() - 3, got.end()), (Lines{"MASK" + Sp(21) + "255.255.255.255", "",
                                                    "MON" + Sp(22) + "  0.  0.  0.  0"}));
}

TEST_F(SheetPrintTest, X25LcnFilter) {
  SetLayoutX25(1, 4);
  // Byte 767 of a channel image is the number of LCNs, and the six-byte LCN entries have their
  // group byte at 772, 778, 784 and so on.
  Image(0)[767] = 3;
  const std::array<std::uint8_t, 3> groups = {0x01, 0x43, 0x44};
  for (std::size_t j = 0; j < 3; ++j) Image(0)[772 + 6 * j] = groups[j];
  // Destination entries count from 0, so entry 1 belongs to LCN 2, the one the filter drops in the
  // first case.
  SetDest(1, {10, 0, 0, 2, 7});
  std::array<std::uint8_t, kCommonBlockSize> cb{};

  struct Case {
    std::int16_t extLcgn;
    Lines want;
  };
  const std::string lcn1 = "    (1)   CH1" + Sp(12) + "  0.  0.  0.  0,  0";
  const std::string lcn2 = "    (2)   CH2" + Sp(12) + " 10.  0.  0.  2,  7";
  const std::string lcn3 = "    (3)   CH3" + Sp(12) + "  0.  0.  0.  0,  0";
  // With ExtLcgn 0 the LCN whose group byte is 0x43 is left out, while 0x01 and 0x44 stay; with -1
  // all three print. A dropped row does not renumber the rest: (3) follows (1) directly.
  for (const Case& c : {Case{0, {"H", lcn1, lcn3}}, Case{-1, {"H", lcn1, lcn2, lcn3}}}) {
    App().ExtLcgn = c.extLcgn;
    // The table reads destinations from this copy but LCN counts and groups from the record, so
    // the copy has to be taken after SetDest.
    GetCurCommonBlock(cb);
    RecordingPrintSink sink;
    PrintX25NetTable(sink, cb, "H");
    EXPECT_EQ(sink.Lines(), c.want) << "ExtLcgn " << c.extLcgn;
  }
}

TEST_F(SheetPrintTest, X25LcnCountBounds) {
  SetLayoutX25(1, 4);
  std::array<std::uint8_t, kCommonBlockSize> cb{};
  // Each LCN gets group 1, which the filter keeps, so the count alone decides how many rows print.
  for (std::size_t j = 0; j < 255; ++j) Image(0)[772 + 6 * j] = 1;
  // The expected sizes include the heading line: a count of 0 leaves the heading alone, and 255 is
  // cut to 248 rows, giving 249 lines.
  for (const auto& [count, lines] : {std::pair{0, 1u}, std::pair{255, 249u}}) {
    Image(0)[767] = static_cast<std::uint8_t>(count);
    RecordingPrintSink sink;
    PrintX25NetTable(sink, cb, "H");
    EXPECT_EQ(sink.Lines().size(), lines) << count;
  }
  // Relies on the count of 255 that the last pass of the loop left in the image. A three-digit
  // number takes up the padding, so the address still starts at cell 25.
  RecordingPrintSink sink;
  PrintX25NetTable(sink, cb, "H");
  EXPECT_EQ(sink.Lines().back(), "    (248) CH248" + Sp(10) + "  0.  0.  0.  0,  0");
}

TEST_F(SheetPrintTest, FourChannelPairs) {
  // Code 5 is the four-channel layout, whose table sets the channels side by side in pairs instead
  // of one row per LCN across the page.
  SetLayoutX25(1, 5);
  // Channel 2 has its own destinations for three LCNs; the others share one.
  kiptel::Setup().DestIndividual[1 + 15 * 1] = 1;
  // Only channel 2 gets a count. The channels without individual destinations print one shared row
  // whatever their LCNs, so theirs may stay 0.
  Image(1)[767] = 3;
  for (int ch = 0; ch < 4; ++ch)
    for (std::size_t j = 0; j < 3; ++j) Image(ch)[772 + 6 * j] = 0x42;
  // Each channel owns 16 destination entries, so channel 2 starts at entry 16 and its third LCN is
  // entry 18.
  SetDest(16 + 2, {1, 2, 3, 4, 5});
  std::array<std::uint8_t, kCommonBlockSize> cb{};
  GetCurCommonBlock(cb);

  // Half of a pair is 31 cells wide. Where the left channel has run out of rows, this blank half
  // keeps the right one in its column.
  const std::string blank(31, ' ');
  const std::string head1 = "   [CH1] NO IP" + Sj("ｱﾄﾞﾚｽ") + Sp(10) + "PA";
  auto head = [&](int ch) { return Cat("   [CH", ch) + "] NO IP" + Sj("ｱﾄﾞﾚｽ") + Sp(10) + "PA"; };
  auto row = [&](int no, const std::string& dest) { return Sp(9) + (no < 10 ? " " : "") + std::to_string(no) + " " + dest; };
  const std::string zero = "  0.  0.  0.  0   0";
  // CH1 has one row and CH2 three, so the longer channel sets the height of the pair. A blank line
  // closes each pair.
  const Lines pair1 = {head(1) + head(2), row(1, zero) + row(1, zero), blank + row(2, zero),
                       blank + row(3, "  1.  2.  3.  4   5"), ""};
  const Lines pair2 = {head(3) + head(4), row(1, zero) + row(1, zero), ""};

  struct Case {
    std::int16_t model;
    Lines want;
  };
  Lines both = {"H"};
  both.insert(both.end(), pair1.begin(), pair1.end());
  Lines first = both;
  both.insert(both.end(), pair2.begin(), pair2.end());
  // The model decides how many pairs print: one model has CH1 to CH4, the other stops after CH1
  // and CH2.
  for (const Case& c : {Case{kModelTq5180, both}, Case{kModelTq5130, first}}) {
    App().ModelKind = c.model;
    RecordingPrintSink sink;
    PrintX25NetTable(sink, cb, "H");
    EXPECT_EQ(sink.Lines(), c.want) << "model " << c.model;
  }
  // Checks the helper's own arithmetic: 14 cells up to "IP", 5 for the katakana, 10 blanks and 2
  // for "PA" make 31, the width that blank stands in for.
  EXPECT_EQ(head1.size(), 31u);
}

TEST_F(SheetPrintTest, TcpParameterSheet) {
  form.Add("lblDouituNet").text = Sj("同一ﾈｯﾄﾜｰｸ");
  form.Add("lblBetuNet").text = "OTHER";
  form.Add("fraGarp").text = "GARP";
  for (const char* pair : {"OptDouituNet", "OptBetsuNet"}) {
    form.Add(ControlName(pair, 0)).text = Sj("1秒");
    form.Add(ControlName(pair, 1)).text = Sj("0.1秒");
  }
  // OptDouituNet has neither button checked and prints the caption of button 1, "0.1秒";
  // OptBetsuNet has button 0 checked and prints "1秒". The two units in the expected lines differ
  // for this reason.
  form.Add("OptBetsuNet_0").checked = true;
  // These controls carry their own names as text, so an expected line shows which control it was
  // read from.
  for (const char* t : {"txtDouitsuNet", "txtBetsuNet", "txtTcpRetrySu", "txtWinSize", "txtR_ReqRetrySu",
                        "lblTcpRetry", "lblWindowFlow", "lblWindowSize", "lblSegSizeControl", "lblSegSizeA",
                        "lblSegSizeB", "lblTOSControl", "lblTOS", "lblArpTbl", "lblR_ReqRetry"})
    form.Add(t).text = t;
  for (int i = 0; i < 4; ++i) {
    form.Add(ControlName("lblGARP", i)).text = Cat("G", i);
    form.Add(ControlName("txtNet2Data", i)).text = Cat("D", i);
    auto& c = form.Add(ControlName("cboNet2Data", i));
    c.items = {"off", "on"};
    c.listIndex = 1;
  }
  for (const char* l : {"cmbWinFlow", "cmbArpTable", "cboGarp_0", "cboGarp_1"}) {
    auto& c = form.Add(l);
    c.items = {"x", "y"};
    c.listIndex = 0;
  }
  PrintTcpParamTab(out, window);
  const Lines got = out.Lines();
  ASSERT_EQ(got.size(), Heading("").size() + 19);
  const std::string douitu = Sj("同一ﾈｯﾄﾜｰｸ（単位）");
  EXPECT_EQ(got[0], "Editor-Net2");
  EXPECT_EQ(got[5], douitu + Sp(25 - static_cast<int>(douitu.size())) + Sj("0.1秒"));
  EXPECT_EQ(got[6], Sp(10) + Sj("（設定値）") + Sp(5) + "txtDouitsuNet");
  // The padding follows the CP932 width: 5 cells for OTHER, 8 for the unit note and 12 blanks
  // bring the value to cell 25.
  EXPECT_EQ(got[7], "OTHER" + Sj("（単位）") + Sp(12) + Sj("1秒"));
  EXPECT_EQ(got[8], Sp(5) + Sj("（設定値）") + Sp(10) + "txtBetsuNet");
  EXPECT_EQ(got[12], "GARP G0" + Sp(18) + "x");
  EXPECT_EQ(got[14], "GARP G2" + Sp(18) + "on");
  // The hex value is printed with an "h" after it, which is not part of the control's text.
  EXPECT_EQ(got[20], "lblTOS" + Sp(19) + "D2h");
  // This label comes from the printout itself, not from a control, and at 24 cells it leaves a
  // single blank before the value column.
  EXPECT_EQ(got[22], Sj("送信異常時のARPﾃｰﾌﾞﾙ削除") + Sp(1) + "on");
}

class SnmpSheetTest : public SheetPrintTest {
 protected:
  void SetUp() override {
    // The base class must run first: it clears the global state and sets up three tabs, which the
    // next lines extend to four.
    SheetPrintTest::SetUp();
    form.Add("tabs").items = {"a", "b", "c", "d"};
    form.Add("tabs_3").text = "SNMP";
    form.Add("cboSnmp").items = {"ON", "OFF"};
    // Adding a name again gives back the same control with its items kept, so list and position
    // can be set in separate calls.
    form.Add("cboSnmp").listIndex = 0;
    form.Add("cboPowerOnTrap").items = {"N"};
    form.Add("cboPowerOnTrap").listIndex = 0;
    for (int i = 0; i < 8; ++i) form.Add(ControlName("lblSnmp", i)).text = Cat("L", i);
    // The frame captions get an entry number after them in print, so "F11" to "F13" are entries 1
    // to 3 of frame F1, and "F21" is entry 1 of frame F2.
    for (int i = 0; i < 3; ++i) form.Add(ControlName("fraSnmp", i)).text = Cat("F", i);
    for (int i = 0; i < 5; ++i) form.Add(ControlName("cmdSnmp", i)).text = Cat("C", i);
    for (int i = 0; i < 3; ++i) form.Add(ControlName("txtSnmp", i)).text = "t";
    for (int i = 0; i < 2; ++i) form.Add(ControlName("cboSnmpEnb", i)).items = {"EN", "DIS"};
  }
};

TEST_F(SnmpSheetTest, NoEnabledSnmpTabPrintsNothing) {
  // The trailing blank matters: the tab is found by its exact caption. The second print has the
  // right caption on a disabled tab. Both go to one sink, which must stay empty.
  form.Add("tabs_3").text = "SNMP ";
  PrintSnmpTab(out, window);
  form.Add("tabs_3").text = "SNMP";
  form.Add("tabs_3").enabled = false;
  PrintSnmpTab(out, window);
  EXPECT_TRUE(out.entries().empty());
}

TEST_F(SnmpSheetTest, EntriesFromTheRecord) {
  SetupState& st = kiptel::Setup();
  // From cell 25 the 100 characters end at cell 125, so the text stays on one line.
  form.Add("txtSnmp_0").text = std::string(100, 'a');
  // The entries under F1 start at 1025 and are 261 bytes long, so these calls fill the second:
  // enable byte, address at +1, community at +5. An enable byte of 1 shows list item 0, "EN", and
  // 0 shows "DIS".
  st.SetExtByte(1, 1025 + 261, 1);
  st.SetExtIpAddr(1, 1025 + 261 + 1, {192, 168, 0, 1});
  st.SetExtLenString(1, 1025 + 261 + 5, "public", 6);
  st.SetExtByte(1, 1808, 0);
  // As a signed word 40000 is held as -25536; the print must read it back as unsigned.
  st.SetExtWord(1, 1808 + 5, static_cast<std::int16_t>(40000));
  PrintSnmpTab(out, window);
  const Lines got = out.Lines();
  const Lines want = {
      "Editor-SNMP", "", GetSlotName(1), "SRC:KOB", "",
      "L0" + Sp(23) + "ON", "F0",
      "    C0" + Sp(19) + std::string(100, 'a'),
      "    C1" + Sp(19) + "t", "    C2" + Sp(19) + "t",
      "F11" + Sp(22) + "DIS", "    L2" + Sp(19) + "000.000.000.000", "    C3" + Sp(19),
      "F12" + Sp(22) + "EN", "    L2" + Sp(19) + "192.168.000.001", "    C3" + Sp(19) + "public",
      "F13" + Sp(22) + "DIS", "    L2" + Sp(19) + "000.000.000.000", "    C3" + Sp(19),
      "F21" + Sp(22) + "DIS", "    L2" + Sp(19) + "000.000.000.000", "    L5" + Sp(19) + "40000",
      "    C4" + Sp(19)};
  ASSERT_GE(got.size(), want.size());
  EXPECT_EQ(Lines(got.begin(), got.begin() + static_cast<long>(want.size())), want);
  EXPECT_EQ(got.back(), "L7" + Sp(23) + "N");
}

// The agent texts and the communities start in the value column, as every
// other value of the sheet does, trimmed of blanks, and where the page ends
// they go on under that column: on a page that holds 101 cells (a printer
// whose font draws wide) as on the full 127.
TEST_F(SnmpSheetTest, TextsStartInTheValueColumnAndGoOnUnderIt) {
  SetupState& st = kiptel::Setup();
  std::string mixed;
  // Each group of three characters takes five bytes, so line ends fall at odd places. On 127
  // cells, 102 remain beside the label: twenty groups and an "x" use 101, and the next two-byte
  // character no longer fits in the one cell left.
  for (int i = 0; i < 90; ++i) mixed += i % 3 == 0 ? "x" : Sj("鍵");
  struct Text {
    const char* label;
    std::string value;  // as printed
  };
  // Listed in print order, because the search below only moves forward. C4 appears twice, once for
  // each of two trap entries.
  const Text texts[] = {
      {"C0", std::string(200, 'd')}, {"C1", mixed},    {"C2", "s"}, {"C3", "manager-community-text"},
      {"C4", "public"},              {"C4", "trap-community-two"}};
  // The blanks at both ends must be gone from the print.
  form.Add("txtSnmp_0").text = "  " + texts[0].value + " ";
  form.Add("txtSnmp_1").text = texts[1].value;
  form.Add("txtSnmp_2").text = " s";
  st.SetExtLenString(1, 1025 + 5, texts[3].value, 255);
  st.SetExtLenString(1, 1808 + 7, texts[4].value, 255);
  // The trap entries are 263 bytes long, so this is the second one's community, at +7 behind the
  // port word.
  st.SetExtLenString(1, 1808 + 263 + 7, texts[5].value, 255);

  for (int cells : {101, 127}) {
    SCOPED_TRACE(cells);
    RecordingPrintSink page(240, 32000, static_cast<std::int16_t>(cells * kPrintCellWidth), kPrintCellWidth);
    PrintSnmpTab(page, window);
    const Lines got = page.Lines();
    std::size_t at = 0;
    for (const Text& t : texts) {
      SCOPED_TRACE(t.value);
      const std::string head = "    " + std::string(t.label) + Sp(19);
      while (at < got.size() && got[at].rfind(head, 0) != 0) ++at;
      ASSERT_LT(at, got.size());
      // The label's line and the lines under it: from cell 25 on, the text
      // in order, each line starting with a character of it.
      std::string printed;
      // A line with 25 leading blanks continues the value above; the next label starts at cell 4
      // or earlier and ends the run.
      for (std::size_t i = at; i < got.size() && (i == at || got[i].rfind(Sp(25), 0) == 0); ++i) {
        ASSERT_GT(got[i].size(), 25u) << got[i];
        EXPECT_NE(got[i][25], ' ') << got[i];
        EXPECT_LE(ShownCells(got[i]), cells) << got[i];
        printed += got[i].substr(25);
      }
      // Joined again, the pieces must give the whole value, so nothing is lost or doubled at a
      // line end.
      EXPECT_EQ(printed, t.value);
      ++at;
    }
  }
}

TEST_F(SheetPrintTest, SntpSheet) {
  form.Add("tabs").items = {"a", "b", "c", "d"};
  form.Add("tabs_3").text = "SNTP";
  for (int i = 0; i < 20; ++i) form.Add(ControlName("lblSntp", i)).text = Cat("L", i);
  form.Add("fraSntp_0").text = "FR";
  for (int i = 0; i < 5; ++i) form.Add(ControlName("txtSntpIp", i)).text = i < 4 ? "1" : "123";
  for (const std::string& c : {std::string("cboSntp"), ControlName("cboSntpNum", 0), ControlName("cboSntpNum", 1),
                               ControlName("cboSntpTime", 0), ControlName("cboSntpTime", 1)}) {
    form.Add(c).items = {"3"};
    form.Add(c).listIndex = 0;
  }
  for (int d = 0; d < 5; ++d) {
    form.Add(ControlName("cboSntpDay", d)).items = {"15"};
    form.Add(ControlName("cboSntpDay", d)).listIndex = 0;
  }
  PrintSntpTab(out, window);
  const Lines got = out.Lines();
  ASSERT_EQ(got.size(), 5u + 7 + 10);
  EXPECT_EQ(got[6], "L1" + Sp(23) + "001.001.001.001");
  // A single number is set to the right in two cells with its unit label directly behind it, hence
  // " 3L4".
  EXPECT_EQ(got[8], "L3" + Sp(23) + " 3L4");
  // Two lists share this line without padding: 3 with unit L8, then 3 with unit L9.
  EXPECT_EQ(got[11], "    L7" + Sp(19) + "3L83L9");
  EXPECT_EQ(got[20], "    L18" + Sp(18) + "15L1");
  EXPECT_EQ(got[21], Sp(25) + "9");
}

}  // namespace
}  // namespace kiptel
