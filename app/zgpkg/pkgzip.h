// Zip packing of the extended-parameter package (the module ZipExt).
//
// Principles of operation
//   ZipFiles adds files to an archive whose name must end in ".zip" (any
//   case); an archive that does not exist yet starts as the 22-byte empty
//   record ("PK", 5, 6 and 18 zero bytes), members keep the order given and
//   their bare file names. UnzipFile takes the expected members out of an
//   archive into a folder (made when missing, one level), never anything
//   else: names are checked and only regular files are written, each
//   through a private temporary file (platform/zipfile.h). Both work with
//   libzip synchronously, so the shell's waits for its asynchronous copy are
//   not needed.
//
//   A wrong extension shows "Invalid Extension Name", a file to pack that
//   does not exist "File Not Found." (OK button, the program's title, through
//   Ui().dialogs). Unlike the desktop's zip folders, every failure is also
//   returned, so that a caller never sends a half-packed archive. No Qt.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kiptel {

inline constexpr char kZipBadExtension[] = "Invalid Extension Name";
inline constexpr char kZipFileNotFound[] = "File Not Found.";

// True when the archive name's extension, in upper case, is "ZIP".
bool HasZipExtension(const std::filesystem::path& archive);

// Adds `files` (full paths) to `archive` in order; false (after the message
// of its kind where there is one) when the extension is wrong, a file is
// missing or the archive cannot be written; the archive then holds the
// files added before the failure.
bool ZipFiles(const std::filesystem::path& archive, const std::vector<std::filesystem::path>& files);

// Unpacks the members of `expected` that the archive holds into `dest`
// (0600 files); absent members are passed over. False (after the message
// for a wrong extension) when the archive cannot be read or a member cannot
// be written.
bool UnzipFile(const std::filesystem::path& archive, const std::filesystem::path& dest,
               const std::vector<std::string>& expected);

}  // namespace kiptel
