// Request templates, byte helpers and reply matching.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "devlib/common/bytes.h"
#include "devlib/common/device_message.h"
#include "devlib/common/link.h"

namespace {

using namespace devlib;

// Spaces may separate whole bytes, which lets the tables show the fields in groups; a space inside
// a pair would break the reading. An unpaired last digit is dropped.
std::vector<uint8_t> hex(const std::string& s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < s.size();) {
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

TEST(DevlibBytes, BigAndLittleEndian) {
  uint8_t b[4];
  put_be16(b, 0x1234);
  EXPECT_EQ(b[0], 0x12);
  // Writing in one byte order and reading in the other shows the layout in memory, which a
  // matching pair of helpers with the same mistake would hide: 12 34 read as little-endian is
  // 0x3412.
  EXPECT_EQ(get_le16(b), 0x3412);
  put_le32(b, 0x01020304);
  EXPECT_EQ(b[0], 0x04);
  EXPECT_EQ(get_be32(b), 0x04030201u);
  put_be32(b, 0xA1B2C3D4);
  EXPECT_EQ(get_be32(b), 0xA1B2C3D4u);
}

TEST(DevlibBytes, ReaderRefusesReadsPastTheEnd) {
  const uint8_t data[] = {0x01, 0x02, 0x03};
  ByteReader r(data, sizeof data);
  uint16_t v = 0xFFFF;
  EXPECT_TRUE(r.be16(v));
  EXPECT_EQ(v, 0x0102);
  uint16_t w = 0xBEEF;
  EXPECT_FALSE(r.le16(w));  // one byte left
  EXPECT_EQ(w, 0xBEEF);     // untouched
  uint8_t x = 0;
  // One byte is still unread, but the failed le16() has made the reader bad for good. A parser can
  // therefore read several fields and check ok() once at the end.
  EXPECT_FALSE(r.u8(x));  // the reader stays bad
  EXPECT_FALSE(r.ok());
  // A fresh reader, so the failure above plays no part: a request for 4 of 3 bytes yields nothing,
  // not the 3 that exist.
  EXPECT_TRUE(ByteReader(data, 3).bytes(4).empty());
}

// `bytes` is the whole message before framing, written in hex with spaces between the fields.
struct TemplateCase {
  const char* name;
  DeviceMessage message;
  const char* bytes;
};

// Bytes 2 and 3 of each template hold its size less 4: an E1 request has 18 bytes and carries
// 000E. Memory requests end with the first and the last offset, the last one included, so 3 bytes
// written at F000 give F000 F002. The two profiles differ mainly in the filler, mostly FF for
// serial and 00 for LAN.
TEST(DevlibTemplates, BytesOfEveryTemplate) {
  // One digit per element. The serial clock request sends them as values (2 as 02), the LAN one as
  // ASCII characters (2 as 32).
  const uint8_t digits[12] = {2, 6, 1, 2, 3, 1, 2, 3, 5, 9, 0, 7};
  const uint8_t data3[] = {0xAA, 0xBB, 0xCC};
  const auto& S = kSerialProfile;
  const auto& L = kLanProfile;
  const TemplateCase cases[] = {
      {"serial E1 slot 3", make_status_request(S, 3), "80B1000E E100 FFFFFFFFFFFFFFFFFFFF 0301"},
      {"lan E1 slot 14", make_status_request(L, 14), "80B1000E E100 00000000000000000000 0E01"},
      {"serial E2 whole device", make_diag_request(S, -1, 3), "80B1000E E200 FFFFFFFFFFFFFFFFFFFF FF03"},
      {"serial E3 whole device", make_init_tables_request(S, -1), "80B1000E E300 FFFFFFFFFFFFFFFFFFFF FF00"},
      {"serial E5 has zero filler", make_ext_area_check(S), "80B1000C E500 00000000000000000000"},
      {"lan E5", make_ext_area_check(L), "80B1000C E500 00000000000000000000"},
      {"serial F2", make_mem_read(S, 0, 0x3000, 0x0005, 0x000A),
       "80B10014 F200 FFFFFFFFFFFFFFFFFFFF 0000 3000 0005 000A"},
      {"lan F2 module 1 sent as 2", make_mem_read(L, 1, 0x3E40, 0x0000, 0x07FF),
       "80B10014 F200 00000000000000000000 0200 3E40 0000 07FF"},
      {"serial F9 odd count", make_mem_write(S, 2, kWriteMemory, 0x3000, 0xF000, data3),
       "80B10017 F900 FFFFFFFFFFFFFFFFFFFF 0200 3000 F000 F002 AABBCC"},
      {"lan F9 program", make_mem_write(L, 0, kWriteProgram, 0x3000, 0x0100, data3),
       "80B10017 F900 00000000000000000000 00FF 3000 0100 0102 AABBCC"},
      {"serial F3 values, FF at 5", make_set_clock(S, std::span<const uint8_t, 12>(digits)),
       "80B1001A F3FF FFFFFFFFFFFFFFFFFFFF 0000 020601020301020305090007"},
      {"lan F3 characters", make_set_clock(L, std::span<const uint8_t, 12>(digits)),
       "80B1001A F300 00000000000000000000 0000 323631323331323335393037"},
      {"serial FB", make_reset(S), "80B1000E FBFF FFFFFFFFFFFFFFFFFFFF 0000"},
      {"lan FB", make_reset(L), "80B1000E FB00 00000000000000000000 0000"},
      {"serial FE mode 1", make_flash_clear(S, 1), "80B1000E FE00 FFFFFFFFFFFFFFFFFFFF 8200"},
      {"serial FE mode 0", make_flash_clear(S, 0), "80B1000E FE00 FFFFFFFFFFFFFFFFFFFF 0000"},
      {"lan FE with guard", make_flash_clear(L, 0), "80B10012 FE00 00000000000000000000 0000 5AA53C 00"},
      {"serial F1", make_trace_read(S, 4), "80B1000E F100 FFFFFFFFFFFFFFFFFFFF 0204"},
      {"serial F6", make_error_log_read(S), "80B1000E F600 FFFFFFFFFFFFFFFFFFFF 0501"},
      {"serial F7", make_loopback(S, 7, 21), "80B1000E F700 FFFFFFFFFFFFFFFFFFFF 0715"},
      {"serial F0 act", make_net_data(S, kNetSubAct, 1, data3),
       "80B10013 F000 FFFF0101FFFFFFFFFFFF 1101 0001 AABBCC"},
      {"lan F0 act starts B0", make_net_data(L, kNetSubAct, 1, data3),
       "B0B10013 F000 00000000000000000000 1101 0001 AABBCC"},
      {"lan F0 nac keeps 80", make_net_data(L, kNetSubNac, 0xFF01, {}), "80B10010 F000 00000000000000000000 0301 FF01"},
      {"serial ED header", make_block_header(S, 0x04, 0x01), "80B1000C ED00 FFFF0401FFFFFFFFFFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.message.bytes(), hex(c.bytes)) << c.name;
  }
}

// Data beyond 2048 bytes is cut without an error, so a caller that must not lose any has to use
// check_count() first. The header describes what is really sent: length 20 + 2048 and last offset
// 0 + 2048 - 1 = 2047.
TEST(DevlibTemplates, LongestWriteIsCutAtTheLimit) {
  std::vector<uint8_t> data(3000, 0x11);
  auto m = make_mem_write(kSerialProfile, 0, kWriteMemory, 0x3000, 0, data);
  EXPECT_EQ(m.size(), 24u + 2048u);
  EXPECT_EQ(get_be16(&m.bytes()[2]), 20 + 2048);
  EXPECT_EQ(get_be16(&m.bytes()[22]), 2047);
}

// The reply under test is a copy of the request with at most one byte changed, so each row shows
// whether that byte or the slot takes part in the match.
struct MatchCase {
  const char* name;
  uint8_t code;
  uint8_t reply_slot;
  int changed_byte;  // -1: none
  Match match;
  bool belongs;
};

// How much must agree depends on the request code. E1 needs the slot and byte 16, F2 also the
// address but not the module byte, and F9 accepts another offset. E5 ignores the slot, F6 accepts
// even another code, and FB accepts nothing.
TEST(DevlibMatching, SerialTable) {
  const MatchCase cases[] = {
      {"E1 same", 0xE1, 3, -1, Match::kStandard, true},
      {"E1 other [16]", 0xE1, 3, 16, Match::kStandard, false},
      {"E1 other slot", 0xE1, 4, -1, Match::kStandard, false},
      {"E5 other slot still mine", 0xE5, 9, -1, Match::kStandard, true},
      {"F2 other last offset", 0xF2, 3, 23, Match::kStandard, false},
      {"F2 other offset in storage dump", 0xF2, 3, 23, Match::kSlotAndCode, true},
      {"F2 module byte not compared", 0xF2, 3, 16, Match::kStandard, true},
      {"F9 slot and code", 0xF9, 3, 20, Match::kStandard, true},
      {"F6 always", 0xF6, 9, 4, Match::kStandard, true},
      {"F7 other octet", 0xF7, 3, 17, Match::kStandard, false},
      {"FB never", 0xFB, 3, -1, Match::kStandard, false},
      {"other code", 0xF9, 3, 4, Match::kStandard, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> request(24, 0);
    request[0] = 0x80;
    request[1] = 0xB1;
    request[4] = c.code;
    // Bytes 16 to 23 hold their own index, so no two are alike and a comparison at the wrong
    // position would fail.
    for (size_t i = 16; i < 24; ++i) request[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> reply = request;
    // Flipping one bit always gives a different value, whatever the byte held.
    if (c.changed_byte >= 0) reply[static_cast<size_t>(c.changed_byte)] ^= 0x01;
    EXPECT_EQ(serial_reply_belongs(request, 3, reply, c.reply_slot, c.match), c.belongs) << c.name;
  }
}

TEST(DevlibMatching, LanNeedsSwappedClassBytes) {
  auto request = make_mem_read(kLanProfile, 0, 0x3000, 0, 15).bytes();
  auto reply = request;
  EXPECT_FALSE(lan_reply_belongs(request, reply));  // 80 B1 not swapped
  reply[0] = 0xB1;
  reply[1] = 0x80;
  EXPECT_TRUE(lan_reply_belongs(request, reply));
  reply[4] = 0xF9;
  EXPECT_FALSE(lan_reply_belongs(request, reply));
  // A memory read's reply echoes the address it answers (segment, first and
  // last offset): another address is another read's reply, except in the
  // storage dump, which matches its own code.
  reply[4] = 0xF2;
  // All six address bytes are tried one by one, so a comparison that stops short of the last
  // offset's low byte is caught.
  for (int byte : {18, 19, 20, 21, 22, 23}) {
    auto other = reply;
    other[static_cast<size_t>(byte)] ^= 0x01;
    EXPECT_FALSE(lan_reply_belongs(request, other)) << byte;
    EXPECT_TRUE(lan_reply_belongs(request, other, Match::kSlotAndCode)) << byte;
  }
  auto module = reply;
  module[16] ^= 0x02;  // the module byte is not echoed for certain
  EXPECT_TRUE(lan_reply_belongs(request, module));
  // An act request starts with B0 B1, so its reply starts with B1 B0. The rule is that the two
  // bytes are swapped, not that a reply starts with B1 80.
  auto act = make_net_data(kLanProfile, kNetSubAct, 1, {}).bytes();
  auto act_reply = act;
  act_reply[0] = 0xB1;
  act_reply[1] = 0xB0;
  EXPECT_TRUE(lan_reply_belongs(act, act_reply));
}

// Valid slots run from -1, the whole device, to 14. The count limit is 2048 unless the caller
// passes another one.
TEST(DevlibArgs, SlotAndCount) {
  struct {
    int32_t slot;
    int32_t expect;
  } slots[] = {{-2, 360}, {-1, 0}, {0, 0}, {14, 0}, {15, 360}};
  for (auto s : slots) EXPECT_EQ(check_slot(kSerialProfile, s.slot), s.expect) << s.slot;
  EXPECT_EQ(check_count(2048), 0);
  EXPECT_EQ(check_count(2049), 363);
  EXPECT_EQ(check_count(-1), 363);
  EXPECT_EQ(check_count(4096, 4096), 0);
  // The base is added to failures only: 6000 + 380 = 6380, while 0 stays 0, so success can still
  // be tested against zero.
  EXPECT_EQ(with_base(base::kMemDump, 380), 6380);
  EXPECT_EQ(with_base(base::kMemDump, 0), 0);
}

// Only a positive number is taken as the scale; empty text, words, zero and negative values all
// mean 1.0.
TEST(DevlibTimeScale, ParsesTheMultiplier) {
  struct {
    const char* value;
    double scale;
  } cases[] = {{"0.01", 0.01}, {"1", 1.0}, {"", 1.0}, {"abc", 1.0}, {"-3", 1.0}, {"0", 1.0}};
  const char* old = std::getenv("KOB_TIME_SCALE");
  // Copied into a string because the pointer from getenv() may no longer be valid once setenv()
  // has changed the variable.
  std::string saved = old ? old : "";
  for (auto c : cases) {
    setenv("KOB_TIME_SCALE", c.value, 1);
    EXPECT_DOUBLE_EQ(time_scale(), c.scale) << c.value;
  }
  setenv("KOB_TIME_SCALE", "0.5", 1);
  // 20 ms * 0.5 = 10 ms, and the result counts in microseconds.
  EXPECT_EQ(scaled(std::chrono::milliseconds(20)).count(), 10000);
  if (old)
    setenv("KOB_TIME_SCALE", saved.c_str(), 1);
  else
    unsetenv("KOB_TIME_SCALE");
}

// The time-outs follow the time scale unless their own scale is given (a
// test keeps them whole while the pace is quick).
TEST(DevlibTimeScale, TimeoutsHaveAScaleOfTheirOwn) {
  struct {
    const char* pace;     // KOB_TIME_SCALE
    const char* timeout;  // KOB_TIMEOUT_SCALE (nullptr: not set)
    // A usable KOB_TIMEOUT_SCALE wins. When it is unset, empty, no number or zero, the pace is
    // used instead, and 1.0 if that gives nothing either.
    double scale;
  } cases[] = {{"0.01", nullptr, 0.01}, {"0.01", "", 0.01},   {"0.01", "1", 1.0},  {"0.01", "0.05", 0.05},
               {"0.01", "abc", 0.01},   {"0.01", "0", 0.01},  {"1", "0.01", 0.01}, {"", nullptr, 1.0}};
  const char* old_pace = std::getenv("KOB_TIME_SCALE");
  const char* old_timeout = std::getenv("KOB_TIMEOUT_SCALE");
  const std::string saved_pace = old_pace ? old_pace : "";
  const std::string saved_timeout = old_timeout ? old_timeout : "";
  for (auto c : cases) {
    setenv("KOB_TIME_SCALE", c.pace, 1);
    if (c.timeout)
      setenv("KOB_TIMEOUT_SCALE", c.timeout, 1);
    else
      unsetenv("KOB_TIMEOUT_SCALE");
    const std::string what = std::string(c.pace) + " / " + (c.timeout ? c.timeout : "(unset)");
    EXPECT_DOUBLE_EQ(timeout_scale(), c.scale) << what;
    // 20 s are 20e6 microseconds, so a scale of 0.05 gives 1000000. The product is rounded because
    // 0.05 and 0.01 have no exact binary form.
    EXPECT_EQ(scaled_timeout(std::chrono::seconds(20)).count(), std::llround(20e6 * c.scale)) << what;
  }
  // The pace does not follow the time-outs.
  setenv("KOB_TIME_SCALE", "0.01", 1);
  setenv("KOB_TIMEOUT_SCALE", "1", 1);
  // 500 ms * 0.01 = 5 ms, or 5000 microseconds; had the time-out scale of 1 been applied, it would
  // be 500000.
  EXPECT_EQ(scaled(std::chrono::milliseconds(500)).count(), 5000);
  if (old_pace)
    setenv("KOB_TIME_SCALE", saved_pace.c_str(), 1);
  else
    unsetenv("KOB_TIME_SCALE");
  if (old_timeout)
    setenv("KOB_TIMEOUT_SCALE", saved_timeout.c_str(), 1);
  else
    unsetenv("KOB_TIMEOUT_SCALE");
}

}  // namespace
