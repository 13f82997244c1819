// The INS direct-connection dialog's model over X.25 records: layouts, the
// enabling of a pattern, the checks before any write and what closing stores.
#include "app/destins/insdialog.h"

#include "app/services/appstate.h"
#include "app/setupdata/x25rules.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace kiptel::destins {
namespace {

std::string Cp(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }

class InsDialogTest : public ::testing::Test {
 protected:
  InsDialogTest() : setup(&app.SlotLayoutX25) {
    app.CurSlot = 3;
    app.ModelKind = 1;
    Board(5, 10);
  }
  // A board of `code` on slot 3 with INS on and line pattern `pattern`.
  void Board(std::int32_t code, std::int16_t pattern) {
    app.ini.SlotTable[3].itejun = code;
    app.SlotProtocol[3] = code;
    app.SlotLayoutX25[3] = 1;
    setup.SlotLoaded[3] = kFlagSet;
    const SetupCtx c{app, setup, nullptr};
    for (int ch = 0; ch < 4; ++ch) setup.Record(3).ChImage(ch)[370] = 1;  // INS direct on
    InitLineSpeed(c, pattern);
  }
  // Each call builds a new context over the same `app` and `setup`, so a model made from one call
  // and a check made through another see the same record.
  SetupCtx Ctx() { return SetupCtx{app, setup, nullptr}; }
  std::span<std::uint8_t> Ch(int ch) { return setup.Record(3).ChImage(ch); }

  // Must stay declared before `setup`: members are built in declaration order, and the constructor
  // hands `setup` the address of `app.SlotLayoutX25`.
  AppState app;
  SetupState setup;
};

TEST_F(InsDialogTest, LayoutsAndTheEnablingOfAPattern) {
  struct Case {
    std::int32_t code;
    std::int16_t model;
    std::int16_t pattern;
    InsDialogModel::Layout layout;
    std::size_t items;
    std::array<bool, 4> channels;
    std::array<bool, 2> contracts;
  } cases[] = {
      {5, 1, 10, InsDialogModel::Layout::Four, 12, {true, false, true, false}, {true, false}},
      {5, 1, 12, InsDialogModel::Layout::Four, 12, {true, false, true, false}, {true, true}},
      {5, 3, 3, InsDialogModel::Layout::Two, 4, {true, true, true, true}, {false, false}},
      {4, 1, 3, InsDialogModel::Layout::One, 3, {true, true, true, true}, {true, false}},
  };
  for (const auto& c : cases) {
    app.ModelKind = c.model;
    Board(c.code, c.pattern);
    InsDialogModel m(Ctx(), 3);
    EXPECT_EQ(m.layout, c.layout);
    EXPECT_EQ(m.patterns.size(), c.items);
    // Patterns are numbered from 1 and list rows from 0, so pattern 10 selects row 9.
    EXPECT_EQ(m.patternIndex, c.pattern - 1);
    EXPECT_EQ(m.channelEnabled, c.channels) << c.pattern;
    EXPECT_EQ(m.contractEnabled, c.contracts) << c.pattern;
    EXPECT_EQ(m.tei[0], "00");
  }
}

TEST_F(InsDialogTest, ChecksComeBeforeAnyWrite) {
  // The limit for a TEI depends on pattern and contract together. With contract 2, "64" passes
  // under pattern 10 but fails under pattern 1, whose channel has no contract to allow it. Under
  // pattern 11, contract 1 refuses "64" with the fixed-contract text, while contract 4 allows up
  // to 64 and so refuses only "70".
  struct Case {
    const char* what;
    std::int16_t pattern;
    int ch;
    std::string tei;
    int contract;   // of CH1's box
    int adrCh;      // channel set to "ITU-T T.70" (-1 none)
    const char* message;  // UTF-8, nullptr: accepted
  } cases[] = {
      {"TEI 64 on CH1, 指定一般(B1)", 10, 0, "64", 2, -1, nullptr},
      {"TEI 64 on CH2", 6, 1, "64", 0, -1, "TEIコードは00～63です。"},
      {"TEI 64 on CH1, 指定固定(B2)", 11, 0, "64", 1, -1, "「指定固定」選択時のTEIコードは00～63です。"},
      {"TEI 70 on CH1, 任意一般", 11, 0, "70", 4, -1, "TEIコードは00～64です。"},
      {"TEI 64 on CH1 without contract", 1, 0, "64", 2, -1, "TEIコードは00～63です。"},
      {"T.70 on an INS-C channel", 9, 0, "00", 0, 2, nullptr},
      {"T.70 on an HSD channel", 1, 0, "00", 0, 0, "自己、相手アドレス変換の値が不正です。"},
      {"T.70 and a bad TEI: the address first", 2, 1, "99", 0, 0, "自己、相手アドレス変換の値が不正です。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board(5, c.pattern);
    // Copied after Board has written its pattern and before the model exists, so the comparison
    // below catches a byte changed by the constructor or by a refused Close.
    const auto before = std::vector<std::uint8_t>(setup.Record(3).Bytes().begin(), setup.Record(3).Bytes().end());
    InsDialogModel m(Ctx(), 3);
    m.tei[static_cast<std::size_t>(c.ch)] = c.tei;
    m.contract[0] = c.contract;
    if (c.adrCh >= 0) m.adr[static_cast<std::size_t>(c.adrCh)] = 1;
    std::optional<InsMessage> warning;
    const auto refusal = m.Close({}, warning);
    if (c.message == nullptr) {
      EXPECT_FALSE(refusal.has_value());
      if (c.adrCh >= 0) {
        // An accepted T.70 choice sets the top bit of byte 96 in the image of the channel it was
        // made for, here CH3.
        EXPECT_TRUE(Ch(c.adrCh)[96] & 0x80);
      }
      if (c.tei == "64") {
        EXPECT_EQ(Ch(0)[475], '6');
        EXPECT_EQ(Ch(0)[476], '4');
      }
    } else {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(refusal->text, Cp(c.message));
      EXPECT_TRUE(std::equal(before.begin(), before.end(), setup.Record(3).Bytes().begin()));
    }
  }
}

TEST_F(InsDialogTest, ClosingStoresAndRefreshesTheEditor) {
  Board(5, 10);
  Ch(1)[475] = 0;  // no TEI: shown "00", stored as "00"
  Ch(1)[476] = 0;
  // Built only after the two TEI bytes are cleared, because the dialog has to start from a record
  // without a TEI on CH2.
  InsDialogModel m(Ctx(), 3);
  m.PickPattern(8);  // (09): INS-C everywhere
  m.speed[3] = 1;
  // Typing and leaving the field are two steps: TeiChanged drops the "a" and returns "5", and
  // TeiLeft then pads it to "05", which Close stores as the two characters '0' and '5'.
  EXPECT_EQ(m.TeiChanged(2, "5a"), "5");
  m.TeiLeft(2);
  EXPECT_EQ(m.tei[2], "05");
  std::vector<std::string> calls;
  InsEditorHooks hooks;
  hooks.refreshComSheet1 = [&] { calls.push_back("refresh"); };
  hooks.selectedChannel = [] { return 1; };
  hooks.clearChannel = [&] { calls.push_back("clear"); };
  hooks.setDetailButton = [&](int i, bool on) { calls.push_back("button" + std::to_string(i) + (on ? "+" : "-")); };
  std::optional<InsMessage> warning;
  EXPECT_FALSE(m.Close(hooks, warning).has_value());
  // Row 8 of the pattern list reads back as speed code 9.
  EXPECT_EQ(GetChSpeedCode(Ctx()), 9);
  EXPECT_TRUE(Ch(3)[384] & 0x02);
  EXPECT_EQ(Ch(2)[475], '0');
  EXPECT_EQ(Ch(2)[476], '5');
  EXPECT_EQ(Ch(1)[475], '0');
  EXPECT_EQ(setup.SlotModified[3], kFlagSet);
  // Comparing the whole list fixes the order, refresh before the four buttons, and also proves
  // that clearChannel is not called here, since "clear" would appear in it.
  EXPECT_EQ(calls, (std::vector<std::string>{"refresh", "button0+", "button1+", "button2+", "button3+"}));
}

TEST_F(InsDialogTest, LinesOfNoPatternShowNoSelectionAndCloseKeepsThem) {
  // CH1/CH2 INS-C twice, CH3 HSD: no pattern of the four-channel list.
  Ch(0)[385] = '0';
  Ch(2)[385] = '8';
  // Guards the setup: if these line bytes matched a listed pattern, the checks below would no
  // longer test the case without a selection.
  ASSERT_EQ(GetChSpeedCode(Ctx()), -1);
  InsDialogModel m(Ctx(), 3);
  EXPECT_EQ(m.patternIndex, -1);
  std::optional<InsMessage> warning;
  // With patternIndex at -1 there is no row to store. Close still succeeds, and must leave the
  // line bytes as they were.
  EXPECT_FALSE(m.Close({}, warning).has_value());
  EXPECT_EQ(Ch(0)[385], '0');
  EXPECT_EQ(Ch(2)[385], '8');
}

TEST_F(InsDialogTest, ContractChoiceIsKeptForTheNextPatternEvenOnCancel) {
  // Pattern 12 is one that enables both contract boxes, so box 1 can be used below.
  Board(5, 12);
  InsDialogModel m(Ctx(), 3);
  m.PickContract(1, 4);
  // Choice 4 is kept as the letter 'E'. It is written by PickContract itself, without Close, while
  // the slot stays unmodified.
  EXPECT_EQ(setup.InsPContract[1], 'E');
  EXPECT_EQ(setup.SlotModified[3], 0);
}

}  // namespace
}  // namespace kiptel::destins
