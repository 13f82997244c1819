// The Zengin TLS and custom-protocol editors the user's way: Kiptel2's main
// window with the real device libraries against the device simulator, over
// the LAN and over the serial line. A TLS slot gets the program default
// through the data menu, is edited through its editor's controls, and goes
// to the device with the certificate files of its folder; a fresh program
// reads it back, and the editor shows what was typed. A custom slot's text,
// typed into its editor, survives a setup file and the device byte for byte;
// a line the setup file cannot hold is refused with its message.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/editors/custom/qt/editor.h"
#include "app/editors/zgtls/csv.h"
#include "app/editors/zgtls/frame.h"
#include "app/editors/zgtls/qt/editor.h"
#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/mismatch.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/qt/startup.h"
#include "app/shell/windowopen.h"
#include "app/zgpkg/certdir.h"
#include "app/zgpkg/record.h"
#include "app/zgpkg/temp.h"
#include "platform/cp932.h"
#include "platform/zipfile.h"
#include "tests/devsim/handlers/xfer.h"
#include "tests/support/tab_of.h"
#include "tests/support/device_e2e.h"
#include "tests/support/fake_ui.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mismatch_watch.h"
#include "tests/support/program_road.h"
#include "tests/support/simulator_ini.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;
using ui::DialogScript;
using ui::DlgAnswer;
using ui::DlgKind;

constexpr int kSlotCustom = 5;  // protocol 82
constexpr int kSlotTls = 6;     // protocol 83

std::string Text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

std::vector<std::uint8_t> Member(const std::vector<std::uint8_t>& archive, const char* name) {
  std::vector<std::uint8_t> out;
  EXPECT_EQ(ZipReadMemberFromBuffer(archive, name, 1 << 20, out), ZipError::None) << name;
  return out;
}

class EditorRoad : public testing::ProgramRoad {
 protected:
  EditorRoad()
      : ProgramRoad({"zgeditroad", {{kSlotCustom, 82}, {kSlotTls, 83}}, /*fakePicker=*/true,
                     /*quietComNotice=*/true,
                     /*eventsAfterTrigger=*/true}) {}
  // The program default of the TLS images: every byte 0; the custom
  // editor's default file as shipped.
  void WriteProgramFiles() override {
    std::string def;
    for (int i = 0; i < 1024; ++i) def += "00\r\n";
    WriteBytes(dir_.path / "Ztls.def", def);
    fs::copy_file(fs::path(KIPTEL_STAGE) / "hcuZtcp.def", dir_.path / "hcuZtcp.def");
  }
  template <typename E>
  bool EditorOpen() {
    QApplication::processEvents();
    for (QMdiSubWindow* sub : W().Mdi()->subWindowList())
      if (dynamic_cast<E*>(sub->widget()) != nullptr && sub->isVisible()) return true;
    return false;
  }
  template <typename E>
  E* OpenEditor() {
    Trigger("menuMainSetupEdit");
    for (QMdiSubWindow* sub : W().Mdi()->subWindowList())
      if (auto* e = dynamic_cast<E*>(sub->widget())) return e;
    ADD_FAILURE() << "no editor";
    return nullptr;
  }
  // The TLS slot's editor, opened through the menu, on the program default.
  setup::ZtlsEditorWindow* DefaultedTlsEditor() {
    SelectSlot(kSlotTls);
    auto* e = OpenEditor<setup::ZtlsEditorWindow>();
    if (e != nullptr) DataCommand("menuDataDefault", {kSlotTls});
    return e;
  }
  // A fresh program, its editor E open on `slot`, reads the slot back from
  // the device, or from the setup file `file`.
  template <typename E>
  E* ReadBackInFreshProgram(int slot, bool fromDevice, const fs::path& file) {
    Start();
    if (HasFatalFailure()) return nullptr;
    SelectSlot(slot);
    E* e = OpenEditor<E>();
    if (e == nullptr) return nullptr;
    if (fromDevice) {
      DataCommand("menuDataKobRead", {slot});
    } else {
      ReadFile(file, {slot});
    }
    return e;
  }
  // A data-menu command over the picked slots whose result list says 正常終了
  // (after the dialogs already in `script`).
  void DataCommand(const char* menu, std::vector<int> slotList, DialogScript& script) {
    picker_.ExpectOk(std::move(slotList));
    script.ExpectMessage({}, {});  // the result list
    Trigger(menu);
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done()) << menu;
    ASSERT_FALSE(script.seen().empty()) << menu;
    QStringList texts;
    for (const auto& r : script.seen()) texts << r.text;
    EXPECT_TRUE(script.seen().back().text.contains(QStringLiteral("正常終了"))) << texts.join('|').toStdString();
  }
  void DataCommand(const char* menu, std::vector<int> slotList) {
    DialogScript script;
    DataCommand(menu, std::move(slotList), script);
  }
  void SaveFile(const fs::path& file, std::vector<int> slotList) {
    DialogScript script;
    script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    DataCommand("menuDataFileSave", std::move(slotList), script);
  }
  void ReadFile(const fs::path& file, std::vector<int> slotList) {
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    DataCommand("menuDataFileRead", std::move(slotList), script);
  }
  // Network (1) of the TLS editor as a user fills it: own address, LA, mask,
  // two connections, syslog facility local3 and level err.
  // The certificates a slot with remote entry 3 names (the default's server
  // certificate, the client certificate of entry 3), without which the slot
  // is not written.
  static void PlaceEntry3Certificates() {
    const CertFolders certs = CertFoldersOf(App().paths.CertDir, kSlotTls);
    WriteBytes(certs.scert1 / "server.pem", "server certificate\r\n");
    fs::create_directories(certs.ccert / "ccert003");
    WriteBytes(certs.ccert / "ccert003" / "client3.pem", "client certificate 3");
  }

  static void FillNetwork(setup::ZtlsEditorWindow* e) {
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabNet1));
    const auto type = [e](const std::string& box, const char* text) {
      auto* b = e->findChild<QLineEdit*>(QString::fromStdString(box));
      ASSERT_NE(b, nullptr) << box;
      EXPECT_TRUE(testing::TypeInto(b, QString::fromLatin1(text)));
    };
    const char* own[] = {"10", "1", "0", "6"};
    const char* mask[] = {"255", "255", "255", "0"};
    for (int k = 0; k < 4; ++k) {
      type("txtJikAdress_" + std::to_string(k), own[k]);
      type("txtNetMasuku_" + std::to_string(k), mask[k]);
    }
    // (the LA is shown, not edited: its box is disabled)
    EXPECT_FALSE(e->findChild<QLineEdit*>("txtLa")->isEnabled());
    EXPECT_TRUE(testing::ChooseItem(e->findChild<QComboBox*>("cboConnect_c"), 1));    // 2
    EXPECT_TRUE(testing::ChooseItem(e->findChild<QComboBox*>("cbologFacility"), 3));  // local3
    EXPECT_TRUE(testing::ChooseItem(e->findChild<QComboBox*>("cbologLevel"), 3));     // err
  }
  // The print menu's output, as text.
  std::string Print(const char* name) {
    const fs::path pdf = dir_.path / (std::string(name) + ".pdf");
    const fs::path txt = dir_.path / (std::string(name) + ".txt");
    setenv("KIPTEL_PRINT_PDF", pdf.c_str(), 1);
    Trigger("menuPrintExec");
    unsetenv("KIPTEL_PRINT_PDF");
    const std::string cmd = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return ReadBytes(txt);
  }
  std::vector<std::uint8_t>& DeviceValue(int slot, const char* key) { return sim.memory(slot).values[key]; }
};

