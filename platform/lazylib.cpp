// Shared libraries opened at their first use (see lazylib.h).
#include "platform/lazylib.h"

#include <dlfcn.h>

namespace kiptel {
namespace {

// Opens a shared library once, has Bind look up its functions, and records either success or a
// reason. Later calls to Load return the first outcome, so a failed load is not tried again.
std::string LoadFailure(const std::string& soname, const char* why) {
  return soname + " could not be loaded: " + (why != nullptr ? why : "unknown error");
}

}  // namespace

void* LazyBinder::Lookup(const char* name) {
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  // Only the first missing name is kept as the reason.
  if (address == nullptr && missing_.empty()) {
    const char* why = ::dlerror();
    missing_ = why != nullptr ? why : std::string(name) + ": no such function";
  }
  return address;
}

bool LazyLibBase::Load() {
  std::call_once(once_, [this] {
    ::dlerror();
    void* handle = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      reason_ = LoadFailure(soname_, ::dlerror());
      return;
    }
    LazyBinder binder(handle);
    Bind(binder);
    // One missing function fails the whole library: addresses already bound are invalid once the
    // handle closes, so loaded_ stays false.
    if (!binder.missing_.empty()) {
      reason_ = LoadFailure(soname_, binder.missing_.c_str());
      ::dlclose(handle);
      return;
    }
    loaded_ = true;
  });
  return loaded_;
}

}  // namespace kiptel
