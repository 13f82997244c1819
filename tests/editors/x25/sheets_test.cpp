// The X.25 communication sheets as tables: every field's display and store,
// the typed-text limits, the LCN table and the consistency highlight.
#include "app/editors/x25/sheets.h"

#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kiptel::x25 {
namespace {

// A zeroed 4096-byte channel image, large enough for every offset these tests touch. Copying an
// Img copies the bytes, so a before/after pair is independent. Writes made through span() land in
// the same vector that operator[] and cspan() read, so the Img must outlive the views taken from
// it.
struct Img {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(4096, 0);
  Image span() { return bytes; }
  ConstImage cspan() const { return bytes; }
  std::uint8_t& operator[](std::size_t i) { return bytes[i]; }
};

// Cell and heading texts come back as CP932 bytes, while the expectations in this source are
// UTF-8. Texts with Japanese characters go through here before a comparison; plain ASCII such as
// "9600" can be compared directly.
std::string U(const std::string& cp932) { return Cp932ToUtf8Lossy(cp932); }

// Every byte but the named ones stays as it was.
void ExpectOnly(const Img& before, const Img& after, std::map<std::size_t, std::uint8_t> changed, const char* what) {
  // Walks the whole image, not just the listed offsets, so a store that spills into a neighbouring
  // field fails too. An entry in changed gives the final value of the byte; listing a byte that
  // already had that value is harmless.
  for (std::size_t i = 0; i < before.bytes.size(); ++i) {
    const auto it = changed.find(i);
    const std::uint8_t want = it == changed.end() ? before.bytes[i] : it->second;
    EXPECT_EQ(after.bytes[i], want) << what << " byte " << i;
  }
}

// Each case builds an image from start, stores one list item and checks both the returned flag and
// every byte. The flag and the bytes are separate facts: PaLcn item 1 on 0xFF returns true
// although no byte changes.
TEST(X25Fields, ChoicesStoreTheirBytesAndCopies) {
  struct Case {
    Field field;
    std::map<std::size_t, std::uint8_t> start;
    // Zero-based position in the field's choice list; a position past the end must return false
    // and leave the image alone.
    int index;
    bool stored;
    std::map<std::size_t, std::uint8_t> after;  // bytes expected to differ from start
  };
  // The option cases show that byte 553 is the source and 554 to 556 are overwritten from it.
  // SendD starts with 553 = 0x00 and copies 0x01, 0x02, 0x03; item 1 sets bit 6 in the source
  // value, and all four bytes become 0x40, the old copies being lost. Fields sharing a byte must
  // keep each other's bits: SpecStatus item 0 turns 754 from 0x06 into 0x04, clearing bit 1 and
  // leaving bit 2.
  const Case cases[] = {
      // throughput: all four copies; an unknown code shows "75", so "75" stores nothing
      {Field::Throughput, {{533, 0xBB}, {534, 0x33}, {535, 0x33}, {536, 0x33}}, 10, true,
       {{533, 0xDD}, {534, 0xDD}, {535, 0xDD}, {536, 0xDD}}},
      {Field::Throughput, {{533, 0x12}}, 0, false, {}},
      // option bits from byte 553 into its copies
      {Field::NoticeCud, {{553, 0x05}}, 0, true, {{553, 0x0D}, {554, 0x0D}, {555, 0x0D}, {556, 0x0D}}},
      {Field::MBitBlock, {{553, 0x03}}, 0, true, {{553, 0x02}, {554, 0x02}, {555, 0x02}, {556, 0x02}}},
      {Field::MBitHeader, {{553, 0x01}}, 0, true, {{553, 0x03}, {554, 0x03}, {555, 0x03}, {556, 0x03}}},
      {Field::RecvD, {{553, 0x01}, {554, 0x03}, {555, 0x03}, {556, 0x03}}, 1, true,
       {{553, 0x81}, {554, 0x81}, {555, 0x81}, {556, 0x81}}},
      {Field::SendD, {{554, 0x01}, {555, 0x02}, {556, 0x03}}, 1, true, {{553, 0x40}, {554, 0x40}, {555, 0x40}, {556, 0x40}}},
      {Field::Charging, {{537, 0x00}, {538, 0x01}}, 0, true, {{537, 0x01}, {538, 0x01}, {539, 0x01}, {540, 0x01}}},
      // negotiation nibbles
      {Field::WindowNg, {{713, 0x10}}, 0, true, {{713, 0x1F}}},
      {Field::PacketNg, {{713, 0x10}}, 0, false, {}},
      // RR timing: byte 2 bit 2 and byte 690; an unknown 690 shows nothing and refuses
      {Field::RrTiming, {{690, 0xFF}}, 1, true, {{2, 0x04}}},
      {Field::RrTiming, {{2, 0x04}, {690, 0x05}}, 0, false, {}},
      {Field::RrTiming, {{2, 0x04}, {690, 0x05}}, 1, false, {}},
      // always written, also when already shown
      {Field::PaLcn, {{766, 0xFF}}, 1, true, {}},
      {Field::PaLcn, {{766, 0x12}}, 0, true, {{766, 0x00}}},
      {Field::StTiming, {{751, 0x01}}, 1, true, {{751, 0xFF}}},
      {Field::DataLinkPacket, {{719, 0x01}}, 0, true, {{719, 0x00}}},
      {Field::PowerOnPacket, {}, 0, true, {{718, 0xFF}, {719, 0xFF}}},
      {Field::RqOnFault, {{754, 0x10}}, 1, true, {{754, 0x30}}},
      {Field::SpecStatus, {{754, 0x06}}, 0, true, {{754, 0x04}}},
      {Field::FaultNotice, {}, 0, true, {{754, 0x01}}},
      // compare first: the shown item stores nothing
      {Field::SeqErrPacket, {{557, 0x30}}, 1, true, {{557, 0x3F}}},
      {Field::SeqErrPacket, {{557, 0x30}}, 0, false, {}},
      {Field::Rnr, {}, 1, true, {{754, 0x10}}},
      {Field::SubAddrClass, {{714, 0x01}}, 1, false, {}},
      {Field::SubAddrClass, {{714, 0x01}}, 0, true, {{714, 0x00}}},
      {Field::ClearStatus, {}, 5, false, {}},  // outside the list
  };
  // StoreChoice is called without its last argument here, which gives the comparing behaviour:
  // choosing the item already shown returns false, as SeqErrPacket item 0 on 0x30 does.
  for (const auto& c : cases) {
    Img before;
    for (auto [off, v] : c.start) before[off] = v;
    Img after = before;
    EXPECT_EQ(StoreChoice(c.field, after.span(), c.index), c.stored) << static_cast<int>(c.field);
    ExpectOnly(before, after, c.after, "choice");
  }
}

// Which lists compare first, by editor and sheet: the four-channel editor's
// RNR, sequence-error and PVC 1/2 lists always store; the same fields on its
// VC 1/2 sheet and every list of the X.25 editor keep the comparison.
TEST(X25Fields, CompareFirstByEditorAndSheet) {
  // The answer depends on all three inputs together. MBitBlock on the four-channel editor compares
  // on Vc1 but not on Pvc1, and on the single editor it compares on Pvc1 as well, so a rule keyed
  // on the field alone would fail.
  struct Case {
    Variant variant;
    Sheet sheet;
    Field field;
    bool compares;
  };
  const Case cases[] = {
      {Variant::Four, Sheet::Common, Field::Rnr, false},
      {Variant::Four, Sheet::Vc2, Field::SeqErrPacket, false},
      {Variant::Four, Sheet::Pvc1, Field::MBitBlock, false},
      {Variant::Four, Sheet::Pvc1, Field::MBitHeader, false},
      {Variant::Four, Sheet::Pvc1, Field::RrTiming, false},
      {Variant::Four, Sheet::Vc1, Field::MBitBlock, true},
      {Variant::Four, Sheet::Vc1, Field::RrTiming, true},
      {Variant::Four, Sheet::Common, Field::SubAddrClass, true},
      {Variant::Four, Sheet::Vc1, Field::Throughput, true},
      {Variant::Single, Sheet::Common, Field::Rnr, true},
      {Variant::Single, Sheet::Vc2, Field::SeqErrPacket, true},
      {Variant::Single, Sheet::Pvc1, Field::MBitBlock, true},
      {Variant::Single, Sheet::Pvc1, Field::RrTiming, true},
      {Variant::Four, Sheet::Pvc1, Field::StTiming, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComparesFirst(c.variant, c.sheet, c.field), c.compares)
        << static_cast<int>(c.variant) << "/" << static_cast<int>(c.sheet) << "/" << static_cast<int>(c.field);
  // Without the comparison the shown item is written into every copy.
  Img img;
  // Byte 553 = 0x01 already shows item 1 while the copies 554 to 556 are still 0. Storing item 1
  // without the comparison must therefore bring the copies into line.
  img[553] = 0x01;
  EXPECT_TRUE(StoreChoice(Field::MBitBlock, img.span(), 1, false));
  for (std::size_t o = 553; o <= 556; ++o) EXPECT_EQ(img[o], 0x01) << o;
  // The same call with the comparison on is refused, because the display is taken from byte 553
  // and already matches item 1.
  EXPECT_FALSE(StoreChoice(Field::MBitBlock, img.span(), 1, true));
}

// Display only: each case sets a few bytes in a zero image and reads the cell back. An empty bytes
// map therefore pins down what an all-zero record shows.
TEST(X25Fields, CellTexts) {
  struct Case {
    Field field;
    std::map<std::size_t, std::uint8_t> bytes;
    const char* text;  // UTF-8
  };
  // Multi-byte values have the low byte first: IdleTimer 0xE8, 0x03 is 0x03E8 = 1000. PacketSize
  // shows three less than it stores: 0x83 = 131 gives 128 and 0x0103 = 259 gives 256. RespTimer
  // counts half seconds, so 25 gives 12.5. Dte holds its digit count in 691 and then two digits
  // per byte, high nibble first; count 3 over 0x12, 0x3F gives "123" and leaves the F out.
  const Case cases[] = {
      {Field::Speed, {{15, 9}}, "9600"},
      {Field::Speed, {{15, 8}}, "7200"},   // known code, not in the list
      {Field::Speed, {{15, 23}}, ""},      // no text
      {Field::TimeoutCount, {{93, 255}}, "A"},
      {Field::MaxIRetry, {{92, 7}}, "7"},
      {Field::CdOffTimer, {}, "A"},
      {Field::RespTimer, {{88, 25}}, "12.5"},
      {Field::RespTimer, {{88, 255}}, "127.5"},
      {Field::PacketSize, {{23, 0x83}}, "128"},
      {Field::PacketSize, {{23, 0x03}, {24, 0x01}}, "256"},
      {Field::Blocking, {}, "なし"},
      {Field::Blocking, {{542, 0x04}}, "1024"},
      {Field::PlpMode, {{549, 0x95}}, "PVC"},
      {Field::PlpMode, {{549, 0x12}}, "その他"},
      {Field::Dte, {{691, 3}, {692, 0x12}, {693, 0x3F}}, "123"},
      {Field::Dte, {{691, 4}, {692, 0x12}, {693, 0x3F}}, "123F"},
      {Field::Dte, {{691, 0xFF}, {692, 0x11}}, "110000000000000"},  // at most 15 digits
      {Field::Dte, {}, "なし"},
      {Field::SubAddr, {{433, 2}, {434, 'A'}, {435, 'B'}}, "AB"},
      {Field::SubAddr, {{433, 5}, {434, 'A'}}, "A"},  // no NUL in a cell
      {Field::IdleTimer, {{570, 0xE8}, {571, 0x03}}, "1000"},
      {Field::IdleTimer, {}, "A"},
      {Field::SubAddrClass, {{714, 0x01}}, "BCD"},
      {Field::Throughput, {{533, 0xBB}}, "19.2K"},
      {Field::RrTiming, {{2, 0x04}, {690, 0x05}}, ""},
      {Field::PaLcn, {{766, 0x12}}, ""},
      {Field::DataLinkPacket, {{719, 0x01}}, "SQ"},
      {Field::PowerOnPacket, {}, "RQ"},
      {Field::SeqErrPacket, {{557, 0x30}}, "CQ"},
      {Field::FaultNotice, {{754, 0x05}}, "有"},
      {Field::ClearStatus, {{754, 0x05}}, "4ﾊﾞｲﾄ"},
      {Field::CauseDiag, {{754, 0x05}}, "弊社独自"},
  };
  for (const auto& c : cases) {
    Img img;
    for (auto [off, v] : c.bytes) img[off] = v;
    EXPECT_EQ(U(CellText(c.field, img.cspan())), c.text) << static_cast<int>(c.field);
  }
}

// Typed text is forced into range instead of being rejected, so every case here expects stored to
// be true, even "x" for RespTimer, which becomes 1.
TEST(X25Fields, TypedTexts) {
  struct Case {
    Field field;
    const char* text;
    std::map<std::size_t, std::uint8_t> after;
  };
  // The limits differ by field: OwnAddr stops at 254, CdOffTimer at 255 and IdleTimer at 65535.
  // TimeoutCount accepts " A " with blanks around it, but CdOffTimer takes only the exact "A" as 0
  // and turns " A" into 1. RespTimer doubles the text and drops the rest: 1.3 gives 2.6 and stores
  // 2. An odd number of Dte digits leaves the last low nibble 0, so "0312345" ends in 0x50.
  const Case cases[] = {
      {Field::OwnAddr, "300", {{82, 254}}},
      {Field::OwnAddr, "", {{82, 1}}},
      {Field::OwnAddr, "2.5", {{82, 2}}},  // halves to even
      {Field::PartnerAddr, "3.5", {{84, 4}}},
      {Field::TimeoutCount, " A ", {{93, 255}}},
      {Field::MaxIRetry, "0", {{92, 1}}},
      {Field::MaxIRetry, "300", {{92, 254}}},
      {Field::CdOffTimer, "A", {}},
      {Field::CdOffTimer, " A", {{101, 1}}},
      {Field::CdOffTimer, "256", {{101, 255}}},
      {Field::RespTimer, "0", {{88, 1}}},
      {Field::RespTimer, "1.3", {{88, 2}}},
      {Field::RespTimer, "12.5", {{88, 25}}},
      {Field::RespTimer, "200", {{88, 254}}},
      {Field::RespTimer, "x", {{88, 1}}},
      {Field::IdleTimer, "300", {{570, 0x2C}, {571, 0x01}}},
      {Field::IdleTimer, "99999", {{570, 0xFF}, {571, 0xFF}}},
      {Field::IdleTimer, "A", {}},
      {Field::IdleTimer, "", {{570, 1}}},
      {Field::CqRetry, "-5", {}},
      {Field::CqRetry, "999", {{572, 255}}},
      {Field::CqRetry, "A", {}},
      {Field::CrTimer, "300", {{558, 255}}},
      {Field::CrTimer, "0", {{558, 1}}},
      {Field::SqTimer, "1e2", {{753, 100}}},
      {Field::Dte, "0312345", {{691, 7}, {692, 0x03}, {693, 0x12}, {694, 0x34}, {695, 0x50}}},
  };
  for (const auto& c : cases) {
    Img before;
    Img after = before;
    EXPECT_TRUE(StoreTyped(c.field, after.span(), c.text).stored) << c.text;
    ExpectOnly(before, after, c.after, c.text);
  }
  // PlpMode is a field chosen from a list, so typed text for it must be refused.
  Img none;
  EXPECT_FALSE(StoreTyped(Field::PlpMode, none.span(), "1").stored);
}

TEST(X25Fields, DteAndSubAddressKeepOnlyWhatTheyStore) {
  // The returned box is the text the input box should now hold. rewriteBox is set when that
  // differs from what was typed, so "12", which is kept whole, must not ask for a rewrite.
  Img img;
  // "なし" shown for an empty address, a digit typed after it: the digit alone.
  const Typed t = StoreTyped(Field::Dte, img.span(), Cp("なし") + "5");
  EXPECT_TRUE(t.rewriteBox);
  EXPECT_EQ(t.box, "5");
  EXPECT_EQ(img[691], 1);
  EXPECT_EQ(img[692], 0x50);
  EXPECT_FALSE(StoreTyped(Field::Dte, img.span(), "12").rewriteBox);
  // Sixteen digits are typed, and the box must come back cut to kDteMax.
  EXPECT_EQ(StoreTyped(Field::Dte, img.span(), "1234567890123456").box.size(), kDteMax);

  // The old sub-address is five characters long, so storing the two-character "AB" has to clear
  // the leftover Z bytes at 436 to 438 as well as lower the count in 433.
  img[433] = 5;
  for (int k = 0; k < 5; ++k) img[434 + static_cast<std::size_t>(k)] = 'Z';
  const Typed s = StoreTyped(Field::SubAddr, img.span(), "AB-");
  EXPECT_EQ(s.box, "AB");
  EXPECT_EQ(img[433], 2);
  EXPECT_EQ(img[434], 'A');
  EXPECT_EQ(img[435], 'B');
  for (std::size_t k = 436; k < 474; ++k) EXPECT_EQ(img[k], 0) << k;
  // Both bytes of the CP932 character have to be dropped together; keeping a stray half would make
  // the count 2 or more instead of 1.
  StoreTyped(Field::SubAddr, img.span(), Cp("あ") + "1");  // a two-byte character is not kept
  EXPECT_EQ(img[433], 1);
  EXPECT_EQ(img[434], '1');
}

// A round trip over the real sheet tables: whatever item is stored must be the text the cell then
// shows. A new choice row is covered without a change here, provided its field has at least two
// items.
TEST(X25Fields, EveryChoiceOfEverySheetShowsWhatItStored) {
  for (Variant v : {Variant::Single, Variant::Four}) {
    for (int s = 0; s < kSheets; ++s) {
      const SheetSpec& spec = SpecOf(v, static_cast<Sheet>(s));
      for (const Row& row : spec.rows) {
        if (InputOf(row.field) != Input::Choice || row.field == Field::Speed) continue;
        const auto items = ChoiceItems(row.field);
        ASSERT_GE(items.size(), 2u) << row.control;
        // Each item gets a fresh zero image, so no item depends on the one before. The result of
        // StoreChoice is ignored because an item the zero image already shows may be refused, and
        // the cell text is still right then.
        for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
          Img img;
          StoreChoice(row.field, img.span(), i);
          // Only the cell text is converted, so ChoiceItems must supply its items in UTF-8.
          EXPECT_EQ(U(CellText(row.field, img.cspan())), items[static_cast<std::size_t>(i)]) << row.control;
        }
      }
    }
  }
}

// Row positions and heading widths are fixed here because the grid and the printout are laid out
// from them; adding or moving a row means updating these numbers.
TEST(X25Sheets, TablesOfTheTwoEditors) {
  EXPECT_EQ(SpecOf(Variant::Single, Sheet::Common).rows.size(), 12u);
  EXPECT_EQ(SpecOf(Variant::Single, Sheet::Vc1).rows.size(), 15u);
  EXPECT_EQ(SpecOf(Variant::Single, Sheet::Vc2).rows.size(), 17u);
  EXPECT_EQ(SpecOf(Variant::Single, Sheet::Pvc1).rows.size(), 6u);
  EXPECT_EQ(SpecOf(Variant::Single, Sheet::Pvc2).rows.size(), 13u);
  // The four-channel board's extra rows.
  EXPECT_EQ(RowOf(SpecOf(Variant::Four, Sheet::Common), Field::SubAddrClass), 5);
  EXPECT_EQ(RowOf(SpecOf(Variant::Four, Sheet::Common), Field::CdOffTimer), 9);
  // Rows count from 1, since row 0 of the grid is the heading, so 0 means that the field is not on
  // this sheet.
  EXPECT_EQ(RowOf(SpecOf(Variant::Single, Sheet::Common), Field::SubAddrClass), 0);
  EXPECT_EQ(RowOf(SpecOf(Variant::Four, Sheet::Vc1), Field::SubAddr), 2);
  EXPECT_EQ(RowOf(SpecOf(Variant::Four, Sheet::Vc1), Field::StTiming), 16);
  EXPECT_EQ(SpecOf(Variant::Four, Sheet::Pvc2).rows[0].heading, "ﾃﾞｰﾀﾘﾝｸ確立後の送信ﾊﾟｹｯﾄ");
  EXPECT_EQ(SpecOf(Variant::Single, Sheet::Pvc2).rows[0].heading, "Power-ON後の送信ﾊﾟｹｯﾄ");
  // The corner texts set the printed width of column 0.
  EXPECT_EQ(Cp(SpecOf(Variant::Single, Sheet::Vc1).corner).size(), 51u);
  // Sizes are taken after conversion to CP932, where a full-width character is two bytes and a
  // half-width one is one. The byte count thus equals the number of print columns, which a UTF-8
  // length would not.
  EXPECT_EQ(Cp(SpecOf(Variant::Four, Sheet::Vc1).corner).size(), 52u);
  EXPECT_EQ(Cp(SpecOf(Variant::Single, Sheet::Vc2).corner).size(), 41u);
  EXPECT_EQ(Cp(SpecOf(Variant::Single, Sheet::Vc1).channelHeadings[2]).size(), 19u);
  EXPECT_EQ(Cp(SpecOf(Variant::Four, Sheet::Vc1).channelHeadings[2]).size(), 20u);
  EXPECT_EQ(PrintUnit(Field::RespTimer), "[0.5秒]");
  EXPECT_EQ(PrintUnit(Field::IdleTimer), "[秒]");
  EXPECT_EQ(PrintUnit(Field::CqRetry), "");
  EXPECT_EQ(PrintUnit(Field::TimeoutCount), "");
}

// Only channel 1 is chosen. Column 2 must stay blank although its image holds speed code 11, and
// even the PLP mode cell stays blank there, while the chosen channel shows "その他" for a zero mode
// byte.
TEST(X25Sheets, GridShowsTheChosenChannels) {
  Img ch0, ch1;
  ch0[15] = 9;
  ch1[15] = 11;
  const std::array<ConstImage, 4> images = {ch0.cspan(), ch1.cspan(), ch1.cspan(), ch1.cspan()};
  const Grid g = BuildGrid(SpecOf(Variant::Single, Sheet::Common), images, {true, false, false, false});
  // Twelve field rows of the single editor's Common sheet plus the heading row.
  ASSERT_EQ(g.size(), 13u);
  EXPECT_EQ(g[1][1], "9600");
  EXPECT_EQ(g[1][2], "");
  EXPECT_EQ(U(g[0][1]), "　　　CH1　　　");
  EXPECT_EQ(U(g[9][0]), "PLPﾓｰﾄﾞ");
  EXPECT_EQ(U(g[9][1]), "その他");
  EXPECT_EQ(g[9][2], "");
}

// The mode byte is first turned into a list index, and the index picks the tabs. 0x95, which
// CellTexts shows as PVC, enables the last two; 0x12, shown as "その他", leaves just the first.
TEST(X25Sheets, PacketTabsFollowThePlpMode) {
  EXPECT_EQ(PacketTabsEnabled(PlpModeIndex(0xC3)), (std::array<bool, 4>{true, true, false, false}));
  EXPECT_EQ(PacketTabsEnabled(PlpModeIndex(0x95)), (std::array<bool, 4>{false, false, true, true}));
  EXPECT_EQ(PacketTabsEnabled(PlpModeIndex(0x12)), (std::array<bool, 4>{true, false, false, false}));
}

TEST(X25Sheets, MujunMarksDisagreeingCopies) {
  // Collects the names of the highlighted controls in the order Mujun returns them. The
  // comparisons below are on vectors, so that order is part of what is checked.
  const auto yellow = [](const Img& img) {
    std::vector<std::string> out;
    for (const auto& h : Mujun(img.cspan()))
      if (h.yellow) out.emplace_back(h.control);
    return out;
  };
  // The baseline for the cases below, which each copy it and disturb some bytes. A zero image
  // would not do: the throughput copies and byte 713 are given values that Mujun accepts.
  Img ok;
  for (std::size_t o = 533; o <= 536; ++o) ok[o] = 0x77;
  ok[713] = 0xF0;
  EXPECT_TRUE(yellow(ok).empty());
  Img tp = ok;
  tp[536] = 0x66;
  EXPECT_EQ(yellow(tp), std::vector<std::string>{"cboThroughPut"});
  // All four copies agree here and the control is still marked, so agreement is not enough: 0x76
  // is not accepted as a throughput code, whereas 0x77 is.
  Img code = ok;
  for (std::size_t o = 533; o <= 536; ++o) code[o] = 0x76;
  EXPECT_EQ(yellow(code), std::vector<std::string>{"cboThroughPut"});
  // Four disturbed bytes mark eleven controls, because several controls draw on the same byte
  // group. cboThroughPut is absent, as its copies were left equal.
  Img opts = ok;
  opts[555] = 1;
  opts[712] = 0x10;
  opts[557] = 0x30;
  opts[530] = 9;
  EXPECT_EQ(yellow(opts), (std::vector<std::string>{"cboFirstNG", "cboThroughNG", "txtX25ComData1_1", "txtX25ComData3",
                                                    "cboMBitBrock", "cboMBitBrock2", "cboM_Brock", "cboM_Header",
                                                    "cboSetuzoku_DTE", "cboSetuzoku_CUD", "cboSCPacket"}));
}

TEST(X25Lcn, CodesAndCounts) {
  struct Case {
    std::uint8_t code;
    // Group number expected in normal and in extended mode, with -1 for a code that names no
    // group.
    int normal;
    int extended;
  };
  for (const Case& c : {Case{0x01, 0, 0}, Case{0x08, 3, 3}, Case{0x41, 0, 1}, Case{0x44, 2, 4}, Case{0x48, 3, 8},
                        Case{0x40, -1, 0}, Case{0x4F, -1, 15}, Case{0x03, -1, -1}, Case{0x00, -1, -1}}) {
    // In normal mode the low nibble must have exactly one bit set, and its position is the group:
    // 0x44 gives 2, 0x48 gives 3, and 0x03 gives -1. In extended mode a code with 0x40 set carries
    // the number itself, so 0x44 gives 4 and 0x4F gives 15, while codes without 0x40 are still
    // read by bit position, 0x08 giving 3.
    EXPECT_EQ(LcgnOfCode(c.code, false), c.normal) << int(c.code);
    EXPECT_EQ(LcgnOfCode(c.code, true), c.extended) << int(c.code);
  }
  // The reverse direction: group 2 becomes 1 << 2 = 0x04, with 0x40 added when the second argument
  // is true. In extended mode the number goes in directly, so group 5 becomes 0x45.
  EXPECT_EQ(LcgnCode(2, true, false), 0x44);
  EXPECT_EQ(LcgnCode(2, false, false), 0x04);
  EXPECT_EQ(LcgnCode(5, true, true), 0x45);

  Img img;
  // Byte 767 is the entry count. Entry 3 lies beyond this count and also after the zero code, so
  // its 0x44 must not show up under group 2.
  img[767] = 3;
  SetLcnCode(img.span(), 0, 0x41);
  SetLcnCode(img.span(), 1, 0x41);
  SetLcnCode(img.span(), 2, 0x00);  // ends the table
  SetLcnCode(img.span(), 3, 0x44);
  EXPECT_EQ(CountLcns(img.cspan(), 248, false)[0], 2);
  EXPECT_EQ(CountLcns(img.cspan(), 248, false)[2], 0);

  // A count byte above the table's capacity reads the table only.
  Img full;
  full[767] = 255;
  // Fills more entries than either capacity, so a loop that trusted the count byte would return
  // 255 rather than 248 or 16.
  for (int e = 0; e < 255; ++e) SetLcnCode(full.span(), e, 0x01);
  EXPECT_EQ(CountLcns(full.cspan(), kLcnCapacitySingle, false)[0], 248);
  EXPECT_EQ(CountLcns(full.cspan(), kLcnCapacityFour, false)[0], 16);

  Img nib;
  nib[767] = 6;
  // 0x41 and 0x01 both fall in group 0 since only the low nibble counts, 0x44 falls in group 2,
  // and 0x03 has two bits and belongs nowhere. The last code, 0x02, would be group 1 but comes
  // after the zero entry, so that total stays 0.
  const std::uint8_t codes[] = {0x41, 0x01, 0x44, 0x03, 0x00, 0x02};
  for (int e = 0; e < 6; ++e) SetLcnCode(nib.span(), e, codes[e]);
  EXPECT_EQ(CountLcnsByNibble(nib.cspan(), 16), (std::array<int, 4>{2, 0, 1, 0}));
}

}  // namespace
}  // namespace kiptel::x25
