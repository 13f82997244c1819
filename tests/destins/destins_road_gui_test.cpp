// The destination dialog from the network (1) sheet of the BSC editor, on the
// real main window against the device simulator over the LAN: the user gives
// channel 2 its own destination, the device write carries it, and a read from
// the device brings it back; on the demo unit read through the data menu, a
// character CP932 lacks typed or pasted into a box of CH1's destination is
// not taken, and neither a box nor the grid shows a "?" for it; in
// extended-LCGN mode the destination dialog's lists show their longest items
// whole and its grid the row "確定" wrote, and the four-channel slot's
// destinations list only the channel's own LCGNs and LCNs; a refusal of the
// INS dialog puts the focus on the control it names.
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/ui_services.h"
#include "app/destins/qt/destdlg.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/x25rules.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/scoped_env.h"
#include "tests/support/simulator_ini.h"
#include "tests/support/temp_folder.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

constexpr int kSlot = 2;

class TickingPicker : public SlotPicker {
 public:
  std::int16_t Show(std::int16_t /*mode*/, std::array<std::int16_t, 15>& selected) override {
    selected.fill(0);
    selected[kSlot] = -1;
    return App().PickCancelled = 0;
  }
};

std::array<std::int32_t, 5> DestEntry(int entry) {
  std::array<std::int32_t, 5> v{};
  const auto cb = std::as_const(kiptel::Setup()).Record(kSlot).CommonBlock();
  for (std::size_t f = 0; f < 5; ++f)
    v[f] = static_cast<std::int32_t>(GetLE32(cb, kCbDest + kDestEntrySize * static_cast<std::size_t>(entry) + 4 * f));
  return v;
}

void Type(QLineEdit* box, const char* text) {
  EXPECT_TRUE(testing::TypeInto(box, text));
}

