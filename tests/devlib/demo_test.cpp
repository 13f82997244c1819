// The demo device read back through the real libraries, as the program
// reads a unit: every slot's setup as it was written, and each kind of
// maintenance information in the form its readers take; and the program's own
// setup read of every slot, packages and journal included.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/editors/mu/slottable.h"
#include "app/maint/read.h"
#include "app/maint/record.h"
#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "app/setupdata/transfer.h"
#include "app/zgpkg/certdir.h"
#include "app/zgpkg/journal.h"
#include "app/zgpkg/record.h"
#include "app/zgpkg/service.h"
#include "devlib/brevik/include/brevik.h"
#include "devlib/common/bytes.h"
#include "devlib/common/maint_records.h"
#include "devlib/tonmar/include/tonmar.h"
#include "platform/zipfile.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/testsupport.h"
#include "tests/support/device_e2e.h"
#include "tests/support/fake_ui.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_members.h"

namespace {

using devsim::DeviceLibrary;
using Bytes = std::vector<uint8_t>;

const DeviceLibrary& tonmar() {
  static DeviceLibrary lib("libtonmar.so");
  return lib;
}
const DeviceLibrary& brevik() {
  static DeviceLibrary lib("libbrevik.so");
  return lib;
}

bool is_bcd(uint8_t b, int max) {
  return (b >> 4) < 10 && (b & 15) < 10 && static_cast<int>(devlib::bcd_value(b)) <= max;
}

// The trace kinds the maintenance read asks for on a slot, by channel.
std::vector<std::vector<int>> trace_kinds(const devsim::DemoSlot& d) {
  std::vector<std::vector<int>> kinds;
  if (d.protocol == 4) return {{5, 7, 8}};
  const int channels = d.slot == 0 ? 2 : 4;
  for (int c = 0; c < channels; ++c) {
    if (d.protocol == 5)
      kinds.push_back({5 + c, 21 + c, 37 + c});
    else
      kinds.push_back({5 + c});
  }
  return kinds;
}

Bytes file_bytes(const std::filesystem::path& p) {
  const std::string b = kiptel::testing::ReadBytes(p);
  return Bytes(b.begin(), b.end());
}

bool zengin(const devsim::DemoSlot& d) {
  return d.protocol == 8 || d.protocol == 81 || d.protocol == 82 || d.protocol == 83;
}

class DemoDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = new devsim::Simulator;
    setups_ = new std::vector<devsim::DemoSetup>(devsim::load_demo(*sim_));
  }
  static void TearDownTestSuite() {
    delete setups_;
    delete sim_;
  }
  void SetUp() override {
    ASSERT_TRUE(tonmar().ok()) << tonmar().error();
    ASSERT_TRUE(brevik().ok()) << brevik().error();
    const int32_t version[2] = {2, 0};
    ASSERT_EQ(L<StartupWinsock_t>("StartupWinsock")(version), 0);
    ASSERT_EQ(L<SetWSTOut_t>("SetWSTOut")(20, 120), 0);
  }
  template <class Fn>
  static Fn L(const char* name) {
    return tonmar().fn<Fn>(name);
  }
  template <class Fn>
  static Fn B(const char* name) {
    return brevik().fn<Fn>(name);
  }
  static void connect(int slot) {
    const auto a = sim_->lan_address(slot);
    ASSERT_EQ(L<StartLan_t>("StartLan")(a.data()), 0);
  }
  static void disconnect() { L<EndLan_t>("EndLan")(0); }

  static devsim::Simulator* sim_;
  static std::vector<devsim::DemoSetup>* setups_;
};

devsim::Simulator* DemoDevice::sim_ = nullptr;
std::vector<devsim::DemoSetup>* DemoDevice::setups_ = nullptr;

