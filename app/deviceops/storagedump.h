// Storage dump of the current slot into a ".nmi" file (serial line only).
//
// The dump asks the device for 2,048-byte blocks at segment 0000h, 0080h, ...
// until the device marks a block as the last one; the file holds the blocks
// back to back, the marked one included. A device that never marks the end
// is stopped after the last segment of the address space (FF80h, 1 MiB) with
// a failure that says so. The file appears under its name only when the dump
// succeeded; on failure an existing file of that name stays as it was.
//
// No Qt; single GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "app/deviceops/devicectl.h"
#include "platform/cp932.h"

namespace kiptel {

inline constexpr std::size_t kDumpBlockSize = 2048;
inline constexpr std::int32_t kDumpLastSegment = 0xFF80;
// Result of a dump that ran past the address space without its end mark
// (its own message, DumpNoEndMessage(), is shown).
inline constexpr std::int32_t kErrDumpNoEnd = -3;
// Result of a dump whose file could not be written on the PC (its own
// message, kDumpFileWriteFailed with the file and the cause, is shown).
inline constexpr std::int32_t kErrDumpFileWrite = -2;

// The menu command: refused over the LAN; the save dialog, then SDump.
void StorageDumpCommand(DevOpCtx& c);
// The dump of CurSlot into `path` after the confirmation; 0, the code shown
// (kErrDumpFileWrite for the file on the PC), or kDevOpCancelled. The line
// opened for the dump is ended whatever the outcome.
std::int32_t SDump(DevOpCtx& c, const std::string& path);

// The message of kErrDumpNoEnd (CP932).
std::string DumpNoEndMessage();

// Texts (CP932).
inline const std::string kDumpFileWriteFailed = Cp("ｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟﾌｧｲﾙを書き込めませんでした。");
inline const std::string kBusyStorageDump = Cp("ｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟ中");
inline const std::string kStorageDumpFilter = Cp("ｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟﾌｧｲﾙ(*.nmi)|*.nmi|すべてのﾌｧｲﾙ(*.*)|*.*");

}  // namespace kiptel
