// The security request's bytes and the results it hands back.
#include <gtest/gtest.h>

#include "app/setupdata/security.h"
#include "tests/support/fake_device.h"

namespace kiptel {
namespace {

// Builds the expected 16-byte text field, zero-filled after the text. The text must not exceed 16
// bytes, as the copy does not check.
std::vector<std::uint8_t> Field(const std::string& text) {
  std::vector<std::uint8_t> f(16, 0);
  std::copy(text.begin(), text.end(), f.begin());
  return f;
}

// One request and its expected bytes. lockIn and lockSent differ where the kind does not send the
// lock bits: kind 1 is given 9 and sends 0, while kind 2 sends its 0x05.
struct RequestCase {
  const char* name;
  std::uint8_t kind;
  std::uint8_t lockIn;
  std::string text1, text2;
  std::uint8_t lockSent, l1, l2;
  std::string field1, field2;  // the kept bytes of each text
};

// Makes gtest print the case name in failure messages instead of a dump of the struct.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class SecurityRequestBytes : public ::testing::TestWithParam<RequestCase> {};

TEST_P(SecurityRequestBytes, LaysOutKindLockAndTexts) {
  const RequestCase& c = GetParam();
  const auto req = BuildSecurityRequest(c.kind, c.lockIn, c.text1, c.text2);
  const std::vector<std::uint8_t> head = {0x80, 0xB1, 0x00, 0x30, 0xE6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), req.begin()));
  EXPECT_EQ(req[16], c.kind);
  EXPECT_EQ(req[17], c.lockSent);
  // The length counts the bytes kept, at most 15, so the field ends in at least one zero. The cut
  // goes by bytes: eight double-byte characters are 16 bytes and keep a lone 0x82 at the end.
  EXPECT_EQ(req[18], c.l1);
  EXPECT_EQ(req[19], c.l2);
  EXPECT_EQ(std::vector<std::uint8_t>(req.begin() + 20, req.begin() + 36), Field(c.field1));
  // Comparing up to the end also fixes the total size: 16 head bytes, 4 single bytes and two
  // fields of 16 make 52.
  EXPECT_EQ(std::vector<std::uint8_t>(req.begin() + 36, req.end()), Field(c.field2));
}

// "あ" is 82 A0 in CP932.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SecurityRequestBytes,
    ::testing::Values(
        RequestCase{"password", 1, 9, "old", "new1", 0, 3, 4, "old", "new1"},
        RequestCase{"lock_sends_its_bits", 2, 0x05, "pw", "", 0x05, 2, 0, "pw", ""},
        RequestCase{"unlock", 3, 0x05, "pw", "", 0, 2, 0, "pw", ""},
        RequestCase{"query_empty", 4, 0, "", "", 0, 0, 0, "", ""},
        RequestCase{"twenty_bytes_cut_to_15", 1, 0, "ABCDEFGHIJKLMNOPQRST", "", 0, 15, 0, "ABCDEFGHIJKLMNO", ""},
        RequestCase{"double_byte_straddling_the_limit", 1, 0, "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0",
                    "", 0, 15, 0, "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82", ""}),
    [](const ::testing::TestParamInfo<RequestCase>& i) { return std::string(i.param.name); });

TEST(SecurityRequest, SuccessTakesTheReplysLockBitsAndDumpsBoth) {
  testing::FakeDevice dev;
  std::vector<std::uint8_t> reply(18, 0);
  reply[0] = 0x80;
  // Byte 17, the last of the reply, carries the lock bits that replace the caller's.
  reply[17] = 0x03;
  dev.Fill("LSendReq", reply);
  LanAddr addr;
  addr.ip[0] = 10;
  std::uint8_t lock = 0;
  std::string t1 = "", t2 = "";
  EXPECT_EQ(SendSecurityRequest(&dev, addr, 3, 4, lock, t1, t2), 0);
  EXPECT_EQ(lock, 0x03);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartLan", "LSendReq", "EndLan"}));
  EXPECT_EQ(dev.calls()[0].addr, addr);
  EXPECT_EQ(dev.calls()[1].data.size(), 52u);
  // The one argument is the reply length asked for, matching the 18 bytes filled in above.
  EXPECT_EQ(dev.calls()[1].args, std::vector<std::int32_t>{18});
  EXPECT_EQ(dev.calls()[2].slot, 3);
  // A dump takes three characters a byte, two hex digits and a blank, so 52 bytes give 156.
  EXPECT_EQ(t1.size(), 156u);
  EXPECT_EQ(t1.substr(0, 15), "80 B1 00 30 E6 ");
  EXPECT_EQ(t2, "80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 03 ");
}

// A step made to fail, the code it returns and the device calls expected. A failed StartLan ends
// the sequence, while a failed LSendReq is still followed by EndLan, so an opened connection gets
// closed.
struct FailCase {
  const char* name;
  const char* failing;
  std::int32_t code;
  std::vector<std::string> calls;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class SecurityFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(SecurityFailure, ReturnsTheFailingCodeAndKeepsTheLockBits) {
  const FailCase& c = GetParam();
  testing::FakeDevice dev;
  dev.Return(c.failing, c.code);
  // 0x44 differs from the caller's 0x07. When EndLan fails the reply has already arrived, and the
  // check on lock shows that its bits are still not taken.
  std::vector<std::uint8_t> reply(18, 0x44);
  if (std::string(c.failing) == "EndLan") dev.Fill("LSendReq", reply);
  std::uint8_t lock = 0x07;
  std::string t1 = "secret", t2 = "";
  EXPECT_EQ(SendSecurityRequest(&dev, LanAddr{}, 2, 1, lock, t1, t2), c.code);
  EXPECT_EQ(lock, 0x07);
  EXPECT_EQ(dev.Names(), c.calls);
  // The request is dumped even when the connection fails, replacing the text passed in.
  EXPECT_EQ(t1.substr(0, 15), "80 B1 00 30 E6 ");
  // Without a reply the second dump still has its full length, as 18 zero bytes.
  if (std::string(c.failing) == "StartLan") {
    std::string zeros;
    for (int k = 0; k < 18; ++k) zeros += "00 ";
    EXPECT_EQ(t2, zeros);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SecurityFailure,
    ::testing::Values(FailCase{"connection", "StartLan", 336, {"StartLan"}},
                      FailCase{"send", "LSendReq", 310, {"StartLan", "LSendReq", "EndLan"}},
                      FailCase{"close", "EndLan", 350, {"StartLan", "LSendReq", "EndLan"}}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

// With no device the call returns its own code, and the reply dump still has 18 * 3 = 54
// characters.
TEST(SecurityRequest, NoBindingFailsWithoutSending) {
  std::uint8_t lock = 1;
  std::string t1 = "a", t2 = "b";
  EXPECT_EQ(SendSecurityRequest(nullptr, LanAddr{}, 0, 4, lock, t1, t2), kDeviceApiUnavailable);
  EXPECT_EQ(t2.size(), 54u);
}

}  // namespace
}  // namespace kiptel
