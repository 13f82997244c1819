/*
 * Holds what the transports and exports share: the two profiles, the send-and-receive loop,
 * argument checks, descriptor waits and scaled time. Exports call exchange() or send_no_reply(),
 * which reach the transport through Link's virtual methods and take their pacing from its profile.
 * Durations pass through times() with one of two multipliers read from the environment, so a
 * changed variable takes effect at the next wait.
 */
#include "devlib/common/link.h"

#include "platform/readfile.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace devlib {

using std::chrono::milliseconds;

const LinkProfile kSerialProfile{
    .kind = LinkKind::kSerial,
    .filler = 0xFF,
    .slot_prefix = true,
    .pads_requests = true,
    .reply_pad = false,
    .ff_in_clock_and_reset = true,
    .ascii_clock_digits = false,
    .flash_clear_guard = false,
    .min_slot = -1,
    .short_send_wait = milliseconds(10),
    .long_send_wait = milliseconds(500),
    .no_reply_wait = milliseconds(130),
    .normal_timeout = milliseconds(20000),
    .flash_timeout = milliseconds(90000),
};

const LinkProfile kLanProfile{
    .kind = LinkKind::kLan,
    .filler = 0x00,
    .slot_prefix = false,
    .pads_requests = true,
    .reply_pad = true,
    .ff_in_clock_and_reset = false,
    .ascii_clock_digits = true,
    .flash_clear_guard = true,
    .min_slot = -1,
    .short_send_wait = milliseconds(0),
    .long_send_wait = milliseconds(0),
    .no_reply_wait = milliseconds(30),
    .normal_timeout = milliseconds(20000),
    .flash_timeout = milliseconds(120000),
};

void Link::pause(milliseconds d) { sleep_scaled(d); }

int32_t exchange(Link& link, const DeviceMessage& request, int32_t slot, Reply& reply, SendWait wait, Match match) {
  // Any send failure becomes the same code here, including a send time-out.
  if (link.send(request.view(), slot, wait) != 0) return rc::kWriteFailed;
  for (;;) {
    int32_t rc = link.receive(request.view(), slot, reply, match);
    if (rc != rc::kNotMine) return rc;
  }
}

int32_t send_no_reply(Link& link, const DeviceMessage& request, int32_t slot) {
  if (link.send(request.view(), slot, SendWait::kNone) != 0) return rc::kWriteFailed;
  link.pause(link.profile().no_reply_wait);
  return 0;
}

int32_t check_slot(const LinkProfile& p, int32_t slot) {
  return (slot > kMaxSlot || slot < p.min_slot) ? rc::kBadSlot : 0;
}

int32_t check_count(int32_t count, int32_t limit) { return (count < 0 || count > limit) ? rc::kBadCount : 0; }

int32_t tm_mans_seconds() {
  std::FILE* f = kiptel::OpenRegularFileStream("tm_mans.txt");
  if (!f) return 0;
  char text[4] = {0, 0, 0, 0};
  // At most three characters are read, which leaves room for the terminator: "1200" counts as 120,
  // and "45" with a line end as 45.
  size_t n = std::fread(text, 1, 3, f);
  std::fclose(f);
  text[n] = '\0';
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  return (end == text || v <= 0) ? 0 : static_cast<int32_t>(v);
}

int wait_fd(int fd, short events, std::chrono::steady_clock::time_point deadline, short* revents) {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    // Rounded up: a wait cut to whole milliseconds downwards would poll
    // with 0 in its last millisecond, over and over.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Past the deadline the descriptor is still polled once without waiting, so one that is
    // already ready is reported as ready.
    if (left < 0) left = 0;
    pollfd p{fd, events, 0};
    // The cap keeps the count within poll()'s int argument. A capped wait can end before the
    // deadline, which is why a result of 0 is checked against the clock below.
    int r = ::poll(&p, 1, static_cast<int>(left > 2000000000 ? 2000000000 : left));
    // The remaining time is worked out again on each pass, so repeated signals do not extend the
    // wait.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) {
      if (Clock::now() < deadline) continue;
      return 0;
    }
    if (revents) *revents = p.revents;
    if (p.revents & POLLNVAL) return -1;
    // An error or hang-up on the descriptor also returns 1; a caller that must tell them apart has
    // to look at *revents.
    return 1;
  }
}

bool set_socket_receive_timeout(int fd, std::chrono::microseconds t) {
  timeval tv{};
  // Split into whole seconds and the rest: 1,500,000 us becomes 1 s and 500,000 us.
  tv.tv_sec = static_cast<time_t>(t.count() / 1000000);
  tv.tv_usec = static_cast<suseconds_t>(t.count() % 1000000);
  return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

namespace {

// A multiplier read from the environment variable `name`: its value when it
// is a number above 0 and at most 1000, else `fallback`. Read at every wait,
// parsed only when the text changes (texts too long to keep are parsed every
// time); each variable keeps its own text.
struct ScaleText {
  char text[32] = "";
  double value = 1.0;
};

double scale_from(const char* s, ScaleText& kept, double fallback) {
  if (std::strncmp(kept.text, s, sizeof kept.text) == 0) return kept.value;
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  const bool number = end != s && std::isfinite(v) && v > 0.0 && v <= 1000.0;
  // The fallback is not kept, because it may itself be a scale that changes between calls.
  if (!number) return fallback;
  if (std::strlen(s) < sizeof kept.text) {
    std::strcpy(kept.text, s);
    kept.value = v;
  }
  return v;
}

std::chrono::microseconds times(std::chrono::microseconds d, double scale) {
  if (d.count() <= 0) return std::chrono::microseconds(0);
  double v = static_cast<double>(d.count()) * scale;
  auto us = static_cast<long long>(std::llround(v));
  // A short wait must not round to 0, which as a socket time-out would mean no limit: 10 us at
  // 0.01 is 0.1 us and becomes 1 us.
  return std::chrono::microseconds(us < 1 ? 1 : us);
}

}  // namespace

double time_scale() {
  const char* s = std::getenv("KOB_TIME_SCALE");
  if (!s || !*s) return 1.0;
  // One copy per thread, so the kept text and value need no lock.
  thread_local ScaleText kept;
  return scale_from(s, kept, 1.0);
}

double timeout_scale() {
  const char* s = std::getenv("KOB_TIMEOUT_SCALE");
  // With only KOB_TIME_SCALE set, to 0.01, a 20,000 ms time-out shrinks to 200 ms as well.
  if (!s || !*s) return time_scale();
  thread_local ScaleText kept;
  return scale_from(s, kept, time_scale());
}

std::chrono::microseconds scaled(std::chrono::microseconds d) { return times(d, time_scale()); }

std::chrono::microseconds scaled_timeout(std::chrono::microseconds d) { return times(d, timeout_scale()); }

void sleep_scaled(milliseconds d) {
  auto s = scaled(d);
  if (s.count() > 0) std::this_thread::sleep_for(s);
}

}  // namespace devlib
