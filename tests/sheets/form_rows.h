// The grids of the setup editors that show fewer rows than they hold: the
// rows their sheet gives them at least (they scroll the rest).
#pragma once

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLayout>
#include <QScrollArea>
#include <QTableView>
#include <QString>

#include <algorithm>
#include <map>

#include "app/sheets/qt/sheetgrid.h"

namespace kiptel::testing {

inline const std::map<QString, int>& FormRows() {
  static const std::map<QString, int> rows = {
      // The overview fills its tab and scrolls its list.
      {"MSFNwAll", 10},
      // Lists of entries: at least a few entries below their headings.
      {"grdComDataZtcp3", setup::kListRowsShown},
      {"grdComDataZtcp4", setup::kListRowsShown},
      {"grdRemoteinfo", setup::kListRowsShown},
      {"grdCiphersuite", setup::kListRowsShown},
  };
  return rows;
}

// The rows `grid` shows at least, or -1 for all of them.
inline int FormRowsOf(const QAbstractItemView* grid) {
  const auto it = FormRows().find(grid->objectName());
  return it == FormRows().end() ? -1 : it->second;
}

// True for a grid whose columns are wider than the room its sheet (the
// scroll area of its page) leaves it at the window's width, beside the parts
// of the page that stand in its row: it scrolls them within it.
inline bool ColumnsBeyondTheirRoom(const QAbstractItemView* grid) {
  const auto* table = qobject_cast<const QTableView*>(grid);
  const QScrollArea* sheet = nullptr;
  for (const QWidget* p = grid->parentWidget(); p != nullptr && sheet == nullptr; p = p->parentWidget())
    sheet = qobject_cast<const QScrollArea*>(p);
  if (table == nullptr || sheet == nullptr || sheet->widget() == nullptr) return false;
  const QWidget* page = sheet->widget();
  int room = sheet->viewport()->width();
  if (const QLayout* l = page->layout()) {
    room -= l->contentsMargins().left() + l->contentsMargins().right();
    const QRect at(grid->mapTo(page, QPoint(0, 0)), grid->size());
    for (const QWidget* part : page->findChildren<const QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (part == grid || !part->isVisible() || part->isWindow()) continue;
      if (part->geometry().bottom() < at.top() || part->geometry().top() > at.bottom()) continue;
      room -= part->width() + std::max(0, l->spacing());
    }
  }
  const QHeaderView* side = table->verticalHeader();
  const int columns = table->horizontalHeader()->length() + (side->isHidden() ? 0 : side->width()) + 2 * table->frameWidth();
  return columns > room;
}

}  // namespace kiptel::testing
