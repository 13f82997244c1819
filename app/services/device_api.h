// What the application core asks of the device libraries.
//
// Principles of operation
//   The core reaches a device only through `DeviceApi`: one method per
//   library export it calls, named as the export, serial form and LAN form
//   ("L" prefix) side by side. The program installs the binding to
//   libbrevik.so / libtonmar.so; tests install a scripted fake
//   (tests/support/fake_device.h) or the binding against the simulator.
//
//   Every method returns the export's result value: 0 on success, otherwise
//   the operation base plus a low code or the device's status byte (see the
//   result-code messages, errmsg.h). Buffers are the caller's byte images; a
//   span's size is the size the export writes or reads at most.
//
//   Calls are made on the GUI thread, one at a time; over the LAN each slot's
//   exchange is framed by StartLan ... EndLan. The program's binding carries
//   each call out on the long-operation frame's device worker thread and
//   returns when it has ended, the windows staying live meanwhile
//   (app/services/qt/longop/frame.h): a caller needs nothing of its own for that,
//   and must not call from a thread of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kiptel {

// One slot's LAN address as the LAN library takes it: the four octets in
// written order and the TCP port (five 32-bit values).
struct LanAddr {
  std::int32_t ip[4] = {0, 0, 0, 0};
  std::int32_t port = 999;
  bool operator==(const LanAddr&) const = default;
};

// Result of a call the installed binding does not offer (the loader's
// "export missing" value).
inline constexpr std::int32_t kDeviceApiUnavailable = 399;

// Sizes of the records the status and NAC/ACT exports fill.
inline constexpr std::size_t kStatusRecordSize = 72;
inline constexpr std::size_t kNacActTableSize = 765;
// The table builders' lists: at most 255 entries of 4 bytes.
inline constexpr std::size_t kNacActListSize = 1020;

class DeviceApi {
 public:
  virtual ~DeviceApi() = default;

  // LAN connection of one slot.
  virtual std::int32_t StartLan(const LanAddr& addr) = 0;
  virtual std::int32_t EndLan(std::int32_t slot) = 0;

  // Reset request of one slot.
  virtual std::int32_t KobReset(std::int16_t slot) = 0;
  virtual std::int32_t LKobReset(std::int16_t slot) = 0;

  // Network data into / from the record's CommonBlock image.
  virtual std::int32_t GetNetData(std::int16_t slot, std::int16_t layoutX25, std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t LGetNetData(std::int16_t slot, std::int16_t layoutX25, std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t SetNetData(std::int16_t slot, std::int16_t layoutX25, std::int32_t destDiffer,
                                  std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t LSetNetData(std::int16_t slot, std::int16_t layoutX25, std::int32_t destDiffer,
                                   std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t GetNetDataX25A(std::int16_t slot, std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t LGetNetDataX25A(std::int16_t slot, std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t SetNetDataX25A(std::int16_t slot, std::int32_t protocolKind, std::int32_t groups,
                                      std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t LSetNetDataX25A(std::int16_t slot, std::int32_t protocolKind, std::int32_t groups,
                                       std::span<std::uint8_t> commonBlock) = 0;

  // Channel images (1,024 bytes, or 4,096 with the X.25 layout); the
  // CommonBlock span may be empty where the export takes a null pointer.
  virtual std::int32_t GetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25,
                                  std::span<std::uint8_t> image, std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t LGetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25,
                                   std::span<std::uint8_t> image, std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t SetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25,
                                  std::span<std::uint8_t> image, std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t LSetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25,
                                   std::span<std::uint8_t> image, std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t GetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t protocolKind,
                                      std::span<std::uint8_t> image, std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t LGetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t protocolKind,
                                       std::span<std::uint8_t> image, std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t SetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t protocolKind,
                                      std::span<std::uint8_t> image, std::span<std::uint8_t> commonBlock) = 0;
  virtual std::int32_t LSetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t protocolKind,
                                       std::span<std::uint8_t> image, std::span<std::uint8_t> commonBlock) = 0;

  // Device memory (count at most 2,048 bytes: the span's size).
  virtual std::int32_t MemDump(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                               std::span<std::uint8_t> out) = 0;
  virtual std::int32_t LMemDump(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                                std::span<std::uint8_t> out) = 0;
  virtual std::int32_t MemPatch(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                                std::span<const std::uint8_t> data) = 0;
  virtual std::int32_t LMemPatch(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                                 std::span<const std::uint8_t> data) = 0;

  // Program load of one 1,027-byte firmware record over the open LAN
  // connection; `result` gets the device's three result bytes (02 30 00:
  // loaded). A binding without the export answers kDeviceApiUnavailable.
  virtual std::int32_t LSetProgLoad(std::span<const std::uint8_t> /*record*/, std::int32_t /*channel*/,
                                    std::span<std::uint8_t, 3> /*result*/) {
    return kDeviceApiUnavailable;
  }
  // Sends a caller-built message over the open LAN connection and keeps the
  // first reply.size() bytes of the reply (the rest of `reply` untouched
  // when fewer came).
  virtual std::int32_t LSendReq(std::span<const std::uint8_t> /*request*/, std::span<std::uint8_t> /*reply*/) {
    return kDeviceApiUnavailable;
  }

  // ---- maintenance information ----
  // Serial port bracket of the maintenance reads (they do not raise DTR).
  virtual std::int32_t StartCom() { return kDeviceApiUnavailable; }
  virtual std::int32_t EndCom() { return kDeviceApiUnavailable; }
  // Error log: up to 455 entries of 60 bytes (entries: 27,300 bytes) and
  // their count.
  virtual std::int32_t GetErrorLog(std::int16_t /*slot*/, std::int32_t& /*count*/, std::span<std::uint8_t> /*entries*/) {
    return kDeviceApiUnavailable;
  }
  // The 16,384-byte error-log memory image of the connected slot.
  virtual std::int32_t LGetErrorLogMemDump(std::span<std::uint8_t> /*image*/) { return kDeviceApiUnavailable; }
  // One trace block of 2,084 bytes.
  virtual std::int32_t GetTrace(std::int16_t /*slot*/, std::int16_t /*channel*/, std::span<std::uint8_t> /*block*/,
                                std::int32_t /*boardKind*/, std::int32_t /*traceKind*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LGetTrace(std::int16_t /*slot*/, std::int16_t /*channel*/, std::span<std::uint8_t> /*block*/,
                                 std::int32_t /*boardKind*/, std::int32_t /*traceKind*/) {
    return kDeviceApiUnavailable;
  }
  // History: 100 records of 88 bytes (8,800 bytes) and their count.
  virtual std::int32_t GetHistory(std::int16_t /*slot*/, std::int32_t& /*count*/, std::span<std::uint8_t> /*records*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LGetHistory(std::int16_t /*slot*/, std::int32_t& /*count*/, std::span<std::uint8_t> /*records*/) {
    return kDeviceApiUnavailable;
  }
  // Versions: sixteen texts of 9 bytes (144 bytes).
  virtual std::int32_t GetVer(std::int16_t /*slot*/, std::span<std::uint8_t> /*info*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t LGetVer(std::int16_t /*slot*/, std::span<std::uint8_t> /*info*/) { return kDeviceApiUnavailable; }
  // Operating time: 4 bytes.
  virtual std::int32_t GetKadoTime(std::int16_t /*slot*/, std::span<std::uint8_t> /*out*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LGetKadoTime(std::int16_t /*slot*/, std::span<std::uint8_t> /*out*/) {
    return kDeviceApiUnavailable;
  }
  // Maintenance archive of a Zengin-family board into `path` (serial).
  virtual std::int32_t GetZgMainteData(const std::string& /*path*/, std::int16_t /*slot*/, std::int32_t /*p1*/,
                                       std::int32_t /*p2*/) {
    return kDeviceApiUnavailable;
  }
  // The computer's own IPv4 address (4 octets) and a TFTP exchange with the
  // computer as server (type 2, 3, 6: the device writes `path`).
  virtual std::int32_t LGetMyAddr(std::span<std::uint8_t, 4> /*address*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t LTftpProc(const std::string& /*path*/, std::int32_t /*type*/, std::int32_t /*p1*/,
                                 std::int32_t /*p2*/, std::int32_t /*port*/, std::span<const std::uint8_t, 4> /*myAddr*/) {
    return kDeviceApiUnavailable;
  }

  // ---- connection (the COM port dialog) ----
  // Serial line: open, keep and set up the port (index 0..3), give it up.
  virtual std::int32_t OpenCom(std::int32_t /*port*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t SaveCom(std::int32_t /*port*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t InitCom(std::int32_t /*port*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t RestoreCom(std::int32_t /*port*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t CloseCom(std::int32_t /*port*/) { return kDeviceApiUnavailable; }
  // LAN library start (version major, minor), its waits (s), its end.
  virtual std::int32_t StartupWinsock(std::int32_t /*major*/, std::int32_t /*minor*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t SetWSTOut(std::int32_t /*normal*/, std::int32_t /*flash*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t CleanupWinsock() { return kDeviceApiUnavailable; }

  // ---- program images, storage dump, device control ----
  // Program memory of the slot, `data.size()` / `out.size()` bytes (at most
  // 2,048) at segment:offset. The caller holds the line (serial: StartCom).
  virtual std::int32_t GetProgram(std::int16_t /*slot*/, std::int32_t /*segment*/, std::int32_t /*offset*/,
                                  std::span<std::uint8_t> /*out*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LGetProgram(std::int16_t /*slot*/, std::int32_t /*segment*/, std::int32_t /*offset*/,
                                   std::span<std::uint8_t> /*out*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t SetProgram(std::int16_t /*slot*/, std::int32_t /*segment*/, std::int32_t /*offset*/,
                                  std::span<const std::uint8_t> /*data*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LSetProgram(std::int16_t /*slot*/, std::int32_t /*segment*/, std::int32_t /*offset*/,
                                   std::span<const std::uint8_t> /*data*/) {
    return kDeviceApiUnavailable;
  }
  // Flash clear before an image write: kind 0 program, 1 boot image.
  virtual std::int32_t FRomClear(std::int16_t /*slot*/, std::int32_t /*kind*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t LFRomClear(std::int16_t /*slot*/, std::int32_t /*kind*/) { return kDeviceApiUnavailable; }
  // Extension-area check: the device's answer byte into `answer` (0: the
  // board has the extension area).
  virtual std::int32_t ExtAreaCheck(std::int16_t /*slot*/, std::int32_t& /*answer*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t LExtAreaCheck(std::int16_t /*slot*/, std::int32_t& /*answer*/) {
    return kDeviceApiUnavailable;
  }
  // One storage-dump block (serial; the caller holds the line): 0, a
  // negative value for the block the device marks as the last, else a code.
  virtual std::int32_t MemSDump(std::int16_t /*slot*/, std::int32_t /*segment*/, std::int32_t /*offset*/,
                                std::span<std::uint8_t> /*out*/) {
    return kDeviceApiUnavailable;
  }
  // Self-diagnosis and table-area initialisation of a slot, or of the whole
  // device with slot -1 (serial; no reply awaited).
  virtual std::int32_t ExecDiag(std::int16_t /*slot*/, std::int32_t /*test*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t InitTbl(std::int16_t /*slot*/) { return kDeviceApiUnavailable; }

  // ---- clock, loopback test, journal transfer request ----
  // Device clock of a slot as plain numbers: time {hour, minute, second},
  // date {year (two digits), month, day}. The serial forms open and close
  // the line themselves; the LAN forms use the connection of StartLan.
  virtual std::int32_t GetKobTime(std::int16_t /*slot*/, std::array<std::int32_t, 3>& /*time*/,
                                  std::array<std::int32_t, 3>& /*date*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LGetKobTime(std::int16_t /*slot*/, std::array<std::int32_t, 3>& /*time*/,
                                   std::array<std::int32_t, 3>& /*date*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t SetKobTime(std::int16_t /*slot*/, const std::array<std::int32_t, 3>& /*time*/,
                                  const std::array<std::int32_t, 3>& /*date*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LSetKobTime(std::int16_t /*slot*/, const std::array<std::int32_t, 3>& /*time*/,
                                   const std::array<std::int32_t, 3>& /*date*/) {
    return kDeviceApiUnavailable;
  }
  // Loopback test over the serial line, inside StartCom ... EndCom: the
  // destination's four address values (low byte of each used); the slot's
  // MAC address into `mac`. SetLoopback only prepares ExecLoopback2.
  virtual std::int32_t ExecLoopback(std::int16_t /*slot*/, const std::array<std::int32_t, 4>& /*addr*/,
                                    std::span<std::uint8_t, 6> /*mac*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t SetLoopback(std::int16_t /*slot*/, const std::array<std::int32_t, 4>& /*addr*/,
                                   std::span<std::uint8_t, 6> /*mac*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t ExecLoopback2() { return kDeviceApiUnavailable; }
  // Asks the slot's unit to transmit its journal: serial (opens and closes
  // the line itself) or on the connection of StartLan.
  virtual std::int32_t CReqJournalTransmit(std::int16_t /*slot*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t LReqJournalTransmit() { return kDeviceApiUnavailable; }
  // Status of a slot into a 72-byte record: serial (opens and closes the
  // line itself) or on the connection of StartLan. A smaller buffer is
  // refused.
  virtual std::int32_t GetStatus(std::int16_t /*slot*/, std::span<std::uint8_t> /*record*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LGetStatus(std::int16_t /*slot*/, std::span<std::uint8_t> /*record*/) {
    return kDeviceApiUnavailable;
  }
  // The slot's NAC and ACT tables (765 bytes each): serial (the library
  // opens and closes the line) or on the connection of StartLan.
  virtual std::int32_t GetNacTbl(std::int16_t /*slot*/, std::span<std::uint8_t> /*table*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t GetActTbl(std::int16_t /*slot*/, std::span<std::uint8_t> /*table*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LGetNacTbl(std::int16_t /*slot*/, std::span<std::uint8_t> /*table*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LGetActTbl(std::int16_t /*slot*/, std::span<std::uint8_t> /*table*/) {
    return kDeviceApiUnavailable;
  }
  // The table builders (they compute and send nothing): the NAC and ACT
  // tables (765 bytes each), or the NAC list and the ACT list (4-byte
  // entries, `count` of them), from a record's network data (CommonBlock).
  // The serial library's forms and the LAN library's ("L"); 0 or 12870.
  virtual std::int32_t MakeNacAct(std::int32_t /*layoutX25*/, std::int32_t /*destDiffer*/,
                                  std::span<const std::uint8_t> /*commonBlock*/, std::span<std::uint8_t> /*nac*/,
                                  std::span<std::uint8_t> /*act*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LMakeNacAct(std::int32_t /*layoutX25*/, std::int32_t /*destDiffer*/,
                                   std::span<const std::uint8_t> /*commonBlock*/, std::span<std::uint8_t> /*nac*/,
                                   std::span<std::uint8_t> /*act*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t MakeNacTable(std::span<const std::uint8_t> /*commonBlock*/, std::span<std::uint8_t> /*list*/,
                                    std::int32_t& /*count*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LMakeNacTable(std::span<const std::uint8_t> /*commonBlock*/, std::span<std::uint8_t> /*list*/,
                                     std::int32_t& /*count*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t MakeActTable(std::int32_t /*kind*/, std::int32_t /*groups*/,
                                    std::span<const std::uint8_t> /*commonBlock*/,
                                    std::span<const std::uint8_t> /*nacList*/, std::span<std::uint8_t> /*actList*/,
                                    std::int32_t& /*count*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LMakeActTable(std::int32_t /*kind*/, std::int32_t /*groups*/,
                                     std::span<const std::uint8_t> /*commonBlock*/,
                                     std::span<const std::uint8_t> /*nacList*/, std::span<std::uint8_t> /*actList*/,
                                     std::int32_t& /*count*/) {
    return kDeviceApiUnavailable;
  }
  // The extended-parameter package of a Zengin board: received into / sent
  // from the file `path`; serial with the slot, LAN on the connection of
  // StartLan. The two further parameters are 0.
  virtual std::int32_t GetZgSetupData(const std::string& /*path*/, std::int16_t /*slot*/, std::int32_t /*p1*/,
                                      std::int32_t /*p2*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t SetZgSetupData(const std::string& /*path*/, std::int16_t /*slot*/, std::int32_t /*p1*/,
                                      std::int32_t /*p2*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LGetZgSetupData(const std::string& /*path*/, std::int32_t /*p1*/, std::int32_t /*p2*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LSetZgSetupData(const std::string& /*path*/, std::int32_t /*p1*/, std::int32_t /*p2*/) {
    return kDeviceApiUnavailable;
  }
  // The journal exchange of a code-81 board. CGetCipherKey / LGetCipherKey
  // agree a fresh key with the device and return it in `key` (its decimal
  // text is the password of the coded journal file); CRecvJTSFile receives
  // the slot's coded journal file into `path`, CSendJTSFile sends `path` (at
  // most 2,048 bytes travel) as the journal file. Serial with the slot, LAN
  // on the connection of StartLan; the further parameters are 0.
  virtual std::int32_t CGetCipherKey(std::int32_t& /*key*/, std::int16_t /*slot*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t LGetCipherKey(std::int32_t& /*key*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t CRecvJTSFile(const std::string& /*path*/, std::int16_t /*slot*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LRecvJTSFile(const std::string& /*path*/) { return kDeviceApiUnavailable; }
  virtual std::int32_t CSendJTSFile(const std::string& /*path*/, std::int16_t /*slot*/) {
    return kDeviceApiUnavailable;
  }
  virtual std::int32_t LSendJTSFile(const std::string& /*path*/) { return kDeviceApiUnavailable; }
};

// The installed binding; null until the program or a test installs one.
DeviceApi*& Device();

}  // namespace kiptel
