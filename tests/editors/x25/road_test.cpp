// The X.25 editors the way a user meets them: Kiptel2's main window with the
// real libraries against the device simulator, over the LAN and the serial
// line (pty), in both LCGN modes and for the four-channel board. The editor
// opens through the real menu action, values change through its controls,
// a check refuses a bad address, an LCN gets its own destination through the
// PLP details' destination dialog, the slot goes to a setup file, is read
// into a fresh program and saved again byte for byte, prints to a PDF, is
// written to the device and read back from it.
#include "app/editors/x25/image.h"
#include "app/editors/x25/qt/editor.h"
#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/print.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/printing/printer.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/mismatch.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "platform/cp932.h"
#include "tests/devsim/devsim.h"
#include "tests/support/tab_of.h"
#include "tests/support/device_e2e.h"
#include "tests/support/file_bytes.h"
#include "tests/support/named_child.h"
#include "tests/support/pdf_text.h"
#include "tests/support/simulator_ini.h"
#include "tests/support/temp_folder.h"
#include "tests/support/with_modal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using setup::X25EditorWindow;
using testing::Child;
using testing::WithModal;
using namespace kiptel::x25;

constexpr int kSlot = 3;

struct Case {
  const char* name;
  bool lan;
  int code;       // 4 the X.25 board, 5 the four-channel board
  bool extended;  // "EXT_LCGN.INI" in the program folder
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Answers the slot picker: OK with the slot of the road.
class PickTheSlot : public SlotPicker {
 public:
  std::int16_t Show(std::int16_t, std::array<std::int16_t, 15>& sel) override {
    sel.fill(0);
    sel[kSlot] = -1;
    ++shown;
    return App().PickCancelled = 0;
  }
  int shown = 0;
};

// Every dialog of the road, answered as the user would; the messages are
// kept for the checks.
struct Answers {
  std::deque<QString> files;  // paths for the file dialogs, in order
  std::vector<ui::DialogRequest> seen;
  Answers() {
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      seen.push_back(r);
      if (r.kind == ui::DlgKind::OpenFile || r.kind == ui::DlgKind::SaveFile) {
        if (files.empty()) return ui::DialogResponse{ui::DlgAnswer::Cancel, {}};
        const QString path = files.front();
        files.pop_front();
        return ui::DialogResponse{ui::DlgAnswer::Ok, path};
      }
      // No restart of the written slot; every other box its OK.
      if (r.text.contains(QString::fromUtf8("再起動"))) return ui::DialogResponse{ui::DlgAnswer::No, {}};
      return ui::DialogResponse{ui::DlgAnswer::Ok, {}};
    });
  }
  ~Answers() { ui::Dialogs::SetAnswerer(nullptr); }
  bool Saw(const char* utf8) const {
    for (const auto& r : seen)
      if (r.text.contains(QString::fromUtf8(utf8))) return true;
    return false;
  }
};

// One run of the program over the folder of the test.
struct Program {
  ui::CoreDialogs coreDialogs;
  PickTheSlot picker;
  DeviceLibs devices{KIPTEL_STAGE};
  LibraryDeviceApi api{devices};
  std::unique_ptr<MainWindow> w;
  explicit Program() {
    ResetAppState();
    Device() = &api;
    ResetShellState();
    Setup().Reset();
    InitAppPaths();
    Ui().dialogs = &coreDialogs;
    Ui().slotPicker = &picker;
    w = std::make_unique<MainWindow>(StartParams{}, devices);
    EXPECT_TRUE(w->Load());
    w->show();
    w->RunSlotSwitch(kSlot);
  }
  ~Program() {
    w.reset();
    Ui() = {};
    Device() = nullptr;
  }
  void Menu(const char* name) {
    ASSERT_TRUE(testing::ChooseMenu(*w, name)) << name;
  }
  X25EditorWindow* Editor() {
    for (QWidget* c : w->findChildren<QWidget*>())
      if (auto* e = dynamic_cast<X25EditorWindow*>(c)) return e;
    return nullptr;
  }
  SetupSlotRecord& Rec() { return Setup().x25Records[kSlot]; }
  std::span<std::uint8_t> Ch(int ch) { return Rec().ChImage(ch); }
};

