// The setup files and the program's slot state.
#include "app/common/cfgfile_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace kiptel::cfgfile {
namespace {

// Runs one save and one read of a setup file against the slot state of model 2 and checks the
// marks left on the slots. The fixture enables all entries of the slot table and gives one slot
// the X.25 layout with code 5. The state goes out through ContentFromState and BuildSetupFileText
// and comes back through ClearForRead, ReadSetupFileData, the protocol scan and ApplyRead. The
// text stays in memory; a.cfg5 and b.cfg5 serve as source names.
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
  // A marker byte: it must come back from the text as McuSlotImage[9] after the read.
  f.st.Record(0).ChImage(0)[9] = 0x42;
  SetupFileContent content = ContentFromState(f.st, f.app, UserInfo{});
  EXPECT_TRUE(content.slots[0].write);  // model 2: slot 0 always
  EXPECT_FALSE(content.slots[3].write);
  EXPECT_TRUE(content.slots[14].write && content.slots[14].record.x25);
  const std::string text = BuildSetupFileText(content, true);
  MarkSaved(f.st, content, "a.cfg5");
  EXPECT_EQ(f.st.SlotSelected[0], kFlagSet);
  EXPECT_EQ(f.st.SlotSelected[3], kFlagClear);
  EXPECT_EQ(f.st.SlotSource[3], "a.cfg5");  // loaded, though not written
  // The source follows the loaded mark here: slot 0 was written but not marked loaded, so it gets
  // no name.
  EXPECT_EQ(f.st.SlotSource[0], "");
  EXPECT_FALSE(SetupState::AnySet(f.st.SlotModified));

  // Read it back with slot 13 configured differently.
  f.app.ini.SlotTable[13].itejun = 1;
  // Wipes the code in memory, so the 7 expected after the read has to come from the text.
  f.st.Record(13).SetProtocolCode(0);
  f.st.SlotCopyMark[2] = kFlagSet;
  ClearForRead(f.st);
  SetupFileReadResult res = ReadSetupFileData(text, ReadContextFromState(f.st, f.app));
  std::array<bool, kSlotCount> enabled{};
  std::array<int, kSlotCount> codes{};
  for (int n = 0; n < kSlotCount; ++n) {
    // The fixture stores -1 for enabled, so the test is against 0, not for 1.
    enabled[static_cast<std::size_t>(n)] = f.app.ini.SlotTable[static_cast<std::size_t>(n)].bEnable != 0;
    codes[static_cast<std::size_t>(n)] = f.app.ini.SlotTable[static_cast<std::size_t>(n)].itejun;
  }
  ProtocolScanResult scan = ScanSetupFileProtocols(text, enabled, codes);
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

}  // namespace
}  // namespace kiptel::cfgfile
