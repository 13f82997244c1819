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
//
//   Nothing a slot shows is lost to a failed read: each slot is read into a
//   copy of its record and flags, which takes the slot's place when every
//   item arrived, or when the slot showed nothing before. A slot whose read
//   failed otherwise keeps its record, flags, source text and Zengin archives
//   (received into a private scratch folder below Temp, moved into place with
//   the slot); slots left unread after a No keep theirs. DataDate becomes the
//   time of the read when a slot took what was read. The scratch folder is
//   held while the read runs and goes with it; one a killed read left goes
//   at the next start and at the next read, before it reads anything.
//
//   An archive that fails because Temp takes no new file (a full disk, a
//   read-only place, no permission) is asked about once per read, as
//   kErrWorkFileWrite with Temp and its cause noted (workfile.h); on Yes
//   the read goes on without archives: the later ones are not fetched (each
//   leaves its slot failed, without a question), every other item is read.
//   So is an archive over the LAN whose TFTP server could not take the TFTP
//   port because another program holds it (kErrTftpPortInUse) or because
//   the port is one the user may not take (kErrTftpPortDenied, below 1024):
//   asked about once, with the port, not as a fault of the line per archive.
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
  // The continue question after a failed step (kErrWorkFileWrite: Temp
  // takes no file, its cause noted); true for Yes.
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

// Result of a Zengin slot's read when no scratch folder can be made below
// Temp for its archives (the code the block transfer gives a file it cannot
// create).
inline constexpr std::int32_t kErrWorkFolder = 3390;
// True when a result says a file on the PC could not be created, read or
// written (block transfer low codes 390-392, TFTP receive 422-423): the
// Temp folder is full or not writable, not the device or the line.
bool IsWorkFileFailure(std::int32_t code);

// The results of an archive over the LAN whose TFTP server could not take
// the TFTP port (MaintReadInput::tftpPort), checked when the transfer's own
// socket could not be bound (TFTP receive low codes 420 and 421): another
// program holds the port, or the port is below 1024 and the user may not
// take it (program check codes: no device value and no package code).
inline constexpr std::int32_t kErrTftpPortInUse = 20992;
inline constexpr std::int32_t kErrTftpPortDenied = 20993;

// Whether the slot shows anything: MaintDataPresent or any of its flags.
bool MaintSlotShowsData(const MaintState& st, const MaintFlags& present, int slot);

namespace maintread_testing {
// Called each time a Zengin board's archive has arrived in the read's
// folder below Temp (`folder`): a test ends the process there.
using ArchiveHook = std::function<void(const std::filesystem::path& folder)>;
void SetArchiveHook(ArchiveHook hook);
}  // namespace maintread_testing

}  // namespace kiptel
