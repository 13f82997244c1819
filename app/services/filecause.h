// Why a file could not be read or written, in the words the user reads.
//
// Principles of operation
//   Every message that tells a file failure names the file and one cause
//   from this table, in the program's Japanese; no system text in English
//   ever reaches the user. A failure is first classified (`FileFailure`):
//   from the outcome of a bounded read (`FailureOfRead`), from an errno of
//   any other file call (`FailureOfErrno`), or directly by the reader that
//   found the contents wrong (empty, cut short, not its format). The path,
//   where given, tells a dangling link and a link loop from a plain missing
//   file. A write refused because the file's folder is not there, or is a
//   file (`FailureOfWrite`), is the failure of that folder, which it names.
//   `FileCauseText` turns the classification into one sentence (CP932,
//   ending with "。"); `FileFailureMessage` puts the headline, the file (and
//   the folder a write failed for) and the cause on lines of their own, as
//   every file-failure box shows them.
//
// Thread-safe (no shared state).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/aescrypt.h"
#include "platform/readfile.h"

namespace kiptel {

enum class FileCause {
  NotFound,      // no such file or folder
  DanglingLink,  // a symbolic link whose target does not exist
  LinkLoop,      // symbolic links that lead round in a circle
  NotAFile,      // a folder, FIFO, socket or device in the file's place
  NoPermission,  // the system refused access
  TooLarge,      // more bytes than a file of its kind holds, or than the file-size limit lets a write make (`limit`)
  Empty,         // no bytes at all
  CutShort,      // ends before its contents are complete
  ExtraBytes,    // whole, and followed by bytes past its end (`extra` of them): longer than its contents
  NotItsFormat,  // bytes that are not a file of its kind
  DiskFull,      // no space left
  ReadOnly,      // a read-only place
  WrongPassword, // an encrypted file whose password does not open it (or whose header is damaged)
  NotAFolder,    // a file or a link where the program keeps a folder of its own
  FolderNotFound, // no such folder: the one a file was to go into
  NoNewFile,     // a folder that takes no new file (a system folder such as /proc)
  IoError,       // the disk or the device failed to carry out a read or a write (EIO)
  OtherOwner,    // a folder of the program's own that belongs to another user
  System,        // any other system error (`err`, its number)
};

struct FileFailure {
  FileCause cause = FileCause::System;
  int err = 0;                 // the errno behind a System cause
  std::uintmax_t limit = 0;    // the bound of a TooLarge file, or the file-size limit a write reached (0: not told)
  std::filesystem::path folder;  // of FolderNotFound, NotAFolder and NoNewFile: that folder (empty: not told)
  std::uintmax_t extra = 0;    // of ExtraBytes: the bytes past the file's end (0: not told)
};

// The failure behind errno `err` of a call on `path` (an empty path: no
// link check). A write past the file-size limit (EFBIG) is TooLarge with
// the limit in force as it is asked.
FileFailure FailureOfErrno(int err, const std::filesystem::path& path = {});
// The failure behind a bounded read's outcome (not Ok) of `path`, whose
// kind holds at most `limit` bytes.
FileFailure FailureOfRead(FileReadStatus status, int err, std::uintmax_t limit,
                          const std::filesystem::path& path = {});
inline FileFailure Failure(FileCause cause) { return {cause, 0, 0, {}}; }

// When the folder that `file` is to go into is not there, or is no folder:
// the first folder on its way that is missing (FolderNotFound, `folder` that
// one) or that is a file or a link to one (NotAFolder); nothing when the
// file's folder is there (or the system does not tell).
std::optional<FileFailure> FolderFailureOf(const std::filesystem::path& file);
// The failure behind errno `err` of a write that was to create or replace
// `file`: the folder's failure (FolderFailureOf) when it is that folder that
// is missing or no folder; a folder that is there and takes no new file (a
// file beside `file`, which stands, "not found": NoNewFile); else
// FailureOfErrno.
FileFailure FailureOfWrite(int err, const std::filesystem::path& file);
// Why nothing can be written under `file`, as far as it is known before the
// work that makes its bytes: the folder's failure (FolderFailureOf), or what
// stands under the name (links followed) is no file the atomic writer
// replaces (a folder, FIFO, socket or device: NotAFile). Nothing when the
// write may be tried; its own failure, if any, comes through FailureOfWrite.
std::optional<FileFailure> WriteFailureAhead(const std::filesystem::path& file);

// Why the file `file` cannot be read as one, as far as its name tells before
// it is opened: what stands under it (links followed) is no regular file
// (NotAFile), or nothing does (NotFound; a link that leads nowhere or round
// in a circle: DanglingLink, LinkLoop; any other errno: FailureOfErrno).
// Nothing for a regular file.
std::optional<FileFailure> ReadFailureAhead(const std::filesystem::path& file);

// The failure behind an AES Crypt file function's status (not Ok) for the
// file `path` (the source; the target when io.writing, told as a write's
// failure: FailureOfWrite), whose kind holds at most `limit` bytes.
FileFailure FailureOfAesCrypt(AesCryptStatus status, const AesCryptFileIo& io, std::uintmax_t limit,
                              const std::filesystem::path& path = {});

// One sentence (CP932, ending with "。") for the failure.
std::string FileCauseText(const FileFailure& failure);
// The file and, on a line of its own, the cause (UTF-8): the detail that a
// program text written in UTF-8 puts under its headline. The folder of a
// failure that tells one stands on a line of its own before the cause.
std::string FileAndCauseUtf8(const std::filesystem::path& file, const FileFailure& failure);
// The folder of a failure that tells one (unless it is `file` itself), on a
// line of its own, then the cause (CP932, CR LF between them): what stands
// under a file's name.
std::string FolderAndCauseText(const FileFailure& failure, const std::filesystem::path& file = {});
// `headline` (CP932), the file on a line of its own (then the folder of a
// failure that tells one), then the cause: the text of a file-failure box.
// CR LF between the lines.
std::string FileFailureMessage(std::string_view headline, const std::filesystem::path& file,
                               const FileFailure& failure);
// The text of a failed save of files committed as one set (a file and the
// files saved beside it), after which every file is as it was: `headline`
// (CP932, saying so), the file chosen, then, when another file of the set
// failed, "次のﾌｧｲﾙを書き込めませんでした。" and that file (not for a folder's
// failure, which is the whole set's), then the folder of a failure that
// tells one, then the cause. CR LF between the lines.
std::string FileSetFailureMessage(std::string_view headline, const std::filesystem::path& chosen,
                                  const std::filesystem::path& failed, const FileFailure& failure);

}  // namespace kiptel
