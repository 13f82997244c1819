/*
 * Exercises the rules behind the protocol and LAN dialog without any widgets. Plain functions are
 * checked first: protocol codes and kinds to list positions, and box texts to numbers in a range.
 * Then ProLanModel goes through the dialog's order of calls: Load fills the rows from the app
 * state, Select changes a row's protocol, and Ok asks if loaded data would be lost, corrects the
 * boxes and stores the result. The outcome is read from the global App, Setup and Shell states and
 * from the calls the fakes recorded, so these states have to be reset around each test that uses
 * the model.
 */
#include "app/shell/windowopen.h"
#include "app/deviceops/slotproto.h"

#include "platform/cp932.h"
#include "tests/deviceops/settings_fixture.h"

namespace kiptel::testing {
namespace {

// The base fixture resets the app and setup states; this one adds the shell state, where Ok leaves
// its marks of a protocol change that would otherwise reach the next test.
class SlotProto : public SettingsTest {
 protected:
  SlotProto() { ResetShellState(); }
  ~SlotProto() override { ResetShellState(); }

  // A position counts within the row's own list, whose elements are entry numbers and not texts,
  // so the same position can mean different protocols in different rows. A position outside the
  // list throws through at().
  static std::string Entry(const ProLanModel& m, int slot, int position) {
    const auto& row = m.rows[static_cast<std::size_t>(slot)];
    return ProtocolEntryText(row.entries.at(static_cast<std::size_t>(position)));
  }
  // The model's texts are CP932, while the literals here are UTF-8, so they are converted before
  // they are compared.
  static std::string Cp(const char* utf8) { return Utf8ToCp932Lossy(utf8); }
};

TEST(SlotProtoRules, LoadAndRestorePositions) {
  struct Case {
    std::int32_t code;
    int slot;
    std::int16_t model;
    int loadPos;
  } cases[] = {
      {0, 1, 1, 0},   {2, 1, 1, 2},   {3, 1, 1, 3},  {4, 1, 1, 4},   {8, 12, 1, 8},  {81, 1, 1, 9},
      {83, 5, 1, 10}, {83, 13, 2, 11}, {82, 13, 2, 10}, {99, 1, 1, 3}, {-1, 13, 2, 3},
  };
  // The position depends on the slot as well as the code: 83 sits at 10 on slot 5 but at 11 on
  // slot 13, where 82 takes position 10. The codes 99 and -1, which have no entry, load as
  // position 3.
  for (const Case& c : cases) EXPECT_EQ(LoadPositionOfCode(c.code, c.slot, c.model), c.loadPos) << c.code;
  // SlotProtocol values: 3 and 4 swap; unknown values leave the list.
  const std::tuple<std::int32_t, int, int> kinds[] = {
      {0, 1, 0}, {3, 1, 4}, {4, 1, 3}, {5, 1, 5}, {8, 1, 8}, {81, 1, 9}, {82, 13, 10}, {83, 13, 11}, {83, 2, 10}, {9, 1, -1},
  };
  for (const auto& [kind, slot, pos] : kinds) EXPECT_EQ(PositionOfKind(kind, slot), pos) << kind;
  // Every text has its CP932 form (the codec puts '?' for what it lacks).
  for (int e = 0; e < 12; ++e) EXPECT_EQ(ProtocolEntryText(e).find('?'), std::string::npos) << e;
  // The second byte of a CP932 character is never below 0x40, so a '?' found here is a real one
  // and not half of a kanji.
  EXPECT_EQ(ProLanModel::ClearQuestion().find('?'), std::string::npos);
  // The length is in UTF-8 bytes: 13 characters of three bytes each, plus the line break, make 41.
  EXPECT_EQ(Cp932ToUtf8Lossy(ProLanModel::ClearQuestion()).substr(0, 41), "データを読込んだ状態では、\r\n");
}

TEST(SlotProtoRules, BoxValues) {
  // Text that is no number ends at the lower bound, and a number outside the range at the nearer
  // bound. Exponents are read, so 1e99 is a huge number and gives 32767.
  const std::tuple<const char*, std::int32_t, std::int32_t, std::int32_t> cases[] = {
      {"0", 1, 32767, 1},     {"40000", 1, 32767, 32767}, {"", 1, 32767, 1},  {"x9", 1, 32767, 1},
      {"1e99", 1, 32767, 32767}, {"8080", 1, 32767, 8080}, {"300", 0, 255, 255}, {"-4", 0, 255, 0},
      {"192", 0, 255, 192},
  };
  for (const auto& [text, lo, hi, value] : cases) EXPECT_EQ(BoxValue(text, lo, hi), value) << text;
}

TEST_F(SlotProto, LoadRowsByModel) {
  UseModel(kModelTq5180);
  SetCode(3, 4);
  SetCode(5, 83);
  App().ini.SlotLanAddr[3] = LanAddr{{10, 0, 0, 3}, 5003};
  ProLanModel m;
  m.Load();
  EXPECT_TRUE(m.rows[0].enabled);
  // The MCU row has an address but no protocol, hence an empty list.
  EXPECT_TRUE(m.rows[0].entries.empty());
  EXPECT_TRUE(m.rows[12].enabled);
  EXPECT_FALSE(m.rows[13].enabled);
  EXPECT_FALSE(m.rows[14].enabled);
  EXPECT_EQ(m.rows[1].entries.size(), 11u);
  // A row the model lacks still gets its full list; only its enabled mark tells it apart.
  EXPECT_EQ(m.rows[13].entries.size(), 12u);
  EXPECT_EQ(Entry(m, 3, m.rows[3].selected), Cp("X.25"));
  EXPECT_EQ(Entry(m, 5, m.rows[5].selected), Cp("全銀TLS"));
  EXPECT_EQ(m.rows[3].boxes, (std::array<std::string, 5>{"10", "0", "0", "3", "5003"}));

  UseModel(kModelTq5160);
  // The same object is loaded again on purpose: marks from the previous model, such as the enabled
  // MCU row, must not survive.
  m.Load();
  EXPECT_FALSE(m.rows[0].enabled);
  EXPECT_FALSE(m.rows[1].enabled);
  EXPECT_TRUE(m.rows[13].enabled);
  EXPECT_TRUE(m.rows[14].enabled);

  UseModel(kModelTq5130);
  m.Load();
  for (int s = 0; s < kProLanSlots; ++s) EXPECT_EQ(m.rows[static_cast<std::size_t>(s)].enabled, s == 13) << s;
  ASSERT_EQ(m.rows[13].entries.size(), 8u);
  EXPECT_EQ(Entry(m, 13, 7), Cp("SDLC"));
}

TEST_F(SlotProto, ChangeWithAndWithoutLoadedData) {
  for (const bool loaded : {true, false}) {
    // A fake per pass starts with empty records, so the second pass does not count the question
    // and the calls of the first.
    FakeUi local;
    UseModel(kModelTq5180);
    kiptel::Setup().SlotLoaded[3] = loaded ? -1 : 0;
    App().MaintInfoPresent[3] = loaded ? -1 : 0;
    if (loaded) local.dialogs.ExpectMessage(kAnswerYes);
    ProLanModel m;
    m.Load();
    m.Select(3, 4);  // "X.25"
    int redraws = 0, tcpMenus = 0;
    ProLanHooks hooks;
    hooks.dispActiveForm = [&] { ++redraws; };
    hooks.setTcpMenuState = [&] { ++tcpMenus; };
    // The window is registered as open in both passes, yet a redraw is expected only in the one
    // where loaded data was cleared.
    App().WindowRegistry.SetOpen(0, true);
    EXPECT_TRUE(m.Ok(hooks));
    EXPECT_EQ(App().ini.SlotTable[3].itejun, 4);
    EXPECT_EQ(App().SlotProtocol[3], 3);
    EXPECT_EQ(App().SlotLayoutX25[3], 1);
    EXPECT_EQ(kiptel::Setup().SlotLoaded[3], 0);
    EXPECT_EQ(App().MaintInfoPresent[3], 0);
    EXPECT_EQ(tcpMenus, 1);
    EXPECT_EQ(redraws, loaded ? 1 : 0);
    EXPECT_EQ(local.dialogs.messages().size(), loaded ? 1u : 0u);
    if (loaded) {
      const MessageRequest q = local.dialogs.messages()[0];
      EXPECT_EQ(q.text, ProLanModel::ClearQuestion());
      EXPECT_EQ(q.buttons, MsgButtons::YesNo);
      EXPECT_EQ(q.icon, MsgIcon::Exclamation);
      EXPECT_EQ(q.defaultButton, 1);
      EXPECT_EQ(local.ztcp.calls, std::vector<std::string>{"com34clr_slot 3"});
      // Clearing the slot's TLS data happens only when something was loaded, whereas the
      // certificate folder is made in both passes.
      EXPECT_EQ(local.ztls.calls, (std::vector<std::string>{"InitExpParamTlsSlot 3", "MakeCertificateFolder"}));
      EXPECT_EQ(local.cus.calls, std::vector<std::string>{"ClearCusText 3"});
    } else {
      EXPECT_EQ(local.ztls.calls, std::vector<std::string>{"MakeCertificateFolder"});
    }
    EXPECT_EQ(Shell().KindChangePending, -1);
    // The shell keeps the code from before the change, here 0, next to the pending mark.
    EXPECT_EQ(Shell().KindBeforeChange[3], 0);
  }
}

TEST_F(SlotProto, NoRestoresListsAndEncryption) {
  for (const bool yes : {false, true}) {
    FakeUi local;
    UseModel(kModelTq5180);
    SetCode(4, 8);
    kiptel::Setup().SlotLoaded[4] = -1;
    // Encryption is set on the slot so that both answers can be told apart: Yes must drop it along
    // with the old protocol, No must leave the mode and password alone.
    App().ZgCryptState[4].Mode = 2;
    App().ZgCryptState[4].AuthPw = "password1";
    local.dialogs.ExpectMessage(yes ? kAnswerYes : kAnswerNo);
    ProLanModel m;
    m.Load();
    m.Select(4, 0);  // "BSC系"
    // An invalid port shows when the boxes are corrected: after Yes it becomes 1, after No the 0
    // is still there and the stored port is untouched.
    m.rows[4].boxes[4] = "0";
    EXPECT_EQ(m.Ok(), yes);
    if (yes) {
      EXPECT_EQ(App().ZgCryptState[4].Mode, 0);
      EXPECT_TRUE(App().ZgCryptState[4].AuthPw.empty());
      EXPECT_EQ(App().ini.SlotTable[4].itejun, 0);
      EXPECT_EQ(m.rows[4].boxes[4], "1");
    } else {
      EXPECT_EQ(Entry(m, 4, m.rows[4].selected), Cp("全銀TCP"));
      EXPECT_EQ(App().ZgCryptState[4].Mode, 2);
      EXPECT_EQ(App().ZgCryptState[4].AuthPw, "password1");
      EXPECT_EQ(App().ini.SlotTable[4].itejun, 8);
      EXPECT_EQ(kiptel::Setup().SlotLoaded[4], -1);
      EXPECT_EQ(m.rows[4].boxes[4], "0");  // what was typed stays
      EXPECT_EQ(App().ini.SlotLanAddr[4].port, 999);
    }
  }
}

TEST_F(SlotProto, CustomOnTq5160TakesPort999) {
  UseModel(kModelTq5160);
  ProLanModel m;
  m.Load();
  // The typed port is overwritten by the choice below, not kept aside: going to another entry
  // later unlocks the box but leaves 999 in it.
  m.rows[13].boxes[4] = "1234";
  m.Select(13, 10);  // "カスタム"
  EXPECT_EQ(Entry(m, 13, 10), Cp("カスタム"));
  EXPECT_EQ(m.rows[13].boxes[4], "999");
  EXPECT_FALSE(m.rows[13].portEnabled);
  EXPECT_TRUE(m.Ok());
  EXPECT_EQ(App().ini.SlotLanAddr[13].port, 999);
  EXPECT_EQ(App().ini.SlotTable[13].itejun, 82);
  m.Select(13, 1);
  EXPECT_TRUE(m.rows[13].portEnabled);
  EXPECT_EQ(m.rows[13].boxes[4], "999");
}

TEST_F(SlotProto, OkCorrectsBoxesAndStoresAddresses) {
  UseModel(kModelTq5180);
  ProLanModel m;
  m.Load();
  m.rows[0].boxes = {"192", "168", "0", "1", "40000"};
  m.rows[2].boxes = {"300", "", "abc", "7", "0"};
  m.rows[13].boxes = {"1", "2", "3", "4", "1e5"};  // disabled rows keep what they show
  EXPECT_TRUE(m.Ok());
  EXPECT_EQ(App().ini.SlotLanAddr[0], (LanAddr{{192, 168, 0, 1}, 32767}));
  // From the boxes above: 300 comes down to 255, the empty and the unreadable part give 0, and the
  // port 0 is raised to 1.
  EXPECT_EQ(App().ini.SlotLanAddr[2], (LanAddr{{255, 0, 0, 7}, 1}));
  // The address of a row this model lacks is stored all the same, with 1e5 read as 100000 and cut
  // to 32767.
  EXPECT_EQ(App().ini.SlotLanAddr[13], (LanAddr{{1, 2, 3, 4}, 32767}));
  EXPECT_EQ(m.rows[0].boxes[4], "32767");
  EXPECT_EQ(m.rows[2].boxes, (std::array<std::string, 5>{"255", "0", "0", "7", "1"}));
  EXPECT_EQ(Shell().KindChangePending, -1);  // also without any change
  EXPECT_TRUE(ui.dialogs.messages().empty());
}

}  // namespace
}  // namespace kiptel::testing
