// A value in every box: the demo unit read through the data menu into the
// real main window, and every list of the network, SNMP and SNTP sheets of
// every slot's editor shows one of its items; a stored value that a sheet
// corrects when it shows it (the Gratuitous ARP resend timer, the SNMP
// switch and power-on trap) shows the corrected value and stores it.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/snmp.h"
#include "tests/devsim/devsim.h"
#include "tests/support/tab_of.h"
#include "tests/support/layout_check.h"
#include "tests/support/program_road.h"

namespace kiptel {
namespace {

using testing::Road;

// Sheets whose lists are checked, by their tab captions.
bool Checked(const QString& caption) {
  return caption.startsWith(QStringLiteral("ﾈｯﾄﾜｰｸ")) || caption == QStringLiteral("SNMP") ||
         caption == QStringLiteral("SNTP");
}

class DemoUnitLists : public testing::ProgramRoad {
 protected:
  DemoUnitLists() : ProgramRoad({"demolists", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }

  QWidget* Editor() { return ActiveChild(); }
  // Every slot of the unit from the device, the editor of slot 1 open.
  void ReadAll() {
    ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
    for (int s : devsim::demo_slots()) ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(s)], kFlagSet) << s;
  }
  // The sheet under `caption` of the open editor, shown; null when the
  // editor has none or it is not enabled.
  QWidget* ShowSheet(const QString& caption) {
    auto* tabs = testing::ShownTabs(Editor());
    if (tabs == nullptr) return nullptr;
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabText(i) != caption) continue;
      if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) return nullptr;
      // (an editor that shows no tab bar offers only the sheet it shows)
      if (!tabs->tabBar()->isVisible() && tabs->currentIndex() != i) return nullptr;
      if (tabs->currentIndex() != i) {
        EXPECT_TRUE(testing::ChooseTab(tabs, i));
      }
      QApplication::processEvents();
      auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(i));
      if (scroll == nullptr) return tabs->widget(i);
      // A sheet goes into its area when the area is first measured or shown
      // (the custom-protocol editor never shows its standard sheets).
      scroll->sizeHint();
      return scroll->widget();
    }
    return nullptr;
  }
};

TEST_P(DemoUnitLists, EveryListOfTheNetworkSheetsShowsAValue) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
    SCOPED_TRACE("slot " + std::to_string(d.slot) + " code " + std::to_string(d.protocol));
    SelectSlot(d.slot);
    if (Editor() == nullptr) Trigger("menuMainSetupEdit");
    QApplication::processEvents();
    ASSERT_NE(Editor(), nullptr);
    auto* tabs = testing::ShownTabs(Editor());
    ASSERT_NE(tabs, nullptr);
    int sheets = 0;
    for (int i = 0; i < tabs->count(); ++i) {
      const QString caption = tabs->tabText(i);
      if (!Checked(caption)) continue;
      // The custom protocol's editor leaves its network (2) sheet unfilled.
      if (d.protocol == 82 && caption.contains(QStringLiteral("2"))) continue;
      QWidget* page = ShowSheet(caption);
      if (page == nullptr) continue;
      ++sheets;
      for (QComboBox* c : page->findChildren<QComboBox*>()) {
        // Lists that the sheet does not use for this editor are disabled
        // and never filled (the Zengin editors' network (2) sheet).
        if (!c->isEnabled() || !c->isVisible()) continue;
        EXPECT_GE(c->currentIndex(), 0) << caption.toStdString() << " " << c->objectName().toStdString()
                                        << " shows no value";
      }
    }
    // (the custom protocol's editor shows its text alone, no network sheet)
    if (d.protocol != 82) {
      EXPECT_GE(sheets, 1);
    }
  }
}

TEST_P(DemoUnitLists, ValuesOutsideTheListsShowTheirCorrection) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  SelectSlot(1);
  auto& rec = kiptel::Setup().Record(1);
  // Gratuitous ARP resend timer 1 (resend on): shown and stored as 3.
  rec.ChImage(0)[365] = 0x01;
  // SNMP switch 7 and power-on trap 1: lists of two items; shown and stored
  // as 255 ("有効", "通知しない").
  rec.ExtArea()[kSnmpOffSwitch] = 7;
  rec.ExtArea()[kSnmpOffPowerOnTrap] = 1;

  QWidget* net2 = ShowSheet(QString::fromUtf8("ﾈｯﾄﾜｰｸ（2）"));
  ASSERT_NE(net2, nullptr);
  auto* resend = net2->findChild<QComboBox*>(QStringLiteral("cboNet2Data_3"));
  auto* timer = net2->findChild<QLineEdit*>(QStringLiteral("txtNet2Data_3"));
  ASSERT_TRUE(resend != nullptr && timer != nullptr);
  EXPECT_EQ(resend->currentText(), QStringLiteral("有効"));
  EXPECT_EQ(timer->text(), QStringLiteral("3"));
  EXPECT_EQ(rec.ChImage(0)[365], 0x03);

  QWidget* snmp = ShowSheet(QStringLiteral("SNMP"));
  ASSERT_NE(snmp, nullptr);
  auto* use = snmp->findChild<QComboBox*>(QStringLiteral("cboSnmp"));
  auto* trap = snmp->findChild<QComboBox*>(QStringLiteral("cboPowerOnTrap"));
  ASSERT_TRUE(use != nullptr && trap != nullptr);
  EXPECT_EQ(use->currentText(), QStringLiteral("有効"));
  EXPECT_EQ(trap->currentText(), QStringLiteral("通知しない"));
  EXPECT_EQ(rec.ExtArea()[kSnmpOffSwitch], 255);
  EXPECT_EQ(rec.ExtArea()[kSnmpOffPowerOnTrap], 255);
}

// Every slot's editor with the demo unit's data takes the main window's
// child area whole at 1024 x 768 and at 800 x 600, and follows the main
// window shrunk from the one to the other, its buttons in view.
TEST_P(DemoUnitLists, EveryEditorTakesTheChildAreaAtBothSizes) {
  W().resize(1024, 768);
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
    SCOPED_TRACE("slot " + std::to_string(d.slot) + " code " + std::to_string(d.protocol));
    W().resize(1024, 768);
    SelectSlot(d.slot);
    if (Editor() == nullptr) Trigger("menuMainSetupEdit");
    ASSERT_NE(Editor(), nullptr);
    for (const QSize size : {QSize(1024, 768), QSize(800, 600)}) {
      SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
      W().resize(size);
      for (const QStringList& faults : {testing::AsSeen(&W()), testing::ChildAreaUnfilled(Editor())})
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
  }
}

// The maintenance information of a demo slot read from the device: the
// texts of every list whole in their columns.
TEST_P(DemoUnitLists, MaintenanceListsHoldTheirTexts) {
  W().resize(1024, 768);
  Trigger("menuMainMaintMaint");
  SelectSlot(1);
  QWidget* win = Editor();
  ASSERT_NE(win, nullptr);
  picker_.ExpectOk({1});
  ui::DialogScript script;
  script.ExpectMessage({}, {});  // the result list
  Trigger("menuDataKobRead");
  ASSERT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  auto* tabs = testing::ShownTabs(win);
  ASSERT_NE(tabs, nullptr);
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabEnabled(i)) continue;
    SCOPED_TRACE(tabs->tabText(i).toStdString());
    EXPECT_TRUE(testing::ChooseTab(tabs, i));
    QApplication::processEvents();
    const QStringList narrow = testing::NarrowColumns(tabs->widget(i));
    EXPECT_TRUE(narrow.isEmpty()) << narrow.join('\n').toStdString();
    EXPECT_TRUE(testing::Shot(win, QString("maint_demo_%1").arg(i)));
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, DemoUnitLists, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel
