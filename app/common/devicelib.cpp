// Loading Brevik and Tonmar on first use, one export at a time.
#include "app/common/devicelib.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kiptel {

namespace fs = std::filesystem;

std::string ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

DeviceLibrary::DeviceLibrary(std::string fileName, std::string folder)
    : fileName_(std::move(fileName)), folder_(std::move(folder)) {}

DeviceLibrary::~DeviceLibrary() {
  // The library stays loaded for the whole run: a connection it holds must
  // not lose its code while the process ends.
}

bool DeviceLibrary::OpenLocked() {
  if (handle_) return true;
  if (triedOpen_) return false;
  triedOpen_ = true;
  std::vector<fs::path> candidates;
  if (!folder_.empty()) {
    candidates.push_back(fs::path(folder_) / fileName_);
  } else {
    fs::path exeDir = ExecutableFolder();
    if (!exeDir.empty()) {
      candidates.push_back(exeDir / fileName_);
      candidates.push_back(exeDir.parent_path() / "lib" / "kiptel2" / fileName_);
    }
  }
  std::string reasons;
  for (const auto& path : candidates) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
      reasons += path.string() + ": not found; ";
      continue;
    }
    // An absolute path: dlopen never searches the library path for it.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) return true;
    const char* why = dlerror();
    reasons += path.string() + ": " + (why ? why : "cannot load") + "; ";
  }
  lastError_ = fileName_ + ": " + (reasons.empty() ? std::string("program folder unknown") : reasons);
  return false;
}

void* DeviceLibrary::Symbol(const char* name, std::int32_t& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  error = 0;
  if (!OpenLocked()) {
    error = kDeviceLibMissing;
    return nullptr;
  }
  dlerror();
  void* sym = dlsym(handle_, name);
  if (!sym) {
    error = kDeviceExportMissing;
    lastError_ = fileName_ + ": " + name;
  }
  return sym;
}

std::string DeviceLibrary::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

std::string DeviceLibErrorText(std::int32_t code, const DeviceLibrary& lib) {
  if (code == kDeviceLibMissing) return "ﾗｲﾌﾞﾗﾘ(" + lib.FileName() + ")が読み込めません。";
  if (code == kDeviceExportMissing) return "ﾗｲﾌﾞﾗﾘの関数が見つかりません。\r\n" + lib.LastError();
  return {};
}

DeviceLibs::DeviceLibs() : brevik_("libbrevik.so"), tonmar_("libtonmar.so") {}
DeviceLibs::DeviceLibs(std::string folder) : brevik_("libbrevik.so", folder), tonmar_("libtonmar.so", folder) {}

template <typename Fn, typename... Args>
std::int32_t DeviceLibs::Call(DeviceLibrary& lib, const char* name, Args... args) {
  if (callLog_) callLog_->push_back(name);
  std::int32_t error = 0;
  Fn* fn = lib.Function<Fn>(name, error);
  lastLoaderError_ = error;
  if (!fn) return error;
  return fn(args...);
}

using FnInt = std::int32_t(std::int32_t);
using FnIntInt = std::int32_t(std::int32_t, std::int32_t);
using FnIntPtr = std::int32_t(std::int32_t*);
using FnLanAddr = std::int32_t(LanAddr*);

std::int32_t DeviceLibs::OpenCom(std::int32_t port) { return Call<FnInt>(brevik_, "OpenCom", port); }
std::int32_t DeviceLibs::SaveCom(std::int32_t port) { return Call<FnInt>(brevik_, "SaveCom", port); }
std::int32_t DeviceLibs::InitCom(std::int32_t port) { return Call<FnInt>(brevik_, "InitCom", port); }
std::int32_t DeviceLibs::KobReset(std::int32_t slot) { return Call<FnInt>(brevik_, "KobReset", slot); }
std::int32_t DeviceLibs::StartupWinsock(std::int32_t version[2]) {
  return Call<FnIntPtr>(tonmar_, "StartupWinsock", version);
}
std::int32_t DeviceLibs::SetWSTOut(std::int32_t normal, std::int32_t flash) {
  return Call<FnIntInt>(tonmar_, "SetWSTOut", normal, flash);
}
std::int32_t DeviceLibs::StartLan(const LanAddr& addr) {
  LanAddr copy = addr;  // the export takes a writable record
  return Call<FnLanAddr>(tonmar_, "StartLan", &copy);
}
std::int32_t DeviceLibs::EndLan(std::int32_t slot) { return Call<FnInt>(tonmar_, "EndLan", slot); }
std::int32_t DeviceLibs::LKobReset(std::int32_t slot) { return Call<FnInt>(tonmar_, "LKobReset", slot); }

}  // namespace kiptel
