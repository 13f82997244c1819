// Every writer of a file that holds a secret (passwords, keys, a package's
// texts, a board's memory), each onto an existing file that everyone may
// read: the file it leaves is private (0600) and holds what was written.
#include <QApplication>
#include <QPushButton>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editors/zgtcp/csv.h"
#include "app/editors/zgtcp/qt/editor.h"
#include "app/editors/zgtls/csv.h"
#include "app/editors/zgtls/qt/editor.h"
#include "app/maint/mntfile.h"
#include "app/maint/record.h"
#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/paramfile.h"
#include "app/sheets/mismatch.h"
#include "app/zgpkg/record.h"
#include "platform/aescrypt.h"
#include "platform/zipfile.h"
#include "tests/setupdata/files_support.h"
#include "tests/support/fake_ui.h"
#include "tests/support/file_bytes.h"
#include "tests/support/named_child.h"
#include "tests/support/temp_folder.h"

namespace kiptel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSlot = 2;

// A file that cannot be examined gives 0, which can never equal the 0600 the test expects, so a
// missing target fails the check. The mask 07777 keeps the set-id and sticky bits besides the nine
// permission bits, so a stray one of those shows up as well.
mode_t ModeOf(const fs::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string Text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A Zengin slot loaded in an editor window of its own, as the editors' tests
// set it up.
class SecretFilesTest : public ::testing::Test {
 protected:
  SecretFilesTest() : setup(&layout) {
    // ComNotice() and ZgPkg() live outside the fixture, so the constructor sets them to a known
    // state and the destructor resets them again; otherwise values would carry over into other
    // tests in the same process.
    ComNotice().ComNoticeOff = -1;
    ZgPkgReset();
    app.ModelKind = 2;
    app.CurSlot = kSlot;
    setup.SlotLoaded[kSlot] = kFlagSet;
  }
  ~SecretFilesTest() override {
    ZgPkgReset();
    ComNotice() = {};
  }
  // The environment holds pointers into this fixture's `ui`, so a window built from it must be
  // gone before the fixture is. The windows here are locals of the export steps and end with them.
  FrameEnv Env() {
    FrameEnv env(app, setup, &ui.dialogs, hooks);
    env.mainWindow = &ui.mainWindow;
    return env;
  }
  // The slot's table entry and an emptied record are in place before the window is built on them.
  // Each call wipes the slot's record, so entries are to be added only afterwards.
  std::unique_ptr<setup::ZtcpEditorWindow> Ztcp() {
    app.ini.SlotTable[kSlot].itejun = 8;
    ClearZtcpRecord(ZgPkg().ztcp[kSlot]);
    auto w = std::make_unique<setup::ZtcpEditorWindow>(Env());
    w->show();
    return w;
  }
  // Exports through a Zengin TCP/IP button into `target`: the CSV text
  // the table gives.
  std::string ZtcpExport(const char* button, const fs::path& target, bool remote) {
    // The window comes first because Ztcp() clears the record; entries filled in before this call
    // would be lost.
    auto w = Ztcp();
    ZtcpExtRecord& ext = ZgPkg().ztcp[kSlot];
    // Each of the two tables gets exactly one entry, at index 4 and at index 2, so the count is 1
    // whichever table `remote` selects.
    ext.InAuth[4] = {kInAuthUsed, "user5", "secret5"};
    ext.OutRemote[2] = DefaultOutRemoteRecord(2);
    ext.OutRemote[2].Address = {10, 0, 0, 3};
    ext.OutRemote[2].Phone = "0310";
    ext.OutRemote[2].Port = "80";
    // (the window shows the tables as a read leaves them: Export is offered
    // for a table that holds an entry)
    w->DispForm();
    int count = 0;
    // The expected text comes from the same export function and the same record, taken before the
    // click. The comparison therefore shows that the file holds the table's export in full; it
    // does not check the CSV format itself.
    const std::string expected = remote ? zgtcp::ExportRemoteCsv(ext, count) : zgtcp::ExportAuthCsv(ext, count);
    EXPECT_EQ(count, 1);
    ui::DialogScript script;
    // The save dialog is answered by this script and the message after it by `ui.dialogs`. Both
    // answers must be queued before the click, which runs the export.
    script.Expect(ui::DlgKind::SaveFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(target.string())});
    ui.dialogs.ExpectMessage(kAnswerOk);
    Child<QPushButton>(w.get(), button)->click();
    EXPECT_TRUE(script.done());
    return expected;
  }

  FakeUi ui;
  // Declared before `setup`, which is constructed with its address; members are destroyed in
  // reverse order, so the array also outlives it.
  SlotLayoutArray layout{};
  SetupState setup;
  AppState app;
  DefaultsHooks hooks;
};

