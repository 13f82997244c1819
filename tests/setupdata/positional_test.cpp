// Older positional setup files, built from their layout by a small generator.
#include "app/setupdata/cfgfile/old.h"
#include "app/setupdata/cfgfile/reader.h"
#include "tests/setupdata/files_support.h"

#include <gtest/gtest.h>

namespace kiptel::cfgfile {
namespace {

using namespace testing;

// The items of one positional section, "[BEGIN_SETUP]" to "[END_SETUP]".
struct Section {
  bool x25 = false;
  bool wide = false;  // 32-route layout
  // Has to match the model the slots are read with: four for models 1 and 2 here, two for model 3.
  // Another count would shift the items that follow the channels.
  int channels = 4;
  std::string code = "1";
  std::string channelItem = "A5";
  // The fourth item becomes MYPORT and the tenth REMOTEPORT. Standard sections read them as
  // hexadecimal, X.25 sections as decimal, so a test with x25 set supplies its own list.
  std::vector<std::string> ports = {"1", "2", "3", "13A6", "0", "0", "0", "0", "0", "400"};
  // Written only in the wide layout. The first two pairs are a unit and a value: unit 1 adds 128,
  // so "1", "10" gives 138, while "0", "7" gives 7. Index 7 is the window size.
  std::vector<std::string> tail = {"1", "10", "0", "7", "3", "1", "2", "1000", "*"};

  // Lays the items out in the order the reader expects, since position alone gives an item its
  // meaning. Channel items start at index 2, so in a standard section with four channels the first
  // IP octet is at 2 + 4096, the index DamagedSections relies on.
  std::vector<std::string> Items() const {
    std::vector<std::string> v{"[BEGIN_SETUP]", code};
    v.insert(v.end(), static_cast<std::size_t>(channels) * (x25 ? 4096 : 1024), channelItem);
    auto add = [&](std::initializer_list<const char*> xs) { v.insert(v.end(), xs.begin(), xs.end()); };
    add({"192", "168", "1", "2"});  // IP
    add({"5"});                     // LA
    // Only the four octets of a destination are written, without its PA. Destination 1 ends in 9
    // so that a test can tell it from its neighbours.
    for (int d = 0; d < (x25 ? 252 : 4); ++d) add({"10", "0", "0", d == 1 ? "9" : "1"});
    const int routes = wide ? 32 : 5;
    // Two addresses of four octets per route: 40 items for 5 routes, 256 for 32.
    for (int r = 0; r < 2 * routes; ++r) add({"172", "16", "0", "1"});
    add({"255", "255", "255", "0"});  // MSK_ADR
    add({"192", "168", "1", "100"});  // PALWYN_IP
    add({"0", "31", "2", "171"});     // MAC_ADR bytes 0-3
    v.insert(v.end(), ports.begin(), ports.end());
    if (wide) v.insert(v.end(), tail.begin(), tail.end());
    v.push_back("[END_SETUP]");
    return v;
  }
};

// Items joined: seven to a line separated by ",", section markers on their own lines.
std::string Join(const std::vector<std::string>& items) {
  std::string out;
  int onLine = 0;
  for (const std::string& it : items) {
    if (it.front() == '[') {
      if (onLine) out += "\r\n";
      out += it + "\r\n";
      onLine = 0;
      continue;
    }
    if (onLine) out += ",";
    out += it;
    if (++onLine == 7) {
      out += "\r\n";
      onLine = 0;
    }
  }
  return out;
}

const std::string kUser = "[BEGIN_USER]\r\nR-9,2001,1,2,SYS\r\n,,,,,,\r\n,,,,,,\r\n[END_USER]\r\n";

struct Slots {
  std::vector<Record> recs;
  SetupFileReadContext ctx;
  Slots(int modelKind, std::initializer_list<int> x25Slots) {
    // The context keeps views into these records. Reserving first means that adding a record does
    // not move the earlier ones and leave their views dangling.
    recs.reserve(kSlotCount);
    for (int n = 0; n < kSlotCount; ++n) {
      bool x = std::find(x25Slots.begin(), x25Slots.end(), n) != x25Slots.end();
      recs.emplace_back(x);
      // The 0x11 fill marks what a read leaves alone: an untouched 32-bit value reads 0x11111111,
      // which differs from a field cleared to 0.
      std::fill(recs.back().bytes.begin(), recs.back().bytes.end(), std::uint8_t{0x11});
      ctx.records[static_cast<std::size_t>(n)] = recs.back().View();
    }
    ctx.modelKind = modelKind;
  }
  RecordView operator[](int n) { return recs[static_cast<std::size_t>(n)].View(); }
};

TEST(PositionalFile, FiveRouteStandardSection) {
  Slots s(1, {});
  // Route 6 gets a gateway beforehand, so the later check for 0 proves that routes outside the
  // 5-route layout are cleared and do not keep old values.
  SetRoute(s[0], kCmnGwt, 6, {1, 1, 1, 1});
  const std::string file = kUser + Join(Section{}.Items());
  SetupFileReadResult res = ReadSetupFileData(file, s.ctx);
  ASSERT_TRUE(res.positional);
  ASSERT_EQ(res.outcome[0], SlotOutcome::Loaded) << res.failReason[0];
  RecordView r = s[0];
  EXPECT_EQ(r.ProtocolCode(), 1);
  EXPECT_EQ(r.Channel(3)[1023], 0xA5);
  EXPECT_EQ(r.Cmn32(kCmnIp + 12), 2);
  EXPECT_EQ(r.Cmn32(kCmnLa), 5);
  EXPECT_EQ(r.Cmn32(kCmnDest + kDestEntrySize + 12), 9);
  EXPECT_EQ(r.Cmn32(kCmnDest + kDestEntrySize + 16), 0x11111111);  // PA is not in the file
  EXPECT_EQ(r.Cmn32(kCmnGwt + 16 * 4), 172);                       // route 5
  EXPECT_EQ(r.Cmn32(kCmnGwt + 16 * 5), 0);                         // routes 6-32 cleared
  EXPECT_EQ(r.Cmn32(kCmnDestNet + 16 * 31), 0);
  EXPECT_EQ(r.Cmn32(kCmnAteMsk), 0x11111111);  // not held by the form
  EXPECT_EQ(r.Cmn8(kCmnMac + 3), 171);
  EXPECT_EQ(r.Cmn8(kCmnMac + 4), 0x11);
  EXPECT_EQ(r.Cmn32(kCmnMyPort), 5030);       // "13A6", the last of four values
  EXPECT_EQ(r.Cmn32(kCmnRemotePort), 0x400);  // hexadecimal
  EXPECT_EQ(r.Cmn8(kCmnTcpDouitsu), 0x11);    // not in the 5-route layout
  ASSERT_TRUE(res.user);
  EXPECT_EQ(res.user->sysName, "SYS");
}

TEST(PositionalFile, ThirtyTwoRouteLayoutAndTail) {
  Slots s(3, {});
  Section sec;
  sec.wide = true;
  sec.channels = 2;
  // The layout is chosen by a line naming the slot's numbered section and a later "GWT_ADR_32".
  const std::string file = ";begin_setup_0\r\n;gwt_adr_32\r\n" + Join(sec.Items());
  SetupFileReadResult res = ReadSetupFileData(file, s.ctx);
  ASSERT_EQ(res.outcome[0], SlotOutcome::Loaded) << res.failReason[0];
  RecordView r = s[0];
  EXPECT_EQ(r.Channel(2)[0], 0x11);  // model 3: two channels
  EXPECT_EQ(r.Cmn32(kCmnDestNet + 16 * 31), 172);
  EXPECT_EQ(r.Cmn8(kCmnTcpDouitsu), 138);  // unit 1 + 10
  EXPECT_EQ(r.Cmn8(kCmnTcpBetsu), 7);      // unit 0
  EXPECT_EQ(r.Cmn8(kCmnTcpRetrySu), 3);
  EXPECT_EQ(r.Cmn8(kCmnWindowsSize), 0x00);  // "1000" read as hex: 4096
  EXPECT_EQ(r.Cmn8(kCmnWindowsSize + 1), 0x10);
  EXPECT_EQ(r.Cmn8(kCmnRReqRetry), 0);  // "*"
}

// The window size takes decimal digits and reads its leading digits as hexadecimal.
TEST(PositionalFile, WindowSizeDigitsReadAsHex) {
  // The item is read up to its first unsuitable character: "12*" gives 0x12, and "*" has no
  // leading digit and gives 0. The record stores the low byte first, so 0x1000 becomes 0x00, 0x10.
  const std::pair<const char*, int> cases[] = {{"1000", 0x1000}, {"12*", 0x12}, {"*", 0}};
  for (const auto& [item, value] : cases) {
    SCOPED_TRACE(item);
    Slots s(3, {});
    Section sec;
    sec.wide = true;
    sec.channels = 2;
    sec.tail[7] = item;
    const std::string file = ";begin_setup_0\r\n;gwt_adr_32\r\n" + Join(sec.Items());
    SetupFileReadResult res = ReadSetupFileData(file, s.ctx);
    ASSERT_EQ(res.outcome[0], SlotOutcome::Loaded) << res.failReason[0];
    EXPECT_EQ(s[0].Cmn8(kCmnWindowsSize), value & 0xFF);
    EXPECT_EQ(s[0].Cmn8(kCmnWindowsSize + 1), (value >> 8) & 0xFF);
  }
}

TEST(PositionalFile, X25SectionHasDecimalPorts) {
  Slots s(2, {0});
  Section sec;
  sec.x25 = true;
  // Digits that are valid in both bases show which one is used: read as hexadecimal, "5030" would
  // give 20528 and "1000" would give 4096.
  sec.ports = {"0", "0", "0", "5030", "0", "0", "0", "0", "0", "1000"};
  SetupFileReadResult res = ReadSetupFileData(Join(sec.Items()), s.ctx);
  ASSERT_EQ(res.outcome[0], SlotOutcome::Loaded) << res.failReason[0];
  RecordView r = s[0];
  EXPECT_EQ(r.Channel(3)[4095], 0xA5);
  // The X.25 layout holds 252 destinations, so index 251 is the last one filled and index 252
  // keeps its fill.
  EXPECT_EQ(r.Cmn32(kCmnDest + kDestEntrySize * 251), 10);
  EXPECT_EQ(r.Cmn32(kCmnDest + kDestEntrySize * 252), 0x11111111);
  EXPECT_EQ(r.Cmn32(kCmnMyPort), 5030);
  EXPECT_EQ(r.Cmn32(kCmnRemotePort), 1000);
}

TEST(PositionalFile, SlotsInFileOrderWithEmptyAndFailedSections) {
  Slots s(1, {});
  Section bad;
  bad.channelItem = "1FF";  // more than two hex digits
  Section star;
  star.code = "*";
  // Slots are numbered by the order of the sections, and an empty pair of markers uses up a number
  // too. The three sections added below therefore belong to slots 1, 2 and 3.
  std::vector<std::string> items = {"[BEGIN_SETUP]", "[END_SETUP]"};  // slot 0 empty
  for (const Section& sec : {Section{}, bad, star}) {
    auto v = sec.Items();
    items.insert(items.end(), v.begin(), v.end());
  }
  const std::vector<std::uint8_t> before = s.recs[2].bytes;
  SetupFileReadResult res = ReadSetupFileData(Join(items), s.ctx);
  EXPECT_EQ(res.outcome[0], SlotOutcome::Empty);
  EXPECT_EQ(res.outcome[1], SlotOutcome::Loaded);
  EXPECT_EQ(res.outcome[2], SlotOutcome::Failed);
  EXPECT_TRUE(s.recs[2].bytes == before);  // a failed section changes nothing
  EXPECT_EQ(res.outcome[3], SlotOutcome::Loaded);  // a failed section still uses up its number
  EXPECT_EQ(s[3].ProtocolCode(), 0);                // "*" reads as 0
}

// A file that ends inside a section: the slots from there on are not held
// (failed, their records untouched); a damaged section before a whole one
// is no cut.
TEST(PositionalFile, ACutFileHoldsNothingAfterTheCut) {
  Slots s(1, {});
  auto items = Section{}.Items();
  auto second = Section{}.Items();
  // The marker, the code and 698 channel items remain, so the file ends inside the first channel
  // of slot 1.
  second.resize(700);
  items.insert(items.end(), second.begin(), second.end());
  const std::vector<std::uint8_t> before = s.recs[1].bytes;
  SetupFileReadResult res = ReadSetupFileData(Join(items), s.ctx);
  EXPECT_EQ(res.outcome[0], SlotOutcome::Loaded);
  EXPECT_EQ(res.cutIn, 1);
  for (int n = 1; n < kSlotCount; ++n) {
    EXPECT_TRUE(res.notHeld[static_cast<std::size_t>(n)]) << n;
    EXPECT_EQ(res.outcome[static_cast<std::size_t>(n)], SlotOutcome::Failed) << n;
  }
  EXPECT_TRUE(s.recs[1].bytes == before);

  Section bad;
  bad.channelItem = "1FF";
  items = bad.Items();
  second = Section{}.Items();
  items.insert(items.end(), second.begin(), second.end());
  res = ReadSetupFileData(Join(items), s.ctx);
  EXPECT_EQ(res.outcome[0], SlotOutcome::Failed);
  EXPECT_EQ(res.outcome[1], SlotOutcome::Loaded);
  EXPECT_EQ(res.cutIn, -1);
  EXPECT_EQ(res.outcome[2], SlotOutcome::NoSection);
}

TEST(PositionalFile, UserSectionTextsAreNotItems) {
  Slots s(1, {});
  // A user text that looks like a section marker does not start a section.
  const std::string user = "[BEGIN_USER]\r\nR-9,2001,1,2,[BEGIN_SETUP]\r\n\"a,[END_SETUP]\r\n,,,,,,\r\n[END_USER]\r\n";
  // One marker stands in the fifth user field, the other behind an opening quote that is not
  // closed. Had either counted as an item, the real section would not load as slot 0 with slot 1
  // left without a section.
  SetupFileReadResult res = ReadSetupFileData(user + Join(Section{}.Items()), s.ctx);
  ASSERT_TRUE(res.positional);
  EXPECT_EQ(res.outcome[0], SlotOutcome::Loaded) << res.failReason[0];
  EXPECT_EQ(res.outcome[1], SlotOutcome::NoSection);
  ASSERT_TRUE(res.user);
  EXPECT_EQ(res.user->sysName, "[BEGIN_SETUP]");
}

TEST(PositionalFile, SixteenSectionsStopAtSlot14) {
  Slots s(2, {});
  std::vector<std::string> items;
  for (int i = 0; i < 16; ++i) {
    Section sec;
    // The code equals the section's position, so a section that landed in the wrong slot, or a
    // surplus one that overwrote a slot, would show as a wrong protocol code.
    sec.code = std::to_string(i);
    auto v = sec.Items();
    items.insert(items.end(), v.begin(), v.end());
  }
  SetupFileReadResult res = ReadSetupFileData(Join(items), s.ctx);
  for (int n = 0; n < kSlotCount; ++n) {
    ASSERT_EQ(res.outcome[static_cast<std::size_t>(n)], SlotOutcome::Loaded) << n;
    EXPECT_EQ(s[n].ProtocolCode(), n);
  }
}

TEST(PositionalFile, DamagedSections) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::string>&)> damage;
  };
  // Each change spoils one rule of an otherwise valid section. "0001" is refused for its length
  // although its value would fit an octet. Removing five items takes the end marker and the last
  // four ports, and v.size() - 2 is the last port, just before the end marker.
  const Case cases[] = {
      {"cut in a channel", [](auto& v) { v.resize(500); }},
      {"cut in the network values", [](auto& v) { v.resize(v.size() - 5); }},
      {"octet above 255", [](auto& v) { v[2 + 4096] = "300"; }},
      {"number too long", [](auto& v) { v[2 + 4096] = "0001"; }},
      {"missing end marker", [](auto& v) { v.back() = "0"; }},
      {"bad port", [](auto& v) { v[v.size() - 2] = "XYZ"; }},
  };
  for (const Case& c : cases) {
    // Fresh slots for each case keep the comparison with the fill independent of the cases before
    // it.
    Slots s(1, {});
    auto items = Section{}.Items();
    c.damage(items);
    const std::vector<std::uint8_t> before = s.recs[0].bytes;
    SetupFileReadResult res = ReadSetupFileData(Join(items), s.ctx);
    EXPECT_EQ(res.outcome[0], SlotOutcome::Failed) << c.what;
    EXPECT_TRUE(s.recs[0].bytes == before) << c.what;
  }
}

}  // namespace
}  // namespace kiptel::cfgfile
