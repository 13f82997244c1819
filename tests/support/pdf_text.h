// The text of a PDF printout as pdftotext reads it back (UTF-8, the layout
// kept, pages separated by form feeds).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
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

// A word of a PDF printout as `pdftotext -bbox` places it: its box in points
// from the top left corner of its page.
struct PdfWord {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
};

// The words of `pdf`, by way of the XHTML file `html`.
inline std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf, const std::filesystem::path& html) {
  const std::string cmd = "pdftotext -bbox '" + pdf.string() + "' '" + html.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(html, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  static const std::regex word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    words.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return words;
}

// Whether a page of such a text shows nothing (blanks and line ends only).
inline bool BlankPage(const std::string& page) {
  return Squeeze(page).find_first_not_of("\r\n") == std::string::npos;
}

}  // namespace kiptel::testing
