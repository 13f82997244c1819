// Memory dump page: notations, page commands, patch range and ".dmp" files.
#include "app/maint/dumppatch.h"
#include "tests/maint/test_util.h"
#include "tests/support/hostile_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

using namespace std::string_literals;

namespace kiptel {
namespace {

// Fills the whole buffer whatever `len` says, so bytes past the length are not zero and would show
// if used. Module 1 differs from the 0 that a parsed file gives.
DumpPage MakePage(std::int32_t seg, std::int32_t off, std::int32_t len) {
  DumpPage p;
  p.segment = seg;
  p.offset = off;
  p.length = len;
  p.module = 1;
  p.present = true;
  for (std::size_t i = 0; i < p.data.size(); ++i) p.data[i] = static_cast<std::uint8_t>(i);
  return p;
}

// Bytes without a character in a notation show as 0xA5. The same byte can differ by notation: 0xC1
// has no ASCII character but is "A" in EBCDIC.
TEST(DumpPatch, Notations) {
  struct Case { std::uint8_t b; std::string hex, ascii, ebcdic; };
  const Case cases[] = {
      {0x7F, "7F", "\x7F", "\""}, {0x80, "80", "\xA5", "\xA5"}, {0x7D, "7D", "}", "\xA5"},
      {0x0A, "0A", "\xA5", "\xA5"}, {0xC1, "C1", "\xA5", "A"}, {0x40, "40", "@", " "},
      {0xF9, "F9", "\xA5", "9"},  {0xA9, "A9", "\xA5", "z"}, {0xD0, "D0", "\xA5", "}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DumpCellText(c.b, DumpNotation::Hex), c.hex);
    EXPECT_EQ(DumpCellText(c.b, DumpNotation::Ascii), c.ascii);
    EXPECT_EQ(DumpCellText(c.b, DumpNotation::Ebcdic), c.ebcdic) << int(c.b);
  }
  int shown = 0;
  // Counts the bytes that have an EBCDIC character, so a change anywhere in the table that adds or
  // drops one is noticed.
  for (int b = 0; b < 256; ++b) shown += ChrEbcdic(static_cast<std::uint8_t>(b)) != "\xA5";
  EXPECT_EQ(shown, 89);
}

TEST(DumpPatch, PageCommands) {
  // A read is 2048 bytes, cut at the segment end: 0x10000 - 0xFC00 = 1024.
  EXPECT_EQ(DumpReadLength(0xFC00), 1024);
  EXPECT_EQ(DumpReadLength(0xFFF5), 11);
  EXPECT_EQ(DumpReadLength(0x0100), 2048);
  // Going back is a full 0x800 whatever the current length: 0xFC00 - 0x800 = 0xF400. Less than
  // that above 0 stops at 0, and at 0 there is no previous page.
  EXPECT_EQ(PrevPageOffset(MakePage(0, 0xFC00, 1024)), 0xF400);
  EXPECT_EQ(PrevPageOffset(MakePage(0, 0x0100, 2048)), 0);
  EXPECT_FALSE(PrevPageOffset(MakePage(0, 0, 2048)));
  // 0xFC00 + 1024 = 0x10000 is still returned as an offset, so a caller must ask
  // DumpOffsetReadable before reading there.
  const auto next = NextPageOffset(MakePage(0, 0xFC00, 1024));
  ASSERT_TRUE(next);
  EXPECT_FALSE(DumpOffsetReadable(*next));
  DumpPage none;
  EXPECT_FALSE(NextPageOffset(none));
  EXPECT_EQ(ParseDumpAddr("1b50"), 0x1B50);
  EXPECT_FALSE(ParseDumpAddr(""));
  EXPECT_FALSE(ParseDumpAddr("12G4"));
  // Five digits go past 16 bits and are refused, not cut.
  EXPECT_FALSE(ParseDumpAddr("10000"));
  // One digit is a whole value; three digits are refused below.
  EXPECT_EQ(ParseDumpByte("7"), 7);
  EXPECT_EQ(ParseDumpByte("ff"), 0xFF);
  EXPECT_FALSE(ParseDumpByte("100"));
  EXPECT_FALSE(ParseDumpByte("x"));
}

TEST(DumpPatch, GridAndCells) {
  const auto g = BuildDumpGrid(MakePage(0x3000, 0xFFF5, 11), DumpNotation::Hex);
  // One heading row and 128 rows of 16 bytes, also for a page of 11 bytes; the unused rows stay
  // blank.
  ASSERT_EQ(g.size(), 129u);
  EXPECT_EQ(g[0][1], "  00");
  EXPECT_EQ(g[0][16], "  0F");
  EXPECT_EQ(g[1][0], "3000:FFF5");
  EXPECT_EQ(g[1][11], "0A");
  EXPECT_EQ(g[1][12], "");
  EXPECT_EQ(g[2][0], "");
  const auto full = BuildDumpGrid(MakePage(0x3000, 0xFFF0, 0x800), DumpNotation::Hex);
  EXPECT_EQ(full[2][0], "3000:0000");  // row addresses stay within 16 bits
  // Row and column count from 1 for data cells: (2 - 1) * 16 + (1 - 1) = 16.
  EXPECT_EQ(DumpCellIndex(2, 1), 16);
  EXPECT_EQ(DumpAddrLabel(MakePage(0x3000, 0x1B50, 16), 16), "3000:1B60 = ");
  // After column 16 comes column 1 of the next row, and the last cell stays where it is.
  EXPECT_EQ(DumpNextCell(1, 16), std::make_pair(2, 1));
  EXPECT_EQ(DumpNextCell(128, 16), std::make_pair(128, 16));
  // The cells that hold a byte, and where a store moves the current cell.
  DumpPage none = MakePage(0x3000, 0xFFF5, 11);
  // Address and length stay valid, so the missing page alone must make its cells empty.
  none.present = false;
  const DumpPage shortPage = MakePage(0x3000, 0xFFF5, 11), fullPage = MakePage(0x3000, 0x1000, 0x800);
  // `byte` is the index into the page data, not the value, and is empty for a cell that holds
  // none.
  struct Cell {
    const char* name;
    const DumpPage* page;
    int row, col;
    std::optional<int> byte;
    std::pair<int, int> afterStore;  // (a cell that holds a byte)
  } const cells[] = {
      {"first byte", &shortPage, 1, 1, 0, {1, 2}},
      {"last byte of a shorter page", &shortPage, 1, 11, 10, {1, 11}},
      {"past a shorter page", &shortPage, 1, 12, std::nullopt, {}},
      {"a row past a shorter page", &shortPage, 2, 1, std::nullopt, {}},
      {"the address column", &shortPage, 1, 0, std::nullopt, {}},
      {"no page", &none, 1, 1, std::nullopt, {}},
      {"end of a row", &fullPage, 1, 16, 15, {2, 1}},
      {"last cell of the grid", &fullPage, 128, 16, 2047, {128, 16}},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(DumpByteInCell(*c.page, c.row, c.col), c.byte) << c.name;
    // The move after a store is defined for cells with a byte. On a shorter page it stops at the
    // last byte, so column 11 of the 11-byte page stays.
    if (c.byte) {
      EXPECT_EQ(DumpCellAfterStore(*c.page, c.row, c.col), c.afterStore) << c.name;
    }
  }
  const auto lines = DumpGridListingLines(g);
  // The address takes 15 characters and a cell 5, so "00" starts at 15 and "01" at 20. The cut
  // begins one earlier to catch the blank before it.
  EXPECT_EQ(lines[0].substr(14, 11), " 00   01   "s);
  EXPECT_EQ(lines[1].substr(0, 15), "3000:FFF5      ");
  // A row without bytes is printed as blanks at full width, 15 + 80 = 95 characters.
  EXPECT_EQ(lines[2], std::string(15 + 16 * 5, ' '));
}

TEST(DumpPatch, PatchRange) {
  const auto page = MakePage(0x3000, 0x1000, 0x800);
  EXPECT_EQ(PatchDialogTexts(page), (std::array<std::string, 3>{"3000", "1000", "17FF"}));
  // `len` counts both ends, so equal start and end mean one byte.
  struct Case { const char* start; const char* end; bool ok; std::int32_t len; };
  const Case cases[] = {
      {"1000", "17FF", true, 0x800}, {"1234", "1234", true, 1}, {"0FFF", "1000", false, 0},
      {"1000", "1800", false, 0},    {"1235", "1234", false, 0}, {"12x4", "1234", false, 0}, {"", "1234", false, 0},
  };
  for (const auto& c : cases) {
    const auto r = CheckPatchRange(page, c.start, c.end);
    // Refused here are a start before the page, an end past 0x17FF, an end before the start, and
    // text that is not hexadecimal or is empty.
    ASSERT_EQ(r.has_value(), c.ok) << c.start << "-" << c.end;
    if (!r) continue;
    EXPECT_EQ(r->segment, 0x3000);
    EXPECT_EQ(r->length, c.len);
  }
  const auto one = CheckPatchRange(page, "1234", "1234");
  const auto bytes = PatchBytes(page, *one);
  ASSERT_EQ(bytes.size(), 1u);
  // Index 0x1234 - 0x1000 = 0x234, and the fill pattern keeps its low byte, 0x34.
  EXPECT_EQ(bytes[0], 0x34);
}

TEST(DumpPatch, DmpLinesFormat) {
  const auto lines = DmpLines(MakePage(0x3000, 0x1B50, 16));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "3000:1B50 00 01 02 03 04 05 06 07-08 09 0A 0B 0C 0D 0E 0F");
  // A short last line ends after its last byte, without padding; the hyphen still parts byte 8
  // from byte 9.
  EXPECT_EQ(DmpLines(MakePage(0x3000, 0xFFF5, 11))[0], "3000:FFF5 00 01 02 03 04 05 06 07-08 09 0A");
  EXPECT_EQ(DmpLines(MakePage(0, 0, 2048)).size(), 128u);
}

TEST(DumpPatch, DmpRoundTripAndEmpty) {
  // The lengths sit around the line edges: 16 fills one line exactly and 17 puts a single byte on
  // a second.
  for (std::int32_t len : {1, 11, 16, 17, 2048}) {
    const auto src = MakePage(0xABCD, 0x0100, len);
    DumpPage back;
    ASSERT_TRUE(ParseDmpText(DmpText(src), back)) << len;
    EXPECT_EQ(back.segment, 0xABCD);
    EXPECT_EQ(back.offset, 0x0100);
    EXPECT_EQ(back.length, len);
    EXPECT_EQ(back.module, 0);
    EXPECT_TRUE(back.present);
    // The stored length is checked first, so comparing over the parsed bytes covers the whole
    // source page.
    EXPECT_TRUE(std::equal(back.Bytes().begin(), back.Bytes().end(), src.Bytes().begin()));
  }
  DumpPage p = MakePage(0x1111, 0x2222, 5);
  // Empty text is accepted as a page of no bytes. It keeps the segment and offset that were there,
  // having none of its own, but still sets module 0.
  ASSERT_TRUE(ParseDmpText("", p));
  EXPECT_EQ(p.length, 0);
  EXPECT_EQ(p.segment, 0x1111);
  EXPECT_EQ(p.offset, 0x2222);
  EXPECT_EQ(p.module, 0);
}

TEST(DumpPatch, DmpRefusesDamagedFiles) {
  const std::string l0 = "3000:1B50 00 01 02 03 04 05 06 07-08 09 0A 0B 0C 0D 0E 0F\r\n";
  const std::string l1 = "3000:1B60 00 01 02 03 04 05 06 07-08 09 0A 0B 0C 0D 0E 0F\r\n";
  const std::string l2 = "3000:1B70 00 01\r\n";
  std::string tooMany;
  // Builds 129 lines, one more than the 128 a full page has. The first offset digit goes up every
  // 16 lines, from 0 to 8.
  for (int n = 0; n < 129; ++n) tooMany += "3000:" + std::string(1, "0123456789ABCDEF"[n / 16 % 16]) + "000 00\r\n";
  struct Case { std::string text; bool ok; };
  const Case cases[] = {
      {l0 + l1 + l2, true},
      {"3000:1b50 0a 01 02 03 04 05 06 07-08 09 0a 0b 0c 0d 0e 0f\r\n", true},  // lower case accepted
      {l0 + "3000:1B60 00 01\r\n" + l2, false},   // short line in the middle
      {l0 + "3000:1B70 00\r\n", false},            // address step other than 16
      {l0 + "\r\n", false},                        // empty line at the end
      {tooMany, false},
      {"3000-1B50 00\r\n", false},
      {"3000:1B50 0G\r\n", false},
      {"3000:1B50 00 0\r\n", false},
      {"3000:1B50 00+01\r\n", false},
      {"300G:1B50 00\r\n", false},
      {"3000:FFF0 00 01 02 03 04 05 06 07-08 09 0A 0B 0C 0D 0E 0F\r\n3000:0000 00\r\n", false},  // no wrap
      {"3000:1B50 00 01 02 03 04 05 06 07-08 09 0A 0B 0C 0D 0E 0F 10\r\n", false},  // 17 bytes
  };
  for (const auto& c : cases) {
    // Starts from a recognisable page, so a refused text that had already written part of its
    // result would show in the checks below.
    DumpPage p = MakePage(0x1111, 0x2222, 5);
    EXPECT_EQ(ParseDmpText(c.text, p), c.ok) << c.text.substr(0, 40);
    if (!c.ok) {
      EXPECT_EQ(p.segment, 0x1111);
      EXPECT_EQ(p.length, 5);
      EXPECT_EQ(p.module, 1);
    }
  }
}

TEST(DumpPatch, DmpFiles) {
  const kiptel::testing::TempFolder tmp("maintwin_dmp");
  const std::filesystem::path& dir = tmp.path;
  const auto src = MakePage(0x3000, 0xFFF5, 11);
  ASSERT_EQ(WriteDmpFile(dir / "a.dmp", src), DmpResult::Ok);
  DumpPage back;
  EXPECT_EQ(ReadDmpFile(dir / "a.dmp", back), DmpResult::Ok);
  EXPECT_EQ(back.length, 11);
  EXPECT_EQ(ReadDmpFile(dir / "missing.dmp", back), DmpResult::Missing);
  { std::ofstream(dir / "big.dmp") << std::string(100000, 'x'); }
  // Content that cannot be a dump is Invalid, as opposed to IoError, and the page read before
  // stays.
  EXPECT_EQ(ReadDmpFile(dir / "big.dmp", back), DmpResult::Invalid);
  EXPECT_EQ(back.length, 11);

  // A save that cannot be completed (the disk runs full) leaves the old file
  // whole and no temporary file behind.
  const auto old = kiptel::testing::ReadAll(dir / "a.dmp");
  {
    // A full page needs 128 lines of 57 characters, over 7000 in all, so the write hits the limit
    // of 1000 midway. The limit is held for this block alone.
    const kiptel::testing::FileSizeLimit full(1000);
    EXPECT_EQ(WriteDmpFile(dir / "a.dmp", MakePage(0x3000, 0, 2048)), DmpResult::IoError);
  }
  EXPECT_EQ(kiptel::testing::ReadAll(dir / "a.dmp"), old);
  // Just a.dmp and big.dmp may be there; a temporary file left behind would make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
}

// Only a name with nothing behind it is a missing ".dmp" file; whatever
// else is there and cannot be read says why (a FIFO never waited for), and
// nothing changes the page. A save into a folder that is not there names
// that folder.
TEST(DumpPatch, DmpFilesThatCannotBeReadSayWhy) {
  const kiptel::testing::TempFolder tmp("maintwin_dmp_hostile");
  using kiptel::testing::Hostile;
  // The cause tells the IoError cases apart. Where the file was read but is no dump, it keeps the
  // value System.
  const struct {
    Hostile kind;
    DmpResult result;
    FileCause cause;
  } cases[] = {
      {Hostile::Fifo, DmpResult::IoError, FileCause::NotAFile},
      {Hostile::Folder, DmpResult::IoError, FileCause::NotAFile},
      {Hostile::DevZero, DmpResult::IoError, FileCause::NotAFile},
      {Hostile::Socket, DmpResult::IoError, FileCause::NotAFile},
      {Hostile::LinkLoop, DmpResult::IoError, FileCause::LinkLoop},
      {Hostile::Dangling, DmpResult::IoError, FileCause::DanglingLink},
      {Hostile::Huge, DmpResult::Invalid, FileCause::System},  // (no cause: not a ".dmp" file)
      {Hostile::Random, DmpResult::Invalid, FileCause::System},
  };
  const DumpPage before = MakePage(0x1111, 0x20, 5);
  for (const auto& c : cases) {
    SCOPED_TRACE(kiptel::testing::HostileName(c.kind));
    const std::filesystem::path file = tmp.path / (std::string(kiptel::testing::HostileName(c.kind)) + ".dmp");
    kiptel::testing::MakeHostile(file, c.kind, "3000:0000 00\r\n");
    // A new page and a new failure record for each kind, so nothing from the kind before can
    // satisfy the checks.
    DumpPage page = before;
    FileFailure why;
    // Opening a FIFO for reading can block until a writer comes, so a read that hangs has to end
    // the test and not stall the run.
    kiptel::testing::HangWatch watch("reading a " + std::string(kiptel::testing::HostileName(c.kind)), 60);
    EXPECT_EQ(ReadDmpFile(file, page, &why), c.result);
    EXPECT_EQ(why.cause, c.cause);
    EXPECT_EQ(page.segment, 0x1111);
    EXPECT_EQ(page.length, 5);
  }
  FileFailure why;
  DumpPage page = before;
  EXPECT_EQ(ReadDmpFile(tmp.path / "none.dmp", page, &why), DmpResult::Missing);
  EXPECT_EQ(why.cause, FileCause::NotFound);
  // The parent folder is what is missing here, so the failure names the folder and not the file,
  // and the result is IoError, not Missing.
  EXPECT_EQ(WriteDmpFile(tmp.path / "none" / "a.dmp", before, &why), DmpResult::IoError);
  EXPECT_EQ(why.cause, FileCause::FolderNotFound);
  EXPECT_EQ(why.folder, tmp.path / "none");
}

}  // namespace
}  // namespace kiptel
