// Opening the print support library at the first print.
#include "app/services/qt/printsupport.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/services/devicelib.h"

namespace kiptel::ui {
namespace {

PrintSupport* Open() {
  namespace fs = std::filesystem;
  std::vector<std::string> candidates;
  const std::string folder = ExecutableFolder();
  if (!folder.empty()) {
    const fs::path exeDir(folder);
    for (const fs::path& dir : {exeDir, exeDir.parent_path() / "lib" / "kiptel2"}) {
      std::error_code ec;
      const fs::path file = dir / kPrintSupportLibrary;
      if (fs::is_regular_file(file, ec)) candidates.push_back(file.string());
    }
  }
  candidates.emplace_back(kPrintSupportLibrary);
  for (const std::string& name : candidates) {
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) continue;
    // The library stays loaded: the printers it made may outlive any caller.
    if (auto entry = reinterpret_cast<PrintSupportEntry>(dlsym(handle, kPrintSupportEntry))) return entry();
    dlclose(handle);
  }
  return nullptr;
}

}  // namespace

PrintSupport* ProgramPrintSupport() {
  static PrintSupport* const support = Open();
  return support;
}

}  // namespace kiptel::ui
