// The option-parameter report: work table, database statements, procedure.
#include "app/sheets/optreport.h"

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "app/services/slotstate_ui.h"
#include "platform/cp932.h"
#include "tests/support/fake_ui.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::FakeUi;

// The literal must have a CP932 form, since the result is dereferenced.
std::string Sj(const char* utf8) { return *Utf8ToCp932(utf8); }

// A small parameter database: three rows in OTHER_F (one beyond the
// 1,024-byte range), two in the X.25 tables.
constexpr char kFixtureSql[] = R"(
CREATE TABLE OTHER_F (Kouban INTEGER, ParamName TEXT, ParamName2 TEXT, Offset TEXT PRIMARY KEY,
                      MCUA TEXT, Ch1 TEXT, Ch2 TEXT, Ch3 TEXT, Ch4 TEXT);
CREATE TABLE DDX_F AS SELECT * FROM OTHER_F;
CREATE TABLE X25A_F AS SELECT * FROM OTHER_F;
INSERT INTO OTHER_F VALUES (1, '速度', 'A', '0001', 'x', 'x', 'x', 'x', 'x');
INSERT INTO OTHER_F VALUES (2, 'モード', '', '012C', 'x', 'x', 'x', 'x', 'x');
INSERT INTO OTHER_F VALUES (3, '予備', '', '0800', 'x', 'x', 'x', 'x', 'x');
INSERT INTO X25A_F VALUES (1, 'P', '', '0001', '', '', '', '', '');
INSERT INTO X25A_F VALUES (2, 'Q', '', '0FFF', '', '', '', '', '');
)";

// Keeps the order of the calls, so that a test can tell whether the wait ended before the report
// was shown.
class RecordingView : public OptionReportView {
 public:
  // The flag tells whether input is enabled, so false begins the wait and true ends it.
  void SetWaitState(bool enabled) override { calls.push_back(enabled ? "wait off" : "wait on"); }
  void Show(const OptionReport& r) override {
    calls.push_back("show");
    // A copy, so the report can be examined after PrintOptionParam has returned.
    shown = r;
  }
  std::vector<std::string> calls;
  std::optional<OptionReport> shown;
};

// Gives each test fresh global state, definition files and a parameter database in a temporary
// folder. The rows start out as "x", which lets a test tell a table never written from one written
// with blanks. A test calls SetSlot first, as Image works on the current slot.
class OptReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    kiptel::Setup().Reset();
    App().paths = BuildAppPaths(dir);
    // Definition files fill their three columns whole.
    WriteFile(App().paths.LvuBscDef, "05,06,07\n10,00,00\n" + Groups(1022));
    // The same 1,024 lines as the BSC file, 2 + 1022, but with zeros throughout.
    WriteFile(App().paths.LvuEtcDef, Groups(1024));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(App().paths.ParamDbPath.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kFixtureSql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  void TearDown() override {
    kiptel::Setup().Reset();
    ResetAppState();
  }

  // Binary mode keeps the line ends as given, and the temporary stream closes the file at the end
  // of the statement, before anything reads it.
  static void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string Groups(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "00,00,00\n";
    return text;
  }

  // Keeps the layout flag in step with the protocol code: 1 for codes 4 and 5, otherwise 0. The
  // flag is set before the record is touched.
  void SetSlot(int slot, int code) {
    App().CurSlot = static_cast<std::int16_t>(slot);
    App().SlotLayoutX25[static_cast<std::size_t>(slot)] = code == 4 || code == 5 ? 1 : 0;
    kiptel::Setup().Record(slot).SetProtocolCode(static_cast<std::int16_t>(code));
  }
  std::span<std::uint8_t> Image(int ch) { return kiptel::Setup().Record(App().CurSlot).ChImage(ch); }

  // Offset, MCUA, Ch1-Ch4 of every row.
  std::vector<std::string> Table(OptionFamily f) {
    // The bars keep a blank cell of two spaces visible in a comparison.
    std::vector<std::string> out;
    for (const OptionReportRow& r : ReadOptionTable(App().paths.ParamDbPath, f))
      out.push_back(r.offset + "|" + r.mcua + "|" + r.ch[0] + "|" + r.ch[1] + "|" + r.ch[2] + "|" + r.ch[3]);
    return out;
  }

  kiptel::testing::TempFolder tmp{"optreport"};
  // Initialised from tmp, which must therefore be declared first.
  fs::path dir = tmp.path;
  FakeUi ui;
  RecordingView view;
};

// The refusal comes as one message, the wait still ends, and the table keeps its "x" values.
TEST_F(OptReportTest, MainControlUnitIsRefused) {
  SetSlot(0, 1);
  ui.dialogs.ExpectMessage(kAnswerOk);
  PrintOptionParam(ProgramSetupCtx(), view);
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  const MessageRequest m = ui.dialogs.messages()[0];
  EXPECT_EQ(m.text, Sj("このプロトコルは印刷できません。"));
  EXPECT_EQ(m.title, "KIPtel");
  EXPECT_EQ(m.icon, MsgIcon::Critical);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"wait on", "wait off"}));
  EXPECT_EQ(Table(OptionFamily::Bsc)[0], "0001|x|x|x|x|x");
}

// The image bytes 05 and 10 match the first column of the BSC definition file, so only the altered
// byte of the third channel should appear.
TEST_F(OptReportTest, BscSlotAgainstColumnZero) {
  SetSlot(3, 0);
  for (int ch = 0; ch < 4; ++ch) {
    Image(ch)[0] = 0x05;
    Image(ch)[1] = 0x10;
  }
  Image(2)[1] = 0xAB;
  PrintOptionParam(ProgramSetupCtx(), view);
  ASSERT_TRUE(view.shown);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"wait on", "wait off", "show"}));
  EXPECT_EQ(view.shown->title, Sj("オプションパラメータ設定（プロトコル：") + GetProtocolName(0) +
                                   Sj("　スロット：3）"));
  // The MCUA column holds the default, and a channel is filled only where it differs: AB against
  // 10. Offset 012C is 00 on both sides, so its channels are blank. Offset 0800 is 2048, past the
  // 1,024 bytes compared, so its whole row is blanked instead of keeping "x".
  const std::vector<std::string> want = {"0001|10|  |  |AB|  ", "012C|00|  |  |  |  ", "0800|  |  |  |  |  "};
  EXPECT_EQ(Table(OptionFamily::Bsc), want);
  ASSERT_EQ(view.shown->rows.size(), 3u);
  EXPECT_EQ(view.shown->rows[0].paramName, Sj("速度"));
  EXPECT_EQ(view.shown->rows[0].kouban, "1");
  EXPECT_EQ(view.shown->rows[1].ch[2], "  ");
}

// Only the first two channels are compared. The 77 put into the fourth is not reported: the last
// two columns read 00 whatever the image holds. Slot index 13 appears as slot 2 in the title.
TEST_F(OptReportTest, ModelThreeComparesTwoChannels) {
  App().ModelKind = kModelTq5130;
  SetSlot(13, 0);
  Image(0)[1] = 0x10;
  Image(1)[1] = 0x10;
  Image(3)[1] = 0x77;
  PrintOptionParam(ProgramSetupCtx(), view);
  ASSERT_TRUE(view.shown);
  EXPECT_NE(view.shown->title.find(Sj("スロット：2）")), std::string::npos);
  EXPECT_EQ(Table(OptionFamily::Bsc)[0], "0001|10|  |  |00|00");
}

TEST_F(OptReportTest, MuLineModePicksTheDefaultColumn) {
  SetSlot(2, 1);
  DefTables& t = kiptel::Setup().defs;
  // Each column gets its own value at offset 300, 10 to 13 in hex, so the reported default tells
  // which column was picked.
  for (int c = 0; c < 4; ++c) t.MuDefTable.Column(c)[300] = static_cast<std::uint8_t>(0x10 + c);
  Image(0)[300] = 0x12;
  struct Case {
    std::uint8_t controlByte;  // byte 230: 0x03 STX/ETX (mode 5), 0x1B with control (mode 6)
    std::string want;
  };
  Image(0)[106] = 2;
  // Control byte 03 picks the column holding 12, which equals the image, so the channel is blank.
  // 1B picks the one holding 13, so the image's 12 is shown.
  for (const Case& c : {Case{0x03, "012C|12|  "}, Case{0x1B, "012C|13|12"}}) {
    Image(0)[230] = c.controlByte;
    const std::vector<OptionWorkEntry> work = BuildOptionWorkTable(ProgramSetupCtx(), 2, 1);
    // The work table is indexed by offset: 300 is 012C.
    const OptionWorkEntry& e = work[300];
    EXPECT_EQ(e.offset + "|" + e.mcua + "|" + e.ch[0], c.want);
  }
}

// Channel 1 decides for the whole row. At offset 1 it equals the default, so the 09 of the second
// channel is not reported. At 4095 it holds 03 against 02, so the four values are written, even
// the 00s.
TEST_F(OptReportTest, FourChannelFollowsChannelOne) {
  SetSlot(4, 5);
  DefTables& t = kiptel::Setup().defs;
  t.X25DefTable[1] = 0x01;
  t.X25DefTable[4095] = 0x02;
  for (int ch = 0; ch < 4; ++ch) Image(ch)[1] = 0x01;
  Image(1)[1] = 0x09;  // differs, but channel 1 equals the default
  Image(0)[4095] = 0x03;
  const std::vector<OptionWorkEntry> work = BuildOptionWorkTable(ProgramSetupCtx(), 4, 5);
  WriteOptionTable(App().paths.ParamDbPath, OptionFamily::X25Four, work);
  EXPECT_EQ(Table(OptionFamily::X25Four), (std::vector<std::string>{"0001|01|  |  |  |  ", "0FFF|02|03|00|00|00"}));
}

// Protocol code 82 ends without a report or a message, while a missing definition file gives a
// message. Neither run may touch the table.
TEST_F(OptReportTest, NoReportWithoutOptionTableOrDefinitions) {
  SetSlot(5, 82);
  PrintOptionParam(ProgramSetupCtx(), view);
  EXPECT_FALSE(view.shown);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"wait on", "wait off"}));

  fs::remove(App().paths.LvuBscDef);
  SetSlot(5, 0);
  ui.dialogs.ExpectMessage(kAnswerOk);
  PrintOptionParam(ProgramSetupCtx(), view);
  EXPECT_FALSE(view.shown);
  // The count covers both runs, so it also shows that the first one was silent.
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(Table(OptionFamily::Bsc)[0], "0001|x|x|x|x|x");
}

TEST_F(OptReportTest, DatabaseFailureEndsTheWaitAndLeavesTheFile) {
  SetSlot(1, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(App().paths.ParamDbPath.c_str(), &db), SQLITE_OK);
  // A row whose update is refused halfway: nothing of the report may stay.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER stop BEFORE UPDATE ON OTHER_F WHEN NEW.Offset='012C' AND NEW.MCUA<>'  ' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // The error reaches the caller, but only after the wait has been ended.
  EXPECT_THROW(PrintOptionParam(ProgramSetupCtx(), view), ParamDbError);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"wait on", "wait off"}));
  // Row 0001 still reads "x", so the updates are kept or undone together.
  EXPECT_EQ(Table(OptionFamily::Bsc)[0], "0001|x|x|x|x|x");

  fs::remove(App().paths.ParamDbPath);
  EXPECT_THROW(PrintOptionParam(ProgramSetupCtx(), view), ParamDbError);
  // SQLite creates a missing file when opened with its default flags; a failed report must not
  // leave such an empty database behind.
  EXPECT_FALSE(fs::exists(App().paths.ParamDbPath));
}

// EnsureParamDb gets only the database path, so the schema is copied beside it under the same base
// name. The database itself must be absent for it to be built.
TEST_F(OptReportTest, ShippedSchemaBuildsTheDatabase) {
  const fs::path db = dir / "ComParam.mdb";
  fs::remove(db);
  fs::copy_file(KIPTEL_PARAMDB_SQL, dir / "ComParam.sql");
  EnsureParamDb(db);
  EXPECT_EQ(ReadOptionTable(db, OptionFamily::Bsc).size(), 1024u);
  EXPECT_EQ(ReadOptionTable(db, OptionFamily::X25).size(), 4096u);
  const std::vector<OptionReportRow> rows = ReadOptionTable(db, OptionFamily::X25Four);
  ASSERT_EQ(rows.size(), 4096u);
  // Index 255 holding 00FF shows that the rows come back in order of offset, starting at 0000.
  EXPECT_EQ(rows[255].offset, "00FF");
  EXPECT_EQ(rows[255].mcua, "  ");
}

}  // namespace
}  // namespace kiptel
