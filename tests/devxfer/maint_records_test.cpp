// Trace rings, the history ring, error-log entries and version texts.

#include <cstring>

#include "devlib/common/history_ring.h"
#include "devlib/common/maint_records.h"
#include "devlib/common/trace_ring.h"
#include "test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks how raw device memory is turned into fixed records for traces, history, error logs and
// version texts. Helper functions build a message or image with recognisable bytes, the test may
// then damage it, and the parser's output is compared with ranges of that same input. Output
// buffers are often filled with 0xCC first, which shows both what a parser must write and what it
// must leave. Number fields in the output are read back as little-endian 32-bit values through
// this helper.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

// ---------------------------------------------------------------- traces

constexpr uint16_t kS = 0x1000;

// An F1 reply: [16] value, S and E, the trace area from [24] with the write
// position P in its first two bytes (little-endian). The ring body is filled
// with non-zero bytes (its index + 1 inside the area).
Bytes trace_reply(uint16_t p, size_t area_size, uint16_t e, uint8_t value = 0x5C) {
  Bytes m(24 + area_size, 0);
  // The length field counts the bytes after the first four, so a 72-byte area gives 92.
  const size_t length = m.size() - 4;
  m[2] = static_cast<uint8_t>(length >> 8);
  m[3] = static_cast<uint8_t>(length);
  m[4] = 0xF1;
  m[16] = value;
  // S and E are stored high byte first, unlike P, which is stored low byte first at the start of
  // the area.
  m[20] = kS >> 8;
  m[21] = kS & 0xFF;
  m[22] = static_cast<uint8_t>(e >> 8);
  m[23] = static_cast<uint8_t>(e);
  // Starts at 2 because the first two area bytes belong to P. In a 72-byte area the values are
  // distinct and non-zero, so a misplaced record shows up in the comparison.
  for (size_t i = 2; i < area_size; ++i) m[24 + i] = static_cast<uint8_t>(i + 1);
  m[24] = static_cast<uint8_t>(p);
  m[25] = static_cast<uint8_t>(p >> 8);
  return m;
}

// The area bytes [from, to) of a reply.
Bytes area(const Bytes& m, size_t from, size_t to) { return Bytes(m.begin() + 24 + from, m.begin() + 24 + to); }

Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One ring layout and the order in which its records must come out. The pokes decide whether the
// record at the write position looks used, and with it whether the ring counts as wrapped.
struct TraceCase {
  const char* what;
  int board, kind;
  // An address in device memory, not an offset: kS + 24 means area byte 24.
  uint16_t p;                 // the write position as the device reports it
  std::vector<std::pair<size_t, uint8_t>> pokes;  // area bytes to set
  // expected records as area ranges
  std::vector<std::pair<size_t, size_t>> expect;
  // Matters for board kind 1 with trace kind 6, where slot 0 has a header of 8 bytes and slot 1
  // one of 32.
  int slot = 0;
};

TEST(XferTraceRing, LinearisesByBoardAndTraceKind) {
  const size_t kArea = 72;
  // E is the address of the last ring byte itself, hence the minus 1.
  const uint16_t e = kS + kArea - 1;
  // A record of zeros at the write position means that place was never written, so the ring has
  // not wrapped yet.
  auto zero_at = [](size_t at, size_t n) {
    std::vector<std::pair<size_t, uint8_t>> v;
    for (size_t i = 0; i < n; ++i) v.push_back({at + i, 0});
    return v;
  };
  // Takes the list by value and returns it, so calls can be nested to add several single bytes.
  auto with = [](std::vector<std::pair<size_t, uint8_t>> v, size_t at, uint8_t b) {
    v.push_back({at, b});
    return v;
  };
  // Worked example for board kind 3 with P at area byte 24 and a header of 8. If bytes 24 to 31
  // are zero, only 8 to 23 come out. If they are used, 24 to 71 come first as the oldest, then 8
  // to 23. "One record on" moves P by a record before reading, so 16 becomes 24. "Skipped" drops
  // the oldest record of a full ring, so output starts at 40 instead of 32.
  const TraceCase cases[] = {
      {"kind 3, not wrapped: the bytes before P only", 3, 1, kS + 24, zero_at(24, 8), {{8, 24}}},
      {"kind 3, wrapped: from P to the end, then the start", 3, 1, kS + 24, {}, {{24, 72}, {8, 24}}},
      {"0xFF and zeros at P is an unused record", 3, 1, kS + 24, with(zero_at(24, 8), 24, 0xFF), {{8, 24}}},
      {"0xFF followed by a used byte is a used record", 3, 1, kS + 24, with(with(zero_at(24, 8), 24, 0xFF), 29, 1),
       {{24, 72}, {8, 24}}},
      {"kind 0 reads P one record on", 0, 1, kS + 16, zero_at(24, 8), {{8, 24}}},
      {"kind 1 on slot 0 with trace kind 6 as kind 0", 1, 6, kS + 16, zero_at(24, 8), {{8, 24}}},
      {"kind 1: header 32, records of 16, P one record on", 1, 1, kS + 32, zero_at(48, 16), {{32, 48}}},
      {"kind 2, trace kind 5: always full, first record skipped", 2, 5, kS + 32, zero_at(32, 8), {{40, 72}, {16, 32}}},
      {"kind 2, trace kind 1: by records", 2, 1, kS + 32, zero_at(32, 8), {{16, 32}}},
      {"kind 4, trace kind 5: header 16, full, skipped", 4, 5, kS + 32, {}, {{40, 72}, {16, 32}}},
      {"kind 4, trace kind 6: full test by records, nothing skipped", 4, 6, kS + 32, {}, {{32, 72}, {8, 32}}},
      {"kind 5, trace kind 8: full, skipped", 5, 8, kS + 32, {}, {{40, 72}, {16, 32}}},
      {"kind 6 as kind 0", 6, 2, kS + 16, {}, {{24, 72}, {8, 24}}},
      {"kind 7, trace kind 6: full, P on, not skipped", 7, 6, kS + 24, zero_at(32, 8), {{32, 72}, {16, 32}}},
      {"kind 1 with trace kind 6 on another slot: header 32", 1, 6, kS + 32, zero_at(48, 16), {{32, 48}}, 1},
      {"kind 2, trace kind 8: always full, first record skipped", 2, 8, kS + 32, zero_at(32, 8), {{40, 72}, {16, 32}}},
      {"kind 3, trace kind 5, wrapped: first record skipped", 3, 5, kS + 24, {}, {{32, 72}, {8, 24}}},
      {"kind 5, trace kind 1: header 8, by records", 5, 1, kS + 24, zero_at(24, 8), {{8, 24}}},
      {"kind 7, trace kind 1: header 16, P one record on, by records", 7, 1, kS + 24, zero_at(32, 8), {{16, 32}}},
      {"P past the ring end starts at the ring", 3, 1, 0xFFF0, {}, {{8, 72}}},
      {"P before the area starts at the ring", 3, 1, 0x0002, {}, {{8, 72}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes m = trace_reply(c.p, kArea, e);
    // Pokes are area offsets, so the 24 bytes before the area are added. They must go in before
    // the expected bytes are cut from the same message.
    for (auto [at, b] : c.pokes) m[24 + at] = b;
    Bytes want;
    for (auto [from, to] : c.expect) want = cat(want, area(m, from, to));
    // Space behind the last record must be zeroed; the 0xCC fill below would show through if it
    // were left unwritten.
    want.resize(devlib::kTraceRecordsSize, 0);
    uint8_t block[devlib::kTraceBlockSize];
    std::memset(block, 0xCC, sizeof block);
    ASSERT_EQ(devlib::trace_linearise(m.data(), m.size(), c.slot, c.board, c.kind, block), 0);
    // The block is 2,084 bytes: the 4-byte value, 2,048 bytes of records, then a copy of the first
    // 32 area bytes, header and P included.
    EXPECT_EQ(le32(block), 0x5Cu);
    EXPECT_EQ(Bytes(block + 4, block + 4 + 2048), want);
    EXPECT_EQ(Bytes(block + 2052, block + 2084), area(m, 0, 32));
  }
}

TEST(XferTraceRing, SomeTracesAreCopiedUnchanged) {
  for (auto [board, kind] : {std::pair{4, 7}, std::pair{5, 0x15}, std::pair{5, 0x18}}) {
    SCOPED_TRACE(board * 100 + kind);
    // Ring values that would be refused: the area is not a ring here.
    Bytes m = trace_reply(0xFFFF, 100, 0);
    uint8_t block[devlib::kTraceBlockSize];
    ASSERT_EQ(devlib::trace_linearise(m.data(), m.size(), 0, board, kind, block), 0);
    // The copy starts at the very beginning of the area, so the two bytes that hold P elsewhere
    // are part of the records here.
    Bytes want = area(m, 0, 100);
    want.resize(2048, 0);
    EXPECT_EQ(Bytes(block + 4, block + 2052), want);
    // For these traces the closing 32 bytes come from message byte 16 on, not from the area.
    EXPECT_EQ(Bytes(block + 2052, block + 2084), Bytes(m.begin() + 16, m.begin() + 48));
  }
}

TEST(XferTraceRing, FullSizeRingFillsTheBlockExactly) {
  // The area holds 2,040 ring bytes behind its 8-byte header. With P at 1,008, the output is 1,040
  // bytes up to the end, 1,000 from the start and 8 zeros, which makes 2,048. The length field is
  // then 2,068, the largest one accepted.
  const Bytes m = trace_reply(kS + 8 + 1000, 2048, kS + 2047);
  uint8_t block[devlib::kTraceBlockSize];
  ASSERT_EQ(devlib::trace_linearise(m.data(), m.size(), 0, 3, 1, block), 0);
  EXPECT_EQ(Bytes(block + 4, block + 2052), cat(cat(area(m, 1008, 2048), area(m, 8, 1008)), Bytes(8, 0)));
}

// Bad ring bounds or lengths give 380 and an unknown board kind gives 363. Both must be found
// before anything is written to the block.
TEST(XferTraceRing, HostileRepliesAreRefusedAndLeaveTheBlock) {
  struct Bad {
    const char* what;
    Bytes m;
    int board;
    int rc;
  };
  Bytes long_field = trace_reply(kS + 8, 64, kS + 63);
  long_field[2] = 0x08;
  long_field[3] = 0x15;  // 2,069
  // S stays at 0x1000, so an E of 0x0010 lies before it.
  Bytes start_after_end = trace_reply(kS + 8, 64, 0x0010);
  Bytes claims_more = trace_reply(kS + 8, 64, kS + 63);
  // The field was 84 for this 88-byte message and becomes 184, which still fits the low byte
  // without a carry.
  claims_more[3] += 100;  // length field says 100 more bytes than arrived
  // With a 64-byte area the last valid E is kS + 63, so kS + 64 is one byte too far. An E of kS +
  // 4 would end inside the 8-byte header.
  const Bad cases[] = {
      {"ring end before its header ends", trace_reply(kS + 8, 64, kS + 4), 3, 380},
      {"ring end beyond the received bytes", trace_reply(kS + 8, 64, kS + 64), 3, 380},
      {"ring end far beyond", trace_reply(kS + 8, 64, 0xFFFF), 0, 380},
      {"start after the end", start_after_end, 3, 380},
      {"length field above 2,068", long_field, 3, 380},
      {"cut before the write position", Bytes(25, 0), 3, 380},
      {"board kind 8", trace_reply(kS + 8, 64, kS + 63), 8, 363},
      {"board kind -1", trace_reply(kS + 8, 64, kS + 63), -1, 363},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t block[devlib::kTraceBlockSize];
    std::memset(block, 0xCC, sizeof block);
    EXPECT_EQ(devlib::trace_linearise(c.m.data(), c.m.size(), 0, c.board, 1, block), c.rc);
    // The first and last bytes of the block stand for the whole: both must still hold the fill
    // value.
    EXPECT_EQ(block[0], 0xCC);
    EXPECT_EQ(block[2083], 0xCC);
  }
  // A length field above what arrived: only received bytes count.
  uint8_t block[devlib::kTraceBlockSize];
  EXPECT_EQ(devlib::trace_linearise(claims_more.data(), claims_more.size(), 0, 3, 1, block), 0);
}

// ---------------------------------------------------------------- history

Bytes history_image(uint16_t p) {
  // The image is a 32-byte header that starts with P, followed by 100 entries of 56 bytes. P is a
  // device address with the image at 0x3A00, so the first entry is at 0x3A20.
  Bytes img(devlib::kHistoryImageSize, 0);
  img[0] = static_cast<uint8_t>(p);
  img[1] = static_cast<uint8_t>(p >> 8);
  for (size_t i = 0; i < 100; ++i) {
    uint8_t* e = &img[32 + 56 * i];
    // Entry 47 gets 0x47 here and plain 47 in byte 6, so the test can tell a BCD conversion from a
    // straight copy.
    e[0] = static_cast<uint8_t>((i / 10) << 4 | (i % 10));  // BCD of i
    e[6] = static_cast<uint8_t>(i);
    e[7] = 0xAB;
    // The letters shift by one per entry, so text taken from a neighbouring entry does not match.
    for (int k = 8; k < 56; ++k) e[k] = static_cast<uint8_t>('A' + (i + k) % 26);
  }
  return img;
}

// The newest entry is the one before the write position. P is rounded down to a whole entry, so 57
// bytes into the ring means entry 1 is being written and entry 0 is the newest. A P outside the
// ring counts as the ring start, which makes entry 99 the newest.
TEST(XferHistoryRing, NewestFirstFromTheWritePosition) {
  struct Case {
    const char* what;
    uint16_t p;
    size_t first;  // entry shown first; the order then runs down, wrapping at 0
  };
  const Case cases[] = {
      {"10 entries before P", 0x3A20 + 56 * 10, 9},
      {"P at the header", 0x3A00, 99},
      {"P at the ring start", 0x3A20, 99},
      {"P inside the second entry", 0x3A20 + 57, 0},
      {"P at the end of the ring", 0x3A20 + 56 * 100, 99},
      {"P below the history", 0x0100, 99},
      {"P far beyond the ring", 0xFFFF, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes img = history_image(c.p);
    Bytes out(100 * 88, 0xCC);
    devlib::history_linearise(img.data(), out.data());
    for (size_t k = 0; k < 100; ++k) {
      // Adding 100 before subtracting keeps the unsigned value from going below zero. With first =
      // 9, k = 9 gives entry 0 and k = 10 wraps to entry 99.
      const size_t entry = (c.first + 100 - k) % 100;
      const uint8_t* r = &out[88 * k];
      ASSERT_EQ(le32(r), entry) << k;          // byte 0 from BCD
      ASSERT_EQ(le32(r + 24), entry) << k;     // byte 6 as it is
      ASSERT_EQ(le32(r + 28), 0xABu);
      ASSERT_EQ(0, std::memcmp(r + 32, &img[32 + 56 * entry + 8], 8));
      ASSERT_EQ(r[40], 0);
      // Each 8-byte text grows to 9 with its NUL. The text at entry byte 48 is the sixth, so it
      // lands at 32 + 5 * 9 = 77.
      ASSERT_EQ(0, std::memcmp(r + 77, &img[32 + 56 * entry + 48], 8));
      ASSERT_EQ(r[85], 0);
      ASSERT_EQ(r[86], 0xCC);  // not written
    }
  }
}

// ---------------------------------------------------------------- error log

Bytes errorlog_reply(const std::vector<Bytes>& entries) {
  Bytes m(16, 0);
  m[4] = 0xF6;
  for (const auto& e : entries) m.insert(m.end(), e.begin(), e.end());
  const size_t length = m.size() - 4;
  m[2] = static_cast<uint8_t>(length >> 8);
  m[3] = static_cast<uint8_t>(length);
  return m;
}

// Builds 16 fixed bytes and then 2 * e data bytes counting up from the tag, so e counts pairs of
// bytes. The first three bytes are BCD and come out as 12, 34 and 59.
Bytes log_entry(uint8_t e, uint8_t tag) {
  Bytes d = {0x12, 0x34, 0x59, 'a', 'b', 'c', 'd', 'e', 'f', tag, 0x0A, 0x01, 0x02, 0x03, 0x04, e};
  for (int i = 0; i < 2 * e; ++i) d.push_back(static_cast<uint8_t>(tag + i));
  return d;
}

constexpr size_t kSerialLimit = devlib::kErrorLogLengthLimitSerial;
constexpr size_t kLanLimit = devlib::kErrorLogLengthLimitLan;

TEST(XferErrorLog, EntriesOfEveryDataLength) {
  const Bytes m =
      errorlog_reply({log_entry(0, 1), log_entry(10, 2), log_entry(11, 3), log_entry(0, 4), log_entry(1, 5)});
  std::vector<uint8_t> out(devlib::kErrorLogMaxEntries * 60, 0xCC);
  ASSERT_EQ(devlib::errorlog_parse(m.data(), m.size(), out.data(), kSerialLimit), 5u);
  const uint8_t* r = out.data();
  EXPECT_EQ(le32(r), 12u);
  EXPECT_EQ(le32(r + 4), 34u);
  EXPECT_EQ(le32(r + 8), 59u);
  EXPECT_EQ(le32(r + 12), 1u);
  EXPECT_EQ(le32(r + 16), 10u);
  EXPECT_EQ(le32(r + 20), 0x0102u);
  EXPECT_EQ(le32(r + 24), 0x0304u);
  EXPECT_EQ(le32(r + 28), 0u);
  // Without data the 20-byte data field must be zero. The two three-letter texts follow it, each
  // closed by a NUL.
  Bytes tail(20, 0);
  for (uint8_t c : {'a', 'b', 'c', '\0', 'd', 'e', 'f', '\0'}) tail.push_back(c);
  EXPECT_EQ(Bytes(r + 32, r + 60), tail);
  // e = 10 fills the data field; e = 11 keeps 20 bytes and skips 2.
  EXPECT_EQ(le32(out.data() + 60 + 28), 10u);
  EXPECT_EQ(out[60 + 32], 2);
  EXPECT_EQ(out[60 + 51], 2 + 19);
  EXPECT_EQ(le32(out.data() + 120 + 28), 11u);
  EXPECT_EQ(out[120 + 51], 3 + 19);
  // The third entry has 22 data bytes but only 20 are kept. The parser must still step over all 38
  // bytes of the entry, or this one would be read two bytes early.
  EXPECT_EQ(le32(out.data() + 180 + 12), 4u);  // the entry after the long one is found
  EXPECT_EQ(le32(out.data() + 240 + 12), 5u);
  EXPECT_EQ(out[240 + 33], 6);
}

// An entry is taken if it starts below the length field minus 12 and its 16 fixed bytes arrived.
// In the first case the length is 48 and the second entry starts at 36, which is not below 36, so
// it is left out. In the next one the length is 46 and the start is 32, below 34, so it is taken.
TEST(XferErrorLog, EntriesStartBelowLengthMinus12AndWithinTheReceivedBytes) {
  struct Case {
    const char* what;
    std::vector<Bytes> entries;
    int cut;            // bytes not received at the end
    int length_delta;     // added to the length field as built
    size_t length_field;  // when not 0: the length field instead
    size_t limit;
    size_t want;
  };
  const Case cases[] = {
      {"a data-less entry ending at the message end is not taken", {log_entry(2, 1), log_entry(0, 2)}, 0, 0, 0,
       kSerialLimit, 1},
      {"an entry with data ending at the message end is taken", {log_entry(0, 1), log_entry(1, 2)}, 0, 0, 0,
       kSerialLimit, 2},
      {"cut inside the second entry's 16 bytes", {log_entry(2, 1), log_entry(2, 2)}, 10, 0, 0, kSerialLimit, 1},
      {"cut inside the second entry's data: taken with what arrived", {log_entry(2, 1), log_entry(2, 2)}, 2, 0, 0,
       kSerialLimit, 2},
      {"a length field that ends the list earlier", {log_entry(2, 1), log_entry(2, 2)}, 0, -20, 0, kSerialLimit, 1},
      {"nothing but a header", {}, 0, 0, 0, kSerialLimit, 0},
      // A length field of 2,500: the serial link takes it (the entry's 16
      // bytes arrived), the LAN takes the received bytes as the list's end.
      {"serial: a length field up to 3,050 is taken", {log_entry(1, 1), log_entry(0, 2)}, 0, 0, 2500, kSerialLimit, 2},
      {"LAN: above 2,050 the received bytes end the list", {log_entry(1, 1), log_entry(0, 2)}, 0, 0, 2500, kLanLimit, 1},
      {"serial: above 3,050 the received bytes end the list", {log_entry(1, 1), log_entry(0, 2)}, 0, 0, 4000,
       kSerialLimit, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes m = errorlog_reply(c.entries);
    const size_t built = m[2] << 8 | m[3];
    // A negative delta wraps when converted to size_t, and the addition wraps it back: 52 with -20
    // gives 32.
    const size_t changed = c.length_field ? c.length_field : built + c.length_delta;
    m[2] = static_cast<uint8_t>(changed >> 8);
    m[3] = static_cast<uint8_t>(changed);
    // Cutting comes after the length field is written, so the field still claims the bytes that
    // are gone.
    m.resize(m.size() - c.cut);
    std::vector<uint8_t> out(devlib::kErrorLogMaxEntries * 60);
    EXPECT_EQ(devlib::errorlog_parse(m.data(), m.size(), out.data(), c.limit), c.want);
  }
}

TEST(XferErrorLog, NeverMoreThanTheRecordHolds) {
  std::vector<Bytes> many(500, log_entry(0, 9));
  // The length field is 16 bits; 500 entries of 16 bytes fit.
  const Bytes m = errorlog_reply(many);
  // The buffer has room for exactly the maximum number of records, so one more would be written
  // past its end.
  std::vector<uint8_t> out(devlib::kErrorLogMaxEntries * 60);
  EXPECT_EQ(devlib::errorlog_parse(m.data(), m.size(), out.data(), kSerialLimit), devlib::kErrorLogMaxEntries);
}

TEST(XferVersionInfo, FourTextsPerBlock) {
  // One byte more than the four texts need; the first call passes 33 and the second 32, and both
  // must give the same texts.
  Bytes block(33);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>('0' + i);
  uint8_t info[devlib::kVersionInfoSize];
  std::memset(info, 0xCC, sizeof info);
  devlib::version_fill(block.data(), block.size(), 2, info);
  devlib::version_fill(block.data(), 32, 0, info);
  for (int k : {0, 2})
    for (int i = 0; i < 4; ++i) {
      // Each text takes 9 bytes with its NUL and each block four texts, so block 2 starts at byte
      // 72.
      const uint8_t* t = info + 9 * (4 * k + i);
      EXPECT_EQ(0, std::memcmp(t, &block[8 * i], 8));
      EXPECT_EQ(t[8], 0);
    }
  EXPECT_EQ(info[9 * 4], 0xCC);  // block 1 untouched
}

}  // namespace
