// morvask and tmorvask: listings of small byte-built trace files, the command
// line and the files each run leaves behind. The programs are run from the
// staged program folder; every test works in its own temporary folder.
#include <fcntl.h>
#include <iconv.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tools/tracexlate/tracexlate.h"
#include "tests/support/temp_folder.h"

extern char** environ;

// Every flush to the disk this test program asks for is counted (and done).
namespace {
int g_disk_flushes = 0;
}  // namespace
extern "C" int fsync(int fd) {
  ++g_disk_flushes;
  return static_cast<int>(::syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd) {
  ++g_disk_flushes;
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

// While g_refused_size is not 0, an allocation of that many bytes or more
// fails: with std::bad_alloc, as when memory runs out, or with another
// exception that no check of the programs names.
namespace {
std::size_t g_refused_size = 0;
bool g_refuse_with_length_error = false;
}  // namespace
void* operator new(std::size_t size) {
  if (g_refused_size != 0 && size >= g_refused_size) {
    if (g_refuse_with_length_error) throw std::length_error("refused by the test");
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
// What these allocate, free() gives back.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;
namespace tx = kiptel::tracexlate;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kTime = 1700000000;  // 2023/11/14 22:13:20 UTC
constexpr const char* kHeading = "No.   Time                e/st              size  Data\r\n";

// ---- fixtures -------------------------------------------------------------

struct Rec {
  char kind;
  int number = 0;
  int code = 0;
  std::uint32_t size = 0;
  Bytes data = {};
  std::optional<std::int32_t> length = {};  // the data length field; data.size() when unset
  std::int32_t time = kTime;
};

void PutLe(Bytes& out, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// morvask: a 2-byte file header, then 11-byte record headers.
Bytes Morvask(const std::vector<Rec>& recs) {
  Bytes out = {0x00, 0x00};
  for (const Rec& r : recs) {
    PutLe(out, static_cast<std::uint32_t>(r.length.value_or(static_cast<std::int32_t>(r.data.size()))), 2);
    PutLe(out, static_cast<std::uint32_t>(r.time), 4);
    out.push_back(static_cast<std::uint8_t>(r.kind));
    out.push_back(static_cast<std::uint8_t>(r.number));
    out.push_back(static_cast<std::uint8_t>(r.code));
    PutLe(out, r.size, 2);
    out.insert(out.end(), r.data.begin(), r.data.end());
  }
  return out;
}

// tmorvask: no file header, 16-byte record headers.
Bytes Tmorvask(const std::vector<Rec>& recs) {
  Bytes out;
  for (const Rec& r : recs) {
    PutLe(out, static_cast<std::uint32_t>(r.length.value_or(static_cast<std::int32_t>(r.data.size()))), 4);
    PutLe(out, static_cast<std::uint32_t>(r.time), 4);
    out.push_back(static_cast<std::uint8_t>(r.kind));
    out.push_back(static_cast<std::uint8_t>(r.number));
    out.push_back(static_cast<std::uint8_t>(r.code));
    out.push_back(0xEE);  // unused byte: must not show anywhere
    PutLe(out, r.size, 4);
    out.insert(out.end(), r.data.begin(), r.data.end());
  }
  return out;
}

Bytes Cut(Bytes bytes, std::size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

// Every record kind of the first format, in one file.
Bytes M1() {
  return Morvask({
      {'E', 1, 0, 7, {0x02, 0x00, 0x05, 0x10, 0x20, 0x30, 0x40}},
      {' ', 0, 0x25, 0},
      {'V', 3, 0, 0},
      {'T', 2, 5, 0},
      {'P', -123, 0, 9, {0x00, 0x80, 0x10, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},  // number 0x85
      {'Y', 0, 0, 2, {0x01, 0x02}},
      {'Z', 0, 0, 1, {0xAB}},
      {'G', 0, 0, 4},  // unknown kind, a size but no data
  });
}

// The second format: address extra, 32-bit size, line events not annotated.
Bytes T1() {
  return Tmorvask({
      {'A', 1, 0, 6, {0xC0, 0xA8, 0x01, 0x05, 0x9C, 0x13}},
      {'D', 2, 0, 7, {0x11, 0x01, 0x02, 0x03, 0x04, 0x55, 0x66}},
      {'P', 0, 0, 10, {0x00, 0x80, 0x05, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}},
      {'Q', 0, 0, 65537, {0x00, 0x00, 0x10, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}},
      {'E', 0, 0, 65536, {0x01, 0x02, 0x03}},
      {' ', 0, 0x31, 0},
      {'Y', 0, 0, 0},
  });
}

const std::string kM1Hex = std::string(kHeading) +
    "00001 2023/11/14 22:13:20 E 01        <---     7  0x02 00 05 10 20 30 40 \r\n"
    "00002 2023/11/14 22:13:20   00 25 <---        -- \r\n"
    "00003 2023/11/14 22:13:20 + 03    --->            (SENSE)\r\n"
    "00004 2023/11/14 22:13:20 T 02      (t05)        \r\n"
    "00005 2023/11/14 22:13:20 P -123    --->         9  0x00 80 10 03 04 05 06 07 08 \r\n"
    "00006 2023/11/14 22:13:20 Y 00        <<<<     2  0x01 02 \r\n"
    "00007 2023/11/14 22:13:20 Z 00        <<<<     1  0xAB \r\n"
    "00008 2023/11/14 22:13:20 G 00     4  0x\r\n";

const std::string kM1English = std::string(kHeading) +
    "00001 2023/11/14 22:13:20 E 01        <---     7  < Receive Data             TTC(02) SEQ=0005 >\r\n"
    "00002 2023/11/14 22:13:20   00 25 <---        --  < Connection Complete(Normal end) >\r\n"
    "00003 2023/11/14 22:13:20 + 03    --->            (SENSE)\r\n"
    "00004 2023/11/14 22:13:20 T 02      (t05)         < TimeOut >\r\n"
    "00005 2023/11/14 22:13:20 P -123    --->         9  < Output Data(ETX)         TTC(10)  07 >\r\n"
    "00006 2023/11/14 22:13:20 Y 00        <<<<     2  < Line Send ATA >\r\n"
    "00007 2023/11/14 22:13:20 Z 00        <<<<     1  < Line End DIAL >\r\n"
    "00008 2023/11/14 22:13:20 G 00     4  <  >\r\n";

// UTF-8 here; compared after conversion to CP932.
const std::string kM1Japanese = std::string(kHeading) +
    "00001 2023/11/14 22:13:20 E 01        <---     7  < 受信データ(データ電文)   TTC(02) SEQ=0005 >\r\n"
    "00002 2023/11/14 22:13:20   00 25 <---        --  < 発呼完了(正常終了) >\r\n"
    "00003 2023/11/14 22:13:20 + 03    --->            (SENSE)\r\n"
    "00004 2023/11/14 22:13:20 T 02      (t05)         < タイムアウト(SENSE以外) >\r\n"
    "00005 2023/11/14 22:13:20 P -123    --->         9  < 出力データ受信(ETX)      TTC(10)  07 >\r\n"
    "00006 2023/11/14 22:13:20 Y 00        <<<<     2  < 回線発呼完了(異常 0102) >\r\n"
    "00007 2023/11/14 22:13:20 Z 00        <<<<     1  < 回線切断通知(ab) >\r\n"
    "00008 2023/11/14 22:13:20 G 00     4  <  >\r\n";

const std::string kT1Hex = std::string(kHeading) +
    "00001 2023/11/14 22:13:20 A 01        <---     6  0xC0 A8 01 05 9C 13 \r\n"
    "00002 2023/11/14 22:13:20 D 02        <---     7  0x11 01 02 03 04 55 66 \r\n"
    "00003 2023/11/14 22:13:20 P 00    --->        10  0x00 80 05 03 04 05 06 07 08 09 \r\n"
    "00004 2023/11/14 22:13:20 Q 00    --->         1  0x00 00 10 03 04 05 06 07 08 09 \r\n"
    "00005 2023/11/14 22:13:20 E 00        <---    -- \r\n"
    "00006 2023/11/14 22:13:20   00 31     >>>>    -- \r\n"
    "00007 2023/11/14 22:13:20 Y 00        <<<<    -- \r\n";

const std::string kT1English = std::string(kHeading) +
    "00001 2023/11/14 22:13:20 A 01        <---     6  < Receive Connection   IP=192.168.1.5 PORT=5020 >\r\n"
    "00002 2023/11/14 22:13:20 D 02        <---     7  < Receive Control Data     TTC(11)  55 [66] >\r\n"
    "00003 2023/11/14 22:13:20 P 00    --->        10  < Output Data(ETX)         TTC(05) >\r\n"
    "00004 2023/11/14 22:13:20 Q 00    --->         1  < Output Data(ETB)         TTC(10)  07  08 >\r\n"
    "00005 2023/11/14 22:13:20 E 00        <---    --  < Receive Data           >\r\n"
    "00006 2023/11/14 22:13:20   00 31     >>>>    --  <  >\r\n"
    "00007 2023/11/14 22:13:20 Y 00        <<<<    --  <  >\r\n";

const std::string kT1Japanese = std::string(kHeading) +
    "00001 2023/11/14 22:13:20 A 01        <---     6  < コネクション接続通知   IP=192.168.1.5 PORT=5020 >\r\n"
    "00002 2023/11/14 22:13:20 D 02        <---     7  < 受信データ(制御電文)     TTC(11)  55 [66] >\r\n"
    "00003 2023/11/14 22:13:20 P 00    --->        10  < 出力データ受信(ETX)      TTC(05) >\r\n"
    "00004 2023/11/14 22:13:20 Q 00    --->         1  < 出力データ受信(ETB)      TTC(10)  07  08 >\r\n"
    "00005 2023/11/14 22:13:20 E 00        <---    --  < 受信データ(データ電文) >\r\n"
    "00006 2023/11/14 22:13:20   00 31     >>>>    --  <  >\r\n"
    "00007 2023/11/14 22:13:20 Y 00        <<<<    --  <  >\r\n";

constexpr const char* kUsageMorvask =
    "morvask v1.01 \n"
    "\n"
    "USAGE: morvask Input-trace-file Translated-trace-file [pa] \n"
    "       pa is Translation Option \n"
    "        0 : HEX data only (Default)\n"
    "        1 : English annotated \n"
    "        2 : Japanese annotated \n";

// The usage line names morvask in both programs.
constexpr const char* kUsageTmorvask =
    "tmorvask v1.01 \n"
    "\n"
    "USAGE: morvask Input-trace-file Translated-trace-file [pa] \n"
    "       pa is Translation Option \n"
    "        0 : HEX data only (Default)\n"
    "        1 : English annotated \n"
    "        2 : Japanese annotated \n";

// ---- helpers --------------------------------------------------------------

std::string Cp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no CP932";
    return {};
  }
  std::string out(utf8.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* dst = out.data();
  std::size_t out_left = out.size();
  const std::size_t rc = iconv(cd, &in, &in_left, &dst, &out_left);
  iconv_close(cd);
  EXPECT_NE(rc, static_cast<std::size_t>(-1)) << "not convertible: " << utf8;
  out.resize(out.size() - out_left);
  return out;
}

class TempDir {
 public:
  // Tests take permissions away: they come back before the folder goes.
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path(), fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto& entry : fs::recursive_directory_iterator(path(), ec)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  const fs::path& path() const { return folder_.path; }

 private:
  kiptel::testing::TempFolder folder_{"tracexlate"};
};

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

fs::path Program(const std::string& name) {
  const char* stage = std::getenv("KIPTEL_STAGE_DIR");
  return fs::path(stage && *stage ? stage : TRACEXLATE_STAGE_DIR) / name;
}

struct Outcome {
  int exit = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs a staged program with args; extra_env entries ("TZ=...") replace
// inherited ones of the same name. With unprivileged set, a superuser runs the
// program as the user "nobody" so that file permissions bind it. A nonzero
// file_size_limit lets no file of the program grow beyond that many bytes
// ("ulimit -f"), the program started with the signal of that limit at its
// default, as a shell starts it: a program that does not ignore it itself is
// killed by a write past the limit.
Outcome RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& extra_env = {}, bool unprivileged = false,
                rlim_t file_size_limit = 0) {
  TempDir capture;
  const fs::path out_path = capture.path() / "stdout";
  const fs::path err_path = capture.path() / "stderr";

  const std::string exe = Program(program).string();
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Listings are compared for UTC unless a case names its own time zone.
  std::vector<std::string> overrides{"TZ=UTC"};
  for (const auto& extra : extra_env) {
    if (extra.compare(0, 3, "TZ=") == 0) overrides.clear();
  }
  overrides.insert(overrides.end(), extra_env.begin(), extra_env.end());

  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& extra : overrides) {
      const std::size_t name = extra.find('=') + 1;
      if (entry.compare(0, name, extra, 0, name) == 0) replaced = true;
    }
    if (!replaced) env_text.push_back(entry);
  }
  env_text.insert(env_text.end(), overrides.begin(), overrides.end());
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Outcome outcome;
  if (out_fd < 0 || err_fd < 0) {
    ADD_FAILURE() << "cannot create the capture files";
    return outcome;
  }
  const bool drop = unprivileged && geteuid() == 0;
  const pid_t pid = fork();
  if (pid == 0) {
    // Child: only async-signal-safe calls from here on.
    if (::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) _exit(126);
    if (drop && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
    if (file_size_limit != 0) {
      rlimit limit{};
      if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
      limit.rlim_cur = file_size_limit;
      if (signal(SIGXFSZ, SIG_DFL) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
    }
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  ::close(out_fd);
  ::close(err_fd);
  if (pid < 0) {
    ADD_FAILURE() << "fork failed: " << std::strerror(errno);
    return outcome;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  EXPECT_LT(outcome.exit, 125) << "could not start " << exe;
  outcome.out = ReadFile(out_path);
  outcome.err = ReadFile(err_path);
  return outcome;
}

// ---- listings of the fixtures ----------------------------------------------

struct ListingCase {
  const char* name;
  const char* program;
  Bytes (*input)();
  std::vector<std::string> option;  // third argument, if any
  const std::string* expected;
  bool japanese;  // expected is UTF-8 and compared as CP932
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class TracexlateListing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(TracexlateListing, MatchesExpectedBytes) {
  const ListingCase& c = GetParam();
  TempDir dir;
  const fs::path in = dir.path() / "trace.bin";
  const fs::path out = dir.path() / "trace.txt";
  WriteFile(in, c.input());
  std::vector<std::string> args{in.string(), out.string()};
  args.insert(args.end(), c.option.begin(), c.option.end());

  const Outcome r = RunTool(c.program, args);
  EXPECT_EQ(r.exit, tx::kExitOk);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(out), c.japanese ? Cp932(*c.expected) : *c.expected);
}

// The Japanese annotations as the listing file holds them, in literal CP932
// bytes: the names of the table, the kind P text for ETX and the kind Y detail.
TEST(TracexlateListing, JapaneseAnnotationBytes) {
  TempDir dir;
  const fs::path in = dir.path() / "trace.bin";
  const fs::path out = dir.path() / "trace.txt";
  WriteFile(in, M1());
  ASSERT_EQ(RunTool("morvask", {in.string(), out.string(), "2"}).exit, tx::kExitOk);
  const std::string listing = ReadFile(out);
  const std::string expected[] = {
      "< \x8E\xF3\x90M\x83\x66\x81[\x83^(\x83\x66\x81[\x83^\x93\x64\x95\xB6)",  // 受信データ(データ電文)
      "< \x94\xAD\x8C\xC4\x8A\xAE\x97\xB9(\x90\xB3\x8F\xED\x8FI\x97\xB9) >",       // 発呼完了(正常終了)
      "< \x8Fo\x97\xCD\x83\x66\x81[\x83^\x8E\xF3\x90M(ETX)    ",                     // 出力データ受信(ETX)
      "< \x89\xF1\x90\xFC\x94\xAD\x8C\xC4\x8A\xAE\x97\xB9(\x88\xD9\x8F\xED 0102) >",  // 回線発呼完了(異常 0102)
  };
  for (const auto& e : expected) EXPECT_NE(listing.find(e), std::string::npos) << e;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, TracexlateListing,
    ::testing::Values(ListingCase{"morvask_default", "morvask", M1, {}, &kM1Hex, false},
                      ListingCase{"morvask_0", "morvask", M1, {"0"}, &kM1Hex, false},
                      ListingCase{"morvask_1", "morvask", M1, {"1"}, &kM1English, false},
                      ListingCase{"morvask_2", "morvask", M1, {"2"}, &kM1Japanese, true},
                      ListingCase{"morvask_3", "morvask", M1, {"3"}, &kM1Hex, false},
                      ListingCase{"morvask_x", "morvask", M1, {"x"}, &kM1Hex, false},
                      ListingCase{"morvask_empty_option", "morvask", M1, {""}, &kM1Hex, false},
                      ListingCase{"morvask_1x_reads_as_1", "morvask", M1, {"1x"}, &kM1English, false},
                      ListingCase{"morvask_extra_arguments", "morvask", M1, {"2", "1"}, &kM1Japanese, true},
                      ListingCase{"tmorvask_default", "tmorvask", T1, {}, &kT1Hex, false},
                      ListingCase{"tmorvask_1", "tmorvask", T1, {"1"}, &kT1English, false},
                      ListingCase{"tmorvask_2", "tmorvask", T1, {"2"}, &kT1Japanese, true}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// ---- damaged and unusual records ---------------------------------------------

struct RecordCase {
  const char* name;
  const char* program;
  Bytes input;
  const char* option;
  std::string lines;  // listing lines after the heading (UTF-8)
  int exit;
  const char* note;   // expected on stderr after "<program>: <trace>: "; "" for none
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class TracexlateRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(TracexlateRecords, ListAndExit) {
  const RecordCase& c = GetParam();
  TempDir dir;
  const fs::path in = dir.path() / "trace.bin";
  const fs::path out = dir.path() / "trace.txt";
  WriteFile(in, c.input);
  const Outcome r = RunTool(c.program, {in.string(), out.string(), c.option});
  EXPECT_EQ(r.exit, c.exit);
  EXPECT_EQ(ReadFile(out), Cp932(kHeading + c.lines));
  EXPECT_EQ(r.err, *c.note == '\0' ? "" : std::string(c.program) + ": " + in.string() + ": " + c.note + "\n");
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"trace.bin", "trace.txt"}));
}

Bytes Sequence(std::uint8_t first, std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(first + i);
  return out;
}

const std::string kLine1E2 = "00001 2023/11/14 22:13:20 E 01        <---     2  0x01 02 \r\n";

INSTANTIATE_TEST_SUITE_P(
    Damage, TracexlateRecords,
    ::testing::Values(
        // Length fields larger than the data buffer end the listing: no overrun.
        RecordCase{"morvask_length_over_limit", "morvask",
                   Morvask({{'E', 1, 0, 2, {0x01, 0x02}}, {'E', 0, 0, 9, Bytes(5000, 0x41)}}), "0", kLine1E2,
                   tx::kExitFailure,
                   "ﾌｧｲﾙの形式が正しくありません(ﾚｺｰﾄﾞ2のﾃﾞｰﾀ長 5000ﾊﾞｲﾄが上限 4097ﾊﾞｲﾄを超えています)。"},
        RecordCase{"morvask_length_at_limit", "morvask", Morvask({{'F', 0, 0, 1, Bytes(4097, 0x41)}}), "1",
                   "00001 2023/11/14 22:13:20 F 00        <---     1  < Send Complete >\r\n", tx::kExitOk, ""},
        RecordCase{"tmorvask_length_over_limit", "tmorvask", Tmorvask({{'D', 0, 0, 17, Sequence(0, 17)}}), "1", "",
                   tx::kExitFailure, "ﾌｧｲﾙの形式が正しくありません(ﾚｺｰﾄﾞ1のﾃﾞｰﾀ長 17ﾊﾞｲﾄが上限 16ﾊﾞｲﾄを超えています)。"},
        RecordCase{"tmorvask_length_huge", "tmorvask", Tmorvask({{'D', 0, 0, 1, {}, 0x7FFFFFFF}}), "0", "",
                   tx::kExitFailure,
                   "ﾌｧｲﾙの形式が正しくありません(ﾚｺｰﾄﾞ1のﾃﾞｰﾀ長 2147483647ﾊﾞｲﾄが上限 16ﾊﾞｲﾄを超えています)。"},
        RecordCase{"tmorvask_length_at_limit", "tmorvask", Tmorvask({{'D', 0, 0, 16, Sequence(0, 16)}}), "1",
                   "00001 2023/11/14 22:13:20 D 00        <---    16  < Receive Control Data     TTC(00)  05 [06] >\r\n",
                   tx::kExitOk, ""},
        // A file cut inside the data lists the record with the bytes it carries.
        RecordCase{"morvask_cut_in_data_hex", "morvask",
                   Cut(Morvask({{'E', 0, 0, 7, {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}}}), 4), "0",
                   "00001 2023/11/14 22:13:20 E 00        <---     7  0x0A 0B 0C \r\n", tx::kExitOk,
                   "ﾌｧｲﾙが途中で切れています(ﾚｺｰﾄﾞ1のﾃﾞｰﾀ 7ﾊﾞｲﾄ中3ﾊﾞｲﾄ)。"},
        RecordCase{"morvask_cut_in_data_extra_left_out", "morvask",
                   Cut(Morvask({{'E', 0, 0, 7, {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}}}), 4), "1",
                   "00001 2023/11/14 22:13:20 E 00        <---     7  < Receive Data           >\r\n", tx::kExitOk,
                   "ﾌｧｲﾙが途中で切れています(ﾚｺｰﾄﾞ1のﾃﾞｰﾀ 7ﾊﾞｲﾄ中3ﾊﾞｲﾄ)。"},
        // A partial record header is not listed.
        RecordCase{"morvask_cut_in_header", "morvask", Cut(Morvask({{'E', 1, 0, 2, {0x01, 0x02}}, {'N'}}), 6), "0",
                   kLine1E2, tx::kExitOk, "ﾌｧｲﾙが途中で切れています(ﾚｺｰﾄﾞ2のﾍｯﾀﾞ 11ﾊﾞｲﾄ中5ﾊﾞｲﾄ)。"},
        RecordCase{"tmorvask_two_bytes", "tmorvask", Bytes{0x01, 0x00}, "0", "", tx::kExitOk,
                   "ﾌｧｲﾙが途中で切れています(ﾚｺｰﾄﾞ1のﾍｯﾀﾞ 16ﾊﾞｲﾄ中2ﾊﾞｲﾄ)。"},
        // A negative length carries no data; the next header follows at once.
        RecordCase{"morvask_negative_length", "morvask", Morvask({{'R', 0, 0, 3, {}, -1}, {'N', 0, 0, 0}}), "0",
                   "00001 2023/11/14 22:13:20 R 00    --->         3  0x\r\n"
                   "00002 2023/11/14 22:13:20 N 00    --->        -- \r\n",
                   tx::kExitOk, ""},
        // Extras never show bytes of an earlier record or bytes not carried.
        RecordCase{"morvask_no_stale_bytes", "morvask",
                   Morvask({{'E', 0, 0, 7, Sequence(0x11, 7)}, {'E', 0, 0, 2, {0x21, 0x22}}}), "1",
                   "00001 2023/11/14 22:13:20 E 00        <---     7  < Receive Data             TTC(11) SEQ=1213 >\r\n"
                   "00002 2023/11/14 22:13:20 E 00        <---     2  < Receive Data           >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"tmorvask_receive_without_address", "tmorvask", Tmorvask({{'A', 0, 0, 4, {1, 2, 3, 4}}}), "1",
                   "00001 2023/11/14 22:13:20 A 00        <---     4  < Receive Connection >\r\n", tx::kExitOk, ""},
        RecordCase{"morvask_output_without_second_byte", "morvask", Morvask({{'P', 0, 0, 1, {0x80}}}), "1",
                   "00001 2023/11/14 22:13:20 P 00    --->         1  < Output Data(ETX+EOT)    >\r\n", tx::kExitOk, ""},
        RecordCase{"morvask_y_one_byte", "morvask", Morvask({{'Y', 0, 0, 1, {0x0F}}}), "2",
                   "00001 2023/11/14 22:13:20 Y 00        <<<<     1  < 回線発呼完了(異常 0F) >\r\n", tx::kExitOk, ""}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// Events of every kind: marks, texts and the extras at their length bounds.
INSTANTIATE_TEST_SUITE_P(
    Events, TracexlateRecords,
    ::testing::Values(
        // Output data: the second format adds data bytes 7 and 8 only after TTC 00 or 10.
        RecordCase{"morvask_p_etx_eot_with_extras", "morvask", Morvask({{'P', 0, 0, 8, {0, 0x81, 0x3C, 3, 4, 5, 6, 7}}}),
                   "1", "00001 2023/11/14 22:13:20 P 00    --->         8  < Output Data(ETX+EOT)     TTC(3C) >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"morvask_q_any_ttc_shows_byte_7", "morvask",
                   Morvask({{'Q', 0, 0, 9, {0, 0, 0x3C, 3, 4, 5, 6, 0xF7, 0xF8}}}), "1",
                   "00001 2023/11/14 22:13:20 Q 00    --->         9  < Output Data(ETB)         TTC(3C)  F7 >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"tmorvask_q_ttc00_bytes_7_and_8", "tmorvask",
                   Tmorvask({{'Q', 0, 0, 10, {0, 0, 0x00, 3, 4, 5, 6, 0xF7, 0xF8, 9}}}), "1",
                   "00001 2023/11/14 22:13:20 Q 00    --->        10  < Output Data(ETB)         TTC(00)  F7  F8 >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"tmorvask_q_ttc10_nine_bytes", "tmorvask",
                   Tmorvask({{'Q', 0, 0, 9, {0, 0, 0x10, 3, 4, 5, 6, 0xF7, 0xF8}}}), "2",
                   "00001 2023/11/14 22:13:20 Q 00    --->         9  < 出力データ受信(ETB)      TTC(10)  F7 >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"tmorvask_p_other_ttc_four_bytes", "tmorvask",
                   Tmorvask({{'P', 0, 0, 4, {0, 0x80, 0x3C, 3}}, {'P', 0, 0, 3, {0, 0x80, 0x3C}}}), "2",
                   "00001 2023/11/14 22:13:20 P 00    --->         4  < 出力データ受信(ETX)      TTC(3C) >\r\n"
                   "00002 2023/11/14 22:13:20 P 00    --->         3  < 出力データ受信(ETX)     >\r\n",
                   tx::kExitOk, ""},
        // Received data: extras from the seventh byte on; the address only in the second format.
        RecordCase{"tmorvask_d_e_extras_at_bounds", "tmorvask",
                   Tmorvask({{'D', 0, 0, 6, {0xA0, 1, 2, 3, 4, 0xB5}},
                             {'E', 0, 0, 7, {0xA1, 0x12, 0x34, 3, 4, 5, 6}},
                             {'E', 0, 0, 6, {0xA1, 0x12, 0x34, 3, 4, 5}}}),
                   "1",
                   "00001 2023/11/14 22:13:20 D 00        <---     6  < Receive Control Data >\r\n"
                   "00002 2023/11/14 22:13:20 E 00        <---     7  < Receive Data             TTC(A1) SEQ=1234 >\r\n"
                   "00003 2023/11/14 22:13:20 E 00        <---     6  < Receive Data           >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"morvask_receive_connection_no_address", "morvask",
                   Morvask({{'A', 0, 0, 6, {0xC0, 0xA8, 0x01, 0x05, 0x9C, 0x13}}}), "2",
                   "00001 2023/11/14 22:13:20 A 00        <---     6  < コネクション接続通知 >\r\n", tx::kExitOk, ""},
        RecordCase{"tmorvask_address_high_bytes", "tmorvask",
                   Tmorvask({{'A', 0, 0, 6, {0xFF, 0x80, 0x00, 0x7F, 0xFF, 0xFF}}}), "1",
                   "00001 2023/11/14 22:13:20 A 00        <---     6  < Receive Connection   IP=255.128.0.127 PORT=65535 >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"morvask_y_z_without_data", "morvask", Morvask({{'Y', 0, 0, 0}, {'Z', 0, 0, 0}}), "2",
                   "00001 2023/11/14 22:13:20 Y 00        <<<<    --  < 回線発呼完了 >\r\n"
                   "00002 2023/11/14 22:13:20 Z 00        <<<<    --  < 回線切断通知 >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"morvask_d_extra", "morvask", Morvask({{'D', 0, 0, 7, {0xA0, 1, 2, 3, 4, 0xB5, 0xC6}}}), "1",
                   "00001 2023/11/14 22:13:20 D 00        <---     7  < Receive Control Data     TTC(A0)  B5 >\r\n",
                   tx::kExitOk, ""},
        // Signed fields: two hex digits for codes, signed decimals for numbers.
        RecordCase{"morvask_space_code_high_bit", "morvask", Morvask({{' ', 0, -123, 0}}), "1",
                   "00001 2023/11/14 22:13:20   00 85    --  <  >\r\n", tx::kExitOk, ""},
        RecordCase{"morvask_space_codes_marks", "morvask",
                   Morvask({{' ', 0, 0x14, 0}, {' ', 0, 0x3F, 0}, {' ', 0, 0x0F, 0}}), "1",
                   "00001 2023/11/14 22:13:20   00 14     --->    --  < Request Disconnect >\r\n"
                   "00002 2023/11/14 22:13:20   00 3F     >>>>    --  <  >\r\n"
                   "00003 2023/11/14 22:13:20   00 0F    --  <  >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"morvask_space_code_mark_bounds", "morvask",
                   Morvask({{' ', 0, 0x1F, 0}, {' ', 0, 0x20, 0}, {' ', 0, 0x2C, 0}, {' ', 0, 0x2D, 0},
                            {' ', 0, 0x33, 0}, {' ', 0, 0x40, 0}}),
                   "1",
                   "00001 2023/11/14 22:13:20   00 1F     --->    --  <  >\r\n"
                   "00002 2023/11/14 22:13:20   00 20 <---        --  < Input Data(ETB) >\r\n"
                   "00003 2023/11/14 22:13:20   00 2C <---        --  < ST Abnormal >\r\n"
                   "00004 2023/11/14 22:13:20   00 2D <---        --  <  >\r\n"
                   "00005 2023/11/14 22:13:20   00 33     >>>>    --  <  >\r\n"
                   "00006 2023/11/14 22:13:20   00 40    --  <  >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"morvask_kind_mark_bounds", "morvask",
                   Morvask({{'@', 0, 0, 1, {7}}, {'F', 0, 0, 0}, {'L', 0, 0, 0}, {'M', 0, 0, 0}, {'W', 0, 0, 0},
                            {'X', 0, 0, 0}, {'a', 0, 0, 0}}),
                   "1",
                   "00001 2023/11/14 22:13:20 @ 00     1  <  >\r\n"
                   "00002 2023/11/14 22:13:20 F 00        <---    --  < Send Complete >\r\n"
                   "00003 2023/11/14 22:13:20 L 00    --  <  >\r\n"
                   "00004 2023/11/14 22:13:20 M 00    --->        --  < Permit Connect >\r\n"
                   "00005 2023/11/14 22:13:20 W 00    --  <  >\r\n"
                   "00006 2023/11/14 22:13:20 X 00        <<<<    --  < Line Receive RING >\r\n"
                   "00007 2023/11/14 22:13:20 a 00    --  <  >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"morvask_kind_line_feed_written_as_crlf", "morvask", Morvask({{'\n', 0, 0, 0}}), "1",
                   "00001 2023/11/14 22:13:20 \r\n 00    --  <  >\r\n", tx::kExitOk, ""},
        RecordCase{"tmorvask_line_events_not_named", "tmorvask",
                   Tmorvask({{' ', 0, 0x30, 0}, {' ', 0, 0x32, 0}, {'X', 0, 0, 0}, {'Z', 0, 0, 1, {0xAB}}}), "2",
                   "00001 2023/11/14 22:13:20   00 30     >>>>    --  <  >\r\n"
                   "00002 2023/11/14 22:13:20   00 32     >>>>    --  <  >\r\n"
                   "00003 2023/11/14 22:13:20 X 00        <<<<    --  <  >\r\n"
                   "00004 2023/11/14 22:13:20 Z 00        <<<<     1  <  >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"morvask_line_events", "morvask",
                   Morvask({{' ', 0, 0x30, 0}, {'X', 0, 0, 0}}), "2",
                   "00001 2023/11/14 22:13:20   00 30     >>>>    --  < 回線発呼指令 >\r\n"
                   "00002 2023/11/14 22:13:20 X 00        <<<<    --  < 回線着呼通知 >\r\n",
                   tx::kExitOk, ""},
        RecordCase{"morvask_timeout_signed", "morvask", Morvask({{'U', -1, -123, 5, {1}}}), "1",
                   "00001 2023/11/14 22:13:20 U -1      (t-123)         < SENSE TimeOut >\r\n", tx::kExitOk, ""},
        RecordCase{"morvask_sense_ignores_option", "morvask", Morvask({{'V', -2, 0, 3, {1, 2, 3}}}), "2",
                   "00001 2023/11/14 22:13:20 + -2    --->            (SENSE)\r\n", tx::kExitOk, ""},
        RecordCase{"morvask_largest_size", "morvask", Morvask({{'S', 0, 0, 0xFFFF}}), "0",
                   "00001 2023/11/14 22:13:20 S 00    --->     65535  0x\r\n", tx::kExitOk, ""},
        RecordCase{"morvask_size_zero_hides_data", "morvask", Morvask({{'M', 0, 0, 0, {1, 2}}}), "0",
                   "00001 2023/11/14 22:13:20 M 00    --->        -- \r\n", tx::kExitOk, ""},
        RecordCase{"morvask_time_before_1970", "morvask", Morvask({{'B', 0, 0, 0, {}, {}, -1}}), "0",
                   "00001 1969/12/31 23:59:59 B 00        <---    -- \r\n", tx::kExitOk, ""}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// ---- command line and the files each run leaves --------------------------------

enum class Input {
  None, Missing, Empty, OneByte, TwoBytes, Folder, Unreadable, Fixture,
  Fifo,     // a named pipe: a writer waits for a reader and gives it nothing
  DevZero,  // a link to /dev/zero, which never ends
  LinkLoop,  // a link to a second link that leads back to it
  Dangling,  // a link to a file that is not there
  FailingDisk,  // the fixture on a disk that fails to read it part-way (EIO after some records)
  ProcMem,      // a link to /proc/self/mem: a regular file whose first read fails (EIO)
  Long,         // kLongRecords records, whose listing is longer than kFileSizeLimit
};
enum class Output {
  Absent, Plain, SameAsInput, LinkToInput, MissingFolder, ReadOnlyFolder, Full, Existing,
  Folder,          // the listing's name is a folder's
  UnderAFile,      // the listing's folder is a file
  MissingFolders,  // neither the listing's folder nor the one above it is there
  ExistingUnderLimit,  // an earlier listing, and the file-size limit (kFileSizeLimit) below the new one's size
  UnderLimit,          // no earlier listing, and the file-size limit (kFileSizeLimit) below the new one's size
  LinkToListing,       // a link to an earlier listing
  LinkToNothing,       // a link to a listing not there yet
  LinkLoop,            // a link to a second link that leads back to it
};
// The file a note names: the trace or the listing, as the command line gives
// it, or the folder on the listing's way that is missing or is a file (the
// first below the test's folder).
enum class About { Trace, Listing, ListingFolder };
// TraceOnly: the output path is the trace; Old: the earlier listing,
// untouched; EmptyFolder: the folder named as the listing, still empty.
// Read: the heading and the lines of the records read before a failing read.
// Written: the heading and the lines that fit whole in kFileSizeLimit bytes.
enum class Leaves { Nothing, Heading, Listing, TraceOnly, Old, EmptyFolder, Read, Written };

// The file-size limit (RLIMIT_FSIZE) of a run under a limit, the captured
// stderr's too: the heading and 69 lines of the long trace's listing, then
// a line cut part-way.
constexpr rlim_t kFileSizeLimit = 4096;
// The cause of a write past it.
constexpr const char* kPastTheLimit = "ﾌｧｲﾙが大きすぎます(上限 4096ﾊﾞｲﾄ)。";
constexpr int kLongRecords = 200;

// The long trace: one record, again and again; and its listing.
std::vector<Rec> LongRecords() { return std::vector<Rec>(kLongRecords, Rec{'N', 0, 0, 1, {0x5A}}); }
std::string LongListing() {
  std::string listing = kHeading;
  for (int n = 1; n <= kLongRecords; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, "%05d", n);
    listing += std::string(number) + " 2023/11/14 22:13:20 N 00    --->         1  0x5A \r\n";
  }
  return listing;
}

struct CommandCase {
  const char* name;
  const char* program;
  Input input;
  int args;  // 0, 1 or 2 file arguments
  Output output;
  int exit;
  Leaves leaves;       // what the listing file holds afterwards
  const char* stdout_text;
  const char* note;    // expected on stderr after "<program>: <file>: "; "" for none
  About about = About::Trace;  // the file the note names
  const char* listing_note = "";  // expected after the note, after "<program>: <listing>: "
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// The note on a trace, or a listing, that is no regular file.
constexpr const char* kNotAFile = "通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。";

// A writer on a FIFO, waiting in a thread of its own for a reader and
// closing its end as soon as one comes: a program that opens the FIFO to
// read and would wait for a writer for ever gets an empty input instead, so
// that it ends (and the test sees what it did) rather than hanging. The
// destructor comes as a reader itself, so the writer is let go whether or
// not the program opened the FIFO.
class FifoWriter {
 public:
  explicit FifoWriter(fs::path fifo) : fifo_(std::move(fifo)), thread_([this] {
    const int fd = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }) {}
  ~FifoWriter() {
    const int reader = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    thread_.join();
    if (reader >= 0) ::close(reader);
  }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  fs::path fifo_;
  std::thread thread_;
};

class TracexlateCommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(TracexlateCommandLine, ExitCodeAndFiles) {
  const CommandCase& c = GetParam();
  const bool unprivileged = c.input == Input::Unreadable || c.output == Output::ReadOnlyFolder;
  TempDir dir;
  // A superuser runs these cases as "nobody", who must reach the folder.
  if (unprivileged) fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
  const fs::path in = dir.path() / "trace.bin";
  fs::path out = dir.path() / "trace.txt";
  const bool morvask = std::string(c.program) == "morvask";
  const Bytes fixture = morvask ? M1() : T1();
  const std::string listing = c.input == Input::Long ? LongListing() : morvask ? kM1Hex : kT1Hex;

  Bytes input_bytes;
  switch (c.input) {
    case Input::None:
    case Input::Missing: break;
    case Input::Empty: input_bytes = {}; break;
    case Input::OneByte: input_bytes = {0x00}; break;
    case Input::TwoBytes: input_bytes = {0x00, 0x00}; break;
    case Input::Folder: fs::create_directory(in); break;
    case Input::Unreadable: input_bytes = fixture; break;
    case Input::Fixture: input_bytes = fixture; break;
    case Input::Long: input_bytes = morvask ? Morvask(LongRecords()) : Tmorvask(LongRecords()); break;
    case Input::Fifo: ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0) << std::strerror(errno); break;
    case Input::DevZero: fs::create_symlink("/dev/zero", in); break;
    case Input::LinkLoop:
      fs::create_symlink("other.bin", in);
      fs::create_symlink("trace.bin", dir.path() / "other.bin");
      break;
    case Input::Dangling: fs::create_symlink("gone.bin", in); break;
    case Input::FailingDisk: input_bytes = fixture; break;
    case Input::ProcMem: fs::create_symlink("/proc/self/mem", in); break;
  }
  // A file the test writes, and reads back afterwards.
  const bool regular_input = c.input != Input::None && c.input != Input::Missing && c.input != Input::Folder &&
                             c.input != Input::Fifo && c.input != Input::DevZero && c.input != Input::LinkLoop &&
                             c.input != Input::Dangling && c.input != Input::ProcMem;
  if (regular_input) WriteFile(in, input_bytes);
  if (c.input == Input::Unreadable) fs::permissions(in, fs::perms::none);

  std::set<std::string> expected_entries;
  if (c.input != Input::None && c.input != Input::Missing) expected_entries.insert("trace.bin");
  if (c.input == Input::LinkLoop) expected_entries.insert("other.bin");
  switch (c.output) {
    case Output::Absent:
    case Output::Plain:
    case Output::UnderLimit: break;
    case Output::SameAsInput: out = in; break;
    case Output::LinkToInput:
      out = dir.path() / "alias.txt";
      fs::create_symlink(in, out);
      expected_entries.insert("alias.txt");
      break;
    case Output::MissingFolder: out = dir.path() / "no-such-folder" / "trace.txt"; break;
    case Output::Folder: fs::create_directory(out); break;
    case Output::UnderAFile: out = in / "trace.txt"; break;
    case Output::MissingFolders: out = dir.path() / "no-such-folder" / "nor-this" / "trace.txt"; break;
    case Output::ReadOnlyFolder:
      fs::create_directory(dir.path() / "locked");
      out = dir.path() / "locked" / "trace.txt";
      fs::permissions(out.parent_path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
      expected_entries.insert("locked");
      break;
    case Output::Full: out = "/dev/full"; break;
    case Output::Existing:
    case Output::ExistingUnderLimit: WriteFile(out, Bytes(5000, 'z')); break;
    case Output::LinkToListing:
      WriteFile(dir.path() / "earlier.txt", Bytes(5000, 'z'));
      out = dir.path() / "alias.txt";
      fs::create_symlink("earlier.txt", out);
      expected_entries.insert("earlier.txt");
      break;
    case Output::LinkToNothing:
      out = dir.path() / "alias.txt";
      fs::create_symlink("later.txt", out);
      break;
    case Output::LinkLoop:
      out = dir.path() / "alias.txt";
      fs::create_symlink("other.txt", out);
      fs::create_symlink("alias.txt", dir.path() / "other.txt");
      expected_entries.insert({"alias.txt", "other.txt"});
      break;
  }
  if (c.leaves != Leaves::Nothing && c.leaves != Leaves::TraceOnly && out.parent_path() == dir.path() && c.output != Output::LinkToInput) {
    expected_entries.insert(out.filename().string());
  }

  std::vector<std::string> args;
  if (c.args >= 1) args.push_back(in.string());
  if (c.args >= 2) args.push_back(out.string());
  std::optional<FifoWriter> writer;
  if (c.input == Input::Fifo) writer.emplace(in);
  std::vector<std::string> env;
  if (c.input == Input::FailingDisk) {
    // morvask: the first three records whole, the fourth record's header cut
    // by the failure; tmorvask: the third record's header whole, its data cut.
    env = {std::string("LD_PRELOAD=") + FAILING_DISK_SHIM, "KOB_FAILING_FILE=" + in.string(),
           std::string("KOB_FAILING_AFTER=") + (morvask ? "46" : "65")};
    // (a build with the address sanitizer takes the shim before its runtime)
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0");
  }
  const bool limited = c.output == Output::ExistingUnderLimit || c.output == Output::UnderLimit;
  const Outcome r = RunTool(c.program, args, env, unprivileged, limited ? kFileSizeLimit : 0);
  writer.reset();

  EXPECT_EQ(r.exit, c.exit);
  EXPECT_EQ(r.out, c.stdout_text);
  const fs::path named = c.about == About::Listing         ? out
                         : c.about == About::ListingFolder ? dir.path() / *out.lexically_relative(dir.path()).begin()
                                                           : in;
  std::string err = *c.note == '\0' ? "" : std::string(c.program) + ": " + named.string() + ": " + c.note + "\n";
  if (*c.listing_note != '\0') err += std::string(c.program) + ": " + out.string() + ": " + c.listing_note + "\n";
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(Entries(dir.path()), expected_entries);
  if (regular_input) {
    fs::permissions(in, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(in), std::string(input_bytes.begin(), input_bytes.end())) << "the trace was changed";
  }
  if (c.output == Output::Full) return;
  switch (c.leaves) {
    case Leaves::Nothing: EXPECT_FALSE(fs::exists(out)) << out; break;
    case Leaves::Heading: EXPECT_EQ(ReadFile(out), kHeading); break;
    case Leaves::Listing: EXPECT_EQ(ReadFile(out), listing); break;
    case Leaves::TraceOnly: break;
    case Leaves::Old: EXPECT_EQ(ReadFile(out), std::string(5000, 'z')); break;
    case Leaves::EmptyFolder: EXPECT_TRUE(fs::is_directory(out) && fs::is_empty(out)) << out; break;
    case Leaves::Read: {
      // morvask: the heading and the three records before the failure;
      // tmorvask: the heading and the two records before the record cut.
      std::size_t end = 0;
      for (int n = morvask ? 4 : 3; n > 0; --n) end = listing.find("\r\n", end) + 2;
      EXPECT_EQ(ReadFile(out), listing.substr(0, end));
      break;
    }
    case Leaves::Written: {
      // (the limit falls inside a line, which is not kept)
      const std::size_t end = listing.rfind("\r\n", kFileSizeLimit - 2) + 2;
      ASSERT_LT(end, kFileSizeLimit);
      EXPECT_EQ(ReadFile(out), listing.substr(0, end));
      break;
    }
  }
  if (c.output == Output::LinkToListing) {
    EXPECT_TRUE(fs::is_symlink(out)) << "the link leads to the new listing";
  }
  // (a link to nothing is replaced by the listing: no file is made where it pointed)
  if (c.output == Output::LinkToNothing) {
    EXPECT_FALSE(fs::is_symlink(out)) << "the link to nothing kept";
  }
  if (c.output == Output::LinkLoop) {
    EXPECT_EQ(fs::read_symlink(out), "other.txt") << "the links are left as they were";
    EXPECT_EQ(fs::read_symlink(dir.path() / "other.txt"), "alias.txt");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TracexlateCommandLine,
    ::testing::Values(
        CommandCase{"morvask_no_argument", "morvask", Input::None, 0, Output::Absent, tx::kExitUsage, Leaves::Nothing,
                    kUsageMorvask, ""},
        CommandCase{"tmorvask_no_argument", "tmorvask", Input::None, 0, Output::Absent, tx::kExitUsage,
                    Leaves::Nothing, kUsageTmorvask, ""},
        CommandCase{"morvask_one_argument", "morvask", Input::Fixture, 1, Output::Absent, tx::kExitUsage,
                    Leaves::Nothing, "", ""},
        CommandCase{"tmorvask_one_argument", "tmorvask", Input::Fixture, 1, Output::Absent, tx::kExitUsage,
                    Leaves::Nothing, "", ""},
        // A trace that is not there, or may not be read, names itself and
        // why, its status as before.
        CommandCase{"morvask_missing_input", "morvask", Input::Missing, 2, Output::Plain, tx::kExitNoInput,
                    Leaves::Nothing, "", "ﾌｧｲﾙが見つかりません。"},
        CommandCase{"tmorvask_missing_input", "tmorvask", Input::Missing, 2, Output::Plain, tx::kExitNoInput,
                    Leaves::Nothing, "", "ﾌｧｲﾙが見つかりません。"},
        CommandCase{"morvask_unreadable_input", "morvask", Input::Unreadable, 2, Output::Plain,
                    tx::kExitInputDenied, Leaves::Nothing, "", "ｱｸｾｽが許可されていません。"},
        // A trace that is no regular file is refused at once: nothing waits for a
        // FIFO's writer, nothing lists a device that never ends.
        CommandCase{"morvask_folder_as_input", "morvask", Input::Folder, 2, Output::Plain, tx::kExitFailure,
                    Leaves::Nothing, "", kNotAFile},
        CommandCase{"morvask_fifo_as_input", "morvask", Input::Fifo, 2, Output::Plain, tx::kExitFailure,
                    Leaves::Nothing, "", kNotAFile},
        CommandCase{"tmorvask_fifo_as_input", "tmorvask", Input::Fifo, 2, Output::Plain, tx::kExitFailure,
                    Leaves::Nothing, "", kNotAFile},
        CommandCase{"morvask_link_to_dev_zero_as_input", "morvask", Input::DevZero, 2, Output::Plain,
                    tx::kExitFailure, Leaves::Nothing, "", kNotAFile},
        CommandCase{"tmorvask_link_to_dev_zero_as_input", "tmorvask", Input::DevZero, 2, Output::Plain,
                    tx::kExitFailure, Leaves::Nothing, "", kNotAFile},
        // Links that lead round in a circle name the trace and say so; a link
        // that leads nowhere is a missing trace, its note saying why.
        CommandCase{"morvask_link_loop_as_input", "morvask", Input::LinkLoop, 2, Output::Plain, tx::kExitFailure,
                    Leaves::Nothing, "", "ﾘﾝｸが循環しています。"},
        CommandCase{"tmorvask_link_loop_as_input", "tmorvask", Input::LinkLoop, 2, Output::Plain, tx::kExitFailure,
                    Leaves::Nothing, "", "ﾘﾝｸが循環しています。"},
        CommandCase{"morvask_dangling_link_as_input", "morvask", Input::Dangling, 2, Output::Plain,
                    tx::kExitNoInput, Leaves::Nothing, "", "ﾘﾝｸ先のﾌｧｲﾙがありません。"},
        CommandCase{"tmorvask_dangling_link_as_input", "tmorvask", Input::Dangling, 2, Output::Plain,
                    tx::kExitNoInput, Leaves::Nothing, "", "ﾘﾝｸ先のﾌｧｲﾙがありません。"},
        CommandCase{"tmorvask_folder_as_input", "tmorvask", Input::Folder, 2, Output::Plain, tx::kExitFailure,
                    Leaves::Nothing, "", kNotAFile},
        CommandCase{"tmorvask_unreadable_input", "tmorvask", Input::Unreadable, 2, Output::Plain,
                    tx::kExitInputDenied, Leaves::Nothing, "", "ｱｸｾｽが許可されていません。"},
        CommandCase{"morvask_empty_input", "morvask", Input::Empty, 2, Output::Plain, tx::kExitNoInput,
                    Leaves::Nothing, "", "ﾌｧｲﾙが空です。"},
        CommandCase{"tmorvask_empty_input", "tmorvask", Input::Empty, 2, Output::Plain, tx::kExitOk,
                    Leaves::Heading, "", ""},
        CommandCase{"morvask_one_byte_input", "morvask", Input::OneByte, 2, Output::Plain, tx::kExitOk,
                    Leaves::Heading, "", "ﾌｧｲﾙが途中で切れています(ﾌｧｲﾙﾍｯﾀﾞ 2ﾊﾞｲﾄ中1ﾊﾞｲﾄ)。"},
        CommandCase{"morvask_two_byte_input", "morvask", Input::TwoBytes, 2, Output::Plain, tx::kExitOk,
                    Leaves::Heading, "", ""},
        // A listing that cannot be made names itself and why; one whose folder
        // is missing, or is a file, names that folder.
        CommandCase{"morvask_output_folder_missing", "morvask", Input::Fixture, 2, Output::MissingFolder,
                    tx::kExitFailure, Leaves::Nothing, "", "ﾌｫﾙﾀﾞが見つかりません。", About::ListingFolder},
        CommandCase{"tmorvask_output_folder_missing", "tmorvask", Input::Fixture, 2, Output::MissingFolder,
                    tx::kExitFailure, Leaves::Nothing, "", "ﾌｫﾙﾀﾞが見つかりません。", About::ListingFolder},
        CommandCase{"morvask_output_folders_missing", "morvask", Input::Fixture, 2, Output::MissingFolders,
                    tx::kExitFailure, Leaves::Nothing, "", "ﾌｫﾙﾀﾞが見つかりません。", About::ListingFolder},
        CommandCase{"morvask_output_is_a_folder", "morvask", Input::Fixture, 2, Output::Folder, tx::kExitFailure,
                    Leaves::EmptyFolder, "", kNotAFile, About::Listing},
        CommandCase{"tmorvask_output_is_a_folder", "tmorvask", Input::Empty, 2, Output::Folder, tx::kExitFailure,
                    Leaves::EmptyFolder, "", kNotAFile, About::Listing},
        CommandCase{"morvask_output_under_a_file", "morvask", Input::Fixture, 2, Output::UnderAFile,
                    tx::kExitFailure, Leaves::Nothing, "", "ﾌｫﾙﾀﾞではありません(ﾌｧｲﾙまたはﾘﾝｸ)。",
                    About::ListingFolder},
        CommandCase{"morvask_output_denied", "morvask", Input::Fixture, 2, Output::ReadOnlyFolder,
                    tx::kExitOutputDenied, Leaves::Nothing, "", "ｱｸｾｽが許可されていません。", About::Listing},
        CommandCase{"morvask_output_is_input", "morvask", Input::Fixture, 2, Output::SameAsInput, tx::kExitFailure,
                    Leaves::TraceOnly, "", "出力ﾌｧｲﾙがﾄﾚｰｽﾌｧｲﾙと同じです。何も書き込んでいません。", About::Listing},
        CommandCase{"tmorvask_output_links_to_input", "tmorvask", Input::Fixture, 2, Output::LinkToInput,
                    tx::kExitFailure, Leaves::TraceOnly, "", "出力ﾌｧｲﾙがﾄﾚｰｽﾌｧｲﾙと同じです。何も書き込んでいません。",
                    About::Listing},
        // A listing whose write fails names itself and why, its status as
        // before.
        CommandCase{"morvask_output_full", "morvask", Input::Fixture, 2, Output::Full, tx::kExitWriteFailed,
                    Leaves::Nothing, "", "ﾃﾞｨｽｸの空き容量が足りません。", About::Listing},
        CommandCase{"tmorvask_output_full", "tmorvask", Input::Empty, 2, Output::Full, tx::kExitWriteFailed,
                    Leaves::Nothing, "", "ﾃﾞｨｽｸの空き容量が足りません。", About::Listing},
        CommandCase{"morvask_existing_output_replaced", "morvask", Input::Fixture, 2, Output::Existing, tx::kExitOk,
                    Leaves::Listing, "", ""},
        // A write that fails part-way past the file-size limit ends the run
        // as a failed write, not by the limit's signal: it keeps an earlier
        // listing whole and says so; with none, the lines written whole
        // stay, and the note says the listing is cut short. The cause is the
        // limit, no work file is left.
        CommandCase{"morvask_file_size_limit_keeps_the_old_listing", "morvask", Input::Long, 2,
                    Output::ExistingUnderLimit, tx::kExitWriteFailed, Leaves::Old, "", kPastTheLimit, About::Listing,
                    "元のﾌｧｲﾙは変更していません。"},
        CommandCase{"tmorvask_file_size_limit_keeps_the_old_listing", "tmorvask", Input::Long, 2,
                    Output::ExistingUnderLimit, tx::kExitWriteFailed, Leaves::Old, "", kPastTheLimit, About::Listing,
                    "元のﾌｧｲﾙは変更していません。"},
        CommandCase{"morvask_file_size_limit_keeps_the_lines_written", "morvask", Input::Long, 2, Output::UnderLimit,
                    tx::kExitWriteFailed, Leaves::Written, "", kPastTheLimit, About::Listing,
                    "一覧は途中で切れています。書き込めた行までを残しました。"},
        CommandCase{"tmorvask_file_size_limit_keeps_the_lines_written", "tmorvask", Input::Long, 2,
                    Output::UnderLimit, tx::kExitWriteFailed, Leaves::Written, "", kPastTheLimit, About::Listing,
                    "一覧は途中で切れています。書き込めた行までを残しました。"},
        CommandCase{"tmorvask_output_links_to_an_old_listing", "tmorvask", Input::Fixture, 2, Output::LinkToListing,
                    tx::kExitOk, Leaves::Listing, "", ""},
        // A link to nothing is replaced by the listing, as the program's
        // saves replace one; links that lead round in a circle are told, as
        // for a trace, and stay.
        CommandCase{"morvask_output_link_to_nothing_is_replaced", "morvask", Input::Fixture, 2,
                    Output::LinkToNothing, tx::kExitOk, Leaves::Listing, "", ""},
        CommandCase{"morvask_output_link_loop", "morvask", Input::Fixture, 2, Output::LinkLoop, tx::kExitFailure,
                    Leaves::TraceOnly, "", "ﾘﾝｸが循環しています。", About::Listing},
        CommandCase{"tmorvask_output_link_loop", "tmorvask", Input::Fixture, 2, Output::LinkLoop, tx::kExitFailure,
                    Leaves::TraceOnly, "", "ﾘﾝｸが循環しています。", About::Listing},
        CommandCase{"tmorvask_listing", "tmorvask", Input::Fixture, 2, Output::Plain, tx::kExitOk, Leaves::Listing,
                    "", ""},
        // A trace whose read fails part-way (a failing disk) names itself, the
        // cause and where it came; an earlier listing is replaced only by a
        // whole one, and says so.
        CommandCase{"morvask_read_error_keeps_the_old_listing", "morvask", Input::FailingDisk, 2, Output::Existing,
                    tx::kExitFailure, Leaves::Old, "", "ﾃﾞｨｽｸまたは装置で入出力ｴﾗｰが発生しました(ﾚｺｰﾄﾞ4のﾍｯﾀﾞ)。",
                    About::Trace, "元のﾌｧｲﾙは変更していません。"},
        CommandCase{"tmorvask_read_error_keeps_the_old_listing", "tmorvask", Input::FailingDisk, 2,
                    Output::Existing, tx::kExitFailure, Leaves::Old, "",
                    "ﾃﾞｨｽｸまたは装置で入出力ｴﾗｰが発生しました(ﾚｺｰﾄﾞ3のﾃﾞｰﾀ)。", About::Trace,
                    "元のﾌｧｲﾙは変更していません。"},
        // With no earlier listing, the lines listed before the failure stay.
        CommandCase{"morvask_read_error_keeps_the_lines_read", "morvask", Input::FailingDisk, 2, Output::Plain,
                    tx::kExitFailure, Leaves::Read, "", "ﾃﾞｨｽｸまたは装置で入出力ｴﾗｰが発生しました(ﾚｺｰﾄﾞ4のﾍｯﾀﾞ)。",
                    About::Trace, "読み込めたﾚｺｰﾄﾞまでを書き込みました。"},
        CommandCase{"tmorvask_read_error_keeps_the_lines_read", "tmorvask", Input::FailingDisk, 2, Output::Plain,
                    tx::kExitFailure, Leaves::Read, "", "ﾃﾞｨｽｸまたは装置で入出力ｴﾗｰが発生しました(ﾚｺｰﾄﾞ3のﾃﾞｰﾀ)。",
                    About::Trace, "読み込めたﾚｺｰﾄﾞまでを書き込みました。"},
        CommandCase{"morvask_proc_mem_keeps_the_old_listing", "morvask", Input::ProcMem, 2, Output::Existing,
                    tx::kExitFailure, Leaves::Old, "", "ﾃﾞｨｽｸまたは装置で入出力ｴﾗｰが発生しました(ﾌｧｲﾙﾍｯﾀﾞ)。"},
        CommandCase{"tmorvask_proc_mem_keeps_the_old_listing", "tmorvask", Input::ProcMem, 2, Output::Existing,
                    tx::kExitFailure, Leaves::Old, "", "ﾃﾞｨｽｸまたは装置で入出力ｴﾗｰが発生しました(ﾚｺｰﾄﾞ1のﾍｯﾀﾞ)。",
                    About::Trace, "元のﾌｧｲﾙは変更していません。"}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// ---- record cap -----------------------------------------------------------

struct CapCase {
  const char* program;
  std::size_t records;
  bool note;
};

void PrintTo(const CapCase& c, std::ostream* os) { *os << c.program << ' ' << c.records; }

class TracexlateRecordCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(TracexlateRecordCap, ListsAtMostTwentyThousand) {
  const CapCase& c = GetParam();
  const bool morvask = std::string(c.program) == "morvask";
  std::vector<Rec> recs(c.records, Rec{'N', 0, 0, 1, {0x5A}});
  TempDir dir;
  const fs::path in = dir.path() / "trace.bin";
  const fs::path out = dir.path() / "trace.txt";
  WriteFile(in, morvask ? Morvask(recs) : Tmorvask(recs));
  const Outcome r = RunTool(c.program, {in.string(), out.string()});
  EXPECT_EQ(r.exit, tx::kExitOk);

  const std::string listing = ReadFile(out);
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = listing.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 1 + std::min<std::size_t>(c.records, tx::kRecordCap));
  const std::string last = "20000 2023/11/14 22:13:20 N 00    --->         1  0x5A \r\n";
  EXPECT_EQ(listing.substr(listing.size() - last.size()), last);
  if (c.note) {
    EXPECT_EQ(r.err, std::string(c.program) + ": " + in.string() + ": 20000ﾚｺｰﾄﾞで一覧を終えました。残りは読んでいません。\n");
  } else {
    EXPECT_EQ(r.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Cap, TracexlateRecordCap,
                         ::testing::Values(CapCase{"morvask", 20000, false}, CapCase{"morvask", 20001, true},
                                           CapCase{"tmorvask", 20001, true}),
                         [](const auto& tpi) {
                           return std::string(tpi.param.program) + "_" + std::to_string(tpi.param.records);
                         });

// ---- time zone -------------------------------------------------------------

TEST(TracexlateTimeZone, LocalTimeFollowsTz) {
  TempDir dir;
  const fs::path in = dir.path() / "trace.bin";
  const fs::path out = dir.path() / "trace.txt";
  WriteFile(in, Morvask({{'N', 0, 0, 0}}));
  const Outcome r = RunTool("morvask", {in.string(), out.string()}, {"TZ=JST-9"});
  EXPECT_EQ(r.exit, tx::kExitOk);
  EXPECT_EQ(ReadFile(out), std::string(kHeading) + "00001 2023/11/15 07:13:20 N 00    --->        -- \r\n");
}

// ---- tables and pieces, in process --------------------------------------------

struct NameCase {
  std::uint8_t key;
  const char* english;
  const char* japanese;  // UTF-8
  bool line_event;
};

// Every event text, in table order: the English text as it stands and the
// Japanese one re-encoded from UTF-8, which must equal the stored CP932 bytes.
TEST(TracexlateAnnotations, EventTextsInTableOrder) {
  const NameCase space[] = {
      {0x10, "Send Data(ZTIS)", "データ送信", false},
      {0x11, "Request Connection", "コネクション要求", false},
      {0x12, "Permit Connect", "コネクション許可", false},
      {0x13, "Reject Connect", "コネクション拒否", false},
      {0x14, "Request Disconnect", "コネクション切断要求", false},
      {0x20, "Input Data(ETB)", "入力データ(ETB)", false},
      {0x21, "Input Data(ETX)", "入力データ(ETX)", false},
      {0x22, "Input EOT", "EOT通知", false},
      {0x23, "Notice Connection", "接続通知", false},
      {0x24, "Notice Disconnect", "切断通知", false},
      {0x25, "Connection Complete(Normal end)", "発呼完了(正常終了)", false},
      {0x26, "Connection Complete(Abnormal end:data/modem)", "発呼完了(異常終了：データ/モデム異常)", false},
      {0x27, "Connection Complete(Abnormal end:Not connect)", "発呼完了(異常終了：接続不可)", false},
      {0x28, "Connection Complete(Abnormal:Not connect)", "発呼完了(異常完了：接続不可)", false},
      {0x29, "Notice RING", "着呼通知", false},
      {0x2A, "Abnormal End", "通信異常終了通知", false},
      {0x2B, "ST Complete", "完了情報(ST完了)", false},
      {0x2C, "ST Abnormal", "完了情報(ST異常)", false},
      {0x30, "Line Connect", "回線発呼指令", true},
      {0x31, "Line Permit RING", "回線着呼許可", true},
      {0x32, "Line Disconnect", "回線切断指令", true}};
  const NameCase kinds[] = {
      {'A', "Receive Connection", "コネクション接続通知", false},
      {'B', "Connection Complete", "コネクション完了", false},
      {'C', "Release Connection", "コネクション解放通知", false},
      {'D', "Receive Control Data", "受信データ(制御電文)", false},
      {'E', "Receive Data          ", "受信データ(データ電文)", false},
      {'F', "Send Complete", "送信完了", false},
      {'M', "Permit Connect", "着呼許可", false},
      {'N', "Connect", "発呼指令", false},
      {'O', "Disconnect", "切断指令", false},
      {'P', "Output Data(ETX+EOT)   ", "出力データ受信(ETX+EOT)", false},
      {'Q', "Output Data(ETB)       ", "出力データ受信(ETB)    ", false},
      {'R', "Output EOT", "EOT受信", false},
      {'S', "ERROR(LAN/CLEAR)", "LAN異常/CLEAR", false},
      {'T', "TimeOut", "タイムアウト(SENSE以外)", false},
      {'U', "SENSE TimeOut", "SENSEタイムアウト", false},
      {'X', "Line Receive RING", "回線着呼通知", true},
      {'Y', "Line Send ATA", "回線発呼完了", true},
      {'Z', "Line End DIAL", "回線切断通知", true}};
  auto check = [](std::span<const tx::EventName> names, std::span<const NameCase> expected) {
    ASSERT_EQ(names.size(), expected.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(names[i].key, expected[i].key) << i;
      EXPECT_STREQ(names[i].english, expected[i].english) << i;
      EXPECT_STREQ(names[i].japanese, expected[i].japanese);
      EXPECT_EQ(names[i].line_event, expected[i].line_event) << i;
    }
  };
  check(tx::SpaceCodeNames(), space);
  check(tx::KindNames(), kinds);
}

TEST(TracexlateOptions, ThirdArgumentReadAsDecimal) {
  const struct {
    const char* text;
    tx::Mode mode;
  } cases[] = {{"1", tx::Mode::English}, {"2", tx::Mode::Japanese}, {" 2", tx::Mode::Japanese},
               {"+1", tx::Mode::English}, {"1x", tx::Mode::English}, {"0", tx::Mode::Hex},
               {"3", tx::Mode::Hex},      {"x", tx::Mode::Hex},       {"", tx::Mode::Hex},
               {"-1", tx::Mode::Hex},     {"01", tx::Mode::English},  {"99999999999999999999999", tx::Mode::Hex}};
  for (const auto& c : cases) EXPECT_EQ(tx::ModeFromArgument(c.text), c.mode) << '"' << c.text << '"';
}

// A listing replaces the old one whole without waiting for the disk: it is
// made again from the trace at any time, and a trace of 80 MB gives a listing
// of 250 MB.
TEST(TracexlateProgram, ListingReplacedWithoutWaitingForTheDisk) {
  TempDir dir;
  const fs::path trace = dir.path() / "m1.trc";
  const fs::path listing = dir.path() / "m1.txt";
  WriteFile(trace, M1());
  WriteFile(listing, Bytes{'o', 'l', 'd'});
  const std::string in = trace.string(), out = listing.string();
  const char* const argv[] = {"morvask", in.c_str(), out.c_str(), "0"};
  std::FILE* null = std::fopen("/dev/null", "w");
  ASSERT_NE(null, nullptr);
  g_disk_flushes = 0;
  EXPECT_EQ(tx::RunTranslator(tx::MorvaskVariant(), 4, argv, null, null), tx::kExitOk);
  std::fclose(null);
  EXPECT_EQ(g_disk_flushes, 0);
  EXPECT_EQ(ReadFile(listing), kM1Hex);
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"m1.trc", "m1.txt"}));
}

// A listing named where a file stands that takes no listing (/proc/version):
// a superuser may open it, but its folder takes no new file, and the note
// names that folder; anyone else may not write it. Never "not found".
TEST(TracexlateProgram, ListingOverASystemFileToldAsItIs) {
  TempDir dir;
  const fs::path trace = dir.path() / "m1.trc";
  WriteFile(trace, M1());
  const Outcome r = RunTool("morvask", {trace.string(), "/proc/version"});
  if (::geteuid() == 0) {
    EXPECT_EQ(r.exit, tx::kExitFailure);
    EXPECT_EQ(r.err, "morvask: /proc: このﾌｫﾙﾀﾞには新しいﾌｧｲﾙを作れません。\n");
  } else {
    EXPECT_EQ(r.exit, tx::kExitOutputDenied);
    EXPECT_EQ(r.err, "morvask: /proc/version: ｱｸｾｽが許可されていません。\n");
  }
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"m1.trc"}));
}

// A fault that no check names ends the run with the general failure status
// and a note in Japanese on the trace, never the exception's English text;
// no listing is made.
TEST(TracexlateProgram, UnexpectedFaultToldInJapanese) {
  const struct {
    const char* name;
    bool length_error;
    const char* note;
  } cases[] = {{"memory exhausted", false, "ﾒﾓﾘが足りません。"},
               {"another exception", true, "予期しないｴﾗｰが発生しました。"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path trace = dir.path() / "m1.trc";
    const fs::path listing = dir.path() / "m1.txt";
    WriteFile(trace, M1());
    const std::string in = trace.string(), out = listing.string();
    const char* const argv[] = {"morvask", in.c_str(), out.c_str(), "0"};
    std::FILE* usage = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    ASSERT_NE(usage, nullptr);
    ASSERT_NE(errors, nullptr);
    // The read buffer of the trace (256 KiB) is the first allocation this large.
    g_refuse_with_length_error = c.length_error;
    g_refused_size = 200 * 1024;
    const int status = tx::RunTranslator(tx::MorvaskVariant(), 4, argv, usage, errors);
    g_refused_size = 0;
    EXPECT_EQ(status, tx::kExitFailure);
    std::string text(4096, '\0');
    std::rewind(errors);
    text.resize(std::fread(text.data(), 1, text.size(), errors));
    EXPECT_EQ(text, "morvask: " + in + ": " + c.note + "\n");
    EXPECT_EQ(std::ftell(usage), 0L);
    std::fclose(usage);
    std::fclose(errors);
    EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"m1.trc"}));
  }
}

// A sink that refuses every write: the listing ends with the write status.
TEST(TracexlateWriteListing, FailedWriteGivesWriteStatus) {
  struct Refusing : tx::ListingSink {
    bool Write(const char*, std::size_t) override { return false; }
  } sink;
  const Bytes bytes = T1();
  tx::MemorySource source(bytes);
  std::vector<std::string> notes;
  EXPECT_EQ(tx::WriteListing(tx::TmorvaskVariant(), tx::Mode::English, source, sink, notes), tx::kExitWriteFailed);
}

}  // namespace
