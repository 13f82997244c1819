// TFTP packet codec, transfer engine (against a scripted device) and the
// transfer announcement.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "devlib/common/tftp.h"
#include "test_util.h"

namespace {

using devlib::TftpPacket;
using devlib::TftpPeer;
using namespace devxfer_test;

using Bytes = std::vector<uint8_t>;

// Tests the TFTP code without a network or a real device. Packets are first parsed and built on
// their own, then the engine runs against ScriptedPeer, whose answers are either queued beforehand
// or produced while the engine sends. Since everything happens in one thread, an answer must be in
// the inbox before the engine waits again; an empty inbox counts as a timeout. Return codes,
// packets sent and file contents are then compared. The last tests pin the byte positions of the
// transfer announcement.
Bytes bytes(std::initializer_list<int> l) {
  Bytes v;
  for (int x : l) v.push_back(static_cast<uint8_t>(x));
  return v;
}

// ---------------------------------------------------------------- codec

struct ParseCase {
  const char* what;
  Bytes in;
  bool ok;
  uint16_t opcode;
  // Compared for DATA and ACK only; for the other opcodes the value here is not checked.
  uint16_t block;
  // Holds the file name of a request, but the message text of an ERROR packet.
  std::string name;
  std::string mode;
  size_t data_len;
};

TEST(TftpCodec, ParsesAndRejects) {
  // Numbers are high byte first, so FF FE is block 0xFFFE. A request needs both of its strings
  // closed by a NUL, while an ERROR text may run to the end of the packet.
  const ParseCase cases[] = {
      {"read request", bytes({0, 1, 'a', '.', 'b', 0, 'o', 'c', 't', 'e', 't', 0}), true, 1, 0, "a.b", "octet", 0},
      {"write request", bytes({0, 2, 'x', 0, 'n', 'e', 't', 'a', 's', 'c', 'i', 'i', 0}), true, 2, 0, "x", "netascii", 0},
      {"empty DATA ends a transfer", bytes({0, 3, 0xFF, 0xFE}), true, 3, 0xFFFE, "", "", 0},
      {"DATA with bytes", bytes({0, 3, 0, 1, 9, 8, 7}), true, 3, 1, "", "", 3},
      {"ACK", bytes({0, 4, 0x12, 0x34}), true, 4, 0x1234, "", "", 0},
      {"ERROR with message", bytes({0, 5, 0, 2, 'n', 'o', 0}), true, 5, 0, "no", "", 0},
      {"ERROR without NUL keeps the text", bytes({0, 5, 0, 2, 'n', 'o'}), true, 5, 0, "no", "", 0},
      {"nothing", Bytes{}, false, 0, 0, "", "", 0},
      {"one byte", bytes({0}), false, 0, 0, "", "", 0},
      {"opcode 0", bytes({0, 0, 0, 0}), false, 0, 0, "", "", 0},
      {"opcode 6 (option ack) unknown", bytes({0, 6, 0, 0}), false, 0, 0, "", "", 0},
      {"request: name not terminated", bytes({0, 1, 'a', 'b'}), false, 0, 0, "", "", 0},
      {"request: no mode", bytes({0, 1, 'a', 0}), false, 0, 0, "", "", 0},
      {"request: mode not terminated", bytes({0, 2, 'a', 0, 'o'}), false, 0, 0, "", "", 0},
      {"DATA without block number", bytes({0, 3, 0}), false, 0, 0, "", "", 0},
      {"ACK cut short", bytes({0, 4, 1}), false, 0, 0, "", "", 0},
      {"ERROR cut short", bytes({0, 5}), false, 0, 0, "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TftpPacket p;
    ASSERT_EQ(devlib::tftp_parse(c.in.data(), c.in.size(), p), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(p.opcode, c.opcode);
    if (c.opcode == 3 || c.opcode == 4) {
      EXPECT_EQ(p.block, c.block);
    }
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.mode, c.mode);
    EXPECT_EQ(p.data_len, c.data_len);
  }
}

TEST(TftpCodec, BuildsPackets) {
  EXPECT_EQ(devlib::tftp_make_ack(0x0102), bytes({0, 4, 1, 2}));
  const Bytes d = bytes({7, 8});
  EXPECT_EQ(devlib::tftp_make_data(3, d.data(), d.size()), bytes({0, 3, 0, 3, 7, 8}));
  EXPECT_EQ(devlib::tftp_make_data(9, nullptr, 0), bytes({0, 3, 0, 9}));
  // The error packet has a fixed size of 20 bytes: opcode 5, code 1 and zeros for the rest.
  Bytes err = bytes({0, 5, 0, 1});
  err.resize(20, 0);
  EXPECT_EQ(devlib::tftp_make_error(), err);
  EXPECT_EQ(devlib::tftp_make_request(1, "f", "octet"), bytes({0, 1, 'f', 0, 'o', 'c', 't', 'e', 't', 0}));
}

// ---------------------------------------------------------------- engine

// A device on the other end, driven by what the engine sends. Each received
// packet may queue answers; an empty queue is a wait that times out.
struct Event {
  // The packet bytes count only with kPacket; for other results the peer returns the wait value
  // alone.
  TftpPeer::Wait wait = TftpPeer::Wait::kPacket;
  Bytes packet;
};

// Stands in for the network. The engine's send records the packet and runs on_send before it
// returns, so the script's answer is already queued when the engine calls receive.
class ScriptedPeer : public TftpPeer {
 public:
  // Gets the parsed packet, its raw bytes and the peer itself, through which it queues answers. It
  // may stay empty when the inbox is filled beforehand.
  std::function<void(const TftpPacket&, const Bytes&, ScriptedPeer&)> on_send;
  std::deque<Event> inbox;
  std::vector<Bytes> sent;
  // Makes send fail before the packet is recorded, so nothing appears in sent.
  bool fail_send = false;

  void queue(Bytes p) { inbox.push_back({Wait::kPacket, std::move(p)}); }
  void queue(Wait w) { inbox.push_back({w, {}}); }

  Wait receive(uint8_t* buf, size_t cap, size_t& got, int) override {
    // Returns at once instead of waiting, and the timeout argument is ignored, so even the silent
    // cases take no time.
    if (inbox.empty()) return Wait::kTimeout;
    Event e = std::move(inbox.front());
    inbox.pop_front();
    if (e.wait != Wait::kPacket) return e.wait;
    // A packet larger than the buffer is cut to fit and the rest is lost, as with a datagram.
    got = std::min(cap, e.packet.size());
    std::copy_n(e.packet.begin(), got, buf);
    return Wait::kPacket;
  }
  bool send(const uint8_t* p, size_t n) override {
    if (fail_send) return false;
    Bytes b(p, p + n);
    sent.push_back(b);
    TftpPacket pkt;
    // Packets that do not parse are still recorded in sent but trigger no answer.
    if (on_send && devlib::tftp_parse(p, n, pkt)) on_send(pkt, b, *this);
    return true;
  }
  size_t count(uint16_t opcode) const {
    return std::count_if(sent.begin(), sent.end(),
                         [&](const Bytes& b) { return b.size() >= 2 && b[1] == opcode; });
  }
};

devlib::TftpOptions quick() {
  devlib::TftpOptions o;
  o.packet_timeout_ms = 10;
  return o;
}

// A device reading the file: acknowledges every DATA and keeps its bytes.
struct Reader {
  Bytes got;
  // The callback keeps a pointer to this Reader, so the Reader must live as long as the peer is in
  // use.
  void attach(ScriptedPeer& peer) {
    peer.on_send = [this](const TftpPacket& p, const Bytes&, ScriptedPeer& s) {
      if (p.opcode != devlib::kTftpData) return;
      // A block sent twice would be stored twice, so the comparison with the file also shows
      // needless resends.
      got.insert(got.end(), p.data, p.data + p.data_len);
      s.queue(devlib::tftp_make_ack(p.block));
    };
  }
};

// A device writing the file: answers every ACK with the next DATA block.
struct Writer {
  Bytes file;
  void attach(ScriptedPeer& peer) {
    peer.on_send = [this](const TftpPacket& p, const Bytes&, ScriptedPeer& s) {
      if (p.opcode != devlib::kTftpAck) return;
      // ACK n asks for block n + 1, which starts at n * 512. A 512-byte file sends block 1 in
      // full; ACK 1 then gives from = 512, equal to the size, and an empty block 2 closes the
      // transfer. ACK 2 gives 1,024 and nothing more is sent.
      const size_t from = size_t{p.block} * 512;
      if (from > file.size()) return;  // the last block was acknowledged
      const size_t n = std::min<size_t>(512, file.size() - from);
      s.queue(devlib::tftp_make_data(static_cast<uint16_t>(p.block + 1), file.data() + from, n));
    };
  }
};

// Sizes on and next to multiples of 512, because an exact multiple needs an extra empty block to
// mark the end.
const size_t kSizes[] = {0, 1, 511, 512, 513, 1024, 1025, 2048, 2049, 4097};

// The engine storing into the file at `path` through a descriptor, as the
// library's transfer does; `digest` gets the digest it counted.
int ServeInto(ScriptedPeer& peer, const std::string& path, devlib::Md5& digest) {
  // Truncating lets the cases share one file name without seeing bytes from the case before.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int rc = devlib::tftp_serve_write(peer, fd, quick(), &digest);
  // The descriptor is opened and closed here; the engine only writes through it.
  if (fd >= 0) ::close(fd);
  return rc;
}

TEST(TftpEngine, SendsFilesOfEverySize) {
  TempDir dir;
  for (size_t size : kSizes) {
    SCOPED_TRACE(size);
    const auto content = pattern(size, static_cast<uint32_t>(size));
    write_file(dir.file("out.bin"), content);
    ScriptedPeer peer;
    Reader reader;
    reader.attach(peer);
    ASSERT_EQ(devlib::tftp_serve_read(peer, dir.file("out.bin"), quick()), 0);
    EXPECT_EQ(reader.got, content);
    // 513 bytes take two blocks and 1,024 bytes take three, the last one empty.
    EXPECT_EQ(peer.count(devlib::kTftpData), size / 512 + 1);  // ends with a short (maybe empty) block
  }
}

TEST(TftpEngine, ReceivesFilesOfEverySize) {
  TempDir dir;
  for (size_t size : kSizes) {
    SCOPED_TRACE(size);
    ScriptedPeer peer;
    Writer writer;
    writer.file = pattern(size, static_cast<uint32_t>(size) + 7);
    writer.attach(peer);
    ASSERT_EQ(devlib::tftp_serve_write(peer, dir.file("in.bin"), quick()), 0);
    EXPECT_EQ(read_file(dir.file("in.bin")), writer.file);
    // For 512 bytes that is three: ACK 0 to start, ACK 1 for the full block and ACK 2 for the
    // empty one.
    EXPECT_EQ(peer.count(devlib::kTftpAck), size / 512 + 2);  // ACK 0 .. ACK last
    // Into a descriptor, with the digest of what was stored.
    ScriptedPeer again;
    writer.attach(again);
    devlib::Md5 digest{};
    ASSERT_EQ(ServeInto(again, dir.file("fd.bin"), digest), 0);
    EXPECT_EQ(read_file(dir.file("fd.bin")), writer.file);
    EXPECT_EQ(digest, devlib::md5_bytes(writer.file.data(), writer.file.size()));
  }
}

// What the device does, per case, when it gets DATA or ACK.
struct SendFault {
  const char* what;
  // The state is a counter owned by the test loop, for devices that change their answer over time.
  std::function<void(const TftpPacket&, ScriptedPeer&, int& state)> device;
  int rc;
  size_t data_sent;  // DATA packets the engine sent
};

// The codes tell the causes apart: 445 when no matching ACK comes, 447 when waiting or receiving
// fails, 448 when the answer is not an ACK. Only an ACK for another block causes a resend; silence
// ends the transfer after a single DATA packet.
TEST(TftpEngine, SendSideFailures) {
  using devlib::tftp_make_ack;
  const SendFault cases[] = {
      {"ACK for another block once: the block goes again",
       [](const TftpPacket& p, ScriptedPeer& s, int& st) {
         // The 600-byte file has two blocks. Block 1 is answered with ACK 0 and goes out again,
         // then block 2 follows, which makes three DATA packets.
         s.queue(tftp_make_ack(st++ == 0 ? static_cast<uint16_t>(p.block - 1) : p.block));
       },
       0, 3},
      {"ACK for another block forever: bounded resends",
       [](const TftpPacket& p, ScriptedPeer& s, int&) { s.queue(tftp_make_ack(static_cast<uint16_t>(p.block + 9))); },
       445, 6},
      {"ERROR packet from the device",
       [](const TftpPacket&, ScriptedPeer& s, int&) { s.queue(bytes({0, 5, 0, 0, 'x', 0})); }, 448, 1},
      {"4 bytes that are not an ACK",
       [](const TftpPacket&, ScriptedPeer& s, int&) { s.queue(bytes({0, 3, 0, 1})); }, 448, 1},
      {"garbage", [](const TftpPacket&, ScriptedPeer& s, int&) { s.queue(bytes({9})); }, 448, 1},
      {"no answer", [](const TftpPacket&, ScriptedPeer&, int&) {}, 445, 1},
      {"the wait fails", [](const TftpPacket&, ScriptedPeer& s, int&) { s.queue(TftpPeer::Wait::kFailed); }, 447, 1},
      {"the receive fails after the wait",
       [](const TftpPacket&, ScriptedPeer& s, int&) { s.queue(TftpPeer::Wait::kReceiveFailed); }, 447, 1},
  };
  TempDir dir;
  write_file(dir.file("out.bin"), pattern(600));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPeer peer;
    // Starts at 0 for each case, so a first-time answer is not used up by an earlier one.
    int state = 0;
    peer.on_send = [&](const TftpPacket& p, const Bytes&, ScriptedPeer& s) {
      if (p.opcode == devlib::kTftpData) c.device(p, s, state);
    };
    EXPECT_EQ(devlib::tftp_serve_read(peer, dir.file("out.bin"), quick()), c.rc);
    EXPECT_EQ(peer.count(devlib::kTftpData), c.data_sent);
  }
}

// The device is waiting for DATA, so it must be told with an ERROR packet, the only one sent, that
// none will come.
TEST(TftpEngine, SendOfMissingFileAnswersWithError) {
  TempDir dir;
  ScriptedPeer peer;
  EXPECT_EQ(devlib::tftp_serve_read(peer, dir.file("none"), quick()), 442);
  ASSERT_EQ(peer.sent.size(), 1u);
  EXPECT_EQ(peer.sent[0], devlib::tftp_make_error());
}

TEST(TftpEngine, FailedSendsEndTheTransfer) {
  TempDir dir;
  write_file(dir.file("f"), pattern(10));
  ScriptedPeer a;
  a.fail_send = true;
  EXPECT_EQ(devlib::tftp_serve_read(a, dir.file("f"), quick()), 444);
  ScriptedPeer b;
  b.fail_send = true;
  // The write side sends ACK 0 before it waits for anything, so a failing send ends it even with
  // an empty inbox.
  EXPECT_EQ(devlib::tftp_serve_write(b, dir.file("g"), quick()), 425);
}

struct ReceiveFault {
  const char* what;
  std::vector<Event> device;  // what arrives after ACK 0
  int rc;
  // Blocks accepted before a failure stay in the file; the engine does not empty it again.
  Bytes file;                 // what the file holds afterwards
  // Tells apart the two causes of 424: an oversized block is answered with an ERROR packet, a
  // failed receive is not.
  bool error_sent;
};

// Here the whole script is queued in advance and the peer does not react to ACKs. When the queue
// runs out the engine sees a timeout, which gives 427 unless a short block has ended the transfer
// before.
TEST(TftpEngine, ReceiveSideCases) {
  using devlib::tftp_make_data;
  const Bytes full = pattern(512, 3);
  const Bytes tail = bytes({1, 2, 3});
  auto data = [](uint16_t n, const Bytes& b) { return Event{TftpPeer::Wait::kPacket, tftp_make_data(n, b.data(), b.size())}; };
  // The expected file for the duplicate case: 512 + 3 = 515 bytes, with block 1 in it once.
  Bytes both = full;
  both.insert(both.end(), tail.begin(), tail.end());
  // One byte over the block size, the smallest DATA that must be refused.
  const Bytes big = pattern(513, 4);
  const ReceiveFault cases[] = {
      {"duplicate DATA is acknowledged again, written once", {data(1, full), data(1, full), data(2, tail)}, 0, both, false},
      {"out-of-order block", {data(1, full), data(3, tail)}, 426, full, true},
      {"block 0 counts as a duplicate of nothing: ACK 0 again", {data(0, full)}, 427, {}, false},
      {"DATA longer than 512 bytes", {data(1, big)}, 424, {}, true},
      {"ERROR packet from the device", {{TftpPeer::Wait::kPacket, bytes({0, 5, 0, 3, 0})}}, 430, {}, false},
      {"a request in the middle", {{TftpPeer::Wait::kPacket, devlib::tftp_make_request(2, "x")}}, 430, {}, false},
      {"garbage", {{TftpPeer::Wait::kPacket, bytes({0})}}, 430, {}, false},
      {"silence after block 1", {data(1, full)}, 427, full, false},
      {"the wait fails", {{TftpPeer::Wait::kFailed, {}}}, 429, {}, false},
      {"the receive fails after the wait", {data(1, full), {TftpPeer::Wait::kReceiveFailed, {}}}, 424, full, false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPeer peer;
    for (const auto& e : c.device) peer.inbox.push_back(e);
    devlib::Md5 digest{};
    EXPECT_EQ(ServeInto(peer, dir.file("in.bin"), digest), c.rc);
    EXPECT_EQ(read_file(dir.file("in.bin")), c.file);
    EXPECT_EQ(peer.count(devlib::kTftpError) > 0, c.error_sent);
    // (a duplicate block counted once, as it is written once)
    if (c.rc == 0) {
      // The digest is compared after a complete transfer only; failed cases make no demand on it.
      EXPECT_EQ(digest, devlib::md5_bytes(c.file.data(), c.file.size()));
    }
  }
}

TEST(TftpEngine, EndlessDuplicatesAreBounded) {
  TempDir dir;
  ScriptedPeer peer;
  const Bytes full = pattern(512);
  // The same full block 20 times: the first is written, the copies add nothing to the file, and no
  // short block ever ends the transfer.
  for (int i = 0; i < 20; ++i) peer.queue(devlib::tftp_make_data(1, full.data(), full.size()));
  EXPECT_EQ(devlib::tftp_serve_write(peer, dir.file("in.bin"), quick()), 427);
  EXPECT_EQ(read_file(dir.file("in.bin")), full);
}

TEST(TftpEngine, ReceiveIntoUncreatableFile) {
  TempDir dir;
  ScriptedPeer peer;
  // The target is opened before the first ACK, so the ERROR packet is the only thing the device
  // gets.
  EXPECT_EQ(devlib::tftp_serve_write(peer, dir.file("missing-folder/in.bin"), quick()), 422);
  ASSERT_EQ(peer.sent.size(), 1u);
  EXPECT_EQ(peer.sent[0], devlib::tftp_make_error());
}

// ---------------------------------------------------------------- announcement

TEST(TftpAnnouncement, FieldsSitWhereTheDeviceReadsThem) {
  devlib::TftpAnnouncement a;
  a.type = 1;
  a.p1 = 0x11;
  a.p2 = 0x22;
  a.port = 0x1F90;
  a.address = {192, 168, 1, 20};
  for (int i = 0; i < 16; ++i) a.digest[i] = static_cast<uint8_t>(0xA0 + i);
  a.name = "prog.bin";
  const Bytes m = devlib::tftp_make_announcement(a);
  ASSERT_EQ(m.size(), 168u);
  // The length field again leaves out the first four bytes: 168 - 4 = 164.
  EXPECT_EQ(Bytes(m.begin(), m.begin() + 5), bytes({0x80, 0xB1, 0, 164, 0xED}));
  EXPECT_EQ(m[8], 0x11);
  EXPECT_EQ(m[9], 0x22);
  EXPECT_EQ(m[16], 1);
  // The port is stored high byte first, directly followed by the four address bytes in reading
  // order.
  EXPECT_EQ(Bytes(m.begin() + 18, m.begin() + 24), bytes({0x1F, 0x90, 192, 168, 1, 20}));
  EXPECT_EQ(m[24], 0xA0);
  EXPECT_EQ(m[39], 0xAF);
  // Building the string from a pointer stops at the first NUL, so this also checks that the name
  // is terminated.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[76])), "prog.bin");
  EXPECT_TRUE(std::all_of(m.begin() + 40, m.begin() + 76, [](uint8_t b) { return b == 0; }));
  devlib::TftpAnnouncement back;
  ASSERT_TRUE(devlib::tftp_parse_announcement(m.data(), m.size(), back));
  EXPECT_EQ(back.port, a.port);
  EXPECT_EQ(back.address, a.address);
  EXPECT_EQ(back.digest, a.digest);
  EXPECT_EQ(back.name, a.name);
  // One byte short of the full message is enough to be refused.
  EXPECT_FALSE(devlib::tftp_parse_announcement(m.data(), 167, back));
}

TEST(TftpAnnouncement, ReceiveTypesCarryNoDigestAndLongNamesAreCut) {
  devlib::TftpAnnouncement a;
  a.type = 2;
  // Filled on purpose, so that the zeros below show that type 2 leaves the digest out.
  a.digest.fill(0xEE);
  a.name = std::string(100, 'n');
  const Bytes m = devlib::tftp_make_announcement(a);
  EXPECT_TRUE(std::all_of(m.begin() + 24, m.begin() + 40, [](uint8_t b) { return b == 0; }));
  // The name field runs from byte 76 to 167, which is 92 bytes: 91 characters and a NUL. Of the
  // 100 given, the last nine are dropped.
  EXPECT_EQ(m[76 + 90], 'n');
  EXPECT_EQ(m[76 + 91], 0);
  // Both slash and backslash separate folders, even mixed in one path.
  EXPECT_EQ(devlib::tftp_base_name("a/b\\c.txt"), "c.txt");
  EXPECT_EQ(devlib::tftp_base_name("plain"), "plain");
}

}  // namespace
