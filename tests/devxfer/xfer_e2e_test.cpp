// File transfers and maintenance reads through libbrevik.so and libtonmar.so
// against the device simulator.

#include <arpa/inet.h>
#include <dirent.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "devlib/common/bytes.h"
#include "devlib/common/device_constants.h"
#include "devlib/common/md5_digest.h"
#include "devlib/common/tftp.h"
#include "test_util.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/handlers/xfer.h"
#include "tests/devsim/testsupport.h"
#include "tests/support/tftp_device.h"

namespace {

using namespace devxfer_test;
using namespace devsim::xfer;
using Bytes = std::vector<uint8_t>;

// Runs the exports of two shared libraries, loaded with dlopen, against a device simulator and
// checks return codes, files on disk and the bytes the device saw. The Xfer fixture connects a
// Library to a fresh simulator for each test, on the serial line or over the LAN by its bool
// parameter, and disconnects afterwards. Tests plant device data and faults in the values map of
// this slot, call an export through Library, then read the values and the message log back. The
// last test swaps the simulator for a device driving a real TFTP client. main restarts the program
// when the preloaded shim is absent, before any test runs.
constexpr int kSlot = 2;

// Every name in a folder but "." and "..", sorted.
std::vector<std::string> folder_names(const std::string& dir) {
  // A folder that cannot be opened gives the same empty list as an empty folder, so a wrong path
  // shows up only when names are expected.
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  // readdir gives names in no fixed order, so they are sorted to compare equal with a literal
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// The mask drops the file type bits: a regular file's 0100640 becomes 0640. A missing file gives
// 0, which matches none of the modes the tests expect.
unsigned file_mode(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
}

// Describes each descriptor as its number and its target, so two lists are equal only if the same
// numbers still lead to the same things. A plain count would miss one descriptor closed while
// another leaked.
std::vector<std::string> open_fds() {
  std::vector<std::string> fds;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) {
      // readlink does not terminate what it writes, so the zeroed buffer keeps its last byte out
      // of reach.
      char target[512] = {};
      const std::string link = std::string("/proc/self/fd/") + e->d_name;
      // "." and ".." are not links, so readlink fails on them and they drop out. The folder opened
      // for this very scan is left out too, since it is open only while the list is made.
      if (readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target) != "/proc/" + std::to_string(getpid()) + "/fd")
        fds.push_back(std::string(e->d_name) + " " + target);
    }
    closedir(d);
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

// One of the two libraries, loaded from the staged program folder, with the
// calls the tests make given one shape: the serial forms take a slot, the
// LAN forms reach the slot through the connection.
class Library {
 public:
  // The environment folder wins over the one built in, and an empty variable counts as unset.
  // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test, and
  // RTLD_LOCAL keeps the library's symbols from serving later loads. A failed load is recorded as
  // a test failure.
  explicit Library(bool lan) : lan_(lan) {
    const char* stage = std::getenv("KIPTEL_STAGE_DIR");
    if (!stage || !*stage) stage = DEVXFER_STAGE_DIR;
    const std::string path = std::string(stage) + (lan ? "/libtonmar.so" : "/libbrevik.so");
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) ADD_FAILURE() << dlerror();
  }
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  bool lan() const { return lan_; }
  // F has to match the export's real signature, because the cast from dlsym's untyped pointer
  // checks nothing. The pointer is good only while this object lives, as the destructor unloads
  // the library.
  template <class F>
  F fn(const char* name) {
    void* p = handle_ ? dlsym(handle_, name) : nullptr;
    if (!p) ADD_FAILURE() << "missing export " << name;
    return reinterpret_cast<F>(p);
  }

  // Returns the first nonzero code and skips the steps after it. On the LAN the slot is chosen
  // here, by the address given to StartLan, which is why the LAN wrappers below can drop their
  // slot argument. On the serial line the simulator has to stand in for the port before OpenCom
  // opens it.
  int32_t connect(devsim::Simulator& sim) {
    if (lan_) {
      const int32_t version[2] = {2, 0};
      if (int32_t rc = fn<int32_t (*)(const int32_t*)>("StartupWinsock")(version)) return rc;
      fn<int32_t (*)(int32_t, int32_t)>("SetWSTOut")(20, 120);
      const auto addr = sim.lan_address(kSlot);
      return fn<int32_t (*)(const int32_t*)>("StartLan")(addr.data());
    }
    sim.use_as_com(1);
    if (int32_t rc = fn<int32_t (*)(int32_t)>("OpenCom")(0)) return rc;
    if (int32_t rc = fn<int32_t (*)(int32_t)>("SaveCom")(0)) return rc;
    return fn<int32_t (*)(int32_t)>("InitCom")(0);
  }
  // Undoes connect in reverse order: RestoreCom runs while the port is still open, then CloseCom.
  // Results are ignored because this also runs after a connect that failed halfway.
  void disconnect() {
    if (lan_) {
      fn<int32_t (*)(int32_t)>("EndLan")(0);
    } else {
      fn<int32_t (*)(int32_t)>("RestoreCom")(0);
      fn<int32_t (*)(int32_t)>("CloseCom")(0);
    }
  }
  // The caller's bracket of the exports that do not raise DTR themselves.
  int32_t start() { return lan_ ? 0 : fn<int32_t (*)()>("StartCom")(); }
  void end() {
    if (!lan_) fn<int32_t (*)()>("EndCom")();
  }

