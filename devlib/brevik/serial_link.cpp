#include "devlib/brevik/serial_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "devlib/common/serial_frame.h"

namespace brevik {

using namespace devlib;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

std::string com_path(int32_t port_index) {
  int n = (port_index >= 1 && port_index <= 3) ? port_index + 1 : 1;
  char name[16];
  std::snprintf(name, sizeof name, "KOB_COM%d", n);
  const char* v = std::getenv(name);
  if (v && *v) return v;
  return "/dev/ttyS" + std::to_string(n - 1);
}

int32_t first_block_timeout_ms() {
  const int32_t n = tm_mans_seconds();
  return n > 0 ? n * 500 : 150000;
}

int32_t SerialLink::open(int32_t port_index) {
  if (fd_ >= 0) return 0;
  const std::string path = com_path(port_index);
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return rc::kOpenFailed;
  // Not shared: no second opener while we hold it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return rc::kOpenFailed;
  }
  ::ioctl(fd, TIOCEXCL);
  fd_ = fd;
  // Input and output buffer sizes are the driver's on this system.
  if (::tcflush(fd_, TCIOFLUSH) != 0) return rc::kPurgeFailed;  // the port stays open
  return 0;
}

int32_t SerialLink::save() {
  termios t{};
  if (fd_ < 0) return rc::kOpenFailed;
  if (::tcgetattr(fd_, &t) != 0) return rc::kGetSettings;
  working_ = t;
  saved_ = t;
  saved_valid_ = true;
  return 0;
}

int32_t SerialLink::init() {
  storage_dump_ = false;
  if (fd_ < 0) return rc::kOpenFailed;
  termios t = working_;
  if (!saved_valid_ && ::tcgetattr(fd_, &t) != 0) return rc::kSetSettings;
  // 9,600 baud, 8 data bits, no parity, one stop bit, binary; CTS flow
  // control on the output; no XON/XOFF; nothing translated or echoed.
  ::cfsetispeed(&t, B9600);
  ::cfsetospeed(&t, B9600);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
  t.c_cflag |= CS8 | CREAD | CLOCAL | CRTSCTS;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP | IGNBRK | BRKINT | PARMRK | INLCR |
                                      IGNCR | ICRNL);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return rc::kSetSettings;
  // tcsetattr succeeds when any part was taken: read the settings back.
  termios back{};
  if (::tcgetattr(fd_, &back) != 0 || ::cfgetospeed(&back) != B9600 || (back.c_cflag & CSIZE) != CS8 ||
      (back.c_cflag & PARENB) || (back.c_lflag & ICANON))
    return rc::kSetSettings;
  working_ = t;
  if (set_dtr(false) != 0) return rc::kDtrFailed;
  pause(milliseconds(10));
  return set_reply_wait(ReplyWait::kNormal);
}

int32_t SerialLink::restore() {
  if (fd_ < 0) return rc::kOpenFailed;
  if (!saved_valid_ || ::tcsetattr(fd_, TCSANOW, &saved_) != 0) return rc::kSetSettings;
  return 0;
}

int32_t SerialLink::close() {
  if (fd_ < 0) return 0;
  ::ioctl(fd_, TIOCNXCL);
  // The descriptor is gone after close() whatever it reports.
  int r = ::close(fd_);
  fd_ = -1;
  return r == 0 ? 0 : rc::kCloseFailed;
}

int32_t SerialLink::set_reply_wait(ReplyWait wait, milliseconds custom) {
  if (fd_ < 0) return rc::kOpenFailed;
  switch (wait) {
    case ReplyWait::kNormal:
      timeout_ms_ = static_cast<int32_t>(profile().normal_timeout.count());
      break;
    case ReplyWait::kLong:
      timeout_ms_ = static_cast<int32_t>(profile().flash_timeout.count());
      break;
    case ReplyWait::kCustom:
    case ReplyWait::kGlance:
      if (custom.count() <= 0) return rc::kTimeoutSetting;
      timeout_ms_ = static_cast<int32_t>(custom.count());
      break;
  }
  glance_ = wait == ReplyWait::kGlance;
  return 0;
}

