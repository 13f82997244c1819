// Work files of the Zengin package, journal and maintenance transfers.
//
// Principles of operation
//   All work files lie in the program's Temp folder under fixed names; a
//   slot number in a name is two decimal digits. The removal procedures pass
//   over a missing file and report nothing. A name that turns out to be a
//   symbolic link is removed as a link: nothing is ever followed, and a
//   folder is never removed recursively through a link.
//
//   Secret work files (passwords, decrypted package texts) are written 0600
//   into a private 0700 folder; `PackageWorkDir` owns such a folder and
//   removes it with everything in it when it goes out of scope, on every path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/tempfolder.h"  // PrepareTempFolder: Temp made private first

namespace kiptel {

// "03" for slot 3.
std::string SlotDigits2(int slot);
// One upper-case hexadecimal digit: "D" for slot 13.
std::string SlotHexDigit(int slot);

// Deletes `path` when it is a file or a link (never what a link points to).
void DeleteWorkFile(const std::filesystem::path& path);
// Deletes the file, then its twin with the extension replaced by ".tmp".
void DeleteFileAndTmp(const std::filesystem::path& path);

// The names DeleteTempFiles removes.
std::vector<std::string> TempFileNames(bool setup, bool maint);
// Program start: the package (the TLS packages and their certificate
// archive included), maintenance, journal and encryption groups, and (with
// either group) the atomic writer's temporary files that no live process
// holds (RemoveStaleTemporaries: regular files of this user, links left
// alone); with the maintenance group, the folders a killed maintenance read
// left (RemoveLeftoverWorkFolders).
void DeleteTempFiles(const std::filesystem::path& tempDir, bool setup, bool maint);
// Before a maintenance read of a Zengin slot: its three archives and
// "LogTrace.tmp".
void DeleteMaintFiles(const std::filesystem::path& tempDir, int slot);
// The unpack folders of the desktop's zip folders do not exist with the
// program's own zip reader: nothing outside the Temp folder is touched.
void DeleteUnzipTempDirs();

// Folders of a TLS slot's certificate texts.
struct TlsCertFolders {
  std::filesystem::path rcert;   // holds "CRL.txt"
  std::filesystem::path scert1;  // holds "CipherSuites.txt"
  std::filesystem::path scert2;
};
// The TLS package work files of a slot, each with its ".tmp" twin.
void DeletePackageFiles(const std::filesystem::path& tempDir, int slot, const TlsCertFolders& folders);

// Reads a regular file of at most `maxSize` bytes into `out` (a link, a
// folder or a larger file is refused); false otherwise.
bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxSize, std::vector<std::uint8_t>& out);

// Writes `bytes` as a new 0600 file (an existing file or link of that name is
// replaced, never written through). False on failure (nothing left behind).
bool WriteSecretFile(const std::filesystem::path& path, std::string_view bytes);

// A private 0700 folder below `parent`, removed with its contents when the
// object goes (links inside are removed, not followed).
class PackageWorkDir {
 public:
  explicit PackageWorkDir(const std::filesystem::path& parent);
  ~PackageWorkDir();
  PackageWorkDir(const PackageWorkDir&) = delete;
  PackageWorkDir& operator=(const PackageWorkDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Removes a folder tree without following links; false when something stayed.
bool RemoveTreeNoFollow(const std::filesystem::path& dir);

}  // namespace kiptel