template <typename W>
W* Child(QWidget* w, const char* name) {
  W* c = w->findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Opens remote entry `entry` on Communication (3) and types its address;
// cmdDone4 confirms it.
void OpenRemote(setup::ZtlsEditorWindow* e, const char* entry, const std::array<const char*, 4>& octets) {
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom3));
  auto* number = Child<QLineEdit>(e, "txtCom4Data_0");
  EXPECT_TRUE(testing::TypeInto(number, QString::fromLatin1(entry)) && testing::PressKey(Qt::Key_Return));
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, ("txtKobetuCh1_" + std::to_string(4 + k)).c_str()),
                                  QString::fromLatin1(octets[static_cast<std::size_t>(k)])));
}

QString Cell(QTableWidget* g, int row, int col) {
  const QTableWidgetItem* i = g->item(row, col);
  return i ? i->text() : QString();
}

TEST_P(EditorRoad, TlsSlotAndItsCertificatesTravelToTheDeviceAndBack) {
  SelectSlot(kSlotTls);
  setup::ZtlsEditorWindow* e = OpenEditor<setup::ZtlsEditorWindow>();
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->Tabs()->isTabVisible(zgtls::kTabNet2));
  DataCommand("menuDataDefault", {kSlotTls});
  ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlotTls], kFlagSet);

  // Network (1): own address, LA, mask, connections, the syslog facility and
  // level (the default leaves them invalid).
  FillNetwork(e);
  // Communication (1): the maximum text length the default leaves invalid.
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom1));
  EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboMaxTextLen"), 2));  // 1024
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtServerPort"), "5021"));
  // Communication (2): a revocation list polled at the longest interval, the
  // passphrase of the second server certificate.
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom2));
  EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboCRLindex"), 0));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCRLaddress"), "http://crl.example/ca.crl"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCRLinterval"), "65535"));
  EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboCRLTarget"), 0));  // the server's
  EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboConfSCERT"), 1));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtPassphrase"), "phrase2"));
  // Communication (3): remote entry 12 with client certificate 7.
  OpenRemote(e, "12", {"192", "168", "1", "12"});
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom4Data_1"), "0312345678"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom4Data_2"), "5020"));
  EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboClientCERT"), 7));
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone4")));
  auto* remotes = Child<QTableWidget>(e, "grdRemoteinfo");
  ASSERT_GE(remotes->rowCount(), 2);
  EXPECT_EQ(Cell(remotes, 1, 1), QStringLiteral("0312345678"));
  EXPECT_EQ(Cell(remotes, 1, 4), QStringLiteral("ccert007"));
  EXPECT_EQ(kiptel::Setup().SlotModified[kSlotTls], kFlagSet);

  // The certificate files the user put into the slot's folder.
  const CertFolders certs = CertFoldersOf(App().paths.CertDir, kSlotTls);
  ASSERT_TRUE(fs::is_directory(certs.scert1));
  WriteBytes(certs.scert1 / "server.pem", "server certificate\r\n");
  WriteBytes(certs.rcert / "ca.pem", "ca certificate");
  WriteBytes(certs.ccert1 / "client.pem", std::string("client\0certificate", 18));
  // Remote entry 12 presents client certificate 7: without it the slot is
  // not written.
  fs::create_directories(certs.ccert / "ccert007");
  WriteBytes(certs.ccert / "ccert007" / "client7.pem", "client certificate 7");

  DataCommand("menuDataKobWrite", {kSlotTls});
  const std::vector<std::uint8_t> package = DeviceValue(kSlotTls, devsim::xfer::kPackageIn);
  const std::string system = Text(Member(package, "system.conf"));
  EXPECT_NE(system.find("out_remote=12,0312345678,192.168.1.12,5020,ccert007"), std::string::npos) << system;
  const std::vector<std::uint8_t> zip = Member(package, "cert.zip");
  EXPECT_EQ(Text(Member(zip, "Scert/scert001/server.pem")), "server certificate\r\n");
  EXPECT_EQ(Text(Member(zip, "Ccert/ccert001/client.pem")), std::string("client\0certificate", 18));
  EXPECT_EQ(Text(Member(zip, "Ccert/ccert007/client7.pem")), "client certificate 7");
  EXPECT_NE(Text(Member(zip, "Rcert/CRL.txt")).find("crl1=http://crl.example/ca.crl,65535,ON,OFF"), std::string::npos);

  // A fresh program whose certificate folder is gone reads the slot back.
  RemoveTreeNoFollow(App().paths.CertDir);
  ASSERT_NO_FATAL_FAILURE(Start());
  SelectSlot(kSlotTls);
  e = OpenEditor<setup::ZtlsEditorWindow>();
  ASSERT_NE(e, nullptr);
  DataCommand("menuDataKobRead", {kSlotTls});
  EXPECT_EQ(ReadBytes(certs.scert1 / "server.pem"), "server certificate\r\n");
  EXPECT_EQ(ReadBytes(certs.rcert / "ca.pem"), "ca certificate");
  EXPECT_EQ(ReadBytes(certs.ccert1 / "client.pem"), std::string("client\0certificate", 18));
  EXPECT_FALSE(fs::exists(certs.rcert / "CRL.txt"));

  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabNet1));
  EXPECT_EQ(Child<QComboBox>(e, "cbologFacility")->currentText(), QStringLiteral("local3"));
  EXPECT_EQ(Child<QComboBox>(e, "cbologLevel")->currentText(), QStringLiteral("err"));
  EXPECT_EQ(Child<QComboBox>(e, "cboConnect_c")->currentText(), QStringLiteral("2"));
  EXPECT_EQ(Child<QLineEdit>(e, "txtJikAdress_3")->text(), QStringLiteral("6"));
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom1));
  EXPECT_EQ(Child<QComboBox>(e, "cboMaxTextLen")->currentText(), QStringLiteral("1024"));
  EXPECT_EQ(Child<QLineEdit>(e, "txtServerPort")->text(), QStringLiteral("5021"));
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom2));
  auto* crls = Child<QTableWidget>(e, "grdCRList");
  EXPECT_EQ(Cell(crls, 1, 1), QStringLiteral("http://crl.example/ca.crl"));
  EXPECT_EQ(Cell(crls, 1, 2), QStringLiteral("65535"));
  EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboConfSCERT"), 1));
  EXPECT_EQ(Child<QLineEdit>(e, "txtPassphrase")->text(), QStringLiteral("phrase2"));
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom3));
  remotes = Child<QTableWidget>(e, "grdRemoteinfo");
  ASSERT_GE(remotes->rowCount(), 2);
  EXPECT_EQ(Cell(remotes, 1, 2), QStringLiteral("192.168.1.12"));
  EXPECT_EQ(Cell(remotes, 1, 4), QStringLiteral("ccert007"));

  // The printout: the sheets' values, the passphrase only as set.
  const std::string printed = Print("tls");
  for (const char* text : {"http://crl.example/ca.crl", "65535", "0312345678", "192.168.1.12", "ccert007", "*****"})
    EXPECT_NE(printed.find(text), std::string::npos) << text;
  EXPECT_EQ(printed.find("phrase2"), std::string::npos);

  // Closed by its button; choosing the certificate marked the slot, so the
  // editor asks first.
  DialogScript closing;
  closing.ExpectMessage({}, {}, DlgAnswer::No);
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdClose")));
  EXPECT_TRUE(closing.failures().isEmpty()) << closing.failures().join('\n').toStdString();
  EXPECT_FALSE(EditorOpen<setup::ZtlsEditorWindow>());
}

TEST_P(EditorRoad, CustomTextSurvivesFileAndDeviceByteForByte) {
  // A custom slot with data (its record as the device's protocol dialog
  // leaves it); the text is typed into its editor.
  kiptel::Setup().Record(kSlotCustom).SetProtocolCode(82);
  kiptel::Setup().SlotLoaded[kSlotCustom] = kFlagSet;
  kiptel::Setup().SlotSource[kSlotCustom] = "typed";
  SelectSlot(kSlotCustom);
  setup::CusEditorWindow* e = OpenEditor<setup::CusEditorWindow>();
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(W().Action("menuMainCeParamWrite")->isEnabled());
  EXPECT_FALSE(Child<QWidget>(e, "cmdChCopy")->isEnabled());
  EXPECT_TRUE(Child<QWidget>(e, "cmdSlotCopy")->isEnabled());
  // The covered network (2) sheet is neither filled nor stored (a shown
  // sheet would put its default "3" here).
  EXPECT_TRUE(Child<QLineEdit>(e, "txtDouitsuNet")->text().isEmpty());

  // The marker line of the setup file is refused before the file is written.
  const fs::path refused = dir_.path / "Data" / "refused.cfg5";
  e->TextBox()->setPlainText(QStringLiteral("PORT=5000\nfilever=2\nMODE=A"));
  {
    DialogScript script;
    script.ExpectMessage(QStringLiteral("ｶｽﾀﾑﾃﾞｰﾀに「filever=2」だけの行は設定できません。\r\n2行目：filever=2"), {});
    Trigger("menuDataFileSave");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done());
  }
  EXPECT_FALSE(fs::exists(refused));

  // Blanks, tabs, commas, double-byte and half-width katakana text.
  const QString typed = QStringLiteral("PORT=5000, 5001\n\tＡ＝全角テキスト ｶﾅ \nfilever=3\nlast  ");
  e->TextBox()->setPlainText(typed);
  const std::vector<std::string> lines = ZgPkg().cusText[kSlotCustom];
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "\t" + Utf8ToCp932Lossy("Ａ＝全角テキスト ｶﾅ "));
  std::string packageText;
  for (const std::string& l : lines) packageText += l + "\n";

  const fs::path file = dir_.path / "Data" / "custom.cfg5";
  SaveFile(file, {kSlotCustom});
  std::string section;
  for (const std::string& l : lines) section += l + "\r\n";
  EXPECT_NE(ReadBytes(file).find("filever=2\r\n" + section + "filever=2\r\n"), std::string::npos);
  {
    // The result list, then the restart question for the slot.
    DialogScript script;
    script.ExpectMessage({}, {});
    script.ExpectMessage(QStringLiteral("ｽﾛｯﾄ5を再起動しますか？"), {}, DlgAnswer::No);
    picker_.ExpectOk({kSlotCustom});
    Trigger("menuDataKobWrite");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done());
    ASSERT_FALSE(script.seen().empty());
    EXPECT_TRUE(script.seen().front().text.contains(QStringLiteral("正常終了")));
  }
  EXPECT_EQ(Text(Member(DeviceValue(kSlotCustom, devsim::xfer::kPackageIn), "system.conf")), packageText);

  // A fresh program from the file, another from the device: the editor shows
  // the typed text again, each line with its line end.
  std::vector<std::string> read = lines;
  read.emplace_back();
  for (const bool fromDevice : {false, true}) {
    SCOPED_TRACE(fromDevice ? "device" : "file");
    e = ReadBackInFreshProgram<setup::CusEditorWindow>(kSlotCustom, fromDevice, file);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ZgPkg().cusText[kSlotCustom], read);
    EXPECT_EQ(e->TextBox()->toPlainText(), typed + "\n");
    if (fromDevice) {
      const std::string printed = Print("custom");
      for (const char* text : {"PORT=5000, 5001", "Ａ＝全角テキスト ｶﾅ", "filever=3", "last"})
        EXPECT_NE(printed.find(text), std::string::npos) << text;
    }
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdClose")));  // unchanged: closes without a question
    EXPECT_FALSE(EditorOpen<setup::CusEditorWindow>());
  }
}

