// Loading the device-access libraries Brevik (libbrevik.so, serial line) and
// Tonmar (libtonmar.so, LAN) by file name.
//
// A library is opened on the first call of one of its exports, from the
// folder of the running program or, for an installed program, from
// <prefix>/lib/kiptel2 beside its bin folder; never from the working folder,
// LD_LIBRARY_PATH or KIPTELDIR. Each export is looked up at its own first
// call and kept. A missing library or export is not a crash: the call returns
// kDeviceLibMissing or kDeviceExportMissing, and DeviceLibErrorText tells the
// user which file or name is missing.
//
// Every export call goes through one runner (SetDeviceCallRunner): the
// program's long-operation frame installs one that carries the call out on
// its device worker thread while the windows stay live
// (app/services/qt/longop/frame.h). Without a runner a call runs on the calling
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/services/device_api.h"

namespace kiptel {

inline constexpr std::int32_t kDeviceLibMissing = 398;     // the .so file could not be loaded
inline constexpr std::int32_t kDeviceExportMissing = 399;  // the library lacks the export
inline constexpr std::int32_t kDeviceBadBuffer = 397;      // a buffer smaller than the export writes
inline constexpr std::int32_t kDeviceBusy = 396;           // refused: another export call is still running

// Carries out one export call and returns true, or refuses it (false) without
// running it. While the call runs elsewhere, `turn` (when set) is called on
// the calling thread now and then (at least every 50 ms) and once more at
// the end.
using DeviceCallRunner = std::function<bool(const std::function<void()>& call, const std::function<void()>& turn)>;
// Installs the runner of every later export call; an empty one runs calls in place.
void SetDeviceCallRunner(DeviceCallRunner runner);
// `call` through the installed runner (with `turn`, see above): its result,
// or kDeviceBusy when refused.
std::int32_t RunDeviceCall(const std::function<std::int32_t()>& call, const std::function<void()>& turn = {});

class DeviceLibrary {
 public:
  // `fileName` such as "libbrevik.so"; `folder` empty means the program's
  // folders as above (tests pass their own folder).
  explicit DeviceLibrary(std::string fileName, std::string folder = {});
  ~DeviceLibrary();
  DeviceLibrary(const DeviceLibrary&) = delete;
  DeviceLibrary& operator=(const DeviceLibrary&) = delete;

  // True when the library's file is in one of the folders it is opened from
  // (a file that is there but does not load is found out by its first
  // export); else LastError names the folders looked in.
  bool FilePresent();

  // The export's address, or nullptr with `error` set to kDeviceLibMissing or
  // kDeviceExportMissing. Thread-safe.
  void* Symbol(const char* name, std::int32_t& error);

  template <typename Fn>
  Fn* Function(const char* name, std::int32_t& error) {
    return reinterpret_cast<Fn*>(Symbol(name, error));
  }

  // Text of the last failure (the file or export name and the loader's reason).
  std::string LastError() const;
  const std::string& FileName() const { return fileName_; }

 private:
  bool OpenLocked();
  // The paths the library is opened from, in order.
  std::vector<std::string> Candidates() const;
  // LastError for a library not loaded: `reasons` says what each path gave.
  void SetNotLoaded(const std::string& reasons);

  std::string fileName_;
  std::string folder_;
  void* handle_ = nullptr;
  bool triedOpen_ = false;
  std::string lastError_;
  mutable std::mutex mutex_;
};

// Folder of the running executable ("" when unknown).
std::string ExecutableFolder();

// Message for the two loader result codes (UTF-8); empty for other codes.
std::string DeviceLibErrorText(std::int32_t code, const DeviceLibrary& lib);

// The exports Kiptel2's shell calls, bound on first use. Every function
// returns the library's own result, or one of the loader codes above.
class DeviceLibs {
 public:
  DeviceLibs();  // the program's libraries
  DeviceLibs(std::string folder);  // libraries from `folder` (tests)

  DeviceLibrary& Brevik() { return brevik_; }
  DeviceLibrary& Tonmar() { return tonmar_; }

  // Serial line (Brevik).
  std::int32_t OpenCom(std::int32_t port);
  std::int32_t SaveCom(std::int32_t port);
  std::int32_t InitCom(std::int32_t port);
  std::int32_t KobReset(std::int32_t slot);

  // LAN (Tonmar).
  // The LAN set-up of the program's start (StartupWinsock with version
  // major.minor, then SetWSTOut with the two time-outs), made just before
  // the first other Tonmar export is called: the library loads when a device
  // is first reached, not while the main window opens. False, with
  // LastLoaderError kDeviceLibMissing and nothing put off, when the library's
  // file is in none of the program's folders.
  bool StartLanOnFirstUse(std::int32_t major, std::int32_t minor, std::int32_t normal, std::int32_t flash);
  std::int32_t StartupWinsock(std::int32_t version[2]);
  std::int32_t SetWSTOut(std::int32_t normal, std::int32_t flash);
  std::int32_t StartLan(const LanAddr& addr);
  std::int32_t EndLan(std::int32_t slot);
  std::int32_t LKobReset(std::int32_t slot);

