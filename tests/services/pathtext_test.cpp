// A file's name as the program's text: what a window shows of a path that
// went through the program's CP932 texts is the name as typed.
#include "app/services/pathtext.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Texts of the unit's: only what CP932 decodes shows, each byte that is no
// CP932 character as U+FFFD; the mark and the UTF-8 bytes of a character
// CP932 lacks behind it (as a kept character of a file's name is held)
// show as what CP932 reads them as, never as that character; through UnitText
// into a text of the program, the same shows beside a kept name, and each
// shown character is as wide in a printout as it shows.
TEST(PathText, UnitTextsShowOnlyWhatCp932Decodes) {
  const std::string kMark = "\xEF\xBF\xBD";  // U+FFFD
  struct UnitCase {
    const char* what;
    std::string bytes;  // as the unit sent them
    std::string shown;  // UTF-8
  };
  const UnitCase kCases[] = {
      {"ascii", "TQ-PRG01", "TQ-PRG01"},
      {"japanese", Cp("ﾌﾟﾛｸﾞﾗﾑ漢字"), "ﾌﾟﾛｸﾞﾗﾑ漢字"},
      // (as a name's "ñ" is kept: the bytes read as two half-width kana)
      {"the mark before the bytes of \"ñ\"", "A\xFD\xC3\xB1" "B", "A" + kMark + "ﾃｱB"},
      {"the mark before a japanese character", "\xFD" + Cp("漢"), kMark + "漢"},
      {"the mark alone at the end", "AB\xFD", "AB" + kMark},
      {"a lead byte without its trail", "\x81 X", kMark + " X"},
      {"bytes no character reads as", "\xFD\xFE\xFF\x80\xA0", kMark + kMark + kMark + kMark + kMark},
  };
  const std::string name = PathText("/data/𠮷.cfg5");
  for (const UnitCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShownUnitText(c.bytes), c.shown);
    const std::string text = UnitText(c.bytes);
    EXPECT_EQ(ShownText(text), c.shown);
    EXPECT_EQ(ShownText(Cp("値：") + text + Cp("  読込元 ：") + name), "値：" + c.shown + "  読込元 ：/data/𠮷.cfg5");
    // A text that decodes whole stays the bytes it is.
    if (Cp932IsValid(c.bytes)) {
      EXPECT_EQ(text, c.bytes);
    }
    // One printed character for each shown one, each as wide as it shows.
    int cells = 0;
    std::size_t chars = 0;
    for (std::size_t pos = 0; pos < text.size(); ++chars) {
      const ShownChar one = ShownCharAt(text, pos);
      ASSERT_GT(one.bytes, 0u);
      cells += one.cells;
      pos += one.bytes;
    }
    EXPECT_EQ(chars, static_cast<std::size_t>(std::count_if(c.shown.begin(), c.shown.end(), [](char b) {
                       return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
                     })));
    EXPECT_EQ(cells, static_cast<int>(Utf8Cp932Width(c.shown)));
  }
}

}  // namespace
}  // namespace kiptel
