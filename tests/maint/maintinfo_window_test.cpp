// The maintenance window on the real main window, opened and driven through
// the menus: old maintenance files, tab rules, channel choice, menus and the
// print choice. Files stand in for the device here; the simulator roads are
// in maint_road_test.cpp.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QMdiArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "app/maint/mntfile.h"
#include "app/maint/qt/maintinfo.h"
#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/printing/printer.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "tests/maint/gui_util.h"
#include "tests/maint/test_util.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::GuiProgram;
using testing::OnModal;
using Bytes = std::vector<std::uint8_t>;

// Little-endian writer of a file image.
struct Image {
  Bytes b;
  void I16(std::int16_t v) { U(static_cast<std::uint32_t>(static_cast<std::uint16_t>(v)), 2); }
  void I32(std::int32_t v) { U(static_cast<std::uint32_t>(v), 4); }
  void U(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Text(const char* s, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) b.push_back(i < std::strlen(s) ? static_cast<std::uint8_t>(s[i]) : 0);
  }
  void Zeros(std::size_t n) { b.insert(b.end(), n, 0); }
};

constexpr int kSlot = 2;
constexpr double kNewYear2025Noon = 45658.5;  // 1 January 2025 12:00, days since 30 December 1899

// A maintenance file of an older format (".mnt2", or ".mnt" when `mnt`),
// written as the old program wrote it, for a configuration in which every
// slot has a record with four trace blocks. Slot 2 holds twelve error-log
// entries, one BSC line-trace record on CH1, eleven history records and its
// versions; every other slot is empty.
Bytes OldFile(bool mnt) {
  const int entries = mnt ? 200 : 455;  // error-log entries of a record
  Image f;
  f.I16(7);  // data date: type tag 7 (a date) ...
  double date = kNewYear2025Noon;
  std::uint64_t bits;
  std::memcpy(&bits, &date, sizeof bits);
  f.U(static_cast<std::uint32_t>(bits), 4);  // ... and the IEEE double, low word first
  f.U(static_cast<std::uint32_t>(bits >> 32), 4);
  auto flags = [&f](int count, int set) {  // one Int16 per slot (or slot + 15 x channel): -1 set
    for (int i = 0; i < count; ++i) f.I16(i == set ? -1 : 0);
  };
  flags(15, kSlot);  // MaintDataPresent
  flags(15, kSlot);  // ErrLogValid
  flags(60, kSlot);  // TraceValid: slot 2, channel 0
  // (no OpTimeValid before ".mnt3")
  flags(15, kSlot);  // HistoryValid
  flags(15, kSlot);  // VersionValid
  for (int s = 0; s < 15; ++s) {
    const bool full = s == kSlot;
    f.I16(0);               // header
    f.I32(full ? 12 : 0);   // ErrCount
    for (int e = 0; e < entries; ++e) {  // ErrorLogEntry, 60 bytes
      if (!full || e >= 12) {
        f.Zeros(60);
        continue;
      }
      f.I32(10);          // hour
      f.I32(e);           // minute
      f.I32(5);           // second
      f.I32(0);           // item 9
      f.I32(1);           // result class: OK
      f.I32(0x01A2);      // error code
      f.I32(0x10 + e);    // terminal address
      f.I32(1);           // one detail word ...
      f.U(0xCDAB, 2);     // ... AB CD
      f.Zeros(18);
      f.Text("ABC", 4);   // symbol, first part
      f.Text("DEF", 4);   // symbol, second part
    }
    for (int blk = 0; blk < 4; ++blk) {  // four TraceBlocks of 2,084 bytes
      f.I32(full && blk == 0 ? 3 : 0);   // block header: module 3
      if (full && blk == 0) {
        f.U(0x3F02, 2);  // record 0: 02 3F (a BSC record) ...
        f.Zeros(2046);   // ... and nothing after it
      } else {
        f.Zeros(2048);
      }
      f.Zeros(32);  // counter area
    }
    f.I32(full ? 11 : 0);  // HistCount
    for (int h = 0; h < 100; ++h) {  // HistoryRecord without its gap, 86 bytes
      if (!full || h >= 11) {
        f.Zeros(86);
        continue;
      }
      f.I32(25);      // year
      f.I32(1);       // month
      f.I32(h + 1);   // day
      f.I32(8);       // hour
      f.I32(30);      // minute
      f.I32(0);       // second
      f.I32(0x12);    // S1
      f.I32(0x34);    // S2
      f.Text("P1", 9);  // PRG1 texts
      f.Text("V1", 9);
      f.Text("B1", 9);  // BOOT1 texts
      f.Text("W1", 9);
      f.Text("B2", 9);  // BOOT2 texts
      f.Text("W2", 9);
    }
    for (int t = 0; t < 16; ++t) f.Text(full && t == 4 ? "TQ5180" : "", 9);  // versions; PRG2's type
  }
  return f.b;
}

QString Cell(QTableWidget* g, int row, int col) {
  const QTableWidgetItem* item = g->item(row, col);
  return item ? item->text() : QString();
}

TEST(MaintWindow, OldFilesOpenAndShowTheirRows) {
  for (const bool mnt : {false, true}) {
    SCOPED_TRACE(mnt ? ".mnt" : ".mnt2");
    testing::MaintDir dir{"maintwin_old"};
    const fs::path file = dir.path / (mnt ? "old.mnt" : "old.mnt2");
    {
      const Bytes bytes = OldFile(mnt);
      ASSERT_EQ(bytes.size(), MntFileSize(mnt ? MntFormat::Mnt : MntFormat::Mnt2, MntLayout{}, true));
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
    }
    GuiProgram p(kSlot);
    MaintInfoWindow* win = p.OpenMaintWindow();
    ASSERT_NE(win, nullptr);
    {
      ui::DialogScript script;
      script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
      script.ExpectMessage({}, {});  // the per-slot result list
      p.Trigger("menuDataFileRead");
      EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("\n").toStdString();
      EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(p.picker.modes, std::vector<std::int16_t>{4});
    auto* errLog = win->findChild<QTableWidget*>("grdMente");
    EXPECT_EQ(errLog->rowCount(), 12);
    EXPECT_EQ(win->findChild<QLabel*>("lblRecord")->text(), "12");
    const QStringList first = {"1", "10:00:05", "ABC-DEF", "01A2OK", "0010", "ABCD "};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Cell(errLog, 0, c), first[c]) << c;
    EXPECT_EQ(Cell(errLog, 11, 1), "10:11:05");
    auto* trace = win->findChild<QTableWidget*>("grdTrace");
    EXPECT_EQ(Cell(trace, 0, 0), "1");
    EXPECT_EQ(Cell(trace, 0, 1), "02");
    EXPECT_EQ(Cell(trace, 0, 2), "3F");
    EXPECT_EQ(win->findChild<QLabel*>("lblModule")->text(), "3");
    EXPECT_EQ(win->findChild<QLabel*>("lblDate")->text(), "25年01月01日");
    auto* history = win->findChild<QTableWidget*>("grdHistory");
    EXPECT_EQ(history->rowCount(), 11);
    const QStringList hist = {"1", "25/01/01", "08:30:00", "12", "34", "P1 V1", "B1 W1", "B2 W2"};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Cell(history, 0, c), hist[c]) << c;
    EXPECT_EQ(win->findChild<QLabel*>("lblHistDataDate")->text(), "2025/01/01 12:00:00");
    EXPECT_EQ(win->findChild<QLabel*>("lblKadouTime")->text(), "0 秒");  // no operating time before ".mnt3"
    EXPECT_EQ(win->findChild<QLabel*>("lblType_1")->text(), "TQ5180");  // row 1: PRG2
    EXPECT_EQ(win->findChild<QLabel*>("lblSource")->text(), QString::fromStdString(file.string()));
    EXPECT_TRUE(p.w->Action("menuPrint")->isEnabled());
  }
}

// A ".mnt3" file of the given state, saved by the core, read through the menu.
void LoadState(GuiProgram& p, const MaintState& st, const MaintFlags& present, const fs::path& file) {
  std::array<std::int16_t, 15> enabled{};
  for (int s = 0; s < 15; ++s) enabled[static_cast<std::size_t>(s)] = App().ini.SlotTable[static_cast<std::size_t>(s)].bEnable;
  ASSERT_EQ(SaveMaintFile(file, st, present, MntLayoutFor(App().SlotProtocol, enabled)), MntError::None);
  ui::DialogScript script;
  script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
  script.ExpectMessage({}, {});
  p.Trigger("menuDataFileRead");
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("\n").toStdString();
}

TEST(MaintWindow, TabsChannelsAndMenusFollowTheSlot) {
  testing::MaintDir dir{"maintwin_tabs"};
  GuiProgram p(3);
  p.SetCode(5, 81);  // Zengin TCP/IP with journal
  p.SetCode(6, 4);   // X.25
  MaintState st;
  MaintFlags present{};
  for (int s : {0, 3, 6}) {
    present[static_cast<std::size_t>(s)] = -1;
    for (int c = 0; c < 4; ++c) st.Trace(s, c) = -1;
    st.records[static_cast<std::size_t>(s)].TraceBlock(1)[4] = 0x44;  // a record on CH2
  }
  MaintInfoWindow* win = p.OpenMaintWindow();
  ASSERT_NE(win, nullptr);
  LoadState(p, st, present, dir.path / "m.mnt3");
  auto* tabs = win->findChild<QTabWidget*>("stabMaint");
  auto* cboCH = win->findChild<QComboBox*>("cboCH");
  auto* cboTRM = win->findChild<QComboBox*>("cboChTRM");
  auto* trace = win->findChild<QTableWidget*>("grdTrace");

  // A BSC slot: the X.25 tabs cannot be chosen; four channels.
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_FALSE(tabs->isTabEnabled(2));
  EXPECT_EQ(cboCH->count(), 4);
  EXPECT_TRUE(win->findChild<QRadioButton*>("optHonyaku_0")->isChecked());

  // Choosing CH2 in one combo box redraws once and moves all four there.
  EXPECT_TRUE(testing::ShowTabOf(cboCH) && testing::ChooseItem(cboCH, 1));
  EXPECT_EQ(cboTRM->currentIndex(), 1);
  EXPECT_EQ(Cell(trace, 0, 1), "44");

  // Slot 0 (the main control unit): CH3 is refused and nothing is redrawn.
  p.Trigger("menuSlotCheck_0");
  EXPECT_EQ(cboCH->currentIndex(), 0);
  EXPECT_TRUE(testing::ShowTabOf(cboCH) && testing::ChooseItem(cboCH, 1));
  EXPECT_FALSE(win->findChild<QGroupBox*>("fraTitleHonyaku")->isEnabled());  // CH2: the monitoring trace
  EXPECT_TRUE(testing::TryItem(cboCH, 2));
  EXPECT_EQ(cboTRM->currentIndex(), 1);
  EXPECT_EQ(cboCH->currentIndex(), 1);

  // An X.25 slot: every tab; one channel; the ring grids at their sizes.
  p.Trigger("menuSlotCheck_6");
  for (int t = 0; t < 7; ++t) EXPECT_TRUE(tabs->isTabEnabled(t)) << t;
  EXPECT_EQ(cboCH->count(), 1);
  EXPECT_EQ(win->findChild<QTableWidget*>("grdX25")->rowCount(), 96);
  EXPECT_EQ(win->findChild<QTableWidget*>("grdTRM")->rowCount(), 64);
  EXPECT_EQ(win->findChild<QTableWidget*>("grdPacket")->rowCount(), 129);

  // A Zengin slot: no error log or trace, the history tab; without data no
  // printing, while saving stays offered.
  p.Trigger("menuSlotCheck_5");
  EXPECT_FALSE(tabs->isTabEnabled(0));
  EXPECT_FALSE(tabs->isTabEnabled(1));
  EXPECT_EQ(tabs->currentIndex(), 5);
  EXPECT_FALSE(p.w->Action("menuPrint")->isEnabled());
  EXPECT_TRUE(p.w->Action("menuDataFileSave")->isEnabled());
  EXPECT_TRUE(p.w->Action("menuDataFileRead")->isEnabled());
  EXPECT_FALSE(p.w->Action("menuDataKobWrite")->isEnabled());

  // Closed by its own button: the registry entry goes and the menus return.
  EXPECT_TRUE(testing::Click(win, "cmdClose"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(App().WindowRegistry.IsWindowOpen(static_cast<int>(ChildKind::MaintInfo)));
}

TEST(MaintWindow, PrintChoiceReachesThePrintout) {
  testing::MaintDir dir{"maintwin_print"};
  GuiProgram p(3);
  MaintState st;
  MaintFlags present{};
  present[3] = -1;
  st.ErrLogValid[3] = st.HistoryValid[3] = -1;
  st.records[3].SetHistCount(2);
  MaintInfoWindow* win = p.OpenMaintWindow();
  ASSERT_NE(win, nullptr);
  LoadState(p, st, present, dir.path / "p.mnt3");
  const fs::path pdf = dir.path / "out.pdf";
  const testing::PdfPrinter printer(pdf);

  // Closing the choice by its close box prints nothing: no file is written.
  OnModal("frmMaintPrint", [](QWidget* dlg) {
    EXPECT_TRUE(testing::Click(dlg, "chkErrLogInfo"));
    dlg->close();
  });
  p.Trigger("menuPrintExec");
  EXPECT_EQ(App().PickCancelled, 1);
  EXPECT_FALSE(fs::exists(pdf));

  // Only the history: one section headed by the history tab's caption.
  OnModal("frmMaintPrint", [](QWidget* dlg) {
    EXPECT_TRUE(testing::Click(dlg, "chkHistoryInfo"));
    EXPECT_TRUE(testing::Click(dlg, "cmdOK"));
  });
  p.Trigger("menuPrintExec");
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = testing::PdfText(pdf, dir.path / "out.txt");
  EXPECT_NE(text.find("ﾒﾝﾃﾅﾝｽ情報-ﾋｽﾄﾘ"), std::string::npos) << text;
  EXPECT_NE(text.find("ｽﾛｯﾄ3"), std::string::npos);
  EXPECT_EQ(text.find("ｴﾗｰﾛｸﾞ"), std::string::npos);
  EXPECT_EQ(text.find("ﾊﾞｰｼﾞｮﾝ"), std::string::npos);
}

TEST(MaintWindow, PrintChoiceOffersWhatTheSlotHas) {
  struct Case {
    int slot;
    std::int32_t code;
    bool errLog;
    std::array<bool, 4> ch;
  };
  const Case cases[] = {
      {3, 0, true, {true, true, true, true}},
      {3, 4, true, {true, false, false, false}},  // X.25: one channel
      {0, 1, true, {true, true, false, false}},   // the main control unit: two
      {3, 83, false, {false, false, false, false}},  // Zengin TLS: versions and history only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    GuiProgram p(c.slot);
    p.SetCode(c.slot, c.code);
    MaintInfoWindow* win = p.OpenMaintWindow();
    ASSERT_NE(win, nullptr);
    // The slot holds maintenance information: printing is offered.
    App().MaintInfoPresent[static_cast<std::size_t>(c.slot)] = -1;
    win->DispForm();
    OnModal("frmMaintPrint", [&c](QWidget* dlg) {
      EXPECT_EQ(dlg->findChild<QCheckBox*>("chkErrLogInfo")->isEnabled(), c.errLog);
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(dlg->findChild<QCheckBox*>(QStringLiteral("chkTreaceInfoCH_%1").arg(k + 1))->isEnabled(),
                  c.ch[static_cast<std::size_t>(k)])
            << k;
      EXPECT_TRUE(dlg->findChild<QCheckBox*>("chkVersionInfo")->isEnabled());
      EXPECT_TRUE(testing::Click(dlg, "cmdCancel"));
    });
    const testing::PdfPrinter printer(fs::temp_directory_path() / "kiptel-never.pdf");
    p.Trigger("menuPrintExec");
    EXPECT_EQ(App().PickCancelled, 1);
  }
}

// Each maintenance and inspection window opens on an 800 x 600 main window
// with all its controls inside its frame, its frame inside the child area,
// its caption whole; the memory grid shows its 16 byte columns.
TEST(MaintWindows, OpenWholeOnAnEightHundredBySixHundredMainWindow) {
  GuiProgram p(3);
  App().ServiceMode = -1;  // the service menu
  App().ini.bLanCon = -1;  // the status request needs the LAN
  p.w->SetMenuBar();
  for (const char* item : {"menuMainMaintMaint", "menuMainCeStatus", "menuMainCeMemory", "menuMainCeNacAct"}) {
    SCOPED_TRACE(item);
    p.Trigger(item);
    QMdiSubWindow* sub = p.w->Mdi()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    QWidget* win = sub->widget();
    const QRect area = p.w->Mdi()->viewport()->rect();
    EXPECT_TRUE(area.contains(sub->geometry())) << sub->geometry().width() << "x" << sub->geometry().height();
    EXPECT_GE(sub->width(), sub->fontMetrics().horizontalAdvance(win->windowTitle()));
    EXPECT_GE(win->width(), win->minimumSizeHint().width());
    EXPECT_GE(win->height(), win->minimumSizeHint().height());
    for (QWidget* c : win->findChildren<QWidget*>()) {
      if (c->objectName().isEmpty() || !c->isVisibleTo(win) || c->isWindow()) continue;
      const QRect r(c->mapTo(win, QPoint(0, 0)), c->size());
      EXPECT_TRUE(win->rect().contains(r)) << c->objectName().toStdString();
    }
    for (const char* name : {"grdMem", "grdNac", "grdAct"}) {
      if (auto* grid = win->findChild<QTableWidget*>(name)) {
        const int last = grid->columnCount() - 1;
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << name;
        EXPECT_GE(grid->viewport()->width(), grid->columnViewportPosition(last) + grid->columnWidth(last)) << name;
      }
    }
    if (auto* ip = win->findChild<QLabel*>("lblIpAdData")) {
      EXPECT_GE(ip->width(), ip->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")));
    }
  }
}

}  // namespace
}  // namespace kiptel
