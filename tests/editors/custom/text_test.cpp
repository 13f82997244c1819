// The custom-protocol editor without its window: the text as the box shows
// it, the line a setup file cannot hold, the program default and the
// printout.
#include "app/editors/custom/text.h"

#include "app/services/appstate.h"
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

TEST(CustomText, TheSetupFileMarkerLineIsRefused) {
  EXPECT_EQ(MarkerLine({"x", "filever=3", "filever=20", "#filever=2"}), -1);
  EXPECT_EQ(MarkerLine({"x", "filever=2"}), 1);
  EXPECT_EQ(MarkerLine({" filever=2\t"}), 0);
  EXPECT_EQ(MarkerLine({"a", "b\rfilever=2"}), 1);  // a CR ends a line in the file too
  EXPECT_EQ(CheckSetupCom1({"a", "filever=2", "b"}), kCodeMarkerLine);
  EXPECT_EQ(CheckSetupCom1({"a", "b"}), 0);
  EXPECT_EQ(CheckSetupCom1({}), 0);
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
