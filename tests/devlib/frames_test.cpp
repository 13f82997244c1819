// The serial frame and the LAN frame: encoding, the receive state machines
// and the precedence of their verdicts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devlib/common/device_message.h"
#include "devlib/common/lan_frame.h"
#include "devlib/common/link.h"
#include "devlib/common/serial_frame.h"

namespace {

using namespace devlib;
using Bytes = std::vector<uint8_t>;

// Feeds bytes to a serial decoder; returns the frame when one completes.
Bytes decode_serial(const Bytes& wire, SerialFrameDecoder::Step* last = nullptr) {
  SerialFrameDecoder d;
  for (uint8_t b : wire) {
    auto s = d.push(b);
    if (last) *last = s;
    if (s == SerialFrameDecoder::Step::kDone) return Bytes(d.frame().begin(), d.frame().end());
    if (s == SerialFrameDecoder::Step::kOverflow) return {};
  }
  return {};
}

// A reply to `request` with its data, as the device builds it.
Bytes reply_to(const Bytes& request, const Bytes& data, bool lan) {
  Bytes r(request.begin(), request.begin() + 24);
  if (lan) std::swap(r[0], r[1]);
  r.insert(r.end(), data.begin(), data.end());
  put_be16(&r[2], static_cast<uint16_t>(r.size() - 4));
  return r;
}

TEST(DevlibSerialFrame, DoublesDleAndChecksThePayload) {
  const Bytes msg = {0x80, 0xB1, 0x00, 0x10, 0x03};
  const Bytes wire = serial_encode(0x10, msg);
  // DLE STX, 01, slot 10 doubled, message with 10 doubled, DLE ETX, check.
  const Bytes expect = {0x10, 0x02, 0x01, 0x10, 0x10, 0x80, 0xB1, 0x00, 0x10, 0x10, 0x03, 0x10, 0x03,
                        static_cast<uint8_t>(0x01 ^ 0x10 ^ 0x80 ^ 0xB1 ^ 0x00 ^ 0x10 ^ 0x03 ^ 0x03)};
  EXPECT_EQ(wire, expect);
  // Received back: doubled DLEs are stored once.
  const Bytes frame = decode_serial(wire);
  const Bytes stored = {0x10, 0x02, 0x01, 0x10, 0x80, 0xB1, 0x00, 0x10, 0x03, 0x10, 0x03, expect.back()};
  EXPECT_EQ(frame, stored);
}

TEST(DevlibSerialFrame, NoiseBeforeTheFrameIsDroppedAndLoneDleKept) {
  const Bytes msg = {0x80, 0xB1, 0x00, 0x02, 0xAA, 0xBB};
  Bytes wire = {0x55, 0x10, 0x41, 0xAA, 0x10};  // noise, DLE + other byte, DLE
  const Bytes frame_bytes = serial_encode(1, msg);
  wire.insert(wire.end(), frame_bytes.begin(), frame_bytes.end());
  EXPECT_EQ(decode_serial(wire).size(), 2 + 2 + msg.size() + 2 + 1);

  // Inside a frame, DLE followed by another byte keeps both.
  const Bytes inner = {0x10, 0x02, 0x01, 0x00, 0x10, 0x41, 0x10, 0x03, 0x00};
  EXPECT_EQ(decode_serial(inner), inner);
}

TEST(DevlibSerialFrame, NeverStoresBeyondTheReceiveBuffer) {
  Bytes wire = {0x10, 0x02};
  wire.insert(wire.end(), kReceiveBufferSize + 10, 0x41);
  SerialFrameDecoder::Step last{};
  EXPECT_TRUE(decode_serial(wire, &last).empty());
  EXPECT_EQ(last, SerialFrameDecoder::Step::kOverflow);
}

struct SerialVerdict {
  const char* name;
  uint8_t status;
  uint8_t slot;        // slot of the reply's prefix (request goes to 2)
  int length_delta;    // added to the length field
  bool bad_check;
  int32_t expect;
};

TEST(DevlibSerialFrame, VerdictPrecedence) {
  const Bytes request = make_mem_read(kSerialProfile, 0, 0x3000, 0x10, 0x13).bytes();
  const SerialVerdict cases[] = {
      {"good", 0, 2, 0, false, 0},
      {"status wins over bad check", 0x21, 2, 0, true, 0x21},
      {"status wins over another slot", 0x07, 5, 0, false, 0x07},
      {"another slot is not mine", 0, 5, 0, true, 400},
      {"length field off", 0, 2, 1, false, 380},
      {"bad check", 0, 2, 0, true, 302},
  };
  for (const auto& c : cases) {
    Bytes msg = reply_to(request, {1, 2, 3, 4}, false);
    msg[12] = c.status;
    put_be16(&msg[2], static_cast<uint16_t>(msg.size() - 4 + c.length_delta));
    Bytes wire = serial_encode(c.slot, msg);
    if (c.bad_check) wire.back() ^= 0xFF;
    Reply reply;
    EXPECT_EQ(judge_serial_reply(decode_serial(wire), request, 2, Match::kStandard, reply), c.expect) << c.name;
    if (c.expect == 0) {
      EXPECT_EQ(check_read_count(reply, 4), 0);
      EXPECT_EQ(check_read_count(reply, 5), 380);
      EXPECT_EQ(Bytes(reply.data().begin(), reply.data().end()), (Bytes{1, 2, 3, 4}));
    }
  }
}

TEST(DevlibSerialFrame, ShortFramesAreMalformedNotRead) {
  const Bytes request = make_status_request(kSerialProfile, 0).bytes();
  const Bytes tiny[] = {{0x10, 0x02, 0x10, 0x03, 0x03}, {0x10, 0x02, 0x01, 0x10, 0x03, 0x00}, {}};
  for (const auto& f : tiny) {
    Reply reply;
    EXPECT_EQ(judge_serial_reply(f, request, 0, Match::kStandard, reply), 380);
  }
}

TEST(DevlibLanFrame, PadAndSum) {
  // A 24-byte message goes out as 26 bytes: the sum of 11 words (bytes 2..23).
  Bytes msg(24);
  for (size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<uint8_t>(0xF0 + i);
  uint32_t sum = 0;
  for (size_t i = 2; i < 24; i += 2) sum += msg[i] | (msg[i + 1] << 8);
  const Bytes frame = lan_encode(msg);
  ASSERT_EQ(frame.size(), 26u);
  EXPECT_EQ(frame[24], static_cast<uint8_t>(sum));
  EXPECT_EQ(frame[25], static_cast<uint8_t>(sum >> 8));
  // An odd message is padded with 0x00 before the sum.
  const Bytes odd = {0x80, 0xB1, 0x00, 0x01, 0x7F};
  EXPECT_EQ(lan_encode(odd), (Bytes{0x80, 0xB1, 0x00, 0x01, 0x7F, 0x00, 0x7F, 0x01}));
}

struct LanVerdict {
  const char* name;
  uint8_t status;
  bool swapped;
  bool bad_sum;
  int32_t expect;
};

TEST(DevlibLanFrame, VerdictPrecedence) {
  const Bytes request = make_mem_read(kLanProfile, 0, 0x3000, 0x10, 0x12).bytes();
  const LanVerdict cases[] = {
      {"good", 0, true, false, 0},
      {"status wins over bad sum", 0x33, true, true, 0x33},
      {"unswapped class bytes", 0, false, false, 400},
      {"bad sum", 0, true, true, 302},
  };
  for (const auto& c : cases) {
    Bytes msg = reply_to(request, {9, 8, 7}, c.swapped);
    msg[12] = c.status;
    Bytes wire = lan_encode(msg);
    if (c.bad_sum) wire.back() ^= 0x01;
    // Fed one byte at a time, as a slow peer sends it.
    LanFrameDecoder d;
    for (uint8_t b : wire) {
      ASSERT_FALSE(d.done()) << c.name;
      EXPECT_EQ(d.feed({&b, 1}), 1u);
    }
    ASSERT_TRUE(d.done()) << c.name;
    Reply reply;
    EXPECT_EQ(judge_lan_reply(d, request, Match::kStandard, reply), c.expect) << c.name;
    if (c.expect == 0) {
      EXPECT_EQ(check_read_count(reply, 3), 0);
    }
  }
}

TEST(DevlibLanFrame, AnyCutOfTheStreamGivesTheSameFrames) {
  // Two frames back to back (odd and even length, the second with a bad
  // sum), cut at every pair of places: the decoder takes whole blocks, so
  // a word, the pad or the sum split between reads must come out the same.
  const Bytes request = make_mem_read(kLanProfile, 0, 0x3000, 0x10, 0x12).bytes();
  Bytes odd_data(77), even_data(1030);
  for (size_t i = 0; i < odd_data.size(); ++i) odd_data[i] = static_cast<uint8_t>(0xF0 + i * 13);
  for (size_t i = 0; i < even_data.size(); ++i) even_data[i] = static_cast<uint8_t>(0xFF - i * 7);
  Bytes first = lan_encode(reply_to(request, odd_data, true));
  Bytes second = lan_encode(reply_to(request, even_data, true));
  second.back() ^= 0x40;
  Bytes stream = first;
  stream.insert(stream.end(), second.begin(), second.end());
  const int32_t expect[] = {0, 302};
  const Bytes* data[] = {&odd_data, &even_data};
  for (size_t a = 0; a <= stream.size(); a += 5) {
    for (size_t b = a; b <= stream.size(); b += 11) {
      const size_t cuts[] = {a, b, stream.size()};
      LanFrameDecoder d;
      size_t pos = 0, frame = 0;
      for (size_t end : cuts) {
        while (pos < end) {
          pos += d.feed({stream.data() + pos, end - pos});
          if (!d.done()) continue;
          Reply reply;
          ASSERT_LT(frame, 2u);
          ASSERT_EQ(judge_lan_reply(d, request, Match::kStandard, reply), expect[frame]) << a << " " << b;
          EXPECT_EQ(Bytes(reply.data().begin(), reply.data().end()), *data[frame]) << a << " " << b;
          ++frame;
          d.reset();
        }
      }
      EXPECT_EQ(frame, 2u) << a << " " << b;
    }
  }
}

TEST(DevlibReply, BytesAfterAShorterReplyAreZero) {
  // One buffer takes a long reply, then a short one, over either frame:
  // what the long one left after the short one's end reads as zero.
  const Bytes request = make_mem_read(kLanProfile, 0, 0x3000, 0x10, 0x12).bytes();
  const Bytes serial_request = make_mem_read(kSerialProfile, 0, 0x3000, 0x10, 0x12).bytes();
  Reply reply;
  for (const Bytes& data : {Bytes(900, 0xAB), Bytes(3, 0x01), Bytes(40, 0xCD), Bytes{}}) {
    LanFrameDecoder d;
    d.feed(lan_encode(reply_to(request, data, true)));
    ASSERT_EQ(judge_lan_reply(d, request, Match::kStandard, reply), 0);
    EXPECT_EQ(Bytes(reply.data().begin(), reply.data().end()), data);
    for (size_t i = reply.size; i < reply.buf.size(); ++i) ASSERT_EQ(reply.buf[i], 0) << i;
  }
  for (const Bytes& data : {Bytes(500, 0xEE), Bytes(2, 0x02)}) {
    Bytes msg = reply_to(serial_request, data, false);
    msg[12] = 0;  // the status byte (the request's filler there)
    ASSERT_EQ(judge_serial_reply(decode_serial(serial_encode(5, msg)), serial_request, 5, Match::kStandard, reply), 0);
    EXPECT_EQ(reply.slot, 5);
    for (size_t i = reply.size; i < reply.buf.size(); ++i) ASSERT_EQ(reply.buf[i], 0) << i;
  }
  reply.clear();
  for (uint8_t b : reply.buf) ASSERT_EQ(b, 0);
}

TEST(DevlibLanFrame, OversizeFrameIsReadToItsEndButNotStored) {
  Bytes wire = {0xB1, 0x80, 0xFF, 0xF1};  // L = 65521: odd, one pad byte
  wire.resize(4 + 0xFFF1 + 1 + 2, 0x41);
  wire.push_back(0x99);  // first byte of the next frame
  LanFrameDecoder d;
  size_t used = d.feed(wire);
  EXPECT_EQ(used, wire.size() - 1);  // stops exactly at the frame's end
  ASSERT_TRUE(d.done());
  EXPECT_TRUE(d.oversize());
  Reply reply;
  EXPECT_EQ(judge_lan_reply(d, make_status_request(kLanProfile, 0).bytes(), Match::kStandard, reply), 380);
  EXPECT_EQ(reply.size, 0u);
}

}  // namespace
