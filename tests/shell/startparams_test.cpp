// Command-line checks of the parameter-mode start.
#include "app/shell/startparams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

// Files of given sizes in a private temporary folder.
class ParamFiles {
 public:
  // Size is all that matters here, so the content is zero bytes. The stream is a temporary that
  // closes at the end of its statement, so the full size is on disk before the path is returned. A
  // second call with the same name overwrites the file.
  std::string File(const std::string& name, std::size_t size) const {
    const fs::path p = tmp_.path / name;
    std::ofstream(p, std::ios::binary) << std::string(size, '\0');
    return p.string();
  }
  // Creates nothing, so it can name a file that does not exist; an empty name gives the folder
  // itself.
  std::string Path(const std::string& name) const { return (tmp_.path / name).string(); }

 private:
  kiptel::testing::TempFolder tmp_{"kiptel-startparams"};
};

using IniMap = std::map<std::pair<std::string, std::string>, std::string>;

IniValueReader Reader(const IniMap& ini) {
  // The map is captured by copy, so the reader stays valid after a temporary such as Reader({}) is
  // gone. An absent key reads as "ERROR", which keeps it distinct from a key with an empty value.
  return [ini](const std::string& s, const std::string& k) {
    auto it = ini.find({s, k});
    return it == ini.end() ? std::string("ERROR") : it->second;
  };
}

// Model `model` with slot `slot` enabled and of protocol code `tejun`.
IniMap Ini(const std::string& model, int slot, const std::string& enable, const std::string& tejun) {
  // The model is kept under SLOT_INFO_1 whatever slot is tested, while the other two keys go to
  // the slot's own section.
  IniMap m{{{"SLOT_INFO_1", "iTq5170"}, model}};
  std::string sec = "SLOT_INFO_" + std::to_string(slot);
  // An empty argument leaves the key out instead of storing an empty value; the rows for a missing
  // bEnable or iTejun depend on this.
  if (!enable.empty()) m[{sec, "bEnable"}] = enable;
  if (!tejun.empty()) m[{sec, "iTejun"}] = tejun;
  return m;
}

// These four texts are shared by several rows; a message used more rarely is spelled out in its
// row.
const char* kCount = "ﾊﾟﾗﾒｰﾀｰの数が不正です。";
const char* kSlot = "ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」の値が不正です。";
const char* kProtocol = "ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」の値が不正です。";
const char* kUctSize = "ﾊﾟﾗﾒｰﾀｰの「UCTﾌｧｲﾙ」のﾌｧｲﾙｻｲｽﾞが不正です。";

// One row of the table: a command line in pieces, the ini it is checked against, and the expected
// verdict.
struct Case {
  const char* name;
  // Items; "@uct2k", "@uct4k", "@net", "@net5099", "@net5101", "@exp", "@key",
  // "@missing", "@dir" are replaced by paths of the temp folder.
  std::vector<std::string> items;
  // Slot numbers here are ini sections, which may differ from the slot item: on model 2, item "3"
  // is section 14.
  IniMap ini;
  StartCheck outcome;
  // Empty for Accepted and for Silent, as only a refusal carries a text.
  std::string message;
};

// Makes the named file as it expands the token, so a file exists only if the row mentions it. The
// NET sizes 5099 and 5101 lie one byte either side of the accepted 5100. An item that is no token
// passes through unchanged, including the empty one.
std::string Expand(const ParamFiles& t, const std::string& item) {
  if (item == "@uct2k") return t.File("u2.uct", 2048);
  if (item == "@uct4k") return t.File("u4.uct", 4096);
  if (item == "@net") return t.File("n.net", 5100);
  if (item == "@net5099") return t.File("n1.net", 5099);
  if (item == "@net5101") return t.File("n2.net", 5101);
  if (item == "@exp") return t.File("e.exp", 10);
  if (item == "@key") return t.File("k.key", 10);
  if (item == "@missing") return t.Path("nothing-here");
  if (item == "@dir") return t.Path("");
  return item;
}

std::string Line(const ParamFiles& t, const std::vector<std::string>& items) {
  std::string line;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The comma goes between items only, so an empty item survives as two adjacent commas, or as a
    // leading one when it is the first: {"", "a"} gives ",a".
    if (i) line += ',';
    line += Expand(t, items[i]);
  }
  return line;
}

// Protocol item "2" matches this ini, because the item converts to code 0 and iTejun is "0". Rows
// that spoil some other item start from it.
const IniMap kM1Slot3Bsc = Ini("1", 3, "True", "0");

TEST(StartParamsTest, CheckTable) {
  // Slot items are one character, in either case for letters. On model 1 they are the section
  // number, so "b" is 11 and "C" is 12. On models 2 to 4 eleven is added: "2" is 13 and "3" is 14,
  // while model 2 refuses "0" and "1" and model 3 refuses "3". The UCT size depends on model, slot
  // and protocol: model 1 wants 2048 bytes on slot 0 and 4096 on slot 3, and model 3 takes 2048
  // for item "2" but not for "4". Protocol 8 or 83 needs an EXP path as item 7, and 81 a KEY path
  // as item 8 too.
  const std::vector<Case> cases = {
      {"six items", {"Y", "@uct4k", "@net", "0", "1", "3"}, kM1Slot3Bsc, StartCheck::Refused, kCount},
      {"ten items", {"Y", "@uct4k", "@net", "0", "1", "3", "2", "a", "b", "c"}, kM1Slot3Bsc, StartCheck::Refused,
       kCount},
      {"seven accepted", {"n", "@uct4k", "@net", "0", "1", "3", "2"}, kM1Slot3Bsc, StartCheck::Accepted, ""},
      {"nine accepted for 2", {"N", "@uct4k", "@net", "1", "0", "3", "2", "x", "y"}, kM1Slot3Bsc,
       StartCheck::Accepted, ""},
      {"item0 yes", {"yes", "@uct4k", "@net", "0", "1", "3", "2"}, kM1Slot3Bsc, StartCheck::Refused,
       "ﾊﾟﾗﾒｰﾀｰの「ﾃﾞﾌｫﾙﾄﾓｰﾄﾞ」が不正です。"},
      {"item0 empty", {"", "@uct4k", "@net", "0", "1", "3", "2"}, kM1Slot3Bsc, StartCheck::Refused,
       "ﾊﾟﾗﾒｰﾀｰの「ﾃﾞﾌｫﾙﾄﾓｰﾄﾞ」が不正です。"},
      {"uct missing", {"Y", "@missing", "@net", "0", "1", "3", "2"}, kM1Slot3Bsc, StartCheck::Refused,
       "ﾊﾟﾗﾒｰﾀｰの「UCTﾌｧｲﾙﾊﾟｽ」が不正です。"},
      {"uct is a folder", {"Y", "@dir", "@net", "0", "1", "3", "2"}, kM1Slot3Bsc, StartCheck::Refused,
       "ﾊﾟﾗﾒｰﾀｰの「UCTﾌｧｲﾙﾊﾟｽ」が不正です。"},
      {"net missing", {"Y", "@uct4k", "@missing", "0", "1", "3", "2"}, kM1Slot3Bsc, StartCheck::Refused,
       "ﾊﾟﾗﾒｰﾀｰの「NETﾌｧｲﾙﾊﾟｽ」が不正です。"},
      {"net 5099", {"Y", "@uct4k", "@net5099", "0", "1", "3", "2"}, kM1Slot3Bsc, StartCheck::Refused,
       "ﾊﾟﾗﾒｰﾀｰの「NETﾌｧｲﾙ」のﾌｧｲﾙｻｲｽﾞが不正です。"},
      {"net 5101", {"Y", "@uct4k", "@net5101", "0", "1", "3", "2"}, kM1Slot3Bsc, StartCheck::Refused,
       "ﾊﾟﾗﾒｰﾀｰの「NETﾌｧｲﾙ」のﾌｧｲﾙｻｲｽﾞが不正です。"},
      {"sntp 2", {"Y", "@uct4k", "@net", "2", "1", "3", "2"}, kM1Slot3Bsc, StartCheck::Refused,
       "ﾊﾟﾗﾒｰﾀｰの「SNTP/SNMPﾓｰﾄﾞ」の値が不正です。"},
      {"write mode empty", {"Y", "@uct4k", "@net", "0", "", "3", "2"}, kM1Slot3Bsc, StartCheck::Refused,
       "ﾊﾟﾗﾒｰﾀｰの「書込ﾓｰﾄﾞ」の値が不正です。"},
      {"protocol 82", {"Y", "@uct4k", "@net", "0", "1", "3", "82"}, kM1Slot3Bsc, StartCheck::Refused, kProtocol},
      {"protocol 9", {"Y", "@uct4k", "@net", "0", "1", "3", "9"}, kM1Slot3Bsc, StartCheck::Refused, kProtocol},
      {"protocol 08", {"Y", "@uct4k", "@net", "0", "1", "3", "08"}, kM1Slot3Bsc, StartCheck::Refused, kProtocol},
      {"protocol 8 needs item 7", {"Y", "@uct4k", "@net", "0", "1", "3", "8"}, Ini("1", 3, "True", "8"),
       StartCheck::Refused, kCount},
      {"protocol 8 exp missing", {"Y", "@uct4k", "@net", "0", "1", "3", "8", "@missing"}, Ini("1", 3, "True", "8"),
       StartCheck::Refused, "ﾊﾟﾗﾒｰﾀｰの「EXPﾌｧｲﾙﾊﾟｽ」が不正です。"},
      {"protocol 81 needs item 8", {"Y", "@uct4k", "@net", "0", "1", "3", "81", "@exp"}, Ini("1", 3, "True", "81"),
       StartCheck::Refused, kCount},
      {"protocol 81 key missing", {"Y", "@uct4k", "@net", "0", "1", "3", "81", "@exp", "@missing"},
       Ini("1", 3, "True", "81"), StartCheck::Refused, "ﾊﾟﾗﾒｰﾀｰの「KEYﾌｧｲﾙﾊﾟｽ」が不正です。"},
      {"protocol 83 accepted", {"Y", "@uct4k", "@net", "0", "1", "3", "83", "@exp"}, Ini("1", 3, "True", "83"),
       StartCheck::Accepted, ""},
      {"model unreadable", {"Y", "@uct4k", "@net", "0", "1", "3", "2"}, IniMap{}, StartCheck::Silent, ""},
      {"model not a number", {"Y", "@uct4k", "@net", "0", "1", "3", "2"}, Ini("x", 3, "True", "0"),
       StartCheck::Silent, ""},
      {"slot d", {"Y", "@uct4k", "@net", "0", "1", "d", "2"}, kM1Slot3Bsc, StartCheck::Refused, kSlot},
      {"slot two chars", {"Y", "@uct4k", "@net", "0", "1", "01", "2"}, kM1Slot3Bsc, StartCheck::Refused, kSlot},
      {"model1 slot b", {"Y", "@uct4k", "@net", "0", "1", "b", "2"}, Ini("1", 11, "True", "0"),
       StartCheck::Accepted, ""},
      {"model1 slot C", {"Y", "@uct4k", "@net", "0", "1", "C", "2"}, Ini("1", 12, "True", "0"),
       StartCheck::Accepted, ""},
      {"model0 as model1", {"Y", "@uct4k", "@net", "0", "1", "c", "2"}, Ini("0", 12, "True", "0"),
       StartCheck::Accepted, ""},
      {"model1 slot0 needs 2k", {"Y", "@uct4k", "@net", "0", "1", "0", "1"}, Ini("1", 0, "True", "1"),
       StartCheck::Refused, kUctSize},
      {"model1 slot3 needs 4k", {"Y", "@uct2k", "@net", "0", "1", "3", "2"}, kM1Slot3Bsc, StartCheck::Refused,
       kUctSize},
      {"model2 slot 2", {"Y", "@uct4k", "@net", "0", "1", "2", "2"}, Ini("2", 13, "True", "0"),
       StartCheck::Accepted, ""},
      {"model2 slot 3", {"Y", "@uct4k", "@net", "0", "1", "3", "2"}, Ini("2", 14, "True", "0"),
       StartCheck::Accepted, ""},
      {"model2 slot 1", {"Y", "@uct4k", "@net", "0", "1", "1", "2"}, Ini("2", 12, "True", "0"),
       StartCheck::Refused, kSlot},
      {"model2 slot 0", {"Y", "@uct4k", "@net", "0", "1", "0", "2"}, Ini("2", 11, "True", "0"),
       StartCheck::Refused, kSlot},
      {"model2 uct 2k", {"Y", "@uct2k", "@net", "0", "1", "2", "2"}, Ini("2", 13, "True", "0"),
       StartCheck::Refused, kUctSize},
      {"model3 slot 3", {"Y", "@uct2k", "@net", "0", "1", "3", "2"}, Ini("3", 14, "True", "0"),
       StartCheck::Refused, kSlot},
      {"model3 slot 2 bsc 2k", {"Y", "@uct2k", "@net", "0", "1", "2", "2"}, Ini("3", 13, "True", "0"),
       StartCheck::Accepted, ""},
      {"model3 x25 needs 4k", {"Y", "@uct2k", "@net", "0", "1", "2", "4"}, Ini("3", 13, "True", "4"),
       StartCheck::Refused, kUctSize},
      {"model3 zengin protocol", {"Y", "@uct2k", "@net", "0", "1", "2", "8", "@exp"}, Ini("3", 13, "True", "8"),
       StartCheck::Refused, "ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」の値と、iniの「ﾌﾟﾛﾄｺﾙ」の値が異なります。"},
      {"model3 zengin slot runs bsc", {"Y", "@uct2k", "@net", "0", "1", "2", "2"}, Ini("3", 13, "True", "83"),
       StartCheck::Accepted, ""},
      {"model4 slot c beyond table", {"Y", "@uct4k", "@net", "0", "1", "c", "2"}, Ini("4", 14, "True", "0"),
       StartCheck::Refused, kSlot},
      {"model4 slot 3 unchecked size", {"Y", "@uct2k", "@net", "0", "1", "3", "2"}, Ini("4", 14, "True", "0"),
       StartCheck::Accepted, ""},
      {"slot disabled", {"Y", "@uct4k", "@net", "0", "1", "3", "2"}, Ini("1", 3, "False", "0"), StartCheck::Refused,
       "ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」のｽﾛｯﾄは\r\niniﾌｧｲﾙ上で無効に設定されています。"},
      {"bEnable missing", {"Y", "@uct4k", "@net", "0", "1", "3", "2"}, Ini("1", 3, "", "0"), StartCheck::Silent, ""},
      {"bEnable not a flag", {"Y", "@uct4k", "@net", "0", "1", "3", "2"}, Ini("1", 3, "maybe", "0"),
       StartCheck::Silent, ""},
      {"iTejun missing", {"Y", "@uct4k", "@net", "0", "1", "3", "2"}, Ini("1", 3, "-1", ""), StartCheck::Refused,
       "INIﾌｧｲﾙの読込に失敗しました。"},
      {"protocol differs", {"Y", "@uct4k", "@net", "0", "1", "3", "2"}, Ini("1", 3, "True", "1"),
       StartCheck::Refused, "ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」の値と、iniの「ﾌﾟﾛﾄｺﾙ」の値が異なります。"},
      {"mcu on slot 5", {"Y", "@uct4k", "@net", "0", "1", "5", "0"}, Ini("1", 5, "True", "1"), StartCheck::Refused,
       "ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」で「MCU」が選択されています。\r\n「MCU」で起動するには、ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」を「0」に、"
       "\r\niniﾌｧｲﾙの「機種」を「TQ-5170」設定して下さい。"},
      {"mcu on slot 0", {"Y", "@uct2k", "@net", "0", "1", "0", "0"}, Ini("1", 0, "True", "1"), StartCheck::Accepted,
       ""},
  };
  for (const auto& c : cases) {
    // Names the row in a failure, since the checks below are the same lines for the whole table.
    SCOPED_TRACE(c.name);
    // A new folder for each row, so that no file of an earlier row can make a later one pass.
    ParamFiles t;
    // Line creates the files while the arguments are evaluated, hence before the check looks for
    // them.
    StartCheckResult r = CheckCommandLine(Line(t, c.items), Reader(c.ini));
    EXPECT_EQ(r.outcome, c.outcome);
    // Compared for each outcome, so an accepted or silent row that still produced a text would
    // fail.
    EXPECT_EQ(r.message, c.message);
  }
}

