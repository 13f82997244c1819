/*
 * Runs the gateway dialog against a map-backed form and scripted message boxes, with no window.
 * The tests share one path: Load fills the list and grid, an entry is chosen and twelve octet
 * boxes are filled, then Confirm writes them to the common block of slot 2 or refuses with a
 * message. The outcome is read back from three places: the form, the record's bytes and the slot's
 * modified mark. Box parsing is also checked by itself.
 */
#include "app/sheets/gateway.h"

#include "tests/sheets/map_form.h"
#include "tests/support/fake_ui.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

using test::MapForm;

class GatewayTest : public ::testing::Test {
 protected:
  GatewayTest() : setup(&layout) { setup.SlotLoaded[2] = kFlagSet; }
  // Boxes 0-3 hold the gateway, 4-7 the destination network and 8-11 the mask, one octet per box.
  void Boxes(const std::array<const char*, 12>& texts) {
    for (int b = 0; b < 12; ++b) form.SetText(ControlName("IPAddress", b), texts[static_cast<std::size_t>(b)]);
  }
  // Each octet takes a 32-bit little-endian word, and `entry` counts from 0: octet 2 of entry 4
  // lies at base + 4 * kRouteSize + 8.
  std::uint32_t Octet(std::size_t base, int entry, int k) {
    return GetLE32(setup.Record(2).CommonBlock(), base + kRouteSize * entry + 4 * k);
  }

  // Must stay declared before `setup`, whose constructor takes its address; members are built in
  // declaration order.
  SlotLayoutArray layout{};
  SetupState setup;
  MapForm form;
  testing::FakeDialogs dialogs;
};

