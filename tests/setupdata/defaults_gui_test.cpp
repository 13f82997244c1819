// The shipped definition files against the editors' checks: for every
// protocol code, whose editor must be registered, a slot loaded with ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ through
// the editor's data menu on the real main window passes the editor's
// whole-slot check and the check of every tab, a user walks every tab and
// closes the editor without a message, and showing the sheets corrects
// nothing. The "B改半二重" connection kinds are loaded over the program
// default as the kind choice does it.
#include <QApplication>
#include <QMdiArea>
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
    {"Custom", 1, 82},
    {"ZenginTls", 1, 83},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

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
  ASSERT_TRUE(MainWindowBase::HasChildWindow(EditorKindForCode(c.code)))
      << "no editor is registered for protocol code " << c.code;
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

    w->Action("menuDataDefault")->trigger();
    ASSERT_EQ(kiptel::Setup().SlotLoaded[slot], kFlagSet);
    ASSERT_EQ(kiptel::Setup().SlotFailed[slot], kFlagClear) << "the definition file was read";
    if (c.bkaiKind > 0) {
      // The connection kind as its choice loads it, into every channel.
      const SetupCtx ctx = frame->Ctx();
      ASSERT_EQ(ReadBkaihanDefVariant(ctx, c.slot, c.bkaiKind), kFlagSet);
      for (int ch = 0; ch < kSetupChannelCount; ++ch) ApplyDefToSlot(ctx, 6, 0, c.slot, ch);
      frame->Redisplay();
    }
    kiptel::Setup().SlotModified[slot] = kFlagClear;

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
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kiptel
