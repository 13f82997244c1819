// TFTP (RFC 1350) for the PC's server role: packet codec, the transfer
// engine that serves one read or write request, and the ED announcement that
// tells the device where to find the server.
//
// The engine knows nothing of sockets: it talks to the device through a
// TftpPeer (one datagram per call), so the same code runs over a connected UDP
// socket and over a scripted peer in tests. It serves exactly the file it is
// given; the file name in the device's request is never used as a path.
//
// Result codes are the library's low codes (0 = success):
//   serve_read  (device reads, PC sends):  442 open, 443 read, 444 send,
//                 445 no answer / too many resends, 447 wait or receive failed,
//                 448 not an ACK (an ERROR packet included)
//   serve_write (device writes, PC keeps): 422 create, 423 write, 424 receive
//                 failed or DATA too long, 425 send, 426 out-of-order block,
//                 427 no packet / too many duplicates, 429 wait failed,
//                 430 not DATA (an ERROR packet included)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devlib/common/md5_digest.h"

namespace devlib {

inline constexpr uint16_t kTftpRrq = 1;
inline constexpr uint16_t kTftpWrq = 2;
inline constexpr uint16_t kTftpData = 3;
inline constexpr uint16_t kTftpAck = 4;
inline constexpr uint16_t kTftpError = 5;

inline constexpr size_t kTftpBlockSize = 512;
// Receive buffers are larger than any valid packet so that an oversize DATA
// packet is seen as such instead of being cut to a valid size.
inline constexpr size_t kTftpReceiveBuffer = 1024;

// One decoded packet. Views point into the caller's bytes.
struct TftpPacket {
  uint16_t opcode = 0;
  uint16_t block = 0;          // DATA, ACK
  uint16_t error_code = 0;     // ERROR
  const uint8_t* data = nullptr;  // DATA payload
  size_t data_len = 0;
  std::string name;            // RRQ/WRQ file name, ERROR message
  std::string mode;            // RRQ/WRQ
};

// Decodes one datagram. Returns false for anything malformed: shorter than
// its opcode needs, an unknown opcode, a request whose name or mode is not
// NUL-terminated inside the packet.
bool tftp_parse(const uint8_t* p, size_t n, TftpPacket& out);

std::vector<uint8_t> tftp_make_data(uint16_t block, const uint8_t* data, size_t n);
std::vector<uint8_t> tftp_make_ack(uint16_t block);
// The library's ERROR packet: opcode 5, error code 1, 16 zero bytes (20 bytes).
std::vector<uint8_t> tftp_make_error();
std::vector<uint8_t> tftp_make_request(uint16_t opcode, const std::string& name,
                                       const std::string& mode = "octet");

// One datagram channel to the device.
class TftpPeer {
 public:
  enum class Wait { kPacket, kTimeout, kFailed, kReceiveFailed };
  virtual ~TftpPeer() = default;
  // Waits up to timeout_ms for one datagram and stores it (cut to cap).
  // kFailed: the wait failed; kReceiveFailed: a datagram was announced but
  // reading it failed.
  virtual Wait receive(uint8_t* buf, size_t cap, size_t& got, int timeout_ms) = 0;
  // Sends one whole datagram; false when it was not sent whole.
  virtual bool send(const uint8_t* p, size_t n) = 0;
};

struct TftpOptions {
  int packet_timeout_ms = 7000;
  // How often one block may be sent again after an ACK for another block, or
  // one ACK after a duplicate DATA block, before the transfer gives up.
  int max_resends = 5;
};

// Serves a read request: sends the file at path in 512-byte blocks.
int tftp_serve_read(TftpPeer& peer, const std::string& path, const TftpOptions& opt);

// Serves a write request: sends ACK 0 and stores the blocks in the file at
// path (created or truncated). A failed transfer leaves what was written.
int tftp_serve_write(TftpPeer& peer, const std::string& path, const TftpOptions& opt);
// The same into a file the caller opened (and closes, flushes and renames):
// the blocks are written at the descriptor's position. With `digest`, it
// gets the MD5 digest of the bytes stored (set when the transfer ended with
// 0): the file need not be read again to check it.
int tftp_serve_write(TftpPeer& peer, int fd, const TftpOptions& opt, Md5* digest = nullptr);

// The last path component of a file name: after the last '/' or '\'.
std::string tftp_base_name(const std::string& path);

// The announcement of a transfer: an ED message of 168 bytes.
inline constexpr size_t kTftpAnnouncementSize = 168;
inline constexpr size_t kTftpAnnouncementNameField = 92;

struct TftpAnnouncement {
  uint8_t type = 0;      // 1 send to the device; 2, 3, 6 receive from it
  uint8_t p1 = 0, p2 = 0;
  uint16_t port = 0;     // UDP port of the PC's server
  std::array<uint8_t, 4> address{};  // octet 0 first
  Md5 digest{};          // type 1 only
  std::string name;      // file name without folder
};

// Builds the 168-byte message. A name longer than 91 bytes is cut to 91 so
// that the field keeps its terminating 0.
std::vector<uint8_t> tftp_make_announcement(const TftpAnnouncement& a);
// Decodes an announcement message (for the device side). False when the
// message is short or not an ED message.
bool tftp_parse_announcement(const uint8_t* p, size_t n, TftpAnnouncement& out);

}  // namespace devlib