TEST(GatewayBox, OctetTexts) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> want;
  };
  // A half goes to the even neighbour, so 1.5 and 2.5 both give 2. A leading zero does not mean
  // octal: "010" is 10.
  const Case cases[] = {
      {"10", 10}, {" 7 ", 7}, {"010", 10}, {"1.5", 2}, {"2.5", 2}, {"255", 255}, {"0", 0},
      {"", std::nullopt}, {"   ", std::nullopt}, {"1a", std::nullopt}, {"-1", std::nullopt},
      {"256", std::nullopt}, {"99999999999", std::nullopt}, {".", std::nullopt}, {"1.2.3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseOctetBox(c.text), c.want) << "'" << c.text << "'";
}

TEST_F(GatewayTest, LoadFillsListBoxesAndGrid) {
  GatewayDialog d(form, setup, 2, &dialogs);
  d.Load();
  ASSERT_EQ(form.At("cboNo").items.size(), 32u);
  EXPECT_EQ(form.At("cboNo").items[4], "05");
  EXPECT_EQ(form.At("cboNo").listIndex, -1);
  EXPECT_EQ(form.At("MSFGateWay_32_0").text, "32");
  EXPECT_EQ(form.At("MSFGateWay_1_3").text, "000.000.000.000");
}

TEST_F(GatewayTest, ConfirmWithoutEntryStoresNothing) {
  GatewayDialog d(form, setup, 2, &dialogs);
  d.Load();
  // Twelve valid octets, so the missing choice in cboNo is the only ground for refusal.
  Boxes({"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"});
  dialogs.ExpectMessage(kAnswerOk);
  EXPECT_FALSE(d.Confirm());
  EXPECT_EQ(dialogs.messages()[0].text, kGwNoEntryMsg);
  EXPECT_EQ(dialogs.messages()[0].title, "KIPtel");
  EXPECT_EQ(setup.SlotModified[2], 0);
}

TEST_F(GatewayTest, FirstBadBoxIsFocusedAndNothingStored) {
  GatewayDialog d(form, setup, 2, &dialogs);
  d.Load();
  form.SetListIndex("cboNo", 0);
  // Boxes 5 ("1a") and 8 ("300") are both bad; the lower index gets the focus.
  Boxes({"10", "0", "0", "1", "192", "1a", "5", "0", "300", "255", "255", "0"});
  dialogs.ExpectMessage(kAnswerOk);
  EXPECT_FALSE(d.Confirm());
  EXPECT_EQ(dialogs.messages()[0].text, kGwBadAddrMsg);
  EXPECT_EQ(d.FocusBox(), 5);
  EXPECT_EQ(form.focus, "IPAddress_5");
  // Box 0 held a valid 10, yet the record still has 0: nothing is written until all the boxes
  // pass.
  EXPECT_EQ(Octet(kCbGwtAdr, 0, 0), 0u);
  EXPECT_EQ(setup.SlotModified[2], 0);
}

TEST_F(GatewayTest, ConfirmStoresEntryAndChoosingShowsPaddedPieces) {
  GatewayDialog d(form, setup, 2, &dialogs);
  d.Load();
  form.SetListIndex("cboNo", 4);
  Boxes({"10", "0", "0", "1", "192", "168", "5", "0", "255", "255", "255", "0"});
  ASSERT_TRUE(d.Confirm());
  EXPECT_EQ(Octet(kCbGwtAdr, 4, 0), 10u);
  EXPECT_EQ(Octet(kCbDestNetAdr, 4, 2), 5u);
  EXPECT_EQ(Octet(kCbAteMskAdr, 4, 3), 0u);
  EXPECT_EQ(form.At("MSFGateWay_5_1").text, "010.000.000.001");
  EXPECT_EQ(form.At("MSFGateWay_5_2").text, "192.168.005.000");
  EXPECT_EQ(form.At("MSFGateWay_5_3").text, "255.255.255.000");
  EXPECT_EQ(setup.SlotModified[2], kFlagSet);
  // Emptied so that the texts checked below can only come from the double click.
  Boxes({"", "", "", "", "", "", "", "", "", "", "", ""});
  // Grid row 5 is entry 4, since row 0 is not an entry. Column 2 is the destination, whose first
  // box is (2 - 1) * 4 = 4, hence the focus there.
  d.OnGridDoubleClick(5, 2);
  EXPECT_EQ(form.At("cboNo").listIndex, 4);
  EXPECT_EQ(form.At("IPAddress_0").text, "010");
  EXPECT_EQ(form.At("IPAddress_6").text, "005");
  EXPECT_EQ(form.At("IPAddress_11").text, "000");
  EXPECT_EQ(form.focus, "IPAddress_4");
}

// Cancel puts back the bytes and the slot's mark as the dialog found them:
// unmarked, or marked by an edit made before it opened.
TEST_F(GatewayTest, CancelRestoresEveryRecordOfTheLayoutAndTheMark) {
  // A non-zero byte makes a Cancel that merely cleared the record fail.
  PutLE32(setup.Record(2).CommonBlock(), kCbGwtAdr, 9);
  const auto before = std::vector<std::uint8_t>(setup.Record(2).Bytes().begin(), setup.Record(2).Bytes().end());
  for (const Flag16 mark : {kFlagClear, kFlagSet}) {
    setup.SlotModified[2] = mark;
    GatewayDialog d(form, setup, 2, &dialogs);
    d.Load();
    // Two entries are confirmed, so undoing just the last one would not be enough.
    for (int e : {0, 7}) {
      form.SetListIndex("cboNo", e);
      Boxes({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
      ASSERT_TRUE(d.Confirm());
      EXPECT_EQ(setup.SlotModified[2], kFlagSet);
    }
    d.Cancel();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), setup.Record(2).Bytes().begin()));
    EXPECT_EQ(setup.SlotModified[2], mark);
  }
}

// 確定 of the values an entry holds changes no byte: the slot stays unmarked.
TEST_F(GatewayTest, ConfirmOfTheEntrysOwnValuesDoesNotMark) {
  PutLE32(setup.Record(2).CommonBlock(), kCbGwtAdr + kRouteSize * 3, 172);
  GatewayDialog d(form, setup, 2, &dialogs);
  d.Load();
  form.SetListIndex("cboNo", 3);
  d.OnChoose();
  ASSERT_TRUE(d.Confirm());
  EXPECT_EQ(Octet(kCbGwtAdr, 3, 0), 172u);
  EXPECT_EQ(setup.SlotModified[2], kFlagClear);
}

}  // namespace
}  // namespace kiptel
