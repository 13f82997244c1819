// Every refusal of a file names the file and its cause in the program's
// Japanese, on the user's road: the real main window and its menus, the
// maintenance window, the Zengin TCP/IP and TLS editors' CSV buttons, the
// setup-file read with its key file and its package files, the NAC/ACT
// view's file read, the journal window's decryption, the storage dump and
// the commands that need the Temp folder against the device simulator
// (serial line). One table per
// file kind (the hostile kinds of tests/support/hostile_files.h, and a full
// disk for the saves); each row checks the message (ExpectFileRefusal) and
// that nothing in memory, on disk or on the device changed.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/deviceops/journal.h"
#include "app/editors/zgtcp/csv.h"
#include "app/editors/zgtcp/frame.h"
#include "app/editors/zgtcp/qt/editor.h"
#include "app/editors/zgtls/csv.h"
#include "app/editors/zgtls/frame.h"
#include "app/editors/zgtls/qt/editor.h"
#include "app/maint/mntfile.h"
#include "app/maint/nacactview.h"
#include "app/maint/qt/maintinfo.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/printing/printer.h"
#include "app/services/slotstate_ui.h"
#include "app/services/slowwork.h"
#include "app/setupdata/cfgfile/writer.h"
#include "app/sheets/qt/editorwindow.h"
#include "app/zgpkg/service.h"
#include "app/zgpkg/record.h"
#include "app/zgpkg/text.h"
#include "platform/aescrypt.h"
#include "platform/cp932.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_refusal.h"
#include "tests/support/full_disk.h"
#include "tests/support/hostile_files.h"
#include "tests/support/named_child.h"
#include "tests/support/pdf_text.h"
#include "tests/support/user_hands.h"
#include "tests/support/print_dialog.h"
#include "tests/support/with_modal.h"
#include "tests/support/program_road.h"
#include "tests/support/repeatable_random.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::ExpectFileRefusal;
using testing::Hostile;
using testing::HostileName;
using testing::MakeHostile;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr int kSlotMaint = 1;    // BSC: the maintenance window's slot
constexpr int kSlotTcp = 2;      // Zengin TCP/IP (code 8)
constexpr int kSlotJournal = 3;  // Zengin TCP/IP with journal (code 81)
constexpr int kSlotTls = 6;      // Zengin TLS (code 83)

constexpr Hostile kAllHostile[] = {Hostile::Empty, Hostile::Cut,    Hostile::Random, Hostile::Utf16,   Hostile::Huge,
                                   Hostile::Fifo,  Hostile::DevZero, Hostile::Folder, Hostile::LinkLoop};

// Answers every dialog while it lives: a file dialog with `file`, a question
// with Yes, any other box with OK; keeps the boxes' texts and titles.
class Answers {
 public:
  Answers() {
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      if (r.kind == ui::DlgKind::OpenFile || r.kind == ui::DlgKind::SaveFile)
        return ui::DialogResponse{ui::DlgAnswer::Ok, QString::fromStdString(file.string())};
      texts.push_back(r.text.toStdString());
      titles.push_back(r.title.toStdString());
      return ui::DialogResponse{r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok, {}};
    });
  }
  ~Answers() { ui::Dialogs::SetAnswerer(nullptr); }
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;

  // The first box that names `f` (empty: none).
  std::string Naming(const fs::path& f) const {
    for (const std::string& t : texts)
      if (t.find(f.string()) != std::string::npos) return t;
    return {};
  }

  fs::path file;
  std::vector<std::string> texts;
  std::vector<std::string> titles;
};

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += "[" + t + "]";
  return all;
}

class FileRefusalRoad : public testing::ProgramRoad {
 protected:
  FileRefusalRoad()
      : ProgramRoad({"refusal2_road", {{kSlotTcp, 8}, {kSlotJournal, 81}, {kSlotTls, 83}}, /*fakePicker=*/true,
                     /*quietComNotice=*/true, /*eventsAfterTrigger=*/true}) {}
  void WriteProgramFiles() override {
    for (const char* def : {"hcuZtcp.def", "htuZtcp.def"}) fs::copy_file(fs::path(KIPTEL_STAGE) / def, dir_.path / def);
    std::string tls;
    for (int i = 0; i < 1024; ++i) tls += "00\r\n";
    WriteBytes(dir_.path / "Ztls.def", tls);
  }
  void SetUp() override {
    ProgramRoad::SetUp();
    fs::create_directories(Hostiles());
  }

  fs::path Hostiles() const { return dir_.path / "hostile"; }

  // A menu item chosen through the menus, as a user does.
  void Choose(const char* name) { ASSERT_TRUE(testing::ChooseMenu(W(), name)) << name; }
  void ChooseSlot(int slot) {
    ASSERT_NO_FATAL_FAILURE(Choose(("menuSlotCheck_" + std::to_string(slot)).c_str()));
    ASSERT_EQ(App().CurSlot, slot);
  }

  // The setup editor of `slot`, holding the program default.
  template <typename E>
  E* OpenEditorOn(int slot) {
    ChooseSlot(slot);
    Choose("menuMainSetupEdit");
    for (QMdiSubWindow* sub : W().Mdi()->subWindowList())
      if (auto* e = dynamic_cast<E*>(sub->widget())) {
        picker_.ExpectOk({slot});
        Answers defaults;
        Choose("menuDataDefault");
        EXPECT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot)], kFlagSet);
        return e;
      }
    ADD_FAILURE() << "no editor on slot " << slot;
    return nullptr;
  }
  void CloseChildren() {
    W().Mdi()->closeAllSubWindows();
    QApplication::processEvents();
  }
  // `text` typed into `box` in place of what it held.
  static void TypeInto(QLineEdit* box, const QString& text) {
    ASSERT_TRUE(testing::ClickInto(box));
    ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(testing::Type(text));
  }
  // A setup file of the slots `held`, each slot on network 192.168.`net`.x with
  // a destination on 10.20.`net`.x.
  static std::string SetupFileOf(const std::vector<int>& held, int net) {
    cfgfile::SetupFileContent content;
    content.modelKind = App().ModelKind;
    std::array<std::vector<std::uint8_t>, 15> records;
    for (int s : held) {
      auto& bytes = records[static_cast<std::size_t>(s)];
      bytes.assign(cfgfile::kStdRecordSize, 0);
      cfgfile::RecordView rec{bytes, false};
      rec.SetProtocolCode(App().ini.SlotTable[static_cast<std::size_t>(s)].itejun);
      const std::int32_t ip[4] = {192, 168, net, 10 + s};
      const std::int32_t dest[4] = {10, 20, net, 40};
      const std::int32_t mask[4] = {255, 255, 255, 0};
      for (std::size_t k = 0; k < 4; ++k) {
        rec.SetCmn32(cfgfile::kCmnIp + 4 * k, ip[k]);
        rec.SetCmn32(cfgfile::kCmnDest + 4 * k, dest[k]);
        rec.SetCmn32(cfgfile::kCmnMsk + 4 * k, mask[k]);
      }
      rec.SetCmn32(cfgfile::kCmnLa, 1);
      content.slotData[static_cast<std::size_t>(s)] = {true, rec, 0};
    }
    return cfgfile::BuildSetupFileText(content, true);
  }
  // An editor closed with its "閉じる" button (the question about edits not
  // saved answered Yes).
  void CloseEditor(QWidget* e) {
    Answers yes;
    ASSERT_TRUE(testing::Click(e, "cmdClose"));
  }
  // A modal dialog that `menu` opens: `box` names the text boxes typed
  // into, `ok` the button that closes it.
  void TypeIntoDialog(const char* menu, const std::vector<const char*>& boxes, const QString& text, const char* ok) {
    testing::WithModal(
        [&](QWidget* m) {
          for (const char* box : boxes) {
            ASSERT_TRUE(testing::ClickInto(m->findChild<QLineEdit*>(QString::fromLatin1(box)))) << box;
            ASSERT_TRUE(testing::Type(text));
          }
          ASSERT_TRUE(testing::Click(m, ok));
        },
        [&] { Choose(menu); });
  }
  // The service mode: ｵﾌﾟｼｮﾝ → NUVKO.CE(&E), the access code, OK.
  void EnterServiceMode() {
    TypeIntoDialog("menuOptionCe", {"txtPassword"}, QStringLiteral("/tmavrl.ce"), "cmdOk");
    ASSERT_EQ(App().ServiceMode, -1);
  }
  // The current slot's authentication password (ｵﾌﾟｼｮﾝ → 認証情報暗号化 → 設定)
  // or its access password (ｱｸｾｽ制御 → 設定).
  void SetPassword(bool access, const QString& pw) {
    TypeIntoDialog(access ? "menuOptionConSel_1" : "menuOptionAuSel_1", {"PassText_0", "PassText_1"}, pw, "cmdOK");
  }
};

// ---- maintenance files ------------------------------------------------------------

// "ﾌｧｲﾙからの読込" of the maintenance window: every hostile file is named
// with its cause (only a name with nothing behind it keeps the system's
// "該当ファイルが存在しません。") before the slot picker, also one that is read
// and is no maintenance file, and what the window shows stays.
TEST_P(FileRefusalRoad, MaintenanceFileReadNamesFileAndCause) {
  ChooseSlot(kSlotMaint);
  Choose("menuMainMaintMaint");
  auto* win = W().findChild<MaintInfoWindow*>(QStringLiteral("frmMaintInfo"));
  ASSERT_NE(win, nullptr);
  // A good file first: the window shows it.
  MaintState st;
  MaintFlags present{};
  present[kSlotMaint] = -1;
  st.HistoryValid[kSlotMaint] = -1;
  std::array<std::int16_t, 15> enabled{};
  for (int s = 0; s < 15; ++s) enabled[static_cast<std::size_t>(s)] = App().ini.SlotTable[static_cast<std::size_t>(s)].bEnable;
  const MntLayout layout = MntLayoutFor(App().SlotProtocol, enabled);
  const fs::path good = dir_.path / "good.mnt3";
  ASSERT_EQ(SaveMaintFile(good, st, present, layout), MntError::None);
  const std::string goodBytes = ReadBytes(good);
  {
    Answers a;
    a.file = good;
    picker_.ExpectOk({kSlotMaint});
    Choose("menuDataFileRead");
    ASSERT_EQ(a.Naming(good), "") << Joined(a.texts);
  }
  auto* source = Child<QLabel>(win, "lblSource");
  const QString shown = source->text();
  ASSERT_EQ(shown.toStdString(), good.string());
  const auto presentBefore = App().MaintInfoPresent;

  for (Hostile h : kAllHostile) {
    SCOPED_TRACE(HostileName(h));
    const fs::path file = Hostiles() / (std::string(HostileName(h)) + ".mnt3");
    MakeHostile(file, h, goodBytes);
    testing::HangWatch watch(std::string("maintenance read of ") + HostileName(h), 30);
    Answers a;
    a.file = file;
    const std::size_t asked = picker_.modes().size();
    Choose("menuDataFileRead");
    EXPECT_EQ(picker_.modes().size(), asked) << "the slot picker came before the refusal";
    ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
    ExpectFileRefusal(a.texts[0], file);
    EXPECT_EQ(a.titles[0], Cp932ToUtf8Lossy(App().AppTitle));
    EXPECT_EQ(source->text(), shown);
    EXPECT_EQ(App().MaintInfoPresent, presentBefore);
  }
  // A name with nothing behind it keeps the system's own text.
  {
    Answers a;
    a.file = Hostiles() / "none.mnt3";
    Choose("menuDataFileRead");
    ASSERT_EQ(a.texts.size(), 1u);
    EXPECT_EQ(a.texts[0], "\r該当ファイルが存在しません。\r");
  }

  // "ﾌｧｲﾙへの保存" over a file of the user's on a full disk, or past the
  // file-size limit: the file chosen is named and said to be unchanged,
  // then, when it was a Zengin board's archive saved beside it that could
  // not be written, that archive, then the cause. The old file stays whole
  // and nothing else appears.
  struct FullCase {
    const char* name;
    bool archive;  // slot 2's maintenance archive lies in Temp
    testing::NoRoom by;
  };
  int n = 0;
  for (const FullCase& c : {FullCase{"the file itself", false, testing::NoRoom::Disk},
                            FullCase{"an archive beside it", true, testing::NoRoom::Disk},
                            FullCase{"the file itself", false, testing::NoRoom::FileSizeLimit},
                            FullCase{"an archive beside it", true, testing::NoRoom::FileSizeLimit}}) {
    const fs::path full = dir_.path / ("full-" + std::to_string(n++));
    fs::create_directories(full);
    testing::FullDisk disk(full, c.by);
    SCOPED_TRACE(std::string(c.name) + " on " + disk.Name());
    const fs::path target = full / "kept.mnt3";
    const fs::path archive = full / "kept-ztm02.zip";
    WriteBytes(target, goodBytes);
    std::error_code ec;
    fs::remove(dir_.path / GetFnMaint(kSlotTcp), ec);
    if (c.archive) {
      fs::create_directories(dir_.path / "Temp");
      WriteBytes(dir_.path / GetFnMaint(kSlotTcp), std::string(4096, 'z'));
    }
    const auto names = disk.Names();
    disk.Fill();
    {
      Answers a;
      a.file = target;
      picker_.ExpectOk({kSlotMaint});
      Choose("menuDataFileSave");
      disk.Free();
      ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
      std::string expected = "ﾒﾝﾃﾅﾝｽﾌｧｲﾙを書き込めませんでした。元のﾌｧｲﾙは変更していません。\r\n" + target.string();
      if (c.archive) expected += "\r\n次のﾌｧｲﾙを書き込めませんでした。\r\n" + archive.string();
      EXPECT_EQ(a.texts[0], expected + "\r\n" + disk.Cause());
    }
    EXPECT_EQ(ReadBytes(target), goodBytes);
    EXPECT_EQ(disk.Names(), names);
    EXPECT_EQ(source->text(), shown);
  }
}

// ---- CSV files of the Zengin editors --------------------------------------------------

struct CsvRoad {
  const char* name;
  int slot;
  int tab;
  const char* button;
  const char* goodText;  // two good lines of the table's format
};

// The CSV import of each of the three tables: a file that cannot be read at
// all (or holds no byte) is named with its cause; one that is read and
// holds a bad line keeps the system's "n行目が不正です。". The table stays.
TEST_P(FileRefusalRoad, CsvImportNamesFileAndCause) {
  const CsvRoad roads[] = {
      // (the second lines are the longer: the first half of the file ends
      // inside a line)
      {"incoming authentication", kSlotTcp, zgtcp::kTabCom3, "cmdImpExt1_0", "1,user1,pass1\r\n2,user22222,pass22222\r\n"},
      {"remote", kSlotTcp, zgtcp::kTabCom4, "cmdImpExt1_3",
       "7,0317,10.0.2.7,5020,PAP,,ON,OFF,OFF,0,\r\n19,03199,10.0.2.199,50210,CHAP,,OFF,ON,OFF,1,\r\n"},
      {"TLS remote", kSlotTls, zgtls::kTabCom3, "cmdImpExt1_3",
       "1,0311,10.0.0.1,5020,ccert001\r\n12,03122,10.0.0.12,5020,ccert002\r\n"},
  };
  setup::SetupEditorWindow* e = nullptr;
  int editorSlot = -1;
  for (const CsvRoad& road : roads) {
    SCOPED_TRACE(road.name);
    if (road.slot != editorSlot) {
      e = road.slot == kSlotTls ? static_cast<setup::SetupEditorWindow*>(OpenEditorOn<setup::ZtlsEditorWindow>(road.slot))
                                : static_cast<setup::SetupEditorWindow*>(OpenEditorOn<setup::ZtcpEditorWindow>(road.slot));
      editorSlot = road.slot;
    }
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(testing::ChooseTab(e->Tabs(), road.tab));
    // A table with one entry, as a good file leaves it.
    const fs::path good = Hostiles() / "good.csv";
    WriteBytes(good, std::string(road.goodText).substr(0, std::string(road.goodText).find('\n') + 1));
    {
      Answers a;
      a.file = good;
      ASSERT_TRUE(testing::Click(Child<QPushButton>(e, road.button)));
      ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
      ASSERT_NE(a.texts[0].find("正常終了"), std::string::npos) << a.texts[0];
    }
    auto tables = [&] {
      int n = 0;
      const ZtcpExtRecord& tcp = ZgPkg().ztcp[static_cast<std::size_t>(road.slot)];
      return zgtcp::ExportAuthCsv(tcp, n) + zgtcp::ExportRemoteCsv(tcp, n) +
             zgtls::ExportTlsRemoteCsv(ZgPkg().ztls[static_cast<std::size_t>(road.slot)]).text;
    };
    const std::string before = tables();
    kiptel::Setup().SlotModified.fill(0);
    for (Hostile h : kAllHostile) {
      SCOPED_TRACE(HostileName(h));
      const fs::path file = Hostiles() / (std::string(HostileName(h)) + ".csv");
      MakeHostile(file, h, road.goodText);
      testing::HangWatch watch(std::string("CSV import of ") + HostileName(h), 30);
      Answers a;
      a.file = file;
      ASSERT_TRUE(testing::Click(Child<QPushButton>(e, road.button)));
      ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
      const bool badLine = h == Hostile::Cut || h == Hostile::Random || h == Hostile::Utf16;
      if (badLine) {
        EXPECT_NE(a.texts[0].find("行目が不正です。"), std::string::npos) << a.texts[0];
      } else {
        ExpectFileRefusal(a.texts[0], file);
      }
      EXPECT_EQ(tables(), before);
      EXPECT_EQ(kiptel::Setup().SlotModified[static_cast<std::size_t>(road.slot)], 0);
    }
  }
  kiptel::Setup().SlotModified.fill(0);
}

// The CSV export on a full disk, or past the file-size limit: "異常終了",
// the file and the cause; the old file stays.
TEST_P(FileRefusalRoad, CsvExportOnFullDiskNamesFileAndCause) {
  auto* e = OpenEditorOn<setup::ZtcpEditorWindow>(kSlotTcp);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(testing::ChooseTab(e->Tabs(), zgtcp::kTabCom3));
  TypeInto(Child<QLineEdit>(e, "txtCom3Data_0"), "5");
  TypeInto(Child<QLineEdit>(e, "txtCom3Data_1"), "user5");
  TypeInto(Child<QLineEdit>(e, "txtCom3Data_2"), "secret5");
  ASSERT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone3")));
  for (const testing::NoRoom by : testing::kEveryNoRoom) {
    const fs::path full = testing::NoRoomFolder(dir_.path, by);
    testing::FullDisk disk(full, by);
    SCOPED_TRACE(disk.Name());
    const fs::path target = full / "auth.csv";
    WriteBytes(target, "1,old,old\r\n");
    const auto names = disk.Names();
    disk.Fill();
    Answers a;
    a.file = target;
    ASSERT_TRUE(testing::Click(Child<QPushButton>(e, "cmdImpExt1_1")));
    disk.Free();
    ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
    ExpectFileRefusal(a.texts[0], target);
    EXPECT_EQ(a.texts[0].rfind("異常終了", 0), 0u) << a.texts[0];
    EXPECT_NE(a.texts[0].find(disk.Cause()), std::string::npos) << a.texts[0];
    EXPECT_EQ(ReadBytes(target), "1,old,old\r\n");
    EXPECT_EQ(disk.Names(), names);
  }
  kiptel::Setup().SlotModified.fill(0);
}

// ---- key files ----------------------------------------------------------------------

// A setup file read whose key file (".kyx") is hostile: the key file is named
// with its cause (a link loop is no longer passed over, a 50 MB file is too
// large, not cut short), the setup file itself is read, and the key file
// stays as it was. A read without a usable key file (a hostile one, or none
// at all) leaves the slot's journal key and logins as they were, so that the
// key file's box is true and the next save writes them again.
TEST_P(FileRefusalRoad, KeyFileBesideSetupFileNamesFileAndCause) {
  ASSERT_NE(OpenEditorOn<setup::ZtcpEditorWindow>(kSlotJournal), nullptr);
  const JournalKeyEntry journal{"jkey1234", "ftpid1", "ftpid2", "ftppw1", "ftppw2"};
  ZgPkg().journal[kSlotJournal] = journal;
  const fs::path cfg = dir_.path / "site.cfg5";
  const fs::path kyx = dir_.path / "site.kyx";
  {
    Answers a;
    a.file = cfg;
    picker_.ExpectOk({kSlotJournal});
    Choose("menuDataFileSave");
    ASSERT_TRUE(fs::exists(kyx)) << Joined(a.texts);
  }
  const std::string keyBytes = ReadBytes(kyx);
  for (Hostile h : kAllHostile) {
    SCOPED_TRACE(HostileName(h));
    MakeHostile(kyx, h, keyBytes);
    testing::HangWatch watch(std::string("key file ") + HostileName(h), 30);
    Answers a;
    a.file = cfg;
    picker_.ExpectOk({kSlotJournal});
    Choose("menuDataFileRead");
    const std::string box = a.Naming(kyx);
    ASSERT_FALSE(box.empty()) << Joined(a.texts);
    ExpectFileRefusal(box, kyx);
    EXPECT_EQ(box.rfind("暗号鍵ﾌｧｲﾙを読み込めませんでした。暗号鍵の設定は読み込んでいません。", 0), 0u) << box;
    if (h == Hostile::Huge) {
      EXPECT_NE(box.find("ﾌｧｲﾙが大きすぎます"), std::string::npos) << box;
    }
    if (h == Hostile::LinkLoop) {
      EXPECT_NE(box.find("ﾘﾝｸが循環しています。"), std::string::npos) << box;
    }
    EXPECT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
    EXPECT_EQ(ZgPkg().journal[kSlotJournal], journal);
  }
  // No key file beside the setup file at all: the read says nothing of it
  // and keeps the settings too.
  std::error_code ec;
  fs::remove_all(kyx, ec);
  fs::remove(fs::path(kyx.string() + ".loop"), ec);
  {
    Answers a;
    a.file = cfg;
    picker_.ExpectOk({kSlotJournal});
    Choose("menuDataFileRead");
    ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
    EXPECT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
    EXPECT_EQ(ZgPkg().journal[kSlotJournal], journal);
  }
  // The next save keeps them in its key file: read back after they were
  // emptied, they come again.
  const fs::path again = dir_.path / "again.cfg5";
  {
    Answers a;
    a.file = again;
    picker_.ExpectOk({kSlotJournal});
    Choose("menuDataFileSave");
    ASSERT_TRUE(fs::exists(dir_.path / "again.kyx")) << Joined(a.texts);
  }
  ZgPkg().journal[kSlotJournal] = {};
  {
    Answers a;
    a.file = again;
    picker_.ExpectOk({kSlotJournal});
    Choose("menuDataFileRead");
    EXPECT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
  }
  EXPECT_EQ(ZgPkg().journal[kSlotJournal], journal);
  kiptel::Setup().SlotModified.fill(0);
}

// ---- Zengin packages beside a setup file ---------------------------------------------------

// A setup file read whose package companion ("-encrypt03.pwd",
// "-system03.conf") is there but cannot be read: the companion is named with
// its cause and the slot is listed as failed (its package is not taken as a
// plain one because its password file could not be read).
TEST_P(FileRefusalRoad, PackageCompanionBesideSetupFileNamesFileAndCause) {
  ASSERT_NE(OpenEditorOn<setup::ZtcpEditorWindow>(kSlotJournal), nullptr);
  const fs::path cfg = dir_.path / "site.cfg5";
  {
    Answers a;
    a.file = cfg;
    picker_.ExpectOk({kSlotJournal});
    Choose("menuDataFileSave");
    ASSERT_TRUE(fs::exists(cfg)) << Joined(a.texts);
  }
  const Hostile kinds[] = {Hostile::Huge, Hostile::Fifo, Hostile::DevZero, Hostile::Folder, Hostile::LinkLoop};
  for (const char* role : {"-encrypt03.pwd", "-system03.conf"}) {
    const fs::path companion = dir_.path / (std::string("site") + role);
    for (Hostile h : kinds) {
      SCOPED_TRACE(std::string(role) + " " + HostileName(h));
      MakeHostile(companion, h, "companion");
      testing::HangWatch watch(std::string("companion ") + HostileName(h), 30);
      Answers a;
      a.file = cfg;
      picker_.ExpectOk({kSlotJournal});
      Choose("menuDataFileRead");
      const std::string box = a.Naming(companion);
      ASSERT_FALSE(box.empty()) << Joined(a.texts);
      ExpectFileRefusal(box, companion);
      EXPECT_EQ(box.rfind("拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙを読み込めませんでした。", 0), 0u) << box;
      EXPECT_NE(a.texts.back().find("ｴﾗｰ終了"), std::string::npos) << Joined(a.texts);
      EXPECT_EQ(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
    }
    std::error_code ec;
    fs::remove_all(companion, ec);
    fs::remove(fs::path(companion.string() + ".loop"), ec);
  }
  // Without them the same file reads.
  Answers a;
  a.file = cfg;
  picker_.ExpectOk({kSlotJournal});
  Choose("menuDataFileRead");
  ASSERT_FALSE(a.texts.empty());
  EXPECT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
  kiptel::Setup().SlotModified.fill(0);
}

// A setup file read whose encrypted package has a companion that holds what
// cannot be decrypted (no byte, cut short, random bytes, UTF-16): the
// companion is named with its cause under "拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙを読み込めませんでした。"
// (an empty file is no decryption error), the slot is listed as failed, and
// its setup, its package, its encryption state and the companion stay as
// they were.
TEST_P(FileRefusalRoad, EncryptedPackageCompanionContentsNameFileAndCause) {
  // The same encrypted files on every run: where a cut falls is the same.
  testing::RepeatableRandom();
  ASSERT_NE(OpenEditorOn<setup::ZtcpEditorWindow>(kSlotTcp), nullptr);
  // The user protects the slot's package: both passwords of the options menu.
  ASSERT_NO_FATAL_FAILURE(SetPassword(false, QStringLiteral("authpw99")));
  ASSERT_NO_FATAL_FAILURE(SetPassword(true, QStringLiteral("access99")));
  ASSERT_EQ(App().ZgCryptState[kSlotTcp].Mode, 2);
  ZgPkg().ztcp[kSlotTcp].InAuth[2] = {kInAuthUsed, "user3", "secret3"};
  const fs::path cfg = dir_.path / "site.cfg5";
  {
    Answers a;
    a.file = cfg;
    picker_.ExpectOk({kSlotTcp});
    Choose("menuDataFileSave");
    ASSERT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
  }
  auto package = [] {
    std::string text;
    WriteExpParamText(text, ZgPkg().ztcp[kSlotTcp], true);
    return text;
  };
  const auto hostile = [](Hostile h) {
    return [h](const fs::path& f, const std::string& good) { MakeHostile(f, h, good); };
  };
  const struct {
    const char* name;
    std::function<void(const fs::path&, const std::string&)> make;
    const char* cause;
  } kinds[] = {{"empty", hostile(Hostile::Empty), "ﾌｧｲﾙが空です。"},
               {"cut", hostile(Hostile::Cut), "ﾌｧｲﾙが途中で切れています。"},
               // Cut at the end of a block: what is left looks whole up to its
               // last bytes.
               {"cut at a block's end",
                [](const fs::path& f, const std::string& good) { WriteBytes(f, good.substr(0, good.size() - 16)); },
                "ﾌｧｲﾙが途中で切れています。"},
               {"random", hostile(Hostile::Random), "ﾌｧｲﾙの形式が正しくありません。"},
               {"utf16", hostile(Hostile::Utf16), "ﾌｧｲﾙの形式が正しくありません。"}};
  for (const char* role : {"-encrypt02.pwd", "-access02.pwd", "-system02.conf"}) {
    const fs::path companion = dir_.path / (std::string("site") + role);
    ASSERT_TRUE(fs::is_regular_file(companion)) << companion;
    const std::string good = ReadBytes(companion);
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(role) + " " + k.name);
      k.make(companion, good);
      const std::string bad = ReadBytes(companion);
      const std::string packageBefore = package();
      const ZgCryptStateEntry cryptBefore = App().ZgCryptState[kSlotTcp];
      const auto recordBefore = std::vector<std::uint8_t>(kiptel::Setup().Record(kSlotTcp).Bytes().begin(),
                                                          kiptel::Setup().Record(kSlotTcp).Bytes().end());
      Answers a;
      a.file = cfg;
      picker_.ExpectOk({kSlotTcp});
      Choose("menuDataFileRead");
      const std::string box = a.Naming(companion);
      ASSERT_FALSE(box.empty()) << Joined(a.texts);
      ExpectFileRefusal(box, companion);
      EXPECT_EQ(box.rfind("拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙを読み込めませんでした。", 0), 0u) << box;
      EXPECT_NE(box.find(k.cause), std::string::npos) << box;
      EXPECT_EQ(Joined(a.texts).find("復号ｴﾗｰ"), std::string::npos) << Joined(a.texts);
      EXPECT_NE(a.texts.back().find("ｴﾗｰ終了"), std::string::npos) << Joined(a.texts);
      EXPECT_EQ(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
      EXPECT_EQ(package(), packageBefore);
      EXPECT_EQ(App().ZgCryptState[kSlotTcp], cryptBefore);
      EXPECT_EQ(std::vector<std::uint8_t>(kiptel::Setup().Record(kSlotTcp).Bytes().begin(),
                                          kiptel::Setup().Record(kSlotTcp).Bytes().end()),
                recordBefore);
      EXPECT_EQ(ReadBytes(companion), bad);
    }
    WriteBytes(companion, good);
  }
  // Whole again, the same file reads.
  ZgPkg().ztcp[kSlotTcp].InAuth[2] = {};
  Answers a;
  a.file = cfg;
  picker_.ExpectOk({kSlotTcp});
  Choose("menuDataFileRead");
  ASSERT_FALSE(a.texts.empty());
  EXPECT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
  EXPECT_EQ(ZgPkg().ztcp[kSlotTcp].InAuth[2].Password, "secret3");
  kiptel::Setup().SlotModified.fill(0);
  aescrypt_testing::SetRandomSource({});
  RunSlowWork([] { aescrypt_testing::SetRandomSource({}); });
}

// A setup file read whose package is stored encrypted beside it while one
// of its files is gone, with encryption alone and with access control (whose
// access file stays): the password file ("-encrypt02.pwd", without which the
// text cannot be opened) or the package text ("-system02.conf", which the
// password files would open) is named with "ﾌｧｲﾙが見つかりません。" under
// "拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙを読み込めませんでした。" (never told as a decryption error),
// the slot is listed as failed, and its package (never read as plain text),
// setup and encryption state stay, so that the next save writes the package
// whole.
TEST_P(FileRefusalRoad, EncryptedPackageWithoutOneOfItsFilesIsRefused) {
  ASSERT_NE(OpenEditorOn<setup::ZtcpEditorWindow>(kSlotTcp), nullptr);
  ZgPkg().ztcp[kSlotTcp].InAuth[2] = {kInAuthUsed, "user3", "secret3"};
  auto package = [] {
    std::string text;
    WriteExpParamText(text, ZgPkg().ztcp[kSlotTcp], true);
    return text;
  };
  auto record = [] {
    const auto b = kiptel::Setup().Record(kSlotTcp).Bytes();
    return std::vector<std::uint8_t>(b.begin(), b.end());
  };
  auto readExpectingOk = [&](const fs::path& cfg) {
    Answers a;
    a.file = cfg;
    picker_.ExpectOk({kSlotTcp});
    Choose("menuDataFileRead");
    ASSERT_FALSE(a.texts.empty());
    EXPECT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
  };
  const struct {
    const char* name;
    bool access;       // access control on as well
    const char* gone;  // the file removed after the save
  } rows[] = {{"encryption, password file", false, "-encrypt02.pwd"},
              {"encryption, package text", false, "-system02.conf"},
              {"access control, password file", true, "-encrypt02.pwd"},
              {"access control, package text", true, "-system02.conf"}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(SetPassword(row.access, row.access ? QStringLiteral("access22") : QStringLiteral("authpw11")));
    ASSERT_EQ(App().ZgCryptState[kSlotTcp].Mode, row.access ? 2 : 1);
    const std::string stem = "enc" + std::to_string(++n);
    const fs::path cfg = dir_.path / (stem + ".cfg5");
    {
      Answers a;
      a.file = cfg;
      picker_.ExpectOk({kSlotTcp});
      Choose("menuDataFileSave");
      ASSERT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
    }
    ASSERT_EQ(fs::exists(dir_.path / (stem + "-access02.pwd")), row.access);
    const fs::path gone = dir_.path / (stem + row.gone);
    ASSERT_TRUE(fs::remove(gone));
    const std::string packageBefore = package();
    const ZgCryptStateEntry cryptBefore = App().ZgCryptState[kSlotTcp];
    const std::vector<std::uint8_t> recordBefore = record();
    {
      Answers a;
      a.file = cfg;
      picker_.ExpectOk({kSlotTcp});
      Choose("menuDataFileRead");
      const std::string box = a.Naming(gone);
      ASSERT_FALSE(box.empty()) << Joined(a.texts);
      ExpectFileRefusal(box, gone);
      EXPECT_EQ(box.rfind("拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙを読み込めませんでした。", 0), 0u) << box;
      EXPECT_NE(box.find("ﾌｧｲﾙが見つかりません。"), std::string::npos) << box;
      EXPECT_EQ(Joined(a.texts).find("復号ｴﾗｰ"), std::string::npos) << Joined(a.texts);
      EXPECT_NE(a.texts.back().find("ｴﾗｰ終了"), std::string::npos) << Joined(a.texts);
      EXPECT_EQ(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
    }
    EXPECT_EQ(package(), packageBefore);
    EXPECT_EQ(App().ZgCryptState[kSlotTcp], cryptBefore);
    EXPECT_EQ(record(), recordBefore);
    EXPECT_FALSE(fs::exists(gone));

    // Saved again, the package is whole beside the new file.
    const fs::path again = dir_.path / (stem + "-again.cfg5");
    {
      Answers a;
      a.file = again;
      picker_.ExpectOk({kSlotTcp});
      Choose("menuDataFileSave");
      ASSERT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
    }
    ZgPkg().ztcp[kSlotTcp].InAuth[2] = {};
    ASSERT_NO_FATAL_FAILURE(readExpectingOk(again));
    EXPECT_EQ(ZgPkg().ztcp[kSlotTcp].InAuth[2].Password, "secret3");
  }
  kiptel::Setup().SlotModified.fill(0);
}

// ---- NAC/ACT tables from a setup file ------------------------------------------------------

// ﾌｧｲﾙからの読込 of the NAC/ACT view (service menu) on a file that is no setup
// file (empty, random bytes, UTF-16), or whose chosen slot's section is cut
// short: the file is named with its cause, and the tables the view held and
// the slots' marks stay.
TEST_P(FileRefusalRoad, NacActFromBadSetupFileNamesFileAndCause) {
  // A setup file of the Zengin TCP/IP slot.
  auto* editor = OpenEditorOn<setup::ZtcpEditorWindow>(kSlotTcp);
  ASSERT_NE(editor, nullptr);
  const fs::path good = dir_.path / "nacact.cfg5";
  {
    Answers a;
    a.file = good;
    picker_.ExpectOk({kSlotTcp});
    Choose("menuDataFileSave");
    ASSERT_TRUE(fs::is_regular_file(good)) << Joined(a.texts);
  }
  const std::string goodBytes = ReadBytes(good);
  ASSERT_NO_FATAL_FAILURE(CloseEditor(editor));

  ASSERT_NO_FATAL_FAILURE(EnterServiceMode());
  Choose("menuMainCeNacAct");
  ASSERT_NE(W().findChild<QWidget*>(QStringLiteral("frmNacActTbl")), nullptr);
  {
    Answers a;
    a.file = good;
    picker_.ExpectOk({kSlotTcp});
    Choose("menuDataFileRead");
    ASSERT_FALSE(a.texts.empty());
    ASSERT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
  }
  ASSERT_EQ(NacActTables().nacLoaded[kSlotTcp], -1);
  const NacActState tables = NacActTables();
  auto same = [&tables] {
    const NacActState& now = NacActTables();
    return now.nac == tables.nac && now.act == tables.act && now.nacLoaded == tables.nacLoaded &&
           now.actLoaded == tables.actLoaded;
  };
  // What cannot be read at all, and what is read and is no setup file:
  // each box ends its headline with the tables unchanged.
  const char* const unreadable = "ｾｯﾄｱｯﾌﾟﾌｧｲﾙを読み込めませんでした。NAC/ACTﾃｰﾌﾞﾙは変更していません。";
  const char* const notSetup = "ｾｯﾄｱｯﾌﾟﾌｧｲﾙとして読み込めませんでした。NAC/ACTﾃｰﾌﾞﾙは変更していません。";
  const struct {
    Hostile kind;
    bool picked;  // refused after the slot picker (the file is a setup file)
    const char* headline;
  } kinds[] = {{Hostile::Empty, false, notSetup},     {Hostile::Random, false, notSetup},
               {Hostile::Utf16, false, notSetup},     {Hostile::Cut, true, notSetup},
               {Hostile::Huge, false, unreadable},    {Hostile::Fifo, false, unreadable},
               {Hostile::LinkLoop, false, unreadable}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(HostileName(k.kind));
    const fs::path file = Hostiles() / (std::string(HostileName(k.kind)) + ".cfg5");
    MakeHostile(file, k.kind, goodBytes);
    testing::HangWatch watch(std::string("NAC/ACT read of ") + HostileName(k.kind), 30);
    const SlotFlags selected = kiptel::Setup().SlotSelected;
    const SlotFlags failed = kiptel::Setup().SlotFailed;
    Answers a;
    a.file = file;
    if (k.picked) picker_.ExpectOk({kSlotTcp});
    Choose("menuDataFileRead");
    ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
    ExpectFileRefusal(a.texts[0], file);
    EXPECT_EQ(a.texts[0].rfind(k.headline, 0), 0u) << a.texts[0];
    EXPECT_EQ(a.titles[0], Cp932ToUtf8Lossy(App().AppTitle));
    EXPECT_TRUE(same()) << "the tables changed";
    EXPECT_EQ(kiptel::Setup().SlotSelected, selected);
    EXPECT_EQ(kiptel::Setup().SlotFailed, failed);
  }
  NacActTables() = NacActState{};
}

// ﾌｧｲﾙからの読込 of the NAC/ACT view on a setup file cut short inside slot 6,
// MCU to ｽﾛｯﾄC chosen: the box names the file, the cause and the chosen slots
// it did not hold, which keep the tables they had (and are listed as
// failed); the slots before the cut take the file's tables. A cut that
// touches none of the chosen slots is not told, neither by the view nor by
// the setup editors' read of the same file.
TEST_P(FileRefusalRoad, NacActFromCutSetupFileTellsTheChosenSlotsNotRead) {
  const int last = App().SlotRange.last;
  ASSERT_GT(last, 6);
  std::vector<int> inRange;
  for (int s = App().SlotRange.first; s <= last; ++s) inRange.push_back(s);
  auto fileOf = [&](int net) { return SetupFileOf(inRange, net); };
  const fs::path whole = dir_.path / "whole.cfg5";
  WriteBytes(whole, fileOf(7));
  const std::string cutText = fileOf(8);
  const std::size_t slot6 = cutText.find("[BEGIN_SETUP_6]");
  ASSERT_NE(slot6, std::string::npos);
  const fs::path cut = dir_.path / "cut.cfg5";
  WriteBytes(cut, cutText.substr(0, slot6 + 500));  // inside slot 6's first channel block

  // Only slots before the cut chosen: the setup editors' read says nothing
  // of it.
  const std::vector<int> beforeCut = {0, 1, 2, 3, 4, 5};
  auto* editor = OpenEditorOn<setup::ZtcpEditorWindow>(kSlotTcp);
  ASSERT_NE(editor, nullptr);
  {
    Answers a;
    a.file = cut;
    picker_.ExpectOk(beforeCut);
    Choose("menuDataFileRead");
    ASSERT_FALSE(a.texts.empty());
    EXPECT_EQ(Joined(a.texts).find("最後まで読み込めませんでした"), std::string::npos) << Joined(a.texts);
    EXPECT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
    EXPECT_EQ(a.texts.back().find("ｴﾗｰ終了"), std::string::npos) << Joined(a.texts);
  }
  kiptel::Setup().SlotModified.fill(0);
  ASSERT_NO_FATAL_FAILURE(CloseEditor(editor));

  ASSERT_NO_FATAL_FAILURE(EnterServiceMode());
  Choose("menuMainCeNacAct");
  ASSERT_NE(W().findChild<QWidget*>(QStringLiteral("frmNacActTbl")), nullptr);
  {
    Answers a;
    a.file = whole;
    picker_.ExpectOk(inRange);
    Choose("menuDataFileRead");
    ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
    EXPECT_EQ(a.texts[0].find("ｴﾗｰ終了"), std::string::npos) << a.texts[0];
  }
  const NacActState before = NacActTables();
  for (int s : inRange) ASSERT_EQ(before.nacLoaded[static_cast<std::size_t>(s)], -1) << s;
  // The slots from the cut on hold the tables of the whole file.
  auto keptFromCut = [&before, last] {
    const NacActState& now = NacActTables();
    for (std::size_t s = 6; s <= static_cast<std::size_t>(last); ++s) {
      EXPECT_EQ(now.nac[s], before.nac[s]) << s;
      EXPECT_EQ(now.act[s], before.act[s]) << s;
      EXPECT_EQ(now.nacLoaded[s], -1) << s;
      EXPECT_EQ(now.actLoaded[s], -1) << s;
    }
  };

  // Every slot in range chosen: the cut is told.
  {
    Answers a;
    a.file = cut;
    picker_.ExpectOk(inRange);
    Choose("menuDataFileRead");
    ASSERT_EQ(a.texts.size(), 2u) << Joined(a.texts);
    const std::string& box = a.texts[0];
    ExpectFileRefusal(box, cut);
    EXPECT_EQ(box.rfind("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを最後まで読み込めませんでした。", 0), 0u) << box;
    EXPECT_NE(box.find("ﾌｧｲﾙが途中で切れています。"), std::string::npos) << box;
    EXPECT_NE(box.find("次のｽﾛｯﾄはﾌｧｲﾙから読み込んでいません。NAC/ACTﾃｰﾌﾞﾙは変更していません。\r\nｽﾛｯﾄ6、ｽﾛｯﾄ7"),
              std::string::npos)
        << box;
    EXPECT_NE(box.find(Cp932ToUtf8Lossy(GetSlotName(last))), std::string::npos) << box;
    EXPECT_EQ(box.find("ｽﾛｯﾄ5"), std::string::npos) << box;
    const std::string& result = a.texts[1];
    EXPECT_NE(result.find("正常終了"), std::string::npos) << result;
    EXPECT_LT(result.find("ｽﾛｯﾄ5"), result.find("ｴﾗｰ終了")) << result;
    EXPECT_GT(result.find("ｽﾛｯﾄ6"), result.find("ｴﾗｰ終了")) << result;
  }
  keptFromCut();
  EXPECT_EQ(NacActTables().nac[3][0], 192);
  EXPECT_EQ(NacActTables().nac[3][2], 8);  // the cut file's network
  EXPECT_EQ(kiptel::Setup().SlotFailed[6], -1);

  // Only slots before the cut chosen: the view says nothing of it either.
  {
    Answers a;
    a.file = cut;
    picker_.ExpectOk(beforeCut);
    Choose("menuDataFileRead");
    ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
    EXPECT_NE(a.texts[0].find("正常終了"), std::string::npos) << a.texts[0];
    EXPECT_EQ(a.texts[0].find("ｴﾗｰ終了"), std::string::npos) << a.texts[0];
  }
  keptFromCut();

  NacActTables() = NacActState{};
}

// ﾌｧｲﾙからの読込 of a setup file holding a damaged section beside whole ones,
// every slot of the model chosen: the setup editors' read and the NAC/ACT
// view's each name the file and, for the damaged slot, why it was not read,
// saying that this slot (not the whole setup: the others are read) kept what
// it held, before a result list that shows that slot under ｴﾗｰ終了 and the
// others under 正常終了; the damaged slot keeps its setup, and its tables in
// the view. Damages: 64 NUL bytes inside slot 4's first channel block, a
// destination octet of 999 in slot 5's section, and LA=999 in slot 1's.
TEST_P(FileRefusalRoad, ADamagedSectionIsNamedWithWhy) {
  const int last = App().SlotRange.last;
  std::vector<int> inRange;
  for (int s = App().SlotRange.first; s <= last; ++s) inRange.push_back(s);
  const std::string good = SetupFileOf(inRange, 7);
  const struct {
    const char* name;
    int slot;
    std::function<std::string(std::string)> damage;
    const char* why;
  } damages[] = {
      {"NUL bytes", 4,
       [](std::string text) {
         const std::size_t block = text.find("PARAMETER_CH1=", text.find("[BEGIN_SETUP_4]"));
         return text.insert(block + 40, std::string(64, '\0'));
       },
       "ﾌｧｲﾙの形式が正しくありません(PARAMETER_CH1の値が範囲外です)。"},
      {"DEST out of range", 5,
       [](std::string text) {
         const std::size_t line = text.find("DEST(CH3)=", text.find("[BEGIN_SETUP_5]"));
         return text.replace(line, 12, "DEST(CH3)=999");
       },
       "ﾌｧｲﾙの形式が正しくありません(DESTの値が範囲外です)。"},
      {"LA out of range", 1,
       [](std::string text) {
         const std::size_t line = text.find("\r\nLA=", text.find("[BEGIN_SETUP_1]"));
         return text.replace(line, 6, "\r\nLA=999");
       },
       "ﾌｧｲﾙの形式が正しくありません(LAの値が範囲外です)。"},
  };
  // The box names the file and, on a line of its own, the slot and why; the
  // result list after it shows that slot under ｴﾗｰ終了, slot 3 under 正常終了.
  const auto told = [](const std::vector<std::string>& texts, const fs::path& file, const char* headline,
                       int slot, const char* why) {
    ASSERT_GE(texts.size(), 2u) << Joined(texts);
    const std::string& box = texts[texts.size() - 2];
    EXPECT_EQ(box.rfind(headline, 0), 0u) << box;
    EXPECT_NE(box.find("\r\n" + file.string() + "\r\n"), std::string::npos) << box;
    EXPECT_NE(box.find("\r\n" + Cp932ToUtf8Lossy(GetSlotName(slot)) + ": " + why), std::string::npos) << box;
    const std::string& list = texts.back();
    const std::size_t error = list.find("ｴﾗｰ終了");
    ASSERT_NE(error, std::string::npos) << list;
    EXPECT_GT(list.find(Cp932ToUtf8Lossy(GetSlotName(slot))), error) << list;
    EXPECT_LT(list.find(Cp932ToUtf8Lossy(GetSlotName(3))), error) << list;
  };
  const auto fileOf = [this](const char* name) { return dir_.path / (std::string(name) + ".cfg5"); };
  for (const auto& d : damages) WriteBytes(fileOf(d.name), d.damage(good));

  // The setup editors' read: the damaged slot keeps its setup.
  auto* editor = OpenEditorOn<setup::ZtcpEditorWindow>(kSlotTcp);
  ASSERT_NE(editor, nullptr);
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    const auto record = [&d] {
      const auto b = std::as_const(kiptel::Setup()).Record(d.slot).Bytes();
      return std::vector<std::uint8_t>(b.begin(), b.end());
    };
    const std::vector<std::uint8_t> before = record();
    Answers a;
    a.file = fileOf(d.name);
    picker_.ExpectOk(inRange);
    Choose("menuDataFileRead");
    told(a.texts, a.file, "ｾｯﾄｱｯﾌﾟﾌｧｲﾙの次のｽﾛｯﾄを読み込めませんでした。これらのｽﾛｯﾄのｾｯﾄｱｯﾌﾟ情報は変更していません。",
         d.slot, d.why);
    EXPECT_TRUE(record() == before) << "the damaged slot's setup changed";
    kiptel::Setup().SlotModified.fill(0);
  }
  ASSERT_NO_FATAL_FAILURE(CloseEditor(editor));

  // The NAC/ACT view's read: the damaged slot keeps the tables it held.
  ASSERT_NO_FATAL_FAILURE(EnterServiceMode());
  Choose("menuMainCeNacAct");
  ASSERT_NE(W().findChild<QWidget*>(QStringLiteral("frmNacActTbl")), nullptr);
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    {
      Answers a;
      a.file = dir_.path / "earlier.cfg5";
      WriteBytes(a.file, SetupFileOf(inRange, 6));
      picker_.ExpectOk(inRange);
      Choose("menuDataFileRead");
    }
    const NacActState held = NacActTables();
    const auto i = static_cast<std::size_t>(d.slot);
    ASSERT_EQ(held.nacLoaded[i], -1);
    Answers a;
    a.file = fileOf(d.name);
    picker_.ExpectOk(inRange);
    Choose("menuDataFileRead");
    told(a.texts, a.file, "ｾｯﾄｱｯﾌﾟﾌｧｲﾙの次のｽﾛｯﾄを読み込めませんでした。これらのｽﾛｯﾄのNAC/ACTﾃｰﾌﾞﾙは変更していません。",
         d.slot, d.why);
    EXPECT_EQ(NacActTables().nac[i], held.nac[i]);
    EXPECT_EQ(NacActTables().act[i], held.act[i]);
    EXPECT_EQ(NacActTables().nacLoaded[i], -1);
    EXPECT_EQ(NacActTables().actLoaded[i], -1);
    EXPECT_EQ(NacActTables().nac[3][2], 7) << "a whole section is read";
  }
  NacActTables() = NacActState{};
}

// ---- the Temp folder -------------------------------------------------------------------------

// A Temp folder that is a link to a folder everybody may write into: the
// start says so with the folder and its cause, and each command that needs
// Temp refuses the same way instead of writing there: the device read of a
// Zengin slot's setup (its package travels through Temp) and the maintenance
// read of a Zengin slot (its archives). The slot keeps what it held, and
// nothing is written where the link leads.
TEST_P(FileRefusalRoad, UnusableTempIsNamedByTheCommandsThatNeedIt) {
  const fs::path temp = dir_.path / "Temp";
  const fs::path open = dir_.path / "open";
  fs::create_directory(open);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  window_.reset();
  fs::remove_all(temp);
  fs::create_directory_symlink(open, temp);
  auto nothingThere = [&open] { return fs::directory_iterator(open) == fs::directory_iterator(); };
  auto expectTempRefusal = [&temp](const std::string& box) {
    ExpectFileRefusal(box, temp);
    EXPECT_NE(box.find("作業用ﾌｫﾙﾀﾞを使用できませんでした。"), std::string::npos) << box;
    EXPECT_NE(box.find("ﾌｫﾙﾀﾞではありません(ﾌｧｲﾙまたはﾘﾝｸ)。"), std::string::npos) << box;
    EXPECT_EQ(box.find("拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙ異常"), std::string::npos) << box;
  };
  {
    Answers a;
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string box = a.Naming(temp);
    ASSERT_FALSE(box.empty()) << Joined(a.texts);
    expectTempRefusal(box);
  }

  // ｾｯﾄｱｯﾌﾟ情報 of the Zengin TCP/IP slot read from the device.
  auto* editor = OpenEditorOn<setup::ZtcpEditorWindow>(kSlotTcp);
  ASSERT_NE(editor, nullptr);
  ZgPkg().ztcp[kSlotTcp].InAuth[4] = {kInAuthUsed, "user5", "secret5"};
  auto package = [] {
    std::string text;
    WriteExpParamText(text, ZgPkg().ztcp[kSlotTcp], true);
    return text;
  };
  const std::string packageBefore = package();
  const auto bytes = [] {
    const auto b = kiptel::Setup().Record(kSlotTcp).Bytes();
    return std::vector<std::uint8_t>(b.begin(), b.end());
  };
  const std::vector<std::uint8_t> recordBefore = bytes();
  {
    Answers a;
    picker_.ExpectOk({kSlotTcp});
    Choose("menuDataKobRead");
    const std::string box = a.Naming(temp);
    ASSERT_FALSE(box.empty()) << Joined(a.texts);
    expectTempRefusal(box);
    EXPECT_NE(a.texts.back().find("ｴﾗｰ終了"), std::string::npos) << Joined(a.texts);
  }
  EXPECT_EQ(package(), packageBefore);
  EXPECT_EQ(bytes(), recordBefore);
  EXPECT_TRUE(nothingThere());
  ASSERT_NO_FATAL_FAILURE(CloseEditor(editor));

  // The maintenance read of the same slot.
  ChooseSlot(kSlotTcp);
  Choose("menuMainMaintMaint");
  ASSERT_NE(W().findChild<MaintInfoWindow*>(QStringLiteral("frmMaintInfo")), nullptr);
  const auto presentBefore = App().MaintInfoPresent;
  {
    Answers a;
    picker_.ExpectOk({kSlotTcp});
    Choose("menuDataKobRead");
    ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
    expectTempRefusal(a.texts[0]);
  }
  EXPECT_EQ(App().MaintInfoPresent, presentBefore);
  EXPECT_TRUE(nothingThere());
}

// ---- AES Crypt files: the journal window's decryption ----------------------------------

TEST_P(FileRefusalRoad, JournalDecryptionNamesFileAndCause) {
  ASSERT_NE(OpenEditorOn<setup::ZtcpEditorWindow>(kSlotJournal), nullptr);
  CloseChildren();
  ZgPkg().journal[kSlotJournal].key = "jkey1234";
  if (!JournalCipherKeySource()) JournalCipherKeySource() = [](std::int16_t s) { return GetCipherKey(s); };
  ChooseSlot(kSlotJournal);
  Choose("menuMaintJournalOperation");
  QWidget* win = W().findChild<QWidget*>(QStringLiteral("frmJournalOperation"));
  ASSERT_NE(win, nullptr);
  const std::string text = "journal line 1\r\njournal line 2\r\n";
  std::vector<std::uint8_t> sealed;
  ASSERT_EQ(AesCryptEncrypt(std::vector<std::uint8_t>(text.begin(), text.end()),
                            Cp932ToUtf8Lossy(JournalPassword("jkey1234")), sealed),
            AesCryptStatus::Ok);
  const std::string journal(sealed.begin(), sealed.end());
  std::vector<std::uint8_t> otherKey;
  ASSERT_EQ(AesCryptEncrypt(std::vector<std::uint8_t>(text.begin(), text.end()),
                            Cp932ToUtf8Lossy(JournalPassword("otherkey")), otherKey),
            AesCryptStatus::Ok);
  const fs::path out = dir_.path / "plain.txt";
  auto decrypt = [&](const fs::path& in, const fs::path& to) {
    TypeInto(Child<QLineEdit>(win, "txtJnlOpe_0"), QString::fromStdString(in.string()));
    TypeInto(Child<QLineEdit>(win, "txtJnlOpe_1"), QString::fromStdString(to.string()));
    Answers a;
    EXPECT_TRUE(testing::Click(Child<QPushButton>(win, "cmdJnlOpe_2")));
    EXPECT_EQ(a.texts.size(), 1u) << Joined(a.texts);
    return a.texts.empty() ? std::string() : a.texts[0];
  };
  for (Hostile h : kAllHostile) {
    SCOPED_TRACE(HostileName(h));
    const fs::path file = Hostiles() / (std::string(HostileName(h)) + ".jnl");
    MakeHostile(file, h, journal);
    testing::HangWatch watch(std::string("journal ") + HostileName(h), 60);
    const std::string box = decrypt(file, out);
    ExpectFileRefusal(box, file);
    // A link that leads nowhere is the window's "not found", the name and
    // why after it; anything that is there in the name's place (a folder, a
    // FIFO, a device, a socket, links that lead round, a file that is no
    // journal) is a failed decryption, never "not found".
    const bool missing = h == Hostile::Dangling;
    const std::string headline = missing ? "暗号ｼﾞｬｰﾅﾙﾌｧｲﾙが見つかりません。\r\n" : "ｼﾞｬｰﾅﾙﾌｧｲﾙの復号に失敗しました。\r\n";
    EXPECT_EQ(box.rfind(headline, 0), 0u) << box;
    EXPECT_FALSE(fs::exists(out));
  }
  {
    // A whole journal followed by 50 MB of zeros (a copy padded to its
    // medium): nothing is cut short, the file is longer than its journal,
    // and the box says so with the bytes past its end.
    SCOPED_TRACE("zeros after it");
    const fs::path file = Hostiles() / "padded.jnl";
    WriteBytes(file, journal);
    const std::uintmax_t zeros = (50u << 20) + 1;
    fs::resize_file(file, journal.size() + zeros);
    const std::string box = decrypt(file, out);
    ExpectFileRefusal(box, file);
    EXPECT_EQ(box, "ｼﾞｬｰﾅﾙﾌｧｲﾙの復号に失敗しました。\r\n" + file.string() +
                       "\r\nﾌｧｲﾙの終わりに余分なﾃﾞｰﾀがあります(" + std::to_string(zeros) + "ﾊﾞｲﾄ)。");
    EXPECT_FALSE(fs::exists(out));
  }
  {
    SCOPED_TRACE("another key");
    const fs::path file = Hostiles() / "otherkey.jnl";
    WriteBytes(file, std::string(otherKey.begin(), otherKey.end()));
    const std::string box = decrypt(file, out);
    ExpectFileRefusal(box, file);
    EXPECT_NE(box.find("ﾊﾟｽﾜｰﾄﾞが一致しないか"), std::string::npos) << box;
    EXPECT_FALSE(fs::exists(out));
  }
  for (const testing::NoRoom by : testing::kEveryNoRoom) {
    const fs::path good = dir_.path / "good.jnl";
    WriteBytes(good, journal);
    const fs::path full = testing::NoRoomFolder(dir_.path, by);
    testing::FullDisk disk(full, by);
    SCOPED_TRACE(disk.Name());
    const auto names = disk.Names();
    disk.Fill();
    const std::string box = decrypt(good, full / "plain.txt");
    disk.Free();
    ExpectFileRefusal(box, full / "plain.txt");
    EXPECT_NE(box.find(disk.Cause()), std::string::npos) << box;
    EXPECT_EQ(disk.Names(), names);
  }
  EXPECT_EQ(decrypt(dir_.path / "good.jnl", out), "ｼﾞｬｰﾅﾙﾌｧｲﾙを復号しました。");
  EXPECT_EQ(ReadBytes(out), text);
}

// ---- storage dump ---------------------------------------------------------------------

// "ｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟ" into a folder on a full disk, or past the file-size limit:
// the file and the cause are named under the title of the window's other
// boxes; no file appears and the device is only read.
TEST_P(FileRefusalRoad, StorageDumpOnFullDiskNamesFileAndCause) {
  App().ServiceMode = -1;  // the service menu
  W().SetMenuBar();
  ChooseSlot(kSlotMaint);
  for (const testing::NoRoom by : testing::kEveryNoRoom) {
    const fs::path full = testing::NoRoomFolder(dir_.path, by);
    testing::FullDisk disk(full, by);
    SCOPED_TRACE(disk.Name());
    const fs::path dump = full / "slot1.nmi";
    const auto names = disk.Names();
    disk.Fill();
    Answers a;
    a.file = dump;
    picker_.ExpectOk({kSlotMaint});
    sim.clear_log();
    Trigger("menuMainCeStrage");
    disk.Free();
    ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
    ExpectFileRefusal(a.texts[0], dump);
    EXPECT_EQ(a.texts[0].rfind("ｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟﾌｧｲﾙを書き込めませんでした。", 0), 0u) << a.texts[0];
    EXPECT_NE(a.texts[0].find(disk.Cause()), std::string::npos) << a.texts[0];
    EXPECT_EQ(a.titles[0], Cp932ToUtf8Lossy(App().AppTitle));
    EXPECT_FALSE(a.titles[0].empty());
    EXPECT_EQ(disk.Names(), names);
  }
}

// ---- printing to a PDF file -------------------------------------------------------------

// 印刷実行 of the NAC/ACT view into a PDF file on a full disk (or past the
// file-size limit), the file chosen in the print dialog (typed over its file
// name, its overwrite question answered Yes) or given by KIPTEL_PRINT_PDF:
// one box names the file and the cause, and the old file of that name stays
// as it was, with nothing beside it. With room on the disk the same print
// replaces it with a whole PDF.
TEST_P(FileRefusalRoad, PrintToPdfOnFullDiskNamesFileAndKeepsTheOldOne) {
  ASSERT_NO_FATAL_FAILURE(EnterServiceMode());
  ASSERT_NO_FATAL_FAILURE(ChooseSlot(kSlotTcp));
  Choose("menuMainCeNacAct");
  ASSERT_NE(W().findChild<QWidget*>(QStringLiteral("frmNacActTbl")), nullptr);
  {
    // The slot's tables from the device, which the view then prints.
    Answers a;
    picker_.ExpectOk({kSlotTcp});
    Choose("menuDataKobRead");
    ASSERT_FALSE(a.texts.empty());
    ASSERT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
  }
  for (const testing::NoRoom by : testing::kEveryNoRoom) {
    const fs::path full = testing::NoRoomFolder(dir_.path, by);
    testing::FullDisk disk(full, by);
    SCOPED_TRACE(disk.Name());
    const fs::path pdf = full / "p.pdf";
    WriteBytes(pdf, "old printout");
    const auto names = disk.Names();
    // 印刷実行 through the print dialog, or with the PDF file of the
    // environment without one.
    const auto print = [&](bool dialog) {
      if (!dialog) {
        setenv(ui::kPrintPdfEnv, pdf.c_str(), 1);
        Choose("menuPrintExec");
        unsetenv(ui::kPrintPdfEnv);
        return;
      }
      testing::WithModal([&](QWidget* dlg) { testing::AnswerPrintDialog(dlg, pdf); },
                         [&] { Choose("menuPrintExec"); });
    };
    for (const bool dialog : {true, false}) {
      SCOPED_TRACE(dialog ? "print dialog" : "KIPTEL_PRINT_PDF");
      disk.Fill();
      {
        Answers a;
        print(dialog);
        disk.Free();
        ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
        ExpectFileRefusal(a.texts[0], pdf);
        EXPECT_EQ(a.texts[0].rfind("PDFﾌｧｲﾙを書き込めませんでした。", 0), 0u) << a.texts[0];
        EXPECT_NE(a.texts[0].find(disk.Cause()), std::string::npos) << a.texts[0];
        EXPECT_EQ(a.titles[0], "TQPlw");
      }
      EXPECT_EQ(ReadBytes(pdf), "old printout");
      EXPECT_EQ(disk.Names(), names);
      EXPECT_FALSE(W().Frame().Waiting());
    }
    for (const bool dialog : {true, false}) {
      SCOPED_TRACE(dialog ? "print dialog, room on the disk" : "KIPTEL_PRINT_PDF, room on the disk");
      fs::remove(pdf);
      WriteBytes(pdf, "old printout");
      Answers a;
      print(dialog);
      EXPECT_TRUE(a.texts.empty()) << Joined(a.texts);
      const std::string bytes = ReadBytes(pdf);
      EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
      EXPECT_NE(bytes.find("%%EOF", bytes.size() > 16 ? bytes.size() - 16 : 0), std::string::npos);
      EXPECT_EQ(disk.Names(), names);
    }
  }
}

// ---- file names in Japanese -------------------------------------------------------------

// A setup file saved and read under a Japanese name ("設定１.cfg5"): every
// place that shows the name shows it as typed, not its UTF-8 bytes read as
// CP932 ("險ｭ螳夲ｼ...") — the editor's and the option-parameter window's
// read-source labels, the printout's read-source line, the box that names a
// package companion beside it, and the journal window's box that names its
// file. A name with a character CP932 has no code for ("ñ") shows whole too.
TEST_P(FileRefusalRoad, JapaneseFileNamesShowAsTyped) {
  for (const char* name : {"設定１", "año設定"}) {
    SCOPED_TRACE(name);
    const fs::path cfg = dir_.path / (std::string(name) + ".cfg5");
    const QString shown = QString::fromStdString(cfg.string());
    auto* ed = OpenEditorOn<setup::ZtcpEditorWindow>(kSlotJournal);
    ASSERT_NE(ed, nullptr);
    {
      Answers a;
      a.file = cfg;
      picker_.ExpectOk({kSlotJournal});
      Choose("menuDataFileSave");
      ASSERT_TRUE(fs::exists(cfg)) << Joined(a.texts);
    }
    {
      Answers a;
      a.file = cfg;
      picker_.ExpectOk({kSlotJournal});
      Choose("menuDataFileRead");
      ASSERT_FALSE(a.texts.empty());
      EXPECT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
    }
    // The editor's read-source label.
    auto* label = ed->findChild<QLabel*>(QStringLiteral("lblRead"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), shown);
    // The printout's read-source line.
    const fs::path pdf = dir_.path / "names.pdf";
    fs::remove(pdf);
    setenv(ui::kPrintPdfEnv, pdf.c_str(), 1);
    {
      Answers a;
      Choose("menuPrintExec");
    }
    unsetenv(ui::kPrintPdfEnv);
    const std::string printed = testing::Squeeze(testing::PdfText(pdf, dir_.path / "names.txt"));
    EXPECT_NE(printed.find(testing::Squeeze(cfg.filename().string())), std::string::npos) << printed;
    // A package companion beside the file, named in the box that refuses it.
    const fs::path companion = dir_.path / (std::string(name) + "-system03.conf");
    MakeHostile(companion, Hostile::Folder, "companion");
    {
      Answers a;
      a.file = cfg;
      picker_.ExpectOk({kSlotJournal});
      Choose("menuDataFileRead");
      const std::string box = a.Naming(companion);
      ASSERT_FALSE(box.empty()) << Joined(a.texts);
      ExpectFileRefusal(box, companion);
    }
    fs::remove_all(companion);
    {
      Answers a;
      a.file = cfg;
      picker_.ExpectOk({kSlotJournal});
      Choose("menuDataFileRead");
      ASSERT_FALSE(a.texts.empty());
      EXPECT_NE(a.texts.back().find("正常終了"), std::string::npos) << Joined(a.texts);
    }
    kiptel::Setup().SlotModified.fill(0);
    CloseEditor(ed);
    CloseChildren();
    // The option-parameter window's read-source label.
    if (App().ServiceMode != -1) EnterServiceMode();
    {
      Answers a;
      Choose("menuMainCeComm");
    }
    QWidget* opt = W().findChild<QWidget*>(QStringLiteral("frmOptionPara"));
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(Child<QLabel>(opt, "lblReadHyouji")->text(), shown);
    CloseChildren();
    // The journal window's box names the file it could not decrypt.
    ZgPkg().journal[kSlotJournal].key = "jkey1234";
    if (!JournalCipherKeySource()) JournalCipherKeySource() = [](std::int16_t s) { return GetCipherKey(s); };
    Choose("menuMaintJournalOperation");
    QWidget* win = W().findChild<QWidget*>(QStringLiteral("frmJournalOperation"));
    ASSERT_NE(win, nullptr);
    const fs::path jnl = dir_.path / (std::string(name) + "の記録.jnl");
    WriteBytes(jnl, "");
    TypeInto(Child<QLineEdit>(win, "txtJnlOpe_0"), QString::fromStdString(jnl.string()));
    TypeInto(Child<QLineEdit>(win, "txtJnlOpe_1"), QString::fromStdString((dir_.path / "plain.txt").string()));
    {
      Answers a;
      EXPECT_TRUE(testing::Click(Child<QPushButton>(win, "cmdJnlOpe_2")));
      ASSERT_EQ(a.texts.size(), 1u) << Joined(a.texts);
      ExpectFileRefusal(a.texts[0], jnl);
    }
    CloseChildren();
  }
}

// ---- every writer ----------------------------------------------------------------------

// What a user may have put where a writer is to put its file: each is his
// and stays as it is.
enum class NoFile { Fifo, Device, LinkToDevice, Folder };

const char* NoFileName(NoFile k) {
  switch (k) {
    case NoFile::Fifo: return "fifo";
    case NoFile::Device: return "device";
    case NoFile::LinkToDevice: return "link-to-dev-full";
    case NoFile::Folder: return "folder";
  }
  return "?";
}

// Puts `k` at `path`. The device is a node of /dev/full's kind made here
// (where the system lets a test make one; else a second link to /dev/full),
// never /dev/full itself: a writer that replaced its target would replace
// the system's node.
void MakeNoFile(const fs::path& path, NoFile k) {
  switch (k) {
    case NoFile::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; break;
    case NoFile::Device:
      if (::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) fs::create_symlink("/dev/full", path);
      break;
    case NoFile::LinkToDevice: fs::create_symlink("/dev/full", path); break;
    case NoFile::Folder: fs::create_directory(path); break;
  }
}

// The node at `path` as lstat sees it, and where a link leads.
std::string NodeOf(const fs::path& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return "none";
  std::string kind = S_ISFIFO(st.st_mode) ? "fifo" : S_ISCHR(st.st_mode) ? "chr" : S_ISDIR(st.st_mode) ? "dir"
                     : S_ISLNK(st.st_mode) ? "link " + fs::read_symlink(path).string()
                     : S_ISREG(st.st_mode) ? "file" : "other";
  return kind + " ino " + std::to_string(st.st_ino);
}

std::vector<std::string> NamesIn(const fs::path& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// Every writer of the program, given a name that holds a FIFO, a device, a
// link to a device or a folder: its own headline, the file and the cause
// "通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。", never its success text; the
// node stays as it was and nothing appears beside it.
TEST_P(FileRefusalRoad, EveryWriterRefusesANameThatIsNoFile) {
  struct Writer {
    const char* name;
    const char* headline;                                    // the start of its box
    std::function<void()> prepare;                           // the window it is reached from
    std::function<std::vector<std::string>(const fs::path&)> write;  // its boxes
  };
  QWidget* journalWin = nullptr;
  // The windows closed, the question about edits not saved answered Yes.
  auto CloseAll = [this] {
    Answers yes;
    CloseChildren();
  };
  setup::ZtcpEditorWindow* tcp = nullptr;
  const Writer writers[] = {
      {"maintenance save", "ﾒﾝﾃﾅﾝｽﾌｧｲﾙを書き込めませんでした。",
       [&] {
         ChooseSlot(kSlotMaint);
         Choose("menuMainMaintMaint");
         ASSERT_NE(W().findChild<MaintInfoWindow*>(QStringLiteral("frmMaintInfo")), nullptr);
         // A maintenance file read first: the window has something to save.
         MaintState st;
         MaintFlags present{};
         present[kSlotMaint] = -1;
         st.HistoryValid[kSlotMaint] = -1;
         std::array<std::int16_t, 15> enabled{};
         for (int s = 0; s < 15; ++s)
           enabled[static_cast<std::size_t>(s)] = App().ini.SlotTable[static_cast<std::size_t>(s)].bEnable;
         const fs::path good = dir_.path / "writers.mnt3";
         ASSERT_EQ(SaveMaintFile(good, st, present, MntLayoutFor(App().SlotProtocol, enabled)), MntError::None);
         Answers a;
         a.file = good;
         picker_.ExpectOk({kSlotMaint});
         Choose("menuDataFileRead");
         ASSERT_EQ(a.Naming(good), "") << Joined(a.texts);
       },
       [&](const fs::path& target) {
         Answers a;
         a.file = target;
         picker_.ExpectOk({kSlotMaint});
         Choose("menuDataFileSave");
         return a.texts;
       }},
      {"storage dump", "ｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟﾌｧｲﾙを書き込めませんでした。",
       [&] {
         CloseAll();
         ChooseSlot(kSlotMaint);
         ASSERT_NO_FATAL_FAILURE(EnterServiceMode());
       },
       [&](const fs::path& target) {
         Answers a;
         a.file = target;
         picker_.ExpectOk({kSlotMaint});
         sim.clear_log();
         Choose("menuMainCeStrage");
         EXPECT_TRUE(sim.log().empty()) << "the device was reached";
         return a.texts;
       }},
      {"CSV export", "異常終了",
       [&] {
         CloseAll();
         tcp = OpenEditorOn<setup::ZtcpEditorWindow>(kSlotTcp);
         ASSERT_NE(tcp, nullptr);
         ASSERT_TRUE(testing::ChooseTab(tcp->Tabs(), zgtcp::kTabCom3));
         TypeInto(Child<QLineEdit>(tcp, "txtCom3Data_0"), "5");
         TypeInto(Child<QLineEdit>(tcp, "txtCom3Data_1"), "user5");
         TypeInto(Child<QLineEdit>(tcp, "txtCom3Data_2"), "secret5");
         ASSERT_TRUE(testing::Click(Child<QPushButton>(tcp, "cmdDone3")));
       },
       [&](const fs::path& target) {
         Answers a;
         a.file = target;
         EXPECT_TRUE(testing::Click(Child<QPushButton>(tcp, "cmdImpExt1_1")));
         return a.texts;
       }},
      {"setup save", "ｾｯﾄｱｯﾌﾟﾌｧｲﾙを保存できませんでした。",
       [] {},
       [&](const fs::path& target) {
         Answers a;
         a.file = target;
         picker_.ExpectOk({kSlotTcp});
         Choose("menuDataFileSave");
         return a.texts;
       }},
      {"journal decryption", "ｼﾞｬｰﾅﾙﾌｧｲﾙの復号に失敗しました。",
       [&] {
         // The program started again: a Zengin editor's slot left with edits stays current.
         ASSERT_NO_FATAL_FAILURE(Start());
         ASSERT_NE(OpenEditorOn<setup::ZtcpEditorWindow>(kSlotJournal), nullptr);
         CloseAll();
         ZgPkg().journal[kSlotJournal].key = "jkey1234";
         if (!JournalCipherKeySource()) JournalCipherKeySource() = [](std::int16_t s) { return GetCipherKey(s); };
         ChooseSlot(kSlotJournal);
         Choose("menuMaintJournalOperation");
         journalWin = W().findChild<QWidget*>(QStringLiteral("frmJournalOperation"));
         ASSERT_NE(journalWin, nullptr);
         const std::string text = "journal line 1\r\n";
         std::vector<std::uint8_t> sealed;
         ASSERT_EQ(AesCryptEncrypt(std::vector<std::uint8_t>(text.begin(), text.end()),
                                   Cp932ToUtf8Lossy(JournalPassword("jkey1234")), sealed),
                   AesCryptStatus::Ok);
         WriteBytes(dir_.path / "good.jnl", std::string(sealed.begin(), sealed.end()));
       },
       [&](const fs::path& target) {
         TypeInto(Child<QLineEdit>(journalWin, "txtJnlOpe_0"), QString::fromStdString((dir_.path / "good.jnl").string()));
         TypeInto(Child<QLineEdit>(journalWin, "txtJnlOpe_1"), QString::fromStdString(target.string()));
         Answers a;
         EXPECT_TRUE(testing::Click(Child<QPushButton>(journalWin, "cmdJnlOpe_2")));
         return a.texts;
       }},
  };
  const NoFile kinds[] = {NoFile::Fifo, NoFile::Device, NoFile::LinkToDevice, NoFile::Folder};
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    ASSERT_NO_FATAL_FAILURE(w.prepare());
    for (NoFile k : kinds) {
      SCOPED_TRACE(NoFileName(k));
      const fs::path folder = Hostiles() / (std::string(w.name) + " " + NoFileName(k));
      fs::create_directories(folder);
      const fs::path target = folder / (std::string(NoFileName(k)) + ".out.cfg5");
      ASSERT_NO_FATAL_FAILURE(MakeNoFile(target, k));
      const std::string node = NodeOf(target);
      testing::HangWatch watch(std::string(w.name) + " onto " + NoFileName(k), 60);
      // The refusal, and (the setup save) the result list after it.
      const std::vector<std::string> texts = w.write(target);
      ASSERT_GE(texts.size(), 1u);
      EXPECT_LE(texts.size(), 2u) << Joined(texts);
      ExpectFileRefusal(texts[0], target);
      EXPECT_EQ(texts[0].rfind(w.headline, 0), 0u) << texts[0];
      EXPECT_NE(texts[0].find("通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。"), std::string::npos) << texts[0];
      for (const std::string& t : texts) EXPECT_EQ(t.find("正常終了"), std::string::npos) << Joined(texts);
      if (texts.size() == 2) {
        EXPECT_NE(texts[1].find("ｴﾗｰ終了"), std::string::npos) << texts[1];
      }
      EXPECT_EQ(NodeOf(target), node);
      EXPECT_EQ(NamesIn(folder), std::vector<std::string>{target.filename().string()});
    }
  }
  kiptel::Setup().SlotModified.fill(0);
}

INSTANTIATE_TEST_SUITE_P(Serial, FileRefusalRoad, ::testing::Values(testing::Road{"serial", false}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

}  // namespace
}  // namespace kiptel
