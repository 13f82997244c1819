// Full-width digits in the number boxes, typed the way a Japanese input
// method types them ("１２７"): the demo unit on the device simulator over
// the serial line (the loopback test runs there only), the real main window
// and its menus. A number the box shows is the number the program uses: the
// request that goes to the unit, what the dialog stores, what the sheet
// stores and what reaches the saved parameter files.
//   - ﾒﾝﾃﾅﾝｽ → ﾙｰﾌﾟﾊﾞｯｸ起動: "１０" in the first address box, the loopback
//     request goes to the NAC entry of 10.20.30 (none holds 0.20.30);
//   - ｵﾌﾟｼｮﾝ → ｽﾛｯﾄの設定 → ﾌﾟﾛﾄｺﾙ / LAN設定: an address octet and a port;
//   - ｵﾌﾟｼｮﾝ → TFTP通信ﾎﾟｰﾄの設定: the port;
//   - the MU editor's own address, left with Tab, in its record;
//   - the Zengin TCP/IP editor's journal sheet, the external LAN address;
//   - parameter mode (BSC): the network mask's last octet, saved into the
//     NET file.
// And every box that holds a number shows a full-width digit as the narrow
// one as soon as it is typed or pasted, and again once left with Tab, and
// takes no letter (a hexadecimal box the letters A to F, full-width ones
// shown narrow): each box reached through its own window.
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/record.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/slotpicker.h"
#include "devlib/common/netdata.h"
#include "tests/devsim/devsim.h"
#include "tests/support/file_bytes.h"
#include "tests/support/param_files.h"
#include "tests/support/program_road.h"
#include "tests/support/service_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

constexpr int kSlotMu = 2;     // the demo unit's MU board
constexpr int kSlotZtep = 10;  // its Zengin TCP/IP board with journal transfer (code 81)
constexpr int kSlotBsc = 1;    // its BSC board, the slot of parameter mode
constexpr int kSlotLapb = 3;   // its LAPB board
constexpr int kSlotX25 = 5;    // its X.25 board
constexpr int kSlotSdlc = 8;   // its SDLC board
constexpr int kSlotZtcp = 9;   // its Zengin TCP/IP board
constexpr int kSlotZtls = 12;  // its Zengin TLS board
constexpr int kNacEntry = 77;  // the NAC entry the loopback test is meant to reach
constexpr std::size_t kNetMaskOctet4 = 1564;  // the NET file's last network-mask octet

class FullWidthDigitsRoad;

// One number box: typing `typed` into it the user's way and doing what puts
// the number to use gives the number the program used (-1: none reached
// its place).
struct NumberBox {
  const char* name;
  QString typed;
  std::int64_t shown;  // the number `typed` shows
  std::int64_t (FullWidthDigitsRoad::*use)(const QString& typed);
  bool lan = false;  // the road to the unit: the serial line
};

void PrintTo(const NumberBox& b, std::ostream* os) { *os << b.name; }

// Answers every box (Yes to a question) and keeps the texts.
class Answers {
 public:
  Answers() {
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      texts.push_back(r.text);
      return ui::DialogResponse{r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok, {}};
    });
  }
  ~Answers() { ui::Dialogs::SetAnswerer(nullptr); }
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;
  QStringList texts;
};

class FullWidthDigitsRoad : public testing::ProgramRoadOn<NumberBox> {
 protected:
  FullWidthDigitsRoad() : ProgramRoadOn({"fullwidth_digits_road", devsim::demo_codes(), true, true, true}) {
    devsim::load_demo(sim);
  }
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }

  // The slot made the current one, its editor open.
  void OpenEditorOn(int slot) {
    SelectSlot(slot);
    if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
    ASSERT_NE(ActiveChild(), nullptr);
  }

  template <typename T>
  static T* Child(QWidget* root, const QString& name) {
    T* w = root != nullptr ? root->findChild<T*>(name) : nullptr;
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }

 public:
  // The ways of the table (below).

  // ﾙｰﾌﾟﾊﾞｯｸ起動, single test from slot MU to `typed`.20.30.40: the NAC
  // entry the request went to, read back as its first octet.
  std::int64_t Loopback(const QString& typed) {
    const std::vector<std::uint8_t> entry = {10, 20, 30};
    sim.memory(kSlotMu).write(devlib::kNetSegment, static_cast<std::uint16_t>(devlib::kNacOff + 3 * kNacEntry), entry);
    SelectSlot(kSlotMu);
    Answers answers;
    bool shown = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          shown = true;
          const QString octets[4] = {typed, QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40")};
          for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(dlg, QStringLiteral("txtIpAddr_%1").arg(k)), octets[k]));
          EXPECT_TRUE(testing::Click(dlg, "cmdOk"));
          EXPECT_TRUE(testing::Click(dlg, "cmdCancel"));
        },
        [&] { Trigger("menuMainMaintLoop"); });
    EXPECT_TRUE(shown);
    for (const devsim::LogEntry& e : sim.log()) {
      if (e.code != 0xF7 || e.message.size() < 18) continue;
      EXPECT_EQ(e.message[17], 40);
      if (e.message[16] != kNacEntry) return -1;
      return entry[0];
    }
    ADD_FAILURE() << "no loopback request: " << answers.texts.join('|').toStdString();
    return -1;
  }

  // ﾌﾟﾛﾄｺﾙ / LAN設定: `typed` into box `box` of the MU slot's row (0 to 3
  // the address octets, 4 the port), OK: the value stored.
  std::int64_t ProtocolDialog(const QString& typed, int box) {
    QtSlotPicker realPicker;
    Ui().slotPicker = &realPicker;
    bool shown = false;
    {
      Answers answers;
      testing::WithModal(
          [&](QWidget* pick) {
            testing::WithModal(
                [&](QWidget* dlg) {
                  shown = true;
                  EXPECT_TRUE(testing::TypeInto(
                      Child<QLineEdit>(dlg, QStringLiteral("Text1_%1").arg(5 * kSlotMu + box)), typed));
                  EXPECT_TRUE(testing::Click(dlg, "cmdOk"));
                },
                [&] { EXPECT_TRUE(testing::Click(pick, "cmdProtLanSt")); });
            EXPECT_TRUE(testing::Click(pick, "cmdCancel"));
          },
          [&] { Trigger("menuOptionSlot"); });
      EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('|').toStdString();
    }
    Ui().slotPicker = &picker_;
    EXPECT_TRUE(shown);
    const LanAddr& a = App().ini.SlotLanAddr[kSlotMu];
    return box < 4 ? a.ip[box] : a.port;
  }
  std::int64_t ProtocolDialogOctet(const QString& typed) { return ProtocolDialog(typed, 0); }
  std::int64_t ProtocolDialogPort(const QString& typed) { return ProtocolDialog(typed, 4); }

  // ｵﾌﾟｼｮﾝ → TFTP通信ﾎﾟｰﾄの設定: `typed`, OK: the port the program keeps.
  std::int64_t TftpPort(const QString& typed) {
    bool shown = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          shown = true;
          EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(dlg, QStringLiteral("OptTxt")), typed));
          EXPECT_TRUE(testing::Click(dlg, "cmdOk"));
        },
        [&] { Trigger("menuOptionTftpPort_1"); });
    EXPECT_TRUE(shown);
    return App().ini.iTftpPortNo;
  }

  // The MU editor on the slot read from the unit: `typed` into the own
  // address's first octet, the box left with Tab: the octet in the record,
  // and the box shows it.
  std::int64_t MuOwnAddress(const QString& typed) {
    EXPECT_NO_FATAL_FAILURE(ReadSetupFromDevice({kSlotMu}));
    OpenEditorOn(kSlotMu);
    QLineEdit* box = Child<QLineEdit>(ActiveChild(), QStringLiteral("txtJikAdressMu_0"));
    EXPECT_TRUE(testing::TypeInto(box, typed));
    EXPECT_TRUE(testing::PressKey(Qt::Key_Tab));
    const auto cb = std::as_const(kiptel::Setup()).Record(kSlotMu).CommonBlock();
    const std::int64_t stored = cb[kCbIp] | (cb[kCbIp + 1] << 8);
    EXPECT_EQ(box->text(), QString::number(stored)) << "the box shows what the record holds";
    return stored;
  }

  // The Zengin TCP/IP editor (journal transfer) on the slot read from the
  // unit: `typed` into the journal sheet's external LAN address, first
  // octet: the octet in the channel images.
  std::int64_t ZenginJournalLan(const QString& typed) {
    EXPECT_NO_FATAL_FAILURE(ReadSetupFromDevice({kSlotZtep}));
    OpenEditorOn(kSlotZtep);
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(ActiveChild(), QStringLiteral("txtJnl3_0")), typed));
    EXPECT_TRUE(testing::PressKey(Qt::Key_Tab));
    const auto& rec = std::as_const(kiptel::Setup()).Record(kSlotZtep);
    const std::int64_t stored = rec.ChImage(0)[512];
    for (int ch = 1; ch < 4; ++ch) EXPECT_EQ(rec.ChImage(ch)[512], stored) << "channel " << ch;
    return stored;
  }

  // Parameter mode on the BSC slot (network mask 255.255.255.0 in the NET
  // file): `typed` into the mask's last octet, ﾌｧｲﾙへの保存: the octet in
  // the NET file saved.
  std::int64_t ParamNetMask(const QString& typed) {
    const fs::path net = dir_.path / "n.net";
    const fs::path uct = dir_.path / "u.uct";
    std::string netBytes = testing::ParamNetFile();
    for (std::size_t i = 0; i < 3; ++i) netBytes[kNetMaskOctet4 - 3 + i] = static_cast<char>(255);
    testing::WriteBytes(net, netBytes);
    testing::WriteBytes(uct, std::string(4096, '\x11'));
    Answers answers;
    EXPECT_NO_FATAL_FAILURE(Start(testing::ParamModeOn(uct, net, kSlotBsc, 0)));
    QWidget* ed = ActiveChild();
    EXPECT_NE(ed, nullptr) << answers.texts.join('|').toStdString();
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(ed, QStringLiteral("txtNetMasuku_3")), typed));
    Trigger("menuDataFileSave");
    const std::string saved = testing::ReadBytes(net);
    EXPECT_EQ(saved.size(), 5100u) << answers.texts.join('|').toStdString();
    return saved.size() > kNetMaskOctet4 ? static_cast<std::uint8_t>(saved[kNetMaskOctet4]) : -1;
  }
};

const NumberBox kBoxes[] = {
    {"loopback_address", QStringLiteral("１０"), 10, &FullWidthDigitsRoad::Loopback},
    {"protocol_lan_octet", QStringLiteral("１２７"), 127, &FullWidthDigitsRoad::ProtocolDialogOctet},
    {"protocol_lan_port", QStringLiteral("５００１"), 5001, &FullWidthDigitsRoad::ProtocolDialogPort},
    {"tftp_port", QStringLiteral("６９００"), 6900, &FullWidthDigitsRoad::TftpPort},
    {"mu_own_address", QStringLiteral("１７２"), 172, &FullWidthDigitsRoad::MuOwnAddress},
    {"zengin_journal_lan", QStringLiteral("１７２"), 172, &FullWidthDigitsRoad::ZenginJournalLan},
    {"param_net_mask", QStringLiteral("１２８"), 128, &FullWidthDigitsRoad::ParamNetMask},
};

TEST_P(FullWidthDigitsRoad, TheNumberShownIsTheNumberUsed) {
  const NumberBox& b = GetParam();
  EXPECT_EQ((this->*b.use)(b.typed), b.shown) << b.typed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Boxes, FullWidthDigitsRoad, ::testing::ValuesIn(kBoxes),
                         [](const ::testing::TestParamInfo<NumberBox>& i) { return std::string(i.param.name); });

class NarrowDigitsRoad;

// One box that holds a number: `reach` opens its window and hands the box
// to the check, then puts the window away.
using BoxCheck = std::function<void(QLineEdit*)>;
struct NarrowBox {
  const char* name;
  QString typed;   // typed key by key
  QString shown;   // what the box shows for it
  QString pasted;  // pasted over the whole text
  QString pastedShown;
  void (NarrowDigitsRoad::*reach)(const BoxCheck& check);
  bool lan = false;  // the road to the unit: the serial line (the loopback test runs there only)
  // A box of a slot's editor (EditorBox): the slot, the box, a list given
  // its item first (the channel, or the setting that lets the box be
  // typed into) and an option clicked first (the box's unit).
  int slot = -1;
  const char* box = nullptr;
  const char* list = nullptr;
  int item = 0;
  const char* option = nullptr;
  // The box reads its number as it is written, also in the forms with a
  // letter or a sign ("9e99", "-5"): it takes a letter.
  bool takesLetters = false;
};

void PrintTo(const NarrowBox& b, std::ostream* os) { *os << b.name; }

class NarrowDigitsRoad : public testing::ProgramRoadOn<NarrowBox> {
 protected:
  NarrowDigitsRoad() : ProgramRoadOn({"narrow_digits_road", devsim::demo_codes(), true, true, true}) {
    devsim::load_demo(sim);
  }
  void WriteProgramFiles() override { kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path); }

  // `slot` read from the unit, made the current one, its editor open.
  QWidget* EditorOn(int slot) {
    EXPECT_NO_FATAL_FAILURE(ReadSetupFromDevice({slot}));
    SelectSlot(slot);
    if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
    EXPECT_NE(ActiveChild(), nullptr);
    return ActiveChild();
  }

  template <typename T>
  static T* Child(QWidget* root, const QString& name) {
    T* w = root != nullptr ? root->findChild<T*>(name) : nullptr;
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }

  // `open` opens a dialog: `check` on its box `box`, then the dialog closed
  // with its button `close`.
  void InDialog(const std::function<void()>& open, const QString& box, const char* close, const BoxCheck& check) {
    bool shown = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          shown = true;
          check(Child<QLineEdit>(dlg, box));
          EXPECT_TRUE(testing::Click(dlg, close));
        },
        open);
    EXPECT_TRUE(shown) << box.toStdString();
  }

 public:
  // The row's box on its sheet of the editor of the row's slot.
  void EditorBox(const BoxCheck& check) {
    const NarrowBox& b = GetParam();
    QWidget* ed = EditorOn(b.slot);
    if (b.list != nullptr) {
      auto* list = Child<QComboBox>(ed, QString::fromLatin1(b.list));
      EXPECT_TRUE(testing::ShowTabOf(list) && testing::ChooseItem(list, b.item));
    }
    if (b.option != nullptr) {
      EXPECT_TRUE(testing::ClickOnItsTab(ed, b.option));
    }
    check(Child<QLineEdit>(ed, QString::fromLatin1(b.box)));
  }
  // The X.25 slot's PLP details (通信(1), 詳細...): the blocking size.
  void PlpBlockingSize(const BoxCheck& check) {
    QWidget* ed = EditorOn(kSlotX25);
    auto* button = Child<QPushButton>(ed, QStringLiteral("cmdLCGNX25"));
    InDialog([&] { EXPECT_TRUE(testing::ShowTabOf(button) && testing::Click(button)); }, QStringLiteral("txtSize"),
             "cmdCloseX25Sub", check);
  }
  // The MU slot's ﾈｯﾄﾜｰｸ(1): the own port, which the record holds as the
  // box shows it.
  void MuOwnPort(const BoxCheck& check) {
    QLineEdit* box = Child<QLineEdit>(EditorOn(kSlotMu), QStringLiteral("txtJikPortMu"));
    check(box);
    const auto cb = std::as_const(kiptel::Setup()).Record(kSlotMu).CommonBlock();
    EXPECT_EQ(QString::number(cb[kCbMyPort] | (cb[kCbMyPort + 1] << 8)).toStdString(), box->text().toStdString()) << "the port stored";
  }
  void MuMonitorAddress(const BoxCheck& check) {
    check(Child<QLineEdit>(EditorOn(kSlotMu), QStringLiteral("txtKansisoutiMu_3")));
  }
  // Its gateway dialog (ﾈｯﾄﾜｰｸ(1), ３．ｹﾞｰﾄｳｪｲ情報 詳細...).
  void Gateway(const BoxCheck& check) {
    QWidget* ed = EditorOn(kSlotMu);
    auto* button = Child<QPushButton>(ed, QStringLiteral("Command1_4"));
    InDialog([&] { EXPECT_TRUE(testing::ShowTabOf(button) && testing::Click(button)); },
             QStringLiteral("IPAddress_0"), "cmdCloseX25Sub", check);
  }
  // Its 通信(3), CH1: the no-communication timer and ATM 0 (tenths of a
  // second).
  void MuCom3(const BoxCheck& check, const QString& box) {
    QWidget* ed = EditorOn(kSlotMu);
    auto* channel = Child<QComboBox>(ed, QStringLiteral("cboChMu3"));
    EXPECT_TRUE(testing::ShowTabOf(channel) && testing::ChooseItem(channel, 0));
    check(Child<QLineEdit>(ed, box));
  }
  void MuCom3Timer(const BoxCheck& check) { MuCom3(check, QStringLiteral("txtComDataMu3_0")); }
  void MuCom3Atm0(const BoxCheck& check) { MuCom3(check, QStringLiteral("txtComDataMu3_1")); }
  // The main control unit's ｽﾛｯﾄ設定, ｽﾛｯﾄ1: its own address.
  void SlotTableOwnIp(const BoxCheck& check) {
    QWidget* ed = EditorOn(0);
    auto* slot = Child<QComboBox>(ed, QStringLiteral("cboMuSlot"));
    EXPECT_TRUE(testing::ShowTabOf(slot) && testing::ChooseItem(slot, 0));
    check(Child<QLineEdit>(ed, QStringLiteral("txtSlotDataMu_1")));
  }
  // The BSC slot's 通信(2), CH1: RS遅延時間(ms).
  void BscRsDelay(const BoxCheck& check) {
    QWidget* ed = EditorOn(kSlotBsc);
    auto* channel = Child<QComboBox>(ed, QStringLiteral("cboCom1_2Ch"));
    EXPECT_TRUE(testing::ShowTabOf(channel) && testing::ChooseItem(channel, 0));
    check(Child<QLineEdit>(ed, QStringLiteral("txtCom1_2Data_7")));
  }
  // ﾒﾓﾘﾀﾞﾝﾌﾟ/ﾊﾟｯﾁ (service mode) on the BSC slot: the segment and the offset.
  QWidget* DumpWindow() {
    EXPECT_TRUE(testing::EnterServiceMode(W()));
    SelectSlot(kSlotBsc);
    Trigger("menuMainCeMemory");
    EXPECT_NE(ActiveChild(), nullptr);
    return ActiveChild();
  }
  void DumpSegment(const BoxCheck& check) { check(Child<QLineEdit>(DumpWindow(), QStringLiteral("txtMemAddr_0"))); }
  void DumpOffset(const BoxCheck& check) { check(Child<QLineEdit>(DumpWindow(), QStringLiteral("txtMemAddr_1"))); }
  // Its patch dialog, over the page dumped from 0000:0000: the range's start.
  void PatchOffset(const BoxCheck& check) {
    QWidget* win = DumpWindow();
    for (int i = 0; i < 2; ++i)
      EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(win, QStringLiteral("txtMemAddr_%1").arg(i)), "0"));
    // (each asks for the slot: the current one; the dump's result answered)
    Answers answers;
    picker_.ExpectOk({kSlotBsc});
    EXPECT_TRUE(testing::Click(win, "cmdDump"));
    picker_.ExpectOk({kSlotBsc});
    InDialog([&] { EXPECT_TRUE(testing::Click(win, "cmdPatch")); }, QStringLiteral("txtOffsetStart"), "cmdCancel",
             check);
  }
  // ｵﾌﾟｼｮﾝ → TFTP通信ﾎﾟｰﾄの設定.
  void TftpPort(const BoxCheck& check) {
    InDialog([&] { Trigger("menuOptionTftpPort_1"); }, QStringLiteral("OptTxt"), "cmdCancel", check);
  }
  // ﾒﾝﾃﾅﾝｽ → ﾙｰﾌﾟﾊﾞｯｸ起動 on the MU slot.
  void Loopback(const BoxCheck& check) {
    SelectSlot(kSlotMu);
    InDialog([&] { Trigger("menuMainMaintLoop"); }, QStringLiteral("txtIpAddr_2"), "cmdCancel", check);
  }
};

const NarrowBox kNarrowBoxes[] = {
    {"mu_own_port", QStringLiteral("４５"), QStringLiteral("45"), QStringLiteral("１２３"), QStringLiteral("123"),
     &NarrowDigitsRoad::MuOwnPort},
    {"mu_monitor_address", QStringLiteral("１９２"), QStringLiteral("192"), QStringLiteral("１０"), QStringLiteral("10"),
     &NarrowDigitsRoad::MuMonitorAddress},
    {"gateway_address", QStringLiteral("１７２"), QStringLiteral("172"), QStringLiteral("１０"), QStringLiteral("10"),
     &NarrowDigitsRoad::Gateway},
    {"mu_com3_timer", QStringLiteral("４５"), QStringLiteral("45"), QStringLiteral("２０"), QStringLiteral("20"),
     &NarrowDigitsRoad::MuCom3Timer},
    {"mu_com3_atm0", QStringLiteral("０．５"), QStringLiteral("0.5"), QStringLiteral("Ａ"), QStringLiteral("A"),
     &NarrowDigitsRoad::MuCom3Atm0},
    {"slot_table_own_ip", QStringLiteral("１６８"), QStringLiteral("168"), QStringLiteral("２５"), QStringLiteral("25"),
     &NarrowDigitsRoad::SlotTableOwnIp},
    {"bsc_rs_delay", QStringLiteral("４５"), QStringLiteral("45"), QStringLiteral("１２０"), QStringLiteral("120"),
     &NarrowDigitsRoad::BscRsDelay},
    {"dump_segment", QStringLiteral("１Ａ"), QStringLiteral("1A"), QStringLiteral("ｆ０"), QStringLiteral("f0"),
     &NarrowDigitsRoad::DumpSegment},
    {"dump_offset", QStringLiteral("１０"), QStringLiteral("10"), QStringLiteral("０Ｃ"), QStringLiteral("0C"),
     &NarrowDigitsRoad::DumpOffset},
    {"patch_offset", QStringLiteral("０１"), QStringLiteral("01"), QStringLiteral("１Ｆ"), QStringLiteral("1F"),
     &NarrowDigitsRoad::PatchOffset},
    {"tftp_port", QStringLiteral("６９"), QStringLiteral("69"), QStringLiteral("６９００"), QStringLiteral("6900"),
     &NarrowDigitsRoad::TftpPort},
    {"loopback_address", QStringLiteral("３０"), QStringLiteral("30"), QStringLiteral("１２７"), QStringLiteral("127"),
     &NarrowDigitsRoad::Loopback},
    {"net2_tcp_retry", QStringLiteral("４５"), QStringLiteral("45"), QStringLiteral("１２３"), QStringLiteral("123"),
     &NarrowDigitsRoad::EditorBox, false, kSlotMu, "txtTcpRetrySu", nullptr, 0, nullptr},
    {"net2_window_size", QStringLiteral("１０２４"), QStringLiteral("1024"), QStringLiteral("２０４８"), QStringLiteral("2048"),
     &NarrowDigitsRoad::EditorBox, false, kSlotMu, "txtWinSize", nullptr, 0, nullptr},
    {"net2_timer_tenths", QStringLiteral("０．５"), QStringLiteral("0.5"), QStringLiteral("１．２"), QStringLiteral("1.2"),
     &NarrowDigitsRoad::EditorBox, false, kSlotMu, "txtDouitsuNet", nullptr, 0, "OptDouituNet_1"},
    {"net2_tos", QStringLiteral("１Ｆ"), QStringLiteral("1F"), QStringLiteral("ａ０"), QStringLiteral("a0"),
     &NarrowDigitsRoad::EditorBox, false, kSlotMu, "txtNet2Data_2", "cboNet2Data_2", 0, nullptr},
    {"net2_garp_timer", QStringLiteral("１２"), QStringLiteral("12"), QStringLiteral("１００"), QStringLiteral("100"),
     &NarrowDigitsRoad::EditorBox, false, kSlotMu, "txtNet2Data_3", "cboNet2Data_3", 0, nullptr},
    {"mcu_monitor_interval", QStringLiteral("１０"), QStringLiteral("10"), QStringLiteral("Ａ"), QStringLiteral("A"),
     &NarrowDigitsRoad::EditorBox, false, 0, "txtMcuDataMu_0", nullptr, 0, nullptr},
    {"mcu_client_port", QStringLiteral("１２３"), QStringLiteral("123"), QStringLiteral("５０００"), QStringLiteral("5000"),
     &NarrowDigitsRoad::EditorBox, false, 0, "txtMcuDataMu_15", nullptr, 0, nullptr},
    {"mu_com2_substitute", QStringLiteral("１Ａ"), QStringLiteral("1A"), QStringLiteral("３ｆ"), QStringLiteral("3f"),
     &NarrowDigitsRoad::EditorBox, false, kSlotMu, "txtComDataMu2_16", "cboChMu2", 0, nullptr},
    {"bsc_com3_half_seconds", QStringLiteral("１．５"), QStringLiteral("1.5"), QStringLiteral("３"), QStringLiteral("3"),
     &NarrowDigitsRoad::EditorBox, false, kSlotBsc, "txtCom2Data_0", "cboCom2Ch", 0, nullptr},
    {"bsc_com3_counter", QStringLiteral("３"), QStringLiteral("3"), QStringLiteral("Ａ"), QStringLiteral("A"),
     &NarrowDigitsRoad::EditorBox, false, kSlotBsc, "txtCom2Data_7", "cboCom2Ch", 0, nullptr},
    {"bsc_lpad", QStringLiteral("４０"), QStringLiteral("40"), QStringLiteral("Ｃ１"), QStringLiteral("C1"),
     &NarrowDigitsRoad::EditorBox, false, kSlotBsc, "txtCom1_2Data_6", "cboCom1_2Ch", 0, nullptr},
    {"x25_vc_timer", QStringLiteral("３０"), QStringLiteral("30"), QStringLiteral("６０"), QStringLiteral("60"),
     &NarrowDigitsRoad::EditorBox, false, kSlotX25, "txtX25ComData2_6", "cboX25Ch3", 0, nullptr, true},
    {"lapb_response_timer", QStringLiteral("１５"), QStringLiteral("15"), QStringLiteral("２"), QStringLiteral("2"),
     &NarrowDigitsRoad::EditorBox, false, kSlotLapb, "txtLapbComData2_0", "cboLapbCh2", 0, nullptr, true},
    {"sdlc_own_address", QStringLiteral("Ｃ１"), QStringLiteral("C1"), QStringLiteral("０ａ"), QStringLiteral("0a"),
     &NarrowDigitsRoad::EditorBox, false, kSlotSdlc, "txtCom1Data_1", "cboCom1Ch", 0, nullptr},
    {"ztcp_journal_port", QStringLiteral("２１"), QStringLiteral("21"), QStringLiteral("１０２１"), QStringLiteral("1021"),
     &NarrowDigitsRoad::EditorBox, false, kSlotZtep, "txtJnl_4", nullptr, 0, nullptr},
    {"ztcp_assigned_address", QStringLiteral("１９２"), QStringLiteral("192"), QStringLiteral("１０"), QStringLiteral("10"),
     &NarrowDigitsRoad::EditorBox, false, kSlotZtcp, "txtWariateAdress_0", "cboCh3", 0, nullptr},
    {"ztls_server_port", QStringLiteral("４４３"), QStringLiteral("443"), QStringLiteral("１２３４５"), QStringLiteral("12345"),
     &NarrowDigitsRoad::EditorBox, false, kSlotZtls, "txtServerPort", nullptr, 0, nullptr},
    {"ztls_timer", QStringLiteral("３０"), QStringLiteral("30"), QStringLiteral("Ａ"), QStringLiteral("A"),
     &NarrowDigitsRoad::EditorBox, false, kSlotZtls, "txtCom1Data_2", nullptr, 0, nullptr},
    {"plp_blocking_size", QStringLiteral("１０２４"), QStringLiteral("1024"), QStringLiteral("５１２"), QStringLiteral("512"),
     &NarrowDigitsRoad::PlpBlockingSize},
};

// Typed, shown narrow at once and after Tab; pasted over the whole text,
// shown narrow; a letter ("x", full-width "ｘ", "G") typed or pasted over
// the whole text is not taken, and the text stays (but in a box that reads
// its number as it is written).
TEST_P(NarrowDigitsRoad, AFullWidthDigitShowsNarrowAndALetterIsNotTaken) {
  const NarrowBox& b = GetParam();
  bool checked = false;
  (this->*b.reach)([&](QLineEdit* box) {
    ASSERT_NE(box, nullptr);
    checked = true;
    ASSERT_TRUE(testing::TypeInto(box, b.typed));
    EXPECT_EQ(box->text().toStdString(), b.shown.toStdString()) << "as typed";
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
    EXPECT_EQ(box->text().toStdString(), b.shown.toStdString()) << "after Tab";
    ASSERT_TRUE(testing::ClickInto(box));
    ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(testing::Paste(b.pasted, testing::PasteWay::CtrlV));
    EXPECT_EQ(box->text().toStdString(), b.pastedShown.toStdString()) << "pasted";
    if (b.takesLetters) return;
    for (const QString& letter : {QStringLiteral("x"), QStringLiteral("ｘ"), QStringLiteral("G")}) {
      ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
      ASSERT_TRUE(testing::Type(letter));
      EXPECT_EQ(box->text().toStdString(), b.pastedShown.toStdString()) << "typed " << letter.toStdString();
      ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
      ASSERT_TRUE(testing::Paste(letter, testing::PasteWay::CtrlV));
      EXPECT_EQ(box->text().toStdString(), b.pastedShown.toStdString()) << "pasted " << letter.toStdString();
    }
  });
  EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Boxes, NarrowDigitsRoad, ::testing::ValuesIn(kNarrowBoxes),
                         [](const ::testing::TestParamInfo<NarrowBox>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel
