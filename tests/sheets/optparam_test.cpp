/*
 * Checks the option-parameter grid, sixteen bytes to a row, from its headings to the bytes stored
 * in a slot's record. The plain tests call helpers that work on their arguments alone: shape,
 * paging, parsing of an entry and the wording of the question. The OptionEntryTest cases work on a
 * loaded slot, where ApplyOptionEntry changes one byte and UpdateOptionPara writes whole grids
 * back. Those cases share the global Shell() marks, so the fixture resets them before and after
 * each test.
 */
#include "app/sheets/optparam.h"

#include "app/services/appstate.h"
#include "app/shell/windowopen.h"
#include "platform/cp932.h"
#include "tests/support/fake_ui.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace kiptel {
namespace {

TEST(OptionGrid, ShapeAndHeadings) {
  EXPECT_EQ(OptionGridRows(3), 143);  // X.25 (protocol code 4)
  EXPECT_EQ(OptionGridRows(5), 64);
  EXPECT_EQ(OptionGridRows(0), 64);
  EXPECT_EQ(OptionColumnHeading(1), " 00 ");
  EXPECT_EQ(OptionColumnHeading(16), " 0F ");
  // Rows count from 1 and the heading is the offset of the row's first byte: (64 - 1) * 16 = 03F0.
  EXPECT_EQ(OptionRowHeading(64), "03F0");
  EXPECT_EQ(OptionRowHeading(143), "08E0");
  // Row 2, column 3 is offset (2 - 1) * 16 + (3 - 1) = 18, hex 12.
  EXPECT_EQ(OptionAddrLabel(2, 3), "0012 = ");
  EXPECT_EQ(Cp932ToUtf8Lossy(OptionCornerText()), "\u3000\u3000\u3000");
}

// A page is 16 rows and the top row never falls below 1. Down stays put when the next top would
// pass the last row: 49 + 16 = 65 of 64. With 143 rows End gives 143 - 15 = 128, a full page,
// while Down from 113 gives 129, whose page has only 15 rows.
TEST(OptionGrid, Paging) {
  struct Case {
    OptPage page;
    int top, rows, want;
  } cases[] = {
      {OptPage::Top, 40, 64, 1},   {OptPage::Up, 9, 64, 1},    {OptPage::Up, 33, 64, 17},
      {OptPage::Down, 49, 64, 49}, {OptPage::Down, 33, 64, 49}, {OptPage::End, 1, 64, 49},
      {OptPage::End, 1, 143, 128}, {OptPage::Down, 113, 143, 129},
  };
  for (const Case& c : cases) EXPECT_EQ(OptionPageTop(c.page, c.top, c.rows), c.want) << c.top;
}

// The value decides, not the number of digits: "0FF" is taken as 255 and "1FF" is refused. A blank
// is not skipped.
TEST(OptionGrid, EntryValues) {
  struct Case {
    const char* text;
    int want;  // -1 refused
  } cases[] = {{"1f", 0x1F}, {"FF", 0xFF}, {"7", 7}, {"0FF", 0xFF}, {"1FF", -1},
               {"", -1},     {"G1", -1},   {" 1", -1}, {"1234", -1}};
  for (const Case& c : cases) {
    const auto v = OptionEntryValue(c.text);
    // -1 can stand for a refusal because a byte is never negative.
    EXPECT_EQ(v ? int(*v) : -1, c.want) << c.text;
  }
  // With two characters already in the box a digit replaces them; with one it is appended.
  // Backspace must still edit the old text.
  EXPECT_TRUE(OptionKeyStartsNewValue("3", "1F"));
  EXPECT_FALSE(OptionKeyStartsNewValue("\b", "1F"));  // Backspace
  EXPECT_FALSE(OptionKeyStartsNewValue("3", "1"));
}

// The address is taken from the cell's label, and the new value is padded to two digits, "7"
// giving 07h. The text is built even when old and new values are equal.
TEST(OptionGrid, Question) {
  EXPECT_EQ(Cp932ToUtf8Lossy(OptionChangeQuestion("0012 = ", 5, "7")),
            "アドレス 0012h の 05h を 07h に変更します。\r\nよろしいですか？");
  // A full-width entry is asked for in its ASCII form.
  EXPECT_EQ(Cp932ToUtf8Lossy(OptionChangeQuestion("0012 = ", 5, Utf8ToCp932Lossy("５"))),
            "アドレス 0012h の 05h を 05h に変更します。\r\nよろしいですか？");
  EXPECT_EQ(Cp932ToUtf8Lossy(OptionChangeQuestion("0012 = ", 5, Utf8ToCp932Lossy("１Ｆ"))),
            "アドレス 0012h の 05h を 1Fh に変更します。\r\nよろしいですか？");
}

// The box's two-digit room counts the characters the user sees: a
// full-width digit or letter is one character, above '/' as its ASCII form.
TEST(OptionGrid, FullWidthKeysCountAsTheirAsciiForms) {
  // In CP932 a full-width character takes two bytes, so counting bytes would wrongly see a box
  // holding one such digit as full.
  const auto cp = [](const char* utf8) { return Utf8ToCp932Lossy(utf8); };
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"Ｆ", "１", false}, {"５", "０", false}, {"Ｆ", "1", false}, {"F", "１", false},
      {"１", "1F", true},  {"３", "１Ｆ", true}, {"3", "１Ｆ", true}, {"ａ", "ｆｆ", true},
      {"－", "１Ｆ", false},  // as "-", below '0'
      {"あ", "1F", true},   // any other character of two bytes
  };
  for (const auto& [key, box, starts] : cases)
    EXPECT_EQ(OptionKeyStartsNewValue(cp(key), cp(box)), starts) << key << " into " << box;
  EXPECT_EQ(OptionEntryValue(cp("１Ｆ")), std::optional<std::uint8_t>(0x1F));
  EXPECT_EQ(OptionEntryValue(cp("０５")), std::optional<std::uint8_t>(0x05));
}

