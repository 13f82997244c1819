// Checks of a window's layout from its widgets, for the window tests: what a
// user would find cut. Each check walks a widget tree and returns one line per
// fault (empty: none), naming the widget by its object name (or class) and
// the sizes that do not fit:
//   - NarrowColumns: a grid (QTableView and its kinds) whose column is
//     narrower than its widest cell text or heading, or whose row headings
//     are narrower than their widest label (the text would be elided);
//   - SqueezedGrids: a grid whose viewport shows fewer rows than it holds
//     (or than `rowsWanted` gives for it), or not all its columns (unless
//     `columnsScroll` lets it scroll them);
//   - GridCut: one grid that does not show its first `rows` rows whole, or
//     not all its columns, or that scrolls sideways;
//   - OutOfReach: a shown control that lies outside its parent (cut off)
//     where no scroll area scrolls it into view, a control narrower or
//     lower than the least its text needs, and a scroll area that would need
//     a sideways scroll (`sideways` false) to show its page.
//   - Overlaps: two shown controls of one parent (labels and buttons
//     included) whose visible parts cover each other; a frame and the
//     controls inside it are parent and children, not an overlap, and of the
//     pages of a stack only the current one is shown.
// Shot saves a PNG of a widget into the folder named by KIPTEL_LAYOUT_SHOTS
// (nothing when it is unset), for a person to look at.
// The checks read the widgets as laid out: show the window and let the
// events run first.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace kiptel::testing {

QStringList NarrowColumns(const QWidget* root);

// The rows a grid must show (-1: all of them); whether a grid may scroll its
// columns within itself (a list wider than the window).
using RowsWanted = std::function<int(const QAbstractItemView* grid)>;
using ColumnsScroll = std::function<bool(const QAbstractItemView* grid)>;
QStringList SqueezedGrids(const QWidget* root, const RowsWanted& rowsWanted = {},
                          const ColumnsScroll& columnsScroll = {});

QStringList GridCut(const QAbstractItemView* grid, int rows);

QStringList OutOfReach(const QWidget* root, bool sideways = false);

QStringList Overlaps(const QWidget* root);

// The folder of KIPTEL_LAYOUT_SHOTS, empty when unset.
QString ShotsFolder();
// Saves `w` as "<name>.png" in the shots folder (`name` made safe for a file
// name); false when it could not be written. Nothing happens, and true, when
// no folder is named.
bool Shot(QWidget* w, const QString& name);

}  // namespace kiptel::testing
