// The network list rows and their grid.
#include "app/sheets/netgrid.h"

#include "tests/sheets/sheet_fakes.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kiptel::test {
namespace {

// The value of the first row with this (UTF-8) label; fails when missing.
std::string ValueOf(const std::vector<NetListRow>& rows, const std::string& label) {
  // Labels pass through U8 first, so callers can compare with plain UTF-8 literals.
  for (const auto& r : rows)
    if (U8(r.label) == label) return U8(r.value);
  // The failure is not fatal and the caller goes on with an empty string. A case that expects an
  // empty value still fails when its row is missing.
  ADD_FAILURE() << "no row " << label;
  return {};
}

// Each octet takes a 32-bit word of its own, so an address fills 16 bytes from off. The signed
// input lets a test store values no octet can have: -1 becomes 0xFFFFFFFF.
void PutOctets(std::span<std::uint8_t> cb, std::size_t off, std::array<std::int32_t, 4> o) {
  for (std::size_t i = 0; i < 4; ++i) PutLE32(cb, off + 4 * i, static_cast<std::uint32_t>(o[i]));
}

// The 19 rows that close the list for codes other than 83, in display order; the label test
// compares them one by one.
const std::vector<std::string> kTcpLabels = {
    "同一ﾈｯﾄﾜｰｸ（単位）", "同一ﾈｯﾄﾜｰｸ（設定値）", "別ﾈｯﾄﾜｰｸ（単位）", "別ﾈｯﾄﾜｰｸ（設定値）",
    "TCPﾘﾄﾗｲ回数", "Windowﾌﾛｰ制御", "Windowｻｲｽﾞ", "GratuitousARP 送信制御",
    "GratuitousARP ﾛｸﾞ出力", "GratuitousARP 再送", "GratuitousARP 再送タイマー", "最大ｾｸﾞﾒﾝﾄｻｲｽﾞ制御",
    "同一ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ", "別ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ", "TOS制御", "TOS値（Hex）",
    "ARPﾃｰﾌﾞﾙ制御", "送信異常時のARPﾃｰﾌﾞﾙ削除", "R_Reqﾘﾄﾗｲ回数"};

// Load is not called here, so the rows are built for a slot without data: all labels must be
// there, with empty values.
TEST(NetGrid, LabelsInOrderAndEmptyValuesWithoutData) {
  for (int code : {0, 83}) {
    SheetEnv env;
    env.SetProtocol(3, code);
    const auto rows = BuildNetworkListRows(env.app, env.setup, 3);
    // Both counts include 32 routes of three rows, which is 96. Code 83 has 9 rows before them and
    // 5 after, 110 in all; code 0 has 8 before and 21 after, 125 in all.
    ASSERT_EQ(rows.size(), code == 83 ? 110u : 125u) << code;
    for (const auto& r : rows) EXPECT_EQ(r.value, "") << U8(r.label);

    std::vector<std::string> want = {"自局IPｱﾄﾞﾚｽ", "LA", "自局ﾎﾟｰﾄ", "相手局ﾎﾟｰﾄ", "宛先IPｱﾄﾞﾚｽ CH1",
                                     "宛先IPｱﾄﾞﾚｽ CH2", "宛先IPｱﾄﾞﾚｽ CH3", "宛先IPｱﾄﾞﾚｽ CH4"};
    if (code == 83) want.push_back("全銀ｺﾈｸｼｮﾝ数(PA数)");
    for (int n = 1; n <= 32; ++n) {
      char num[8];
      // Two digits with a leading zero, as the labels have them: 01 to 32.
      std::snprintf(num, sizeof num, "%02d", n);
      want.push_back(std::string("ｹﾞｰﾄｳｴｲIPｱﾄﾞﾚｽ ") + num);
      want.push_back(std::string("宛先ﾈｯﾄﾜｰｸ ") + num);
      want.push_back(std::string("宛先ﾈｯﾄﾏｽｸ ") + num);
    }
    want.push_back("ﾈｯﾄﾏｽｸ");
    want.push_back("監視装置IPｱﾄﾞﾚｽ");
    if (code == 83)
      want.insert(want.end(), {"ｼｽﾛｸﾞ転送IPｱﾄﾞﾚｽ", "ﾌｧｼﾘﾃｨ", "ﾚﾍﾞﾙ"});
    else
      want.insert(want.end(), kTcpLabels.begin(), kTcpLabels.end());
    std::vector<std::string> got;
    for (const auto& r : rows) got.push_back(U8(r.label));
    EXPECT_EQ(got, want) << code;
  }
}

// A destination row shows the address, a pointer to the PLP settings for codes 4 and 5, or dashes
// for a channel the slot lacks. Slot 0 and code 4 leave one channel and model 3 leaves two; code 5
// on model 3 therefore gives two pointers and two dashes.
TEST(NetGrid, DestinationRowsByChannel) {
  struct Case {
    int slot, code, model;
    std::array<const char*, 4> want;
  };
  const char* addr = "010.000.000.001";
  const char* plp = "PLP関連をご参照下さい";
  const Case cases[] = {
      {0, 1, 1, {addr, "---", "---", "---"}},       // slot 0 has only CH1
      {2, 0, 1, {addr, addr, addr, addr}},
      {2, 0, 3, {addr, addr, "---", "---"}},        // model 3: two channels
      {2, 4, 1, {plp, "---", "---", "---"}},        // X.25
      {2, 5, 1, {plp, plp, plp, plp}},              // four-channel X.25
      {2, 5, 3, {plp, plp, "---", "---"}},
      {0, 4, 1, {plp, "---", "---", "---"}},
  };
  for (const Case& c : cases) {
    SheetEnv env;
    env.app.ModelKind = static_cast<std::int16_t>(c.model);
    env.SetProtocol(c.slot, c.code);
    env.Load(c.slot);
    auto cb = env.setup.Record(c.slot).CommonBlock();
    // All four destinations are stored in every case, so the dashes come from the channel rule and
    // not from empty data.
    for (std::size_t n = 0; n < 4; ++n) PutOctets(cb, kCbDest + n * kDestEntrySize, {10, 0, 0, 1});
    const auto rows = BuildNetworkListRows(env.app, env.setup, c.slot);
    // The destinations start at index 4, after the own address, LA and the two ports.
    for (int n = 0; n < 4; ++n)
      EXPECT_EQ(U8(rows[4 + static_cast<std::size_t>(n)].value), c.want[static_cast<std::size_t>(n)])
          << "slot " << c.slot << " code " << c.code << " model " << c.model << " CH" << n + 1;
  }
}

// A stored port of 0 shows as 999, and 70000 shows unchanged although it exceeds 16 bits.
// Parameter mode replaces both ports and the monitor address with dashes.
TEST(NetGrid, AddressesPortsAndParameterMode) {
  struct Case {
    std::int32_t myPort, remotePort;
    bool cmdLine;
    std::int16_t code;
    const char *wantMy, *wantRemote, *wantMonitor, *wantLa;
  };
  // (the stored LA 5 shows where the slot's LA box shows it: in parameter
  // mode and on the X.25 boards)
  const Case cases[] = {
      {0, 0, false, 1, "999", "999", "192.168.001.010", "1"},
      {502, 70000, false, 1, "502", "70000", "192.168.001.010", "1"},
      {502, 503, true, 1, "---", "---", "---", "5"},
      {502, 503, false, 4, "502", "503", "192.168.001.010", "5"},
      {502, 503, false, 5, "502", "503", "192.168.001.010", "5"},
  };
  for (const Case& c : cases) {
    SheetEnv env;
    // The mode flag is an integer, with -1 for on.
    env.app.CmdLineMode = c.cmdLine ? -1 : 0;
    env.SetProtocol(1, c.code);
    env.Load(1);
    auto cb = env.setup.Record(1).CommonBlock();
    PutLE32(cb, kCbLa, 5);
    PutLE32(cb, kCbMyPort, static_cast<std::uint32_t>(c.myPort));
    PutLE32(cb, kCbRemotePort, static_cast<std::uint32_t>(c.remotePort));
    PutOctets(cb, kCbIp, {172, 16, 0, 5});
    PutOctets(cb, kCbPalwynIp, {192, 168, 1, 10});
    PutOctets(cb, kCbMskAdr, {255, 255, 255, 0});
    // Entry 31 is the last of the 32 routes and shows in row 32. Together with entry 0 of the
    // networks and entry 1 of the masks, it checks both the step between entries and the numbering
    // from 1.
    PutOctets(cb, kCbGwtAdr + 31 * kRouteSize, {10, 1, 2, 254});
    PutOctets(cb, kCbDestNetAdr, {10, 9, 0, 0});
    PutOctets(cb, kCbAteMskAdr + kRouteSize, {255, 255, 0, 0});
    const auto rows = BuildNetworkListRows(env.app, env.setup, 1);
    EXPECT_EQ(ValueOf(rows, "自局IPｱﾄﾞﾚｽ"), "172.016.000.005");
    EXPECT_EQ(ValueOf(rows, "LA"), c.wantLa);
    EXPECT_EQ(ValueOf(rows, "自局ﾎﾟｰﾄ"), c.wantMy);
    EXPECT_EQ(ValueOf(rows, "相手局ﾎﾟｰﾄ"), c.wantRemote);
    EXPECT_EQ(ValueOf(rows, "監視装置IPｱﾄﾞﾚｽ"), c.wantMonitor);
    EXPECT_EQ(ValueOf(rows, "ﾈｯﾄﾏｽｸ"), "255.255.255.000");
    EXPECT_EQ(ValueOf(rows, "ｹﾞｰﾄｳｴｲIPｱﾄﾞﾚｽ 32"), "010.001.002.254");
    EXPECT_EQ(ValueOf(rows, "宛先ﾈｯﾄﾜｰｸ 01"), "010.009.000.000");
    EXPECT_EQ(ValueOf(rows, "宛先ﾈｯﾄﾏｽｸ 02"), "255.255.000.000");
    // This gateway was not written, so it shows as zeros, still padded to three digits each.
    EXPECT_EQ(ValueOf(rows, "ｹﾞｰﾄｳｴｲIPｱﾄﾞﾚｽ 01"), "000.000.000.000");
  }
}

// One stored byte (CommonBlock or channel image 0) and the row it shows in.
struct TcpCase {
  bool channel;  // offset in channel image 0, else in the CommonBlock
  // For a two-byte value the offset picks the byte: window size + 1 is the high one, so 0x10 there
  // gives 0x1000, or 4096.
  std::size_t off;
  std::uint8_t value;
  const char* label;
  const char* want;
};

// In the two timeout bytes the top bit selects tenths of a second and the low seven bits count:
// 0x85 is 5 tenths, 0.5, and 0xFF is 127 tenths, 12.7. A whole byte of 0 shows a default (3 or
// 10), but 0x80 is a real 0. In byte 365 the top bit turns the resend off and the low four bits
// are the timer: 0x8F gives 15. With resend on, 1 and 2 show as 3; 0x80 shows as 5.
const TcpCase kTcpCases[] = {
    {false, kCbTcpDouitsu, 0, "同一ﾈｯﾄﾜｰｸ（単位）", "1秒"},
    {false, kCbTcpDouitsu, 0, "同一ﾈｯﾄﾜｰｸ（設定値）", "3"},
    {false, kCbTcpDouitsu, 20, "同一ﾈｯﾄﾜｰｸ（設定値）", "20"},
    {false, kCbTcpDouitsu, 0x85, "同一ﾈｯﾄﾜｰｸ（単位）", "0.1秒"},
    {false, kCbTcpDouitsu, 0x85, "同一ﾈｯﾄﾜｰｸ（設定値）", "0.5"},
    {false, kCbTcpDouitsu, 0x8A, "同一ﾈｯﾄﾜｰｸ（設定値）", "1"},
    {false, kCbTcpDouitsu, 0xFF, "同一ﾈｯﾄﾜｰｸ（設定値）", "12.7"},
    {false, kCbTcpDouitsu, 0x80, "同一ﾈｯﾄﾜｰｸ（設定値）", "0"},
    {false, kCbTcpBetsu, 0, "別ﾈｯﾄﾜｰｸ（設定値）", "10"},
    {false, kCbTcpBetsu, 0x87, "別ﾈｯﾄﾜｰｸ（設定値）", "0.7"},
    {false, kCbTcpBetsu, 0x87, "別ﾈｯﾄﾜｰｸ（単位）", "0.1秒"},
    {false, kCbTcpRetrySu, 0, "TCPﾘﾄﾗｲ回数", "3"},
    {false, kCbTcpRetrySu, 7, "TCPﾘﾄﾗｲ回数", "7"},
    {false, kCbWindowsFlow, 0, "Windowﾌﾛｰ制御", "無"},
    {false, kCbWindowsFlow, 1, "Windowﾌﾛｰ制御", "有"},
    {false, kCbWindowsSize, 0, "Windowｻｲｽﾞ", "6144"},
    {false, kCbWindowsSize + 1, 0x10, "Windowｻｲｽﾞ", "4096"},
    {false, kCbWindowsSize + 1, 0xFF, "Windowｻｲｽﾞ", "65280"},  // high byte above 127: plain number
    {true, 359, 0x00, "GratuitousARP 送信制御", "有"},
    {true, 359, 0x01, "GratuitousARP 送信制御", "無"},
    {true, 359, 0x01, "GratuitousARP ﾛｸﾞ出力", "有"},
    {true, 359, 0x02, "GratuitousARP ﾛｸﾞ出力", "無"},
    {true, 365, 0x02, "GratuitousARP 再送", "有効"},
    {true, 365, 0x02, "GratuitousARP 再送タイマー", "3"},
    {true, 365, 0x80, "GratuitousARP 再送", "無効"},
    {true, 365, 0x80, "GratuitousARP 再送タイマー", "5"},
    {true, 365, 0x01, "GratuitousARP 再送タイマー", "3"},
    {true, 365, 0x8F, "GratuitousARP 再送タイマー", "15"},
    {true, 358, 0x08, "最大ｾｸﾞﾒﾝﾄｻｲｽﾞ制御", "有効"},
    {true, 358, 0x10, "最大ｾｸﾞﾒﾝﾄｻｲｽﾞ制御", "無効"},
    {true, 358, 0x10, "TOS制御", "有効"},
    {true, 358, 0x08, "TOS制御", "無効"},
    {true, 360, 0, "同一ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ", "1460"},
    {true, 361, 0x02, "同一ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ", "512"},
    {true, 362, 0, "別ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ", "536"},
    {true, 362, 200, "別ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ", "200"},
    {true, 363, 0x90, "別ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ", "36864"},
    {true, 364, 0, "TOS値（Hex）", "00"},
    {true, 364, 10, "TOS値（Hex）", "0A"},
    {true, 364, 0xB8, "TOS値（Hex）", "B8"},
    {false, kCbArpTable, 0, "ARPﾃｰﾌﾞﾙ制御", "無"},
    {false, kCbArpTable, 2, "ARPﾃｰﾌﾞﾙ制御", "有"},
    {false, kCbArpTableSendNg, 1, "送信異常時のARPﾃｰﾌﾞﾙ削除", "しない"},
    {false, kCbArpTableSendNg, 2, "送信異常時のARPﾃｰﾌﾞﾙ削除", "する"},
    {false, kCbRReqRetry, 0, "R_Reqﾘﾄﾗｲ回数", "30"},
    {false, kCbRReqRetry, 5, "R_Reqﾘﾄﾗｲ回数", "5"},
};

// rfind with position 0 can match only at the start, which makes it a prefix test.
bool IsGarpLabel(const std::string& label) { return label.rfind("GratuitousARP", 0) == 0; }

TEST(NetGrid, TcpAndArpValues) {
  // Code 0 shows every value; Zengin TCP/IP codes only the gratuitous-ARP ones.
  for (int code : {0, 4, 8, 81}) {
    // Each case gets a new environment, so a byte set for one row cannot affect the next case.
    for (const TcpCase& c : kTcpCases) {
      SheetEnv env;
      env.SetProtocol(5, code);
      env.Load(5);
      auto& rec = env.setup.Record(5);
      (c.channel ? rec.ChImage(0) : rec.CommonBlock())[c.off] = c.value;
      const auto rows = BuildNetworkListRows(env.app, env.setup, 5);
      const bool zengin = code == 8 || code == 81;
      // The && binds tighter than the ?:, so dashes are expected only when the code is Zengin and
      // the label is not a gratuitous ARP one.
      const std::string want = zengin && !IsGarpLabel(c.label) ? "---" : c.want;
      EXPECT_EQ(ValueOf(rows, c.label), want) << "code " << code << " value " << int(c.value);
    }
  }
}

// Facilities 10 to 17 map to local0 to local7, so 13 gives local3; levels count from 0, emerg, to
// 7, debug. A value outside its list leaves its own row empty without touching the other: facility
// 0 is blank while level 0 shows emerg.
TEST(NetGrid, TlsSyslogRows) {
  struct Case {
    std::uint8_t facility, level;
    const char *wantFacility, *wantLevel;
  };
  const Case cases[] = {
      {10, 0, "local0", "emerg"},
      {17, 7, "local7", "debug"},
      {13, 4, "local3", "warning"},
      {9, 8, "", ""},     // outside both lists
      {18, 255, "", ""},
      {0, 0, "", "emerg"},
  };
  for (const Case& c : cases) {
    SheetEnv env;
    env.SetProtocol(7, 83);
    env.Load(7);
    auto ch = env.setup.Record(7).ChImage(0);
    ch[117] = 4;
    // The syslog address is kept as single bytes in the channel image, unlike the 32-bit words
    // that PutOctets writes to the common block.
    ch[122] = 192, ch[123] = 168, ch[124] = 0, ch[125] = 9;
    ch[126] = c.facility;
    ch[127] = c.level;
    const auto rows = BuildNetworkListRows(env.app, env.setup, 7);
    ASSERT_EQ(rows.size(), 110u);
    // Index 8 is the row that code 83 adds between the destinations and the routes.
    EXPECT_EQ(U8(rows[8].label), "全銀ｺﾈｸｼｮﾝ数(PA数)");
    EXPECT_EQ(rows[8].value, "4");
    EXPECT_EQ(ValueOf(rows, "ｼｽﾛｸﾞ転送IPｱﾄﾞﾚｽ"), "192.168.000.009");
    EXPECT_EQ(ValueOf(rows, "ﾌｧｼﾘﾃｨ"), c.wantFacility) << int(c.facility);
    EXPECT_EQ(ValueOf(rows, "ﾚﾍﾞﾙ"), c.wantLevel) << int(c.level);
  }
}

// Four fields of three characters and three dots make 15. The test fixes only this width, not what
// an octet outside 0 to 255 shows.
TEST(NetGrid, HostileOctetsStayThreeCharacters) {
  SheetEnv env;
  env.SetProtocol(1, 1);
  env.Load(1);
  PutOctets(env.setup.Record(1).CommonBlock(), kCbIp, {-1, 1000, 256, 0x7FFFFFFF});
  const auto rows = BuildNetworkListRows(env.app, env.setup, 1);
  EXPECT_EQ(rows[0].value.size(), 15u);
}

// The grid is filled twice, so the test also covers what a display must remove from the one before
// it.
TEST(NetGrid, GridHoldsHeaderAndRows) {
  SheetEnv env;
  env.SetProtocol(0, 1);
  env.Load(0);
  PutOctets(env.setup.Record(0).CommonBlock(), kCbIp, {10, 0, 0, 1});
  FakeGrid grid;
  grid.SetCols(2);
  grid.SetRows(300);  // left over from an earlier display
  grid.SetTextMatrix(299, 1, "old");
  DispNetworkList(grid, env.app, env.setup, 0);
  EXPECT_EQ(grid.clears, 1);
  EXPECT_EQ(grid.cols, 2);
  EXPECT_EQ(grid.scrollBars, 3);
  EXPECT_EQ(grid.alignment, (std::map<int, int>{{0, 1}, {1, 1}}));
  EXPECT_EQ(grid.width, (std::map<int, int>{{0, 3000}, {1, 3000}}));
  // One empty header row and 125 list rows; the 300 rows set above must shrink, which also drops
  // the old cell.
  ASSERT_EQ(grid.Rows(), 126);
  EXPECT_EQ(grid.cells[0], (std::vector<std::string>{"", ""}));
  EXPECT_EQ(U8(grid.cells[1][0]), "自局IPｱﾄﾞﾚｽ");
  EXPECT_EQ(grid.cells[1][1], "010.000.000.001");
  EXPECT_EQ(U8(grid.cells[125][0]), "R_Reqﾘﾄﾗｲ回数");
  EXPECT_EQ(grid.cells[125][1], "30");

  // The same slot without data: labels stay, values go.
  env.setup.SlotLoaded[0] = kFlagClear;
  // The record still holds its data at this point. Only the loaded flag is cleared, and that alone
  // must empty the values.
  DispNetworkList(grid, env.app, env.setup, 0);
  ASSERT_EQ(grid.Rows(), 126);
  EXPECT_EQ(grid.cells[2], (std::vector<std::string>{"LA", ""}));
}

// Init leaves one empty header row of two cells, and each call adds a row below it. The flag drops
// only the value, so "b" keeps its label and "2" does not appear.
TEST(NetGrid, AddRowLeavesValueOutWhenNotLoaded) {
  FakeGrid grid;
  InitNetworkListGrid(grid);
  AddNetworkListRow(grid, true, "a", "1");
  AddNetworkListRow(grid, false, "b", "2");
  EXPECT_EQ(grid.cells, (std::vector<std::vector<std::string>>{{"", ""}, {"a", "1"}, {"b", ""}}));
}

}  // namespace
}  // namespace kiptel::test
