// The destination, PLP detail and INS dialogs as a user reaches them on the
// real main window, the editor opened through its menu with the slot's
// program defaults: one destination confirmed for every LCN and turned into
// the common destination by the closing question is what the record then
// holds, and a dialog opened and closed marks the slot modified exactly when
// it changed a byte of the record. Destination entry e of a record lies at
// offset 32 + 20 e (octets 0..3, PA, each 32 bits, low byte first).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "tests/support/tab_of.h"
#include "tests/support/editor_road.h"
#include "tests/support/named_child.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::Child;
using testing::WithModal;

// Clicks `button` of a modal dialog; a dialog that refuses to close is a
// failure and is cancelled with `cancel`.
void CloseWith(QWidget* dlg, const char* button, const char* cancel) {
  EXPECT_TRUE(testing::Click(Child<QPushButton>(dlg, button)));
  if (dlg->isVisible()) {
    ADD_FAILURE() << dlg->objectName().toStdString() << " refused " << button;
    EXPECT_TRUE(testing::Click(Child<QPushButton>(dlg, cancel)));
  }
}

std::array<std::int32_t, 5> Dest(std::span<const std::uint8_t> rec, int e) {
  std::array<std::int32_t, 5> v{};
  for (std::size_t f = 0; f < 5; ++f) {
    const std::size_t at = 32 + 20 * static_cast<std::size_t>(e) + 4 * f;
    v[f] = static_cast<std::int32_t>(rec[at] | rec[at + 1] << 8 | rec[at + 2] << 16 |
                                     static_cast<std::uint32_t>(rec[at + 3]) << 24);
  }
  return v;
}

// ---- the common destination the user confirmed --------------------------------------

struct DestCase {
  const char* name;
  std::int32_t code;
  int ch;  // the channel of the PLP details (the four-channel board's 16 entries)
};
void PrintTo(const DestCase& c, std::ostream* os) { *os << c.name; }

class CommonDestinationRoad : public testing::EditorRoad<DestCase> {};

TEST_P(CommonDestinationRoad, YesStoresTheDestinationOfEveryRow) {
  const DestCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, c.code));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(testing::ChooseTab(Tabs(ed, "stabSetupX25"), 3));
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(ed, "cboX25Ch"), c.ch));
    WithModal(
        [&](QWidget* plp) {
          auto* lcn = Child<QLineEdit>(plp, "txtLCN");
          // The count typed, the box left with the Tab key.
          EXPECT_TRUE(testing::TypeInto(lcn, "2") && testing::PressKey(Qt::Key_Tab));
          WithModal(
              [&](QWidget* dest) {
                ASSERT_EQ(dest->objectName(), "frmSetupInfoX25Koyu");
                EXPECT_TRUE(testing::Click(Child<QRadioButton>(dest, "KobetuOption1")));
                auto* lcns = Child<QComboBox>(dest, "cboLCNX25");
                ASSERT_EQ(lcns->count(), 2);
                // The same destination confirmed for both LCNs.
                for (int n = 0; n < 2; ++n) {
                  EXPECT_TRUE(testing::ChooseItem(lcns, n));
                  const char* values[] = {"10", "20", "30", "40", "50"};
                  for (int b = 0; b < 5; ++b) {
                    auto* box = Child<QLineEdit>(dest, ("IPAdressX25_" + std::to_string(5 + b)).c_str());
                    EXPECT_TRUE(testing::TypeInto(box, values[b]));
                  }
                  EXPECT_TRUE(testing::Click(Child<QPushButton>(dest, "cmdKakutei")));
                }
                // The question is answered Yes (the road's answerer).
                CloseWith(dest, "cmdCloseX25Sub", "cmdCancelX25Koyu");
              },
              [&] { EXPECT_TRUE(testing::Click(Child<QPushButton>(plp, "cmdSyousaiX25"))); });
          CloseWith(plp, "cmdCloseX25Sub", "cmdCancelX25");
        },
        [&] { EXPECT_TRUE(testing::Click(Child<QPushButton>(ed, "cmdLCGNX25"))); });
    ASSERT_EQ(seen.size(), 1) << seen.join("|").toStdString();
    EXPECT_TRUE(seen[0].startsWith(QString::fromUtf8("個別指定ですが、宛先が全て同一です。")));
    const int first = c.code == 5 ? 16 * c.ch : 0;
    const auto rec = Bytes();
    for (int e : {first, first + 1}) EXPECT_EQ(Dest(rec, e), (std::array<std::int32_t, 5>{10, 20, 30, 40, 50})) << e;
    EXPECT_EQ(Modified(), kFlagSet);
  });
}

