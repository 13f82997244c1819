// The custom-protocol editor without its window: the text as the box shows
// it, the line a setup file cannot hold, the program default and the
// printout.
#include "app/editors/custom/text.h"

#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/sheetprint.h"
#include "app/zgpkg/record.h"
#include "app/zgpkg/service.h"
#include "platform/cp932.h"
#include "tests/support/fake_ui.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace kiptel::custom {
namespace {

using Lines = std::vector<std::string>;

TEST(CustomText, TypedTextShowsAgainExactlyAsTyped) {
  const std::pair<const char*, Lines> cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"A\n\nB", {"A", "", "B"}},
      {"A\nB\n", {"A", "B", ""}},
      {"\n", {"", ""}},
  };
  for (const auto& [text, lines] : cases) {
    EXPECT_EQ(LinesOfText(text), lines) << text;
    EXPECT_EQ(TextOfLines(lines), text);
  }
  EXPECT_EQ(LinesOfText("A\r\nB"), (Lines{"A", "B"}));
}

// The lines a setup file would take for its own: the marker that ends the
// text, and every kind of section line the file's readers look for, in any
// letter case, anywhere in the line, blanks aside. A bracketed line of the
// board's own passes.
TEST(CustomText, LinesTheSetupFileWouldTakeForItsOwnAreRefused) {
  const struct {
    std::string line;
    std::int32_t code;
  } cases[] = {
      {"filever=2", kCodeMarkerLine},
      {" filever=2\t", kCodeMarkerLine},
      {"b\rfilever=2", kCodeMarkerLine},  // a CR ends a line in the file too
      {"[BEGIN_USER]", kCodeSectionLine},
      {"[END_USER]", kCodeSectionLine},
      {"[BEGIN_SETUP]", kCodeSectionLine},
      {"[END_SETUP]", kCodeSectionLine},
      {"[BEGIN_SETUP_5]", kCodeSectionLine},
      {"[BEGIN_SETUP_05]", kCodeSectionLine},
      {"[BEGIN_SETUP_14", kCodeSectionLine},
      {" [begin_setup_13] ", kCodeSectionLine},
      {"[ BEGIN_SETUP_14\t]", kCodeSectionLine},
      {"[\x81\x40" "BEGIN_SETUP_1]", kCodeSectionLine},  // a full-width blank
      {"x=1 [BEGIN_SETUP_3] ;note", kCodeSectionLine},
      {"\x81[BEGIN_SETUP_1]", kCodeSectionLine},      // "[" as the trail byte of "ー"
      {"a\r[END_USER]", kCodeSectionLine},
      {"[global]", 0},
      {"[SETUP]", 0},
      {"BEGIN_SETUP_1", 0},
      {"[BEGIN SETUP]", 0},
      {"filever=20", 0},
      {"#filever=2", 0},
      {"filever=3", 0},
  };
  for (const auto& c : cases) {
    const Lines lines{"protocol=CUSTOM", c.line, "timer=30"};
    EXPECT_EQ(CheckSetupCom1(lines), c.code) << c.line;
    const std::string text = CheckText(lines);
    // The text box's text: the same refusal, and the line to show.
    EXPECT_EQ(BoxTextRefusal(TextOfLines(lines)).value_or(""), text) << c.line;
    EXPECT_EQ(RefusedLine(lines), c.code == 0 ? -1 : 1) << c.line;
    if (c.code == 0) {
      EXPECT_EQ(text, "") << c.line;
      continue;
    }
    // The message names the line by its number and its text.
    EXPECT_EQ(text.substr(0, text.find("\r\n")), GetErrMsg(c.code)) << c.line;
    std::string named = c.line;
    std::replace(named.begin(), named.end(), '\r', ' ');
    EXPECT_EQ(text.substr(text.find("\r\n") + 2), Cp("2行目：") + named) << c.line;
  }
  EXPECT_EQ(CheckSetupCom1({}), 0);
  // The first refused line is named; a long one is cut.
  const std::string longLine = "[BEGIN_USER]" + std::string(100, 'x');
  const std::string text = CheckText({"a", "b", longLine, "filever=2"});
  EXPECT_EQ(text.substr(text.find("\r\n") + 2), Cp("3行目：") + longLine.substr(0, 64) + "...");
}

// What the package writes for the lines of a text (its own tests hold the
// format): the lines of a typed text survive a setup file, empty lines
// dropped, as the text of the package.
TEST(CustomText, TheSetupFileAndPackageTextsOfTypedText) {
  ZgPkgReset();
  ZgPkg().cusText[13] = LinesOfText("A\n\nB");
  CusPackage cus;
  std::string file;
  cus.WriteExpParamCus(file, 13, true);
  EXPECT_EQ(file, "filever=2\r\nA\r\nB\r\nfilever=2\r\n");
  ZgPkgReset();
}

class CustomDefault : public ::testing::Test {
 protected:
  void SetUp() override {
    app.paths.HcuZtcpDef = t.path / "hcuZtcp.def";
    app.CmdLineMode = -1;  // the own address stays as it is
    st.Record(13).SetProtocolCode(82);
    st.Record(13).ExtArea()[5] = 0x55;
    st.Record(13).ChImage(2)[900] = 0x66;
    st.SlotLoaded[13] = kFlagSet;
    st.SlotSource[13] = "KOB";
  }
  void Write(const std::string& contents) { std::ofstream(app.paths.HcuZtcpDef, std::ios::binary) << contents; }

  kiptel::testing::TempFolder t;
  AppState app;
  SetupState st{&app.SlotLayoutX25};
  SetupCtx c{app, st, nullptr};
  Lines text{"keep"};
};

TEST_F(CustomDefault, OneItemFillsEveryChannelWithItsNumberAtByteFive) {
  std::string file = "7F\r\n";
  for (int i = 1; i < 1024; ++i) file += "0\r\n";  // a definition file fills its table
  Write(file);
  ASSERT_TRUE(ReadZGTCPCUSDefault(c, 13, text));
  for (int ch = 0; ch < 4; ++ch) {
    const auto img = st.Record(13).ChImage(ch);
    EXPECT_EQ(img[0], 0x7F);
    EXPECT_EQ(img[5], ch + 1);
    EXPECT_EQ(std::count(img.begin(), img.end(), 0), 1022) << ch;
  }
  EXPECT_EQ(st.Record(13).ExtArea()[5], 0);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(st.SlotLoaded[13], kFlagSet);
  EXPECT_EQ(st.SlotSource[13], "KOB");
}

TEST_F(CustomDefault, AMissingOrDamagedFileChangesNothing) {
  for (const char* bad : {"", "7F,100\r\n", "FFFF\r\n"}) {
    if (*bad) Write(bad);
    EXPECT_FALSE(ReadZGTCPCUSDefault(c, 13, text)) << bad;
    EXPECT_EQ(st.Record(13).ChImage(2)[900], 0x66);
    EXPECT_EQ(st.Record(13).ExtArea()[5], 0x55);
    EXPECT_EQ(text, Lines{"keep"});
  }
  std::string many;
  for (int i = 0; i < 1025; ++i) many += "1,";
  Write(many);
  EXPECT_FALSE(ReadZGTCPCUSDefault(c, 13, text));
  EXPECT_EQ(st.Record(13).ChImage(2)[900], 0x66);
}

TEST(CustomPrint, HeadingThenTheNonEmptyLines) {
  ResetAppState();
  kiptel::Setup().Reset();
  App().CurSlot = 13;
  kiptel::Setup().Record(13).SetProtocolCode(82);
  kiptel::testing::FakeForm form;
  form.Add("SSTab1_0").text = Utf8ToCp932Lossy("ｶｽﾀﾑ");
  form.Add("lblYomimoto").text = Utf8ToCp932Lossy("読込元 ：");
  form.Add("lblRead").text = "a.cfg5";
  const SheetWindow w{form, Utf8ToCp932Lossy("ｾｯﾄｱｯﾌﾟ情報（ｶｽﾀﾑ）"), "SSTab1"};
  RecordingPrintSink out;
  PrintCom1(out, w, {"line one", "", "line two"});
  const std::vector<std::string> want{Utf8ToCp932Lossy("ｾｯﾄｱｯﾌﾟ情報（ｶｽﾀﾑ）-ｶｽﾀﾑ"), "", Utf8ToCp932Lossy("ｽﾛｯﾄ2"),
                                      Utf8ToCp932Lossy("読込元 ：a.cfg5"), "", "line one", "line two"};
  EXPECT_EQ(out.Lines(), want);
  kiptel::Setup().Reset();
  ResetAppState();
}

}  // namespace
}  // namespace kiptel::custom
