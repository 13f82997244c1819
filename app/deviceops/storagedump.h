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

namespace kiptel {

inline constexpr std::size_t kDumpBlockSize = 2048;
inline constexpr std::int32_t kDumpLastSegment = 0xFF80;
// Result of a dump that ran past the address space without its end mark
// (its own message, DumpNoEndMessage(), is shown).
inline constexpr std::int32_t kErrDumpNoEnd = -3;
// Result of a dump whose file could not be written on the PC (its own
// message, kDumpFileWriteFailed, is shown).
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
// "ｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟﾌｧｲﾙを書き込めませんでした。"
inline constexpr char kDumpFileWriteFailed[] =
    "\xBD\xC4\xDA\xB0\xBC\xDE\xC0\xDE\xDD\xCC\xDF\xCC\xA7\xB2\xD9\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9"
    "\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42";
// "ｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟ中"
inline constexpr char kBusyStorageDump[] = "\xBD\xC4\xDA\xB0\xBC\xDE\xC0\xDE\xDD\xCC\xDF\x92\x86";
// "ｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟﾌｧｲﾙ(*.nmi)|*.nmi|すべてのﾌｧｲﾙ(*.*)|*.*"
inline constexpr char kStorageDumpFilter[] =
    "\xBD\xC4\xDA\xB0\xBC\xDE\xC0\xDE\xDD\xCC\xDF\xCC\xA7\xB2\xD9(*.nmi)|*.nmi|\x82\xB7\x82\xD7\x82\xC4\x82\xCC\xCC\xA7"
    "\xB2\xD9(*.*)|*.*";

}  // namespace kiptel