std::chrono::microseconds SerialLink::reply_wait(milliseconds d) const {
  return glance_ ? scaled(d) : scaled_timeout(d);
}

int32_t SerialLink::set_dtr(bool on) {
  int bits = TIOCM_DTR;
  if (fd_ < 0 || ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) != 0) return rc::kDtrFailed;
  return 0;
}

int32_t SerialLink::raise_line() {
  if (fd_ < 0) return rc::kOpenFailed;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (set_dtr(true) != 0) return rc::kDtrFailed;
    pause(milliseconds(10));
    // 1,000 polls 10 ms apart; where the pace is quicker than the time-outs
    // (tests), the polls go on until those 10 s under the time-out scale
    // have passed too.
    const auto until = Clock::now() + scaled_timeout(milliseconds(10000));
    for (int i = 0; i < 1000 || Clock::now() < until; ++i) {
      int bits = 0;
      if (::ioctl(fd_, TIOCMGET, &bits) != 0) {
        set_dtr(false);
        return rc::kModemStatus;
      }
      if (bits & TIOCM_DSR) return 0;
      pause(milliseconds(10));
    }
  }
  set_dtr(false);
  return rc::kNoDsr;
}

int32_t SerialLink::drop_line() {
  if (fd_ < 0) return rc::kOpenFailed;
  int32_t rc = set_dtr(false);
  pause(milliseconds(10));
  return rc;
}

int32_t SerialLink::send(std::span<const uint8_t> message, int32_t slot, SendWait wait, bool pad) {
  if (fd_ < 0) return rc::kWriteFailed;
  std::vector<uint8_t> payload(message.begin(), message.end());
  if (pad && payload.size() % 2) payload.push_back(0x00);
  const std::vector<uint8_t> frame = serial_encode(slot_byte(slot), payload);
  // Every earlier frame has left the port (each write waits for it below),
  // so clearing the transmit side too could only cut a frame of ours that a
  // slow peer has not taken yet: clear what was received.
  ::tcflush(fd_, TCIFLUSH);
  if (wait == SendWait::kShort) pause(profile().short_send_wait);
  if (wait == SendWait::kLong) pause(profile().long_send_wait);
  // One write of the whole frame; a slow line is given the read time-out.
  const auto deadline = Clock::now() + scaled_timeout(milliseconds(timeout_ms_));
  size_t done = 0;
  while (done < frame.size()) {
    ssize_t n = ::write(fd_, frame.data() + done, frame.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_fd(fd_, POLLOUT, deadline) == 1) continue;
    return rc::kWriteFailed;
  }
  // The frame is on the line before the caller goes on (a request without a
  // reply drops DTR soon after).
  while (::tcdrain(fd_) != 0 && errno == EINTR) {
  }
  return 0;
}

int32_t SerialLink::read_byte(uint8_t& b) {
  // One byte may take the total constant plus the multiplier: 2T.
  const auto deadline = Clock::now() + reply_wait(milliseconds(2LL * timeout_ms_));
  for (;;) {
    ssize_t n = ::read(fd_, &b, 1);
    if (n == 1) return 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int r = wait_fd(fd_, POLLIN, deadline);
      if (r == 0) return rc::kNoByte;
      if (r < 0) return rc::kReadFailed;
      continue;
    }
    // End of file (the line hung up) or a read error.
    return rc::kReadFailed;
  }
}

int32_t SerialLink::receive(std::span<const uint8_t> request, int32_t slot, Reply& reply, Match match) {
  reply.clear();
  if (fd_ < 0) return rc::kReadFailed;
  pause(milliseconds(250));
  SerialFrameDecoder decoder;
  for (;;) {
    uint8_t b = 0;
    if (int32_t rc = read_byte(b)) return rc;
    switch (decoder.push(b)) {
      case SerialFrameDecoder::Step::kMore:
        continue;
      case SerialFrameDecoder::Step::kOverflow:
        return rc::kBadLength;
      case SerialFrameDecoder::Step::kDone:
        return judge_serial_reply(decoder.frame(), request, slot_byte(slot), match, reply);
    }
  }
}

}  // namespace brevik
