#include "app/zgpkg/xfer.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/zgpkg/crypt.h"
#include "app/zgpkg/service.h"
#include "app/zgpkg/temp.h"
#include "app/zgpkg/text.h"
#include "platform/zipfile.h"

namespace kiptel {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxMember = 8u << 20;
constexpr int kCodeCustom = 82;

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
}

bool Slurp(const fs::path& p, std::string& out) {
  std::error_code ec;
  if (!IsFile(p) || fs::file_size(p, ec) > kMaxMember || ec) return false;
  std::ifstream in(p, std::ios::binary);
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Unpacks the expected members that the archive holds.
bool UnpackPackage(const fs::path& archive, const fs::path& dir) {
  std::vector<ZipEntry> entries;
  if (ZipList(archive, entries) != ZipError::None) return false;
  std::vector<std::string> wanted;
  for (const char* n : {"system.conf", "encrypt.pwd", "access.pwd", "id_rsa.pub"}) {
    for (const ZipEntry& e : entries) {
      if (e.name == n) wanted.emplace_back(n);
    }
  }
  if (wanted.empty()) return true;
  return ZipExtract(archive, wanted, dir, kMaxMember) == ZipError::None;
}

}  // namespace

std::int32_t ZtcpReadPackage(const ZgXferCtx& c, int slot, int code) {
  if (c.device == nullptr || c.data == nullptr || slot < 0 || slot >= kZgSlotCount) return kDeviceApiUnavailable;
  const fs::path& t = c.tempDir;
  DeleteWorkFile(t / ("id_rsa" + SlotDigits2(slot) + ".pub"));
  for (const char* n : {"id_rsa.pub", "ExParamete.cfg5", "system.conf", "ExParamete.zip"}) DeleteWorkFile(t / n);

  const fs::path tmp = t / "ExParamete.tmp";
  const fs::path zip = t / "ExParamete.zip";
  std::int32_t r = c.lan ? c.device->LGetZgSetupData(tmp.string(), 0, 0)
                         : c.device->GetZgSetupData(tmp.string(), static_cast<std::int16_t>(slot), 0, 0);
  if (r != 0) {
    DeleteWorkFile(tmp);
    return r;
  }
  std::error_code ec;
  fs::rename(tmp, zip, ec);
  if (ec) {
    DeleteWorkFile(tmp);
    return kZgRenameFailed;
  }
  auto cleanup = [&] {
    DeleteWorkFile(zip);
    DeleteWorkFile(t / "system.conf");
    for (const char* n : {"encrypt.pwd", "access.pwd", "id_rsa.pub"}) DeleteWorkFile(t / n);
  };
  if (!UnpackPackage(zip, t)) {
    cleanup();
    return kZgNoText;
  }
  const auto s = static_cast<std::size_t>(slot);
  if (code != kCodeCustom) {
    r = ZgDecryptPackage(c.data->crypt[s], c.data->ztcp[s], t, {}, slot);
    if (r != 0) {
      cleanup();
      return r;
    }
  }
  std::string text;
  if (!IsFile(t / "system.conf")) {
    cleanup();
    return 0;
  }
  if (!Slurp(t / "system.conf", text)) {
    cleanup();
    return kZgNoText;
  }
  if (code == kCodeCustom) {
    std::istringstream in(text);
    ReadCusData(static_cast<std::int16_t>(slot), in);
  } else {
    LoadExpParamText(c.data->ztcp[s], text);
  }
  std::fill(text.begin(), text.end(), '\0');
  cleanup();
  return 0;
}

std::int32_t ZtcpWritePackage(const ZgXferCtx& c, int slot, int code) {
  if (c.device == nullptr || c.data == nullptr || slot < 0 || slot >= kZgSlotCount) return kDeviceApiUnavailable;
  const fs::path& t = c.tempDir;
  const fs::path zip = t / "ExParameteTemp.zip";
  DeleteWorkFile(zip);
  DeleteWorkFile(t / "ExParamete.zip");
  auto cleanup = [&] {
    for (const char* n : {"encrypt.pwd", "access.pwd", "system.conf", "ExParameteTemp.zip"}) DeleteWorkFile(t / n);
  };

  const auto s = static_cast<std::size_t>(slot);
  std::string text;
  if (code == kCodeCustom) {
    CusPackage().WriteExpParamCus(text, static_cast<std::int16_t>(slot), false);
    if (c.setup) c.setup->RestartRequest[kSetupSlotCount] = kFlagSet;
  } else {
    WriteExpParamText(text, c.data->ztcp[s], false);
  }
  if (!WriteSecretFile(t / "system.conf", text)) {
    cleanup();
    return kZgNoText;
  }
  std::array<std::string, 3> names;
  std::int32_t r = code == kCodeCustom ? 0 : ZgEncryptPackage(c.data->crypt[s], c.data->ztcp[s], t, {}, slot, names);
  if (r != 0) {
    cleanup();
    return r;  // nothing is sent
  }
  std::vector<fs::path> files;
  if (!names[0].empty() && !names[1].empty()) {
    for (const std::string& n : names) {
      if (!n.empty()) files.emplace_back(n);
    }
  } else {
    files.push_back(t / "system.conf");
  }
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members;
  for (const fs::path& f : files) {
    std::string bytes;
    if (!Slurp(f, bytes)) {
      cleanup();
      return kZgNoText;
    }
    members.emplace_back(f.filename().string(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  if (ZipWrite(zip, members) != ZipError::None) {
    cleanup();
    return kZgNoText;
  }
  r = c.lan ? c.device->LSetZgSetupData(zip.string(), 0, 0)
            : c.device->SetZgSetupData(zip.string(), static_cast<std::int16_t>(slot), 0, 0);
  cleanup();
  if (r != 0) return r;
  if (code == kCodeCustom && c.setup) c.setup->RestartRequest[s] = kFlagSet;
  return 0;
}

}  // namespace kiptel
