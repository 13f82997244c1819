// The maintenance window as a user drives it, against the device simulator
// over the LAN and over the serial line (pty), with the real libraries:
// opened from its menu item, maintenance information read through the data
// menu and the real slot picker, the error log and a trace paged through,
// the interpretation switched, printed, saved as ".mnt3", closed by its
// close box, and the file opened again in a fresh program. A print given up
// in its choice dialog writes no file.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/maint/qt/maintinfo.h"
#include "app/maint/qt/nacact.h"
#include "app/setupdata/cfgfile/writer.h"
#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/handlers/xfer.h"
#include "tests/maint/gui_util.h"
#include "tests/maint/test_util.h"
#include "tests/support/tab_of.h"
#include "tests/support/device_e2e.h"
#include "tests/support/file_bytes.h"
#include "tests/support/print_dialog.h"
#include "tests/support/real_boxes.h"
#include "tests/support/simulator_ini.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::OnModal;
using testing::Rows;

constexpr int kSlot = 3;
constexpr int kEntries = 60;  // error-log entries the device holds
constexpr int kRecords = 40;  // records of CH1's line trace

std::uint8_t Bcd(int v) { return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10)); }

// Error-log entry i as the device keeps it: the time in BCD, the two symbol
// parts, item 9, the result class, the error code and the terminal address
// high byte first, one detail word and its two bytes.
std::vector<std::uint8_t> DeviceEntry(int i) {
  return {0x10, Bcd(i), 0x05, 'A', 'B', 'C', 'D', 'E', 'F', 0, 1, 0x01, 0xA2, 0x00, static_cast<std::uint8_t>(0x10 + i),
          1,    0xAB,   0xCD};
}

// The device's answer to the line-trace request of CH1 (trace kind 5) of a
// BSC board, from reply byte 16: the module number, the trace area's start S
// and the ring's last byte E (big-endian), then the area: the write position
// (little-endian), the rest of the 8-byte header and a ring of one record
// more than kRecords, of 8 bytes each, the last not yet written (the ring has
// not wrapped).
std::vector<std::uint8_t> TraceReply() {
  constexpr std::uint16_t kStart = 0x1000;
  constexpr std::uint16_t kLast = kStart + 8 + (kRecords + 1) * 8 - 1;
  constexpr std::uint16_t kWrite = kStart + kRecords * 8;  // the device adds the header's 8
  std::vector<std::uint8_t> r = {7, 0, 0, 0, kStart >> 8, kStart & 0xFF, kLast >> 8, kLast & 0xFF};
  r.push_back(kWrite & 0xFF);
  r.push_back(kWrite >> 8);
  r.insert(r.end(), 6, 0);
  for (int n = 0; n <= kRecords; ++n) {
    const bool written = n < kRecords;
    const std::uint8_t rec[8] = {static_cast<std::uint8_t>(written ? 0x02 : 0), static_cast<std::uint8_t>(written ? 0x3F : 0),
                                 static_cast<std::uint8_t>(written ? n : 0), 0, 0, 0, 0, 0};
    r.insert(r.end(), rec, rec + 8);
  }
  return r;
}

void ClickTab(QTabWidget* tabs, int index) {
  EXPECT_TRUE(testing::ChooseTab(tabs, index));
}

void ExpectScript(const ui::DialogScript& script) {
  for (const auto& f : script.failures()) ADD_FAILURE() << f.toStdString();
  EXPECT_TRUE(script.done());
}

// Answers every box while it lives: a question with `question`, any other
// box with OK; keeps the texts.
class AnswerEvery {
 public:
  explicit AnswerEvery(ui::DlgAnswer question) {
    ui::Dialogs::SetAnswerer([this, question](const ui::DialogRequest& r) {
      texts << r.text;
      return ui::DialogResponse{r.buttons == ui::DlgButtons::YesNo ? question : ui::DlgAnswer::Ok, {}};
    });
  }
  ~AnswerEvery() { ui::Dialogs::SetAnswerer(nullptr); }
  AnswerEvery(const AnswerEvery&) = delete;
  AnswerEvery& operator=(const AnswerEvery&) = delete;
  QStringList texts;
};

class MaintWindowRoad : public ::testing::TestWithParam<testing::Road> {
 protected:
  // The slot's protocol code in the ini (BSC unless a fixture says otherwise).
  virtual std::map<int, int> Codes() const { return {}; }

  void SetUp() override {
    ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr) << "run through ctest (modem-line shim)";
    testing::WriteSimulatorIni(dir.path / "Kiptel2.ini", GetParam().lan, sim, {kSlot}, Codes(), /*tftpPort=*/0);
    setenv("KIPTELDIR", dir.path.c_str(), 1);
    // The slot's maintenance information in the device.
    devsim::SlotMemory& mem = sim.memory(kSlot);
    if (GetParam().lan) {
      // Error-log memory: the write pointer at the first ring entry (the
      // oldest), then 455 entries of 36 bytes.
      std::vector<std::uint8_t> image(kErrorLogImageSize, 0);
      image[0] = 0x04;
      image[1] = 0x50;
      for (int i = 0; i < kEntries; ++i) {
        const auto e = DeviceEntry(i);
        std::copy(e.begin(), e.end(), image.begin() + 4 + 36 * i);
      }
      mem.write(0x3000, 0x5000, image);
    } else {
      std::vector<std::uint8_t> list;
      for (int i = 0; i < kEntries; ++i) {
        const auto e = DeviceEntry(i);
        list.insert(list.end(), e.begin(), e.end());
      }
      mem.values["errorlog"] = list;
    }
    mem.values["trace:5"] = TraceReply();
    const char prg1[] = "TQ5180\0\0KIPPRG1\0V1.00\0\0\0250101\0";  // type, name, version, date: 8 bytes each
    mem.write(0xF7F0, 0x0000, std::span(reinterpret_cast<const std::uint8_t*>(prg1), 32));
  }
  void TearDown() override {
    StopProgram();
    Device() = nullptr;
    Ui() = {};
    unsetenv("KIPTELDIR");
    ResetAppState();
    ResetShellState();
  }

  // Ends the program: the main window goes, the serial port is given back.
  void StopProgram() {
    w.reset();
    if (libs && !GetParam().lan) testing::CloseSimulatorCom(*libs);
  }
  // Starts Kiptel2 on the folder: ini, connection, main window 800 x 600.
  void StartProgram() {
    StopProgram();
    Ui() = {};
    ResetAppState();
    ResetShellState();
    kiptel::Setup().Reset();
    InitAppPaths();
    Ui().dialogs = &dialogs;
    libs = std::make_unique<DeviceLibs>(KIPTEL_STAGE);
    api = std::make_unique<LibraryDeviceApi>(*libs);
    Device() = api.get();
    w = std::make_unique<MainWindow>(StartParams{}, *libs);
    ASSERT_TRUE(w->Load());
    w->resize(800, 600);
    w->show();
  }
  void Trigger(const char* name) { testing::TriggerMenu(*w, name); }
  // The maintenance window, on the slot of the test.
  MaintInfoWindow* OpenWindow() {
    Trigger("menuMainMaintMaint");
    Trigger("menuSlotCheck_3");
    return w->findChild<MaintInfoWindow*>(QStringLiteral("frmMaintInfo"));
  }
  static void ConfirmPicker(bool tickSlot) {
    OnModal(QStringLiteral("frmSlotSetup"), [tickSlot](QWidget* picker) {
      if (tickSlot) {
        EXPECT_TRUE(testing::Click(picker->findChild<QCheckBox*>(QStringLiteral("chkSlot_%1").arg(kSlot))));
      }
      EXPECT_TRUE(testing::Click(picker->findChild<QPushButton*>(QStringLiteral("cmdOk"))));
    });
  }
  // "KOBからの読込" of the slot; the result list says `result`.
  void ReadFromDevice(const char* result = "正常終了") {
    ui::DialogScript script;
    script.ExpectMessage(QString::fromUtf8(result) + QStringLiteral("\r  ｽﾛｯﾄ3"), {});
    ConfirmPicker(true);
    Trigger("menuDataKobRead");
    ExpectScript(script);
  }
  // "ﾌｧｲﾙへの保存" under the name typed into the save dialog, or "ﾌｧｲﾙから
  // の読込" of the file; the box that ends it says `message` (empty: any).
  // A file refused before the slot picker: `picker` false.
  void FileCommand(bool save, const fs::path& file, const QString& message, bool picker = true) {
    ui::DialogScript script;
    script.Expect(save ? ui::DlgKind::SaveFile : ui::DlgKind::OpenFile, {}, {},
                  {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage(message, {});
    if (picker) ConfirmPicker(false);
    Trigger(save ? "menuDataFileSave" : "menuDataFileRead");
    ExpectScript(script);
  }
  void SaveAs(const fs::path& typed, const QString& message = {}) { FileCommand(true, typed, message); }
  void OpenFile(const fs::path& file, const QString& message = {}, bool picker = true) {
    FileCommand(false, file, message, picker);
  }
  // "KOBからの読込" of the slot with every question answered `answer`; the
  // texts of the boxes, the result list last.
  QStringList ReadAnswering(ui::DlgAnswer answer) {
    AnswerEvery answers(answer);
    ConfirmPicker(true);
    Trigger("menuDataKobRead");
    return answers.texts;
  }

  devsim::Simulator sim;
  testing::SimulatorCom com{sim};
  testing::MaintDir dir{"maint_road"};
  ui::CoreDialogs dialogs;
  std::unique_ptr<DeviceLibs> libs;
  std::unique_ptr<LibraryDeviceApi> api;
  std::unique_ptr<MainWindow> w;
};

TEST_P(MaintWindowRoad, ReadPageInterpretPrintSaveAndReopen) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  MaintInfoWindow* win = OpenWindow();
  ASSERT_NE(win, nullptr);
  auto* errLog = win->findChild<QTableWidget*>("grdMente");
  auto* trace = win->findChild<QTableWidget*>("grdTrace");
  auto* tabs = win->findChild<QTabWidget*>("stabMaint");

  // Read from the device; the progress shows while the read runs.
  QStringList progress;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const QString t = w->Panel(3)->text();
    if (!t.isEmpty() && (progress.isEmpty() || progress.back() != t)) progress << t;
  });
  sampler.start(0);
  {
    ui::DialogScript script;
    script.ExpectMessage(QStringLiteral("正常終了\r  ｽﾛｯﾄ3"), {});  // the per-slot result list
    ConfirmPicker(true);
    Trigger("menuDataKobRead");
    ExpectScript(script);
  }
  sampler.stop();
  EXPECT_FALSE(progress.isEmpty());
  EXPECT_EQ(App().MaintInfoPresent[kSlot], -1);
  EXPECT_EQ(win->findChild<QLabel*>("lblSource")->text(), "KOB");

  // The error log, paged by ten rows.
  ASSERT_EQ(errLog->rowCount(), kEntries);
  EXPECT_EQ(errLog->item(0, 1)->text(), "10:00:05");
  EXPECT_EQ(errLog->item(0, 3)->text(), "01A2OK");
  EXPECT_EQ(errLog->item(24, 4)->text(), "0028");
  EXPECT_EQ(errLog->item(24, 5)->text(), "ABCD ");
  EXPECT_EQ(win->findChild<QLabel*>("lblRecord")->text(), QString::number(kEntries));
  // (The top row: data row 1 is the grid's row 0, and the grid scrolls by rows.)
  EXPECT_TRUE(testing::Click(win->findChild<QPushButton*>("cmdErrPageDown")));
  EXPECT_EQ(errLog->verticalScrollBar()->value(), 10);
  EXPECT_TRUE(testing::Click(win->findChild<QPushButton*>("cmdErrPageTop")));
  EXPECT_EQ(errLog->verticalScrollBar()->value(), 0);
  EXPECT_EQ(win->findChild<QLabel*>("lblType_2")->text(), "TQ5180");  // row 2: PRG1

  // The trace of CH1, paged, then read as LAPB frames instead of BSC.
  ClickTab(tabs, 1);
  ASSERT_EQ(trace->rowCount(), kRecords);
  EXPECT_EQ(trace->item(14, 3)->text(), "0E");
  EXPECT_EQ(win->findChild<QLabel*>("lblModule")->text(), "7");
  QScrollBar* traceBar = trace->verticalScrollBar();
  EXPECT_TRUE(testing::Click(win->findChild<QPushButton*>("cmdTracePageDown")));
  EXPECT_TRUE(testing::Click(win->findChild<QPushButton*>("cmdTracePageDown")));
  EXPECT_EQ(traceBar->value(), 20);
  EXPECT_TRUE(testing::Click(win->findChild<QPushButton*>("cmdTracePageUp")));
  EXPECT_EQ(traceBar->value(), 10);
  EXPECT_TRUE(testing::Click(win->findChild<QPushButton*>("cmdTracePageTop")));
  EXPECT_EQ(traceBar->value(), 0);
  EXPECT_TRUE(win->findChild<QRadioButton*>("optHonyaku_0")->isChecked());
  const QStringList bscRows = Rows(trace);
  EXPECT_TRUE(testing::Click(win->findChild<QRadioButton*>("optHonyaku_2")));
  EXPECT_TRUE(win->findChild<QRadioButton*>("optHonyaku_2")->isChecked());
  EXPECT_FALSE(win->findChild<QRadioButton*>("optHonyaku_0")->isChecked());
  EXPECT_TRUE(win->findChild<QGroupBox*>("fraHeader")->isVisible());  // LAPB's counters
  EXPECT_NE(Rows(trace), bscRows);
  EXPECT_TRUE(testing::Click(win->findChild<QRadioButton*>("optHonyaku_0")));
  EXPECT_EQ(Rows(trace), bscRows);
  const QStringList errRows = Rows(errLog);

  // Printed: the error log and CH1's trace, as chosen.
  {
    const fs::path pdf = dir.path / "maint.pdf";
    const testing::PdfPrinter printer(pdf);
    OnModal(QStringLiteral("frmMaintPrint"), [](QWidget* dlg) {
      EXPECT_TRUE(testing::Click(dlg->findChild<QCheckBox*>("chkErrLogInfo")));
      EXPECT_TRUE(testing::Click(dlg->findChild<QCheckBox*>("chkTreaceInfoCH_1")));
      EXPECT_TRUE(testing::Click(dlg->findChild<QPushButton*>("cmdOK")));
    });
    Trigger("menuPrintExec");
    const std::string text = testing::Squeeze(testing::PdfText(pdf, dir.path / "maint.txt"));
    EXPECT_NE(text.find("ﾒﾝﾃﾅﾝｽ情報-ｴﾗｰﾛｸﾞ"), std::string::npos) << text;
    EXPECT_NE(text.find("ﾚｺｰﾄﾞ数：60"), std::string::npos);
    EXPECT_NE(text.find("10:24:05"), std::string::npos);
    EXPECT_NE(text.find("ﾒﾝﾃﾅﾝｽ情報-ﾄﾚｰｽ"), std::string::npos);
    EXPECT_NE(text.find("翻訳形式：BSC"), std::string::npos);
    EXPECT_NE(text.find("読込元：KOB"), std::string::npos);
    EXPECT_EQ(text.find("ﾒﾝﾃﾅﾝｽ情報-ﾋｽﾄﾘ"), std::string::npos);
    EXPECT_EQ(text.find("CH：2"), std::string::npos);
  }

  // Saved as ".mnt3".
  const fs::path file = dir.path / "Data" / "read.mnt3";
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::SaveFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage({}, {});  // the result list
    ConfirmPicker(false);
    Trigger("menuDataFileSave");
    ExpectScript(script);
  }
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(win->findChild<QLabel*>("lblSource")->text(), QString::fromStdString(file.string()));

  // Closed by its close box.
  auto* sub = qobject_cast<QMdiSubWindow*>(win->parentWidget());
  ASSERT_NE(sub, nullptr);
  sub->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(App().WindowRegistry.IsWindowOpen(static_cast<int>(ChildKind::MaintInfo)));

  // A fresh program opens the file and shows the same rows.
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  win = OpenWindow();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->findChild<QTableWidget*>("grdMente")->item(0, 1), nullptr);
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage({}, {});
    ConfirmPicker(false);
    Trigger("menuDataFileRead");
    ExpectScript(script);
  }
  EXPECT_EQ(Rows(win->findChild<QTableWidget*>("grdMente")), errRows);
  EXPECT_EQ(Rows(win->findChild<QTableWidget*>("grdTrace")), bscRows);
  EXPECT_EQ(win->findChild<QLabel*>("lblType_2")->text(), "TQ5180");
}

