/*
 * Checks the rules for a slot's network settings and the correction of its TCP values. The address
 * tests start from a slot that passes, made by Base, let an edit spoil one or more values, and
 * compare the code of the first rule broken, or 0. X.25 slots go through CheckNetAddrSetupX25,
 * which applies the address rules and adds limits for LCN counts, PVCs and address conversion. The
 * TCP check works differently: it returns 0, rewrites a bad value in the record and reports it
 * through a message box that SetupEnv records.
 */
#include "app/setupdata/linemode.h"
#include "app/setupdata/netcheck.h"
#include "app/setupdata/x25rules.h"
#include "tests/setupdata/setup_env.h"

#include <functional>

#include <gtest/gtest.h>

namespace kiptel {
namespace {

using setup_test::PutOctets;
using setup_test::Put32;
using setup_test::SetupEnv;
using setup_test::Sj;

using Edit = std::function<void(SetupEnv&, std::span<std::uint8_t> cb, std::span<std::uint8_t> ch0)>;

struct RuleCase {
  const char* name;
  int slot;
  int code;  // ini protocol code
  // Receives the common block and the first channel image of the slot; nullptr leaves the base
  // slot as it is.
  Edit edit;
  std::int32_t expect;
};

// A slot that passes: own address 0.0.0.0, LA 1, everything else zero.
void Base(SetupEnv& e, int slot, int code) {
  // Comes before Record(slot), which has to reach the record that the cases edit afterwards: a
  // standard one, or an X.25 one for codes 4 and 5.
  e.SetProtocol(slot, code);
  Put32(e.setup.Record(slot).CommonBlock(), kCbLa, 1);
  if (code == 83) {
    auto ch0 = e.setup.Record(slot).ChImage(0);
    // A TLS slot needs a connection count of 1 to 4. Left at 0 it would fail with kErrBadSetting
    // before the rule under test is reached.
    ch0[117] = 1;
    ch0[126] = 10;
    ch0[127] = 0;
  }
}

// Rows that break two rules at once pin the order of the checks: own address before LA, TLS
// connection count before the gateways, route 1 as a whole before route 2, monitoring device
// before TLS facility. Moving a check changes which error is reported first.
TEST(NetCheck, RuleOrderStandard) {
  auto ip = [](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    // The octets are captured by value because the returned edit runs long after ip() has ended.
    return [=](SetupEnv&, std::span<std::uint8_t> cb, std::span<std::uint8_t>) { PutOctets(cb, kCbIp, a, b, c, d); };
  };
  const std::vector<RuleCase> cases = {
      {"all zero passes", 2, 0, nullptr, 0},
      {"broadcast own address before anything",
       2, 0,
       [](SetupEnv&, auto cb, auto) {
         PutOctets(cb, kCbIp, 255, 255, 255, 255);
         // LA 0 is an error as well, so kErrOwnIp shows that the address is judged first.
         Put32(cb, kCbLa, 0);
       },
       kErrOwnIp},
      {"octet 256", 2, 0, ip(10, 0, 256, 1), kErrOwnIp},
      {"negative octet", 2, 0, ip(10, -1, 0, 1), kErrOwnIp},
      {"huge octet from a damaged file", 2, 0, ip(0x7FFFFFFF, 0, 0, 1), kErrOwnIp},
      {"mcu without address needs 512=0, 516=FF", 0, 1, nullptr, kErrOwnIp},
      {"mcu without address, bytes set", 0, 1, [](SetupEnv&, auto, auto ch0) { ch0[516] = 0xFF; }, 0},
      {"mcu 512 set", 0, 1,
       [](SetupEnv&, auto, auto ch0) {
         ch0[516] = 0xFF;
         // Byte 516 at 0xFF is what lets this slot pass without an address; byte 512 other than 0
         // takes that away again.
         ch0[512] = 1;
       },
       kErrOwnIp},
      {"LA 0", 2, 0, [](SetupEnv&, auto cb, auto) { Put32(cb, kCbLa, 0); }, kErrLa},
      {"LA 255", 2, 0, [](SetupEnv&, auto cb, auto) { Put32(cb, kCbLa, 255); }, kErrLa},
      {"LA 254", 2, 0, [](SetupEnv&, auto cb, auto) { Put32(cb, kCbLa, 254); }, 0},
      {"CH3 destination broadcast", 2, 0,
       [](SetupEnv&, auto cb, auto) { PutOctets(cb, kCbDest + 40, 255, 255, 255, 255); }, kErrDestIp},
      {"destination 4 not judged", 2, 0,
       [](SetupEnv&, auto cb, auto) { PutOctets(cb, kCbDest + 80, 255, 255, 255, 255); }, 0},
      {"CH2 PA 256", 2, 0, [](SetupEnv&, auto cb, auto) { Put32(cb, kCbDest + 20 + 16, 256); }, kErrDestIp},
      {"CH4 PA -1", 2, 0, [](SetupEnv&, auto cb, auto) { Put32(cb, kCbDest + 60 + 16, -1); }, kErrDestIp},
      {"CH1 PA 255", 2, 0, [](SetupEnv&, auto cb, auto) { Put32(cb, kCbDest + 16, 255); }, 0},
      {"PA of destination 4 not judged", 2, 0, [](SetupEnv&, auto cb, auto) { Put32(cb, kCbDest + 80 + 16, 999); }, 0},
      {"TLS connection count 0 before routes", 3, 83,
       [](SetupEnv&, auto cb, auto ch0) {
         // Both the count and the first gateway are bad here; the count is the one reported.
         ch0[117] = 0;
         PutOctets(cb, kCbGwtAdr, 255, 255, 255, 255);
       },
       kErrBadSetting},
      {"TLS connection count 5", 3, 83, [](SetupEnv&, auto, auto ch0) { ch0[117] = 5; }, kErrBadSetting},
      {"TLS connection count 4", 3, 83, [](SetupEnv&, auto, auto ch0) { ch0[117] = 4; }, 0},
      {"connection count ignored without TLS", 3, 8, [](SetupEnv&, auto, auto ch0) { ch0[117] = 0; }, 0},
      {"gateway 32 broadcast", 2, 0,
       [](SetupEnv&, auto cb, auto) { PutOctets(cb, kCbGwtAdr + 16 * 31, 255, 255, 255, 255); }, kErrGatewayIp},
      {"route 1 network before route 2 gateway", 2, 0,
       [](SetupEnv&, auto cb, auto) {
         // Routes are 16 bytes apart, so the next line spoils route 2. The network of route 1 is
         // reported first, which means the loop finishes one route before it takes the next.
         PutOctets(cb, kCbDestNetAdr, 300, 0, 0, 0);
         PutOctets(cb, kCbGwtAdr + 16, 255, 255, 255, 255);
       },
       kErrDestNet},
      {"route network broadcast is allowed", 2, 0,
       [](SetupEnv&, auto cb, auto) { PutOctets(cb, kCbDestNetAdr, 255, 255, 255, 255); }, 0},
      {"route mask not judged", 2, 0, [](SetupEnv&, auto cb, auto) { PutOctets(cb, kCbAteMskAdr, 999, 0, 0, 0); }, 0},
      {"zero mask with address", 2, 0, ip(10, 0, 0, 1), kErrNetMask},
      {"mask with one zero bit", 2, 0,
       [](SetupEnv&, auto cb, auto) {
         PutOctets(cb, kCbIp, 10, 0, 0, 1);
         // 254 leaves a single zero bit in the mask, which is refused; 252 in the next row leaves
         // two and passes.
         PutOctets(cb, kCbMskAdr, 255, 255, 255, 254);
       },
       kErrNetMask},
      {"mask with two zero bits", 2, 0,
       [](SetupEnv&, auto cb, auto) {
         PutOctets(cb, kCbIp, 10, 0, 0, 1);
         PutOctets(cb, kCbMskAdr, 255, 255, 255, 252);
       },
       0},
      {"non-contiguous mask passes", 2, 0,
       [](SetupEnv&, auto cb, auto) {
         PutOctets(cb, kCbIp, 10, 0, 0, 1);
         // Eight zero bits in the middle of the mask are accepted: the rule does not ask for the
         // ones to be contiguous.
         PutOctets(cb, kCbMskAdr, 255, 0, 255, 255);
       },
       0},
      {"mask octet 256", 2, 0, [](SetupEnv&, auto cb, auto) { PutOctets(cb, kCbMskAdr, 256, 0, 0, 0); }, kErrNetMask},
      {"monitoring device broadcast", 2, 0,
       [](SetupEnv&, auto cb, auto) { PutOctets(cb, kCbPalwynIp, 255, 255, 255, 255); }, kErrMonitorIp},
      {"TLS facility 18 after monitoring device", 3, 83,
       [](SetupEnv&, auto cb, auto ch0) {
         // 18 is one above the highest facility accepted, yet the monitoring device's address is
         // reported because it is judged earlier.
         ch0[126] = 18;
         PutOctets(cb, kCbPalwynIp, 255, 255, 255, 255);
       },
       kErrMonitorIp},
      {"TLS facility 18", 3, 83, [](SetupEnv&, auto, auto ch0) { ch0[126] = 18; }, kErrBadSetting},
      {"TLS facility 17", 3, 83, [](SetupEnv&, auto, auto ch0) { ch0[126] = 17; }, 0},
      {"TLS level 8", 3, 83, [](SetupEnv&, auto, auto ch0) { ch0[127] = 8; }, kErrBadSetting},
  };
  for (const auto& c : cases) {
    SetupEnv e;
    Base(e, c.slot, c.code);
    // The codes in this table, 0, 1, 8 and 83, use the standard layout, so the record can be taken
    // directly.
    auto& rec = e.setup.stdRecords[c.slot];
    // Runs after Base, so an edit can undo what Base set, such as LA 1 or the TLS connection
    // count.
    if (c.edit) c.edit(e, rec.CommonBlock(), rec.ChImage(0));
    EXPECT_EQ(CheckNetAddrSetup(e.ctx, c.slot), c.expect) << c.name;
  }
}

// The rows use code 5 for the four-channel board and code 4 for the X.25 board, because the number
// of destinations and the LCN limits depend on it.
TEST(NetCheck, X25Rules) {
  struct Case {
    const char* name;
    int code;
    std::int16_t model;
    std::function<void(SetupEnv&)> edit;
    std::int32_t expect;
  };
  // Slot 3 is fixed here and in the edits, and must match the slot given to Base and to the check
  // below.
  auto img = [](SetupEnv& e, int ch) { return e.setup.x25Records[3].ChImage(ch); };
  // Turns INS on for the slot and sets the line codes of channels 0 and 2. Without the flag the
  // LCN limits are not applied, as the row with 200 LCNs and INS off shows.
  auto ins = [&](SetupEnv& e, char c0, char c2) {
    // SetX25ChFlag works on the current slot, so this has to come first.
    e.app.CurSlot = 3;
    SetX25ChFlag(e.ctx, -1);
    img(e, 0)[kX25OffLineCode] = static_cast<std::uint8_t>(c0);
    img(e, 2)[kX25OffLineCode] = static_cast<std::uint8_t>(c2);
  };
  const std::vector<Case> cases = {
      {"plain passes", 5, 1, nullptr, 0},
      {"address rules apply", 5, 1,
       [](SetupEnv& e) { Put32(e.setup.x25Records[3].CommonBlock(), kCbLa, 0); }, kErrLa},
      {"no TLS rule on X.25", 5, 1, [&](SetupEnv& e) { img(e, 0)[117] = 0; }, 0},
      // Every destination of the slot holds 0..255 in each field: CH3's
      // first LCN on the four-channel board, the X.25 board's 248th.
      {"CH3 LCN 1 octet 999", 5, 1,
       [](SetupEnv& e) { Put32(e.setup.x25Records[3].CommonBlock(), kCbDest + 20 * 32, 999); }, kErrDestIp},
      {"CH3 LCN 1 octet 255", 5, 1,
       [](SetupEnv& e) { Put32(e.setup.x25Records[3].CommonBlock(), kCbDest + 20 * 32, 255); }, 0},
      {"entry 64 is no channel's", 5, 1,
       [](SetupEnv& e) { Put32(e.setup.x25Records[3].CommonBlock(), kCbDest + 20 * 64, 999); }, 0},
      {"LCN 248 PA 256", 4, 1,
       [](SetupEnv& e) { Put32(e.setup.x25Records[3].CommonBlock(), kCbDest + 20 * 247 + 16, 256); }, kErrDestIp},
      {"PVC on INS-C", 5, 1,
       [&](SetupEnv& e) {
         ins(e, '8', '5');
         img(e, 2)[kX25OffPlpMode] = 0x95;
         // The large LCN count is there on purpose: the PVC error is still the one expected.
         img(e, 0)[kX25OffLcnCount] = 200;
       },
       kErrPvcOnInsC},
      {"LCN count above INS-C limit", 5, 1,
       [&](SetupEnv& e) {
         ins(e, '8', '5');
         // Two LCNs are already too many for a channel with line code '5'.
         img(e, 2)[kX25OffLcnCount] = 2;
       },
       kErrLcnTotal},
      {"LCN count of an unused channel not judged", 5, 1,
       [&](SetupEnv& e) {
         ins(e, '8', '5');
         // Channel 1 takes no part with these line codes, so its 200 is ignored, while 16 on
         // channel 0 is within the limit.
         img(e, 1)[kX25OffLcnCount] = 200;
         img(e, 0)[kX25OffLcnCount] = 16;
       },
       0},
      {"LCN limits off with INS off", 5, 1, [&](SetupEnv& e) { img(e, 0)[kX25OffLcnCount] = 200; }, 0},
      {"model 3 looks at channels 0 and 1 only", 5, 3,
       [&](SetupEnv& e) {
         ins(e, '0', '0');
         // The same count on channel 0 or 1 would be looked at; on model 3 channel 2 is passed
         // over.
         img(e, 2)[kX25OffLcnCount] = 9;
       },
       0},
      {"address conversion on HSD", 5, 1,
       [&](SetupEnv& e) {
         ins(e, 'A', 'B');
         // The top bit of byte 96 is refused with line code 'A' here and accepted with '5' in the
         // next row, so the line code decides and not the bit alone.
         img(e, 0)[96] = 0x80;
       },
       kErrAddrConversion},
      {"address conversion on INS-C allowed", 5, 1,
       [&](SetupEnv& e) {
         ins(e, '5', 'B');
         img(e, 0)[96] = 0x80;
       },
       0},
      {"X.25 board limit 248", 4, 1,
       [&](SetupEnv& e) {
         ins(e, 'A', 0);
         // One more than the 248 LCNs the board can have.
         img(e, 0)[kX25OffLcnCount] = 249;
       },
       kErrLcnTotal},
  };
  for (const auto& c : cases) {
    SetupEnv e;
    // Set before the check runs, since the model decides how many channels are examined.
    e.app.ModelKind = c.model;
    Base(e, 3, c.code);
    if (c.edit) c.edit(e);
    EXPECT_EQ(CheckNetAddrSetupX25(e.ctx, 3), c.expect) << c.name;
  }
}

// The item name is put in front of the second line of the text. The lines are joined with CR LF,
// and the comparison covers these bytes too.
TEST(NetCheck, WarningText) {
  EXPECT_EQ(TcpWarningText(kTcpItemRetry),
            Sj("適用範囲外の値が設定されています。\r\nTCPﾘﾄﾗｲ回数の値を強制的に変更します。\r\n確認して再設定して下さい。"));
  EXPECT_EQ(kTcpItemDouitsu, Sj("TCPﾘﾄﾗｲﾀｲﾏ(同一)"));
  EXPECT_EQ(kTcpItemBetsu, Sj("TCPﾘﾄﾗｲﾀｲﾏ(別)"));
  EXPECT_EQ(kTcpItemWindow, Sj("Windowｻｲｽﾞ"));
  EXPECT_EQ(kTcpItemSegSame, Sj("同一ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ"));
  EXPECT_EQ(kTcpItemSegOther, Sj("別ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ"));
}

// Bad values are replaced in two ways. Timers, retry count and window move to the nearest limit:
// 26 becomes 25, 128 becomes 129, 0x6001 becomes 0x6000. Segment sizes fall back to a default
// instead: both 255 and 4119 become 1460, while 4118 is kept. A window or segment size of 0 is
// left alone without a warning.
TEST(NetCheck, TcpCorrections) {
  struct Case {
    const char* name;
    std::size_t off;  // common block offset, or channel-image offset + 100000
    std::uint16_t in;
    bool word;
    std::uint16_t out;
    // Points at the item name the warning must contain, so the expected text is built by
    // TcpWarningText itself.
    const std::string* item;  // nullptr: no warning
  };
  // Marks offsets into the channel image: 100360 means byte 360 there, and anything smaller is in
  // the common block.
  constexpr std::size_t kCh = 100000;
  const std::vector<Case> cases = {
      {"douitsu 0", kCbTcpDouitsu, 0, false, 0, nullptr},
      {"douitsu 26", kCbTcpDouitsu, 26, false, 25, &kTcpItemDouitsu},
      {"douitsu 25", kCbTcpDouitsu, 25, false, 25, nullptr},
      {"douitsu 128", kCbTcpDouitsu, 128, false, 129, &kTcpItemDouitsu},
      {"douitsu 0x85", kCbTcpDouitsu, 0x85, false, 0x85, nullptr},
      {"betsu 127", kCbTcpBetsu, 127, false, 25, &kTcpItemBetsu},
      {"retry 255", kCbTcpRetrySu, 255, false, 254, &kTcpItemRetry},
      {"retry 254", kCbTcpRetrySu, 254, false, 254, nullptr},
      {"window 0x0080", kCbWindowsSize, 0x0080, true, 256, &kTcpItemWindow},
      {"window 0x6001", kCbWindowsSize, 0x6001, true, 24576, &kTcpItemWindow},
      {"window 0x6000", kCbWindowsSize, 0x6000, true, 0x6000, nullptr},
      {"window 0", kCbWindowsSize, 0, true, 0, nullptr},
      {"same segment 255", kCh + 360, 255, true, 1460, &kTcpItemSegSame},
      {"same segment 4119", kCh + 360, 4119, true, 1460, &kTcpItemSegSame},
      {"same segment 4118", kCh + 360, 4118, true, 4118, nullptr},
      {"other segment 100", kCh + 362, 100, true, 536, &kTcpItemSegOther},
      {"other segment 0", kCh + 362, 0, true, 0, nullptr},
  };
  for (const auto& c : cases) {
    SetupEnv e;
    auto& rec = e.setup.stdRecords[4];
    auto buf = c.off >= kCh ? rec.ChImage(0) : rec.CommonBlock();
    const std::size_t off = c.off >= kCh ? c.off - kCh : c.off;
    // Window and segment sizes are 16-bit little-endian words, the other values single bytes.
    if (c.word) PutLE16(buf, off, c.in);
    else buf[off] = static_cast<std::uint8_t>(c.in);
    // The result is 0 even when a value was corrected; the changed record and the message are the
    // only signs.
    EXPECT_EQ(CheckTcpParamRange(e.ctx, 4), 0);
    EXPECT_EQ(c.word ? GetLE16(buf, off) : buf[off], c.out) << c.name;
    if (c.item == nullptr) {
      EXPECT_TRUE(e.dialogs.messages.empty()) << c.name;
    } else {
      ASSERT_EQ(e.dialogs.messages.size(), 1u) << c.name;
      const auto& m = e.dialogs.messages[0];
      EXPECT_EQ(m.text, TcpWarningText(*c.item)) << c.name;
      EXPECT_EQ(m.title, "Kiptel2");
      EXPECT_EQ(m.icon, MsgIcon::Critical);
      EXPECT_EQ(m.buttons, MsgButtons::Ok);
      EXPECT_TRUE(m.systemModal);
    }
    // A correction does not mark the slot as modified.
    EXPECT_EQ(e.setup.SlotModified[4], 0);
  }
}

// Six bad values at once give six separate messages. Comparing the whole list pins both their
// number and their order, which the one-value rows above cannot show.
TEST(NetCheck, TcpCorrectionsInOrder) {
  SetupEnv e;
  auto& rec = e.setup.stdRecords[1];
  auto cb = rec.CommonBlock();
  cb[kCbTcpDouitsu] = 30;
  cb[kCbTcpBetsu] = 128;
  cb[kCbTcpRetrySu] = 255;
  PutLE16(cb, kCbWindowsSize, 1);
  PutLE16(rec.ChImage(0), 360, 1);
  PutLE16(rec.ChImage(0), 362, 1);
  CheckTcpParamRange(e.ctx, 1);
  std::vector<std::string> texts;
  for (const auto& m : e.dialogs.messages) texts.push_back(m.text);
  EXPECT_EQ(texts, (std::vector<std::string>{TcpWarningText(kTcpItemDouitsu), TcpWarningText(kTcpItemBetsu),
                                             TcpWarningText(kTcpItemRetry), TcpWarningText(kTcpItemWindow),
                                             TcpWarningText(kTcpItemSegSame), TcpWarningText(kTcpItemSegOther)}));
}

}  // namespace
}  // namespace kiptel
