// End-to-end fixture: the device simulator and one of the two libraries,
// loaded with dlopen from the staged program folder and connected to the
// simulator (serial: COM1 on the simulator's pty; LAN: the slot's listener).
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/devsim/devsim.h"

namespace devcmds_test {

class Library {
 public:
  Library(bool lan) : lan_(lan) {
    const char* stage = std::getenv("KIPTEL_STAGE_DIR");
    std::string path = std::string(stage ? stage : ".") + (lan ? "/libtonmar.so" : "/libbrevik.so");
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) ADD_FAILURE() << "dlopen " << path << ": " << dlerror();
  }
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool lan() const { return lan_; }
  bool ok() const { return handle_ != nullptr; }

  // The export `name` exactly as given.
  template <class F>
  F raw(const std::string& name) const {
    void* p = handle_ ? dlsym(handle_, name.c_str()) : nullptr;
    if (!p) ADD_FAILURE() << "missing export " << name;
    return reinterpret_cast<F>(p);
  }
  // The export of a family name: "L" + name in the LAN library.
  template <class F>
  F fn(const std::string& name) const {
    return raw<F>(lan_ ? "L" + name : name);
  }

 private:
  bool lan_;
  void* handle_ = nullptr;
};

using Fn0 = int32_t (*)();
using FnI = int32_t (*)(int32_t);
using FnII = int32_t (*)(int32_t, int32_t);
using FnP = int32_t (*)(const int32_t*);

// A connected library and simulator for one slot.
class Connection {
 public:
  Connection(bool lan, int slot) : sim_(std::make_unique<devsim::Simulator>()), lib_(lan), slot_(slot) {
    if (!lib_.ok()) return;
    if (lan) {
      const int32_t version[2] = {2, 0};
      EXPECT_EQ(lib_.raw<FnP>("StartupWinsock")(version), 0);
      EXPECT_EQ(lib_.raw<FnII>("SetWSTOut")(20, 120), 0);
      auto addr = sim_->lan_address(slot);
      EXPECT_EQ(lib_.raw<FnP>("StartLan")(addr.data()), 0);
    } else {
      sim_->use_as_com(1);
      EXPECT_EQ(lib_.raw<FnI>("OpenCom")(0), 0);
      EXPECT_EQ(lib_.raw<FnI>("SaveCom")(0), 0);
      EXPECT_EQ(lib_.raw<FnI>("InitCom")(0), 0);
    }
  }
  ~Connection() {
    if (!lib_.ok()) return;
    if (lib_.lan()) {
      lib_.raw<FnI>("EndLan")(0);
      lib_.raw<Fn0>("CleanupWinsock")();
    } else {
      lib_.raw<FnI>("RestoreCom")(0);
      lib_.raw<FnI>("CloseCom")(0);
    }
  }

  devsim::Simulator& sim() { return *sim_; }
  const Library& lib() const { return lib_; }
  int slot() const { return slot_; }
  bool lan() const { return lib_.lan(); }

  // The caller-held line of the exports that expect it (serial StartCom /
  // EndCom; nothing on the LAN).
  void start_line() {
    if (!lan()) {
      EXPECT_EQ(lib_.raw<Fn0>("StartCom")(), 0);
    }
  }
  void end_line() {
    if (!lan()) lib_.raw<Fn0>("EndCom")();
  }

 private:
  std::unique_ptr<devsim::Simulator> sim_;
  Library lib_;
  int slot_;
};

// One line per logged request: code and the parameters that tell the
// request apart ("F2 m0 3000:0648-0649", "F9 m2 3000:F005-F005", "F0 03 n=3").
inline std::string summary(const devsim::LogEntry& e) {
  auto at = [&](size_t i) -> unsigned { return i < e.message.size() ? e.message[i] : 0u; };
  char buf[96];
  switch (e.code) {
    case 0xF2:
    case 0xF9:
      std::snprintf(buf, sizeof buf, "%02X m%u %02X%02X:%02X%02X-%02X%02X", e.code, at(16), at(18), at(19), at(20),
                    at(21), at(22), at(23));
      break;
    case 0xF0:
      if (at(16) == 0x11)
        std::snprintf(buf, sizeof buf, "F0 11 %u=%u,%u,%u", at(20), at(21), at(22), at(23));
      else
        std::snprintf(buf, sizeof buf, "F0 %02X n=%u", at(16), at(18) << 8 | at(19));
      break;
    default:
      std::snprintf(buf, sizeof buf, "%02X %02X %02X", e.code, at(16), at(17));
  }
  return buf;
}

inline std::vector<std::string> summaries(const std::vector<devsim::LogEntry>& log) {
  std::vector<std::string> v;
  for (const auto& e : log) v.push_back(summary(e));
  return v;
}

}  // namespace devcmds_test
