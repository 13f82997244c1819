// The setup files and the program's slot state.
#include "app/setupdata/cfgfile/state.h"
#include "app/setupdata/linemode.h"
#include "platform/cp932.h"
#include "tests/setupdata/files_support.h"

#include <gtest/gtest.h>

namespace kiptel::cfgfile {
namespace {

// Takes the slot state through saving and reading as text in memory and checks the marks, sources
// and records that result. A save goes from ContentFromState, in one test cut down by
// KeepChosenSlots, to MarkSaved, which needs the same content so that the marks follow what was
// written. A read runs ClearForRead, ReadSetupFileData and ApplyRead in that order, and
// CheckX25AfterRead then looks for incomplete X.25 slots. Further tests cover the message texts
// and the hand-over to parameter files. The fixture enables all slot table entries and lays out
// one slot as X.25 with code 5.
struct Fixture {
  SlotLayoutArray layout{};
  AppState app;
  SetupState st{&layout};
  Fixture(int model, int x25Slot) {
    app.ModelKind = static_cast<std::int16_t>(model);
    app.SlotRange = ModelSlotRange(model);
    layout[static_cast<std::size_t>(x25Slot)] = 1;
    app.SlotLayoutX25 = layout;
    app.SlotProtocol[static_cast<std::size_t>(x25Slot)] = 5;
    for (auto& e : app.ini.SlotTable) e.bEnable = -1;
    app.ini.SlotTable[static_cast<std::size_t>(x25Slot)].itejun = 5;
  }
};

TEST(SetupFileState, SaveThenReadMarksTheSlots) {
  Fixture f(2, 14);
  f.st.SlotLoaded[13] = kFlagSet;
  f.st.SlotLoaded[14] = kFlagSet;
  f.st.SlotLoaded[3] = kFlagSet;  // outside the model's range
  f.st.SlotSelected.fill(kFlagSet);
  f.st.SlotModified.fill(kFlagSet);
  f.st.Record(13).SetProtocolCode(7);
  f.st.Record(14).SetProtocolCode(5);
  f.st.Record(0).ChImage(0)[9] = 0x42;
  SetupFileContent content = ContentFromState(f.st, f.app, UserInfo{});
  EXPECT_TRUE(content.slotData[0].write);  // model 2: slot 0 always
  EXPECT_FALSE(content.slotData[3].write);
  EXPECT_TRUE(content.slotData[14].write && content.slotData[14].record.x25);
  const std::string text = BuildSetupFileText(content, true);
  MarkSaved(f.st, content, "a.cfg5");
  EXPECT_EQ(f.st.SlotSelected[0], kFlagSet);
  // Selection follows the write flags: slot 3 was selected before, but was not written.
  EXPECT_EQ(f.st.SlotSelected[3], kFlagClear);
  // Slot 3 is loaded but not written: the marks of its edits and its source
  // stay; every slot written loses its mark and names the file.
  EXPECT_EQ(f.st.SlotSource[3], "");
  EXPECT_EQ(f.st.SlotModified[3], kFlagSet);
  EXPECT_EQ(f.st.SlotSource[14], "a.cfg5");
  EXPECT_EQ(f.st.SlotSource[0], "a.cfg5");  // written though not loaded
  for (int n : {0, 13, 14}) EXPECT_EQ(f.st.SlotModified[static_cast<std::size_t>(n)], kFlagClear) << n;
  EXPECT_EQ(f.st.SlotModified[5], kFlagSet);  // neither loaded nor written

  // Read it back with slot 13 configured differently.
  f.app.ini.SlotTable[13].itejun = 1;
  // With the code wiped, the 7 checked below must come from the text; it then clashes with the 1
  // configured for slot 13.
  f.st.Record(13).SetProtocolCode(0);
  f.st.SlotCopyMark[2] = kFlagSet;
  ClearForRead(f.st);
  SetupFileReadResult res = ReadSetupFileData(text, ReadContextFromState(f.st, f.app));
  std::array<bool, kSlotCount> enabled{};
  std::array<int, kSlotCount> codes{};
  for (int n = 0; n < kSlotCount; ++n) {
    enabled[static_cast<std::size_t>(n)] = f.app.ini.SlotTable[static_cast<std::size_t>(n)].bEnable != 0;
    codes[static_cast<std::size_t>(n)] = f.app.ini.SlotTable[static_cast<std::size_t>(n)].itejun;
  }
  // The scan takes the outcome of the read, so the read has to run first.
  ProtocolScanResult scan = ScanSetupFileProtocols(text, enabled, codes, res.outcome);
  ApplyRead(f.st, res, scan, "b.cfg5");
  EXPECT_EQ(f.st.SlotLoaded[0], kFlagSet);
  EXPECT_EQ(f.st.McuSlotImage[9], 0x42);
  EXPECT_EQ(f.st.SlotLoaded[14], kFlagSet);
  EXPECT_EQ(f.st.SlotSource[14], "b.cfg5");
  EXPECT_EQ(f.st.Record(13).ProtocolCode(), 7);  // read, but the protocol differs:
  EXPECT_EQ(f.st.SlotLoaded[13], kFlagClear);
  EXPECT_EQ(f.st.SlotFailed[13], kFlagSet);
  EXPECT_EQ(f.st.SlotSelected[3], kFlagClear);
  EXPECT_EQ(f.st.SlotCopyMark[2], kFlagClear);
}

// A save writes the slots confirmed in the picker; slot 0 on models 2 and 3
// whatever was chosen.
TEST(SetupFileState, ASaveWritesTheChosenSlots) {
  for (const int model : {1, 2}) {
    SCOPED_TRACE(model);
    // Two loaded slots of the model's range: one chosen, one not.
    const int chosenSlot = model == 1 ? 5 : 14, leftOut = model == 1 ? 2 : 13;
    Fixture f(model, 14);
    for (int n : {0, chosenSlot, leftOut}) f.st.SlotLoaded[static_cast<std::size_t>(n)] = kFlagSet;
    f.st.SlotModified.fill(kFlagSet);
    f.st.SlotSource.fill("old.cfg5");
    SlotFlags chosen{};
    chosen[static_cast<std::size_t>(chosenSlot)] = kFlagSet;
    SetupFileContent content = ContentFromState(f.st, f.app, UserInfo{});
    // Has to come between building the content and MarkSaved, which goes by the write flags left
    // here.
    KeepChosenSlots(content, chosen);
    EXPECT_EQ(content.slotData[0].write, model == 2);
    EXPECT_FALSE(content.slotData[static_cast<std::size_t>(leftOut)].write);
    EXPECT_TRUE(content.slotData[static_cast<std::size_t>(chosenSlot)].write);
    MarkSaved(f.st, content, "a.cfg5");
    const auto l = static_cast<std::size_t>(leftOut), c = static_cast<std::size_t>(chosenSlot);
    EXPECT_EQ(f.st.SlotModified[l], kFlagSet);
    EXPECT_EQ(f.st.SlotSource[l], "old.cfg5");
    EXPECT_EQ(f.st.SlotSelected[l], kFlagClear);
    EXPECT_EQ(f.st.SlotModified[c], kFlagClear);
    EXPECT_EQ(f.st.SlotSource[c], "a.cfg5");
    EXPECT_EQ(f.st.SlotSelected[c], kFlagSet);
    // Slot 0 is loaded but not chosen: model 2 writes it all the same and clears the mark, model 1
    // leaves it out and keeps the mark.
    EXPECT_EQ(f.st.SlotModified[0], model == 2 ? kFlagClear : kFlagSet);
    // It held old.cfg5 before the save, so a slot that is not loaded loses its source.
    EXPECT_EQ(f.st.SlotSource[7], "");  // not loaded
  }
}

TEST(SetupFileState, Texts) {
  struct Case {
    std::string bytes;
    const char* utf8;
  };
  const Case cases[] = {
      {kBusySetupFileWrite, "ｾｯﾄｱｯﾌﾟ情報書込中"},
      {kBusyOptionFileWrite, "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀ書込中"},
      {kBusySetupFileRead, "ｾｯﾄｱｯﾌﾟ情報読込中"},
      {kBusyOptionFileRead, "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀ読込中"},
      {kProgressFileWrite, "書込中です"},
      {kProgressFileRead, "読込中です"},
      {kSetupFileMissing, "\r該当ファイルが存在しません。\r"},
      {kOptionParamWarningTitle, "警告"},
      {kParamFileReadFailed, "Palwynﾌｧｲﾙの読込に失敗しました。"},
  };
  // The constants hold CP932 bytes, half-width kana included, so they are decoded before the
  // comparison with UTF-8.
  for (const Case& c : cases) EXPECT_EQ(Cp932ToUtf8(c.bytes), std::string(c.utf8));
}

TEST(SetupFileState, X25ChecksAfterRead) {
  Fixture f(1, 4);
  SetupCtx ctx{f.app, f.st};
  // Slot 4 (four-channel X.25): two LCNs carrying option parameters, the
  // second without a destination reference.
  auto ch0 = f.st.Record(4).ChImage(0);
  // ch0 is a view into the record, so these writes reach the text built below.
  ch0[kX25OffLcnCount] = 2;
  ch0[kX25OffLcnTable + 4] = 1;
  ch0[kX25OffLcnTable] = 3;
  // The second entry starts kX25LcnEntrySize bytes on. Its byte 4 is set but its byte 0 is not,
  // unlike the 3 in the first entry; this gap makes the check return slot 4.
  ch0[kX25OffLcnTable + kX25LcnEntrySize + 4] = 2;
  f.st.Record(4).SetProtocolCode(5);
  // Slot 2 (standard): channels 1 and 2 have different destinations.
  testing::SetDest(ViewOf(f.st.Record(2)), 0, {10, 0, 0, 1, 0});
  testing::SetDest(ViewOf(f.st.Record(2)), 1, {10, 0, 0, 2, 0});
  f.st.SlotLoaded[2] = kFlagSet;
  f.st.SlotLoaded[4] = kFlagSet;
  const std::string text = BuildSetupFileText(ContentFromState(f.st, f.app, UserInfo{}), true);

  // Slot 9 is not laid out as X.25 here, yet its record in the X.25 set must be cleared too.
  f.st.x25Records[9].SetProtocolCode(4);  // no section in the file
  // Starts at 0, so the 1 expected after the read has to be derived from the two destinations,
  // which differ in their fourth number, 1 against 2.
  f.st.DestIndividual[2] = 0;
  ClearForRead(ctx);
  EXPECT_EQ(f.st.x25Records[9].ProtocolCode(), 0);
  EXPECT_EQ(f.st.Record(4).ChImage(0)[kX25OffLcnCount], 0);
  SetupFileReadResult res = ReadSetupFileData(text, ReadContextFromState(f.st, f.app));
  // The empty scan result reports no mismatch, so slot 4 keeps its loaded mark and can be checked.
  ApplyRead(f.st, res, ProtocolScanResult{}, "a.cfg5");
  ASSERT_EQ(f.st.SlotLoaded[4], kFlagSet);
  EXPECT_EQ(CheckX25AfterRead(ctx, res), std::vector<int>{4});
  EXPECT_EQ(f.st.DestIndividual[2], 1);
  // Clearing sets the LCN count to 0, so the same check run again has no entry left to report.
  ClearX25Slots(ctx, {4});
  EXPECT_EQ(f.st.Record(4).ChImage(0)[kX25OffLcnCount], 0);
  EXPECT_EQ(CheckX25AfterRead(ctx, res), std::vector<int>{});

  // The LCN count and an option parameter are put back below, so the empty answer has to come from
  // this flag and not from an empty slot.
  res.positional = true;  // positional files get no checks
  ch0[kX25OffLcnCount] = 2;
  ch0[kX25OffLcnTable + 4] = 1;
  EXPECT_TRUE(CheckX25AfterRead(ctx, res).empty());
}

TEST(SetupFileState, ParamSlotFromState) {
  Fixture f(1, 4);
  SetupCtx ctx{f.app, f.st};
  f.app.CurSlot = 2;
  for (int d = 0; d < 4; ++d) testing::SetDest(ViewOf(f.st.Record(2)), d, {10, 0, 0, 1, 0});
  f.st.DestIndividual[2] = 1;
  paramfile::ParamSlot p = ParamSlotFromState(ctx, 2, 0);
  // DestIndividual[2] says 1, but the four channels hold equal destinations, and the data decides.
  EXPECT_FALSE(p.stdIndividual);  // one destination for every channel
  // The same address, not just equal content: p works on the state's own bytes, so f must outlive
  // it and BuildTableImage below changes the slot itself.
  EXPECT_EQ(p.record.bytes.data(), f.st.Record(2).Bytes().data());
  paramfile::BuildTableImage(p);
  EXPECT_EQ(f.st.Record(2).ChImage(3)[5], 5);

  f.st.SlotFailed[1] = kFlagSet;
  f.st.SlotModified[2] = kFlagSet;
  f.st.McuSlotTableChanged[0] = kFlagSet;
  // Marks are set for different slots in three arrays. Unlike MarkSaved, this call gets no content
  // to go by, and all three arrays must end up without a mark.
  MarkParamSaved(f.st);
  EXPECT_FALSE(SetupState::AnySet(f.st.SlotFailed) || SetupState::AnySet(f.st.SlotModified) ||
               SetupState::AnySet(f.st.McuSlotTableChanged));
}

}  // namespace
}  // namespace kiptel::cfgfile
