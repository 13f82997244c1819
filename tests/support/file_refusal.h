// What every message telling a file failure must hold: the file's name, one
// cause of the program's cause table, and no system text in English.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "app/services/filecause.h"
#include "platform/cp932.h"

namespace kiptel::testing {

// True when `utf8` holds a word of three or more Latin letters other than
// the names the program's own texts use (FIFO, UTF-16, the supervising
// system Palwyn, the NAC/ACT tables, the TAU-FROM firmware and the "OPEN" of
// its message, the program's own "Kiptel2.ini" and its set-aside ".bad"
// copy, the PDF file a printout goes to; the file extensions and the program's name are in the file's path,
// which is taken out first, and so are the folders on its way, which a
// message names when one of them is missing or is no folder).
inline bool HasEnglishWord(std::string utf8, const std::filesystem::path& file = {}) {
  for (std::filesystem::path named = file; !named.empty() && named != named.parent_path();
       named = named.parent_path())
    for (std::size_t at; (at = utf8.find(named.string())) != std::string::npos;) utf8.erase(at, named.string().size());
  for (const char* own :
       {"FIFO", "UTF-16", "KOB", "MCU", "TLS", "TCP", "NAC/ACT", "TAU-FROM", "OPEN", "Palwyn", "Kiptel2.ini", ".bad",
                          "PDF"})
    for (std::size_t at; (at = utf8.find(own)) != std::string::npos;) utf8.erase(at, std::string(own).size());
  int run = 0;
  for (unsigned char c : utf8) {
    run = std::isalpha(c) ? run + 1 : 0;
    if (run >= 3) return true;
  }
  return false;
}

// The cause sentences of the table, in UTF-8.
inline bool HasFileCause(const std::string& utf8) {
  for (int c = static_cast<int>(FileCause::NotFound); c <= static_cast<int>(FileCause::System); ++c) {
    std::string cause = Cp932ToUtf8Lossy(FileCauseText(Failure(static_cast<FileCause>(c))));
    // Matched up to a figure inside or the closing "。".
    const std::size_t open = cause.find('(');
    if (open != std::string::npos) cause.resize(open);
    if (cause.size() >= 3 && cause.compare(cause.size() - 3, 3, "。") == 0) cause.resize(cause.size() - 3);
    if (utf8.find(cause) != std::string::npos) return true;
  }
  return false;
}

// A file-failure message (UTF-8) for `file`: names it, says a cause from the
// table, and holds no English.
inline void ExpectFileRefusal(const std::string& utf8, const std::filesystem::path& file) {
  EXPECT_NE(utf8.find(file.string()), std::string::npos) << "no file name in: " << utf8;
  EXPECT_TRUE(HasFileCause(utf8)) << "no cause in: " << utf8;
  EXPECT_FALSE(HasEnglishWord(utf8, file)) << "English in: " << utf8;
}

}  // namespace kiptel::testing