TEST_F(DemoDevice, EverySetupReadsBackAsItWasWritten) {
  ASSERT_EQ(setups_->size(), devsim::kDemoSlotCount);
  for (const auto& setup : *setups_) {
    const devsim::DemoSlot& d = setup.slot;
    SCOPED_TRACE("slot " + std::to_string(d.slot));
    ASSERT_NO_FATAL_FAILURE(connect(d.slot));
    Bytes rec(setup.common_block.size(), 0);
    const int32_t x25 = d.protocol == 4 ? 1 : 0;
    if (d.protocol == 5)
      EXPECT_EQ(L<LGetNetDataX25A_t>("LGetNetDataX25A")(d.slot, rec.data()), 0);
    else
      EXPECT_EQ(L<LGetNetData_t>("LGetNetData")(d.slot, x25, rec.data()), 0);
    for (size_t c = 0; c < setup.images.size(); ++c) {
      Bytes image(setup.images[c].size(), 0);
      const int32_t ch = static_cast<int32_t>(c);
      if (d.protocol == 5)
        EXPECT_EQ(L<LGetComDataX25A_t>("LGetComDataX25A")(d.slot, ch, 5, image.data(), rec.data()), 0);
      else
        EXPECT_EQ(L<LGetComData_t>("LGetComData")(d.slot, ch, x25, image.data(), rec.data()), 0);
      EXPECT_EQ(image, setup.images[c]) << "channel " << c;
    }
    EXPECT_EQ(rec, setup.common_block);
    if (zengin(d)) {
      // The extended-parameter package: a zip archive holding system.conf,
      // and for the TLS board its certificate archive.
      const std::string path = std::string(::testing::TempDir()) + "demo_package.zip";
      EXPECT_EQ(L<LGetZgSetupData_t>("LGetZgSetupData")(path.c_str(), 0, 0), 0);
      std::vector<kiptel::ZipEntry> members;
      EXPECT_EQ(kiptel::ZipList(path, members), kiptel::ZipError::None);
      std::vector<std::string> names;
      for (const kiptel::ZipEntry& m : members) names.push_back(m.name);
      std::vector<std::string> expected{"system.conf"};
      if (d.protocol == 83) expected.push_back("cert.zip");
      EXPECT_EQ(names, expected);
      std::remove(path.c_str());
    }
    disconnect();
  }
}

