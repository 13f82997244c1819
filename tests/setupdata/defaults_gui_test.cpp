// The shipped definition files against the editors' checks: for every
// protocol code that has an editor, a slot loaded with ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ through
// the editor's data menu on the real main window passes the editor's
// whole-slot check and the check of every tab, a user walks every tab and
// closes the editor without a message, and showing the sheets corrects
// nothing. The "B改半二重" connection kinds are loaded over the program
// default as the kind choice does it. The Zengin editors show no byte of the
// default changed by their display, and every port a number inside its
// range. A custom slot is offered no program default.
#include <QApplication>
#include <QMdiArea>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/coredialogs.h"
#include "app/services/ui_services.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/defs.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/editorframe.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "tests/support/main_window_road.h"
#include "tests/support/temp_folder.h"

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
  const char* stage = std::getenv("KIPTEL_STAGE_DIR");
  ASSERT_NE(stage, nullptr);
  DeviceLibs devices(stage);
  auto w = std::make_unique<MainWindow>(StartParams{}, devices);
  ASSERT_TRUE(w->Load());
  ASSERT_EQ(App().NewMcuFormat, c.currentMcuFormat ? kFlagSet : kFlagClear);
  if (!MainWindowBase::HasChildWindow(EditorKindForCode(c.code)))
    GTEST_SKIP() << "protocol code " << c.code << " has no editor yet";
  w->resize(800, 600);
  w->show();
  const auto slot = static_cast<std::size_t>(c.slot);

  kiptel::testing::InLoop([&] {
    App().CurSlot = static_cast<std::int16_t>(c.slot);
    w->Action("menuMainSetupEdit")->trigger();
    auto* frame = dynamic_cast<EditorFrame*>(w->ActiveChild());
    ASSERT_NE(frame, nullptr) << "the editor opens";
    auto* ed = dynamic_cast<QWidget*>(frame);
    ASSERT_NE(ed, nullptr);

    if (!c.offered) {
      EXPECT_FALSE(w->Action("menuDataDefault")->isEnabled()) << "the program default is offered";
      w->Action("menuDataDefault")->trigger();
      EXPECT_EQ(kiptel::Setup().SlotLoaded[slot], kFlagClear);
      return;
    }
    w->Action("menuDataDefault")->trigger();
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

    // A user walks every sheet and closes the editor with its own button:
    // nothing is refused, and showing the sheets corrects no byte.
    const int start = tabs->currentIndex();
    for (int t = 0; t < tabs->count(); ++t) {
      if (t == start || !tabs->isTabEnabled(t)) continue;
      tabs->setCurrentIndex(t);
      EXPECT_EQ(tabs->currentIndex(), t) << "left for " << tabs->tabText(t).toStdString();
    }
    tabs->setCurrentIndex(start);
    EXPECT_EQ(tabs->currentIndex(), start);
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

}  // namespace
}  // namespace kiptel
