// The grids of the setup editors that show fewer rows than they hold: the
// rows their sheet gives them at least (they scroll the rest).
#pragma once

#include <QAbstractItemView>
#include <QString>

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

}  // namespace kiptel::testing
