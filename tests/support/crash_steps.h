// A save ended at each step of its commit, the user's way: the road test
// runs itself again in a child process that ends after step N (a test-only
// hook of the atomic writer), then looks at the folder the child left. The
// folder's files, the file dialogs and message boxes answered, the child
// started and ended, and the check that every step left the old set or the
// new one. The including target links Qt Widgets and the platform library.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/services/qt/dialogs/dialogs.h"
#include "platform/atomicfile.h"
#include "tests/support/file_bytes.h"

namespace kiptel::testing {

// The child's exit status when the hook ended it.
constexpr int kEndedAtStep = 86;

// A folder's files by name, with their content.
using Files = std::map<std::string, std::string>;

// The folder's files with their content; hidden work files too when asked.
inline Files Listing(const std::filesystem::path& dir, bool hidden = false) {
  Files f;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (hidden || n.front() != '.') f[n] = ReadBytes(e.path());
  }
  return f;
}

// Answers the program's file dialogs with `path` and every message with OK
// (Yes where it asks), keeping the messages' texts.
class Answers {
 public:
  explicit Answers(const std::filesystem::path& path) : path_(QString::fromStdString(path.string())) {
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      ui::DialogResponse resp;
      if (r.kind == ui::DlgKind::OpenFile || r.kind == ui::DlgKind::SaveFile) {
        resp.text = path_;
      } else {
        texts << r.text;
        resp.answer = r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok;
      }
      return resp;
    });
  }
  ~Answers() { ui::Dialogs::SetAnswerer(nullptr); }
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;
  QStringList texts;

 private:
  QString path_;
};

// In the child: the process ends, with kEndedAtStep, once the commit has
// done step `step`.
inline void EndAfterCommitStep(int step) {
  atomicfile_testing::SetCommitStepHook([step](int at) {
    if (at == step) ::_exit(kEndedAtStep);
  });
}

// The running test again in a child process, with `env` added to its
// environment and `tmp` (made here) as its TMPDIR; its exit status. A child
// that fails otherwise than by the hook fails the test, with its output.
inline int RunThisTestInAChild(const std::vector<std::pair<const char*, std::string>>& env,
                               const std::filesystem::path& tmp) {
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcessEnvironment childEnv = QProcessEnvironment::systemEnvironment();
  for (const auto& [var, value] : env) childEnv.insert(QString::fromLatin1(var), QString::fromStdString(value));
  std::filesystem::create_directory(tmp);
  childEnv.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp.string()));
  QProcess child;
  child.setProcessEnvironment(childEnv);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(t->test_suite_name()),
                                                          QString::fromLatin1(t->name()))});
  EXPECT_TRUE(child.waitForFinished(120000));
  const QByteArray out = child.readAll();
  if (child.exitStatus() != QProcess::NormalExit || (child.exitCode() != 0 && child.exitCode() != kEndedAtStep))
    ADD_FAILURE() << "the child failed:\n" << out.toStdString();
  return child.exitCode();
}

// The save ended after step 1, 2, … in turn until one goes through, each
// time over the old set (`oldSet`, copied from `pristine`) in a folder made
// afresh: `data` (the program's data folder) when the road into it is the
// next start, `site` when it is the next save into the folder or the next
// read of the file; the roads in turn, step % 3 (0 start, 1 save, 2 read).
// `child(step, folder)` runs the child and gives its exit status;
// `ended(road, folder)` looks at a folder the hook left. `newSet` gets what
// the save that went through left.
template <typename Child, typename Ended>
void EndTheSaveAtEachStep(const std::filesystem::path& pristine, const Files& oldSet,
                          const std::filesystem::path& data, const std::filesystem::path& site, Child child,
                          Ended ended, Files& newSet) {
  namespace fs = std::filesystem;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("ended after step " + std::to_string(step));
    ASSERT_LT(step, 40) << "the save never went through";
    const int road = step % 3;
    const fs::path folder = road == 0 ? data : site;
    fs::remove_all(folder);
    fs::create_directory(folder);
    for (const auto& [name, content] : oldSet) fs::copy_file(pristine / name, folder / name);
    const int status = child(step, folder);
    if (status == 0) {
      newSet = Listing(folder, true);
      return;
    }
    ASSERT_EQ(status, kEndedAtStep);
    ended(road, folder);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// `after` holds the set each step left (step 1 first): every one is the old
// set or the new one, whole and with nothing else beside it; the old one
// first, the new one only from some step on.
inline void ExpectTheOldSetThenTheNew(const std::vector<Files>& after, const Files& oldSet, const Files& newSet) {
  bool newSeen = false;
  for (std::size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const bool isNew = after[i] == newSet;
    EXPECT_TRUE(after[i] == oldSet || isNew) << "a mixture of the two sets, or files left beside them";
    EXPECT_FALSE(newSeen && !isNew) << "the old set after the new one";
    newSeen = newSeen || isNew;
  }
  EXPECT_TRUE(!after.empty() && after.front() == oldSet);
  EXPECT_TRUE(newSeen);
}

}  // namespace kiptel::testing
