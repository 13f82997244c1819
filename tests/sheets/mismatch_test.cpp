/*
 * Checks the rows built from a protocol scan, the rule for showing the COM notice, and the fixed
 * texts of both. Scan makes the input for the row tests, while the notice test carries one state
 * object through show and close calls whose order matters.
 */
#include "app/sheets/mismatch.h"

#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

// Every entry starts as a match, BSC on both sides; the listed slots then become mismatches with
// SDLC in the file.
cfgfile::ProtocolScanResult Scan(std::initializer_list<int> slots) {
  cfgfile::ProtocolScanResult scan;
  for (auto& e : scan.table) e = {false, "BSC", "BSC"};
  for (int s : slots) scan.table[static_cast<std::size_t>(s)] = {true, "BSC", "SDLC"};
  scan.anyMismatch = slots.size() > 0;
  return scan;
}

// The model decides which slots get a row and under what name: on model 1, slots 0, 11 and 13 give
// only two rows, and model 4 gives none here.
TEST(MismatchList, RowsPerModel) {
  struct Case {
    std::int16_t model;
    std::initializer_list<int> slots;
    std::vector<std::string> names;
  } cases[] = {
      {1, {3}, {"3"}},
      {1, {0, 11, 13}, {"MCU", "B"}},
      {2, {14}, {"3"}},
      {2, {3, 13}, {"2"}},
      {3, {13, 14}, {"2"}},
      {4, {0, 13}, {}},
  };
  for (const Case& c : cases) {
    const auto rows = MismatchRows(Scan(c.slots), c.model);
    std::vector<std::string> names;
    for (const auto& r : rows) {
      names.push_back(r.slot);
      EXPECT_EQ(r.configured, "BSC");
      EXPECT_EQ(r.inFile, "SDLC");
    }
    EXPECT_EQ(names, c.names);
  }
}

TEST(MismatchList, NoMoreThanThirteenRows) {
  EXPECT_EQ(MismatchRows(Scan({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 1).size(), 13u);
}

TEST(ComNotice, TickedBoxSilencesUntilTheEnd) {
  ComNoticeState st;
  EXPECT_FALSE(ShouldShowComNotice(false, st));
  EXPECT_TRUE(ShouldShowComNotice(true, st));
  CloseComNotice(st, false);
  EXPECT_TRUE(ShouldShowComNotice(true, st));
  // Closing with the box ticked stores -1, which from then on outweighs a true first argument.
  CloseComNotice(st, true);
  EXPECT_EQ(st.ComNoticeOff, -1);
  EXPECT_FALSE(ShouldShowComNotice(true, st));
}

TEST(MismatchTexts, ConvertWithoutLoss) {
  for (const std::string& t : {MismatchCaption(), MismatchExplanation(), ComNoticeText()}) {
    EXPECT_FALSE(t.empty());
    // A question mark is the usual substitute for a character that a conversion could not map.
    // CP932 trail bytes start at 0x40, so this byte search cannot hit half a character.
    EXPECT_EQ(t.find('?'), std::string::npos);
    EXPECT_TRUE(Cp932IsValid(t));
  }
}

}  // namespace
}  // namespace kiptel
