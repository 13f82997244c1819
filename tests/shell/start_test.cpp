// Kiptel2 started as a process: the command line and the second copy.
//
// Each test runs the staged program with its own program folder (KIPTELDIR),
// its own lock folder (XDG_RUNTIME_DIR) and a dialog log (KIPTEL_DIALOG_LOG)
// in which the program records every message instead of showing it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/filecause.h"
#include "app/services/process.h"
#include "app/zgpkg/temp.h"
#include "platform/cp932.h"
#include "platform/unique_fd.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

class StartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "app");
    fs::create_directories(root_ / "run");
    chmod((root_ / "run").c_str(), 0700);
    setenv("KIPTELDIR", (root_ / "app").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KOB_TIME_SCALE", "0.01", 1);
    // Serial ports that do not exist: each start says so (PortOpenFailed).
    for (const char* v : {"KOB_COM1", "KOB_COM2", "KOB_COM3", "KOB_COM4"})
      setenv(v, (root_ / "no-such-port").c_str(), 1);
    WriteIni("1", 3, "True", "0");
  }

  void WriteIni(const std::string& model, int slot, const std::string& enable, const std::string& tejun) {
    std::ofstream ini(root_ / "app" / "Kiptel2.ini", std::ios::binary);
    for (int s = 0; s < 15; ++s) {
      ini << "[SLOT_INFO_" << s << "]\r\n";
      ini << "bEnable=" << (s == slot ? enable : (s <= 12 ? "True" : "False")) << "\r\n";
      ini << "iCom=0\r\n";
      ini << "iTejun=" << (s == slot ? tejun : (s == 0 ? "1" : "0")) << "\r\n";
      ini << "iTq5170=" << model << "\r\niComPort=0\r\nbLanCon=0\r\n";
      ini << "iIpAdr_1=192\r\niIpAdr_2=168\r\niIpAdr_3=1\r\niIpAdr_4=" << s + 10 << "\r\niPortNo=999\r\n";
      ini << "iTftpPortNo=69\r\n";
    }
  }

  std::string File(const std::string& name, std::size_t size) {
    fs::path p = root_ / name;
    std::ofstream(p, std::ios::binary) << std::string(size, '\0');
    return p.string();
  }

  // A NET image the readers accept: own NAC entry 1 = 192.168.1, octet 10.
  std::string NetFile(const std::string& name) {
    std::string bytes(5100, '\0');
    bytes[0] = 1;
    bytes[1] = 10;
    bytes[793 + 3] = static_cast<char>(192);
    bytes[793 + 4] = static_cast<char>(168);
    bytes[793 + 5] = 1;
    fs::path p = root_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  fs::path Program() const { return KIPTEL_PROGRAM; }

  pid_t Start(const std::vector<std::string>& args, const std::string& log, bool quitAfterShow) {
    setenv("KIPTEL_DIALOG_LOG", (root_ / log).c_str(), 1);
    if (quitAfterShow)
      setenv("KIPTEL_QUIT_AFTER_SHOW", "1", 1);
    else
      unsetenv("KIPTEL_QUIT_AFTER_SHOW");
    std::vector<std::string> argv{Program().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return StartProcess(argv);
  }

  int Run(const std::vector<std::string>& args, const std::string& log) {
    return WaitProcessEnd(Start(args, log, true), nullptr);
  }

  std::vector<std::string> Log(const std::string& log) {
    std::ifstream in(root_ / log);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  kiptel::testing::TempFolder tmp_{"kiptel-start"};
  fs::path root_ = tmp_.path;
};

// What a start on a serial port that does not exist logs first.
std::string PortOpenFailed() { return Cp932ToUtf8Lossy(std::string(kAppTitleMain) + "\t" + GetErrMsg(330)); }

// Line breaks as the dialog log writes them, after the box's title.
std::string Logged(std::string text, const std::string& title = "TQPlw") {
  std::string out;
  for (char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out.push_back(c);
  }
  return title + "\t" + out;
}

TEST_F(StartTest, CommandLineRefusals) {
  const std::string uct = File("u.uct", 4096), net = File("n.net", 5100), shortNet = File("s.net", 5099);
  struct C {
    const char* name;
    std::string line;
    const char* message;
  } cases[] = {
      {"six items", "Y," + uct + "," + net + ",0,1,3", "ﾊﾟﾗﾒｰﾀｰの数が不正です。"},
      {"ten items", "Y," + uct + "," + net + ",0,1,3,2,a,b,c", "ﾊﾟﾗﾒｰﾀｰの数が不正です。"},
      {"default mode", "yes," + uct + "," + net + ",0,1,3,2", "ﾊﾟﾗﾒｰﾀｰの「ﾃﾞﾌｫﾙﾄﾓｰﾄﾞ」が不正です。"},
      {"uct path", "Y,/nonexistent.uct," + net + ",0,1,3,2", "ﾊﾟﾗﾒｰﾀｰの「UCTﾌｧｲﾙﾊﾟｽ」が不正です。"},
      {"net size", "Y," + uct + "," + shortNet + ",0,1,3,2", "ﾊﾟﾗﾒｰﾀｰの「NETﾌｧｲﾙ」のﾌｧｲﾙｻｲｽﾞが不正です。"},
      {"write mode", "Y," + uct + "," + net + ",0,2,3,2", "ﾊﾟﾗﾒｰﾀｰの「書込ﾓｰﾄﾞ」の値が不正です。"},
      {"protocol", "Y," + uct + "," + net + ",0,1,3,82", "ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」の値が不正です。"},
      {"slot", "Y," + uct + "," + net + ",0,1,z,2", "ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」の値が不正です。"},
      {"protocol differs from ini", "Y," + uct + "," + net + ",0,1,3,3",
       "ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」の値と、iniの「ﾌﾟﾛﾄｺﾙ」の値が異なります。"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = "refusal" + std::to_string(n++) + ".log";
    EXPECT_EQ(Run({c.line}, log), 1);
    EXPECT_EQ(Log(log), std::vector<std::string>{Logged(c.message)});
  }
}

// The toolkit's own options are the program's items like any other: each
// command line below is one or two items, a wrong count; none of them starts
// the program (mirrored, on another platform or with another style).
TEST_F(StartTest, ToolkitOptionsAreCountedAsItems) {
  const char* count = "ﾊﾟﾗﾒｰﾀｰの数が不正です。";
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"reverse", {"-reverse"}, count},
      {"platform", {"-platform", "xcb"}, count},
      {"style", {"-style", "fusion"}, count},
      {"nograb", {"-nograb"}, count},
      // Joined by its blank to the first item of seven, which it spoils.
      {"reverse before seven items", {"-reverse", "Y,a,b,0,1,3,2"}, "ﾊﾟﾗﾒｰﾀｰの「ﾃﾞﾌｫﾙﾄﾓｰﾄﾞ」が不正です。"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = "toolkit" + std::to_string(n++) + ".log";
    EXPECT_EQ(Run(c.args, log), 1);
    EXPECT_EQ(Log(log), std::vector<std::string>{Logged(c.message)});
  }
}

TEST_F(StartTest, AcceptedAndInteractiveStartsShowTheMainWindow) {
  const std::string uct = File("u.uct", 4096), net = NetFile("n.net");
  struct C {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"no items", {}},
      {"seven items", {"N," + uct + "," + net + ",0,1,3,2"}},
      {"nine items", {"n," + uct + "," + net + ",1,0,3,2,x,y"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = "start" + std::to_string(n++) + ".log";
    EXPECT_EQ(Run(c.args, log), 0);
    for (const auto& line : Log(log)) EXPECT_EQ(line.rfind("TQPlw\t", 0), std::string::npos) << line;
  }
}

TEST_F(StartTest, UnreadableParameterFilesEndTheProgram) {
  const std::string uct = File("u.uct", 4096), zeroNet = File("z.net", 5100), net = NetFile("n.net");
  const struct {
    const char* name;
    std::string line;
    std::string detail;  // the file and its cause, below the message
  } cases[] = {
      // A NET file of the right size whose own address is missing.
      {"no own address", "N," + uct + "," + zeroNet + ",0,1,3,2", zeroNet + "\r\nﾌｧｲﾙの形式が正しくありません。"},
      // Program defaults without the definition files in the program folder.
      {"no definition file", "Y," + uct + "," + net + ",0,1,3,2", ".def\r\nﾌｧｲﾙが見つかりません。"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = "load" + std::to_string(n++) + ".log";
    EXPECT_EQ(Run({c.line}, log), 1);
    const std::vector<std::string> lines = Log(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], PortOpenFailed());
    const std::string head = Logged("Palwynﾌｧｲﾙの読込に失敗しました。\r\n");
    EXPECT_EQ(lines[1].rfind(head, 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(Logged(c.detail, "").substr(1)), std::string::npos) << lines[1];
  }
}

// A damaged ini file: the program starts with the defaults, keeps the file
// beside the new one and says so, once.
TEST_F(StartTest, DamagedIniIsKeptAndSaidOnce) {
  const fs::path ini = root_ / "app" / "Kiptel2.ini";
  const std::string zeros(2048, '\0');
  std::ofstream(ini, std::ios::binary) << zeros;
  EXPECT_EQ(Run({}, "damaged.log"), 0);
  const fs::path kept = ini.string() + ".bad";
  EXPECT_EQ(Log("damaged.log"),
            (std::vector<std::string>{Logged(Cp932ToUtf8Lossy(DamagedIniMessage(ini, Failure(FileCause::NotItsFormat), kept)),
                                             kAppTitleStart),
                                      PortOpenFailed()}));
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), zeros);
  EXPECT_EQ(Run({}, "again.log"), 0);
  EXPECT_EQ(Log("again.log"), std::vector<std::string>{PortOpenFailed()});
}

// A Temp folder the program cannot make its own: the user is told once, the
// program goes on, and what lies where the link leads is left alone.
TEST_F(StartTest, UnusableTempFolderIsSaidOnce) {
  const fs::path temp = root_ / "app" / "Temp";
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "system.conf") << "kept";
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a file", [&] { std::ofstream(temp) << "x"; }},
      {"a link to another folder", [&] { fs::create_directory_symlink(elsewhere, temp); }},
  };
  int n = 0;
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(temp);
    make();
    const std::string log = "temp" + std::to_string(n++) + ".log";
    EXPECT_EQ(Run({}, log), 0);
    // The folder and its cause.
    EXPECT_EQ(Log(log), (std::vector<std::string>{Logged(Cp932ToUtf8Lossy(TempFolderMessage(temp, Failure(FileCause::NotAFolder))),
                                                         Cp932ToUtf8Lossy(kAppTitleMain)),
                                                  PortOpenFailed()}));
  }
  std::ifstream kept(elsewhere / "system.conf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

// A Temp folder of another user, open to everybody: the start says so with
// the folder and its cause, as for a link, and leaves it as it is (its owner
// and its mode); nothing in it is removed.
TEST_F(StartTest, TempFolderOfAnotherUserIsSaidAndLeftAlone) {
  const fs::path temp = root_ / "app" / "Temp";
  fs::create_directories(temp);
  std::ofstream(temp / "system.conf") << "theirs";
  constexpr uid_t kNobody = 65534;
  if (::chown(temp.c_str(), kNobody, kNobody) != 0) GTEST_SKIP() << "only root gives a folder to another user";
  ASSERT_EQ(::chmod(temp.c_str(), 0777), 0);
  EXPECT_EQ(Run({}, "owner.log"), 0);
  EXPECT_EQ(Log("owner.log"), (std::vector<std::string>{Logged(Cp932ToUtf8Lossy(TempFolderMessage(temp, Failure(FileCause::OtherOwner))),
                                                               Cp932ToUtf8Lossy(kAppTitleMain)),
                                                        PortOpenFailed()}));
  struct stat st {};
  ASSERT_EQ(::stat(temp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0777u);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_TRUE(fs::exists(temp / "system.conf"));
}

// What a package operation killed on its way left in Temp goes at the next
// start: the atomic writer's temporary files of a received package and of
// an unpacked member, the slots' received TLS packages and the certificate
// archive unpacked from one. A temporary file that a running program writes
// (holds) stays; a link is removed as a link or left, never followed.
TEST_F(StartTest, LeftoversOfAKilledPackageOperationGoAtStart) {
  const fs::path temp = root_ / "app" / "Temp";
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(temp);
  ASSERT_EQ(::chmod(temp.c_str(), 0700), 0);
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "victim") << "kept";
  struct Leftover {
    const char* name;
    bool removed;
    bool held = false;  // a running program writes it
    bool link = false;  // a link to a file outside Temp
  };
  const Leftover files[] = {
      {".ExParamete.tmp.kiptel-tmp-Ab12Cd", true},  // a receive killed
      {".system.conf.kiptel-tmp-Ef34Gh", true},     // an unpack killed
      {"ExParameteC.zip", true},                    // slot 12's TLS package
      {"ExParamete0.zip", true},
      {"cert.zip", true},
      {".ExParamete.tmp.kiptel-tmp-Ij56Kl", false, true},  // being received now
      {"ExParamete1.zip", true, false, true},              // the link goes, not its file
      {".cert.zip.kiptel-tmp-Mn78Op", false, false, true}, // no file of the writer's
      {"notes.txt", false},
  };
  std::vector<UniqueFd> holds;
  for (const Leftover& f : files) {
    const fs::path p = temp / f.name;
    if (f.link) {
      fs::create_symlink(elsewhere / "victim", p);
      continue;
    }
    std::ofstream(p, std::ios::binary) << "part";
    if (!f.held) continue;
    holds.push_back(UniqueFd::Open(p.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(holds.back().get(), LOCK_EX), 0);
  }
  EXPECT_EQ(Run({}, "start.log"), 0);
  EXPECT_EQ(Log("start.log"), std::vector<std::string>{PortOpenFailed()});
  for (const Leftover& f : files)
    EXPECT_EQ(fs::exists(fs::symlink_status(temp / f.name)), !f.removed) << f.name;
  std::ifstream kept(elsewhere / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

// The libraries only some commands need are not mapped by a start (the
// loader's own trace of every file it maps says so); they are opened at
// their first use. Nor does the main window load Qt's image-format plugins:
// it shows no picture file.
TEST_F(StartTest, StartMapsNoLibraryOnlyACommandNeeds) {
  const fs::path trace = root_ / "ld";
  {
    kiptel::testing::ScopedEnv debug("LD_DEBUG", "files");
    kiptel::testing::ScopedEnv output("LD_DEBUG_OUTPUT", trace.string());
    EXPECT_EQ(Run({}, "start.log"), 0);
  }
  std::string mapped;
  for (const auto& e : fs::directory_iterator(root_))
    if (e.path().filename().string().starts_with("ld.")) {
      std::ifstream in(e.path());
      mapped.append(std::istreambuf_iterator<char>(in), {});
    }
  ASSERT_NE(mapped.find("file=libQt6Widgets.so.6"), std::string::npos) << "no loader trace";
  for (const char* soname : {KIPTEL_LIBCRYPTO_SONAME, KIPTEL_LIBZIP_SONAME, KIPTEL_SQLITE_SONAME})
    EXPECT_EQ(mapped.find(std::string("file=") + soname), std::string::npos) << soname;
  EXPECT_EQ(mapped.find("/imageformats/"), std::string::npos);
}

// Waits (with a generous bound) until the running copy has written its
// process id into the lock file.
bool WaitForLock(const fs::path& lock, pid_t pid) {
  for (int i = 0; i < 3000; ++i) {
    std::ifstream in(lock);
    std::string text;
    std::getline(in, text);
    if (text == std::to_string(pid)) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(StartTest, SecondCopyIsRefusedAndACrashedCopyLeavesNoLock) {
  const fs::path lock = root_ / "run" / "Kiptel2.lock";
  // A longer process id of an earlier run is left there: the new one replaces
  // it whole.
  {
    std::ofstream stale(lock, std::ios::binary);
    stale << "4194304999999\n";
  }
  ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
  pid_t first = Start({}, "first.log", false);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitForLock(lock, first));

  EXPECT_EQ(Run({}, "second.log"), 1);
  EXPECT_EQ(Log("second.log"), std::vector<std::string>{Logged("二重起動は出来ません。")});

  // The first copy dies without any clean-up: the lock goes with it.
  kill(first, SIGKILL);
  EXPECT_EQ(WaitProcessEnd(first, nullptr), 128 + SIGKILL);
  EXPECT_EQ(Run({}, "third.log"), 0);
  for (const auto& line : Log("third.log")) EXPECT_EQ(line.find("二重起動"), std::string::npos);
}

// The "Max core file size" line of a process's limits: its soft and hard
// limits as written there ("0", "unlimited").
std::string CoreLimits(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Max core file size", 0) != 0) continue;
    std::istringstream fields(line.substr(std::string("Max core file size").size()));
    std::string soft, hard;
    fields >> soft >> hard;
    return soft + " " + hard;
  }
  return "";
}

// The program's memory holds passwords: it writes no core file, whatever
// limit it was started with.
TEST_F(StartTest, RunsWithoutCoreFiles) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_CORE, &saved), 0);
  rlimit allowed = saved;
  allowed.rlim_cur = saved.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &allowed), 0);
  const pid_t pid = Start({}, "core.log", false);
  ::setrlimit(RLIMIT_CORE, &saved);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForLock(root_ / "run" / "Kiptel2.lock", pid));
  const std::string limits = CoreLimits(pid);
  kill(pid, SIGKILL);
  EXPECT_EQ(WaitProcessEnd(pid, nullptr), 128 + SIGKILL);
  EXPECT_EQ(limits, "0 0");
}

}  // namespace
}  // namespace kiptel