INSTANTIATE_TEST_SUITE_P(Boards, CommonDestinationRoad,
                         ::testing::Values(DestCase{"x25", 4, 0}, DestCase{"four_channel_ch3", 5, 2}),
                         [](const ::testing::TestParamInfo<DestCase>& i) { return std::string(i.param.name); });

// ---- a dialog marks the slot only when it changed a byte --------------------------

enum class Dialog { PlpDetails, DestinationsOfLcns, Ins, DestinationsOfChannels };

struct FlagCase {
  const char* name;
  std::int32_t code;
  Dialog dialog;
};
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class DialogFlagRoad : public testing::EditorRoad<FlagCase> {
 protected:
  // The dialog of the case, opened and closed with "閉じる" and nothing else.
  void OpenAndClose(QWidget* ed) {
    const FlagCase& c = GetParam();
    QTabWidget* tabs = Tabs(ed, c.dialog == Dialog::DestinationsOfChannels ? "stabSetup" : "stabSetupX25");
    if (c.dialog == Dialog::DestinationsOfChannels) {
      EXPECT_TRUE(testing::ChooseTab(tabs, 1));
      WithModal([](QWidget* dest) { CloseWith(dest, "cmdCloseX25Sub", "cmdCancelX25Koyu"); },
                [&] { EXPECT_TRUE(testing::Click(Child<QPushButton>(ed, "Command1_0"))); });
      return;
    }
    EXPECT_TRUE(testing::ChooseTab(tabs, 3));
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(ed, "cboX25Ch"), 0));
    if (c.dialog == Dialog::Ins) {
      WithModal([](QWidget* ins) { CloseWith(ins, "cmdINSX25End", "cmdINSX25Cancel"); },
                [&] { EXPECT_TRUE(testing::Click(Child<QPushButton>(ed, "cmdINSX25"))); });
      return;
    }
    WithModal(
        [&](QWidget* plp) {
          if (c.dialog == Dialog::DestinationsOfLcns)
            WithModal([](QWidget* dest) { CloseWith(dest, "cmdCloseX25Sub", "cmdCancelX25Koyu"); },
                      [&] { EXPECT_TRUE(testing::Click(Child<QPushButton>(plp, "cmdSyousaiX25"))); });
          CloseWith(plp, "cmdCloseX25Sub", "cmdCancelX25");
        },
        [&] { EXPECT_TRUE(testing::Click(Child<QPushButton>(ed, "cmdLCGNX25"))); });
  }
};