  // The two closing zeros are the caller's bytes that end up at [8] and [9] of the request.
  // EdRequestBytesOnBothLinks needs other values there and so calls the exports directly.
  int32_t send_package(const std::string& path, int32_t slot = kSlot) {
    if (lan_) return fn<int32_t (*)(const char*, int32_t, int32_t)>("LSetZgSetupData")(path.c_str(), 0, 0);
    return fn<int32_t (*)(const char*, int32_t, int32_t, int32_t)>("SetZgSetupData")(path.c_str(), slot, 0, 0);
  }
  int32_t get_package(const std::string& path, int32_t slot = kSlot) {
    if (lan_) return fn<int32_t (*)(const char*, int32_t, int32_t)>("LGetZgSetupData")(path.c_str(), 0, 0);
    return fn<int32_t (*)(const char*, int32_t, int32_t, int32_t)>("GetZgSetupData")(path.c_str(), slot, 0, 0);
  }
  int32_t cipher_key(int32_t* key) {
    if (lan_) return fn<int32_t (*)(int32_t*)>("LGetCipherKey")(key);
    return fn<int32_t (*)(int32_t*, int32_t)>("CGetCipherKey")(key, kSlot);
  }
  int32_t send_journal(const std::string& path) {
    if (lan_) return fn<int32_t (*)(const char*, int32_t, int32_t)>("LSendJTSFile")(path.c_str(), 0, 0);
    return fn<int32_t (*)(const char*, int32_t, int32_t, int32_t)>("CSendJTSFile")(path.c_str(), kSlot, 0, 0);
  }
  int32_t request_journal() {
    if (lan_) return fn<int32_t (*)(int32_t, int32_t)>("LReqJournalTransmit")(0, 0);
    return fn<int32_t (*)(int32_t, int32_t, int32_t)>("CReqJournalTransmit")(kSlot, 0, 0);
  }
  int32_t receive_journal(const std::string& path) {
    if (lan_) return fn<int32_t (*)(const char*, int32_t, int32_t)>("LRecvJTSFile")(path.c_str(), 0, 0);
    return fn<int32_t (*)(const char*, int32_t, int32_t, int32_t)>("CRecvJTSFile")(path.c_str(), kSlot, 0, 0);
  }
  // Maintenance reads: same arguments on both links.
  std::string pre() const { return lan_ ? "L" : ""; }
  // No buffer size is passed, so the caller has to bring enough room: the tests give 455 entries
  // of 60 bytes.
  int32_t error_log(int32_t* count, uint8_t* entries) {
    return fn<int32_t (*)(int32_t, int32_t*, uint8_t*)>((pre() + "GetErrorLog").c_str())(kSlot, count, entries);
  }
  int32_t trace(uint8_t* block, int32_t board, int32_t kind) {
    return fn<int32_t (*)(int32_t, int32_t, uint8_t*, int32_t, int32_t)>((pre() + "GetTrace").c_str())(
        kSlot, 0, block, board, kind);
  }
  int32_t history(int32_t* count, uint8_t* records) {
    return fn<int32_t (*)(int32_t, int32_t*, uint8_t*)>((pre() + "GetHistory").c_str())(kSlot, count, records);
  }
  int32_t version(uint8_t* info) { return fn<int32_t (*)(int32_t, uint8_t*)>((pre() + "GetVer").c_str())(kSlot, info); }
  int32_t kado_time(uint8_t* out) {
    return fn<int32_t (*)(int32_t, uint8_t*)>((pre() + "GetKadoTime").c_str())(kSlot, out);
  }
  // Type 1 has the device read the file at path; types 2, 3 and 6 have it write there. Port 0 lets
  // the system pick a free port, which the announcement then carries. The address is four bytes in
  // written order, here the loopback address.
  int32_t tftp(const std::string& path, int32_t type, int32_t port = 0) {
    const uint8_t me[4] = {127, 0, 0, 1};
    return fn<int32_t (*)(const char*, int32_t, int32_t, int32_t, int32_t, const uint8_t*)>("LTftpProc")(
        path.c_str(), type, 0, 0, port, me);
  }

 private:
  bool lan_;
  void* handle_ = nullptr;
};

// The parameter is true for the LAN and false for the serial line. googletest builds a new fixture
// for each test, so the simulator's memory, the library and the folder never carry over from one
// test to the next.
class Xfer : public ::testing::TestWithParam<bool> {
 protected:
  // A failed assertion here skips the test body but not TearDown, which therefore has to cope with
  // a half-made connection.
  void SetUp() override {
    lib_ = std::make_unique<Library>(GetParam());
    ASSERT_EQ(lib_->connect(sim_), 0);
  }
  void TearDown() override {
    if (lib_) lib_->disconnect();
  }
  // Gives a reference into the simulator's own map, so assigning to it changes what the device
  // answers. A key not yet written reads as an empty value and not as an error.
  Bytes& value(const char* key) { return sim_.memory(kSlot).values[key]; }
  // The one-byte value replaces the fault set before it. Tests write 0 before they expect normal
  // transfers again.
  void set_fault(const char* key, uint8_t f) { value(key) = {f}; }
  // Counts since the last clear_log, so a test that wants the requests of one call has to clear
  // the log first.
  size_t ed_requests() {
    size_t n = 0;
    for (const auto& e : sim_.log()) n += e.code == 0xED;
    return n;
  }
  // After every export: the serial line is down again.
  void expect_line_dropped() {
    if (!GetParam()) {
      EXPECT_FALSE(sim_.dtr());
    }
  }

  // Declared before lib_ and so destroyed after it: the library is unloaded while the simulator it
  // talked to still exists.
  devsim::Simulator sim_;
  std::unique_ptr<Library> lib_;
  TempDir dir_;
};

