// The roads of the Zengin package through the real program: the main window,
// its menus (options menu, option-parameter window, data menu), the real
// password dialogs and file dialogs, the device libraries against the
// simulator over the LAN and over the serial line.
//
// What a user would type into the Zengin editors is put into the package
// records here (the Zengin TCP/IP editor's own road is in
// tests/editors/zgtcp), and the data menu is reached through the
// option-parameter window, which serves every slot.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/deviceops/journal.h"
#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/slowwork.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/shell/qt/startup.h"
#include "app/shell/windowopen.h"
#include "app/zgpkg/certdir.h"
#include "app/zgpkg/journal.h"
#include "app/zgpkg/record.h"
#include "app/zgpkg/temp.h"
#include "platform/aescrypt.h"
#include "platform/inifile.h"
#include "platform/zipfile.h"
#include "tests/devsim/handlers/xfer.h"
#include "tests/support/crash_steps.h"
#include "tests/support/full_disk.h"
#include "tests/support/repeatable_random.h"
#include "tests/support/tab_of.h"
#include "tests/support/device_e2e.h"
#include "tests/support/fake_ui.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_road.h"
#include "tests/support/password_answer.h"
#include "tests/support/private_folders.h"
#include "tests/support/zip_members.h"
#include "tests/support/simulator_ini.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_raw.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Member;
using testing::Members;
using testing::TypePasswordNext;
using testing::ReadBytes;
using testing::RepeatableRandom;
using testing::WriteBytes;
using ui::DialogScript;
using ui::DlgAnswer;
using ui::DlgKind;

// Slots of the test's device (model TQ-5180) by protocol code.
constexpr int kSlotZtcp = 2;    // 8
constexpr int kSlotJournal = 3; // 81
constexpr int kSlotCustom = 5;  // 82
constexpr int kSlotTls = 6;     // 83

std::string Decrypt(const std::vector<std::uint8_t>& sealed, const std::string& password) {
  std::vector<std::uint8_t> plain;
  EXPECT_EQ(AesCryptDecrypt(sealed.data(), sealed.size(), password, plain), AesCryptStatus::Ok);
  return {plain.begin(), plain.end()};
}

// Where the device keeps a slot's channel images (segment, offset).
constexpr std::uint16_t kSegment = 0x3000;
constexpr std::uint16_t kChannels = 0xF000;

// Files below a certificate folder: name relative to it, content.
using CertFiles = std::vector<std::pair<std::string, std::string>>;

// A package as a board answers it: plain "system.conf" and, when there
// is one, "cert.zip" holding `cert`.
std::vector<std::uint8_t> BoardPackage(const std::string& text, const std::optional<CertFiles>& cert) {
  using Entries = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
  const auto bytes = [](const std::string& t) { return std::vector<std::uint8_t>(t.begin(), t.end()); };
  Entries members{{"system.conf", bytes(text)}};
  if (cert) {
    Entries inner;
    for (const auto& [name, content] : *cert) inner.emplace_back(name, bytes(content));
    std::vector<std::uint8_t> zip;
    EXPECT_EQ(ZipWriteBuffer(inner, zip), ZipError::None);
    members.emplace_back("cert.zip", std::move(zip));
  }
  std::vector<std::uint8_t> package;
  EXPECT_EQ(ZipWriteBuffer(members, package), ZipError::None);
  return package;
}

void PutFiles(const fs::path& folder, const CertFiles& files) {
  for (const auto& [name, content] : files) {
    fs::create_directories((folder / name).parent_path());
    WriteBytes(folder / name, content);
  }
}

class PackageRoad : public testing::ProgramRoad {
 protected:
  explicit PackageRoad(testing::ProgramRoadOptions options = {"zgroad",
                                                              {{kSlotZtcp, 8},
                                                               {kSlotJournal, 81},
                                                               {kSlotCustom, 82},
                                                               {kSlotTls, 83}}})
      : ProgramRoad(std::move(options)) {}
  // The Zengin TCP/IP default images beside the program, as installed.
  void WriteProgramFiles() override {
    for (const char* def : {"hcuZtcp.def", "htuZtcp.def"})
      fs::copy_file(fs::path(KIPTEL_STAGE) / def, dir_.path / def);
  }
  // The options menu as the user opens it.
  void OpenOptionsMenu() {
    auto* menu = W().findChild<QMenu*>(QStringLiteral("menuOptionPopup"));
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    menu->hide();
  }
  // A slot holding setup data, as if typed into its editor.
  void LoadSlot(int slot, std::uint8_t mark) {
    kiptel::Setup().Record(slot).SetProtocolCode(App().ini.SlotTable[static_cast<std::size_t>(slot)].itejun);
    kiptel::Setup().Record(slot).ChImage(0)[200] = mark;
    kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot)] = kFlagSet;
    kiptel::Setup().SlotModified[static_cast<std::size_t>(slot)] = kFlagSet;
    kiptel::Setup().SlotSource[static_cast<std::size_t>(slot)] = "typed";
  }
  // The option-parameter window opens for any slot; its data menu moves
  // every slot the picker chooses.
  void OpenOptionWindow() {
    Trigger("menuMainCeComm");
    ASSERT_TRUE(App().WindowRegistry.IsWindowOpen(static_cast<int>(ChildKind::OptionPara)));
  }
  // Writes, then reads back, the chosen slots through the data menu; the
  // result lists say 正常終了.
  void WriteToDevice(std::vector<int> slotList) {
    kiptel::Setup().ClearAll(kiptel::Setup().SlotFailed);  // as the slot picker does when it opens
    picker_.ExpectOk(slotList);
    DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    Trigger("menuDataKobWrite");
    ExpectDone(script, "正常終了");
  }
  void ReadFromDevice(std::vector<int> slotList, const char* expectInResult = "正常終了") {
    kiptel::Setup().ClearAll(kiptel::Setup().SlotFailed);
    picker_.ExpectOk(slotList);
    DialogScript script;
    script.ExpectMessage({}, {});
    Trigger("menuDataKobRead");
    ExpectDone(script, expectInResult);
  }
  // The slot read from the device through the data menu, a read that
  // fails: the box that tells why (answered Yes: go on), then the result
  // list, which says ｴﾗｰ終了. The first box's text.
  QString ReadThatFails(int slot) {
    kiptel::Setup().ClearAll(kiptel::Setup().SlotFailed);
    picker_.ExpectOk({slot});
    DialogScript script;
    script.ExpectMessage({}, {}, DlgAnswer::Yes);  // what failed, and go on
    script.ExpectMessage({}, {});                  // the result list
    Trigger("menuDataKobRead");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    if (script.seen().size() != 2u) {
      ADD_FAILURE() << script.seen().size() << " boxes";
      return {};
    }
    EXPECT_TRUE(script.seen()[1].text.contains(QStringLiteral("ｴﾗｰ終了")));
    return script.seen()[0].text;
  }
  static void ExpectDone(const DialogScript& script, const char* resultText) {
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done());
    ASSERT_FALSE(script.seen().empty());
    EXPECT_TRUE(script.seen().back().text.contains(QString::fromUtf8(resultText)))
        << script.seen().back().text.toStdString();
  }
  std::vector<std::uint8_t>& DeviceValue(int slot, const char* key) { return sim.memory(slot).values[key]; }
  std::uint8_t DeviceChannelByte(int slot, std::size_t offset) {
    return sim.memory(slot).get(kSegment, static_cast<std::uint16_t>(kChannels + offset));
  }
};

