// Parameter-mode files: NET and UCT images, round trips, refusals.
#include "app/setupdata/paramfile.h"
#include "tests/setupdata/files_support.h"

#include <gtest/gtest.h>

namespace kiptel::paramfile {
namespace {

using namespace cfgfile;
using namespace cfgfile::testing;

// Fills a record with values chosen so that a misplaced field shows in the image. Routes are
// numbered from 1, and only 1 and 32 are set, which pins both ends of the route table. 32767 is
// the highest port whose high byte stays below 0x80, a value RefusedImagesChangeNothing expects to
// be refused.
void Std(Record& rec) {
  RecordView r = rec.View();
  SetOctets(r, kCmnIp, {10, 1, 2, 3});
  r.SetCmn32(kCmnLa, 1);
  r.SetCmn32(kCmnMyPort, 1024);
  r.SetCmn32(kCmnRemotePort, 32767);
  SetDest(r, 0, {10, 1, 2, 9, 7});
  SetDest(r, 1, {172, 16, 0, 2, 0});
  SetRoute(r, kCmnDestNet, 1, {10, 0, 0, 0});
  SetRoute(r, kCmnGwt, 1, {10, 1, 2, 254});
  SetRoute(r, kCmnAteMsk, 1, {255, 0, 0, 0});
  SetRoute(r, kCmnGwt, 32, {1, 2, 3, 4});
  SetOctets(r, kCmnMsk, {255, 255, 255, 0});
  SetOctets(r, kCmnPalwynIp, {10, 1, 2, 100});
  for (std::size_t i = 0; i < 6; ++i) r.SetCmn8(kCmnMac + i, static_cast<std::uint8_t>(0xA0 + i));
  // These neighbouring bytes count up from 0x81 in record order. The image stores them in another
  // order, so a swapped pair shows.
  for (std::size_t off = kCmnTcpDouitsu; off <= kCmnArpTableSendNg; ++off)
    r.SetCmn8(off, static_cast<std::uint8_t>(off - kCmnTcpDouitsu + 0x81));
  // The factor 7 is odd, so the pattern runs through 256 distinct values before it repeats, and an
  // extension byte copied from a few places off is noticed.
  for (std::size_t i = 0; i < kExtSize; ++i) r.Ext()[i] = static_cast<std::uint8_t>(i * 7 + 1);
}

// There is no range check: off + n must stay within the image.
std::vector<std::uint8_t> Bytes(const NetImage& img, std::size_t off, std::size_t n) {
  return std::vector<std::uint8_t>(img.begin() + static_cast<long>(off), img.begin() + static_cast<long>(off + n));
}

TEST(ParamFile, NetImageAtItsOffsets) {
  Record rec;
  Std(rec);
  ParamSlot p{1, 1, 0, rec.View()};
  const NetImage img = BuildTableImage(p);
  using B = std::vector<std::uint8_t>;
  struct Field {
    const char* what;
    std::size_t off;
    B bytes;
  };
  // The offsets follow from the table sizes. ACT and NAC each hold 256 entries of 3 bytes, so ACT
  // at 25 puts NAC at 25 + 768 = 793 and the mask at 793 + 768 = 1561. Thirty-two routes of 16
  // bytes from 1565 end at 2077, where extension byte 80 begins; byte i sits at 2077 + i - 80, so
  // 3071 lands at 5068.
  const Field fields[] = {
      {"own NAC index, octet 3", 0, {1, 3}},
      {"MYPORT 1024, REMOTEPORT 32767", 2, {0x00, 0x04, 0xFF, 0x7F}},
      {"PALWYN_IP", 6, {10, 1, 2, 100}},
      {"MAC_ADR", 10, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}},
      // 6702.. hold 81 82 83 84 85 86 87 88 89: DOUITSU BETSU RETRY ARP FLOW WSIZE(2) RREQ SENDNG
      {"TCP and ARP bytes", 16, {0x81, 0x82, 0x83, 0x89, 0x88, 0x84, 0x85, 0x86, 0x87}},
      {"ACT entry 0 unused, 1 and 2 taken", 25, {0, 0, 0, 1, 9, 7, 2, 2, 0, 0, 0, 0}},
      {"NAC 1 own network, 2 the other", 793 + 3, {10, 1, 2, 172, 16, 0, 0, 0, 0}},
      {"MSK_ADR", 1561, {255, 255, 255, 0}},
      {"route 1", 1565, {10, 0, 0, 0, 10, 1, 2, 254, 255, 0, 0, 0, 0, 0, 1, 1}},
      {"route 32", 1565 + 16 * 31, {0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 1, 1}},
      {"extension byte 80", 2077, {static_cast<std::uint8_t>(80 * 7 + 1)}},
      {"extension byte 256", 2253, {static_cast<std::uint8_t>(256 * 7 + 1)}},
      {"extension byte 3071", 5068, {static_cast<std::uint8_t>(3071 * 7 + 1)}},
      {"zero tail", 5069, B(31, 0)},
  };
  for (const Field& f : fields) EXPECT_EQ(Bytes(img, f.off, f.bytes.size()), f.bytes) << f.what;
  // The build also writes back into the record: byte 5 of channels 0 to 3 receives the ACT entries
  // 1 to 4, although only destinations 0 and 1 are set.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(rec.View().Channel(c)[5], c + 1);
}

TEST(ParamFile, SharedDestinationAndEmptyOwnAddress) {
  Record rec;
  Std(rec);
  RecordView r = rec.View();
  // With the first three octets zero the own address has no network to enter, so NAC entry 1 goes
  // to the destination's network instead.
  SetOctets(r, kCmnIp, {0, 0, 0, 3});
  ParamSlot p{2, 1, 0, r};
  p.stdIndividual = false;
  const NetImage img = BuildTableImage(p);
  EXPECT_EQ(img[0], 0);                                               // no own network
  EXPECT_EQ(Bytes(img, 793 + 3, 3), (std::vector<std::uint8_t>{10, 1, 2}));  // the destination's network
  // Entries 1 to 4 stay empty and the shared destination sits at ACT entry 5: NAC index 1, last
  // octet 9, then its fifth value 7. The four channels must all refer to that entry.
  EXPECT_EQ(Bytes(img, 25 + 3, 15), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 9, 7}));
  for (int c = 0; c < 4; ++c) EXPECT_EQ(r.Channel(c)[5], 5);
}

TEST(ParamFile, TableHelpers) {
  // 768 bytes make 256 entries of 3 bytes, and index 0 means "none", so usable indices run from 1
  // to 255 and a preferred 256 yields 0. The calls build on one another: each relies on the
  // entries left by those before it.
  std::vector<std::uint8_t> nac(768), act(768);
  EXPECT_EQ(AddRouteEntry(nac, 0, 0, 0, 3), 0);
  EXPECT_EQ(AddRouteEntry(nac, 1, 2, 3, 256), 0);
  EXPECT_EQ(AddRouteEntry(nac, 1, 2, 3, 7), 7);
  EXPECT_EQ(AddRouteEntry(nac, 1, 2, 3, 0), 7);  // shared
  EXPECT_EQ(AddRouteEntry(nac, 1, 2, 3, 8), 8);  // a free preferred entry is taken anyway
  EXPECT_EQ(AddRouteEntry(nac, 4, 5, 6, 7), 1);  // preferred taken: first free
  EXPECT_EQ(BuildRouteTable(act, nac, {0, 0, 0, 9, 9}, 3), 0);
  // Network 4.5.6 is already in nac, so only act gains an entry. The first call gets its preferred
  // entry 3; the repeat finds 3 taken and falls back to the first free one, 1.
  EXPECT_EQ(BuildRouteTable(act, nac, {4, 5, 6, 9, 1}, 3), 3);
  EXPECT_EQ(BuildRouteTable(act, nac, {4, 5, 6, 9, 1}, 3), 1);  // equal destinations are not merged
  // Full tables give 0 instead of running past the end.
  std::vector<std::uint8_t> full(768, 1);
  EXPECT_EQ(AddRouteEntry(full, 9, 9, 9, 0), 0);
  EXPECT_EQ(BuildRouteTable(full, nac, {4, 5, 6, 9, 1}, 0), 0);
}

TEST(ParamFile, UctSizesAndBlocks) {
  struct Case {
    int slot, model, protocol;
    bool x25;
    std::size_t size;
  };
  const Case cases[] = {{0, 1, 0, false, 2048}, {1, 1, 0, false, 4096}, {1, 3, 0, false, 2048},
                        {3, 3, 4, true, 4096},  {3, 2, 5, true, 4096},  {3, 3, 5, true, 2048}};
  for (const Case& c : cases) {
    Record rec(c.x25);
    // 1024 is not a multiple of 251 (the remainder is 20), so neighbouring blocks start with
    // different values and a block taken from the wrong place fails the comparison.
    for (std::size_t i = 0; i < rec.bytes.size(); ++i) rec.bytes[i] = static_cast<std::uint8_t>(i % 251);
    ParamSlot p{c.slot, c.model, c.protocol, rec.View()};
    const std::vector<std::uint8_t> uct = BuildUctImage(p);
    ASSERT_EQ(uct.size(), c.size) << c.slot << "/" << c.model << "/" << c.protocol;
    // Protocol 4 continues in channel 0 for its second 1,024 bytes; the other cases take the start
    // of channel 1.
    const auto second = c.x25 && c.protocol == 4 ? rec.View().Channel(0).subspan(1024, 1024)
                                                  : rec.View().Channel(1).first(1024);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), uct.begin() + 1024));
  }
}

TEST(ParamFile, X25References) {
  Record rec(true);
  RecordView r = rec.View();
  SetOctets(r, kCmnIp, {10, 0, 0, 1});
  r.SetCmn32(kCmnLa, 1);
  // Byte 767 holds a channel's LCN count; from 768 on, an ACT reference follows every 6 bytes, one
  // for each LCN.
  r.Channel(0)[767] = 2;
  r.Channel(1)[767] = 0;
  r.Channel(2)[767] = 200;  // more LCNs than a four-channel board has
  SetDest(r, 0, {10, 0, 1, 1, 1});
  SetDest(r, 1, {10, 0, 1, 2, 2});
  SetDest(r, 32, {10, 0, 2, 3, 3});
  ParamSlot p{4, 2, 5, r};
  // Individual channels number their entries in blocks of 16: channel 0 starts at ACT entry 1,
  // channel 1 at 17. Channel 2 shares one destination, so its references repeat 33.
  p.x25Individual = {true, true, false, true};
  const NetImage img = BuildTableImage(p);
  EXPECT_EQ(r.Channel(0)[768], 1);
  EXPECT_EQ(r.Channel(0)[774], 2);
  EXPECT_EQ(r.Channel(1)[5], 17);
  EXPECT_EQ(r.Channel(2)[768], 33);       // shared: destination 32 at ACT entry 33
  EXPECT_EQ(r.Channel(2)[768 + 6 * 15], 33);
  EXPECT_EQ(r.Channel(2)[768 + 6 * 16], 0);  // bounded to 16
  EXPECT_EQ(Bytes(img, 25 + 3 * 33, 3), (std::vector<std::uint8_t>{3, 3, 3}));  // NAC 1 own, 2 and 3 the others

  // Read back: the destinations come through the tables.
  Record back(true);
  back.View().SetProtocolCode(5);
  // The NET image carries the tables but not the channel bytes, whose references lead to the ACT
  // entries. They must be in place before the read for the destinations to be found.
  std::copy(rec.bytes.begin() + kOffChannels, rec.bytes.begin() + kOffChannels + 4 * kX25ChSize,
            back.bytes.begin() + kOffChannels);
  ASSERT_TRUE(ReadParamTableFileInto(img, back.View(), 4));
  for (int d : {0, 1, 32})
    for (std::size_t f = 0; f < 5; ++f) {
      const std::size_t off = kCmnDest + kDestEntrySize * static_cast<std::size_t>(d) + 4 * f;
      EXPECT_EQ(back.View().Cmn32(off), r.Cmn32(off)) << d << "/" << f;
    }
}

TEST(ParamFile, WriteReadRoundTrip) {
  TempDir dir;
  Record rec;
  Std(rec);
  ParamSlot p{1, 1, 0, rec.View()};
  ParamPaths paths{dir.path() / "NET.dat", dir.path() / "UCT.dat", dir.path() / "EXP.txt", dir.path() / "KEY.txt"};
  // The write has to replace an existing file completely, leaving exactly kNetSize bytes.
  WriteText(paths.net, "old");
  ParamWriteResult w = WriteParamOutputFiles(paths, p, std::string("filever=1\r\n"), std::nullopt);
  ASSERT_TRUE(w.ok) << w.error;
  EXPECT_EQ(ReadText(paths.exp), "filever=1\r\n");
  EXPECT_FALSE(fs::exists(paths.key));
  const std::string net = ReadText(paths.net);
  const std::string uct = ReadText(paths.uct);
  ASSERT_EQ(net.size(), kNetSize);
  ASSERT_EQ(uct.size(), 4096u);

  Record back;
  const auto* n = reinterpret_cast<const std::uint8_t*>(net.data());
  const auto* u = reinterpret_cast<const std::uint8_t*>(uct.data());
  // The channel images are read first, so their ACT references are in the record when the table
  // file is resolved.
  ASSERT_TRUE(ReadParamInputFile({u, uct.size()}, back.View()));
  ASSERT_TRUE(ReadParamTableFileInto({n, net.size()}, back.View(), 1));
  // Everything but the protocol code, destinations 4 and on, byte 6711 and extension bytes 0-79.
  Record expected = rec;
  std::fill(expected.bytes.begin(), expected.bytes.begin() + 4, 0);
  std::fill(expected.View().Ext().begin(), expected.View().Ext().begin() + 80, 0);
  EXPECT_TRUE(back.bytes == expected.bytes);

  // A 2,048-byte file fills images 0 and 1 and keeps 2 and 3.
  Record part;
  std::fill(part.bytes.begin(), part.bytes.end(), std::uint8_t{0xEE});
  ASSERT_TRUE(ReadParamInputFile({u, 2048}, part.View()));
  EXPECT_EQ(part.View().Channel(1)[5], 2);
  EXPECT_EQ(part.View().Channel(2)[5], 0xEE);
  EXPECT_FALSE(ReadParamInputFile({u, 3000}, part.View()));
}

TEST(ParamFile, X25UctSizes) {
  struct Case {
    int protocol;
    std::size_t size;
    bool ok;
    int imagesFilled;  // of the first 1,024 bytes of images 0 to 3 (protocol 5)
  };
  const Case cases[] = {{5, 4096, true, 4}, {5, 2048, true, 2}, {5, 3072, false, 0},
                        {4, 4096, true, 1}, {4, 2048, false, 0}};
  for (const Case& c : cases) {
    Record rec(true);
    std::fill(rec.bytes.begin(), rec.bytes.end(), std::uint8_t{0xEE});
    std::vector<std::uint8_t> uct(c.size);
    // Each byte holds its block number, 1 to 4, so the value found in an image tells which block
    // of the file it came from.
    for (std::size_t i = 0; i < uct.size(); ++i) uct[i] = static_cast<std::uint8_t>(i / 1024 + 1);
    const std::vector<std::uint8_t> before = rec.bytes;
    ASSERT_EQ(ReadParamInputFileX25(uct, rec.View(), c.protocol), c.ok) << c.protocol << "/" << c.size;
    if (!c.ok) {
      EXPECT_TRUE(rec.bytes == before);
      continue;
    }
    if (c.protocol == 4) {
      // Protocol 4 puts the whole file into channel 0, so its last byte comes from block 4 and
      // channel 1 keeps its fill.
      EXPECT_EQ(rec.View().Channel(0)[4095], 4);
      EXPECT_EQ(rec.View().Channel(1)[0], 0xEE);
      continue;
    }
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(rec.View().Channel(n)[0], n < c.imagesFilled ? n + 1 : 0xEE) << c.size << "/" << n;
      EXPECT_EQ(rec.View().Channel(n)[1024], 0xEE);  // beyond the carried 1,024 bytes
    }
  }
}

TEST(ParamFile, RefusedImagesChangeNothing) {
  Record rec;
  Std(rec);
  ParamSlot p{1, 1, 0, rec.View()};
  const NetImage good = BuildTableImage(p);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"octet 3 zero", [](auto& v) { v[1] = 0; }},
      {"NAC index zero", [](auto& v) { v[0] = 0; }},
      {"NAC entry empty", [](auto& v) { v[0] = 9; }},
      {"MYPORT high byte 128", [](auto& v) { v[3] = 0x80; }},
      {"REMOTEPORT high byte 255", [](auto& v) { v[5] = 0xFF; }},
      {"short image", [](auto& v) { v.resize(5099); }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> img(good.begin(), good.end());
    c.damage(img);
    Record target;
    std::fill(target.bytes.begin(), target.bytes.end(), std::uint8_t{0x33});
    const std::vector<std::uint8_t> before = target.bytes;
    EXPECT_FALSE(ReadParamTableFileInto(img, target.View(), 1)) << c.what;
    EXPECT_TRUE(target.bytes == before) << c.what;
    // Damaged ports do not stop ReadParamTableFile, which still finds a usable own address. It is
    // called after the unchanged check because a successful call writes into target.
    const bool ownAddressOk = std::string(c.what).find("PORT") != std::string::npos;
    EXPECT_EQ(ReadParamTableFile(img, target.View()), ownAddressOk) << c.what;
  }
  Record own;
  ASSERT_TRUE(ReadParamTableFile(good, own.View()));
  EXPECT_EQ(own.View().Cmn32(kCmnLa), 1);
  EXPECT_EQ(own.View().Cmn32(kCmnIp + 8), 2);
  EXPECT_EQ(own.View().Cmn32(kCmnIp + 12), 3);
}

}  // namespace
}  // namespace kiptel::paramfile
