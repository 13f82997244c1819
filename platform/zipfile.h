// Zip archives through libzip: listing, reading and extracting expected
// members, and writing small archives.
//
// Principles of operation
//   An archive from outside is never unpacked as a whole. The caller names
//   the members it expects; each must be a safe relative name (no absolute
//   path, no drive letter, no backslash, no "." or ".." component, no NUL)
//   and must be a regular file in the archive (a symbolic link or folder
//   entry is refused). Sizes are bounded by the caller's limit before any
//   byte is read. Extraction writes each member through AtomicFile
//   (atomicfile.h): a private temporary file in the target folder renamed over
//   the member's name, never following a link at the target; a failed
//   extraction leaves no partial file. A written archive is built in memory
//   and saved the same way. The archives of this program carry a package's
//   passwords and keys: what is written (archive or member) is private
//   (0600), also over a file that others could read.
//
//   libzip is opened at the first use (lazylib.h); when it cannot be, what
//   reads an archive fails as Open and what writes one as Write.
//
//   Every function returns ZipError::None on success.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kiptel {

enum class ZipError { None, Open, NotFound, Unsafe, NotRegular, TooLarge, Read, Write };

struct ZipEntry {
  std::string name;
  std::uint64_t size = 0;
  bool isLink = false;
  bool isDir = false;
};

// Whether a member name is a safe relative path.
bool ZipMemberNameSafe(std::string_view name);

ZipError ZipList(const std::filesystem::path& archive, std::vector<ZipEntry>& out);
// The same over an archive held in memory.
ZipError ZipListBuffer(std::span<const std::uint8_t> archive, std::vector<ZipEntry>& out);
// One expected member into memory; TooLarge when it holds more than maxSize bytes.
ZipError ZipReadMember(const std::filesystem::path& archive, std::string_view member, std::size_t maxSize,
                       std::vector<std::uint8_t>& out);
// The same over an archive held in memory.
ZipError ZipReadMemberFromBuffer(std::span<const std::uint8_t> archive, std::string_view member, std::size_t maxSize,
                                 std::vector<std::uint8_t>& out);
// Extracts exactly the expected members into destDir (which must exist);
// stops at the first error. Subfolders of a member name are created inside
// destDir; an existing component that is not a real folder is refused.
ZipError ZipExtract(const std::filesystem::path& archive, std::span<const std::string> expected,
                    const std::filesystem::path& destDir, std::size_t maxSize);
// The same over an archive held in memory.
ZipError ZipExtractBuffer(std::span<const std::uint8_t> archive, std::span<const std::string> expected,
                          const std::filesystem::path& destDir, std::size_t maxSize);
// Writes an archive of the given members (safe names only), replacing `archive`
// (0600 when new).
ZipError ZipWrite(const std::filesystem::path& archive,
                  std::span<const std::pair<std::string, std::vector<std::uint8_t>>> members);
// The same archive into memory (`out` replaced). An archive without members
// is the 22-byte end-of-central-directory record alone.
ZipError ZipWriteBuffer(std::span<const std::pair<std::string, std::vector<std::uint8_t>>> members,
                        std::vector<std::uint8_t>& out);
// The 22 bytes of an empty archive: "PK", 5, 6 and 18 zero bytes.
std::vector<std::uint8_t> ZipEmptyArchive();

}  // namespace kiptel