TEST(DestinationRoad, IndividualDestinationReachesTheDevice) {
  devsim::Simulator sim;
  kiptel::testing::TempFolder tmp("kiptel-destins");
  kiptel::testing::WriteSimulatorIni(tmp.path / "Kiptel2.ini", true, sim, {kSlot});
  const char* src = std::getenv("KIPTEL_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  for (const auto& e : fs::directory_iterator(fs::path(src) / "data" / "stage"))
    if (e.path().extension() == ".def") fs::copy_file(e.path(), tmp.path / e.path().filename());
  const kiptel::testing::ScopedEnv kiptelDir("KIPTELDIR", tmp.path.string());
  ResetAppState();
  ResetShellState();
  kiptel::Setup() = SetupState(&App().SlotLayoutX25);
  InitAppPaths();
  ui::CoreDialogs dialogs;
  TickingPicker picker;
  Ui().dialogs = &dialogs;
  Ui().slotPicker = &picker;
  QStringList seen;
  ui::Dialogs::SetAnswerer([&](const ui::DialogRequest& r) {
    seen << r.text;
    return ui::DialogResponse{ui::DlgAnswer::Ok, {}};
  });

  DeviceLibs devices(KIPTEL_STAGE);
  LibraryDeviceApi api(devices);
  Device() = &api;
  auto w = std::make_unique<MainWindow>(StartParams{}, devices);
  ASSERT_TRUE(w->Load());
  w->show();

  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&] {
    EXPECT_TRUE(testing::ChooseMenu(*w, QString("menuSlotCheck_%1").arg(kSlot)));
    EXPECT_TRUE(testing::ChooseMenu(*w, "menuMainSetupEdit"));
    EXPECT_TRUE(testing::ChooseMenu(*w, "menuDataDefault"));
    ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
    QWidget* editor = w->Mdi()->activeSubWindow()->widget();
    ASSERT_EQ(editor->objectName(), "frmSetupInfo");
    EXPECT_TRUE(testing::ChooseTab(editor->findChild<QTabWidget*>("stabSetup"), 1));

    // The dialog, answered inside its own modal loop.
    bool handled = false;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dlg == nullptr || dlg->objectName() != "frmSetupInfoX25Koyu" || handled) return;
      handled = true;
      EXPECT_TRUE(testing::Click(dlg->findChild<QRadioButton*>("KobetuOption1")));
      EXPECT_TRUE(testing::ChooseItem(dlg->findChild<QComboBox*>("cboCH"), 1));
      const char* values[] = {"172", "16", "5", "9", "3"};
      for (int b = 0; b < 5; ++b) Type(dlg->findChild<QLineEdit*>(QString("IPAdressX25_%1").arg(5 + b)), values[b]);
      EXPECT_TRUE(testing::Click(dlg->findChild<QPushButton*>("cmdKakutei")));
      EXPECT_TRUE(testing::Click(dlg->findChild<QPushButton*>("cmdCloseX25Sub")));
    });
    user.start();
    EXPECT_TRUE(testing::Click(editor->findChild<QPushButton*>("Command1_0")));
    user.stop();
    ASSERT_TRUE(handled);
    EXPECT_EQ(DestEntry(1), (std::array<std::int32_t, 5>{172, 16, 5, 9, 3}));
    EXPECT_EQ(GetSlotChValue(ProgramSetupCtx(), kSlot, 0), 1);
    EXPECT_EQ(kiptel::Setup().SlotModified[kSlot], kFlagSet);
    EXPECT_EQ(editor->findChild<QLineEdit*>("txtAteCh2_0")->text(), "172");

    // The device write carries it; a read from the device brings it back.
    EXPECT_TRUE(testing::ChooseMenu(*w, "menuDataKobWrite"));
    EXPECT_EQ(kiptel::Setup().SlotFailed[kSlot], 0) << seen.join("|").toStdString();
    PutLE32(kiptel::Setup().Record(kSlot).CommonBlock(), kCbDest + kDestEntrySize, 0);
    EXPECT_TRUE(testing::ChooseMenu(*w, "menuDataKobRead"));
    EXPECT_EQ(DestEntry(1), (std::array<std::int32_t, 5>{172, 16, 5, 9, 3}));
    loop.quit();
  });
  loop.exec();
  ui::Dialogs::SetAnswerer(nullptr);
  w.reset();
  Device() = nullptr;
  Ui() = {};
  kiptel::Setup() = SetupState(&App().SlotLayoutX25);
  ResetShellState();
  ResetAppState();
}

// ---- a character CP932 lacks, on the demo unit -------------------------------------

// The BSC slot of the demo unit.
constexpr int kDemoBsc = 1;

class DestinationDemo : public testing::ProgramRoad {
 protected:
  DestinationDemo() : ProgramRoad({"destdemo", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  // The definition files installed beside the program.
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }
};

// A box's text as the grid shows it: three digits with leading zeros.
QString Padded(const QString& box) { return QStringLiteral("%1").arg(box.toInt(), 3, 10, QLatin1Char('0')); }

// The BSC slot read from the device, its network (1) sheet's "詳細...", "個別"
// and CH1 chosen; over the text of an octet's or the PA's box a text with a
// character CP932 lacks ("😀", "€", "𠮷") typed or pasted with Ctrl+V, then
// "確定": the box takes only what CP932 holds (nothing of "😀", "25" of
// "2😀5"), so the box keeps its last value or shows what was taken, "確定"
// stores what the boxes show without a message, and neither a box nor the
// grid ever shows a "?".
TEST_P(DestinationDemo, ACharacterCp932LacksIsNotTakenAndNoBoxShowsAQuestionMark) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({kDemoBsc}));
  QWidget* ed = ActiveChild();
  ASSERT_NE(ed, nullptr);
  ASSERT_EQ(App().CurSlot, kDemoBsc);
  auto* details = ed->findChild<QPushButton*>("Command1_0");
  ASSERT_TRUE(testing::ShowTabOf(details));
  const struct {
    int box;  // 5..8 the octets, 9 the PA
    bool paste;
    const char* text;
    const char* kept;  // what the box then shows (null: what it showed)
  } rows[] = {
      {5, false, "\U0001F600", nullptr}, {5, true, "\U0001F600", nullptr}, {6, false, "2\U0001F6005", "25"},
      {6, true, "1\U0001F6009", "19"},    {7, true, "€", nullptr},           {8, false, "\U00020BB7", nullptr},
      {9, true, "\U00020BB7", nullptr},   {9, false, "€7", "7"},
  };
  ui::DialogScript script;  // no message is expected
  bool walked = false;
  testing::WithModal(
      [&](QWidget* dest) {
        ASSERT_EQ(dest->objectName(), "frmSetupInfoX25Koyu");
        const auto box = [dest](int b) { return dest->findChild<QLineEdit*>(QStringLiteral("IPAdressX25_%1").arg(b)); };
        auto* grid = dest->findChild<QTableWidget*>("NetGrid1");
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(testing::Click(dest->findChild<QRadioButton*>("KobetuOption1")));
        EXPECT_TRUE(testing::ChooseItem(dest->findChild<QComboBox*>("cboCH"), 0));
        for (const auto& r : rows) {
          SCOPED_TRACE(std::to_string(r.box) + (r.paste ? " pasted \"" : " typed \"") + r.text + "\"");
          QLineEdit* b = box(r.box);
          ASSERT_NE(b, nullptr);
          const QString want = r.kept != nullptr ? QString::fromUtf8(r.kept) : b->text();
          const QString text = QString::fromUtf8(r.text);
          ASSERT_TRUE(testing::ClickInto(b) && testing::PressKey(Qt::Key_A, Qt::ControlModifier));
          ASSERT_TRUE(r.paste ? testing::Paste(text, testing::PasteWay::CtrlV) : testing::Type(text));
          EXPECT_EQ(b->text().toStdString(), want.toStdString()) << "entered";
          EXPECT_TRUE(testing::Click(dest->findChild<QPushButton*>("cmdKakutei")));
          EXPECT_TRUE(script.seen().empty()) << script.failures().join('|').toStdString();
          EXPECT_EQ(b->text().toStdString(), want.toStdString()) << "after 確定";
          // What "確定" stored: the boxes' values, in the record and the grid.
          QStringList octets;
          std::array<std::int32_t, 5> shown{};
          for (int k = 0; k < 5; ++k) {
            const QString t = box(5 + k)->text();
            EXPECT_FALSE(t.contains(QLatin1Char('?'))) << "box " << 5 + k << ": " << t.toStdString();
            shown[static_cast<std::size_t>(k)] = t.toInt();
            if (k < 4) octets << Padded(t);
          }
          EXPECT_EQ(grid->item(1, 1)->text().toStdString(), octets.join('.').toStdString());
          EXPECT_EQ(grid->item(1, 2)->text().toStdString(), Padded(box(9)->text()).toStdString());
          const auto cb = std::as_const(kiptel::Setup()).Record(kDemoBsc).CommonBlock();
          for (std::size_t f = 0; f < 5; ++f)
            EXPECT_EQ(static_cast<std::int32_t>(GetLE32(cb, kCbDest + 4 * f)), shown[f]) << "field " << f;
        }
        walked = true;
        EXPECT_TRUE(testing::Click(dest->findChild<QPushButton*>("cmdCancelX25Koyu")));
      },
      [&] { EXPECT_TRUE(testing::Click(details)); });
  EXPECT_TRUE(walked);
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lan, DestinationDemo, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& p) { return std::string(p.param.name); });

// ---- the extended LCGNs, and the INS dialog's refusals, on the demo unit ----------

// The demo unit's X.25 slot (one channel) and four-channel X.25 slot.
constexpr int kDemoX25 = 5;
constexpr int kDemoX25Four = 6;

// Every message answered OK (a question Yes) and kept.
class AnsweringAll {
 public:
  AnsweringAll() {
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      seen << r.text;
      return ui::DialogResponse{r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok, {}};
    });
  }
  ~AnsweringAll() { ui::Dialogs::SetAnswerer(nullptr); }
  QStringList seen;
};