TEST(StartParamsTest, EmptyLineIsInteractive) {
  // The ini is empty too. A seven-item line with such an ini ends Silent, so this shows that an
  // empty line is settled without needing the model.
  EXPECT_EQ(CheckCommandLine("", Reader({})).outcome, StartCheck::Interactive);
}

TEST(StartParamsTest, AcceptedFillsParams) {
  struct P {
    std::vector<std::string> items;
    IniMap ini;
    // Filled by position, in the order in which the fields are compared below.
    StartParams want;
  };
  ParamFiles t;
  // Real paths are used instead of tokens, because the same strings must come back in the result.
  // The UCT file has 4096 bytes, as the slots used here need the larger size.
  const std::string uct = t.File("u.uct", 4096), net = t.File("n.net", 5100), exp = t.File("e.exp", 3),
                    key = t.File("k.key", 3);
  // In the first row "Y" gives DefaultMode -1, "1" gives SntpSnmpMode 1, write mode "0" turns into
  // ViewOnly -1, "b" into slot 11 and protocol "2" into code 0. The second row shows "n" as 0 and,
  // on model 2, item "3" as slot 14. The third has bEnable "-1", which counts as enabled just like
  // "True". The last passes a KEY path with protocol 83, which does not use it, so KeyFile stays
  // empty.
  const std::vector<P> cases = {
      {{"Y", uct, net, "1", "0", "b", "2"}, Ini("1", 11, "True", "0"), {-1, -1, uct, net, 1, -1, 11, 0, "", ""}},
      {{"n", uct, net, "0", "1", "3", "8", exp}, Ini("2", 14, "True", "8"), {-1, 0, uct, net, 0, 0, 14, 8, exp, ""}},
      {{"y", uct, net, "0", "1", "3", "81", exp, key},
       Ini("1", 3, "-1", "81"),
       {-1, -1, uct, net, 0, 0, 3, 81, exp, key}},
      {{"N", uct, net, "0", "1", "3", "83", exp, key},
       Ini("1", 3, "True", "83"),
       {-1, 0, uct, net, 0, 0, 3, 83, exp, ""}},
  };
  for (const auto& c : cases) {
    std::string line;
    for (std::size_t i = 0; i < c.items.size(); ++i) line += (i ? "," : "") + c.items[i];
    SCOPED_TRACE(line);
    StartCheckResult r = CheckCommandLine(line, Reader(c.ini));
    // ASSERT_ ends the test here, since the fields below mean nothing for a refused line; the
    // message tells why it was refused.
    ASSERT_EQ(r.outcome, StartCheck::Accepted) << r.message;
    const StartParams& p = r.params;
    // CmdLineMode is -1 in all four rows: an accepted line is what sets it.
    EXPECT_EQ(p.CmdLineMode, c.want.CmdLineMode);
    EXPECT_EQ(p.DefaultMode, c.want.DefaultMode);
    EXPECT_EQ(p.UctFile, c.want.UctFile);
    EXPECT_EQ(p.NetFile, c.want.NetFile);
    EXPECT_EQ(p.SntpSnmpMode, c.want.SntpSnmpMode);
    EXPECT_EQ(p.ViewOnly, c.want.ViewOnly);
    EXPECT_EQ(p.Slot, c.want.Slot);
    EXPECT_EQ(p.Protocol, c.want.Protocol);
    EXPECT_EQ(p.ExpFile, c.want.ExpFile);
    EXPECT_EQ(p.KeyFile, c.want.KeyFile);
  }
}

TEST(StartParamsTest, ProtocolCodes) {
  // The low items are not their own codes: "0" and "1" both give 1, "2" gives 0 and "3" gives 2.
  // From "4" on, item and code are equal. The code, not the item, is what is compared with iTejun,
  // so "2" fits an ini value of 0 and conflicts with 1.
  const std::pair<const char*, int> cases[] = {{"0", 1}, {"1", 1}, {"2", 0}, {"3", 2}, {"4", 4},  {"5", 5},
                                               {"6", 6}, {"7", 7}, {"8", 8}, {"81", 81}, {"83", 83}};
  for (const auto& [text, code] : cases) EXPECT_EQ(ParamProtocolCode(text), code) << text;
}

TEST(StartParamsTest, SplitKeepsEmptyItemsAndBlanks) {
  // Five items come out: the doubled comma and the one at the end each give an empty item, and
  // blanks beside a comma stay part of their item. The count check relies on empty items being
  // kept, as dropping one would shift those after it.
  EXPECT_EQ(SplitCommandLine("a,,b , c,"), (std::vector<std::string>{"a", "", "b ", " c", ""}));
  // Arguments are joined by a single blank, which restores a path that the shell had split at its
  // blank. The commas are left alone, so "x" and "y" become the one item "x y".
  EXPECT_EQ(JoinCommandLine({"Y,/a b/c.uct,x", "y"}), "Y,/a b/c.uct,x y");
}

}  // namespace
}  // namespace kiptel
