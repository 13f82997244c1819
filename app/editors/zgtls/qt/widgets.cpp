/*
 * Restricts what can be typed into a box, and fills and reads back table grids whose headings are
 * ordinary cells in row 0. HeadedGrid builds a grid with that row alone, SetGridRows puts data
 * below it from row 1, and GridTexts returns both as CP932 text. The grid's object name ties the
 * steps together, because cell alignment is looked up by it each time cells are made.
 */
#include "app/editors/zgtls/qt/widgets.h"

#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/boxes/sheetwidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace kiptel::setup::zgtls_ui {

namespace {

// Return and Enter of a box (or an editable list) call `enter`.
class EnterKey : public QObject {
 public:
  // Parented to the widget, so Qt deletes the filter along with it and callers keep no pointer.
  EnterKey(QWidget* w, std::function<void()> enter) : QObject(w), enter_(std::move(enter)) {
    w->installEventFilter(this);
    // In an editable list the keys go to the inner line edit, so that needs the filter too.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    enter_();
    // Consumes the key, so neither the box nor its dialog acts on it as well.
    return true;
  }

 private:
  std::function<void()> enter_;
};

}  // namespace

void FilterKeys(QWidget* box, std::function<bool(char32_t key)> accept, std::function<void()> enter) {
  ui::FilterChars(box, std::move(accept));
  // (the filter installed last sees a key first)
  if (enter) new EnterKey(box, std::move(enter));
}

QTableWidget* HeadedGrid(QWidget* parent, const QString& name, const QStringList& headings) {
  auto* g = new QTableWidget(1, static_cast<int>(headings.size()), parent);
  g->setObjectName(name);
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int c = 0; c < headings.size(); ++c) {
    auto* it = new QTableWidgetItem(headings[c]);
    it->setTextAlignment(ui::CellAlignment(name, 0, c));
    // Enabled but not selectable, so a click cannot select the heading as if it were an entry.
    it->setFlags(Qt::ItemIsEnabled);
    g->setItem(0, c, it);
  }
  ui::KeepHeadingRow(g);
  g->resizeColumnsToContents();
  return g;
}

void SetGridRows(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows) {
  // Three data rows give a row count of 4, with data in rows 1 to 3; an empty list leaves just the
  // headings.
  grid->setRowCount(1 + static_cast<int>(rows.size()));
  ui::CellBatch batch(grid);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < grid->columnCount(); ++c) {
      // A row shorter than the grid is padded with blank cells, and texts beyond the last column
      // are dropped.
      auto* it = new QTableWidgetItem(c < static_cast<int>(row.size()) ? ui::FromUnit(row[static_cast<std::size_t>(c)]) : QString());
      it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      it->setTextAlignment(ui::CellAlignment(grid->objectName(), r + 1, c));
      grid->setItem(r + 1, c, it);
    }
  }
}

PrintGrid GridTexts(const QTableWidget* grid) {
  PrintGrid out;
  for (int r = 0; r < grid->rowCount(); ++r) {
    auto& row = out.emplace_back();
    for (int c = 0; c < grid->columnCount(); ++c) {
      const QTableWidgetItem* it = grid->item(r, c);
      // A cell without an item yields an empty string, keeping later columns in position.
      row.push_back(it ? ui::ToCp932(it->text()) : std::string());
    }
  }
  return out;
}

}  // namespace kiptel::setup::zgtls_ui
