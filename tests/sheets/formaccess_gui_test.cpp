#include "app/sheets/qt/formaccess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <string>

namespace kiptel {
namespace {

template <typename W>
W* Named(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(name);
  return w;
}

TEST(WidgetForm, ReachesControlsTabPagesAndGridCellsByName) {
  QWidget root;
  root.setObjectName("frmSetupInfo");
  auto* box = Named<QLineEdit>(&root, "txtLa");
  auto* combo = Named<QComboBox>(&root, "cboGarp_0");
  auto* check = Named<QCheckBox>(&root, "OptDouituNet_1");
  auto* label = Named<QLabel>(&root, "lblRead");
  auto* tabs = Named<QTabWidget>(&root, "stabSetup");
  tabs->addTab(new QWidget, "a");
  tabs->addTab(new QWidget, "b");
  auto* grid = Named<QTableWidget>(&root, "MSFGateWay");
  grid->setRowCount(33);
  grid->setColumnCount(4);
  WidgetForm f(&root);

  EXPECT_EQ(f.FormName(), "frmSetupInfo");
  EXPECT_TRUE(f.SetText("txtLa", "\xB1"));  // half-width katakana "ｱ"
  EXPECT_EQ(box->text(), QString::fromUtf8("\xEF\xBD\xB1"));
  EXPECT_EQ(f.Text("txtLa"), "\xB1");

  EXPECT_TRUE(f.AddListItem("cboGarp_0", "\x96\xB3"));  // "無"
  EXPECT_TRUE(f.AddListItem("cboGarp_0", "\x97\x4C"));  // "有"
  EXPECT_EQ(f.ListIndex("cboGarp_0"), -1);
  EXPECT_TRUE(f.SetListIndex("cboGarp_0", 1));
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(f.ListText("cboGarp_0", 0), "\x96\xB3");
  EXPECT_EQ(f.ListCount("cboGarp_0"), 2);
  EXPECT_EQ(f.ListText("cboGarp_0", 2), std::nullopt);

  EXPECT_TRUE(f.SetChecked("OptDouituNet_1", true));
  EXPECT_TRUE(check->isChecked());
  EXPECT_TRUE(f.SetText("lblRead", "KOB"));
  EXPECT_EQ(label->text(), "KOB");

  EXPECT_EQ(f.ListCount("stabSetup"), 2);
  EXPECT_EQ(f.Text("stabSetup_1"), "b");
  EXPECT_TRUE(f.SetEnabled("stabSetup_1", false));
  EXPECT_FALSE(tabs->isTabEnabled(1));
  EXPECT_EQ(f.Enabled("stabSetup_1"), false);
  EXPECT_EQ(f.Text("stabSetup_2"), std::nullopt);

  EXPECT_TRUE(f.SetText("MSFGateWay_5_1", "010.000.000.001"));
  EXPECT_EQ(grid->item(5, 1)->text(), "010.000.000.001");
  EXPECT_EQ(f.Text("MSFGateWay_5_1"), "010.000.000.001");
  EXPECT_EQ(f.Text("MSFGateWay_2_2"), "");
  EXPECT_FALSE(f.SetText("MSFGateWay_33_1", "x"));

  EXPECT_EQ(f.Text("txtMissing"), std::nullopt);
  EXPECT_FALSE(f.SetEnabled("txtMissing", false));
  EXPECT_EQ(f.ListIndex("txtLa"), std::nullopt);
}

// The window remembers the controls it has found; a control renamed, deleted
// or moved out of the window is not reached under its old name, and a new
// control of that name is.
TEST(WidgetForm, ReachesTheControlThatHoldsTheNameNow) {
  QWidget root;
  auto* frame = Named<QWidget>(&root, "fraSetup");
  auto* first = Named<QLineEdit>(frame, "txtLa");
  WidgetForm f(&root);
  ASSERT_TRUE(f.SetText("txtLa", "1"));
  EXPECT_EQ(first->text(), "1");

  first->setObjectName("txtOld");
  EXPECT_EQ(f.Find("txtLa"), nullptr);
  auto* second = Named<QLineEdit>(frame, "txtLa");
  EXPECT_TRUE(f.SetText("txtLa", "2"));
  EXPECT_EQ(second->text(), "2");
  EXPECT_EQ(first->text(), "1");

  delete second;
  EXPECT_EQ(f.Find("txtLa"), nullptr);
  auto* third = Named<QLineEdit>(frame, "txtLa");
  EXPECT_EQ(f.Find("txtLa"), third);

  QWidget elsewhere;
  third->setParent(&elsewhere);
  EXPECT_EQ(f.Find("txtLa"), nullptr);
  EXPECT_EQ(f.Text("txtLa"), std::nullopt);
}

// Once a grid is found its cells are reached directly (a window fills its
// grids cell by cell at every display); the controls around it with an index
// in their names are still reached, and a grid that replaces one of the same
// name gets its cells.
TEST(WidgetForm, ReachesTheCellsOfTheGridThatHoldsTheNameNow) {
  QWidget root;
  auto* first = Named<QTableWidget>(&root, "MSFGateWay");
  first->setRowCount(33);
  first->setColumnCount(4);
  auto* octet = Named<QLineEdit>(&root, "txtJikAdress_3");
  auto* row = Named<QLineEdit>(&root, "txtRoute_1_2");
  WidgetForm f(&root);
  for (int r = 1; r <= 32; ++r)
    ASSERT_TRUE(f.SetText("MSFGateWay_" + std::to_string(r) + "_1", std::to_string(r)));
  EXPECT_EQ(first->item(32, 1)->text(), "32");
  EXPECT_EQ(f.Text("MSFGateWay_7_1"), "7");
  EXPECT_FALSE(f.SetText("MSFGateWay_33_1", "x"));
  EXPECT_EQ(f.Find("MSFGateWay"), first);
  EXPECT_TRUE(f.SetText("txtJikAdress_3", "192"));
  EXPECT_EQ(octet->text(), "192");
  EXPECT_TRUE(f.SetText("txtRoute_1_2", "10"));
  EXPECT_EQ(row->text(), "10");

  delete first;
  auto* second = Named<QTableWidget>(&root, "MSFGateWay");
  second->setRowCount(33);
  second->setColumnCount(4);
  EXPECT_TRUE(f.SetText("MSFGateWay_2_3", "255.255.255.000"));
  EXPECT_EQ(second->item(2, 3)->text(), "255.255.255.000");
}

}  // namespace
}  // namespace kiptel
