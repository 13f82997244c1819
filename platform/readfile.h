// Reading a file the program was given by name: only a regular file is
// opened, and never more of it than its kind can hold.
//
// Principles of operation
//   A name may stand for anything: a FIFO (whose open blocks until a writer
//   comes), a device such as /dev/zero (which never ends), a folder, or a
//   symbolic link to any of these. OpenRegularFile() therefore looks first
//   (stat, following links) and opens only a regular file, without blocking
//   (O_NONBLOCK, O_NOCTTY); the descriptor is checked again (fstat), so a
//   name swapped in between is refused too, and is then made blocking for
//   the reads. ReadRegularFile() reads the whole file when it holds at most
//   `maxBytes` bytes and refuses it unread otherwise (also a file that grows
//   past the bound while it is read); ReadRegularFileHead() reads no more
//   than the bound of a file whose kind uses only its start.
//
//   Every failure says its own cause (FileReadStatus, errno), so that the
//   caller can tell a missing file from one that is no file, one too large
//   for its kind, or one the system cannot read.
//
// Use:
//   std::string text;
//   int err = 0;
//   switch (kiptel::ReadRegularFile(path, kMaxIniFileSize, text, &err)) { ... }
//
// Thread-safe (no shared state).
#pragma once

#include "platform/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kiptel {

enum class FileReadStatus {
  Ok,
  Missing,     // no such file (ENOENT, or a dangling link)
  NotRegular,  // a folder, FIFO, socket or device in its place
  TooLarge,    // more bytes than its kind holds
  Error,       // the system refused to open or read it (errno says why)
};

// The regular file at `path` opened for reading (blocking reads), or an
// invalid descriptor with *status (and *err, the errno of a system failure)
// saying why.
UniqueFd OpenRegularFile(const std::filesystem::path& path, FileReadStatus* status = nullptr, int* err = nullptr);

// The whole regular file at `path` into `out` when it holds at most
// `maxBytes` bytes. On any other outcome `out` is left empty.
FileReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                               int* err = nullptr);
FileReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                               std::vector<std::uint8_t>& out, int* err = nullptr);

// The same for a file opened by OpenRegularFile, read from where its
// descriptor stands: for a caller that acts on the very file it read.
FileReadStatus ReadOpenFile(const UniqueFd& fd, std::size_t maxBytes, std::string& out, int* err = nullptr);

// At most `maxBytes` bytes from the start of the regular file at `path` (the
// rest of a longer file is not read, and is no failure).
FileReadStatus ReadRegularFileHead(const std::filesystem::path& path, std::size_t maxBytes,
                                   std::vector<std::uint8_t>& out, int* err = nullptr);

// The regular file at `path` as a stdio stream for reading ("rb",
// close-on-exec), or null (errno set) when it is no regular file or cannot
// be opened. The caller closes it.
std::FILE* OpenRegularFileStream(const std::filesystem::path& path);

// An English phrase for logs and details: "no such file", "not a regular file", ...
const char* FileReadStatusText(FileReadStatus status);

}  // namespace kiptel
