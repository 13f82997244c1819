// An environment variable a test changes, put back as it was found (unset
// when it was unset) when the test's object goes.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace kiptel::testing {

class ScopedEnv {
 public:
  // Keeps the variable's value; the caller (or code it calls) may change it.
  explicit ScopedEnv(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) before_ = v;
  }
  // Keeps the variable's value and sets it to `value`.
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnv() {
    if (before_)
      setenv(name_.c_str(), before_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace kiptel::testing
