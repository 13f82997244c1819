// A scripted, recording stand-in for the device libraries
// (app/services/device_api.h).
//
// Every call is logged with its export name, slot and arguments. Results
// come from a per-export queue (0 when the queue is empty); the output
// buffers of the read exports are filled from a per-export queue of byte
// images (left untouched when that queue is empty).
//
//   FakeDevice dev;                         // installs itself into Device()
//   dev.Return("LGetNetData", 11835);       // next LGetNetData fails
//   dev.Fill("GetComData", image);          // next GetComData delivers image
//   ... code under test ...
//   EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartLan", ...}));
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/services/device_api.h"

namespace kiptel::testing {

struct DeviceCall {
  std::string name;                 // export name, e.g. "LGetComData"
  std::int32_t slot = 0;            // slot argument (EndLan: its argument; StartLan: -1)
  std::vector<std::int32_t> args;   // the other integer arguments in order
  std::vector<std::uint8_t> data;   // bytes handed to a write export
  LanAddr addr;                     // StartLan only
};

class FakeDevice : public DeviceApi {
 public:
  FakeDevice();
  ~FakeDevice() override;
  FakeDevice(const FakeDevice&) = delete;
  FakeDevice& operator=(const FakeDevice&) = delete;

  // Script the next result of an export (queued per export name).
  void Return(const std::string& name, std::int32_t result);
  // Script the bytes the next call of a read export writes into its output
  // buffer (copied up to the buffer's size).
  void Fill(const std::string& name, std::vector<std::uint8_t> bytes);

  const std::vector<DeviceCall>& calls() const { return calls_; }
  std::vector<std::string> Names() const;
  void Clear();

