// The simulator's command-line program as a person uses it: faults given as
// options reach the exports of both libraries, and --help documents them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "devlib/brevik/include/brevik.h"
#include "devlib/tonmar/include/tonmar.h"
#include "tests/devsim/testsupport.h"

// Starts devsim_cli as a child process on two pipes and checks how it handles its options. Cli
// owns the process and both pipe ends: tests read output through line() or rest(), end the input
// with close_input() and collect the exit status with wait(). Two tests read all output and then
// check the exit code. The last keeps the program running, takes the pty, modem file and slot
// addresses from its start-up lines, and drives it through the LAN library, then the serial one.
extern char** environ;

namespace {

// devsim_cli started with its standard input and output on pipes.
class Cli {
 public:
  explicit Cli(const std::vector<std::string>& args) {
    int in[2], out[2];
    // O_CLOEXEC keeps the child from inheriting the original pipe descriptors; only the copies
    // made on 0 and 1 survive the exec. Otherwise the child would hold a write end of its own
    // input and never see it end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<std::string> all = {DEVSIM_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into the strings of all, so all must stay unchanged until the spawn
    // call returns.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, DEVSIM_CLI, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = ::fdopen(out[0], "r");
  }
  // Input is closed before waiting because wait() blocks until the child exits, and the child may
  // be running until its input ends.
  ~Cli() {
    close_input();
    wait();
    if (out_) std::fclose(out_);
  }
  bool started() const { return pid_ > 0 && out_; }
  // One line of its output without the line end; false at the end.
  bool line(std::string& text) {
    char buf[512];
    if (!out_ || !std::fgets(buf, sizeof buf, out_)) return false;
    text = buf;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return true;
  }
  // Blocks until the child's output closes, so it suits only runs that exit by themselves.
  std::string rest() {
    std::string all, l;
    while (line(l)) all += l + "\n";
    return all;
  }
  void close_input() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }
  // The exit status (-1 when it did not exit normally).
  int wait() {
    // The child is reaped once; clearing pid_ makes later calls, including the destructor's,
    // return the saved status.
    if (pid_ > 0) {
      int st = 0;
      if (::waitpid(pid_, &st, 0) == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      pid_ = -1;
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  FILE* out_ = nullptr;
  int status_ = -1;
};

TEST(DevsimCli, HelpDocumentsEveryFaultKind) {
  Cli cli({"--help"});
  ASSERT_TRUE(cli.started());
  const std::string text = cli.rest();
  EXPECT_EQ(cli.wait(), 0);
  EXPECT_NE(text.find("--fault CODE:KIND"), std::string::npos) << text;
  // The spaces around each kind make it match as a whole word: "badcheck" is not satisfied by the
  // "status-badcheck=XX" entry.
  for (const char* kind : {"status=XX", "status-badcheck=XX", "badcheck", "stale", "noise", "half", "silence", "drop",
                           "oversize", "short", "late"})
    EXPECT_NE(text.find(std::string("  ") + kind + " "), std::string::npos) << kind;
}

TEST(DevsimCli, MalformedFaultsAreRefused) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--fault", "F6"}, {"--fault", "XYZ:silence"}, {"--fault", "00:silence"},
        {"--fault", "F6:status"}, {"--fault", "F6:status=00"}, {"--fault", "F6:silence=1"},
        {"--fault", "F6:melt"}, {"--fault"}, {"--bogus"}}) {
    Cli cli(args);
    ASSERT_TRUE(cli.started());
    cli.rest();
    EXPECT_EQ(cli.wait(), 2) << args.back();
  }
}

TEST(DevsimCli, FaultsGivenAsOptionsReachBothLibraries) {
  Cli cli({"--fault", "F6:oversize", "--fault=F2:status=21", "--fault", "e1:silence"});
  ASSERT_TRUE(cli.started());
  // pty <path>, modem-file <path>, slot <n> 127.0.0.1:<port>, fault ..., set ...
  std::map<std::string, std::string> where;
  std::vector<std::string> faults;
  std::string l;
  // Stops at the first "set " line, which is consumed. Reading on to the end would block, since
  // the program keeps running until its input closes.
  while (cli.line(l) && l.rfind("set ", 0) != 0) {
    std::istringstream in(l);
    std::string key, value;
    in >> key;
    if (key == "slot") {
      in >> key;
      key = "slot" + key;
    }
    std::getline(in >> std::ws, value);
    if (key == "fault")
      faults.push_back(value);
    else
      where[key] = value;
  }
  // Both option spellings are accepted, order is kept, and the code given as "e1" is reported in
  // upper case.
  EXPECT_EQ(faults, (std::vector<std::string>{"F6 oversize", "F2 status=21", "E1 silence"}));
  ASSERT_TRUE(where.count("pty") && where.count("modem-file") && where.count("slot2"));

  // LAN: slot 2's listener. Each fault stays for every request of its code.
  devsim::DeviceLibrary tonmar("libtonmar.so");
  ASSERT_TRUE(tonmar.ok()) << tonmar.error();
  const int32_t version[2] = {2, 0};
  ASSERT_EQ(tonmar.fn<StartupWinsock_t>("StartupWinsock")(version), 0);
  ASSERT_EQ(tonmar.fn<SetWSTOut_t>("SetWSTOut")(20, 120), 0);
  // Four address numbers, then the port taken from the text after the colon.
  const int32_t addr[5] = {127, 0, 0, 1, std::atoi(where["slot2"].substr(where["slot2"].find(':') + 1).c_str())};
  ASSERT_EQ(tonmar.fn<StartLan_t>("StartLan")(addr), 0);
  std::vector<uint8_t> entries(455 * 60);
  // A starting value no successful read would give, so the checks below show that a failed read
  // leaves count untouched.
  int32_t count = -1;
  uint8_t kado[4];
  std::vector<uint8_t> status(72);
  EXPECT_EQ(tonmar.fn<LGetErrorLog_t>("LGetErrorLog")(2, &count, entries.data()), 3380);
  EXPECT_EQ(count, -1);
  // The status byte set by the fault comes back added to 4000: 0x21 is 33, giving 4033. The
  // repeated call shows the fault is not used up.
  EXPECT_EQ(tonmar.fn<LGetKadoTime_t>("LGetKadoTime")(2, kado), 4000 + 0x21);
  EXPECT_EQ(tonmar.fn<LGetKadoTime_t>("LGetKadoTime")(2, kado), 4000 + 0x21);
  {
    const devsim::ShortTimeouts quick;  // the silent reply is waited for until the time-out
    EXPECT_EQ(tonmar.fn<LGetStatus_t>("LGetStatus")(2, status.data()), 10340);
  }
  EXPECT_EQ(tonmar.fn<EndLan_t>("EndLan")(0), 0);

  // Serial: COM1 on its pty, the modem lines through its file.
  setenv("KOB_COM1", where["pty"].c_str(), 1);
  setenv("KOB_MODEM_TTY", where["pty"].c_str(), 1);
  setenv("KOB_MODEM_FILE", where["modem-file"].c_str(), 1);
  devsim::DeviceLibrary brevik("libbrevik.so");
  ASSERT_TRUE(brevik.ok()) << brevik.error();
  ASSERT_EQ(brevik.fn<OpenCom_t>("OpenCom")(0), 0);
  ASSERT_EQ(brevik.fn<SaveCom_t>("SaveCom")(0), 0);
  ASSERT_EQ(brevik.fn<InitCom_t>("InitCom")(0), 0);
  ASSERT_EQ(brevik.fn<StartCom_t>("StartCom")(), 0);
  EXPECT_EQ(brevik.fn<GetErrorLog_t>("GetErrorLog")(2, &count, entries.data()), 3380);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(brevik.fn<GetKadoTime_t>("GetKadoTime")(2, kado), 4000 + 0x21);
  brevik.fn<EndCom_t>("EndCom")();
  EXPECT_EQ(brevik.fn<CloseCom_t>("CloseCom")(0), 0);

  // End of input is what makes the program finish, here with status 0.
  cli.close_input();
  EXPECT_EQ(cli.wait(), 0);
}

}  // namespace