class OptionEntryTest : public ::testing::Test {
 protected:
  // The byte 5 in slot 2, channel index 1, offset 0x12 is the cell at row 2, column 3 that the
  // tests enter into.
  OptionEntryTest() : setup(&app.SlotLayoutX25) {
    ResetShellState();
    setup.SlotLoaded[2] = kFlagSet;
    setup.Record(2).ChImage(1)[0x12] = 5;
  }
  ~OptionEntryTest() override { ResetShellState(); }
  SetupCtx Ctx() { return {app, setup, &dialogs}; }
  // Declared before setup, which is constructed with the address of a member of app.
  AppState app;
  SetupState setup;
  testing::FakeDialogs dialogs;
};

// A question comes only for a valid, different value while ServiceMode is 0; with -1 the value is
// stored unasked.
TEST_F(OptionEntryTest, AskStoreMark) {
  struct Case {
    const char* text;
    std::int16_t answer;  // 0: no question
    std::int16_t service;
    OptionEntryResult want;
    std::uint8_t stored;
  } cases[] = {
      {"7", kAnswerCancel, 0, OptionEntryResult::Cancelled, 5},
      {"7", kAnswerOk, 0, OptionEntryResult::Stored, 7},
      {"5", 0, 0, OptionEntryResult::Unchanged, 5},
      {"1f", 0, -1, OptionEntryResult::Stored, 0x1F},
      {"xyz", 0, 0, OptionEntryResult::Ignored, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // An earlier case may have stored its value and set the mark, so both are put back first.
    ResetShellState();
    setup.Record(2).ChImage(1)[0x12] = 5;
    app.ServiceMode = c.service;
    dialogs.Clear();
    if (c.answer) dialogs.ExpectMessage(c.answer);
    EXPECT_EQ(ApplyOptionEntry(Ctx(), {2, 1, 2, 3}, 64, c.text), c.want);
    EXPECT_EQ(dialogs.messages().size(), c.answer ? 1u : 0u);
    EXPECT_EQ(setup.Record(2).ChImage(1)[0x12], c.stored);
    // Entering the value already there stores nothing new but still marks the slot as changed.
    const bool marked = c.want == OptionEntryResult::Stored || c.want == OptionEntryResult::Unchanged;
    EXPECT_EQ(Shell().OptionParamChanged[2], marked ? kFlagSet : kFlagClear);
  }
}

// Row 65 lies past the 64 rows and channel 4 past indexes 0 to 3; a refused entry must not set the
// mark either.
TEST_F(OptionEntryTest, NotLoadedOrOutsideIsIgnored) {
  setup.SlotLoaded[2] = kFlagClear;
  EXPECT_EQ(ApplyOptionEntry(Ctx(), {2, 1, 2, 3}, 64, "7"), OptionEntryResult::Ignored);
  setup.SlotLoaded[2] = kFlagSet;
  EXPECT_EQ(ApplyOptionEntry(Ctx(), {2, 1, 65, 1}, 64, "7"), OptionEntryResult::Ignored);
  EXPECT_EQ(ApplyOptionEntry(Ctx(), {2, 4, 1, 1}, 64, "7"), OptionEntryResult::Ignored);
  EXPECT_EQ(Shell().OptionParamChanged[2], kFlagClear);
}

// After column 16 the cell moves to column 1 of the next row, but the last cell of the grid stays
// where it is. Tabs are enabled from the first onwards: one, two, one and four here.
TEST_F(OptionEntryTest, AdvanceAndTabs) {
  int row = 1, col = 16;
  AdvanceOptionCell(row, col, 64);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 1);
  row = 143, col = 16;
  AdvanceOptionCell(row, col, 143);
  EXPECT_EQ(row, 143);
  EXPECT_EQ(col, 16);
  EXPECT_EQ(OptionTabsEnabled(0, 1, 0), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(OptionTabsEnabled(1, 3, 0), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(OptionTabsEnabled(1, 1, 3), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(OptionTabsEnabled(1, 1, 5), (std::vector<bool>{true, true, true, true}));
}

// The grid has 143 * 16 = 2288 cells, up to 0x8EF, but the write-back ends at 0x8E7, so the last
// eight cells of the bottom row are not stored.
TEST_F(OptionEntryTest, WriteBackX25StopsAt8E7) {
  app.SlotLayoutX25[3] = 1;
  setup.SlotLoaded[3] = kFlagSet;
  auto texts = OptionGridTexts(setup, 3, 0, 143);
  ASSERT_EQ(texts.size(), 143u * 16);
  for (auto& t : texts) t = "AB";
  UpdateOptionPara(setup, 3, 3, {texts});
  const auto image = setup.Record(3).ChImage(0);
  EXPECT_EQ(image[0x8E7], 0xAB);
  EXPECT_EQ(image[0x8E8], 0);
}

TEST_F(OptionEntryTest, WriteBackStandardAllChannels) {
  std::vector<std::vector<std::string>> grids;
  // The texts are taken before the record is altered below, so writing them back shows that the
  // grid wins over the record.
  for (int ch = 0; ch < 4; ++ch) grids.push_back(OptionGridTexts(setup, 2, ch, 64));
  grids[3][0x3FF] = "1f";
  grids[0][0] = "bad";  // not a byte: left as it is
  setup.Record(2).ChImage(0)[0] = 9;
  setup.Record(2).ChImage(1)[0x12] = 0;  // the grid still holds 05
  UpdateOptionPara(setup, 2, 0, grids);
  EXPECT_EQ(setup.Record(2).ChImage(3)[0x3FF], 0x1F);
  EXPECT_EQ(setup.Record(2).ChImage(0)[0], 9);
  EXPECT_EQ(setup.Record(2).ChImage(1)[0x12], 5);
  setup.SlotLoaded[2] = kFlagClear;
  EXPECT_TRUE(OptionGridTexts(setup, 2, 0, 64).empty());
}

}  // namespace
}  // namespace kiptel
