// Device-independent pieces of the command exports: storage-dump expansion,
// clock digits, protocol class, status record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devlib/common/clock.h"
#include "devlib/common/control.h"
#include "devlib/common/memory.h"

using namespace devlib;

namespace {

// The expansion is told of cap bytes only, while the buffer holds 16 more filled with 0xEE, so a
// write past the cap shows as a changed guard byte. The result is cut to the count the expansion
// returned.
std::vector<uint8_t> expand(std::vector<uint8_t> in, size_t cap = kSDumpWorkArea) {
  std::vector<uint8_t> out(cap + 16, 0xEE);  // guard bytes after the area
  size_t n = sdump_expand(in, out.data(), cap);
  for (size_t i = cap; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "written past the area at " << i;
  out.resize(n);
  return out;
}

std::vector<uint8_t> run(size_t n, uint8_t b) { return std::vector<uint8_t>(n, b); }

std::vector<uint8_t> cat(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> v;
  for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// In the table, 0x1B 0x1B gives one literal 0x1B, while 0x1B before 0x81 0x02 0x20 starts a run of
// 0x102 = 258 bytes of 0x20. A zero count still consumes its fill byte, here 0x33, and a sequence
// cut off by the end of the input adds nothing.
TEST(StorageDumpExpansionTest, Table) {
  struct Case {
    const char* name;
    std::vector<uint8_t> in;
    std::vector<uint8_t> want;
  } cases[] = {
      {"plain_bytes", {0x00, 0x41, 0xFF}, {0x00, 0x41, 0xFF}},
      {"escaped_escape_and_run", {0x41, 0x1B, 0x1B, 0x1B, 0x81, 0x02, 0x20}, cat({{0x41, 0x1B}, run(258, 0x20)})},
      {"escape_before_low_byte_dropped", {0x1B, 0x05}, {0x05}},
      {"zero_length_run", {0x1B, 0x80, 0x00, 0x33, 0x44}, {0x44}},
      {"escape_cut_at_end", {0x41, 0x1B}, {0x41}},
      {"run_cut_at_end", {0x41, 0x1B, 0x85, 0x10}, {0x41}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expand(c.in), c.want);
  }
}

TEST(StorageDumpExpansionTest, HostileRunsStopAtTheWorkArea) {
  // Three runs of 4,095 bytes ask for 12,285 bytes of an 8,192-byte area.
  std::vector<uint8_t> in;
  for (int i = 0; i < 3; ++i) {
    const uint8_t escape[4] = {0x1B, 0x8F, 0xFF, uint8_t(0x30 + i)};
    for (uint8_t b : escape) in.push_back(b);
  }
  auto out = expand(in);
  // The first run fills 0 to 4094 and the second 4095 to 8189, so just two bytes of the third fit,
  // at 8190 and 8191.
  ASSERT_EQ(out.size(), kSDumpWorkArea);
  EXPECT_EQ(out[4094], 0x30);
  EXPECT_EQ(out[4095], 0x31);
  EXPECT_EQ(out[8191], 0x32);
  // Plain bytes obey the cap as well as runs do.
  EXPECT_EQ(expand({0x41, 0x42, 0x43}, 2).size(), 2u);
}

TEST(ClockDigitsTest, TensAndUnitsInOrder) {
  const int32_t time[3] = {8, 7, 6}, date[3] = {5, 1, 9};
  auto d = clock_digits(time, date);
  EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.end()), (std::vector<uint8_t>{0, 5, 0, 1, 0, 9, 0, 8, 0, 7, 0, 6}));
  // Out-of-range values stay single digits.
  const int32_t t2[3] = {123, -1, 59}, d2[3] = {2025, 12, 31};
  // The date comes before the time, and each value gives its last two decimal digits: 2025 becomes
  // 2, 5 and 123 becomes 2, 3, while -1 becomes 9, 9.
  auto e = clock_digits(t2, d2);
  EXPECT_EQ(std::vector<uint8_t>(e.begin(), e.end()), (std::vector<uint8_t>{2, 5, 1, 2, 3, 1, 2, 3, 9, 9, 5, 9}));
  EXPECT_EQ(from_bcd(0x59), 59);
}

TEST(ProtocolClassTest, Table) {
  struct Case {
    uint8_t b14, b106, b109, b190;
    int32_t want;
  } cases[] = {
      {0, 2, 0, 0, 1},    {0, 3, 0, 0, 3},    {1, 0, 0, 0x10, 0}, {1, 0, 1, 0x1C, 0},
      {1, 0, 4, 0x1C, 3}, {1, 0, 3, 0x11, 3}, {2, 0, 0, 0, 2},    {7, 2, 3, 0x10, 3},
  };
  for (auto& c : cases) {
    // A fresh zeroed block per case leaves the four bytes set below as the only input that
    // differs.
    uint8_t blk[1024] = {};
    blk[14] = c.b14, blk[106] = c.b106, blk[109] = c.b109, blk[190] = c.b190;
    EXPECT_EQ(protocol_class(blk), c.want) << int(c.b14) << "/" << int(c.b106) << "/" << int(c.b109) << "/"
                                           << int(c.b190);
  }
}

}  // namespace