// A custom text read from the device or from a setup file ends with the line
// end of its last line: Ctrl+End in the box and the typing goes to a line of
// its own ("timer=30" stays as it was), which the next save keeps.
TEST_P(EditorRoad, TypingAtTheEndOfAReadTextStartsALine) {
  // A data-menu command through the menus over the custom slot; `before`
  // and `after` are the messages around its result list (正常終了).
  const auto command = [this](const char* menu, const fs::path& file, DlgKind fileDialog,
                              const std::vector<QString>& after) {
    picker_.ExpectOk({kSlotCustom});
    DialogScript script;
    if (!file.empty()) script.Expect(fileDialog, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage({}, {});
    for (const QString& text : after) script.ExpectMessage(text, {}, DlgAnswer::No);
    ASSERT_TRUE(testing::ChooseMenu(W(), menu));
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done()) << menu;
    const auto& seen = script.seen();
    ASSERT_GE(seen.size(), 1u + after.size());
    EXPECT_TRUE(seen[seen.size() - 1 - after.size()].text.contains(QStringLiteral("正常終了"))) << menu;
  };
  const auto openEditor = [this]() -> setup::CusEditorWindow* {
    if (App().CurSlot != kSlotCustom) {
      EXPECT_TRUE(testing::ChooseMenu(W(), "menuSlotCheck_5"));
    }
    EXPECT_TRUE(testing::ChooseMenu(W(), "menuMainSetupEdit"));
    auto* e = dynamic_cast<setup::CusEditorWindow*>(W().ActiveChild());
    EXPECT_NE(e, nullptr);
    return e;
  };
  // The slot as the device's protocol dialog leaves it; the text typed.
  kiptel::Setup().Record(kSlotCustom).SetProtocolCode(82);
  kiptel::Setup().SlotLoaded[kSlotCustom] = kFlagSet;
  kiptel::Setup().SlotSource[kSlotCustom] = "typed";
  setup::CusEditorWindow* e = openEditor();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(testing::ClickInto(e->TextBox()));
  ASSERT_TRUE(testing::Type(QStringLiteral("protocol=CUSTOM")));
  ASSERT_TRUE(testing::PressKey(Qt::Key_Return));
  ASSERT_TRUE(testing::Type(QStringLiteral("timer=30")));
  ASSERT_EQ(ZgPkg().cusText[kSlotCustom], (std::vector<std::string>{"protocol=CUSTOM", "timer=30"}));
  ASSERT_NO_FATAL_FAILURE(command("menuDataKobWrite", {}, DlgKind::Message, {QStringLiteral("ｽﾛｯﾄ5を再起動しますか？")}));
  const fs::path file = dir_.path / "Data" / "typed.cfg5";
  ASSERT_NO_FATAL_FAILURE(command("menuDataFileSave", file, DlgKind::SaveFile, {}));

  for (const bool fromDevice : {true, false}) {
    SCOPED_TRACE(fromDevice ? "device" : "file");
    ASSERT_NO_FATAL_FAILURE(Start());
    e = openEditor();
    ASSERT_NE(e, nullptr);
    if (fromDevice) {
      ASSERT_NO_FATAL_FAILURE(command("menuDataKobRead", {}, DlgKind::Message, {}));
    } else {
      ASSERT_NO_FATAL_FAILURE(command("menuDataFileRead", file, DlgKind::OpenFile, {}));
    }
    EXPECT_EQ(e->TextBox()->toPlainText(), QStringLiteral("protocol=CUSTOM\ntimer=30\n"));
    // (A read from the device is not saved yet: it leaves the slot marked.)
    if (!fromDevice) {
      ASSERT_EQ(kiptel::Setup().SlotModified[kSlotCustom], kFlagClear);
    }
    ASSERT_TRUE(testing::ClickInto(e->TextBox()));
    ASSERT_TRUE(testing::PressKey(Qt::Key_End, Qt::ControlModifier));
    ASSERT_TRUE(testing::Type(QStringLiteral("x=1")));
    EXPECT_EQ(e->TextBox()->toPlainText(), QStringLiteral("protocol=CUSTOM\ntimer=30\nx=1"));
    EXPECT_EQ(ZgPkg().cusText[kSlotCustom], (std::vector<std::string>{"protocol=CUSTOM", "timer=30", "x=1"}));
    EXPECT_EQ(kiptel::Setup().SlotModified[kSlotCustom], kFlagSet);
    const fs::path again = dir_.path / "Data" / (fromDevice ? "device.cfg5" : "file.cfg5");
    ASSERT_NO_FATAL_FAILURE(command("menuDataFileSave", again, DlgKind::SaveFile, {}));
    EXPECT_NE(ReadBytes(again).find("filever=2\r\nprotocol=CUSTOM\r\ntimer=30\r\nx=1\r\nfilever=2\r\n"),
              std::string::npos);
  }
}

