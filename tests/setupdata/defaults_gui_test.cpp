// The shipped definition files against the editors' checks: for every
// protocol code, whose editor must be registered, a slot loaded with ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ through
// the editor's data menu on the real main window passes the editor's
// whole-slot check and the check of every tab, a user walks every tab and
// closes the editor without a message, and showing the sheets corrects
// nothing. The "B改半二重" connection kinds are loaded over the program
// default as the kind choice does it. The Zengin editors show no byte of the
// default changed by their display, and every port a number inside its
// range. A custom slot is offered no program default.
//
// The checks also run on the program default: a bad value put into it is
// found. A check that only looks at channels of some line modes would pass
// every default of another mode unseen, whatever the user sets on a sheet
// whose own line mode cannot be changed there (slot 0's slot table).
//
// Slot 0 set up as another board than the main control unit takes the
// default of its own code's file, by ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ and by the BSC line-kind
// choice alike, never an image of a table that was not read.
#include <QComboBox>
#include <QApplication>
#include <QMdiArea>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/ui_services.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/defs.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/editorframe.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "tests/support/main_window_road.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {


struct Case {
  const char* name;
  int slot;
  std::int32_t code;
  bool currentMcuFormat = true;  // slot 0: "McuMu.def", else "McuOLDMu.def"
  int bkaiKind = -1;             // connection kind loaded after the default (1..4)
  bool offered = true;           // the data menu offers the program default
};

