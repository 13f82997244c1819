#include "app/sheets/setupfile_flow.h"

#include "app/services/errmsg.h"
#include "app/services/slotstate_ui.h"

#include "app/setupdata/linemode.h"
#include "app/shell/slotpick.h"
#include "platform/aescrypt.h"
#include "platform/cp932.h"
#include "tests/support/fake_ui.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace kiptel {
namespace {

namespace fs = std::filesystem;

// Logs the frame calls of a command in order.
class LogHooks : public DefaultsHooks {
 public:
  void BringMainToFront() override { log.push_back("front"); }
  void SetWaitState(Flag16 on) override { log.push_back(on ? "wait-off" : "wait-on"); }
  void ShowBusy(const std::string& text) override { log.push_back("busy " + text); }
  void HideBusy() override { log.push_back("hide"); }
  void ProgressStart(std::int16_t total, std::int16_t, const std::string&) override {
    log.push_back("progress " + std::to_string(total));
  }
  void ProgressStep() override { ++steps; }
  void ProgressEnd() override { log.push_back("end"); }
  void ShowResultAndReset() override { log.push_back("result"); }
  bool Has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
  std::vector<std::string> log;
  int steps = 0;
};

using testing::ReadBytes;
using testing::WriteBytes;

class SetupFileFlowTest : public ::testing::Test {
 protected:
  SetupFileFlowTest() : st(&layout), env(SetupCtx{app, st, &ui.dialogs}, hooks) {
    app.ModelKind = 1;
    app.SlotRange = ModelSlotRange(1);
    app.AppTitle = "title";
    for (auto& e : app.ini.SlotTable) {
      e.bEnable = -1;
      e.itejun = 1;
    }
    for (int n = 0; n < kSetupSlotCount; ++n) st.Record(n).SetProtocolCode(1);
    env.picker = &ui.slotPicker;
    env.user = &user;
    env.optionParamChanged = &optionChanged;
    env.selectFile = [this](int mode) {
      modes.push_back(mode);
      return chosen;
    };
    env.showMismatch = [this](const cfgfile::ProtocolScanResult& s) { mismatches.push_back(s); };
  }

  // A section of the standard layout that reads whole: four channels of
  // zero bytes, ended by an empty line.
  static std::string WholeSection(int slot) {
    std::string text = "[BEGIN_SETUP_" + std::to_string(slot) + "]\r\nPROTCOLKIND=1\r\n";
    for (int ch = 1; ch <= 4; ++ch) {
      text += "PARAMETER_CH" + std::to_string(ch) + "=00";
      for (int i = 1; i < 1024; ++i) text += ",00";
      text += "\r\n";
    }
    return text + "\r\n";
  }

  void Load(std::initializer_list<int> slots) {
    for (int n : slots) {
      st.SlotLoaded[static_cast<std::size_t>(n)] = kFlagSet;
      st.SlotModified[static_cast<std::size_t>(n)] = kFlagSet;
    }
  }

  testing::TempFolder tmp{"fileflow"};
  testing::FakeUi ui;
  SlotLayoutArray layout{};
  AppState app;
  SetupState st;
  cfgfile::UserInfo user;
  std::array<Flag16, kSetupSlotCount> optionChanged{};
  LogHooks hooks;
  SetupFileEnv env;
  std::string chosen;
  std::vector<int> modes;
  std::vector<cfgfile::ProtocolScanResult> mismatches;
};

TEST_F(SetupFileFlowTest, SaveWritesTheLoadedSlotsAndMarksThemSaved) {
  Load({1, 2});
  st.Record(2).ChImage(0)[7] = 0x5A;
  user.iraiNo = "R-7";
  optionChanged[1] = kFlagSet;
  chosen = (tmp.path / "a.cfg5").string();
  ui.slotPicker.ExpectOk({1, 2});
  ASSERT_TRUE(WriteSetupFileFlow(env, false));

  const std::string text = ReadBytes(chosen);
  EXPECT_EQ(text.rfind("CFGVERSION=610\r\n[BEGIN_USER]\r\nR-7,", 0), 0u);
  EXPECT_NE(text.find("[BEGIN_SETUP_1]\r\nPROTCOLKIND=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("[BEGIN_SETUP_2]"), std::string::npos);
  EXPECT_EQ(text.find("[BEGIN_SETUP_3]"), std::string::npos);
  EXPECT_EQ(ui.slotPicker.modes(), std::vector<std::int16_t>{kPickModeAll});
  EXPECT_EQ(modes, std::vector<int>{1});
  EXPECT_EQ(st.SlotSelected[1], kFlagSet);
  EXPECT_EQ(st.SlotSource[2], chosen);
  EXPECT_FALSE(SetupState::AnySet(st.SlotModified));
  EXPECT_FALSE(SetupState::AnySet(optionChanged));
  EXPECT_EQ(hooks.log.front(), "front");
  EXPECT_TRUE(hooks.Has(std::string("busy ") + cfgfile::kBusySetupFileWrite));
  EXPECT_TRUE(hooks.Has("progress 25"));  // two loaded slots
  EXPECT_TRUE(hooks.Has("result"));
  EXPECT_EQ(hooks.steps, 25);

  // The same slots read back into cleared records.
  st.Record(2).ChImage(0)[7] = 0;
  user = {};
  ui.slotPicker.ExpectOk({1, 2});
  ASSERT_TRUE(ReadSetupFileFlow(env, true));
  EXPECT_EQ(st.Record(2).ChImage(0)[7], 0x5A);
  EXPECT_EQ(user.iraiNo, "R-7");
  EXPECT_EQ(st.SlotLoaded[1], kFlagSet);
  EXPECT_EQ(st.SlotLoaded[3], kFlagClear);
  EXPECT_TRUE(hooks.Has(std::string("busy ") + cfgfile::kBusyOptionFileRead));
  EXPECT_TRUE(mismatches.empty());
}

TEST_F(SetupFileFlowTest, CancelAtEachStepChangesNothing) {
  struct Case {
    const char* name;
    bool save;
    bool fileChosen;
    bool pickerOk;  // the picker confirmed: the read asks about the unsaved edit, answered Cancel
  };
  const Case cases[] = {{"save, no name", true, false, false},
                        {"save, picker cancelled", true, true, false},
                        {"read, no file", false, false, false},
                        {"read, picker cancelled", false, true, false},
                        {"read, unsaved edit kept", false, true, true}};
  WriteBytes(tmp.path / "old.cfg5", "OLD");
  WriteBytes(tmp.path / "read.cfg5", WholeSection(1));
  std::size_t questions = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load({1});
    st.SlotSource[1] = "before";
    st.Record(1).ChImage(0)[9] = 0x77;
    st.SlotSelected.fill(kFlagClear);
    st.SlotSelected[4] = kFlagSet;  // as the last operation left them
    st.SlotFailed[4] = kFlagSet;
    hooks.log.clear();
    chosen = c.fileChosen ? (tmp.path / (c.save ? "old.cfg5" : "read.cfg5")).string() : std::string();
    if (c.pickerOk) {
      ui.slotPicker.ExpectOk({1});
      ui.dialogs.ExpectMessage(kAnswerCancel);
      ++questions;
    } else if (c.fileChosen) {
      ui.slotPicker.ExpectCancel();
    }
    const bool done = c.save ? WriteSetupFileFlow(env, false) : ReadSetupFileFlow(env, false);
    EXPECT_FALSE(done);
    EXPECT_EQ(ReadBytes(tmp.path / "old.cfg5"), "OLD");
    EXPECT_EQ(st.SlotLoaded[1], kFlagSet);
    EXPECT_EQ(st.SlotModified[1], kFlagSet);
    EXPECT_EQ(st.SlotSource[1], "before");
    EXPECT_EQ(st.Record(1).ChImage(0)[9], 0x77);
    if (!c.save) {
      EXPECT_EQ(st.SlotSelected[4], kFlagSet);
      EXPECT_EQ(st.SlotSelected[1], kFlagClear);
      EXPECT_EQ(st.SlotFailed[4], kFlagSet);
    }
    EXPECT_FALSE(hooks.Has("result"));
    EXPECT_EQ(ui.slotPicker.pending(), 0u);
  }
  ASSERT_EQ(ui.dialogs.messages().size(), questions);
  for (const MessageRequest& m : ui.dialogs.messages()) {
    EXPECT_EQ(m.text, kUnsavedBeforeReadText);
    EXPECT_EQ(m.buttons, MsgButtons::OkCancel);
    EXPECT_EQ(m.title, "title");
  }
}

TEST_F(SetupFileFlowTest, FailedSaveKeepsTheOldFileAndSaysSo) {
  // A folder in the way of the rename: the old entry stays as it was.
  const fs::path target = tmp.path / "busy.cfg5";
  fs::create_directory(target);
  WriteBytes(target / "keep", "K");
  Load({1});
  st.SlotSource[1] = "before";
  chosen = target.string();
  ui.slotPicker.ExpectOk({1});
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_FALSE(WriteSetupFileFlow(env, false));
  EXPECT_EQ(ReadBytes(target / "keep"), "K");
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), fs::directory_iterator()), 1);  // no temporary left
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  const MessageRequest m = ui.dialogs.messages()[0];
  EXPECT_EQ(m.text.rfind(SetupFileWriteFailedText(false), 0), 0u);  // a folder is no old file
  EXPECT_EQ(m.icon, MsgIcon::Critical);
  EXPECT_EQ(st.SlotModified[1], kFlagSet);
  EXPECT_EQ(st.SlotSource[1], "before");
  // The slot is listed under the failed ones.
  EXPECT_EQ(st.SlotSelected[1], kFlagSet);
  EXPECT_EQ(st.SlotFailed[1], kFlagSet);
  EXPECT_TRUE(hooks.Has("result"));
  EXPECT_TRUE(hooks.Has("wait-off") && hooks.Has("hide"));
}

TEST_F(SetupFileFlowTest, ReadWithAMismatchListsAndFailsThatSlot) {
  Load({1, 2});
  st.Record(1).ChImage(0)[3] = 0x11;
  st.Record(2).ChImage(0)[3] = 0x22;
  chosen = (tmp.path / "m.cfg4").string();
  ui.slotPicker.ExpectOk({1, 2});
  ASSERT_TRUE(WriteSetupFileFlow(env, false));

  app.ini.SlotTable[2].itejun = 2;  // slot 2 is configured for another protocol now
  st.Record(1).ChImage(0)[3] = 0;
  ui.slotPicker.ExpectOk({1, 2});
  ASSERT_TRUE(ReadSetupFileFlow(env, false));
  ASSERT_EQ(mismatches.size(), 1u);
  EXPECT_TRUE(mismatches[0].table[2].mismatch);
  EXPECT_FALSE(mismatches[0].table[1].mismatch);
  EXPECT_EQ(st.Record(1).ChImage(0)[3], 0x11);
  EXPECT_EQ(st.SlotLoaded[1], kFlagSet);
  EXPECT_EQ(st.SlotLoaded[2], kFlagClear);
  EXPECT_EQ(st.SlotFailed[2], kFlagSet);
}

TEST_F(SetupFileFlowTest, DamagedFileLeavesTheRecords) {
  struct Case {
    const char* name;
    const char* file;      // null: no such file
    bool read;             // the command ran to its end
    bool slot1Failed;
    const char* message;   // start of the message shown, null none
    bool picker;           // the slots are asked for (the file is a setup file of this model)
  };
  const std::string missing = cfgfile::kSetupFileMissing;
  const std::string notSetup = Utf8ToCp932Lossy("ｾｯﾄｱｯﾌﾟﾌｧｲﾙとして読み込めませんでした。");
  const Case cases[] = {
      {"missing file", nullptr, false, false, missing.c_str(), false},
      // Nothing of the file is readable for the chosen slot: nothing changes.
      {"broken byte block", "[BEGIN_SETUP_1]\r\nPROTCOLKIND=1\r\nPARAMETER_CH1=ZZ,00\r\n", false, false,
       notSetup.c_str(), true},
      {"no sections", "just text\r\n", false, false, notSetup.c_str(), false},
      // A damaged section beside a whole one: the file reads, the damaged
      // slot is failed and keeps its record, and the file and why are said.
      {"one section broken", "[BEGIN_SETUP_1]\r\nPROTCOLKIND=1\r\nPARAMETER_CH1=ZZ,00\r\n", true, true, nullptr,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.dialogs.Clear();
    SetupState::ClearAll(st.SlotFailed);
    Load({1});
    st.Record(1).ChImage(0)[9] = 0x77;
    const fs::path path = tmp.path / (std::string(c.name) + ".cfg5");
    const bool withWholeSlot = c.read;
    if (c.file) WriteBytes(path, std::string(c.file) + (withWholeSlot ? WholeSection(2) : std::string()));
    chosen = path.string();
    if (c.picker) ui.slotPicker.ExpectOk({1, 2});
    if (c.message) ui.dialogs.ExpectMessage(kAnswerOk);
    if (c.read) ui.dialogs.ExpectMessage(kAnswerOk);  // slot 1's edit is given up
    if (c.slot1Failed) ui.dialogs.ExpectMessage(kAnswerOk);  // the damaged slot, with why
    EXPECT_EQ(ReadSetupFileFlow(env, false), c.read);
    EXPECT_EQ(st.Record(1).ChImage(0)[9], 0x77);
    EXPECT_EQ(st.SlotFailed[1], c.slot1Failed ? kFlagSet : kFlagClear);
    EXPECT_EQ(st.SlotLoaded[1], kFlagSet);  // the failed slot keeps its record and state
    // A slot the read did not replace keeps the mark of its edit.
    EXPECT_EQ(st.SlotModified[1], kFlagSet);
    EXPECT_EQ(ui.slotPicker.pending(), 0u);
    if (c.message) {
      ASSERT_EQ(ui.dialogs.messages().size(), 1u);
      EXPECT_EQ(ui.dialogs.messages()[0].text.rfind(c.message, 0), 0u) << ui.dialogs.messages()[0].text;
    }
    if (c.slot1Failed) {
      ASSERT_FALSE(ui.dialogs.messages().empty());
      const std::string box = Cp932ToUtf8Lossy(ui.dialogs.messages().back().text);
      EXPECT_EQ(box.rfind("ｾｯﾄｱｯﾌﾟﾌｧｲﾙの次のｽﾛｯﾄを読み込めませんでした。これらのｽﾛｯﾄのｾｯﾄｱｯﾌﾟ情報は変更していません。", 0), 0u)
          << box;
      EXPECT_NE(box.find(path.string()), std::string::npos) << box;
      EXPECT_NE(box.find("ｽﾛｯﾄ1: ﾌｧｲﾙの形式が正しくありません(PARAMETER_CH1の値が範囲外です)。"), std::string::npos) << box;
    }
  }
}

// The box of a damaged section says that the named slots kept their setup
// when the read replaced others, and that the setup did not change when it
// replaced none (the one whole section's package could not be read).
TEST_F(SetupFileFlowTest, DamagedSlotsBoxSaysWhatTheReadLeft) {
  env.ztcp = &ui.ztcp;
  app.ini.SlotTable[2].itejun = 8;
  struct Case {
    const char* name;
    std::int32_t package;  // slot 2's package read
    const char* headline;
  };
  const Case cases[] = {
      {"slot 2 read", 0, "ｾｯﾄｱｯﾌﾟﾌｧｲﾙの次のｽﾛｯﾄを読み込めませんでした。これらのｽﾛｯﾄのｾｯﾄｱｯﾌﾟ情報は変更していません。\r\n"},
      {"nothing read", 30001, "ｾｯﾄｱｯﾌﾟﾌｧｲﾙの次のｽﾛｯﾄを読み込めませんでした。ｾｯﾄｱｯﾌﾟ情報は変更していません。\r\n"},
  };
  std::string whole = WholeSection(2);
  whole.replace(whole.find("PROTCOLKIND=1"), 13, "PROTCOLKIND=8");
  const fs::path path = tmp.path / "damaged.cfg5";
  WriteBytes(path, "[BEGIN_SETUP_1]\r\nPROTCOLKIND=1\r\nPARAMETER_CH1=ZZ,00\r\n" + whole);
  chosen = path.string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.dialogs.Clear();
    st.Record(2).SetProtocolCode(8);
    st.Record(2).ChImage(0)[9] = 0x77;
    Load({1, 2});
    ui.ztcp.results["ReadSetupFilePackage"] = c.package;
    ui.slotPicker.ExpectOk({1, 2});
    ui.dialogs.ExpectMessage(kAnswerOk);                      // the edits are given up
    if (c.package != 0) ui.dialogs.ExpectMessage(kAnswerOk);  // slot 2's package
    ui.dialogs.ExpectMessage(kAnswerOk);                      // the damaged slot, with why
    ASSERT_TRUE(ReadSetupFileFlow(env, false));
    EXPECT_EQ(st.Record(2).ChImage(0)[9], c.package == 0 ? 0x00 : 0x77);
    ASSERT_FALSE(ui.dialogs.messages().empty());
    const std::string box = Cp932ToUtf8Lossy(ui.dialogs.messages().back().text);
    EXPECT_EQ(box.rfind(c.headline + path.string() + "\r\n", 0), 0u) << box;
    EXPECT_NE(box.find("\r\nｽﾛｯﾄ1: ﾌｧｲﾙの形式が正しくありません(PARAMETER_CH1の値が範囲外です)。"), std::string::npos)
        << box;
  }
}

// A section whose custom text or package lines hold a text no save would
// carry is refused for its slot in the save's words, before the edits are
// given up and before any package is read: with only that slot chosen the
// file is told as one that holds nothing to read, and the slot keeps its
// record.
TEST_F(SetupFileFlowTest, ATextNoSaveCarriesIsRefusedBeforeTheWork) {
  env.ztcp = &ui.ztcp;
  const std::string rule = "ｾｯﾄｱｯﾌﾟﾌｧｲﾙのｾｸｼｮﾝ名([BEGIN_SETUP_n]、[BEGIN_USER]など)を含む";
  const struct {
    int code;
    std::string text;  // the custom text's lines
    std::string refusal;
  } cases[] = {
      {8, {}, rule + "文字列は設定できません。\r\nin_auth=1の3番目の項目"},
      {82, "timer=30\r\n[BEGIN_SETUP_5]\r\n", "ｶｽﾀﾑﾃﾞｰﾀに、" + rule + "行は設定できません。\r\n2行目：[BEGIN_SETUP_5]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ui.dialogs.Clear();
    ui.ztcp.calls.clear();
    app.ini.SlotTable[2].itejun = static_cast<std::int16_t>(c.code);
    std::string section = WholeSection(2);
    section.replace(section.find("PROTCOLKIND=1"), 13, "PROTCOLKIND=" + std::to_string(c.code));
    if (c.code == 82) section.insert(section.size() - 2, "filever=2\r\n" + c.text + "filever=2\r\n");
    ui.ztcp.refusal[2] = Utf8ToCp932Lossy(c.refusal);
    const fs::path path = tmp.path / "texts.cfg5";
    WriteBytes(path, section);
    chosen = path.string();
    st.Record(2).SetProtocolCode(static_cast<std::int16_t>(c.code));
    st.Record(2).ChImage(0)[9] = 0x77;
    Load({2});
    ui.slotPicker.ExpectOk({2});
    ui.dialogs.ExpectMessage(kAnswerOk);  // nothing to read, and why
    EXPECT_FALSE(ReadSetupFileFlow(env, false));
    ASSERT_EQ(ui.dialogs.messages().size(), 1u);
    EXPECT_EQ(Cp932ToUtf8Lossy(ui.dialogs.messages()[0].text),
              "ｾｯﾄｱｯﾌﾟﾌｧｲﾙとして読み込めませんでした。ｾｯﾄｱｯﾌﾟ情報は変更していません。\r\n" + path.string() +
                  "\r\n選択したｽﾛｯﾄのｾｯﾄｱｯﾌﾟ情報が壊れています。\r\nｽﾛｯﾄ2: " + c.refusal);
    EXPECT_EQ(st.Record(2).ChImage(0)[9], 0x77);
    EXPECT_EQ(st.SlotLoaded[2], kFlagSet);
    EXPECT_TRUE(ui.ztcp.calls.empty());
  }
}

// A file of another model is refused with its own title and icon, and nothing read.
TEST_F(SetupFileFlowTest, FileOfAnotherModelIsRefused) {
  Load({1});
  const fs::path path = tmp.path / "tq5160.cfg5";
  WriteBytes(path, "[BEGIN_SETUP_14]\r\nPROTCOLKIND=1\r\n[END_SETUP]\r\n");
  chosen = path.string();
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_FALSE(ReadSetupFileFlow(env, false));
  EXPECT_TRUE(ui.slotPicker.modes().empty()) << "the file is refused before the slots are asked for";
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  const MessageRequest m = ui.dialogs.messages()[0];  // messages() answers a copy
  EXPECT_EQ(m.title, "KIPTEL2");
  EXPECT_EQ(m.icon, MsgIcon::Exclamation);
  EXPECT_EQ(st.SlotLoaded[1], kFlagSet);
}

TEST_F(SetupFileFlowTest, ReadWithoutX25SlotsAsksNothing) {
  Load({1});
  chosen = (tmp.path / "x.cfg5").string();
  ui.slotPicker.ExpectOk({1});
  ASSERT_TRUE(WriteSetupFileFlow(env, false));
  ui.slotPicker.ExpectOk({1});
  ASSERT_TRUE(ReadSetupFileFlow(env, false));
  EXPECT_TRUE(ui.dialogs.calls().empty());
}

TEST_F(SetupFileFlowTest, X25OptionParamsWithoutDestinationAskBeforeKeeping) {
  struct Case {
    std::int16_t answer;
    bool kept;
  };
  const Case cases[] = {{kAnswerYes, true}, {kAnswerNo, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    layout[2] = 1;
    app.SlotLayoutX25 = layout;
    app.SlotProtocol[2] = 5;
    app.ini.SlotTable[2].itejun = 5;
    SetupSlotRecord& rec = st.Record(2);
    rec.SetProtocolCode(5);
    rec.ChImage(0)[767] = 1;      // one LCN ...
    rec.ChImage(0)[768 + 4] = 1;  // ... carrying option parameters, no destination
    rec.ChImage(1)[3] = 0x33;
    Load({2});
    chosen = (tmp.path / "x25.cfg5").string();
    ui.slotPicker.ExpectOk({2});
    ASSERT_TRUE(WriteSetupFileFlow(env, false));

    ui.dialogs.Clear();
    ui.slotPicker.ExpectOk({2});
    ui.dialogs.ExpectMessage(c.answer);
    ASSERT_TRUE(ReadSetupFileFlow(env, false));
    ASSERT_EQ(ui.dialogs.messages().size(), 1u);
    const MessageRequest m = ui.dialogs.messages()[0];
    EXPECT_EQ(m.text, kOptionParamWarning);
    EXPECT_EQ(m.title, cfgfile::kOptionParamWarningTitle);
    EXPECT_EQ(m.buttons, MsgButtons::YesNo);
    EXPECT_EQ(st.Record(2).ChImage(1)[3] == 0x33, c.kept);
  }
}

TEST_F(SetupFileFlowTest, PackagesGoThroughTheirEditors) {
  env.ztcp = &ui.ztcp;
  env.ztls = &ui.ztls;
  env.cus = &ui.cus;
  env.keyFilePassword = "1234567";
  const int codes[] = {0, 8, 8, 82, 83};
  for (int n = 1; n <= 4; ++n) {
    app.ini.SlotTable[static_cast<std::size_t>(n)].itejun = static_cast<std::int16_t>(codes[n]);
    st.Record(n).SetProtocolCode(codes[n]);
  }
  // Slot 1 writes its text into the section, slot 2 its encrypted files
  // beside the setup file (and the removal of an older access file).
  ui.ztcp.text[1] = "filever=1\r\n";
  const fs::path side = tmp.path / "p-system02.conf";
  const fs::path stale = tmp.path / "p-access02.pwd";
  WriteBytes(stale, "old");
  ui.ztcp.side[2] = {{side, std::vector<std::uint8_t>{'X'}}, {stale, std::nullopt}};
  ui.ztcp.cipherKeyText =
      "KEYCFGVERSION=500\r\n[KEY_SETUP_02]\r\njaxkey=k\r\n[KEY_SETUP_03]\r\njaxkey=c\r\n[KEY_SETUP_07]\r\njaxkey=n\r\n";
  ui.cus.text[3] = "filever=2\r\nABC\r\nfilever=2\r\n";
  ui.ztls.text[4] = "tlsfilever=1\r\n";
  Load({1, 2, 3, 4});
  chosen = (tmp.path / "p.cfg5").string();
  ui.slotPicker.ExpectOk({1, 2, 3, 4});
  ASSERT_TRUE(WriteSetupFileFlow(env, false));
  const std::string text = ReadBytes(chosen);
  const auto s1 = text.find("[BEGIN_SETUP_1]");
  const auto s2 = text.find("[BEGIN_SETUP_2]");
  ASSERT_NE(s2, std::string::npos);
  EXPECT_NE(text.substr(s1, s2 - s1).find("filever=1\r\nIP="), std::string::npos);
  EXPECT_NE(text.find("filever=2\r\nABC\r\nfilever=2\r\n", s2), std::string::npos);
  EXPECT_NE(text.find("tlsfilever=1\r\nIP="), std::string::npos);
  EXPECT_EQ(ReadBytes(side), "X");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(tmp.path / "p.kyx"));
  const std::vector<std::string> saved = ui.ztcp.calls;
  for (const char* call : {"SetupFilePackage 1 p.cfg5", "SetupFilePackage 2 p.cfg5", "CipherKeyText", "GetFnId_rsa 1"})
    EXPECT_NE(std::find(saved.begin(), saved.end(), call), saved.end()) << call;

  // Read back: the Zengin TCP/IP packages cannot be decrypted; the custom
  // text, the TLS lines and the key file go to their editors.
  ui.ztcp.calls.clear();
  ui.ztcp.results["ReadSetupFilePackage"] = 30001;
  ui.slotPicker.ExpectOk({1, 2, 3, 4});
  ui.dialogs.ExpectMessage(kAnswerOk);
  ui.dialogs.ExpectMessage(kAnswerOk);
  ASSERT_TRUE(ReadSetupFileFlow(env, false));
  ASSERT_FALSE(ui.ztcp.calls.empty());
  EXPECT_EQ(ui.ztcp.calls.front(), "ReadSetupFilePackage 1 p.cfg5 [filever 0 1]");
  EXPECT_EQ(ui.ztcp.calls.back(), "ReadCipherKeyText");
  // Slot 2 failed and keeps its keys; slot 7 was not saved.
  EXPECT_EQ(ui.ztcp.cipherKeyText, "KEYCFGVERSION=500\r\n[KEY_SETUP_03]\r\njaxkey=c\r\n");
  EXPECT_EQ(ui.cus.text[3], "ABC\r\n");
  EXPECT_EQ(ui.ztls.calls.back(), "ReadSetupFileTls 4 [tlsfilever 0 1]");
  EXPECT_EQ(st.SlotFailed[1], kFlagSet);
  EXPECT_EQ(st.SlotFailed[2], kFlagSet);
  EXPECT_EQ(st.SlotLoaded[1], kFlagSet);  // failed: its record and package stay as they were
  EXPECT_EQ(st.SlotLoaded[3], kFlagSet);
  EXPECT_EQ(st.SlotLoaded[4], kFlagSet);
  EXPECT_EQ(ui.dialogs.messages().size(), 2u);
}

// The key file beside a ".cfg5" file: only one that is there and opens gives
// the loaded slots their cipher-key settings. Without a usable one they stay
// as they were; one that is there but unusable is said (its box says the
// settings were not read), a missing one is not.
TEST_F(SetupFileFlowTest, OnlyAUsableKeyFileGivesTheCipherKeys) {
  env.ztcp = &ui.ztcp;
  env.keyFilePassword = "1234567";
  app.ini.SlotTable[2].itejun = 81;
  st.Record(2).SetProtocolCode(81);
  const std::string keys = "KEYCFGVERSION=500\r\n[KEY_SETUP_02]\r\njaxkey=k\r\n";
  ui.ztcp.cipherKeyText = keys;
  Load({2});
  chosen = (tmp.path / "k.cfg5").string();
  ui.slotPicker.ExpectOk({2});
  ASSERT_TRUE(WriteSetupFileFlow(env, false));
  const fs::path kyx = tmp.path / "k.kyx";
  const std::string good = ReadBytes(kyx);
  std::vector<std::uint8_t> sealed;
  ASSERT_EQ(AesCryptEncrypt(std::vector<std::uint8_t>(keys.begin(), keys.end()), "7654321", sealed),
            AesCryptStatus::Ok);
  std::string random(4096, '\0');
  std::uint32_t x = 12345;
  for (char& c : random) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  std::string utf16 = "\xFF\xFE";
  for (char c : keys) utf16 += std::string{c, '\0'};
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no key file
    bool given;                        // the settings come from the file
  };
  const Case cases[] = {
      {"whole", good, true},
      {"none", std::nullopt, false},
      {"empty", std::string(), false},
      {"cut short", good.substr(0, good.size() / 2), false},
      {"random bytes", random, false},
      {"UTF-16 text", utf16, false},
      {"another password", std::string(sealed.begin(), sealed.end()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(kyx);
    if (c.bytes) WriteBytes(kyx, *c.bytes);
    ui.ztcp.cipherKeyText = "as they were";
    ui.ztcp.calls.clear();
    ui.dialogs.Clear();
    const bool told = c.bytes && !c.given;
    ui.slotPicker.ExpectOk({2});
    if (told) ui.dialogs.ExpectMessage(kAnswerOk);
    ASSERT_TRUE(ReadSetupFileFlow(env, false));
    EXPECT_EQ(ui.ztcp.cipherKeyText, c.given ? keys : "as they were");
    ASSERT_EQ(ui.dialogs.messages().size(), told ? 1u : 0u);
    if (told) {
      EXPECT_EQ(ui.dialogs.messages()[0].text.rfind(KeyFileReadFailedText({}), 0), 0u) << ui.dialogs.messages()[0].text;
    }
    EXPECT_EQ(st.SlotLoaded[2], kFlagSet);
    EXPECT_EQ(st.SlotFailed[2], kFlagClear);
  }
}

// A file cut short is told only when the cut touches a chosen slot, and
// then by the chosen slots it did not hold; a slot not chosen is no part of
// the read.
TEST_F(SetupFileFlowTest, CutIsToldOnlyForTheChosenSlots) {
  const fs::path path = tmp.path / "cut.cfg5";
  WriteBytes(path, WholeSection(1) + WholeSection(2) + WholeSection(3).substr(0, 200));  // slot 3 cut short
  chosen = path.string();
  const std::string headline = Utf8ToCp932Lossy("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを最後まで読み込めませんでした。");
  struct Case {
    std::vector<int> chosen;
    bool told;
  };
  const Case cases[] = {{{1, 2}, false}, {{1, 3}, true}, {{3}, false}};  // slot 3 alone: nothing to read
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.chosen));
    ui.dialogs.Clear();
    ui.slotPicker.ExpectOk(c.chosen);
    const bool read = c.chosen != std::vector<int>{3};
    if (c.told || !read) ui.dialogs.ExpectMessage(kAnswerOk);
    EXPECT_EQ(ReadSetupFileFlow(env, false), read);
    const bool slot3Chosen = std::find(c.chosen.begin(), c.chosen.end(), 3) != c.chosen.end();
    ASSERT_EQ(ui.dialogs.messages().size(), c.told || !read ? 1u : 0u);
    if (c.told) {
      const std::string text = ui.dialogs.messages()[0].text;
      EXPECT_EQ(text.rfind(headline, 0), 0u) << text;
      EXPECT_NE(text.find(GetSlotName(3)), std::string::npos) << text;
    }
    if (!read) continue;
    EXPECT_EQ(st.SlotLoaded[1], kFlagSet);
    EXPECT_EQ(st.SlotSelected[3], slot3Chosen ? kFlagSet : kFlagClear);
    EXPECT_EQ(st.SlotFailed[3], slot3Chosen ? kFlagSet : kFlagClear);
  }
}

// Under a name other than "*.cfg5" a save of a slot with journal keys asks
// first (No writes nothing and changes no mark); with an encrypted package
// among the slots the name is refused without the question.
TEST_F(SetupFileFlowTest, ANameWithoutCfg5AsksBeforeItLeavesJournalKeysOut) {
  env.ztcp = &ui.ztcp;
  app.ini.SlotTable[2].itejun = 81;
  st.Record(2).SetProtocolCode(81);
  ui.ztcp.text[2] = "key=k\nid1=\npasswd1=\nid2=\npasswd2=\n";
  Load({1, 2});
  for (const char* name : {"n", "n.cfg"}) {
    SCOPED_TRACE(name);
    chosen = (tmp.path / name).string();
    ui.slotPicker.ExpectOk({1, 2});
    ui.dialogs.ExpectMessage(kAnswerNo);
    EXPECT_FALSE(WriteSetupFileFlow(env, false));
    EXPECT_FALSE(fs::exists(chosen));
    EXPECT_EQ(st.SlotModified[2], kFlagSet);
    ASSERT_FALSE(ui.dialogs.messages().empty());
    const MessageRequest m = ui.dialogs.messages().back();
    EXPECT_EQ(m.buttons, MsgButtons::YesNo);
    EXPECT_EQ(m.defaultButton, 1);
    EXPECT_NE(m.text.find(GetSlotName(2) + Cp("  ｼﾞｬｰﾅﾙの暗号鍵とﾛｸﾞｲﾝ情報")), std::string::npos);
    EXPECT_EQ(m.text.find(GetSlotName(1)), std::string::npos);
  }
  // Without a key or login nothing is asked.
  ui.ztcp.text[2] = "key=\nid1=\npasswd1=\nid2=\npasswd2=\n";
  ui.slotPicker.ExpectOk({1, 2});
  const std::size_t asked = ui.dialogs.messages().size();
  EXPECT_TRUE(WriteSetupFileFlow(env, false));
  EXPECT_EQ(ui.dialogs.messages().size(), asked);

  // An encrypted package refuses the name: no question first.
  ui.ztcp.text[2] = "key=k\n";
  app.ZgCryptState[2].Mode = 1;
  ui.ztcp.results["SetupFilePackage"] = 30005;
  ui.slotPicker.ExpectOk({1, 2});
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_FALSE(WriteSetupFileFlow(env, false));
  ASSERT_EQ(ui.dialogs.messages().size(), asked + 1);
  EXPECT_NE(ui.dialogs.messages().back().text.find(kEncryptedNeedsCfg5Text), std::string::npos);
}

TEST_F(SetupFileFlowTest, PackageThatCannotBeEncryptedFailsTheWholeSave) {
  env.ztcp = &ui.ztcp;
  app.ini.SlotTable[2].itejun = 81;
  st.Record(2).SetProtocolCode(81);
  const fs::path target = tmp.path / "q.cfg5";
  WriteBytes(target, "old");
  ui.ztcp.results["SetupFilePackage"] = 30005;
  Load({1, 2});
  chosen = target.string();
  ui.slotPicker.ExpectOk({1, 2});
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_FALSE(WriteSetupFileFlow(env, false));
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), fs::directory_iterator()), 1);
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_NE(ui.dialogs.messages()[0].text.find(GetAuthErrText(30005)), std::string::npos);
  for (int n : {1, 2}) {
    EXPECT_EQ(st.SlotFailed[static_cast<std::size_t>(n)], kFlagSet) << n;
    EXPECT_EQ(st.SlotModified[static_cast<std::size_t>(n)], kFlagSet) << n;
  }
  EXPECT_TRUE(hooks.Has("result"));
}

TEST_F(SetupFileFlowTest, ParamOutputFilesWrittenOrReported) {
  struct Case {
    const char* name;
    bool folderExists;
    bool ok;
  };
  const Case cases[] = {{"written", true, true}, {"folder missing", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.dialogs.Clear();
    hooks.log.clear();
    app.CurSlot = 1;
    Load({1});
    const fs::path dir = c.folderExists ? tmp.path : tmp.path / "absent";
    env.paramPaths = {dir / "p.net", dir / "p.uct", {}, {}};
    env.paramProtocol = 1;
    if (!c.ok) ui.dialogs.ExpectMessage(kAnswerOk);
    EXPECT_EQ(WriteParamOutputFilesFlow(env, false), c.ok);
    EXPECT_EQ(st.SlotModified[1], c.ok ? kFlagClear : kFlagSet);
    EXPECT_EQ(hooks.Has("result"), c.ok);
    EXPECT_TRUE(hooks.Has("progress 20"));
    if (c.ok) {
      EXPECT_EQ(fs::file_size(env.paramPaths.net), paramfile::kNetSize);
      EXPECT_EQ(fs::file_size(env.paramPaths.uct), 4096u);
    } else {
      ASSERT_EQ(ui.dialogs.messages().size(), 1u);
      EXPECT_EQ(ui.dialogs.messages()[0].text.rfind(ParamFileWriteFailedText(""), 0), 0u);
    }
  }
}

// A destination field outside 0..255, which no setup file or NET file keeps
// (the reader refuses it; the NET file holds a byte): a save writes nothing,
// keeps the slots' marks and says which slot, destination and field; a
// destination the file does not hold (the standard layout's fifth) is no
// reason to refuse. The same for the parameter-mode output files.
TEST_F(SetupFileFlowTest, ADestinationNoFileKeepsIsRefusedBeforeWriting) {
  struct Case {
    const char* name;
    bool x25;
    std::int32_t slotProtocol;
    int entry;
    int field;  // 0..3 octets, 4 PA
    std::int32_t value;
    const char* why;  // null: saved
  };
  const Case cases[] = {
      {"PA of CH2", false, 1, 1, 4, 999, "ｽﾛｯﾄ3  CH2のPAが0～255の範囲外です。"},
      {"octet of CH4", false, 1, 3, 0, -1, "ｽﾛｯﾄ3  CH4の宛先IPｱﾄﾞﾚｽが0～255の範囲外です。"},
      {"four-channel CH3 LCN 1", true, 5, 32, 0, 999, "ｽﾛｯﾄ3  CH3 1番目のLCNの宛先IPｱﾄﾞﾚｽが0～255の範囲外です。"},
      {"X.25 LCN 248", true, 3, 247, 4, 256, "ｽﾛｯﾄ3  CH1 248番目のLCNのPAが0～255の範囲外です。"},
      {"not in the file", false, 1, 4, 0, 999, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.dialogs.Clear();
    layout[3] = c.x25 ? 1 : 0;
    app.SlotProtocol[3] = c.slotProtocol;
    st.Record(3).Clear();
    st.Record(3).SetProtocolCode(c.x25 ? (c.slotProtocol == 5 ? 5 : 4) : 1);
    PutLE32(st.Record(3).CommonBlock(), kCbDest + kDestEntrySize * static_cast<std::size_t>(c.entry) +
                                            4 * static_cast<std::size_t>(c.field),
            static_cast<std::uint32_t>(c.value));
    Load({1, 3});
    const std::string path = (tmp.path / (std::string(c.name) + ".cfg5")).string();
    chosen = path;
    ui.slotPicker.ExpectOk({1, 3});
    if (c.why) ui.dialogs.ExpectMessage(kAnswerOk);
    EXPECT_EQ(WriteSetupFileFlow(env, false), c.why == nullptr);
    EXPECT_EQ(fs::exists(path), c.why == nullptr);
    if (c.why) {
      ASSERT_EQ(ui.dialogs.messages().size(), 1u);
      EXPECT_EQ(ui.dialogs.messages()[0].text, SetupFileWriteFailedText(false, path) + "\r\n" + Utf8ToCp932Lossy(c.why));
      EXPECT_EQ(st.SlotModified[3], kFlagSet);
      EXPECT_EQ(st.SlotModified[1], kFlagSet);
    }

    // The parameter-mode files of the slot.
    ui.dialogs.Clear();
    app.CurSlot = 3;
    env.paramPaths = {tmp.path / (std::string(c.name) + ".net"), tmp.path / (std::string(c.name) + ".uct"), {}, {}};
    env.paramProtocol = c.x25 ? 4 : 1;
    if (c.why) ui.dialogs.ExpectMessage(kAnswerOk);
    EXPECT_EQ(WriteParamOutputFilesFlow(env, false), c.why == nullptr);
    EXPECT_EQ(fs::exists(env.paramPaths.net), c.why == nullptr);
    if (c.why) {
      ASSERT_EQ(ui.dialogs.messages().size(), 1u);
      EXPECT_EQ(ui.dialogs.messages()[0].text, ParamFileWriteFailedText({}) + "\r\n" + Utf8ToCp932Lossy(c.why));
    }
  }
  layout[3] = 0;
  app.SlotProtocol[3] = 0;
}

}  // namespace
}  // namespace kiptel