TEST_P(PackageRoad, EncryptionAndAccessControlThroughTheMenusReachTheDevice) {
  LoadSlot(kSlotZtcp, 0x5A);
  ZtcpExtRecord& rec = ZgPkg().ztcp[kSlotZtcp];
  ClearZtcpRecord(rec);
  rec.InAuth[6] = {kInAuthUsed, "user7", "secret7"};
  rec.OutRemote[2].Address = {10, 1, 2, 3};

  // Options menu on the current slot: encryption on, then access control.
  SelectSlot(kSlotZtcp);
  TypePasswordNext("frmZGAuthPass", "authpw99");
  Trigger("menuOptionAuSel_1");
  EXPECT_TRUE(W().Action("menuOptionAuSel_1")->isChecked());
  TypePasswordNext("frmZGConPass", "access99");
  Trigger("menuOptionConSel_1");
  const ZgCryptStateEntry& st = App().ZgCryptState[kSlotZtcp];
  EXPECT_EQ(st.Mode, 2);
  EXPECT_EQ(st.AuthPw, "authpw99");
  EXPECT_EQ(st.AccessPw, "access99");

  OpenOptionWindow();
  WriteToDevice({kSlotZtcp});
  const std::vector<std::uint8_t> package = DeviceValue(kSlotZtcp, devsim::xfer::kPackageIn);
  EXPECT_EQ(Members(package), (std::vector<std::string>{"system.conf", "encrypt.pwd", "access.pwd"}));
  const std::vector<std::uint8_t> sealed = Member(package, "system.conf");
  EXPECT_EQ(std::string(sealed.begin(), sealed.begin() + 3), "AES");
  const std::string text = Decrypt(sealed, "authpw99");
  EXPECT_NE(text.find("in_auth=7,user7,secret7\n"), std::string::npos);
  EXPECT_EQ(Decrypt(Member(package, "encrypt.pwd"), kDefaultPackagePassword), "authpw99");
  EXPECT_EQ(Decrypt(Member(package, "access.pwd"), "authpw99"), "access99");
  EXPECT_TRUE(fs::is_empty(App().paths.TempDir));

  // The device's package read back into an emptied record.
  ClearZtcpRecord(rec);
  ReadFromDevice({kSlotZtcp});
  EXPECT_EQ(rec.InAuth[6].Password, "secret7");
  EXPECT_EQ(rec.OutRemote[2].Address, (Octets{10, 1, 2, 3}));
  EXPECT_EQ(st.State, 3);  // access password matched
  EXPECT_EQ(kiptel::Setup().SlotSource[kSlotZtcp], "KOB");

  // Another access password: the package is read in the access-control
  // state, where the options menu refuses to remove the password.
  App().ZgCryptState[kSlotZtcp].AccessPw = "another9";
  ReadFromDevice({kSlotZtcp});
  EXPECT_EQ(st.State, 5);
  DialogScript refusal;
  refusal.ExpectMessage(QStringLiteral("ｱｸｾｽ制御状態のため、ﾊﾟｽﾜｰﾄﾞは削除できません。"), {});
  Trigger("menuOptionAuSel_0");
  EXPECT_TRUE(refusal.done());
  EXPECT_EQ(st.Mode, 2);
}

TEST_P(PackageRoad, JournalAndCertificatesTravelBothWays) {
  LoadSlot(kSlotJournal, 1);
  LoadSlot(kSlotTls, 2);
  ClearZtcpRecord(ZgPkg().ztcp[kSlotJournal]);
  ZgPkg().journal[kSlotJournal] = {"jkey1234", "ftpuser1", "ftpuser2", "ftppass1", "ftppass2"};
  ZtlsExtRecord& tls = ZgPkg().ztls[kSlotTls];
  InitExpParamTlsRecord(tls);
  tls.Crl[0] = {"http://crl.example/ca.crl", 60, 3};
  tls.ServerCertBlocks[0].Suites[0] = {"TLS_AES_256_GCM_SHA384", -1};
  const CertFolders certs = CertFoldersOf(App().paths.CertDir, kSlotTls);
  ASSERT_TRUE(fs::is_directory(certs.scert1));  // made at start for the code-83 slot
  WriteBytes(certs.scert1 / "server.pem", "server certificate");
  WriteBytes(certs.rcert / "ca.pem", "ca certificate");

  SelectSlot(kSlotJournal);
  OpenOptionWindow();
  WriteToDevice({kSlotJournal, kSlotTls});
  // The board holds the journal text it decrypted with the agreed key.
  const auto& jts = DeviceValue(kSlotJournal, devsim::xfer::kJournalText);
  EXPECT_EQ(std::string(jts.begin(), jts.end()), JtsText(ZgPkg().journal[kSlotJournal]));
  const std::vector<std::uint8_t> tlsPackage = DeviceValue(kSlotTls, devsim::xfer::kPackageIn);
  EXPECT_EQ(Members(tlsPackage), (std::vector<std::string>{"system.conf", "cert.zip"}));

  // A fresh record and an emptied certificate folder take both back.
  ZgPkg().journal[kSlotJournal] = JournalKeyEntry{};
  InitExpParamTlsRecord(tls);
  RemoveTreeNoFollow(certs.slot);
  ReadFromDevice({kSlotJournal, kSlotTls});
  EXPECT_EQ(ZgPkg().journal[kSlotJournal].passwd2, "ftppass2");
  EXPECT_EQ(ZgPkg().journal[kSlotJournal].key, "jkey1234");
  EXPECT_EQ(tls.Crl[0].Url, "http://crl.example/ca.crl");
  EXPECT_EQ(tls.ServerCertBlocks[1].Suites[0].SuiteName, "TLS_AES_256_GCM_SHA384");
  EXPECT_EQ(ReadBytes(certs.scert1 / "server.pem"), "server certificate");
  EXPECT_EQ(ReadBytes(certs.rcert / "ca.pem"), "ca certificate");
  EXPECT_FALSE(fs::exists(certs.rcert / "CRL.txt"));

  // A hostile certificate archive from the device: refused whole, the slot
  // listed as failed, the folder and the record as they were.
  const fs::path hostile = dir_.path / "hostile-cert.zip";
  testing::RawArchive(hostile, {{"Rcert/new.pem", false}, {"../../escaped.txt", false}, {"Rcert/l", true}});
  std::vector<std::uint8_t> outer;
  const std::string text = "filever=1\n";
  std::ifstream in(hostile, std::ios::binary);
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members{
      {"system.conf", {text.begin(), text.end()}},
      {"cert.zip", {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}}};
  ASSERT_EQ(ZipWriteBuffer(members, outer), ZipError::None);
  DeviceValue(kSlotTls, devsim::xfer::kPackageOut) = outer;
  picker_.ExpectOk({kSlotTls});
  DialogScript script;
  script.ExpectMessage({}, {}, DlgAnswer::Yes);  // 拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙ異常。 and go on
  script.ExpectMessage({}, {});
  Trigger("menuDataKobRead");
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  ASSERT_EQ(script.seen().size(), 2u);
  EXPECT_TRUE(script.seen()[0].text.contains(QStringLiteral("拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙ異常。")));
  EXPECT_TRUE(script.seen()[1].text.contains(QStringLiteral("ｴﾗｰ終了")));
  EXPECT_EQ(tls.Crl[0].Url, "http://crl.example/ca.crl");
  EXPECT_EQ(ReadBytes(certs.rcert / "ca.pem"), "ca certificate");
  EXPECT_FALSE(fs::exists(certs.rcert / "new.pem"));
  EXPECT_FALSE(fs::exists(App().paths.CertDir / "escaped.txt"));
  EXPECT_FALSE(fs::exists(dir_.path / "escaped.txt"));

  // The journal window decrypts with the key the package brought.
  EXPECT_EQ(JournalCipherKeySource()(kSlotJournal), "jkey1234");

  // Closing the program offers the certificate folders for deletion.
  kiptel::Setup().ClearAll(kiptel::Setup().SlotModified);
  for (const DlgAnswer answer : {DlgAnswer::Cancel, DlgAnswer::Ok}) {
    DialogScript atExit;
    atExit.ExpectMessage(QStringLiteral("証明書を削除します。よろしいですか？"), {}, answer);
    W().close();
    EXPECT_TRUE(atExit.done());
    EXPECT_TRUE(atExit.failures().isEmpty()) << atExit.failures().join('\n').toStdString();
    EXPECT_EQ(W().isVisible(), answer == DlgAnswer::Cancel);
    EXPECT_EQ(fs::exists(certs.rcert / "ca.pem"), answer == DlgAnswer::Cancel);
  }
}

