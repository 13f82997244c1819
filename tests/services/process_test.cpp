// Process start and wait without a shell; rename without replacing.
#include "app/services/process.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kiptel {
namespace {

namespace fs = std::filesystem;

using kiptel::testing::TempFolder;

TEST(ProcessTest, ExitStatusAndPump) {
  int pumps = 0;
  EXPECT_EQ(RunAndWait({"/bin/sh", "-c", "exit 3"}, [&] { ++pumps; }), 3);
  EXPECT_EQ(RunAndWait({"/bin/true"}, nullptr), 0);
  EXPECT_EQ(RunAndWait({"/nonexistent/program"}, nullptr), -1);
  EXPECT_EQ(RunAndWait({}, nullptr), -1);
}

// This process ignores the file-size limit's signal (a write past the limit
// fails and is told); a program it starts gets the signal as a shell gives
// it: a shell that writes past a limit of its own is ended by it.
TEST(ProcessTest, AProgramStartedTakesTheFileSizeSignalAsAShellGivesIt) {
  TempFolder t;
  IgnoreFileSizeSignal();
  const std::string write = "ulimit -f 0; echo x > '" + (t.path / "f").string() + "'";
  EXPECT_EQ(RunAndWait({"/bin/sh", "-c", write}, nullptr), 128 + SIGXFSZ);
}

TEST(ProcessTest, ArgumentsAreNotParsedByAShell) {
  TempFolder t;
  const fs::path marker = t.path / "marker";
  // A file name with shell syntax reaches the program as one argument.
  const std::string tricky = (t.path / "a; touch marker").string();
  EXPECT_EQ(RunAndWait({"/usr/bin/touch", tricky}, nullptr), 0);
  EXPECT_TRUE(fs::exists(tricky));
  EXPECT_FALSE(fs::exists(marker));
}

TEST(ProcessTest, CopyFileFso) {
  TempFolder t;
  std::ofstream(t.path / "tmp1") << "new";
  std::ofstream(t.path / "taken") << "old";
  // Target exists in the file's folder: nothing changes.
  EXPECT_EQ(CopyFileFso((t.path / "tmp1").string(), (t.path / "taken").string()), kRenameRefused);
  EXPECT_TRUE(fs::exists(t.path / "tmp1"));
  std::ifstream in(t.path / "taken");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "old");
  // A bare name takes effect in the file's own folder.
  EXPECT_EQ(CopyFileFso((t.path / "tmp1").string(), "kiptel-renamed-unique-name"), 0);
  EXPECT_TRUE(fs::exists(t.path / "kiptel-renamed-unique-name"));
  EXPECT_FALSE(fs::exists(t.path / "tmp1"));
  // A bare name that the file's folder already holds.
  std::ofstream(t.path / "tmp2") << "x";
  EXPECT_EQ(CopyFileFso((t.path / "tmp2").string(), "kiptel-renamed-unique-name"), kRenameRefused);
  EXPECT_TRUE(fs::exists(t.path / "tmp2"));
  // Missing source.
  EXPECT_EQ(CopyFileFso((t.path / "gone").string(), (t.path / "other").string()), kRenameRefused);
}

}  // namespace
}  // namespace kiptel