TEST_F(DemoDevice, MaintenanceInformationIsWellFormedForItsReaders) {
  for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
    SCOPED_TRACE("slot " + std::to_string(d.slot));
    ASSERT_NO_FATAL_FAILURE(connect(d.slot));

    int32_t time[3] = {}, date[3] = {};
    EXPECT_EQ(L<LGetKobTime_t>("LGetKobTime")(d.slot, time, date), 0);
    EXPECT_TRUE(date[1] >= 1 && date[1] <= 12 && date[2] >= 1 && date[2] <= 31 && time[0] < 24 && time[1] < 60);

    uint8_t op[4] = {};
    EXPECT_EQ(L<LGetKadoTime_t>("LGetKadoTime")(d.slot, op), 0);
    EXPECT_GT(devlib::get_le32(op), 86400u);

    // History: newest first, the entries written so far, then empty ones.
    int32_t count = 0;
    Bytes history(100 * 88, 0);
    EXPECT_EQ(L<LGetHistory_t>("LGetHistory")(d.slot, &count, history.data()), 0);
    EXPECT_EQ(count, 100);
    int written = 0;
    for (int i = 0; i < 100; ++i) {
      const uint8_t* r = history.data() + 88 * i;
      if (devlib::get_le32(r) == 0) continue;
      EXPECT_EQ(written, i) << "an empty record before a written one";
      ++written;
      EXPECT_TRUE(devlib::get_le32(r + 4) >= 1 && devlib::get_le32(r + 4) <= 12 && devlib::get_le32(r + 8) >= 1 &&
                  devlib::get_le32(r + 8) <= 31 && devlib::get_le32(r + 12) < 24)
          << "record " << i;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 32)).substr(0, std::strlen(d.board)), d.board);
    }
    EXPECT_GT(written, 1);

    // Versions: sixteen texts of eight characters, type first.
    Bytes ver(devlib::kVersionInfoSize, 0);
    EXPECT_EQ(L<LGetVer_t>("LGetVer")(d.slot, ver.data()), 0);
    for (size_t t = 0; t < 16; ++t) {
      EXPECT_NE(ver[9 * t], 0) << "text " << t;
      EXPECT_EQ(ver[9 * t + 8], 0) << "text " << t;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ver.data())), "TQ-5180 ");

    if (!zengin(d)) {
      // The error-log memory: a write pointer inside it, and entries whose
      // times are BCD.
      Bytes image(16384, 0);
      EXPECT_EQ(L<LGetErrorLogMemDump_t>("LGetErrorLogMemDump")(image.data()), 0);
      const size_t pointer = devlib::get_le16(image.data());
      EXPECT_TRUE(pointer >= 0x5004 && pointer < 0x9000 && (pointer - 0x5004) % 36 == 0);
      size_t entries = 0;
      for (size_t at = 4; at + 36 <= image.size(); at += 36) {
        const uint8_t* e = image.data() + at;
        if (e[3] == 0) continue;
        ++entries;
        EXPECT_TRUE(is_bcd(e[0], 23) && is_bcd(e[1], 59) && is_bcd(e[2], 59)) << "entry at " << at;
        EXPECT_LE(e[15], 10) << "entry at " << at;
      }
      EXPECT_EQ(entries, 10u);

      // Every trace the maintenance read asks for: the line traces hold
      // records, the packet traces their two rings.
      for (const auto& channel : trace_kinds(d)) {
        for (int kind : channel) {
          SCOPED_TRACE("trace kind " + std::to_string(kind));
          Bytes block(2084, 0);
          ASSERT_EQ(L<LGetTrace_t>("LGetTrace")(d.slot, 0, block.data(), d.protocol, kind), 0);
          const uint8_t* data = block.data() + 4;
          const bool packets = (d.protocol == 4 && kind == 7) || (d.protocol == 5 && kind >= 21 && kind <= 24);
          if (packets) {
            const size_t base = devlib::get_be16(block.data() + 2052 + 4);
            const size_t write = devlib::get_le16(data);
            EXPECT_TRUE(write > base && write - base + 8 < 1040);
            EXPECT_EQ(data[8 + 1], 0xFF);  // the first packet entry: power on
            EXPECT_NE(data[1048 + 1], 0);  // state ring: the first entry's channel
            continue;
          }
          size_t records = 0;
          for (size_t i = 0; i < 2048; ++i) records += data[i] != 0;
          EXPECT_GT(records, 32u);
        }
      }
    }
    disconnect();
  }
}

TEST_F(DemoDevice, TheSerialLineReadsTheSameDevice) {
  const kiptel::testing::SimulatorCom com(*sim_);
  ASSERT_EQ(B<OpenCom_t>("OpenCom")(0), 0);
  ASSERT_EQ(B<SaveCom_t>("SaveCom")(0), 0);
  ASSERT_EQ(B<InitCom_t>("InitCom")(0), 0);
  const devsim::DemoSetup& bsc = (*setups_)[1];
  Bytes rec(bsc.common_block.size(), 0);
  EXPECT_EQ(B<GetNetData_t>("GetNetData")(1, 0, rec.data()), 0);
  EXPECT_EQ(rec, bsc.common_block);
  // The serial error log (F6) holds the same entries as the LAN's memory.
  ASSERT_EQ(B<StartCom_t>("StartCom")(), 0);
  int32_t count = 0;
  Bytes entries(devlib::kErrorLogMaxEntries * devlib::kErrorLogEntrySize, 0);
  EXPECT_EQ(B<GetErrorLog_t>("GetErrorLog")(1, &count, entries.data()), 0);
  EXPECT_EQ(count, 10);
  Bytes block(2084, 0);
  EXPECT_EQ(B<GetTrace_t>("GetTrace")(1, 0, block.data(), 0, 5), 0);
  EXPECT_EQ(block[4], 0xF5);  // BSC line trace: power on first
  EXPECT_EQ(B<EndCom_t>("EndCom")(), 0);
  EXPECT_EQ(B<RestoreCom_t>("RestoreCom")(0), 0);
  EXPECT_EQ(B<CloseCom_t>("CloseCom")(0), 0);
}

