/*
 * Adds files to a zip archive and takes named members out of one. Adding loads the present members
 * into memory, appends the new files and writes the whole list back. Unpacking first narrows the
 * expected names to those the archive lists. Both directions pass the same 16 MiB limit per
 * member.
 */
#include "app/zgpkg/pkgzip.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

#include "app/services/appstate.h"
#include "app/services/ui_services.h"
#include "app/zgpkg/temp.h"
#include "platform/zipfile.h"

namespace kiptel {
namespace fs = std::filesystem;
namespace {

// The largest member this program packs or unpacks.
constexpr std::size_t kMaxMember = 16u << 20;

using Member = std::pair<std::string, std::vector<std::uint8_t>>;

void Tell(const char* text) {
  // Without a dialog service the message is dropped; the callers still return false.
  if (Ui().dialogs == nullptr) return;
  MessageRequest req;
  req.text = text;
  req.title = App().AppTitle;
  Ui().dialogs->Message(req);
}

}  // namespace

bool HasZipExtension(const fs::path& archive) {
  std::string ext = archive.extension().string();
  // The unsigned char parameter matters: std::toupper is undefined for negative char values other
  // than EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return ext == ".ZIP";
}

bool ZipFiles(const fs::path& archive, const std::vector<fs::path>& files) {
  if (!HasZipExtension(archive)) {
    Tell(kZipBadExtension);
    return false;
  }
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and no empty
  // archive is written in its place.
  if (!fs::exists(fs::symlink_status(archive, ec))) {
    const std::vector<std::uint8_t> empty = ZipEmptyArchive();
    if (!WriteSecretFile(archive, std::string_view(reinterpret_cast<const char*>(empty.data()), empty.size())))
      return false;
  }
  // What the archive holds already, then the files in order.
  std::vector<ZipEntry> entries;
  if (ZipList(archive, entries) != ZipError::None) return false;
  std::vector<Member> members;
  for (const ZipEntry& e : entries) {
    Member m{e.name, {}};
    if (ZipReadMember(archive, e.name, kMaxMember, m.second) != ZipError::None) return false;
    members.push_back(std::move(m));
  }
  const std::size_t before = members.size();
  bool missing = false;
  for (const fs::path& f : files) {
    Member m{f.filename().string(), {}};
    if (!ReadRegularFile(f, kMaxMember, m.second)) {
      missing = true;
      break;
    }
    members.push_back(std::move(m));
  }
  // With no file added the archive is not rewritten. If the second of three files is missing, the
  // first is still written and the third is never read.
  bool ok = members.size() == before || ZipWrite(archive, members) == ZipError::None;
  for (Member& m : members) std::fill(m.second.begin(), m.second.end(), 0);
  if (missing) {
    Tell(kZipFileNotFound);
    ok = false;
  }
  return ok;
}

bool UnzipFile(const fs::path& archive, const fs::path& dest, const std::vector<std::string>& expected) {
  if (!HasZipExtension(archive)) {
    Tell(kZipBadExtension);
    return false;
  }
  std::error_code ec;
  // A link to a folder does not count as a folder here: create_directory then returns false and
  // nothing is unpacked.
  if (!fs::is_directory(fs::symlink_status(dest, ec)) && !fs::create_directory(dest, ec)) return false;
  std::vector<ZipEntry> entries;
  if (ZipList(archive, entries) != ZipError::None) return false;
  std::vector<std::string> wanted;
  for (const std::string& name : expected) {
    const bool held = std::any_of(entries.begin(), entries.end(), [&](const ZipEntry& e) { return e.name == name; });
    if (held) wanted.push_back(name);
  }
  for (const std::string& name : wanted) DeleteWorkFile(dest / name);
  return ZipExtract(archive, wanted, dest, kMaxMember) == ZipError::None;
}

}  // namespace kiptel