  // Any export by name and pointer type: Brevik for the serial forms, Tonmar
  // for the LAN forms ("L" names and the LAN connection).
  template <typename Fn, typename... Args>
  std::int32_t Call(DeviceLibrary& lib, const char* name, Args... args);

  // Code of the last loader failure (0 when the last call reached the library).
  std::int32_t LastLoaderError() const { return lastLoaderError_; }

  // When set, the name of every export called is appended (tests).
  void SetCallLog(std::vector<std::string>* log) { callLog_ = log; }

 private:
  // The set-up StartLanOnFirstUse put off, made now when it still waits and
  // `name` (a Tonmar export) is not itself the set-up.
  void RunPutOffLanStart(const char* name);

  DeviceLibrary brevik_;
  DeviceLibrary tonmar_;
  std::int32_t lastLoaderError_ = 0;
  std::atomic<bool> lanStartPutOff_{false};
  std::int32_t lanStart_[4] = {};  // major, minor, normal and long time-outs
  std::vector<std::string>* callLog_ = nullptr;
};

template <typename Fn, typename... Args>
inline std::int32_t DeviceLibs::Call(DeviceLibrary& lib, const char* name, Args... args) {
  if (&lib == &tonmar_) RunPutOffLanStart(name);
  if (callLog_) callLog_->push_back(name);
  std::int32_t error = 0;
  Fn* fn = lib.Function<Fn>(name, error);
  lastLoaderError_ = error;
  if (!fn) return error;
  return RunDeviceCall([&] { return fn(args...); });
}

// The core's device interface bound to the two libraries: each method calls
// the export of the same name. A buffer smaller than what the export reads or
// writes is refused with kDeviceBadBuffer before anything is sent.
class LibraryDeviceApi : public DeviceApi {
 public:
  explicit LibraryDeviceApi(DeviceLibs& libs) : libs_(libs) {}

  std::int32_t StartLan(const LanAddr& addr) override { return libs_.StartLan(addr); }
  std::int32_t EndLan(std::int32_t slot) override { return libs_.EndLan(slot); }
  std::int32_t KobReset(std::int16_t slot) override { return libs_.KobReset(slot); }
  std::int32_t LKobReset(std::int16_t slot) override { return libs_.LKobReset(slot); }

