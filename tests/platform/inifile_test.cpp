#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/services/temp_dir.h"

namespace kiptel {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

const char kSample[] =
    "; settings\n"
    "[Slot_Info_0]\r\n"
    "  bEnable = True \r\n"
    "iCom=1\n"
    "noequals line\n"
    "quoted=\"a b\"\n"
    "single='x'\n"
    "half=\"open\n"
    "bEnable=False\n"            // a second key of the same name: the first wins
    "\n"
    "[slot_info_0]\n"            // a second section of the same name: the first wins
    "iCom=9\n"
    "[Other]\n"
    "name=\x83J\x83X\x83^\x83\x80\n"   // カスタム in CP932
    ";iCom=5\n";

TEST(IniFile, GetFindsSectionsAndKeysWithoutRegardToCase) {
  const IniFile ini = IniFile::Parse(kSample);
  struct {
    const char* section;
    const char* key;
    std::optional<std::string> expect;
  } cases[] = {
      {"SLOT_INFO_0", "BENABLE", "True"},      // blanks trimmed, first key wins
      {" slot_info_0 ", "icom", "1"},          // first section wins
      {"SLOT_INFO_0", "quoted", "a b"},        // matching quotes removed
      {"SLOT_INFO_0", "single", "x"},
      {"SLOT_INFO_0", "half", "\"open"},       // no matching quote: kept
      {"SLOT_INFO_0", "noequals line", std::nullopt},
      {"Other", "name", "\x83J\x83X\x83^\x83\x80"},
      {"Other", ";iCom", std::nullopt},        // comments are no keys
      {"Other", "iCom", std::nullopt},
      {"Missing", "iCom", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.Get(c.section, c.key), c.expect) << c.section << "/" << c.key;
}

TEST(IniFile, SetReplacesAppendsAndKeepsEverythingElse) {
  IniFile ini = IniFile::Parse(kSample);
  EXPECT_TRUE(ini.Set("SLOT_INFO_0", "BENABLE", "False"));     // replaced, line keeps its spelling
  EXPECT_TRUE(ini.Set("slot_info_0", "iTejun", "4"));          // appended after the section's last line
  EXPECT_TRUE(ini.Set("New", "k", "v"));                       // new section at the end
  EXPECT_TRUE(ini.Set("Other", "empty", ""));
  EXPECT_EQ(ini.Text(),
            "; settings\r\n"
            "[Slot_Info_0]\r\n"
            "bEnable=False\r\n"
            "iCom=1\r\n"
            "noequals line\r\n"
            "quoted=\"a b\"\r\n"
            "single='x'\r\n"
            "half=\"open\r\n"
            "bEnable=False\r\n"
            "iTejun=4\r\n"
            "\r\n"
            "[slot_info_0]\r\n"
            "iCom=9\r\n"
            "[Other]\r\n"
            "name=\x83J\x83X\x83^\x83\x80\r\n"
            ";iCom=5\r\n"
            "empty=\r\n"
            "[New]\r\n"
            "k=v\r\n");
}

// Sections are looked up through an index of the header lines: it must
// follow every change and never outlive the lines it was made from (a copy,
// a moved-from file, lines moved by a growing file).
TEST(IniFile, SectionsAreFoundAfterChangesAndInCopies) {
  std::optional<IniFile> original = IniFile::Parse("[A]\nk=1\n[B]\nk=2\n");
  ASSERT_EQ(original->Get("b", "k"), "2");
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(original->Set("S" + std::to_string(i), "k", std::to_string(i)));
  EXPECT_EQ(original->Get("A", "k"), "1");
  EXPECT_EQ(original->Get("S199", "k"), "199");
  IniFile copy = *original;
  IniFile moved = std::move(*original);
  original.reset();
  EXPECT_EQ(copy.Get("S7", "k"), "7");
  EXPECT_EQ(moved.Get("B", "k"), "2");
  ASSERT_TRUE(copy.Remove("A", "k"));
  EXPECT_EQ(copy.Get("A", "k"), std::nullopt);
  EXPECT_EQ(copy.Get("B", "k"), "2");
  ASSERT_TRUE(copy.Set("A", "k", "3"));
  EXPECT_EQ(copy.Get("a", "K"), "3");
  copy = IniFile::Parse("[Z]\nk=z\n");
  EXPECT_EQ(copy.Get("Z", "k"), "z");
  EXPECT_EQ(copy.Get("B", "k"), std::nullopt);
}

TEST(IniFile, SetRefusesNamesThatCannotBeWrittenBack) {
  IniFile ini;
  struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"", "k", "v"}, {"  ", "k", "v"}, {"s", " ", "v"}, {"s", "k", "a\r\nb"}, {"s\n", "k", "v"},
      {"s]", "k", "v"}, {"s", "a=b", "v"}, {"s", ";k", "v"}, {"s", "[k", "v"},
  };
  for (const auto& c : cases) EXPECT_FALSE(ini.Set(c.section, c.key, c.value)) << c.section << "/" << c.key;
  EXPECT_TRUE(ini.Empty());
}

// Trail bytes of two-byte CP932 characters look like ASCII letters or "]":
// they neither fold case nor close a section name.
TEST(IniFile, TwoByteCharactersInNamesCompareExactly) {
  const IniFile ini = IniFile::Parse(
      "[\x83\x41]\n"        // ア (trail byte "A")
      "k=a\n"
      "[\x83\x61]\n"        // ヂ (trail byte "a")
      "k=b\n"
      "[\x83\x5D" "1]\n"       // ゾ1 (trail byte "]")
      "\x83\x41k=c\n");     // key アk
  struct {
    const char* section;
    const char* key;
    std::optional<std::string> expect;
  } cases[] = {
      {"\x83\x41", "K", "a"},
      {"\x83\x61", "k", "b"},
      {"\x83\x5D" "1", "\x83\x41K", "c"},
      {"\x83\x5D" "1", "\x83\x61k", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.Get(c.section, c.key), c.expect) << c.section << "/" << c.key;
  IniFile out;
  EXPECT_TRUE(out.Set("\x83\x5D", "k", "v"));  // a "]" trail byte is no bracket
  EXPECT_EQ(out.Text(), "[\x83\x5D]\r\nk=v\r\n");
}

TEST(IniFile, RemoveTakesOnlyTheFirstKey) {
  IniFile ini = IniFile::Parse("[a]\nk=1\nk=2\n");
  EXPECT_TRUE(ini.Remove("A", "K"));
  EXPECT_EQ(ini.Get("a", "k"), "2");
  EXPECT_FALSE(ini.Remove("a", "x"));
  EXPECT_FALSE(ini.Remove("b", "k"));
}

TEST(IniFile, LoadAndSaveFiles) {
  TempDir dir;
  const auto path = dir.path() / "x.ini";
  IniFile ini;
  EXPECT_TRUE(ini.Load(path));  // missing: empty
  EXPECT_TRUE(ini.Empty());
  WriteBytes(path, "[s]\nk=1");  // no final line end
  ASSERT_TRUE(ini.Load(path));
  EXPECT_EQ(ini.Get("s", "k"), "1");
  ini.Set("s", "k", "2");
  ASSERT_TRUE(ini.Save(path));
  EXPECT_EQ(ReadBytes(path), "[s]\r\nk=2\r\n");
  // Only the target is left in the folder (no temporary files).
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
  // A folder in place of the file cannot be read.
  EXPECT_FALSE(ini.Load(dir.path()));
}

TEST(IniFile, FailedSaveLeavesNothingBehind) {
  TempDir dir;
  IniFile ini = IniFile::Parse("[s]\nk=1\n");
  EXPECT_FALSE(ini.Save(dir.path() / "missing" / "x.ini"));
  // A folder of that name cannot be replaced by the rename.
  std::filesystem::create_directory(dir.path() / "d.ini");
  std::filesystem::create_directory(dir.path() / "d.ini" / "keep");
  EXPECT_FALSE(ini.Save(dir.path() / "d.ini"));
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(IniFile, ProfileFunctions) {
  TempDir dir;
  const auto path = dir.path() / "p.ini";
  EXPECT_EQ(GetProfileString(path, "s", "k", "dflt"), "dflt");
  EXPECT_TRUE(WriteProfileString(path, "S", "K", std::string(300, 'x')));
  EXPECT_EQ(GetProfileString(path, "s", "k", "dflt"), std::string(255, 'x'));
  EXPECT_EQ(GetProfileString(path, "s", "k", "dflt", 1000), std::string(300, 'x'));
  EXPECT_FALSE(WriteProfileString(path, "", "K", "v"));
  EXPECT_FALSE(WriteProfileString(dir.path() / "no" / "p.ini", "S", "K", "v"));
}

}  // namespace
}  // namespace kiptel
