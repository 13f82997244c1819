// The PLP detail rules and the network reference, over a slot's record.
#include "app/editors/x25/netref.h"
#include "app/editors/x25/plp.h"
#include "app/editors/x25/sheets.h"
#include "app/setupdata/linemode.h"
#include "tests/setupdata/setup_env.h"

#include <gtest/gtest.h>

namespace kiptel::x25 {
namespace {

using setup_test::SetupEnv;

// One slot index serves the protocol setting, the loaded and modified flags, the record and the
// dialog alike, so the checks read the same record the dialog writes.
constexpr int kSlot = 3;

// A loaded X.25 slot for the tests: code 4 is the one-line board, code 5 the four-channel one. Ch
// and Cb give views into the slot's record, so a byte set through them is what the dialog loads,
// and what it stores can be read back the same way. Tests fill the record first and then call
// Open, because the counts and destinations are taken over at opening. The shared block belongs to
// this struct and is read after the dialog has worked on it, so the struct has to outlive the
// PlpDetail.
struct PlpEnv : SetupEnv {
  explicit PlpEnv(int code = 4) {
    SetProtocol(kSlot, code);
    app.CurSlot = kSlot;
    setup.SlotLoaded[kSlot] = kFlagSet;
  }
  Image Ch(int ch) { return setup.x25Records[kSlot].ChImage(ch); }
  std::span<std::uint8_t> Cb() { return setup.x25Records[kSlot].CommonBlock(); }
  // A destination is five little-endian 32-bit values in a row, four address octets and then the
  // PA; entry e starts e times kDestEntrySize after kCbDest.
  DestValues Dest(int e) {
    DestValues d{};
    for (std::size_t k = 0; k < 5; ++k)
      d[k] = static_cast<std::int32_t>(GetLE32(Cb(), kCbDest + kDestEntrySize * static_cast<std::size_t>(e) + 4 * k));
    return d;
  }
  void SetDest(int e, DestValues d) {
    for (std::size_t k = 0; k < 5; ++k)
      PutLE32(Cb(), kCbDest + kDestEntrySize * static_cast<std::size_t>(e) + 4 * k, static_cast<std::uint32_t>(d[k]));
  }
  PlpDetail Open(PlpDetail::Policy p = {}) { return PlpDetail(ctx, kSlot, p, shared); }
  LcnDestShared shared;
};

// Without extended mode each LCGN has its own bit in the code: 0x41 counts for LCGN 0 and 0x42 for
// LCGN 1. The three entries therefore give 2 and 1, and 248 - 3 leaves 245. Unknown codes are
// replaced by a marked default on display instead of failing the load.
TEST(PlpDetail, LoadShowsTheChannel) {
  PlpEnv e;
  Image img = e.Ch(0);
  img[kOffPlpMode] = 0x12;  // "その他": only cancelling is possible
  img[526] = 3;             // unknown packet code: "256" marked
  img[kOffWindow] = 9;      // unknown window: "04" marked
  img[kOffLcnCount] = 3;
  SetLcnCode(img, 0, 0x41);
  SetLcnCode(img, 1, 0x42);
  SetLcnCode(img, 2, 0x41);
  PlpDetail d = e.Open();
  EXPECT_EQ(d.ModeIndex(), 2);
  EXPECT_FALSE(d.ModeEnabled());
  EXPECT_FALSE(d.CloseEnabled());
  EXPECT_EQ(d.PacketIndex(), 1);
  EXPECT_TRUE(d.PacketMarked());
  EXPECT_EQ(d.WindowIndex(), 3);
  EXPECT_TRUE(d.WindowMarked());
  EXPECT_EQ(d.BlockingText(), Cp("なし"));
  EXPECT_EQ(d.Count(0), 2);
  EXPECT_EQ(d.Count(1), 1);
  EXPECT_EQ(d.Remaining(), 245);
  EXPECT_EQ(e.shared.lcgnCounts[0], 2);
  EXPECT_FALSE(d.ForcedOnLoad());
}

// Opening in extended mode already rewrites a VC record: it becomes PVC with a single LCN in LCGN
// 0, and the VC total of 5 drops to 0. The record is changed before anything is stored, which is
// why the modified flag is checked straight after Open.
TEST(PlpDetail, ExtendedModeForcesPvcAtOnce) {
  PlpEnv e;
  e.Ch(0)[kOffPlpMode] = kPlpVc;
  e.Ch(0)[kOffVcTotal] = 5;
  PlpDetail d = e.Open({.lcgnCount = 16, .extended = true});
  EXPECT_TRUE(d.ForcedOnLoad());
  EXPECT_EQ(d.ModeIndex(), 1);
  EXPECT_FALSE(d.ModeEnabled());
  for (std::size_t o = 549; o <= 552; ++o) EXPECT_EQ(e.Ch(0)[o], 0x95);
  EXPECT_EQ(LcnCode(e.Ch(0), 0), 0x40);
  EXPECT_EQ(e.Ch(0)[kOffLcnCount], 1);
  EXPECT_EQ(e.Ch(0)[kOffVcTotal], 0);
  EXPECT_EQ(d.Count(0), 1);
  EXPECT_EQ(e.setup.SlotModified[kSlot], kFlagSet);  // the change keeps its exit warning
  // LCGN 5 with one LCN: code 0x45, no VC counts.
  EXPECT_EQ(d.CommitCount(0, "0"), "0");
  // In extended mode the low digit of the code is the LCGN number itself, not a bit, so LCGN 5
  // gives 0x45. LCGN 0 was emptied first; with its LCN still there, entry 0 would belong to LCGN
  // 0.
  EXPECT_EQ(d.CommitCount(5, "1"), "1");
  d.Store(1, 3, "0");
  EXPECT_EQ(LcnCode(e.Ch(0), 0), 0x45);
  for (std::size_t o = 512; o <= 516; ++o) EXPECT_EQ(e.Ch(0)[o], 0);
}

// CommitCount returns the text the box is to show. With a limit of 3, "2.7" is cut to 2, which
// leaves 1 for the others; 2 more for LCGN 1 is then too many and comes back as "0", as do a
// negative number and a non-number. ChooseMode returns the refusal message, or an empty text when
// the choice is taken.
TEST(PlpDetail, CountBoxAndModeChoice) {
  PlpEnv e;
  e.Ch(0)[kOffPlpMode] = kPlpVc;
  PlpDetail d = e.Open({.limit = 3});
  EXPECT_EQ(d.CommitCount(0, "2.7"), "2");
  EXPECT_EQ(d.RemainingFor("0"), 1);
  EXPECT_EQ(d.CommitCount(1, "2"), "0");   // above what is left
  EXPECT_EQ(d.CommitCount(1, "-1"), "0");
  EXPECT_EQ(d.CommitCount(1, "x"), "0");
  // The refused entries for LCGN 1 must not disturb what LCGN 0 already holds.
  EXPECT_EQ(d.Count(0), 2);
  EXPECT_EQ(d.CommitCount(1, "1"), "1");
  EXPECT_EQ(d.ChooseMode(2), Cp("その他はここでは選択出来ません"));
  EXPECT_EQ(d.ModeIndex(), 0);
  EXPECT_EQ(d.ChooseMode(1), "");
  EXPECT_EQ(d.ModeIndex(), 1);
}

// Validate names the first reason not to close. The blocking size may be 0 or lie from 256 to
// 4096, both ends included, so 255 and 4097 are the nearest refused values; an empty or
// non-numeric text is refused too.
TEST(PlpDetail, CloseChecks) {
  struct Case {
    PlpDetail::Policy policy;
    int lcns;
    int packet;
    const char* blocking;
    PlpDetail::Refusal refusal;
  };
  const PlpDetail::Policy plain{};
  // With a limit of 1, two LCNs are one too many and none raises the zero-total question; only
  // exactly one passes without a word.
  const PlpDetail::Policy insC{.insDirect = true, .insC = true, .limit = 1};
  const Case cases[] = {
      {plain, 1, 1, "256", PlpDetail::Refusal::None},
      {plain, 1, 1, "4096", PlpDetail::Refusal::None},
      {plain, 1, 1, "255", PlpDetail::Refusal::Blocking},
      {plain, 1, 1, "4097", PlpDetail::Refusal::Blocking},
      {plain, 1, 1, "0", PlpDetail::Refusal::None},
      {plain, 1, 1, "", PlpDetail::Refusal::Blocking},
      {plain, 1, 1, "abc", PlpDetail::Refusal::Blocking},
      {plain, 0, 1, "256", PlpDetail::Refusal::None},  // no INS: a total of 0 is not asked about
      {insC, 2, 1, "256", PlpDetail::Refusal::LcnTotal},
      {insC, 0, 1, "256", PlpDetail::Refusal::ZeroTotal},
      {insC, 1, 1, "256", PlpDetail::Refusal::None},
  };
  for (const Case& c : cases) {
    // Each case gets a new environment, since the LCN table and the policy are both taken in at
    // opening.
    PlpEnv e;
    e.Ch(0)[kOffPlpMode] = kPlpVc;
    e.Ch(0)[kOffLcnCount] = static_cast<std::uint8_t>(c.lcns);
    for (int n = 0; n < c.lcns; ++n) SetLcnCode(e.Ch(0), n, 0x01);
    PlpDetail d = e.Open(c.policy);
    const PlpDetail::Check check = d.Validate(c.packet, c.blocking);
    EXPECT_EQ(check.refusal, c.refusal) << c.blocking << " " << c.lcns;
    // A zero total is put as a question the user may answer with yes, so besides the refusal value
    // the question flag, the text and the title are checked.
    if (c.refusal == PlpDetail::Refusal::ZeroTotal) {
      EXPECT_TRUE(check.question);
      EXPECT_EQ(check.text, Cp("総LCN数が0になります。作業を継続しますか？"));
      EXPECT_EQ(check.title, "KIPTEL");
    }
  }
  // PVC on an INS-C line is refused at the choice and at closing.
  PlpEnv e;
  // A record that is already PVC stays so when opened on an INS-C line; it is Validate that
  // objects. The record has no LCNs either, so this also shows that the PVC reason comes before
  // the zero-total question.
  e.Ch(0)[kOffPlpMode] = kPlpPvc;
  PlpDetail d = e.Open(insC);
  EXPECT_EQ(d.Validate(1, "256").refusal, PlpDetail::Refusal::InsCPvc);
  EXPECT_EQ(d.ChooseMode(0), "");
  EXPECT_EQ(d.ChooseMode(1), Cp("回線属性がINS-Cである為、PVCは選択出来ません"));
  EXPECT_EQ(d.FirstNotice(), Cp("INS-CではLCN数は1しか設定出来ません"));
}

// The table is written in LCGN order, whatever order the counts were entered in: 2 for LCGN 0 and
// 1 for LCGN 2 give the entries 0, 0, 2. PVC codes carry 0x40 on top of the LCGN's bit. Bytes 512
// to 516 hold the total and the four counts for VC (3, then 2, 0, 1, 0) and stay 0 for PVC.
TEST(PlpDetail, CloseStoresTheTable) {
  struct Case {
    std::uint8_t mode;
    std::array<std::uint8_t, 3> codes;
    std::array<std::uint8_t, 5> vc;  // 512..516
  };
  for (const Case& c : {Case{kPlpPvc, {0x41, 0x41, 0x44}, {0, 0, 0, 0, 0}},
                        Case{kPlpVc, {0x01, 0x01, 0x04}, {3, 2, 0, 1, 0}}}) {
    PlpEnv e;
    e.Ch(0)[kOffPlpMode] = c.mode;
    e.Ch(0)[kOffLcnCount] = 9;
    // Nine old entries in LCGN 3 make the table longer than the three stored later, so leftovers
    // would show up as 0x08.
    for (int n = 0; n < 9; ++n) SetLcnCode(e.Ch(0), n, 0x08);
    PlpDetail d = e.Open();
    // LCGN 3 is emptied before the other counts go in; otherwise its nine LCNs would be stored
    // along with them.
    d.CommitCount(3, "0");
    d.CommitCount(0, "2");
    d.CommitCount(2, "1");
    EXPECT_EQ(d.Store(0, 6, "0"), PlpModeIndex(c.mode));
    Image img = e.Ch(0);
    EXPECT_EQ(img[kOffLcnCount], 3);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(LcnCode(img, n), c.codes[static_cast<std::size_t>(n)]);
    for (int n = 3; n < 248; ++n) EXPECT_EQ(LcnCode(img, n), 0) << n;
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(img[512 + k], c.vc[k]);
    // Bytes 23 and 24 are a low and a high byte holding the packet size plus 3: 128 + 3 = 131 is
    // 0x0083. The packet code at 525 to 532 is the power of two, 7 for 128.
    EXPECT_EQ(img[23], 0x83);
    EXPECT_EQ(img[24], 0x00);
    EXPECT_EQ(img[25], 0x83);
    for (std::size_t o = 525; o <= 532; ++o) EXPECT_EQ(img[o], 7);
    for (std::size_t o = 517; o <= 524; ++o) EXPECT_EQ(img[o], 7);
    for (std::size_t o = 541; o <= 547; o += 2) EXPECT_EQ(Word(img, o), 128);  // "0": the packet size
    EXPECT_EQ(e.setup.SlotModified[kSlot], kFlagSet);
  }
  PlpEnv e;
  e.Ch(0)[kOffPlpMode] = kPlpVc;
  PlpDetail d = e.Open();
  d.Store(5, 0, Cp("なし"));  // shown for 0: accepted like "0"
  // Packet choice 5 is 4096 bytes: 4096 + 3 = 0x1003 in bytes 23 and 24, code 12 at byte 526, and
  // the same size as blocking size because none was given.
  EXPECT_EQ(e.Ch(0)[23], 0x03);
  EXPECT_EQ(e.Ch(0)[24], 0x10);
  EXPECT_EQ(e.Ch(0)[526], 12);
  EXPECT_EQ(Word(e.Ch(0), kOffBlocking), 4096);
  EXPECT_EQ(d.Validate(5, Cp("なし")).refusal, PlpDetail::Refusal::None);
}

// Closing with what the dialog showed: once the record is in the dialog's
// form, a close changes no byte and leaves the slot's flag alone, on both
// boards.
TEST(PlpDetail, CloseWithoutChangeLeavesTheSlotUnmarked) {
  for (int code : {4, 5}) {
    SCOPED_TRACE(code);
    PlpEnv e(code);
    PlpDetail::Policy p;
    p.variant = code == 5 ? Variant::Four : Variant::Single;
    p.channel = code == 5 ? 1 : 0;
    e.Ch(p.channel)[kOffPlpMode] = kPlpVc;
    {
      // The first dialog brings the record into the form a close writes. Only after that can a
      // second close be expected to change nothing.
      PlpDetail first = e.Open(p);
      first.CommitCount(0, "2");
      first.Store(2, 3, "1024");
    }
    EXPECT_EQ(e.setup.SlotModified[kSlot], kFlagSet);  // the first close changed the record
    e.setup.SlotModified[kSlot] = kFlagClear;          // as after a save
    // A copy is needed here: Bytes() looks into the record itself, and comparing the record with
    // itself would prove nothing.
    const std::vector<std::uint8_t> saved(e.setup.x25Records[kSlot].Bytes().begin(), e.setup.x25Records[kSlot].Bytes().end());
    PlpDetail again = e.Open(p);
    again.Store(again.PacketIndex(), again.WindowIndex(), again.BlockingText());
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), e.setup.x25Records[kSlot].Bytes().begin()));
    EXPECT_EQ(e.setup.SlotModified[kSlot], kFlagClear);
  }
}

// Slot value 1 means individual destinations, 0 one destination for all. With 1, closing writes
// the shared work entries of the LCNs in use and clears the rest, so entry 7 becomes zero. With 0,
// entry 0 is copied to the other LCNs in use (1 and 2 here), the work entries are ignored and
// entry 7 keeps its old values.
TEST(PlpDetail, DestinationsByMode) {
  for (int mode : {1, 0}) {
    PlpEnv e;
    e.Ch(0)[kOffPlpMode] = kPlpVc;
    e.Ch(0)[kOffLcnCount] = 2;
    SetLcnCode(e.Ch(0), 0, 0x01);
    SetLcnCode(e.Ch(0), 1, 0x01);
    e.SetDest(0, {10, 0, 0, 1, 5});
    e.SetDest(1, {10, 0, 0, 2, 6});
    e.SetDest(7, {99, 99, 99, 99, 99});
    SetSlotChValue(e.ctx, kSlot, 0, mode);
    PlpDetail d = e.Open();
    EXPECT_EQ(e.shared.work[1], (DestValues{10, 0, 0, 2, 6}));
    // This entry exists only in the shared work table until Store copies it; the record's own
    // entry 2 has not been set.
    e.shared.work[2] = {10, 0, 0, 3, 7};  // as the destination dialog leaves it
    d.CommitCount(0, "3");
    d.Store(1, 3, "256");
    EXPECT_EQ(e.Dest(1), mode == 1 ? (DestValues{10, 0, 0, 2, 6}) : (DestValues{10, 0, 0, 1, 5}));
    EXPECT_EQ(e.Dest(2), mode == 1 ? (DestValues{10, 0, 0, 3, 7}) : (DestValues{10, 0, 0, 1, 5}));
    EXPECT_EQ(e.Dest(7), mode == 1 ? DestValues{} : (DestValues{99, 99, 99, 99, 99}));
  }
  PlpEnv e;
  PlpDetail d = e.Open();
  d.BeforeDestinations();  // no LCN: destination mode 2
  EXPECT_EQ(GetSlotChValue(e.ctx, kSlot, 0), 2);
  EXPECT_EQ(e.shared.dlgFlag, 1);
}

// Each channel of this board owns 16 destination entries, so channel 3 uses 48 to 63. A stored
// count of 20 is cut to 16 on loading, which leaves nothing remaining.
TEST(PlpDetail, FourChannelWorksOnItsChannelOnly) {
  PlpEnv e(5);
  e.Ch(3)[kOffPlpMode] = kPlpPvc;
  e.Ch(3)[kOffLcnCount] = 20;  // more than the channel's 16 entries
  for (int n = 0; n < 20; ++n) SetLcnCode(e.Ch(3), n, 0x42);
  e.SetDest(48, {1, 2, 3, 4, 5});
  SetSlotChValue(e.ctx, kSlot, 3, 1);
  // Taken before Open, so that a stray write made while loading would be caught as well as one
  // made by Store.
  const auto before = std::vector<std::uint8_t>(e.setup.x25Records[kSlot].Bytes().begin(),
                                                e.setup.x25Records[kSlot].Bytes().end());
  PlpDetail d = e.Open({.variant = Variant::Four, .channel = 3, .limit = 16});
  EXPECT_EQ(d.Count(1), 16);
  EXPECT_EQ(d.Remaining(), 0);
  EXPECT_EQ(e.shared.work[48], (DestValues{1, 2, 3, 4, 5}));
  d.CommitCount(1, "2");
  d.Store(1, 3, "256");
  EXPECT_EQ(e.Ch(3)[kOffLcnCount], 2);
  EXPECT_EQ(LcnCode(e.Ch(3), 1), 0x42);
  // Clearing covers table positions 0 to 16, one more than the channel's 16 LCNs; position 17
  // therefore keeps the 0x42 set above.
  for (int n = 2; n <= 16; ++n) EXPECT_EQ(LcnCode(e.Ch(3), n), 0) << n;
  EXPECT_EQ(LcnCode(e.Ch(3), 17), 0x42);  // beyond the 17 entries cleared
  EXPECT_EQ(e.Dest(48), (DestValues{1, 2, 3, 4, 5}));
  // Other channels' images and destinations are untouched.
  const auto after = e.setup.x25Records[kSlot].Bytes();
  // Two ranges are exempt from the comparison: channel 3's image and its destination entries 48 to
  // 63. A changed byte anywhere else in the record fails the test.
  const std::size_t ch3 = kRecOffChImages + 3 * kX25ChImageSize;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const bool ownImage = i >= ch3 && i < ch3 + kX25ChImageSize;
    const bool ownDest = i >= kRecOffCommonBlock + kCbDest + 48 * kDestEntrySize &&
                         i < kRecOffCommonBlock + kCbDest + 64 * kDestEntrySize;
    if (!ownImage && !ownDest) {
      ASSERT_EQ(after[i], before[i]) << i;
    }
  }
}

// The counts handed to the destination dialog are the channel's own, not
// those another slot's dialog left (LCGN 15 given 247 LCNs, then cancelled).
TEST(PlpDetail, FourChannelHandsOnOnlyItsOwnCounts) {
  PlpEnv e(5);
  e.shared.lcgnCounts[0] = 1;
  e.shared.lcgnCounts[15] = 247;
  PlpDetail d = e.Open({.variant = Variant::Four, .channel = 2, .limit = 16});
  EXPECT_EQ(d.CommitCount(0, "5"), "5");
  d.BeforeDestinations();
  // Starts with every count at zero, so the comparison fails if the 247 at LCGN 15 survives as
  // well as if LCGN 0 is wrong.
  decltype(e.shared.lcgnCounts) want{};
  want[0] = 5;
  EXPECT_EQ(e.shared.lcgnCounts, want);
}

// With one destination for all, a single row stands for the channel, read from the channel's first
// entry (2 * 16 = 32). With individual ones each LCN gets a row.
TEST(NetRef, SameAndIndividualDestinations) {
  PlpEnv e(5);
  e.SetDest(32, {192, 168, 1, 10, 7});
  PlpEnv& f = e;
  NetRefView v = BuildNetRef(f.ctx, kSlot, 2, f.shared);
  EXPECT_EQ(v.frameCaption, "CH3");
  EXPECT_EQ(v.mode, Cp("同一"));
  ASSERT_EQ(v.rows.size(), 1u);
  EXPECT_EQ(v.rows[0].address, "192,168,001,010");
  EXPECT_EQ(v.rows[0].pa, "007");
  EXPECT_EQ(v.caption, "TQ-5180 " + Cp("ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ -[ｾｯﾄｱｯﾌﾟ情報(X.25_4CH ﾈｯﾄﾜｰｸ参照]"));

  PlpEnv s;  // one-line board, individual: counts 2, 0, 1
  SetSlotChValue(s.ctx, kSlot, 0, 1);
  s.Ch(0)[kOffLcnCount] = 3;
  SetLcnCode(s.Ch(0), 0, 0x01);
  SetLcnCode(s.Ch(0), 1, 0x01);
  SetLcnCode(s.Ch(0), 2, 0x04);
  // Destinations go by position among all LCNs, while the LCN shown starts again at 1 in each
  // LCGN. Entry 2 is the third LCN overall and so appears as LCGN 2, LCN 1.
  s.SetDest(2, {1, 1, 1, 1, 1});
  v = BuildNetRef(s.ctx, kSlot, 0, s.shared);
  EXPECT_EQ(v.mode, Cp("個別"));
  ASSERT_EQ(v.rows.size(), 3u);
  EXPECT_EQ(v.rows[0].lcgn + v.rows[0].lcn, " 0 1");
  EXPECT_EQ(v.rows[1].lcgn + v.rows[1].lcn, " 0 2");
  EXPECT_EQ(v.rows[2].lcgn + v.rows[2].lcn, " 2 1");
  EXPECT_EQ(v.rows[2].address, "001,001,001,001");
  EXPECT_EQ(s.shared.lcgnCounts[2], 1);
  EXPECT_TRUE(v.frameCaption.empty());

  s.app.ExtLcgn = -1;  // 0x41 counts for LCGN 1 in extended mode
  s.app.LcgnCount = 16;
  SetLcnCode(s.Ch(0), 0, 0x41);
  v = BuildNetRef(s.ctx, kSlot, 0, s.shared);
  // Rows come in LCGN order, not table order: table entry 0 now belongs to LCGN 1, yet the LCGN 0
  // row still stands first.
  EXPECT_EQ(v.rows[0].lcgn, " 0");
  EXPECT_EQ(v.rows[1].lcgn, " 1");

  SetSlotChValue(s.ctx, kSlot, 0, 2);  // no LCN defined: individual, header only
  // The codes are still in the table; the count of 0 alone is enough to leave the rows empty.
  s.Ch(0)[kOffLcnCount] = 0;
  v = BuildNetRef(s.ctx, kSlot, 0, s.shared);
  EXPECT_EQ(v.mode, Cp("個別"));
  EXPECT_TRUE(v.rows.empty());
  EXPECT_TRUE(BuildNetRef(s.ctx, kSlot, 0, s.shared).mac.size() == 17u);
  // The MAC text needs a loaded slot: it was 17 characters long even without rows, and is empty
  // once the flag is cleared.
  s.setup.SlotLoaded[kSlot] = 0;
  EXPECT_TRUE(BuildNetRef(s.ctx, kSlot, 0, s.shared).mac.empty());
}

}  // namespace
}  // namespace kiptel::x25
