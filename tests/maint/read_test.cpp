// The maintenance read against the recording fake device.
#include "app/maint/read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/maint/test_util.h"
#include "tests/support/fake_device.h"

namespace kiptel {
namespace {

using testing::FakeDevice;
using testing::MaintDir;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// Holds all that ReadMaintFromDevice works on, so a test can prepare the state, run the read and
// look at the same objects afterwards. Flags are 0 or -1. The hooks capture this, so a Fixture
// must not be copied or moved.
struct Fixture {
  FakeDevice dev;
  MaintDir dir{"maintread", true};
  MaintReadInput in;
  MaintState st;
  MaintFlags present{};
  MaintFlags selected{};
  MaintFlags failed{};
  std::vector<std::int32_t> asked;
  // The reply to each question about going on after an error: true for Yes, false for No.
  bool answer = true;
  int steps = 0;
  std::vector<int> deleted;
  MaintReadHooks hooks;

  Fixture() {
    in.workDir = dir.path;
    in.now = 46000.25;
    hooks.askContinue = [this](std::int32_t code) {
      asked.push_back(code);
      return answer;
    };
    hooks.progressStep = [this] { ++steps; };
    hooks.deleteMaintFiles = [this](int s) { deleted.push_back(s); };
  }
  MaintReadResult Run() { return ReadMaintFromDevice(dev, in, st, present, selected, failed, hooks); }
  // One element per call of that export, so size() is the number of calls.
  Names CallsFor(const std::string& name) const {
    Names out;
    for (const auto& c : dev.calls())
      if (c.name == name) out.push_back(name);
    return out;
  }
};

// Smallest image that parses: the write pointer in bytes 0 and 1, low byte first, and entries from
// offset 4. The pointer counts from 0x5000, so 0x5004 names the first entry and 0x4FFF lies below
// the image.
std::vector<std::uint8_t> ErrorImage(unsigned pointer) {
  std::vector<std::uint8_t> img(16384, 0);
  img[0] = static_cast<std::uint8_t>(pointer & 0xFF);
  img[1] = static_cast<std::uint8_t>(pointer >> 8);
  img[4 + 14] = 0x42;  // first ring entry: terminal address 0x42
  return img;
}

TEST(MaintRead, LanSlotReadsEverything) {
  Fixture f;
  f.in.connIsLan = true;
  f.selected[3] = -1;
  // Prepared answers are queued by export name and used up one per call.
  f.dev.Fill("LGetErrorLogMemDump", ErrorImage(0x5004));
  f.dev.Fill("LGetTrace", std::vector<std::uint8_t>(2084, 0x11));
  f.dev.Fill("LGetKadoTime", {0x10, 0x27, 0, 0});
  f.dev.Fill("LGetVer", {'V', '1'});
  const auto r = f.Run();
  EXPECT_EQ(r.startComError, 0);
  EXPECT_FALSE(r.stoppedByUser);
  // On LAN the connection is opened and closed around the slot's calls. Versions come last, and
  // the four trace calls are one per channel.
  EXPECT_EQ(f.dev.Names(), (Names{"StartLan", "LGetErrorLogMemDump", "LGetTrace", "LGetTrace", "LGetTrace",
                                  "LGetTrace", "LGetKadoTime", "LGetHistory", "LGetVer", "EndLan"}));
  const auto& rec = f.st.records[3];
  EXPECT_EQ(rec.ErrCount(), 455);
  EXPECT_EQ(rec.ErrorEntry(0)[kElTerminal], 0x42);
  EXPECT_EQ(rec.TraceBlock(0)[0], 0x11);
  // 10 27 00 00 is a 32-bit value with the low byte first: 0x2710 = 10000.
  EXPECT_EQ(rec.OpTime(), 10000);
  EXPECT_EQ(rec.HistCount(), 100);
  EXPECT_EQ(rec.VersionText(0, 0), "V1");
  EXPECT_EQ(f.present[3], -1);
  EXPECT_EQ(f.st.ErrLogValid[3], -1);
  EXPECT_EQ(f.st.Trace(3, 3), -1);
  EXPECT_EQ(f.st.VersionValid[3], -1);
  EXPECT_EQ(f.st.SourceText[3], "KOB");
  EXPECT_EQ(f.failed[3], 0);
  EXPECT_TRUE(f.asked.empty());
  EXPECT_EQ(f.steps, 4);  // five steps against four per slot: never past the total
  EXPECT_EQ(f.st.DataDate, 46000.25);
}

// An X.25 slot reads one channel but three kinds of trace, 5, 7 and 8, which go to blocks 0, 4 and
// 8. Each answer is filled with a different value, so a block stored in the wrong place shows.
TEST(MaintRead, X25SlotTraceKindsAndBlocks) {
  Fixture f;
  f.in.connIsLan = true;
  f.selected[2] = -1;
  f.in.slotProtocol[2] = 3;
  f.in.protocolCode[2] = 4;
  f.dev.Fill("LGetErrorLogMemDump", ErrorImage(0x5004));
  for (std::uint8_t v : {0xA5, 0xA7, 0xA8}) f.dev.Fill("LGetTrace", std::vector<std::uint8_t>(2084, v));
  f.Run();
  std::vector<std::vector<std::int32_t>> args;
  for (const auto& c : f.dev.calls())
    if (c.name == "LGetTrace") args.push_back(c.args);
  EXPECT_EQ(args, (std::vector<std::vector<std::int32_t>>{{0, 4, 5}, {0, 4, 7}, {0, 4, 8}}));
  EXPECT_EQ(f.st.records[2].TraceBlock(0)[9], 0xA5);
  EXPECT_EQ(f.st.records[2].TraceBlock(4)[9], 0xA7);
  EXPECT_EQ(f.st.records[2].TraceBlock(8)[9], 0xA8);
  // Block 1 would be the second channel, which this slot does not have.
  EXPECT_EQ(f.st.records[2].TraceBlock(1)[9], 0);
}

TEST(MaintRead, SlotZeroHasTwoChannels) {
  Fixture f;
  f.selected[0] = -1;
  // The same protocol on slot 2 reads a single channel, so the doubling comes from the slot
  // number.
  f.in.slotProtocol[0] = 3;
  f.Run();
  EXPECT_EQ(f.CallsFor("GetTrace").size(), 6u);  // two channels of three kinds
}

// For protocol code 81 archives fetched by LTftpProc take the place of the error log and trace
// calls; time, history and versions are still read. Scope -1 fetches type 2 alone, scope 0 also
// types 3 and 6.
TEST(MaintRead, ZenginLanArchivesByScope) {
  struct Row {
    std::int16_t scope;
    std::vector<std::int32_t> types;
  };
  for (const Row& row : {Row{-1, {2}}, Row{0, {2, 3, 6}}}) {
    Fixture f;
    f.in.connIsLan = true;
    f.in.maintInfoScope = row.scope;
    f.in.tftpPort = 6969;
    f.in.protocolCode[5] = 81;
    f.selected[5] = -1;
    f.Run();
    std::vector<std::int32_t> types;
    std::vector<std::string> paths;
    for (const auto& c : f.dev.calls())
      if (c.name == "LTftpProc") {
        types.push_back(c.args[0]);
        EXPECT_EQ(c.args[3], 6969);
        paths.emplace_back(c.data.begin(), c.data.end());
      }
    EXPECT_EQ(types, row.types);
    // Received in a scratch folder below Temp under the archive's own name.
    EXPECT_EQ(fs::path(paths[0]).filename(), "LogTrace05.zip");
    EXPECT_EQ(fs::path(paths[0]).parent_path().parent_path(), f.dir.path / "Temp");
    EXPECT_TRUE(f.CallsFor("LGetErrorLogMemDump").empty());
    EXPECT_TRUE(f.CallsFor("LGetTrace").empty());
    EXPECT_EQ(f.CallsFor("LGetVer").size(), 1u);
    // The slot's earlier files are removed once, however many archives were fetched.
    EXPECT_EQ(f.deleted, std::vector<int>{5});
    EXPECT_EQ(f.st.ErrLogValid[5], -1);
    EXPECT_EQ(f.steps, 3);
  }
}

// The serial export takes the place of GetErrorLog and GetTrace. The archive ends up under the
// slot's own name, and the absence of LogTrace.tmp shows that it was moved and not copied.
TEST(MaintRead, ZenginSerialArchiveMovedIntoPlace) {
  Fixture f;
  f.in.protocolCode[3] = 82;
  f.selected[3] = -1;
  f.dev.Fill("GetZgMainteData", {'P', 'K'});
  f.Run();
  EXPECT_EQ(f.dev.Names(), (Names{"StartCom", "GetZgMainteData", "GetKadoTime", "GetHistory", "GetVer", "EndCom"}));
  EXPECT_TRUE(fs::exists(f.dir.path / "Temp/LogTrace03.zip"));
  EXPECT_FALSE(fs::exists(f.dir.path / "Temp/LogTrace.tmp"));
  EXPECT_EQ(f.st.ErrLogValid[3], -1);
  EXPECT_TRUE(f.asked.empty());
}

TEST(MaintRead, ZenginSerialMissingArchiveIsAFailure) {
  Fixture f;
  f.in.protocolCode[3] = 8;
  f.selected[3] = -1;
  // The library reports success but no file arrived: the move fails.
  f.Run();
  EXPECT_EQ(f.asked, std::vector<std::int32_t>{1892});
  // ErrLogValid stands for the archive on such a slot, so it must not be set on the library's
  // success alone; the file has to be in place.
  EXPECT_EQ(f.st.ErrLogValid[3], 0);
  EXPECT_EQ(f.failed[3], -1);
  // The delete hook has run because the fetch itself reported success. A fetch that returns an
  // error does not call it, as ZenginArchiveReplacedOnlyByAWholeRead checks.
  EXPECT_EQ(f.deleted, (std::vector<int>{3}));
}

TEST(MaintRead, BadErrorLogPointerAsksWithOwnCode) {
  Fixture f;
  f.in.connIsLan = true;
  f.selected[1] = -1;
  f.dev.Fill("LGetErrorLogMemDump", ErrorImage(0x4FFF));
  // A count that no successful parse would leave, since a parsed image gives 455; finding 3
  // afterwards proves the record was left alone.
  f.st.records[1].SetErrCount(3);
  f.Run();
  EXPECT_EQ(f.asked, std::vector<std::int32_t>{kErrBadErrorLogPointer});
  EXPECT_EQ(f.st.ErrLogValid[1], 0);
  EXPECT_EQ(f.st.records[1].ErrCount(), 3);  // nothing parsed
  EXPECT_EQ(f.CallsFor("LGetTrace").size(), 4u);  // Yes: the read goes on
}

TEST(MaintRead, NoAfterFailedTraceEndsRead) {
  Fixture f;
  f.answer = false;
  f.selected[1] = f.selected[4] = -1;
  // The first trace call succeeds and the second fails, so the failure comes after one channel has
  // already arrived.
  f.dev.Return("GetTrace", 0);
  f.dev.Return("GetTrace", 3901);
  const auto r = f.Run();
  EXPECT_TRUE(r.stoppedByUser);
  // A No skips the remaining steps and slot 4, but EndCom must still be called to close the port.
  EXPECT_EQ(f.dev.Names(), (Names{"StartCom", "GetErrorLog", "GetTrace", "GetTrace", "EndCom"}));
  EXPECT_EQ(f.asked, std::vector<std::int32_t>{3901});
  // Channel 0 arrived, yet its flag is off: a failed trace drops the flags of the whole slot.
  EXPECT_EQ(f.st.Trace(1, 0), 0);
  EXPECT_EQ(f.st.OpTimeValid[1], 0);
  EXPECT_EQ(f.present[1], -1);  // the error log read before stays shown
  EXPECT_EQ(f.st.SourceText[1], "KOB");
  EXPECT_EQ(f.failed[1], -1);
  EXPECT_EQ(f.failed[4], -1);  // the later selected slot is listed as failed
}

// What a slot shows before the read, the same for each slot: an error-log
// entry, CH1's trace, the operating time, history and versions, a source.
void ShowEarlier(Fixture& f, int slot) {
  const auto i = static_cast<std::size_t>(slot);
  MaintSlotRecord& rec = f.st.records[i];
  // Marker values that differ from what the fake device delivers, so that anything overwritten by
  // the read shows in the comparison of the record bytes.
  rec.SetErrCount(1);
  rec.ErrorEntry(0)[kElTerminal] = 0x77;
  rec.TraceBlock(0)[9] = 0x66;
  rec.SetOpTime(1234);
  rec.SetHistCount(1);
  f.st.ErrLogValid[i] = f.st.OpTimeValid[i] = f.st.HistoryValid[i] = f.st.VersionValid[i] = -1;
  f.st.Trace(slot, 0) = -1;
  f.st.SourceText[i] = "old.mnt3";
  f.present[i] = -1;
}

// A failed read of a slot that showed information keeps all of it, whatever
// step failed and whatever the answer; a No leaves the later slots as they
// were. A slot read whole takes what arrived.
TEST(MaintRead, FailedReadKeepsWhatTheSlotShowed) {
  struct Case {
    // Printed by SCOPED_TRACE to tell which row failed.
    const char* name;
    bool lan;
    const char* failing;  // the export that fails for slot 2
    bool answer;
    bool slot5Read;       // slot 5 was read (whole) after slot 2
  };
  // The rows cover failures from the connection to the last step, over both connections and with
  // both answers. With GetVer failing, all earlier steps have succeeded, and the slot must still
  // go back to what it showed.
  const Case cases[] = {
      {"connection, Yes", true, "StartLan", true, true},
      {"error log, No", true, "LGetErrorLogMemDump", false, false},
      {"trace, Yes", true, "LGetTrace", true, true},
      {"trace, No", false, "GetTrace", false, false},
      {"versions, Yes", false, "GetVer", true, true},
      {"history, No", false, "GetHistory", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.in.connIsLan = c.lan;
    f.answer = c.answer;
    f.selected[2] = f.selected[5] = -1;
    f.st.DataDate = 45000.0;
    ShowEarlier(f, 2);
    ShowEarlier(f, 5);
    // Copies taken before the run, since Run changes the state in place.
    const MaintState before = f.st;
    const MaintFlags presentBefore = f.present;
    // One failing answer is queued, so slot 2, read first, uses it up and slot 5 meets no error.
    f.dev.Return(c.failing, 6021);
    // One image for each slot read over LAN; an image without a usable pointer would raise a
    // question of its own and upset the check of asked.
    f.dev.Fill("LGetErrorLogMemDump", ErrorImage(0x5004));
    f.dev.Fill("LGetErrorLogMemDump", ErrorImage(0x5004));
    f.Run();
    EXPECT_EQ(f.asked, std::vector<std::int32_t>{6021});
    for (int slot : {2, 5}) {
      const auto i = static_cast<std::size_t>(slot);
      // Slot 2 keeps its data in each row; slot 5 does so only where a No ended the read before it
      // was reached.
      const bool kept = slot == 2 || !c.slot5Read;
      EXPECT_EQ(f.failed[i], kept ? -1 : 0) << slot;
      if (!kept) continue;
      // Compares the whole record, so results of steps that succeeded before the failure must not
      // remain either.
      EXPECT_TRUE(std::ranges::equal(f.st.records[i].Bytes(), before.records[i].Bytes())) << slot;
      EXPECT_EQ(f.st.ErrLogValid[i], -1) << slot;
      EXPECT_EQ(f.st.Trace(slot, 0), -1) << slot;
      EXPECT_EQ(f.st.OpTimeValid[i], -1) << slot;
      EXPECT_EQ(f.st.HistoryValid[i], -1) << slot;
      EXPECT_EQ(f.st.VersionValid[i], -1) << slot;
      EXPECT_EQ(f.st.SourceText[i], "old.mnt3") << slot;
      EXPECT_EQ(f.present[i], presentBefore[i]) << slot;
    }
    if (c.slot5Read) {
      EXPECT_EQ(f.st.SourceText[5], "KOB");
      EXPECT_EQ(f.st.records[5].ErrCount(), 455);  // the new error log
      // The date moves on as soon as one slot has taken new data, even though slot 2 still shows
      // its old data.
      EXPECT_EQ(f.st.DataDate, 46000.25);
    } else {
      EXPECT_EQ(f.st.DataDate, 45000.0);  // nothing new is shown
    }
  }
}

// A Zengin slot's archive from the read before stays when the new one does
// not arrive, and is replaced by one that arrives whole.
TEST(MaintRead, ZenginArchiveReplacedOnlyByAWholeRead) {
  for (const bool lan : {true, false}) {
    SCOPED_TRACE(lan ? "lan" : "serial");
    Fixture f;
    f.in.connIsLan = lan;
    f.in.protocolCode[3] = 83;
    f.selected[3] = -1;
    ShowEarlier(f, 3);
    const fs::path archive = f.dir.path / "Temp/LogTrace03.zip";
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // the read starts.
    std::ofstream(archive) << "earlier";
    const char* fetch = lan ? "LTftpProc" : "GetZgMainteData";
    f.dev.Return(fetch, 3423);
    f.Run();
    EXPECT_EQ(f.asked, std::vector<std::int32_t>{3423});
    EXPECT_EQ(testing::ReadAll(archive), (std::vector<std::uint8_t>{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    // The flag stays on because the earlier archive is still there to be shown.
    EXPECT_EQ(f.st.ErrLogValid[3], -1);
    EXPECT_TRUE(f.deleted.empty());

    f.dev.Clear();
    // asked collects over runs, so it is emptied before the second one. The slot is still selected
    // after the failure and is read again without setting the flag.
    f.asked.clear();
    f.dev.Fill(fetch, {'n', 'e', 'w'});
    f.Run();
    EXPECT_TRUE(f.asked.empty());
    EXPECT_EQ(testing::ReadAll(archive), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(f.deleted, std::vector<int>{3});
    // Nothing but the archive is left in Temp.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path / "Temp"), fs::directory_iterator()), 1);
  }
}

TEST(MaintRead, WorkFileFailures) {
  // The last three digits do not decide: 3392 and 3423 count as work file failures, 392 and 423 do
  // not.
  for (std::int32_t code : {3390, 3392, 1892, 3422, 3423, 11922, 11923}) EXPECT_TRUE(IsWorkFileFailure(code)) << code;
  for (std::int32_t code : {0, 392, 423, 3021, 3300, 3340, 6025, 11840}) EXPECT_FALSE(IsWorkFileFailure(code)) << code;
}

// This slot showed nothing before, so there is nothing to keep: what did arrive is taken and only
// the failed part is marked invalid. Compare FailedReadKeepsWhatTheSlotShowed, where the old data
// wins.
TEST(MaintRead, SerialPartlyFailedSlotStaysFailed) {
  Fixture f;
  f.selected[6] = -1;
  f.dev.Return("GetHistory", 4001);
  f.Run();
  EXPECT_EQ(f.asked, std::vector<std::int32_t>{4001});
  EXPECT_EQ(f.st.SourceText[6], "KOB");  // shown as read from the device ...
  EXPECT_EQ(f.failed[6], -1);            // ... but listed as failed
  EXPECT_EQ(f.st.HistoryValid[6], 0);
  EXPECT_EQ(f.st.VersionValid[6], -1);
  EXPECT_EQ(f.st.records[6].ErrCount(), 455);
}

TEST(MaintRead, EverythingFailsWithYes) {
  Fixture f;
  f.in.connIsLan = true;
  f.selected[0] = f.selected[6] = -1;
  // Queued for slot 0, which connects; the 11100 queued next is then met by slot 6.
  f.dev.Return("StartLan", 0);
  for (const char* name : {"LGetErrorLogMemDump", "LGetKadoTime", "LGetHistory", "LGetVer"}) f.dev.Return(name, 6001);
  f.dev.Return("StartLan", 11100);  // slot 6 cannot connect
  for (int i = 0; i < 4; ++i) f.dev.Return("LGetTrace", 3501);
  f.Run();
  EXPECT_EQ(f.failed[0], -1);
  EXPECT_EQ(f.failed[6], -1);
  // With no part read, the slot is not marked present and gets no source text.
  EXPECT_EQ(f.present[0], 0);
  EXPECT_EQ(f.st.SourceText[0], "");
  EXPECT_EQ(f.asked.back(), 11100);
}

// A serial port that does not open ends the read at once and is reported in startComError. A
// failed LAN connection belongs to one slot and goes through askContinue instead. EndCom is not
// called for a port that was never opened.
TEST(MaintRead, SerialPortNotOpened) {
  Fixture f;
  f.selected[2] = -1;
  f.dev.Return("StartCom", 1201);
  const auto r = f.Run();
  EXPECT_EQ(r.startComError, 1201);
  EXPECT_EQ(f.dev.Names(), Names{"StartCom"});
  // No read took place, so no date is set.
  EXPECT_FALSE(f.st.DataDate.has_value());
}

}  // namespace
}  // namespace kiptel
