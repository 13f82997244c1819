// Every setup editor shows its sheets whole: each editor opened through the
// menu on the real main window, with its slot's program defaults, in normal
// and read mode; each of its tabs chosen in turn. On a 1024 x 768 main window
// every grid's columns are as wide as their texts and headings, every grid
// shows its rows (all of them, or the rows its sheet gives it) and all its
// columns (but one whose columns are wider than the room its sheet leaves
// it, which scrolls them), no control lies cut off or beyond a sideways
// scroll of its sheet, and no sheet,
// the shared ones included, scrolls down; on
// 800 x 600 a sheet may scroll as a whole, but no grid is squeezed below its
// rows and nothing needs a sideways scroll. Every box that shows a grid cell
// shows it whole, every grid scrolled to its end with the mouse wheel
// keeps its headings in sight, and every grid that scrolls its columns keeps
// its row captions in sight as its scroll bar's arrow scrolls them. On every sheet, the shared ones included, no
// two controls lie on each other. At both sizes the editor takes the main
// window's child area whole and follows it when the main window is sized to
// the other size, its buttons in view. In normal mode Tab goes round every
// sheet and the editor's buttons, reaching every control, and a choice in a
// list keeps the focus there (testing::TabWalk); the control a sheet puts
// the focus on as it is chosen is in sight, from its first visit on. With KIPTEL_LAYOUT_SHOTS naming a
// folder, every tab is saved there as a PNG of the main window.
#include <QAbstractItemView>
#include <QApplication>
#include <QMdiSubWindow>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/sheets/qt/sheetgrid.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/support/tab_of.h"
#include "tests/support/editor_road.h"
#include "tests/support/layout_check.h"
#include "tests/sheets/every_editor.h"
#include "tests/sheets/form_rows.h"

namespace kiptel {
namespace {

using testing::EditorRoad;

// Every editor, on a slot that offers all its sheets.
using Editor = testing::SetupEditor;
using testing::kEverySetupEditor;

// Lists wider than a small window: they scroll their columns within them
// there; and a grid whose columns are wider than the room its sheet leaves
// it, at either size.
bool ColumnsScroll(const QAbstractItemView* grid, bool large) {
  const QString name = grid->objectName();
  return (!large && name == "grdComDataZtcp4") || testing::ColumnsBeyondTheirRoom(grid);
}

// The network and SNMP/SNTP sheets are shared by every editor and checked
// with the shared dialogs (dialog_layout_gui_test); here they are only shot.
bool SharedSheet(const QString& caption) {
  return caption.startsWith(QString::fromUtf8("ﾈｯﾄﾜｰｸ")) || caption == "SNMP" || caption == "SNTP";
}

// On a 1024 x 768 main window every sheet, the shared ones too, shows its
// edit rows without scrolling down.
void ExpectEditRowsInView(const QSize& size, QWidget* sheet) {
  if (size.width() < 1024) return;
  const QStringList down = testing::ScrollsDown(sheet);
  EXPECT_TRUE(down.isEmpty()) << down.join("\n").toStdString();
}

struct Case {
  Editor editor;
  QSize size;
  bool read;
};

std::string NameOf(const Case& c) {
  return std::string(c.editor.label) + "_" + std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) +
         (c.read ? "_read" : "_normal");
}
void PrintTo(const Case& c, std::ostream* os) { *os << NameOf(c); }

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Editor& e : kEverySetupEditor)
    for (const QSize size : {QSize(1024, 768), QSize(800, 600)})
      for (bool read : {false, true}) cases.push_back({e, size, read});
  return cases;
}

class EditorLayout : public EditorRoad<Case> {};

TEST_P(EditorLayout, EveryTabShowsItsGridsWhole) {
  const Case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(c.editor.model, c.editor.slot, c.editor.code));
  {
    const QStringList faults = testing::ResizedAtRest(&W(), c.size);
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
  }
  Run([&] {
    // The custom protocol has no program defaults: its data comes from the device.
    QWidget* ed = OpenEditor(c.editor.code != 82);
    ASSERT_NE(ed, nullptr);
    if (c.read) {
      Shell().ReadOnlyMode = kFlagSet;
      W().RunSlotSwitch(Slot());
    }
    // The editor takes the child area it is given, its buttons in view.
    for (const QStringList& faults : {testing::AsSeen(&W()), testing::ChildAreaUnfilled(ed)})
      EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    auto* tabs = testing::ShownTabs(ed);
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
      const QString caption = tabs->tabText(i);
      SCOPED_TRACE(std::to_string(i) + " " + caption.toStdString());
      // A tab the slot does not offer is not reached.
      if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
      // (an editor of one sheet shows no tab bar: its sheet is the one shown)
      if (tabs->tabBar()->isVisible()) {
        EXPECT_TRUE(testing::ChooseTab(tabs, i));
      }
      // The grids take their sizes, then the sheet its layout.
      for (int k = 0; k < 3; ++k) QApplication::processEvents();
      ASSERT_EQ(tabs->currentIndex(), i) << seen.join("|").toStdString();
      // The control the sheet puts the focus on shows, on this first visit
      // of the sheet too.
      const QStringList unseen = testing::FocusOutOfView(ed);
      EXPECT_TRUE(unseen.isEmpty()) << unseen.join("\n").toStdString();
      if (!c.read) {
        EXPECT_TRUE(testing::Shot(&W(), QString("%1_%2x%3_%4_%5")
                                             .arg(c.editor.label)
                                             .arg(c.size.width())
                                             .arg(c.size.height())
                                             .arg(i, 2, 10, QLatin1Char('0'))
                                             .arg(caption)));
      }
      ExpectEditRowsInView(c.size, tabs->currentWidget());
      // The keyboard's round of the sheet and the editor's buttons, from
      // where the sheet puts the focus (the editable sheets of normal mode;
      // after the checks of the sheet: Tab scrolls it).
      const auto walk = [&] {
        if (c.read) return;
        const QStringList faults = testing::TabWalk(ed);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
      };
      if (SharedSheet(caption)) {
        // Their sizes are checked with the shared dialogs; that no control
        // lies on another, with each editor's channels, here.
        const QStringList overlaps = testing::Overlaps(ed);
        EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join("\n").toStdString();
        walk();
        continue;
      }
      QWidget* sheet = tabs->currentWidget();
      const bool large = c.size.width() >= 1024;
      const auto sideways = [large](const QAbstractItemView* grid) { return ColumnsScroll(grid, large); };
      for (const QStringList& faults : {testing::SqueezedGrids(sheet, testing::FormRowsOf, sideways), testing::OutOfReach(ed),
                                        testing::NarrowColumns(sheet), testing::BoxesShortOfCells(sheet),
                                        testing::Overlaps(ed), testing::CaptionsOutOfSight(sheet)})
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
      // Last: it leaves the grids and the sheet scrolled.
      const QStringList lost = testing::HeadingsOutOfSight(sheet);
      EXPECT_TRUE(lost.isEmpty()) << lost.join("\n").toStdString();
      walk();
    }
    // Back to the first sheet a user can choose.
    for (int i = 0; i < tabs->count() && tabs->tabBar()->isVisible(); ++i) {
      if (tabs->isTabVisible(i) && tabs->isTabEnabled(i)) {
        EXPECT_TRUE(testing::ChooseTab(tabs, i));
        break;
      }
    }
    // The main window sized to the other size (smaller or larger): the
    // editor follows its child area, its buttons in view.
    const QSize other = c.size.width() >= 1024 ? QSize(800, 600) : QSize(1024, 768);
    SCOPED_TRACE("main window sized to " + std::to_string(other.width()) + "x" + std::to_string(other.height()));
    for (const QStringList& faults : {testing::ResizedAtRest(&W(), other), testing::ChildAreaUnfilled(ed)})
      EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
  });
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorLayout, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& tpi) { return NameOf(tpi.param); });

}  // namespace
}  // namespace kiptel
