// Opening the print support library at the first print.
#include "app/services/qt/printing/printsupport.h"

#include <dlfcn.h>

#include <cstdint>

#include "app/services/devicelib.h"

namespace kiptel::ui {
namespace {

PrintSupport* Open() {
  // Beside the program or in ../lib/kiptel2, as the device libraries are
  // found; the library stays loaded: the printers it made may outlive any
  // caller.
  static DeviceLibrary lib(kPrintSupportLibrary);
  std::int32_t error = 0;
  if (auto entry = reinterpret_cast<PrintSupportEntry>(lib.Symbol(kPrintSupportEntry, error))) return entry();
  // Then by its bare name, on the program's library search path.
  void* handle = dlopen(kPrintSupportLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  if (auto entry = reinterpret_cast<PrintSupportEntry>(dlsym(handle, kPrintSupportEntry))) return entry();
  dlclose(handle);
  return nullptr;
}

}  // namespace

PrintSupport* ProgramPrintSupport() {
  static PrintSupport* const support = Open();
  return support;
}

}  // namespace kiptel::ui
