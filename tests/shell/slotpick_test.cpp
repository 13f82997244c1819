// Slot picker rules per model and mode, and the device write's slot filter.
#include "app/shell/slotpick.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp932.h"

namespace kiptel {
namespace {

// Picker inputs as the program would have them for the model, with no slot marked, selected or
// given a special protocol. The usable slots follow from the model: 0 to 12 on the TQ-5180, 13 and
// 14 on the TQ-5160, 13 alone on the TQ-5130.
PickInputs Inputs(std::int16_t model) {
  PickInputs in;
  IniSettings ini;
  InitSlotEnableTable(model, ini);
  in.slotTable = ini.SlotTable;
  in.modelKind = NormalizeModel(model);
  in.slotRange = ModelSlotRange(model);
  return in;
}

// Boxes as 15 digits (0, 1, 2), enabled boxes as 15 of 'x' / '.'.
std::string Boxes(const SlotPickModel& m) {
  // Box states are 0 for clear, 1 for a tick the user can change and 2 for the fixed tick of the
  // confirming modes, so each fits one digit; position i in the string is slot i.
  std::string s;
  for (int i = 0; i < kAppSlots; ++i) s += static_cast<char>('0' + m.Box(i));
  return s;
}
std::string Enabled(const SlotPickModel& m) {
  std::string s;
  for (int i = 0; i < kAppSlots; ++i) s += m.BoxEnabled(i) ? 'x' : '.';
  return s;
}

// Each row loads the picker once and compares all 15 boxes. Mode 1 edits the marks, 2 chooses
// slots, 3 confirms the caller's selection, 4 confirms all of the model's slots, and 5 chooses
// without the slots of protocol code 82. With slots 4 and 5 marked and 4 of code 82, mode 5 ticks
// 5 only and disables box 4, while mode 2 would tick 4 as well.
TEST(SlotPickTest, LoadPerModelAndMode) {
  struct Case {
    const char* name;
    std::int16_t model;
    std::int16_t mode;
    std::vector<int> marked;   // iCom 1
    std::vector<int> custom;   // protocol code 82
    // Matters in mode 3, where slot 5 shows as 2 and the mark on slot 1 is ignored. Mode 4 shows
    // all slots of the model whatever is preset.
    std::vector<int> preset;   // caller's selection
    const char* boxes;
    const char* enabled;
    bool selectButtons;
    bool protLan;
  } cases[] = {
      {"5180 choose", kModelTq5180, 2, {3}, {}, {}, "000100000000000", "xxxxxxxxxxxxx..", true, false},
      {"5180 settings", kModelTq5180, 1, {3, 12}, {}, {}, "000100000000100", "xxxxxxxxxxxxx..", true, true},
      {"5160 choose", kModelTq5160, 2, {}, {}, {}, "000000000000000", ".............xx", true, false},
      {"5130 ticks 13 whatever its mark", kModelTq5130, 2, {}, {}, {}, "000000000000010", ".............x.", true, false},
      {"5130 no custom", kModelTq5130, 5, {}, {}, {}, "000000000000010", ".............x.", true, false},
      {"custom slot disabled and clear", kModelTq5180, 5, {4, 5}, {4}, {}, "000001000000000", "xxxx.xxxxxxxx..", true, false},
      {"custom slot allowed in mode 2", kModelTq5180, 2, {4}, {4}, {}, "000010000000000", "xxxxxxxxxxxxx..", true, false},
      {"confirm the preset", kModelTq5180, 3, {1}, {}, {5}, "000002000000000", "...............", false, false},
      {"confirm all of 5180", kModelTq5180, 4, {1}, {}, {5}, "222222222222200", "...............", false, false},
      {"confirm all of 5160", kModelTq5160, 4, {}, {}, {}, "000000000000022", "...............", false, false},
      {"unknown mode as 2", kModelTq5180, 0, {3}, {}, {}, "000100000000000", "xxxxxxxxxxxxx..", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PickInputs in = Inputs(c.model);
    for (int s : c.marked) in.slotTable[s].iCom = 1;
    for (int s : c.custom) in.slotTable[s].itejun = 82;
    for (int s : c.preset) in.selected[s] = -1;
    SlotPickModel m;
    m.Load(c.mode, in);
    EXPECT_EQ(Boxes(m), c.boxes);
    EXPECT_EQ(Enabled(m), c.enabled);
    EXPECT_EQ(m.SelectButtonsEnabled(), c.selectButtons);
    EXPECT_EQ(m.ProtLanEnabled(), c.protLan);
  }
}

// Slot 4 is both marked and of code 82, so it would be ticked by each way of setting boxes if the
// mode 5 rule were missing in one of them.
TEST(SlotPickTest, ButtonsLeaveCustomSlotsInMode5) {
  PickInputs in = Inputs(kModelTq5180);
  in.slotTable[4].itejun = 82;
  in.slotTable[4].iCom = 1;
  SlotPickModel m;
  m.Load(5, in);
  m.CheckAll();
  // Slot 4 is skipped, and 13 and 14 are not slots of this model.
  EXPECT_EQ(Boxes(m), "111101111111100");
  m.CheckReset();
  EXPECT_EQ(Boxes(m), "000000000000000");
  // The default ticks come from the marks, and the only marked slot is the one shut out, so
  // nothing is ticked.
  m.CheckDefault();
  EXPECT_EQ(Boxes(m), "000000000000000");
  m.Toggle(4);  // disabled
  EXPECT_EQ(m.Box(4), 0);
  PickFlags selected{};
  // The boxes are clear at this point, and OK with nothing ticked in a choosing mode gives NoSlot
  // instead of a selection.
  m.CheckAll();
  EXPECT_EQ(m.Ok(selected, in.slotTable), SlotPickModel::OkOutcome::Done);
  EXPECT_EQ(selected[4], 0);
  EXPECT_EQ(selected[5], -1);
  EXPECT_EQ(m.Mode(), 2);  // mode 5 is handled as 2 from OK on
}

// OK turns ticks into -1 flags, but only for slots whose bEnable is set in the table. Ticking 2
// and 3 with 2 disabled gives Done with {3}. An empty choice is refused in mode 2 and allowed in
// mode 1, except that the TQ-5130 asks first when slot 13 is not ticked.
TEST(SlotPickTest, Ok) {
  struct Case {
    const char* name;
    std::int16_t model;
    std::int16_t mode;
    std::vector<int> preset;
    std::vector<int> toggled;
    std::vector<int> disabledInTable;  // bEnable 0 although in range
    SlotPickModel::OkOutcome outcome;
    std::vector<int> selected;
  } cases[] = {
      {"nothing ticked", kModelTq5180, 2, {}, {}, {}, SlotPickModel::OkOutcome::NoSlot, {}},
      {"ticked but not enabled", kModelTq5180, 2, {}, {2, 3}, {2}, SlotPickModel::OkOutcome::Done, {3}},
      {"confirm the preset", kModelTq5180, 3, {5}, {}, {}, SlotPickModel::OkOutcome::Done, {5}},
      {"confirm all without a disabled slot", kModelTq5180, 4, {}, {}, {7},
       SlotPickModel::OkOutcome::Done, {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}},
      {"settings may choose nothing", kModelTq5180, 1, {}, {}, {}, SlotPickModel::OkOutcome::Done, {}},
      {"5130 settings without slot 13", kModelTq5130, 1, {}, {13}, {}, SlotPickModel::OkOutcome::AskNoSlot13, {}},
      {"5130 settings with slot 13", kModelTq5130, 1, {}, {}, {}, SlotPickModel::OkOutcome::Done, {13}},
      {"5130 confirm asks nothing", kModelTq5130, 4, {}, {}, {}, SlotPickModel::OkOutcome::Done, {13}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PickInputs in = Inputs(c.model);
    for (int s : c.preset) in.selected[s] = -1;
    for (int s : c.disabledInTable) in.slotTable[s].bEnable = 0;
    SlotPickModel m;
    m.Load(c.mode, in);
    // A toggle flips the state Load left: on the TQ-5130 slot 13 starts ticked, so toggling it
    // clears the box and leads to AskNoSlot13.
    for (int s : c.toggled) m.Toggle(s);
    PickFlags selected;
    selected.fill(-1);  // OK starts from a clear selection
    // A copy, because OK in settings mode writes the marks back into the table it is given.
    auto table = in.slotTable;
    EXPECT_EQ(m.Ok(selected, table), c.outcome);
    PickFlags want{};
    for (int s : c.selected) want[s] = -1;
    // Checked for the refusing outcomes too: the selection is cleared even when OK does not end in
    // Done.
    EXPECT_EQ(selected, want);
  }
}

// In mode 1 the ticks are saved as iCom marks. Slot 5 starts marked; toggling 3 on and 5 off
// stores 1 for slot 3 and 0 for slot 5.
TEST(SlotPickTest, SettingsModeStoresTheMarks) {
  PickInputs in = Inputs(kModelTq5180);
  in.slotTable[5].iCom = 1;
  SlotPickModel m;
  m.Load(1, in);
  m.Toggle(3);
  m.Toggle(5);
  PickFlags selected{};
  // OK gets the table inside the inputs themselves, so the second Load below starts from the marks
  // just stored.
  ASSERT_EQ(m.Ok(selected, in.slotTable), SlotPickModel::OkOutcome::Done);
  EXPECT_EQ(in.slotTable[3].iCom, 1);
  EXPECT_EQ(in.slotTable[5].iCom, 0);
  // The next showing ticks slot 3 by default; choosing mode leaves the marks.
  SlotPickModel next;
  next.Load(2, in);
  EXPECT_EQ(Boxes(next), "000100000000000");
  next.Toggle(4);
  ASSERT_EQ(next.Ok(selected, in.slotTable), SlotPickModel::OkOutcome::Done);
  // Slot 4 was ticked in mode 2, which selects it for this one operation and stores no mark.
  EXPECT_EQ(in.slotTable[4].iCom, 0);
}

// The marks are written before the question is returned, so the cleared mark on slot 13 is already
// in the table. A caller whose user answers no must not expect the table to be unchanged.
TEST(SlotPickTest, SettingsOn5130KeepsWhatOkWroteBeforeTheQuestion) {
  PickInputs in = Inputs(kModelTq5130);
  in.slotTable[13].iCom = 1;
  SlotPickModel m;
  m.Load(1, in);
  m.CheckReset();
  PickFlags selected{};
  EXPECT_EQ(m.Ok(selected, in.slotTable), SlotPickModel::OkOutcome::AskNoSlot13);
  EXPECT_EQ(in.slotTable[13].iCom, 0);
}

// A selected slot stays only if its data is loaded and, for protocol code 82, its text is not
// empty. With 1 and 2 selected and only 1 loaded, the call returns true, keeps 1 and marks 2 as
// failed.
TEST(SlotPickTest, FilterUnpreparedSlots) {
  struct Case {
    const char* name;
    std::vector<int> selected;
    std::vector<int> loaded;
    std::vector<int> custom;
    std::vector<int> emptyText;
    // The expected return value: true when at least one selected slot was dropped, which tells the
    // caller that there is something to report.
    bool any;
    std::vector<int> left;
    std::vector<int> failed;
  } cases[] = {
      {"all prepared", {1, 3}, {1, 3}, {}, {}, false, {1, 3}, {}},
      {"one without data", {1, 2}, {1}, {}, {}, true, {1}, {2}},
      {"custom without text", {1, 3}, {1, 3}, {3}, {3}, true, {1}, {3}},
      {"custom with text", {3}, {3}, {3}, {}, false, {3}, {}},
      {"empty text of another protocol", {3}, {3}, {}, {3}, false, {3}, {}},
      {"nothing left", {2}, {}, {}, {}, true, {}, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PickFlags selected{}, loaded{}, failed{};
    // No row expects slot 9 among the failed ones, so the filter has to clear old marks rather
    // than add to them.
    failed[9] = -1;  // a mark of an earlier operation
    std::array<SlotTableEntry, kAppSlots> table{};
    std::array<bool, kAppSlots> empty{};
    for (int s : c.selected) selected[s] = -1;
    for (int s : c.loaded) loaded[s] = -1;
    for (int s : c.custom) table[s].itejun = 82;
    // An empty text counts only together with code 82; the row with an empty text on another
    // protocol keeps its slot.
    for (int s : c.emptyText) empty[s] = true;
    EXPECT_EQ(FilterUnpreparedSlots(selected, loaded, failed, table, empty), c.any);
    PickFlags wantLeft{}, wantFailed{};
    for (int s : c.left) wantLeft[s] = -1;
    for (int s : c.failed) wantFailed[s] = -1;
    EXPECT_EQ(selected, wantLeft);
    EXPECT_EQ(failed, wantFailed);
  }
}

// The constants are stored in CP932 and compared after conversion to UTF-8, so a damaged byte in
// either message would show here.
TEST(SlotPickTest, Texts) {
  EXPECT_EQ(Cp932ToUtf8(kMsgNoSlotChosenAsk), "ｽﾛｯﾄが選択されていませんがよろしいですか？");
  EXPECT_EQ(Cp932ToUtf8(kMsgSetupNotPrepared), "ｾｯﾄｱｯﾌﾟ情報が用意されていません。");
}

}  // namespace
}  // namespace kiptel
