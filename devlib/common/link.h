// The link: what an export needs from a transport. Brevik (serial line) and
// Tonmar (TCP) each implement it once; every command export is written once
// over it, and the few byte and timing differences of the two libraries are
// read from the link's profile.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "devlib/common/device_message.h"
#include "devlib/common/result_codes.h"

namespace devlib {

enum class LinkKind { kSerial, kLan };

// Byte and timing differences of the two libraries.
struct LinkProfile {
  LinkKind kind;
  uint8_t filler;              // [6..15] of every request: 0xFF serial, 0x00 LAN
  bool slot_prefix;            // serial frames carry 0x01 + slot before the message
  bool pads_requests;          // an odd message is followed by a 0x00 pad byte (both; see Link::send)
  bool reply_pad;              // replies carry the pad byte (LAN yes, serial no)
  bool ff_in_clock_and_reset;  // [5] = 0xFF in F3 and FB (serial)
  bool ascii_clock_digits;     // F3 digits as characters "0".."9" (LAN)
  bool flash_clear_guard;      // FE carries the three guard bytes (LAN)
  int32_t min_slot;            // lowest accepted slot number
  std::chrono::milliseconds short_send_wait;   // before most writes: 10 ms serial, 0 LAN
  std::chrono::milliseconds long_send_wait;    // write by first and last offset: 500 ms serial
  std::chrono::milliseconds no_reply_wait;     // after a request without reply: 130 / 30 ms
  std::chrono::milliseconds normal_timeout;    // reply time-out of every export
  std::chrono::milliseconds flash_timeout;     // FRomClear: 90 s serial, 120 s LAN
};

extern const LinkProfile kSerialProfile;
extern const LinkProfile kLanProfile;

// Wait before the request is written (serial only; the LAN sends at once).
enum class SendWait { kNone, kShort, kLong };

// Which reply time-out a call uses. kGlance: a look for an answer that may
// well not come and is taken later when it comes late (`custom` under the
// time scale, not a time-out).
enum class ReplyWait { kNormal, kLong, kCustom, kGlance };

class Link {
 public:
  virtual ~Link() = default;
  virtual const LinkProfile& profile() const = 0;

  // Start of a call: sets the reply time-out (kCustom, kGlance: `custom`,
  // before the scale). 0, or 340 when the line refuses the setting.
  virtual int32_t set_reply_wait(ReplyWait wait, std::chrono::milliseconds custom = {}) = 0;
  // Serial: raise DTR and wait for DSR (StartCom); drop DTR (EndCom).
  // LAN: nothing, 0.
  virtual int32_t raise_line() = 0;
  virtual int32_t drop_line() = 0;
  // Sends one message (without pad) to `slot` (serial frame prefix; the LAN
  // ignores it). An odd message gets its 0x00 pad byte unless `pad` is false
  // (Brevik's ED package blocks). Serial purges the line first and waits
  // `wait`; the LAN drops bytes still waiting on the socket first.
  // 0; 310 failed; the LAN returns 340 when the send timed out (exchange()
  // turns every failure into 310; the ED and TFTP senders pass 340 on).
  virtual int32_t send(std::span<const uint8_t> message, int32_t slot, SendWait wait, bool pad = true) = 0;
  // Receives one reply into `reply` and judges it against `request` sent to
  // `slot`: 0; the status byte (1..255); 400 another request's reply; 380
  // the length field does not fit the frame (serial) or the frame does not
  // fit the receive buffer (both); 302 check byte or sum; 300 read failed or
  // the device closed the connection; 301 (serial) / 340 (LAN) nothing in
  // time (the LAN's wait bounds the whole reply, not only its first byte).
  virtual int32_t receive(std::span<const uint8_t> request, int32_t slot, Reply& reply,
                          Match match = Match::kStandard) = 0;
  // Sleeps `d` under the time scale.
  virtual void pause(std::chrono::milliseconds d);
  // Whether bytes of a reply were read ahead and wait for a receive, and a
  // descriptor that turns readable when more arrive (-1: the link offers
  // none). The TFTP role watches the slot's connection with them while a
  // transfer runs.
  virtual bool reply_buffered() const { return false; }
  virtual int reply_fd() const { return -1; }

  // The library's receive buffer: a reply that is copied out before the
  // call returns (LSendReq, memory reads) is received here rather than into
  // a fresh, zeroed buffer each time. Used under the library's lock; nothing
  // that holds it calls another user of it.
  Reply& receive_buffer() { return receive_buffer_; }

 private:
  Reply receive_buffer_;
};

// Send, then receive until a reply belongs to the request. Returns the low
// code (0 on success); the caller adds its base.
int32_t exchange(Link& link, const DeviceMessage& request, int32_t slot, Reply& reply,
                 SendWait wait = SendWait::kNone, Match match = Match::kStandard);
// Send a request that has no reply, then wait the profile's no-reply wait.
int32_t send_no_reply(Link& link, const DeviceMessage& request, int32_t slot);

// Raises the line for one export and drops it again on every path. A
// serial export that brackets itself does:
//   LineSession line(link);
//   if (int32_t rc = line.open()) return with_base(base, rc);
//   ... exchanges ...
//   return with_base(base, line.close());   // or ignore close()'s result
class LineSession {
 public:
  explicit LineSession(Link& link) : link_(link) {}
  ~LineSession() {
    if (raised_) link_.drop_line();
  }
  LineSession(const LineSession&) = delete;
  LineSession& operator=(const LineSession&) = delete;
  int32_t open() {
    int32_t rc = link_.raise_line();
    raised_ = rc == 0;
    return rc;
  }
  // Normal reply time-out, then the line: how most exchanges begin.
  int32_t open_normal() {
    if (int32_t rc = link_.set_reply_wait(ReplyWait::kNormal)) return rc;
    return open();
  }
  int32_t close() {
    if (!raised_) return 0;
    raised_ = false;
    return link_.drop_line();
  }

 private:
  Link& link_;
  bool raised_ = false;
};

// ---- Argument checks shared by the exports (each returns 0 or a low code) ----

// 360 when the slot is above 14 or below the profile's lowest slot (-1).
int32_t check_slot(const LinkProfile& p, int32_t slot);
// 363 when count is negative or above `limit`.
int32_t check_count(int32_t count, int32_t limit = kMaxTransfer);

// ---- Time ----

// The number N of seconds in the optional file "tm_mans.txt" of the working
// folder (its first three characters, decimal): the wait for the first block
// of the maintenance-data transfers. 0 when the file is missing or N is not a
// positive number (the callers then use their default).
int32_t tm_mans_seconds();

// poll() one descriptor for `events` until `deadline`, retrying on EINTR:
// 1 ready, 0 timed out, -1 failed (also for a descriptor that is not open).
// The events seen are stored in *revents when it is given.
int wait_fd(int fd, short events, std::chrono::steady_clock::time_point deadline, short* revents = nullptr);

// Sets the socket's receive time-out (SO_RCVTIMEO) to `t`, which must be
// positive (0 would mean no limit). False when it cannot be set.
bool set_socket_receive_timeout(int fd, std::chrono::microseconds t);

// Two multipliers shorten the libraries' times for tests (both 1 for the
// program): the time scale paces the protocol (the waits before a write, after
// a request without reply, between polls of a line), the time-out scale
// bounds how long something awaited may take (a reply, a connection, DSR, a
// transfer's first or next packet). A test makes the pace quick and leaves
// the time-outs long, so that a loaded machine that stalls a process for a
// while does not end a call; a test that means to reach a time-out shortens
// the time-outs itself.
//
// The multiplier from KOB_TIME_SCALE (default 1; tests use e.g. 0.01).
double time_scale();
// The multiplier from KOB_TIMEOUT_SCALE (default: the time scale).
double timeout_scale();
// d under the time scale (at least 1 us when d is not zero).
std::chrono::microseconds scaled(std::chrono::microseconds d);
// d under the time-out scale (at least 1 us when d is not zero).
std::chrono::microseconds scaled_timeout(std::chrono::microseconds d);
// Sleeps d under the time scale.
void sleep_scaled(std::chrono::milliseconds d);

}  // namespace devlib