// The regular files below a folder, by their names relative to it, with
// their contents.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) files[fs::relative(it->path(), folder).generic_string()] = ReadBytes(it->path());
  return files;
}

// A TLS read replaces the slot's certificate folder with what the board's
// package brought, whole: a certificate the folder held before is gone (it
// would travel in the next write); a package without an archive leaves the
// empty folders. A read that fails keeps the folder as it was.
TEST_P(PackageRoad, TlsReadReplacesTheCertificateFolderWhole) {
  LoadSlot(kSlotTls, 2);
  const CertFolders certs = CertFoldersOf(App().paths.CertDir, kSlotTls);
  const CertFiles before = {{"Scert/scert002/stale.pem", "stale server certificate"},
                            {"Rcert/ca.pem", "ca certificate"},
                            {"Ccert/ccert001/client.pem", "client certificate"}};
  const CertFiles renewed = {{"Scert/scert001/server.pem", "renewed server certificate"},
                             {"Ccert/ccert003/third.pem", "third client certificate"},
                             {"Rcert/CRL.txt", "crl1=http://crl.example/n.crl,30,ON,OFF\n"}};
  const std::string text = "filever=1\nserver_cert=1\n";
  struct Case {
    const char* name;
    std::optional<CertFiles> archive;  // what the board's package carries
    CertFiles after;                   // what the folder then holds
  } cases[] = {
      {"an archive", renewed,
       {{"Scert/scert001/server.pem", "renewed server certificate"},
        {"Ccert/ccert003/third.pem", "third client certificate"}}},
      {"no archive", std::nullopt, {}},
  };
  OpenOptionWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutFiles(certs.slot, before);
    DeviceValue(kSlotTls, devsim::xfer::kPackageOut) = BoardPackage(text, c.archive);
    ReadFromDevice({kSlotTls});
    EXPECT_EQ(FilesBelow(certs.slot), (std::map<std::string, std::string>(c.after.begin(), c.after.end())));
    EXPECT_EQ(ZgPkg().ztls[kSlotTls].Crl[0].Url, c.archive ? "http://crl.example/n.crl" : "");
    for (const fs::path& f : {certs.scert1, certs.scert2, certs.rcert, certs.ccert1}) EXPECT_TRUE(fs::is_directory(f)) << f;
    // Nothing else below the certificate root: no old folder left aside.
    EXPECT_EQ(std::distance(fs::directory_iterator(App().paths.CertDir), fs::directory_iterator()), 1);
  }

  // Reads that fail: the folder keeps every file it held.
  const struct {
    const char* name;
    std::function<void()> arrange;
    const char* told;
  } failures[] = {
      {"a certificate archive that is no archive",
       [&] {
         const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members{
             {"system.conf", {text.begin(), text.end()}}, {"cert.zip", {'n', 'o', 't', ' ', 'z', 'i', 'p'}}};
         ASSERT_EQ(ZipWriteBuffer(members, DeviceValue(kSlotTls, devsim::xfer::kPackageOut)), ZipError::None);
       },
       "拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙ異常。"},
      {"the device refuses the package",
       [&] {
         DeviceValue(kSlotTls, devsim::xfer::kPackageOut) = BoardPackage(text, renewed);
         sim.inject({devsim::Fault::kStatus, 0x21, 0xED});
       },
       ""},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    PutFiles(certs.slot, before);
    const std::map<std::string, std::string> held = FilesBelow(certs.slot);
    ASSERT_NO_FATAL_FAILURE(f.arrange());
    const QString told = ReadThatFails(kSlotTls);
    EXPECT_TRUE(told.contains(QString::fromUtf8(f.told))) << told.toStdString();
    EXPECT_EQ(FilesBelow(certs.slot), held);
    EXPECT_EQ(std::distance(fs::directory_iterator(App().paths.CertDir), fs::directory_iterator()), 1);
    sim.clear_faults();
  }
}

// The certificate question comes, and the certificates go, only when the
// program really ends.
TEST_P(PackageRoad, ExitOffersTheCertificatesOnlyWhenTheProgramEnds) {
  LoadSlot(kSlotTls, 2);  // not saved
  const CertFolders certs = CertFoldersOf(App().paths.CertDir, kSlotTls);
  WriteBytes(certs.rcert / "ca.pem", "ca certificate");
  const QString unsaved = QStringLiteral("ｾｯﾄｱｯﾌﾟ情報が保存されていません。終了してもよろしいですか?");
  const QString certificates = QStringLiteral("証明書を削除します。よろしいですか？");
  struct Step {
    const char* name;
    std::vector<std::pair<QString, DlgAnswer>> answers;
    bool ends;
  } steps[] = {
      {"Cancel to the unsaved question", {{unsaved, DlgAnswer::Cancel}}, false},
      {"Cancel to the certificate question", {{unsaved, DlgAnswer::Ok}, {certificates, DlgAnswer::Cancel}}, false},
      {"OK to both", {{unsaved, DlgAnswer::Ok}, {certificates, DlgAnswer::Ok}}, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    DialogScript script;
    for (const auto& [text, answer] : step.answers) script.ExpectMessage(text, {}, answer);
    Trigger("menuMainQuit");
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_EQ(W().isVisible(), !step.ends);
    EXPECT_EQ(fs::exists(certs.rcert / "ca.pem"), !step.ends);
  }
}

// The options menu follows the slot's one encryption state: once the
// program defaults have switched the encryption off, access control cannot
// be chosen, and the device write goes through.
TEST_P(PackageRoad, AccessControlOnlyWhileEncryptionIsOn) {
  LoadSlot(kSlotZtcp, 0x5A);
  SelectSlot(kSlotZtcp);
  TypePasswordNext("frmZGAuthPass", "authpw99");
  Trigger("menuOptionAuSel_1");
  OpenOptionsMenu();
  EXPECT_TRUE(W().Action("menuOptionCon")->isEnabled());
  EXPECT_TRUE(W().Action("menuOptionAuSel_1")->isChecked());

  OpenOptionWindow();
  {
    picker_.ExpectOk({kSlotZtcp});
    DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    Trigger("menuDataDefault");
    ExpectDone(script, "正常終了");
  }
  EXPECT_EQ(App().ZgCryptState[kSlotZtcp].Mode, 0);
  OpenOptionsMenu();
  EXPECT_TRUE(W().Action("menuOptionAuSel_0")->isChecked());
  EXPECT_FALSE(W().Action("menuOptionAuSel_1")->isChecked());
  EXPECT_FALSE(W().Action("menuOptionCon")->isEnabled());
  ASSERT_FALSE(W().Action("menuOptionConSel_1")->isEnabled());
  // (disabled: a user cannot choose it)
  EXPECT_EQ(App().ZgCryptState[kSlotZtcp].Mode, 0);

  WriteToDevice({kSlotZtcp});
  EXPECT_EQ(Members(DeviceValue(kSlotZtcp, devsim::xfer::kPackageIn)), (std::vector<std::string>{"system.conf"}));
}

// A TLS slot whose settings name a certificate its folders do not hold is
// not written: the user is told which folder lacks it, nothing of the slot
// reaches the device, the other slots are written.
TEST_P(PackageRoad, TlsWriteWithoutTheCertificatesItNamesIsRefused) {
  LoadSlot(kSlotZtcp, 0x5A);
  LoadSlot(kSlotTls, 0x60);
  ZtlsExtRecord& tls = ZgPkg().ztls[kSlotTls];
  InitExpParamTlsRecord(tls);
  const CertFolders certs = CertFoldersOf(App().paths.CertDir, kSlotTls);
  WriteBytes(certs.scert1 / "server.pem", "server certificate");
  struct Case {
    const char* name;
    std::function<void()> set;  // what the user chose in the editor
    fs::path missing;
    const char* file;           // the certificate the user then puts there
  } cases[] = {
      {"the server certificate in force", [&] { tls.ServerCert = 1; }, certs.scert2, "server2.pem"},
      {"the client certificate of a remote entry",
       [&] { tls.Remote[4] = {5, "0312", {10, 0, 0, 5}, "5020", 7}; },
       certs.ccert / "ccert007", "client7.pem"},
  };
  std::uint8_t mark = 0x61;
  OpenOptionWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    kiptel::Setup().Record(kSlotTls).ChImage(0)[200] = ++mark;
    sim.memory(kSlotTls).values.erase(devsim::xfer::kPackageIn);
    picker_.ExpectOk({kSlotZtcp, kSlotTls});
    DialogScript script;
    script.ExpectMessage({}, {}, DlgAnswer::Yes);  // what is missing, and go on
    script.ExpectMessage({}, {});                  // the result list
    Trigger("menuDataKobWrite");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    ASSERT_EQ(script.seen().size(), 2u);
    const QString told = script.seen()[0].text;
    EXPECT_TRUE(told.contains(QStringLiteral("証明書がありません")) &&
                told.contains(QString::fromStdString(c.missing.string())))
        << told.toStdString();
    EXPECT_TRUE(script.seen()[1].text.contains(QStringLiteral("ｴﾗｰ終了")));
    EXPECT_TRUE(script.seen()[1].text.contains(QStringLiteral("正常終了")));
    EXPECT_TRUE(DeviceValue(kSlotTls, devsim::xfer::kPackageIn).empty());
    EXPECT_NE(DeviceChannelByte(kSlotTls, 200), mark);
    EXPECT_EQ(DeviceChannelByte(kSlotZtcp, 200), 0x5A);

    // The certificate in its folder: the slot goes whole.
    fs::create_directories(c.missing);
    WriteBytes(c.missing / c.file, "certificate");
    WriteToDevice({kSlotTls});
    EXPECT_EQ(DeviceChannelByte(kSlotTls, 200), mark);
    const std::vector<std::uint8_t> zip = Member(DeviceValue(kSlotTls, devsim::xfer::kPackageIn), "cert.zip");
    const std::string member = fs::relative(c.missing / c.file, certs.slot).generic_string();
    const std::vector<std::uint8_t> sent = Member(zip, member.c_str());
    EXPECT_EQ(std::string(sent.begin(), sent.end()), "certificate");
  }
}

// The hidden entries below a folder (what a package read keeps beside the
// slots' folders while it works).
std::vector<fs::path> HiddenBelow(const fs::path& folder) {
  std::vector<fs::path> hidden;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().front() == '.') hidden.push_back(e.path());
  return hidden;
}

// A TLS read on a full disk (Temp, where the package arrives, or the
// certificate folder, where its certificates go), or past the file-size
// limit, is told as what it is: the folder that could not take it and
// "ﾃﾞｨｽｸの空き容量が足りません。" (the limit: "ﾌｧｲﾙが大きすぎます(上限 nﾊﾞｲﾄ)。"),
// not a fault of the line; the slot keeps its settings and its
// certificates, and nothing is left beside its folder.
TEST_P(PackageRoad, AFullDiskDuringATlsReadIsToldWithItsFolderAndCause) {
  LoadSlot(kSlotTls, 2);
  OpenOptionWindow();
  const CertFolders certs = CertFoldersOf(App().paths.CertDir, kSlotTls);
  const CertFiles before = {{"Rcert/ca.pem", "ca certificate"}, {"Scert/scert001/server.pem", "server certificate"}};
  const CertFiles sent = {{"Scert/scert001/server.pem", std::string(256 * 1024, 's')},
                          {"Ccert/ccert001/client.pem", std::string(256 * 1024, 'c')}};
  const std::string text = "filever=1\nserver_cert=2\n";
  struct Case {
    const char* name;
    fs::path full;  // the folder on the full disk
    testing::NoRoom by;
  } cases[] = {{"Temp", App().paths.TempDir, testing::NoRoom::Disk},
               {"the certificate folder", App().paths.CertDir, testing::NoRoom::Disk},
               {"Temp", App().paths.TempDir, testing::NoRoom::FileSizeLimit}};
  for (const Case& c : cases) {
    ZtlsExtRecord& tls = ZgPkg().ztls[kSlotTls];
    InitExpParamTlsRecord(tls);
    tls.Crl[0] = {"http://crl.example/kept.crl", 60, 3};
    const ZtlsExtRecord kept = tls;
    testing::FullDisk disk(c.full, c.by);
    SCOPED_TRACE(std::string(c.name) + " on " + disk.Name());
    ASSERT_TRUE(MakeUnitCertFolder(certs, App().paths.CertDir));
    PutFiles(certs.slot, before);
    const std::map<std::string, std::string> held = FilesBelow(certs.slot);
    DeviceValue(kSlotTls, devsim::xfer::kPackageOut) = BoardPackage(text, sent);
    // Where the disk is no file system of the test's own, every file is
    // full at once, and the package's arrival in Temp fails first.
    const fs::path told = disk.Tmpfs() && c.full == App().paths.CertDir ? certs.slot : App().paths.TempDir;
    disk.Fill();
    const std::string shown = ReadThatFails(kSlotTls).toStdString();
    disk.Free();
    EXPECT_NE(shown.find("\r\n" + told.string() + "\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find(disk.Cause()), std::string::npos) << shown;
    EXPECT_EQ(shown.find("通信ｴﾗｰ"), std::string::npos) << shown;
    // Nothing of the slot changed.
    EXPECT_EQ(FilesBelow(certs.slot), held);
    EXPECT_TRUE(HiddenBelow(App().paths.CertDir).empty());
    EXPECT_EQ(tls.ServerCert, kept.ServerCert);
    EXPECT_EQ(tls.Crl[0].Url, kept.Crl[0].Url);
    EXPECT_EQ(kiptel::Setup().SlotSource[kSlotTls], "typed");
    EXPECT_EQ(kiptel::Setup().Record(kSlotTls).ChImage(0)[200], 2);
  }
}

// A TLS read ended by a kill while it fills the slot's new certificate
// folder beside the old one (1), or just after the two changed places and
// the old tree waits under the new one's hidden name (2), leaves that
// hidden folder private (0700: it holds keys). The next start of the
// program on its folder removes it, and so does the next read when it is
// there all the same; the read then leaves the slot's folder alone below
// the certificate root, holding what the device sent.
class TlsKillRoad : public PackageRoad {};

constexpr char kKillStepVar[] = "KIPTEL_TEST_TLS_KILL_STEP";

TEST_P(TlsKillRoad, AReadKilledMidwayLeavesNoCertificateFolderBehind) {
  const std::string text = "filever=1\nserver_cert=1\n";
  const CertFiles before = {{"Rcert/ca.pem", "ca certificate"}, {"Ccert/ccert001/old.pem", "old client key"}};
  const CertFiles sent = {{"Scert/scert001/server.pem", "server key and certificate"},
                          {"Ccert/ccert001/client.pem", "client key"}};
  if (const char* step = std::getenv(kKillStepVar)) {
    // The child: the read of slot 6, ended at that step.
    LoadSlot(kSlotTls, 2);
    PutFiles(CertFoldersOf(App().paths.CertDir, kSlotTls).slot, before);
    OpenOptionWindow();
    DeviceValue(kSlotTls, devsim::xfer::kPackageOut) = BoardPackage(text, sent);
    const int at = std::atoi(step);
    certdir_testing::SetStepHook([at](int s, const fs::path&) {
      if (s == at) ::_exit(testing::kEndedAtStep);
    });
    picker_.ExpectOk({kSlotTls});
    Trigger("menuDataKobRead");
    ADD_FAILURE() << "the read was not ended";
    return;
  }
  std::vector<int> all(15);
  for (int n = 0; n < 15; ++n) all[static_cast<std::size_t>(n)] = n;
  for (int step : {1, 2}) {
    SCOPED_TRACE("ended at step " + std::to_string(step));
    const fs::path childTmp = dir_.path / ("child" + std::to_string(step));
    ASSERT_EQ(testing::RunThisTestInAChild({{kKillStepVar, std::to_string(step)}}, childTmp), testing::kEndedAtStep);
    // The program folder the ended program ran on.
    fs::path folder;
    for (const auto& e : fs::directory_iterator(childTmp))
      if (e.path().filename().string().rfind(options_.folder, 0) == 0) folder = e.path();
    ASSERT_FALSE(folder.empty());
    const fs::path root = folder / "Cert";
    const std::vector<fs::path> left = HiddenBelow(root);
    ASSERT_EQ(left.size(), 1u) << "the ended read left its folder beside the slot's";
    EXPECT_EQ(fs::symlink_status(left[0]).permissions() & fs::perms::all, fs::perms::owner_all) << left[0];
    EXPECT_FALSE(FilesBelow(left[0]).empty());

    // The program started again on that folder, against the same unit.
    testing::WriteSimulatorIni(folder / "Kiptel2.ini", lan_, sim, all, options_.codes);
    setenv("KIPTELDIR", folder.c_str(), 1);
    // After step 2 the leftover is kept away from the start, so that the
    // read meets it.
    const fs::path aside = folder / "aside";
    if (step == 2) fs::rename(left[0], aside);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(HiddenBelow(root).empty()) << "the start removes what the ended read left";
    if (step == 2) fs::rename(aside, left[0]);
    LoadSlot(kSlotTls, 2);
    OpenOptionWindow();
    DeviceValue(kSlotTls, devsim::xfer::kPackageOut) = BoardPackage(text, sent);
    ReadFromDevice({kSlotTls});
    EXPECT_TRUE(HiddenBelow(root).empty()) << "the read removes what the ended read left";
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(root)) top.push_back(e.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{CertFoldersOf(root, kSlotTls).slot.filename().string()});
    EXPECT_EQ(FilesBelow(CertFoldersOf(root, kSlotTls).slot),
              (std::map<std::string, std::string>(sent.begin(), sent.end())));
  }
}

// A device with slots 13 and 14 (TQ-5160): their certificate folders carry
// the device numbers 2 and 3; a folder an earlier installation made under
// the slot's own number (SlotD) stays in use while there is no Slot2.
class UpperSlotRoad : public PackageRoad {
 protected:
  UpperSlotRoad() : PackageRoad({"zgroad13", {{13, 83}, {14, 83}}}) {}
  void WriteProgramFiles() override {
    PackageRoad::WriteProgramFiles();
    const fs::path ini = dir_.path / "Kiptel2.ini";
    for (int s = 0; s < 15; ++s) {
      const std::string section = "SLOT_INFO_" + std::to_string(s);
      ASSERT_TRUE(WriteProfileString(ini, section, "iTq5170", "2"));
      ASSERT_TRUE(WriteProfileString(ini, section, "bEnable", s >= 13 ? "True" : "False"));
    }
  }
};

TEST_P(UpperSlotRoad, CertificateFoldersOfSlots13And14) {
  const fs::path root = App().paths.CertDir;
  ASSERT_EQ(App().ModelKind, kModelTq5160);
  EXPECT_TRUE(fs::is_directory(root / "Slot2" / "Scert" / "scert001"));
  EXPECT_TRUE(fs::is_directory(root / "Slot3" / "Ccert" / "ccert001"));
  EXPECT_FALSE(fs::exists(root / "SlotD"));
  EXPECT_FALSE(fs::exists(root / "SlotE"));

  // The program folder of an earlier installation, started anew.
  RemoveTreeNoFollow(root);
  PutFiles(root / "SlotD", {{"Scert/scert001/server.pem", "earlier server certificate"}});
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_FALSE(fs::exists(root / "Slot2"));
  EXPECT_TRUE(fs::is_directory(root / "SlotD" / "Ccert" / "ccert001"));
  EXPECT_TRUE(fs::is_directory(root / "Slot3" / "Rcert"));

  LoadSlot(13, 0x13);
  InitExpParamTlsRecord(ZgPkg().ztls[13]);
  OpenOptionWindow();
  WriteToDevice({13});
  const std::vector<std::uint8_t> zip = Member(DeviceValue(13, devsim::xfer::kPackageIn), "cert.zip");
  const std::vector<std::uint8_t> server = Member(zip, "Scert/scert001/server.pem");
  EXPECT_EQ(std::string(server.begin(), server.end()), "earlier server certificate");

  // The device's package comes back into the same folder.
  fs::remove(root / "SlotD" / "Scert" / "scert001" / "server.pem");
  ReadFromDevice({13});
  EXPECT_EQ(ReadBytes(root / "SlotD" / "Scert" / "scert001" / "server.pem"), "earlier server certificate");
  EXPECT_FALSE(fs::exists(root / "Slot2"));
}

// The setup files and the parameter files need no device: the LAN road only.
class PackageFileRoad : public PackageRoad {
 protected:
  void TearDown() override {
    aescrypt_testing::SetRandomSource({});
    PackageRoad::TearDown();
  }
  void SetPassword(int slot, const char* pw) {
    SelectSlot(slot);
    TypePasswordNext("frmZGAuthPass", QString::fromLatin1(pw));
    Trigger("menuOptionAuSel_1");
  }
  // The data menu's save into `file`; `messages` message boxes follow the
  // file dialog. The script is left for the caller to look at.
  void SaveAs(const fs::path& file, DialogScript& script, std::vector<int> slotList, int messages) {
    picker_.ExpectOk(slotList);
    script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    for (int i = 0; i < messages; ++i) script.ExpectMessage({}, {});
    Trigger("menuDataFileSave");
  }
  void TypeIntoEditors() {
    for (int s : {kSlotZtcp, kSlotJournal, kSlotCustom, kSlotTls}) LoadSlot(s, static_cast<std::uint8_t>(s));
    ZtcpExtRecord& tcp = ZgPkg().ztcp[kSlotZtcp];
    ClearZtcpRecord(tcp);
    tcp.InAuth[6] = {kInAuthUsed, "user7", "secret7"};
    ZtcpExtRecord& jnl = ZgPkg().ztcp[kSlotJournal];
    ClearZtcpRecord(jnl);
    jnl.FileVersion = 3;
    jnl.OutRemote[1] = DefaultOutRemoteRecord(1);
    jnl.OutRemote[1].Address = {10, 0, 0, 2};
    jnl.OutRemote[1].KobId = "kob";
    jnl.OutRemote[1].KobPassword = "kob,pw";
    jnl.InAuth[0] = {kInAuthUsed, "id0", "pass,word"};
    ZgPkg().journal[kSlotJournal] = {"jkey1234", "id1", "id2", "pw1", "pw2"};
    ZgPkg().cusText[kSlotCustom] = {"PORT=5000", "MODE=A"};
    ZtlsExtRecord& tls = ZgPkg().ztls[kSlotTls];
    InitExpParamTlsRecord(tls);
    tls.ServerCertBlocks[0].Passphrase = "phrase";
    tls.Crl[2] = {"http://crl/x", 45, 2};
    tls.ServerCertBlocks[0].Suites[0] = {"TLS_AES_128_GCM_SHA256", -1};
    tls.Remote[7] = {8, "0123", {192, 168, 0, 8}, "5020", 2};
  }
};

TEST_P(PackageFileRoad, SetupFileRoundTripGivesTheSameFiles) {
  RepeatableRandom();
  TypeIntoEditors();
  SetPassword(kSlotZtcp, "authpw99");
  OpenOptionWindow();
  const std::vector<int> all{kSlotZtcp, kSlotJournal, kSlotCustom, kSlotTls};
  const fs::path first = dir_.path / "Data" / "site.cfg5";
  {
    DialogScript script;
    SaveAs(first, script, all, 1);  // the result list
    ExpectDone(script, "正常終了");
  }
  const std::string text = ReadBytes(first);
  EXPECT_EQ(text.find("secret7"), std::string::npos);  // slot 2's package is encrypted beside the file
  EXPECT_NE(text.find("out_remote=2,,10.0.0.2,,CHAP,,ON,ON,OFF,0,,kob,kob,pw\r\n"), std::string::npos);
  EXPECT_NE(text.find("filever=2\r\nPORT=5000\r\nMODE=A\r\nfilever=2\r\n"), std::string::npos);
  EXPECT_NE(text.find("tlsfilever=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("crl3=http://crl/x,45,OFF,ON\r\n"), std::string::npos);
  for (const char* side : {"site-system02.conf", "site-encrypt02.pwd", "site.kyx"})
    EXPECT_TRUE(fs::exists(dir_.path / "Data" / side)) << side;
  EXPECT_FALSE(fs::exists(dir_.path / "Data" / "site-access02.pwd"));

  // A fresh program: the user sets the slot's password, then reads the file.
  Start();
  RepeatableRandom();
  SetPassword(kSlotZtcp, "authpw99");
  OpenOptionWindow();
  picker_.ExpectOk(all);
  {
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(first.string())});
    script.ExpectMessage({}, {});
    Trigger("menuDataFileRead");
    ExpectDone(script, "正常終了");
  }
  EXPECT_EQ(ZgPkg().ztcp[kSlotZtcp].InAuth[6].Password, "secret7");
  EXPECT_EQ(ZgPkg().ztcp[kSlotJournal].OutRemote[1].KobPassword, "kob,pw");
  EXPECT_EQ(ZgPkg().ztcp[kSlotJournal].InAuth[0].Password, "pass,word");
  EXPECT_EQ(ZgPkg().journal[kSlotJournal], (JournalKeyEntry{"jkey1234", "id1", "id2", "pw1", "pw2"}));
  // Read from a file, every line ends with its line end, the last one too.
  EXPECT_EQ(ZgPkg().cusText[kSlotCustom], (std::vector<std::string>{"PORT=5000", "MODE=A", ""}));
  EXPECT_EQ(ZgPkg().ztls[kSlotTls].Remote[7].ClientCert, 2);
  EXPECT_EQ(ZgPkg().ztls[kSlotTls].ServerCertBlocks[0].Passphrase, "phrase");

  // Saved again: byte for byte the same files.
  const fs::path second = dir_.path / "Data" / "again.cfg5";
  {
    DialogScript script;
    SaveAs(second, script, all, 1);
    ExpectDone(script, "正常終了");
  }
  EXPECT_EQ(ReadBytes(second), text);
  for (const char* role : {"-system02.conf", "-encrypt02.pwd", ".kyx"}) {
    EXPECT_EQ(ReadBytes(dir_.path / "Data" / (std::string("again") + role)),
              ReadBytes(dir_.path / "Data" / (std::string("site") + role)))
        << role;
  }
}

// ﾌｧｲﾙへの保存 under the name of an earlier save replaces that save's whole
// set: site.cfg5 saved with the Zengin TCP/IP slot's package encrypted
// beside it and the journal slot's keys, then the custom slot alone saved
// under the same name: site.cfg5 alone, no companion of the earlier save
// left beside it.
TEST_P(PackageFileRoad, ASaveOverAnEarlierOneLeavesNoCompanionItDidNotWrite) {
  TypeIntoEditors();
  SetPassword(kSlotZtcp, "authpw99");
  OpenOptionWindow();
  const fs::path data = dir_.path / "Data";
  const fs::path file = data / "site.cfg5";
  const auto siteFiles = [&data] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data))
      if (e.path().filename().string().starts_with("site")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  {
    DialogScript script;
    SaveAs(file, script, {kSlotZtcp, kSlotJournal, kSlotCustom, kSlotTls}, 1);  // the result list
    ExpectDone(script, "正常終了");
  }
  ASSERT_EQ(siteFiles(),
            (std::vector<std::string>{"site-encrypt02.pwd", "site-system02.conf", "site.cfg5", "site.kyx"}));
  {
    DialogScript script;
    SaveAs(file, script, {kSlotCustom}, 1);
    ExpectDone(script, "正常終了");
  }
  EXPECT_EQ(siteFiles(), std::vector<std::string>{"site.cfg5"})
      << "a companion of the earlier save left beside the file";
  EXPECT_NE(ReadBytes(file).find("PORT=5000"), std::string::npos);
}

// A package line from the board whose last value ends in CR NUL: the value
// is read without the CR, and the slot goes to the board and through a
// setup file's save and read unchanged, saved twice byte for byte alike.
TEST_P(PackageFileRoad, ALineEndingInCrNulFromTheBoardReadsBackAsWritten) {
  using namespace std::string_literals;
  LoadSlot(kSlotZtcp, 1);
  const std::string line = "out_remote=500,,1.2.3.4,,NONE,,ON,ON,ON,0,a,b";
  DeviceValue(kSlotZtcp, devsim::xfer::kPackageOut) = BoardPackage("filever=1\n" + line + "\r\0"s, std::nullopt);
  OpenOptionWindow();
  ReadFromDevice({kSlotZtcp});
  const ZtcpExtRecord read = ZgPkg().ztcp[kSlotZtcp];
  EXPECT_EQ(read.OutRemote[499].AuthPassword, "a,b");

  WriteToDevice({kSlotZtcp});
  const std::vector<std::uint8_t> sent = Member(DeviceValue(kSlotZtcp, devsim::xfer::kPackageIn), "system.conf");
  EXPECT_NE(std::string(sent.begin(), sent.end()).find(line + "\n"), std::string::npos);

  const fs::path first = dir_.path / "Data" / "crnul.cfg5";
  {
    DialogScript script;
    SaveAs(first, script, {kSlotZtcp}, 1);  // the result list
    ExpectDone(script, "正常終了");
  }
  const std::string text = ReadBytes(first);
  EXPECT_NE(text.find(line + "\r\n"), std::string::npos);

  Start();
  OpenOptionWindow();
  picker_.ExpectOk({kSlotZtcp});
  {
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(first.string())});
    script.ExpectMessage({}, {});
    Trigger("menuDataFileRead");
    ExpectDone(script, "正常終了");
  }
  EXPECT_EQ(ZgPkg().ztcp[kSlotZtcp].OutRemote[499].AuthPassword, "a,b");
  EXPECT_TRUE(ZgPkg().ztcp[kSlotZtcp].OutRemote == read.OutRemote);
  const fs::path second = dir_.path / "Data" / "again.cfg5";
  {
    DialogScript script;
    SaveAs(second, script, {kSlotZtcp}, 1);
    ExpectDone(script, "正常終了");
  }
  EXPECT_EQ(ReadBytes(second), text);
}

TEST_P(PackageFileRoad, FailedSaveKeepsTheOldFilesAndListsTheSlots) {
  TypeIntoEditors();
  SetPassword(kSlotZtcp, "authpw99");
  OpenOptionWindow();
  const fs::path data = dir_.path / "Data";
  const fs::path target = data / "keep.cfg5";
  const std::vector<std::pair<const char*, const char*>> old = {
      {"keep.cfg5", "old file"}, {"keep-system02.conf", "old conf"}, {"keep-encrypt02.pwd", "old pwd"}};
  for (const auto& [name, content] : old) WriteBytes(data / name, content);
  // What the user sees: the reason, then both slots under "ｴﾗｰ終了".
  auto failedWith = [&](const QString& reason) {
    DialogScript script;
    SaveAs(target, script, {kSlotZtcp, kSlotJournal}, 2);
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    ASSERT_EQ(script.seen().size(), 3u);
    EXPECT_TRUE(script.seen()[1].text.contains(reason)) << script.seen()[1].text.toStdString();
    const QString result = script.seen()[2].text;
    EXPECT_TRUE(result.contains(QStringLiteral("ｴﾗｰ終了")) && !result.contains(QStringLiteral("正常終了")))
        << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("ｽﾛｯﾄ2")) && result.contains(QStringLiteral("ｽﾛｯﾄ3")));
    for (const auto& [name, content] : old) EXPECT_EQ(ReadBytes(data / name), content) << name;
    EXPECT_EQ(kiptel::Setup().SlotModified[kSlotZtcp], kFlagSet);
    EXPECT_EQ(kiptel::Setup().SlotSource[kSlotZtcp], "typed");
  };

  // The folder does not take the key file (a folder is in its place).
  fs::create_directory(data / "keep.kyx");
  failedWith(QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを保存できませんでした。"));
  fs::remove(data / "keep.kyx");
  // The package cannot be encrypted (the random source fails, on the
  // worker thread that encrypts too).
  const aescrypt_testing::RandomSource failing = [](std::uint8_t*, std::size_t) { return false; };
  aescrypt_testing::SetRandomSource(failing);
  RunSlowWork([&failing] { aescrypt_testing::SetRandomSource(failing); });
  failedWith(QStringLiteral("拡張ﾊﾟﾗﾒｰﾀ暗号化ｴﾗｰ。"));
  // Nothing half written is left beside the files.
  EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 3);
}

TEST_P(PackageFileRoad, ParameterModeLoadsAndWritesZenginSlots) {
  const fs::path p = dir_.path / "palwyn";
  fs::create_directory(p);
  std::string net(5100, '\0');
  net[0] = 1;  // own network: NAC entry 1
  net[1] = 5;  // own address octet 3
  net[796] = 10;
  WriteBytes(p / "slot.net", net);
  std::string uct(4096, '\0');
  uct[200] = 0x33;
  WriteBytes(p / "slot.uct", uct);

  // The TLS package archive as a program with the slot's data makes it,
  // encrypted under the slot's password.
  ZtlsExtRecord& tls = ZgPkg().ztls[kSlotTls];
  InitExpParamTlsRecord(tls);
  tls.Crl[0] = {"http://crl/p", 15, 1};
  App().ZgCryptState[kSlotTls] = ZgCryptStateEntry{1, 0, "", "tlspass9", "", ""};
  const CertFolders certs = CertFoldersOf(App().paths.CertDir, kSlotTls);
  WriteBytes(certs.ccert1 / "client.pem", "client certificate");
  std::vector<std::uint8_t> archive;
  ASSERT_EQ(Ui().ztls->MakePackageArchive(kSlotTls, archive), 0);
  WriteBytes(p / "tls.exp", std::string(archive.begin(), archive.end()));
  RemoveTreeNoFollow(certs.slot);

  WriteBytes(p / "tcp.exp", "filever=1\r\nin_auth=3,u3,p,3\r\nout_remote=4,t,10.0.0.4,5020,PAP,a,ON,ON,OFF,0,x\r\n");
  WriteBytes(p / "slot.key", "key=abcdefgh QWERTYUIOPASDFGHJKLZXCV\nid1=f1\npasswd1=fp1\nid2=f2\npasswd2=fp2\n");

  struct Case {
    int slot, protocol;
    const char* exp;
    const char* key;
  } cases[] = {{kSlotZtcp, 8, "tcp.exp", ""}, {kSlotJournal, 81, "tcp.exp", "slot.key"}, {kSlotTls, 83, "tls.exp", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protocol);
    StartParams params;
    params.CmdLineMode = -1;
    params.NetFile = (p / "slot.net").string();
    params.UctFile = (p / "slot.uct").string();
    params.Slot = c.slot;
    params.Protocol = c.protocol;
    params.ExpFile = (p / c.exp).string();
    if (*c.key) params.KeyFile = (p / c.key).string();
    // The encrypted TLS package asks for its password while the slot loads.
    if (c.protocol == 83) TypePasswordNext("frmZGAuthPass", QStringLiteral("tlspass9"));
    ASSERT_NO_FATAL_FAILURE(Start(params));
    const auto i = static_cast<std::size_t>(c.slot);
    EXPECT_EQ(kiptel::Setup().SlotLoaded[i], kFlagSet);
    EXPECT_EQ(kiptel::Setup().Record(c.slot).ChImage(0)[200], 0x33);
    if (c.protocol == 83) {
      // (the slot's tree made at the start and the one the package brought,
      // private as every certificate folder)
      EXPECT_EQ(testing::FoldersNotPrivate(App().paths.CertDir), std::vector<std::string>{});
      EXPECT_EQ(ZgPkg().ztls[i].Crl[0].Url, "http://crl/p");
      EXPECT_EQ(ReadBytes(certs.ccert1 / "client.pem"), "client certificate");
      EXPECT_EQ(App().ZgCryptState[i].State, 2);
    } else {
      EXPECT_EQ(ZgPkg().ztcp[i].InAuth[2].Password, "p,3");
      EXPECT_EQ(ZgPkg().ztcp[i].OutRemote[3].AuthMethod, 1);
      EXPECT_EQ(ZgPkg().journal[i].passwd2, c.protocol == 81 ? "fp2" : "");
    }

    // The save writes the files back for Palwyn.
    for (const char* out : {"out.net", "out.uct", "out.exp", "out.key"}) fs::remove(p / out);
    SetParamModeFiles(StartParams{-1, 0, (p / "out.uct").string(), (p / "out.net").string(), 0, 0, c.slot,
                                  c.protocol, (p / "out.exp").string(), (p / "out.key").string()});
    DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    EditorSetupFileOps()->WriteParamOutputFiles();
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    const std::string exp = ReadBytes(p / "out.exp");
    if (c.protocol == 83) {
      const std::vector<std::uint8_t> zip(exp.begin(), exp.end());
      EXPECT_EQ(Members(zip), (std::vector<std::string>{"system.conf", "encrypt.pwd", "cert.zip"}));
    } else {
      EXPECT_NE(exp.find("in_auth=3,u3,p,3\r\n"), std::string::npos);
    }
    EXPECT_EQ(fs::exists(p / "out.key"), c.protocol == 81);
    if (c.protocol == 81) {
      EXPECT_EQ(ReadBytes(p / "out.key"), ReadBytes(p / "slot.key"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, PackageFileRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Roads, PackageRoad, ::testing::Values(testing::Road{"lan", true}, testing::Road{"serial", false}),
                         [](const ::testing::TestParamInfo<testing::Road>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Lan, TlsKillRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Roads, UpperSlotRoad,
                         ::testing::Values(testing::Road{"lan", true}, testing::Road{"serial", false}),
                         [](const ::testing::TestParamInfo<testing::Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel
