// Trace record interpreters and trace grids: records built byte by byte,
// expected texts exact (CR as "\r").
#include "app/maint/trace_interp.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/cp932.h"

namespace kiptel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks how raw trace bytes become the text and rows a user sees. The first part feeds single
// records to the BSC, MU, MCU, LAPB, SDLC and X.25 interpreters and compares the whole text. The
// rest lays records into a full trace block with Put and SetWrite and checks the grids built from
// it: row numbers, continuation rows, side panels and the order of ring entries. Interpreters
// return CP932, so Utf8 converts their result for comparison, and bytes that do not convert become
// a marker text that fails the test.
std::string Utf8(const std::string& cp932) { return Cp932ToUtf8(cp932).value_or("<not CP932>"); }

// One record with its interpreter and exact text. The interpreter is a plain function pointer, so
// it must take the record bytes as its only argument.
struct Case {
  const char* name;
  std::string (*interp)(std::span<const std::uint8_t>);
  Bytes record;
  const char* expected;  // UTF-8
};

// Binds the flag of X25Honyaku so that it fits the function pointer in Case. With false, group
// 0x0C prints as "C"; with true, as "12".
std::string X25(std::span<const std::uint8_t> r) { return X25Honyaku(r, false); }
std::string X25Ext(std::span<const std::uint8_t> r) { return X25Honyaku(r, true); }

// Many fields are packed into nibbles and bits. In lapb_i_frame, 0xA5 gives V(R) = 0xA >> 1 = 5,
// V(S) = (5 >> 1) = 2, and its lowest bit marks the frame as sent; control byte 0x44 gives N(R) =
// 0x44 >> 5 = 2 and N(S) = (0x44 >> 1) & 7 = 2. In x25_data_sent, 0x92 holds both the sent bit
// 0x80 and hour 12. In mcu_non_bcd_nibble, 0x1A is read as 1 * 10 + 10 = 20 rather than refused.
const Case kCases[] = {
    // BSC
    {"bsc_power_on", BscHonyaku, {0xF5, 0xFF, 0x24, 0x12, 0x10, 0x18, 0x30, 0x05}, "Power/On 24/12/10 18:30:05"},
    {"bsc_send_only_keeps_separator", BscHonyaku, {0, 0x03, 0, 0, 0, 0, 0, 0}, "<--- ACK0 -- ／ "},
    {"bsc_receive_only", BscHonyaku, {0, 0, 0x06, 0, 0, 0, 0, 0}, "-- ENQ --->"},
    {"bsc_send_params", BscHonyaku, {0, 0x01, 0x03, 0, 0x11, 0x22, 0x33, 0}, "<-TX(11,22,33) ／ -- ACK0 --->"},
    {"bsc_receive_params", BscHonyaku, {0, 0, 0x01, 0, 0x0A, 0x0B, 0x0C, 0}, "TX(0A,0B,0C)->"},
    {"bsc_last_entries", BscHonyaku, {0, 0x13, 0x1B, 0, 0, 0, 0, 0}, "<--- DR on -- ／ --EOT-> -DLE EOT->"},
    {"bsc_unknown_receive", BscHonyaku, {0, 0, 0x0C, 0, 0, 0, 0, 0}, ""},
    {"bsc_not_power_on", BscHonyaku, {0xEF, 0xFF, 0, 0, 0, 0, 0, 0}, ""},
    {"bsc_short_record_padded", BscHonyaku, {0, 0x0F}, "<- SL(00,00,00) ／ "},
    // MU
    {"mu_errors", MuHonyaku, Bytes{0x70, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "ﾌﾚｰﾐﾝｸﾞｴﾗｰ ｵｰﾊﾞｰﾗﾝｴﾗｰ ﾊﾟﾘﾃｨｴﾗｰ \r"},
    {"mu_sent_ignores_errors", MuHonyaku, Bytes{0xC0, 0, 0, 0, 0, 5, 0x41, 0x42, 0x43, 0x44, 0, 0, 0, 0, 0, 0},
     "--5ﾊﾞｲﾄ送信(41,42,43,44)-->"},
    {"mu_full_count", MuHonyaku, Bytes{0, 0, 0, 0, 0xFF, 0xFF, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0},
     "<---65535ﾊﾞｲﾄ受信(01,02,03,04)--"},
    {"mu_ack_sent", MuHonyaku, Bytes{0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "--ACK---> \r"},
    {"mu_two_groups", MuHonyaku, Bytes{0, 2, 0, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     "接続(DR ON) \r<---ACK-- 応答待ち(ATM1)ﾀｲﾑｱｳﾄ \r"},
    {"mu_power_on", MuHonyaku, Bytes{0xFF, 0xFF, 0x24, 0x12, 0x10, 0x18, 0x30, 0x05, 0, 0, 0, 0, 0, 0, 0, 0},
     "Power/On 24/12/10 18:30:05"},
    {"mu_time_stamped", MuHonyaku, Bytes{0xFE, 0, 0, 0x12, 0x34, 0x56, 1, 2, 3, 4, 5, 6, 7, 0xAB, 0xFF, 0xFF},
     "12:34:56 01020304050607AB"},
    // MCU
    {"mcu_mode2", McuHonyaku, {0x12, 0x34, 0x56, 0x21, 0x12, 0x31, 0x45, 0},
     "12:34:56 切替(自動切替あり) ｸﾞﾙｰﾌﾟ:1\r正常稼働→ﾊﾞｯｸｱｯﾌﾟ稼働\rｽﾛｯﾄ3 本番ﾀﾞｳﾝ\r4→5"},
    {"mcu_mode1_unknown_states", McuHonyaku, {0x08, 0, 0, 0x10, 0x77, 0x0A, 0xF0, 0},
     "08:00:00 監視 ｸﾞﾙｰﾌﾟ:0\r→\rｽﾛｯﾄ0 ﾀｲﾑｱｳﾄ\rF→0"},
    {"mcu_mode3_only_states", McuHonyaku, {0x08, 0, 0, 0x37, 0x78, 0x07, 0, 0},
     "08:00:00 切替(自動切替なし) ｸﾞﾙｰﾌﾟ:7\r切替待ち→切戻待ち\rｽﾛｯﾄ0 ﾘｾｯﾄｺﾏﾝﾄﾞ\r0→0"},
    {"mcu_mode2_lacks_mode3_states", McuHonyaku, {0x08, 0, 0, 0x27, 0x78, 0, 0, 0},
     "08:00:00 切替(自動切替あり) ｸﾞﾙｰﾌﾟ:7\r→\rｽﾛｯﾄ0 \r0→0"},
    {"mcu_no_mode", McuHonyaku, {0x23, 0x59, 0x59, 0x0C, 0, 0, 0, 0}, "23:59:59 ｸﾞﾙｰﾌﾟ:C\rｽﾛｯﾄ0 \r0→0"},
    {"mcu_non_bcd_nibble", McuHonyaku, {0x1A, 0, 0, 0, 0, 0, 0, 0}, "20:00:00 ｸﾞﾙｰﾌﾟ:0\rｽﾛｯﾄ0 \r0→0"},
    // LAPB
    {"lapb_i_frame", LapbHonyaku, {0x01, 0xA5, 0, 0x44, 0x10, 0x20, 0x30, 0x40},
     "--- I ---> [V(R),V(S)]=[5,2] [N(R),N(S)]=[2,2] \rﾌｪｲｽﾞ:01 DATA(10,20,30,40)"},
    {"lapb_rr_received", LapbHonyaku, {0x01, 0xA4, 0, 0x41, 0, 0, 0, 0},
     "<--- RR --- [V(R),V(S)]=[5,2] [N(R),N(S)]=[2,*] \rﾌｪｲｽﾞ:01 "},
    {"lapb_errors_sabm", LapbHonyaku, {0x20, 0x11, 0, 0x3F, 0, 0, 0, 0},
     "CRCｴﾗｰﾌﾚｰﾑ受信 Fﾋﾞｯﾄﾀｲﾑｱｳﾄ \r--- SABM ---> P/F [V(R),V(S)]=[0,0] \rﾌｪｲｽﾞ:00 "},
    {"lapb_frmr_data", LapbHonyaku, {0, 0, 0, 0x97, 1, 2, 3, 4},
     "<--- FRMR --- P/F [V(R),V(S)]=[0,0] \rﾌｪｲｽﾞ:00 DATA(01,02,03,04)"},
    {"lapb_power_on", LapbHonyaku, {0xFF, 0xFF, 0x24, 0x12, 0x10, 0x18, 0x30, 0x05}, "Power/On 24/12/10 18:30:05"},
    {"lapb_all_errors_unknown_frame", LapbHonyaku, {0xF3, 0, 0, 0x0B, 0, 0, 0, 0},
     "ｱﾎﾞｰﾄ,無効ﾌﾚｰﾑ受信 受信DMAｵｰﾊﾞｰﾗﾝ CRCｴﾗｰﾌﾚｰﾑ受信 送信ｴﾗｰ \r<---  --- [V(R),V(S)]=[0,0] \rﾌｪｲｽﾞ:03 "},
    // SDLC
    {"sdlc_i_frame", SDLCHonyaku, {0x02, 0xA5, 0xC1, 0x44, 0x10, 0x20, 0x30, 0x40},
     "Phase=02 \rV(R) = 5 V(S) = 2 送信 \rｱﾄﾞﾚｽ=C1 \rI [N(R)=2] [N(S)=2] \rDATA(10,20,30,40)"},
    {"sdlc_timeout_ends_text", SDLCHonyaku, {0, 0x10, 0xC1, 0x0F, 0, 0, 0, 0}, "Phase=00 \rV(R) = 0 ﾀｲﾑｱｳﾄ V(S) = 0 受信 "},
    {"sdlc_sarm", SDLCHonyaku, {0, 0, 0xC1, 0x0F, 0, 0, 0, 0}, "Phase=00 \rV(R) = 0 V(S) = 0 受信 \rｱﾄﾞﾚｽ=C1 \rSARM(DM) \r"},
    {"sdlc_unnamed_frame", SDLCHonyaku, {0, 0, 0xC1, 0x0B, 0, 0, 0, 0}, "Phase=00 \rV(R) = 0 V(S) = 0 受信 \rｱﾄﾞﾚｽ=C1 \r \r"},
    {"sdlc_errors_s_frame", SDLCHonyaku, {0x90, 0x01, 0x05, 0x65, 0, 0, 0, 0},
     "ｱﾎﾞｰﾄﾌﾚｰﾑ受信 送信異常 Phase=00 \rV(R) = 0 V(S) = 0 送信 \rｱﾄﾞﾚｽ=05 \rRNR [N(R)=3] \r"},
    // X.25 packets
    {"x25_data_sent", X25, {0x10, 0x05, 0x24, 0x01, 0x02, 0x92, 0x34, 0x56},
     "LCGN=0 LCN=005        P(R)=01 P(S)=02,DT--->(0102) 12:34:56"},
    {"x25_data_flags", X25, {0xC3, 0x0A, 0x10, 0, 0, 0x12, 0, 0}, "LCGN=3 LCN=010 Q M D  P(R)=00 P(S)=00,DT<---(0000) 12:00:00"},
    {"x25_rr", X25, {0, 1, 0x41, 0, 0, 0x80, 0, 0}, "LCGN=0 LCN=001        P(R)=02,RR  --->  00:00:00"},
    {"x25_rej", X25, {0, 1, 0x29, 0, 0, 0, 0, 0}, "LCGN=0 LCN=001        P(R)=01,REJ  <---  00:00:00"},
    {"x25_call_request", X25, {0, 1, 0x0B, 0, 0, 0x80, 0x10, 0}, "LCGN=0 LCN=001       ,CR --->  00:10:00"},
    {"x25_incoming_call", X25, {0, 1, 0x0B, 0, 0, 0, 0x10, 0}, "LCGN=0 LCN=001       ,CN <---  00:10:00"},
    {"x25_clear_m_mark", X25, {0, 1, 0x13, 0, 0, 0x80, 0, 0}, "LCGN=0 LCN=001   M   ,CQ --->  00:00:00"},
    {"x25_diag", X25, {0, 0, 0xF1, 0, 0, 0, 0, 0}, "LCGN=0 LCN=000   M   ,DIAG <---  00:00:00"},
    {"x25_unknown_type", X25, {0x0C, 0, 0x33, 0, 0, 0, 0, 0}, ""},
    {"x25_empty_entry", X25, {0, 0, 0, 5, 6, 7, 8, 9}, ""},
    {"x25_ff_not_power_on", X25, {0xFF, 0, 0x12, 0, 0, 0, 0, 0}, ""},
    {"x25_power_on", X25, {0xFF, 0xFF, 0x24, 0x12, 0x10, 0x18, 0x30, 0x05}, "Power/On 24/12/10 18:30:05"},
    {"x25_lcgn_hex", X25, {0x0C, 1, 0x17, 0, 0, 0, 0, 0}, "LCGN=C LCN=001   M   ,CF <---  00:00:00"},
    {"x25_lcgn_decimal", X25Ext, {0x0C, 1, 0x17, 0, 0, 0, 0, 0}, "LCGN=12 LCN=001   M   ,CF <---  00:00:00"},
    {"x25_empty_span", X25, {}, ""},
};

class MaintInterpreterTest : public ::testing::TestWithParam<Case> {};

TEST_P(MaintInterpreterTest, GivesExactText) {
  const Case& c = GetParam();
  EXPECT_EQ(Utf8(c.interp(c.record)), c.expected);
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Records, MaintInterpreterTest, ::testing::ValuesIn(kCases),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

// Compares raw bytes without going through Utf8, so a fault in the conversion cannot hide a wrong
// encoding.
TEST(MaintInterpreterBytes, TextsLeaveAsCp932) {
  // "<--- ACK0 -- ／ " with the full-width solidus as CP932 0x81 0x5E.
  EXPECT_EQ(BscHonyaku(Bytes{0, 3, 0, 0, 0, 0, 0, 0}), "<--- ACK0 -- \x81\x5E ");
  // "ﾌｪｲｽﾞ:00 " in half-width katakana.
  const std::string lapb = LapbHonyaku(Bytes{0, 0, 0, 0x01, 0, 0, 0, 0});
  // The text after the first CR is the phase line; the frame line before it is not of interest
  // here.
  EXPECT_EQ(lapb.substr(lapb.find('\r') + 1), "\xCC\xAA\xB2\xBD\xDE:00 ");
}

// ---- interpretation code ----

TEST(MaintHonyakuCode, FromOptionsAndPreselection) {
  struct Row {
    int option;  // -1 none
    std::int16_t code;
  };
  // Codes do not simply equal the option index: options 3, 4 and 5 give 4, 6 and 7. Code 3 is the
  // result when no option is set.
  for (const Row& r : {Row{0, 0}, Row{1, 1}, Row{2, 2}, Row{3, 4}, Row{4, 6}, Row{5, 7}, Row{-1, 3}}) {
    HonyakuOptions o{};
    if (r.option >= 0) o[r.option] = true;
    EXPECT_EQ(HonyakuCodeFromOptions(o), r.code) << r.option;
  }
  struct Pre {
    std::int32_t protocol;
    std::int16_t code;
  };
  for (const Pre& p : {Pre{0, 0}, Pre{1, 1}, Pre{2, 2}, Pre{4, 2}, Pre{5, 2}, Pre{6, 0}, Pre{7, 7}, Pre{3, 3}}) {
    HonyakuOptions o{};
    // Option 1 is set beforehand to show that preselection replaces the old choice. For protocol 3
    // it is cleared with nothing put in its place, which gives code 3.
    o[1] = true;
    PreselectHonyakuOptions(p.protocol, o);
    EXPECT_EQ(HonyakuCodeFromOptions(o), p.code) << p.protocol;
  }
  HonyakuOptions o{};
  o[5] = true;
  PreselectHonyakuOptions(8, o);  // no entry: unchanged
  EXPECT_EQ(HonyakuCodeFromOptions(o), 7);
}

// ---- line trace grid ----

Bytes Block() { return Bytes(kTraceBlockSize, 0); }
// The offset counts from the start of the data area, not of the block. Nothing checks the range,
// so offset plus length must stay inside the block.
void Put(Bytes& block, std::size_t dataOffset, const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), block.begin() + kTraceDataOffset + dataOffset);
}

TEST(MaintLineTraceView, EmptyBlockHasNoRows) {
  EXPECT_TRUE(BuildLineTraceView(3, 0, 0, Block()).rows.empty());
}

TEST(MaintLineTraceView, NumbersFollowCode) {
  Bytes b = Block();
  Put(b, 0, {0, 0, 0x06, 0, 0, 0, 0, 0});
  Put(b, 16, {0, 0, 0x06, 0, 0, 0, 0, 0});  // record 3, record 2 empty
  struct Row {
    std::int16_t code;
    const char* second;
  };
  // For codes 0, 6 and 3 the second record keeps its place in the block, so the gap shows as 1, 3.
  // For the other codes in the list the numbering runs on as 1, 2.
  for (const Row& r : {Row{0, "3"}, Row{6, "3"}, Row{3, "3"}, Row{2, "2"}, Row{4, "2"}, Row{5, "2"}, Row{7, "2"}}) {
    const auto v = BuildLineTraceView(3, 0, r.code, b);
    std::vector<std::string> numbers;
    // A text of several lines adds rows without a number; skipping them leaves one number for each
    // record.
    for (const auto& row : v.rows)
      if (!row.number.empty()) numbers.push_back(row.number);
    ASSERT_EQ(numbers.size(), 2u) << r.code;
    EXPECT_EQ(numbers[0], "1");
    EXPECT_EQ(numbers[1], r.second) << r.code;
  }
}

TEST(MaintLineTraceView, BscRowAndPanel) {
  Bytes b = Block();
  // The last byte, 0x7F, has no effect on the text but must still appear in the byte columns.
  Put(b, 0, {0, 0, 0x06, 0, 0, 0, 0, 0x7F});
  for (int i = 0; i < 8; ++i) b[kTraceCounterOffset + i] = static_cast<std::uint8_t>(0xA0 + i);
  const auto v = BuildLineTraceView(3, 0, 0, b);
  ASSERT_EQ(v.rows.size(), 1u);
  EXPECT_EQ(v.rows[0], (TraceRow{"1", {"00", "00", "06", "00", "00", "00", "00", "7F"}, "-- ENQ --->"}));
  EXPECT_EQ(v.panels.show, TracePanels::Show::Bytes);
  // The panel line ends with a space, as each byte is written as two digits and a space.
  EXPECT_EQ(v.panels.bytes[0], "A0 A1 A2 A3 A4 A5 A6 A7 ");
}

TEST(MaintLineTraceView, MuRecordTakesTwoRowsAndMore) {
  Bytes b = Block();
  // At 16 bytes a record, data offset 16 is record 2. Its bytes fill two rows of eight, and its
  // text has two lines, each ended by a CR, so the split leaves an empty third row.
  Put(b, 16, {0x70, 2, 0, 0, 0, 0, 0, 0, 8, 9, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F});
  const auto v = BuildLineTraceView(3, 0, 1, b);
  // errors line, connect line, trailing empty line
  ASSERT_EQ(v.rows.size(), 3u);
  EXPECT_EQ(v.rows[0].number, "2");
  EXPECT_EQ(v.rows[0].bytes[0], "70");
  EXPECT_EQ(v.rows[1].number, "");
  EXPECT_EQ(v.rows[1].bytes[0], "08");
  EXPECT_EQ(v.rows[1].bytes[7], "0F");
  EXPECT_EQ(Utf8(v.rows[1].text), "接続(DR ON) ");
  EXPECT_EQ(v.rows[2].bytes[0], "");
  EXPECT_EQ(v.rows[2].text, "");
  EXPECT_EQ(v.panels.show, TracePanels::Show::Bytes);
  // For this code a panel line holds 16 bytes at three characters each, twice as many as for code
  // 0.
  EXPECT_EQ(v.panels.bytes[0].size(), 16u * 3);
}

TEST(MaintLineTraceView, LapbCountersAndMultilineRows) {
  Bytes b = Block();
  Put(b, 0, {0x20, 0x11, 0, 0x3F, 0, 0, 0, 0});
  // Counters are 16-bit values, low byte first, starting at the third byte: 0x34, 0x12 is 0x1234 =
  // 4660. The leading 0xEE pair must not show up among the five.
  const std::uint8_t counters[12] = {0xEE, 0xEE, 1, 0, 0x34, 0x12, 0, 0, 0xFF, 0xFF, 9, 0};
  std::copy(counters, counters + 12, b.begin() + kTraceCounterOffset);
  const auto v = BuildLineTraceView(3, 0, 2, b);
  ASSERT_EQ(v.rows.size(), 3u);
  EXPECT_EQ(v.rows[1].number, "");
  // Only the first row of this 8-byte record carries bytes; the further rows hold just the
  // remaining lines of text.
  EXPECT_EQ(v.rows[1].bytes[0], "");
  EXPECT_EQ(v.panels.show, TracePanels::Show::Counters);
  EXPECT_EQ(v.panels.counters, (std::array<std::string, 5>{"1", "4660", "0", "65535", "9"}));
}

TEST(MaintLineTraceView, McuChannelWhateverTheCode) {
  Bytes b = Block();
  // Offset 254 * 8 makes this the last record that is walked, so a loop one step short would give
  // no rows. It is still numbered 1, because the empty records before it are not counted.
  Put(b, 254 * 8, {0x23, 0x59, 0x59, 0x0C, 0, 0, 0, 0});  // the 255th record: walked for slot 0 channel 1
  const auto v = BuildLineTraceView(0, 1, 7, b);
  ASSERT_EQ(v.rows.size(), 3u);
  EXPECT_EQ(v.rows[0].number, "1");
  EXPECT_EQ(Utf8(v.rows[0].text), "23:59:59 ｸﾞﾙｰﾌﾟ:C");
  EXPECT_EQ(v.panels.show, TracePanels::Show::Counters);
  // other slots with code 7 walk 254 records: the same record is not shown
  EXPECT_TRUE(BuildLineTraceView(1, 1, 7, b).rows.empty());
}

TEST(MaintLineTraceView, ShortBlockIsPadded) {
  // Three data bytes are just enough to reach the receive code 0x06 at data byte 2; the rest of
  // the record reads as zeros.
  const Bytes b = {1, 2, 3, 4, 0, 0, 0x06};  // header + first 3 data bytes
  const auto v = BuildLineTraceView(3, 0, 0, b);
  ASSERT_EQ(v.rows.size(), 1u);
  EXPECT_EQ(v.rows[0].text, "-- ENQ --->");
}

// ---- X.25 packet, state and TRM grids ----

// Packet block with the device address of data offset 8 = 0x1000.
Bytes PacketBlock() {
  Bytes b = Block();
  // The base address is stored high byte first, unlike the write addresses that SetWrite stores
  // low byte first. Mixing up the two orders would shift every ring position.
  b[kTraceCounterOffset + 4] = 0x10;
  b[kTraceCounterOffset + 5] = 0x00;
  return b;
}

void SetWrite(Bytes& b, std::size_t dataOffset, unsigned address) {
  b[kTraceDataOffset + dataOffset] = static_cast<std::uint8_t>(address & 0xFF);
  b[kTraceDataOffset + dataOffset + 1] = static_cast<std::uint8_t>(address >> 8);
}

// Collects one byte column from the numbered rows, giving one value per ring entry however many
// rows its text takes.
std::vector<std::string> Numbered(const std::vector<TraceRow>& rows, int column) {
  std::vector<std::string> out;
  for (const auto& r : rows)
    if (!r.number.empty()) out.push_back(r.bytes[column]);
  return out;
}

TEST(MaintPacketRows, UnwrappedRingFromStart) {
  Bytes b = PacketBlock();
  for (int i = 0; i < 3; ++i) Put(b, 8 + 8 * i, {0, static_cast<std::uint8_t>(i + 1), 0x0B, 0, 0, 0, 0, 0});
  // 24 bytes past the base is entry 24 / 8 = 3. That entry is empty, so the ring has not wrapped
  // yet and listing starts at entry 0.
  SetWrite(b, 0, 0x1000 + 24);  // next write at the 4th entry, still empty
  const auto rows = BuildPacketRows(b, false);
  const auto lcn = Numbered(rows, 1);
  ASSERT_EQ(lcn.size(), 129u);
  EXPECT_EQ(lcn[0], "01");
  EXPECT_EQ(lcn[2], "03");
  EXPECT_EQ(lcn[3], "00");
  // The three filled entries have a text of two lines and take two rows each; the 126 empty ones
  // are listed too, with one row each: 132 rows.
  ASSERT_EQ(rows.size(), 3u * 2 + 126);
  EXPECT_EQ(Utf8(rows[1].text), "CN <---  00:00:00");
  EXPECT_EQ(rows.back().number, "129");
  EXPECT_EQ(rows.back().text, "");
}

TEST(MaintPacketRows, WrappedRingFromWritePosition) {
  Bytes b = PacketBlock();
  // The entry index goes into the LCN byte, so the listed column shows the order directly, in hex.
  for (int i = 0; i < 129; ++i) Put(b, 8 + 8 * i, {0, static_cast<std::uint8_t>(i), 0x17, 0, 0, 0, 0, 0});
  // Entry 100 is the next to be overwritten and therefore the oldest, so the list starts there,
  // runs to entry 128, goes on at 0 and ends at 99 (0x63).
  SetWrite(b, 0, 0x1000 + 8 * 100);
  const auto lcn = Numbered(BuildPacketRows(b, false), 1);
  ASSERT_EQ(lcn.size(), 129u);
  EXPECT_EQ(lcn[0], "64");   // entry 100
  EXPECT_EQ(lcn[28], "80");  // entry 128, the ring's last
  EXPECT_EQ(lcn[29], "00");  // wrapped to entry 0
  EXPECT_EQ(lcn[128], "63");
}

TEST(MaintPacketRows, HostileWritePositionsStayInRing) {
  // Each write address leads outside the packet ring or off its 8-byte grid.
  for (unsigned address : {0x0000u /* below base: negative position */, 0x1000u + 1032 /* past the ring's end */,
                           0x1000u + 3 /* not an entry boundary */, 0xFFFFu /* far past the block */}) {
    Bytes b = PacketBlock();
    Put(b, 8, {0, 0x42, 0x0B, 0, 0, 0, 0, 0});
    Put(b, 1048, {0, 0x99, 0x0B, 0, 0, 0, 0, 0});  // a state entry: must never be listed as a packet
    SetWrite(b, 0, address);
    const auto lcn = Numbered(BuildPacketRows(b, false), 1);
    ASSERT_EQ(lcn.size(), 129u) << address;
    // A write position that cannot be used falls back to entry 0, where 0x42 was put, and the list
    // still has its full 129 entries.
    EXPECT_EQ(lcn[0], "42") << address;
    EXPECT_EQ(std::count(lcn.begin(), lcn.end(), "99"), 0) << address;
  }
}

TEST(MaintStateRows, AlwaysNinetySixFromStateRing) {
  struct Row {
    unsigned word;
    const char* first;
  };
  // Word 0 (never written) and a word pointing into the packet ring both
  // list the state ring from its own start; a valid word starts there.
  for (const Row& r : {Row{0, "01"}, Row{0x1000, "01"}, Row{0x1000 + 1040 + 16, "03"}, Row{0xFFFF, "01"}}) {
    Bytes b = PacketBlock();
    // Marks a packet entry with 0x77, a value the 96 state entries (1 to 0x60) never use, so a row
    // taken from the wrong ring is noticed.
    Put(b, 8, {0, 0x77, 0, 0, 0, 0, 0, 0});
    for (int i = 0; i < 96; ++i) Put(b, 1048 + 8 * i, {0, static_cast<std::uint8_t>(i + 1), 0, 0, 0, 0, 0, 1});
    SetWrite(b, 1040, r.word);
    const auto rows = BuildStateRows(b);
    ASSERT_EQ(rows.size(), 96u);
    EXPECT_EQ(rows[0].bytes[1], r.first) << r.word;
    EXPECT_EQ(rows[95].number, "96");
    for (const auto& row : rows) EXPECT_NE(row.bytes[1], "77");
  }
}

TEST(MaintTrmRows, SixtyFourInOrder) {
  Bytes b = Block();
  // Entry 64 is the only one filled. The 63 empty ones before it must still be listed, and the
  // rows carry bytes but no text.
  Put(b, 63 * 8, {1, 2, 3, 4, 5, 6, 7, 8});
  const auto rows = BuildTrmRows(b);
  ASSERT_EQ(rows.size(), 64u);
  EXPECT_EQ(rows[63], (TraceRow{"64", {"01", "02", "03", "04", "05", "06", "07", "08"}, ""}));
}

}  // namespace
}  // namespace kiptel
