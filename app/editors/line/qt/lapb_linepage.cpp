/*
 * Builds a communication page from an item table and moves cell texts from its grid into its
 * inputs. Item n has grid row n, with row 0 as heading, and channel ch (from 0) has grid column ch
 * + 1. The editor writes the grid first and then calls FillInputs, which loads the inputs from
 * those cells. User actions go out through the callbacks with the same 1-based row. While filling_
 * is set, changes made to the inputs by the page itself are not reported as edits.
 */
#include "app/editors/line/qt/lapb_linepage.h"
#include "app/sheets/qt/editorwindow.h"
#include "app/sheets/qt/sheetgrid.h"

#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/focus/taborder.h"

#include <algorithm>
#include <utility>

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace kiptel::setup {

using ui::FromCp932;
using ui::FromUnit;
using ui::ToCp932;

namespace {

// Sends the loss of focus of an input to the page (a popup over it, as a
// list's drop-down or a box's menu, takes none).
class LeaveFilter : public QObject {
 public:
  // Being a child of the input it watches, the filter is deleted together with it.
  LeaveFilter(QObject* parent, std::function<void()> leave) : QObject(parent), leave_(std::move(leave)) {}
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (ui::LeftForAnother(e) && leave_) leave_();
    // The event is passed on after the callback, so the input still handles its own loss of focus.
    return QObject::eventFilter(obj, e);
  }

 private:
  std::function<void()> leave_;
};

}  // namespace

// The item span is kept as a view, so the table behind it must outlive the page; the labels are
// read only during construction.
LineComPage::LineComPage(std::span<const line::LineItem> items, std::span<const line::ItemLabel> labels,
                         const Names& names, QWidget* parent)
    : QWidget(parent), items_(items) {
  auto* top = new QHBoxLayout(this);
  // One row per item plus the heading row; five columns are the item column and CH1 to CH4.
  grid_ = new QTableWidget(static_cast<int>(items.size()) + 1, 5, this);
  grid_->setObjectName(names.grid);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ui::KeepHeadingRow(grid_);
  ShowGridWhole(grid_);
  top->addWidget(grid_, 1);

  auto* frame = new QGroupBox(QString::fromUtf8("ﾃﾞｰﾀ編集"), this);
  frame->setObjectName(names.frame);
  frame_ = frame;
  auto* head = new QGridLayout(frame);
  // Row i of the inputs: its place, each column a label, its input and a
  // place beside it, a gap before the next column.
  const int columns = std::max(1, names.columns);
  // Rounds up so that no item is left over: 7 items in 2 columns give (7 + 1) / 2 = 4 rows, the
  // second column holding 3.
  const int perColumn = (static_cast<int>(items.size()) + columns - 1) / columns;
  // Counts down a column before going to the next. With 4 rows per column, item index 5 lands in
  // row 1, layout column 3: its label in 3, its input in 4, the place beside it in 5.
  const auto place = [perColumn](int i) { return std::pair{i % perColumn, 3 * (i / perColumn)}; };
  // Rows in columns stand below a wide grid: close together, so that the
  // frame shows whole below it.
  if (columns > 1) head->setVerticalSpacing(2);
  head->addWidget(new QLabel(QString::fromUtf8("編集対象 CH"), frame), 0, 0);
  selector_ = new QComboBox(frame);
  selector_->setObjectName(names.selector);
  head->addWidget(selector_, 0, 1);
  // Leaves the selector on no channel (-1), as an empty list has no current entry to keep.
  SetChannelCount(4);
  // This handler does not test filling_, so code that moves the selector without meaning a user's
  // choice must block its signals, as SetChannelCount and FillInputs do.
  connect(selector_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (onChannel) onChannel(index);
  });
  auto* form = ChannelInputRows(head);
  form_ = form;
  for (int c = 0; c < columns; ++c) {
    // Only the input's column stretches; labels and the places beside keep their natural width.
    form->setColumnStretch(3 * c + 1, 1);
    if (c > 0) form->setColumnMinimumWidth(3 * c - 1, 16);
  }
  // Tab takes rows in columns in the order of the rows, as they are to be
  // entered.
  if (columns > 1) ui::FlowsInColumns(form->parentWidget());

  for (std::size_t r = 0; r < items.size(); ++r) {
    const auto& item = items[r];
    const int row = static_cast<int>(r) + 1;
    // A label table shorter than the item table is allowed: the remaining rows get an empty label
    // and no typing limit.
    const QString label = r < labels.size() ? QString::fromUtf8(labels[r].text.data(), static_cast<int>(labels[r].text.size()))
                                            : QString();
    const auto [at, col] = place(static_cast<int>(r));
    form->addWidget(new QLabel(label, frame), at, col);
    const QString name = QString::fromUtf8(item.control.data(), static_cast<int>(item.control.size()));
    QWidget* input = nullptr;
    if (!item.list.empty()) {
      auto* combo = new QComboBox(frame);
      for (auto t : item.list) combo->addItem(QString::fromUtf8(t.data(), static_cast<int>(t.size())));
      // The first item added becomes current by itself, so the list is set back to no choice; this
      // happens before the connection and is not reported.
      combo->setCurrentIndex(-1);
      ui::ShowsCell(combo, grid_, row, selector_);  // FillInputs
      // Position -1 means the list was emptied, not that the user chose something, so it is
      // dropped.
      connect(combo, &QComboBox::currentIndexChanged, this, [this, row](int pos) {
        if (!filling_ && pos >= 0 && onChoice) onChoice(row, pos);
      });
      input = combo;
    } else {
      auto* edit = new QLineEdit(frame);
      ui::TakeAsTyped(edit);
      if (r < labels.size() && labels[r].maxLength > 0) ui::LimitTyping(edit, labels[r].maxLength);
      // Every item a box holds is a number: a hexadecimal one takes its
      // digits alone, a decimal one is read as it is written ("9e99",
      // "-5"), a full-width digit shown as the digit it stands for.
      if (item.codec == line::Codec::Hex)
        ui::TakesHexDigits(edit);
      else
        ui::ShowsNarrowDigits(edit);
      ui::ShowsCell(edit, grid_, row, selector_);  // FillInputs
      ui::FocusRule(edit, names.focus);
      // textChanged also comes from setText, so filling_ is what tells typing from a refill.
      connect(edit, &QLineEdit::textChanged, this, [this, row](const QString& text) {
        if (!filling_ && onText) onText(row, ToCp932(text));
      });
      input = edit;
    }
    input->setObjectName(name);
    // The callback is looked up when the focus leaves, so the editor may set onLeave after the
    // page is built.
    input->installEventFilter(new LeaveFilter(input, [this, row] {
      if (onLeave) onLeave(row);
    }));
    form->addWidget(input, at, col + 1);
    // Appended in item order, which is what lets Input and FillInputs find a row's control at
    // index row - 1.
    inputs_.push_back(input);
  }
  // The empty row under the last input takes the spare height and keeps the inputs together at the
  // top.
  form->setRowStretch(perColumn, 1);
  top->addWidget(frame);
}

// Keeps the selected channel if it is still offered: with n = 2, index 1 stays while index 3
// becomes -1. Signals are blocked, so the inputs are not refilled here; a caller that needs it
// calls FillInputs.
void LineComPage::SetChannelCount(int n) {
  const bool old = filling_;
  filling_ = true;
  const QSignalBlocker block(selector_);
  const int cur = selector_->currentIndex();
  selector_->clear();
  for (int c = 1; c <= n; ++c) selector_->addItem(QString("CH%1").arg(c));
  selector_->setCurrentIndex(cur < n ? cur : -1);
  filling_ = old;
}

// The table takes ownership of the new item and deletes the one it replaces, so no pointer to a
// cell's item may be kept across a write.
void LineComPage::PutCell(int row, int col, const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(ui::CellAlignment(grid_->objectName(), row, col));
  grid_->setItem(row, col, item);
}

// Clears first, so cells the given grid does not cover end up blank and an empty grid blanks the
// table. Rows and columns beyond the table are ignored.
void LineComPage::SetGrid(const line::Grid& grid) {
  grid_->clearContents();
  for (std::size_t r = 0; r < grid.size() && r < static_cast<std::size_t>(grid_->rowCount()); ++r)
    for (std::size_t c = 0; c < grid[r].size() && c < 5; ++c)
      PutCell(static_cast<int>(r), static_cast<int>(c), FromUnit(grid[r][c]));
}

// Starts at row 1 and so leaves the heading alone. Each row used must have at least ch + 2 cells,
// since only the number of rows is checked.
void LineComPage::SetColumn(int ch, const line::Grid& grid) {
  if (ch < 0 || ch > 3) return;
  const auto col = static_cast<std::size_t>(ch) + 1;
  for (std::size_t r = 1; r < grid.size() && r < static_cast<std::size_t>(grid_->rowCount()); ++r)
    PutCell(static_cast<int>(r), static_cast<int>(col), FromUnit(grid[r][col]));
}

// The heading row and channels outside 0 to 3 are ignored without a report.
void LineComPage::SetCell(int row, int ch, const QString& text) {
  if (row < 1 || row >= grid_->rowCount() || ch < 0 || ch > 3) return;
  PutCell(row, ch + 1, text);
}

// Gives -1 while no channel is selected, which callers must test before using it as an index.
int LineComPage::SelectedChannel() const { return selector_->currentIndex(); }

QWidget* LineComPage::Inputs() const { return form_->parentWidget(); }

// Row 0 and rows past the last item give null, which AddBeside and ReportChoiceAgain rely on to
// ignore them.
QWidget* LineComPage::Input(int row) const {
  return row >= 1 && static_cast<std::size_t>(row) <= inputs_.size() ? inputs_[static_cast<std::size_t>(row) - 1]
                                                                      : nullptr;
}

// Uses the third layout column of the row's group: an input in column 1 puts the control in column
// 2. For an unknown row nothing happens and the control keeps its former parent.
void LineComPage::AddBeside(int row, QWidget* w) {
  QWidget* input = Input(row);
  const int index = input != nullptr ? form_->indexOf(input) : -1;
  if (index < 0) return;
  int at = 0;
  int col = 0;
  int rows = 0;
  int cols = 0;
  form_->getItemPosition(index, &at, &col, &rows, &cols);
  w->setParent(form_->parentWidget());
  form_->addWidget(w, at, col + 1);
}

// Rows with a text box are ignored. Call it once per row, as each call adds another connection and
// so another report.
void LineComPage::ReportChoiceAgain(int row) {
  auto* combo = qobject_cast<QComboBox*>(Input(row));
  if (combo == nullptr) return;
  // A choice of another item reports through the index change as well; the
  // report is the same, so it may come twice.
  connect(combo, &QComboBox::activated, this, [this, row](int pos) {
    if (!filling_ && pos >= 0 && onChoice) onChoice(row, pos);
  });
}

void LineComPage::SetInputEnabled(int row, bool on) {
  if (row >= 1 && static_cast<std::size_t>(row) <= inputs_.size()) inputs_[static_cast<std::size_t>(row) - 1]->setEnabled(on);
}

// Reads the grid, not the record, so the column must be up to date before the call. The former
// value of filling_ is put back at the end, so a fill inside another fill does not end the outer
// one's protection.
void LineComPage::FillInputs(int ch, bool trim) {
  const bool old = filling_;
  filling_ = true;
  {
    const QSignalBlocker block(selector_);
    selector_->setCurrentIndex(ch < selector_->count() ? ch : -1);
  }
  for (std::size_t r = 0; r < inputs_.size(); ++r) {
    QString cell;
    if (ch >= 0) {
      // A cell that was never written has no item; its input is then loaded with an empty text.
      if (QTableWidgetItem* it = grid_->item(static_cast<int>(r) + 1, ch + 1)) cell = it->text();
      if (trim) cell = cell.trimmed();
    }
    if (auto* combo = qobject_cast<QComboBox*>(inputs_[r])) {
      if (ch < 0) combo->setCurrentIndex(-1);
      else ui::ChooseCellItem(combo, cell);
    } else if (auto* edit = qobject_cast<QLineEdit*>(inputs_[r])) {
      edit->setText(cell);
    }
  }
  filling_ = old;
}

}  // namespace kiptel::setup
