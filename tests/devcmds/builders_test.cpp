// NAC/ACT builders, the network-write plan and the record/image conversions,
// without a device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devlib/common/nacact.h"
#include "devlib/common/netdata.h"
#include "tests/devcmds/record_fixture.h"

using namespace devlib;
using devcmds_test::Record;

namespace {

using Entry3 = std::array<uint8_t, 3>;
using Entry4 = std::array<uint8_t, 4>;

// These tables have no room for an entry 0: entry 1 starts at byte 0 and entry 255 at byte 762. An
// index of 0 would read before the table.
Entry3 table_entry(const uint8_t* t, size_t index) {  // index 1..255
  return {t[3 * (index - 1)], t[3 * (index - 1) + 1], t[3 * (index - 1) + 2]};
}

// Unlike the tables, a list carries each entry's number in its first byte, followed by the three
// entry bytes. Position in the list and entry number are therefore independent.
std::vector<Entry4> list_entries(const uint8_t* l, int32_t n) {
  std::vector<Entry4> v;
  for (int32_t i = 0; i < n; ++i) v.push_back({l[4 * i], l[4 * i + 1], l[4 * i + 2], l[4 * i + 3]});
  return v;
}

// Record with 256 - la distinct destination networks plus the own one:
// one network more than the NAC table holds from index la.
Record crowded(int32_t la) {
  Record r;
  r.own({10, 0, 0, 1}, la);
  // Splitting i over two octets keeps every network distinct and every octet within a byte: i =
  // 250 gives 11.1.50. A single octet would run out of range for the higher entries.
  for (size_t i = 0; i < kDestEntries; ++i) r.dest(i, {11, int32_t(i / 200), int32_t(i % 200), 1}, 1);
  return r;
}

struct NacActCase {
  std::string name;
  Record rec;
  int32_t x25, differ;
  int32_t result;
  std::vector<std::pair<size_t, Entry3>> nac;  // index → entry (others zero)
  std::vector<std::pair<size_t, Entry3>> act;
};

std::vector<NacActCase> nac_act_cases() {
  std::vector<NacActCase> v;
  v.push_back({"la3_first_new_network_at_4",
               Record().own({192, 168, 1, 10}, 3).dest(0, {192, 168, 2, 20}, 7),
               0, 1, 0,
               {{3, {192, 168, 1}}, {4, {192, 168, 2}}},
               {{1, {4, 20, 7}}}});
  {
    Record r;
    r.own({10, 1, 1, 1}, 1);
    // With x25 and differ both 0, four equal destinations leave ACT entries 1 to 4 empty and are
    // written once, as entry 5.
    for (size_t i = 0; i < 4; ++i) r.dest(i, {10, 2, 2, 9}, 3);
    v.push_back({"four_same_destinations_share_entry_5", r, 0, 0, 0,
                 {{1, {10, 1, 1}}, {2, {10, 2, 2}}},
                 {{5, {2, 9, 3}}}});
  }
  // A destination on the own network adds no NAC entry. It refers to the own index 2, and the next
  // new network takes index 3.
  v.push_back({"own_network_destination_uses_la",
               Record().own({10, 1, 1, 1}, 2).dest(0, {10, 1, 1, 50}, 1).dest(1, {10, 3, 3, 3}, 2),
               0, 1, 0,
               {{2, {10, 1, 1}}, {3, {10, 3, 3}}},
               {{1, {2, 50, 1}}, {2, {3, 3, 2}}}});
  // In the X.25 layout the position of a destination is not kept: the repeat in DEST[1] and the
  // empty DEST[2] are skipped, so DEST[3] moves up to ACT entry 2.
  v.push_back({"x25_layout_packs_without_repeats",
               Record().own({10, 1, 1, 1}, 1).dest(0, {10, 2, 2, 2}, 1).dest(1, {10, 2, 2, 2}, 1)
                   .dest(3, {10, 4, 4, 4}, 1),
               1, 0, 0,
               {{1, {10, 1, 1}}, {2, {10, 2, 2}}, {3, {10, 4, 4}}},
               {{1, {2, 2, 1}}, {2, {3, 4, 1}}}});
  v.push_back({"monitoring_network_written_not_counted",
               Record().own({10, 1, 1, 1}, 1).dest(0, {10, 2, 2, 2}, 1).monitor({172, 16, 0, 5}),
               0, 1, 0,
               {{1, {10, 1, 1}}, {2, {10, 2, 2}}, {3, {172, 16, 0}}},
               {{1, {2, 2, 1}}}});
  v.push_back({"la_zero_reads_as_index_1",
               Record().own({10, 1, 1, 1}, 0).dest(0, {10, 2, 2, 2}, 1),
               0, 1, 0,
               {{1, {10, 1, 1}}, {2, {10, 2, 2}}},
               {{1, {2, 2, 1}}}});
  // Outside the X.25 layout the position is kept: DEST[1] goes to ACT entry 2 and entry 1 stays
  // zero, although nothing comes before it.
  v.push_back({"la_below_one_reads_as_index_1",
               Record().own({10, 1, 1, 1}, -5).dest(1, {10, 2, 2, 2}, 1),
               0, 1, 0,
               {{1, {10, 1, 1}}, {2, {10, 2, 2}}},
               {{2, {2, 2, 1}}}});
  v.push_back({"monitoring_network_already_held",
               Record().own({10, 1, 1, 1}, 1).dest(0, {10, 2, 2, 2}, 1).monitor({10, 2, 2, 77}),
               0, 1, 0,
               {{1, {10, 1, 1}}, {2, {10, 2, 2}}},
               {{1, {2, 2, 1}}}});
  v.push_back({"networks_overflow_table", crowded(2), 0, 1, kNetworkMissing, {}, {}});
  v.push_back({"la_beyond_table", Record().own({10, 1, 1, 1}, 300), 0, 1, kNetworkMissing, {}, {}});
  // The low byte of 258 is 2, so a comparison of truncated octets would find 10.2.2. The full
  // value has to be compared, and that ends in kNetworkMissing.
  v.push_back({"octet_field_above_255_never_matches",
               Record().own({10, 1, 1, 1}, 1).dest(0, {10, 258, 2, 2}, 1),
               0, 1, kNetworkMissing, {}, {}});
  return v;
}

class NacActTest : public testing::TestWithParam<NacActCase> {};

TEST_P(NacActTest, BuildsTables) {
  const auto& c = GetParam();
  // Left uninitialized on purpose of the check below: all 255 entries are compared, so the builder
  // must also zero those it does not use.
  uint8_t nac[kTableSize], act[kTableSize];
  ASSERT_EQ(make_nac_act(c.x25, c.differ, c.rec.data(), nac, act), c.result);
  // After a refusal the tables are not looked at, so their contents are not part of what is
  // tested.
  if (c.result != 0) return;
  uint8_t want_nac[kTableSize] = {}, want_act[kTableSize] = {};
  for (auto& [i, e] : c.nac) std::memcpy(want_nac + 3 * (i - 1), e.data(), 3);
  for (auto& [i, e] : c.act) std::memcpy(want_act + 3 * (i - 1), e.data(), 3);
  for (size_t i = 1; i <= 255; ++i) {
    EXPECT_EQ(table_entry(nac, i), table_entry(want_nac, i)) << "NAC " << i;
    EXPECT_EQ(table_entry(act, i), table_entry(want_act, i)) << "ACT " << i;
  }
}

// The case names become test names, so googletest needs them unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, NacActTest, testing::ValuesIn(nac_act_cases()),
                         [](const auto& tpi) { return tpi.param.name; });

// The NAC list numbers its entries from la. With la = 5 the own network is entry 5 and 10.2.2 is
// entry 6, and the second destination on 10.2.2 adds nothing. Here the monitoring network does
// count towards n when it is new.
TEST(NacTableTest, ListsOwnThenNewNetworksThenMonitor) {
  struct Case {
    const char* name;
    Record rec;
    int32_t result;
    std::vector<Entry4> want;
  } cases[] = {
      {"monitor_zero_appends_nothing",
       Record().own({10, 1, 1, 1}, 5).dest(0, {10, 2, 2, 2}, 1).dest(1, {10, 2, 2, 3}, 1),
       0, {{5, 10, 1, 1}, {6, 10, 2, 2}}},
      {"own_network_destination_adds_nothing",
       Record().own({10, 1, 1, 1}, 1).dest(0, {10, 1, 1, 9}, 1).monitor({10, 9, 9, 1}),
       0, {{1, 10, 1, 1}, {2, 10, 9, 9}}},
      {"monitor_already_listed",
       Record().own({10, 1, 1, 1}, 1).dest(2, {10, 9, 9, 2}, 1).monitor({10, 9, 9, 1}),
       0, {{1, 10, 1, 1}, {2, 10, 9, 9}}},
      {"indices_past_255_refused", crowded(2), kNetworkMissing, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t list[kListSize];
    int32_t n = -1;
    ASSERT_EQ(make_nac_table(c.rec.data(), list, &n), c.result);
    if (c.result == 0) {
      EXPECT_EQ(list_entries(list, n), c.want);
    }
  }
}

// Kind 5 gives each channel group 16 DEST entries, and the ACT number is 16 * group + position +
// 1: DEST[16] becomes 17 and DEST[49] becomes 50. Repeats are looked for inside one group only.
TEST(ActTableTest, NumbersEntriesPerChannelGroup) {
  Record r;
  r.own({10, 1, 1, 1}, 1);
  r.dest(0, {10, 2, 2, 2}, 1).dest(1, {10, 2, 2, 2}, 1);   // repeat inside group 0: skipped
  r.dest(16, {10, 2, 2, 2}, 1);                            // same destination, group 1: kept
  r.dest(49, {10, 3, 3, 3}, 4);                            // group 3, position 1
  uint8_t nac[kListSize], act[kListSize];
  int32_t nn = 0, na = 0;
  ASSERT_EQ(make_nac_table(r.data(), nac, &nn), 0);
  // Needs the list from make_nac_table, as the networks of the destinations are looked up in it:
  // 10.3.3 is its third entry, hence {50, 3, 3, 4}.
  ASSERT_EQ(make_act_table(5, 4, r.data(), nac, act, &na), 0);
  EXPECT_EQ(list_entries(act, na),
            (std::vector<Entry4>{{1, 2, 2, 1}, {17, 2, 2, 1}, {50, 3, 3, 4}}));

  // Two groups leave the destinations of channels 3 and 4 out.
  ASSERT_EQ(make_act_table(5, 2, r.data(), nac, act, &na), 0);
  EXPECT_EQ(list_entries(act, na), (std::vector<Entry4>{{1, 2, 2, 1}, {17, 2, 2, 1}}));
}

TEST(ActTableTest, SharedDestinationOfOneEntryGroupsBecomesEntry5) {
  Record r;
  r.own({10, 1, 1, 1}, 1);
  for (size_t i = 0; i < 4; ++i) r.dest(i, {10, 2, 2, 2}, 6);
  uint8_t nac[kListSize], act[kListSize];
  int32_t nn = 0, na = 0;
  ASSERT_EQ(make_nac_table(r.data(), nac, &nn), 0);
  // The count stays at 4, one for each group, although only the first entry is filled. The other
  // three are zeroed, so a reader of the list meets entries with number 0.
  ASSERT_EQ(make_act_table(4, 4, r.data(), nac, act, &na), 0);
  EXPECT_EQ(list_entries(act, na),
            (std::vector<Entry4>{{5, 2, 2, 6}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST(ActTableTest, MissingNetworkAndLargeGroupsAreRefusedOrBounded) {
  Record r;
  r.own({10, 1, 1, 1}, 1).dest(3, {10, 7, 7, 7}, 1);
  uint8_t nac[kListSize] = {1, 10, 1, 1};  // the list lacks 10.7.7
  uint8_t act[kListSize];
  int32_t na = 0;
  EXPECT_EQ(make_act_table(5, 4, r.data(), nac, act, &na), kNetworkMissing);

  // Kind 3 with four groups of 248 would address DEST entries up to 991.
  Record full;
  uint8_t nac2[kListSize];
  int32_t nn = 0;
  full.own({10, 0, 0, 1}, 1);
  // The last octet differs in each entry, so none is dropped as a repeat and the bound itself is
  // reached. All of them share 11.0.0, which keeps the NAC list at two networks.
  for (size_t i = 0; i < kDestEntries; ++i) full.dest(i, {11, 0, 0, int32_t(i)}, 1);
  ASSERT_EQ(make_nac_table(full.data(), nac2, &nn), 0);
  ASSERT_EQ(make_act_table(3, 4, full.data(), nac2, act, &na), 0);
  EXPECT_EQ(na, 255);
  // The 255th list entry starts at byte 4 * 254, and its number is 255, the highest an ACT table
  // holds.
  EXPECT_EQ(act[4 * 254], 255);
}

// ---- plan of a network-data write -----------------------------------------

TEST(NetWritePlanTest, RejectsBeforeAnythingIsSent) {
  // Planning is stricter about la than make_nac_act, which reads values below 1 as index 1: here
  // -1 is refused. Both planners have to give the same result for each record.
  struct Case {
    const char* name;
    Record rec;
    int32_t result;
  } cases[] = {
      {"too_many_networks", crowded(2), kNetworkMissing},
      {"la_negative", Record().own({10, 1, 1, 1}, -1), kNetworkMissing},
      {"la_above_255", Record().own({10, 1, 1, 1}, 256), kNetworkMissing},
      {"monitor_octet_above_255", Record().own({10, 1, 1, 1}, 1).monitor({10, 1, 300, 1}), 11370},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetWritePlan p;
    EXPECT_EQ(plan_net_write(c.rec.data(), 1, 0, 1, false, &p), c.result);
    EXPECT_EQ(plan_net_write_x25a(c.rec.data(), 5, 4, &p), c.result);
  }
}

TEST(NetWritePlanTest, ActEntriesSentPerSlotAndLayout) {
  Record same;
  same.own({10, 1, 1, 1}, 1);
  for (size_t i = 0; i < 4; ++i) same.dest(i, {10, 2, 2, 2}, 1);
  // DEST[5] lies beyond the first four, so outside the X.25 layout it is not sent. In the X.25
  // layout it is packed behind the other two as ACT entry 3.
  Record differ;
  differ.own({10, 1, 1, 1}, 1).dest(0, {10, 2, 2, 2}, 1).dest(1, {10, 3, 3, 3}, 1).dest(5, {10, 4, 4, 4}, 1);
  Record second_only;  // "same destinations" with CH1's empty: ACT entry 5 stays empty
  second_only.own({10, 1, 1, 1}, 1).dest(1, {10, 2, 2, 2}, 1);
  Record seven;  // seven distinct destinations, packed into ACT entries 1..7 in the X.25 layout
  seven.own({10, 1, 1, 1}, 1);
  // Only even DEST positions are filled, so numbers 1 to 7 can come out only if the gaps are
  // packed away. On slot 0 the same record is cut off after entry 5.
  for (size_t i = 0; i < 7; ++i) seven.dest(2 * i, {10, 2, 2, int32_t(i + 1)}, 1);

  struct Case {
    const char* name;
    const Record* rec;
    int32_t slot, x25, differ;
    bool lan;
    std::vector<uint8_t> numbers;
    // Follows from the layout arguments, not from the destinations: 1 for shared, 2 for differing,
    // 0 for X.25 and 3 for X.25 with lan set. A plan that sends no ACT entry still has mode 1.
    int mode;
  } cases[] = {
      {"same_sends_entry_5", &same, 1, 0, 0, false, {5}, 1},
      {"differ_sends_first_four", &differ, 1, 0, 1, false, {1, 2}, 2},
      {"slot0_sends_five", &differ, 0, 0, 1, false, {1, 2}, 2},
      {"x25_sends_all", &differ, 1, 1, 0, false, {1, 2, 3}, 0},
      {"x25_lan_marks_first_block", &differ, 1, 1, 0, true, {1, 2, 3}, 3},
      {"x25_sends_every_packed_entry", &seven, 1, 1, 0, false, {1, 2, 3, 4, 5, 6, 7}, 0},
      {"slot0_x25_sends_first_five", &seven, 0, 1, 0, false, {1, 2, 3, 4, 5}, 0},
      {"shared_entry_5_empty_sends_none", &second_only, 1, 0, 0, false, {}, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetWritePlan p;
    ASSERT_EQ(plan_net_write(c.rec->data(), c.slot, c.x25, c.differ, c.lan, &p), 0);
    std::vector<uint8_t> numbers;
    for (int32_t i = 0; i < p.act_count; ++i) numbers.push_back(p.act_list[4 * i]);
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(p.channel_byte_mode, c.mode);
  }
}

TEST(NetWritePlanTest, MonitoringDeviceBytes) {
  // 0650 = NAC index of the monitoring device's network (0: none), 0651 = octet 3.
  struct Case {
    const char* name;
    Record rec;
    // The index is a NAC number counted from la, not a position in the list. With la = 2 the own
    // network is 2, the destination's 3 and a new monitoring network 4, while nac_count is only 3.
    uint8_t index, octet;
    int32_t nac_count;
  } cases[] = {
      {"none", Record().own({10, 1, 1, 1}, 2).dest(0, {10, 2, 2, 2}, 1), 0, 0, 2},
      {"network_zero_writes_zero", Record().own({10, 1, 1, 1}, 2).dest(0, {10, 2, 2, 2}, 1).monitor({0, 0, 0, 9}),
       0, 0, 2},
      {"own_network", Record().own({10, 1, 1, 1}, 2).dest(0, {10, 2, 2, 2}, 1).monitor({10, 1, 1, 200}), 2, 200, 2},
      {"destination_network", Record().own({10, 1, 1, 1}, 2).dest(0, {10, 2, 2, 2}, 1).monitor({10, 2, 2, 7}), 3,
       7, 2},
      {"new_network_listed_last", Record().own({10, 1, 1, 1}, 2).dest(0, {10, 2, 2, 2}, 1).monitor({10, 9, 9, 8}),
       4, 8, 3},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetWritePlan p;
    ASSERT_EQ(plan_net_write(c.rec.data(), 1, 0, 1, false, &p), 0);
    EXPECT_EQ(p.monitor[0], c.index);
    EXPECT_EQ(p.monitor[1], c.octet);
    EXPECT_EQ(p.nac_count, c.nac_count);
    // A second plan object keeps the first planner's results from passing for those of the X.25
    // one.
    NetWritePlan x;
    ASSERT_EQ(plan_net_write_x25a(c.rec.data(), 5, 4, &x), 0);
    EXPECT_EQ(x.monitor[0], c.index);
    EXPECT_EQ(x.monitor[1], c.octet);
    EXPECT_EQ(x.nac_count, c.nac_count);
  }
}

// ---- channel destination records ------------------------------------------

struct Tables {
  uint8_t nac[kTableAreaSize]{};
  uint8_t act[kTableAreaSize]{};
  void nac_at(size_t i, Entry3 e) { std::memcpy(nac + 3 * i, e.data(), 3); }
  void act_at(size_t i, Entry3 e) { std::memcpy(act + 3 * i, e.data(), 3); }
};

TEST(DestRecordsTest, WholeAreaBothWays) {
  Tables t;
  t.nac_at(1, {10, 1, 1});
  t.nac_at(2, {10, 2, 2});
  t.act_at(7, {2, 40, 3});
  std::vector<uint8_t> image(kSetupAreaSize, 0);
  image[kDestRecCountOff] = 3;
  image[kDestRecOff] = 7;          // known entry
  image[kDestRecOff + 6] = 0;      // none
  image[kDestRecOff + 12] = 9;     // entry without a NAC index
  Record r;
  r.dest(100, {1, 1, 1, 1}, 1);    // cleared by the conversion
  dest_records_to_record(image.data(), image.size(), t.nac, t.act, r.data());
  Record want;
  want.dest(0, {10, 2, 2, 40}, 3);
  EXPECT_EQ(r.bytes(), want.bytes());

  // Back: known destination → its entry, empty → 0, unknown → unchanged.
  Record d;
  d.dest(0, {10, 2, 2, 40}, 3).dest(2, {10, 9, 9, 9}, 1);
  image[kDestRecOff] = 0;
  // The values 55 and 66 are placed beforehand so that a byte set to 0 can be told from one left
  // alone.
  image[kDestRecOff + 6] = 55;
  image[kDestRecOff + 12] = 66;
  record_to_dest_records(d.data(), t.nac, t.act, image.data(), image.size());
  EXPECT_EQ(image[kDestRecOff], 7);
  EXPECT_EQ(image[kDestRecOff + 6], 0);
  EXPECT_EQ(image[kDestRecOff + 12], 66);
}

TEST(DestRecordsTest, HostileRecordCountStaysInsideTheImage) {
  Tables t;
  t.nac_at(1, {10, 1, 1});
  t.act_at(1, {1, 2, 3});
  // A 1,024-byte block holds 42 records; byte 767 claims 255.
  std::vector<uint8_t> image(kSetupBlockSize, 1);
  image[kDestRecCountOff] = 255;
  EXPECT_EQ(dest_record_count(image.data(), image.size()), 42u);
  Record r;
  r.own({10, 1, 1, 1}, 1);
  for (int channel = 0; channel < 4; ++channel) {
    dest_records_to_record_x25a(image.data(), image.size(), channel, 5, t.nac, t.act, r.data());
    record_to_dest_records_x25a(r.data(), channel, 5, t.nac, t.act, image.data(), image.size());
    // Kind 3 starts channel 1 at DEST[248], so only records 0 to 6 fit, up to DEST[254]. The
    // remaining records, and channels 2 and 3 entirely, fall outside the record and must not be
    // written.
    dest_records_to_record_x25a(image.data(), image.size(), channel, 3, t.nac, t.act, r.data());
  }
  EXPECT_EQ(cb_get(r.data(), cb_dest(48) + 12), 2);   // channel 3, record 0
  EXPECT_EQ(cb_get(r.data(), cb_dest(254) + 12), 2);  // last entry in range
}

TEST(DestRecordsTest, FourChannelBoardsUseGroupOffsets) {
  Tables t;
  t.nac_at(1, {10, 1, 1});
  t.nac_at(3, {10, 3, 3});
  t.act_at(33, {3, 8, 2});   // channel 2, position 0 (kind 5)
  t.act_at(2, {1, 5, 1});
  std::vector<uint8_t> image(kSetupBlockSize, 0);
  image[kDestRecCountOff] = 1;
  // ACT entry 33 is 2 * 16 + 0 + 1, the first position of channel 2, and so lands in DEST[32].
  image[kDestRecOff] = 33;
  Record r;
  dest_records_to_record_x25a(image.data(), image.size(), 2, 5, t.nac, t.act, r.data());
  EXPECT_FALSE(cb_dest_empty(r.data(), 32));
  EXPECT_EQ(cb_get(r.data(), cb_dest(32) + 12), 8);

  // Cleared first, so that the 33 checked below must come from the conversion back.
  image[kDestRecOff] = 0;
  record_to_dest_records_x25a(r.data(), 2, 5, t.nac, t.act, image.data(), image.size());
  EXPECT_EQ(image[kDestRecOff], 33);

  // One destination per channel (kind 4): entry c + 1, else the shared entry 5.
  Record one;
  // The image still names entry 33, yet channel 1 takes octet 5 from ACT entry 2: for kind 4 the
  // channel decides the entry.
  dest_records_to_record_x25a(image.data(), image.size(), 1, 4, t.nac, t.act, one.data());
  EXPECT_EQ(cb_get(one.data(), cb_dest(1) + 12), 5);
}

TEST(NetImageTest, DeviceAreasToRecord) {
  NetImage img;
  img.own[0] = 0;  // reads as 1
  img.own[1] = 77;
  const uint8_t own_net[3] = {192, 168, 5};
  std::memcpy(img.nac + 3, own_net, 3);
  const uint8_t peer_net[3] = {192, 168, 6};
  std::memcpy(img.nac + 6, peer_net, 3);
  img.act[15] = 2;  // entry 5: shared destination
  img.act[16] = 9;
  img.act[17] = 4;
  // Low byte first: 0x10 and 0x27 make 0x2710, the port 10000 expected below.
  img.myport[0] = 0x10;
  img.myport[1] = 0x27;
  // A NAC index and a last octet: index 2 is 192.168.6, so the monitoring device reads as
  // 192.168.6.200.
  img.monitor[0] = 2;
  img.monitor[1] = 200;
  img.gateway[8] = 255;
  img.gateway[16 + 4] = 192;  // route 1 gateway octet 0
  img.mac[5] = 0xEE;
  img.bytes[net_byte_pos(5)] = 0x34;  // window size low byte
  img.bytes[net_byte_pos(5) + 1] = 0x12;

  Record got;
  net_image_to_record(img, 3, false, got.data());
  Record want;
  want.own({192, 168, 5, 77}, 1).ports(10000, 0).monitor({192, 168, 6, 200}).mask({255, 0, 0, 0});
  want.route(0, {0, 0, 0, 0}, {192, 0, 0, 0}, {0, 0, 0, 0});
  // ACT entry 5 is copied to DEST[0..3] and also stays in its own place, DEST[4].
  for (size_t i = 0; i < 4; ++i) want.dest(i, {192, 168, 6, 9}, 4);
  want.dest(4, {192, 168, 6, 9}, 4);
  want.byte(cb::MAC_ADR + 5, 0xEE).byte(cb::WINDOWS_SIZE, 0x34).byte(cb::WINDOWS_SIZE + 1, 0x12);
  EXPECT_EQ(got.bytes(), want.bytes());

  // The X.25 layout keeps entry 5 where it is.
  Record x25;
  net_image_to_record(img, 3, true, x25.data());
  EXPECT_TRUE(cb_dest_empty(x25.data(), 0));
  EXPECT_FALSE(cb_dest_empty(x25.data(), 4));
}

TEST(NetImageTest, SharedDestinationRule) {
  // ACT entry 5 fills DEST[0..3] when its octet 3 or PA is set, or (not on
  // slot 0) when entries 1 to 4 are empty and entry 5 has a NAC index.
  struct Case {
    const char* name;
    int slot;
    bool x25;
    Entry3 act1, act5;
    bool shared;
  } cases[] = {
      {"octet_set_shares", 0, false, {0, 0, 0}, {2, 9, 0}, true},
      {"pa_set_shares_over_entry_1", 3, false, {2, 1, 1}, {2, 0, 4}, true},
      {"index_only_shares_off_slot_0", 3, false, {0, 0, 0}, {2, 0, 0}, true},
      {"index_only_on_slot_0", 0, false, {0, 0, 0}, {2, 0, 0}, false},
      {"index_only_with_entry_1_in_use", 3, false, {2, 1, 1}, {2, 0, 0}, false},
      {"x25_layout_never_shares", 3, true, {0, 0, 0}, {2, 9, 4}, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetImage img;
    // Stored as NAC index 2, the index that the ACT entries of the cases refer to.
    const uint8_t net[3] = {192, 168, 6};
    std::memcpy(img.nac + 6, net, 3);
    std::memcpy(img.act + 3, c.act1.data(), 3);
    std::memcpy(img.act + 15, c.act5.data(), 3);
    Record got;
    net_image_to_record(img, c.slot, c.x25, got.data());
    // DEST[3] is filled only by the shared rule (ACT entry 4 stays empty).
    EXPECT_EQ(!cb_dest_empty(got.data(), 3), c.shared);
    if (c.shared) {
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cb_get(got.data(), cb_dest(i)), 192);
        // For the entry with only an index, both this octet and the PA are 0, so the network octet
        // 192 alone shows that the destination was filled.
        EXPECT_EQ(cb_get(got.data(), cb_dest(i) + 12), c.act5[1]);
        EXPECT_EQ(cb_get(got.data(), cb_dest(i) + 16), c.act5[2]);
      }
    }
  }
}

}  // namespace
