/*
 * Checks how the boxes and lists of the Com1 sheet read and write the slot record's four channel
 * images and the ZTCP record beside it. A control is first looked up by name, and the entry found
 * then goes to a store or display function together with the record. A store may reach one image
 * or all four, so the tests read back several images. The authentication tests also cover side
 * effects: a list choice or a display query can erase texts.
 */
#include "app/editors/zgtcp/com1.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiptel::zgtcp {
namespace {

// The bytes of `off`..`off`+n of each image.
std::vector<int> Bytes(const SetupSlotRecord& rec, int ch, std::size_t off, int n) {
  // Bytes are widened to int so that the result compares directly with the int lists in the tests.
  std::vector<int> b;
  for (int k = 0; k < n; ++k) b.push_back(rec.ChImage(ch)[off + static_cast<std::size_t>(k)]);
  return b;
}

TEST(Com1Sheet, NumericBoxesStoreIntoTheirImages) {
  struct Case {
    const char* control;
    const char* typed;
    // Its length also sets how many bytes are read back, so a two-byte field needs both bytes
    // here, low byte first.
    std::vector<int> bytes;       // at the row's offset
    std::array<bool, 4> images;   // images that hold them
    // Rows that leave this out expect a plain store; a lone letter typed into txtCom1Data_1 or
    // txtCom1Data_3 is reported as StoredDefault instead.
    Com1Stored result = Com1Stored::Stored;
  };
  // Typed numbers are brought into the box's own range, not refused: 300 becomes 255, 20 becomes
  // 15 and 99999 becomes FFFF. With 5000 the limit is 4096, hex 1000, hence the bytes 00 10.
  const Case cases[] = {
      {"txtDaiAdress_0", "300", {255}, {true, true, true, true}},
      {"txtDaiAdress_2_3", "7", {7}, {true, true, true, true}},
      {"txtKobetuCh3_1", "12", {12}, {false, false, true, false}},
      {"txtKobetuCh2po", "", {0x01, 0x00}, {false, true, false, false}},
      {"txtKobetuCh4po", "99999", {0xFF, 0xFF}, {false, false, false, true}},
      {"txtContRecvCnt1", "20", {15}, {true, false, false, false}},
      {"txtCom1Data_0", "0", {1}, {true, true, true, true}},
      {"txtCom1Data_1", "A", {0}, {true, true, true, true}, Com1Stored::StoredDefault},
      {"txtCom1Data_3", "a", {0}, {true, true, true, true}, Com1Stored::StoredDefault},
      {"txtCom1Data_2", "AB", {1}, {true, true, true, true}},
      {"txtCom1Data_4", "0", {1, 0}, {true, true, true, true}},
      {"txtCom1Data_5", "5000", {0x00, 0x10}, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SetupSlotRecord rec;
    // The filler EE differs from every expected byte, so a store into the wrong image shows up. It
    // covers offsets 0 to 255, and a new row's field must lie in that range.
    for (int ch = 0; ch < 4; ++ch)
      for (std::size_t k = 0; k < 256; ++k) rec.ChImage(ch)[k] = 0xEE;
    const Com1Number* n = FindCom1Number(c.control);
    ASSERT_NE(n, nullptr) << c.control;
    EXPECT_EQ(StoreCom1Number(rec, *n, c.typed), c.result) << c.control;
    for (int ch = 0; ch < 4; ++ch) {
      const auto got = Bytes(rec, ch, n->offset, static_cast<int>(c.bytes.size()));
      // Images outside the row's set must still hold the filler over the field's whole width.
      if (c.images[static_cast<std::size_t>(ch)]) EXPECT_EQ(got, c.bytes) << c.control << " ch" << ch;
      else EXPECT_EQ(got, std::vector<int>(c.bytes.size(), 0xEE)) << c.control << " ch" << ch;
    }
  }
  EXPECT_EQ(FindCom1Number("txtKobetuCh1_4"), nullptr);  // the remote sheet's address boxes
  EXPECT_TRUE(FindCom1Number("txtKobetuCh1_0")->address);
}

TEST(Com1Sheet, StoredZeroShowsTheDefault) {
  SetupSlotRecord rec;
  // Zero stands for "use the default" only in some boxes: txtCom1Data_4 shows 60 for it, while
  // txtKobetuCh1po shows a real 0.
  const std::pair<const char*, const char*> shown[] = {{"txtCom1Data_0", "60"},   {"txtCom1Data_3", "255"},
                                                       {"txtCom1Data_4", "60"},   {"txtCom1Data_5", "2048"},
                                                       {"txtKobetuCh1po", "0"},   {"txtDaiAdress_0", "0"}};
  for (auto [control, text] : shown) EXPECT_EQ(Com1NumberText(rec, *FindCom1Number(control)), text) << control;
  // Display does not apply a typing limit: 200 is shown as it is, although 20 typed into
  // txtContRecvCnt1 is stored as 15.
  rec.ChImage(1)[136] = 200;  // shown as stored
  EXPECT_EQ(Com1NumberText(rec, *FindCom1Number("txtContRecvCnt2")), "200");
}

TEST(Com1Sheet, ListsShowAndStore) {
  SetupSlotRecord rec;
  ZtcpExtRecord ext;
  InitZtcpRecord(ext);
  // The records are captured by reference, so each call sees the bytes as the steps before it left
  // them.
  const auto idx = [&](const char* c) { return Com1ListIndex(rec, ext, *FindCom1List(c)); };
  EXPECT_EQ(idx("cboCom1Data_1"), 3);  // 0 shows "2048"
  // Item 6 is 32768, hex 8000, stored low byte first as 00 80. It goes into image 1 alone, and
  // image 0 stays zero.
  ASSERT_TRUE(StoreCom1List(rec, ext, *FindCom1List("cboCom1Data_1"), 6));
  EXPECT_EQ(Bytes(rec, 1, 80, 2), (std::vector<int>{0x00, 0x80}));
  EXPECT_EQ(Bytes(rec, 0, 80, 2), (std::vector<int>{0, 0}));
  EXPECT_EQ(idx("cboCom1Data_1"), 6);
  // 100 matches no item, and the list falls back to item 3, the one a stored 0 shows.
  rec.ChImage(2)[80] = 100;
  EXPECT_EQ(idx("cboCom1Data_2"), 3);
  EXPECT_EQ(idx("cboCom1Con"), 2);  // 0: "IPｱﾄﾞﾚｽの大きい方"
  // Here an unlisted value does not share the item of 0: 7 shows item 0, while 0 shows item 2.
  rec.ChImage(0)[145] = 7;
  EXPECT_EQ(idx("cboCom1Con"), 0);
  StoreCom1List(rec, ext, *FindCom1List("cboCom1Con"), 1);
  EXPECT_EQ(rec.ChImage(3)[145], 1);
  // A switch changes its own bit of each image's byte.
  rec.ChImage(1)[13] = 0x80;
  // Bit 1 is set by OR: 80 becomes 82 in image 1 and 00 becomes 02 in image 0. cboCom1NG must
  // still read 0 afterwards.
  StoreCom1List(rec, ext, *FindCom1List("cboCom1Stat"), 1);
  EXPECT_EQ(rec.ChImage(1)[13], 0x82);
  EXPECT_EQ(rec.ChImage(0)[13], 0x02);
  EXPECT_EQ(idx("cboCom1Stat"), 1);
  EXPECT_EQ(idx("cboCom1NG"), 0);
  // Index -1 means no item is selected, and the store reports failure.
  EXPECT_FALSE(StoreCom1List(rec, ext, *FindCom1List("cboCom1Tyaku"), -1));
}

TEST(Com1Sheet, AuthenticationChoicesClearTheRemoteTexts) {
  SetupSlotRecord rec;
  ZtcpExtRecord ext;
  ClearZtcpRecord(ext);
  // Both text pairs are filled, so each choice below can be seen to clear its own pair and leave
  // the other.
  ext.OutRemote[9] = {"10", "0312", "5020", "uid", "upw", {1, 2, 3, 4}, 0, 0, 0, 1, 0, "kid", "kpw"};
  ext.FileVersion = 3;
  StoreCom1List(rec, ext, *FindCom1List("cboCom1NinData"), 1);
  EXPECT_EQ(rec.ChImage(3)[160], 1);
  EXPECT_EQ(ext.OutRemote[9].AuthId, "uid");
  // Item 0 clears the user ID and password of the destination entry, but not its KOB texts. Item 1
  // before it cleared nothing.
  StoreCom1List(rec, ext, *FindCom1List("cboCom1NinData"), 0);
  EXPECT_EQ(rec.ChImage(3)[160], 0);
  EXPECT_EQ(ext.OutRemote[9].AuthId, "");
  EXPECT_EQ(ext.OutRemote[9].AuthPassword, "");
  EXPECT_EQ(ext.OutRemote[9].KobId, "kid");
  // This list is kept in the file version, not in an image: item 0 gives version 1 and clears the
  // KOB texts, item 1 gives version 3.
  StoreCom1List(rec, ext, *FindCom1List("cboCom1NinDatatani"), 0);
  EXPECT_EQ(ext.FileVersion, 1);
  EXPECT_EQ(ext.OutRemote[9].KobId, "");
  EXPECT_EQ(ext.OutRemote[9].KobPassword, "");
  StoreCom1List(rec, ext, *FindCom1List("cboCom1NinDatatani"), 1);
  EXPECT_EQ(ext.FileVersion, 3);
}

TEST(Com1Sheet, KobTextsAndTheirDisplayRules) {
  SetupSlotRecord rec;
  ZtcpExtRecord ext;
  ClearZtcpRecord(ext);  // four channels with CHAP: authentication is used
  StoreKobText(rec, false, "abcde");
  // 35 characters are cut to the 30 that the field at 191 holds, so the last one lands at 220 and
  // byte 221 is left alone.
  StoreKobText(rec, true, std::string(35, 'p'));
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(rec.ChImage(ch)[161 + 4], 'e');
    EXPECT_EQ(rec.ChImage(ch)[161 + 5], 0);
    EXPECT_EQ(rec.ChImage(ch)[191 + 29], 'p');
    EXPECT_EQ(rec.ChImage(ch)[191 + 30], 0);  // the next field
  }
  EXPECT_EQ(KobText(rec, false), "abcde");

  auto v = Com1Authentication(rec, ext, false);
  EXPECT_TRUE(v.listsEnabled);
  EXPECT_TRUE(v.boxesEnabled);
  // Access-controlled: nothing shown, the bytes stay.
  v = Com1Authentication(rec, ext, true);
  EXPECT_TRUE(v.boxesEmptied);
  EXPECT_FALSE(v.boxesEnabled);
  EXPECT_EQ(KobText(rec, false), "abcde");
  // One-way per destination: the per-slot texts are zeroed.
  ext.FileVersion = 3;
  // This query also writes: with version 3 it zeroes both texts in the record, whereas the
  // access-controlled case above only hides them.
  v = Com1Authentication(rec, ext, false);
  EXPECT_TRUE(v.boxesEmptied);
  EXPECT_EQ(KobText(rec, false), "");
  EXPECT_EQ(KobText(rec, true), "");
  // No authentication anywhere: the two lists are disabled.
  for (auto& o : ext.InOpt) o.AuthMethod = 3;
  EXPECT_FALSE(Com1Authentication(rec, ext, false).listsEnabled);
}

}  // namespace
}  // namespace kiptel::zgtcp