  std::int32_t GetNetData(std::int16_t slot, std::int16_t layoutX25, std::span<std::uint8_t> common) override;
  std::int32_t LGetNetData(std::int16_t slot, std::int16_t layoutX25, std::span<std::uint8_t> common) override;
  std::int32_t SetNetData(std::int16_t slot, std::int16_t layoutX25, std::int32_t destDiffer,
                          std::span<std::uint8_t> common) override;
  std::int32_t LSetNetData(std::int16_t slot, std::int16_t layoutX25, std::int32_t destDiffer,
                           std::span<std::uint8_t> common) override;
  std::int32_t GetNetDataX25A(std::int16_t slot, std::span<std::uint8_t> common) override;
  std::int32_t LGetNetDataX25A(std::int16_t slot, std::span<std::uint8_t> common) override;
  std::int32_t SetNetDataX25A(std::int16_t slot, std::int32_t kind, std::int32_t groups,
                              std::span<std::uint8_t> common) override;
  std::int32_t LSetNetDataX25A(std::int16_t slot, std::int32_t kind, std::int32_t groups,
                               std::span<std::uint8_t> common) override;
  std::int32_t GetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25, std::span<std::uint8_t> image,
                          std::span<std::uint8_t> common) override;
  std::int32_t LGetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25,
                           std::span<std::uint8_t> image, std::span<std::uint8_t> common) override;
  std::int32_t SetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25, std::span<std::uint8_t> image,
                          std::span<std::uint8_t> common) override;
  std::int32_t LSetComData(std::int16_t slot, std::int16_t block, std::int16_t layoutX25,
                           std::span<std::uint8_t> image, std::span<std::uint8_t> common) override;
  std::int32_t GetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                              std::span<std::uint8_t> image, std::span<std::uint8_t> common) override;
  std::int32_t LGetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                               std::span<std::uint8_t> image, std::span<std::uint8_t> common) override;
  std::int32_t SetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                              std::span<std::uint8_t> image, std::span<std::uint8_t> common) override;
  std::int32_t LSetComDataX25A(std::int16_t slot, std::int16_t block, std::int32_t kind,
                               std::span<std::uint8_t> image, std::span<std::uint8_t> common) override;
  std::int32_t MemDump(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                       std::span<std::uint8_t> out) override;
  std::int32_t LMemDump(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                        std::span<std::uint8_t> out) override;
  std::int32_t MemPatch(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                        std::span<const std::uint8_t> data) override;
  std::int32_t LMemPatch(std::int16_t slot, std::int16_t module, std::int32_t segment, std::int32_t offset,
                         std::span<const std::uint8_t> data) override;
  std::int32_t LSetProgLoad(std::span<const std::uint8_t> record, std::int32_t channel,
                            std::span<std::uint8_t, 3> result) override;
  std::int32_t LSendReq(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply) override;

  // Maintenance information. Buffers are checked against what each export
  // writes (entries 27,300, trace block 2,084, history 8,800, versions 144,
  // operating time 4, error-log image 16,384 bytes).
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
  std::int32_t LGetMyAddr(std::span<std::uint8_t, 4> address) override;
  std::int32_t LTftpProc(const std::string& path, std::int32_t type, std::int32_t p1, std::int32_t p2,
                         std::int32_t port, std::span<const std::uint8_t, 4> myAddr) override;


  // Program images, storage dump, device control. Program buffers hold at
  // most 2,048 bytes, storage-dump buffers at most 4,096.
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

  // Connection (the COM port dialog).
  std::int32_t OpenCom(std::int32_t port) override;
  std::int32_t SaveCom(std::int32_t port) override;
  std::int32_t InitCom(std::int32_t port) override;
  std::int32_t RestoreCom(std::int32_t port) override;
  std::int32_t CloseCom(std::int32_t port) override;
  std::int32_t StartupWinsock(std::int32_t major, std::int32_t minor) override;
  std::int32_t SetWSTOut(std::int32_t normal, std::int32_t flash) override;
  std::int32_t CleanupWinsock() override;

  // Clock, loopback test, journal transfer request.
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
  std::int32_t GetStatus(std::int16_t slot, std::span<std::uint8_t> record) override;
  std::int32_t LGetStatus(std::int16_t slot, std::span<std::uint8_t> record) override;
  // Table builders: tables of 765 bytes, lists of 1,020, network data of
  // 6,712 (the CommonBlock).
  std::int32_t MakeNacAct(std::int32_t layoutX25, std::int32_t destDiffer, std::span<const std::uint8_t> common,
                          std::span<std::uint8_t> nac, std::span<std::uint8_t> act) override;
  std::int32_t LMakeNacAct(std::int32_t layoutX25, std::int32_t destDiffer, std::span<const std::uint8_t> common,
                           std::span<std::uint8_t> nac, std::span<std::uint8_t> act) override;
  std::int32_t MakeNacTable(std::span<const std::uint8_t> common, std::span<std::uint8_t> list,
                            std::int32_t& count) override;
  std::int32_t LMakeNacTable(std::span<const std::uint8_t> common, std::span<std::uint8_t> list,
                             std::int32_t& count) override;
  std::int32_t MakeActTable(std::int32_t kind, std::int32_t groups, std::span<const std::uint8_t> common,
                            std::span<const std::uint8_t> nacList, std::span<std::uint8_t> actList,
                            std::int32_t& count) override;
  std::int32_t LMakeActTable(std::int32_t kind, std::int32_t groups, std::span<const std::uint8_t> common,
                             std::span<const std::uint8_t> nacList, std::span<std::uint8_t> actList,
                             std::int32_t& count) override;
  std::int32_t GetNacTbl(std::int16_t slot, std::span<std::uint8_t> table) override;
  std::int32_t GetActTbl(std::int16_t slot, std::span<std::uint8_t> table) override;
  std::int32_t LGetNacTbl(std::int16_t slot, std::span<std::uint8_t> table) override;
  std::int32_t LGetActTbl(std::int16_t slot, std::span<std::uint8_t> table) override;
  std::int32_t GetZgSetupData(const std::string& path, std::int16_t slot, std::int32_t p1, std::int32_t p2) override;
  std::int32_t SetZgSetupData(const std::string& path, std::int16_t slot, std::int32_t p1, std::int32_t p2) override;
  std::int32_t LGetZgSetupData(const std::string& path, std::int32_t p1, std::int32_t p2) override;
  std::int32_t LSetZgSetupData(const std::string& path, std::int32_t p1, std::int32_t p2) override;
  std::int32_t CGetCipherKey(std::int32_t& key, std::int16_t slot) override;
  std::int32_t LGetCipherKey(std::int32_t& key) override;
  std::int32_t CRecvJTSFile(const std::string& path, std::int16_t slot) override;
  std::int32_t LRecvJTSFile(const std::string& path) override;
  std::int32_t CSendJTSFile(const std::string& path, std::int16_t slot) override;
  std::int32_t LSendJTSFile(const std::string& path) override;

 private:
  DeviceLibs& libs_;
};

}  // namespace kiptel