constexpr Case kCases[] = {
    {"Bsc", 1, 0},
    {"Mu", 1, 1},
    {"Mcu", 0, 1},
    {"McuOldFormat", 0, 1, false},
    {"Lapb", 1, 2},
    {"BscOther", 1, 3},
    {"X25", 1, 4},
    {"X25FourChannel", 1, 5},
    {"Bkaihan", 1, 6},
    {"BkaihanCafis", 1, 6, true, 1},
    {"BkaihanAnser", 1, 6, true, 2},
    {"BkaihanSocsAcs", 1, 6, true, 3},
    {"BkaihanAtm", 1, 6, true, 4},
    {"Sdlc", 1, 7},
    {"ZenginTcp", 1, 8},
    {"ZenginTcpExt", 1, 81},
    {"Custom", 1, 82, true, -1, false},
    {"ZenginTls", 1, 83},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A bad value in channel `ch` of the default of `code` (on slot 0 or on a
// line slot) that the editor's checks must report as `expect`. The editors
// whose checks look only at channels of their own line modes: BSC (code 0),
// MU and the main control unit (code 1), LAPB (code 2). Code 3 only shows its
// slot, whose file gives the other boards' channels, none of a BSC line mode.
struct Spoil {
  const char* name;
  std::int32_t code;
  bool slotZero;
  int ch;
  std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
  std::int32_t expect;
};

const std::vector<Spoil> kSpoils = {
    {"BSC header", 0, false, 0, {{10, 0x02}}, 200025},
    {"MU parity", 1, false, 0, {{102, 0x86}}, 200033},
    {"MU speed group", 1, false, 1, {{15, 8}}, 200018},
    {"MCU parity", 1, true, 0, {{102, 0x86}}, 200033},
    {"MCU status notice", 1, true, 0, {{512, 2}}, 200037},
    // Slots 1 and 2: LVU spares of group 1; an LVU and an LXU in group 1.
    {"MCU two spares", 1, true, 0, {{528, 3}, {529, 0}, {530, 1}, {544, 3}, {545, 0}, {546, 1}}, 20016},
    {"MCU two boards", 1, true, 0, {{528, 3}, {529, 1}, {530, 1}, {544, 5}, {545, 1}, {546, 1}}, 20017},
    {"LAPB speed group", 2, false, 1, {{15, 8}}, 200018},
};

bool IsZenginCode(std::int32_t code) { return code == 8 || code == 81 || code == 83; }

// The port boxes of the Zengin editors (1 to 65535 when the slot is sent).
constexpr const char* kZenginPortBoxes[] = {"txtKobetuCh1po", "txtKobetuCh2po", "txtKobetuCh3po", "txtKobetuCh4po",
                                            "txtJnl_4",       "txtJnl2_4",      "txtServerPort",  "txtProxyPort"};

class ShippedDefaults : public kiptel::testing::MainWindowRoad<Case> {
 protected:
  QStringList Refusals() const {
    QStringList r;
    for (const QString& t : seen)
      if (t.contains(QStringLiteral("不正"))) r << t;
    return r;
  }

  kiptel::testing::TempFolder tmp{"kiptel-shipped-defs"};
  kiptel::testing::TickingPicker picker;
  ui::CoreDialogs dialogs;
};

TEST_P(ShippedDefaults, PassEveryCheckOfTheEditor) {
  const Case& c = GetParam();
  // Model kind 2: four channels, SNMP and SNTP.
  ASSERT_NO_FATAL_FAILURE(kiptel::testing::MakeProgramFolder(tmp.path, 2, c.slot, c.code, [&] {
    App().NewMcuFormat = c.currentMcuFormat ? kFlagSet : kFlagClear;
  }));
  picker.slot = c.slot;
  Ui().slotPicker = &picker;
  Ui().dialogs = &dialogs;
  auto w = LoadMainWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(App().NewMcuFormat, c.currentMcuFormat ? kFlagSet : kFlagClear);
  ASSERT_TRUE(MainWindowBase::HasChildWindow(EditorKindForCode(c.code)))
      << "no editor is registered for protocol code " << c.code;
  w->resize(800, 600);
  w->show();
  const auto slot = static_cast<std::size_t>(c.slot);

  kiptel::testing::InLoop([&] {
    App().CurSlot = static_cast<std::int16_t>(c.slot);
    ASSERT_TRUE(kiptel::testing::ChooseMenu(*w, "menuMainSetupEdit"));
    auto* frame = dynamic_cast<EditorFrame*>(w->ActiveChild());
    ASSERT_NE(frame, nullptr) << "the editor opens";
    auto* ed = dynamic_cast<QWidget*>(frame);
    ASSERT_NE(ed, nullptr);

    if (!c.offered) {
      EXPECT_FALSE(w->Action("menuDataDefault")->isEnabled()) << "the program default is offered";
      EXPECT_EQ(kiptel::Setup().SlotLoaded[slot], kFlagClear);
      return;
    }
    ASSERT_TRUE(kiptel::testing::ChooseMenu(*w, "menuDataDefault"));
    ASSERT_EQ(kiptel::Setup().SlotLoaded[slot], kFlagSet);
    EXPECT_EQ(kiptel::Setup().Record(c.slot).ProtocolCode(), c.code);
    ASSERT_EQ(kiptel::Setup().SlotFailed[slot], kFlagClear) << "the definition file was read";
    if (c.bkaiKind > 0) {
      // The connection kind as its choice loads it, into every channel.
      const SetupCtx ctx = frame->Ctx();
      ASSERT_EQ(ReadBkaihanDefVariant(ctx, c.slot, c.bkaiKind), kFlagSet);
      for (int ch = 0; ch < kSetupChannelCount; ++ch) ApplyDefToSlot(ctx, 6, 0, c.slot, ch);
      frame->Redisplay();
    }
    kiptel::Setup().SlotModified[slot] = kFlagClear;
    const std::vector<std::uint8_t> defaulted(kiptel::Setup().Record(c.slot).Bytes().begin(),
                                              kiptel::Setup().Record(c.slot).Bytes().end());

    // The checks themselves: the whole slot, and each tab as leaving it
    // runs its check.
    EXPECT_EQ(frame->CheckSetupData(static_cast<std::int16_t>(c.slot)), 0) << "whole-slot check";
    auto* tabs = ed->findChild<QTabWidget*>(QString::fromStdString(frame->GetLayout().tabs));
    ASSERT_NE(tabs, nullptr);
    for (int t = 0; t < tabs->count(); ++t)
      EXPECT_EQ(frame->CheckTab(t, static_cast<std::int16_t>(c.slot)), 0) << tabs->tabText(t).toStdString();
    // Each bad value put into the default is found by the whole-slot check
    // or by a tab's check; the default is then as it was.
    for (const Spoil& s : kSpoils) {
      if (s.code != c.code || s.slotZero != (c.slot == 0)) continue;
      const auto img = kiptel::Setup().stdRecords[slot].ChImage(s.ch);
      const std::vector<std::uint8_t> kept(img.begin(), img.end());
      for (const auto& [off, value] : s.bytes) img[off] = value;
      std::vector<std::int32_t> found{frame->CheckSetupData(static_cast<std::int16_t>(c.slot))};
      for (int t = 0; t < tabs->count(); ++t) found.push_back(frame->CheckTab(t, static_cast<std::int16_t>(c.slot)));
      EXPECT_NE(std::find(found.begin(), found.end(), s.expect), found.end())
          << s.name << ": no check of the editor looks at the default";
      std::copy(kept.begin(), kept.end(), img.begin());
    }
    EXPECT_EQ(frame->CheckSetupData(static_cast<std::int16_t>(c.slot)), 0) << "whole-slot check, restored";

    // A user walks every sheet and closes the editor with its own button:
    // nothing is refused, and showing the sheets corrects no byte.
    const int start = tabs->currentIndex();
    for (int t = 0; t < tabs->count(); ++t) {
      if (t == start || !tabs->isTabEnabled(t) || !tabs->isTabVisible(t)) continue;
      EXPECT_TRUE(kiptel::testing::ChooseTab(tabs, t)) << "left for " << tabs->tabText(t).toStdString();
    }
    EXPECT_TRUE(kiptel::testing::ChooseTab(tabs, start));
    EXPECT_EQ(kiptel::Setup().SlotModified[slot], kFlagClear) << "the display corrected the defaults";
    if (IsZenginCode(c.code)) {
      const auto bytes = kiptel::Setup().Record(c.slot).Bytes();
      for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], defaulted[i]) << "the display changed record byte " << i;
      // Each channel holds the definition file's image (byte 5 the channel
      // number for the TCP/IP codes): no display put a byte of it right.
      const DefTables& defs = kiptel::Setup().defs;
      for (int ch = 0; ch < kSetupChannelCount; ++ch) {
        const auto& table = c.code == 83 ? defs.ZtlsDefTable : defs.ZtcpHtuDefTable;
        std::vector<std::uint8_t> want(table.begin(), table.end());
        if (c.code != 83) want[5] = static_cast<std::uint8_t>(ch + 1);
        const auto img = kiptel::Setup().Record(c.slot).ChImage(ch);
        for (std::size_t i = 0; i < want.size() && i < img.size(); ++i)
          EXPECT_EQ(img[i], want[i]) << "CH" << ch + 1 << " byte " << i << " differs from the definition file";
      }
      for (const char* name : kZenginPortBoxes) {
        const auto* box = ed->findChild<QLineEdit*>(QString::fromLatin1(name));
        if (box == nullptr) continue;
        bool number = false;
        const int port = box->text().toInt(&number);
        EXPECT_TRUE(number && port >= 1 && port <= 65535) << name << " shows " << box->text().toStdString();
      }
    }
    auto* close = ed->findChild<QPushButton*>("cmdClose");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->Mdi()->subWindowList().isEmpty()) << "the editor closes";
    EXPECT_TRUE(Refusals().isEmpty()) << Refusals().join("|").toStdString();
  });
  kiptel::testing::InLoop([&] {
    kiptel::Setup().SlotModified.fill(0);  // no question about unsaved data
    EXPECT_TRUE(w->close());
  });
}