// The program's state a test sets up, put back as at start when it ends.
struct ProgramState {
  ProgramState() { Reset(); }
  ~ProgramState() {
    kiptel::Device() = nullptr;
    Reset();
  }
  static void Reset() {
    kiptel::ZgPkgReset();
    kiptel::Setup().Reset();
    kiptel::ResetAppState();
  }
};

// What the setup editors' "KOBからの読込" does with every slot ticked, over the
// LAN and over the serial line (the two demo modes): the program's read
// (setup, packages with the code-81 journal step, extension area) with its
// package services. Every slot ends done without a question; the
// journal-transfer board's journal settings, the TLS board's settings and
// certificates arrive; the main control unit's slot table names the boards
// and their own addresses, as the slot-table sheet shows them.
class DemoDeviceInTheProgram : public ::testing::TestWithParam<kiptel::testing::Road> {};

TEST_P(DemoDeviceInTheProgram, EverySlotReadsDone) {
  using namespace kiptel;
  const bool lan = GetParam().lan;
  kiptel::testing::DeviceBench bench;
  const std::vector<devsim::DemoSetup> setups = devsim::load_demo(bench.sim);
  ASSERT_NO_FATAL_FAILURE(bench.OpenRoad(lan));
  kiptel::testing::TempFolder dir("demoread");
  ProgramState state;
  AppState& app = App();
  app.paths.TempDir = dir.path / "Temp";
  app.paths.CertDir = dir.path / "Cert";
  std::filesystem::create_directory(app.paths.TempDir);
  std::filesystem::create_directory(app.paths.CertDir);
  app.ConnIsLan = lan ? -1 : 0;
  for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
    const auto s = static_cast<std::size_t>(d.slot);
    app.ini.SlotTable[s].itejun = static_cast<std::int16_t>(d.protocol);
    app.SlotProtocol[s] = SlotProtocolForCode(d.protocol);
    app.SlotLayoutX25[s] = LayoutX25ForCode(d.protocol);
    app.ini.SlotLanAddr[s] = bench.LanAddress(d.slot);
    kiptel::Setup().SlotSelected[s] = kFlagSet;
  }
  Device() = &bench.api;
  kiptel::testing::FakeDialogs dialogs;  // any question fails the test
  ZtcpPackage ztcp;
  ZtlsPackage ztls;
  DefaultsHooks hooks;
  TransferCtx t{SetupCtx{app, kiptel::Setup(), &dialogs}, &bench.api, hooks, &ztcp, &ztls};
  RunDeviceRead(t, 0, kExtMaskEditor, [] {}, [] {});

  const SetupState& st = kiptel::Setup();
  for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
    const auto s = static_cast<std::size_t>(d.slot);
    EXPECT_EQ(st.SlotFailed[s], kFlagClear) << "slot " << d.slot;
    EXPECT_EQ(st.SlotLoaded[s], kFlagSet) << "slot " << d.slot;
    EXPECT_EQ(st.SlotSource[s], kSlotSourceDevice) << "slot " << d.slot;
  }

  EXPECT_EQ(JtsText(ZgPkg().journal[10]), setups[10].journal);
  EXPECT_FALSE(ZgPkg().journal[10].key.empty());
  const ZtlsExtRecord& tls = ZgPkg().ztls[12];
  EXPECT_FALSE(tls.Crl[0].Url.empty());
  EXPECT_FALSE(tls.ServerCertBlocks[0].Suites[0].SuiteName.empty());
  EXPECT_EQ(IsTlsRemoteEntryEmpty(tls, 0), 0);
  const CertFolders certs = CertFoldersOf(app.paths.CertDir, 12);
  for (const std::filesystem::path& f :
       {certs.scert1 / "server.pem", certs.rcert / "ca.pem", certs.ccert1 / "client.pem"})
    EXPECT_NE(kiptel::testing::ReadBytes(f).find("BEGIN CERTIFICATE"), std::string::npos) << f;

  mu::SlotTableSheet table(kiptel::Setup());
  table.DispAll(mu::McuTableNewFormat(st));
  for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
    if (d.slot == 0) continue;
    SCOPED_TRACE("slot table row " + std::to_string(d.slot));
    EXPECT_EQ(table.Cell(d.slot, mu::kColBoard), std::string(d.board).substr(0, 3));
    EXPECT_EQ(table.Cell(d.slot, mu::kColOwnIp), "172.16.1." + std::to_string(10 + d.slot));
    EXPECT_FALSE(table.Cell(d.slot, mu::kColAttr).empty());
  }
}