TEST_F(SecretFilesTest, EveryWriterOfASecretLeavesAPrivateFileOverOneEveryoneMayRead) {
  struct Writer {
    const char* name;
    const char* file;
    // Writes the file at `target` (the folder holds nothing else it needs
    // but what the writer makes there); returns the content expected.
    std::function<std::string(const fs::path& target)> write;
    // What the file holds, as its reader sees it (its bytes when empty).
    std::function<std::string(const fs::path& target)> read;
  };
  const std::vector<std::uint8_t> plain = Bytes("AuthPassword=pw\r\n");
  const Writer writers[] = {
      {"Zengin TCP/IP authentication table (CSV)", "auth.csv",
       [&](const fs::path& t) { return ZtcpExport("cmdImpExt1_1", t, false); }, nullptr},
      {"Zengin TCP/IP remote table (CSV)", "remote.csv",
       [&](const fs::path& t) { return ZtcpExport("cmdImpExt1_2", t, true); }, nullptr},
      {"Zengin TLS remote table (CSV)", "tls.csv",
       [&](const fs::path& t) {
         app.ini.SlotTable[kSlot].itejun = 83;
         // No helper clears this record, so the entry can be filled in and its export taken before
         // the window is built.
         ZtlsExtRecord& tls = ZgPkg().ztls[kSlot];
         tls.Remote[0] = {1, "0312345678", {192, 168, 1, 10}, "5020", 1};
         const std::string expected = zgtls::ExportTlsRemoteCsv(tls).text;
         setup::ZtlsEditorWindow w(Env());
         ui.dialogs.ExpectFile(t.string());
         ui.dialogs.ExpectMessage(kAnswerOk);
         Child<QPushButton>(&w, "cmdImpExt1_2")->click();
         return expected;
       },
       nullptr},
      {"parameter-mode EXP file", "EXP.txt",
       [&](const fs::path& t) {
         cfgfile::testing::Record record;
         // The call writes a set of files, so the others go beside the target in the same
         // temporary folder. Only the EXP text is given here and the KEY text is left out; the
         // next writer does the reverse.
         paramfile::ParamSlot p{1, 1, 0, record.View()};
         const fs::path d = t.parent_path();
         const paramfile::ParamPaths paths{d / "NET.dat", d / "UCT.dat", t, d / "KEY.txt"};
         EXPECT_TRUE(paramfile::WriteParamOutputFiles(paths, p, std::string("AuthPassword=pw\r\n"), std::nullopt).ok);
         return std::string("AuthPassword=pw\r\n");
       },
       nullptr},
      {"parameter-mode KEY file", "KEY.txt",
       [&](const fs::path& t) {
         cfgfile::testing::Record record;
         paramfile::ParamSlot p{1, 1, 0, record.View()};
         const fs::path d = t.parent_path();
         const paramfile::ParamPaths paths{d / "NET.dat", d / "UCT.dat", d / "EXP.txt", t};
         EXPECT_TRUE(paramfile::WriteParamOutputFiles(paths, p, std::nullopt, std::string("key=0123\r\n")).ok);
         return std::string("key=0123\r\n");
       },
       nullptr},
      {"package archive", "ExParamete.zip",
       [&](const fs::path& t) {
         EXPECT_EQ(ZipWrite(t, {{{"system.conf", plain}}}), ZipError::None);
         return Text(plain);
       },
       [](const fs::path& t) {
         // The archive's own bytes are not the text that went in, so the member is read back out
         // and compared instead.
         std::vector<std::uint8_t> member;
         EXPECT_EQ(ZipReadMember(t, "system.conf", 1 << 20, member), ZipError::None);
         return Text(member);
       }},
      {"member of a package archive", "system.conf",
       [&](const fs::path& t) {
         const fs::path zip = t.parent_path() / "in.zip";
         EXPECT_EQ(ZipWrite(zip, {{{"system.conf", plain}}}), ZipError::None);
         // The member's name equals the target's file name, so extracting into the target's folder
         // lands on the existing file.
         const std::vector<std::string> wanted = {"system.conf"};
         EXPECT_EQ(ZipExtract(zip, wanted, t.parent_path(), 1 << 20), ZipError::None);
         return Text(plain);
       },
       nullptr},
      {"Zengin maintenance archive beside a maintenance file", "m-ztm08.zip",
       [&](const fs::path& t) {
         const fs::path work = t.parent_path() / "work";
         fs::create_directories(work / "Temp");
         WriteBytes(work / GetFnMaint(8), std::string("board memory"));
         // Only index 8 is set, so one archive is expected. Its name joins the stem of "m.mnt3"
         // with the code, giving "m-ztm08.zip", and the returned list must hold that path alone.
         std::vector<std::int32_t> codes(15, 0);
         codes[8] = 8;
         EXPECT_EQ(CopySideArchives((t.parent_path() / "m.mnt3").string(), work, codes),
                   std::vector<fs::path>{t});
         return std::string("board memory");
       },
       nullptr},
      {"decrypted journal", "journal.txt",
       [&](const fs::path& t) {
         // The encrypted input is made beside the target first, so that the decryption is the step
         // that writes over the existing file.
         const fs::path sealed = t.parent_path() / "journal.aes";
         EXPECT_EQ(AesCryptEncryptToFile(plain, "password", sealed), AesCryptStatus::Ok);
         EXPECT_EQ(AesCryptDecryptFile(sealed, t, "password"), AesCryptStatus::Ok);
         return Text(plain);
       },
       nullptr},
  };

  // Each writer gets a fresh folder, but the fixture is shared by all of them, so a writer has to
  // set whatever slot state it depends on itself.
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    TempFolder dir("secret-files");
    const fs::path target = dir.path / w.file;
    WriteBytes(target, std::string("old content"));
    // The mode is set explicitly because the umask decides what a new file gets. With a umask of
    // 077 the old file would already be 0600, and the check below would prove nothing.
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    const std::string expected = w.write(target);
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_EQ(w.read ? w.read(target) : ReadBytes(target), expected);
    // An answer left in the queue means an expected dialog never came, and it would otherwise be
    // handed to the next writer.
    EXPECT_EQ(ui.dialogs.pending(), 0u);
  }
}

}  // namespace
}  // namespace kiptel::testing
