/*
 * Checks how journal settings are stored in a setup slot record and shown again, and how the
 * journal, connection, remote and GARP printouts lay out their text. The store functions write
 * into the record, and the tests read raw bytes through ChImage to pin offsets and the copies in
 * the four channel images. JournalDisplay then turns the bytes back into a view. The print
 * functions get plain values or one channel image, and their lines are compared with exact
 * padding.
 */
#include "app/editors/zgtcp/journal.h"
#include "app/editors/zgtcp/print.h"

#include <gtest/gtest.h>

namespace kiptel::zgtcp {
namespace {

TEST(JournalSheet, ScheduleBytesAndDisplay) {
  SetupSlotRecord rec;
  // "設定3" enabled, Monday and Friday, 09:30.
  StoreJnlSchedule(rec, 2, true, 9, 30, {true, false, false, false, true, false, false});
  // The first byte is the enable bit 0x80 plus Monday 0x40 plus Friday 0x04, giving 0xC4. Hour and
  // minute are BCD, so minute 30 is 0x30, not 0x1E.
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(rec.ChImage(ch)[542], 0xC4);
    EXPECT_EQ(rec.ChImage(ch)[543], 0x09);
    EXPECT_EQ(rec.ChImage(ch)[544], 0x30);
  }
  JournalView v = JournalDisplay(rec, 2, 81);
  EXPECT_TRUE(v.enabled);
  EXPECT_EQ(v.hour, 9);
  EXPECT_EQ(v.minute, 30);
  EXPECT_TRUE(v.days[0]);
  EXPECT_TRUE(v.days[4]);
  EXPECT_FALSE(v.days[6]);
  // "無効" clears bit 7 only.
  StoreJnlSchedule(rec, 2, false, 9, 30, v.days);
  EXPECT_EQ(rec.ChImage(0)[542], 0x44);
  // A byte that is no BCD hour selects nothing.
  rec.ChImage(0)[543] = 0x2A;
  EXPECT_EQ(JournalDisplay(rec, 2, 81).hour, -1);
}

TEST(JournalSheet, DisplayStoresNothingButTheLinkSpeed) {
  SetupSlotRecord rec;
  rec.ChImage(0)[524] = 1;  // no list entry
  // Copied before the first display, because JournalDisplay can write to the record it is given.
  const SetupSlotRecord before = rec;
  JournalView v = JournalDisplay(rec, 0, 8);
  EXPECT_EQ(v.port1, "0");  // a stored port of 0 is shown and kept
  EXPECT_EQ(v.linkSpeed, -1);
  EXPECT_FALSE(v.linkSpeedCorrected);
  EXPECT_TRUE(rec.ChImage(0)[551] == 0 && rec.ChImage(0)[524] == 1);
  // With 8 the unknown speed byte was only shown as -1; with 81 it is replaced by 0 in all four
  // images.
  v = JournalDisplay(rec, 0, 81);
  EXPECT_TRUE(v.linkSpeedCorrected);
  EXPECT_EQ(v.linkSpeed, 0);
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(rec.ChImage(ch)[524], 0);
  EXPECT_EQ(before.ChImage(2)[551 + 1], rec.ChImage(2)[551 + 1]);
  StoreLinkSpeed(rec, 3);
  // List index and stored byte differ here: index 3 is stored as 4 and reads back as 3.
  EXPECT_EQ(rec.ChImage(3)[524], 4);
  EXPECT_EQ(JournalDisplay(rec, 0, 81).linkSpeed, 3);
}

TEST(JournalSheet, TypedBoxes) {
  SetupSlotRecord rec;
  // Typed numbers are capped, not wrapped: 300 becomes 255, and 70000 becomes 65535, whose high
  // byte is 0xFF (wrapping would give 0x11). An empty port box stores 1.
  const std::tuple<const char*, const char*, std::size_t, int> cases[] = {
      {"txtJnl_1", "300", 525 + 1, 255},
      {"txtJnl2_3", "7", 529 + 3, 7},
      {"txtJnl_4", "", 551, 1},
      {"txtJnl2_4", "70000", 553 + 1, 0xFF},
      {"txtJnl4_2", "128", 516 + 2, 128},
      {"txtJnl5_0", "9", 520, 9},
  };
  for (auto [control, typed, off, value] : cases) {
    ASSERT_TRUE(StoreJournalBox(rec, control, typed)) << control;
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(rec.ChImage(ch)[off], value) << control;
  }
  // The LAN address brings the class's mask with it.
  ASSERT_TRUE(StoreJournalBox(rec, "txtJnl3_0", "172"));
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(rec.ChImage(ch)[512], 172);
    EXPECT_EQ(rec.ChImage(ch)[516 + 1], 255);
    // The txtJnl4_2 case left 128 in this byte, so the 0 proves that the mask was overwritten.
    EXPECT_EQ(rec.ChImage(ch)[516 + 2], 0);
  }
  EXPECT_FALSE(StoreJournalBox(rec, "txtJnl_5", "id"));
  EXPECT_EQ(JournalPortText("0"), "1");
}