TEST_P(DialogFlagRoad, OpenAndCloseMarksOnlyAChange) {
  const FlagCase& c = GetParam();
  // Slot 13 lies in the model's range: a save writes it, and so clears its mark.
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, c.code));
  testing::TempFolder files("kiptel-dialog-flag");
  const QString cfg = QString::fromStdString((files.path / "saved.cfg5").string());
  // The save dialog is given a file; every other box is answered as before.
  ui::Dialogs::SetAnswerer([&](const ui::DialogRequest& r) {
    seen.push_back(r.text);
    if (r.kind == ui::DlgKind::SaveFile) return ui::DialogResponse{ui::DlgAnswer::Ok, cfg};
    return ui::DialogResponse{r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok, {}};
  });
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    if (c.dialog == Dialog::Ins) {
      EXPECT_TRUE(testing::ChooseTab(Tabs(ed, "stabSetupX25"), 3));
      EXPECT_TRUE(testing::Click(Child<QCheckBox>(ed, "chkINSX25")));  // INS direct on: an edit of its own
      ASSERT_TRUE(Child<QPushButton>(ed, "cmdINSX25")->isEnabled());
    }
    // Two rounds: the first may put the record into the dialog's form (and
    // then marks the slot); the record saved, the second changes nothing.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      if (Modified() != kFlagClear) {
        Menu("menuDataFileSave");
        ASSERT_EQ(Modified(), kFlagClear) << "saved";
      }
      const std::vector<std::uint8_t> before(Bytes().begin(), Bytes().end());
      OpenAndClose(ed);
      const bool changed = !std::equal(before.begin(), before.end(), Bytes().begin(), Bytes().end());
      EXPECT_EQ(Modified(), changed ? kFlagSet : kFlagClear);
      if (round == 1) {
        EXPECT_FALSE(changed);
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogFlagRoad,
    ::testing::Values(FlagCase{"plp_details", 4, Dialog::PlpDetails},
                      FlagCase{"plp_details_four_channel", 5, Dialog::PlpDetails},
                      FlagCase{"destinations_of_lcns", 4, Dialog::DestinationsOfLcns},
                      FlagCase{"ins_settings", 4, Dialog::Ins},
                      FlagCase{"destinations_of_channels", 0, Dialog::DestinationsOfChannels}),
    [](const ::testing::TestParamInfo<FlagCase>& i) { return std::string(i.param.name); });

// ---- a box outside 0..255 is refused where it is entered ------------------------------

// The destination dialog as the editor of the case opens it: the standard
// layout's from the network (1) sheet's "詳細..." (BSC), the four-channel
// board's from 通信(1), CH3, 詳細設定 → 宛先設定 (two LCNs given to CH3 first).
// In individual mode the boxes of CH2 (the first LCN) take a destination
// and one box of the table's row is typed over, then "確定": a value the
// setup file and the device keep is stored; any other is refused with a
// message that names the box, the focus goes to that box with its text
// selected, and nothing is stored. Then in same mode "閉じる" with a PA of
// 999 is refused the same way and the dialog stays open; 255 closes it. The
// record then holds what was stored: the channel's (LCN's) destination and
// the one destination.
struct RefusalCase {
  const char* name;
  std::int32_t code;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class DestinationRefusalRoad : public testing::EditorRoad<RefusalCase> {};

TEST_P(DestinationRefusalRoad, AValueOutsideTheRangeIsRefusedWithTheBoxNamed) {
  const RefusalCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, c.code));
  const QString octets = QString::fromUtf8("宛先IPｱﾄﾞﾚｽは0～255の範囲で入力して下さい。");
  const QString pa = QString::fromUtf8("PAは0～255の範囲で入力して下さい。");
  const struct {
    int box;  // 5..8 the octets, 9 the PA
    const char* typed;
    const QString* refusal;  // null: stored
  } rows[] = {
      {5, "999", &octets}, {5, "256", &octets}, {5, "255", nullptr}, {8, "-1", &octets}, {7, "x", &octets},
      {6, "0", nullptr},   {9, "999", &pa},     {9, "256", &pa},     {9, "255", nullptr}, {9, "0", nullptr},
  };
  const bool four = c.code == 5;
  std::array<std::int32_t, 5> confirmed{10, 20, 30, 40, 50};
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    const auto walk = [&](QWidget* dest) {
      ASSERT_EQ(dest->objectName(), "frmSetupInfoX25Koyu");
      auto box = [dest](int b) { return Child<QLineEdit>(dest, ("IPAdressX25_" + std::to_string(b)).c_str()); };
      EXPECT_TRUE(testing::Click(Child<QRadioButton>(dest, "KobetuOption1")));
      EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(dest, four ? "cboLCNX25" : "cboCH"), four ? 0 : 1));
      for (int b = 0; b < 5; ++b) EXPECT_TRUE(testing::TypeInto(box(5 + b), std::to_string(confirmed[b]).c_str()));
      seen.clear();
      EXPECT_TRUE(testing::Click(Child<QPushButton>(dest, "cmdKakutei")));
      EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
      for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.box) + " " + r.typed);
        seen.clear();
        EXPECT_TRUE(testing::TypeInto(box(r.box), r.typed));
        EXPECT_TRUE(testing::Click(Child<QPushButton>(dest, "cmdKakutei")));
        // (the standard layout stores into the record at once; the LCNs'
        // destinations go there when the PLP details close)
        const auto stored = [&] {
          if (!four) {
            EXPECT_EQ(Dest(Bytes(), 1), confirmed);
          }
        };
        if (r.refusal == nullptr) {
          EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
          confirmed[static_cast<std::size_t>(r.box - 5)] = std::stoi(r.typed);
          stored();
          continue;
        }
        stored();
        ASSERT_EQ(seen.size(), 1) << seen.join("|").toStdString();
        EXPECT_EQ(seen[0], *r.refusal);
        testing::hands_detail::WaitFor([&] { return box(r.box)->hasSelectedText(); });
        EXPECT_EQ(QApplication::focusWidget(), box(r.box));
        EXPECT_EQ(box(r.box)->selectedText(), QString::fromUtf8(r.typed));
        // The box typed back to the value last stored.
        EXPECT_TRUE(testing::TypeInto(box(r.box), std::to_string(confirmed[static_cast<std::size_t>(r.box - 5)]).c_str()));
      }
      // The one destination for all, closed with a PA of 999, then 255.
      seen.clear();
      EXPECT_TRUE(testing::Click(Child<QRadioButton>(dest, "DouituOption1")));
      for (int b = 0; b < 5; ++b) EXPECT_TRUE(testing::TypeInto(box(b), b == 4 ? "999" : "7"));
      EXPECT_TRUE(testing::Click(Child<QPushButton>(dest, "cmdCloseX25Sub")));
      ASSERT_TRUE(dest->isVisible()) << "閉じる stored a PA of 999";
      ASSERT_EQ(seen.size(), 1) << seen.join("|").toStdString();
      EXPECT_EQ(seen[0], pa);
      testing::hands_detail::WaitFor([&] { return box(4)->hasSelectedText(); });
      EXPECT_EQ(QApplication::focusWidget(), box(4));
      EXPECT_TRUE(testing::TypeInto(box(4), "255"));
      CloseWith(dest, "cmdCloseX25Sub", "cmdCancelX25Koyu");
    };
    if (!four) {
      EXPECT_TRUE(testing::ChooseTab(Tabs(ed, "stabSetup"), 1));
      WithModal(walk, [&] { EXPECT_TRUE(testing::Click(Child<QPushButton>(ed, "Command1_0"))); });
    } else {
      EXPECT_TRUE(testing::ChooseTab(Tabs(ed, "stabSetupX25"), 3));
      EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(ed, "cboX25Ch"), 2));
      WithModal(
          [&](QWidget* plp) {
            EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(plp, "txtLCN"), "2") && testing::PressKey(Qt::Key_Tab));
            WithModal(walk, [&] { EXPECT_TRUE(testing::Click(Child<QPushButton>(plp, "cmdSyousaiX25"))); });
            CloseWith(plp, "cmdCloseX25Sub", "cmdCancelX25");
          },
          [&] { EXPECT_TRUE(testing::Click(Child<QPushButton>(ed, "cmdLCGNX25"))); });
    }
    // Same mode stores the one destination for the channels (the LCNs).
    const int first = four ? 32 : 0;
    for (int e : {first, first + 1}) EXPECT_EQ(Dest(Bytes(), e), (std::array<std::int32_t, 5>{7, 7, 7, 7, 255})) << e;
  });
}

INSTANTIATE_TEST_SUITE_P(Layouts, DestinationRefusalRoad,
                         ::testing::Values(RefusalCase{"channels_of_bsc", 0}, RefusalCase{"lcns_of_four_channel_ch3", 5}),
                         [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel
