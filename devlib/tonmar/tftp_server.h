// The PC's TFTP server role for one announced transfer.
//
// The listening socket is bound once, before the transfer is announced, and
// stays bound until the transfer ends, so the port told to the device is the
// port that answers (with port 0 the system picks one and port() tells it).
// Only the announced device host is answered, only with the announced
// direction; packets from other hosts are ignored. The file is the one given
// to the transfer: the name and mode a request carries are not used (a
// device may name its file as it likes). The request is then served from a
// second socket connected to the device, by the transfer engine of
// devlib/common/tftp.h.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <span>
#include <string>

#include "devlib/common/link.h"
#include "devlib/common/tftp.h"

namespace devlib {

// A reply the device may still send on the slot's connection while the
// transfer runs: its answer to the announcement, when it did not come within
// the announcement's short wait. It is taken when it arrives, so that it is
// not read later in place of the closing reply; the transfer never waits
// for it.
class LateAnswer {
 public:
  LateAnswer(Link& link, std::span<const uint8_t> request) : link_(link), request_(request) {}
  // Whether the answer is still to be taken (until it was, or until the
  // transfer reaches the point after which the closing reply may come).
  bool watched() const { return watched_; }
  void stop() { watched_ = false; }
  // The connection's descriptor to wait on beside the transfer (-1: none),
  // and whether bytes of the answer were read ahead already.
  int fd() const { return link_.reply_fd(); }
  bool buffered() const { return link_.reply_buffered(); }
  // Takes the answer (one reply, whatever it says: the transfer decides the
  // outcome) and stops watching.
  void take();
  // take() when bytes of the answer have arrived (looked at without waiting).
  void take_if_arrived();

 private:
  Link& link_;
  std::span<const uint8_t> request_;
  bool watched_ = true;
};

struct TftpServeSpec {
  bool send = true;         // true: the device reads the file (RRQ)
  std::string path;         // the file on the PC
  int receive_fd = -1;      // receive: write here (the caller's open file) instead of path
  Md5* received = nullptr;  // receive into receive_fd: the digest of the bytes stored
  in_addr_t peer_host = 0;  // network order; INADDR_ANY accepts any host
  int first_wait_ms = 7000;
  TftpOptions options;
  LateAnswer* late_answer = nullptr;  // watched while the file moves
};

class TftpServer {
 public:
  TftpServer() = default;
  ~TftpServer();
  TftpServer(const TftpServer&) = delete;
  TftpServer& operator=(const TftpServer&) = delete;

  // Binds the listening socket to port on any local address. Returns 0,
  // 440/441 (send) or 420/421 (receive) when the socket cannot be created or
  // bound.
  int open(uint16_t port, bool send);
  // The port actually bound (0 before open).
  uint16_t port() const { return port_; }

  // Waits for the device's request and serves it. Returns 0 or a low code:
  // no request within the wait 449/431, the wait failed 450/432, a failed
  // receive 440/420, a request of the other direction (or not a request)
  // 446/428, the transfer socket 440/420 (create) or 441/421 (bind,
  // connect), then the engine's codes.
  int serve(const TftpServeSpec& spec);

  // serve() in two steps: wait for the request (its codes up to 446/428),
  // then transfer the file to or from its sender.
  int wait_request(const TftpServeSpec& spec);
  int transfer(const TftpServeSpec& spec);

  // Closes both sockets (also done by the destructor).
  void close();

 private:
  int listen_fd_ = -1;
  int xfer_fd_ = -1;
  uint16_t port_ = 0;
  sockaddr_in peer_{};
  bool have_peer_ = false;
};

// Transfer types of LTftpProc.
inline constexpr int32_t kTftpTypeSend = 1;  // the device reads the file from the PC
// Result base of a transfer type: 5000 (1), 3000 (2), 11500 (3 and 6), else 0.
int32_t tftp_base(int32_t type);

// LTftpProc over the slot's open TCP connection: announces the transfer
// (ED, 168 bytes) with the port actually bound and the file's MD5 (type 1),
// waits 0.5 s for an answer, serves the device's one request from
// device_host only (an answer that comes later is taken while the file
// moves), reads the closing reply and, for the receive types, compares the
// received file's MD5 with the reply's [18..33]. A received file replaces the
// file at path only after its digest matched. my_address: the PC's 4 address
// octets, first octet first. Returns 0 or tftp_base(type) + code.
int32_t tftp_proc(Link& link, const char* path, int32_t type, int32_t p1, int32_t p2, int32_t port,
                  const uint8_t* my_address, in_addr_t device_host);

}  // namespace devlib