INSTANTIATE_TEST_SUITE_P(Codes, ShippedDefaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& tpi) { return std::string(tpi.param.name); });

struct BoardCase {
  const char* name;
  std::int32_t code;
  const char* file;  // the definition file of the code
  int columns;
};

void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }

constexpr BoardCase kBoards[] = {
    {"Bsc", 0, "LvuBsc.def", 3},
    {"BscOther", 3, "LvuEtc.def", 3},
    {"Lapb", 2, "LvuLapb.def", 1},
    {"Sdlc", 7, "Sdlc.def", 1},
};

class BoardOnSlotZero : public kiptel::testing::MainWindowRoad<BoardCase> {
 protected:
  // Column `column` of the code's file as the program reads it.
  std::vector<std::uint8_t> FileColumn(const BoardCase& c, int column) const {
    std::vector<std::uint8_t> table(static_cast<std::size_t>(c.columns) * kDefImageSize);
    EXPECT_EQ(ReadDefTableFile(tmp.path / c.file, c.columns, kDefImageSize, true, table), DefReadStatus::Ok);
    const auto first = table.begin() + static_cast<std::ptrdiff_t>(column * kDefImageSize);
    return {first, first + static_cast<std::ptrdiff_t>(kDefImageSize)};
  }
  static std::vector<std::uint8_t> Channel0() {
    const auto img = kiptel::Setup().stdRecords[0].ChImage(0);
    return {img.begin(), img.end()};
  }

