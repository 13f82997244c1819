// Setup files: golden file, write/read round trips, reader deviations, saving.
#include "app/setupdata/cfgfile/check.h"
#include "app/setupdata/cfgfile/customtext.h"
#include "app/setupdata/cfgfile/items.h"
#include "app/setupdata/cfgfile/reader.h"
#include "app/setupdata/cfgfile/writer.h"
#include "platform/aescrypt.h"
#include "platform/cp932.h"
#include "tests/setupdata/files_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace kiptel::cfgfile {
namespace {

using namespace testing;

// The records of data/golden.cfg5 (made by make_golden.py from the file layout).
struct Golden {
  Record slot1{false};
  Record slot5{true};
  SetupFileContent content;

  Golden() {
    RecordView r = slot1.View();
    r.SetProtocolCode(0);
    for (int n = 0; n < 4; ++n)
      for (int i = 0; i < 1024; ++i) r.Channel(n)[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 16 * n);
    for (int i = 0; i < 3072; ++i) r.Ext()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 5);
    SetOctets(r, kCmnIp, {192, 168, 0, 1});
    r.SetCmn32(kCmnLa, 1);
    r.SetCmn32(kCmnMyPort, 5030);
    r.SetCmn32(kCmnRemotePort, 1024);
    SetDest(r, 0, {10, 1, 2, 9, 3});
    SetDest(r, 1, {172, 16, 0, 2, 0});
    SetDest(r, 4, {9, 9, 9, 9, 9});  // beyond the four written entries
    SetRoute(r, kCmnGwt, 1, {192, 168, 0, 254});
    SetRoute(r, kCmnDestNet, 1, {10, 0, 0, 0});
    SetRoute(r, kCmnAteMsk, 1, {255, 0, 0, 0});
    SetRoute(r, kCmnGwt, 32, {1, 2, 3, 4});
    SetOctets(r, kCmnMsk, {255, 255, 255, 0});
    SetOctets(r, kCmnPalwynIp, {192, 168, 0, 100});
    const std::uint8_t mac[] = {0x00, 0x1F, 0x02, 0xAB, 0xCD, 0xEF};
    for (std::size_t i = 0; i < 6; ++i) r.SetCmn8(kCmnMac + i, mac[i]);
    r.SetCmn8(kCmnTcpDouitsu, 0x85);
    r.SetCmn8(kCmnTcpBetsu, 0x0A);
    r.SetCmn8(kCmnTcpRetrySu, 3);
    r.SetCmn8(kCmnArpTable, 1);
    r.SetCmn8(kCmnWindowsFlow, 2);
    r.SetCmn8(kCmnWindowsSize, 0x00);
    r.SetCmn8(kCmnWindowsSize + 1, 0x10);
    r.SetCmn8(kCmnRReqRetry, 5);
    r.SetCmn8(kCmnArpTableSendNg, 1);
    r.SetCmn8(6711, 0x77);  // not carried by the file

    RecordView x = slot5.View();
    x.SetProtocolCode(4);
    for (int i = 0; i < 4096; ++i) x.Channel(0)[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 3);
    SetOctets(x, kCmnIp, {10, 0, 0, 5});
    x.SetCmn32(kCmnLa, 2);
    SetDest(x, 247, {1, 1, 1, 1, 1});
    SetRoute(x, kCmnAteMsk, 2, {255, 255, 0, 0});

    content.modelKind = 1;
    UserInfo& u = content.user;
    u.iraiNo = "R-001";
    u.date = {"2026", "12", "12"};
    u.sysName = "\x83V\x83X\x83" "e\x83\x80";  // システム
    u.party[0] = {"\x8C\xDA\x8Bq", "C1", "\x89" "c\x8B\xC6\x95\x94", "\x8ER\x93" "c", "03-1234-5678", "123",
                  "03-1234-5679"};  // 顧客, 営業部, 山田
    u.party[1] = {"\xB4\xDD\xC4\xDE", "E2", "", "", "", "", "a,b"};  // ｴﾝﾄﾞ
    content.slotData[1] = {true, slot1.View(), 0};
    content.slotData[5] = {true, slot5.View(), 3};
  }
};

TEST(SetupFileWriter, GoldenFileMatchesByteForByte) {
  Golden g;
  const std::string expected = DataFile("golden.cfg5");
  ASSERT_FALSE(expected.empty());
  const std::string text = BuildSetupFileText(g.content, true);
  ASSERT_EQ(text.size(), expected.size());
  EXPECT_TRUE(text == expected);
  // Without the "cfg5" extension only the version line is missing.
  EXPECT_EQ(BuildSetupFileText(g.content, false), expected.substr(std::string("CFGVERSION=610\r\n").size()));
}

TEST(SetupFileWriter, SectionKeysByVariant) {
  struct Case {
    const char* what;
    bool x25;
    int slotProtocol;
    int modelKind;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"standard, model 3", false, 0, 3, {"\r\nPARAMETER_CH2=", "\r\nDEST(CH4)="},
       {"PARAMETER_CH3=", "PARAMETER_CH4="}},
      {"code 4, model 3", true, 3, 3, {"\r\nPARAMETER_CH3=*\r\n", "\r\nDEST(CH1_248)="},
       {"DEST(CH1_249)", "DEST(CH2_"}},
      {"code 5, model 2", true, 5, 2, {"\r\nPARAMETER_CH4=", "\r\nDEST(CH4_16)="},
       {"PARAMETER_CH3=*", "DEST(CH1_17)", "DEST(CH5_"}},
      {"code 5, model 3", true, 5, 3, {"\r\nPARAMETER_CH2=", "\r\nDEST(CH2_16)="},
       {"PARAMETER_CH3", "DEST(CH3_"}},
  };
  for (const Case& c : cases) {
    Record rec(c.x25);
    SetupFileContent content;
    content.modelKind = c.modelKind;
    content.slotData[2] = {true, rec.View(), c.slotProtocol};
    const std::string text = BuildSetupFileText(content, true);
    for (const std::string& s : c.present) EXPECT_NE(text.find(s), std::string::npos) << c.what << ": " << s;
    for (const std::string& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << c.what << ": " << s;
    EXPECT_NE(text.find("\r\nARP_TABLE_SEND_NG=0\r\n\r\n"), std::string::npos) << c.what;
  }
}

TEST(SetupFileWriter, SlotSelectionAndHeaders) {
  struct Case {
    int modelKind, slot;
    bool inRange, loaded, written;
  };
  const Case cases[] = {{1, 0, true, true, true},   {1, 0, true, false, false}, {2, 0, false, false, true},
                        {3, 0, false, false, true}, {2, 5, false, true, false}, {2, 13, true, true, true}};
  for (const Case& c : cases)
    EXPECT_EQ(ShouldWriteSlot(c.modelKind, c.slot, c.inRange, c.loaded), c.written) << c.modelKind << "/" << c.slot;

  Record a, b;
  SetupFileContent content;
  content.slotData[5] = {true, a.View(), 0};
  content.slotData[13] = {true, b.View(), 0};
  const std::string text = BuildSetupFileText(content, false);
  EXPECT_EQ(text.rfind("[BEGIN_USER]\r\n,,,,\r\n,,,,,,\r\n,,,,,,\r\n[END_USER]\r\n\r\n\r\n\r\n\r\n\r\n[BEGIN_SETUP_5]\r\n", 0),
            0u);
  EXPECT_NE(text.find("\r\n\r\n[BEGIN_SETUP_13]\r\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("ARP_TABLE_SEND_NG=0\r\n\r\n\r\n"));  // slot 14: one empty line
}

TEST(SetupFileWriter, CustomTextPackageLines) {
  Record rec;
  rec.View().SetProtocolCode(82);
  SetupFileContent content;
  content.slotData[3] = {true, rec.View(), 0};
  content.packageLines = [](int slot, int code, std::string& out) {
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(code, 82);
    out += "filever=2\r\nLINE1\r\nA,,B\r\nlast\r\nfilever=2\r\n";
  };
  const std::string text = BuildSetupSection(content, 3);
  EXPECT_NE(text.find("\r\nfilever=2\r\nLINE1\r\nA,,B\r\nlast\r\nfilever=2\r\nIP=0,0,0,0\r\n"), std::string::npos);
}

// Fills a record with seeded values that fit their fields; returns the image
// the file carries (everything else zero).
std::vector<std::uint8_t> Seed(Record& rec, std::mt19937& rng, int code, int modelKind, int slotProtocol) {
  auto byte = [&] { return static_cast<std::uint8_t>(rng() & 0xFF); };
  RecordView r = rec.View();
  std::generate(rec.bytes.begin(), rec.bytes.end(), byte);
  std::vector<std::uint8_t> carried(rec.bytes.size(), 0);
  RecordView c{carried, rec.x25};
  r.SetProtocolCode(code);
  c.SetProtocolCode(code);
  // Common block: every 32-bit field holds 0 to 255, ports 0 to 65535.
  for (std::size_t off = 0; off < 6696; off += 4) r.SetCmn32(off, static_cast<std::int32_t>(rng() & 0xFF));
  r.SetCmn32(kCmnMyPort, static_cast<std::int32_t>(rng() & 0xFFFF));
  r.SetCmn32(kCmnRemotePort, static_cast<std::int32_t>(rng() & 0xFFFF));
  auto copyCommon = [&](std::size_t off, std::size_t len) {
    std::copy_n(r.Common().begin() + static_cast<long>(off), len, c.Common().begin() + static_cast<long>(off));
  };
  copyCommon(0, kCmnDest);                     // IP, LA, ports
  copyCommon(kCmnGwt, 6711 - kCmnGwt);         // routes .. ARP_TABLE_SEND_NG (not byte 6711)
  std::copy(r.Ext().begin(), r.Ext().end(), c.Ext().begin());
  const int channels = modelKind == 3 ? 2 : 4;
  std::vector<int> dests;
  if (!rec.x25) {
    for (int n = 0; n < channels; ++n) std::copy(r.Channel(n).begin(), r.Channel(n).end(), c.Channel(n).begin());
    dests = {0, 1, 2, 3};
  } else if (slotProtocol == 5) {
    for (int n = 0; n < channels; ++n)
      std::copy_n(r.Channel(n).begin(), kStdChSize, c.Channel(n).begin());
    for (int d = 0; d < 16 * channels; ++d) dests.push_back(d);
  } else {
    std::copy(r.Channel(0).begin(), r.Channel(0).end(), c.Channel(0).begin());
    for (int d = 0; d < 248; ++d) dests.push_back(d);
  }
  for (int d : dests) copyCommon(kCmnDest + kDestEntrySize * static_cast<std::size_t>(d), kDestEntrySize);
  return carried;
}

TEST(SetupFileReader, SeededRoundTripsReproduceCarriedFields) {
  struct Case {
    const char* what;
    bool x25;
    int slotProtocol, code, modelKind;
  };
  const Case cases[] = {{"standard", false, 0, 0, 1},       {"standard model 3", false, 0, 7, 3},
                        {"X.25 code 4", true, 3, 4, 2},     {"X.25 code 4 model 3", true, 3, 4, 3},
                        {"four-channel code 5", true, 5, 5, 2}, {"code 5 model 3", true, 5, 5, 3}};
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      std::mt19937 rng(seed);
      Record src(c.x25);
      const std::vector<std::uint8_t> carried = Seed(src, rng, c.code, c.modelKind, c.slotProtocol);
      SetupFileContent content;
      content.modelKind = c.modelKind;
      content.slotData[7] = {true, src.View(), c.slotProtocol};
      const std::string text = BuildSetupFileText(content, true);

      Record dst(c.x25);
      std::fill(dst.bytes.begin(), dst.bytes.end(), std::uint8_t{0xCC});
      SetupFileReadContext ctx;
      ctx.modelKind = c.modelKind;
      ctx.records[7] = dst.View();
      ctx.slotProtocol[7] = c.slotProtocol;
      SetupFileReadResult res = ReadSetupFileData(text, ctx);
      ASSERT_EQ(res.outcome[7], SlotOutcome::Loaded) << c.what << " " << res.failReason[7];
      EXPECT_TRUE(dst.bytes == carried) << c.what << " seed " << seed;
      for (int n = 0; n < kSlotCount; ++n) {
        if (n == 7) continue;
        EXPECT_EQ(res.outcome[static_cast<std::size_t>(n)], SlotOutcome::NoSection);
      }
    }
  }
}