// What the maintenance window's "KOBからの読込" does with every slot ticked
// and the wider scope ("ﾒﾝﾃ情報+設定情報"), over both demo roads: every slot
// ends done without a question (the result list says 正常終了 for all), the
// line boards with their error logs and traces, the Zengin boards with their
// archives as the board holds them (over the serial line the log and trace
// archive; over the LAN also the internal information and the core dump).
TEST_P(DemoDeviceInTheProgram, EverySlotsMaintenanceReadsDone) {
  using namespace kiptel;
  const bool lan = GetParam().lan;
  kiptel::testing::DeviceBench bench;
  const std::vector<devsim::DemoSetup> setups = devsim::load_demo(bench.sim);
  ASSERT_NO_FATAL_FAILURE(bench.OpenRoad(lan));
  kiptel::testing::TempFolder dir("demomaint");
  std::filesystem::create_directory(dir.path / "Temp");
  MaintReadInput in;
  in.connIsLan = lan;
  in.maintInfoScope = 0;
  in.tftpPort = 0;
  in.workDir = dir.path;
  MaintFlags selected{}, present{}, failed{};
  for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
    const auto s = static_cast<std::size_t>(d.slot);
    in.protocolCode[s] = d.protocol;
    in.slotProtocol[s] = SlotProtocolForCode(d.protocol);
    in.lanAddr[s] = bench.LanAddress(d.slot);
    selected[s] = -1;
  }
  MaintReadHooks hooks;
  hooks.askContinue = [](std::int32_t code) {
    ADD_FAILURE() << "a step failed with " << code;
    return true;
  };
  MaintState st;
  const MaintReadResult r = ReadMaintFromDevice(bench.api, in, st, present, selected, failed, hooks);
  EXPECT_EQ(r.startComError, 0);
  EXPECT_FALSE(r.stoppedByUser);

  for (const devsim::DemoSetup& setup : setups) {
    const devsim::DemoSlot& d = setup.slot;
    const auto s = static_cast<std::size_t>(d.slot);
    SCOPED_TRACE("slot " + std::to_string(d.slot));
    EXPECT_EQ(failed[s], 0);
    EXPECT_EQ(present[s], -1);
    EXPECT_EQ(st.ErrLogValid[s], -1);
    EXPECT_EQ(st.VersionValid[s], -1);
    if (!zengin(d)) {
      EXPECT_GT(st.records[s].ErrCount(), 0);
      continue;
    }
    const Bytes log_trace = file_bytes(dir.path / GetFnMaint(d.slot));
    EXPECT_EQ(log_trace, setup.log_trace);
    EXPECT_EQ(kiptel::testing::Members(log_trace), (std::vector<std::string>{"errlog.txt", "trace.trc"}));
    const Bytes trace = kiptel::testing::Member(log_trace, "trace.trc");
    EXPECT_GT(trace.size(), 100u);
    EXPECT_NE(kiptel::testing::Member(log_trace, "errlog.txt").size(), 0u);
    for (const auto& [name, want] : {std::pair{GetFnInt(d.slot), &setup.internal_info},
                                     std::pair{GetFnCoreDump(d.slot), &setup.core_dump}}) {
      if (lan) {
        EXPECT_EQ(file_bytes(dir.path / name), *want) << name;
        EXPECT_EQ(kiptel::testing::Members(*want).size(), 1u) << name;
      } else {
        EXPECT_FALSE(std::filesystem::exists(dir.path / name)) << name;
      }
    }
  }
}

using kiptel::testing::Road;
INSTANTIATE_TEST_SUITE_P(Roads, DemoDeviceInTheProgram, ::testing::Values(Road{"lan", true}, Road{"serial", false}),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

}  // namespace
