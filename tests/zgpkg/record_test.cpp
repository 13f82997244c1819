// Package records: defaults, clears, option lists, counts and the
// channel-image accessors.
#include <gtest/gtest.h>

#include "app/setupdata/record.h"
#include "app/zgpkg/record.h"

namespace kiptel {
namespace {

// Puts package records into their start or default state, changes single fields and checks what a
// reset, copy, count or accessor then gives. Tests that use the shared ZgPkg() object call
// ZgPkgReset() first, because it outlives each test; the others work on local records or fixed
// option lists. Tables are indexed from 0 while entry numbers run from 1, so entry 3001 is
// InAuth[3000].
TEST(ZgPkgRecord, StartStateHasEmptyTablesAndDefaultOptions) {
  ZgPkgReset();
  const ZtcpExtRecord& r = ZgPkg().ztcp[3];
  EXPECT_EQ(r.InAuthCount, kInAuthEntries);
  EXPECT_EQ(r.OutRemoteCount, kOutRemoteEntries);
  EXPECT_EQ(r.InOptFlag, 0);
  for (const auto& c : r.InOpt) EXPECT_EQ(c, DefaultInOptRecord());
  for (const auto& e : r.InAuth) EXPECT_TRUE(IsInAuthEntryFree(e));
  for (const auto& e : r.OutRemote) {
    EXPECT_TRUE(IsOutRemoteEntryEmpty(e));
    EXPECT_EQ(e.Number, "");
  }
}

// The slot records are made on first use, yet behave as an array of them:
// a reference stays valid across a reset, a copy is a copy, and a record made
// after a reset starts as every record does at program start.
TEST(ZgPkgRecord, SlotRecordsMadeOnFirstUseBehaveAsAnArray) {
  ZgPkgReset();
  ZtcpExtRecord& held = ZgPkg().ztcp[9];
  held.InAuth[0] = {kInAuthUsed, "id", "pw"};
  held.InOptFlag = -1;
  ZgPackageData copy = ZgPkg();
  ZgPkgReset();
  EXPECT_EQ(&held, &ZgPkg().ztcp[9]);
  EXPECT_EQ(held.InOptFlag, 0);
  EXPECT_EQ(held.InAuthCount, kInAuthEntries);
  EXPECT_TRUE(IsInAuthEntryFree(held.InAuth[0]));
  EXPECT_EQ(copy.ztcp[9].InAuth[0].Id, "id");
  EXPECT_EQ(ZgPkg().ztcp[4].InAuthCount, kInAuthEntries);
  EXPECT_EQ(ZgPkg().ztcp[4].InOpt[1], DefaultInOptRecord());

  ZgPkg() = copy;
  // Assignment fills the existing record instead of putting another in its place, so the reference
  // held from before sees the copied values.
  EXPECT_EQ(&held, &ZgPkg().ztcp[9]);
  EXPECT_EQ(held.InAuth[0].Id, "id");
  // A record the copy had not made is as the copy would make it.
  EXPECT_EQ(ZgPkg().ztcp[4].InAuthCount, kInAuthEntries);
  int visited = 0;
  // Nothing above touched ztls, so this walk over a const package shows that slots without a
  // record of their own still yield one with a filled Remote table.
  for (const ZtlsExtRecord& t : static_cast<const ZgPackageData&>(copy).ztls) visited += t.Remote.size() > 0 ? 1 : 0;
  EXPECT_EQ(visited, kZgSlotCount);
  ZgPkgReset();
}

TEST(ZgPkgRecord, DefaultExpansionResetsTablesKeepsEntry3001) {
  ZgPkgReset();
  ZgPackageData& d = ZgPkg();
  ZtcpExtRecord& r = d.ztcp[2];
  r.InAuth[0] = {kInAuthUsed, "id", "pw"};
  r.InAuth[3000] = {kInAuthUsed, "extra", "x"};
  r.OutRemote[7].Address = {10, 0, 0, 1};
  r.InOpt[1].AuthMethod = 3;
  d.journal[2] = {"key12345", "id1", "id2", "pw1", "pw2"};
  d.ZtcpTabFlag[2] = -1;
  DefaultExpansionZtcpData(d, 2);
  EXPECT_TRUE(IsInAuthEntryFree(r.InAuth[0]));
  EXPECT_EQ(r.InAuth[3000].Id, "extra");
  // The expansion numbers the entries as index + 1, whereas a plain reset leaves Number empty.
  EXPECT_EQ(r.OutRemote[0].Number, "1");
  EXPECT_EQ(r.OutRemote[499].Number, "500");
  EXPECT_TRUE(IsOutRemoteEntryEmpty(r.OutRemote[7]));
  EXPECT_EQ(r.InOptFlag, -1);
  EXPECT_EQ(r.OutRemoteFlag, -1);
  EXPECT_EQ(r.FileVersion, 1);
  EXPECT_EQ(d.journal[2], JournalKeyEntry{});
  EXPECT_EQ(d.ZtcpTabFlag[2], 0);
  // InOpt[1] was set to 3 (NONE) above; back at its default it counts again, so four channels and
  // no remote entry give 4.
  EXPECT_EQ(ZG_nin_chk(r), 4);
}

TEST(ZgPkgRecord, NinChkCountsChannelsAndRemoteEntriesWithAuthentication) {
  ZtcpExtRecord r;
  InitZtcpRecord(r);
  ClearZtcpRecord(r);
  r.InOpt[0].AuthMethod = 3;      // NONE
  r.OutRemote[0].Address = {1, 2, 3, 4};
  r.OutRemote[1].Address = {1, 2, 3, 5};
  r.OutRemote[1].AuthMethod = 2;  // NONE
  r.OutRemote[2].AuthMethod = 1;  // empty address: not counted
  // Channel 0 drops out, which leaves three channels, and only OutRemote[0] has both an address
  // and authentication: 3 + 1 = 4.
  EXPECT_EQ(ZG_nin_chk(r), 4);
}

TEST(ZgPkgRecord, OptionLookups) {
  struct Case {
    bool in;
    int list;
    const char* text;
    int index;
  };
  // The two list sets must not be mixed: in list 0 NONE is index 3 for Com3 but 2 for Com5, and
  // BOTH exists only for Com3.
  const Case cases[] = {
      {true, 0, "BOTH", 2},  {true, 0, "MSCHAP", 0}, {true, 0, "chap", 0}, {true, 4, "0", 1},
      {false, 0, "NONE", 2}, {false, 0, "BOTH", -1}, {false, 4, "1", 1},   {false, 3, "OFF", 1},
  };
  for (const Case& c : cases) {
    const int got = c.in ? GetCom3DataIndex(c.list, c.text) : GetCom5DataIndex(c.list, c.text);
    EXPECT_EQ(got, c.index) << c.in << " " << c.list << " " << c.text;
  }
  EXPECT_EQ(GetCom3DataString(0, 3), "NONE");
  EXPECT_EQ(GetCom3DataString(1, 2), "");
  EXPECT_EQ(GetCom5DataString(4, 0), "0");
  EXPECT_EQ(GetCom5DataString(9, 0), "");
}

TEST(ZgPkgRecord, TlsDefaults) {
  ZgPkgReset();
  ZgPackageData& d = ZgPkg();
  d.ztls[5].Remote[0].Address = {1, 1, 1, 1};
  d.ztls[5].ServerCertBlocks[1].Suites[99] = {"X", -1};
  d.ZtcpTabFlag[5] = -1;
  DefaultExpansionZtlsData(d, 5);
  const ZtlsExtRecord& t = d.ztls[5];
  EXPECT_EQ(t.ClientAuth, -1);
  EXPECT_EQ(t.TlsVersion, 8);
  EXPECT_EQ(t.TlsFileVersion, 1);
  EXPECT_EQ(t.Crl[7].Interval, 10);
  EXPECT_EQ(t.Crl[7].Target, 3);
  EXPECT_EQ(t.Remote[499].Number, 500);
  EXPECT_EQ(t.Remote[499].ClientCert, 500);
  EXPECT_EQ(t.ServerCertBlocks[1].Suites[99].SuiteName, "");
  // The answer is -1 for yes; index 500, one past the entry numbered 500, also reads as empty.
  EXPECT_EQ(IsTlsRemoteEntryEmpty(t, 0), -1);
  EXPECT_EQ(IsTlsRemoteEntryEmpty(t, 500), -1);
  EXPECT_EQ(d.ZtcpTabFlag[5], 0);
}

TEST(ZgPkgRecord, ChannelImageAccessors) {
  SetupSlotRecord rec;
  SetWordComData(rec, 10, 1234);
  for (int ch = 0; ch < kSetupChannelCount; ++ch) {
    // Words are stored low byte first, in every channel's image: 1234 is 0x04D2, so 0xD2 goes to
    // offset 10 and 0x04 to 11.
    EXPECT_EQ(rec.ChImage(ch)[10], 0xD2);
    EXPECT_EQ(rec.ChImage(ch)[11], 0x04);
  }
  EXPECT_EQ(GetWordComData(rec, 10), 1234);
  SetByteComData(rec, 1023, 0x5A);
  EXPECT_EQ(GetByteComData(rec, 1023), 0x5A);
  EXPECT_EQ(rec.ChImage(3)[1023], 0x5A);
  // Out of range: nothing written, nothing read.
  SetWordComData(rec, 1023, 1);
  // 70000 is above 65535, the most a 16-bit word holds, and is dropped whole, not cut to its low
  // bits.
  SetWordComData(rec, 20, 70000);
  SetByteComData(rec, 1024, 1);
  // A word at 1023 would also need byte 1024; the 0x5A written earlier shows that not even its
  // first byte was stored.
  EXPECT_EQ(rec.ChImage(0)[1023], 0x5A);
  EXPECT_EQ(GetWordComData(rec, 20), 0);
  EXPECT_EQ(GetByteComData(rec, -1), 0);
}

}  // namespace
}  // namespace kiptel
