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
//     lower than the least its text needs (a label narrower than its text
//     only when hovering over it does not show the whole text), a tab bar
//     whose tabs run past it where it shows no arrows to scroll them, and a
//     scroll area that would need a sideways scroll (`sideways` false) to
//     show its page.
//   - ScrollsDown: a sheet (a scroll area) that needs a vertical scroll to
//     show its page whole;
//   - Overlaps: two shown controls of one parent (labels and buttons
//     included) whose visible parts cover each other; a frame and the
//     controls inside it are parent and children, not an overlap, and of the
//     pages of a stack only the current one is shown.
//   - AsSeen, ResizedAtRest, OverScreen, TitleCut, ChildAreaUnfilled: a
//     window as the user sees it and as a user sizes it, whole on a small
//     screen, its title whole, an editor taking the child area it is given
//     (see each).
//   - HeadingsOutOfSight: every grid (`root` too when it is one; not a
//     disabled one), from the top of it and of its sheet, scrolled to its
//     last row with the mouse wheel as a user
//     scrolls it (the wheel over its rows: the grid scrolls, and at its end
//     the sheet around it): a grid whose headings (its
//     heading bar, or its row 0 where it shows no bar) are then not whole
//     in sight, or whose last row cannot be brought into sight. The grids
//     and their sheets are left scrolled.
//   - CaptionsOutOfSight: every grid (`root` too when it is one; not a
//     disabled one) that scrolls its columns sideways, scrolled from its
//     first column to its last with a click at a time on its scroll bar's
//     forward arrow, then back to its first with the back arrow, as a user
//     scrolls it: a grid whose row captions (its row heading bar, or its
//     first column where it shows none) are not whole in sight after a
//     click (a grid a sheet shows in part: where it shows), or whose arrow
//     scrolls nothing. The grids are left at their first column.
//   - BoxesShortOfCells: a text box marked as showing a grid cell
//     (ui::ShowsCell: the grid, its row, the channel list whose choice is
//     the column) that shows other than that cell's whole text.
// Shot saves a PNG of a widget into the folder named by KIPTEL_LAYOUT_SHOTS
// (nothing when it is unset), for a person to look at.
// The checks read the widgets as laid out: show the window and let the
// events run first.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QTableView;
class QWidget;

namespace kiptel::testing {

QStringList NarrowColumns(const QWidget* root);

// A list or tree that cuts its texts (the file dialogs' file list and side
// list, a list's drop-down): a column of a tree narrower than its widest
// cell or heading, a list narrower than its widest entry, an entry of a list
// lower than a line of the list's font, a list whose entry something shown
// over the list covers in part. `tree` and `list` name them in the faults.
QStringList ListsCut(const QWidget* root);

// The rows a grid must show (-1: all of them); whether a grid may scroll its
// columns within itself (a list wider than the window).
using RowsWanted = std::function<int(const QAbstractItemView* grid)>;
using ColumnsScroll = std::function<bool(const QAbstractItemView* grid)>;
QStringList SqueezedGrids(const QWidget* root, const RowsWanted& rowsWanted = {},
                          const ColumnsScroll& columnsScroll = {});

QStringList GridCut(const QAbstractItemView* grid, int rows);

QStringList OutOfReach(const QWidget* root, bool sideways = false);

// A scroll area `sheet` whose page is taller than the area shows: one line
// with the page's height and the area's.
QStringList ScrollsDown(const QWidget* sheet);

QStringList Overlaps(const QWidget* root);

// A window as a user sees it: waits (a few seconds at most) until `window`
// is shown and exposed, its size is the one its platform window has (under
// X the server's answer to a resize comes as an event), and its layouts have
// run; one line when it does not come to rest so. Run before the other checks
// of a window just opened.
QStringList AsSeen(QWidget* window);

// A window sized as a user's drag sizes it: `window` made `size`, then a
// wait (a few seconds at most) until it is at rest at that size: the window
// system has answered with that size (under X the window manager answers
// each request with an event, and on a busy machine the answer to an
// earlier request can come after a later request has sized the window, and
// size it back for a while), and its layouts have run. One line when it
// does not come to rest so.
QStringList ResizedAtRest(QWidget* window, const QSize& size);

// A window (a dialog, a message box) that with its title bar and frame does
// not fit a screen of `screen` (800 x 600 unless given): a user of such a
// screen cannot see it whole. Without a window manager's frame the title bar
// and borders are reckoned from the style.
QStringList OverScreen(const QWidget* window, QSize screen = QSize(800, 600));

// A window narrower than its title needs in a title bar: the title in a bold
// face of the title-bar font, a quarter wider for a window manager's larger
// face, and the room of four title-bar squares (icon and buttons).
QStringList TitleCut(const QWidget* window);

// A child window of the main window's child area (an editor) that does not
// take the area whole (an empty band beside or below it, or a part beyond
// it), or a shown button of it (outside its scrolled sheets) that lies
// outside the child area.
QStringList ChildAreaUnfilled(const QWidget* child);

// While it lives, every window that shows (a dialog, a message box) is
// checked as it shows with OverScreen and TitleCut; Faults gives the lines
// found, each after the window's name.
class ShownWindows : public QObject {
 public:
  ShownWindows();
  ~ShownWindows() override;
  const QStringList& Faults() const { return faults_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QStringList faults_;
};

QStringList HeadingsOutOfSight(QWidget* root);

// Every shown grid below `root` whose heading bar shows in part: lower
// than its headings need, or cut at the top or the bottom by what scrolls it
// (a bar wholly out of sight, its sheet scrolled on, is not cut). Run as the
// sheet shows, its first visit too.
QStringList HeadingsCut(const QWidget* root);

// The keyboard's round of `scope` (a dialog, or an editor's window with the
// sheet it shows): its window made active as a user's click makes it, Tab
// pressed from the control that has the focus (the first control of
// `scope` when none of it has) until the focus comes back there (a text of
// many lines that takes Tab as a character is left with Ctrl+Tab). Each
// list reached on the way that shows an item has that item chosen again
// (the list opened, Enter; a window the choice opens is closed with Esc),
// and must keep the focus. Faults: a shown, enabled control of `scope` that takes Tab
// and is never reached (of a group of option buttons, one member reached
// stands for the group), the focus lost (no control has it) after a Tab or a
// choice, a choice that moves the focus out of its list (but for the lists
// whose choice puts the focus on the box it fills: `focusMoves`), and Tab
// trapped (the focus does not move, or goes round without coming back), a
// control that shows the same with the focus as without it, a control Tab
// reaches out of sight (not scrolled into view, or cut where it would fit),
// in a window of one control Tab leaving the focus elsewhere or that control
// not showing it,
// and an order that does not follow the screen: Tab leaves the sheet shown,
// or a frame, and comes back into it (the window's buttons between a
// sheet's rows), or reaches a control after one it stands before (as
// TabOrderFaults).
QStringList TabWalk(QWidget* scope, const std::function<bool(const QWidget* list)>& focusMoves = {});

// The order of Tab in `scope` (a dialog, or an editor's window with the
// sheet it shows) against the screen: Tab pressed from the control that has
// the focus (the first control of `scope` when none of it has) until the
// focus comes back there, nothing chosen on the way; the controls reached
// compared with their places: rows from top to bottom, in a row from left
// to right, the controls of a frame, a sheet or a scrolled page together
// and the frame as a whole in its place among the controls around it; in a
// frame that sets one list out in columns (ui::FlowsInColumns) the list's
// order, down the first column, then down the next.
// Faults, each after `where`: Tab trapped, the focus lost, the round not
// closing, a frame or sheet left and come back to, and the first control
// Tab reaches after one it stands before (above it where the two share
// columns, left of it where they share a row), with the way Tab went
// between them; the round is taken from where it fits the screen best.
QStringList TabOrderFaults(QWidget* scope, const QString& where);

QStringList CaptionsOutOfSight(QWidget* root);
// The row captions of `grid` as it is scrolled now: one line when they are
// not whole in sight (as CaptionsOutOfSight tells them).
QStringList CaptionsNotInSight(const QTableView* grid);

QStringList BoxesShortOfCells(const QWidget* root);

// Each shown, enabled text box of `sheet` that takes typing, in turn: clicked
// into, its text selected, `text` typed over it as a user types it (the keys
// the box refuses are refused, its limit cuts it), then its own text typed
// back. Faults: a control of `scope` (a frame, a box, a grid, a button) whose
// place or size, or a grid column whose width, is not the same once the
// box's text has grown: the window's arrangement follows its size, never
// the text being typed.
QStringList MovesWhileTyping(QWidget* scope, QWidget* sheet,
                             const QString& text = QStringLiteral("ATDT0312345678ATDT0312345678ATDT0312345678"));

// Every summary grid of `sheet` (a sheet with channel lists, "CH1" first)
// filled with the longest values its controls put there, as a user fills
// it: for each channel the lists offer, chosen in them, each shown, enabled
// list set to its widest item, and each shown, enabled text box clicked
// into and typed full with the widest character it takes (each sign,
// digit and letter, half-width katakana and a few full-width characters
// tried in it) and left with Tab. Faults: NarrowColumns of the sheet after
// each choice, while each text stands typed and once it is left, and a
// grid's column then of another width than the sheet first showed it (a
// width that follows the values rather than keeping their room from the
// first display on), each after what was done.
QStringList CutWhenFilled(QWidget* sheet);

// The control that has the focus, when it lies in `scope`, out of sight: no
// part of it shows, or it would fit whole in the room its scroll areas give
// it and a part of it is cut. Run after a sheet is shown (its first visit
// too) with the events run.
QStringList FocusOutOfView(const QWidget* scope);

// The folder of KIPTEL_LAYOUT_SHOTS, empty when unset.
QString ShotsFolder();
// Saves `w` as "<name>.png" in the shots folder (`name` made safe for a file
// name); false when it could not be written. Nothing happens, and true, when
// no folder is named.
bool Shot(QWidget* w, const QString& name);

}  // namespace kiptel::testing
