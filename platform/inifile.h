// Ini files with the semantics of the Windows profile functions.
//
// Principles of operation
//   An ini file is lines of CP932 bytes: "[section]" headers and "key=value"
//   lines; anything else (comments, blank lines, lines without "=") is kept
//   as it stands and written back unchanged. Sections and keys are found
//   without regard to ASCII letter case, blanks around names and values are
//   ignored, and a value enclosed in a matching pair of double or single
//   quotes is returned without them. The first matching section and, inside
//   it, the first matching key win.
//
//   Reading accepts CR LF or LF line ends; writing always uses CR LF. Setting
//   a key replaces the value of an existing line (keeping the line's own key
//   spelling), appends the key at the end of its section, or appends a new
//   section at the end of the file. A save goes through AtomicFile
//   (atomicfile.h): a failed save, or a crash during it, leaves the old file.
//
// `IniFile` is a value; the free functions are the one-shot forms that load,
// change and save the file on each call, as the Windows functions do.
#pragma once

#include "platform/readfile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel {

// The largest ini file read: settings of a few kilobytes, with ample room for
// what a user adds by hand.
inline constexpr std::size_t kMaxIniFileSize = 1u << 20;

class IniFile {
 public:
  IniFile() = default;

  // Parses ini text (CP932 bytes).
  static IniFile Parse(std::string_view text);
  // Loads a file; a missing file gives an empty ini and true, any other read
  // failure false (and leaves *this empty): also a name that is no regular
  // file (a FIFO is not waited on) and a file above kMaxIniFileSize.
  // *status (when given) says which, *err (when given) the errno of a
  // system failure.
  bool Load(const std::filesystem::path& path, FileReadStatus* status = nullptr, int* err = nullptr);
  // Writes the file (CR LF line ends) through AtomicFile; a new file gets
  // kSharedFileMode and a replaced one keeps its mode. False on failure, with
  // the errno in *error (when given).
  bool Save(const std::filesystem::path& path, int* error = nullptr) const;
  // The same for a file that holds a secret: private (0600), whatever the
  // mode of the file it replaces.
  bool SavePrivate(const std::filesystem::path& path, int* error = nullptr) const;
  // The whole text as Save writes it.
  std::string Text() const;

  // The trimmed value of `key` in `section`; nullopt when either is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Sets (adds or replaces) `key` in `section`. Returns false, changing
  // nothing, when the trimmed section or key is empty or holds a line break,
  // or the value holds a line break.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the first `key` line of `section`; false when it was not there.
  bool Remove(std::string_view section, std::string_view key);

  bool Empty() const { return lines_.empty(); }

 private:
  // Index of the first header line of `section`, or npos.
  std::size_t FindSection(std::string_view section) const;
  // Index of the first key line of `key` inside the section whose header is at
  // `header`, or npos.
  std::size_t FindKey(std::size_t header, std::string_view key) const;
  // Index of the line after the section whose header is at `header`: the
  // next header line, or the end of the file.
  std::size_t SectionEnd(std::size_t header) const;

  // The header lines (index and section name), found again after each change.
  struct Header {
    std::size_t line;
    std::string_view name;
  };
  const std::vector<Header>& Headers() const;

  // The headers and key names point into lines_: a copy or move of the file
  // starts without them and finds them again in its own lines.
  struct HeaderCache {
    std::vector<Header> headers;
    std::vector<std::optional<std::string_view>> keys;  // each line's key name; nullopt for no key line
    bool known = false;
    HeaderCache() = default;
    HeaderCache(const HeaderCache&) {}
    HeaderCache& operator=(const HeaderCache&) {
      Forget();
      return *this;
    }
    void Forget() {
      headers.clear();
      keys.clear();
      known = false;
    }
  };

  std::vector<std::string> lines_;  // without line ends
  mutable HeaderCache headerCache_;
};

// GetPrivateProfileString: the value, or `fallback` when the file, the
// section or the key is missing; at most `maxLen` bytes of it.
std::string GetProfileString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                             std::string_view fallback, std::size_t maxLen = 255);

// WritePrivateProfileString: sets the key, creating the file when missing;
// false when nothing was written.
bool WriteProfileString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace kiptel
