// The program's Temp folder: its own, private, before anything goes into it.
//
// Principles of operation
//   Temp ("Temp" below the program folder) holds the work files of the
//   Zengin package and journal transfers and the maintenance archives. The
//   program writes there only into a folder it made private: a real folder
//   (not a link, not a file), made when missing, with the mode 0700 (set
//   when it has another). `PrepareTempFolder` makes it so, or says why it
//   cannot: a link or a file in its place, a folder of another user, a place
//   where no folder can be made. It runs at start (the user is told once)
//   and again at each road that needs Temp, which refuses with the folder
//   and its cause instead of writing (or removing) anything there: a link
//   may lead to a folder everybody can write into.
//
// No Qt; no state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kiptel {

struct FileFailure;  // app/services/filecause.h

// The result of a road that needs Temp when Temp cannot be made private
// (a program check code: no device value and no package code).
inline constexpr std::int32_t kErrTempFolder = 20990;

// Makes `tempDir` the program's private folder (made when missing, 0700; a
// link or a file there is refused). False when it could not be, with the
// cause in *why (when given).
bool PrepareTempFolder(const std::filesystem::path& tempDir, FileFailure* why = nullptr);

// The box of a Temp that cannot be used (CP932): "作業用ﾌｫﾙﾀﾞを使用できませんでした。",
// "次のﾌｫﾙﾀﾞを確認して下さい。", the folder's path and the cause, each on a
// line of its own.
std::string TempFolderMessage(const std::filesystem::path& tempDir, const FileFailure& why);
// Why Temp cannot be used, as it shows now: for the message of a road that
// was refused with kErrTempFolder.
FileFailure TempFolderFailure(const std::filesystem::path& tempDir);
// TempFolderMessage with that cause.
std::string TempFolderMessage(const std::filesystem::path& tempDir);

// The folder a maintenance read receives the Zengin boards' archives in:
// Temp/".maintread-" + six characters, private (0700) and held by the read
// while it runs (MakeHeldFolder, platform/atomicfile.h).
inline constexpr std::string_view kMaintReadFolderPrefix = ".maintread-";
// Removes the work folders below Temp that a killed program left: the
// maintenance reads' folders that no running program holds, with what they
// hold. Temp must have been made the program's own (PrepareTempFolder).
// Returns how many went.
int RemoveLeftoverWorkFolders(const std::filesystem::path& tempDir);

}  // namespace kiptel
