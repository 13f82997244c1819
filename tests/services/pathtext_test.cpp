// A file's name as the program's text: what a window shows of a path that
// went through the program's CP932 texts is the name as typed.
#include "app/services/pathtext.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp932.h"

namespace kiptel {
namespace {

struct NameCase {
  const char* what;
  std::string path;       // file-system bytes
  std::string shown;      // UTF-8 a window shows
  bool plainCp932;        // PathText is the plain CP932 of the name
};

const NameCase kNames[] = {
    {"ascii", "/data/site.cfg5", "/data/site.cfg5", true},
    {"japanese", "/データ/設定１.cfg5", "/データ/設定１.cfg5", true},
    {"half-width kana", "/data/ｾｯﾄｱｯﾌﾟ.cfg5", "/data/ｾｯﾄｱｯﾌﾟ.cfg5", true},
    // Characters CP932 has no code for: a four-byte one, a two-byte one.
    {"outside cp932", "/data/𠮷野家.cfg5", "/data/𠮷野家.cfg5", false},
    {"latin", "/data/año.cfg5", "/data/año.cfg5", false},
    // A byte that is no UTF-8 (a name written in another encoding).
    {"not utf-8", "/data/\x90\xDD.cfg5", "/data/\xEF\xBF\xBD\xEF\xBF\xBD.cfg5", false},
};

TEST(PathText, NamesShowAsTypedThroughCp932Texts) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.what);
    const std::string text = PathText(c.path);
    EXPECT_EQ(ShownText(text), c.shown);
    EXPECT_EQ(PathUtf8(c.path), c.shown);
    if (c.plainCp932) {
      EXPECT_EQ(text, Cp(c.path));
    }
    // Inside a message of the program's words, before and after it.
    const std::string message = Cp("ﾌｧｲﾙを読み込めませんでした。\r\n") + text + Cp("\r\nﾌｧｲﾙが空です。");
    EXPECT_EQ(ShownText(message), "ﾌｧｲﾙを読み込めませんでした。\r\n" + c.shown + "\r\nﾌｧｲﾙが空です。");
    EXPECT_EQ(ShownText(CpKeepingNames("読込元 ：" + c.path)), "読込元 ：" + c.shown);
  }
}

TEST(PathText, TextWithoutKeptNamesShowsAsTheCodecShowsIt) {
  // A mark with no character behind it, a mark at the end, bytes that are
  // no CP932.
  for (const std::string& bytes : {std::string("a\xFD" "b"), std::string("a\xFD"), std::string("\x81\x20"),
                                   std::string("\xFD\xC3")}) {
    EXPECT_EQ(ShownText(bytes), Cp932ToUtf8Lossy(bytes));
  }
}

}  // namespace
}  // namespace kiptel