TEST(SetupFileReader, GoldenFileReadsBack) {
  Golden g;
  const std::string text = DataFile("golden.cfg5");
  Record s1(false), s5(true);
  SetupFileReadContext ctx;
  ctx.records[1] = s1.View();
  ctx.records[5] = s5.View();
  ctx.slotProtocol[5] = 3;
  SetupFileReadResult res = ReadSetupFileData(text, ctx);
  ASSERT_EQ(res.outcome[1], SlotOutcome::Loaded) << res.failReason[1];
  ASSERT_EQ(res.outcome[5], SlotOutcome::Loaded) << res.failReason[5];
  g.slot1.View().SetCmn8(6711, 0);  // not carried
  SetDest(g.slot1.View(), 4, {0, 0, 0, 0, 0});
  EXPECT_TRUE(s1.bytes == g.slot1.bytes);
  EXPECT_TRUE(s5.bytes == g.slot5.bytes);
  ASSERT_TRUE(res.user);
  EXPECT_EQ(res.user->sysName, g.content.user.sysName);
  EXPECT_EQ(res.user->party[0].gohoName, g.content.user.party[0].gohoName);
  EXPECT_EQ(res.user->party[1].fax, "a");  // a "," in a text splits it
}

// A standard section of zero channels and extension area, up to its network keys.
std::string Blocks(int code = 0) {
  Record rec;
  rec.View().SetProtocolCode(code);
  SetupFileContent content;
  content.slotData[1] = {true, rec.View(), 0};
  std::string s = BuildSetupSection(content, 1);
  return s.substr(0, s.find("IP="));
}

TEST(SetupFileReader, AcceptedDeviations) {
  struct Case {
    const char* what;
    std::string section;  // after the header line
    std::function<void(const RecordView&)> expect;
  };
  const Case cases[] = {
      {"keys in any order", Blocks() + "MYPORT=7\r\nIP=1,2,3,4\r\nLA=9\r\n\r\n",
       [](const RecordView& r) {
         EXPECT_EQ(r.Cmn32(kCmnMyPort), 7);
         EXPECT_EQ(r.Cmn32(kCmnIp + 12), 4);
         EXPECT_EQ(r.Cmn32(kCmnLa), 9);
       }},
      {"five-value IP", Blocks() + "IP=1,2,3,4,5\r\nLA=3\r\n\r\n",
       [](const RecordView& r) {
         EXPECT_EQ(r.Cmn32(kCmnIp + 12), 4);
         EXPECT_EQ(r.Cmn32(kCmnLa), 3);
       }},
      {"route 33 passed over", Blocks() + "GWT_ADR_33=1,2,3,4\r\nGWT_ADR_2=5,6,7,8\r\n\r\n",
       [](const RecordView& r) {
         EXPECT_EQ(r.Cmn32(kCmnGwt + 16), 5);
         EXPECT_EQ(r.Cmn32(kCmnMsk), 0);
       }},
      {"unit 7 sets bit 7", Blocks() + "TCP_DOUITSU_DATA=5\r\nTCP_DOUITSU_TANI=7\r\n\r\n",
       [](const RecordView& r) { EXPECT_EQ(r.Cmn8(kCmnTcpDouitsu), 0x85); }},
      {"data 200 keeps bits 0-6", Blocks() + "TCP_BETSU_DATA=200\r\n\r\n",
       [](const RecordView& r) { EXPECT_EQ(r.Cmn8(kCmnTcpBetsu), 72); }},
      {"window size split", Blocks() + "WINDOWS_SIZE=4096\r\n\r\n",
       [](const RecordView& r) {
         EXPECT_EQ(r.Cmn8(kCmnWindowsSize), 0);
         EXPECT_EQ(r.Cmn8(kCmnWindowsSize + 1), 0x10);
       }},
      {"end of file after the last key", Blocks() + "LA=4\r\nARP_TABLE_SEND_NG=1",
       [](const RecordView& r) { EXPECT_EQ(r.Cmn8(kCmnArpTableSendNg), 1); }},
      {"standard DEST keys", Blocks() + "DEST(CH2)=1,2,3,4,5\r\n\r\n",
       [](const RecordView& r) { EXPECT_EQ(r.Cmn32(kCmnDest + kDestEntrySize + 16), 5); }},
      {"MAC in hex", Blocks() + "MAC_ADR=0A,ff,10,00,01,02,03\r\n\r\n",
       [](const RecordView& r) {
         EXPECT_EQ(r.Cmn8(kCmnMac), 0x0A);
         EXPECT_EQ(r.Cmn8(kCmnMac + 1), 0xFF);
       }},
  };
  for (const Case& c : cases) {
    Record rec;
    SetupFileReadContext ctx;
    ctx.records[1] = rec.View();
    SetupFileReadResult res = ReadSetupFileData("[BEGIN_SETUP_1]\r\n" + c.section, ctx);
    ASSERT_EQ(res.outcome[1], SlotOutcome::Loaded) << c.what << ": " << res.failReason[1];
    c.expect(rec.View());
  }
}

TEST(SetupFileReader, X25DestinationKeys) {
  Record blank(true);
  SetupFileContent content;
  content.slotData[4] = {true, blank.View(), 5};
  std::string blocks = BuildSetupSection(content, 4);
  blocks = blocks.substr(0, blocks.find("IP="));
  struct Case {
    const char* key;
    int entry;  // -1: passed over
  };
  const Case cases[] = {{"DEST(CH2_7)", 22}, {"DEST(CH16_15)", 254}, {"DEST(CH16_16)", -1},
                        {"DEST(CH1)", -1},   {"DEST(CH0_3)", -1},    {"DEST(CH1_0)", -1}};
  for (const Case& c : cases) {
    Record rec(true);
    SetupFileReadContext ctx;
    ctx.records[4] = rec.View();
    ctx.slotProtocol[4] = 5;
    const std::string file = "[BEGIN_SETUP_4]\r\n" + blocks + c.key + "=1,2,3,4,5,6\r\n\r\n";
    SetupFileReadResult res = ReadSetupFileData(file, ctx);
    ASSERT_EQ(res.outcome[4], SlotOutcome::Loaded) << c.key << ": " << res.failReason[4];
    const auto common = rec.View().Common();
    const auto set = std::count_if(common.begin(), common.end(), [](std::uint8_t b) { return b != 0; });
    if (c.entry < 0) {
      EXPECT_EQ(set, 0) << c.key;
      continue;
    }
    EXPECT_EQ(set, 5) << c.key;  // five fields, the sixth value passed over
    EXPECT_EQ(rec.View().Cmn32(kCmnDest + kDestEntrySize * static_cast<std::size_t>(c.entry) + 16), 5) << c.key;
  }
}

TEST(SetupFileReader, LineBreaksInsideBlocksDoNotMatter) {
  Golden g;
  SetupFileContent content;
  content.slotData[1] = {true, g.slot1.View(), 0};
  const std::string section = BuildSetupSection(content, 1);
  // Re-flow the byte blocks: five values to a line, continuation lines without blanks.
  std::string reflowed;
  std::string item;
  int count = 0;
  std::size_t networkAt = section.find("IP=");
  ItemReader blocks(std::string_view(section).substr(0, networkAt));
  while (blocks.Next(item)) {
    if (item.empty()) continue;
    if (item.find('=') != std::string::npos && count) reflowed += "\r\n";
    else if (count) reflowed += (count % 5 == 0) ? "\r\n," : ",";
    reflowed += item;
    ++count;
  }
  reflowed += "\r\n" + section.substr(networkAt);
  Record rec;
  SetupFileReadContext ctx;
  ctx.records[1] = rec.View();
  SetupFileReadResult res = ReadSetupFileData("[BEGIN_SETUP_1]\r\n" + reflowed, ctx);
  ASSERT_EQ(res.outcome[1], SlotOutcome::Loaded) << res.failReason[1];
  g.slot1.View().SetCmn8(6711, 0);  // not carried
  SetDest(g.slot1.View(), 4, {0, 0, 0, 0, 0});
  EXPECT_TRUE(rec.bytes == g.slot1.bytes);
}

TEST(SetupFileReader, DamagedSectionsFailAndKeepTheRecord) {
  const std::string blocks = Blocks();
  std::string badHex = blocks;
  badHex.replace(badHex.find("PARAMETER_CH2=00"), 16, "PARAMETER_CH2=0G");
  std::string shortBlock = blocks;
  shortBlock.erase(shortBlock.find("PARAMETER_CH3=") - 50, 3);  // one value fewer in channel 2
  struct Case {
    const char* what;
    std::string section;
  };
  const Case cases[] = {
      {"first item not PROTCOLKIND", "IP=1,2,3,4\r\n" + blocks},
      {"empty section", "\r\n"},
      {"non-hex byte", badHex + "\r\n"},
      {"short block", shortBlock + "IP=1,2,3,4\r\n\r\n"},
      {"byte above 255", Blocks().replace(Blocks().find("PARAMETER_RMK=00"), 16, "PARAMETER_RMK=100") + "\r\n"},
      {"octet above 255", blocks + "IP=300,1,1,1\r\n\r\n"},
      {"port above 65535", blocks + "MYPORT=70000\r\n\r\n"},
      {"cut inside the blocks", blocks.substr(0, blocks.size() / 2)},
      {"cut before the last key", blocks + "IP=1,2,3,4\r\nLA=3"},
      {"custom text without its end", Blocks(82) + "filever=2\r\nsome text\r\n"},
      {"server certificate 3", Blocks(83) + "scert3=ON,a,ON,1\r\n\r\n"},
      {"revocation list 9", Blocks(83) + "crl9=n,1,ON,OFF\r\n\r\n"},
      {"remote entry 501", Blocks(83) + "out_remote=501,h,10.0.0.1,80,NONE\r\n\r\n"},
      {"101 cipher suites", Blocks(83) + [] {
         std::string t;
         for (int i = 0; i < 101; ++i) t += "ciphersuite=S,ON\r\n";
         return t;
       }() + "\r\n"},
  };
  for (const Case& c : cases) {
    Record rec;
    std::fill(rec.bytes.begin(), rec.bytes.end(), std::uint8_t{0x5A});
    const std::vector<std::uint8_t> before = rec.bytes;
    SetupFileReadContext ctx;
    ctx.records[1] = rec.View();
    ctx.iniProtocolCode[1] = 82;
    SetupFileReadResult res = ReadSetupFileData("[BEGIN_SETUP_1]\r\n" + c.section, ctx);
    EXPECT_EQ(res.outcome[1], SlotOutcome::Failed) << c.what;
    EXPECT_FALSE(res.failReason[1].empty()) << c.what;
    EXPECT_TRUE(rec.bytes == before) << c.what;
    EXPECT_FALSE(res.customText[1]) << c.what;
  }
}

TEST(SetupFileReader, CustomTextWithEmptyPlacesKeepsNetworkKeys) {
  const std::string file = "[BEGIN_SETUP_2]\r\n" + Blocks(82) +
                           "filever=2\r\nA,,B\r\n  \r\nC,\r\n\"x,\r\nfilever=2\r\nIP=1,2,3,4\r\nLA=7\r\n\r\n";
  Record rec;
  SetupFileReadContext ctx;
  ctx.records[2] = rec.View();
  ctx.iniProtocolCode[2] = 82;
  SetupFileReadResult res = ReadSetupFileData(file, ctx);
  ASSERT_EQ(res.outcome[2], SlotOutcome::Loaded) << res.failReason[2];
  EXPECT_EQ(rec.View().Cmn32(kCmnLa), 7);
  EXPECT_EQ(rec.View().ProtocolCode(), 82);
  ASSERT_TRUE(res.customText[2]);
  EXPECT_EQ(*res.customText[2], "A,,B\r\n  \r\nC,\r\n\"x,\r\n");
}

// A file an earlier save wrote with every kind of section line in a custom
// text (slot 2): no line of it is taken for a line of the file. Every slot
// comes from its own section (slot 9's header is also inside the text, slot
// 7's only there), the text reads back as written, the model is the file's
// (a "[begin_setup_14]" in the text would make it a TQ-5160's) and no slot's
// protocol differs.
TEST(SetupFileReader, CustomTextLinesAreNeverTheFilesOwn) {
  const std::vector<std::string> text = {
      "[BEGIN_USER]", "X-999,1999,1,1,OTHER", "[END_USER]", "[BEGIN_SETUP]", "[END_SETUP]",
      "[BEGIN_SETUP_05]", "PROTCOLKIND=8", "[BEGIN_SETUP_7]", "PROTCOLKIND=8", "note [BEGIN_SETUP_9] here",
      " [begin_setup_14] ", "PROTCOLKIND=1", "PARAMETER_CH3=*", "[global]",
  };
  std::mt19937 rng(82);
  Record custom, bsc, mu;
  const std::vector<std::uint8_t> carried[] = {Seed(custom, rng, 82, 1, 0), Seed(bsc, rng, 0, 1, 0), Seed(mu, rng, 1, 1, 0)};
  SetupFileContent content;
  content.user.iraiNo = "R-001";
  content.slotData[2] = {true, custom.View(), 0};
  content.slotData[5] = {true, bsc.View(), 0};
  content.slotData[9] = {true, mu.View(), 0};
  std::string section = "filever=2\r\n";
  for (const std::string& l : text) section += l + "\r\n";
  section += "filever=2\r\n";
  content.packageLines = [&section](int, int, std::string& out) { out += section; };
  const std::string file = BuildSetupFileText(content, true);

  Record read[3];
  SetupFileReadContext ctx;
  ctx.records[2] = read[0].View();
  ctx.records[5] = read[1].View();
  ctx.records[7] = Record().View();
  ctx.records[9] = read[2].View();
  ctx.iniProtocolCode = {1, 0, 82, 0, 0, 0, 0, 4, 0, 1, 0, 0, 0, 0, 0};
  const SetupFileReadResult res = ReadSetupFileData(file, ctx);
  EXPECT_FALSE(res.positional);
  ASSERT_TRUE(res.user);
  EXPECT_EQ(res.user->iraiNo, "R-001");
  for (int n = 0; n < kSlotCount; ++n) {
    const bool held = n == 2 || n == 5 || n == 9;
    EXPECT_EQ(res.outcome[static_cast<std::size_t>(n)], held ? SlotOutcome::Loaded : SlotOutcome::NoSection)
        << n << ": " << res.failReason[static_cast<std::size_t>(n)];
  }
  EXPECT_EQ(res.cutIn, -1);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(read[k].bytes == carried[k]) << k;
  std::string lines;
  for (const std::string& l : text) lines += l + "\r\n";
  ASSERT_TRUE(res.customText[2]);
  EXPECT_EQ(*res.customText[2], lines);
  EXPECT_EQ(ReadCustomText(file, 2), lines);
  // (a save refuses such a text by its first such line; so does a read)
  EXPECT_EQ(Cp932ToUtf8Lossy(CustomTextRefusal(lines)),
            "ｶｽﾀﾑﾃﾞｰﾀに、ｾｯﾄｱｯﾌﾟﾌｧｲﾙのｾｸｼｮﾝ名([BEGIN_SETUP_n]、[BEGIN_USER]など)を含む行は設定できません。\r\n"
            "1行目：[BEGIN_USER]");

  EXPECT_EQ(JudgeFileModel(file), 1);
  std::array<bool, kSlotCount> enabled;
  enabled.fill(true);
  const ProtocolScanResult scan = ScanSetupFileProtocols(file, enabled, ctx.iniProtocolCode, res.outcome);
  EXPECT_FALSE(scan.anyMismatch);
  EXPECT_EQ(scan.table[7].fileName, kProtocolNotFound);
  EXPECT_EQ(NotSetupFileReason(file), "");
}

// A line of a Zengin package in a section is that section's whatever its
// values hold (a password written by another program): a section name in
// it starts no section and ends none. Slot 9 reads whole with the line as
// it stands (for the package's check of its texts, which refuses it as a
// save does), slot 5 from its own section, the user information from its
// own, and a "[BEGIN_SETUP]" there makes no positional file.
TEST(SetupFileReader, APackageLineIsItsSectionsWhateverItHolds) {
  for (const std::string value : {"[BEGIN_SETUP_5]", "[BEGIN_SETUP]", "x[BEGIN_USER]", "[BEGIN_SETUP_05],[END_USER]"}) {
    SCOPED_TRACE(value);
    std::mt19937 rng(9);
    Record zengin, bsc;
    const std::vector<std::uint8_t> carried[] = {Seed(zengin, rng, 8, 1, 0), Seed(bsc, rng, 0, 1, 0)};
    SetupFileContent content;
    content.user.iraiNo = "R-009";
    content.slotData[9] = {true, zengin.View(), 0};
    content.slotData[5] = {true, bsc.View(), 0};
    content.packageLines = [&value](int slot, int, std::string& out) {
      if (slot == 9) out += "filever=1\r\nin_auth=1,id," + value + "\r\n";
    };
    const std::string file = BuildSetupFileText(content, true);
    Record read[2];
    SetupFileReadContext ctx;
    ctx.records[9] = read[0].View();
    ctx.records[5] = read[1].View();
    ctx.iniProtocolCode[9] = 8;
    const SetupFileReadResult res = ReadSetupFileData(file, ctx);
    EXPECT_FALSE(res.positional);
    ASSERT_TRUE(res.user);
    EXPECT_EQ(res.user->iraiNo, "R-009");
    for (int n : {5, 9}) {
      const auto i = static_cast<std::size_t>(n);
      EXPECT_EQ(res.outcome[i], SlotOutcome::Loaded) << n << ": " << res.failReason[i];
    }
    EXPECT_TRUE(read[0].bytes == carried[0]);
    EXPECT_TRUE(read[1].bytes == carried[1]);
    EXPECT_EQ(res.packageItems[9].back(), (PackageItem{"in_auth", "1", "id", value}));
    EXPECT_EQ(JudgeFileModel(file), 1);
    EXPECT_EQ(NotSetupFileReason(file), "");
  }
}

// A file a save wrote, then changed in an editor: a "filever=2" line or
// item where no custom text is, a section header inside another section, a
// section or a custom text never closed, an empty place. Each slot takes
// only what stands in its own section: a slot read holds exactly what was
// saved for it, a slot refused says why and keeps its record, and no slot
// is left out that the file holds. (Slot 11's text holds lines that read as
// network keys, slot 3's header names a slot a stray header names too.)
TEST(SetupFileReader, EachSlotReadsOnlyItsOwnSection) {
  struct Slot {
    int slot, code;
    bool x25;
    const char* text;  // the custom text's lines
  };
  const Slot slots[] = {{1, 0, false, nullptr},
                        {2, 82, false, "A=1\r\nB,,C\r\n"},
                        {3, 0, false, nullptr},
                        {5, 4, true, nullptr},
                        {11, 82, false, "IP=9,9,9,9\r\nLA=99\r\n"},
                        {12, 0, false, nullptr}};
  std::mt19937 rng(107);
  std::map<int, std::vector<std::uint8_t>> carried;
  std::map<int, Record> sources;
  SetupFileContent content;
  for (const Slot& s : slots) {
    Record& rec = sources.emplace(s.slot, Record(s.x25)).first->second;
    carried[s.slot] = Seed(rec, rng, s.code, 1, s.x25 ? 3 : 0);
    content.slotData[static_cast<std::size_t>(s.slot)] = {true, rec.View(), s.x25 ? 3 : 0};
  }
  content.packageLines = [&slots](int slot, int, std::string& out) {
    for (const Slot& s : slots)
      if (s.slot == slot && s.text) out += "filever=2\r\n" + std::string(s.text) + "filever=2\r\n";
  };
  const std::string saved = BuildSetupFileText(content, true);
  // The position just after the line of slot `slot`'s section that starts with `key`.
  auto after = [](const std::string& file, int slot, const std::string& key) {
    const std::size_t at = file.find("\r\n" + key, file.find("[BEGIN_SETUP_" + std::to_string(slot) + "]"));
    return file.find("\r\n", at + 2) + 2;
  };

  struct Case {
    const char* what;
    std::function<void(std::string&)> edit;
    std::map<int, const char*> refused;  // slot: a part of why
  };
  const Case cases[] = {
      {"a filever=2 line after LA", [&](std::string& f) { f.insert(after(f, 1, "LA="), "filever=2\r\n"); }, {}},
      {"filever=2 an item of a DEST line",
       [&](std::string& f) { f.insert(after(f, 1, "DEST(CH2)=") - 2, ",filever=2"); }, {}},
      {"a third filever=2 line in a custom section",
       [&](std::string& f) { f.insert(after(f, 2, "LA="), "filever=2\r\n"); }, {}},
      {"a header inside another section",
       [&](std::string& f) { f.insert(after(f, 1, "LA="), "[BEGIN_SETUP_3]\r\n"); },
       {{1, "ｾｸｼｮﾝの途中に[BEGIN_SETUP_3]があります"}, {3, "[BEGIN_SETUP_3]が2つ以上あります"}}},
      {"a header of a slot the file does not hold",
       [&](std::string& f) { f.insert(after(f, 1, "LA="), "[BEGIN_SETUP_7]\r\n"); },
       {{1, "[BEGIN_SETUP_7]があります"}, {7, "PROTCOLKINDで始まっていません"}}},
      {"a header line naming two slots",
       [&](std::string& f) { f.insert(f.find("[BEGIN_SETUP_12]") + 16, "[BEGIN_SETUP_7]"); },
       {{12, "他のｽﾛｯﾄの見出し"}, {7, "他のｽﾛｯﾄの見出し"}}},
      {"a section never closed, its keys whole",
       [&](std::string& f) { f.erase(f.find("\r\n\r\n", f.find("[BEGIN_SETUP_1]")), 2); }, {}},
      {"a section never closed before its last keys",
       [&](std::string& f) {
         const std::size_t from = after(f, 1, "PALWYN_IP=");
         f.erase(from, f.find("[BEGIN_SETUP_2]") - from);
       },
       {{1, "ｾｸｼｮﾝの途中に[BEGIN_SETUP_2]があります"}}},
      {"a custom text never closed",
       [&](std::string& f) {
         const std::size_t closing = f.find("filever=2\r\n", f.find("B,,C"));
         f.erase(closing, std::strlen("filever=2\r\n"));
       },
       {{2, "filever=2の行がありません"}}},
      {"an empty line inside a custom text", [&](std::string& f) { f.insert(f.find("B,,C"), "\r\n"); },
       {{2, "filever=2の行がありません"}}},
      {"an empty place in a DEST line",
       [&](std::string& f) { f.insert(after(f, 3, "DEST(CH1)=") - 2, ","); }, {{3, "空の項目があります"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = saved;
    c.edit(file);
    std::map<int, Record> read;
    SetupFileReadContext ctx;
    for (int n = 0; n < kSlotCount; ++n) {
      const bool x25 = n == 5;
      Record& rec = read.emplace(n, Record(x25)).first->second;
      std::fill(rec.bytes.begin(), rec.bytes.end(), std::uint8_t{0x5A});
      ctx.records[static_cast<std::size_t>(n)] = rec.View();
      ctx.slotProtocol[static_cast<std::size_t>(n)] = x25 ? 3 : 0;
    }
    for (const Slot& s : slots) ctx.iniProtocolCode[static_cast<std::size_t>(s.slot)] = s.code;
    const SetupFileReadResult res = ReadSetupFileData(file, ctx);
    EXPECT_EQ(res.cutIn, -1);
    for (int n = 0; n < kSlotCount; ++n) {
      SCOPED_TRACE(n);
      const auto i = static_cast<std::size_t>(n);
      const auto refused = c.refused.find(n);
      if (refused != c.refused.end()) {
        EXPECT_EQ(res.outcome[i], SlotOutcome::Failed);
        EXPECT_NE(res.failReason[i].find(refused->second), std::string::npos) << res.failReason[i];
        const std::vector<std::uint8_t>& kept = read.at(n).bytes;
        EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](std::uint8_t b) { return b == 0x5A; }));
        continue;
      }
      if (!carried.contains(n)) {
        EXPECT_EQ(res.outcome[i], SlotOutcome::NoSection);
        continue;
      }
      ASSERT_EQ(res.outcome[i], SlotOutcome::Loaded) << res.failReason[i];
      EXPECT_TRUE(read.at(n).bytes == carried[n]) << "not the slot's own section";
    }
    for (const Slot& s : slots) {
      if (!s.text || res.outcome[static_cast<std::size_t>(s.slot)] != SlotOutcome::Loaded) continue;
      ASSERT_TRUE(res.customText[static_cast<std::size_t>(s.slot)]) << s.slot;
      EXPECT_EQ(*res.customText[static_cast<std::size_t>(s.slot)], s.text) << s.slot;
    }
  }
}

// A file of a BSC slot (1), a Zengin TCP/IP slot (9) and a Zengin TLS slot
// (C) as a save wrote it, with one line the reader does not know put into
// one section by an editor: a "filever=2" line (it marks package lines and
// custom texts, which stand elsewhere), a line of an unknown key, a line of
// NULs or one of 10 MB; right after PROTCOLKIND, between two lines of the
// first channel block, just before PARAMETER_CH2, after LA or at the
// section's end. The line is passed over wherever it stands: every slot
// reads whole, as saved, its package lines too. Only a line without a key
// inside a byte block counts: it holds the block's values, and text is no
// byte value.
TEST(SetupFileReader, ALineTheReaderDoesNotKnowIsPassedOverWhereverItStands) {
  struct Slot {
    int slot, code;
    const char* package;
  };
  const Slot slots[] = {
      {1, 0, ""},
      {9, 8, "filever=3\r\nin_opt1=1,2,3,4,5,6\r\nin_auth=1,id,pw\r\nout_remote=1,h,10.0.0.1,80,a,b,c,d,e,f,g,h\r\n"},
      {12, 83,
       "tlsfilever=2\r\nserver_cert=1\r\nscert1=ON,c1,OFF,1\r\ncrl1=n,5,ON,ON\r\nout_remote=1,h,10.0.0.1,80,ccert1\r\n"
       "ciphersuite=S,ON\r\n"},
  };
  std::mt19937 rng(99);
  std::map<int, Record> sources;
  std::map<int, std::vector<std::uint8_t>> carried;
  SetupFileContent content;
  std::array<int, kSlotCount> codes{};
  for (const Slot& s : slots) {
    Record& rec = sources.emplace(s.slot, Record()).first->second;
    carried[s.slot] = Seed(rec, rng, s.code, 1, 0);
    content.slotData[static_cast<std::size_t>(s.slot)] = {true, rec.View(), 0};
    codes[static_cast<std::size_t>(s.slot)] = s.code;
  }
  content.packageLines = [&slots](int slot, int, std::string& out) {
    for (const Slot& s : slots)
      if (s.slot == slot) out += s.package;
  };
  const std::string saved = BuildSetupFileText(content, true);
  auto read = [&codes](const std::string& file, std::map<int, Record>& records) {
    SetupFileReadContext ctx;
    for (int n = 0; n < kSlotCount; ++n)
      ctx.records[static_cast<std::size_t>(n)] = records.emplace(n, Record()).first->second.View();
    ctx.iniProtocolCode = codes;
    return ReadSetupFileData(file, ctx);
  };
  std::map<int, Record> unedited;
  const SetupFileReadResult plain = read(saved, unedited);
  for (const Slot& s : slots) ASSERT_EQ(plain.outcome[static_cast<std::size_t>(s.slot)], SlotOutcome::Loaded);
  ASSERT_FALSE(plain.packageItems[9].empty());
  ASSERT_FALSE(plain.packageItems[12].empty());

  // Where in slot `slot`'s section of `file` the line goes: the start of the
  // line after the one that starts with `key` (or, `before`, of that line).
  auto at = [](const std::string& file, int slot, const std::string& key, bool before) {
    const std::size_t line = file.find("\r\n" + key, file.find("[BEGIN_SETUP_" + std::to_string(slot) + "]")) + 2;
    return before ? line : file.find("\r\n", line) + 2;
  };
  struct Place {
    const char* what;
    const char* key;
    bool before;
    bool afterBlocks;  // among the keys after the byte blocks
    bool inBlock;
  };
  const Place places[] = {
      {"right after PROTCOLKIND", "PROTCOLKIND=", false, false, false},
      {"between two lines of PARAMETER_CH1", "PARAMETER_CH1=", false, false, true},
      {"just before PARAMETER_CH2", "PARAMETER_CH2=", true, false, false},
      {"after LA", "LA=", false, true, false},
      {"at the section's end", "ARP_TABLE_SEND_NG=", false, true, false},
  };
  struct Line {
    const char* what;
    std::string text;  // with its line end
    bool keyed;
  };
  const Line lines[] = {
      {"filever=2", "filever=2\r\n", true},
      {"FOO=1", "FOO=1\r\n", true},
      {"NULs", std::string(64, '\0') + "\r\n", false},
      {"10 MB", std::string(std::size_t{10} << 20, 'x') + "\r\n", false},
  };
  for (const Slot& s : slots) {
    for (const Place& p : places) {
      for (const Line& l : lines) {
        SCOPED_TRACE(std::string(l.what) + " " + p.what + " in slot " + std::to_string(s.slot));
        std::string file = saved;
        file.insert(at(file, s.slot, p.key, p.before), l.text);
        std::map<int, Record> records;
        const SetupFileReadResult res = read(file, records);
        const auto i = static_cast<std::size_t>(s.slot);
        if (p.inBlock && !l.keyed && l.text[0] != '\0') {
          EXPECT_EQ(res.outcome[i], SlotOutcome::Failed);
          EXPECT_EQ(res.failReason[i], BadItemReason("PARAMETER_CH1の値が範囲外です"));
          continue;
        }
        EXPECT_EQ(res.cutIn, -1);
        for (const Slot& other : slots) {
          const auto o = static_cast<std::size_t>(other.slot);
          ASSERT_EQ(res.outcome[o], SlotOutcome::Loaded) << other.slot << ": " << res.failReason[o];
          EXPECT_TRUE(records.at(other.slot).bytes == carried[other.slot]) << other.slot;
          std::vector<PackageItem> package = plain.packageItems[o];
          // (a "filever" line after the package lines marks none of them)
          if (other.slot == s.slot && p.afterBlocks && l.text == "filever=2\r\n")
            package.push_back({"filever", "0", "2"});
          EXPECT_EQ(res.packageItems[o], package) << other.slot;
        }
      }
    }
  }
}

// A key of the section where a byte block's key line belongs, a block's key
// line missing, and a block that another key cuts short are refused, each
// cause naming what is so.
TEST(SetupFileReader, AKeyOutOfPlaceIsToldAsItIs) {
  const std::string blocks = Blocks();
  const std::size_t ch1 = blocks.find("PARAMETER_CH1="), ch2 = blocks.find("PARAMETER_CH2="),
                    ch3 = blocks.find("PARAMETER_CH3=");
  const std::size_t protocol = blocks.find("\r\n") + 2;
  std::string noKeyLine = blocks;  // its values left
  noKeyLine.erase(ch2, blocks.find("\r\n", ch2) + 2 - ch2);
  const std::string swapped =
      blocks.substr(0, ch1) + blocks.substr(ch2, ch3 - ch2) + blocks.substr(ch1, ch2 - ch1) + blocks.substr(ch3);
  std::string shortBlock = blocks;
  shortBlock.erase(ch3 - 5, 3);  // one value fewer in channel 2
  struct Case {
    const char* what;
    std::string section;
    const char* why;
  };
  const Case cases[] = {
      {"LA before the blocks", std::string(blocks).insert(protocol, "LA=5\r\n"), "PARAMETER_CH1の前にLAがあります"},
      {"a package line before the blocks", std::string(blocks).insert(protocol, "in_auth=1,id,pw\r\n"),
       "PARAMETER_CH1の前にin_authがあります"},
      {"PARAMETER_CH2's key line gone", noKeyLine, "PARAMETER_CH2がありません"},
      {"PARAMETER_CH2 before PARAMETER_CH1", swapped, "PARAMETER_CH1の前にPARAMETER_CH2があります"},
      {"a block a value short", shortBlock, "PARAMETER_CH2の値が足りません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record rec;
    SetupFileReadContext ctx;
    ctx.records[1] = rec.View();
    const SetupFileReadResult res = ReadSetupFileData("[BEGIN_SETUP_1]\r\n" + c.section + "IP=1,2,3,4\r\n\r\n", ctx);
    EXPECT_EQ(res.outcome[1], SlotOutcome::Failed);
    EXPECT_EQ(res.failReason[1], BadItemReason(c.why));
  }
}

// A second header line of slot A inside its own section, before its
// TCP_DOUITSU_TANI line (whose text, where a protocol is looked for after a
// header, reads as code 0, BSC): slot A is refused for it, and nothing of
// the refused part is compared with the configured protocol: no slot is a
// mismatch.
TEST(SetupFileReader, ARefusedSlotIsNoProtocolMismatch) {
  std::mt19937 rng(10);
  Record bsc, ep;
  Seed(bsc, rng, 0, 1, 0);
  Seed(ep, rng, 81, 1, 0);
  SetupFileContent content;
  content.slotData[1] = {true, bsc.View(), 0};
  content.slotData[10] = {true, ep.View(), 0};
  std::string file = BuildSetupFileText(content, true);
  file.insert(file.find("\r\nTCP_DOUITSU_TANI=", file.find("[BEGIN_SETUP_10]")) + 2, "[BEGIN_SETUP_10]\r\n");

  Record read[2];
  SetupFileReadContext ctx;
  ctx.records[1] = read[0].View();
  ctx.records[10] = read[1].View();
  ctx.iniProtocolCode[10] = 81;
  const SetupFileReadResult res = ReadSetupFileData(file, ctx);
  EXPECT_EQ(res.outcome[1], SlotOutcome::Loaded) << res.failReason[1];
  EXPECT_EQ(res.outcome[10], SlotOutcome::Failed);
  EXPECT_EQ(res.failReason[10], BadItemReason("[BEGIN_SETUP_10]が2つ以上あります"));
  std::array<bool, kSlotCount> enabled;
  enabled.fill(true);
  const ProtocolScanResult scan = ScanSetupFileProtocols(file, enabled, ctx.iniProtocolCode, res.outcome);
  EXPECT_FALSE(scan.anyMismatch);
  EXPECT_FALSE(scan.table[10].mismatch);
  EXPECT_EQ(scan.table[10].fileName, kProtocolNotFound);
  // What the second header's part says, were the slot not refused.
  const ProtocolScanResult unread = ScanSetupFileProtocols(file, enabled, ctx.iniProtocolCode, {});
  EXPECT_TRUE(unread.table[10].mismatch);
  EXPECT_EQ(unread.table[10].fileName, "BSC");
}

// The user information of a file an earlier version wrote with section
// names in it is never taken for the file's own lines either: every slot
// reads from its own section, the user information as written.
TEST(SetupFileReader, UserInformationLinesAreNeverTheFilesOwn) {
  std::mt19937 rng(53);
  Record bsc, mu;
  const std::vector<std::uint8_t> carried[] = {Seed(bsc, rng, 0, 1, 0), Seed(mu, rng, 1, 1, 0)};
  SetupFileContent content;
  content.user.sysName = "[BEGIN_SETUP_3]";
  content.user.iraiNo = "[BEGIN_SETUP]";
  content.user.party[0].syozoku = "[END_USER]";
  content.user.party[1].fax = "[BEGIN_SETUP_13]";
  content.slotData[3] = {true, bsc.View(), 0};
  content.slotData[13] = {true, mu.View(), 0};
  const std::string file = BuildSetupFileText(content, true);

  Record read[2];
  SetupFileReadContext ctx;
  ctx.records[3] = read[0].View();
  ctx.records[13] = read[1].View();
  ctx.iniProtocolCode = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  const SetupFileReadResult res = ReadSetupFileData(file, ctx);
  EXPECT_FALSE(res.positional);
  ASSERT_TRUE(res.user);
  EXPECT_EQ(res.user->sysName, "[BEGIN_SETUP_3]");
  EXPECT_EQ(res.user->iraiNo, "[BEGIN_SETUP]");
  EXPECT_EQ(res.user->party[0].syozoku, "[END_USER]");
  EXPECT_EQ(res.user->party[0].gohoName, "");
  EXPECT_EQ(res.user->party[1].fax, "[BEGIN_SETUP_13]");
  for (int n = 0; n < kSlotCount; ++n) {
    const bool held = n == 3 || n == 13;
    EXPECT_EQ(res.outcome[static_cast<std::size_t>(n)], held ? SlotOutcome::Loaded : SlotOutcome::NoSection)
        << n << ": " << res.failReason[static_cast<std::size_t>(n)];
  }
  for (int k = 0; k < 2; ++k) EXPECT_TRUE(read[k].bytes == carried[k]) << k;
  std::array<bool, kSlotCount> enabled;
  enabled.fill(true);
  EXPECT_FALSE(ScanSetupFileProtocols(file, enabled, ctx.iniProtocolCode, res.outcome).anyMismatch);
  EXPECT_EQ(NotSetupFileReason(file), "");
  // A user section that ends early (a line without a comma): the line after
  // it is what it says.
  const std::string early = "[BEGIN_USER]\r\n[BEGIN_SETUP_3]\r\nPROTCOLKIND=0\r\n";
  EXPECT_EQ(HideFreeTexts(early), early);
}

// Every free text the file carries on a line of its own making: a section
// name in it, in any case, blanks aside, anywhere, is one the readers take.
TEST(SetupFileFreeTexts, SectionNamesAreFoundInAnyFieldOfAPackageLine) {
  for (const char* text : {"[BEGIN_SETUP_3]", "[begin_user]", "x [ END_USER ] y", "[BEGIN_SETUP]", "a[End_Setup"})
    EXPECT_TRUE(HoldsSectionName(text)) << text;
  for (const char* text : {"", "BEGIN_SETUP_3", "[global]", "[KEY_SETUP_03]", "(BEGIN_USER)"})
    EXPECT_FALSE(HoldsSectionName(text)) << text;

  EXPECT_FALSE(FirstPackageTextFault("filever=1\r\nin_auth=1,id,pw\r\n"));
  const auto fault = FirstPackageTextFault("filever=1\r\nin_auth=1,id,pw\r\nin_auth=2,id2,[BEGIN_USER]x\r\n");
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->key, "in_auth=2");
  EXPECT_EQ(fault->name, "in_auth");
  EXPECT_EQ(fault->entry, 2);
  EXPECT_EQ(fault->field, 3);
  EXPECT_EQ(fault->text, "[BEGIN_USER]x");
  // (a password: its text is not shown)
  EXPECT_TRUE(fault->hidden);
  EXPECT_EQ(Cp932ToUtf8Lossy(PackageTextMessage(*fault)),
            "ｾｯﾄｱｯﾌﾟﾌｧｲﾙのｾｸｼｮﾝ名([BEGIN_SETUP_n]、[BEGIN_USER]など)を含む文字列は設定できません。\r\n"
            "in_auth=2の3番目の項目");
  // The number in the key (a TLS line) stays as it is.
  const auto tls = FirstPackageTextFault("scert1=ON,[END_SETUP],OFF,0\r\n");
  ASSERT_TRUE(tls);
  EXPECT_EQ(tls->key, "scert1");
  EXPECT_EQ(tls->name, "scert");
  EXPECT_EQ(tls->entry, 1);
  EXPECT_EQ(tls->field, 2);
  // A line without a number is the entry of its place among its key's lines.
  const auto suite = FirstPackageTextFault("crl1=http://a,60,ON,ON\r\nciphersuite=A,ON\r\nciphersuite=[END_USER],ON\r\n");
  ASSERT_TRUE(suite);
  EXPECT_EQ(suite->name, "ciphersuite");
  EXPECT_EQ(suite->entry, 2);
  EXPECT_EQ(suite->field, 1);
}

// A secret of a package line (a password or passphrase, typed masked) is
// named by its field alone, never shown; a secret with a comma in it runs
// into the fields after it, which are named so too. Every other field is
// named with its text.
TEST(SetupFileFreeTexts, ASecretOfAPackageLineIsNamedWithoutItsText) {
  const std::string rule = "ｾｯﾄｱｯﾌﾟﾌｧｲﾙのｾｸｼｮﾝ名([BEGIN_SETUP_n]、[BEGIN_USER]など)を含む文字列は設定できません。\r\n";
  const struct {
    const char* line;
    const char* named;  // what the message names after the rule
  } cases[] = {
      {"in_auth=5,[END_USER],pw", "in_auth=5の2番目の項目：[END_USER]"},
      {"in_auth=5,id,p[END_USER]", "in_auth=5の3番目の項目"},
      {"in_auth=5,id,p,w[END_USER]", "in_auth=5の4番目の項目"},
      {"out_remote=7,0311,10.0.0.1,80,CHAP,[BEGIN_USER],ON,ON,OFF,1,pw", "out_remote=7の6番目の項目：[BEGIN_USER]"},
      {"out_remote=7,0311,10.0.0.1,80,CHAP,id,ON,ON,OFF,1,[BEGIN_USER]", "out_remote=7の11番目の項目"},
      {"out_remote=7,0311,10.0.0.1,80,CHAP,id,ON,ON,OFF,1,pw,kob,k[End_Setup]", "out_remote=7の13番目の項目"},
      {"out_remote=7,[END_SETUP]1,10.0.0.1,80,ccert001", "out_remote=7の2番目の項目：[END_SETUP]1"},
      {"scert2=ON,p[END_USER],OFF,2", "scert2の2番目の項目"},
      {"crl2=http://x/[END_USER]?a=12,60,ON,ON", "crl2の1番目の項目：http://x/[END_USER]?a=12"},
      {"ciphersuite=[BEGIN_SETUP_1],ON", "ciphersuiteの1番目の項目：[BEGIN_SETUP_1]"},
  };
  for (const auto& c : cases) {
    const auto fault = FirstPackageTextFault(std::string(c.line) + "\r\n");
    ASSERT_TRUE(fault) << c.line;
    EXPECT_EQ(Cp932ToUtf8Lossy(PackageTextMessage(*fault)), rule + c.named) << c.line;
  }
}

TEST(SetupFileReader, PackageItemsAreCollected) {
  const std::string file = "[BEGIN_SETUP_3]\r\n" + Blocks(8) +
                           "filever=3\r\nin_opt1=1,2,3,4,5,6\r\nin_auth=7,a,b,c\r\nout_remote=1,h,10.0.0.1\r\n"
                           "IP=1,2,3,4\r\n\r\n";
  Record rec;
  SetupFileReadContext ctx;
  ctx.records[3] = rec.View();
  SetupFileReadResult res = ReadSetupFileData(file, ctx);
  ASSERT_EQ(res.outcome[3], SlotOutcome::Loaded) << res.failReason[3];
  const std::vector<PackageItem> expected = {
      {"filever", "0", "3"},
      {"in_opt", "1", "1", "2", "3", "4", "5", "6"},
      {"in_auth", "7", "a", "b,c"},  // the password keeps its comma
      {"out_remote", "1", "h", "10.0.0.1", "", "", "", "", "", "", "", "", "", ""},
  };
  EXPECT_EQ(res.packageItems[3], expected);
  EXPECT_EQ(rec.View().Cmn32(kCmnIp), 1);
}

TEST(SetupFileReader, TlsPackageItemsAtTheirBounds) {
  const std::string file = "[BEGIN_SETUP_3]\r\n" + Blocks(83) +
                           "tlsfilever=2\r\nscert2=ON,c2,OFF,1\r\ncrl8=n,5,ON,ON\r\n"
                           "out_remote=500,h,10.0.0.1,80,ccert1\r\nciphersuite=S,ON\r\nLA=4\r\n\r\n";
  Record rec;
  SetupFileReadContext ctx;
  ctx.records[3] = rec.View();
  SetupFileReadResult res = ReadSetupFileData(file, ctx);
  ASSERT_EQ(res.outcome[3], SlotOutcome::Loaded) << res.failReason[3];
  const std::vector<PackageItem> expected = {
      {"tlsfilever", "0", "2"},
      {"scert", "2", "ON", "c2", "OFF", "1"},
      {"crl", "8", "n", "5", "ON", "ON"},
      {"out_remote", "500", "h", "10.0.0.1", "80", "ccert1", ""},
      {"ciphersuite", "0", "S", "ON"},
  };
  EXPECT_EQ(res.packageItems[3], expected);
  EXPECT_EQ(rec.View().Cmn32(kCmnLa), 4);
}

TEST(SetupFileReader, HeadersAndTruncation) {
  const std::string golden = DataFile("golden.cfg5");
  struct Case {
    const char* what;
    std::string text;
    SlotOutcome slot1, slot5;
  };
  std::string padded = golden;
  padded.replace(padded.find("[BEGIN_SETUP_5]"), 15, "[BEGIN_SETUP_05]");
  const Case cases[] = {
      {"golden", golden, SlotOutcome::Loaded, SlotOutcome::Loaded},
      {"zero-padded header", padded, SlotOutcome::Loaded, SlotOutcome::NoSection},
      {"cut inside slot 5", golden.substr(0, golden.find("[BEGIN_SETUP_5]") + 5000), SlotOutcome::Loaded,
       SlotOutcome::Failed},
      {"no headers", "CFGVERSION=610\r\n[BEGIN_USER]\r\n[END_USER]\r\n", SlotOutcome::NoSection,
       SlotOutcome::NoSection},
      {"empty file", "", SlotOutcome::NoSection, SlotOutcome::NoSection},
  };
  for (const Case& c : cases) {
    Record s1(false), s5(true);
    SetupFileReadContext ctx;
    ctx.records[1] = s1.View();
    ctx.records[5] = s5.View();
    ctx.slotProtocol[5] = 3;
    SetupFileReadResult res = ReadSetupFileData(c.text, ctx);
    EXPECT_EQ(res.outcome[1], c.slot1) << c.what;
    EXPECT_EQ(res.outcome[5], c.slot5) << c.what;
    EXPECT_FALSE(res.positional) << c.what;
    EXPECT_EQ(res.failReason[5] == "ﾌｧｲﾙが途中で切れています。", c.slot5 == SlotOutcome::Failed)
        << c.what;
  }
}

// A file that ends inside a section holds nothing for the slots after it:
// the cut slot and every later slot without a section are failed (and
// marked not held), wherever in the section the cut falls. So does a file
// in the writer's layout (a block per slot: a section or an empty line)
// that ends before a later slot's block or inside its header line, as far
// as the model's slots go. A damaged section inside a whole file, a whole
// file with an empty line in place of a section, and a file whose blocks
// stray from that layout leave the later slots as slots without a section.
TEST(SetupFileReader, ACutFileHoldsNothingAfterTheCut) {
  const std::string golden = DataFile("golden.cfg5");
  const std::size_t s5 = golden.find("[BEGIN_SETUP_5]");
  const std::size_t s1 = golden.find("[BEGIN_SETUP_1]");
  const std::size_t end5 = golden.find("\r\n\r\n", s5) + 2;  // after slot 5's last key line
  std::string damaged = golden;  // slot 1's first byte value no hex
  damaged.replace(damaged.find("PARAMETER_CH1=", s1) + 14, 2, "ZZ");
  // Slot 5's section given as the empty line of a slot not written.
  const std::string without5 = golden.substr(0, s5) + "\r\n" + golden.substr(end5 + 2);
  // An empty line of the slots between 1 and 5 left out, and the file cut
  // before its last empty lines: the blocks no longer count the slots.
  std::string stray = golden;
  stray.erase(s5 - 2, 2);
  stray.resize(stray.size() - 6);
  struct Case {
    const char* what;
    std::string text;
    int cutIn;
    SlotOutcome slot1;
    SlotOutcome slot5 = SlotOutcome::Failed;
    int lastSlot = kSlotCount - 1;
  };
  const Case cases[] = {
      {"cut inside a byte block of slot 5", golden.substr(0, s5 + 5000), 5, SlotOutcome::Loaded},
      {"cut inside a key of slot 5", golden.substr(0, golden.find("IP=", s5) + 1), 5, SlotOutcome::Loaded},
      {"cut inside the key of slot 1's second block", golden.substr(0, golden.find("PARAMETER_CH2", s1) + 11), 1,
       SlotOutcome::Failed},
      {"cut inside slot 1", golden.substr(0, s1 + 300), 1, SlotOutcome::Failed},
      {"whole file", golden, -1, SlotOutcome::Loaded, SlotOutcome::Loaded},
      {"cut before slot 5's header", golden.substr(0, s5), 5, SlotOutcome::Loaded},
      {"cut inside slot 5's header line", golden.substr(0, s5 + 10), 5, SlotOutcome::Loaded},
      {"cut after slot 5's header line", golden.substr(0, s5 + 17), 5, SlotOutcome::Loaded},
      {"cut before the empty line closing slot 5", golden.substr(0, end5), 6, SlotOutcome::Loaded,
       SlotOutcome::Loaded},
      {"cut before slot 12's empty line", golden.substr(0, golden.size() - 6), 12, SlotOutcome::Loaded,
       SlotOutcome::Loaded},
      {"the same, the model ending at slot 11", golden.substr(0, golden.size() - 6), -1, SlotOutcome::Loaded,
       SlotOutcome::Loaded, 11},
      {"cut before slot 5's header, the model ending at slot 4", golden.substr(0, s5), -1, SlotOutcome::Loaded,
       SlotOutcome::NoSection, 4},
      {"whole file without slot 5", without5, -1, SlotOutcome::Loaded, SlotOutcome::NoSection},
      {"blocks astray, ending early", stray, -1, SlotOutcome::Loaded, SlotOutcome::Loaded},
      {"damaged slot 1", damaged, -1, SlotOutcome::Failed, SlotOutcome::Loaded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record r1(false), r5(true);
    SetupFileReadContext ctx;
    ctx.records[1] = r1.View();
    ctx.records[5] = r5.View();
    ctx.slotProtocol[5] = 3;
    ctx.lastSlot = c.lastSlot;
    const SetupFileReadResult res = ReadSetupFileData(c.text, ctx);
    EXPECT_EQ(res.cutIn, c.cutIn);
    EXPECT_EQ(res.outcome[1], c.slot1);
    EXPECT_EQ(res.outcome[5], c.slot5);
    for (int n = 0; n < kSlotCount; ++n) {
      const auto i = static_cast<std::size_t>(n);
      const bool after = c.cutIn >= 0 && n >= c.cutIn;
      EXPECT_EQ(res.notHeld[i], after) << n;
      if (after) {
        EXPECT_EQ(res.outcome[i], SlotOutcome::Failed) << n;
        EXPECT_EQ(res.failReason[i], "ﾌｧｲﾙが途中で切れています。") << n;
      } else if (n != 1 && n != 5) {
        EXPECT_EQ(res.outcome[i], SlotOutcome::NoSection) << n;
      }
    }
  }
}

TEST(SetupFileItems, ParseKeyIndex) {
  struct Case {
    const char* key;
    const char* shortened;
    int index;
  };
  const Case cases[] = {{"GWT_ADR_12", "GWT_ADR_", 12},      {"PARAMETER_CH1", "PARAMETER_CH", 1},
                        {"DEST(CH1)", "DEST(CH", 256},       {"DEST(CH2_7)", "DEST(CH", 519},
                        {"DEST(CH1_248)", "DEST(CH", 504},   {"MSK_ADR", "MSK_ADR", 0},
                        {"PARAMETER_RMK", "PARAMETER_RMK", 0}, {"GWT_ADR_123", "GWT_ADR_", 123},
                        {"DEST(CH1_300)", "DEST(CH", -1},    {"DEST(CH)", "DEST(CH)", 0}};
  for (const Case& c : cases) {
    std::string key = c.key;
    EXPECT_EQ(ParseKeyIndex(key), c.index) << c.key;
    EXPECT_EQ(key, c.shortened) << c.key;
  }
}

TEST(SetupFileItems, ItemsAndValues) {
  ItemReader r("IP=1, 2 ,3\r\n\r\n  ,x,\"a,b\" ,\nlast");
  std::vector<std::string> items;
  std::string item;
  while (r.Next(item)) items.push_back(item);
  EXPECT_EQ(items, (std::vector<std::string>{"IP=1", "2", "3", "", "", "x", "a,b", "", "last"}));
  struct Num {
    const char* text;
    std::optional<std::int64_t> dec, hex;
  };
  const Num nums[] = {{"192", 192, 0x192},  {" -1", -1, std::nullopt}, {"&H1F", 31, std::nullopt},
                      {"12ab", 12, 0x12AB}, {"", 0, std::nullopt},      {"99999999999", std::nullopt, std::nullopt},
                      {"0000000FF", 0, 255}};
  for (const Num& n : nums) {
    EXPECT_EQ(DecimalValue(n.text), n.dec) << n.text;
    EXPECT_EQ(HexValue(n.text), n.hex) << n.text;
  }
}

TEST(SetupFileSave, WritesFileAndCompanions) {
  TempDir dir;
  Golden g;
  const fs::path pub = dir.path() / "id_rsa.pub";
  WriteText(pub, "ssh-rsa AAAA test\n");
  const fs::path target = dir.path() / "site.v2.cfg5";
  const fs::path staleKeys = dir.path() / "site.v2.kyx";
  SaveCompanions comp;
  const std::string keys = "KEYCFGVERSION=500\r\n[KEY_SETUP_01]\r\n";
  comp.cipherKeyText = std::vector<std::uint8_t>(keys.begin(), keys.end());
  comp.keyFilePassword = "7654321";
  comp.publicKeys = {{1, pub}, {2, dir.path() / "missing.pub"}};
  SaveResult r = SaveSetupFile(target, g.content, comp);
  ASSERT_EQ(r.status, SaveStatus::Ok) << r.detail;
  EXPECT_TRUE(ReadText(target) == DataFile("golden.cfg5"));
  std::vector<std::uint8_t> plain;
  ASSERT_EQ(AesCryptDecryptFromFile(staleKeys, "7654321", plain), AesCryptStatus::Ok);
  EXPECT_EQ(std::string(plain.begin(), plain.end()), keys);
  KeyFileRead kf = ReadKeyFile(target, "7654321");
  ASSERT_EQ(kf.status, KeyFileStatus::Loaded) << kf.detail;
  EXPECT_EQ(std::string(kf.text.begin(), kf.text.end()), keys);
  EXPECT_EQ(ReadKeyFile(target, "7654320").status, KeyFileStatus::Failed);
  EXPECT_EQ(ReadKeyFile(dir.path() / "site.v2.cfg4", "7654321").status, KeyFileStatus::NotCfg5);
  EXPECT_EQ(ReadKeyFile(dir.path() / "site.v2.CFG5", "7654321").status, KeyFileStatus::Loaded);
  EXPECT_EQ(ReadText(dir.path() / "site.v2-id_rsa01.pub"), "ssh-rsa AAAA test\n");
  EXPECT_FALSE(fs::exists(dir.path() / "site.v2-id_rsa02.pub"));

  // A save without keys removes the key file of the earlier save.
  comp.cipherKeyText.reset();
  ASSERT_EQ(SaveSetupFile(target, g.content, comp).status, SaveStatus::Ok);
  EXPECT_FALSE(fs::exists(staleKeys));
  EXPECT_EQ(ReadKeyFile(target, "7654321").status, KeyFileStatus::Missing);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 3);  // no temporary files left
}

// A save under the name of an earlier one replaces that save's whole set:
// the key file (no slot has keys now), the package companions of slots this
// save writes none for (any slot 00 to 14) and their public-key copies go.
// Names the naming does not give this file (another base, one digit, slot
// 15, another extension) stay, and so does a folder under a companion's
// name; a name that keeps no companions (".cfg4") removes none.
TEST(SetupFileSave, ASaveLeavesNoCompanionOfAnEarlierSaveItDoesNotWrite) {
  TempDir dir;
  Golden g;
  const fs::path pub = dir.path() / "id_rsa.pub";
  WriteText(pub, "ssh-rsa AAAA test\n");
  for (const char* name : {"site.cfg5", "site.kyx", "site-system09.conf", "site-encrypt09.pwd", "site-access09.pwd",
                           "site-id_rsa09.pub", "site-system00.conf", "site-access14.pwd", "site-system9.conf",
                           "site-system15.conf", "other-system09.conf", "site.cfg4", "site-notes.txt"})
    WriteText(dir.path() / name, "old");
  fs::create_directory(dir.path() / "site-encrypt14.pwd");
  const auto names = [&dir] {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir.path())) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  };
  SaveCompanions comp;
  comp.publicKeys = {{1, pub}};
  ASSERT_EQ(SaveSetupFile(dir.path() / "site.cfg5", g.content, comp).status, SaveStatus::Ok);
  const std::vector<std::string> kept = {"id_rsa.pub",        "other-system09.conf", "site-encrypt14.pwd",
                                         "site-id_rsa01.pub", "site-notes.txt",      "site-system15.conf",
                                         "site-system9.conf", "site.cfg4",           "site.cfg5"};
  EXPECT_EQ(names(), kept);
  EXPECT_TRUE(fs::is_directory(dir.path() / "site-encrypt14.pwd"));

  WriteText(dir.path() / "site-system03.conf", "old");
  ASSERT_EQ(SaveSetupFile(dir.path() / "site.cfg4", g.content, {}).status, SaveStatus::Ok);
  EXPECT_TRUE(fs::exists(dir.path() / "site-system03.conf") && fs::exists(dir.path() / "site-id_rsa01.pub"));
}

// A key file left as it stands is neither replaced by the key text nor
// removed as a companion this save does not write; the other companions of
// the set are written as ever.
TEST(SetupFileSave, AKeyFileLeftAsItStandsKeepsItsBytes) {
  TempDir dir;
  Golden g;
  const fs::path target = dir.path() / "site.cfg5";
  const fs::path keyFile = dir.path() / "site.kyx";
  const fs::path pub = dir.path() / "id_rsa.pub";
  WriteText(pub, "ssh-rsa AAAA test\n");
  const std::string keys = "KEYCFGVERSION=500\r\n[KEY_SETUP_01]\r\n";
  for (const bool withText : {true, false}) {
    SCOPED_TRACE(withText ? "with a key text" : "without one");
    WriteText(keyFile, "AES sealed under another password");
    SaveCompanions comp;
    if (withText) comp.cipherKeyText = std::vector<std::uint8_t>(keys.begin(), keys.end());
    comp.keyFilePassword = "7654321";
    comp.publicKeys = {{1, pub}};
    comp.keyFileAsItStands = true;
    ASSERT_EQ(SaveSetupFile(target, g.content, comp).status, SaveStatus::Ok);
    EXPECT_EQ(ReadText(keyFile), "AES sealed under another password");
    EXPECT_TRUE(ReadText(target) == DataFile("golden.cfg5"));
    EXPECT_EQ(ReadText(dir.path() / "site-id_rsa01.pub"), "ssh-rsa AAAA test\n");
  }
}

// Only a name with nothing behind it is a missing key file (the slots' keys
// are then cleared); anything else in its place is a failure with its cause,
// never passed over.
TEST(SetupFileSave, KeyFileThatCannotBeReadTellsItsCause) {
  TempDir dir;
  const fs::path setupFile = dir.path() / "k.cfg5";
  const fs::path keyFile = dir.path() / "k.kyx";
  EXPECT_EQ(ReadKeyFile(setupFile, "7654321").status, KeyFileStatus::Missing);
  struct Row {
    const char* name;
    std::function<void()> make;
    FileCause cause;
  } const rows[] = {
      {"link loop",
       [&] {
         fs::create_symlink("k.loop", keyFile);
         fs::create_symlink("k.kyx", dir.path() / "k.loop");
       },
       FileCause::LinkLoop},
      {"dangling link", [&] { fs::create_symlink("gone.kyx", keyFile); }, FileCause::DanglingLink},
      {"folder", [&] { fs::create_directory(keyFile); }, FileCause::NotAFile},
      {"60 MB", [&] { WriteText(keyFile, "AES"); fs::resize_file(keyFile, 60u << 20); }, FileCause::TooLarge},
      {"empty", [&] { WriteText(keyFile, ""); }, FileCause::Empty},
      {"not AES Crypt", [&] { WriteText(keyFile, "KEYCFGVERSION=500\r\n"); }, FileCause::NotItsFormat},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::error_code ec;
    fs::remove_all(keyFile, ec);
    fs::remove(dir.path() / "k.loop", ec);
    r.make();
    const KeyFileRead kf = ReadKeyFile(setupFile, "7654321");
    EXPECT_EQ(kf.status, KeyFileStatus::Failed);
    EXPECT_EQ(kf.failure.cause, r.cause);
    EXPECT_TRUE(kf.text.empty());
    EXPECT_EQ(kf.detail.rfind(keyFile.string() + "\r\n", 0), 0u) << kf.detail;
  }
}

TEST(SetupFileSave, OtherExtensionsHaveNoVersionLineNorCompanions) {
  TempDir dir;
  Golden g;
  SaveCompanions comp;
  comp.cipherKeyText = std::vector<std::uint8_t>{'k'};
  comp.keyFilePassword = "1";
  for (const char* name : {"A.cfg4", "plain", "b.cfg5.bak"}) {
    const fs::path target = dir.path() / name;
    ASSERT_EQ(SaveSetupFile(target, g.content, comp).status, SaveStatus::Ok) << name;
    EXPECT_EQ(ReadText(target).rfind("[BEGIN_USER]\r\n", 0), 0u) << name;
  }
  EXPECT_FALSE(HasCfg5Extension("x.cfg5/y"));
  EXPECT_TRUE(HasCfg5Extension("dir.d/x.y.cfg5"));
  EXPECT_TRUE(HasCfg5Extension("B.CFG5"));  // as the user typed it
  EXPECT_TRUE(HasCfg5Extension("b.Cfg5"));
  EXPECT_FALSE(HasCfg5Extension("b.cfg55"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 3);
}

TEST(SetupFileSave, FailedSaveKeepsTheOldFile) {
  TempDir dir;
  Golden g;
  const fs::path blocked = dir.path() / "blocked.cfg5";
  fs::create_directory(blocked);  // a folder where the file should go: the rename fails
  WriteText(blocked / "inside", "old");
  SaveResult r = SaveSetupFile(blocked, g.content, {});
  EXPECT_EQ(r.status, SaveStatus::WriteFailed);
  EXPECT_FALSE(r.detail.empty());
  EXPECT_EQ(ReadText(blocked / "inside"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);

  const fs::path noFolder = dir.path() / "none" / "x.cfg5";
  EXPECT_EQ(SaveSetupFile(noFolder, g.content, {}).status, SaveStatus::WriteFailed);

  // The key file cannot be written: the setup file is not written either.
  const fs::path target = dir.path() / "k.cfg5";
  fs::create_directory(dir.path() / "k.kyx");
  SaveCompanions comp;
  comp.cipherKeyText = std::vector<std::uint8_t>{'k'};
  comp.keyFilePassword = "1";
  EXPECT_EQ(SaveSetupFile(target, g.content, comp).status, SaveStatus::WriteFailed);
  EXPECT_FALSE(fs::exists(target));
  // Nor when the key text cannot be encrypted.
  comp.keyFilePassword.clear();
  EXPECT_EQ(SaveSetupFile(dir.path() / "m.cfg5", g.content, comp).status, SaveStatus::KeyFileFailed);
  EXPECT_FALSE(fs::exists(dir.path() / "m.cfg5"));
}

}  // namespace
}  // namespace kiptel::cfgfile
