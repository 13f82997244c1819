// Reading the maintenance information of the selected slots from the device.
//
// Principles of operation
//   ReadMaintFromDevice runs the whole read of the maintenance window's
//   "read from device" command without any window: per selected slot the
//   error log (serial: the library's entries; LAN: the error-log memory
//   image parsed here), the line traces per channel and trace kind, the
//   operating time, the history and the versions; for Zengin-family boards
//   (protocol codes 8, 81, 82, 83) the maintenance archives instead of the
//   error log and traces. Every failed step marks the slot failed and asks
//   through hooks.askContinue; No ends the read after the clean-up of the
//   failed step. The window brackets the call with its busy window, wait
//   state and progress display and shows the results afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "app/maint/record.h"
#include "app/services/device_api.h"

namespace kiptel {

struct MaintReadInput {
  bool connIsLan = false;
  std::int16_t modelKind = 1;
  // -1: maintenance information only; 0: also the settings information of
  // Zengin-family boards (internal-information and core-dump archives).
  std::int16_t maintInfoScope = -1;
  std::array<LanAddr, kMaintSlots> lanAddr{};
  std::array<std::int32_t, kMaintSlots> slotProtocol{};  // protocol kind (SlotProtocol)
  std::array<std::int32_t, kMaintSlots> protocolCode{};  // code of the ini slot table
  std::int32_t tftpPort = 69;
  std::filesystem::path workDir;  // the program's working folder (holds Temp/)
  double now = 0;                 // DataDate to record (days since 30 December 1899)
};

struct MaintReadHooks {
  // The continue question after a failed step; true for Yes.
  std::function<bool(std::int32_t code)> askContinue;
  // One step of the progress display (at most 4 per selected slot are sent).
  std::function<void()> progressStep;
  // Deletes the slot's three temporary archives and Temp/LogTrace.tmp.
  std::function<void(int slot)> deleteMaintFiles;
};

struct MaintReadResult {
  std::int32_t startComError = 0;  // nonzero: the serial port could not be opened, nothing was read
  bool stoppedByUser = false;      // a No answer ended the read
};

MaintReadResult ReadMaintFromDevice(DeviceApi& dev, const MaintReadInput& in, MaintState& st, MaintFlags& present,
                                    const MaintFlags& selected, MaintFlags& slotFailed, const MaintReadHooks& hooks);

// Zengin-family protocol codes (8, 81, 82, 83).
bool IsZenginCode(std::int32_t protocolCode);

}  // namespace kiptel
