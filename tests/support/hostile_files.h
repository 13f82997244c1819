// Files a user (or a damaged disk) may put where the program expects one of
// its own: a FIFO, a link to a device that never ends, a file far too large,
// random bytes, a text saved as UTF-16, a link that leads nowhere — and a
// watchdog for the tests that would hang on one.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "tests/support/file_bytes.h"

namespace kiptel::testing {

// Which hostile file to put at a path.
enum class Hostile {
  Empty,       // no byte at all
  Random,      // 4,096 random bytes (a fixed seed)
  Utf16,       // `text` as UTF-16LE with its byte order mark
  Fifo,        // a named pipe nobody writes into
  DevZero,     // a symbolic link to /dev/zero
  Huge,        // 50 MB (sparse): far larger than any file of its kind
  Cut,         // the first half of `text`: a file cut short inside
  Folder,      // an empty folder in the file's place
  LinkLoop,    // a symbolic link that leads back to itself through a second one
  Dangling,    // a symbolic link to a file that is not there
  Socket,      // a local socket bound to the name (no one listening)
};

inline const char* HostileName(Hostile h) {
  switch (h) {
    case Hostile::Empty: return "empty";
    case Hostile::Random: return "random";
    case Hostile::Utf16: return "utf16";
    case Hostile::Fifo: return "fifo";
    case Hostile::DevZero: return "devzero";
    case Hostile::Huge: return "huge";
    case Hostile::Cut: return "cut";
    case Hostile::Folder: return "folder";
    case Hostile::LinkLoop: return "linkloop";
    case Hostile::Dangling: return "dangling";
    case Hostile::Socket: return "socket";
  }
  return "?";
}

// The text as a text editor saves it "as Unicode": UTF-16LE with a BOM (the
// text is ASCII here, so each byte gets a NUL beside it).
inline std::string Utf16Of(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Puts the hostile file at `path` (replacing what is there); `text` is the
// file's proper content, for the kinds made from it.
inline void MakeHostile(const std::filesystem::path& path, Hostile kind, const std::string& text = {}) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  switch (kind) {
    case Hostile::Empty: WriteBytes(path, ""); break;
    case Hostile::Random: {
      std::mt19937 gen(27);
      std::string bytes(4096, '\0');
      for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
      WriteBytes(path, bytes);
      break;
    }
    case Hostile::Utf16: WriteBytes(path, Utf16Of(text)); break;
    case Hostile::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; break;
    case Hostile::DevZero: std::filesystem::create_symlink("/dev/zero", path); break;
    case Hostile::Huge: {
      WriteBytes(path, text);
      ASSERT_EQ(::truncate(path.c_str(), 50 * 1000 * 1000), 0) << path;
      break;
    }
    case Hostile::Cut: WriteBytes(path, text.substr(0, text.size() / 2)); break;
    case Hostile::Folder: std::filesystem::create_directory(path); break;
    case Hostile::LinkLoop: {
      std::filesystem::path other = path;
      other += ".loop";
      std::filesystem::remove(other, ec);
      std::filesystem::create_symlink(other.filename(), path);
      std::filesystem::create_symlink(path.filename(), other);
      break;
    }
    case Hostile::Dangling: {
      std::filesystem::path gone = path;
      gone += ".gone";
      std::filesystem::remove(gone, ec);
      std::filesystem::create_symlink(gone.filename(), path);
      break;
    }
    case Hostile::Socket: {
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      ASSERT_LT(path.string().size(), sizeof addr.sun_path) << path;
      std::strcpy(addr.sun_path, path.c_str());
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
      ::close(fd);  // the name stays
      ASSERT_EQ(bound, 0) << path;
      break;
    }
  }
}

// Ends the test program with a message when the scope is not left within
// `seconds`: a read that hangs on a FIFO fails at once instead of at the
// ctest time-out.
class HangWatch {
 public:
  HangWatch(std::string what, int seconds) : what_(std::move(what)) {
    thread_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> lock(m_);
      if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
        std::fprintf(stderr, "HANG: %s did not return within %d s\n", what_.c_str(), seconds);
        std::fflush(stderr);
        std::_Exit(3);
      }
    });
  }
  ~HangWatch() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;

 private:
  std::string what_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace kiptel::testing
