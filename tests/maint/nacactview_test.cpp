// NAC/ACT view: grids, printout and the setup-file rules.
#include "app/maint/nacactview.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/setupdata/cfgfile/writer.h"
#include "tests/support/fake_device.h"

namespace kiptel {
namespace {

TEST(NacActView, GridsShowEntriesInDecimal) {
  NacActTable nac{}, act{};
  nac[0] = 10; nac[1] = 0; nac[2] = 255;
  act[3 * 254] = 7;
  const auto g = BuildNacActGrids(nac, act, true);
  ASSERT_EQ(g.nac.size(), 256u);
  EXPECT_EQ(g.nac[1], (std::vector<std::string>{"1", "10", "0", "255"}));
  EXPECT_EQ(g.nac[2], (std::vector<std::string>{"2", "0", "0", "0"}));
  EXPECT_EQ(g.act[255], (std::vector<std::string>{"255", "7", "0", "0"}));
  const auto hidden = BuildNacActGrids(nac, act, false);
  EXPECT_EQ(hidden.nac[0], NacHeadings());
  EXPECT_EQ(hidden.act[1][0], "");
}

TEST(NacActView, PrintLines) {
  NacActTable nac{}, act{};
  nac[0] = 1; nac[1] = 2; nac[2] = 3;
  const auto lines = NacActPrintLines(BuildNacActGrids(nac, act, true));
  ASSERT_EQ(lines.size(), 2u + 256u);
  // Caption padded to the 37 bytes of the NAC headings, 20 blanks, caption.
  EXPECT_EQ(lines[0], std::string(kNacFrameCaption) + std::string(37 - 8 + 20, ' ') + kActFrameCaption);
  EXPECT_EQ(lines[1], "");
  auto field = [](const char* text, std::size_t width) {
    std::string f = text;
    f.append(width - f.size(), ' ');
    return f;
  };
  const std::string nacPart = field("1", 11) + field("1", 10) + field("2", 10) + field("3", 10);
  const std::string actPart = field("1", 8) + field("0", 11) + field("0", 11) + field("0", 11);
  EXPECT_EQ(lines[3], nacPart + std::string(20, ' ') + actPart);
  EXPECT_EQ(lines[2].size(), 41u + 20u + 41u);
}

TEST(NacActView, BuildChoiceAndLists) {
  struct Case { bool numbered; std::int32_t layout, proto; bool lan; NacActBuild want; };
  const Case cases[] = {
      {true, 1, 5, false, NacActBuild::X25Lists},     {true, 1, 3, true, NacActBuild::X25Combined},
      {false, 1, 5, false, NacActBuild::X25Combined}, {true, 0, 0, true, NacActBuild::StdLan},
      {true, 0, 0, false, NacActBuild::StdSerial},    {false, 0, 0, true, NacActBuild::StdSerial},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseNacActBuild(c.numbered, c.layout, c.proto, c.lan), c.want);
  EXPECT_EQ(NacActChannelGroups(3), 2);
  EXPECT_EQ(NacActChannelGroups(1), 4);
  NacActTable t{};
  const std::uint8_t list[] = {2, 10, 11, 12, 0, 9, 9, 9, 255, 1, 2, 3, 7};  // trailing partial entry ignored
  StoreNacActList(list, t);
  EXPECT_EQ(t[3], 10);
  EXPECT_EQ(t[5], 12);
  EXPECT_EQ(t[762], 1);
  EXPECT_EQ(t[0], 0);
}

// A device whose serial table builder computes empty tables.
class BuildingDevice : public testing::FakeDevice {
 public:
  std::int32_t MakeNacAct(std::int32_t, std::int32_t, std::span<const std::uint8_t>, std::span<std::uint8_t>,
                          std::span<std::uint8_t>) override {
    return 0;
  }
};

// A setup file cut short inside slot 2 (slots 1 to 3 written): slot 1 takes
// the file's tables; every slot from the cut on keeps its tables and held
// flags, and only the chosen ones among them are named and listed failed.
TEST(NacActView, FileCutShortKeepsTheSlotsItDidNotHold) {
  cfgfile::SetupFileContent content;
  std::array<std::vector<std::uint8_t>, kNacActSlots> records;
  for (int s : {1, 2, 3}) {
    auto& bytes = records[static_cast<std::size_t>(s)];
    bytes.assign(cfgfile::kStdRecordSize, 0);
    content.slotData[static_cast<std::size_t>(s)] = {true, cfgfile::RecordView{bytes, false}, 0};
  }
  const std::string whole = cfgfile::BuildSetupFileText(content, true);
  const std::string cut = whole.substr(0, whole.find("[BEGIN_SETUP_2]") + 300);
  struct Case {
    std::vector<int> chosen;
    std::vector<int> named;  // the chosen slots the file did not hold
  };
  const Case cases[] = {{{1, 2, 3}, {2, 3}}, {{1}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.chosen));
    NacActState st;
    for (auto& t : st.nac) t[0] = 0xEE;
    st.nacLoaded.fill(-1);
    st.actLoaded.fill(-1);
    NacActSlotFlags selected{}, failed{};
    for (int s : c.chosen) selected[static_cast<std::size_t>(s)] = -1;
    BuildingDevice dev;
    const NacActFileOutcome out = ComputeNacActFromSetupText(dev, cut, NacActFileInput{}, st, selected, failed, {}, {});
    EXPECT_EQ(out.refused, "");
    EXPECT_EQ(out.notHeld, c.named);
    // Slot 1 computed; slot 0, which the file holds no section for before the cut, no longer held.
    EXPECT_EQ(st.nac[1][0], 0);
    EXPECT_EQ(st.nacLoaded[1], -1);
    EXPECT_EQ(selected[1], -1);
    EXPECT_EQ(st.nacLoaded[0], 0);
    for (int s = 2; s < kNacActSlots; ++s) {
      const auto i = static_cast<std::size_t>(s);
      const bool named = std::find(c.named.begin(), c.named.end(), s) != c.named.end();
      EXPECT_EQ(st.nac[i][0], 0xEE) << s;
      EXPECT_EQ(st.nacLoaded[i], -1) << s;
      EXPECT_EQ(st.actLoaded[i], -1) << s;
      EXPECT_EQ(failed[i], named ? -1 : 0) << s;
      EXPECT_EQ(selected[i], named ? -1 : 0) << s;
    }
  }
}

}  // namespace
}  // namespace kiptel
