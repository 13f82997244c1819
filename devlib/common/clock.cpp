// Clock read and set.
#include "devlib/common/clock.h"

#include <memory>

#include "devlib/common/device_message.h"
#include "devlib/common/memory.h"

namespace devlib {

// Nibbles are not checked against 9: 0x59 gives 5 * 10 + 9 = 59, and 0x1A gives 20.
int32_t from_bcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

std::array<uint8_t, 12> clock_digits(const int32_t* time, const int32_t* date) {
  // The date goes first because the digits leave in the order YYMMDDhhmmss, although the
  // parameters name the time first.
  const int32_t values[6] = {date[0], date[1], date[2], time[0], time[1], time[2]};
  std::array<uint8_t, 12> d{};
  for (size_t i = 0; i < 6; ++i) {
    // The second modulo lifts a negative remainder into 0..99: 2024 gives 24 and -1 gives 99, so
    // both digits below stay within 0..9.
    int32_t v = ((values[i] % 100) + 100) % 100;
    d[2 * i] = uint8_t(v / 10);
    d[2 * i + 1] = uint8_t(v % 10);
  }
  return d;
}

int32_t get_kob_time(Link& link, int32_t slot, int32_t* time, int32_t* date) {
  const int32_t b = base::kGetKobTime;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  uint8_t bcd[6];
  if (int32_t rc = read_mem(link, slot, 0, kDataSegment, kClockOff, sizeof bcd, bcd)) return b + rc;
  // The six bytes hold the date before the time, so bcd[3] is the hour. A failed read returns
  // above and leaves both output arrays untouched.
  for (size_t i = 0; i < 3; ++i) {
    date[i] = from_bcd(bcd[i]);
    time[i] = from_bcd(bcd[3 + i]);
  }
  return with_base(b, line.close());
}

int32_t set_kob_time(Link& link, int32_t slot, const int32_t* time, const int32_t* date) {
  const int32_t b = base::kSetKobTime;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  if (int32_t rc = link.set_reply_wait(ReplyWait::kNormal)) return b + rc;
  auto digits = clock_digits(time, date);
  DeviceMessage m = make_set_clock(link.profile(), digits);
  LineSession line(link);
  if (int32_t rc = line.open()) return b + rc;
  if (int32_t rc = send_no_reply(link, m, slot)) return b + rc;
  return with_base(b, line.close());
}

}  // namespace devlib