std::string link_name(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Lan" : "Serial"; }

INSTANTIATE_TEST_SUITE_P(BothLinks, Xfer, ::testing::Values(false, true), link_name);

// Sizes on both sides of the 2,048-byte block: 2047 and 2048 fit in one block, 2049 needs two,
// 4097 three and 10000 five. Size 0 is absent because it moves no block and has a test of its own.
const size_t kEdSizes[] = {1, 512, 2047, 2048, 2049, 4096, 4097, 10000};

// ---------------------------------------------------------------- ED blocks

TEST_P(Xfer, PackageFilesRoundTripByteExact) {
  for (size_t size : kEdSizes) {
    SCOPED_TRACE(size);
    const Bytes content = pattern(size, static_cast<uint32_t>(size));
    write_file(dir_.file("out.pkg"), content);
    sim_.clear_log();
    ASSERT_EQ(lib_->send_package(dir_.file("out.pkg")), 0);
    EXPECT_EQ(value(kPackageIn), content);
    // One request per started block, rounding up: 2048 gives 4095 / 2048 = 1, and 2049 gives 4096
    // / 2048 = 2.
    EXPECT_EQ(ed_requests(), (size + 2047) / 2048);
    expect_line_dropped();

    // The seed differs from that of the file just sent, so a device or library handing back the
    // sent bytes would not pass.
    value(kPackageOut) = pattern(size, static_cast<uint32_t>(size) + 1);
    ASSERT_EQ(lib_->get_package(dir_.file("in.pkg")), 0);
    EXPECT_EQ(read_file(dir_.file("in.pkg")), value(kPackageOut));
    expect_line_dropped();
  }
}

// The two directions treat emptiness differently. Sending an empty file needs no block and
// succeeds without a request, while an empty device value is an error, with the same 1910 that a
// reported total of 0 gives.
TEST_P(Xfer, EmptyPackageSendsNothingAndEmptyDeviceReportsNoData) {
  write_file(dir_.file("empty.pkg"), {});
  EXPECT_EQ(lib_->send_package(dir_.file("empty.pkg")), 0);
  EXPECT_EQ(ed_requests(), 0u);
  value(kPackageOut).clear();
  EXPECT_EQ(lib_->get_package(dir_.file("in.pkg")), 1910);
  EXPECT_FALSE(file_exists(dir_.file("in.pkg")));
  expect_line_dropped();
}

// For the same failure the receive code is 500 above the send code: another block gives 1411 and
// 1911, a file that cannot be opened 1390 and 1890.
TEST_P(Xfer, PackageFailuresKeepFilesAndDropTheLine) {
  struct Case {
    const char* what;
    EdFault fault;
    bool receive;
    int32_t rc;
  };
  const Case cases[] = {
      {"device acknowledges another block", EdFault::kWrongBlock, false, 1411},
      {"device answers another block", EdFault::kWrongBlock, true, 1911},
      {"device reports total 0", EdFault::kTotalZero, true, 1910},
  };
  ASSERT_EQ(lib_->request_journal(), 0);  // the device has taken the connection
  // Listed only after one finished exchange, since a connection accepted later would look like a
  // leak in the comparison at the end.
  const auto before = open_fds();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_fault(kEdFault, static_cast<uint8_t>(c.fault));
    value(kPackageOut) = pattern(5000);
    // These three bytes serve both directions: they are the block a send puts out and the old
    // content a failed receive has to leave alone.
    write_file(dir_.file("f.pkg"), {'o', 'l', 'd'});
    const int32_t rc = c.receive ? lib_->get_package(dir_.file("f.pkg")) : lib_->send_package(dir_.file("f.pkg"));
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(read_file(dir_.file("f.pkg")), Bytes({'o', 'l', 'd'}));
    expect_line_dropped();
  }
  // The fault has to go before the file errors are tried, so that the codes below can come only
  // from the files.
  set_fault(kEdFault, 0);
  EXPECT_EQ(lib_->send_package(dir_.file("missing.pkg")), 1390);
  EXPECT_EQ(lib_->get_package(dir_.file("no-folder/in.pkg")), 1890);
  // A folder opens but cannot be read as a file.
  EXPECT_EQ(lib_->send_package(dir_.path()), 1391);
  EXPECT_EQ(lib_->send_journal(dir_.path()), 1391);
  EXPECT_EQ(open_fds(), before);
  // No temporary file (hidden ones included) is left beside the target.
  EXPECT_EQ(folder_names(dir_.path()), std::vector<std::string>{"f.pkg"});
}

// Each receiver runs twice on one path: the first run creates the file and must give 0600, the
// second replaces it after a chmod to 0640 and must keep that. The listing at the end fails if a
// temporary file is left in the folder.
TEST_P(Xfer, ReceivedFilesKeepTheModeOfTheFileTheyReplaceAndNewOnesArePrivate) {
  value(kPackageOut) = pattern(3000, 1);
  value(kJournalOut) = pattern(500, 2);
  value(kMainteOut) = pattern(100, 3);
  value(kTftpServe) = pattern(700, 4);
  // This export leaves raising and dropping the line to its caller, unlike the other receivers.
  // The line is dropped before the result is returned, whatever that result is.
  auto maintenance = [&](const std::string& path) {
    if (int32_t rc = lib_->start()) return rc;
    const int32_t rc =
        lib_->fn<int32_t (*)(const char*, int32_t, int32_t, int32_t)>("GetZgMainteData")(path.c_str(), kSlot, 0, 0);
    lib_->end();
    return rc;
  };
  struct Receiver {
    const char* file;
    std::function<int32_t(const std::string&)> get;
    bool lan, serial;
  };
  const Receiver receivers[] = {
      {"package.bin", [&](const std::string& p) { return lib_->get_package(p); }, true, true},
      {"journal.bin", [&](const std::string& p) { return lib_->receive_journal(p); }, true, true},
      {"archive.tgz", [&](const std::string& p) { return lib_->tftp(p, 2); }, true, false},
      {"LogTrace.tmp", maintenance, false, true},
  };
  std::vector<std::string> received;
  for (const auto& r : receivers) {
    // On the LAN the package, journal and archive receivers run; on the serial line the package,
    // journal and maintenance ones do.
    if (!(lib_->lan() ? r.lan : r.serial)) continue;
    SCOPED_TRACE(r.file);
    const std::string path = dir_.file(r.file);
    ASSERT_EQ(r.get(path), 0);
    EXPECT_EQ(file_mode(path), 0600u);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(r.get(path), 0);
    EXPECT_EQ(file_mode(path), 0640u);
    received.push_back(r.file);
  }
  std::sort(received.begin(), received.end());
  EXPECT_EQ(folder_names(dir_.path()), received);
}

// The links report silence with different codes, 1340 on the LAN and 1301 on the serial line. The
// line has to be dropped even though no reply ever came.
TEST_P(Xfer, SilentDeviceEndsTheTransfer) {
  write_file(dir_.file("f.pkg"), pattern(100));
  sim_.inject({devsim::Fault::kNoReply, 0x21, 0xED});
  const devsim::ShortTimeouts quick;  // the reply is waited for until the time-out
  EXPECT_EQ(lib_->send_package(dir_.file("f.pkg")), GetParam() ? 1340 : 1301);
  expect_line_dropped();
}

// The serial forms only: the LAN forms take no slot, the maintenance data
// has no LAN form.
class SerialXfer : public Xfer {};
INSTANTIATE_TEST_SUITE_P(Serial, SerialXfer, ::testing::Values(false), link_name);

// Slot 15 is too high and -2 too low. The empty log shows that the slot is checked before anything
// goes out.
TEST_P(SerialXfer, SlotOutOfRangeSendsNothing) {
  write_file(dir_.file("f.pkg"), pattern(10));
  EXPECT_EQ(lib_->send_package(dir_.file("f.pkg"), 15), 4360);
  EXPECT_EQ(lib_->get_package(dir_.file("g.pkg"), -2), 4360);
  EXPECT_TRUE(sim_.log().empty());
}

// The planted value is the device's half of the exchange. The library sends its own half as four
// big-endian bytes below the modulus, and the key it returns has to equal the one the device
// stored as agreed.
TEST_P(Xfer, KeyAgreementGivesBothSidesTheSameKey) {
  value(kKeyAnswer) = {0x01, 0x23, 0x45, 0x67};
  int32_t key = -1;
  ASSERT_EQ(lib_->cipher_key(&key), 0);
  const Bytes& a = value(kKeySent);
  ASSERT_EQ(a.size(), 4u);
  EXPECT_LT(devlib::get_be32(a.data()), devlib::kKeyModulus);
  ASSERT_EQ(value(kKeyAgreed).size(), 4u);
  // The export hands the key back as a signed number, so it is cast before being compared with the
  // device's unsigned reading of the same 32 bits.
  EXPECT_EQ(static_cast<uint32_t>(key), devlib::get_be32(value(kKeyAgreed).data()));
  // A refused agreement stores nothing.
  key = 7;
  sim_.inject({devsim::Fault::kStatus, 0x21, 0xED});
  // A status from the device comes back as it is, 0x21, without the thousands that the library's
  // own error codes carry.
  EXPECT_EQ(lib_->cipher_key(&key), 0x21);
  EXPECT_EQ(key, 7);
  expect_line_dropped();
}

// The journal travels in a single request, so a longer file is cut and the call still succeeds.
// The comparison relies on pattern(2048) being the start of pattern(3000).
TEST_P(Xfer, JournalSendRequestAndReceive) {
  write_file(dir_.file("jts.txt"), pattern(3000));
  ASSERT_EQ(lib_->send_journal(dir_.file("jts.txt")), 0);
  EXPECT_EQ(value(kJournalIn), pattern(2048));  // the first 2,048 bytes
  ASSERT_EQ(lib_->request_journal(), 0);
  EXPECT_EQ(value(kJournalRequests).size(), 1u);
  value(kJournalOut) = pattern(777, 5);
  ASSERT_EQ(lib_->receive_journal(dir_.file("in.txt")), 0);
  EXPECT_EQ(read_file(dir_.file("in.txt")), pattern(777, 5));
  // A refused exchange writes nothing: the old file stays.
  sim_.inject({devsim::Fault::kStatus, 0x21, 0xED});
  EXPECT_EQ(lib_->receive_journal(dir_.file("in.txt")), 0x21);
  EXPECT_EQ(read_file(dir_.file("in.txt")), pattern(777, 5));
  EXPECT_EQ(lib_->send_journal(dir_.file("none.txt")), 1390);
  expect_line_dropped();
}

// Pad bytes that followed a logged message on the wire: serial frames carry
// DLE STX 0x01 slot message [pad] DLE ETX check with every DLE doubled; LAN
// frames the message, [pad] and a 2-byte sum.
size_t wire_pad(const devsim::LogEntry& e) {
  // The two bytes taken off are the sum that closes the frame; what then remains beyond the
  // message is padding.
  if (e.transport == devsim::Transport::kLan) return e.wire.size() - e.message.size() - 2;
  size_t payload = 0;
  // Starts past the opening DLE STX. A doubled DLE is stepped over as a pair and counted once, so
  // an ETX value that follows it in the data is not mistaken for the end of the frame.
  for (size_t i = 2; i + 1 < e.wire.size(); ++i) {
    if (e.wire[i] == 0x10) {
      if (e.wire[i + 1] == 0x03) break;  // DLE ETX
      ++i;                               // doubled DLE
    }
    ++payload;
  }
  // The 2 stands for the 0x01 and slot bytes ahead of the message. A 27-byte message with one pad
  // byte counts 30, and 30 - 2 - 27 = 1.
  return payload - 2 - e.message.size();
}

// Log entries are matched to the table by position, so the calls have to be made in the table's
// order with one request each. A request is 22 bytes plus its data: 3 data bytes make 25, which is
// odd, and the key's 4 make 26, which needs no padding.
TEST_P(Xfer, EdRequestBytesOnBothLinks) {
  struct Case {
    const char* what;
    uint8_t sub;
    uint16_t total, number;
    size_t data;  // data bytes in the request
    size_t pad;   // pad bytes on the wire (serial, LAN)
    size_t lan_pad;
  };
  // Brevik sends the package's bytes as read; every other odd request, and
  // every odd LAN request, is padded.
  const Case cases[] = {
      {"package block of 3 bytes", 4, 1, 1, 3, 0, 1},
      {"package block request", 5, 0, 1, 0, 0, 0},
      {"key agreement", 7, 1, 1, 4, 0, 0},
      {"journal of 5 bytes", 8, 1, 1, 5, 1, 1},
      {"journal transmission request", 9, 1, 1, 0, 0, 0},
      {"journal receive", 10, 1, 1, 0, 0, 0},
  };
  write_file(dir_.file("three.pkg"), {1, 2, 3});
  write_file(dir_.file("five.jts"), {1, 2, 3, 4, 5});
  // A single byte keeps each receive to one block, and so to one log entry.
  value(kPackageOut) = {9};
  value(kJournalOut) = {9};
  int32_t key = 0;
  sim_.clear_log();
  if (lib_->lan()) {
    ASSERT_EQ(lib_->fn<int32_t (*)(const char*, int32_t, int32_t)>("LSetZgSetupData")(dir_.file("three.pkg").c_str(),
                                                                                      0x11, 0x22),
              0);
    ASSERT_EQ(lib_->fn<int32_t (*)(const char*, int32_t, int32_t)>("LGetZgSetupData")(dir_.file("in.pkg").c_str(),
                                                                                      0x11, 0x22),
              0);
  } else {
    ASSERT_EQ(lib_->fn<int32_t (*)(const char*, int32_t, int32_t, int32_t)>("SetZgSetupData")(
                  dir_.file("three.pkg").c_str(), kSlot, 0x11, 0x22),
              0);
    ASSERT_EQ(lib_->fn<int32_t (*)(const char*, int32_t, int32_t, int32_t)>("GetZgSetupData")(
                  dir_.file("in.pkg").c_str(), kSlot, 0x11, 0x22),
              0);
  }
  ASSERT_EQ(lib_->cipher_key(&key), 0);
  ASSERT_EQ(lib_->send_journal(dir_.file("five.jts")), 0);
  ASSERT_EQ(lib_->request_journal(), 0);
  ASSERT_EQ(lib_->receive_journal(dir_.file("in.jts")), 0);
  const auto log = sim_.log();
  ASSERT_EQ(log.size(), std::size(cases));
  for (size_t i = 0; i < log.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const Bytes& m = log[i].message;
    ASSERT_EQ(m.size(), 22 + c.data);
    // The length field leaves out the first four bytes of the message: 22 - 4 = 18, so the 3-byte
    // package block carries 21.
    EXPECT_EQ(devlib::get_be16(&m[2]), 18 + c.data);
    EXPECT_EQ(m[4], 0xED);
    // p1 and p2 are the caller's for the package; the rest of [5..15] is 0
    // on both links.
    const bool package = c.sub == 4 || c.sub == 5;
    // These are the 11 bytes [5..15]. The caller's two values sit at index 3 and 4, which is [8]
    // and [9] of the message.
    Bytes filler(m.begin() + 5, m.begin() + 16);
    EXPECT_EQ(filler, Bytes({0, 0, 0, static_cast<uint8_t>(package ? 0x11 : 0), static_cast<uint8_t>(package ? 0x22 : 0),
                             0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m[16], c.sub);
    EXPECT_EQ(m[17], 0);
    EXPECT_EQ(devlib::get_be16(&m[18]), c.total);
    EXPECT_EQ(devlib::get_be16(&m[20]), c.number);
    EXPECT_EQ(wire_pad(log[i]), lib_->lan() ? c.lan_pad : c.pad);
    if (!lib_->lan()) {
      EXPECT_EQ(log[i].slot, kSlot);
    }
  }
}

// The line set-up fails with one code, 6822, whichever export is called. It fails before any
// request is sent, DTR is left down and no target file stays behind.
TEST_P(SerialXfer, NoDsrFailsTheLineSetUp) {
  write_file(dir_.file("f.pkg"), pattern(10));
  sim_.set_dsr(devsim::DsrMode::kNever);
  const devsim::ShortTimeouts quick;  // DSR is waited for until the time-out
  int32_t key = 0;
  EXPECT_EQ(lib_->send_package(dir_.file("f.pkg")), 6822);
  EXPECT_EQ(lib_->get_package(dir_.file("g.pkg")), 6822);
  EXPECT_EQ(lib_->cipher_key(&key), 6822);
  EXPECT_EQ(lib_->request_journal(), 6822);
  EXPECT_TRUE(sim_.log().empty());
  EXPECT_FALSE(sim_.dtr());
  EXPECT_FALSE(file_exists(dir_.file("g.pkg")));
}

// The four failing calls share one start and end, so a failure here has to leave the line usable
// for the next call. The total-0 fault is still set when the missing folder and the bad slot are
// tried, yet those give their own codes, 3390 and 3360.
TEST_P(SerialXfer, MaintenanceDataOverTheSerialLine) {
  auto get = [&](const std::string& path, int32_t slot) {
    return lib_->fn<int32_t (*)(const char*, int32_t, int32_t, int32_t)>("GetZgMainteData")(path.c_str(), slot, 0, 0);
  };
  for (size_t size : {1u, 2048u, 4097u}) {
    value(kMainteOut) = pattern(size, 9);
    ASSERT_EQ(lib_->start(), 0);
    ASSERT_EQ(get(dir_.file("LogTrace.tmp"), kSlot), 0) << size;
    lib_->end();
    EXPECT_EQ(read_file(dir_.file("LogTrace.tmp")), pattern(size, 9));
  }
  set_fault(kEdFault, static_cast<uint8_t>(EdFault::kWrongBlock));
  ASSERT_EQ(lib_->start(), 0);
  EXPECT_EQ(get(dir_.file("x.tmp"), kSlot), 3411);
  set_fault(kEdFault, static_cast<uint8_t>(EdFault::kTotalZero));
  EXPECT_EQ(get(dir_.file("x.tmp"), kSlot), 3410);
  EXPECT_EQ(get(dir_.file("no-folder/x.tmp"), kSlot), 3390);
  EXPECT_EQ(get(dir_.file("x.tmp"), 15), 3360);
  lib_->end();
  EXPECT_FALSE(file_exists(dir_.file("x.tmp")));
}

// ---------------------------------------------------------------- maintenance reads

TEST_P(Xfer, MaintenanceReadsRefuseSlotsOutOfRange) {
  Bytes buf(455 * 60);
  int32_t count = 0;
  // Each export adds its own base to the slot error, so the same bad slot gives 3360, 3860, 4360
  // or 4860.
  for (int32_t slot : {15, -2}) {
    auto name = [&](const char* n) { return (lib_->pre() + n); };
    EXPECT_EQ(lib_->fn<int32_t (*)(int32_t, int32_t*, uint8_t*)>(name("GetErrorLog").c_str())(slot, &count, buf.data()),
              3360);
    EXPECT_EQ(lib_->fn<int32_t (*)(int32_t, int32_t, uint8_t*, int32_t, int32_t)>(name("GetTrace").c_str())(
                  slot, 0, buf.data(), 0, 1),
              3860);
    EXPECT_EQ(lib_->fn<int32_t (*)(int32_t, int32_t*, uint8_t*)>(name("GetHistory").c_str())(slot, &count, buf.data()),
              4360);
    EXPECT_EQ(lib_->fn<int32_t (*)(int32_t, uint8_t*)>(name("GetVer").c_str())(slot, buf.data()), 4860);
    EXPECT_EQ(lib_->fn<int32_t (*)(int32_t, uint8_t*)>(name("GetKadoTime").c_str())(slot, buf.data()), 4360);
  }
  EXPECT_TRUE(sim_.log().empty());
}

TEST_P(Xfer, MaintenanceReads) {
  ASSERT_EQ(lib_->start(), 0);
  // Error log: two entries, the second with 3 data words.
  Bytes log = {0x20, 0x12, 0x31, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 0, 10, 0};
  // An entry has a 16-byte head whose last byte counts the two-byte data words after it: 3 here,
  // so the entry takes 16 + 6 = 22 bytes. The first entry's count is 0, which puts this one right
  // behind its head.
  Bytes second = {0x01, 0x02, 0x03, 1, 2, 3, 4, 5, 6, 0x77, 8, 0, 9, 0, 10, 3, 'a', 'b', 'c', 'd', 'e', 'f'};
  log.insert(log.end(), second.begin(), second.end());
  value("errorlog") = log;
  Bytes entries(455 * 60);
  int32_t count = 0;
  ASSERT_EQ(lib_->error_log(&count, entries.data()), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(entries[0], 20);        // BCD 0x20
  // Entries come out at a fixed 60 bytes each, so the second starts at 60. Its raw byte [9] lands
  // at 12 and its data words at 32.
  EXPECT_EQ(entries[60 + 12], 0x77);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&entries[60 + 32]), 6), "abcdef");

  // Trace: a ring of kind 3 that has wrapped.
  Bytes trace(8 + 64);
  trace[0] = 0x42;
  // The header gives the ring's first and last address, 0x1000 to 0x103F, which makes 64 bytes
  // starting at [8]. The ring opens with its own write position, low byte first.
  devlib::put_be16(&trace[4], 0x1000);
  devlib::put_be16(&trace[6], 0x103F);
  // Each byte holds its own index, so a byte in the output tells where in the ring it was read.
  for (size_t i = 10; i < trace.size(); ++i) trace[i] = static_cast<uint8_t>(i);
  devlib::put_le16(&trace[8], 0x1018);
  value("trace:1") = trace;
  // The filler is neither zero nor data, so the zero-fill checked below has to have been written
  // by the export.
  Bytes block(2084, 0xCC);
  ASSERT_EQ(lib_->trace(block.data(), 3, 1), 0);
  EXPECT_EQ(block[0], 0x42);
  EXPECT_EQ(block[4], trace[8 + 0x18]);       // the write position comes first
  // The write position 0x1018 is offset 24, so 64 - 24 = 40 bytes come first. The wrapped part
  // then starts at ring offset 8, after the ring's own head, and ends at 24: 16 bytes more, hence
  // zeros from 56.
  EXPECT_EQ(block[4 + 40], trace[8 + 8]);     // then the ring's start
  EXPECT_EQ(block[4 + 56], 0);                // zero-filled after
  // A hostile ring end is refused; a bad board kind sends nothing.
  devlib::put_be16(&trace[6], 0x2000);
  value("trace:1") = trace;
  EXPECT_EQ(lib_->trace(block.data(), 3, 1), 3880);
  sim_.clear_log();
  EXPECT_EQ(lib_->trace(block.data(), 8, 1), 3863);
  EXPECT_TRUE(sim_.log().empty());

  // History: write position after 10 entries.
  auto& mem = sim_.memory(kSlot);
  Bytes head(32, 0);
  devlib::put_le16(head.data(), 0x3A20 + 56 * 10);
  mem.write(0x3000, 0x3A00, head);
  // Entries are 56 bytes apart from 0x3A20, and byte 6 of each is set to its number so that the
  // order of the records can be read off.
  for (int i = 0; i < 100; ++i) mem.set(0x3000, static_cast<uint16_t>(0x3A20 + 56 * i + 6), static_cast<uint8_t>(i));
  Bytes records(100 * 88);
  ASSERT_EQ(lib_->history(&count, records.data()), 0);
  EXPECT_EQ(count, 100);
  // The newest entry comes first: with the write position at entry 10, record 0 is entry 9. Record
  // 9 is entry 0, and record 10 wraps round to entry 99.
  EXPECT_EQ(records[24], 9);
  EXPECT_EQ(records[88 * 10 + 24], 99);

  // Versions: the four blocks; the serial form reads 33 bytes, the LAN 32.
  for (uint16_t seg : {0xF7F0, 0xB7F0, 0xFFF0, 0xBFF0}) {
    Bytes text(33);
    for (int i = 0; i < 33; ++i) text[i] = static_cast<uint8_t>('A' + (seg >> 12) + i % 8);
    mem.write(seg, 0, text);
  }
  sim_.clear_log();
  Bytes info(144, 0xCC);
  ASSERT_EQ(lib_->version(info.data()), 0);
  // The output is 16 fields of 9 bytes, eight characters and a closing zero, four fields to a
  // block. Field 12 opens the fourth block, from segment 0xBFF0, whose text starts at 'A' + 0xB.
  EXPECT_EQ(info[9 * 12], 'A' + 0xB);
  EXPECT_EQ(info[9 * 15 + 8], 0);
  const auto reads = sim_.log();
  ASSERT_EQ(reads.size(), 4u);
  // [22] is the last offset asked for and it is included: 0x1F means 32 bytes and 0x20 means 33.
  EXPECT_EQ(devlib::get_be16(&reads[0].message[22]), GetParam() ? 0x1F : 0x20);

  // Operating time: four bytes as they are.
  mem.write(0x3000, 0x39B0, Bytes{1, 2, 3, 4});
  uint8_t kado[4] = {};
  ASSERT_EQ(lib_->kado_time(kado), 0);
  EXPECT_EQ(Bytes(kado, kado + 4), Bytes({1, 2, 3, 4}));
  lib_->end();
}

TEST_P(Xfer, MaintenanceReadRequestBytes) {
  // code, then [16..23] of each request in order (F2: module, 0, segment,
  // first and last offset).
  struct Want {
    uint8_t code;
    Bytes params;
  };
  auto f2 = [](uint16_t seg, uint16_t first, uint16_t last) {
    return Want{0xF2, {0, 0, static_cast<uint8_t>(seg >> 8), static_cast<uint8_t>(seg),
                       static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first), static_cast<uint8_t>(last >> 8),
                       static_cast<uint8_t>(last)}};
  };
  const uint16_t ver_last = GetParam() ? 0x001F : 0x0020;
  // The history is a 32-byte head and then 100 entries of 56 bytes, read 25 at a time: 25 * 56 =
  // 1400 = 0x578, so the second read starts at 0x3A20 + 0x578 = 0x3F98 and the fourth ends at
  // 0x4FFF.
  const std::vector<Want> want = {
      {0xF6, {0x05, 0x01}},
      {0xF1, {0x02, 0x07}},
      f2(0x3000, 0x3A00, 0x3A1F),
      f2(0x3000, 0x3A20, 0x3F97),
      f2(0x3000, 0x3F98, 0x450F),
      f2(0x3000, 0x4510, 0x4A87),
      f2(0x3000, 0x4A88, 0x4FFF),
      f2(0xF7F0, 0, ver_last),
      f2(0xB7F0, 0, ver_last),
      f2(0xFFF0, 0, ver_last),
      f2(0xBFF0, 0, ver_last),
      f2(0x3000, 0x39B0, 0x39B3),
  };
  ASSERT_EQ(lib_->start(), 0);
  Bytes buf(455 * 60);
  int32_t count = 0;
  uint8_t kado[4];
  sim_.clear_log();
  ASSERT_EQ(lib_->error_log(&count, buf.data()), 0);
  // Goes out as 02 07: the last argument travels unchanged, while the 3 before it is sent as
  // another number.
  ASSERT_EQ(lib_->trace(buf.data(), 3, 7), 0);
  ASSERT_EQ(lib_->history(&count, buf.data()), 0);
  ASSERT_EQ(lib_->version(buf.data()), 0);
  ASSERT_EQ(lib_->kado_time(kado), 0);
  lib_->end();
  const auto log = sim_.log();
  ASSERT_EQ(log.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].code, want[i].code);
    // A request may be longer than the bytes listed for it; only those from [16] on that the table
    // names are compared.
    ASSERT_GE(log[i].message.size(), 16 + want[i].params.size());
    EXPECT_EQ(Bytes(log[i].message.begin() + 16, log[i].message.begin() + 16 + want[i].params.size()), want[i].params);
  }
}

// ---------------------------------------------------------------- TFTP

class Tftp : public Xfer {};
INSTANTIATE_TEST_SUITE_P(Lan, Tftp, ::testing::Values(true), link_name);

// TFTP moves 512-byte blocks and a shorter one ends the transfer, so 512, 1024 and 2048 need an
// empty block at the end and size 0 is that block alone. 70000 takes 137 blocks, the last of 368
// bytes.
const size_t kTftpSizes[] = {0, 1, 512, 1024, 2048, 2049, 4097, 70000};

TEST_P(Tftp, FilesGoBothWaysByteExact) {
  for (size_t size : kTftpSizes) {
    SCOPED_TRACE(size);
    const Bytes content = pattern(size, static_cast<uint32_t>(size) + 11);
    write_file(dir_.file("PROG.BIN"), content);
    ASSERT_EQ(lib_->tftp(dir_.file("PROG.BIN"), 1), 0);
    EXPECT_EQ(value(kTftpReceived), content);
    devlib::TftpAnnouncement a;
    const Bytes& ann = value(kAnnouncement);
    ASSERT_TRUE(devlib::tftp_parse_announcement(ann.data(), ann.size(), a));
    EXPECT_EQ(a.name, "PROG.BIN");
    EXPECT_NE(a.port, 0);  // port 0 asked: the port actually bound is announced
    EXPECT_EQ(a.digest, devlib::md5_bytes(content.data(), content.size()));

    for (int32_t type : {2, 3, 6}) {
      // The seed changes with the type, because all three write to one path and a file left by the
      // type before should not pass.
      value(kTftpServe) = pattern(size, static_cast<uint32_t>(size + type));
      ASSERT_EQ(lib_->tftp(dir_.file("archive.tgz"), type), 0) << type;
      EXPECT_EQ(read_file(dir_.file("archive.tgz")), value(kTftpServe));
    }
  }
}

TEST_P(Tftp, LongFileNamesAreServedUnderTheCutName) {
  // The announcement holds 91 bytes of the name; the device asks for those.
  const std::string name = std::string(120, 'n') + ".BIN";
  const Bytes content = pattern(700, 3);
  write_file(dir_.file(name), content);
  ASSERT_EQ(lib_->tftp(dir_.file(name), 1), 0);
  EXPECT_EQ(value(kTftpReceived), content);
  devlib::TftpAnnouncement a;
  const Bytes& ann = value(kAnnouncement);
  ASSERT_TRUE(devlib::tftp_parse_announcement(ann.data(), ann.size(), a));
  // The full name has 124 characters, so the cut removes the extension too. The transfer still
  // works because the file is opened by the path given to the call and not by the announced name.
  EXPECT_EQ(a.name, name.substr(0, 91));
  value(kTftpServe) = pattern(900, 4);
  ASSERT_EQ(lib_->tftp(dir_.file(name), 2), 0);
  EXPECT_EQ(read_file(dir_.file(name)), value(kTftpServe));
}

// Transfer errors are the server's own codes plus a base for the type: 5000 for type 1, 3000 for
// type 2 and 11500 for types 3 and 6. A read request where a write is due is 428 in the server, so
// type 6 gives 11928.
TEST_P(Tftp, FailuresCloseEverythingAndKeepTheOldFile) {
  struct Case {
    const char* what;
    TftpFault fault;
    int32_t type;
    int32_t rc;
  };
  const Case cases[] = {
      {"device writes block 3 after block 1", TftpFault::kWrongBlock, 2, 3426},
      {"device reports another digest", TftpFault::kWrongDigest, 2, 3412},
      {"device read another digest", TftpFault::kWrongDigest, 1, 5001},
      {"ERROR instead of the first ACK", TftpFault::kErrorPacket, 1, 5448},
      {"ERROR instead of the first DATA", TftpFault::kErrorPacket, 3, 11930},
      {"write request for a read", TftpFault::kWrongDirection, 1, 5446},
      {"read request for a write", TftpFault::kWrongDirection, 6, 11928},
      {"no request at all", TftpFault::kNoFirstPacket, 1, 5449},
      {"duplicate DATA is written once", TftpFault::kDuplicateData, 2, 0},
  };
  ASSERT_EQ(lib_->request_journal(), 0);  // the device has taken the connection
  const auto before = open_fds();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_fault(kTftpFault, static_cast<uint8_t>(c.fault));
    const Bytes old = {'o', 'l', 'd'};
    const std::string path = dir_.file(c.type == 1 ? "PROG.BIN" : "archive.tgz");
    // For type 1 this is the file the device reads. For the others it is the old file, which has
    // to survive a failure and be replaced on success.
    write_file(path, c.type == 1 ? pattern(3000) : old);
    value(kTftpServe) = pattern(1500, 3);
    // (the device's request is waited for until the time-out)
    std::optional<devsim::ShortTimeouts> quick;
    // Shortened only for the case that has to run into the time-out. The object lives to the end
    // of this round, so the next case gets the usual waits again.
    if (c.fault == TftpFault::kNoFirstPacket) quick.emplace();
    EXPECT_EQ(lib_->tftp(path, c.type), c.rc);
    if (c.type != 1) {
      EXPECT_EQ(read_file(path), c.rc == 0 ? pattern(1500, 3) : old);
    }
  }
  EXPECT_EQ(open_fds(), before);
}

// The working folder belongs to the whole process, so it is saved first and put back before the
// test ends. 3431 is the server's 431, no request in time, plus the base 3000.
TEST_P(Tftp, ReceiveWaitsForTheFirstPacketAsTmMansSays) {
  // The wait comes from the working folder's "tm_mans.txt": 1 s (under the
  // time-out scale, shortened here).
  const devsim::ShortTimeouts quick;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  write_file(dir_.file("tm_mans.txt"), {'1', '\n'});
  set_fault(kTftpFault, static_cast<uint8_t>(TftpFault::kNoFirstPacket));
  EXPECT_EQ(lib_->tftp(dir_.file("archive.tgz"), 2), 3431);
  EXPECT_EQ(chdir(cwd), 0);
}

TEST_P(Tftp, TheDeviceMayNameAnotherFile) {
  // The request names "other/<announced>.old": the file given is the one
  // that moves, in both directions.
  set_fault(kTftpFault, static_cast<uint8_t>(TftpFault::kOtherName));
  const Bytes content = pattern(1300, 21);
  write_file(dir_.file("PROG.BIN"), content);
  EXPECT_EQ(lib_->tftp(dir_.file("PROG.BIN"), 1), 0);
  EXPECT_EQ(value(kTftpReceived), content);
  value(kTftpServe) = pattern(1700, 22);
  EXPECT_EQ(lib_->tftp(dir_.file("archive.tgz"), 2), 0);
  EXPECT_EQ(read_file(dir_.file("archive.tgz")), value(kTftpServe));
  // Nothing was created under the name the device asked for: only the two files given to the calls
  // are in the folder.
  EXPECT_EQ(folder_names(dir_.path()), (std::vector<std::string>{"PROG.BIN", "archive.tgz"}));
}

TEST_P(Tftp, ALateAnswerToTheAnnouncementIsTakenWhenItComes) {
  // The device answers the announcement after the short wait: before its
  // request, or only once the first block moved. Either way the answer is
  // not read in place of the closing reply, and the next exchange is in step.
  for (TftpFault fault : {TftpFault::kLateAnswer, TftpFault::kAnswerMidTransfer}) {
    for (int32_t type : {1, 2, 6}) {
      SCOPED_TRACE(std::string(fault == TftpFault::kLateAnswer ? "late, " : "mid-transfer, ") + std::to_string(type));
      set_fault(kTftpFault, static_cast<uint8_t>(fault));
      const Bytes content = pattern(3000, static_cast<uint32_t>(type));
      if (type == 1) {
        write_file(dir_.file("PROG.BIN"), content);
        EXPECT_EQ(lib_->tftp(dir_.file("PROG.BIN"), type), 0);
        EXPECT_EQ(value(kTftpReceived), content);
      } else {
        value(kTftpServe) = content;
        EXPECT_EQ(lib_->tftp(dir_.file("archive.tgz"), type), 0);
        EXPECT_EQ(read_file(dir_.file("archive.tgz")), content);
      }
      // Cleared so that the follow-up transfer on the same connection is an ordinary one. A stale
      // answer still waiting there would be read as one of its replies and upset it.
      set_fault(kTftpFault, 0);
      value(kTftpServe) = pattern(700, 9);
      EXPECT_EQ(lib_->tftp(dir_.file("next.tgz"), 2), 0);
      EXPECT_EQ(read_file(dir_.file("next.tgz")), value(kTftpServe));
    }
  }
}

// The zeroed address asks the system for a free port on every interface, and getsockname tells
// which one it was. The socket has to stay open until both calls are made, or the port would be
// free again. The last two calls fail on the file instead, and those too are refused before the
// device hears anything.
TEST_P(Tftp, BusyPortIsRefusedBeforeAnythingIsSent) {
  // Take a port, then ask the library to serve on it.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  write_file(dir_.file("PROG.BIN"), pattern(10));
  sim_.clear_log();
  EXPECT_EQ(lib_->tftp(dir_.file("PROG.BIN"), 1, ntohs(a.sin_port)), 5441);
  EXPECT_EQ(lib_->tftp(dir_.file("x.tgz"), 2, ntohs(a.sin_port)), 3421);
  EXPECT_EQ(lib_->tftp(dir_.file("missing.bin"), 1), 5412);
  EXPECT_EQ(lib_->tftp(dir_.file("no-folder/x.tgz"), 3), 11922);
  EXPECT_TRUE(sim_.log().empty());
  close(fd);
}

// LTftpProc against a device whose TFTP client is a real program that asks
// for another file than the one announced: the file given moves, both ways.
TEST(TftpRealClient, AskingForAnotherNameMovesTheGivenFile) {
  using kiptel::testing::TftpClient;
  // The library waits as with a device: a client program takes its time to
  // start on a busy machine (the device answers the announcement at once).
  const std::string scale = std::getenv("KOB_TIME_SCALE") ? std::getenv("KOB_TIME_SCALE") : "";
  // Overwrites the short scale that main sets. The old value was copied into a string first,
  // because setenv may invalidate the pointer that getenv returned.
  setenv("KOB_TIME_SCALE", "1", 1);
  for (TftpClient client : {TftpClient::kTftpHpa, TftpClient::kAtftp}) {
    for (int32_t type : {1, 2}) {
      SCOPED_TRACE(std::string(client == TftpClient::kTftpHpa ? "tftp-hpa " : "atftp ") + std::to_string(type));
      TempDir dir;
      kiptel::testing::TftpClientDevice device({client, dir.file("device.bin"), "OTHER.BIN", true});
      ASSERT_TRUE(device.ok());
      const Bytes content = pattern(2500, static_cast<uint32_t>(type) + 30);
      write_file(type == 1 ? dir.file("PROG.BIN") : dir.file("device.bin"), content);
      // The connection steps are written out here because Library::connect accepts only a
      // simulator. Declared after the device, the library is also unloaded before it.
      Library lib(true);
      const int32_t version[2] = {2, 0};
      ASSERT_EQ(lib.fn<int32_t (*)(const int32_t*)>("StartupWinsock")(version), 0);
      lib.fn<int32_t (*)(int32_t, int32_t)>("SetWSTOut")(20, 120);
      const auto addr = device.address();
      ASSERT_EQ(lib.fn<int32_t (*)(const int32_t*)>("StartLan")(addr.data()), 0);
      const std::string path = dir.file(type == 1 ? "PROG.BIN" : "LogTrace09.zip");
      EXPECT_EQ(lib.tftp(path, type), 0);
      lib.fn<int32_t (*)(int32_t)>("EndLan")(0);
      EXPECT_EQ(device.transfers(), 1);
      EXPECT_EQ(device.last_exit(), 0);
      EXPECT_EQ(device.last_remote(), "OTHER.BIN");
      // Compares the receiving side: for type 1 the file the client wrote, for type 2 the file the
      // library wrote.
      EXPECT_EQ(read_file(type == 1 ? dir.file("device.bin") : path), content);
      EXPECT_FALSE(file_exists(dir.file("OTHER.BIN")));
    }
  }
  setenv("KOB_TIME_SCALE", scale.c_str(), 1);
}

}  // namespace

// The serial tests need the modem-line shim preloaded and every run the
// shortened device waits; a run started without them starts itself again
// with them.
int main(int argc, char** argv) {
  // The last argument 0 keeps a scale the caller has already set.
  setenv("KOB_TIME_SCALE", "0.01", 0);
  const char* preload = std::getenv("LD_PRELOAD");
  // The marker allows a single restart: if the preload did not take, the second run goes on
  // without it and does not start itself for ever.
  if ((!preload || !std::strstr(preload, "kob_modem_shim")) && !std::getenv("DEVXFER_RESTARTED")) {
    setenv("LD_PRELOAD", DEVXFER_MODEM_SHIM, 1);
    setenv("DEVXFER_RESTARTED", "1", 1);
    // The loader reads LD_PRELOAD only when a program starts, so setting it is not enough and the
    // process has to replace itself. The arguments go along, so test filters survive. execv
    // returns only on failure, and the tests then run in this process.
    execv("/proc/self/exe", argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