  std::int32_t StartLan(const LanAddr& addr) override;
  std::int32_t EndLan(std::int32_t slot) override;
  std::int32_t KobReset(std::int16_t slot) override;
  std::int32_t LKobReset(std::int16_t slot) override;
  std::int32_t GetNetData(std::int16_t slot, std::int16_t layoutX25, std::span<std::uint8_t> cb) override;
  std::int32_t LGetNetData(std::int16_t slot, std::int16_t layoutX25, std::span<std::uint8_t> cb) override;
  std::int32_t SetNetData(std::int16_t slot, std::int16_t layoutX25, std::int32_t destDiffer,
                          std::span<std::uint8_t> cb) override;
  std::int32_t LSetNetData(std::int16_t slot, std::int16_t layoutX25, std::int32_t destDiffer,
                           std::span<std::uint8_t> cb) override;
  std::int32_t GetNetDataX25A(std::int16_t slot, std::span<std::uint8_t> cb) override;
  std::int32_t LGetNetDataX25A(std::int16_t slot, std::span<std::uint8_t> cb) override;
  std::int32_t SetNetDataX25A(std::int16_t slot, std::int32_t kind, std::int32_t groups,
                              std::span<std::uint8_t> cb) override;
  std::int32_t LSetNetDataX25A(std::int16_t slot, std::int32_t kind, std::int32_t groups,
                               std::span<std::uint8_t> cb) override;
  std::int32_t GetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25, std::span<std::uint8_t> image,
                          std::span<std::uint8_t> cb) override;
  std::int32_t LGetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25,
                           std::span<std::uint8_t> image, std::span<std::uint8_t> cb) override;
  std::int32_t SetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25, std::span<std::uint8_t> image,
                          std::span<std::uint8_t> cb) override;
  std::int32_t LSetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25,
                           std::span<std::uint8_t> image, std::span<std::uint8_t> cb) override;
  std::int32_t GetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind, std::span<std::uint8_t> image,
                              std::span<std::uint8_t> cb) override;
  std::int32_t LGetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                               std::span<std::uint8_t> image, std::span<std::uint8_t> cb) override;
  std::int32_t SetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind, std::span<std::uint8_t> image,
                              std::span<std::uint8_t> cb) override;
  std::int32_t LSetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                               std::span<std::uint8_t> image, std::span<std::uint8_t> cb) override;
  std::int32_t MemDump(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                       std::span<std::uint8_t> out) override;
  std::int32_t LMemDump(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                        std::span<std::uint8_t> out) override;
  std::int32_t MemPatch(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                        std::span<const std::uint8_t> data) override;
  std::int32_t LMemPatch(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                         std::span<const std::uint8_t> data) override;
  // The scripted fill of LSetProgLoad goes into its three result bytes
  // (02 30 00 when none is queued; the call's slot is the record's first
  // byte, its data the record); LSendReq's into its reply (data: the
  // request; args: the reply size).
  std::int32_t LSetProgLoad(std::span<const std::uint8_t> record, std::int32_t channel,
                            std::span<std::uint8_t, 3> result) override;
  std::int32_t LSendReq(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply) override;

  // Maintenance reads: fills go into the output buffer; a successful
  // GetErrorLog / GetHistory sets the count to 455 / 100. GetZgMainteData and
  // LTftpProc log the path as `data` (type, p1, p2, port as args) and, on
  // success with a queued fill, write that fill to the path.
  std::int32_t StartCom() override;
  std::int32_t EndCom() override;
  std::int32_t GetErrorLog(std::int16_t slot, std::int32_t& count, std::span<std::uint8_t> entries) override;
  std::int32_t LGetErrorLogMemDump(std::span<std::uint8_t> image) override;
  std::int32_t GetTrace(std::int16_t slot, std::int16_t channel, std::span<std::uint8_t> block, std::int32_t boardKind,
                        std::int32_t traceKind) override;
  std::int32_t LGetTrace(std::int16_t slot, std::int16_t channel, std::span<std::uint8_t> block,
                         std::int32_t boardKind, std::int32_t traceKind) override;
  std::int32_t GetHistory(std::int16_t slot, std::int32_t& count, std::span<std::uint8_t> records) override;
  std::int32_t LGetHistory(std::int16_t slot, std::int32_t& count, std::span<std::uint8_t> records) override;
  std::int32_t GetVer(std::int16_t slot, std::span<std::uint8_t> info) override;
  std::int32_t LGetVer(std::int16_t slot, std::span<std::uint8_t> info) override;
  std::int32_t GetKadoTime(std::int16_t slot, std::span<std::uint8_t> out) override;
  std::int32_t LGetKadoTime(std::int16_t slot, std::span<std::uint8_t> out) override;
  std::int32_t GetZgMainteData(const std::string& path, std::int16_t slot, std::int32_t p1, std::int32_t p2) override;
  // Package transfers log the path as `data` (p1, p2 as args); a Get with a
  // queued fill writes it to the path on success.
  std::int32_t GetZgSetupData(const std::string& path, std::int16_t slot, std::int32_t p1, std::int32_t p2) override;
  std::int32_t SetZgSetupData(const std::string& path, std::int16_t slot, std::int32_t p1, std::int32_t p2) override;
  std::int32_t LGetZgSetupData(const std::string& path, std::int32_t p1, std::int32_t p2) override;
  std::int32_t LSetZgSetupData(const std::string& path, std::int32_t p1, std::int32_t p2) override;
  // Journal exchange: the key agreement answers `cipherKey`; the journal
  // receive logs the path and writes its queued fill like the package
  // receive; the send logs the bytes of the file it was given as `data`.
  std::int32_t cipherKey = 1234567;
  std::int32_t CGetCipherKey(std::int32_t& key, std::int16_t slot) override;
  std::int32_t LGetCipherKey(std::int32_t& key) override;
  std::int32_t CRecvJTSFile(const std::string& path, std::int16_t slot) override;
  std::int32_t LRecvJTSFile(const std::string& path) override;
  std::int32_t CSendJTSFile(const std::string& path, std::int16_t slot) override;
  std::int32_t LSendJTSFile(const std::string& path) override;
  std::int32_t LGetMyAddr(std::span<std::uint8_t, 4> address) override;
  std::int32_t LTftpProc(const std::string& path, std::int32_t type, std::int32_t p1, std::int32_t p2,
                         std::int32_t port, std::span<const std::uint8_t, 4> myAddr) override;

  // Program images, storage dump, device control: args are segment, offset
  // and byte count (FRomClear: kind; ExecDiag: test); the answer of an
  // extension-area check is the first byte of its fill (0 when none).
  std::int32_t GetProgram(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                          std::span<std::uint8_t> out) override;
  std::int32_t LGetProgram(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                           std::span<std::uint8_t> out) override;
  std::int32_t SetProgram(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                          std::span<const std::uint8_t> data) override;
  std::int32_t LSetProgram(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                           std::span<const std::uint8_t> data) override;
  std::int32_t FRomClear(std::int16_t slot, std::int32_t kind) override;
  std::int32_t LFRomClear(std::int16_t slot, std::int32_t kind) override;
  std::int32_t ExtAreaCheck(std::int16_t slot, std::int32_t& answer) override;
  std::int32_t LExtAreaCheck(std::int16_t slot, std::int32_t& answer) override;
  std::int32_t MemSDump(std::int16_t slot, std::int32_t segment, std::int32_t offset,
                        std::span<std::uint8_t> out) override;
  std::int32_t ExecDiag(std::int16_t slot, std::int32_t test) override;
  std::int32_t InitTbl(std::int16_t slot) override;

  // Connection exports: `slot` is -1; args: the port, the version or the waits.
  std::int32_t OpenCom(std::int32_t port) override;
  std::int32_t SaveCom(std::int32_t port) override;
  std::int32_t InitCom(std::int32_t port) override;
  std::int32_t RestoreCom(std::int32_t port) override;
  std::int32_t CloseCom(std::int32_t port) override;
  std::int32_t StartupWinsock(std::int32_t major, std::int32_t minor) override;
  std::int32_t SetWSTOut(std::int32_t normal, std::int32_t flash) override;
  std::int32_t CleanupWinsock() override;

  // Clock: GetKobTime / LGetKobTime take a fill of six bytes (hour, minute,
  // second, year, month, day) into their arrays; the set forms log the six
  // values as args (time, then date). Loopback: a fill goes into the MAC
  // (args: the four address values). Journal request: CReqJournalTransmit
  // logs its slot.
  std::int32_t GetKobTime(std::int16_t slot, std::array<std::int32_t, 3>& time,
                          std::array<std::int32_t, 3>& date) override;
  std::int32_t LGetKobTime(std::int16_t slot, std::array<std::int32_t, 3>& time,
                           std::array<std::int32_t, 3>& date) override;
  std::int32_t SetKobTime(std::int16_t slot, const std::array<std::int32_t, 3>& time,
                          const std::array<std::int32_t, 3>& date) override;
  std::int32_t LSetKobTime(std::int16_t slot, const std::array<std::int32_t, 3>& time,
                           const std::array<std::int32_t, 3>& date) override;
  std::int32_t ExecLoopback(std::int16_t slot, const std::array<std::int32_t, 4>& addr,
                            std::span<std::uint8_t, 6> mac) override;
  std::int32_t SetLoopback(std::int16_t slot, const std::array<std::int32_t, 4>& addr,
                           std::span<std::uint8_t, 6> mac) override;
  std::int32_t ExecLoopback2() override;
  std::int32_t CReqJournalTransmit(std::int16_t slot) override;
  std::int32_t LReqJournalTransmit() override;
  // Status request: a fill goes into the 72-byte record.
  std::int32_t GetStatus(std::int16_t slot, std::span<std::uint8_t> record) override;
  std::int32_t LGetStatus(std::int16_t slot, std::span<std::uint8_t> record) override;
  // NAC and ACT tables: a fill goes into the table.
  std::int32_t GetNacTbl(std::int16_t slot, std::span<std::uint8_t> table) override;
  std::int32_t GetActTbl(std::int16_t slot, std::span<std::uint8_t> table) override;
  std::int32_t LGetNacTbl(std::int16_t slot, std::span<std::uint8_t> table) override;
  std::int32_t LGetActTbl(std::int16_t slot, std::span<std::uint8_t> table) override;

 private:
  std::int32_t Record(DeviceCall call, std::span<std::uint8_t> out = {});
  std::int32_t RecordFile(DeviceCall call, const std::string& path);

  std::vector<DeviceCall> calls_;
  std::map<std::string, std::deque<std::int32_t>> results_;
  std::map<std::string, std::deque<std::vector<std::uint8_t>>> fills_;
  DeviceApi* saved_ = nullptr;
};

}  // namespace kiptel::testing
