// ED block messages, the key agreement and MD5 digests.

#include <cstring>

#include "devlib/common/device_constants.h"
#include "devlib/common/ed_block.h"
#include "devlib/common/md5_digest.h"
#include "test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace devxfer_test;

// Checks three parts of the device protocol against fixed expectations. Requests from ed_make are
// compared byte for byte, and hand-built replies go through ed_parse_reply, which may trust a
// declared length only as far as bytes arrived. The key agreement is worked from both ends with a
// random secret and several device values B. MD5 is compared with known digests and then serves as
// the reference for hashing files.
TEST(XferEdBlock, RequestLayout) {
  const Bytes data = {1, 2, 3};
  const Bytes m = devlib::ed_make(4, 0x0102, 0x0304, 0xAA, 0xBB, data.data(), data.size());
  // The length field leaves out the first four bytes: 22 header bytes and 3 data bytes make 25, so
  // it holds 21.
  const Bytes want = {0x80, 0xB1, 0, 21, 0xED, 0, 0, 0, 0xAA, 0xBB, 0, 0, 0, 0, 0, 0,
                      4,    0,    1, 2,  3,    4, 1, 2, 3};
  EXPECT_EQ(m, want);
  EXPECT_EQ(devlib::ed_make(5, 0, 7, 0, 0).size(), 22u);
  // Data past 2,048 bytes is cut off, so 3,000 bytes still give a message of 2,070.
  const Bytes big(3000, 9);
  EXPECT_EQ(devlib::ed_make(4, 1, 1, 0, 0, big.data(), big.size()).size(), 22u + 2048);
}

TEST(XferEdBlock, RepliesAreBoundedByWhatArrived) {
  auto reply = [](size_t length_field, size_t received) {
    Bytes m(received, 0);
    if (received >= 4) {
      m[2] = static_cast<uint8_t>(length_field >> 8);
      m[3] = static_cast<uint8_t>(length_field);
    }
    if (received >= 22) {
      m[16] = 5;
      m[19] = 3;
      m[21] = 2;
    }
    return m;
  };
  struct Case {
    const char* what;
    Bytes m;
    bool ok;
    size_t data_len;
  };
  // An accepted reply needs 4 bytes more than its length field: a field of 28 needs 32 bytes, so
  // 31 are refused. Extra bytes, such as a pad, do not count as data.
  const Case cases[] = {
      {"no data", reply(18, 22), true, 0},
      {"one byte and its pad", reply(19, 24), true, 1},
      {"2,048 bytes", reply(18 + 2048, 22 + 2048), true, 2048},
      {"more than 2,048 declared", reply(18 + 2049, 22 + 2050), false, 0},
      {"declared more than arrived", reply(18 + 10, 22 + 9), false, 0},
      {"length field below 18 (negative data length)", reply(17, 22), false, 0},
      {"shorter than the header", reply(18, 21), false, 0},
      {"nothing", Bytes{}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devlib::EdReply r;
    ASSERT_EQ(devlib::ed_parse_reply(c.m.data(), c.m.size(), r), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(r.sub, 5);
    EXPECT_EQ(r.total, 3);
    EXPECT_EQ(r.number, 2);
    EXPECT_EQ(r.data_len, c.data_len);
    EXPECT_EQ(r.data, c.m.data() + 22);
  }
}

TEST(XferEdBlock, KeyAgreementMeetsTheDevice) {
  std::random_device rng;
  // B need not be below the modulus. The expected product is taken in 64 bits, where two 32-bit
  // factors cannot overflow.
  for (uint32_t b : {0u, 1u, 4711u, devlib::kKeyModulus - 1, 0xFFFFFFFFu}) {
    SCOPED_TRACE(b);
    const uint64_t r = devlib::ed_key_secret(rng);
    EXPECT_GT(r, uint64_t{devlib::kKeyBound});
    EXPECT_EQ(r % devlib::kKeyMultiplier, 0u);
    const uint32_t a = devlib::ed_key_public(r);
    EXPECT_LT(a, devlib::kKeyModulus);
    // The device knows only A and its own B; both sides get the same key.
    EXPECT_EQ(devlib::ed_key_agreed(r, b), (uint64_t{a} * b) % devlib::kKeyModulus);
  }
}

TEST(XferMd5, KnownDigestsAndFiles) {
  // The 80-digit text needs more than one 64-byte MD5 block.
  const std::pair<const char*, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (auto [text, hex] : vectors) EXPECT_EQ(devlib::md5_hex(devlib::md5_bytes(text, std::strlen(text))), hex);

  TempDir dir;
  for (size_t size : {0u, 1023u, 1024u, 1025u, 5000u}) {
    const auto content = pattern(size);
    write_file(dir.file("f"), content);
    devlib::Md5 d{};
    ASSERT_TRUE(devlib::md5_file(dir.file("f"), d));
    EXPECT_EQ(d, devlib::md5_bytes(content.data(), content.size())) << size;
  }
  // A failed read must leave the caller's digest alone; the 7 is the marker for that.
  devlib::Md5 untouched{};
  untouched[0] = 7;
  EXPECT_FALSE(devlib::md5_file(dir.file("missing"), untouched));
  EXPECT_EQ(untouched[0], 7);
}

}  // namespace