// What the maintenance window shows of the slot: the error log, CH1's
// trace, the source and PRG1's type.
QStringList Shown(MaintInfoWindow* win) {
  return Rows(win->findChild<QTableWidget*>("grdMente")) + Rows(win->findChild<QTableWidget*>("grdTrace")) +
         QStringList{win->findChild<QLabel*>("lblSource")->text(), win->findChild<QLabel*>("lblType_2")->text()};
}

// A read that fails keeps what the slot showed: every item failing with Yes
// to each question, and a No at the first question.
TEST_P(MaintWindowRoad, FailedRereadKeepsWhatTheSlotShowed) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  MaintInfoWindow* win = OpenWindow();
  ASSERT_NE(win, nullptr);
  ReadFromDevice();
  const QStringList before = Shown(win);
  ASSERT_EQ(win->findChild<QTableWidget*>("grdMente")->rowCount(), kEntries);

  devsim::FaultSpec fault;
  fault.kind = devsim::Fault::kStatus;
  fault.sticky = true;  // every request of the device fails
  sim.inject(fault);
  for (const ui::DlgAnswer answer : {ui::DlgAnswer::Yes, ui::DlgAnswer::No}) {
    const QStringList texts = ReadAnswering(answer);
    ASSERT_GE(texts.size(), 2);
    EXPECT_TRUE(texts.front().startsWith(QStringLiteral("通信ｴﾗｰ("))) << texts.front().toStdString();
    EXPECT_TRUE(texts.back().contains(QStringLiteral("ｴﾗｰ終了"))) << texts.back().toStdString();
    EXPECT_EQ(Shown(win), before);
    EXPECT_EQ(App().MaintInfoPresent[kSlot], -1);
  }
  // What was kept is what a save writes.
  sim.clear_faults();
  const fs::path file = dir.path / "Data" / "kept.mnt3";
  SaveAs(file);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  win = OpenWindow();
  ASSERT_NE(win, nullptr);
  OpenFile(file);
  QStringList reread = Shown(win);
  reread[reread.size() - 2] = before[before.size() - 2];  // the source now names the file
  EXPECT_EQ(reread, before);
}

