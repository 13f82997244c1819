// The channel-image fields of the Zengin TLS editor: every box and list as
// a row of cases, the two checks and the TLS record's lists.
#include "app/editors/zgtls/fields.h"

#include <gtest/gtest.h>

namespace kiptel::zgtls {
namespace {

// Cleared images read as zero, which the stored-zero test below depends on.
SetupSlotRecord Fresh() {
  SetupSlotRecord rec;
  rec.Clear();
  return rec;
}

// The four images agree at [offset, offset + width).
void ExpectSameInEveryImage(const SetupSlotRecord& rec, int offset, int width) {
  // Image 0 is the reference, so the comparison starts at image 1.
  for (int ch = 1; ch < kSetupChannelCount; ++ch)
    for (int k = 0; k < width; ++k)
      EXPECT_EQ(rec.ChImage(ch)[static_cast<std::size_t>(offset + k)], rec.ChImage(0)[static_cast<std::size_t>(offset + k)])
          << "image " << ch << " offset " << offset + k;
}

// The stored value and the shown text are separate because they can differ: a timer box that
// stores 0 shows its default.
struct BoxCase {
  const char* control;
  const char* typed;
  std::int32_t stored;
  Stored kind;
  const char* shown;  // the box's text afterwards
};

TEST(TlsFields, EveryBoxStoresItsRangeInAllFourImages) {
  // Numbers are read from the front of the text and forced into the box's range, so 300 becomes
  // 255 and fourteen nines become 65535 without overflowing. A single A in either case on timer
  // boxes 1 to 3 stores 0 as Unmarked, and the box then shows its default. "AB" is not that
  // letter: it reads as 0 and is raised to 1.
  const BoxCase cases[] = {
      {"txtlogTrans_1", "300", 255, Stored::Marked, "255"},
      {"txtlogTrans_3", "", 0, Stored::Marked, "0"},
      {"txtInternetIP_0", "12abc", 12, Stored::Marked, "12"},
      {"txtInternetNM_3", "2.5", 2, Stored::Marked, "2"},      // halves to even
      {"txtInternetGW_1", "3.5", 4, Stored::Marked, "4"},
      {"txtPrimDNS_2", "-7", 0, Stored::Marked, "0"},
      {"txtSecoDNS_0", "192", 192, Stored::Marked, "192"},
      {"txtServerPort", "0", 1, Stored::Marked, "1"},
      {"txtServerPort", "99999", 65535, Stored::Marked, "65535"},
      {"txtServerPort", "99999999999999", 65535, Stored::Marked, "65535"},
      {"txtCRCount", "20", 15, Stored::Marked, "15"},
      {"txtCom1Data_0", "0", 1, Stored::Marked, "1"},
      {"txtCom1Data_1", "a", 0, Stored::Unmarked, "60"},
      {"txtCom1Data_2", "A", 0, Stored::Unmarked, "60"},
      {"txtCom1Data_2", "AB", 1, Stored::Marked, "1"},
      {"txtCom1Data_3", "A", 0, Stored::Unmarked, "255"},
      {"txtCom1Data_3", "300", 255, Stored::Marked, "255"},
      {"txtCom1Data_4", "0", 1, Stored::Marked, "1"},
      {"txtCom1Data_4", "A", 1, Stored::Marked, "1"},          // no letter rule on this box
      {"txtCom1Data_5", "5000", 4096, Stored::Marked, "4096"},
      {"txtProxyIP_2", "300", 255, Stored::Marked, "255"},
      {"txtProxyPort", "", 1, Stored::Marked, "1"},
      {"txtProxyPort", "5020", 5020, Stored::Marked, "5020"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " <- \"" + c.typed + "\"");
    const BoxField* f = FindBox(c.control);
    ASSERT_NE(f, nullptr);
    SetupSlotRecord rec = Fresh();
    // The byte is filled with a value no case expects, so a box that stored nothing would fail,
    // even where 0 is the right result.
    for (int ch = 0; ch < kSetupChannelCount; ++ch) rec.ChImage(ch)[static_cast<std::size_t>(f->offset)] = 0x77;
    EXPECT_EQ(StoreBox(rec, *f, c.typed), c.kind);
    EXPECT_EQ(f->width == 2 ? GetWordComData(rec, f->offset) : GetByteComData(rec, f->offset), c.stored);
    ExpectSameInEveryImage(rec, f->offset, f->width);
    EXPECT_EQ(BoxText(rec, *f), c.shown);
  }
}

// 5020 is 0x139C, so 0x9C goes to offset 572 and 0x13 to 573 in every image.
TEST(TlsFields, ProxyPortIsLowByteFirstAndBoxesHaveNoStrayNames) {
  SetupSlotRecord rec = Fresh();
  StoreBox(rec, *FindBox("txtProxyPort"), "5020");
  for (int ch = 0; ch < kSetupChannelCount; ++ch) {
    EXPECT_EQ(rec.ChImage(ch)[572], 0x9C);
    EXPECT_EQ(rec.ChImage(ch)[573], 0x13);
  }
  // An unknown name gives a null pointer. The tests that dereference the result directly rely on
  // names known to be in the table.
  EXPECT_EQ(FindBox("txtProxyIP_4"), nullptr);
  EXPECT_EQ(FindBox("cboTLSv"), nullptr);
}

// In the four timer boxes a stored 0 stands for the default, so their text does not tell whether 0
// or the default itself is stored. The port and the count have no such default and show 0, a value
// that typing cannot put into the port box, where 0 becomes 1.
TEST(TlsFields, StoredZeroShowsTheTimerDefaults) {
  const SetupSlotRecord rec = Fresh();
  const std::pair<const char*, const char*> shown[] = {{"txtCom1Data_0", "60"},  {"txtCom1Data_3", "255"},
                                                        {"txtCom1Data_4", "60"},  {"txtCom1Data_5", "2048"},
                                                        {"txtServerPort", "0"},   {"txtCRCount", "0"}};
  for (const auto& [control, text] : shown) EXPECT_EQ(BoxText(rec, *FindBox(control)), text) << control;
}

struct ListCase {
  const char* control;
  std::int32_t stored;  // the byte or word at the list's offset
  int shown;            // the item shown (-1 none)
};

// The values are written straight into the images, not through StoreList, so values that no choice
// writes can be tried as well.
TEST(TlsFields, ListsShowTheItemOfTheStoredValue) {
  // The item is not always the value. Facility 10 is item 0, and LAN1Nego has a gap at 1, so 5 is
  // item 4. Com1Con runs backwards: 0 is item 2, 2 is item 0, and 7 also gives item 0. The bit
  // lists look at one bit: 0xFB is everything but 0x04, which gives Com1Sense item 1, while 0x04
  // alone gives item 0.
  const ListCase cases[] = {
      {"cboConnect_c", 0, -1},   {"cboConnect_c", 1, 0},    {"cboConnect_c", 4, 3},   {"cboConnect_c", 5, -1},
      {"cbologFacility", 9, -1}, {"cbologFacility", 10, 0}, {"cbologFacility", 17, 7}, {"cbologFacility", 18, -1},
      {"cbologLevel", 7, 7},     {"cbologLevel", 8, -1},    {"cboMaxTextLen", 0x2000, 5}, {"cboMaxTextLen", 100, -1},
      {"cboMaxTextLen", 32768, 6}, {"cboLAN1Nego", 0, 0},   {"cboLAN1Nego", 1, -1},   {"cboLAN1Nego", 5, 4},
      {"cboCom1Sense", 0x04, 0}, {"cboCom1Sense", 0xFB, 1}, {"cboCom1Con", 0, 2},      {"cboCom1Con", 1, 1},
      {"cboCom1Con", 2, 0},      {"cboCom1Con", 7, 0},      {"cboCom1NG", 0x04, 1},    {"cboCom1NG", 0x02, 0},
      {"cboCom1Stat", 0x02, 1},  {"cboCom1Stat", 0x04, 0},  {"cboCom1Tyaku", 0x80, 1}, {"cboCom1Tyaku", 0x7F, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " stored " + std::to_string(c.stored));
    const ListField* f = FindList(c.control);
    ASSERT_NE(f, nullptr);
    SetupSlotRecord rec = Fresh();
    // The list's width picks the setter, since a value such as 32768 does not fit in a byte.
    if (f->width == 2) SetWordComData(rec, f->offset, c.stored);
    else SetByteComData(rec, f->offset, static_cast<std::uint8_t>(c.stored));
    EXPECT_EQ(ListIndexOf(rec, *f), c.shown);
  }
}

TEST(TlsFields, ChoicesWriteTheirValueAndBitListsKeepTheOtherBitsOfEachImage) {
  SetupSlotRecord rec = Fresh();
  ASSERT_TRUE(StoreList(rec, *FindList("cboMaxTextLen"), 5));  // 8192
  for (int ch = 0; ch < kSetupChannelCount; ++ch) {
    EXPECT_EQ(rec.ChImage(ch)[80], 0x00);
    EXPECT_EQ(rec.ChImage(ch)[81], 0x20);
  }
  // Byte 13 holds other sheets' bits, different in every image.
  for (int ch = 0; ch < kSetupChannelCount; ++ch) rec.ChImage(ch)[13] = static_cast<std::uint8_t>(0x10 << ch);
  // Both lists share byte 13. Com1NG sets 0x04, Com1Stat sets 0x02, and Com1NG then clears only
  // its own bit.
  ASSERT_TRUE(StoreList(rec, *FindList("cboCom1NG"), 1));
  ASSERT_TRUE(StoreList(rec, *FindList("cboCom1Stat"), 1));
  ASSERT_TRUE(StoreList(rec, *FindList("cboCom1NG"), 0));
  // Image 0 ends as 0x12 and image 3 as 0x82. Copying image 0 over the others, as whole-byte
  // fields may do, would lose their own bits.
  for (int ch = 0; ch < kSetupChannelCount; ++ch) EXPECT_EQ(rec.ChImage(ch)[13], (0x10 << ch) | 0x02) << ch;
  ASSERT_TRUE(StoreList(rec, *FindList("cboCom1Con"), 0));
  EXPECT_EQ(GetByteComData(rec, 145), 2);
  ASSERT_TRUE(StoreList(rec, *FindList("cbologFacility"), 0));
  EXPECT_EQ(GetByteComData(rec, 126), 10);
  ASSERT_TRUE(StoreList(rec, *FindList("cboConnect_c"), 0));
  EXPECT_EQ(GetByteComData(rec, 117), 1);
  // The eleven bytes from 117 to 127 take in both the connection byte and the facility byte at
  // 126.
  ExpectSameInEveryImage(rec, 117, 11);
  // The level list has items 0 to 7, so the index on either side of it is refused.
  EXPECT_FALSE(StoreList(rec, *FindList("cbologLevel"), 8));
  EXPECT_FALSE(StoreList(rec, *FindList("cbologLevel"), -1));
}

TEST(TlsFields, ChecksOfTheTwoCommunicationSheets) {
  SetupSlotRecord rec = Fresh();
  // A cleared record has length 0, which fails the check, so a valid length is stored first.
  SetWordComData(rec, kOffMaxTextLen, 2048);
  EXPECT_EQ(CheckSetupCom1(rec), 0);
  // The length must be one of the listed sizes, not just lie in a range: 32767 fails although 2048
  // and 32768 pass.
  for (std::int32_t bad : {0, 100, 32767, 65535}) {
    SetWordComData(rec, kOffMaxTextLen, bad);
    EXPECT_EQ(CheckSetupCom1(rec), kCodeCom1Invalid) << bad;
  }
  // With the length valid again, the LAN value is the only thing that can fail. 1 is the gap in
  // that list.
  SetWordComData(rec, kOffMaxTextLen, 32768);
  SetByteComData(rec, kOffLan1Nego, 1);
  EXPECT_EQ(CheckSetupCom1(rec), kCodeCom1Invalid);
  SetByteComData(rec, kOffLan1Nego, 4);
  EXPECT_EQ(CheckSetupCom1(rec), 0);

  ZtlsExtRecord tls;
  // These three versions pass. 9 lies between two of them, yet it fails and shows no item.
  for (std::uint8_t v : {8, 14, 15}) {
    tls.TlsVersion = v;
    EXPECT_EQ(CheckSetupCom2(tls), 0);
  }
  tls.TlsVersion = 9;
  EXPECT_EQ(CheckSetupCom2(tls), kCodeCom2Invalid);
  EXPECT_EQ(TlsVersionIndex(tls), -1);
}

TEST(TlsFields, TlsVersionAndClientAuthentication) {
  ZtlsExtRecord tls;
  // The item number is translated, not stored: item 1 becomes version 14, and item 3 is past the
  // end of the list.
  ASSERT_TRUE(StoreTlsVersion(tls, 1));
  EXPECT_EQ(tls.TlsVersion, 14);
  EXPECT_EQ(TlsVersionIndex(tls), 1);
  EXPECT_FALSE(StoreTlsVersion(tls, 3));
  // The items run opposite to the flag: item 0 is on and stores -1, item 1 is off and stores 0.
  ASSERT_TRUE(StoreClientAuth(tls, 0));
  EXPECT_EQ(tls.ClientAuth, -1);
  EXPECT_EQ(ClientAuthIndex(tls), 0);
  ASSERT_TRUE(StoreClientAuth(tls, 1));
  EXPECT_EQ(tls.ClientAuth, 0);
  EXPECT_EQ(ClientAuthIndex(tls), 1);
  tls.ClientAuth = 1;  // any nonzero value is on
  EXPECT_EQ(ClientAuthIndex(tls), 0);
}

}  // namespace
}  // namespace kiptel::zgtls
