/*
 * Checks the shared text, key and record helpers and the frame's rules for tabs and printing, on
 * plain values and with no window. The helper tests convert typed texts, filter key codes and
 * write into the four channel images of a record, then read the bytes back. The frame tests ask
 * which tab a slot may open or lands on, and count the steps of a print plan. Each test builds its
 * own data, so they can run in any order.
 */
#include "app/editors/zgtcp/common.h"
#include "app/editors/zgtcp/frame.h"
#include "app/services/print.h"

#include <gtest/gtest.h>

namespace kiptel::zgtcp {
namespace {

TEST(ZtcpHelpers, TypedAddressAndPortTexts) {
  // Leading digits count and the rest is dropped, a half goes to the even neighbour (2.5 gives 2,
  // 3.5 gives 4), and the result is held within 0 to 255 even where the text is too big for a
  // 32-bit int.
  const std::pair<const char*, int> ips[] = {{"300", 255}, {"", 0}, {"12ab", 12}, {"2.5", 2},
                                             {"3.5", 4},   {"-7", 0}, {"abc", 0}, {"99999999999", 255}};
  for (auto [text, v] : ips) EXPECT_EQ(StrToIP(text), v) << text;
  // A port never comes out as 0: an empty text and "0" both give 1.
  const std::pair<const char*, int> ports[] = {{"", 1}, {"70000", 65535}, {"0", 1}, {"5020", 5020}};
  for (auto [text, v] : ports) EXPECT_EQ(StrToPort(text), v) << text;
  // The flag decides whether an empty text turns into "0". The clamp cuts at 255, but "-5" comes
  // back unchanged.
  const std::tuple<const char*, bool, const char*> clamps[] = {
      {"", true, "0"}, {"", false, ""}, {"256", true, "255"}, {"-5", true, "-5"}, {"12", false, "12"}};
  for (auto [text, fill, out] : clamps) EXPECT_EQ(ClampByteText(text, fill), out) << text;
}

TEST(ZtcpHelpers, TextRulesOfTheTables) {
  EXPECT_TRUE(IsCsvText(""));
  EXPECT_TRUE(IsCsvText("user 7"));
  EXPECT_TRUE(IsCsvText("\xA1\xB0\xDE\xDF"));  // the half-width marks that pass
  for (const char* bad : {"a,b", "a'b", "a\"b", "\xB1", "\xA6", "\x82\xA0" /* あ */, "\x80"})
    EXPECT_FALSE(IsCsvText(bad)) << bad;
  EXPECT_TRUE(IsDigitSlashText("03/1234"));
  EXPECT_FALSE(IsDigitSlashText("03-1234"));
  // Unlike IsCsvText, this rule refuses an empty text, so it also serves as the check for a
  // missing number.
  EXPECT_FALSE(IsDigitSlashText(""));
  EXPECT_TRUE(IsDigitText("0"));
  EXPECT_FALSE(IsDigitText(" 1"));
  EXPECT_EQ(MaskText("abc"), "***");
  // The literal is split because "\xA0b" would be read as one longer hex escape.
  EXPECT_EQ(MaskText("\x82\xA0" "b"), "**");  // a double-byte character is one
  EXPECT_EQ(BoxNumber(" 12 "), 12);
  EXPECT_EQ(BoxNumber("2.5"), 2);
  // BoxNumber refuses trailing letters, where StrToIP would take the leading digits.
  EXPECT_FALSE(BoxNumber("7abc"));
  EXPECT_FALSE(BoxNumber(""));
}

TEST(ZtcpHelpers, KeyFilters) {
  // Enter (13) has to pass a digit filter too, as backspace (8) passes the CSV one below.
  EXPECT_TRUE(DigitKey(13));
  EXPECT_FALSE(DigitKey('a'));
  EXPECT_TRUE(PhoneKey('/'));
  EXPECT_FALSE(PhoneKey('-'));
  for (int k : {int{' '}, int{'a'}, int{'~'}, 8}) EXPECT_TRUE(CsvSafeKey(k)) << k;
  for (int k : {int{','}, int{'"'}, int{'\''}, 128, 0x82A0, -1}) EXPECT_FALSE(CsvSafeKey(k)) << k;
  EXPECT_TRUE(KobKey(' '));
  EXPECT_FALSE(KobKey(9));
  EXPECT_FALSE(JournalKey(' '));
  EXPECT_TRUE(JournalKey('!'));
}

TEST(ZtcpHelpers, AllImagesAndFieldTexts) {
  SetupSlotRecord rec;
  // 5020 is 0x139C and is stored low byte first: 0x9C at 137, 0x13 at 138, in every channel.
  PutAllWord(rec, 137, 5020);
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(rec.ChImage(ch)[137], 0x9C);
    EXPECT_EQ(rec.ChImage(ch)[138], 0x13);
  }
  rec.ChImage(2)[13] = 0x01;
  // The bit is added to what each channel already holds: 0x01 becomes 0x05 in channel 2, while 0
  // becomes 0x04 in channel 0.
  SetBitAll(rec, 13, 0x04, true);
  EXPECT_EQ(rec.ChImage(2)[13], 0x05);
  EXPECT_EQ(rec.ChImage(0)[13], 0x04);
  PutFieldText(rec.ChImage(0), 161, 30, 30, std::string(35, 'x'));
  EXPECT_EQ(FieldText(rec.ChImage(0), 161, 30), std::string(30, 'x'));
  // 161 + 30 = 191 is the first byte behind the field; the five surplus characters must not spill
  // into it.
  EXPECT_EQ(rec.ChImage(0)[191], 0);
}

TEST(ZtcpHelpers, GridListingRule) {
  // A column is as wide as its heading, blanks included, plus one: 5, 6 and 4 here. So "row" gets
  // two blanks and "a" gets five.
  const Grid grid = {{"    ", " CH1 ", "CH2"}, {"row", "a", "longer-cell"}};
  const auto lines = GridListingLines(grid);
  ASSERT_EQ(lines.size(), 2u);
  // A heading with one blank on each side prints as its text and three blanks.
  EXPECT_EQ(lines[0], "     CH1   CH2 ");
  // A cell longer than its column is followed by the whole column width.
  EXPECT_EQ(lines[1], "row  a     longer-cell    ");
}

TEST(ZtcpFrame, TabsAndActivation) {
  EXPECT_EQ(TabAvailable(kTabCom2, 3), true);
  EXPECT_EQ(TabAvailable(kTabCom2, 0), false);
  EXPECT_EQ(TabAvailable(kTabCom4, 0), true);
  // No value is a third answer beside true and false, so it is tested with has_value.
  EXPECT_FALSE(TabAvailable(kTabCom4, 3).has_value());
  EXPECT_FALSE(TabAvailable(kTabJournal, 3).has_value());
  // First activation: tab 0 (slot 0: the third tab from the end).
  EXPECT_EQ(ActivationTab(5, 3, false, true, kTabCount), kTabOverview);
  EXPECT_EQ(ActivationTab(0, 0, false, true, kTabCount), kTabSnmp);
  // A later activation on the remote or SNMP tab goes to tab 0, or tab 3 in
  // parameter mode; other tabs stay.
  EXPECT_EQ(ActivationTab(kTabCom4, 3, false, false, kTabCount), kTabOverview);
  EXPECT_EQ(ActivationTab(kTabSnmp, 3, true, false, kTabCount), kTabCom1);
  EXPECT_EQ(ActivationTab(kTabCom2, 3, false, false, kTabCount), kTabCom2);
  // This tab is not available to slot 0, so here the activation moves away instead of staying.
  EXPECT_EQ(ActivationTab(kTabCom2, 0, false, false, kTabCount), kTabJournal);
  EXPECT_TRUE(JournalShown(81));
  EXPECT_FALSE(JournalShown(8));
}

TEST(ZtcpFrame, PrintPlanHasEightBreaks) {
  const auto count = [](const std::vector<PrintStep>& plan, PrintStep s) {
    return std::count(plan.begin(), plan.end(), s);
  };
  const auto full = PrintPlan(false, false, 81);
  // The breaks drive the progress count, so a page added to the plan needs kPrintProgressTotal
  // changed with it.
  EXPECT_EQ(count(full, PrintStep::Break), kPrintProgressTotal);
  EXPECT_EQ(full.front(), PrintStep::UserInfo);
  EXPECT_EQ(full.back(), PrintStep::Journal);
  const auto param = PrintPlan(true, false, 8);
  EXPECT_EQ(count(param, PrintStep::UserInfo), 0);
  EXPECT_EQ(count(param, PrintStep::Snmp), 0);
  EXPECT_EQ(count(param, PrintStep::Journal), 0);
  EXPECT_EQ(count(param, PrintStep::Break), 5);
  EXPECT_EQ(count(PrintPlan(true, true, 8), PrintStep::Sntp), 1);
}

}  // namespace
}  // namespace kiptel::zgtcp