// "ﾌｧｲﾙへの保存" of a name typed without extension saves ".mnt3", which reads
// back whole, and so does a copy of it under a name of the oldest format (a
// file of the current format is told by its size); a file too short for the
// records of the format its name gives is refused with nothing changed.
TEST_P(MaintWindowRoad, NameWithoutExtensionIsSavedAsMnt3) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  MaintInfoWindow* win = OpenWindow();
  ASSERT_NE(win, nullptr);
  ReadFromDevice();
  const QStringList rows = Rows(win->findChild<QTableWidget*>("grdMente"));
  const fs::path typed = dir.path / "Data" / "noext";
  const fs::path saved = dir.path / "Data" / "noext.mnt3";
  SaveAs(typed);
  ASSERT_TRUE(fs::exists(saved));
  EXPECT_FALSE(fs::exists(typed));
  EXPECT_EQ(win->findChild<QLabel*>("lblSource")->text(), QString::fromStdString(saved.string()));

  fs::copy_file(saved, typed);
  const fs::path cut = dir.path / "Data" / "cut";
  const std::string bytes = testing::ReadBytes(saved);
  testing::WriteBytes(cut, bytes.substr(0, bytes.size() / 2));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  win = OpenWindow();
  ASSERT_NE(win, nullptr);
  OpenFile(cut,
           QStringLiteral("ﾒﾝﾃﾅﾝｽﾌｧｲﾙの形式が正しくありません。\r\n") + QString::fromStdString(cut.string()) +
               QStringLiteral("\r\nﾌｧｲﾙが途中で切れています。"),
           false);
  EXPECT_EQ(win->findChild<QTableWidget*>("grdMente")->item(0, 1), nullptr);
  EXPECT_EQ(App().MaintInfoPresent[kSlot], 0);
  OpenFile(typed);
  EXPECT_EQ(Rows(win->findChild<QTableWidget*>("grdMente")), rows);
  EXPECT_EQ(App().MaintInfoPresent[kSlot], -1);
  OpenFile(saved);
  EXPECT_EQ(Rows(win->findChild<QTableWidget*>("grdMente")), rows);
}

// 印刷実行 into a PDF file, given up at any step: ｷｬﾝｾﾙ in the print dialog
// (the file's name typed), or ｷｬﾝｾﾙ or Esc in ﾒﾝﾃﾅﾝｽ情報の印刷 (a box ticked
// first): nothing is printed. The file, chosen in the print dialog (typed
// over its file name, its replacing confirmed when it is there) or given by
// KIPTEL_PRINT_PDF, stays as it was, none is made where there was none, and
// nothing is left beside it. The same print with 印刷実行 then writes the
// file, the page break after its last section making no empty page.
TEST_P(MaintWindowRoad, PrintGivenUpAtAnyStepWritesNoFile) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NE(OpenWindow(), nullptr);
  ReadFromDevice();
  const fs::path folder = dir.path / "printouts";
  fs::create_directories(folder);
  const fs::path pdf = folder / "maint.pdf";
  enum class Way { Dialog, DialogCancelled, Env };
  // 印刷実行 through the print dialog or with the PDF file of the
  // environment; `choice` answers ﾒﾝﾃﾅﾝｽ情報の印刷 (none when the print dialog
  // is cancelled).
  const auto print = [&](Way way, const std::function<void(QWidget*)>& choice) {
    if (way != Way::DialogCancelled) testing::OnModalNamed(QStringLiteral("frmMaintPrint"), choice);
    if (way == Way::Env) {
      const testing::PdfPrinter printer(pdf);
      Trigger("menuPrintExec");
      return;
    }
    testing::WithModal([&](QWidget* dlg) { testing::AnswerPrintDialog(dlg, pdf, way == Way::Dialog); },
                       [&] { Trigger("menuPrintExec"); });
  };
  struct Case {
    Way way;
    bool escape;
    bool oldFile;
  };
  const Case cases[] = {
      {Way::DialogCancelled, false, true}, {Way::DialogCancelled, false, false},
      {Way::Dialog, false, true},          {Way::Dialog, true, true},
      {Way::Dialog, false, false},         {Way::Dialog, true, false},
      {Way::Env, false, true},             {Way::Env, true, true},
      {Way::Env, false, false},            {Way::Env, true, false},
  };
  for (const Case& c : cases) {
    const char* way = c.way == Way::Env ? "KIPTEL_PRINT_PDF" : c.way == Way::Dialog ? "print dialog" : "print dialog cancelled";
    SCOPED_TRACE(::testing::Message() << way << ", " << (c.escape ? "Esc" : "ｷｬﾝｾﾙ") << ", "
                                      << (c.oldFile ? "old file" : "no file"));
    fs::remove(pdf);
    if (c.oldFile) testing::WriteBytes(pdf, "old printout");
    App().PickCancelled = 0;
    print(c.way, [&c](QWidget* dlg) {
      EXPECT_TRUE(testing::Click(dlg, "chkVersionInfo"));
      if (c.escape) {
        EXPECT_TRUE(testing::PressKey(Qt::Key_Escape));
      } else {
        EXPECT_TRUE(testing::Click(dlg, "cmdCancel"));
      }
    });
    ASSERT_TRUE(testing::hands_detail::WaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(App().PickCancelled, c.way == Way::DialogCancelled ? 0 : 1);
    EXPECT_EQ(fs::exists(pdf), c.oldFile);
    if (c.oldFile) {
      const std::string bytes = testing::ReadBytes(pdf);
      EXPECT_TRUE(bytes == "old printout") << "rewritten, now " << bytes.size() << " bytes";
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), c.oldFile ? 1 : 0);
    EXPECT_FALSE(w->Frame().Waiting());
  }
  for (const Way way : {Way::Dialog, Way::Env}) {
    SCOPED_TRACE(way == Way::Dialog ? "print dialog, printed" : "KIPTEL_PRINT_PDF, printed");
    testing::WriteBytes(pdf, "old printout");
    print(way, [](QWidget* dlg) {
      EXPECT_TRUE(testing::Click(dlg, "chkErrLogInfo"));
      EXPECT_TRUE(testing::Click(dlg, "chkHistoryInfo"));
      EXPECT_TRUE(testing::Click(dlg, "cmdOK"));
    });
    const std::string text = testing::PdfText(pdf, dir.path / "maint.txt");
    EXPECT_NE(testing::Squeeze(text).find("ﾒﾝﾃﾅﾝｽ情報-ｴﾗｰﾛｸﾞ"), std::string::npos) << text;
    EXPECT_NE(testing::Squeeze(text).find("ﾒﾝﾃﾅﾝｽ情報-ﾋｽﾄﾘ"), std::string::npos) << text;
    // Each section ends with a page break: the last one makes no empty page.
    const std::vector<std::string> pages = testing::PdfPages(text);
    ASSERT_GE(pages.size(), 2u);
    for (std::size_t n = 0; n < pages.size(); ++n) EXPECT_FALSE(testing::BlankPage(pages[n])) << "page " << n + 1;
  }
}

// A save the file-size limit refuses ("ulimit -f": the program lives on, its
// signal ignored) says that the file could not be written and why, and the
// file saved before stays whole.
TEST_P(MaintWindowRoad, FailedSaveSaysTheFileCouldNotBeWritten) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  MaintInfoWindow* win = OpenWindow();
  ASSERT_NE(win, nullptr);
  ReadFromDevice();
  const fs::path file = dir.path / "Data" / "m.mnt3";
  SaveAs(file);
  const std::vector<std::uint8_t> saved = testing::ReadAll(file);
  ASSERT_FALSE(saved.empty());
  {
    const testing::FileSizeLimit limit(1000, testing::FileSizeSignal::AsItIs);
    SaveAs(file, QStringLiteral("ﾒﾝﾃﾅﾝｽﾌｧｲﾙを書き込めませんでした。元のﾌｧｲﾙは変更していません。\r\n") +
                     QString::fromStdString(file.string() + "\r\n" + testing::PastFileSizeLimit(1000)));
  }
  EXPECT_EQ(testing::ReadAll(file), saved);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "Data"), fs::directory_iterator()), 1);
}

// A Zengin board (code 81): its maintenance archive arrives by TFTP (LAN) or
// block transfer (serial) into the Temp folder.
class ZenginMaintRoad : public MaintWindowRoad {
 protected:
  std::map<int, int> Codes() const override { return {{kSlot, 81}}; }
  void SetUp() override {
    MaintWindowRoad::SetUp();
    archive.resize(20000);
    for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = static_cast<std::uint8_t>(i * 7 + 1);
    sim.memory(kSlot).values[GetParam().lan ? devsim::xfer::kTftpServe : devsim::xfer::kMainteOut] = archive;
  }
  std::vector<std::uint8_t> archive;
};

// The files of a folder by name, with their bytes.
std::map<std::string, std::vector<std::uint8_t>> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = testing::ReadAll(e.path());
  return files;
}

// A Temp folder that takes no more bytes during the archives' transfer (the
// file-size limit reached: the program lives on, its signal ignored) is
// named with its cause, not the line, in one question for the whole read;
// the archives and the history read before stay, and nothing of the failed
// transfer is left behind.
TEST_P(ZenginMaintRoad, ATempPastTheFileSizeLimitIsNamedAndTheEarlierArchivesStay) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  MaintInfoWindow* win = OpenWindow();
  ASSERT_NE(win, nullptr);
  ReadFromDevice();
  ASSERT_EQ(testing::ReadAll(dir.path / GetFnMaint(kSlot)), archive);
  const auto temp = FolderFiles(dir.path / "Temp");
  const QStringList before = Shown(win);

  QStringList texts;
  {
    const testing::FileSizeLimit limit(1000, testing::FileSizeSignal::AsItIs);
    texts = ReadAnswering(ui::DlgAnswer::Yes);
  }
  ASSERT_EQ(texts.size(), 2) << texts.join("\n----\n").toStdString();  // one question, then the result list
  const QStringList lines = texts[0].split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines.value(0), QStringLiteral("作業用ﾌｫﾙﾀﾞにﾌｧｲﾙを書き込めませんでした。")) << texts[0].toStdString();
  EXPECT_TRUE(lines.contains(QString::fromStdString((dir.path / "Temp").string()))) << texts[0].toStdString();
  EXPECT_TRUE(lines.contains(QString::fromStdString(testing::PastFileSizeLimit(1000)))) << texts[0].toStdString();
  EXPECT_FALSE(texts[0].contains(QStringLiteral("通信")));
  EXPECT_TRUE(texts.back().contains(QStringLiteral("ｴﾗｰ終了"))) << texts.back().toStdString();
  EXPECT_EQ(FolderFiles(dir.path / "Temp"), temp);
  EXPECT_EQ(Shown(win), before);
  EXPECT_EQ(App().MaintInfoPresent[kSlot], -1);
}

// "ﾌｧｲﾙからの読込(&R)" of the NAC/ACT view: the tables of the slots a setup
// file holds, computed by the serial library's builders.
TEST(NacActWindowFile, SectionsOfTheFileGiveTheirSlotsTables) {
  testing::MaintDir dir{"nacact_file"};
  testing::GuiProgram p(3);
  DeviceLibs libs{KIPTEL_STAGE};
  LibraryDeviceApi api{libs};
  Device() = &api;
  App().ServiceMode = -1;
  p.w->SetMenuBar();
  NacActTables() = NacActState{};
  NacActTables().nacLoaded[5] = NacActTables().actLoaded[5] = -1;  // read from a device before

  // A setup file with sections for slots 0 and 3; slot 3's own network is
  // 192.168.7.x with LA 1, one destination lies in 10.20.30.x.
  cfgfile::SetupFileContent content;
  std::array<std::vector<std::uint8_t>, 15> records;
  for (int s : {0, 3}) {
    auto& bytes = records[static_cast<std::size_t>(s)];
    bytes.assign(cfgfile::kStdRecordSize, 0);
    cfgfile::RecordView rec{bytes, false};
    rec.SetProtocolCode(s == 0 ? 1 : 0);
    const std::int32_t ip[4] = {192, 168, 7, 10 + s};
    for (int k = 0; k < 4; ++k) rec.SetCmn32(cfgfile::kCmnIp + 4 * static_cast<std::size_t>(k), ip[k]);
    rec.SetCmn32(cfgfile::kCmnLa, 1);
    const std::int32_t dest[4] = {10, 20, 30, 40};
    for (int k = 0; k < 4; ++k) rec.SetCmn32(cfgfile::kCmnDest + 4 * static_cast<std::size_t>(k), dest[k]);
    content.slotData[static_cast<std::size_t>(s)] = {true, rec, 0};
  }
  const fs::path file = dir.path / "net.cfg5";
  {
    const std::string text = cfgfile::BuildSetupFileText(content, true);
    std::ofstream(file, std::ios::binary) << text;
  }

  p.Trigger("menuMainCeNacAct");
  auto* view = p.w->findChild<NacActWindow*>(QStringLiteral("frmNacActTbl"));
  ASSERT_NE(view, nullptr);
  // A file that does not exist changes nothing.
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString((dir.path / "none.cfg5").string())});
    script.ExpectMessage(QStringLiteral("\r\n該当ファイルが存在しません。\r\n"), {});
    p.Trigger("menuDataFileRead");
    ExpectScript(script);
  }
  EXPECT_EQ(NacActTables().nacLoaded[5], -1);
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage(QStringLiteral("正常終了\r  MCU  ｽﾛｯﾄ3"), {});  // the slots whose tables were computed
    p.Trigger("menuDataFileRead");
    ExpectScript(script);
  }
  EXPECT_EQ(p.picker.modes, std::vector<std::int16_t>{4});
  EXPECT_EQ(NacActTables().nacLoaded[5], 0);  // not in the file: no longer shown
  EXPECT_EQ(NacActTables().actLoaded[3], -1);
  auto* nac = view->findChild<QTableWidget*>("grdNac");
  const QStringList own = {"1", "192", "168", "7"};
  const QStringList dest = {"2", "10", "20", "30"};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(nac->item(0, c)->text(), own[c]) << c;
    EXPECT_EQ(nac->item(1, c)->text(), dest[c]) << c;
  }
  EXPECT_TRUE(p.w->Action("menuPrint")->isEnabled());
  Device() = nullptr;
}

// "ﾌｧｲﾙへの保存" writes the file off the window's thread: while it is
// written the busy window is up and the window's event loop turns (a timer
// sees the frame's worker at the work). The user meets what they met before,
// in the same order: the file dialog, the slot picker, then the result list,
// or, when the file cannot be written, the box that names it and its cause.
TEST_P(MaintWindowRoad, FileSaveWritesOffTheWindowThreadAndAsksAsBefore) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NE(OpenWindow(), nullptr);
  ReadFromDevice();
  struct Case {
    const char* name;
    fs::path file;
    const char* box;  // the start of the box that ends the command
  };
  const Case cases[] = {
      {"saved", dir.path / "Data" / "saved.mnt3", "正常終了"},
      {"folder missing", dir.path / "none" / "lost.mnt3", "ﾒﾝﾃﾅﾝｽﾌｧｲﾙを書き込めませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> order;
    ui::Dialogs::SetAnswerer([&order, &c](const ui::DialogRequest& r) {
      if (r.kind == ui::DlgKind::SaveFile) {
        order.push_back("file dialog");
        return ui::DialogResponse{ui::DlgAnswer::Ok, QString::fromStdString(c.file.string())};
      }
      order.push_back(r.text.startsWith(QString::fromUtf8(c.box)) ? "the box" : "box: " + r.text.toStdString());
      return ui::DialogResponse{ui::DlgAnswer::Ok, {}};
    });
    const std::string seen = "written while the window lives";
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&order, &seen] {
      const ui::LongOpFrame* frame = ui::LongOpFrame::Current();
      if (frame != nullptr && frame->DeviceWorkRunning() && frame->Busy() != nullptr &&
          std::find(order.begin(), order.end(), seen) == order.end())
        order.push_back(seen);
    });
    sampler.start(0);
    testing::WithModal(
        [&order](QWidget* picker) {
          order.push_back("picker");
          testing::Click(picker, "cmdOk");
        },
        [&] { testing::ChooseMenu(*w, "menuDataFileSave"); });
    sampler.stop();
    ui::Dialogs::SetAnswerer(nullptr);
    const bool saved = c.file.parent_path().filename() == "Data";
    std::vector<std::string> expected = {"file dialog", "picker", "the box"};
    if (saved) {
      expected.insert(expected.begin() + 2, seen);
    } else {
      // A folder that is not there refuses the file at once: the work may
      // end before the loop turns.
      order.erase(std::remove(order.begin(), order.end(), seen), order.end());
    }
    EXPECT_EQ(order, expected);
    EXPECT_EQ(fs::exists(c.file), saved);
  }
}

// ﾒﾝﾃﾅﾝｽ情報 opened from its menu item, then the first KOBからの読込 from the
// menu and OK on the real result box with Enter: the focus stands on a
// control of the sheet shown that shows it, and Tab goes on from there into
// the sheet, not to "閉じる". (The window gave its first focus to the
// read-source label, which shows none.)
TEST_P(MaintWindowRoad, TheFocusIsShownInTheSheetAfterTheFirstRead) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  MaintInfoWindow* win = OpenWindow();
  ASSERT_NE(win, nullptr);
  auto* tabs = win->findChild<QTabWidget*>("stabMaint");
  ASSERT_NE(tabs, nullptr);
  const auto focusIn = [&](const char* when) {
    QWidget* f = QApplication::focusWidget();
    ASSERT_NE(f, nullptr) << when;
    EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(f) && (f->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
        << when << ": the focus is on " << f->objectName().toStdString();
  };
  testing::hands_detail::WaitFor([] { return QApplication::focusWidget() != nullptr; });
  focusIn("opened");
  {
    testing::RealBoxes boxes(w.get());
    ConfirmPicker(true);
    Trigger("menuDataKobRead");
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(" | ").toStdString();
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("正常終了"))) << boxes.texts[0].toStdString();
  }
  testing::hands_detail::WaitFor([] { return QApplication::focusWidget() != nullptr; });
  focusIn("after the read");
  ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
  QWidget* next = QApplication::focusWidget();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next->objectName(), QStringLiteral("cmdClose"));
  EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(next)) << "Tab goes to " << next->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, MaintWindowRoad,
                         ::testing::Values(testing::Road{"lan", true}, testing::Road{"serial", false}),
                         [](const ::testing::TestParamInfo<testing::Road>& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Roads, ZenginMaintRoad,
                         ::testing::Values(testing::Road{"lan", true}, testing::Road{"serial", false}),
                         [](const ::testing::TestParamInfo<testing::Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel
