// The text of a PDF printout as pdftotext reads it back (UTF-8, the layout
// kept, pages separated by form feeds).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kiptel::testing {

// Converts `pdf` into the text file `txt` and returns its contents.
inline std::string PdfText(const std::filesystem::path& pdf, const std::filesystem::path& txt) {
  const std::string cmd = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(txt, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Without blanks (half- and full-width): pdftotext spaces the columns its
// own way; exact cells are for the recording print sink.
inline std::string Squeeze(std::string s) {
  for (const char* blank : {" ", "\xE3\x80\x80"})
    for (std::size_t p; (p = s.find(blank)) != std::string::npos;) s.erase(p, std::strlen(blank));
  return s;
}

// The pages of such a text: pdftotext ends each page with a form feed.
inline std::vector<std::string> PdfPages(const std::string& text) {
  std::vector<std::string> pages;
  std::size_t begin = 0;
  for (std::size_t ff; (ff = text.find('\f', begin)) != std::string::npos; begin = ff + 1)
    pages.push_back(text.substr(begin, ff - begin));
  return pages;
}

// Whether a page of such a text shows nothing (blanks and line ends only).
inline bool BlankPage(const std::string& page) {
  return Squeeze(page).find_first_not_of("\r\n") == std::string::npos;
}

}  // namespace kiptel::testing
