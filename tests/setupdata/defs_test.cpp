/*
 * Exercises the path that setup defaults take from a text .def file to a slot's record.
 * ParseDefText turns text into a byte table, the Read functions load such tables into setup.defs,
 * ApplyDefToSlot copies a table column into one channel of a slot, and SetProgramDefaultAll runs
 * those steps for the chosen slots. The tables are shared state, so a later good read replaces
 * what an earlier one left, while a refused read must leave it alone. The readers return -1 for
 * loaded and 0 for refused. File tests work in a private folder that has to be filled before a
 * reader is called.
 */
#include "app/setupdata/defaults.h"
#include "app/setupdata/defs.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/netcheck.h"
#include "tests/setupdata/setup_env.h"
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using setup_test::PutOctets;
using setup_test::SetupEnv;
using setup_test::Sj;

// ---- parser -------------------------------------------------------------------

struct ParseCase {
  const char* name;
  std::string text;
  // Items on one line go to successive columns and successive lines to successive groups, so a
  // full table takes columns * groups items: 2 columns of 2 groups need 4.
  int columns;
  std::size_t groups;
  DefReadStatus status;
  // Stored column by column: "1,2" then "3,4" gives {1, 3, 2, 4}, because column 0 holds 1 and 3.
  std::vector<std::uint8_t> expect;  // whole table after the read
  const char* reason = "";           // part of the reason of a refusal (UTF-8)
};

// A file must fill its table whole and be text; anything else is refused
// with its reason and leaves the table as it was.
TEST(DefParser, Table) {
  // The same bytes the loop below puts into the table before parsing, so a refused case passes
  // only if no item was stored, not even the good ones ahead of the error.
  const std::vector<std::uint8_t> kept = {0xEE, 0xEE, 0xEE, 0xEE};
  // Items are hexadecimal, so "100" is 256 and too large, while an item without leading hex digits
  // counts as 0. The cases with NUL bytes pass an explicit length, since a plain literal would end
  // at the first NUL. Their literals are split so that an escape does not swallow the digit after
  // it: "\0" followed by 2 would otherwise be read as one octal escape.
  const std::vector<ParseCase> cases = {
      {"plain", "1F\r\n0\r\nC8\r\n7\r\n", 1, 4, DefReadStatus::Ok, {0x1F, 0, 0xC8, 7}},
      {"commas and LF", "1,2,3\n4", 1, 4, DefReadStatus::Ok, {1, 2, 3, 4}},
      {"blanks and quotes", " 1 ,\t\"2\" , \"A0\",3\r\n", 1, 4, DefReadStatus::Ok, {1, 2, 0xA0, 3}},
      {"leading digits only", "1G,G1,,ff", 1, 4, DefReadStatus::Ok, {1, 0, 0, 0xFF}},
      {"empty lines carry no item", "\r\n1\r\n\r\n\r\n2\r\n3\r\n4", 1, 4, DefReadStatus::Ok, {1, 2, 3, 4}},
      {"trailing comma ends the line", "1,\r\n2,\r\n3,4,\r\n", 1, 4, DefReadStatus::Ok, {1, 2, 3, 4}},
      {"multi-column groups", "1,2\r\n3,4\r\n", 2, 2, DefReadStatus::Ok, {1, 3, 2, 4}},
      {"long digit run", "0000000000000000000000001,2,3,4", 1, 4, DefReadStatus::Ok, {1, 2, 3, 4}},
      {"quoted comma", "\"1,2\",3,4,5", 1, 4, DefReadStatus::Ok, {1, 3, 4, 5}},
      {"value above FF", "1,100,2,3", 1, 4, DefReadStatus::Bad, kept, "1行目の値 \"100\" が FF を超えています"},
      {"huge digit run", "FFFFFFFFFFFFFFFFFFFFFFFFFFFF", 1, 4, DefReadStatus::Bad, kept, "FF を超えています"},
      {"too many items", "1,2,3,4\r\n5", 1, 4, DefReadStatus::Bad, kept, "値が多すぎます(2行目"},
      {"too many groups", "1,2\r\n3,4\r\n5", 2, 2, DefReadStatus::Bad, kept, "値が多すぎます"},
      {"empty file", "", 1, 4, DefReadStatus::Bad, kept, "ﾌｧｲﾙが空です。"},
      {"cut short", "1,2,3", 1, 4, DefReadStatus::Bad, kept, "ﾌｧｲﾙが途中で切れています。値が足りません(3個。4個必要です)"},
      {"multi-column cut short", "1,2\r\n3", 2, 2, DefReadStatus::Bad, kept, "値が足りません(3個"},
      {"UTF-16 with its mark", std::string("\xFF\xFE" "1\0,\0" "2\0", 8), 1, 4, DefReadStatus::Bad, kept,
       "UTF-16"},
      {"UTF-16 without a mark", std::string("1\0,\0" "2\0", 6), 1, 4, DefReadStatus::Bad, kept, "UTF-16"},
      {"binary garbage", std::string("1,2,\x01,3", 7), 1, 4, DefReadStatus::Bad, kept,
       "ﾃｷｽﾄﾌｧｲﾙではありません(5ﾊﾞｲﾄ目に制御文字 0x01)"},
  };
  for (const auto& c : cases) {
    // The expected table also sets the size handed to the parser, so expect has to hold columns *
    // groups bytes in refused cases too.
    std::vector<std::uint8_t> table(c.expect.size(), 0xEE);
    const bool multi = c.columns > 1;
    std::string reason;
    EXPECT_EQ(ParseDefText(c.text, c.columns, c.groups, multi, table, &reason), c.status) << c.name;
    EXPECT_EQ(table, c.expect) << c.name;
    // Only a part of the message is compared. The expected part is written in UTF-8 and goes
    // through Sj first, because the reason is not reported in that encoding.
    EXPECT_NE(reason.find(Sj(c.reason)), std::string::npos) << c.name << ": " << reason;
  }
}

