// The printed pages of the X.25 editors.
#include "app/editors/x25/print.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiptel::x25 {
namespace {

// Four zeroed channel images. The index operator gives a writable view and spans() read-only ones,
// both into the vectors held here, so an Images object must live as long as its views are used.
struct Images {
  std::array<std::vector<std::uint8_t>, 4> bytes;
  Images() {
    for (auto& b : bytes) b.assign(4096, 0);
  }
  Image operator[](int ch) { return bytes[static_cast<std::size_t>(ch)]; }
  std::array<ConstImage, 4> spans() const { return {bytes[0], bytes[1], bytes[2], bytes[3]}; }
};

// CP932 of UTF-8 text, and text followed by blanks up to `width` CP932 bytes.
std::string S(std::string_view utf8) { return Cp(utf8); }
// Width is counted in CP932 bytes after conversion, since the columns line up by bytes: four
// full-width characters take 8, so a 39-byte column gets 31 blanks. Text longer than the width is
// kept whole.
std::string Pad(std::string_view utf8, std::size_t width) {
  std::string s = Cp(utf8);
  s.append(width > s.size() ? width - s.size() : 0, ' ');
  return s;
}
bool StartsWith(const std::string& line, std::string_view utf8) { return line.rfind(Cp(utf8), 0) == 0; }

std::vector<std::string> Page(Variant v, Sheet s, Images& img, const ChannelMask& shown, int channels = 4,
                              int lcgns = 4, bool ext = false) {
  const auto spans = img.spans();
  const Grid grid = BuildGrid(SpecOf(v, s), spans, shown);
  ComPageArgs a;
  a.variant = v;
  a.sheet = s;
  a.grid = &grid;
  a.images = spans;
  a.channels = channels;
  a.lcgnCount = lcgns;
  a.extLcgn = ext;
  a.info = {S("ｽﾛｯﾄ3"), S("読込元 ：KOB")};
  return ComPageLines(a);
}

TEST(X25Print, CommonPageOfTheOneLineEditor) {
  Images img;
  img[0][15] = 9;     // 9600
  img[0][88] = 25;    // 12.5 s
  img[0][767] = 3;
  SetLcnCode(img[0], 0, 0x41);
  SetLcnCode(img[0], 1, 0x00);  // the table ends here, whatever byte 767 says
  SetLcnCode(img[0], 2, 0x41);
  const auto lines = Page(Variant::Single, Sheet::Common, img, {true, false, false, false});
  ASSERT_EQ(lines.size(), 5u + 13u + 4u);
  EXPECT_EQ(lines[0], S("ｾｯﾄｱｯﾌﾟ情報（X25 共通）-通信(1)"));
  EXPECT_EQ(lines[2], S("ｽﾛｯﾄ3"));
  EXPECT_EQ(lines[3], S("読込元 ：KOB"));
  // Column 0 is 39 bytes wide (38 blanks + 1), the channels 16 each.
  EXPECT_EQ(lines[5], Pad("", 39) + Pad("　　　CH1　　　", 16) + Pad("　　　CH2　　　", 16) +
                          Pad("　　　CH3　　　", 16) + Pad("　　　CH4　　　", 16));
  EXPECT_EQ(lines[6], Pad("通信速度", 39) + Pad("9600", 16) + Pad("", 48));
  EXPECT_EQ(lines[12].substr(0, 39 + 4), Pad("応答監視ﾀｲﾏ-[0.5秒]", 39) + "12.5");
  EXPECT_TRUE(StartsWith(lines[13], "CD off 監視ﾀｲﾏ-[秒]"));
  EXPECT_EQ(lines[18], S("LCGN0のLCN数") + std::string(12, ' ') + " 1");
  EXPECT_EQ(lines[21], S("LCGN3のLCN数") + std::string(12, ' ') + " 0");

  // Extended LCGN mode: 16 lines, one blank fewer from LCGN10 on.
  SetLcnCode(img[0], 1, 0x4B);
  // Entry 1 no longer ends the table, so entry 2 is reached too. The two 0x41 codes now mean LCGN
  // 1, where normal mode took them for LCGN 0, and 0x4B means LCGN 11.
  const auto ext = Page(Variant::Single, Sheet::Common, img, {true, false, false, false}, 4, 16, true);
  ASSERT_EQ(ext.size(), 5u + 13u + 16u);
  EXPECT_EQ(ext[18], S("LCGN0のLCN数") + std::string(12, ' ') + " 0");
  EXPECT_EQ(ext[19], S("LCGN1のLCN数") + std::string(12, ' ') + " 2");
  EXPECT_EQ(ext[29], S("LCGN11のLCN数") + std::string(11, ' ') + " 1");
}

// All images are zero here, so the checks are about the layout: which rows a sheet leaves out and
// which labels get a unit.
TEST(X25Print, PagesLeaveOutRowsAndAddUnits) {
  Images img;
  const auto vc1 = Page(Variant::Single, Sheet::Vc1, img, {true, false, false, false});
  EXPECT_EQ(vc1.size(), 5u + 15u);  // 16 grid rows without the blocking size
  for (const auto& l : vc1) EXPECT_EQ(l.find(S("受信ﾌﾞﾛｯｷﾝｸﾞｻｲｽﾞ")), std::string::npos);
  EXPECT_EQ(vc1[5].substr(0, 52), std::string(52, ' '));
  EXPECT_EQ(vc1[5].substr(52), Pad("　　　  CH1  　　　", 20) + Pad("　　　  CH2  　　　", 20) +
                                    Pad("　　　  CH3  　　　", 20) + Pad("　　　  CH4  　　　", 20));
  const auto vc2 = Page(Variant::Single, Sheet::Vc2, img, {true, false, false, false});
  // The value column starts at byte 42, and a timer byte of 0 prints as "A", not as a number.
  EXPECT_EQ(vc2[8].substr(0, 42 + 1), Pad("CQ送信後応答待ちﾀｲﾏ-[秒]", 42) + "A");
  EXPECT_EQ(vc2[9].substr(0, 42), Pad("CQ再送回数(除くｵﾘｼﾞﾅﾙ)", 42));  // retries: no unit
  const auto pvc1 = Page(Variant::Single, Sheet::Pvc1, img, {true, false, false, false});
  EXPECT_EQ(pvc1.size(), 5u + 6u);
  const auto pvc2 = Page(Variant::Single, Sheet::Pvc2, img, {true, false, false, false});
  EXPECT_TRUE(StartsWith(pvc2[7], "SQ送信後応答待ちﾀｲﾏ-[秒]"));
  EXPECT_EQ(pvc2[8].substr(0, 42), Pad("SQ再送回数(除くｵﾘｼﾞﾅﾙ)", 42));
}

// CH1 is VC, CH2 PVC and CH3 has neither mode. On a VC sheet only the VC channel shows its value,
// on a PVC sheet only the PVC one, and the others show "---".
TEST(X25Print, FourChannelPagesMaskOtherModes) {
  Images img;
  img[0][kOffPlpMode] = kPlpVc;
  img[1][kOffPlpMode] = kPlpPvc;
  img[2][kOffPlpMode] = 0x11;
  // A length followed by the content: two digits packed into the one byte 0x12, printed as "12".
  img[0][691] = 2;
  img[0][692] = 0x12;
  // The sub-address is stored the same way, but as characters: length 1, then Q.
  img[1][433] = 1;
  img[1][434] = 'Q';
  const auto vc2 = Page(Variant::Four, Sheet::Vc2, img, {true, true, true, true});
  // Row 1 (the packet after the data link): CH1's value, "---" for the others.
  EXPECT_EQ(vc2[6].substr(42), Pad("無", 16) + Pad("---", 16) + Pad("---", 16) + Pad("---", 16));
  const auto pvc2 = Page(Variant::Four, Sheet::Pvc2, img, {true, true, true, true});
  EXPECT_EQ(pvc2[6].substr(42), Pad("---", 16) + Pad("RQ", 16) + Pad("---", 16) + Pad("---", 16));

  // With two channels each block after the table has two lines. The masking does not reach these
  // blocks: CH2 is PVC and still prints its own address line and its sub-address.
  const auto vc1 = Page(Variant::Four, Sheet::Vc1, img, {true, true, false, false}, 2);
  // Rows 1, 2 and 11 are left out of the table and printed per channel after it.
  ASSERT_EQ(vc1.size(), 5u + 14u + 1u + 2u + 1u + 2u);
  EXPECT_EQ(vc1[19], "");
  EXPECT_EQ(vc1[20], Pad("自局DTEｱﾄﾞﾚｽ(自ｱﾄﾞﾚｽ)", 53) + "CH1:12");
  // The other channels' lines start with the grid's top-left cell as it stands.
  const std::string corner = Cp(SpecOf(Variant::Four, Sheet::Vc1).corner) + " ";
  EXPECT_EQ(vc1[21], corner + S("CH2:なし"));
  EXPECT_EQ(vc1[23], Pad("自ｻﾌﾞｱﾄﾞﾚｽ", 53) + S("CH1:なし"));
  EXPECT_EQ(vc1[24], corner + "CH2:Q");

  img[0][767] = 6;
  // 0x41 and 0x01 both count for LCGN 0, with or without the 0x40 bit, which makes 2. 0x44 makes 1
  // for LCGN 2, and 0x03, with two LCGN bits set, adds to neither of them.
  const std::uint8_t codes[] = {0x41, 0x01, 0x44, 0x03, 0x00, 0x02};
  for (int e = 0; e < 6; ++e) SetLcnCode(img[0], e, codes[e]);
  const auto com = Page(Variant::Four, Sheet::Common, img, {true, true, true, true});
  // The LCGN lines are the last four of the page, so they are found from the end. Unlike the
  // masked sheets, channels of any mode print a count here, 0 included.
  EXPECT_EQ(com[com.size() - 4], S("LCGN0のLCN数") + std::string(13, ' ') + Pad("2", 16) + Pad("0", 16) +
                                     Pad("0", 16) + Pad("0", 16));
  EXPECT_EQ(com[com.size() - 2], S("LCGN2のLCN数") + std::string(13, ' ') + Pad("1", 16) + Pad("0", 16) +
                                     Pad("0", 16) + Pad("0", 16));
}

// CH1 is given as an INS-P line and CH2 as an INS-C one, with opposite settings where possible, so
// that each row shows two different texts.
TEST(X25Print, InsPage) {
  Images img;
  img[0][kOffLineCode] = 'C';
  img[0][kOffTei] = '4';
  img[0][kOffTei + 1] = '2';
  img[0][kOffAddrConv] = 0x80;
  img[1][kOffTei] = '1';  // second byte not a digit
  img[1][kOffTermSpeed] = 0x02;
  const auto spans = img.spans();
  // The line class comes from this list and not from the image: 6 prints as INS-P and 3 as INS-C.
  // The contract row has a value only for the INS-P channel.
  const std::int16_t classes[] = {6, 3, 0, 0};
  const auto lines = InsPageLines({S("ｽﾛｯﾄ3"), S("読込元 ：KOB")}, spans, classes, 2);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], S("INS直収設定情報"));
  // The heading names four channels whatever the count; the rows below it have only the two
  // columns asked for.
  EXPECT_EQ(lines[5], std::string(41, ' ') + "CH1" + std::string(13, ' ') + "CH2" + std::string(13, ' ') + "CH3" +
                          std::string(13, ' ') + "CH4");
  EXPECT_EQ(lines[6], Pad("使用回線と属性", 41) + Pad("INS-P", 16) + Pad("INS-C", 16));
  EXPECT_EQ(lines[7], Pad("INS-P回線契約", 41) + Pad("指定一般(B1)", 16) + Pad("---", 16));
  EXPECT_EQ(lines[8], Pad("自己、相手ｱﾄﾞﾚｽ変換", 41) + Pad("ITU-T T.70", 16) + Pad("固定", 16));
  EXPECT_EQ(lines[9], Pad("端末速度固定", 41) + Pad("する", 16) + Pad("しない", 16));
  EXPECT_EQ(lines[10], Pad("ＴＥＩコード", 41) + Pad("42", 16) + Pad("---", 16));
}

}  // namespace
}  // namespace kiptel::x25