  kiptel::testing::TempFolder tmp{"kiptel-slot0-defs"};
  kiptel::testing::TickingPicker picker;
  ui::CoreDialogs dialogs;
};

TEST_P(BoardOnSlotZero, TakesTheDefaultOfItsCode) {
  const BoardCase& c = GetParam();
  // Model kind 1: slot 0 is a slot of the device.
  ASSERT_NO_FATAL_FAILURE(kiptel::testing::MakeProgramFolder(tmp.path, 1, 0, c.code));
  picker.slot = 0;
  Ui().slotPicker = &picker;
  Ui().dialogs = &dialogs;
  auto w = LoadMainWindow();
  ASSERT_NE(w, nullptr);
  if (!MainWindowBase::HasChildWindow(EditorKindForCode(c.code)))
    GTEST_SKIP() << "protocol code " << c.code << " has no editor yet";
  w->show();

  kiptel::testing::InLoop([&] {
    App().CurSlot = 0;
    ASSERT_TRUE(kiptel::testing::ChooseMenu(*w, "menuMainSetupEdit"));
    auto* ed = dynamic_cast<QWidget*>(w->ActiveChild());
    ASSERT_NE(ed, nullptr) << "the editor opens";

    const qsizetype from = seen.size();
    ASSERT_TRUE(kiptel::testing::ChooseMenu(*w, "menuDataDefault"));
    const QStringList shown = seen.mid(from);
    ASSERT_EQ(shown.size(), 1) << shown.join("|").toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("正常終了"))) << shown[0].toStdString();
    ASSERT_EQ(kiptel::Setup().SlotFailed[0], kFlagClear);
    ASSERT_EQ(kiptel::Setup().SlotLoaded[0], kFlagSet);
    EXPECT_EQ(kiptel::Setup().stdRecords[0].ProtocolCode(), c.code);
    // Channel 1 holds column 0 of the code's file, its own number in byte 5.
    std::vector<std::uint8_t> want = FileColumn(c, 0);
    want[kChOffDestEntry] = 1;
    EXPECT_EQ(Channel0(), want) << "channel 1 is not the default of " << c.file;

    if (c.code == 0) {
      // Another line kind of channel 1 reloads it from the same file.
      auto* channel = ed->findChild<QComboBox*>(QStringLiteral("cboCom1Ch"));
      auto* kind = ed->findChild<QComboBox*>(QStringLiteral("cboCom1Data_0"));
      ASSERT_NE(channel, nullptr);
      ASSERT_NE(kind, nullptr);
      ASSERT_TRUE(kiptel::testing::ShowTabOf(channel) && kiptel::testing::ChooseItem(channel, 0));
      ASSERT_EQ(GetLineMode(Channel0()), 0);
      EXPECT_TRUE(kiptel::testing::ChooseItem(kind, 1));
      EXPECT_EQ(GetLineMode(Channel0()), 1);
      EXPECT_EQ(Channel0()[kChOffDestEntry], 1);
      const std::vector<std::uint8_t> column1 = FileColumn(c, 1);
      const std::vector<std::uint8_t> now = Channel0();
      EXPECT_TRUE(std::equal(now.begin() + 480, now.end(), column1.begin() + 480))
          << "the channel is not column 1 of " << c.file;
    }
  });
  kiptel::testing::InLoop([&] {
    kiptel::Setup().SlotModified.fill(0);
    EXPECT_TRUE(w->close());
  });
}

INSTANTIATE_TEST_SUITE_P(Codes, BoardOnSlotZero, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<BoardCase>& tpi) { return std::string(tpi.param.name); });

}  // namespace
}  // namespace kiptel
