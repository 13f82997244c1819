// The setup editors open taking the main window's child area whole, and a
// large one shows their sheets whole: each editor family opened through the
// menu on the real main window, small (800 x 600) and large.
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <ostream>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/qt/editorwindow.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"

namespace kiptel {
namespace {

struct Editor {
  const char* name;
  int slot;
  std::int32_t code;
};

constexpr Editor kEditors[] = {{"MCU", 0, 1},  {"BSC", 1, 0},     {"MU", 1, 1},
                               {"LAPB", 1, 2}, {"Bkaihan", 1, 6}, {"SDLC", 1, 7},
                               {"X25", 1, 4},  {"X25A", 1, 5},    {"ZenginTcp", 1, 8},
                               {"ZenginTcpJournal", 1, 81},       {"Ztls", 1, 83}};

// Main windows: the small one the user met, and one whose child area holds
// every editor whole (grids whose columns keep the room of the longest
// values their boxes take: 40 letters of an address for each of four
// channels; beside them the box itself, as wide as that value).
constexpr QSize kSmall(800, 600);
constexpr QSize kLarge(3000, 1200);

struct Case {
  Editor editor;
  QSize mainSize;
};

std::string CaseName(const Case& c) {
  return std::string(c.editor.name) + "_" + std::to_string(c.mainSize.width()) + "x" +
         std::to_string(c.mainSize.height());
}
void PrintTo(const Case& c, std::ostream* os) { *os << CaseName(c); }

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Editor& e : kEditors)
    for (const QSize& size : {kSmall, kLarge}) cases.push_back({e, size});
  return cases;
}

class EditorSize : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ResetAppState();
    ResetShellState();
    kiptel::Setup().Reset();
    InitSlotEnableTable(kModelTq5180, App().ini);
    Ui().dialogs = &dialogs_;
  }
  void TearDown() override {
    window_.reset();
    Ui() = {};
    kiptel::Setup().Reset();
    ResetShellState();
    ResetAppState();
  }

  ui::CoreDialogs dialogs_;
  DeviceLibs devices_{"/nonexistent"};
  std::unique_ptr<MainWindow> window_;
};

TEST_P(EditorSize, TakesTheChildAreaAndShowsItsSheetsWholeWhereTheyFit) {
  const auto& [editor, mainSize] = GetParam();
  const auto slot = static_cast<std::size_t>(editor.slot);
  App().CurSlot = static_cast<std::int16_t>(editor.slot);
  App().ini.SlotTable[slot].itejun = static_cast<std::int16_t>(editor.code);
  App().SlotProtocol[slot] = SlotProtocolForCode(editor.code);
  App().SlotLayoutX25[slot] = LayoutX25ForCode(editor.code);
  window_ = std::make_unique<MainWindow>(StartParams{}, devices_);
  window_->resize(mainSize);
  window_->show();
  window_->SetMenuBar();
  QAction* open = window_->Action(QStringLiteral("menuMainSetupEdit"));
  ASSERT_TRUE(open != nullptr && open->isEnabled());
  open->trigger();
  QApplication::processEvents();

  QMdiSubWindow* sub = window_->Mdi()->activeSubWindow();
  ASSERT_NE(sub, nullptr);
  auto* ed = dynamic_cast<setup::SetupEditorWindow*>(sub->widget());
  ASSERT_NE(ed, nullptr);
  const QRect area = window_->Mdi()->viewport()->rect();
  // The editor takes the whole child area, on a small main window as on a large one.
  EXPECT_EQ(sub->geometry(), area);

  // Where the area holds every sheet, the tab bar and every sheet show whole.
  const bool large = mainSize == kLarge;
  QTabWidget* tabs = ed->Tabs();
  QTabBar* bar = tabs->tabBar();
  if (large) {
    EXPECT_LE(bar->tabRect(bar->count() - 1).right(), bar->width()) << "the whole tab bar shows";
  }
  const QSize room = tabs->currentWidget()->size();
  for (int i = 0; i < tabs->count(); ++i) {
    auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(i));
    if (scroll == nullptr || !large) continue;
    SCOPED_TRACE(tabs->tabText(i).toStdString());
    const QSize page = scroll->widget()->sizeHint();
    EXPECT_GE(room.width(), page.width());
    EXPECT_GE(room.height(), page.height());
  }
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorSize, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& tpi) { return CaseName(tpi.param); });

}  // namespace
}  // namespace kiptel
