/*
 * Tests the monitoring sheet of the main control unit on a bare channel image. DispMcu turns bytes
 * into box texts and may correct bytes that no box can show, while the Store functions limit typed
 * text as it arrives. The resend timer has an extra step on leaving its box, which reports whether
 * a warning is due. The check and the printout are tested last.
 */
#include "app/editors/mu/mcu.h"
#include "app/services/print.h"
#include "tests/editors/mu/images.h"

#include <gtest/gtest.h>

namespace kiptel::mu {
namespace {

using testing::Img;
using testing::ModeImage;

// An image that DispMcu leaves unchanged. Bytes 728 and 729 lie above their limits on purpose, to
// show that they are limited in the display alone.
Img Valid() {
  Img img = ModeImage(5);
  img[512] = 1, img[513] = 255, img[516] = 10, img[521] = 3, img[522] = 1;
  img[720] = 10, img[721] = 0, img[722] = 0, img[723] = 1;
  img[724] = 0x07, img[725] = 0x30, img[726] = 0x19, img[727] = 0x05, img[728] = 0x24, img[729] = 0x60;
  img[730] = 4, img[731] = 60, img[732] = 0x7B, img[733] = 0;
  // 0x8A is bit 7, resending off, plus a timer of 10 in the low seven bits.
  img[359] = 0x01, img[365] = 0x8A;
  return img;
}

TEST(McuSheet, ShowsTheBytes) {
  Img img = Valid();
  // Starts as true to prove that DispMcu clears the flag itself.
  bool corrected = true;
  const McuShown s = DispMcu(img, corrected);
  EXPECT_FALSE(corrected);
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(s.texts[0], "A");
  EXPECT_EQ(s.texts[1], "10");
  EXPECT_EQ(s.fallbackReset, 1);
  EXPECT_EQ(s.texts[3], "10");
  EXPECT_EQ(s.texts[7], "07");
  EXPECT_EQ(s.texts[8], "30");
  EXPECT_EQ(s.texts[9], "19");
  EXPECT_EQ(s.texts[11], "23");  // 0x24 above 0x23
  EXPECT_EQ(s.texts[12], "59");  // 0x60 above 0x59
  EXPECT_EQ(s.texts[13], "4");
  EXPECT_EQ(s.texts[14], "60");
  EXPECT_EQ(s.texts[15], "123");
  EXPECT_EQ(s.garp[0], 0);  // bit 0 set: "無"
  EXPECT_EQ(s.garp[1], 1);
  EXPECT_EQ(s.garp[2], 1);  // resending off
  EXPECT_FALSE(s.garpTimerEnabled);
  EXPECT_EQ(s.garpTimer, "10");
  EXPECT_EQ(img, Valid());
}

TEST(McuSheet, DisplayPutsRightWhatNoBoxShows) {
  struct Case {
    std::size_t off;
    std::uint8_t stored;
    std::uint8_t after;
  };
  // Outside 1 to 10 byte 730 becomes 1, and outside 1 to 60 byte 731 becomes 30. In byte 365 the
  // correction keeps bit 7: 0x82 has timer 2, which rises to 3 and gives 0x83.
  const Case cases[] = {{522, 5, 0}, {730, 0, 1}, {730, 11, 1}, {731, 0, 30}, {731, 61, 30}, {365, 0x82, 0x83}, {365, 0x01, 0x03}};
  for (const Case& c : cases) {
    Img img = Valid();
    img[c.off] = c.stored;
    bool corrected = false;
    DispMcu(img, corrected);
    EXPECT_TRUE(corrected) << c.off;
    EXPECT_EQ(img[c.off], c.after) << c.off;
  }
  Img zero = Valid();
  zero[365] = 0x00;  // shows the default 5, stays 0
  bool corrected = true;
  EXPECT_EQ(DispMcu(zero, corrected).garpTimer, "5");
  EXPECT_FALSE(corrected);
  EXPECT_EQ(zero[365], 0);
}

TEST(McuSheet, TypedValuesAreHeldToTheirBoxes) {
  struct Case {
    int box;
    const char* typed;
    std::size_t off;
    std::uint8_t stored;
  };
  // Too large a value does not always become the maximum: box 13 falls back to 1 and box 14 to 30.
  // A typed 0 in box 13 is stored as it is, and the display corrects it later.
  const Case cases[] = {
      {0, "a", 513, 255},  {0, "300", 513, 255}, {1, "12", 516, 12},  {2, "-1", 521, 255}, {3, "192", 720, 192},
      {7, "24", 724, 0x23}, {7, "7", 724, 0x07}, {9, "19", 726, 0x19}, {8, "75", 725, 0x59}, {10, "05", 727, 0x05},
      {13, "0", 730, 0},    {13, "11", 730, 1},  {14, "61", 731, 30},  {14, "45", 731, 45},
  };
  for (const Case& c : cases) {
    Img img = Valid();
    EXPECT_TRUE(StoreMcuText(img, c.box, c.typed));
    EXPECT_EQ(img[c.off], c.stored) << "box " << c.box << " '" << c.typed << "'";
  }
  Img img = Valid();
  EXPECT_TRUE(StoreMcuText(img, 15, "0"));
  EXPECT_EQ(img[732], 123);
  EXPECT_EQ(img[733], 0);
  EXPECT_TRUE(StoreMcuText(img, 15, "60000"));
  // The limits are 123 and 32767, so 60000 becomes 0x7FFF, low byte first.
  EXPECT_EQ(img[732], 0xFF);
  EXPECT_EQ(img[733], 0x7F);
  // Blank text is refused and the byte keeps its value.
  EXPECT_FALSE(StoreMcuText(img, 1, "  "));
  EXPECT_EQ(img[516], 10);
}

TEST(McuSheet, ParseMcuValueFallsBackToTheMaximumText) {
  EXPECT_EQ(ParseMcuValue("19", 23, "23", true), 0x19);
  EXPECT_EQ(ParseMcuValue("24", 23, "23", true), 0x23);
  // The fallback text is read as hex even when the typed text is decimal: "1E" gives 30. The last
  // argument concerns the typed digits, so "19" gives 0x19 above.
  EXPECT_EQ(ParseMcuValue("61", 60, "1E", false), 30);
  // Text without a number counts as 0, which does not exceed the maximum, so the fallback is not
  // used.
  EXPECT_EQ(ParseMcuValue("x", 10, "01", false), 0);
}

TEST(McuSheet, ResendTimerWarnsOnlyWhenLeftOutOfRange) {
  Img img = Valid();
  StoreGarpTimer(img, "2");
  EXPECT_EQ(img[365], 3);  // bit 7 cleared too
  EXPECT_FALSE(LeaveGarpTimer(img, "3"));
  StoreGarpTimer(img, "0");
  EXPECT_EQ(img[365], 0);
  // 0 may be stored but not left without a warning, and leaving does not change it.
  EXPECT_TRUE(LeaveGarpTimer(img, "0"));
  EXPECT_EQ(img[365], 0);
  EXPECT_TRUE(LeaveGarpTimer(img, "2"));
  EXPECT_EQ(img[365], 3);
  StoreGarpTimer(img, "500");
  // 127 is the most that the seven timer bits can hold.
  EXPECT_EQ(img[365], 127);
  EXPECT_TRUE(LeaveGarpTimer(img, "500"));
  EXPECT_EQ(GarpTimerWarning(),
            Cp("適用範囲外の値が設定されています。\r\nGratuitousARP再送ﾀｲﾏの値を強制的に変更します。\r\n確認して再設定して下さい。"));
  // Resending off and on again keeps the timer bits.
  img[365] = 0x0A;
  StoreGarpChoice(img, 2, 1);
  EXPECT_EQ(img[365], 0x8A);
  StoreGarpChoice(img, 2, 0);
  EXPECT_EQ(img[365], 0x0A);
  StoreGarpChoice(img, 1, 0);
  // A set bit means off here, so item 0 sets bit 1.
  EXPECT_EQ(img[359] & 0x02, 0x02);
}

TEST(McuSheet, CheckOnlyInAsynchronousModes) {
  Img img = Valid();
  img[512] = 2;
  EXPECT_EQ(CheckSetupMcu(img, true), 200037);
  EXPECT_EQ(CheckSetupMcu(img, false), 0);
  // The bad status byte is still there; the line mode alone switches the check off.
  img[106] = 0;  // line mode 8
  EXPECT_EQ(CheckSetupMcu(img, true), 0);
}

TEST(McuSheet, PrintsTheFourFrames) {
  McuPrinted p;
  p.status = Cp("あり");
  // Each text is its own box number, so the printed line shows which box went where.
  for (int k = 0; k < kMcuTexts; ++k) p.texts[k] = std::to_string(k);
  p.fallbackReset = Cp("する");
  p.garp = {Cp("有"), Cp("無"), Cp("有効")};
  p.garpTimer = "5";
  RecordingPrintSink sink;
  PrintMcuFrames(sink, p);
  const auto lines = sink.Lines();
  ASSERT_GE(lines.size(), 17u);
  EXPECT_EQ(lines[0], Cp("ｽﾛｯﾄ監視設定"));
  // The label takes nine bytes in code page 932, four double-byte characters and a colon, and the
  // value starts at column 31.
  EXPECT_EQ(lines[1], Cp("状態通知:") + std::string(31 - 9, ' ') + Cp("あり"));
  EXPECT_EQ(lines[4], "");  // after the monitoring pattern
  const std::string all = [&] {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }();
  EXPECT_NE(all.find("3.4.5.6"), std::string::npos);
  EXPECT_NE(all.find("7:8" + Cp("、") + "9:10" + Cp("、") + "11:12"), std::string::npos);
  EXPECT_NE(all.find(Cp("GratuitousARP 再送タイマ")), std::string::npos);
}

}  // namespace
}  // namespace kiptel::mu
