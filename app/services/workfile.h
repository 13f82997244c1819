// A work file the program could not write on the PC during a device
// transfer (a full disk, a folder it may not write into), told as that and
// not as a fault of the line.
//
// Principles of operation
//   A device library reports a file it could not create or write only by a
//   result code (low codes 390 and 392 of the block transfer); the program's
//   own unpacking reports it as a failure without its cause. Where such a
//   failure meets a transfer, `WhyFolderRefusesWrites` asks the folder itself:
//   `NoteIfFolderRefusesWrites` asks the folder itself: it writes up to
//   1 MiB into an unnamed file there (removed on every path; a kill leaves
//   at most a hidden temporary file of the atomic writer's pattern, which
//   the next cleanup removes) and notes the cause of a refusal with the
//   folder to name. The transfer then returns kErrWorkFileWrite, and whoever
//   tells the user takes the note (`WorkFileFailureText`). When the folder
//   takes the bytes, the failure is reported as before.
//
// The note is made and taken within one operation (its slow work on the
// device worker thread ends before the window's thread reads it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kiptel {

// The result of a transfer whose work file could not be written on the PC
// (a program check code: no device value and no package code).
inline constexpr std::int32_t kErrWorkFileWrite = 20991;

// True when `probed` refuses to take new bytes now (a full disk, no
// permission, a read-only place): the failure is then noted with the folder
// `named` (the one the user is told to look at) and its cause.
bool NoteIfFolderRefusesWrites(const std::filesystem::path& probed, const std::filesystem::path& named);

// The box of a received package that could not be written (CP932), from
// the last note: "受信した拡張ﾊﾟﾗﾒｰﾀを書き込めませんでした。ｾｯﾄｱｯﾌﾟ情報は変更していません。",
// "次のﾌｫﾙﾀﾞを確認して下さい。", the folder and the cause, each on a line of
// its own.
std::string WorkFileFailureText();
// The folder and the cause of the last note, on lines of their own (UTF-8).
std::string WorkFileFailureUtf8();

}  // namespace kiptel
