// The NAC/ACT view on the real main window, with a scripted device.
#include <QAction>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "app/maint/qt/nacact.h"
#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/print.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/support/fake_device.h"

namespace kiptel {
namespace {

// A missing grid fails the test without a crash, while a cell with no item reads as empty text, so
// an empty result does not tell an unset item from a blank one.
QString Cell(QWidget* w, const char* grid, int row, int col) {
  auto* g = w->findChild<QTableWidget*>(grid);
  EXPECT_NE(g, nullptr);
  auto* item = g ? g->item(row, col) : nullptr;
  return item ? item->text() : QString();
}

TEST(NacActWindow, ReadShowPrint) {
  // The application state, setup and tables outlive a test, so they are cleared here and again at
  // the end.
  ResetAppState();
  kiptel::Setup().Reset();
  NacActTables() = NacActState{};
  for (int s = 0; s <= 3; ++s) App().ini.SlotTable[static_cast<std::size_t>(s)].bEnable = -1;
  ui::CoreDialogs dialogs;  // the program's message boxes, answered by the scripts below
  Ui().dialogs = &dialogs;
  DeviceLibs devices{"/nonexistent"};
  MainWindow w{StartParams{}, devices};
  w.show();
  testing::FakeDevice dev;
  dev.Fill("GetNacTbl", {10, 0, 255});
  dev.Fill("GetActTbl", {1, 2, 3});
  auto* child = new NacActWindow(w);
  w.AddChild(child, static_cast<int>(ChildKind::NacActTbl));
  EXPECT_FALSE(w.Action("menuPrint")->isEnabled());

  kiptel::Setup().SlotSelected[0] = -1;
  {
    ui::DialogScript script;
    // The script has to be in place before the read starts, since it answers the box that the read
    // opens.
    script.ExpectMessage({}, {});  // the per-slot result list
    child->DataKobRead();
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("\n").toStdString();
  }
  // Column 0 holds the row number counted from 1, so byte i of a table's first row lands in column
  // i + 1: the third NAC byte, 255, is in column 3.
  EXPECT_EQ(Cell(child, "grdNac", 0, 0), "1");
  EXPECT_EQ(Cell(child, "grdNac", 0, 1), "10");
  EXPECT_EQ(Cell(child, "grdNac", 0, 3), "255");
  EXPECT_EQ(Cell(child, "grdAct", 0, 3), "3");
  EXPECT_EQ(Cell(child, "grdAct", 254, 0), "255");
  EXPECT_TRUE(w.Action("menuPrint")->isEnabled());
  EXPECT_FALSE(w.Action("menuDataFileSave")->isEnabled());

  RecordingPrintSink sink;
  SetPrintSink(&sink);
  child->PrintProc();
  // The sink is a local object, so the global pointer to it is dropped as soon as printing ends.
  SetPrintSink(nullptr);
  const auto lines = sink.Lines();
  ASSERT_EQ(lines.size(), 4u + 2u + 256u);
  EXPECT_EQ(lines[0], kNacActCaption);
  EXPECT_EQ(lines[7].substr(0, 12), "1          1");

  // NAC table fails, ACT table read: nothing shown, printing still offered.
  NacActTables() = NacActState{};
  dev.Return("GetNacTbl", 9);
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::Message, {}, {}, {ui::DlgAnswer::Yes, {}});  // go on after the error
    script.ExpectMessage({}, {});
    child->DataKobRead();
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("\n").toStdString();
    // Checks that both expected boxes came up, the error question and then the result list.
    EXPECT_TRUE(script.done());
  }
  EXPECT_EQ(Cell(child, "grdNac", 0, 0), "");
  // Printing was already enabled by the first read, so this shows that the failed one does not
  // turn it off.
  EXPECT_TRUE(w.Action("menuPrint")->isEnabled());
  w.Unload(static_cast<int>(ChildKind::NacActTbl));
  // The pointer refers to a local object and must not outlast this test.
  Ui().dialogs = nullptr;
  ResetAppState();
  kiptel::Setup().Reset();
  NacActTables() = NacActState{};
}

}  // namespace
}  // namespace kiptel
