// The text-file line reader.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "devlib/common/ansi_reader.h"
#include "tests/support/temp_folder.h"

namespace {

using devlib::AnsiReader;

// Writes small files byte for byte and reads them back through AnsiReader, checking how lines are
// split, ended and cut to the buffer size. The lines() helper reads a whole file with a chosen
// buffer and also checks that the end is reported again on a further read. The remaining tests
// cover strip_line_end on its own, the -1 results of failed calls, and the descriptor count when a
// reader is opened twice.
class DevlibAnsiReader : public ::testing::Test {
 protected:
  // Each call overwrites the same f.txt, so a test has one such file at a time.
  std::string file(const std::string& bytes) {
    std::string p = dir_ + "/f.txt";
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p;
  }
  // Every line the reader gives for the file, with a buffer of `size`.
  std::vector<std::string> lines(const std::string& bytes, int size) {
    AnsiReader r;
    EXPECT_EQ(r.open(file(bytes).c_str()), 0);
    std::vector<std::string> out;
    // The buffer starts full of 'x', not zeros, so a terminator the reader forgot would not go
    // unnoticed.
    std::vector<char> buf(static_cast<size_t>(size), 'x');
    // The limit of 100 lines ends the loop even if the reader never reports the end.
    for (int i = 0; i < 100 && r.gets(buf.data(), size) == 0; ++i) out.emplace_back(buf.data());
    EXPECT_EQ(r.gets(buf.data(), size), -1);  // stays at the end
    EXPECT_EQ(r.close(), 0);
    return out;
  }
  // Must stay declared before dir_, which is initialised from it.
  kiptel::testing::TempFolder tmp_{"ansi"};
  std::string dir_ = tmp_.path.string();
};

using L = std::vector<std::string>;

TEST_F(DevlibAnsiReader, LinesAndLineEnds) {
  struct {
    const char* name;
    std::string bytes;
    // The size includes the terminator: with 5, "abcd" fills the buffer and its "\r\n" is then
    // read as an empty line; with 4, "abcdefgh" comes as "abc", "def", "gh".
    int size;
    L expect;
  } cases[] = {
      {"crlf", "abc\r\ndef\r\n", 64, L{"abc", "def"}},
      {"last line without end", "abc\nxyz", 64, L{"abc", "xyz"}},
      {"empty line", "\r\nabc\n", 64, L{"", "abc"}},
      {"lone cr stays inside", "a\rb\n", 64, L{"a\rb"}},
      {"exactly size-1 then its end", "abcd\r\nz\n", 5, L{"abcd", "", "z"}},
      {"long line in pieces", "abcdefgh\n", 4, L{"abc", "def", "gh"}},
      {"cp932 bytes unchanged", "\x93\xfa\x96\x7b\r\n", 64, L{"\x93\xfa\x96\x7b"}},  // 日本
      {"empty file", "", 64, L{}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines(c.bytes, c.size), c.expect) << c.name;
}

TEST_F(DevlibAnsiReader, StripRemovesAtMostTwoEnds) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"abc\r\n", "abc"}, {"abc\n\n", "abc"}, {"abc\r", "abc"}, {"abc\n\r", "abc"},
               {"abc\r\n\n", "abc\r"}, {"", ""}, {"\n", ""}};
  // At most two trailing CR or LF characters go, in either order, so "abc\r\n\n" keeps its CR.
  for (auto c : cases) {
    std::string s = c.in;
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back('\0');
    devlib::strip_line_end(buf.data());
    EXPECT_STREQ(buf.data(), c.out) << c.in;
  }
}

TEST_F(DevlibAnsiReader, FailuresAreMinusOne) {
  AnsiReader r;
  char buf[16] = "unchanged";
  EXPECT_EQ(r.gets(buf, sizeof buf), -1);  // no file
  EXPECT_EQ(r.close(), 0);                 // nothing to close
  EXPECT_EQ(r.open((dir_ + "/missing.txt").c_str()), -1);
  EXPECT_EQ(r.open(nullptr), -1);
  // A name that is no regular file is refused at once: a folder, and a FIFO
  // (whose open would wait for a writer for ever).
  EXPECT_EQ(r.open(dir_.c_str()), -1);
  const std::string fifo = dir_ + "/fifo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(r.open(fifo.c_str()), -1);
  // After the refused opens the reader still holds no file.
  EXPECT_EQ(r.gets(buf, sizeof buf), -1);
  EXPECT_EQ(r.close(), 0);
  // A buffer of one byte cannot make progress.
  ASSERT_EQ(r.open(file("abc\n").c_str()), 0);
  // One byte has room for the terminator only; the failed call consumes nothing, so the next one
  // still gets all of "abc".
  EXPECT_EQ(r.gets(buf, 1), -1);
  EXPECT_EQ(r.gets(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "abc");
}

TEST_F(DevlibAnsiReader, OpeningAgainClosesTheFirstFile) {
  AnsiReader r;
  const std::string p = file("one\n");
  // The iterator's own descriptor is in both counts, so it cancels out.
  const int before = static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
  ASSERT_EQ(r.open(p.c_str()), 0);
  ASSERT_EQ(r.open(p.c_str()), 0);
  const int open = static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
  // A first file left open would give before + 2.
  EXPECT_EQ(open, before + 1);
  EXPECT_EQ(r.close(), 0);
}

}  // namespace
