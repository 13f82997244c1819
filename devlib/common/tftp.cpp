#include "devlib/common/tftp.h"

#include "platform/readfile.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/types.h>
#include <md5.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace devlib {

namespace {

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

void put_be16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

// Reads a NUL-terminated text starting at pos; false when no NUL follows
// inside the packet.
bool take_text(const uint8_t* p, size_t n, size_t& pos, std::string& out) {
  const void* end = pos < n ? std::memchr(p + pos, 0, n - pos) : nullptr;
  if (!end) return false;
  const size_t len = static_cast<const uint8_t*>(end) - (p + pos);
  out.assign(reinterpret_cast<const char*>(p + pos), len);
  pos += len + 1;
  return true;
}

// Reads up to n bytes, retrying after interrupted or partial reads.
ssize_t read_full(int fd, uint8_t* p, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, p + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

bool write_full(int fd, const uint8_t* p, size_t n) {
  size_t put = 0;
  while (put < n) {
    const ssize_t w = ::write(fd, p + put, n - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    put += static_cast<size_t>(w);
  }
  return true;
}

void send_error(TftpPeer& peer) {
  const auto e = tftp_make_error();
  peer.send(e.data(), e.size());
}

// The file is read and written in pieces of many blocks: one system call
// per piece instead of one per block.
constexpr size_t kFilePiece = 128 * kTftpBlockSize;

// Hands out the file block by block.
class BlockReader {
 public:
  explicit BlockReader(int fd) : fd_(fd), buf_(kFilePiece) {}
  // The next block (up to 512 bytes; fewer only at the end of the file).
  // -1 when reading failed.
  ssize_t next(uint8_t* out) {
    if (end_ - pos_ < kTftpBlockSize && !eof_) {
      std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
      const ssize_t r = read_full(fd_, buf_.data() + end_, buf_.size() - end_);
      if (r < 0) return -1;
      end_ += static_cast<size_t>(r);
      eof_ = end_ < buf_.size();
    }
    const size_t n = std::min(kTftpBlockSize, end_ - pos_);
    std::memcpy(out, buf_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

 private:
  int fd_;
  std::vector<uint8_t> buf_;
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
};

// Collects blocks and writes them to the file a piece at a time; flush()
// writes what is held (the engine flushes before its last acknowledgement
// and on every way out, so a failed transfer leaves what was written).
class BlockWriter {
 public:
  explicit BlockWriter(int fd) : fd_(fd) { buf_.reserve(kFilePiece); }
  ~BlockWriter() { flush(); }
  bool add(const uint8_t* p, size_t n) {
    buf_.insert(buf_.end(), p, p + n);
    return buf_.size() < kFilePiece || flush();
  }
  bool flush() {
    const bool ok = buf_.empty() || write_full(fd_, buf_.data(), buf_.size());
    buf_.clear();
    return ok;
  }

 private:
  int fd_;
  std::vector<uint8_t> buf_;
};

}  // namespace

bool tftp_parse(const uint8_t* p, size_t n, TftpPacket& out) {
  out = TftpPacket{};
  if (!p || n < 2) return false;
  out.opcode = be16(p);
  switch (out.opcode) {
    case kTftpRrq:
    case kTftpWrq: {
      size_t pos = 2;
      return take_text(p, n, pos, out.name) && take_text(p, n, pos, out.mode);
    }
    case kTftpData:
      if (n < 4) return false;
      out.block = be16(p + 2);
      out.data = p + 4;
      out.data_len = n - 4;
      return true;
    case kTftpAck:
      if (n < 4) return false;
      out.block = be16(p + 2);
      return true;
    case kTftpError: {
      if (n < 4) return false;
      out.error_code = be16(p + 2);
      // The message is optional on the wire in practice; keep what is there.
      const void* end = std::memchr(p + 4, 0, n - 4);
      const size_t len = end ? static_cast<const uint8_t*>(end) - (p + 4) : n - 4;
      out.name.assign(reinterpret_cast<const char*>(p + 4), len);
      return true;
    }
    default:
      return false;
  }
}

std::vector<uint8_t> tftp_make_data(uint16_t block, const uint8_t* data, size_t n) {
  std::vector<uint8_t> v;
  v.reserve(4 + n);
  put_be16(v, kTftpData);
  put_be16(v, block);
  if (n) v.insert(v.end(), data, data + n);
  return v;
}

std::vector<uint8_t> tftp_make_ack(uint16_t block) {
  std::vector<uint8_t> v;
  put_be16(v, kTftpAck);
  put_be16(v, block);
  return v;
}

std::vector<uint8_t> tftp_make_error() {
  std::vector<uint8_t> v(20, 0);
  v[1] = kTftpError;
  v[3] = 1;
  return v;
}

std::vector<uint8_t> tftp_make_request(uint16_t opcode, const std::string& name,
                                       const std::string& mode) {
  std::vector<uint8_t> v;
  put_be16(v, opcode);
  v.insert(v.end(), name.begin(), name.end());
  v.push_back(0);
  v.insert(v.end(), mode.begin(), mode.end());
  v.push_back(0);
  return v;
}

int tftp_serve_read(TftpPeer& peer, const std::string& path, const TftpOptions& opt) {
  // Only a regular file is sent: a FIFO would block, a device never end.
  kiptel::UniqueFd file = kiptel::OpenRegularFile(path);
  if (file.get() < 0) {
    send_error(peer);
    return 442;
  }
  uint8_t block[kTftpBlockSize];
  uint8_t in[kTftpReceiveBuffer];
  BlockReader reader(file.get());
  ssize_t len = reader.next(block);
  for (uint16_t n = 1;; ++n) {  // block numbers wrap modulo 65,536
    if (len < 0) {
      send_error(peer);
      return 443;
    }
    const auto data = tftp_make_data(n, block, static_cast<size_t>(len));
    const bool last = static_cast<size_t>(len) < kTftpBlockSize;
    if (!peer.send(data.data(), data.size())) return 444;
    // The next block is read while the device takes this one (a failed
    // read is told once this block is acknowledged).
    const ssize_t next = last ? 0 : reader.next(block);
    int resends = 0;
    for (;;) {
      // Wait for the ACK of this block; an ACK for another block sends the
      // block again, a bounded number of times.
      size_t got = 0;
      const auto w = peer.receive(in, sizeof in, got, opt.packet_timeout_ms);
      if (w == TftpPeer::Wait::kTimeout) return 445;
      if (w != TftpPeer::Wait::kPacket) return 447;
      TftpPacket pkt;
      if (!tftp_parse(in, got, pkt) || pkt.opcode != kTftpAck) return 448;
      if (pkt.block == n) break;
      if (++resends > opt.max_resends) return 445;
      if (!peer.send(data.data(), data.size())) return 444;
    }
    if (last) return 0;
    len = next;
  }
}

int tftp_serve_write(TftpPeer& peer, const std::string& path, const TftpOptions& opt) {
  kiptel::UniqueFd file = kiptel::UniqueFd::Open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (file.get() < 0) {
    send_error(peer);
    return 422;
  }
  const int rc = tftp_serve_write(peer, file.get(), opt);
  if (!file.Close() && rc == 0) return 423;
  return rc;
}

int tftp_serve_write(TftpPeer& peer, int fd, const TftpOptions& opt, Md5* digest) {
  if (fd < 0) {
    send_error(peer);
    return 422;
  }
  uint16_t last = 0;
  BlockWriter writer(fd);
  MD5_CTX stored;
  MD5Init(&stored);
  auto ack = tftp_make_ack(0);
  if (!peer.send(ack.data(), ack.size())) return 425;
  uint8_t in[kTftpReceiveBuffer];
  int duplicates = 0;
  for (;;) {
    size_t got = 0;
    const auto w = peer.receive(in, sizeof in, got, opt.packet_timeout_ms);
    if (w == TftpPeer::Wait::kTimeout) return 427;
    if (w == TftpPeer::Wait::kFailed) return 429;
    if (w == TftpPeer::Wait::kReceiveFailed) return 424;
    TftpPacket pkt;
    if (!tftp_parse(in, got, pkt) || pkt.opcode != kTftpData) return 430;
    if (pkt.data_len > kTftpBlockSize) {
      send_error(peer);
      return 424;
    }
    if (pkt.block == static_cast<uint16_t>(last + 1)) {
      const bool final = pkt.data_len < kTftpBlockSize;
      // The last block is stored before it is acknowledged: the device's
      // transfer ends with the file whole on disk. Any other block waits in
      // the writer's piece, which the write of its piece or the last flush
      // stores; it is written and counted while the device sends the next.
      if (final && (!writer.add(pkt.data, pkt.data_len) || !writer.flush())) {
        send_error(peer);
        return 423;
      }
      last = pkt.block;
      duplicates = 0;
      ack = tftp_make_ack(last);
      if (!peer.send(ack.data(), ack.size())) return 425;
      if (digest && pkt.data_len > 0) MD5Update(&stored, pkt.data, pkt.data_len);
      if (final) {
        if (digest) MD5Final(digest->data(), &stored);
        return 0;
      }
      if (!writer.add(pkt.data, pkt.data_len)) {
        send_error(peer);
        return 423;
      }
    } else if (pkt.block == last) {
      // The device did not see our ACK: acknowledge again, write nothing.
      if (++duplicates > opt.max_resends) return 427;
      if (!peer.send(ack.data(), ack.size())) return 425;
    } else {
      send_error(peer);
      return 426;
    }
  }
}

std::string tftp_base_name(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::vector<uint8_t> tftp_make_announcement(const TftpAnnouncement& a) {
  std::vector<uint8_t> m(kTftpAnnouncementSize, 0);
  m[0] = 0x80;
  m[1] = 0xB1;
  m[2] = 0;
  m[3] = kTftpAnnouncementSize - 4;
  m[4] = 0xED;
  m[8] = a.p1;
  m[9] = a.p2;
  m[16] = a.type;
  m[18] = static_cast<uint8_t>(a.port >> 8);
  m[19] = static_cast<uint8_t>(a.port);
  std::copy(a.address.begin(), a.address.end(), m.begin() + 20);
  if (a.type == 1) std::copy(a.digest.begin(), a.digest.end(), m.begin() + 24);
  const size_t len = std::min(a.name.size(), kTftpAnnouncementNameField - 1);
  std::copy_n(a.name.begin(), len, m.begin() + 76);
  return m;
}

bool tftp_parse_announcement(const uint8_t* p, size_t n, TftpAnnouncement& out) {
  out = TftpAnnouncement{};
  if (!p || n < kTftpAnnouncementSize || p[4] != 0xED) return false;
  out.p1 = p[8];
  out.p2 = p[9];
  out.type = p[16];
  out.port = be16(p + 18);
  std::copy_n(p + 20, 4, out.address.begin());
  std::copy_n(p + 24, 16, out.digest.begin());
  const uint8_t* name = p + 76;
  const void* end = std::memchr(name, 0, kTftpAnnouncementNameField);
  const size_t len = end ? static_cast<const uint8_t*>(end) - name : kTftpAnnouncementNameField;
  out.name.assign(reinterpret_cast<const char*>(name), len);
  return true;
}

}  // namespace devlib