// ---- files ------------------------------------------------------------------------

class DefFiles : public ::testing::Test {
 protected:
  // Points the definition paths into the private folder, so a file that a test has not written or
  // copied there counts as missing.
  void SetUp() override {
    auto& p = e_.app.paths;
    p.AppDir = dir_;
    p.McuMuDef = dir_ / "McuMu.def";
    p.McuOldMuDef = dir_ / "McuOLDMu.def";
    p.LvuBscDef = dir_ / "LvuBsc.def";
    p.LvuMuDef = dir_ / "LvuMu.def";
    p.LvuLapbDef = dir_ / "LvuLapb.def";
    p.LvuX25Def = dir_ / "LvuX25.def";
    p.LvuEtcDef = dir_ / "LvuEtc.def";
    p.LvuX25ADef = dir_ / "LvuX25A.def";
    p.BCafisDef = dir_ / "B_CAFIS.def";
    p.CCafisDef = dir_ / "C_CAFIS.def";
    p.BAnserDef = dir_ / "B_ANSER.def";
    p.BSocsacsDef = dir_ / "B_SOCSACS.def";
    p.BAtmDef = dir_ / "B_ATM.def";
    p.SdlcDef = dir_ / "Sdlc.def";
    p.HcuZtcpDef = dir_ / "hcuZtcp.def";
    p.HtuZtcpDef = dir_ / "htuZtcp.def";
    p.ZtlsDef = dir_ / "Ztls.def";
  }
  // Uses the error_code overload so that a failed removal does not throw. ReaderDispatch also
  // calls this directly to empty the folder between cases, so it has to work more than once per
  // test.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Replaces an earlier file of the same name. Binary mode keeps "\r\n" as written; text mode on
  // Windows would turn it into "\r\r\n".
  void Write(const char* name, const std::string& text) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << text;
  }
  // n lines of one value (or C comma-separated values).
  static std::string Lines(std::size_t n, const std::string& line) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += line + "\r\n";
    return s;
  }
  // A whole file of one value: the columns and items its name has.
  static std::string Filled(const std::string& name, const std::string& value) {
    // The item count has to match the table exactly, or the read is refused: 4 columns of 1024
    // make 4096 items, 3 columns make 3072, and the X.25 tables are one column of 4096.
    if (name == "McuMu.def" || name == "McuOLDMu.def" || name == "LvuMu.def")
      return Lines(1024, value + "," + value + "," + value + "," + value);
    if (name == "LvuBsc.def" || name == "LvuEtc.def") return Lines(1024, value + "," + value + "," + value);
    if (name == "LvuX25.def" || name == "LvuX25A.def") return Lines(4096, value);
    return Lines(1024, value);
  }
  // Copies the shipped definition files into the private folder.
  void CopyShipped() {
    // The environment variable wins; the path built into the test is used only when the variable
    // is unset or empty.
    const char* src = std::getenv("KIPTEL_SOURCE_DIR");
#ifdef KIPTEL_TEST_SOURCE_DIR
    if (src == nullptr || *src == '\0') src = KIPTEL_TEST_SOURCE_DIR;
#endif
    // A fatal assertion leaves only this helper. The calling test carries on with an empty folder,
    // and its reads then fail too.
    ASSERT_NE(src, nullptr);
    for (const auto& entry : fs::directory_iterator(fs::path(src) / "data" / "stage")) {
      // copy_file with no options fails if the target exists, so call CopyShipped before writing a
      // file under a shipped name.
      if (entry.path().extension() == ".def") fs::copy_file(entry.path(), dir_ / entry.path().filename());
    }
  }

  // Has to stay declared before dir_, which is initialised from its path; members are built in
  // declaration order.
  kiptel::testing::TempFolder tmp_{"kiptel-defs"};
  fs::path dir_ = tmp_.path;
  SetupEnv e_;
};

// A file that ends before its table is full is refused: the table keeps
// what the last good read gave it, one-column and multi-column alike.
TEST_F(DefFiles, ShortFileIsRefusedAndTableKept) {
  Write("LvuLapb.def", Lines(1024, "11"));
  Write("LvuMu.def", Lines(1024, "11,22,33,44"));
  EXPECT_EQ(ReadLapbDef(e_.ctx, 1), -1);
  EXPECT_EQ(ReadMuDef(e_.ctx, 1), -1);
  Write("LvuLapb.def", "01\r\n02\r\n");
  Write("LvuMu.def", Lines(1023, "01,02,03,04") + "01,02\r\n");
  EXPECT_EQ(ReadLapbDef(e_.ctx, 1), 0);
  EXPECT_EQ(e_.setup.defs.lastStatus, DefReadStatus::Bad);
  // lastStatus, lastPath and lastReason describe the latest read only, so they are checked before
  // ReadMuDef overwrites them.
  EXPECT_EQ(e_.setup.defs.lastPath, dir_ / "LvuLapb.def");
  EXPECT_EQ(ReadMuDef(e_.ctx, 1), 0);
  EXPECT_EQ(e_.setup.defs.lastReason, Sj("ﾌｧｲﾙが途中で切れています。値が足りません(4094個。4096個必要です)。"));
  const auto& t = e_.setup.defs;
  EXPECT_EQ(t.LapbDefTable[0], 0x11);
  EXPECT_EQ(t.LapbDefTable[1023], 0x11);
  EXPECT_EQ(t.MuDefTable.Column(3)[0], 0x44);
  // The short file does carry a value for this cell, the 01 on its last line, so a read that
  // stored items as it went would show 0x01 here.
  EXPECT_EQ(t.MuDefTable.Column(0)[1023], 0x11);
}

TEST_F(DefFiles, BadFileIsRefusedAndTableKept) {
  Write("LvuLapb.def", Lines(1024, "11"));
  ASSERT_EQ(ReadLapbDef(e_.ctx, 1), -1);
  Write("LvuLapb.def", Lines(1025, "22"));  // one item too many
  EXPECT_EQ(ReadLapbDef(e_.ctx, 1), 0);
  EXPECT_EQ(e_.setup.defs.lastStatus, DefReadStatus::Bad);
  EXPECT_EQ(e_.setup.defs.LapbDefTable[0], 0x11);
  // The first item is valid and only the second is above FF; the 22 must not reach the table
  // either.
  Write("LvuLapb.def", "22\r\n1FF\r\n");
  EXPECT_EQ(ReadLapbDef(e_.ctx, 1), 0);
  EXPECT_EQ(e_.setup.defs.LapbDefTable[0], 0x11);
  fs::remove(dir_ / "LvuLapb.def");
  EXPECT_EQ(ReadLapbDef(e_.ctx, 1), 0);
  // A file that is not there is told apart from one with bad content, though both return 0 and
  // keep the table.
  EXPECT_EQ(e_.setup.defs.lastStatus, DefReadStatus::Missing);
}

TEST_F(DefFiles, X25TablesShareOneTable) {
  Write("LvuX25.def", Lines(4096, "07"));
  Write("LvuX25A.def", Lines(4096, "05"));
  // Codes 4 and 5 read different files into the same X25DefTable, so the table holds whichever was
  // read last. The last byte is probed to show that the whole table was replaced.
  EXPECT_EQ(ReadDefFile(e_.ctx, 2, 4), -1);
  EXPECT_EQ(e_.setup.defs.X25DefTable[4095], 7);
  EXPECT_EQ(ReadDefFile(e_.ctx, 3, 5), -1);
  EXPECT_EQ(e_.setup.defs.X25DefTable[0], 5);
  EXPECT_EQ(e_.setup.defs.X25DefTable[4095], 5);
  // A shorter or longer four-channel file is refused: no image is made of
  // the two files together.
  Write("LvuX25A.def", "05\r\n");
  // Loads 07 again so that the check at the end can tell the kept table from both refused files,
  // which hold 05 and 01.
  EXPECT_EQ(ReadDefFile(e_.ctx, 2, 4), -1);
  EXPECT_EQ(ReadX25ADef(e_.ctx, 3), 0);
  Write("LvuX25A.def", Lines(4097, "01"));
  EXPECT_EQ(ReadX25ADef(e_.ctx, 3), 0);
  EXPECT_EQ(e_.setup.defs.X25DefTable[0], 7);
}