// The X.25 slots of the demo unit.
class X25Demo : public DestinationDemo {
 protected:
  // The setup editor of `slot` (read from the device), through the slot menu
  // and the setup menu.
  QWidget* EditorOf(int slot) {
    SelectSlot(slot);
    if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
    return ActiveChild();
  }
};

// The demo unit with "EXT_LCGN.INI" beside the program: LCGNs 0 to 15.
class ExtendedLcgnDemo : public X25Demo {
 protected:
  void WriteProgramFiles() override {
    X25Demo::WriteProgramFiles();
    std::ofstream(dir_.path / "EXT_LCGN.INI") << "\r\n";
  }
  // The editor of `slot` with the channel at `index` chosen on its channel
  // sheet, as the user chooses it; null (the test failed) when it cannot be.
  QWidget* EditorOnChannel(int slot, int index) {
    QWidget* ed = EditorOf(slot);
    if (ed == nullptr) {
      ADD_FAILURE() << "no editor of slot " << slot;
      return nullptr;
    }
    auto* channel = ed->findChild<QComboBox*>("cboX25Ch");
    if (!testing::ShowTabOf(channel) || !testing::ChooseItem(channel, index)) return nullptr;
    return ed;
  }
};

// Whether the closed list `list` has room for each of its items whole.
QStringList ItemsCut(const QComboBox* list) {
  QStyleOptionComboBox opt;
  opt.initFrom(list);
  opt.frame = list->hasFrame();
  opt.currentText = list->currentText();
  const int room = list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, list).width();
  QStringList cut;
  for (int i = 0; i < list->count(); ++i)
    if (list->fontMetrics().horizontalAdvance(list->itemText(i)) > room)
      cut << QStringLiteral("%1: \"%2\" needs %3, the list shows %4")
                 .arg(list->objectName(), list->itemText(i))
                 .arg(list->fontMetrics().horizontalAdvance(list->itemText(i)))
                 .arg(room);
  return cut;
}