// The destination entry `e` of the slot's record: octets 0..3, PA.
std::vector<std::uint32_t> Dest(const SetupSlotRecord& rec, int e) {
  std::vector<std::uint32_t> d;
  for (std::size_t k = 0; k < 5; ++k)
    d.push_back(GetLE32(rec.CommonBlock(), kCbDest + kDestEntrySize * static_cast<std::size_t>(e) + 4 * k));
  return d;
}
const std::vector<std::uint32_t> kLcn2Dest{172, 16, 0, 9, 7};

class X25Road : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr) << "run through ctest (modem-line shim)";
    testing::WriteSimulatorIni(dir.path / "Kiptel2.ini", c.lan, sim, {kSlot}, {{kSlot, c.code}});
    for (const char* def : {"LvuX25.def", "LvuX25A.def"}) fs::copy_file(fs::path(KIPTEL_STAGE) / def, dir.path / def);
    if (c.extended) std::ofstream(dir.path / "EXT_LCGN.INI") << "\r\n";
    ComNotice().ComNoticeOff = kFlagSet;
  }
  void TearDown() override {
    unsetenv(ui::kPrintPdfEnv);
    ComNotice().ComNoticeOff = kFlagClear;
    kiptel::Setup().Reset();
    ResetShellState();
    ResetAppState();
  }
  devsim::Simulator sim;
  testing::SimulatorCom com{sim};
  testing::TempFolder dir{"x25road"};
  testing::ScopedEnv kiptelDir{"KIPTELDIR", dir.path.string()};
};

TEST_P(X25Road, EditSaveReloadPrintWriteRead) {
  const Case& c = GetParam();
  const bool four = c.code == 5;
  const fs::path cfg = dir.path / "x25.cfg5";
  const fs::path cfg2 = dir.path / "x25-again.cfg5";
  const fs::path pdf = dir.path / "x25.pdf";
  std::vector<std::uint8_t> edited;
  {
    Answers answers;
    Program p;
    EXPECT_EQ(App().ExtLcgn != 0, c.extended);
    p.Menu("menuMainSetupEdit");
    X25EditorWindow* ed = p.Editor();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->objectName(), four ? "frmSetupInfoX25_4CH" : "frmSetupInfoX25");
    // Program defaults, then edits through the controls.
    p.Menu("menuDataDefault");
    ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
    auto own = [&](int k) { return Child<QLineEdit>(ed, ("txtJikAdressX25_" + std::to_string(k)).c_str()); };
    EXPECT_TRUE(testing::ChooseTab(ed->Tabs(), 1));
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(testing::TypeInto(own(k), QString::number(k == 0 ? 10 : (k == 3 ? 7 : 1))));
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(ed, "txtNetMasukuX25_2"), "255"));
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(ed, "txtNetMasukuX25_1"), "255"));
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(ed, "txtNetMasukuX25_0"), "255"));
    // A bad own address: closing the editor is refused with its message.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(testing::TypeInto(own(k), "255"));
    answers.seen.clear();
    EXPECT_TRUE(testing::Click(Child<QPushButton>(ed, "cmdClose")));
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].text, QString::fromUtf8("自局IPｱﾄﾞﾚｽが不正です。"));
    ASSERT_EQ(p.Editor(), ed);
    EXPECT_TRUE(ed->isVisible());
    EXPECT_TRUE(testing::TypeInto(own(0), "10"));
    EXPECT_TRUE(testing::TypeInto(own(3), "7"));
    std::int16_t slot = kSlot;
    EXPECT_EQ(ed->QuerySlotChange(slot), 0);

    const int ch = four ? 2 : 0;
    EXPECT_TRUE(testing::ChooseTab(ed->Tabs(), 3));
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(ed, "cboX25Ch"), ch));
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(ed, "txtX25ComData_0"), "12"));
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(ed, "txtX25ComData_5"), "A"));
    auto* speed = Child<QComboBox>(ed, "cboComDataX25");
    EXPECT_TRUE(testing::ChooseItem(speed, speed->findText("19.2K")));
    if (four) {
      EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(ed, "cboSubAdr"), 1));
    }
    // The no-traffic timer (通信(3)) and the sub-address (通信(2)) of the
    // channel, before extended LCGN (PVC) mode below takes those tabs away.
    const auto onChannel = [&](int tab, const char* chooser) {
      EXPECT_TRUE(testing::ChooseTab(ed->Tabs(), tab));
      auto* list = Child<QComboBox>(ed, chooser);
      if (list->currentIndex() != ch) {
        EXPECT_TRUE(testing::ChooseItem(list, ch));
      }
    };
    onChannel(5, "cboX25Ch3");
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(ed, "txtX25ComData2_6"), "300"));
    if (four) {
      onChannel(4, "cboX25Ch2");
      EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(ed, "txtX25ComData1_2"), "SUB1"));
    }
    EXPECT_TRUE(testing::ChooseTab(ed->Tabs(), 3));
    // The PLP details: two LCNs in LCGN 0 (extended mode: PVC is forced);
    // the second LCN gets its own destination in the destination dialog.
    WithModal(
        [&](QWidget* dlg) {
          EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(dlg, "txtLCN"), "2") && testing::PressKey(Qt::Key_Tab));
          EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(dlg, "cboComDataX25Sub_1"), 2));  // 512
          EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(dlg, "txtSize"), "1024"));
          WithModal(
              [&](QWidget* dest) {
                EXPECT_EQ(dest->objectName(), "frmSetupInfoX25Koyu");
                EXPECT_TRUE(testing::Click(Child<QRadioButton>(dest, "KobetuOption1")));
                EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(dest, "cboLCGNX25"), 0));
                auto* lcn = Child<QComboBox>(dest, "cboLCNX25");
                ASSERT_EQ(lcn->count(), 2);
                EXPECT_TRUE(testing::ChooseItem(lcn, 1));
                for (int b = 0; b < 5; ++b) {
                  QLineEdit* box = Child<QLineEdit>(dest, ("IPAdressX25_" + std::to_string(5 + b)).c_str());
                  EXPECT_TRUE(testing::TypeInto(box, QString::number(kLcn2Dest[static_cast<std::size_t>(b)])));
                }
                EXPECT_TRUE(testing::Click(Child<QPushButton>(dest, "cmdKakutei")));
                EXPECT_TRUE(testing::Click(Child<QPushButton>(dest, "cmdCloseX25Sub")));
              },
              [&] { EXPECT_TRUE(testing::Click(Child<QPushButton>(dlg, "cmdSyousaiX25"))); });
          EXPECT_TRUE(testing::Click(Child<QPushButton>(dlg, "cmdCloseX25Sub")));
        },
        [&] { EXPECT_TRUE(testing::Click(Child<QPushButton>(ed, "cmdLCGNX25"))); });
    // The four-channel board keeps 16 entries per channel.
    const int lcn2 = (four ? 16 * ch : 0) + 1;
    EXPECT_EQ(Dest(p.Rec(), lcn2), kLcn2Dest);
    EXPECT_EQ(p.Ch(ch)[kOffLcnCount], 2);
    // Extended LCGN mode makes the line PVC: LCGN 0's code 0x40.
    EXPECT_EQ(LcnCode(p.Ch(ch), 1), c.extended ? 0x40 : 0x01);
    EXPECT_EQ(p.Ch(ch)[kOffPlpMode], c.extended ? kPlpPvc : kPlpVc);
    EXPECT_EQ(p.Ch(ch)[23], 0x03);  // 515
    EXPECT_EQ(p.Ch(ch)[24], 0x02);
    EXPECT_EQ(Word(p.Ch(ch), kOffBlocking), 1024);
    EXPECT_EQ(p.Ch(ch)[kOffOwnAddr], 12);
    EXPECT_EQ(p.Ch(ch)[kOffCdOffTimer], 0);
    EXPECT_EQ(p.Ch(ch)[kOffSpeed], 11);
    EXPECT_EQ(Word(p.Ch(ch), kOffIdleTimer), 300);
    EXPECT_EQ(kiptel::Setup().SlotModified[kSlot], kFlagSet);
    edited.assign(p.Rec().Bytes().begin(), p.Rec().Bytes().end());

    // Save, print, write.
    answers.files = {QString::fromStdString(cfg.string())};
    p.Menu("menuDataFileSave");
    ASSERT_TRUE(fs::exists(cfg));
    setenv(ui::kPrintPdfEnv, pdf.c_str(), 1);
    p.Menu("menuPrintExec");
    answers.seen.clear();
    std::vector<std::string> calls;
    p.devices.SetCallLog(&calls);
    p.Menu("menuDataKobWrite");
    p.devices.SetCallLog(nullptr);
    // The four-channel board is written through its own forms.
    for (const char* form : {"SetNetData", "SetComData"}) {
      const std::string name = std::string(c.lan ? "L" : "") + form + (four ? "X25A" : "");
      EXPECT_NE(std::find(calls.begin(), calls.end(), name), calls.end()) << name;
    }
    EXPECT_TRUE(answers.Saw("正常終了")) << (answers.seen.empty() ? std::string() : answers.seen[0].text.toStdString());
    // The device holds the channel image: block 0 (or the channel's block
    // of the four-channel board) from 3000:F000.
    const std::uint16_t at = static_cast<std::uint16_t>(0xF000 + (four ? 1024 * ch : 0));
    EXPECT_EQ(sim.memory(kSlot).read(0x3000, at + kOffOwnAddr, 1), std::vector<std::uint8_t>{12});
    EXPECT_EQ(sim.memory(kSlot).read(0x3000, at + kOffIdleTimer, 2), (std::vector<std::uint8_t>{0x2C, 0x01}));
    if (four) {
      EXPECT_EQ(sim.memory(kSlot).read(0x3000, at + kOffSubAddr, 4), (std::vector<std::uint8_t>{'S', 'U', 'B', '1'}));
    }
  }
  const std::string text = testing::PdfText(pdf, dir.path / "x25.txt");
  EXPECT_NE(text.find(four ? "ｾｯﾄｱｯﾌﾟ情報（X25_4CH 共通）-通信(1)" : "ｾｯﾄｱｯﾌﾟ情報（X25 共通）-通信(1)"), std::string::npos);
  EXPECT_NE(text.find("19.2K"), std::string::npos);
  EXPECT_NE(text.find(c.extended ? "LCGN15のLCN数" : "LCGN3のLCN数"), std::string::npos);
  EXPECT_EQ(text.find(c.extended ? "LCGN16" : "LCGN4のLCN数"), std::string::npos);

  // A fresh program reads the setup file and saves it again byte for byte.
  {
    Answers answers;
    Program p;
    p.Menu("menuMainSetupEdit");
    answers.files = {QString::fromStdString(cfg.string())};
    p.Menu("menuDataFileRead");
    ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
    EXPECT_EQ(p.Ch(four ? 2 : 0)[kOffOwnAddr], 12);
    answers.files = {QString::fromStdString(cfg2.string())};
    p.Menu("menuDataFileSave");
    EXPECT_EQ(testing::ReadBytes(cfg2), testing::ReadBytes(cfg));
  }
  // And another one reads the slot from the device.
  {
    Answers answers;
    Program p;
    std::vector<std::string> calls;
    p.devices.SetCallLog(&calls);
    p.Menu("menuMainSetupEdit");
    p.Menu("menuDataKobRead");
    ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
    const int ch = four ? 2 : 0;
    EXPECT_EQ(p.Ch(ch)[kOffOwnAddr], 12);
    EXPECT_EQ(p.Ch(ch)[kOffSpeed], 11);
    EXPECT_EQ(p.Ch(ch)[kOffLcnCount], 2);
    EXPECT_EQ(Word(p.Ch(ch), kOffIdleTimer), 300);
    EXPECT_EQ(Dest(p.Rec(), (four ? 16 * ch : 0) + 1), kLcn2Dest);
    const char* form = four ? (c.lan ? "LGetComDataX25A" : "GetComDataX25A") : (c.lan ? "LGetComData" : "GetComData");
    EXPECT_NE(std::find(calls.begin(), calls.end(), form), calls.end()) << form;
    // What the editor shows is what the device holds.
    X25EditorWindow* ed = p.Editor();
    EXPECT_TRUE(testing::ChooseTab(ed->Tabs(), 3));
    EXPECT_EQ(Child<QTableWidget>(ed, "grdComDataX25")->item(1, ch + 1)->text(), "19.2K");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, X25Road,
    ::testing::Values(Case{"lan", true, 4, false}, Case{"serial", false, 4, false},
                      Case{"lan_extended_lcgn", true, 4, true}, Case{"serial_extended_lcgn", false, 4, true},
                      Case{"lan_four_channel", true, 5, false}, Case{"serial_four_channel", false, 5, false}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel
