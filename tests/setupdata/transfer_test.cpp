// Setup and extension-area transfers over a scripted device.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/services/errmsg.h"
#include "app/setupdata/linemode.h"
#include "tests/setupdata/transfer_fixture.h"

namespace kiptel::xfer_test {
namespace {

using Names = std::vector<std::string>;

// ---- reading: the calls of each kind of slot --------------------------------

struct ReadCase {
  // Becomes the suffix of the generated test name, so it must be unique and made of letters,
  // digits and underscores.
  const char* name;
  // Chooses the connection and with it the exports: the LAN cases expect the L names between
  // StartLan and EndLan, the serial ones expect neither.
  bool lan;
  std::int16_t model;
  int slot;
  int code;
  Names device;    // export names in order
  Names packages;  // package editor calls (Zengin TCP/IP, then TLS)
  int steps;       // progress steps of the pass, the closing one included
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadCalls : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCalls, CallsTheExportsOfTheSlotKind) {
  const ReadCase& c = GetParam();
  TransferEnv e;
  e.app.ConnIsLan = c.lan ? -1 : 0;
  e.app.ModelKind = c.model;
  e.SetProtocol(c.slot, c.code);
  e.Select({c.slot});
  const auto image = Pattern(1024, 3);
  // Scripts the plain channel export alone. The bytes are compared for slot 0 further down; the
  // other kinds are checked by their calls and flags.
  e.dev.Fill(c.lan ? "LGetComData" : "GetComData", image);

  ReadSetupFromDevice(e.t, 0);

  EXPECT_EQ(e.dev.Names(), c.device);
  Names packages = e.ui.ztcp.calls;
  // Joining the two editors' lists loses the order between them, which is enough here because a
  // case expects one package call at the most.
  packages.insert(packages.end(), e.ui.ztls.calls.begin(), e.ui.ztls.calls.end());
  EXPECT_EQ(packages, c.packages);
  EXPECT_EQ(e.hooks.steps, c.steps);
  // The announced total is 5 for one selected slot of any kind in the table, while the steps
  // really made differ by kind, so the two are checked apart.
  EXPECT_EQ(e.hooks.totals, std::vector<int>{5});
  EXPECT_EQ(e.hooks.busy, Names{kBusySetupReading});
  EXPECT_EQ(e.setup.SlotLoaded[c.slot], kFlagSet);
  // A device read replaces the slot's source with this fixed label, where a slot loaded from a
  // file has the file name.
  EXPECT_EQ(e.setup.SlotSource[c.slot], "KOB");
  EXPECT_EQ(e.setup.SlotModified[c.slot], kFlagSet);
  EXPECT_EQ(e.setup.SlotFailed[c.slot], kFlagClear);
  EXPECT_EQ(e.setup.Record(c.slot).ProtocolCode(), c.code);
  // Slot 0 has an image of its own, McuSlotImage, so its bytes are looked up there and not through
  // Record.
  if (c.slot == 0) {
    EXPECT_TRUE(std::equal(image.begin(), image.end(), e.setup.McuSlotImage.begin()));
  }
  // The first call is StartLan with the slot's address and the last is EndLan with its number, so
  // the connection is closed for the slot it was opened for.
  if (c.lan) {
    EXPECT_EQ(e.dev.calls().front().addr, e.app.ini.SlotLanAddr[c.slot]);
    EXPECT_EQ(e.dev.calls().back().slot, c.slot);
  }
}

// Code 2 reads the network data once and then four channels, or two for slot 13 with model 3. Code
// 5 goes through the X25A exports. Code 82 replaces the channel reads with its package, and code
// 83 does both, which gives it 7 steps against 4 for code 82.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadCalls,
    ::testing::Values(
        ReadCase{"serial_slot0_model1", false, 1, 0, 1, {"GetNetData", "GetComData"}, {}, 6},
        ReadCase{"lan_standard", true, 1, 3, 2,
                 {"StartLan", "LGetNetData", "LGetComData", "LGetComData", "LGetComData", "LGetComData", "EndLan"},
                 {},
                 6},
        ReadCase{"lan_standard_model3", true, 3, 13, 2,
                 {"StartLan", "LGetNetData", "LGetComData", "LGetComData", "EndLan"},
                 {},
                 6},
        ReadCase{"serial_x25", false, 1, 2, 4, {"GetNetData", "GetComData"}, {}, 6},
        ReadCase{"lan_four_channel_x25_model3", true, 3, 13, 5,
                 {"StartLan", "LGetNetDataX25A", "LGetComDataX25A", "LGetComDataX25A", "EndLan"},
                 {},
                 6},
        ReadCase{"lan_custom", true, 1, 4, 82, {"StartLan", "LGetNetData", "EndLan"}, {"DataKobReadExp 4"}, 4},
        ReadCase{"lan_zengin_tls", true, 1, 5, 83,
                 {"StartLan", "LGetNetData", "LGetComData", "LGetComData", "LGetComData", "LGetComData", "EndLan"},
                 {"DataKobReadExp 5"},
                 7}),
    [](const ::testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

// The slot number and the protocol code are both needed to get the arguments right, so this pins
// the values that the call lists above leave out.
TEST(ReadSetup, PassesLayoutAndChannelToTheExports) {
  TransferEnv e;
  e.app.ConnIsLan = -1;
  e.SetProtocol(6, 4);  // X.25 board: layout 1, one channel
  e.Select({6});
  // The second argument 1 selects the option text for the busy window; the other reading tests
  // pass 0.
  ReadSetupFromDevice(e.t, 1);
  const auto net = e.Calls("LGetNetData");
  const auto ch = e.Calls("LGetComData");
  ASSERT_EQ(net.size(), 1u);
  ASSERT_EQ(ch.size(), 1u);
  EXPECT_EQ(net[0].args, (std::vector<std::int32_t>{1}));
  // The channel number comes first and the layout second, so channel 0 of an X.25 slot gives 0, 1.
  EXPECT_EQ(ch[0].args, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(e.hooks.busy, Names{kBusyOptionReading});
}

// ---- reading: failures and the answers --------------------------------------

struct FailCase {
  const char* name;
  const char* failing;  // export that fails once
  // Slot 1 uses up one StartLan, one LGetNetData and four LGetComData calls. A skip of 6 on
  // LGetComData therefore covers slot 1 and channels 0 and 1 of slot 3, and channel 2 fails.
  int skip;             // successful calls of it before the failure (slot 1's included)
  std::int16_t answer;
  // Calls made for slot 3 alone, the failing one included.
  Names device;
  Flag16 modified;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class ReadFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(ReadFailure, MarksTheSlotAndGoesOnOrStops) {
  const FailCase& c = GetParam();
  TransferEnv e;
  e.app.ConnIsLan = -1;
  // The three slots share one protocol, so each makes the same number of calls and the skip counts
  // hold.
  for (int s : {1, 3, 5}) e.SetProtocol(s, 2);
  e.Select({1, 3, 5});
  // Results are used up in the order they are scripted, so the successes must be queued before the
  // failure.
  for (int k = 0; k < c.skip; ++k) e.dev.Return(c.failing, 0);
  e.dev.Return(c.failing, 11835);  // slot 3
  // Scripts the answer to the error box in advance. The pending count at the end shows that the
  // box really came up.
  e.ui.dialogs.ExpectMessage(c.answer);

  ReadSetupFromDevice(e.t, 0);

  // Slot 1 read whole; slot 3 failed; slot 5 read or (after No) marked.
  Names slot3(e.dev.Names());
  EXPECT_EQ(e.setup.SlotLoaded[1], kFlagSet);
  EXPECT_EQ(e.setup.SlotFailed[3], kFlagSet);
  EXPECT_EQ(e.setup.SlotLoaded[3], kFlagClear);
  // Slot 3 had no data before, so a failed read must leave it with no source and not loaded, even
  // if some of its calls succeeded.
  EXPECT_EQ(e.setup.SlotSource[3], "");
  EXPECT_EQ(e.setup.SlotModified[3], c.modified);
  // No ends the pass: slot 5 is marked as failed without a call being made for it. Yes goes on and
  // reads slot 5 as usual.
  if (c.answer == kAnswerNo) {
    EXPECT_EQ(e.setup.SlotFailed[5], kFlagSet);
    EXPECT_EQ(e.setup.SlotLoaded[5], kFlagClear);
    for (const auto& call : e.dev.calls()) EXPECT_NE(call.slot, 5) << call.name;
  } else {
    EXPECT_EQ(e.setup.SlotFailed[5], kFlagClear);
    EXPECT_EQ(e.setup.SlotLoaded[5], kFlagSet);
  }
  // The calls for slot 3: after the first EndLan (slot 1) up to slot 3's end.
  const auto& calls = e.dev.calls();
  // Relies on slot 1 having been read whole, so that an EndLan exists and first + 1 is a valid
  // position.
  auto first = std::find_if(calls.begin(), calls.end(), [](const auto& x) { return x.name == "EndLan"; });
  Names got;
  for (auto it = first + 1; it != calls.end(); ++it) {
    // StartLan is matched by address because each slot has its own. After No there is no such
    // call, and the loop runs to the end of the list.
    if (it->name == "StartLan" && it->addr == e.app.ini.SlotLanAddr[5]) break;
    got.push_back(it->name);
  }
  EXPECT_EQ(got, c.device);
  EXPECT_EQ(e.ui.dialogs.pending(), 0u);
}

// A StartLan that fails is not followed by EndLan, as no connection was opened. A failure after it
// still closes the connection before the next slot. Each step is tried with both answers, since
// the answer must not change what was sent for slot 3 itself.
INSTANTIATE_TEST_SUITE_P(
    Steps, ReadFailure,
    ::testing::Values(FailCase{"connection_yes", "StartLan", 1, kAnswerYes, {"StartLan"}, kFlagClear},
                      FailCase{"connection_no", "StartLan", 1, kAnswerNo, {"StartLan"}, kFlagClear},
                      FailCase{"network_yes", "LGetNetData", 1, kAnswerYes, {"StartLan", "LGetNetData", "EndLan"},
                               kFlagClear},
                      FailCase{"network_no", "LGetNetData", 1, kAnswerNo, {"StartLan", "LGetNetData", "EndLan"},
                               kFlagClear},
                      FailCase{"channel2_yes", "LGetComData", 6, kAnswerYes,
                               {"StartLan", "LGetNetData", "LGetComData", "LGetComData", "LGetComData", "EndLan"},
                               kFlagClear},
                      FailCase{"channel0_no", "LGetComData", 4, kAnswerNo,
                               {"StartLan", "LGetNetData", "LGetComData", "EndLan"}, kFlagClear}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

// The slot already holds data from a file. A read that breaks off halfway must not mix device
// bytes into it, so the record has to stay untouched until the whole slot has been read.
TEST(ReadSetup, FailedReadKeepsTheRecordAndItsState) {
  TransferEnv e;
  e.app.ConnIsLan = -1;
  e.SetProtocol(2, 2);
  e.Select({2});
  SetupSlotRecord& rec = e.setup.Record(2);
  const auto before = Pattern(rec.Size(), 9);
  std::copy(before.begin(), before.end(), rec.Bytes().begin());
  e.setup.SlotLoaded[2] = kFlagSet;
  e.setup.SlotSource[2] = "site.cfg5";
  // The network data and a first channel image arrive with bytes of their own before a later
  // channel fails, so a record filled step by step would fail the comparison below.
  e.dev.Fill("LGetNetData", Pattern(kCommonBlockSize, 1));
  e.dev.Fill("LGetComData", Pattern(kChImageSize, 2));
  e.dev.Return("LGetComData", 0);
  e.dev.Return("LGetComData", 11835);
  e.ui.dialogs.ExpectMessage(kAnswerYes);

  ReadSetupFromDevice(e.t, 0);

  EXPECT_TRUE(std::equal(before.begin(), before.end(), e.setup.Record(2).Bytes().begin()));
  EXPECT_EQ(e.setup.SlotFailed[2], kFlagSet);
  // The failed mark stands beside the loaded flag and does not replace it: the slot still holds
  // its earlier, complete data under its old source name.
  EXPECT_EQ(e.setup.SlotLoaded[2], kFlagSet);
  EXPECT_EQ(e.setup.SlotSource[2], "site.cfg5");
}

// Code 8 also runs the package editor, and a failure there must count as a failure of the slot
// although the device calls succeeded.
TEST(ReadSetup, PackageFailureAsksWithThePackageBox) {
  TransferEnv e;
  e.app.ConnIsLan = -1;
  e.SetProtocol(3, 8);
  e.Select({3});
  e.ui.ztcp.results["DataKobReadExp"] = 30003;
  e.ui.dialogs.ExpectMessage(kAnswerYes);

  ReadSetupFromDevice(e.t, 0);

  EXPECT_EQ(e.setup.SlotFailed[3], kFlagSet);
  EXPECT_EQ(e.setup.SlotLoaded[3], kFlagClear);
  EXPECT_EQ(e.setup.SlotSource[3], "");
  ASSERT_EQ(e.ui.dialogs.messages().size(), 1u);
  // The box has to carry the text that belongs to the editor's own result code, not one for a
  // device error.
  EXPECT_EQ(e.ui.dialogs.messages()[0].text.find(GetAuthErrText(30003)) != std::string::npos, true);
  // The connection is closed even when the package step fails.
  EXPECT_EQ(e.dev.Names().back(), "EndLan");
}

TEST(ReadSetup, PackageFailureKeepsTheSlotAsItWas) {
  TransferEnv e;
  e.app.ConnIsLan = -1;
  // Code 83 uses the TLS editor, so the failure is scripted on ztls. Slot 6 has no package and
  // shows whether the pass goes on.
  e.SetProtocol(4, 83);
  e.SetProtocol(6, 2);
  e.Select({4, 6});
  e.setup.SlotLoaded[4] = kFlagSet;
  e.setup.SlotSource[4] = "site.cfg5";
  // A single marker byte in the old image; it would be lost if the channel data just read were
  // stored in spite of the package failure.
  e.setup.Record(4).ChImage(0)[100] = 0x77;
  e.ui.ztls.results["DataKobReadExp"] = 30010;  // the certificate folder could not be replaced
  e.ui.dialogs.ExpectMessage(kAnswerYes);

  ReadSetupFromDevice(e.t, 0);

  EXPECT_EQ(e.setup.SlotFailed[4], kFlagSet);
  EXPECT_EQ(e.setup.SlotLoaded[4], kFlagSet);
  EXPECT_EQ(e.setup.SlotSource[4], "site.cfg5");
  EXPECT_EQ(e.setup.Record(4).ChImage(0)[100], 0x77);
  EXPECT_NE(e.ui.dialogs.messages().at(0).text.find(GetAuthErrText(30010)), std::string::npos);
  EXPECT_EQ(e.setup.SlotLoaded[6], kFlagSet);
}

// StartLan and EndLan do not begin with L, so the loop would not notice them. The count rules them
// out: two slots with one network and four channel calls each make 10.
TEST(ReadSetup, SerialRoadMakesNoLanCall) {
  TransferEnv e;
  for (int s : {1, 2}) e.SetProtocol(s, 2);
  e.Select({1, 2});
  ReadSetupFromDevice(e.t, 0);
  for (const auto& n : e.dev.Names()) EXPECT_NE(n.substr(0, 1), "L") << n;
  EXPECT_EQ(e.dev.Names().size(), 10u);
}

class OptionParamWarning : public ::testing::TestWithParam<std::int16_t> {};

// The warning is about the data read, not about a failed call, so the slot is stored first and the
// answer then decides whether its X.25 record is kept or cleared.
TEST_P(OptionParamWarning, NoClearsTheX25RecordYesKeepsIt) {
  TransferEnv e;
  e.app.ConnIsLan = -1;
  e.SetProtocol(6, 4);
  e.Select({6});
  std::vector<std::uint8_t> image(kX25ChImageSize, 0);
  // One table entry is enough to raise the warning: the count says 1, and the entry has option
  // parameters while its other bytes are zero.
  image[kX25OffLcnCount] = 1;
  image[kX25OffLcnTable + 4] = 1;  // option parameters, no destination reference
  image[10] = 0x77;
  e.dev.Fill("LGetComData", image);
  e.ui.dialogs.ExpectMessage(GetParam());
  ReadSetupFromDevice(e.t, 0);
  ASSERT_EQ(e.ui.dialogs.messages().size(), 1u);
  const MessageRequest box = e.ui.dialogs.messages()[0];
  EXPECT_EQ(box.text, kOptionParamWarning);
  EXPECT_EQ(box.title, kWarningTitle);
  EXPECT_EQ(box.buttons, MsgButtons::YesNo);
  EXPECT_EQ(box.icon, MsgIcon::Exclamation);
  // Byte 10 has nothing to do with the warning. It goes from 0x77 to 0 after No, which shows that
  // more than the offending entry is cleared.
  EXPECT_EQ(e.setup.Record(6).ChImage(0)[10], GetParam() == kAnswerNo ? 0 : 0x77);
  EXPECT_EQ(e.hooks.calls.back(), "end");  // asked after the pass ended
}

INSTANTIATE_TEST_SUITE_P(Answers, OptionParamWarning, ::testing::Values(kAnswerYes, kAnswerNo));

// ---- writing ----------------------------------------------------------------

struct ByteCase {
  const char* name;
  int code;
  std::int16_t model;
  int slot;
  // The length also fixes how many channel images must be sent: one for a single channel, two with
  // model 3, four otherwise.
  std::vector<std::uint8_t> byte5;  // as sent, per channel written
};

void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }

class WriteBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(WriteBytes, SetsTheDestinationEntryOfEachImage) {
  const ByteCase& c = GetParam();
  TransferEnv e;
  e.app.ConnIsLan = -1;
  e.app.ModelKind = c.model;
  e.SetProtocol(c.slot, c.code);
  e.Select({c.slot});
  // Without this flag the pass skips the slot and sends nothing.
  e.setup.SlotLoaded[c.slot] = kFlagSet;
  // Equal destination entries: one destination for the group.

  WriteSetupToDevice(e.t, 0);

  const bool x25a = c.code == 5;
  const auto sets = e.Calls(x25a ? "LSetComDataX25A" : "LSetComData");
  // Must stop the test on a mismatch, because the loop below uses the same index for both lists.
  ASSERT_EQ(sets.size(), c.byte5.size());
  for (std::size_t k = 0; k < sets.size(); ++k) {
    EXPECT_EQ(sets[k].args[0], static_cast<std::int32_t>(k));
    // Looks at the record and not at the call's data, so the byte has to be stored in the slot's
    // own image as well.
    EXPECT_EQ(e.setup.Record(c.slot).ChImage(static_cast<int>(k))[5], c.byte5[k]) << k;
  }
  if (x25a) {
    const auto net = e.Calls("LSetNetDataX25A");
    ASSERT_EQ(net.size(), 1u);
    // The second argument is the number of channels, 2 with model 3 and 4 otherwise, and matches
    // the number of images sent.
    EXPECT_EQ(net[0].args, (std::vector<std::int32_t>{5, c.model == 3 ? 2 : 4}));
  }
  EXPECT_EQ(e.setup.SlotFailed[c.slot], kFlagClear);
}

// The standard layout puts 5 into each image when the destinations are equal. The four-channel
// X.25 layout keeps 1 in the low half and puts the channel into the high half, so channel 2 gives
// 0x21.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WriteBytes,
    ::testing::Values(ByteCase{"standard_one_destination", 2, 1, 3, {5, 5, 5, 5}},
                      ByteCase{"standard_slot0", 1, 1, 0, {5}},
                      ByteCase{"x25", 4, 1, 3, {1}},
                      ByteCase{"four_channel_x25", 5, 1, 3, {0x01, 0x11, 0x21, 0x31}},
                      ByteCase{"four_channel_x25_model3", 5, 3, 13, {0x01, 0x11}}),
    [](const ::testing::TestParamInfo<ByteCase>& i) { return std::string(i.param.name); });

// The counterpart of the equal destinations above: as soon as entries differ, image ch gets ch +
// 1, here 1, 2, 3, 4, in place of the shared 5.
TEST(WriteSetup, DifferingDestinationsNumberTheImages) {
  TransferEnv e;
  e.app.ConnIsLan = -1;
  e.SetProtocol(3, 2);
  e.Select({3});
  e.setup.SlotLoaded[3] = kFlagSet;
  auto cb = e.setup.Record(3).CommonBlock();
  PutLE32(cb, kCbDest, 1);
  PutLE32(cb, kCbDest + kDestEntrySize, 2);
  WriteSetupToDevice(e.t, 0);
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(e.setup.Record(3).ChImage(ch)[5], ch + 1);
  ASSERT_EQ(e.Calls("LSetNetData").size(), 1u);
  EXPECT_EQ(e.Calls("LSetNetData")[0].args, (std::vector<std::int32_t>{0, 1}));
}

// With model 3 slot 13 has two channels, so entries 2 and 3 have no channel behind them. When the
// destinations differ, what they hold must not reach the device.
TEST(WriteSetup, Model3ClearsEntries2And3WhenDestinationsDiffer) {
  TransferEnv e;
  e.app.ConnIsLan = -1;
  e.app.ModelKind = 3;
  e.SetProtocol(13, 2);
  e.Select({13});
  e.setup.SlotLoaded[13] = kFlagSet;
  auto cb = e.setup.Record(13).CommonBlock();
  // Entry 0 gets 7 while entry 1 stays 0, which is enough to make the destinations differ.
  PutLE32(cb, kCbDest, 7);
  for (int entry : {2, 3}) PutLE32(cb, kCbDest + kDestEntrySize * entry + 4, 9);
  WriteSetupToDevice(e.t, 0);
  const auto sent = e.Calls("LSetNetData");
  ASSERT_EQ(sent.size(), 1u);
  // A view into sent, which is a copy held by this test. A span over a temporary result of Calls
  // would be left dangling.
  std::span<const std::uint8_t> img(sent[0].data);
  for (int entry : {2, 3}) EXPECT_EQ(GetLE32(img, kCbDest + kDestEntrySize * entry + 4), 0u);
}

// When entries 0 and 1 agree, entries 2 and 3 are filled from entry 0 rather than cleared, so the
// device sees the same destination in all four.
TEST(WriteSetup, Model3CopiesTheFirstDestinationIntoEntries2And3) {
  TransferEnv e;
  e.app.ConnIsLan = -1;
  e.app.ModelKind = 3;
  e.SetProtocol(13, 2);
  e.Select({13});
  e.setup.SlotLoaded[13] = kFlagSet;
  auto cb = e.setup.Record(13).CommonBlock();
  // Writes 192, 191, 190 and 189 into the first four fields. Distinct values show that each field
  // lands in its own place.
  for (int entry : {0, 1})  // entry 1 equal to entry 0: one destination
    for (int k = 0; k < 4; ++k)
      PutLE32(cb, kCbDest + kDestEntrySize * entry + 4 * k, static_cast<std::uint32_t>(192 - k));
  // Only 16 bytes of an entry are copied. The field after them, at offset 16, belongs to the entry
  // itself and must be sent unchanged.
  PutLE32(cb, kCbDest + 2 * kDestEntrySize + 16, 77);  // the fifth field stays
  WriteSetupToDevice(e.t, 0);
  const auto sent = e.Calls("LSetNetData");
  ASSERT_EQ(sent.size(), 1u);
  std::span<const std::uint8_t> img(sent[0].data);
  for (int entry : {2, 3})
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(GetLE32(img, kCbDest + kDestEntrySize * entry + 4 * k), static_cast<std::uint32_t>(192 - k));
  EXPECT_EQ(GetLE32(img, kCbDest + 2 * kDestEntrySize + 16), 77u);
  // Four entries are filled in, yet just the two existing channels are sent.
  EXPECT_EQ(e.Calls("LSetComData").size(), 2u);
}

// Being selected is not enough: a slot with no loaded data is skipped before the connection is
// opened and does not count as failed. The busy window is still shown for the pass.
TEST(WriteSetup, SlotWithoutDataIsPassedOverUnmarked) {
  TransferEnv e;
  e.app.ConnIsLan = -1;
  e.SetProtocol(2, 2);
  e.Select({2});
  WriteSetupToDevice(e.t, 0);
  EXPECT_TRUE(e.dev.calls().empty());
  EXPECT_EQ(e.setup.SlotFailed[2], kFlagClear);
  EXPECT_EQ(e.hooks.busy, Names{kBusySetupWriting});
}

TEST(WriteSetup, CustomSlotSendsOnlyItsPackage) {
  TransferEnv e;
  e.app.ConnIsLan = -1;
  e.SetProtocol(4, 82);
  e.Select({4});
  e.setup.SlotLoaded[4] = kFlagSet;
  // Set beforehand so that a request left over from an earlier write can be seen to go away.
  e.setup.RestartRequest[4] = kFlagSet;
  WriteSetupToDevice(e.t, 1);
  // The package is written inside an open connection, so StartLan and EndLan remain although no
  // data export is called.
  EXPECT_EQ(e.dev.Names(), (Names{"StartLan", "EndLan"}));
  EXPECT_EQ(e.ui.ztcp.calls, Names{"DataKobWriteExp 4"});
  EXPECT_EQ(e.setup.RestartRequest[4], kFlagClear);  // cleared at the start
  EXPECT_EQ(e.hooks.busy, Names{kBusyOptionWriting});
  EXPECT_EQ(e.hooks.steps, 4);
}

// Code 81 sends network data and then its package. Yes after the network failure passes over that
// step alone, so the package still runs; No after the package failure ends the pass before slot 6
// is connected.
TEST(WriteSetup, PackageStillRunsAfterAPassedNetworkFailure) {
  TransferEnv e;
  e.app.ConnIsLan = -1;
  e.SetProtocol(4, 81);
  e.SetProtocol(6, 2);
  e.Select({4, 6});
  e.setup.SlotLoaded[4] = e.setup.SlotLoaded[6] = kFlagSet;
  e.dev.Return("LSetNetData", 12345);
  // Two boxes come up one after the other, so the answers are queued in that order: Yes for the
  // network data, No for the package.
  e.ui.dialogs.ExpectMessage(kAnswerYes);
  e.ui.ztcp.results["DataKobWriteExp"] = 12100;
  e.ui.dialogs.ExpectMessage(kAnswerNo);
  WriteSetupToDevice(e.t, 0);
  EXPECT_EQ(e.dev.Names(), (Names{"StartLan", "LSetNetData", "EndLan"}));
  EXPECT_EQ(e.ui.ztcp.calls, Names{"DataKobWriteExp 4"});
  EXPECT_EQ(e.setup.SlotFailed[4], kFlagSet);
  EXPECT_EQ(e.setup.SlotFailed[6], kFlagSet);  // marked by the stop
}

// A TLS slot that lacks a certificate its settings name sends nothing; Yes
// goes on with the next slot, No ends the write and marks the rest.
TEST(WriteSetup, TlsSlotWithoutItsCertificatesSendsNothing) {
  for (const std::int16_t answer : {kAnswerYes, kAnswerNo}) {
    SCOPED_TRACE(answer);
    // A new environment for each answer, as flags, calls and messages would otherwise carry over
    // from the first round.
    TransferEnv e;
    e.app.ConnIsLan = -1;
    e.SetProtocol(4, 83);
    e.SetProtocol(6, 2);
    e.Select({4, 6});
    e.setup.SlotLoaded[4] = e.setup.SlotLoaded[6] = kFlagSet;
    e.ui.ztls.missing[4] = "no certificate";
    e.ui.dialogs.ExpectMessage(answer);
    WriteSetupToDevice(e.t, 0);
    ASSERT_EQ(e.ui.dialogs.messages().size(), 1u);
    EXPECT_NE(e.ui.dialogs.messages()[0].text.find("no certificate"), std::string::npos);
    EXPECT_EQ(e.ui.dialogs.messages()[0].buttons, MsgButtons::YesNo);
    // The check is the sole call to the TLS editor; the package write is not reached.
    EXPECT_EQ(e.ui.ztls.calls, Names{"MissingCertificatesText 4"});
    EXPECT_EQ(e.setup.SlotFailed[4], kFlagSet);
    if (answer == kAnswerYes) {
      // These calls all belong to slot 6. Slot 4 does not even open a connection, because its
      // certificates are checked first.
      EXPECT_EQ(e.dev.Names(), (Names{"StartLan", "LSetNetData", "LSetComData", "LSetComData", "LSetComData",
                                      "LSetComData", "EndLan"}));
      EXPECT_EQ(e.setup.SlotFailed[6], kFlagClear);
    } else {
      EXPECT_TRUE(e.dev.calls().empty());
      EXPECT_EQ(e.setup.SlotFailed[6], kFlagSet);
    }
  }
}

// ---- extension area -----------------------------------------------------------

struct ExtCase {
  const char* name;
  bool reading;
  // Reading and writing test different bits of the same mask, so 0x67 moves the first 80 bytes
  // when reading but not when writing. Writing them takes 0x77, which adds 0x10.
  std::uint8_t mask;
  std::vector<std::vector<std::int32_t>> blocks;  // offset, length of each request
};

void PrintTo(const ExtCase& c, std::ostream* os) { *os << c.name; }

class ExtPasses : public ::testing::TestWithParam<ExtCase> {};

TEST_P(ExtPasses, MovesTheMaskedBlocksInOrderAndInChunks) {
  const ExtCase& c = GetParam();
  TransferEnv e;
  e.app.ConnIsLan = -1;
  e.SetProtocol(2, 2);
  e.SetProtocol(5, 82);
  e.Select({2, 5});
  // Writing needs loaded data; reading would do without. Slot 5 has a custom protocol and must
  // cause no memory call, which the slot check in the loop confirms.
  e.setup.SlotLoaded[2] = kFlagSet;
  if (c.reading)
    ReadExtAreaFromDevice(e.t, c.mask);
  else
    WriteExtAreaToDevice(e.t, c.mask);
  const std::string name = c.reading ? "LMemDump" : "LMemPatch";
  std::vector<std::vector<std::int32_t>> got;
  int connections = 0;
  for (const auto& call : e.dev.calls()) {
    if (call.name == "StartLan") ++connections;
    if (call.name != name) continue;
    EXPECT_EQ(call.slot, 2);
    EXPECT_EQ(call.args[0], 0);
    EXPECT_EQ(call.args[1], 15936);
    // Keeps offset and length, the two arguments that change from one request to the next.
    got.push_back({call.args[2], call.args[3]});
  }
  EXPECT_EQ(got, c.blocks);
  int blocks = 0;
  for (const auto& b : kExtBlocks) blocks += (c.mask & (c.reading ? b.readBit : b.writeBit)) ? 1 : 0;
  // A connection is opened for each block the mask selects, so this is compared with the count
  // taken from kExtBlocks and not with the number of requests.
  EXPECT_EQ(connections, blocks);
  EXPECT_EQ(e.hooks.totals, std::vector<int>{7});
  EXPECT_EQ(e.hooks.steps, blocks + 3 + 1);  // slot 5 (custom) takes three
}

// The first 80 bytes are moved last, after the rest of the area, in reading as in writing.
INSTANTIATE_TEST_SUITE_P(
    Masks, ExtPasses,
    ::testing::Values(ExtCase{"read_editor", true, 0x67, {{80, 176}, {256, 2048}, {2304, 768}, {0, 80}}},
                      ExtCase{"write_editor", false, 0x67, {{80, 176}, {256, 2048}, {2304, 768}}},
                      ExtCase{"write_service", false, 0x77, {{80, 176}, {256, 2048}, {2304, 768}, {0, 80}}}),
    [](const ::testing::TestParamInfo<ExtCase>& i) { return std::string(i.param.name); });

TEST(ExtArea, ReadStoresTheDeviceBytes) {
  TransferEnv e;
  e.SetProtocol(1, 2);
  e.Select({1});
  const auto area = Pattern(kExtAreaSize, 5);
  // The pieces are queued in request order, not by offset: 80 to 255, 256 to 2303, 2304 to the
  // end, and then 0 to 79. Any other order would put bytes in the wrong place.
  e.dev.Fill("MemDump", {area.begin() + 80, area.begin() + 256});
  e.dev.Fill("MemDump", {area.begin() + 256, area.begin() + 2304});
  e.dev.Fill("MemDump", {area.begin() + 2304, area.end()});
  e.dev.Fill("MemDump", {area.begin(), area.begin() + 80});
  ReadExtAreaFromDevice(e.t, kExtMaskEditor);
  auto rec = e.setup.Record(1).ExtArea();
  EXPECT_TRUE(std::equal(area.begin(), area.end(), rec.begin()));
  // Reading the extension area is enough to mark the slot as loaded and to set its source, with no
  // setup read before it.
  EXPECT_EQ(e.setup.SlotLoaded[1], kFlagSet);
  EXPECT_EQ(e.setup.SlotSource[1], "KOB");
}

TEST(ExtArea, FailedBlockKeepsTheRecordsBytesAndLeavesTheSlotUnloaded) {
  TransferEnv e;
  e.SetProtocol(1, 2);
  e.SetProtocol(3, 2);
  e.Select({1, 3});
  // Another slot's area in the work buffer must not leak into slot 3.
  e.setup.ExtBuffer.fill(0xEE);
  auto own = e.setup.Record(3).ExtArea();
  // Slot 3's own bytes differ from slot 1's 0x22 and from the buffer's 0xEE, so a wrong value
  // below tells where it came from.
  std::fill(own.begin(), own.end(), 0x11);
  e.dev.Fill("MemDump", std::vector<std::uint8_t>(176, 0x22));  // slot 1 ...
  e.dev.Return("MemDump", 0);
  e.dev.Return("MemDump", 0);
  e.dev.Return("MemDump", 0);
  e.dev.Return("MemDump", 0);
  e.dev.Return("MemDump", 6021);  // slot 3, second block fails
  e.dev.Return("MemDump", 0);
  e.dev.Fill("MemDump", {});
  e.ui.dialogs.ExpectMessage(kAnswerYes);
  ReadExtAreaFromDevice(e.t, kExtMaskEditor);
  auto rec = e.setup.Record(3).ExtArea();
  EXPECT_TRUE(std::all_of(rec.begin() + 80, rec.begin() + 256, [](std::uint8_t b) { return b == 0x11; }));
  EXPECT_EQ(e.setup.SlotFailed[3], kFlagSet);
  EXPECT_EQ(e.setup.SlotLoaded[3], kFlagClear);
  // Two slots with four requests each.
  EXPECT_EQ(e.Calls("MemDump").size(), 8u);  // the later blocks are still read
}

TEST(ExtArea, NoStopsThePassAndMarksTheLaterSlots) {
  TransferEnv e;
  e.SetProtocol(1, 2);
  e.SetProtocol(3, 2);
  e.Select({1, 3});
  e.setup.SlotLoaded[1] = e.setup.SlotLoaded[3] = kFlagSet;
  e.dev.Return("MemPatch", 6521);
  e.ui.dialogs.ExpectMessage(kAnswerNo);
  WriteExtAreaToDevice(e.t, kExtMaskEditor);
  // After No neither the remaining blocks of slot 1 nor slot 3 are sent.
  EXPECT_EQ(e.dev.Names(), Names{"MemPatch"});
  EXPECT_EQ(e.setup.SlotFailed[1], kFlagSet);
  EXPECT_EQ(e.setup.SlotFailed[3], kFlagSet);
  // The busy window is hidden and the main window brought forward before the pass ends. There is
  // no wait or result entry, as those come from the sequence around the passes.
  EXPECT_EQ(e.hooks.calls, (Names{"busy", "hide", "front", "end"}));
}

// The extension pass follows the setup pass and goes by the failed marks it left, so it must not
// clear them at its start.
TEST(ExtArea, FailedSlotsOfTheSetupPassAreNotVisited) {
  TransferEnv e;
  e.SetProtocol(1, 2);
  e.Select({1});
  e.setup.SlotFailed[1] = kFlagSet;
  ReadExtAreaFromDevice(e.t, kExtMaskEditor);
  EXPECT_TRUE(e.dev.calls().empty());
}

TEST(ExtArea, DebugTextOfAnAllZeroArea) {
  TransferEnv e;
  e.SetProtocol(4, 5);
  const std::string text = ExtAreaDebugText(e.t.c, 4);
  const std::string head = "Slot 4 (X25)\r\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  std::vector<std::string> lines;
  std::size_t pos = head.size();
  // Relies on each line, the last empty one included, ending in CR LF; find then has a match on
  // each turn and pos moves on.
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  // 3072 bytes at 8 to a line make 384 lines, and the last starts at 383 * 8 = 3064, which is
  // 0BF8.
  ASSERT_EQ(lines.size(), 385u);  // 384 lines and the final empty one
  EXPECT_EQ(lines[0], "0000:00 00 00 00 00 00 00 00 ");
  EXPECT_EQ(lines[1], "0008:00 00 00 00 00 00 00 00 ");
  EXPECT_EQ(lines[383], "0BF8:00 00 00 00 00 00 00 00 ");
  EXPECT_EQ(lines[384], "");

  testing::FakeForm form;
  form.Add("txtDebug");
  // This call takes the slot from CurSlot, where the text function was given its number. Slot 2
  // has the standard layout, so its heading lacks the X25 mark.
  e.app.CurSlot = 2;
  DispExtAreaDebug(e.t.c, form);
  EXPECT_EQ(form.Text("txtDebug")->substr(0, 8), "Slot 2\r\n");
}

TEST(Sequences, ReadAndWriteRunTheFrameAroundThePasses) {
  TransferEnv e;
  int refreshed = 0;
  // No slot is selected, so the passes make their frame calls and nothing else. The two callbacks
  // must run twice in total.
  RunDeviceRead(e.t, 0, kExtMaskEditor, [&] { ++refreshed; }, [&] { ++refreshed; });
  EXPECT_EQ(refreshed, 2);
  EXPECT_EQ(e.hooks.calls.front(), "wait off");
  EXPECT_EQ(e.hooks.calls.back(), "result");
  e.hooks.calls.clear();
  RunDeviceWrite(e.t, 0, kExtMaskService);
  // The setup pass and the extension pass each bring their own busy, hide, front, end. The wait
  // state and the result enclose both, so the result is shown once, after the second pass.
  EXPECT_EQ(e.hooks.calls, (Names{"wait off", "busy", "hide", "front", "end", "busy", "hide", "front", "end",
                                  "wait on", "result"}));
}

}  // namespace
}  // namespace kiptel::xfer_test