// Lengths 7 and 31 are refused and 30 is accepted; 8 passes the length check, since its result is
// Mismatch. An empty pair is accepted, and case counts in the comparison.
TEST(JournalSheet, KeyUpdateRules) {
  EXPECT_EQ(CheckKeyUpdate("", ""), KeyUpdate::Ok);
  EXPECT_EQ(CheckKeyUpdate("abcdefg", "abcdefg"), KeyUpdate::BadLength);
  EXPECT_EQ(CheckKeyUpdate("abcdefgh", ""), KeyUpdate::Mismatch);
  EXPECT_EQ(CheckKeyUpdate("abcdefgh", "ABCDEFGH"), KeyUpdate::Mismatch);
  EXPECT_EQ(CheckKeyUpdate(std::string(30, 'k'), std::string(30, 'k')), KeyUpdate::Ok);
  EXPECT_EQ(CheckKeyUpdate(std::string(31, 'k'), std::string(31, 'k')), KeyUpdate::BadLength);
}

TEST(JournalSheet, PrintedSchedules) {
  SetupSlotRecord rec;
  StoreJnlSchedule(rec, 0, false, 7, 5, {});
  StoreJnlSchedule(rec, 1, true, 23, 59, {true, false, false, false, false, false, true});
  StoreJnlSchedule(rec, 2, true, 0, 0, {});
  JournalPrinted s;
  s.disabledText = Cp("無効");
  const auto lines = JournalPrintLines(s, rec.ChImage(0));
  const auto find = [&](const std::string& head) {
    // Stopping before the last line keeps the line after a hit in range; a miss returns
    // lines.size().
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i].rfind(head, 0) == 0) return i;
    return lines.size();
  };
  const std::size_t one = find(Cp("ｽｹｼﾞｭｰﾙ1"));
  ASSERT_LT(one, lines.size());
  // Each schedule takes two lines, so the third starts at one + 4. Values begin at column 25: 8 +
  // 17 here, 4 + 8 + 13 for the time.
  EXPECT_EQ(lines[one], Cp("ｽｹｼﾞｭｰﾙ1") + std::string(17, ' ') + Cp("無効"));
  EXPECT_EQ(lines[one + 1], "    " + Cp("設定時刻") + std::string(13, ' ') + "7" + Cp("時") + "5" + Cp("分"));
  EXPECT_EQ(lines[one + 2], Cp("ｽｹｼﾞｭｰﾙ2") + std::string(17, ' ') + Cp("月 日"));
  EXPECT_EQ(lines[one + 4], Cp("ｽｹｼﾞｭｰﾙ3") + std::string(17, ' '));
}

TEST(ZtcpPrint, ConnectionRows) {
  Com1Printed s;
  s.kobetu[2] = {"192", "168", "1", "5"};
  s.port[2] = "5020";
  s.textLen[2] = "2048";
  s.recvCnt[2] = "3";
  s.authLabels = {Cp("３．認証方法"), Cp("認証方向"), "KOB ID", Cp("KOBﾊﾟｽﾜｰﾄﾞ")};
  s.direction = Cp("双方向");
  s.kobPassword = "secret";
  auto lines = Com1PrintLines(s);
  EXPECT_EQ(lines[5], "    (3)  CH3" + std::string(13, ' ') + "192.168.  1.  5  5020      2048          3");
  // Captures lines by reference, so the check after the second Com1PrintLines call searches the
  // new output.
  const auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  // While authUsed is false, the direction already set is not printed.
  EXPECT_TRUE(has(Cp("認証方向") + std::string(17, ' ') + Cp("認証なし")));
  EXPECT_TRUE(has(Cp("KOBﾊﾟｽﾜｰﾄﾞ") + std::string(15, ' ') + "******"));
  s.authUsed = true;
  lines = Com1PrintLines(s);
  EXPECT_TRUE(has(Cp("認証方向") + std::string(17, ' ') + Cp("双方向")));
}

TEST(ZtcpPrint, RemoteEntriesAndGarpRows) {
  const Grid grid = {{"", "PHONE", "IP"}, {"0003", "0311", "1.2.3.4"}};
  const auto lines = RemotePrintLines(grid);
  // One entry gives its number, a line for each remaining column labelled from the header row, and
  // a closing blank line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "0003");
  EXPECT_EQ(lines[1], "PHONE" + std::string(16, ' ') + "0311");
  EXPECT_EQ(lines[3], "");
  const auto garp = GarpPrintLines("GratuitousARP", {"A", "B", "C", "D"}, {"1", "2", "3", "4"});
  EXPECT_EQ(garp[0], "GratuitousARP A" + std::string(10, ' ') + "1");
}

}  // namespace
}  // namespace kiptel::zgtcp
