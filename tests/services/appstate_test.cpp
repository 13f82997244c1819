/*
 * Checks how the program state is loaded from Kiptel2.ini at start and written back at exit. The
 * tests write an ini text into a temporary program folder, run InitAppState, look at the global
 * state behind App() and at what the fake user interface recorded, and often run
 * SaveAppStateAtExit to compare the file bytes. Because that state is global, it is reset around a
 * test, and the paths must be set after the reset and before the load. Further tests cover how the
 * program folder is chosen, the file names below it and the slot range of a model.
 */
#include "app/services/appstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/services/accesscode.h"
#include "app/services/filecause.h"
#include "platform/cp932.h"
#include "platform/inifile.h"
#include "tests/services/temp_dir.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

using Keys = std::vector<std::pair<std::string, std::string>>;

// An ini file as the program writes it for `model`, with each slot section's
// keys passed through `edit` first (LF line ends: reading takes both).
std::string MakeIni(int model, int tftp, const std::function<void(int, Keys&)>& edit = {},
                    const std::string& tail = "[FBSWFORM]\niFBSWFORM=1\n") {
  // The range has to match what the program enables for the model: 13 alone for model 3, 13 and 14
  // for model 2, and 0 to 12 for other codes. Code 0 takes that last branch, which fits its
  // running as model 1.
  const int first = model == 3 ? 13 : (model == 2 ? 13 : 0);
  const int last = model == 3 ? 13 : (model == 2 ? 14 : 12);
  std::string text;
  for (int n = 0; n < 15; ++n) {
    Keys keys = {{"bEnable", n >= first && n <= last ? "True" : "False"},
                 {"iCom", "0"},
                 {"iTejun", n == 0 ? "1" : "0"},
                 {"iTq5170", std::to_string(model)},
                 {"iComPort", "0"},
                 {"bLanCon", "False"},
                 {"iIpAdr_1", "0"},
                 {"iIpAdr_2", "0"},
                 {"iIpAdr_3", "0"},
                 {"iIpAdr_4", "0"},
                 {"iPortNo", "999"},
                 {"iTftpPortNo", std::to_string(tftp)}};
    // The default edit is an empty std::function, and calling that would throw, so it is tested
    // first. An edit gets the whole key list, so it can change, drop or append keys of a section
    // before the text is built.
    if (edit) edit(n, keys);
    text += "[SLOT_INFO_" + std::to_string(n) + "]\n";
    for (const auto& [k, v] : keys) text += k + "=" + v + "\n";
  }
  return text + tail;
}

// Only a key that is already in the list is changed, and the name must match exactly. An unknown
// name does nothing and gives no error, so a misspelt key leaves the section as it was.
void SetKey(Keys& keys, const std::string& key, const std::string& value) {
  for (auto& kv : keys)
    if (kv.first == key) kv.second = value;
}

// Removes the whole line from the section. This differs from setting an empty value, which leaves
// the key in the file and has its own test.
void DropKey(Keys& keys, const std::string& key) {
  std::erase_if(keys, [&](const auto& kv) { return kv.first == key; });
}

// Shared base: a fresh global state on a temporary folder that starts without an ini file. A test
// that wants one writes it to IniPath() before it calls InitAppState.
class AppStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first because the paths are part of the state; the other way round it could
    // wipe the folder just set. Tests that reset again in a loop assign the paths again for the
    // same reason.
    ResetAppState();
    App().paths = BuildAppPaths(dir.path());
  }
  void TearDown() override { ResetAppState(); }

  // Read from the global state at each call and not stored, so it follows a later InitAppPaths to
  // another folder.
  const fs::path& IniPath() const { return App().paths.IniPath; }

  // The expected files are compared byte by byte, so line ends, key order and spelling all count.
  static std::string Golden(const std::string& name) {
    return ReadBytes(fs::path(KIPTEL_GOLDEN_DIR) / name);
  }

  // Starts with `ini` as the file (nullopt: no file), runs the exit, and
  // returns the file written.
  std::string RunAndExit() {
    // The load takes whatever is on disk at App().paths, so the caller prepares the file, or
    // leaves it out, beforehand. The returned text is what the save left there.
    InitAppState();
    EXPECT_TRUE(SaveAppStateAtExit());
    return ReadBytes(IniPath());
  }

  TempDir dir;
  testing::FakeUi ui;
};

TEST_F(AppStateTest, FirstStartWithoutIniFile) {
  int loads = 0;
  // The hook counts its calls. One load must run it once, here with no ini file and in the
  // missing-key test on the damaged-file road.
  App().readZtcpDefExtra = [&] { ++loads; };
  EXPECT_EQ(InitAppState(), -1);
  const AppState& a = App();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(a.ModelKind, 1);
  EXPECT_EQ(a.ModelName, "TQ-5180");
  EXPECT_EQ(a.SlotRange, (SlotRangeT{0, 12}));
  for (int n = 0; n < 15; ++n) {
    EXPECT_EQ(a.ini.SlotTable[n].bEnable, n <= 12 ? -1 : 0) << n;
    EXPECT_EQ(a.ini.SlotTable[n].itejun, n == 0 ? 1 : 0) << n;
    EXPECT_EQ(a.SlotProtocol[n], n == 0 ? 1 : 0) << n;
    EXPECT_EQ(a.ini.SlotLanAddr[n], LanAddr{}) << n;
  }
  EXPECT_EQ(a.ConnIsLan, 0);
  EXPECT_EQ(a.ini.iComPort, 0);
  EXPECT_EQ(a.ini.iTftpPortNo, 0);
  EXPECT_EQ(a.ini.iDelayZipCERT, 5000);
  EXPECT_EQ(a.ini.iDelayUnZip, 0);
  EXPECT_EQ(a.NewMcuFormat, 0);
  EXPECT_EQ(a.CurSlot, 0);
  EXPECT_EQ(a.LcgnCount, 4);
  EXPECT_EQ(a.PickCancelled, 1);
  EXPECT_TRUE(ui.mainWindow.menuCalls().empty());  // format items keep no mark
  // The load alone creates no file; the defaults reach the disk only with the save at exit below.
  EXPECT_FALSE(fs::exists(IniPath()));
  ASSERT_TRUE(SaveAppStateAtExit());
  EXPECT_EQ(ReadBytes(IniPath()), Golden("first_start.ini"));
}

TEST_F(AppStateTest, CompleteFileIsReadAsWritten) {
  WriteBytes(IniPath(), MakeIni(2, 69, [](int n, Keys& k) {
    if (n == 14) {
      SetKey(k, "iCom", "1");
      SetKey(k, "bLanCon", "True");
      SetKey(k, "iIpAdr_1", "192");
      SetKey(k, "iIpAdr_4", "10");
      SetKey(k, "iPortNo", "5000");
      SetKey(k, "iComPort", "2");
    }
  }) + "[EXPPARAM]\niDelayZipCERT=1200\niDelayUnZip=300\n");
  InitAppState();
  const AppState& a = App();
  EXPECT_EQ(a.ModelKind, 2);
  EXPECT_EQ(a.ModelName, "TQ-5160");
  EXPECT_EQ(a.SlotRange, (SlotRangeT{13, 14}));
  // Without parameter mode the current slot is the first of the model's range, here 13 of 13 to
  // 14.
  EXPECT_EQ(a.CurSlot, 13);
  EXPECT_EQ(a.ConnIsLan, -1);
  EXPECT_EQ(a.ini.iComPort, 2);
  EXPECT_EQ(a.ini.iTftpPortNo, 69);
  EXPECT_EQ(a.ini.SlotTable[14].iCom, 1);
  EXPECT_EQ(a.ini.SlotLanAddr[14], (LanAddr{{192, 0, 0, 10}, 5000}));
  EXPECT_EQ(a.ini.iDelayZipCERT, 1200);
  EXPECT_EQ(a.ini.iDelayUnZip, 300);
  EXPECT_EQ(a.NewMcuFormat, -1);
  EXPECT_EQ(ui.mainWindow.Menu("menuNEWMCU", MenuProp::Checked), true);
  EXPECT_EQ(ui.mainWindow.Menu("menuOLDMCU", MenuProp::Checked), false);
}

TEST_F(AppStateTest, MissingKeyKeepsTheFileAsideAndResetsToModel1) {
  // Model 2, slot 7 without "iPortNo"; the earlier sections' TFTP port stays.
  WriteBytes(IniPath(), MakeIni(2, 69, [](int n, Keys& k) {
    // Code 4 would give slot 1 protocol 3 and the X25 layout. Slot 1 is read before the gap in
    // slot 7, so the zeros expected below show that values already taken from the file are derived
    // anew after the reset.
    if (n == 1) SetKey(k, "iTejun", "4");
    if (n == 7) DropKey(k, "iPortNo");
  }));
  App().NewMcuFormat = -1;
  int loads = 0;
  App().readZtcpDefExtra = [&] { ++loads; };
  // The message comes up inside InitAppState, so its answer has to be set before the load.
  ui.dialogs.AnswerAllMessages(kAnswerOk);
  // Taken before the load, because the load moves the file to the ".bad" name.
  const std::string text = ReadBytes(IniPath());
  InitAppState();
  EXPECT_FALSE(fs::exists(IniPath()));
  EXPECT_EQ(ReadBytes(IniPath().string() + ".bad"), text);
  EXPECT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(App().ModelKind, 1);
  EXPECT_EQ(App().SlotRange, (SlotRangeT{0, 12}));
  // Slots 0 to 6 were read before the gap and had already set the port to 69. The reset to model 1
  // renews the slot table but not this value.
  EXPECT_EQ(App().ini.iTftpPortNo, 69);
  EXPECT_EQ(App().NewMcuFormat, -1);             // FBSWFORM not read: kept
  // Reading the format sets the menu marks, as the format tests show, so an empty call list means
  // that the load stopped before that step.
  EXPECT_TRUE(ui.mainWindow.menuCalls().empty());
  EXPECT_EQ(App().SlotProtocol[1], 0);           // derived again from the defaults
  EXPECT_EQ(App().SlotLayoutX25[1], 0);
  ASSERT_TRUE(SaveAppStateAtExit());
  EXPECT_EQ(ReadBytes(IniPath()), Golden("missing_key.ini"));
}

TEST_F(AppStateTest, EmptyValuesCountAsMissing) {
  // Both texts are treated like a key that is not there, so one such value in slot 4 sends the
  // whole file down the damaged-file road.
  for (const char* value : {"", "get_string_err"}) {
    ResetAppState();
    App().paths = BuildAppPaths(dir.path());
    ui.dialogs.Clear();
    ui.dialogs.AnswerAllMessages(kAnswerOk);
    WriteBytes(IniPath(), MakeIni(3, 0, [&](int n, Keys& k) {
      if (n == 4) SetKey(k, "iCom", value);
    }));
    InitAppState();
    EXPECT_FALSE(fs::exists(IniPath())) << value;
    EXPECT_TRUE(fs::exists(IniPath().string() + ".bad")) << value;
    EXPECT_EQ(App().ModelKind, 1) << value;
    EXPECT_EQ(ui.dialogs.messages().size(), 1u) << value;
  }
}

// A damaged file is kept as "Kiptel2.ini.bad", the user is told once, and
// the defaults are written at exit beside it.
TEST_F(AppStateTest, DamagedFileIsKeptAsideAndTheUserTold) {
  const std::string zeros(4096, '\0');  // what a crash may leave of a file
  // A section for model 2 with port 69 is 150 bytes for slots 0 to 9. The cut at 700 thus keeps
  // slots 0 to 3 (600 bytes) and 100 bytes of slot 4, ending just after "iIpAdr_2=0". In the CP932
  // case, 0x81 opens a two-byte character that 0x20 cannot complete. The remaining cases are
  // well-formed ini text with one bad value in slot 4.
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"zeros", zeros},
      {"zeros after slot 3", MakeIni(2, 69).substr(0, 700) + zeros},
      {"bytes that are no CP932", MakeIni(2, 69).substr(0, 700) + "\x81\x20\xFF\xFF"},
      {"a boolean that is no boolean", MakeIni(2, 69, [](int n, Keys& k) { if (n == 4) SetKey(k, "bEnable", "maybe"); })},
      {"a number that is no number", MakeIni(2, 69, [](int n, Keys& k) { if (n == 4) SetKey(k, "iCom", "abc"); })},
      {"a number out of range", MakeIni(2, 69, [](int n, Keys& k) { if (n == 4) SetKey(k, "iCom", "40000"); })},
      {"a fraction", MakeIni(2, 69, [](int n, Keys& k) { if (n == 4) SetKey(k, "iIpAdr_2", "1.5"); })},
      {"a port of eleven digits", MakeIni(2, 69, [](int n, Keys& k) { if (n == 4) SetKey(k, "iPortNo", "99999999999"); })},
  };
  const fs::path bad = IniPath().string() + ".bad";
  for (const Case& c : cases) {
    ResetAppState();
    App().paths = BuildAppPaths(dir.path());
    ui.dialogs.Clear();
    ui.dialogs.AnswerAllMessages(kAnswerOk);
    WriteBytes(IniPath(), c.text);
    InitAppState();
    // The cases share one folder, so from the second one on a ".bad" file already exists. The
    // newer damaged file must replace it whole.
    EXPECT_EQ(ReadBytes(bad), c.text) << c.what;
    EXPECT_FALSE(fs::exists(IniPath())) << c.what;
    EXPECT_EQ(App().ModelKind, 1) << c.what;
    ASSERT_EQ(ui.dialogs.messages().size(), 1u) << c.what;
    EXPECT_EQ(ui.dialogs.messages()[0].text, DamagedIniMessage(IniPath(), Failure(FileCause::NotItsFormat), bad))
        << c.what;
    EXPECT_EQ(ui.dialogs.messages()[0].title, kAppTitleStart) << c.what;
    ASSERT_TRUE(SaveAppStateAtExit());
    // The section name is 13 characters, so the fourteenth shows that the save writes CR LF,
    // although the files made here use LF.
    EXPECT_EQ(ReadBytes(IniPath()).substr(0, 14), "[SLOT_INFO_0]\r") << c.what;
    // The next start reads the new file and says nothing.
    InitAppState();
    // The count is still 1 from the load above, as the fake dialogs were not cleared in between.
    // The kept ".bad" file must also outlive this good start.
    EXPECT_EQ(ui.dialogs.messages().size(), 1u) << c.what;
    EXPECT_EQ(ReadBytes(bad), c.text) << c.what;
  }
  // Pins the full text: what happened, the path, the cause, then where the old file is. The
  // message is CP932, so the UTF-8 literal is converted before the comparison.
  EXPECT_EQ(DamagedIniMessage("/p/Kiptel2.ini", Failure(FileCause::Empty), "/p/Kiptel2.ini.bad"),
            Utf8ToCp932Lossy("Kiptel2.iniを読み込めませんでした。初期値で起動します。\r\n/p/Kiptel2.ini\r\nﾌｧｲﾙが空です。\r\n"
                             "元のﾌｧｲﾙは次のﾌｧｲﾙに残してあります。\r\n/p/Kiptel2.ini.bad"));
}

TEST_F(AppStateTest, UnreadableFileIsKeptAsideOrLeftAlone) {
  ui.dialogs.AnswerAllMessages(kAnswerOk);
  const fs::path bad = IniPath().string() + ".bad";
  // A folder in place of the file cannot be read: it is moved aside.
  fs::create_directories(IniPath() / "inner");
  InitAppState();
  EXPECT_TRUE(fs::is_directory(bad / "inner"));
  ASSERT_TRUE(SaveAppStateAtExit());
  EXPECT_TRUE(fs::is_regular_file(IniPath()));
  EXPECT_EQ(ui.dialogs.messages().at(0).text, DamagedIniMessage(IniPath(), Failure(FileCause::NotAFile), bad));

  // When it cannot be moved (a folder holds the other name), it stays where
  // it is, the message names it, and the exit does not write over it.
  ui.dialogs.Clear();
  ui.dialogs.AnswerAllMessages(kAnswerOk);
  const std::string zeros(100, '\0');
  // The ".bad" name is now a folder with content, and a file cannot be renamed over a folder. That
  // forces the case where setting aside fails.
  WriteBytes(IniPath(), zeros);
  ResetAppState();
  App().paths = BuildAppPaths(dir.path());
  InitAppState();
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.messages()[0].text, DamagedIniMessage(IniPath(), Failure(FileCause::NotItsFormat), IniPath()));
  // The save refuses and reports it, since writing would destroy the only copy of the user's file.
  // The zeros must still be there afterwards.
  EXPECT_FALSE(SaveAppStateAtExit());
  EXPECT_EQ(ReadBytes(IniPath()), zeros);
}

TEST_F(AppStateTest, ProtocolCodesThreeAndFourSwap) {
  const char* codes[15] = {"1", "3", "4", "5", "81", "82", "83", "8", "9", "2", "6", "7", "0", "0", "0"};
  // The running protocol and the code in the file are two separate values. Code 3 becomes protocol
  // 4 and code 4 becomes 3, while itejun keeps the file's code so that a save does not swap it.
  // The X25 layout follows the file codes 4 and 5: slot 2 with code 4 has protocol 3 and layout 1.
  const std::int32_t kind[15] = {1, 4, 3, 5, 81, 82, 83, 8, 0, 2, 6, 7, 0, 0, 0};  // 9: unknown, left as it was
  const std::int32_t x25[15] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  WriteBytes(IniPath(), MakeIni(1, 0, [&](int n, Keys& k) { SetKey(k, "iTejun", codes[n]); }));
  InitAppState();
  for (int n = 0; n < 15; ++n) {
    EXPECT_EQ(App().SlotProtocol[n], kind[n]) << n;
    EXPECT_EQ(App().SlotLayoutX25[n], x25[n]) << n;
    EXPECT_EQ(App().ini.SlotTable[n].itejun, std::atoi(codes[n])) << n;
  }
}

TEST_F(AppStateTest, KeysAreFoundWithoutRegardToCase) {
  // The key names are lowered first, so the SetKey calls after it must use the lowered names to
  // find them.
  std::string text = MakeIni(1, 0, [](int n, Keys& k) {
    if (n == 3) {
      for (auto& kv : k)
        for (auto& c : kv.first) c = static_cast<char>(std::tolower(c));
      SetKey(k, "benable", "tRUE");
      SetKey(k, "itejun", "7");
    }
  });
  text.replace(text.find("[SLOT_INFO_3]"), 13, "[slot_info_3]");
  WriteBytes(IniPath(), text);
  InitAppState();
  // A key that was not found would count as missing and move the file away, so the file still
  // being in place is part of the proof.
  EXPECT_TRUE(fs::exists(IniPath()));
  EXPECT_EQ(App().ini.SlotTable[3].itejun, 7);
  EXPECT_EQ(App().ini.SlotTable[3].bEnable, -1);
}

TEST_F(AppStateTest, BooleansReadAsWordsOrNumbers) {
  const std::pair<const char*, std::int16_t> cases[] = {{"True", -1}, {"false", 0}, {"1", -1}, {"-1", -1}, {"0", 0}, {"7", -1}};
  for (const auto& c : cases) {
    const char* text = c.first;
    const std::int16_t value = c.second;
    // The value is written to all 15 sections, because the one held in App().ini is that of the
    // last section read. A nonzero number is stored as -1, so "7" reads back as -1 and not as 7.
    WriteBytes(IniPath(), MakeIni(1, 0, [&](int, Keys& k) { SetKey(k, "bLanCon", text); }));
    InitAppState();
    EXPECT_EQ(App().ini.bLanCon, value) << text;
  }
}

TEST_F(AppStateTest, ModelOfSlot14Wins) {
  // The sections disagree: slots 0 to 13 say 2 and slot 14 says 3. The last one read decides both
  // the name and the slot range.
  WriteBytes(IniPath(), MakeIni(2, 0, [](int n, Keys& k) { SetKey(k, "iTq5170", n == 14 ? "3" : "2"); }));
  InitAppState();
  EXPECT_EQ(App().ModelKind, 3);
  EXPECT_EQ(App().ModelName, "TQ-5130");
  EXPECT_EQ(App().SlotRange, (SlotRangeT{13, 13}));
}

TEST_F(AppStateTest, ModelCodeZeroRunsAsTq5180AndIsKept) {
  WriteBytes(IniPath(), MakeIni(0, 0));
  InitAppState();
  EXPECT_EQ(App().ModelKind, 1);
  EXPECT_EQ(App().NextModelKind, 1);
  EXPECT_EQ(App().ModelName, "TQ-5180");
  EXPECT_EQ(App().SlotRange, (SlotRangeT{0, 12}));
  ASSERT_TRUE(SaveAppStateAtExit());
  // Code 0 is only mapped to model 1 for running. The file keeps its own 0, so the save must write
  // the raw code and not ModelKind.
  EXPECT_EQ(IniFile::Parse(ReadBytes(IniPath())).Get("SLOT_INFO_5", "iTq5170"), "0");
}

TEST_F(AppStateTest, Model3DropsZenginProtocolOfSlot13) {
  for (const char* code : {"8", "81", "82", "83"}) {
    WriteBytes(IniPath(), MakeIni(3, 0, [&](int n, Keys& k) {
      if (n == 13) SetKey(k, "iTejun", code);
    }));
    InitAppState();
    EXPECT_EQ(App().ini.SlotTable[13].itejun, 0) << code;
    EXPECT_EQ(App().SlotProtocol[13], 0) << code;
    ASSERT_TRUE(SaveAppStateAtExit());
    // The dropped protocol is also written out as 0, so the old code is gone from the file after
    // one start and exit. The lower-case key finds "iTejun" because names are compared without
    // case.
    EXPECT_EQ(IniFile::Parse(ReadBytes(IniPath())).Get("SLOT_INFO_13", "itejun"), "0") << code;
  }
}

TEST_F(AppStateTest, ModelChangeAppliesAtExit) {
  WriteBytes(IniPath(), MakeIni(1, 0, [](int n, Keys& k) {
    if (n == 5) SetKey(k, "iTejun", "2");
  }));
  InitAppState();
  // A newly chosen model waits in NextModelKind. The running ModelKind and slot range must not
  // move under open work, so the save is what carries the change into the file.
  App().NextModelKind = 2;
  EXPECT_EQ(App().SlotRange, (SlotRangeT{0, 12}));  // the running model stays
  ASSERT_TRUE(SaveAppStateAtExit());
  EXPECT_EQ(ReadBytes(IniPath()), Golden("model_change.ini"));
}

TEST_F(AppStateTest, FormatSectionAndDelays) {
  struct {
    std::string tail;
    std::int16_t format, zip, unzip;
  } cases[] = {
      {"", -1, 5000, 0},                                               // missing: current format
      {"[FBSWFORM]\niFBSWFORM=0\n", 0, 5000, 0},
      {"[FBSWFORM]\niFBSWFORM=x\n", 0, 5000, 0},
      {"[EXPPARAM]\niDelayZipCERT=0\niDelayUnZip=32767\n", -1, 0, 32767},
      {"[EXPPARAM]\niDelayZipCERT=-1\niDelayUnZip=40000\n", -1, 5000, 0},  // out of range: defaults
  };
  for (const auto& c : cases) {
    WriteBytes(IniPath(), MakeIni(1, 0, {}, c.tail));
    // The state is not reset between cases, so a refused value must be set to its default, not
    // just skipped. The fourth case leaves the delays at 0 and 32767, and the fifth, with -1 and
    // 40000, must bring back 5000 and 0.
    InitAppState();
    EXPECT_EQ(App().NewMcuFormat, c.format) << c.tail;
    EXPECT_EQ(App().ini.iDelayZipCERT, c.zip) << c.tail;
    EXPECT_EQ(App().ini.iDelayUnZip, c.unzip) << c.tail;
    EXPECT_EQ(ui.mainWindow.Menu("menuOLDMCU", MenuProp::Checked), c.format == 0) << c.tail;
  }
}

// An accepted setting has exactly seven digits. It is held as text, since a leading zero counts.
TEST_F(AppStateTest, KeyFilePasswordSetting) {
  struct {
    std::string tail, password;
  } cases[] = {
      {"", kDefaultKeyFilePassword},
      {"[EXPPARAM]\nsKeyFilePassword=0123456\n", "0123456"},
      {"[EXPPARAM]\nsKeyFilePassword=123456\n", kDefaultKeyFilePassword},    // too short
      {"[EXPPARAM]\nsKeyFilePassword=12345678\n", kDefaultKeyFilePassword},  // too long
      {"[EXPPARAM]\nsKeyFilePassword=12a4567\n", kDefaultKeyFilePassword},   // not digits
  };
  for (const auto& c : cases) {
    WriteBytes(IniPath(), MakeIni(1, 0, {}, c.tail));
    InitAppState();
    EXPECT_EQ(App().ini.KeyFilePassword, c.password) << c.tail;
    // A refused entry stays in the file too, even though the run uses the default in its place.
    ASSERT_TRUE(SaveAppStateAtExit());
    // The program never writes the password: only a hand-written entry stays.
    EXPECT_EQ(ReadBytes(IniPath()).find("sKeyFilePassword") != std::string::npos,
              c.tail.find("sKeyFilePassword") != std::string::npos)
        << c.tail;
  }
}

TEST_F(AppStateTest, ServiceCodeInEitherFormAndCarriedOverAtTheSave) {
  // The older form is the SHA-256 of the code, and the newer one is computed from that digest, not
  // from the code itself. This lets a save convert an old entry without knowing the code, and
  // AccessCodeMatches still accepts the same code afterwards.
  const std::string secretSha = AccessCodeSha256("secret");
  const std::string quick = MakeAccessCodeHash(secretSha, 1000);
  struct {
    std::string tail;
    std::string held;  // what the run holds
  } cases[] = {
      {"", kDefaultServiceCode},
      {"[EXPPARAM]\nsServiceCode=" + quick + "\n", quick},
      {"[EXPPARAM]\nsServiceCode=pbkdf2-sha256$1000$00$00\n", kDefaultServiceCode},  // not well formed
      {"[EXPPARAM]\nsServiceCodeSha256=" + secretSha + "\n", secretSha},
      {"[EXPPARAM]\nsServiceCodeSha256=1234\n", kDefaultServiceCode},
      {"[EXPPARAM]\nsServiceCode=" + quick + "\nsServiceCodeSha256=" + secretSha + "\n", quick},
  };
  // In the last case both forms are present, and the newer one wins. An entry that is not well
  // formed falls back to the default.
  for (const auto& c : cases) {
    WriteBytes(IniPath(), MakeIni(1, 0, {}, c.tail));
    InitAppState();
    EXPECT_EQ(App().ini.ServiceCode, c.held) << c.tail;
  }

  // The older form: accepted, then replaced by the new one when the file is saved.
  WriteBytes(IniPath(), MakeIni(1, 0, {}, "[EXPPARAM]\nsServiceCodeSha256=" + secretSha + "\niDelayUnZip=7\n"));
  InitAppState();
  EXPECT_TRUE(AccessCodeMatches(App().ini.ServiceCode, "secret"));
  ASSERT_TRUE(SaveAppStateAtExit());
  const std::string saved = ReadBytes(IniPath());
  EXPECT_EQ(saved.find("sServiceCodeSha256"), std::string::npos);
  EXPECT_EQ(saved.find(secretSha), std::string::npos);
  EXPECT_NE(saved.find("iDelayUnZip=7"), std::string::npos);
  // Loading again takes the value from the saved file, so the checks below test what was written
  // and not what the first run still held.
  InitAppState();
  ASSERT_TRUE(IsAccessCodeHash(App().ini.ServiceCode));
  // A digest made here takes 600,000 iterations.
  EXPECT_EQ(App().ini.ServiceCode.rfind("pbkdf2-sha256$600000$", 0), 0u) << App().ini.ServiceCode;
  EXPECT_NE(saved.find("sServiceCode=" + App().ini.ServiceCode + "\r\n"), std::string::npos);
  EXPECT_TRUE(AccessCodeMatches(App().ini.ServiceCode, "secret"));
  EXPECT_FALSE(AccessCodeMatches(App().ini.ServiceCode, "secreT"));

  // The default is never written; a new-form setting stays as it was.
  WriteBytes(IniPath(), MakeIni(1, 0));
  InitAppState();
  ASSERT_TRUE(SaveAppStateAtExit());
  EXPECT_EQ(ReadBytes(IniPath()).find("sServiceCode"), std::string::npos);
  // An entry already in the newer form keeps its own count of 1000 iterations and is not computed
  // again. The older key beside it is dropped by the save.
  WriteBytes(IniPath(), MakeIni(1, 0, {}, "[EXPPARAM]\nsServiceCode=" + quick + "\nsServiceCodeSha256=" + secretSha + "\n"));
  InitAppState();
  ASSERT_TRUE(SaveAppStateAtExit());
  EXPECT_NE(ReadBytes(IniPath()).find("sServiceCode=" + quick + "\r\n"), std::string::npos);
  EXPECT_EQ(ReadBytes(IniPath()).find("sServiceCodeSha256"), std::string::npos);
}

TEST_F(AppStateTest, UnknownLinesSurviveTheExit) {
  WriteBytes(IniPath(), "; written by hand\r\n" + MakeIni(1, 0, [](int n, Keys& k) {
    if (n == 0) k.emplace_back("Note", "keep me");
  }) + "[EXPPARAM]\niDelayZipCERT=1000\n\n[Other]\nx=1\n");
  InitAppState();
  // Two values are changed in memory after the load. The save must put them into the existing text
  // while the hand-written comment, the extra key and the unknown section stay.
  App().ini.SlotTable[2].itejun = 6;
  App().ini.iTftpPortNo = 1069;
  ASSERT_TRUE(SaveAppStateAtExit());
  EXPECT_EQ(ReadBytes(IniPath()), Golden("preserved.ini"));
}

TEST_F(AppStateTest, ExtendedLcgnMarker) {
  // The marker file is empty: its being there is enough to raise the count from 4 to 16.
  WriteBytes(App().paths.ExtLcgnPath, "");
  InitAppState();
  EXPECT_EQ(App().ExtLcgn, -1);
  EXPECT_EQ(App().LcgnCount, 16);
}

TEST_F(AppStateTest, ParameterModeKeepsTheCurrentSlot) {
  WriteBytes(IniPath(), MakeIni(2, 0));
  // With this mode set, the load must not move the slot to 13, the first of model 2, as it does in
  // a normal start.
  App().CmdLineMode = -1;
  App().CurSlot = 14;
  InitAppState();
  EXPECT_EQ(App().CurSlot, 14);
}

TEST_F(AppStateTest, IniStringHelpers) {
  // The length is given because the text holds NUL bytes, and a string built from the bare literal
  // would end at the first one. The 51 bytes include both NUL lines and must be counted again when
  // the text changes.
  WriteBytes(IniPath(), std::string("[S]\nempty=\nodd=get_string_err\nk= v \nnul=7\0\0\nnuls=\0\n", 51));
  struct {
    const char* section;
    const char* key;
    const char* expect;
  } cases[] = {
      {"S", "k", "v"}, {"s", "K", "v"}, {"S", "empty", "ERROR"}, {"S", "odd", "ERROR"}, {"S", "none", "ERROR"},
      {"T", "k", "ERROR"}, {"S", "nul", "7"}, {"S", "nuls", "ERROR"},  // trailing NULs are dropped
  };
  for (const auto& c : cases) EXPECT_EQ(GetIniString(c.section, c.key, IniPath()), c.expect) << c.key;
  // A file that does not exist gives the same "ERROR" as a missing key, so callers cannot tell the
  // two apart by the result.
  EXPECT_EQ(GetIniString("S", "k", dir.path() / "none.ini"), "ERROR");
  const std::string before = ReadBytes(IniPath());
  // A section or key of blanks only is refused with 0, and the file stays byte for byte the same.
  // Success is a nonzero result.
  EXPECT_EQ(SetIniString(" ", "k", "1", IniPath()), 0);
  EXPECT_EQ(SetIniString("S", "  ", "1", IniPath()), 0);
  EXPECT_EQ(ReadBytes(IniPath()), before);
  EXPECT_NE(SetIniString("S", "new", "1", IniPath()), 0);
  EXPECT_EQ(GetIniString("S", "new", IniPath()), "1");
}

// The program folder comes from KIPTELDIR, else the current folder. Each test
// case runs in its own process; the environment and the working folder are
// restored anyway.
class AppDirTest : public AppStateTest {
 protected:
  void SetUp() override {
    AppStateTest::SetUp();
    const char* env = std::getenv(kAppDirEnv);
    // The text is copied, because the pointer from getenv may no longer be valid once a test calls
    // setenv.
    savedEnv_ = env ? std::optional<std::string>(env) : std::nullopt;
    savedCwd_ = fs::current_path();
  }
  void TearDown() override {
    if (savedEnv_) setenv(kAppDirEnv, savedEnv_->c_str(), 1);
    else unsetenv(kAppDirEnv);
    // The saved path is absolute, so it can be restored from whatever folder the test moved to.
    fs::current_path(savedCwd_);
    AppStateTest::TearDown();
  }
  std::optional<std::string> savedEnv_;
  fs::path savedCwd_;
};

TEST_F(AppDirTest, EnvironmentMovesEveryPath) {
  TempDir other;
  // The working folder is set to a different place, so a path that wrongly came from it would
  // show, as would an ini file written there.
  fs::current_path(other.path());
  // The slash at the end must be dropped: as fs::path values, "/a/" and "/a" are not equal, and
  // AppDir is compared with the plain form.
  setenv(kAppDirEnv, (dir.path().string() + "/").c_str(), 1);
  InitAppPaths();
  const AppPaths& p = App().paths;
  EXPECT_EQ(p.AppDir, dir.path());
  EXPECT_EQ(p.IniPath, dir.path() / "Kiptel2.ini");
  EXPECT_EQ(p.TempDir, dir.path() / "Temp");
  EXPECT_EQ(p.CertDir, dir.path() / "Cert");
  EXPECT_EQ(p.ZtlsDef, dir.path() / "Ztls.def");
  EXPECT_EQ(p.ExtLcgnPath, dir.path() / "EXT_LCGN.INI");
  ASSERT_EQ(RunAndExit(), Golden("first_start.ini"));
  EXPECT_FALSE(fs::exists(other.path() / "Kiptel2.ini"));
}

TEST_F(AppDirTest, WithoutEnvironmentTheCurrentFolder) {
  TempDir other;
  fs::current_path(other.path());
  // Asked back from the system, which may give the folder under another spelling, for example with
  // symbolic links resolved. InitAppPaths is compared with this form.
  const fs::path cwd = fs::current_path();
  struct {
    bool set;
    std::string value;
  } cases[] = {
      {false, ""},
      {true, ""},
      {true, (dir.path() / "no-such-folder").string()},
      {true, std::string(260, 'a')},     // longer than the program folder may be
  };
  for (const auto& c : cases) {
    if (c.set) setenv(kAppDirEnv, c.value.c_str(), 1);
    else unsetenv(kAppDirEnv);
    InitAppPaths();
    EXPECT_EQ(App().paths.AppDir, cwd) << c.value;
    EXPECT_EQ(App().paths.IniPath, cwd / "Kiptel2.ini") << c.value;
  }
  ASSERT_EQ(RunAndExit(), Golden("first_start.ini"));
}

TEST(AppPaths, EveryNameBelowTheProgramFolder) {
  const AppPaths p = BuildAppPaths("/opt/kob");
  const std::pair<fs::path, const char*> cases[] = {
      {p.DataDir, "Data"}, {p.PgmDir, "Pgm"}, {p.BootDir, "Boot"}, {p.TempDir, "Temp"}, {p.CertDir, "Cert"},
      {p.IniPath, "Kiptel2.ini"}, {p.HelpPath, "Kiptel2.chm"}, {p.McuMuDef, "McuMu.def"},
      {p.McuOldMuDef, "McuOLDMu.def"}, {p.ParamDbPath, "ComParam.mdb"}, {p.LvuBscDef, "LvuBsc.def"},
      {p.LvuMuDef, "LvuMu.def"}, {p.LvuLapbDef, "LvuLapb.def"}, {p.LvuX25Def, "LvuX25.def"},
      {p.LvuEtcDef, "LvuEtc.def"}, {p.FileconvPath, "Fileconv.bat"}, {p.LvuX25ADef, "LvuX25A.def"},
      {p.BCafisDef, "B_CAFIS.def"}, {p.CCafisDef, "C_CAFIS.def"}, {p.BAnserDef, "B_ANSER.def"},
      {p.BSocsacsDef, "B_SOCSACS.def"}, {p.BAtmDef, "B_ATM.def"}, {p.SdlcDef, "Sdlc.def"},
      {p.HcuZtcpDef, "hcuZtcp.def"}, {p.HtuZtcpDef, "htuZtcp.def"}, {p.ExtLcgnPath, "EXT_LCGN.INI"},
      {p.ZtlsDef, "Ztls.def"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(path, fs::path("/opt/kob") / name);
}

TEST(AppModel, SlotRangesAndSettingsDefaults) {
  struct {
    std::int32_t code;
    std::int16_t model;
    SlotRangeT range;
    const char* name;
  } cases[] = {
      {0, 1, {0, 12}, "TQ-5180"}, {1, 1, {0, 12}, "TQ-5180"}, {2, 2, {13, 14}, "TQ-5160"},
      {3, 3, {13, 13}, "TQ-5130"}, {7, 2, {13, 14}, "TQ-5160"}, {-1, 2, {13, 14}, "TQ-5160"},
  };
  // Codes 0 and 1 run as model 1, and 3 as itself. The other codes tried, 7 and -1, run as model 2
  // and are not refused.
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeModel(c.code), c.model) << c.code;
    EXPECT_EQ(ModelSlotRange(c.code), c.range) << c.code;
    EXPECT_STREQ(ModelNameOf(c.code), c.name);
  }
  IniSettings s;
  s.iTftpPortNo = 69;
  s.SlotTable[4] = {-1, 1, 6};
  s.SlotLanAddr[4] = {{1, 2, 3, 4}, 80};
  // This call changes the model code and the enable flags only. Slot 4 lies outside model 3's
  // range, so its flag goes from -1 to 0, while its other values 1 and 6 and its port 80 stay.
  InitSlotEnableList(3, s);
  EXPECT_EQ(s.iTq5170, 3);
  EXPECT_EQ(s.SlotTable[4], (SlotTableEntry{0, 1, 6}));
  EXPECT_EQ(s.SlotTable[13].bEnable, -1);
  EXPECT_EQ(s.SlotLanAddr[4].port, 80);
  // This one also clears the rows: slot 4 is enabled again for model 1, but its other values and
  // its LAN address go back to the defaults. The TFTP port belongs to no slot and survives both
  // calls.
  InitSlotEnableTable(1, s);
  EXPECT_EQ(s.SlotTable[4], (SlotTableEntry{-1, 0, 0}));
  EXPECT_EQ(s.SlotLanAddr[4], LanAddr{});
  EXPECT_EQ(s.iTftpPortNo, 69);
}

}  // namespace
}  // namespace kiptel
