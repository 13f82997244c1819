// The device commands as a user reaches them: the menu item on the real main
// window, the program's dialogs, the real libraries and the device simulator,
// over the LAN and the serial line. Each failure names its own cause.
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextLayout>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/deviceops/progimage.h"
#include "app/services/accesscode.h"
#include "app/services/filecause.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/setupdata/taufrom.h"
#include "platform/cp932.h"
#include "tests/devsim/devsim.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_refusal.h"
#include "tests/support/hostile_files.h"
#include "tests/support/layout_check.h"
#include "tests/support/program_road.h"
#include "tests/support/service_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Road;

constexpr int kSlot = 3;

class DevOpsRoad : public testing::ProgramRoad {
 protected:
  DevOpsRoad() : ProgramRoad({"devops_road", {}}) {}

  // Runs the menu item with the file dialog answered `file` and the current
  // slot confirmed (when `confirmed` says the command asks for it); the text
  // of the box that ends the command.
  QString RunWithFile(const char* item, ui::DlgKind kind, const fs::path& file, bool confirmed = true) {
    if (confirmed) picker_.ExpectOk({kSlot});
    ui::DialogScript script;
    script.Expect(kind, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage({}, {});
    Trigger(item);
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done());
    return script.seen().empty() ? QString() : script.seen().back().text;
  }
};

// "ﾌﾟﾛｸﾞﾗﾑ書込" of an image pair that does not fit together: the box says
// why as soon as the file is chosen, before the slot is confirmed (the
// picker never opens), and nothing reaches the device (its flash is not
// cleared). A block list that is no list names itself and what is wrong in
// it, in its own words (the line and the item, the kind letter found, or
// that it is empty, no text or too large).
TEST_P(DevOpsRoad, ProgramImageRefusalsNameTheirCauseAndEraseNothing) {
  const std::string nfg = (dir_.path / "image.nfg").string();
  const std::string invalid = "ﾌｧｲﾙが無効です。\r\n" + nfg + "\r\n";
  struct Case {
    const char* name;
    std::string list;
    std::uintmax_t imageBytes;
    std::string message;  // the start of the box's text
  };
  const Case cases[] = {
      {"70 MB image", "P\r\n8000\r\n8080\r\n", 70u << 20, "PGMﾌｧｲﾙの大きさがNFGﾌｧｲﾙのﾌﾞﾛｯｸ数と合いません。"},
      {"image one block short", "P\r\n8000\r\n8080\r\n", kProgramBlockSize, "PGMﾌｧｲﾙの大きさがNFGﾌｧｲﾙのﾌﾞﾛｯｸ数と合いません。"},
      {"address not hexadecimal", "P\r\n8000\r\n80X0\r\n", kProgramBlockSize,
       invalid + "ﾌｧｲﾙの形式が正しくありません。3行目の値 \"80X0\" は16進数のｱﾄﾞﾚｽではありません。"},
      {"a BOOT2 list", "B\r\nBC00\r\n", kProgramBlockSize,
       invalid + "ﾌｧｲﾙの形式が正しくありません。1行目の種別 \"B\" はﾌﾟﾛｸﾞﾗﾑの種別(P、Q)ではありません。"},
      {"no kind", "\r\n8000\r\n", kProgramBlockSize, invalid + "ﾌｧｲﾙの形式が正しくありません。1行目に種別の文字がありません。"},
      {"empty", "", kProgramBlockSize, invalid + "ﾌｧｲﾙが空です。"},
      {"binary", std::string("P\r\n\x01\x02", 5), kProgramBlockSize,
       invalid + "ﾌｧｲﾙの形式が正しくありません。ﾃｷｽﾄﾌｧｲﾙではありません(4ﾊﾞｲﾄ目に制御文字 0x01)。"},
      {"2 MB", "P\r\n" + std::string(2u << 20, ' '), kProgramBlockSize,
       invalid + "ﾌｧｲﾙが大きすぎます(上限 1048576ﾊﾞｲﾄ)。"},
  };
  SelectSlot(kSlot);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path image = dir_.path / "image.pgm";
    testing::WriteBytes(nfg, c.list);
    testing::WriteBytes(image, "");
    fs::resize_file(image, c.imageBytes);  // sparse: no disk space taken
    sim.clear_log();
    const QString text = RunWithFile("menuMaintProg", ui::DlgKind::OpenFile, image, /*confirmed=*/false);
    EXPECT_TRUE(text.startsWith(QString::fromStdString(c.message))) << text.toStdString();
    if (c.imageBytes > kProgramBlockSize) {
      EXPECT_TRUE(text.contains(QString::number(c.imageBytes) + QStringLiteral(" ﾊﾞｲﾄ"))) << text.toStdString();
    }
    EXPECT_TRUE(sim.log().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, DevOpsRoad, ::testing::Values(Road{"lan", true}, Road{"serial", false}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

class SerialDevOpsRoad : public DevOpsRoad {};

// "ｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟ" of a device that never marks the end of its memory: the
// dump stops at the end of the address space, says so, and keeps no file.
TEST_P(SerialDevOpsRoad, StorageDumpWithoutEndMarkSaysSoAndKeepsNoFile) {
  App().ServiceMode = -1;  // the service menu
  W().SetMenuBar();
  SelectSlot(kSlot);
  const fs::path dump = dir_.path / "Data" / "slot3.nmi";
  const QString text = RunWithFile("menuMainCeStrage", ui::DlgKind::SaveFile, dump);
  EXPECT_TRUE(text.startsWith(QStringLiteral("装置がｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟの終わりを示さないまま"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("ｻｲｽﾞ")));
  EXPECT_FALSE(fs::exists(dump));
  EXPECT_EQ(sim.log().size(), 512u);  // segments 0000h to FF80h
}

INSTANTIATE_TEST_SUITE_P(Serial, SerialDevOpsRoad, ::testing::Values(Road{"serial", false}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

class AccessCodeRoad : public DevOpsRoad {};

// "ｵﾌﾟｼｮﾝ" → "NUVKO.CE(&E)" and the access code: a wrong code leaves the
// dialog open with its text and says nothing; the right one closes it, turns
// the service mode on and shows the service menu. The stored digest's key
// derivation runs off the window's thread: a timer due when "OK" is clicked
// fires while the check runs, before the mode is on.
TEST_P(AccessCodeRoad, TheCheckLetsTheWindowLiveAndAnswersAsBefore) {
  ASSERT_EQ(App().ini.ServiceCode, kDefaultServiceCode);
  ASSERT_FALSE(W().Action(QStringLiteral("menuMainCe"))->isVisible());
  std::vector<std::string> order;
  auto noteOnTimer = [&order] {
    QTimer::singleShot(0, [&order] { order.push_back(App().ServiceMode == 0 ? "timer: mode off" : "timer: mode on"); });
  };
  testing::WithModal(
      [&](QWidget* d) {
        ASSERT_EQ(d->objectName(), QStringLiteral("frmNuvkoCe"));
        auto* box = d->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        ASSERT_TRUE(testing::ClickInto(box));
        ASSERT_TRUE(testing::Type(QStringLiteral("/tmavrl.c")));
        // The code shows as one "*" for each character.
        EXPECT_EQ(box->displayText(), QStringLiteral("*********"));
        ASSERT_TRUE(testing::Click(d, "cmdOk"));
        order.push_back(d->isVisible() && box->text() == QStringLiteral("/tmavrl.c") ? "wrong code: dialog open"
                                                                                     : "wrong code: dialog gone");
        ASSERT_TRUE(testing::ClickInto(box));
        ASSERT_TRUE(testing::PressKey(Qt::Key_End));
        ASSERT_TRUE(testing::Type(QStringLiteral("E ")));
        noteOnTimer();
        ASSERT_TRUE(testing::Click(d, "cmdOk"));
        order.push_back(App().ServiceMode == -1 ? "after OK: mode on" : "after OK: mode off");
      },
      [&] { testing::ChooseMenu(W(), "menuOptionCe"); });
  EXPECT_EQ(order, (std::vector<std::string>{"wrong code: dialog open", "timer: mode off", "after OK: mode on"}));
  EXPECT_EQ(App().ServiceMode, -1);
  EXPECT_TRUE(W().Action(QStringLiteral("menuMainCe"))->isVisible());
  EXPECT_FALSE(W().Action(QStringLiteral("menuOptionCe"))->isEnabled());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lan, AccessCodeRoad, ::testing::Values(Road{"lan", true}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

// The long-operation frame as a user meets it over the LAN.
class LongOpRoad : public DevOpsRoad {};

// Whether a window system offers the title-bar button `button` to a window
// of `flags`: a window that names none of its buttons is given all of them.
bool Offers(Qt::WindowFlags flags, Qt::WindowType button) {
  const Qt::WindowFlags buttons = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
  if (!flags.testFlag(Qt::CustomizeWindowHint)) return button == Qt::WindowCloseButtonHint;
  return (flags & buttons) == 0 || flags.testFlag(button);
}

// The busy window of a setup read through the data menu offers no minimise
// and no maximise (minimised, it took the main window with it); a window
// manager that minimises or maximises it all the same finds it back at its
// size.
TEST_P(LongOpRoad, TheBusyWindowOffersNoMinimiseOrMaximise) {
  bool seen = false;
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* busy = W().findChild<QDialog*>(QStringLiteral("frmBusy"));
    if (seen || busy == nullptr || !busy->isVisible()) return;
    seen = true;
    const Qt::WindowFlags flags = busy->windowFlags();
    EXPECT_FALSE(Offers(flags, Qt::WindowMinimizeButtonHint)) << "minimise offered";
    EXPECT_FALSE(Offers(flags, Qt::WindowMaximizeButtonHint)) << "maximise offered";
    EXPECT_TRUE(Offers(flags, Qt::WindowCloseButtonHint)) << "no close box";
    for (Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
      busy->setWindowState(state);
      testing::hands_detail::WaitFor([busy] { return busy->windowState() == Qt::WindowNoState; });
      EXPECT_EQ(busy->windowState(), Qt::WindowNoState) << "after the window manager's state " << state;
    }
  });
  watch.start();
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({1}));
  EXPECT_TRUE(seen) << "no busy window during the read";
}

// "ﾘｱﾙﾀｲﾏ設定" → "設定" over several slots: the first panel of the status
// bar names each slot as it is set, and the current slot once the set has
// ended, not the last slot set.
TEST_P(LongOpRoad, TheStatusBarNamesTheCurrentSlotAfterAClockSet) {
  SelectSlot(0);
  QLabel* panel = W().Panel(1);
  ASSERT_NE(panel, nullptr);
  const QString current = panel->text();
  ASSERT_TRUE(current.startsWith(QStringLiteral("MCU ["))) << current.toStdString();
  // What the panel shows after each time the program sets it (the window's
  // own port, passed through; no sampling that a quick set slips past).
  struct PanelWatch : MainWindowPort {
    MainWindowPort* port;
    QLabel* panel;
    QStringList shown;
    PanelWatch(MainWindowPort* p, QLabel* l) : port(p), panel(l) {}
    void SetMenu(const std::string& item, MenuProp prop, bool value) override { port->SetMenu(item, prop, value); }
    void SetStatusText(int n, const std::string& text) override {
      port->SetStatusText(n, text);
      if (n == 1 && (shown.isEmpty() || shown.back() != panel->text())) shown << panel->text();
    }
    void SetEnabled(bool enabled) override { port->SetEnabled(enabled); }
    void SetActiveChildEnabled(bool enabled) override { port->SetActiveChildEnabled(enabled); }
    void BringToFront() override { port->BringToFront(); }
  } watch(Ui().mainWindow, panel);
  ASSERT_NE(watch.port, nullptr);
  Ui().mainWindow = &watch;
  const QStringList& named = watch.shown;
  testing::WithModal(
      [&](QWidget* dlg) {
        picker_.ExpectOk({0, 11, 12});
        ui::DialogScript script;
        script.ExpectMessage({}, {});  // the result list
        EXPECT_TRUE(testing::Click(dlg, "cmdSet"));
        EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
        EXPECT_EQ(panel->text().toStdString(), current.toStdString()) << "after the set, with the dialog still open";
        EXPECT_TRUE(testing::Click(dlg, "cmdCancel"));
      },
      [&] { Trigger("menuMainSetupTimer"); });
  Ui().mainWindow = watch.port;
  EXPECT_TRUE(named.contains(QStringLiteral("ｽﾛｯﾄC [127.0.0.1]"))) << named.join(" | ").toStdString();
  EXPECT_EQ(panel->text().toStdString(), current.toStdString());
  EXPECT_EQ(App().CurSlot, 0);
}

INSTANTIATE_TEST_SUITE_P(Lan, LongOpRoad, ::testing::Values(Road{"lan", true}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

// The demo unit's BSC slot, whose program is written block by block, and
// its Zengin slots (TCP/IP and journal transfer, slot A), which take their
// program by TFTP.
constexpr int kDemoBscSlot = 1;
constexpr int kDemoZenginSlot = 9;
constexpr int kDemoJournalSlot = 10;

class ProgramImageRoad : public testing::ProgramRoad {
 protected:
  ProgramImageRoad() : ProgramRoad({"program_image_road", devsim::demo_codes(), true, true, true}) {
    devsim::load_demo(sim);
  }
  void SetUp() override {
    ProgramRoad::SetUp();
    // The file dialog answered `chosen_`; each box kept, shown for real when
    // `showBoxes_` says so.
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      if (r.kind == ui::DlgKind::OpenFile) return ui::DialogResponse{ui::DlgAnswer::Ok, QString::fromStdString(chosen_.string())};
      texts_ << r.text;
      return ui::DialogResponse{ui::DlgAnswer::Ok, {}, showBoxes_};
    });
  }
  void TearDown() override {
    ui::Dialogs::SetAnswerer(nullptr);
    ProgramRoad::TearDown();
  }

  fs::path chosen_;
  QStringList texts_;
  bool showBoxes_ = false;
};

// ﾌﾟﾛｸﾞﾗﾑ書込 of the maintenance menu and of the service menu on an image,
// or its block list, under whose name something stands that is no file: a
// FIFO, a folder, a link to a device, links that lead round in a circle or
// nowhere; on the BSC slot, whose program is written block by block, and on
// the Zengin slot, which takes its image alone by TFTP. The box names the
// file and its cause (never "missing") as soon as the file is chosen: the
// slot picker never opens, nothing waits on the FIFO, and nothing reaches
// the device; "PGM(NFG)ﾌｧｲﾙが存在しません。" only where nothing stands.
TEST_P(ProgramImageRoad, ANameThatStandsButIsNoFileIsToldWithItsCause) {
  const QString missing = QStringLiteral("PGM(NFG)ﾌｧｲﾙが存在しません。");
  struct Case {
    const char* name;
    std::optional<testing::Hostile> hostile;  // none: nothing under the name
    FileCause cause;
  };
  const Case cases[] = {
      {"fifo", testing::Hostile::Fifo, FileCause::NotAFile},
      {"folder", testing::Hostile::Folder, FileCause::NotAFile},
      {"link to the zero device", testing::Hostile::DevZero, FileCause::NotAFile},
      {"link loop", testing::Hostile::LinkLoop, FileCause::LinkLoop},
      {"dangling link", testing::Hostile::Dangling, FileCause::DanglingLink},
      {"nothing", std::nullopt, FileCause::NotFound},
  };
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  const fs::path folder = dir_.path / "Pgm";
  fs::create_directories(folder);
  int run = 0;
  for (const int slot : {kDemoBscSlot, kDemoZenginSlot, kDemoJournalSlot}) {
    SelectSlot(slot);
    for (const char* item : {"menuMaintProg", "menuMainCeProgramWrite"}) {
      for (const char* ext : {".pgm", ".nfg"}) {
        if (slot != kDemoBscSlot && ext == std::string(".nfg")) continue;  // no list is read
        for (const Case& c : cases) {
          SCOPED_TRACE("slot " + std::to_string(slot) + " " + item + " " + ext + " " + c.name);
          // A pair of its own: an empty image and a list of no block, one of
          // them replaced by what the case puts there.
          const fs::path pair = folder / std::to_string(++run);
          fs::create_directory(pair);
          const fs::path image = pair / "prog.pgm";
          const fs::path list = pair / "prog.nfg";
          const fs::path standing = ext == std::string(".pgm") ? image : list;
          testing::WriteBytes(image, "");
          testing::WriteBytes(list, "P\r\n");
          fs::remove(standing);
          if (c.hostile) {
            ASSERT_NO_FATAL_FAILURE(testing::MakeHostile(standing, *c.hostile));
          }
          chosen_ = image;
          texts_.clear();
          sim.clear_log();
          {
            testing::HangWatch watch(c.name, 60);
            Trigger(item);
          }
          ASSERT_EQ(texts_.size(), 1) << texts_.join(QStringLiteral(" | ")).toStdString();
          const QString box = texts_[0];
          if (!c.hostile) {
            EXPECT_EQ(box, missing);
          } else {
            EXPECT_FALSE(box.contains(missing)) << box.toStdString();
            EXPECT_TRUE(box.startsWith(QStringLiteral("ﾌｧｲﾙを読み込めませんでした。"))) << box.toStdString();
            testing::ExpectFileRefusal(box.toStdString(), standing);
            const QString cause = QString::fromStdString(Cp932ToUtf8Lossy(FileCauseText(Failure(c.cause))));
            EXPECT_TRUE(box.endsWith(cause)) << box.toStdString();
          }
          EXPECT_TRUE(sim.log().empty()) << sim.log().size() << " requests reached the device";
        }
      }
    }
  }
}

// The lines of `label`'s text, as it lays them out in its room, that a user
// cannot read whole: one wider than the label, or below its bottom.
QStringList TextCut(const QLabel* label) {
  const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
  QTextOption option;
  option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
  QStringList cut;
  qreal bottom = 0;
  for (const QString& paragraph : label->text().split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, label->font());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(room.width());
      const QString shown = paragraph.mid(line.textStart(), line.textLength());
      if (line.naturalTextWidth() > room.width() + 0.5)
        cut << QString("a line %1 wide in a label %2 wide: %3").arg(line.naturalTextWidth()).arg(room.width()).arg(shown);
      bottom += line.height();
    }
    layout.endLayout();
  }
  if (bottom > room.height() + 1) cut << QString("lines %1 high in a label %2 high").arg(bottom).arg(room.height());
  return cut;
}

class LongPathBoxRoad : public ProgramImageRoad {};

// A failure box that names a long path (a file of 80 "■" in a folder of 80
// "Ｗ": no place to break a line in the file's name) shows it whole, wrapped
// over the box's lines within the screen, with the main window at 1024 x 768
// and at 640 x 480: the program write of an image one block short of its
// list, whose box names the image.
TEST_P(LongPathBoxRoad, ALongPathIsShownWholeInTheFailureBox) {
  QString file;
  for (int n = 0; n < 80; ++n) file += QStringLiteral("■");
  QString folder;
  for (int n = 0; n < 80; ++n) folder += QStringLiteral("Ｗ");
  const fs::path dir = dir_.path / folder.toStdString();
  fs::create_directories(dir);
  chosen_ = dir / (file + QStringLiteral(".pgm")).toStdString();
  testing::WriteBytes(chosen_, "");
  testing::WriteBytes(dir / (file + QStringLiteral(".nfg")).toStdString(), "P\r\n8000\r\n");
  SelectSlot(kDemoBscSlot);
  showBoxes_ = true;
  for (const QSize size : {QSize(1024, 768), QSize(640, 480)}) {
    SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    W().resize(size);
    texts_.clear();
    bool seen = false;
    testing::WithModal(
        [&](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          ASSERT_NE(box, nullptr) << modal->metaObject()->className();
          seen = true;
          EXPECT_TRUE(testing::AsSeen(box).isEmpty());
          auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
          ASSERT_NE(label, nullptr);
          const QStringList cut = TextCut(label);
          EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
          EXPECT_TRUE(box->rect().contains(label->geometry())) << "the text lies past the box's edge";
          for (const QSize screen : {QSize(1024, 768), QSize(640, 480)}) {
            const QStringList over = testing::OverScreen(box, screen);
            EXPECT_TRUE(over.isEmpty()) << over.join(QLatin1Char('\n')).toStdString();
          }
          // The whole path among the shown lines, as the user reads it.
          QString shown = label->text();
          shown.remove(QChar(0x200B));
          EXPECT_TRUE(shown.contains(QString::fromStdString(chosen_.string()))) << shown.toStdString();
          testing::Shot(box, QString("long_path_box_%1x%2").arg(size.width()).arg(size.height()));
          // Selected with the mouse from its first line to its last and
          // copied with Ctrl+C, the text is the box's text as it is.
          EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
          {
            const QRect text = label->contentsRect();
            QGuiApplication::clipboard()->clear();
            QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, text.topLeft() + QPoint(1, 2));
            QTest::mouseMove(label, text.center());
            QTest::mouseMove(label, text.bottomRight() - QPoint(1, 2));
            QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, text.bottomRight() - QPoint(1, 2));
            EXPECT_TRUE(testing::PressKey(Qt::Key_C, Qt::ControlModifier));
            EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), shown.toStdString());
          }
          EXPECT_TRUE(testing::PressKey(Qt::Key_Return));
        },
        [&] { Trigger("menuMaintProg"); });  // told before the slot is confirmed
    EXPECT_TRUE(seen);
    ASSERT_EQ(texts_.size(), 1);
    EXPECT_TRUE(texts_[0].contains(QString::fromStdString(chosen_.string())));
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, ProgramImageRoad, ::testing::Values(Road{"lan", true}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });
INSTANTIATE_TEST_SUITE_P(Lan, LongPathBoxRoad, ::testing::Values(Road{"lan", true}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

class TauFromRoad : public testing::ProgramRoad {
 protected:
  // (the input-order notice of the communication sheets has its own test)
  TauFromRoad() : ProgramRoad({"tau_road", {}, /*fakePicker=*/true, /*quietComNotice=*/true}) {}
  // The definition files of the program's defaults, as installed.
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }
};

// Service mode → "TAU-FROMﾛｰﾄﾞ" → "CH1" → はい with a firmware file that is
// none: no record at all (0 bytes), no whole number of records, or a name
// that is no regular file. Each is refused with the file and its cause
// before anything reaches the device (no channel change, no reset, no
// power-cycle notice), and never "TAU-FROMﾛｰﾄﾞ完了しました。".
TEST_P(TauFromRoad, AFileThatIsNoFirmwareIsRefusedWithItsCauseBeforeTheDeviceIsTouched) {
  const QString badFile = QStringLiteral("指定されたTAU-FROMﾌｧｲﾙは異常ﾌｧｲﾙです。");
  const QString noOpen = QStringLiteral("TAU-FROMファイルがOPEN出来ません。");
  struct Case {
    const char* name;
    std::optional<testing::Hostile> hostile;  // none: a file of `bytes` bytes
    std::size_t bytes;
    QString headline;
    FileCause cause;
  };
  const Case cases[] = {
      {"no record", std::nullopt, 0, badFile, FileCause::Empty},
      {"two records and a byte", std::nullopt, 2 * kTauRecordSize + 1, badFile, FileCause::NotItsFormat},
      {"fifo", testing::Hostile::Fifo, 0, badFile, FileCause::NotAFile},
      {"folder", testing::Hostile::Folder, 0, badFile, FileCause::NotAFile},
      {"socket", testing::Hostile::Socket, 0, badFile, FileCause::NotAFile},
      {"link to the zero device", testing::Hostile::DevZero, 0, badFile, FileCause::NotAFile},
      {"dangling link", testing::Hostile::Dangling, 0, noOpen, FileCause::DanglingLink},
      {"link loop", testing::Hostile::LinkLoop, 0, noOpen, FileCause::LinkLoop},
  };
  QStringList texts;
  fs::path chosen;
  ui::Dialogs::SetAnswerer([&](const ui::DialogRequest& r) {
    if (r.kind == ui::DlgKind::OpenFile) return ui::DialogResponse{ui::DlgAnswer::Ok, QString::fromStdString(chosen.string())};
    texts << r.text;
    return ui::DialogResponse{r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok, {}};
  });
  SelectSlot(kSlot);  // a BSC board
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  Trigger("menuMainSetupEdit");
  QWidget* ed = ActiveChild();
  ASSERT_NE(ed, nullptr);
  ASSERT_EQ(ed->objectName(), QStringLiteral("frmSetupInfo"));
  picker_.ExpectOk({kSlot});
  Trigger("menuDataDefault");
  ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
  // The line of CH1 an ISDN direct connection: the TAU-FROM items open.
  auto* tabs = ed->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(testing::ChooseTabCaptioned(tabs, "通信"));
  ASSERT_TRUE(testing::Click(ed, "optLTU"));

  fs::create_directories(dir_.path / "Pgm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chosen = dir_.path / "Pgm" / (std::string(c.name) + ".bin");
    if (c.hostile) {
      ASSERT_NO_FATAL_FAILURE(testing::MakeHostile(chosen, *c.hostile));
    } else {
      testing::WriteBytes(chosen, std::string(c.bytes, '\x5A'));
    }
    texts.clear();
    sim.clear_log();
    {
      testing::HangWatch watch(c.name, 60);  // a FIFO must not be waited on
      Trigger("menuMainCeTAUFROMCh1");
    }
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("INS直収機のみ有効です。"))) << texts[0].toStdString();
    const QString box = texts[1];
    EXPECT_TRUE(box.startsWith(c.headline)) << box.toStdString();
    testing::ExpectFileRefusal(box.toStdString(), chosen);
    const QString cause = QString::fromStdString(Cp932ToUtf8Lossy(FileCauseText(Failure(c.cause))));
    EXPECT_TRUE(box.contains(cause.left(cause.indexOf(QLatin1Char('('))))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("完了"))) << box.toStdString();
    EXPECT_TRUE(sim.log().empty()) << sim.log().size() << " requests reached the device";
  }
  ui::Dialogs::SetAnswerer(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lan, TauFromRoad, ::testing::Values(Road{"lan", true}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

}  // namespace
}  // namespace kiptel
