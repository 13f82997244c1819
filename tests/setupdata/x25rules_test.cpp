/*
 * Checks the line rules of X.25 slots with INS on and off. Line codes in channel images 0 and 2
 * give a class for each channel, the four classes give a pattern number, and the pattern decides
 * which speeds a channel may use. The tests put codes and speeds straight into the images of slot
 * 3, call the rules through the shared context and read the images back. Most state therefore
 * lives in the record bytes, and the current slot and INS flag must be set before a rule is
 * called.
 */
#include "app/setupdata/linemode.h"
#include "app/setupdata/x25rules.h"
#include "tests/setupdata/setup_env.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

using setup_test::SetupEnv;
using setup_test::Sj;

using Codes = std::vector<std::uint8_t>;
// Speed codes in the order of the speeds, not of the numbers. This list serves when no INS pattern
// applies, and it lacks 35 (56K).
const Codes kPlain = {5, 6, 7, 9, 11, 12, 13, 14, 15};
// 35 stands between 12 (48K) and 13 (64K), where its speed belongs. The last entry is the highest
// speed of a list, here 15 (128K).
const Codes kFull = {6, 7, 9, 11, 12, 35, 13, 15};
const Codes kReduced = {6, 7, 9, 11, 12, 35, 13};
const Codes k48K = {6, 7, 9, 11, 12};
const Codes k192K = {6, 7, 9, 11};
const Codes kInsP = {13};
const Codes kNone = {};

// An X.25 slot as CurSlot with INS on and the given line codes in channels 0
// and 2.
struct InsSlot : SetupEnv {
  InsSlot(int code, std::int16_t model, char code0, char code2, bool insOn = true) {
    app.ModelKind = model;
    SetProtocol(3, code);
    // SetX25ChFlag takes no slot number, so the current slot must be chosen before it is called.
    app.CurSlot = 3;
    SetX25ChFlag(ctx, insOn ? -1 : 0);
    Img(0)[kX25OffLineCode] = static_cast<std::uint8_t>(code0);
    Img(2)[kX25OffLineCode] = static_cast<std::uint8_t>(code2);
  }
  std::span<std::uint8_t> Img(int ch) { return setup.x25Records[3].ChImage(ch); }
  // Channels 1 and 3 get no line code from the constructor; their classes follow from the codes in
  // channels 0 and 2.
  std::array<std::int16_t, 4> Classes() {
    return {GetChSpeed(ctx, 3, 0), GetChSpeed(ctx, 3, 1), GetChSpeed(ctx, 3, 2), GetChSpeed(ctx, 3, 3)};
  }
};

TEST(LineSpeed, SpeedTexts) {
  // The letter k may be in either case, but the text must be the listed one: 14400 is not taken
  // for 14.4k and gives 255. In the other direction an unknown code gives an empty text.
  EXPECT_EQ(SpeedTextToCode("14.4k"), 10);
  EXPECT_EQ(SpeedTextToCode("14400"), 255);
  EXPECT_EQ(SpeedTextToCode("56K"), 35);
  EXPECT_EQ(SpeedTextToCode("1536k"), 22);
  EXPECT_EQ(SpeedCodeToText(23), "");
  EXPECT_EQ(SpeedCodeToText(32), "38.4K");
  EXPECT_EQ(SpeedCodeToText(0), "50");
  EXPECT_EQ(SpeedCodeToText(-1), "");
}

TEST(LineSpeed, MessagesAndContractTexts) {
  EXPECT_EQ(kLineAttrFixText, Sj("回線属性のパラメータに不整合がありますので、補正します。"));
  EXPECT_EQ(kSpeedForcedText,
            Sj("適用範囲外の速度が選択されています。\r\n通信速度の値は強制的に変更します。\r\n確認して再設定して下さい。"));
  EXPECT_EQ(kPvcOnInsCText, Sj("PVCが設定されたINS-Cﾁｬﾈﾙがあります。PLP詳細画面でPLPﾓｰﾄﾞを変更して下さい。"));
  EXPECT_EQ(kLcnSettingBadText, Sj("LCNの設定が不正です。正しく設定して下さい。"));
  EXPECT_EQ(kInsPContractKinds[4].code, 'E');
  EXPECT_EQ(kInsPContractKinds[4].text, Sj("任意一般"));
  EXPECT_EQ(kInsPContractKinds[1].text, Sj("指定固定(B2)"));
}

// Every pattern of every board: applying it gives back its classes and
// number, the line codes of its row, and the speed list per channel.
struct PatternCase {
  int code;
  std::int16_t model;
  std::int16_t pattern;
  // 0 is an unused channel, 3 is INS-C and 6 is INS-P.
  std::array<std::int16_t, 4> classes;
  char code0, code2;
  std::array<Codes, 4> lists;
};

// In pattern 4, for example, code 8 in channel 0 gives class 1 there and leaves channel 1 unused,
// while code 0 in channel 2 makes both 2 and 3 INS-C. Their lists then end at 11, and channel 0
// gets the reduced list.
TEST(LineSpeed, PatternTable) {
  const Codes& N = kNone;
  const std::vector<PatternCase> cases = {
      {5, 1, 1, {1, 0, 0, 0}, 'A', 'B', {kFull, N, N, N}},
      {5, 1, 2, {1, 0, 1, 0}, '8', '8', {kReduced, N, kReduced, N}},
      {5, 1, 3, {1, 0, 3, 0}, '8', '5', {kReduced, N, kReduced, N}},
      {5, 1, 4, {1, 0, 3, 3}, '8', '0', {kReduced, N, k192K, k192K}},
      {5, 1, 5, {1, 0, 6, 0}, '8', '6', {kReduced, N, kInsP, N}},
      {5, 1, 6, {3, 3, 0, 0}, '0', 'B', {kReduced, kReduced, N, N}},
      {5, 1, 7, {3, 0, 3, 0}, '5', '5', {kReduced, N, kReduced, N}},
      {5, 1, 8, {3, 3, 3, 0}, '0', '5', {k48K, k48K, k48K, N}},
      {5, 1, 9, {3, 3, 3, 3}, '0', '0', {k192K, k192K, k192K, k192K}},
      {5, 1, 10, {6, 0, 3, 0}, '6', '5', {kInsP, N, kReduced, N}},
      {5, 1, 11, {6, 0, 0, 0}, '6', 'B', {kInsP, N, N, N}},
      {5, 1, 12, {6, 0, 6, 0}, '6', '6', {kInsP, N, kInsP, N}},
      {5, 3, 1, {1, 0, 0, 0}, 'A', 'B', {kFull, N, N, N}},
      {5, 3, 2, {3, 0, 0, 0}, '5', 'B', {kReduced, N, N, N}},
      {5, 3, 3, {3, 3, 0, 0}, '0', 'B', {kReduced, kReduced, N, N}},
      {5, 3, 4, {6, 0, 0, 0}, '6', 'B', {kInsP, N, N, N}},
      {4, 1, 1, {1, 0, 0, 0}, 'A', 0, {kFull, N, N, N}},
      {4, 1, 2, {3, 0, 0, 0}, '5', 0, {kReduced, N, N, N}},
      {4, 1, 3, {6, 0, 0, 0}, '6', 0, {kInsP, N, N, N}},
  };
  for (const auto& c : cases) {
    // Starts with no line codes, so what is read back comes from InitLineSpeed.
    InsSlot e(c.code, c.model, 0, 0);
    InitLineSpeed(e.ctx, c.pattern);
    const std::string what = std::to_string(c.code) + "/" + std::to_string(c.model) + "/" + std::to_string(c.pattern);
    EXPECT_EQ(e.Img(0)[kX25OffLineCode], static_cast<std::uint8_t>(c.code0)) << what;
    EXPECT_EQ(e.Img(2)[kX25OffLineCode], static_cast<std::uint8_t>(c.code2)) << what;
    EXPECT_EQ(e.Classes(), c.classes) << what;
    EXPECT_EQ(GetChSpeedCode(e.ctx), c.pattern) << what;
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(GetSpeedList(e.ctx, ch), c.lists[ch]) << what << " ch " << ch;
    // Flag bits are checked just for the channels the board has. Bit 0 marks a channel as unused
    // and bit 1 marks it as INS-C.
    for (int ch : InsChannels(InsBoardOf(e.ctx, 3))) {
      EXPECT_EQ(e.Img(ch)[kX25OffUnused] & 1, c.classes[ch] == 0 ? 1 : 0) << what;
      EXPECT_EQ(e.Img(ch)[kX25OffInsC] & 2, c.classes[ch] == 3 ? 2 : 0) << what;
    }
  }
}

TEST(LineSpeed, ClassesFromLineCodes) {
  {
    InsSlot e(5, 1, '0', '0');
    EXPECT_EQ(e.Classes(), (std::array<std::int16_t, 4>{3, 3, 3, 3}));
    EXPECT_EQ(GetChSpeedCode(e.ctx), 9);
  }
  {
    // Model 3 has two channels, so the code in channel 2 is ignored and the result is pattern 3
    // instead of 9.
    InsSlot e(5, 3, '0', '0');
    EXPECT_EQ(e.Classes(), (std::array<std::int16_t, 4>{3, 3, 0, 0}));
    EXPECT_EQ(GetChSpeedCode(e.ctx), 3);
  }
  {
    // An unknown code gives class 9 to both channels it governs. No pattern matches, the number is
    // -1, and each channel falls back to the plain list.
    InsSlot e(5, 1, '5', 'X');
    EXPECT_EQ(e.Classes(), (std::array<std::int16_t, 4>{3, 0, 9, 9}));
    EXPECT_EQ(GetChSpeedCode(e.ctx), -1);
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(GetSpeedList(e.ctx, ch), kPlain);
  }
  {
    InsSlot e(5, 1, '0', '0', false);  // INS off: no pattern
    EXPECT_EQ(GetChSpeedCode(e.ctx), -1);
  }
}

TEST(LineSpeed, ContractCodeOfInsP) {
  InsSlot e(5, 1, 0, 0);
  // A contract code is used in place of the default 6. The entries belong to channels 0 and 2, and
  // the zero in the second keeps the default.
  e.setup.InsPContract = {'D', 0};
  InitLineSpeed(e.ctx, 12);
  EXPECT_EQ(e.Img(0)[kX25OffLineCode], 'D');
  EXPECT_EQ(e.Img(2)[kX25OffLineCode], '6');
}

TEST(LineSpeed, UnknownPatternClearsClassesWritesNoCode) {
  InsSlot e(5, 1, '0', '0');
  e.Img(1)[kX25OffInsC] = 0xFF;
  // 13 is one past the last pattern of this board. The classes become 0, which marks the channels
  // unused, while the line codes stay as they were.
  InitLineSpeed(e.ctx, 13);
  EXPECT_EQ(e.Img(0)[kX25OffLineCode], '0');
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(e.Img(ch)[kX25OffUnused] & 1, 1);
  // Clearing bit 1 turns 0xFF into 0xFD; the other bits must survive.
  EXPECT_EQ(e.Img(1)[kX25OffInsC], 0xFD);
}

// On a class 1 channel the line code follows the speed, A for 128K and 8 for 64K. An INS-C channel
// keeps its code, since its class must not change with the speed.
TEST(LineSpeed, FieldTextFollowsSpeed) {
  InsSlot e(5, 1, '8', '0');
  e.Img(0)[kX25OffSpeed] = 15;
  GetChFieldText(e.ctx, 0);
  EXPECT_EQ(e.Img(0)[kX25OffLineCode], 'A');
  e.Img(0)[kX25OffSpeed] = 13;
  GetChFieldText(e.ctx, 0);
  EXPECT_EQ(e.Img(0)[kX25OffLineCode], '8');
  GetChFieldText(e.ctx, 2);  // INS-C code untouched
  EXPECT_EQ(e.Img(2)[kX25OffLineCode], '0');
}

TEST(LineSpeed, MaxSpeedAndSpeedIndex) {
  InsSlot e(5, 1, 0, 0);
  // Applies the pattern and then sets each channel to the last, highest speed of its list.
  SetLineAttrIns(e.ctx, 1);
  EXPECT_EQ(e.Img(0)[kX25OffSpeed], 15);  // 128K, full list
  EXPECT_EQ(e.Img(0)[kX25OffLineCode], 'A');
  SetLineAttrIns(e.ctx, 4);
  EXPECT_EQ(e.Img(0)[kX25OffSpeed], 13);  // 64K, reduced list
  EXPECT_EQ(e.Img(0)[kX25OffLineCode], '8');
  EXPECT_EQ(e.Img(2)[kX25OffSpeed], 11);
  Flag16 changed = 0;
  GetChSpeedIndex(e.ctx, 2, changed);
  EXPECT_EQ(changed, 0);
  // 12 is not in the list that ends at 11, so the speed is replaced by the last entry and the
  // change is reported through the flag.
  e.Img(2)[kX25OffSpeed] = 12;
  GetChSpeedIndex(e.ctx, 2, changed);
  EXPECT_EQ(changed, -1);
  EXPECT_EQ(e.Img(2)[kX25OffSpeed], 11);
  e.Img(1)[kX25OffSpeed] = 12;
  GetChSpeedIndex(e.ctx, 1, changed);  // empty list: 0
  EXPECT_EQ(e.Img(1)[kX25OffSpeed], 0);
  // 56K is in the reduced list of channel 0 and 128K is not. With channel -1 there is no list to
  // check against, and the text is accepted.
  EXPECT_EQ(CheckSpeedText(e.ctx, 0, "56k"), -1);
  EXPECT_EQ(CheckSpeedText(e.ctx, 0, "128K"), 0);
  EXPECT_EQ(CheckSpeedText(e.ctx, -1, "128K"), -1);
}

TEST(LineSpeed, SelectableAndClockMode) {
  InsSlot e(5, 1, 'A', 'B');  // pattern 1
  EXPECT_EQ(IsSpeedSelectable(e.ctx, 1), 0);
  EXPECT_EQ(IsSpeedSelectable(e.ctx, 0), -1);
  EXPECT_EQ(IsSpeedSelectable(e.ctx, -1), -1);
  EXPECT_EQ(GetChClockMode(e.ctx, 3, 0), 16);
  EXPECT_EQ(GetChClockMode(e.ctx, 3, 1), 0);
  EXPECT_EQ(GetChClockMode(e.ctx, 3, -1), 0);
  // With INS off the pattern no longer rules out channel 1, so it can be selected and has a clock
  // mode again.
  SetX25ChFlag(e.ctx, 0);
  EXPECT_EQ(IsSpeedSelectable(e.ctx, 1), -1);
  EXPECT_EQ(GetChClockMode(e.ctx, 3, 1), 16);

  // On the single-channel board the clock mode depends on the line code.
  InsSlot s(4, 1, '8', 0);
  EXPECT_EQ(GetChClockMode(s.ctx, 3, 0), 248);
  s.Img(0)[kX25OffLineCode] = '5';
  EXPECT_EQ(GetChClockMode(s.ctx, 3, 0), 1);
  SetupEnv other;
  EXPECT_EQ(GetChClockMode(other.ctx, 1, 0), 0);
}

TEST(LineSpeed, PvcOnInsC) {
  InsSlot e(5, 1, '8', '5');  // pattern 3: channel 2 INS-C
  EXPECT_EQ(IsChSpeedValid(e.ctx, 3), 0);
  e.Img(2)[kX25OffPlpMode] = 0x95;
  // Despite its name the function returns -1 when it finds a conflict, here a PVC mode on the
  // INS-C channel, and 0 when there is none or INS is off.
  EXPECT_EQ(IsChSpeedValid(e.ctx, 3), -1);
  SetX25ChFlag(e.ctx, 0);
  EXPECT_EQ(IsChSpeedValid(e.ctx, 3), 0);
}

// X in channel 0 matches no pattern. One message is shown, and pattern 9 is applied with 11, the
// highest speed of its lists, in each channel.
TEST(LineSpeed, CheckLineAttrAppliesDefaultPatternOnce) {
  InsSlot e(5, 1, 'X', 'B');
  e.setup.SlotLoaded[3] = kFlagSet;
  CheckLineAttr(e.ctx);
  ASSERT_EQ(e.dialogs.messages.size(), 1u);
  EXPECT_EQ(e.dialogs.messages[0].text, kLineAttrFixText);
  EXPECT_EQ(e.dialogs.messages[0].icon, MsgIcon::Critical);
  EXPECT_EQ(e.dialogs.messages[0].title, e.app.AppTitle);
  EXPECT_EQ(GetChSpeedCode(e.ctx), 9);
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(e.Img(ch)[kX25OffSpeed], 11);
}

TEST(LineSpeed, CheckLineAttrCorrectsSpeedWithInsOff) {
  struct Case {
    std::uint8_t speed;
    std::uint8_t expect;
    std::size_t messages;
  };
  // 35 and 8 are not in the plain list and become its last entry, 15, with a message. 9 is in the
  // list and stays, without one.
  for (Case c : {Case{35, 15, 1}, Case{8, 15, 1}, Case{9, 9, 0}}) {
    InsSlot e(4, 1, '8', 0, false);
    e.setup.SlotLoaded[3] = kFlagSet;
    e.Img(0)[kX25OffSpeed] = c.speed;
    CheckLineAttr(e.ctx);
    EXPECT_EQ(e.Img(0)[kX25OffSpeed], c.expect) << int(c.speed);
    EXPECT_EQ(e.dialogs.messages.size(), c.messages) << int(c.speed);
  }
  // A slot that is not loaded is left alone even though its line code is unknown.
  InsSlot notLoaded(4, 1, 'X', 0);
  CheckLineAttr(notLoaded.ctx);
  EXPECT_TRUE(notLoaded.dialogs.messages.empty());
}

// The speed combo box as the line rules fill it.
struct RecordingCombo : SpeedCombo {
  std::vector<std::pair<std::string, std::uint8_t>> items;
  // Counts the refills; items alone could not tell a second fill from the first.
  int clears = 0;
  void Clear() override {
    items.clear();
    ++clears;
  }
  void AddItem(const std::string& text, std::uint8_t code) override { items.emplace_back(text, code); }
};

TEST(LineSpeed, CheckLineSpeedOffTurns56KInto48KWithOneMessage) {
  InsSlot e(5, 1, '0', '0');
  for (int ch = 0; ch < 4; ++ch) {
    e.Img(ch)[kX25OffSpeed] = 35;
    // Bits 0 and 1 are both set, so the 0x01 expected below shows that switching INS off clears
    // the INS-C bit and nothing else.
    e.Img(ch)[kX25OffInsC] = 0x03;
  }
  RecordingCombo combo;
  combo.items.emplace_back("stale", 0);
  // The plain list lacks 56K, so each of the four channels drops to 48K, code 12, but the user is
  // told once.
  CheckLineSpeed(e.ctx, 0, -1, combo);
  EXPECT_EQ(IsX25FullMode(e.ctx, 3), 0);
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(e.Img(ch)[kX25OffSpeed], 12);
    EXPECT_EQ(e.Img(ch)[kX25OffInsC], 0x01);
  }
  ASSERT_EQ(e.dialogs.messages.size(), 1u);
  EXPECT_EQ(e.dialogs.messages[0].text, kSpeedForcedText);
  EXPECT_EQ(e.dialogs.messages[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(combo.items, SpeedComboItems(e.ctx));  // refilled with the plain list
  EXPECT_EQ(combo.items.size(), kPlain.size());

  // Switching on again finds pattern 9 from the unchanged line codes. The list now starts at 6,
  // where the plain one starts at 5.
  CheckLineSpeed(e.ctx, -1, -1, combo);
  EXPECT_EQ(GetChSpeedCode(e.ctx), 9);
  EXPECT_EQ(combo.items.front(), (std::pair<std::string, std::uint8_t>{"2400", 6}));
  CheckLineSpeed(e.ctx, 0, 0, combo);  // window disabled: only the flag, and the list
  EXPECT_EQ(e.dialogs.messages.size(), 1u);
  EXPECT_EQ(combo.items.size(), kPlain.size());
  // One clear for each of the three calls, so the box is rebuilt every time, even with the window
  // disabled.
  EXPECT_EQ(combo.clears, 3);
}

}  // namespace
}  // namespace kiptel