// A custom slot: the data menu offers no program default; the default the
// editor holds (for any caller) leaves the slot loaded as a custom slot, so
// the text typed afterwards is saved under PROTCOLKIND=82 and reads back
// without a protocol mismatch.
TEST_P(EditorRoad, CustomSlotKeepsItsProtocolCodeThroughItsDefault) {
  if (!lan_) GTEST_SKIP() << "no device work";
  SelectSlot(kSlotCustom);
  setup::CusEditorWindow* e = OpenEditor<setup::CusEditorWindow>();
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(W().Action("menuDataDefault")->isEnabled());
  EXPECT_EQ(e->DataDefault(), 0);
  ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlotCustom], kFlagSet);
  EXPECT_EQ(kiptel::Setup().Record(kSlotCustom).ProtocolCode(), 82);
  EXPECT_FALSE(W().Action("menuDataDefault")->isEnabled());
  e->TextBox()->setPlainText(QStringLiteral("MODE=A\nPORT=5000"));

  const fs::path file = dir_.path / "Data" / "customdefault.cfg5";
  SaveFile(file, {kSlotCustom});
  const std::string saved = ReadBytes(file);
  EXPECT_NE(saved.find("PROTCOLKIND=82\r\n"), std::string::npos);
  EXPECT_NE(saved.find("filever=2\r\nMODE=A\r\nPORT=5000\r\nfilever=2\r\n"), std::string::npos);

  ASSERT_NO_FATAL_FAILURE(Start());
  SelectSlot(kSlotCustom);
  e = OpenEditor<setup::CusEditorWindow>();
  ASSERT_NE(e, nullptr);
  testing::MismatchWatch mismatch;
  ReadFile(file, {kSlotCustom});
  EXPECT_EQ(mismatch.shown, 0);
  EXPECT_EQ(e->TextBox()->toPlainText(), QStringLiteral("MODE=A\nPORT=5000\n"));
}

// A custom slot loaded without its protocol code (as the program default
// used to leave it; no road leads there now) cannot have its text written:
// the save says it failed, names the slot and leaves the file as it was.
TEST_P(EditorRoad, SaveRefusesACustomTextItsSectionCannotCarry) {
  if (!lan_) GTEST_SKIP() << "no device work";
  const fs::path file = dir_.path / "Data" / "before.cfg5";
  WriteBytes(file, "CFGVERSION=610\r\n");
  kiptel::Setup().SlotLoaded[kSlotCustom] = kFlagSet;
  kiptel::Setup().SlotSource[kSlotCustom] = kSlotSourceDefaults;
  ASSERT_EQ(kiptel::Setup().Record(kSlotCustom).ProtocolCode(), 0);
  SelectSlot(kSlotCustom);
  setup::CusEditorWindow* e = OpenEditor<setup::CusEditorWindow>();
  ASSERT_NE(e, nullptr);
  e->TextBox()->setPlainText(QStringLiteral("MODE=B"));

  DialogScript script;
  script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
  script.ExpectMessage(QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを保存できませんでした。元のﾌｧｲﾙは変更していません。\r\n"
                                      "ｽﾛｯﾄ5のｶｽﾀﾑﾃﾞｰﾀは、ﾌﾟﾛﾄｺﾙがｶｽﾀﾑでないため保存できません。"),
                       {});
  script.ExpectMessage({}, {});  // the result list
  picker_.ExpectOk({kSlotCustom});
  Trigger("menuDataFileSave");
  EXPECT_TRUE(script.done());
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  ASSERT_FALSE(script.seen().empty());
  EXPECT_TRUE(script.seen().back().text.contains(QStringLiteral("ｴﾗｰ終了")));
  EXPECT_FALSE(script.seen().back().text.contains(QStringLiteral("正常終了")));
  EXPECT_EQ(ReadBytes(file), "CFGVERSION=610\r\n");
  kiptel::Setup().SlotModified.fill(0);
}

// The TLS window's own rules, on a slot with the program default: the
// controls the board fixes are off, a sheet with an invalid value keeps the
// user until it is mended, and each activation starts on the overview.
TEST_P(EditorRoad, TlsWindowRules) {
  if (!lan_) GTEST_SKIP() << "no device work";
  setup::ZtlsEditorWindow* e = DefaultedTlsEditor();
  ASSERT_NE(e, nullptr);
  FillNetwork(e);
  for (const char* name : {"txtCom1Data_0", "txtCom1Data_1", "cboCom1Con", "cmdChCopy"})
    EXPECT_FALSE(Child<QWidget>(e, name)->isEnabled()) << name;
  EXPECT_TRUE(Child<QWidget>(e, "txtCom1Data_2")->isEnabled());

  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom1));
  {
    DialogScript script;
    script.ExpectMessage(QStringLiteral("通信(1)の項目で設定値が不正です。"), {});
    EXPECT_TRUE(testing::ClickTab(e->Tabs(), zgtls::kTabCom2));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  EXPECT_EQ(e->Tabs()->currentIndex(), zgtls::kTabCom1);
  EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboMaxTextLen"), 0));
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom2));
  EXPECT_EQ(e->Tabs()->currentIndex(), zgtls::kTabCom2);

  // Another child window comes to the front, then the editor again.
  QMdiSubWindow* sub = W().Mdi()->activeSubWindow();
  ASSERT_NE(sub, nullptr);
  QMdiSubWindow* other = W().Mdi()->addSubWindow(new QWidget);
  other->show();
  W().Mdi()->setActiveSubWindow(other);
  ASSERT_EQ(W().Mdi()->activeSubWindow(), other);
  W().Mdi()->setActiveSubWindow(sub);
  QApplication::processEvents();
  EXPECT_EQ(e->Tabs()->currentIndex(), zgtls::kTabNetInfo);
  delete other;
}

// A remote entry confirmed with its port box emptied takes the sheet's
// default port, so the package and the setup file carry a port their
// readers take: the slot, its revocation list included, comes back from the
// file and from the device.
TEST_P(EditorRoad, TlsRemoteEntryWithoutAPortReadsBack) {
  setup::ZtlsEditorWindow* e = DefaultedTlsEditor();
  ASSERT_NE(e, nullptr);
  FillNetwork(e);
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom1));
  EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboMaxTextLen"), 3));  // 2048
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom2));
  EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboCRLindex"), 1));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCRLaddress"), "http://crl.example/two.crl"));
  OpenRemote(e, "3", {"172", "16", "0", "3"});
  auto* port = Child<QLineEdit>(e, "txtCom4Data_2");
  EXPECT_TRUE(testing::TypeInto(port, "") && testing::PressKey(Qt::Key_Delete));
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone4")));
  EXPECT_EQ(port->text(), QStringLiteral("5020"));
  EXPECT_EQ(ZgPkg().ztls[kSlotTls].Remote[2].Port, "5020");

  const fs::path file = dir_.path / "Data" / "noport.cfg5";
  SaveFile(file, {kSlotTls});
  PlaceEntry3Certificates();
  DataCommand("menuDataKobWrite", {kSlotTls});
  for (const bool fromDevice : {false, true}) {
    SCOPED_TRACE(fromDevice ? "device" : "file");
    ASSERT_NE(ReadBackInFreshProgram<setup::ZtlsEditorWindow>(kSlotTls, fromDevice, file), nullptr);
    const ZtlsExtRecord& r = ZgPkg().ztls[kSlotTls];
    EXPECT_EQ(r.Remote[2].Address, (Octets{172, 16, 0, 3}));
    EXPECT_EQ(r.Remote[2].Port, "5020");
    EXPECT_EQ(r.Crl[1].Url, "http://crl.example/two.crl");
    kiptel::Setup().SlotModified.fill(0);
  }
}

// A setup file of an earlier version, whose sheet kept an emptied port box,
// brings a remote entry without a port: the entry takes the default port,
// and what the program then writes, to the device and to a file with
// 正常終了, reads back.
TEST_P(EditorRoad, TlsRemoteEntryWithoutAPortFromAnOlderFile) {
  setup::ZtlsEditorWindow* e = DefaultedTlsEditor();
  ASSERT_NE(e, nullptr);
  FillNetwork(e);
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom1));
  EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboMaxTextLen"), 3));  // 2048
  OpenRemote(e, "3", {"172", "16", "0", "3"});
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone4")));
  const fs::path older = dir_.path / "Data" / "older.cfg5";
  SaveFile(older, {kSlotTls});
  std::string text = ReadBytes(older);
  const std::string entry = "out_remote=3,,172.16.0.3,5020,";
  const std::size_t at = text.find(entry);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, entry.size(), "out_remote=3,,172.16.0.3,,");
  WriteBytes(older, text);
  PlaceEntry3Certificates();

  ASSERT_NE(ReadBackInFreshProgram<setup::ZtlsEditorWindow>(kSlotTls, false, older), nullptr);
  EXPECT_EQ(ZgPkg().ztls[kSlotTls].Remote[2].Address, (Octets{172, 16, 0, 3}));
  EXPECT_EQ(ZgPkg().ztls[kSlotTls].Remote[2].Port, "5020");
  const fs::path again = dir_.path / "Data" / "again.cfg5";
  SaveFile(again, {kSlotTls});
  DataCommand("menuDataKobWrite", {kSlotTls});
  for (const bool fromDevice : {false, true}) {
    SCOPED_TRACE(fromDevice ? "device" : "file");
    ASSERT_NE(ReadBackInFreshProgram<setup::ZtlsEditorWindow>(kSlotTls, fromDevice, again), nullptr);
    const ZtlsExtRecord& r = ZgPkg().ztls[kSlotTls];
    EXPECT_EQ(r.Remote[2].Address, (Octets{172, 16, 0, 3}));
    EXPECT_EQ(r.Remote[2].Port, "5020");
  }
}

// The remote table's CSV import reads a file of at most the TCP/IP tables'
// size: a larger file, or one that cannot be read, is named with its cause
// and the table stays; a name without a file says so.
TEST_P(EditorRoad, TlsCsvFileThatCannotBeReadIsNamedWithItsCause) {
  if (!lan_) GTEST_SKIP() << "no device work";
  setup::ZtlsEditorWindow* e = DefaultedTlsEditor();
  ASSERT_NE(e, nullptr);
  ZgPkg().ztls[kSlotTls].Remote[2].Address = {10, 0, 0, 3};
  ZgPkg().ztls[kSlotTls].Remote[2].Port = "5020";
  const std::string before = zgtls::ExportTlsRemoteCsv(ZgPkg().ztls[kSlotTls]).text;
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom3));
  const fs::path oversize = dir_.path / "oversize.csv";
  WriteBytes(oversize, "1,0311,10.0.0.1,5020,ccert001\r\n");
  fs::resize_file(oversize, (16u << 20) + 1);
  const struct {
    fs::path file;
    QString message;
  } kFiles[] = {
      {oversize, QStringLiteral("ﾌｧｲﾙが大きすぎます(上限 16777216ﾊﾞｲﾄ)。")},
      // A regular file whose first byte cannot be read.
      {"/proc/self/mem", QStringLiteral("ﾃﾞｨｽｸまたは装置で入出力ｴﾗｰが発生しました。")},
      {dir_.path / "none.csv", QStringLiteral("\r該当ファイルが存在しません。\r")},
  };
  const QString headline = QStringLiteral("ﾌｧｲﾙを読み込めませんでした。ｾｯﾄｱｯﾌﾟ情報は変更していません。\r\n");
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.file.string());
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(f.file.string())});
    script.ExpectMessage({}, {});
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdImpExt1_3")));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    ASSERT_FALSE(script.seen().empty());
    const QString text = script.seen().back().text;
    if (f.message.startsWith(QLatin1Char('\r'))) {
      EXPECT_EQ(text, f.message);
    } else {
      EXPECT_TRUE(text.startsWith(headline + QString::fromStdString(f.file.string()) + QStringLiteral("\r\n")))
          << text.toStdString();
      EXPECT_TRUE(text.contains(f.message)) << text.toStdString();
    }
  }
  EXPECT_EQ(zgtls::ExportTlsRemoteCsv(ZgPkg().ztls[kSlotTls]).text, before);
  kiptel::Setup().SlotModified.fill(0);
}

// The remote table's editor on 通信(3) (the entry boxes, the certificate
// list, 確定 and ﾃﾞｰﾀｸﾘｱ) and its Import work on a slot that holds data:
// grey before it, never controls that look offered and do nothing; offered
// once the slot holds its program default, where an entry typed and
// confirmed is stored. Export writes the entries in use: grey while the
// table holds none (the program default's), offered once an entry is
// confirmed, grey again once ﾃﾞｰﾀｸﾘｱ and 確定 have freed it.
TEST_P(EditorRoad, TlsRemoteTableIsOfferedOnceTheSlotHoldsData) {
  if (!lan_) GTEST_SKIP() << "no device work";
  SelectSlot(kSlotTls);
  auto* e = OpenEditor<setup::ZtlsEditorWindow>();
  ASSERT_NE(e, nullptr);
  auto* exportButton = Child<QPushButton>(e, "cmdImpExt1_2");
  ASSERT_NE(exportButton, nullptr);
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "the program default loaded" : "before the slot holds data");
    if (loaded) DataCommand("menuDataDefault", {kSlotTls});
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), zgtls::kTabCom3));
    for (const char* name : {"txtCom4Data_0", "txtCom4Data_1", "txtKobetuCh1_4", "txtKobetuCh1_5", "txtKobetuCh1_6",
                             "txtKobetuCh1_7", "txtCom4Data_2", "cboClientCERT", "CmdNinsyouClear", "cmdDone4",
                             "cmdImpExt1_3"}) {
      auto* control = Child<QWidget>(e, name);
      ASSERT_NE(control, nullptr) << name;
      EXPECT_TRUE(control->isVisible()) << name;
      EXPECT_EQ(control->isEnabled(), loaded) << name;
    }
    EXPECT_TRUE(exportButton->isVisible());
    EXPECT_FALSE(exportButton->isEnabled()) << "offered for an empty table";
  }
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom4Data_0"), "7"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom4Data_1"), "0312"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtKobetuCh1_4"), "10"));
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone4")));
  const TlsRemoteEntry& entry = ZgPkg().ztls[kSlotTls].Remote[6];
  EXPECT_EQ(entry.Phone, "0312");
  EXPECT_EQ(entry.Address[0], 10);
  EXPECT_TRUE(exportButton->isEnabled()) << "not offered once an entry is used";
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "CmdNinsyouClear")));
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone4")));
  EXPECT_EQ(entry.Address[0], 0);
  EXPECT_FALSE(exportButton->isEnabled()) << "offered once the last entry is freed";
  kiptel::Setup().SlotModified.fill(0);
}

// The remote table's CSV file holds only what reads back: an entry its line
// would not bring back as it stands (here one confirmed without a telephone
// number, which an import refuses) refuses the export with its number before
// a file is asked for; once it is whole the file is written and reads back.
// An import line holding a byte no key types (a NUL that would cut it) is
// refused with its number and the table stays.
TEST_P(EditorRoad, TlsCsvFileCarriesOnlyWhatReadsBack) {
  if (!lan_) GTEST_SKIP() << "no device work";
  setup::ZtlsEditorWindow* e = DefaultedTlsEditor();
  ASSERT_NE(e, nullptr);
  OpenRemote(e, "3", {"172", "16", "0", "3"});
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone4")));
  ASSERT_EQ(ZgPkg().ztls[kSlotTls].Remote[2].Phone, "");
  const fs::path file = dir_.path / "Data" / "remote.csv";
  {
    DialogScript script;  // no file dialog: the refusal alone
    script.ExpectMessage({}, {});
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdImpExt1_2")));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    ASSERT_EQ(script.seen().size(), 1u);
    const QString told = script.seen()[0].text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("異常終了\r\n")) && told.contains(QStringLiteral("No.3の")))
        << told.toStdString();
  }
  EXPECT_FALSE(fs::exists(file));

  // The telephone number typed: the file is written and reads back.
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom4Data_1"), "0312"));
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone4")));
  const std::string table = zgtls::ExportTlsRemoteCsv(ZgPkg().ztls[kSlotTls]).text;
  const struct {
    DlgKind kind;
    const char* button;
    const char* told;
  } steps[] = {{DlgKind::SaveFile, "cmdImpExt1_2", "正常終了\r\n1件のレコードを出力しました。"},
               {DlgKind::OpenFile, "cmdImpExt1_3", "正常終了\r\n1件のレコードを取得しました。"}};
  for (const auto& step : steps) {
    DialogScript script;
    script.Expect(step.kind, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage(QString::fromUtf8(step.told), {});
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, step.button)));
    EXPECT_TRUE(script.done()) << step.button;
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  EXPECT_EQ(zgtls::ExportTlsRemoteCsv(ZgPkg().ztls[kSlotTls]).text, table);

  // A NUL inside a line (the line before it alone would read).
  WriteBytes(file, "3,0312,172.16.0.3,5020,ccert003" + std::string(8, '\0') + "9\r\n");
  {
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage(QStringLiteral("1行目が不正です。"), {});
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdImpExt1_3")));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  EXPECT_EQ(zgtls::ExportTlsRemoteCsv(ZgPkg().ztls[kSlotTls]).text, table);
  kiptel::Setup().SlotModified.fill(0);
}

INSTANTIATE_TEST_SUITE_P(Roads, EditorRoad, ::testing::Values(testing::Road{"lan", true}, testing::Road{"serial", false}),
                         [](const ::testing::TestParamInfo<testing::Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel
