/*
 * Reads and sets the state of a window's controls by name, so that callers need no Qt types: a
 * string names a widget, a tab page as "<tabs>_<index>" or a grid cell as "<grid>_<row>_<col>".
 * The text and enabled accessors try the widget first and fall back to a page or a cell only when
 * no widget has the name; the other accessors take widgets alone. Widgets once found are
 * remembered and checked again at each use. Texts cross this boundary as CP932 and are held as
 * QString inside, while control names are UTF-8. A name that fits nothing gives nullopt or false.
 */
#include "app/sheets/qt/formaccess.h"

#include "app/services/pathtext.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

#include <charconv>

namespace kiptel {

namespace {

using ui::FromCp932;
using ui::ToCp932;

// "<base>_<n>" split at its last underscore when n is a number >= 0.
bool SplitIndex(const std::string& name, std::string& base, int& index) {
  // Splitting at the last underscore lets a cell name be taken apart from its end: "grd_2_3" gives
  // "grd_2" and 3, and a second call gives "grd" and 2. The whole tail must be a number, so
  // "grd_2x", "grd_" and a number too large for int are refused. On refusal `base` is untouched
  // but `index` may have been written, so use it only after true.
  const auto pos = name.rfind('_');
  if (pos == std::string::npos || pos + 1 >= name.size()) return false;
  const char* first = name.data() + pos + 1;
  const char* last = name.data() + name.size();
  const auto r = std::from_chars(first, last, index);
  if (r.ec != std::errc() || r.ptr != last || index < 0) return false;
  base = name.substr(0, pos);
  return true;
}

// A null `tabs` means that the name is no page; `index` counts from 0.
struct TabPage {
  QTabWidget* tabs = nullptr;
  int index = -1;
};

// A null `grid` means that the name is no cell. A cell within the grid counts as found even when
// it holds no item yet.
struct Cell {
  QTableWidget* grid = nullptr;
  int row = -1;
  int col = -1;
};

}  // namespace

// A remembered widget counts only while it still exists, has the same name and lies below the
// root. The QPointer turns null when the widget is destroyed; the name and the parents are
// compared because a widget can be renamed or moved to another window. A stale entry is dropped,
// so that Find searches afresh.
QWidget* WidgetForm::Found(const QString& name) const {
  if (const auto hit = found_.constFind(name); hit != found_.cend()) {
    QWidget* w = hit.value();
    if (w != nullptr && w->objectName() == name)
      for (const QObject* o = w->parent(); o != nullptr; o = o->parent())
        if (o == root_) return w;
    found_.erase(hit);
  }
  return nullptr;
}

QWidget* WidgetForm::Find(const std::string& control) const {
  if (root_ == nullptr) return nullptr;
  const QString name = QString::fromStdString(control);
  // findChild looks only below the root, so the root's own name needs its own test.
  if (root_->objectName() == name) return root_;
  if (QWidget* w = Found(name)) return w;
  // "<grid>_<row>_<col>" and "<grid>_<row>" of a grid found before name its
  // cells, never a widget: no search of the whole tree (a grid's cells are
  // reached one by one, each such search finding nothing).
  std::string rest;
  std::string base;
  int index = 0;
  if (SplitIndex(control, rest, index)) {
    // Found rather than Find, so that this test costs a hash lookup and no search. The first cell
    // asked of a grid still searches the tree; FindCell then finds the grid itself, and later
    // cells end here.
    if (qobject_cast<QTableWidget*>(Found(QString::fromStdString(rest))) != nullptr) return nullptr;
    if (SplitIndex(rest, base, index) && qobject_cast<QTableWidget*>(Found(QString::fromStdString(base))) != nullptr)
      return nullptr;
  }
  QWidget* w = root_->findChild<QWidget*>(name);
  // Only hits are remembered, so a control created after a failed lookup is still found.
  if (w != nullptr) found_.insert(name, w);
  return w;
}

namespace {

TabPage FindPage(const WidgetForm& f, const std::string& control) {
  std::string base;
  int index = 0;
  if (!SplitIndex(control, base, index)) return {};
  auto* tabs = qobject_cast<QTabWidget*>(f.Find(base));
  if (tabs == nullptr || index >= tabs->count()) return {};
  return {tabs, index};
}

Cell FindCell(const WidgetForm& f, const std::string& control) {
  std::string rest;
  int col = 0;
  // The column is split off first, then the row, both counted from 0: "grd_2_3" is row 2, column
  // 3, and needs a grid of at least 3 rows and 4 columns.
  if (!SplitIndex(control, rest, col)) return {};
  std::string base;
  int row = 0;
  if (!SplitIndex(rest, base, row)) return {};
  auto* grid = qobject_cast<QTableWidget*>(f.Find(base));
  if (grid == nullptr || row >= grid->rowCount() || col >= grid->columnCount()) return {};
  return {grid, row, col};
}

}  // namespace

std::optional<std::string> WidgetForm::Text(const std::string& control) {
  if (QWidget* w = Find(control)) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return ToCp932(e->text());
    if (auto* c = qobject_cast<QComboBox*>(w)) return ToCp932(c->currentText());
    // A label may name a file (the read source): its characters that CP932
    // lacks stay as they show (pathtext.h).
    if (auto* l = qobject_cast<QLabel*>(w)) return CpKeepingNames(l->text().toStdString());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return ToCp932(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return ToCp932(g->title());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return ToCp932(p->toPlainText());
    if (auto* t = qobject_cast<QTextEdit*>(w)) return ToCp932(t->toPlainText());
    // Any other widget type answers with its window title, which SetText sets in the same way.
    return ToCp932(w->windowTitle());
  }
  if (const auto page = FindPage(*this, control); page.tabs != nullptr) return ToCp932(page.tabs->tabText(page.index));
  if (const auto cell = FindCell(*this, control); cell.grid != nullptr) {
    const QTableWidgetItem* item = cell.grid->item(cell.row, cell.col);
    // A cell without an item reads as empty text; nullopt is kept for names that fit nothing.
    return item == nullptr ? std::string() : ToCp932(item->text());
  }
  return std::nullopt;
}

bool WidgetForm::SetText(const std::string& control, const std::string& text) {
  const QString q = FromCp932(text);
  if (QWidget* w = Find(control)) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(q);
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentText(q);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(q);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(q);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(q);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(q);
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->setPlainText(q);
    else w->setWindowTitle(q);
    return true;
  }
  if (const auto page = FindPage(*this, control); page.tabs != nullptr) {
    page.tabs->setTabText(page.index, q);
    return true;
  }
  if (const auto cell = FindCell(*this, control); cell.grid != nullptr) {
    QTableWidgetItem* item = cell.grid->item(cell.row, cell.col);
    if (item == nullptr) {
      // Items are made at the first write to a cell. Without Qt::ItemIsEditable among the flags
      // the user can select the cell but not type into it. Flags and alignment are set only here,
      // so later writes keep what the item has by then; the grid owns it after setItem.
      item = new QTableWidgetItem();
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      item->setTextAlignment(ui::CellAlignment(cell.grid->objectName(), cell.row, cell.col));
      cell.grid->setItem(cell.row, cell.col, item);
    }
    item->setText(q);
    return true;
  }
  return false;
}

bool WidgetForm::CorrectText(const std::string& control, const std::string& text) {
  // Only line edits take this path; Find gives null for a page or a cell, which the cast passes
  // on, and SetText handles those.
  if (auto* e = qobject_cast<QLineEdit*>(Find(control))) {
    ui::ShowWhenTaken(e, FromCp932(text));
    return true;
  }
  return SetText(control, text);
}

std::optional<bool> WidgetForm::Checked(const std::string& control) {
  if (auto* b = qobject_cast<QAbstractButton*>(Find(control))) return b->isChecked();
  return std::nullopt;
}

bool WidgetForm::SetChecked(const std::string& control, bool on) {
  auto* b = qobject_cast<QAbstractButton*>(Find(control));
  if (b == nullptr) return false;
  // A button that is not checkable ignores this, yet the result is true: it tells that the button
  // exists, not that its state changed.
  b->setChecked(on);
  return true;
}

std::optional<bool> WidgetForm::Enabled(const std::string& control) {
  // This is the effective state: a control inside a disabled parent reads false even after
  // SetEnabled(true) on the control itself.
  if (QWidget* w = Find(control)) return w->isEnabled();
  if (const auto page = FindPage(*this, control); page.tabs != nullptr) return page.tabs->isTabEnabled(page.index);
  return std::nullopt;
}

bool WidgetForm::SetEnabled(const std::string& control, bool on) {
  if (QWidget* w = Find(control)) {
    w->setEnabled(on);
    return true;
  }
  if (const auto page = FindPage(*this, control); page.tabs != nullptr) {
    page.tabs->setTabEnabled(page.index, on);
    return true;
  }
  return false;
}

std::optional<int> WidgetForm::ListIndex(const std::string& control) {
  QWidget* w = Find(control);
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
  if (auto* l = qobject_cast<QListWidget*>(w)) return l->currentRow();
  if (auto* t = qobject_cast<QTabWidget*>(w)) return t->currentIndex();
  return std::nullopt;
}

bool WidgetForm::SetListIndex(const std::string& control, int index) {
  QWidget* w = Find(control);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    // An index out of range clears the choice: with 4 items, 3 chooses the last and 4 or -1 leaves
    // none chosen.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    return true;
  }
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    l->setCurrentRow(index >= 0 && index < l->count() ? index : -1);
    return true;
  }
  if (auto* t = qobject_cast<QTabWidget*>(w)) {
    // A tab set with pages has no "none chosen" state, so an index out of range keeps the page
    // shown.
    if (index >= 0 && index < t->count()) t->setCurrentIndex(index);
    return true;
  }
  return false;
}

std::optional<int> WidgetForm::ListCount(const std::string& control) {
  QWidget* w = Find(control);
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->count();
  if (auto* l = qobject_cast<QListWidget*>(w)) return l->count();
  if (auto* t = qobject_cast<QTabWidget*>(w)) return t->count();
  return std::nullopt;
}

std::optional<std::string> WidgetForm::ListText(const std::string& control, int item) {
  QWidget* w = Find(control);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (item < 0 || item >= c->count()) return std::nullopt;
    return ToCp932(c->itemText(item));
  }
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    // The range check must come first: QListWidget::item gives null outside the list, and the next
    // line dereferences it.
    if (item < 0 || item >= l->count()) return std::nullopt;
    return ToCp932(l->item(item)->text());
  }
  if (auto* t = qobject_cast<QTabWidget*>(w)) {
    if (item < 0 || item >= t->count()) return std::nullopt;
    return ToCp932(t->tabText(item));
  }
  return std::nullopt;
}

bool WidgetForm::SetVisible(const std::string& control, bool on) {
  QWidget* w = Find(control);
  if (w == nullptr) return false;
  w->setVisible(on);
  return true;
}

bool WidgetForm::ClearList(const std::string& control) {
  QWidget* w = Find(control);
  if (auto* c = qobject_cast<QComboBox*>(w)) c->clear();
  else if (auto* l = qobject_cast<QListWidget*>(w)) l->clear();
  else return false;
  return true;
}

bool WidgetForm::AddListItem(const std::string& control, const std::string& text) {
  QWidget* w = Find(control);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    // Qt chooses the first item by itself when one is added to an empty combo, so the state before
    // is noted and "none chosen" put back. Handlers of the index change can see both steps.
    const int before = c->currentIndex();
    c->addItem(FromCp932(text));
    if (before < 0) c->setCurrentIndex(-1);  // adding never chooses an item
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    l->addItem(FromCp932(text));
  } else {
    return false;
  }
  return true;
}

bool WidgetForm::SetFocus(const std::string& control) {
  QWidget* w = Find(control);
  if (w == nullptr) return false;
  // True means that the control exists; a disabled one does not take the focus, and a hidden one
  // can get it only once shown.
  w->setFocus(Qt::OtherFocusReason);
  return true;
}

std::string WidgetForm::FormName() { return root_ == nullptr ? std::string() : root_->objectName().toStdString(); }

}  // namespace kiptel