// The X.25 slot's 詳細設定 (PLP) in extended-LCGN mode: LCGN 0 given one
// LCN, LCGN 15 the other 247 (the board's 248), every other LCGN none; its
// 宛先設定: "個別", LCGN 15 and its last LCN (247, grid row 248) chosen
// from the closed lists, which show every item whole; "確定" of a
// destination there brings row 248, far below the rows shown, into view.
TEST_P(ExtendedLcgnDemo, TheListsShowTheirLongestItemsAndTheGridTheRowConfirmed) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({kDemoX25}));
  AnsweringAll answers;
  ASSERT_NE(App().ExtLcgn, 0);
  QWidget* ed = EditorOnChannel(kDemoX25, 0);
  ASSERT_NE(ed, nullptr);
  bool walked = false;
  testing::WithModal(
      [&](QWidget* plp) {
        auto* lcgns = plp->findChild<QComboBox*>("cboLCGNX25");
        auto* count = plp->findChild<QLineEdit*>("txtLCN");
        ASSERT_TRUE(lcgns != nullptr && count != nullptr);
        ASSERT_EQ(lcgns->count(), 16);
        // Every count emptied first, so that the 247 fit.
        for (int g = 0; g < 16; ++g) {
          ASSERT_TRUE(testing::ChooseItem(lcgns, g));
          ASSERT_TRUE(testing::TypeInto(count, "0"));
        }
        ASSERT_TRUE(testing::ChooseItem(lcgns, 0) && testing::TypeInto(count, "1"));
        // (typed with the full-width digits an input method gives: the box
        // shows the narrow ones, as every box of digits does)
        ASSERT_TRUE(testing::ChooseItem(lcgns, 15) && testing::TypeInto(count, "２４７"));
        ASSERT_EQ(count->text(), "247");
        auto* size = plp->findChild<QLineEdit*>("txtSize");
        ASSERT_TRUE(size != nullptr && testing::TypeInto(size, "４０９６"));
        EXPECT_EQ(size->text(), "4096");
        ASSERT_TRUE(testing::ChooseItem(lcgns, 0));
        ASSERT_EQ(count->text(), "1");
        ASSERT_TRUE(testing::ChooseItem(lcgns, 15));
        ASSERT_EQ(count->text(), "247");
        testing::WithModal(
            [&](QWidget* dest) {
              ASSERT_EQ(dest->objectName(), "frmSetupInfoX25Koyu");
              auto* grid = dest->findChild<QTableWidget*>("NetGrid1");
              auto* lcgn = dest->findChild<QComboBox*>("cboLCGNX25");
              auto* lcn = dest->findChild<QComboBox*>("cboLCNX25");
              ASSERT_TRUE(grid != nullptr && lcgn != nullptr && lcn != nullptr);
              EXPECT_TRUE(testing::Click(dest->findChild<QRadioButton*>("KobetuOption1")));
              ASSERT_TRUE(testing::ChooseItem(lcgn, 15));
              ASSERT_EQ(lcn->count(), 247);
              ASSERT_TRUE(testing::ChooseItem(lcn, 246));
              ASSERT_EQ(lcn->currentText(), "247");
              for (QComboBox* list : {lcgn, lcn}) {
                testing::hands_detail::WaitFor([list] { return ItemsCut(list).isEmpty(); });
                EXPECT_TRUE(ItemsCut(list).isEmpty()) << ItemsCut(list).join('|').toStdString();
              }
              ASSERT_EQ(grid->rowCount(), 249);
              const char* values[] = {"10", "20", "30", "40", "50"};
              for (int b = 0; b < 5; ++b)
                EXPECT_TRUE(testing::TypeInto(dest->findChild<QLineEdit*>(QStringLiteral("IPAdressX25_%1").arg(5 + b)),
                                              values[b]));
              answers.seen.clear();
              EXPECT_TRUE(testing::Click(dest->findChild<QPushButton*>("cmdKakutei")));
              EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('|').toStdString();
              ASSERT_EQ(grid->item(248, 1)->text(), "247");
              EXPECT_EQ(grid->item(248, 2)->text(), "010.020.030.040");
              const auto inView = [grid] {
                const QRect row = grid->visualItemRect(grid->item(248, 2));
                return grid->viewport()->rect().contains(row);
              };
              testing::hands_detail::WaitFor(inView);
              EXPECT_TRUE(inView()) << "row 248 at " << grid->visualItemRect(grid->item(248, 2)).y() << " of "
                                    << grid->viewport()->height();
              walked = true;
              EXPECT_TRUE(testing::Click(dest->findChild<QPushButton*>("cmdCancelX25Koyu")));
            },
            [&] { EXPECT_TRUE(testing::Click(plp->findChild<QPushButton*>("cmdSyousaiX25"))); });
        EXPECT_TRUE(testing::Click(plp->findChild<QPushButton*>("cmdCancelX25")));
      },
      [&] { EXPECT_TRUE(testing::Click(ed->findChild<QPushButton*>("cmdLCGNX25"))); });
  EXPECT_TRUE(walked);
}

// Slot 5's 詳細設定 (PLP): LCGN 15 given 247 LCNs, Tab, ｷｬﾝｾﾙ. Then the
// four-channel slot's CH3 詳細設定: LCGN 0 given five LCNs, 宛先設定, "個別":
// the LCGN list offers the channel's LCGNs 0 to 3 and LCGN 0's list its five
// LCNs, the grid holds those five rows and no other, the PLP dialog having
// handed on the channel's own counts and none of the cancelled dialog's;
// "確定" on each LCN offered stores its row without a word.
TEST_P(ExtendedLcgnDemo, FourChannelDestinationsListOnlyTheChannelsOwnLcns) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({kDemoX25, kDemoX25Four}));
  AnsweringAll answers;
  ASSERT_NE(App().ExtLcgn, 0);
  QWidget* ed = EditorOnChannel(kDemoX25, 0);
  ASSERT_NE(ed, nullptr);
  bool left = false;
  // (each dialog is cancelled whatever its checks found)
  testing::WithModal(
      [&](QWidget* plp) {
        [&] {
          auto* lcgns = plp->findChild<QComboBox*>("cboLCGNX25");
          auto* count = plp->findChild<QLineEdit*>("txtLCN");
          ASSERT_TRUE(lcgns != nullptr && count != nullptr);
          ASSERT_TRUE(testing::ChooseItem(lcgns, 15));
          ASSERT_TRUE(testing::TypeInto(count, "247") && testing::PressKey(Qt::Key_Tab));
          ASSERT_EQ(count->text(), "247");
          left = true;
        }();
        EXPECT_TRUE(testing::Click(plp->findChild<QPushButton*>("cmdCancelX25")));
      },
      [&] { EXPECT_TRUE(testing::Click(ed->findChild<QPushButton*>("cmdLCGNX25"))); });
  ASSERT_TRUE(left);

  ed = EditorOnChannel(kDemoX25Four, 2);
  ASSERT_NE(ed, nullptr);
  bool walked = false;
  const auto destinations = [&](QWidget* dest) {
    ASSERT_EQ(dest->objectName(), "frmSetupInfoX25Koyu");
    // What the PLP dialog handed on: LCGN 0's five LCNs and nothing else.
    std::array<std::int32_t, destins::kLcgnMax> handed{};
    handed[0] = 5;
    EXPECT_EQ(destins::SharedLcnDest().lcgnCounts, handed);
    auto* grid = dest->findChild<QTableWidget*>("NetGrid1");
    auto* lcgn = dest->findChild<QComboBox*>("cboLCGNX25");
    auto* lcn = dest->findChild<QComboBox*>("cboLCNX25");
    auto* individual = dest->findChild<QRadioButton*>("KobetuOption1");
    ASSERT_TRUE(grid != nullptr && lcgn != nullptr && lcn != nullptr && individual != nullptr);
    if (!individual->isChecked()) {
      ASSERT_TRUE(testing::Click(individual));
    }
    QStringList offered;
    for (int i = 0; i < lcgn->count(); ++i) offered << lcgn->itemText(i);
    EXPECT_EQ(offered.join(',').toStdString(), "0,1,2,3");
    ASSERT_TRUE(testing::ChooseItem(lcgn, 0));
    ASSERT_EQ(lcn->count(), 5);
    ASSERT_EQ(grid->rowCount(), 6);
    for (int r = 1; r < grid->rowCount(); ++r) {
      EXPECT_EQ(grid->item(r, 0)->text().trimmed(), "0") << r;
      EXPECT_EQ(grid->item(r, 1)->text(), QString::number(r)) << r;
    }
    for (int n = 0; n < lcn->count(); ++n) {
      SCOPED_TRACE(n);
      ASSERT_TRUE(testing::ChooseItem(lcn, n));
      QStringList octets;
      for (int b = 0; b < 5; ++b) {
        const int v = 10 * (b + 1) + n;
        if (b < 4) octets << QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
        EXPECT_TRUE(testing::TypeInto(dest->findChild<QLineEdit*>(QStringLiteral("IPAdressX25_%1").arg(5 + b)),
                                      std::to_string(v).c_str()));
      }
      answers.seen.clear();
      EXPECT_TRUE(testing::Click(dest->findChild<QPushButton*>("cmdKakutei")));
      EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join('|').toStdString();
      EXPECT_EQ(grid->item(n + 1, 2)->text().toStdString(), octets.join('.').toStdString());
    }
    walked = true;
  };
  testing::WithModal(
      [&](QWidget* plp) {
        [&] {
          ASSERT_EQ(plp->objectName(), "frmSetupInfoX25Sub_4CH");
          auto* lcgns = plp->findChild<QComboBox*>("cboLCGNX25");
          auto* count = plp->findChild<QLineEdit*>("txtLCN");
          ASSERT_TRUE(lcgns != nullptr && count != nullptr);
          ASSERT_TRUE(testing::ChooseItem(lcgns, 0));
          ASSERT_TRUE(testing::TypeInto(count, "5") && testing::PressKey(Qt::Key_Tab));
          ASSERT_EQ(count->text(), "5");
          testing::WithModal(
              [&](QWidget* dest) {
                destinations(dest);
                EXPECT_TRUE(testing::Click(dest->findChild<QPushButton*>("cmdCancelX25Koyu")));
              },
              [&] { EXPECT_TRUE(testing::Click(plp->findChild<QPushButton*>("cmdSyousaiX25"))); });
        }();
        EXPECT_TRUE(testing::Click(plp->findChild<QPushButton*>("cmdCancelX25")));
      },
      [&] { EXPECT_TRUE(testing::Click(ed->findChild<QPushButton*>("cmdLCGNX25"))); });
  EXPECT_TRUE(walked);
}

INSTANTIATE_TEST_SUITE_P(Lan, ExtendedLcgnDemo, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& p) { return std::string(p.param.name); });

using InsRefusalDemo = X25Demo;

// INS直収設定 of the four-channel slot (a TEI code of CH3 above 63) and of
// the one-channel slot (the address conversion of an HSD line): "閉じる"
// is refused, and the focus then stands on the refused control (the TEI
// code selected, to be typed over), not on "閉じる": Enter there shows no
// refusal again and the dialog stays open.
TEST_P(InsRefusalDemo, TheFocusGoesToTheRefusedControl) {
  const struct {
    const char* name;
    int slot;
    int pattern;       // list index
    int address;       // CH1's address conversion chosen
    const char* tei;   // typed into CH3's TEI code (null: none)
    const char* refusal;
    const char* focused;
  } cases[] = {
      {"four channels, CH3's TEI code", kDemoX25Four, 2, 0, "70", "TEIコードは00～63です。", "txtINSX25_TEI_2"},
      {"one channel, CH1's address", kDemoX25, 0, 1, nullptr, "自己、相手アドレス変換の値が不正です。", "cboINSX25Adr_0"},
  };
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({kDemoX25, kDemoX25Four}));
  AnsweringAll answers;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* ed = EditorOf(c.slot);
    ASSERT_NE(ed, nullptr);
    auto* ins = ed->findChild<QCheckBox*>("chkINSX25");
    ASSERT_TRUE(testing::ShowTabOf(ins));
    // (switched off again afterwards: a slot with INS on and no LCN is not left)
    const bool wasOn = ins->isChecked();
    if (!wasOn) {
      ASSERT_TRUE(testing::Click(ins));
    }
    bool walked = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          ASSERT_EQ(dlg->objectName(), "frmINSX25");
          ASSERT_TRUE(testing::ChooseItem(dlg->findChild<QComboBox*>("cboINSX25Patern"), c.pattern));
          ASSERT_TRUE(testing::ChooseItem(dlg->findChild<QComboBox*>("cboINSX25Adr_0"), c.address));
          if (c.tei != nullptr) {
            ASSERT_TRUE(testing::TypeInto(dlg->findChild<QLineEdit*>("txtINSX25_TEI_2"), c.tei));
          }
          answers.seen.clear();
          EXPECT_TRUE(testing::Click(dlg->findChild<QPushButton*>("cmdINSX25End")));
          ASSERT_EQ(answers.seen, QStringList{QString::fromUtf8(c.refusal)});
          auto* refused = dlg->findChild<QWidget*>(c.focused);
          ASSERT_NE(refused, nullptr);
          testing::hands_detail::WaitFor([refused] { return QApplication::focusWidget() == refused; });
          EXPECT_EQ(QApplication::focusWidget(), refused)
              << (QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName().toStdString() : "");
          if (auto* box = qobject_cast<QLineEdit*>(refused)) {
            EXPECT_EQ(box->selectedText().toStdString(), c.tei);
          }
          EXPECT_TRUE(testing::PressKey(Qt::Key_Return));
          EXPECT_TRUE(answers.seen.size() == 1) << answers.seen.join('|').toStdString();
          EXPECT_TRUE(dlg->isVisible());
          walked = true;
          EXPECT_TRUE(testing::Click(dlg->findChild<QPushButton*>("cmdINSX25Cancel")));
        },
        [&] { EXPECT_TRUE(testing::Click(ed->findChild<QPushButton*>("cmdINSX25"))); });
    EXPECT_TRUE(walked);
    if (!wasOn) {
      EXPECT_TRUE(testing::Click(ins));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, InsRefusalDemo, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& p) { return std::string(p.param.name); });

// The INS dialog's window as an X.25 editor opens it: a pattern and a TEI
// chosen by the user, a refused close, then the store and the editor's refresh.
TEST(InsDialogWindow, RefusesThenStoresAndRefreshesTheEditor) {
  AppState app;
  SetupState setup(&app.SlotLayoutX25);
  app.CurSlot = 3;
  app.ini.SlotTable[3].itejun = 4;
  app.SlotProtocol[3] = 3;
  app.SlotLayoutX25[3] = 1;
  setup.SlotLoaded[3] = kFlagSet;
  setup.Record(3).ChImage(0)[370] = 1;  // INS direct on
  const SetupCtx c{app, setup, nullptr};
  InitLineSpeed(c, 1);  // HSD
  int refreshed = 0;
  destins::InsEditorHooks hooks;
  hooks.refreshComSheet1 = [&] { ++refreshed; };
  ui::CoreDialogs dialogs;
  QStringList seen;
  ui::Dialogs::SetAnswerer([&](const ui::DialogRequest& r) {
    seen << r.title + ":" + r.text;
    return ui::DialogResponse{ui::DlgAnswer::Ok, {}};
  });
  const SetupCtx withDialogs{app, setup, &dialogs};
  destins::InsDialog dlg(withDialogs, 3, hooks);
  EXPECT_EQ(dlg.windowTitle(), "TQ-5180 ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ[INS直収設定情報]");
  // Shown, as a user sees it: what they press must be on the screen.
  dlg.show();
  QApplication::processEvents();
  auto* adr = dlg.findChild<QComboBox*>("cboINSX25Adr_0");
  ASSERT_NE(adr, nullptr);
  EXPECT_FALSE(dlg.findChild<QComboBox*>("cboINSX25Adr_1")->isVisibleTo(&dlg));
  EXPECT_TRUE(testing::ChooseItem(adr, 1));
  EXPECT_TRUE(testing::Click(dlg.findChild<QPushButton*>("cmdINSX25End")));
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0], "KIPTEL2:自己、相手アドレス変換の値が不正です。");
  EXPECT_EQ(refreshed, 0);
  EXPECT_TRUE(testing::ChooseItem(dlg.findChild<QComboBox*>("cboINSX25Patern"), 1));  // (02) INS-C: the conversion is allowed
  auto* tei = dlg.findChild<QLineEdit*>("txtINSX25_TEI_0");
  Type(tei, "7a");
  EXPECT_EQ(tei->text(), "7");
  EXPECT_TRUE(testing::PressKey(Qt::Key_Tab));  // leaving the box pads it
  EXPECT_EQ(tei->text(), "07");
  EXPECT_TRUE(testing::Click(dlg.findChild<QPushButton*>("cmdINSX25End")));
  EXPECT_EQ(seen.size(), 1) << seen.join("|").toStdString();
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(setup.Record(3).ChImage(0)[96] & 0x80);
  EXPECT_EQ(setup.Record(3).ChImage(0)[475], '0');
  EXPECT_EQ(setup.Record(3).ChImage(0)[476], '7');
  EXPECT_EQ(GetChSpeedCode(c), 2);
  ui::Dialogs::SetAnswerer(nullptr);
}

}  // namespace
}  // namespace kiptel
