// SNMP settings layout and the SNMP sheet procedures.
#include "app/sheets/snmp.h"

#include "tests/sheets/sheet_fakes.h"

#include <gtest/gtest.h>

namespace kiptel::test {
namespace {

// Byte-built manager / trap entries.
void PutManager(std::span<std::uint8_t> ext, int k, std::uint8_t flag, std::array<std::uint8_t, 4> addr,
                const std::string& community) {
  // Manager entries start at byte 1025 and are 261 bytes long: flag, four address bytes, length
  // byte and 255 bytes of text. Entry index 1 therefore starts at 1286 and index 2 at 1547, and
  // the third one ends where the traps begin, at 1808.
  const std::size_t m = 1025 + 261 * static_cast<std::size_t>(k);
  ext[m] = flag;
  std::copy(addr.begin(), addr.end(), ext.begin() + static_cast<std::ptrdiff_t>(m + 1));
  // One byte holds the length, so a community passed here must not exceed 255 bytes; 256 would be
  // stored as 0. Bytes behind the text keep whatever the caller had there.
  ext[m + 5] = static_cast<std::uint8_t>(community.size());
  std::copy(community.begin(), community.end(), ext.begin() + static_cast<std::ptrdiff_t>(m + 6));
}

void PutTrap(std::span<std::uint8_t> ext, int k, std::uint8_t flag, std::array<std::uint8_t, 4> addr,
             std::uint16_t port, const std::string& community) {
  // A trap entry has a port word between address and length, which makes it 263 bytes: the entries
  // start at 1808, 2071 and 2334. The third one ends just before byte 2597, the power-on trap
  // setting.
  const std::size_t t = 1808 + 263 * static_cast<std::size_t>(k);
  ext[t] = flag;
  std::copy(addr.begin(), addr.end(), ext.begin() + static_cast<std::ptrdiff_t>(t + 1));
  // The port is stored low byte first, so 5000 (0x1388) becomes 0x88, 0x13.
  ext[t + 5] = static_cast<std::uint8_t>(port & 0xFF);
  ext[t + 6] = static_cast<std::uint8_t>(port >> 8);
  ext[t + 7] = static_cast<std::uint8_t>(community.size());
  std::copy(community.begin(), community.end(), ext.begin() + static_cast<std::ptrdiff_t>(t + 8));
}

TEST(SnmpLayout, WriteThenReadRoundTrips) {
  SnmpSettings s;
  s.on = true;
  // Eleven single-byte characters, which is the length expected at byte 257.
  s.domain = Cp("kob.example");
  // Four characters of two bytes each in the code page, so the stored length is 8 and not 4.
  s.contact = Cp("保守担当");
  s.location = "";
  // Entries other than the first are used so that a wrong entry size shows: manager index 1 lies
  // at 1025 + 261 = 1286, trap index 2 at 1808 + 2 * 263 = 2334.
  s.managers[1] = {true, {10, 0, 0, 2}, "public"};
  s.traps[2] = {true, {192, 168, 0, 1}, 32767, "trap"};
  s.powerOnNotify = false;
  // The 0xEE fill tells bytes the writer leaves alone from bytes it sets to zero.
  std::vector<std::uint8_t> ext(kExtAreaSize, 0xEE);
  WriteSnmpSettings(ext, s);
  EXPECT_EQ(ReadSnmpSettings(ext), s);

  // The bytes where other programs and the device read them.
  EXPECT_EQ(ext[256], 255);
  // The length byte at 257 is followed by the text in 258 to 268, so 269 is the first byte that
  // must be cleared.
  EXPECT_EQ(ext[257], 11);
  EXPECT_EQ(ext[257 + 12], 0);  // zero fill behind the text
  // Each general text takes a length byte and 255 bytes of text, which puts the three lengths at
  // 257, 513 and 769 and the first manager at 1025.
  EXPECT_EQ(ext[513], 8);
  EXPECT_EQ(ext[769], 0);
  EXPECT_EQ(ext[1025], 0);       // manager 1 off
  EXPECT_EQ(ext[1286], 255);     // manager 2 on
  EXPECT_EQ(ext[1287], 10);
  EXPECT_EQ(ext[1291], 6);       // community length
  EXPECT_EQ(ext[1292], 'p');
  EXPECT_EQ(ext[2334], 255);     // trap 3
  EXPECT_EQ(ext[2339], 0xFF);    // port 32767, low byte first
  EXPECT_EQ(ext[2340], 0x7F);
  EXPECT_EQ(ext[2341], 4);
  // The stored sense is the reverse of the field: powerOnNotify false is written as 255.
  EXPECT_EQ(ext[2597], 255);     // power-on trap: do not notify
  // The SNMP block runs from byte 256 to 2597, so 255 and 2598 are its direct neighbours.
  EXPECT_EQ(ext[255], 0xEE);     // the SNTP block and beyond are not touched
  EXPECT_EQ(ext[2598], 0xEE);
}

// Reading is wider than writing: the writer stores 255 for on, but 1 and 7 must be accepted as
// well.
TEST(SnmpLayout, ReadTakesAnyNonZeroFlagAsOn) {
  std::vector<std::uint8_t> ext(kExtAreaSize, 0);
  ext[256] = 1;
  PutManager(ext, 0, 7, {1, 2, 3, 4}, "c");
  PutTrap(ext, 1, 1, {0, 0, 0, 0}, 0, "");
  ext[2597] = 1;
  const SnmpSettings s = ReadSnmpSettings(ext);
  EXPECT_TRUE(s.on);
  EXPECT_TRUE(s.managers[0].enabled);
  EXPECT_EQ(s.managers[0].addr, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_TRUE(s.traps[1].enabled);
  EXPECT_EQ(s.traps[1].port, 0);
  EXPECT_FALSE(s.powerOnNotify);
  // The last byte of the block has index 2597, so a span of 2597 bytes is one too short and must
  // be refused instead of read past its end.
  EXPECT_THROW(ReadSnmpSettings(std::span<const std::uint8_t>(ext).first(2597)), SetupRangeError);
}

// The limit is 255 bytes, the most a length byte can state. A cut between the two bytes of a
// character would leave half a character at the end, so the text then loses that whole character.
TEST(SnmpLayout, TextsAreCutAtACharacterBoundary) {
  const std::string kanji = Cp("字");  // two bytes
  struct Case {
    std::string text;
    std::size_t want;
  };
  const Case cases[] = {
      {std::string(255, 'a'), 255},
      {std::string(300, 'a'), 255},
      {std::string(254, 'a') + kanji, 254},  // the two-byte character would end at byte 256
      {std::string(253, 'a') + kanji, 255},
      {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutSnmpText(c.text).size(), c.want);
    SnmpSettings s;
    // The uncut text is handed over on purpose: WriteSnmpSettings has to apply the same cut as
    // CutSnmpText itself, or the length byte would overflow for 300 characters.
    s.domain = c.text;
    std::vector<std::uint8_t> ext(kExtAreaSize, 0);
    WriteSnmpSettings(ext, s);
    EXPECT_EQ(ext[257], c.want);
    EXPECT_EQ(ReadSnmpSettings(ext).domain, c.text.substr(0, c.want));
  }
}

// One row holds the stored entries and the expected outcome of the check. The arrays run over
// entries 1 to 3, and the flags are raw stored bytes, so 1 counts as enabled just as 255 does.
struct CheckCase {
  const char* name;
  std::string form;   // window name
  // Index 0 is on, 1 is off and -1 means nothing chosen. Only the explicit off skips the manager
  // check.
  int snmpSwitch;     // cboSnmp index
  int managerFlag[3];
  bool managerAddr[3];
  bool managerCommunity[3];
  int trapFlag[3];
  bool trapAddr[3];
  bool trapCommunity[3];
  // 0 when the input passes, 200100 for a faulty manager entry, 200101 for a faulty trap entry.
  std::int32_t want;
  int wantIndex;      // cboSnmpNo chosen afterwards (-1: untouched)
};

// The window name decides what is checked: the editor looks at the managers and the trap dialog at
// the traps. Each kind has a row in which the other kind is faulty and must not matter.
TEST(SnmpCheck, EnabledEntriesNeedAddressAndCommunity) {
  const std::string ed = "frmSetupInfo", trap = "frmSnmpTrap";
  const CheckCase cases[] = {
      {"all off", ed, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, -1},
      {"complete", ed, 0, {255, 255, 0}, {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, -1},
      {"manager 2 no address", ed, 0, {255, 255, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
       200100, 1},
      {"switch off passes", ed, 1, {255, 255, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, -1},
      {"switch not chosen checks", ed, -1, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
       200100, 2},
      {"first faulty wins", ed, 0, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 200100, 0},
      {"editor ignores traps", ed, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 255}, {0, 0, 1}, {0, 0, 0}, 0, -1},
      {"trap 3 no community", trap, 1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 255}, {0, 0, 1}, {0, 0, 0},
       200101, 2},
      {"trap dialog ignores managers", trap, 0, {255, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
       {0, 0, 0}, 0, -1},
      {"disabled trap may be empty", trap, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 255, 0}, {0, 1, 0}, {0, 1, 0},
       0, -1},
  };
  for (const CheckCase& c : cases) {
    SheetEnv env;
    auto ext = env.Ext(6);
    for (int k = 0; k < 3; ++k) {
      PutManager(ext, k, static_cast<std::uint8_t>(c.managerFlag[k]),
                 c.managerAddr[k] ? std::array<std::uint8_t, 4>{0, 0, 0, 9} : std::array<std::uint8_t, 4>{},
                 c.managerCommunity[k] ? "x" : "");
      PutTrap(ext, k, static_cast<std::uint8_t>(c.trapFlag[k]),
              c.trapAddr[k] ? std::array<std::uint8_t, 4>{9, 0, 0, 0} : std::array<std::uint8_t, 4>{}, 162,
              c.trapCommunity[k] ? "y" : "");
    }
    // The check may move the choice and the focus but must not change the record, so the whole
    // area is compared afterwards.
    const std::vector<std::uint8_t> before(ext.begin(), ext.end());
    FakeSheetForm form(c.form);
    if (c.form == trap)
      AddSnmpTrapDialogControls(form);
    else
      AddSnmpSheetControls(form);
    // The trap dialog's rows also carry a switch value, but it is not set on the form and has no
    // influence there.
    if (c.form != trap) form.At("cboSnmp").listIndex = c.snmpSwitch;
    // List 0 chooses the manager entry and list 1 the trap entry.
    const std::string list = ControlName("cboSnmpNo", c.form == trap ? 1 : 0);
    EXPECT_EQ(CheckSnmpInput(form, env.setup, 6), c.want) << c.name;
    // A failed check selects the faulty entry, for example index 1 for manager 2, so that the user
    // lands on what has to be corrected. After a pass the list keeps its -1.
    EXPECT_EQ(form.At(list).listIndex, c.wantIndex) << c.name;
    EXPECT_EQ(form.At(list).focused, c.want != 0) << c.name;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ext.begin())) << c.name;
  }
}

// Slot 3 is current but was not loaded, so nothing of an earlier display may remain.
TEST(SnmpSheet, SlotWithoutDataShowsAnEmptySheet) {
  SheetEnv env;
  env.app.CurSlot = 3;
  FakeSheetForm form;
  AddSnmpSheetControls(form);
  // Leftovers are planted first, because a fresh form would pass even if the procedure cleared
  // nothing.
  form.At("fraSnmp_2").visible = false;
  form.At("cboSnmp").listIndex = 0;
  form.At("txtSnmp_1").text = "old";
  form.At("cboPowerOnTrap").items = {"stale"};
  SnmpTabState state;
  DispSnmpTab(form, env.ctx, state);
  EXPECT_TRUE(form.At("fraSnmp_2").visible);
  EXPECT_EQ(form.At("cboSnmp").listIndex, -1);
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(form.At(ControlName("txtSnmp", i)).text, "") << i;
  // Boxes 0 to 3 are the manager address, 4 to 7 the trap address and 8 the trap port.
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(form.At(ControlName("txtSnmpIp", i)).text, "") << i;
  EXPECT_EQ(form.At("cboSnmpNo_0").listIndex, -1);
  EXPECT_EQ(form.At("cboSnmpEnb_0").listIndex, -1);
  const auto& power = form.At("cboPowerOnTrap");
  // Two items prove that the list is refilled and not appended to, as the stale item is gone. The
  // size is asserted because the next lines index into it.
  ASSERT_EQ(power.items.size(), 2u);
  EXPECT_EQ(U8(power.items[0]), "通知する");
  EXPECT_EQ(U8(power.items[1]), "通知しない");
  EXPECT_EQ(power.listIndex, -1);
  EXPECT_TRUE(power.enabled);
  // The trap entry's list, boxes and text are used in the trap dialog, so the editor's sheet hides
  // them and disables them too.
  for (const char* c : {"cboSnmpNo_1", "cboSnmpEnb_1", "txtSnmpIp_4", "txtSnmpIp_8", "txtSnmp_4", "cmdSnmp_4",
                        "lblSnmp_3", "lblSnmp_6"}) {
    EXPECT_FALSE(form.At(c).visible) << c;
    EXPECT_FALSE(form.At(c).enabled) << c;
  }
  for (const char* c : {"cmdSnmp_0", "cmdSnmp_5", "txtSnmp_3", "cboSnmpNo_0", "txtSnmpIp_0"})
    EXPECT_TRUE(form.At(c).enabled) << c;
  EXPECT_TRUE(form.At("lblSnmp_7").visible);
}

TEST(SnmpSheet, ShowsTheSlotsSettings) {
  SheetEnv env;
  env.app.CurSlot = 2;
  env.Load(2);
  auto ext = env.Ext(2);
  ext[256] = 1;
  ext[257] = 3, ext[258] = 'd', ext[259] = 'o', ext[260] = 'm';
  const std::string contact = Cp("連絡先");
  // The length counts bytes, not characters: the three characters give 6.
  ext[513] = static_cast<std::uint8_t>(contact.size());
  std::copy(contact.begin(), contact.end(), ext.begin() + 514);
  // The first entry is disabled but has a community, which must still be shown. The flag 9 of the
  // third entry must read as enabled.
  PutManager(ext, 0, 0, {0, 0, 0, 0}, "c1");
  PutManager(ext, 2, 9, {10, 20, 30, 4}, "c3");
  ext[2597] = 255;
  FakeSheetForm form;
  AddSnmpSheetControls(form);
  SnmpTabState state;
  DispSnmpTab(form, env.ctx, state);
  EXPECT_EQ(form.At("cboSnmp").listIndex, 0);
  EXPECT_EQ(form.At("txtSnmp_0").text, "dom");
  EXPECT_EQ(U8(form.At("txtSnmp_1").text), "連絡先");
  EXPECT_EQ(form.At("txtSnmp_2").text, "");
  EXPECT_EQ(form.At("cboSnmpNo_0").listIndex, 0);
  EXPECT_EQ(form.At("cboSnmpEnb_0").listIndex, 1);
  EXPECT_EQ(form.At("txtSnmpIp_0").text, "");  // 0.0.0.0 leaves the boxes empty
  EXPECT_EQ(form.At("txtSnmp_3").text, "c1");
  EXPECT_EQ(form.At("cboPowerOnTrap").listIndex, 1);
  // The state remembers what was displayed last. lastEntry counts from 1, so list index 0 is kept
  // as 1.
  EXPECT_EQ(state.lastSlot, 2);
  EXPECT_EQ(state.lastEntry, 1);

  // The user picks entry 3; the redisplay stays on it.
  form.At("cboSnmpNo_0").listIndex = 2;
  // The slot equals state.lastSlot, so the list's present choice is used instead of entry 1.
  DispSnmpTab(form, env.ctx, state);
  EXPECT_EQ(form.At("cboSnmpNo_0").listIndex, 2);
  EXPECT_EQ(form.At("cboSnmpEnb_0").listIndex, 0);
  EXPECT_EQ(form.At("txtSnmpIp_0").text, "10");
  EXPECT_EQ(form.At("txtSnmpIp_3").text, "4");
  EXPECT_EQ(form.At("txtSnmp_3").text, "c3");

  // Another slot starts on entry 1 again.
  env.app.CurSlot = 4;
  env.Load(4);
  // The slot now differs from state.lastSlot, which resets the choice. Without that reset the new
  // slot would open on entry 3.
  DispSnmpTab(form, env.ctx, state);
  EXPECT_EQ(form.At("cboSnmpNo_0").listIndex, 0);
  EXPECT_EQ(form.At("cboSnmp").listIndex, 1);
  EXPECT_EQ(form.At("cboPowerOnTrap").listIndex, 0);
  EXPECT_EQ(state.lastSlot, 4);
}

// The switch has to stay usable while the rest is disabled, or the user could not choose on again
// from this sheet.
TEST(SnmpSheet, EnableLeavesTheSwitchAlone) {
  FakeSheetForm form;
  AddSnmpSheetControls(form);
  EnableSnmpControls(form, false);
  EXPECT_TRUE(form.At("cboSnmp").enabled);
  for (const char* c : {"cmdSnmp_0", "cmdSnmp_5", "txtSnmp_4", "cboSnmpNo_1", "cboSnmpEnb_0", "txtSnmpIp_8",
                        "cboPowerOnTrap"})
    EXPECT_FALSE(form.At(c).enabled) << c;
}

TEST(SnmpTrapDialog, ShowsAnEntryAndStoresTheDefaultPort) {
  struct Case {
    std::uint16_t stored;
    const char* wantText;
    std::uint16_t wantStored;
  };
  // Port 0 counts as unset and becomes 162 both on the form and in the record. 65535 must survive
  // a display, although typing into the box is limited to 32767.
  const Case cases[] = {{0, "162", 162}, {5000, "5000", 5000}, {0xFFFF, "65535", 0xFFFF}};
  for (const Case& c : cases) {
    SheetEnv env;
    auto ext = env.Ext(1);
    PutTrap(ext, 0, 255, {172, 16, 0, 1}, c.stored, "comm");
    PutTrap(ext, 1, 0, {0, 0, 0, 0}, 0, "");
    FakeSheetForm form("frmSnmpTrap");
    AddSnmpTrapDialogControls(form);
    // Code 100 clears the dialog and 101 to 103 show entries 1 to 3.
    DispSnmpTrapForm(form, env.setup, 1, 100);
    DispSnmpTrapForm(form, env.setup, 1, 101);
    EXPECT_EQ(form.At("cboSnmpNo_1").listIndex, 0);
    EXPECT_EQ(form.At("cboSnmpEnb_1").listIndex, 0);
    EXPECT_EQ(form.At("txtSnmpIp_4").text, "172");
    EXPECT_EQ(form.At("txtSnmpIp_7").text, "1");
    EXPECT_EQ(form.At("txtSnmpIp_8").text, c.wantText);
    EXPECT_EQ(form.At("txtSnmp_4").text, "comm");
    EXPECT_EQ(GetLE16(ext, 1808 + 5), c.wantStored);
    // Filling in the default port changes the record without marking the slot as modified.
    EXPECT_EQ(env.setup.SlotModified[1], kFlagClear);

    // Entry 2: empty address, port 0 shown as 162 and stored.
    DispSnmpTrapForm(form, env.setup, 1, 102);
    EXPECT_EQ(form.At("cboSnmpNo_1").listIndex, 1);
    EXPECT_EQ(form.At("cboSnmpEnb_1").listIndex, 1);
    EXPECT_EQ(form.At("txtSnmpIp_4").text, "");
    EXPECT_EQ(form.At("txtSnmpIp_8").text, "162");
    // The second trap starts at 1808 + 263 = 2071 and has its port five bytes further on.
    EXPECT_EQ(GetLE16(ext, 2071 + 5), 162);

    // Codes outside 100..103 change nothing.
    DispSnmpTrapForm(form, env.setup, 1, 104);
    DispSnmpTrapForm(form, env.setup, 1, 99);
    EXPECT_EQ(form.At("cboSnmpNo_1").listIndex, 1);
    // Clearing empties the port box too; the default 162 belongs to a shown entry.
    DispSnmpTrapForm(form, env.setup, 1, 100);
    EXPECT_EQ(form.At("cboSnmpNo_1").listIndex, -1);
    EXPECT_EQ(form.At("txtSnmpIp_8").text, "");
  }
}

TEST(SnmpOffsets, FromTheChosenEntries) {
  struct Case {
    int managerIndex, trapIndex;
    std::int32_t wantM, wantT;
  };
  // The offset is index times entry size, so index 2 gives 522 for managers and 526 for traps. No
  // choice and an index beyond the three entries both give 0, that is entry 1.
  const Case cases[] = {{-1, -1, 0, 0}, {0, 0, 0, 0}, {1, 1, 261, 263}, {2, 2, 522, 526}, {7, 3, 0, 0}};
  for (const Case& c : cases) {
    FakeSheetForm form;
    AddSnmpSheetControls(form);
    form.At("cboSnmpNo_0").listIndex = c.managerIndex;
    form.At("cboSnmpNo_1").listIndex = c.trapIndex;
    EXPECT_EQ(GetSnmpEntryOffset(form, 0), c.wantM);
    // Each function answers for its own list, 0 for managers and 1 for traps, and returns 0 for
    // the other.
    EXPECT_EQ(GetSnmpEntryOffset(form, 1), 0);
    EXPECT_EQ(GetSnmpTrapEntryOffset(form, 0), 0);
    EXPECT_EQ(GetSnmpTrapEntryOffset(form, 1), c.wantT);
    EXPECT_EQ(SnmpTextFieldOffset(form, 0, false), 257u);
    EXPECT_EQ(SnmpTextFieldOffset(form, 1, false), 513u);
    EXPECT_EQ(SnmpTextFieldOffset(form, 2, true), 769u);
    // 1030 is the community length byte of manager 1 (1025 + 5). With index 2 chosen the field is
    // at 1030 + 522 = 1552.
    EXPECT_EQ(SnmpTextFieldOffset(form, 3, false), 1030u + static_cast<std::size_t>(c.wantM));
    EXPECT_EQ(SnmpTextFieldOffset(form, 4, false), 1815u);  // an editor's trap part is 0
    EXPECT_EQ(SnmpTextFieldOffset(form, 4, true), 1815u + static_cast<std::size_t>(c.wantT));
    EXPECT_EQ(SnmpTextFieldOffset(form, 5, true), std::nullopt);
  }
}

// Stands in for the user: an input request is recorded and gets the prepared answer, while a
// message or a file dialog fails the test.
class ScriptedInput : public Dialogs {
 public:
  std::int16_t Message(const MessageRequest&) override {
    ADD_FAILURE() << "unexpected message";
    return kAnswerOk;
  }
  std::optional<std::string> Input(const InputRequest& req) override {
    asked.push_back(req);
    return answer;
  }
  std::optional<std::string> File(const FileDialogRequest&) override {
    ADD_FAILURE() << "unexpected file dialog";
    return std::nullopt;
  }
  // An empty optional plays the cancel button.
  std::optional<std::string> answer;
  std::vector<InputRequest> asked;
};

TEST(SnmpInputDialog, CaptionLabelAndAnswers) {
  ScriptedInput dialogs;
  const std::string item = Cp("連絡先");
  dialogs.answer = "new";
  EXPECT_EQ(ShowSnmpInputDialog(&dialogs, item, "old"), "new");
  ASSERT_EQ(dialogs.asked.size(), 1u);
  // Title and prompt are both built around the item's name, which is passed in the code page and
  // compared here as UTF-8.
  EXPECT_EQ(U8(dialogs.asked[0].title), "連絡先入力");
  EXPECT_EQ(U8(dialogs.asked[0].prompt), "連絡先を入力して下さい（最大255文字）");
  EXPECT_EQ(dialogs.asked[0].initial, "old");
  EXPECT_FALSE(dialogs.asked[0].masked);
  dialogs.answer = std::nullopt;  // cancelled
  EXPECT_EQ(ShowSnmpInputDialog(&dialogs, item, "old"), "old");
  // With no dialogs to ask, the old text comes back just as after a cancel.
  EXPECT_EQ(ShowSnmpInputDialog(nullptr, item, "old"), "old");
}

TEST(SnmpEdits, AddressAndPortBoxes) {
  struct Case {
    int box;
    const char* text;
    std::size_t off;  // byte (or port word) written, entries 2 chosen
    std::int32_t want;
  };
  // The text is read as a number from its start, so "12x" gives 12, "abc" gives 0 and "1e9" is a
  // thousand million. The result is then held within 0 to 255 for an address byte and 0 to 32767
  // for the port.
  const Case cases[] = {
      {0, "10", 1286 + 1, 10},  {3, "300", 1286 + 4, 255}, {1, "", 1286 + 2, 0},
      {2, "abc", 1286 + 3, 0},  {0, "-4", 1286 + 1, 0},    {0, "2.5", 1286 + 1, 2},  // halves to even
      {0, "3.5", 1286 + 1, 4},  {0, "12x", 1286 + 1, 12},  {4, "192", 2071 + 1, 192},
      {7, "256", 2071 + 4, 255}, {8, "32768", 2071 + 5, 32767}, {8, "1e9", 2071 + 5, 32767},
      {8, "161", 2071 + 5, 161},
  };
  for (const Case& c : cases) {
    SheetEnv env;
    auto ext = env.Ext(9);
    // None of the expected values is 0x11, so both a missing write and a stray one are noticed.
    std::fill(ext.begin(), ext.end(), std::uint8_t{0x11});
    FakeSheetForm form;
    AddSnmpSheetControls(form);
    // Index 1 in both lists puts the manager base at 1286 and the trap base at 2071.
    form.At("cboSnmpNo_0").listIndex = 1;
    form.At("cboSnmpNo_1").listIndex = 1;
    ASSERT_TRUE(StoreSnmpIpBox(form, env.setup, 9, c.box, c.text)) << c.box << " " << c.text;
    const std::int32_t got = c.box == 8 ? GetLE16(ext, c.off) : ext[c.off];
    EXPECT_EQ(got, c.want) << c.box << " " << c.text;
    EXPECT_EQ(env.setup.SlotModified[9], kFlagSet);
    // Nothing else moved.
    const std::size_t width = c.box == 8 ? 2 : 1;
    for (std::size_t i = 0; i < ext.size(); ++i) {
      if (i < c.off || i >= c.off + width) {
        ASSERT_EQ(ext[i], 0x11) << "byte " << i;
      }
    }
  }
  SheetEnv env;
  FakeSheetForm form;
  // There is no box 9; the refusal must come before the slot is marked.
  EXPECT_FALSE(StoreSnmpIpBox(form, env.setup, 0, 9, "1"));
  EXPECT_EQ(env.setup.SlotModified[0], kFlagClear);
}

TEST(SnmpEdits, TextsFlagsAndSwitch) {
  SheetEnv env;
  FakeSheetForm form("frmSnmpTrap");
  AddSnmpTrapDialogControls(form);
  // Trap index 2 puts the edits below into the entry at 2334.
  form.At("cboSnmpNo_1").listIndex = 2;
  // 200 two-byte characters keep 127 of them.
  std::string text;
  for (int i = 0; i < 200; ++i) text += Cp("字");
  // The text has 400 bytes. A cut at 255 would split the 128th character, so 127 characters or 254
  // bytes are stored, and the returned text is the one kept.
  const auto stored = StoreSnmpText(form, env.setup, 4, 4, true, text);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 254u);
  auto ext = env.Ext(4);
  EXPECT_EQ(ext[2334 + 7], 254);
  // This is byte 2596, the last one of the entry and the one text byte left unused.
  EXPECT_EQ(ext[2334 + 8 + 254], 0);
  EXPECT_EQ(ReadSnmpSettings(ext).traps[2].community, *stored);

  // A shorter text clears the rest of the field.
  EXPECT_EQ(StoreSnmpText(form, env.setup, 4, 4, true, "ab"), "ab");
  EXPECT_EQ(ext[2334 + 7], 2);
  // The longer text had a character byte here, so a writer that skips the clearing would leave it
  // behind.
  EXPECT_EQ(ext[2334 + 8 + 2], 0);
  EXPECT_EQ(StoreSnmpText(form, env.setup, 4, 0, true, "dom"), "dom");
  EXPECT_EQ(ext[257], 3);
  // Fields 0 to 4 exist; any other number stores nothing.
  EXPECT_EQ(StoreSnmpText(form, env.setup, 4, 5, true, "x"), std::nullopt);

  // The argument 1 selects the trap list, whose choice is still entry 3.
  StoreSnmpEntryEnabled(form, env.setup, 4, 1, true);
  EXPECT_EQ(ext[2334], 255);
  StoreSnmpEntryEnabled(form, env.setup, 4, 0, true);  // no manager choice: entry 1
  EXPECT_EQ(ext[1025], 255);
  StoreSnmpEntryEnabled(form, env.setup, 4, 1, false);
  EXPECT_EQ(ext[2334], 0);
  StoreSnmpSwitch(env.setup, 4, true);
  EXPECT_EQ(ext[256], 255);
  StoreSnmpSwitch(env.setup, 4, false);
  EXPECT_EQ(ext[256], 0);
  // Unlike the address and port boxes, these procedures leave the slot's mark alone, so a caller
  // cannot rely on them for it.
  EXPECT_EQ(env.setup.SlotModified[4], kFlagClear);
}

}  // namespace
}  // namespace kiptel::test
