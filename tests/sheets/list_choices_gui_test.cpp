// Every list of every setup editor shows the item the user chose: each
// editor opened through the menu on the real main window, each of its tabs
// clicked, and on each tab every list that stores into the chosen channel
// walked item by item with the keys (a click opens it, the arrows move,
// Enter chooses). After each choice the list shows an item, and one that
// shows its grid cell shows that cell's text ("無 ﾃﾞﾘﾐﾀ " in a list whose
// grid keeps "無 ﾃﾞﾘﾐﾀ"); the slot shown again, the lists still show their
// cells. Before a channel is chosen, Down on such a list changes neither
// what it shows nor a byte of the record.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/shell/qt/mainwindow.h"
#include "tests/support/editor_road.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

using testing::EditorRoad;

struct EditorKind {
  const char* label;
  std::int32_t code;
};
constexpr EditorKind kEditors[] = {{"BSC", 0},     {"MU", 1},   {"LAPB", 2}, {"X25", 4}, {"X25_4CH", 5},
                               {"Bkaihan", 6}, {"SDLC", 7}, {"Ztcp", 8}};

void PrintTo(const EditorKind& e, std::ostream* os) { *os << e.label; }

// The channel list a list stores through (null: it stores without one).
QComboBox* ChooserOf(const QComboBox* list) {
  return qobject_cast<QComboBox*>(list->property("kiptelListChooser").value<QObject*>());
}

// The text of the grid cell a list shows, blanks around it aside; nullopt
// when the list shows no single cell.
std::optional<QString> CellOf(const QComboBox* list) {
  const auto* grid = qobject_cast<const QTableWidget*>(list->property("kiptelCellGrid").value<QObject*>());
  const QComboBox* chooser = ChooserOf(list);
  if (grid == nullptr || chooser == nullptr || chooser->currentIndex() < 0) return std::nullopt;
  const QTableWidgetItem* it = grid->item(list->property("kiptelCellRow").toInt(), chooser->currentIndex() + 1);
  return it != nullptr ? it->text().trimmed() : QString();
}

bool Reachable(const QWidget* w) { return w->isVisible() && w->isEnabled(); }

// What a list shows and, when it shows a cell, that cell; a fault as a
// line of text (empty: none).
QString ShownFault(const QComboBox* list, const QString& when) {
  if (!Reachable(list)) return {};
  const QString name = list->objectName();
  if (list->currentIndex() < 0) return name + " shows nothing " + when;
  if (const auto cell = CellOf(list); cell && list->currentText().trimmed() != *cell)
    return name + " shows \"" + list->currentText() + "\", its cell \"" + *cell + "\" " + when;
  return {};
}

class ListChoices : public EditorRoad<EditorKind> {};

TEST_P(ListChoices, EveryChosenItemShowsAndNoChannelStoresNothing) {
  const EditorKind& e = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, e.code));
  W().resize(1024, 768);
  QApplication::processEvents();
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    auto* tabs = ed->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    int walked = 0;
    for (int i = 0; i < tabs->count(); ++i) {
      SCOPED_TRACE(std::to_string(i) + " " + tabs->tabText(i).toStdString());
      ASSERT_TRUE(testing::ChooseMenu(W(), "menuDataDefault"));
      if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
      ASSERT_TRUE(testing::ChooseTab(tabs, i));
      QWidget* sheet = tabs->currentWidget();
      std::vector<QComboBox*> lists;
      for (QComboBox* list : sheet->findChildren<QComboBox*>())
        if (ChooserOf(list) != nullptr) lists.push_back(list);
      if (lists.empty()) continue;

      // No channel chosen (the slot shown afresh): Down changes nothing.
      W().RunSlotSwitch(Slot());
      QApplication::processEvents();
      if (tabs->currentIndex() != i) {
        ASSERT_TRUE(testing::ChooseTab(tabs, i));
      }
      for (QComboBox* list : lists) {
        QComboBox* chooser = ChooserOf(list);
        if (!Reachable(list) || !Reachable(chooser) || chooser->currentIndex() >= 0) continue;
        SCOPED_TRACE(list->objectName().toStdString() + " without a channel");
        const std::vector<std::uint8_t> before(Bytes().begin(), Bytes().end());
        const std::int16_t modified = Modified();
        const int shown = list->currentIndex();
        ASSERT_TRUE(testing::ClickInto(list));
        // (a click opens the list: Esc closes it as it was)
        if (list->view()->isVisible()) {
          ASSERT_TRUE(testing::PressKey(Qt::Key_Escape));
        }
        ASSERT_TRUE(testing::PressKey(Qt::Key_Down));
        EXPECT_EQ(list->currentIndex(), shown) << list->currentText().toStdString();
        EXPECT_TRUE(std::vector<std::uint8_t>(Bytes().begin(), Bytes().end()) == before);
        EXPECT_EQ(Modified(), modified);
      }

      // CH1 chosen, every item of every list chosen in turn.
      for (QComboBox* list : lists) {
        QComboBox* chooser = ChooserOf(list);
        if (Reachable(chooser) && chooser->currentIndex() != 0) {
          ASSERT_TRUE(testing::ChooseItem(chooser, 0));
        }
      }
      QStringList faults;
      for (QComboBox* list : lists) {
        for (int item = 0; item < list->count() && Reachable(list); ++item) {
          if (tabs->currentIndex() != i) break;  // a choice that left the tab (X.25's PLP mode)
          // (a choice a rule refuses, "その他", leaves the list on what it showed)
          ASSERT_TRUE(testing::hands_detail::PickItem(list, item)) << list->objectName().toStdString() << " " << item;
          const QString fault = ShownFault(list, QStringLiteral("after choosing \"%1\"").arg(list->itemText(item)));
          if (!fault.isEmpty()) faults << fault;
          ++walked;
        }
      }
      // Left and come back to: the slot shown again.
      W().RunSlotSwitch(Slot());
      QApplication::processEvents();
      if (tabs->currentIndex() == i) {
        for (QComboBox* list : lists) {
          QComboBox* chooser = ChooserOf(list);
          if (Reachable(chooser) && chooser->currentIndex() != 0) {
            ASSERT_TRUE(testing::ChooseItem(chooser, 0));
          }
        }
        for (QComboBox* list : lists) {
          const QString fault = ShownFault(list, QStringLiteral("when shown again"));
          if (!fault.isEmpty()) faults << fault;
        }
      }
      EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
    EXPECT_GT(walked, 0);
  });
  Modified() = 0;
}

INSTANTIATE_TEST_SUITE_P(Editors, ListChoices, ::testing::ValuesIn(kEditors),
                         [](const ::testing::TestParamInfo<EditorKind>& tpi) { return std::string(tpi.param.label); });

}  // namespace
}  // namespace kiptel
