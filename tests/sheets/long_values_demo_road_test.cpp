// Boxes and labels show their longest values, the user's way on the demo
// unit read from the device simulator through the real main window:
//   - the user information from the editor's "ﾕｰｻﾞｰ情報": the year box takes
//     "２０２６" typed key by key, the month "１２" pasted, the day "３１"
//     typed, and each box shows its value whole, in the program's font and
//     in a larger one the desktop gives (also at a desktop scale of 1.5: the
//     test program runs a second time so);
//   - 読込元 of every editor family after ﾌｧｲﾙへの保存 and ﾌｧｲﾙからの読込 of a
//     setup file whose folder and name are long Japanese texts, the name
//     typed into the file dialog: on an 800 x 600 and a 1024 x 768 main
//     window the MAC address and its caption show whole beside it, nothing
//     of the editor is cut, and resting the mouse on the source shows the
//     whole path;
//   - ｵﾌﾟｼｮﾝ → ｽﾛｯﾄの設定 → ﾌﾟﾛﾄｺﾙ / LAN設定: every address octet and port
//     box of every slot filled with full-width digits as an input method
//     types them, each shown whole as the number it is (also at a desktop
//     scale of 1.5), the dialog whole on 800 x 600; OK stores the numbers,
//     and the dialog opened again shows them.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "app/deviceops/slotproto.h"
#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/sheets/userinfo.h"
#include "app/shell/qt/slotpicker.h"
#include "tests/devsim/devsim.h"
#include "tests/support/file_dialog.h"
#include "tests/support/layout_check.h"
#include "tests/support/layout_wheel.h"
#include "tests/support/program_road.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

void ExpectNone(const QStringList& faults) { EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString(); }

// One editor family on its slot of the demo unit.
struct Family {
  const char* label;
  int slot;
  bool lan = true;  // the road to the device
};
void PrintTo(const Family& f, std::ostream* os) { *os << f.label; }

constexpr Family kFamilies[] = {
    {"MCU", 0},     {"BSC", 1},  {"MU", 2},    {"LAPB", 3},  {"X25", 5},    {"X25_4CH", 6},
    {"Bkaihan", 7}, {"SDLC", 8}, {"Ztcp", 9},  {"Custom", 11}, {"Ztls", 12},
};

class LongValuesRoad : public testing::ProgramRoadOn<Family> {
 protected:
  LongValuesRoad() : ProgramRoadOn({"longvalues", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  void TearDown() override {
    ui::Dialogs::SetAnswerer(nullptr);
    ProgramRoadOn::TearDown();
  }

  // The demo unit's slot `slot` read from the device into its editor; from
  // then on every question answered yes, every message OK, the file dialogs
  // shown for the test's hands, but a save's, which is given `file_`.
  void ReadSlot(int slot) {
    ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({slot}));
    ASSERT_NO_FATAL_FAILURE(SelectSlot(slot));
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      ui::DialogResponse a;
      a.answer = r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok;
      if (r.kind == ui::DlgKind::SaveFile) a.text = QString::fromStdString(file_.string());
      a.show = r.kind == ui::DlgKind::OpenFile;
      return a;
    });
  }

  fs::path file_;
};

// ---- the user information's date --------------------------------------------------

// The year, month and day at their longest, each as a user enters it.
struct DateEntry {
  const char* box;
  QString value;
  bool paste;
};

class DateRoad : public LongValuesRoad {};

TEST_P(DateRoad, TheUserInformationDateShowsItsLongestValuesWhole) {
  ASSERT_NO_FATAL_FAILURE(ReadSlot(1));
  QWidget* editor = ActiveChild();
  ASSERT_NE(editor, nullptr);
  const DateEntry entries[] = {
      {"txtDate_0", QStringLiteral("２０２６"), false},
      {"txtDate_1", QStringLiteral("１２"), true},
      {"txtDate_2", QStringLiteral("３１"), false},
  };
  // The program's font, and one half as large again that a desktop may give.
  const QFont program = QApplication::font();
  QFont larger = program;
  larger.setPointSizeF(program.pointSizeF() * 1.5);
  for (const QFont& font : {program, larger}) {
    SCOPED_TRACE(font.toString().toStdString());
    QApplication::setFont(font);
    ProgramUserInfo() = {};
    bool opened = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          opened = true;
          for (const DateEntry& e : entries) {
            SCOPED_TRACE(e.box);
            auto* box = dlg->findChild<QLineEdit*>(QString::fromLatin1(e.box));
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(testing::ClickInto(box));
            EXPECT_TRUE(e.paste ? testing::Paste(e.value, testing::PasteWay::CtrlV) : testing::Type(e.value));
            EXPECT_EQ(box->text().toStdString(), e.value.toStdString());
          }
          // (the box left for the next, each shows its value from its start)
          ASSERT_TRUE(testing::ClickInto(dlg->findChild<QLineEdit*>(QStringLiteral("txtIraiNo"))));
          ExpectNone(testing::BoxesCut(dlg));
          ExpectNone(testing::OutOfReach(dlg));
          EXPECT_TRUE(testing::Click(dlg, "cmdOk"));
        },
        [&] { EXPECT_TRUE(testing::Click(editor, "cmdUser")); });
    EXPECT_TRUE(opened);
    for (std::size_t i = 0; i < std::size(entries); ++i)
      EXPECT_EQ(ui::FromCp932(ProgramUserInfo().date[i]).toStdString(), entries[i].value.toStdString()) << i;
  }
  QApplication::setFont(program);
  ProgramUserInfo() = {};
}

INSTANTIATE_TEST_SUITE_P(Bsc, DateRoad, ::testing::Values(kFamilies[1]),
                         [](const auto& i) { return std::string(i.param.label); });

// ---- the data source of every editor ----------------------------------------------

class SourceRoad : public LongValuesRoad {
 protected:
  int Slot() const { return GetParam().slot; }
};

TEST_P(SourceRoad, ALongJapanesePathLeavesTheMacAddressWholeAndShowsWholeOnHover) {
  ASSERT_NO_FATAL_FAILURE(ReadSlot(Slot()));
  // A folder and a file named as a user names them, each longer than the
  // room the editor's top line has beside the MAC address.
  const fs::path folder = dir_.path / "東京本社営業部ネットワーク設定保管用フォルダ二〇二六年度版";
  fs::create_directories(folder);
  file_ = folder / "全銀協手順ＴＣＰＩＰ接続設定東京第二データセンター向け正式版.cfg5";
  const QString path = QString::fromStdString(file_.string());

  picker_.ExpectOk({Slot()});
  Trigger("menuDataFileSave");
  ASSERT_TRUE(fs::exists(file_));
  // The file read back, its path typed into the file dialog.
  picker_.ExpectOk({Slot()});
  testing::WithModal(
      [&](QWidget* dlg) { testing::ChooseFileByName(dlg, path); },
      [&] { Trigger("menuDataFileRead"); });

  QWidget* editor = ActiveChild();
  ASSERT_NE(editor, nullptr);
  // (the LAPB editor names its source label as its sheets print it)
  auto* source = editor->findChild<QLabel*>(QStringLiteral("lblRead"));
  if (source == nullptr) source = editor->findChild<QLabel*>(QStringLiteral("lblYomikomi"));
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->text().toStdString(), path.toStdString());
  for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    W().resize(size);
    ExpectNone(testing::AsSeen(&W()));
    ExpectNone(testing::ChildAreaUnfilled(editor));
    ExpectNone(testing::OutOfReach(editor));
    // The MAC address and its caption whole, inside the editor.
    for (const char* name : {"Label1", "lblMacAddr"}) {
      SCOPED_TRACE(name);
      auto* label = editor->findChild<QLabel*>(QString::fromLatin1(name));
      ASSERT_NE(label, nullptr);
      EXPECT_FALSE(label->text().isEmpty());
      EXPECT_GE(label->width(), label->sizeHint().width());
      EXPECT_TRUE(editor->rect().contains(QRect(label->mapTo(editor, QPoint(0, 0)), label->size())));
    }
    // The path whole where the mouse rests on the source.
    EXPECT_EQ(testing::RestOn(source).remove(QLatin1Char('\n')).toStdString(), path.toStdString());
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, SourceRoad, ::testing::ValuesIn(kFamilies),
                         [](const auto& i) { return std::string(i.param.label); });

// ---- the protocol and LAN dialog's addresses and ports -----------------------

class ProtocolRoad : public LongValuesRoad {
 protected:
  // ｵﾌﾟｼｮﾝ → ｽﾛｯﾄの設定, its button "ﾌﾟﾛﾄｺﾙ / LAN設定": `inDialog` on the
  // dialog, then the picker given up.
  void InProtocolDialog(const std::function<void(QWidget*)>& inDialog) {
    QtSlotPicker realPicker;
    Ui().slotPicker = &realPicker;
    bool shown = false;
    testing::WithModal(
        [&](QWidget* pick) {
          testing::WithModal(
              [&](QWidget* dlg) {
                shown = true;
                inDialog(dlg);
              },
              [&] { EXPECT_TRUE(testing::Click(pick, "cmdProtLanSt")); });
          EXPECT_TRUE(testing::Click(pick, "cmdCancel"));
        },
        [&] { Trigger("menuOptionSlot"); });
    Ui().slotPicker = &picker_;
    EXPECT_TRUE(shown);
  }
};

// The digits of `number` as full-width digits.
QString Wide(int number) {
  QString out;
  for (const QChar c : QString::number(number)) out += QChar(0xFF10 + (c.unicode() - u'0'));
  return out;
}

TEST_P(ProtocolRoad, FullWidthDigitsInEveryAddressAndPortShowWholeAndStoreTheNumbers) {
  // Box k of slot s at its longest: three digits an octet, five the port.
  const auto value = [](int s, int k) { return k < 4 ? 100 + 10 * s + k : 10000 + 100 * s + 7; };
  std::vector<std::pair<int, int>> typed;  // (slot, box) of each enabled box
  InProtocolDialog([&](QWidget* dlg) {
    for (int s = 0; s < kProLanSlots; ++s) {
      for (int k = 0; k < 5; ++k) {
        auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(5 * s + k));
        ASSERT_NE(box, nullptr);
        if (!box->isEnabled()) continue;
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_TRUE(testing::ClickInto(box));
        EXPECT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier) && testing::Type(Wide(value(s, k))));
        EXPECT_EQ(box->text().toStdString(), std::to_string(value(s, k)));
        typed.emplace_back(s, k);
      }
    }
    ExpectNone(testing::BoxesCut(dlg));
    ExpectNone(testing::OverScreen(dlg));
    EXPECT_TRUE(testing::Click(dlg, "cmdOk"));
  });
  ASSERT_GE(typed.size(), 5u);
  for (const auto& [s, k] : typed) {
    const LanAddr& a = App().ini.SlotLanAddr[s];
    EXPECT_EQ(k < 4 ? a.ip[k] : a.port, value(s, k)) << "slot " << s << " box " << k;
  }
  // Opened again, each box shows the number stored.
  InProtocolDialog([&](QWidget* dlg) {
    for (const auto& [s, k] : typed)
      EXPECT_EQ(dlg->findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(5 * s + k))->text().toStdString(),
                std::to_string(value(s, k)));
    EXPECT_TRUE(testing::Click(dlg, "cmdCancel"));
  });
}

INSTANTIATE_TEST_SUITE_P(Demo, ProtocolRoad, ::testing::Values(kFamilies[0]),
                         [](const auto&) { return std::string("Demo"); });

}  // namespace
}  // namespace kiptel
