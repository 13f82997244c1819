// The TCP link of libtonmar.so: one connection to one slot, the LAN frame
// with its sum, and reply time-outs that bound every read of a reply.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "devlib/common/link.h"

namespace tonmar {

class LanLink final : public devlib::Link {
 public:
  ~LanLink() override;
  const devlib::LinkProfile& profile() const override { return devlib::kLanProfile; }

  // Connection exports (low codes, base 0).
  int32_t startup(const int32_t* version);
  int32_t cleanup();
  int32_t set_timeouts();  // SetWSTOut: 20 s normal, 120 s long
  int32_t connect(const int32_t* address);
  int32_t disconnect();
  bool connected() const { return fd_ >= 0; }
  // Local IPv4 address, first octet in the lowest-addressed byte.
  std::array<uint8_t, 4> local_address() const { return local_; }
  void set_file_number(int32_t n) { file_number_ = n; }
  int32_t file_number() const { return file_number_; }

  int32_t set_reply_wait(devlib::ReplyWait wait, std::chrono::milliseconds custom = {}) override;
  int32_t raise_line() override { return 0; }
  int32_t drop_line() override { return 0; }
  int32_t send(std::span<const uint8_t> message, int32_t slot, devlib::SendWait wait, bool pad = true) override;
  int32_t receive(std::span<const uint8_t> request, int32_t slot, devlib::Reply& reply,
                  devlib::Match match = devlib::Match::kStandard) override;

  bool reply_buffered() const override { return in_pos_ < in_end_; }
  int reply_fd() const override { return fd_; }

  // The wait of the next receive step (before the time scale).
  std::chrono::milliseconds current_wait() const { return wait_; }
  // The socket, for the TFTP role's announcement (-1 when not connected).
  int fd() const { return fd_; }

 private:
  // Drops the bytes still buffered and those waiting on the socket.
  void drain();
  // Reads what has arrived into in_, waiting until `deadline` at most (the
  // first read of a reply passes the whole wait as `whole`, else 0). 0; 340
  // nothing came in time; 300 failed or closed.
  int32_t fill(std::chrono::steady_clock::time_point deadline, std::chrono::microseconds whole);
  // SO_RCVTIMEO, set only when it changes. False when it cannot be set.
  bool set_receive_timeout(std::chrono::microseconds t);

  int fd_ = -1;
  // Bytes read from the socket and not yet taken by a frame: [in_pos_,
  // in_end_) of in_. Dropped when the connection ends, and before a send
  // together with the bytes still on the socket when a frame was left
  // unfinished (`unsettled_`: a receive failed or timed out mid-way, or
  // bytes beyond the last frame were read).
  std::array<uint8_t, 2 * devlib::kReceiveBufferSize> in_;
  size_t in_pos_ = 0;
  size_t in_end_ = 0;
  bool unsettled_ = false;
  std::chrono::microseconds receive_timeout_{};  // as last set on fd_ (0: none, blocks without end)
  std::chrono::seconds normal_{0};
  std::chrono::seconds long_{0};
  std::chrono::milliseconds wait_{0};
  bool glance_ = false;  // wait_ is a glance's (ReplyWait::kGlance)
  std::array<uint8_t, 4> local_{};
  int32_t file_number_ = 0;
};

}  // namespace tonmar