TEST_F(DefFiles, ReaderDispatch) {
  struct Case {
    int slot;
    int code;
    const char* file;  // the only file present
  };
  // Code 1 depends on the slot: slot 0 reads the main control unit's file, slot 1 reads LvuMu.def.
  // Codes 3, 82 and 99 all end at LvuEtc.def.
  const std::vector<Case> cases = {
      {0, 1, "McuOLDMu.def"}, {1, 0, "LvuBsc.def"},  {1, 3, "LvuEtc.def"},   {1, 82, "LvuEtc.def"},
      {1, 99, "LvuEtc.def"},  {1, 1, "LvuMu.def"},   {1, 2, "LvuLapb.def"},  {1, 6, "C_CAFIS.def"},
      {1, 7, "Sdlc.def"},     {1, 83, "Ztls.def"},   {1, 5, "LvuX25A.def"},
      // Slot 0 set up as another board reads the table its code copies.
      {0, 0, "LvuBsc.def"},   {0, 3, "LvuEtc.def"},  {0, 2, "LvuLapb.def"},  {0, 4, "LvuX25.def"},
      {0, 6, "C_CAFIS.def"},  {0, 7, "Sdlc.def"},    {0, 83, "Ztls.def"},
  };
  for (const auto& c : cases) {
    TearDown();
    fs::create_directories(dir_);
    // With a single file in the folder, a reader that goes for a different one finds nothing and
    // returns 0.
    Write(c.file, Filled(c.file, "01"));
    EXPECT_EQ(ReadDefFile(e_.ctx, c.slot, c.code), -1) << c.file;
    // Removing the file and reading again shows that success came from this file and not from a
    // table that was already filled.
    fs::remove(dir_ / c.file);
    EXPECT_EQ(ReadDefFile(e_.ctx, c.slot, c.code), 0) << c.file;
  }
  // Zengin TCP/IP needs both files.
  Write("htuZtcp.def", Filled("htuZtcp.def", "01"));
  EXPECT_EQ(ReadDefFile(e_.ctx, 1, 81), 0);
  Write("hcuZtcp.def", Filled("hcuZtcp.def", "02"));
  EXPECT_EQ(ReadDefFile(e_.ctx, 1, 81), -1);
  EXPECT_EQ(e_.setup.defs.ZtcpHcuDefTable[0], 2);
  EXPECT_EQ(e_.setup.defs.ZtcpHtuDefTable[0], 1);
  // The main control unit's file follows the format flag.
  Write("McuMu.def", Lines(1024, "09,08,07,06"));
  // Until this point the flag had its starting value and code 1 on slot 0 read McuOLDMu.def, as
  // the first case above shows; a nonzero flag selects McuMu.def.
  e_.app.NewMcuFormat = -1;
  EXPECT_EQ(ReadDefFile(e_.ctx, 0, 1), -1);
  EXPECT_EQ(e_.setup.defs.McuDefTable.Column(3)[0], 6);
}

// Each connection kind of the "B改半二重" table reads its own file: every
// file is there, each with its own first byte, so a kind that loads another
// kind's file shows that file's byte.
TEST_F(DefFiles, EachConnectionKindReadsItsOwnFile) {
  const std::pair<int, const char*> kinds[] = {
      {0, "C_CAFIS.def"}, {1, "B_CAFIS.def"}, {2, "B_ANSER.def"}, {3, "B_SOCSACS.def"}, {4, "B_ATM.def"}};
  for (auto [kind, file] : kinds) Write(file, Filled(file, "1" + std::to_string(kind)));  // 10h + kind
  for (auto [kind, file] : kinds) {
    EXPECT_EQ(ReadBkaihanDefVariant(e_.ctx, 1, kind), -1) << file;
    EXPECT_EQ(e_.setup.defs.BkaihanDefTable[0], 0x10 + kind) << file;
    // The recorded path is checked as well as the byte, so a failure shows which file was opened.
    EXPECT_EQ(e_.setup.defs.lastPath.filename(), file);
  }
  // A kind outside the table reads nothing and keeps the table.
  for (int kind : {-1, 5}) {
    EXPECT_EQ(ReadBkaihanDefVariant(e_.ctx, 1, kind), 0) << kind;
    // 0x14 is the byte of kind 4, the last one the loop above loaded.
    EXPECT_EQ(e_.setup.defs.BkaihanDefTable[0], 0x14) << kind;
  }
}

TEST_F(DefFiles, ShippedFilesReadCompletely) {
  CopyShipped();
  // Selects the new-format file for the first slot 0 read below; setting it back to 0 makes the
  // second one read the old-format file, so both shipped files are covered.
  e_.app.NewMcuFormat = -1;
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 81, 82, 83}) {
    EXPECT_EQ(ReadDefFile(e_.ctx, 1, code), -1) << code;
    EXPECT_EQ(e_.setup.defs.lastStatus, DefReadStatus::Ok) << code;
  }
  for (int kind = 0; kind < 5; ++kind) EXPECT_EQ(ReadBkaihanDefVariant(e_.ctx, 1, kind), -1) << kind;
  EXPECT_EQ(ReadDefFile(e_.ctx, 0, 1), -1);
  e_.app.NewMcuFormat = 0;
  EXPECT_EQ(ReadDefFile(e_.ctx, 0, 1), -1);
  // The BSC columns are the three BSC-family line modes.
  ReadDefFile(e_.ctx, 1, 0);
  for (int col = 0; col < 3; ++col) EXPECT_EQ(GetLineMode(e_.setup.defs.BscDefTable.Column(col)), col);
  ReadDefFile(e_.ctx, 1, 1);
  // These columns carry on the mode numbers after the BSC ones: column 0 gives 3 and column 3
  // gives 6.
  for (int col = 0; col < 4; ++col) EXPECT_EQ(GetLineMode(e_.setup.defs.MuDefTable.Column(col)), 3 + col);
}

// ---- applying defaults ------------------------------------------------------------

TEST_F(DefFiles, ApplyDefToSlotByteFiveRules) {
  // Fills the tables directly, with no file involved. Markers go to byte 9 where byte 5 will be
  // overwritten by the channel number, and to byte 5 where the table's own value has to survive.
  auto& t = e_.setup.defs;
  for (int col = 0; col < 4; ++col) {
    t.McuDefTable.Column(col)[5] = static_cast<std::uint8_t>(0x50 + col);
    t.MuDefTable.Column(col)[9] = static_cast<std::uint8_t>(0x60 + col);
  }
  for (int col = 0; col < 3; ++col) t.BscDefTable.Column(col)[9] = static_cast<std::uint8_t>(0x70 + col);
  t.ZtlsDefTable[5] = 0x33;
  t.X25DefTable[4095] = 0x44;
  struct Case {
    int code, column, slot, ch;
    bool x25;
    std::size_t probeOff;
    std::uint8_t probe;
    std::uint8_t byte5;
  };
  // A column out of range is pulled to the nearest valid one: -3 gives column 0 (0x70), 9 gives
  // the last of three (0x72), 7 the last of four (0x63). Byte 5 becomes channel + 1, so channel 2
  // gets 3, except for code 1 on slot 0 and code 83, which keep the table's byte.
  const std::vector<Case> cases = {
      {0, -3, 1, 2, false, 9, 0x70, 3}, {0, 1, 1, 0, false, 9, 0x71, 1}, {3, 9, 1, 1, false, 9, 0x72, 2},
      {1, 2, 2, 3, false, 9, 0x62, 4},  {1, 7, 2, 0, false, 9, 0x63, 1}, {1, 1, 0, 3, false, 5, 0x51, 0x51},
      {83, 0, 4, 1, false, 5, 0x33, 0x33}, {4, 0, 5, 3, true, 4095, 0x44, 4}, {5, 0, 6, 0, true, 4095, 0x44, 1},
  };
  for (const auto& c : cases) {
    SetupEnv& e = e_;
    if (c.x25) e.SetProtocol(c.slot, c.code);
    // Both change flags are raised first, so that the zeros checked below prove that applying
    // defaults clears them.
    e.setup.SlotModified[c.slot] = kFlagSet;
    e.setup.McuSlotTableChanged[c.slot] = kFlagSet;
    ApplyDefToSlot(e.ctx, c.code, c.column, c.slot, c.ch);
    auto& rec = c.x25 ? e.setup.x25Records[c.slot] : e.setup.stdRecords[c.slot];
    // Slot 0 with code 1 takes its image in channel 0 whatever channel was asked for; its case
    // asks for 3.
    const int ch = (c.code == 1 && c.slot == 0) ? 0 : c.ch;
    const std::string what = std::to_string(c.code) + " col " + std::to_string(c.column);
    EXPECT_EQ(rec.ChImage(ch)[c.probeOff], c.probe) << what;
    EXPECT_EQ(rec.ChImage(ch)[5], c.byte5) << what;
    EXPECT_EQ(rec.ProtocolCode(), c.code) << what;
    EXPECT_EQ(e.setup.SlotLoaded[c.slot], -1);
    EXPECT_EQ(e.setup.SlotModified[c.slot], 0);
    EXPECT_EQ(e.setup.McuSlotTableChanged[c.slot], 0);
    EXPECT_EQ(e.setup.SlotSource[c.slot], Sj("ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ"));
  }
  // The main control unit's image is held twice, in slot 0's record and in McuSlotImage, and the
  // defaults have to reach both.
  EXPECT_EQ(e_.setup.McuSlotImage[5], 0x51);
  EXPECT_EQ(e_.setup.stdRecords[0].ChImage(3)[5], 0);  // slot 0 only channel 0

  // A code without a table changes nothing at all.
  e_.setup.stdRecords[9].ChImage(0)[5] = 0xAB;
  ApplyDefToSlot(e_.ctx, 82, 0, 9, 0);
  EXPECT_EQ(e_.setup.stdRecords[9].ChImage(0)[5], 0xAB);
  EXPECT_EQ(e_.setup.SlotLoaded[9], 0);
}

// Stands in for the user interface during a defaults run: it answers the slot picker from pick or
// cancel and records the other calls, so a test can check which were made and for which slots.
class RecordingHooks : public DefaultsHooks {
 public:
  // Returns 1 for a cancelled pick and leaves selected as it was; otherwise it clears the array,
  // marks the picked slots with -1 and returns 0.
  std::int16_t PickSlots(std::array<std::int16_t, kSetupSlotCount>& selected) override {
    ++picks;
    if (cancel) return 1;
    selected.fill(0);
    for (int s : pick) selected[s] = -1;
    return 0;
  }
  void ShowBusy(const std::string& text) override { busy.push_back(text); }
  void ProgressStart(std::int16_t total, std::int16_t, const std::string& text) override {
    progressTotal = total;
    progressText = text;
  }
  void ProgressStep() override { ++steps; }
  void ShowResultAndReset() override { ++results; }
  void DefaultExpansionZTCP(int slot) override { ztcp.push_back(slot); }
  void DefaultExpansionZtls(int slot) override { ztls.push_back(slot); }

  bool cancel = false;
  std::vector<int> pick;
  // progressTotal starts at -1 so that a progress display that never started differs from one
  // started with a total of 0.
  int picks = 0, steps = 0, results = 0, progressTotal = -1;
  std::string progressText;
  std::vector<std::string> busy;
  std::vector<int> ztcp, ztls;
};

TEST_F(DefFiles, ProgramDefaultsInteractive) {
  CopyShipped();
  // Takes away the file that slot 2 needs, so one slot fails in the middle of the run and the ones
  // after it must still be done.
  fs::remove(dir_ / "LvuLapb.def");
  e_.SetProtocol(0, 1);
  e_.SetProtocol(1, 81);
  e_.SetProtocol(2, 2);   // file missing
  e_.SetProtocol(3, 5);
  e_.app.ModelKind = 1;
  // The four octets are stored as separate 32-bit words: 192 at kCbIp and 5 twelve bytes further
  // on.
  e_.setup.SlotDefaultIp[1] = {192, 168, 1, 5};
  e_.setup.SlotDefaultIpValid[1] = kFlagSet;
  auto cb1 = e_.setup.stdRecords[1].CommonBlock();
  // Old values that the defaults must clear; without them the zeros expected below would prove
  // nothing.
  PutOctets(cb1, kCbDest, 9, 9, 9, 9);
  setup_test::Put32(cb1, kCbDest + 16, 77);  // PA stays
  PutOctets(cb1, kCbGwtAdr + 16 * 31, 1, 2, 3, 4);
  cb1[kCbArpTableSendNg] = 5;
  e_.setup.stdRecords[2].ChImage(0)[100] = 0x5A;

  RecordingHooks hooks;
  hooks.pick = {0, 1, 2, 3};
  // One failed slot sets the result of the whole run, even though the other three are loaded.
  EXPECT_EQ(SetProgramDefaultAll(e_.ctx, hooks), kErrDefFileMissing);
  EXPECT_EQ(hooks.busy, std::vector<std::string>{Sj("ｾｯﾄｱｯﾌﾟ情報読込中")});
  EXPECT_EQ(hooks.progressText, Sj("読込中です"));
  EXPECT_EQ(hooks.progressTotal, 4);
  // The failed slot still counts as a step, so the progress reaches its total.
  EXPECT_EQ(hooks.steps, 4);
  EXPECT_EQ(hooks.results, 1);
  // The slot without its file keeps everything, its Zengin records too.
  EXPECT_EQ(hooks.ztcp, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(hooks.ztls, (std::vector<int>{0, 1, 3}));

  EXPECT_EQ(e_.setup.SlotFailed[2], -1);
  EXPECT_EQ(e_.setup.SlotLoaded[2], 0);
  EXPECT_EQ(e_.setup.stdRecords[2].ChImage(0)[100], 0x5A);  // untouched
  // One message names the file and says why, before the result list.
  ASSERT_EQ(e_.dialogs.messages.size(), 1u);
  EXPECT_EQ(e_.dialogs.messages[0].text, Sj("ﾃﾞﾌｫﾙﾄﾌｧｲﾙを読み込めませんでした。\r\n") +
                                             (dir_ / "LvuLapb.def").string() + Sj("\r\nﾌｧｲﾙが見つかりません。"));

  for (int s : {0, 1, 3}) {
    EXPECT_EQ(e_.setup.SlotLoaded[s], -1) << s;
    EXPECT_EQ(e_.setup.SlotFailed[s], 0) << s;
  }
  EXPECT_EQ(e_.setup.McuSlotImage[516], 0xFF);
  EXPECT_EQ(CheckNetAddrSetup(e_.ctx, 0), 0);  // the shipped MCU image passes without an address
  // cb1 was taken before the run and is a view into the record, so it shows the new values without
  // being fetched again.
  EXPECT_EQ(GetLE32(cb1, kCbIp), 192u);
  EXPECT_EQ(GetLE32(cb1, kCbIp + 12), 5u);
  EXPECT_EQ(GetLE32(cb1, kCbLa), 1u);
  EXPECT_EQ(GetLE32(cb1, kCbMyPort), 999u);
  EXPECT_EQ(GetLE32(cb1, kCbRemotePort), 999u);
  EXPECT_EQ(GetLE32(cb1, kCbDest), 0u);
  // The fifth word of a destination entry is not part of the address, so clearing the address
  // leaves it.
  EXPECT_EQ(GetLE32(cb1, kCbDest + 16), 77u);
  EXPECT_EQ(GetLE32(cb1, kCbGwtAdr + 16 * 31), 0u);
  EXPECT_EQ(cb1[kCbArpTableSendNg], 0);
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(e_.setup.stdRecords[1].ChImage(ch)[5], ch + 1);
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(e_.setup.x25Records[3].ChImage(ch)[5], ch + 1);
  EXPECT_EQ(e_.setup.x25Records[3].ProtocolCode(), 5);
  EXPECT_EQ(GetLE32(e_.setup.x25Records[3].CommonBlock(), kCbLa), 1u);

  // Extension areas of the slots that did not fail.
  e_.setup.stdRecords[1].ExtArea()[7] = 1;
  e_.setup.stdRecords[2].ExtArea()[7] = 1;
  e_.setup.ExtBuffer[9] = 3;
  EXPECT_EQ(SetExtDefaultAll(e_.ctx, hooks), 0);
  EXPECT_EQ(e_.setup.stdRecords[1].ExtArea()[7], 0);
  // Slot 2 is still picked, but SlotFailed from the previous run keeps its extension area from
  // being cleared.
  EXPECT_EQ(e_.setup.stdRecords[2].ExtArea()[7], 1);
  EXPECT_EQ(e_.setup.ExtBuffer[9], 0);
}

TEST_F(DefFiles, ProgramDefaultsForEveryProtocol) {
  CopyShipped();
  struct Case {
    int code;
    bool x25;
    std::uint8_t byte5;  // of channel 1
  };
  for (Case c : {Case{0, false, 2}, Case{1, false, 2}, Case{2, false, 2}, Case{3, false, 2}, Case{4, true, 2},
                 Case{5, true, 2}, Case{6, false, 2}, Case{7, false, 2}, Case{8, false, 2}, Case{81, false, 2},
                 Case{83, false, 0}}) {
    // A fresh environment for each protocol, so that nothing loaded for one code can make the next
    // pass. Only the paths are shared.
    SetupEnv e;
    e.app.paths = e_.app.paths;
    // Slot 1 and not 0, because code 1 on slot 0 would read the main control unit's file instead.
    e.SetProtocol(1, c.code);
    RecordingHooks hooks;
    hooks.pick = {1};
    EXPECT_EQ(SetProgramDefaultAll(e.ctx, hooks), 0) << c.code;
    const auto& rec = e.setup.Record(1);
    EXPECT_EQ(rec.IsX25(), c.x25) << c.code;
    EXPECT_EQ(rec.ProtocolCode(), c.code) << c.code;
    EXPECT_EQ(rec.ChImage(1)[5], c.byte5) << c.code;
    EXPECT_EQ(e.setup.SlotLoaded[1], -1) << c.code;
    EXPECT_EQ(e.setup.SlotSource[1], kSlotSourceDefaults) << c.code;
    const std::int32_t check = c.x25 ? CheckNetAddrSetupX25(e.ctx, 1) : CheckNetAddrSetup(e.ctx, 1);
    EXPECT_EQ(check, 0) << c.code;  // the shipped defaults pass the network checks
  }
}

TEST_F(DefFiles, ProgramDefaultsModel3AndCancel) {
  CopyShipped();
  e_.app.ModelKind = 3;
  e_.SetProtocol(13, 0);
  RecordingHooks hooks;
  hooks.pick = {13};
  EXPECT_EQ(SetProgramDefaultAll(e_.ctx, hooks), 0);
  auto& r = e_.setup.stdRecords[13];
  EXPECT_EQ(r.ChImage(1)[5], 2);
  // On model 3 this run gives channel 1 its defaults but leaves channel 2 alone;
  // SetProgramDefaultAllCh below reaches channel 3 as well.
  EXPECT_EQ(r.ChImage(2)[5], 0);
  EXPECT_EQ(SetProgramDefaultAllCh(e_.ctx, hooks), 0);
  EXPECT_EQ(r.ChImage(3)[5], 4);

  RecordingHooks cancel;
  cancel.cancel = true;
  // The run above loaded slot 13, so the flag has to be cleared for the check after the cancelled
  // run to mean anything.
  e_.setup.SlotLoaded.fill(0);
  // A cancelled pick is not an error: the result is still 0 and only PickCancelled tells it from a
  // finished run.
  EXPECT_EQ(SetProgramDefaultAll(e_.ctx, cancel), 0);
  EXPECT_EQ(e_.app.PickCancelled, 1);
  EXPECT_EQ(cancel.steps, 0);
  EXPECT_EQ(e_.setup.SlotLoaded[13], 0);
  r.ExtArea()[0] = 1;
  EXPECT_EQ(SetExtDefaultAll(e_.ctx, cancel), 0);
  EXPECT_EQ(r.ExtArea()[0], 1);
}

TEST_F(DefFiles, ProgramDefaultsParameterModeIsQuiet) {
  CopyShipped();
  e_.app.CmdLineMode = -1;
  e_.app.CurSlot = 4;
  e_.setup.QuietDefaults = -1;
  e_.SetProtocol(4, 81);
  auto cb = e_.setup.stdRecords[4].CommonBlock();
  PutOctets(cb, kCbIp, 10, 1, 2, 3);
  setup_test::Put32(cb, kCbMyPort, 5000);
  RecordingHooks hooks;
  EXPECT_EQ(SetProgramDefaultAll(e_.ctx, hooks), 0);
  // The slot comes from CurSlot without asking the picker, and the run marks it as selected
  // itself.
  EXPECT_EQ(hooks.picks, 0);
  EXPECT_TRUE(hooks.busy.empty());
  EXPECT_EQ(hooks.results, 0);
  EXPECT_EQ(e_.setup.SlotSelected[4], -1);
  EXPECT_EQ(e_.setup.SlotLoaded[4], -1);
  EXPECT_EQ(GetLE32(cb, kCbIp), 10u);        // address kept
  // The interactive run above sets this port to 999; in this mode the value already in the record
  // wins.
  EXPECT_EQ(GetLE32(cb, kCbMyPort), 5000u);  // port kept

  // A custom-protocol slot: the file is read, the channel images stay, the
  // slot counts as loaded from the defaults, and its record carries its
  // protocol code (never a loaded slot without one).
  SetupEnv& e = e_;
  e.app.CurSlot = 5;
  e.SetProtocol(5, 82);
  e.setup.stdRecords[5].ChImage(0)[50] = 0x77;
  // Slot 4 is still marked from the first run; the second starts with no slot selected.
  e.setup.SlotSelected.fill(0);
  EXPECT_EQ(SetProgramDefaultAll(e.ctx, hooks), 0);
  EXPECT_EQ(e.setup.stdRecords[5].ChImage(0)[50], 0x77);
  EXPECT_EQ(e.setup.stdRecords[5].ProtocolCode(), 82);
  // ApplyDefToSlot does nothing for code 82, so the loaded flag has to be set elsewhere in the
  // run.
  EXPECT_EQ(e.setup.SlotLoaded[5], -1);
  EXPECT_EQ(e.setup.SlotSource[5], kSlotSourceDefaults);
}

TEST(Defaults, RecordFlagDefault) {
  struct Case {
    std::uint8_t b16, b15, expect;
  };
  // With 6 in byte 15, the top bit of byte 16 ends up set when the lower bits are 2 or 4 (0x02
  // becomes 0x82) and cleared when they are 0 or 1 (0x81 becomes 0x01). With 5 in byte 15, 0x02
  // stays as it is.
  for (Case c : {Case{0x02, 6, 0x82}, Case{0x02, 5, 0x02}, Case{0x84, 6, 0x84}, Case{0x80, 6, 0x00},
                 Case{0x81, 6, 0x01}}) {
    SetupEnv e;
    e.app.CurSlot = 2;
    for (int ch = 0; ch < 4; ++ch) {
      e.setup.stdRecords[2].ChImage(ch)[16] = c.b16;
      e.setup.stdRecords[2].ChImage(ch)[15] = c.b15;
    }
    // -1 stands for all four channels of the current slot; a channel number limits the change to
    // that one.
    SetRecordFlagDefault(e.ctx, -1);
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(e.setup.stdRecords[2].ChImage(ch)[16], c.expect) << int(c.b16);
    // Puts the starting value back in two channels, so the call for channel 1 can be seen to
    // change it and leave channel 2 alone.
    e.setup.stdRecords[2].ChImage(1)[16] = c.b16;
    e.setup.stdRecords[2].ChImage(2)[16] = c.b16;
    SetRecordFlagDefault(e.ctx, 1);
    EXPECT_EQ(e.setup.stdRecords[2].ChImage(1)[16], c.expect);
    EXPECT_EQ(e.setup.stdRecords[2].ChImage(2)[16], c.b16);
  }
}

TEST(Defaults, X25NetworkDefaultsClearAllDestinations) {
  SetupEnv e;
  e.SetProtocol(3, 4);
  auto cb = e.setup.x25Records[3].CommonBlock();
  // Fills the whole block with a nonzero byte, so that each word the defaults clear or leave can
  // be told apart.
  std::fill(cb.begin(), cb.end(), 0x11);
  SetDefaultIpAddrX25(e.ctx, 3);
  // The fifth word of the 20-byte destination entry 254. It is cleared here, unlike in the
  // interactive run above, where the standard record kept its 77.
  EXPECT_EQ(GetLE32(cb, kCbDest + 20 * 254 + 16), 0u);
  // X.25 slots get port 0, where the standard record in the interactive run gets 999.
  EXPECT_EQ(GetLE32(cb, kCbMyPort), 0u);
  EXPECT_EQ(GetLE32(cb, kCbRemotePort), 0u);
  EXPECT_EQ(GetLE32(cb, kCbLa), 1u);
  EXPECT_EQ(cb[6711], 0x11);  // unused byte stays
}

}  // namespace
}  // namespace kiptel
