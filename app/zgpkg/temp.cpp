#include "app/zgpkg/temp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/services/textutil.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"

namespace kiptel {
namespace fs = std::filesystem;

std::string SlotDigits2(int slot) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", slot < 0 ? 0 : slot % 100);
  return buf;
}

std::string SlotHexDigit(int slot) { return std::string(1, HexDigit(static_cast<unsigned>(slot))); }

void DeleteWorkFile(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || !fs::exists(st)) return;
  if (fs::is_directory(st)) return;  // never a folder here
  fs::remove(path, ec);              // a link goes as a link
}

void DeleteFileAndTmp(const fs::path& path) {
  DeleteWorkFile(path);
  fs::path twin = path;
  twin.replace_extension(".tmp");
  if (twin != path) DeleteWorkFile(twin);
}

std::vector<std::string> TempFileNames(bool setup, bool maint) {
  std::vector<std::string> names;
  if (setup) {
    for (const char* n : {"ExParamete.zip", "ExParamete.tmp", "ExParameteTemp.zip", "system.conf"}) names.emplace_back(n);
    for (int s = 0; s < 15; ++s) names.push_back("id_rsa" + SlotDigits2(s) + ".pub");
    // What a TLS package read killed on its way leaves: the slot's received
    // package and the certificate archive unpacked from it.
    for (int s = 0; s < 15; ++s) names.push_back("ExParamete" + SlotHexDigit(s) + ".zip");
    names.emplace_back("cert.zip");
  }
  if (maint) {
    for (int s = 0; s < 15; ++s) {
      const std::string nn = SlotDigits2(s);
      names.push_back("LogTrace" + nn + ".zip");
      names.push_back("InternalInfo" + nn + ".zip");
      names.push_back("st_dump" + nn + ".zip");
    }
    names.emplace_back("LogTrace.tmp");
  }
  if (setup) {
    for (const char* n : {"JTS.tmp", "CodedJTS.bin", "CipherKey.tmp", "encrypt.tmp", "access.tmp", "system.tmp",
                          "encrypt.pwd", "access.pwd", "id_rsa.pub"}) {
      names.emplace_back(n);
    }
  }
  return names;
}

void DeleteTempFiles(const fs::path& tempDir, bool setup, bool maint) {
  // Only a real folder: a link is not followed out of the program's own.
  std::error_code linkEc;
  if ((!setup && !maint) || !fs::is_directory(fs::symlink_status(tempDir, linkEc))) return;
  // The files a received package, an unpacked member or a maintenance archive
  // was being written into when its program was killed (the atomic writer's
  // hidden names); one that a live program is writing stays.
  RemoveStaleTemporaries(tempDir);
  const std::vector<std::string> names = TempFileNames(setup, maint);
  // One look at the folder instead of one per name: a run mostly finds none
  // of them. A folder that cannot be listed is asked name by name.
  std::vector<std::string> found;
  std::error_code ec;
  fs::directory_iterator it(tempDir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (std::find(names.begin(), names.end(), name) != names.end()) found.push_back(std::move(name));
  }
  for (const std::string& n : ec ? names : found) DeleteWorkFile(tempDir / n);
  // The folders a maintenance read killed on its way left.
  if (maint) RemoveLeftoverWorkFolders(tempDir);
}

void DeleteMaintFiles(const fs::path& tempDir, int slot) {
  const std::string nn = SlotDigits2(slot);
  DeleteWorkFile(tempDir / ("LogTrace" + nn + ".zip"));
  DeleteWorkFile(tempDir / ("InternalInfo" + nn + ".zip"));
  DeleteWorkFile(tempDir / ("st_dump" + nn + ".zip"));
  DeleteWorkFile(tempDir / "LogTrace.tmp");
}

void DeleteUnzipTempDirs() {}

void DeletePackageFiles(const fs::path& tempDir, int slot, const TlsCertFolders& folders) {
  const std::string h = SlotHexDigit(slot);
  DeleteFileAndTmp(tempDir / ("ExParamete" + h + ".zip"));
  DeleteFileAndTmp(tempDir / "system.conf");
  DeleteFileAndTmp(tempDir / "cert.zip");
  DeleteFileAndTmp(tempDir / ("cert" + h + ".zip"));
  if (!folders.rcert.empty()) DeleteFileAndTmp(folders.rcert / "CRL.txt");
  if (!folders.scert1.empty()) DeleteFileAndTmp(folders.scert1 / "CipherSuites.txt");
  if (!folders.scert2.empty()) DeleteFileAndTmp(folders.scert2 / "CipherSuites.txt");
  DeleteFileAndTmp(tempDir / "ExParameteTemp.zip");
  DeleteFileAndTmp(tempDir / "encrypt.pwd");
  DeleteFileAndTmp(tempDir / "access.pwd");
  DeleteFileAndTmp(tempDir / "id_rsa.pub");
}

bool ReadRegularFile(const fs::path& path, std::size_t maxSize, std::vector<std::uint8_t>& out) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec)) || fs::file_size(path, ec) > maxSize || ec) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteSecretFile(const fs::path& path, std::string_view bytes) {
  DeleteWorkFile(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) DeleteWorkFile(path);
  return ok;
}

bool RemoveTreeNoFollow(const fs::path& dir) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(dir, ec);
  if (ec || !fs::exists(st)) return true;
  // remove_all works on the link itself and never descends through links.
  fs::remove_all(dir, ec);
  return !ec && !fs::exists(fs::symlink_status(dir, ec));
}

PackageWorkDir::PackageWorkDir(const fs::path& parent) {
  std::string tmpl = (parent / "zgpkg.XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) return;  // mkdtemp makes it 0700
  path_ = fs::path(buf.data());
}

PackageWorkDir::~PackageWorkDir() {
  if (!path_.empty()) RemoveTreeNoFollow(path_);
}

}  // namespace kiptel
