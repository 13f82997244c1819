#include "app/sheets/qt/editorwindow.h"

#include "app/destins/qt/destdlg.h"

#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/print.h"
#include "app/services/qt/windows/childarea.h"
#include "app/services/qt/windows/childpage.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/elidinglabel.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/keys/sheetkeys.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/focus/taborder.h"
#include "app/services/slotstate_ui.h"
#include "app/services/textutil.h"
#include "app/setupdata/optionkind.h"
#include "app/sheets/qt/gatewaydlg.h"
#include "app/sheets/qt/mismatch_dlg.h"
#include "app/sheets/qt/sheetgrid.h"
#include "app/sheets/qt/slotcopy_dlg.h"
#include "app/sheets/qt/snmp_sheet.h"
#include "app/sheets/qt/sntp_sheet.h"
#include "app/sheets/qt/userinfo_dlg.h"
#include "app/sheets/sheetprint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QScrollBar>
#include <QStyle>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

namespace kiptel::setup {

using namespace kiptel::ui;

namespace {

// A page of the tab control, scrolled where it is taller than the window. A
// page laid out in a row (a grid and its edit frame side by side) puts its
// parts one below the other while the area is narrower than the row needs:
// the page then scrolls down, never sideways. So does each frame of a page
// laid out in a column whose grid or list stands beside the frame's other
// controls: beside them while the row fits the area's width with its grids
// scrolling their columns (a list at the width its headings ask), else
// below them.
class SheetScroll : public QScrollArea {
 public:
  explicit SheetScroll(QWidget* page) : page_(page) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The page goes into the area (which measures it) when the area is first
    // measured or shown, not as it is added: a window asks every sheet for
    // its size once it is built, and the opening of a child window gives
    // that a turn of the event loop of its own (MainWindow::OpenChild).
    page->setParent(this);
    page->hide();
    auto* row = qobject_cast<QBoxLayout*>(page->layout());
    if (row != nullptr && row->direction() == QBoxLayout::LeftToRight) row_ = row;
    // (the parts' sizes change with their texts)
    page->installEventFilter(this);
  }

  QSize sizeHint() const override {
    TakePage();
    return QScrollArea::sizeHint();
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    Arrange();
    QScrollArea::resizeEvent(e);
  }
  void showEvent(QShowEvent* e) override {
    TakePage();
    QScrollArea::showEvent(e);
    Arrange();
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == widget() && e->type() == QEvent::LayoutRequest) Arrange();
    return QScrollArea::eventFilter(o, e);
  }

 private:
  // What a row of parts asks across: side by side with each grid whole (or
  // at its least where it is wider than `room`), and with each grid at its
  // least; and how high it is side by side and one below the other.
  struct RowAsks {
    int whole = 0;
    int least = 0;
    int besideHigh = 0;
    int stackedHigh = 0;
    std::vector<QWidget*> grids;  // the grids of all rows among its parts
  };
  static RowAsks Measure(const QBoxLayout* row, int room) {
    RowAsks a;
    const QMargins m = row->contentsMargins();
    a.whole = a.least = m.left() + m.right();
    a.stackedHigh = m.top() + m.bottom();
    int parts = 0;
    for (int i = 0; i < row->count(); ++i) {
      QLayoutItem* it = row->itemAt(i);
      if (it->isEmpty()) continue;
      const int all = WholeWidth(it->widget());
      const int few = LeastWidth(it->widget());
      int besideH = it->sizeHint().height();
      int stackedH = besideH;
      if (auto* grid = qobject_cast<QTableView*>(it->widget()); grid != nullptr && few > 0 && ShowsAllRows(grid)) {
        a.grids.push_back(grid);
        // (its rows, and the sideways scroll bar where it scrolls its columns)
        const int rows = SizeForRows(grid, -1).height;
        const int bar = grid->horizontalScrollBar()->sizeHint().height();
        besideH = rows + bar;
        stackedH = rows + (all > room ? bar : 0);
      }
      a.whole += few > 0 && all > room ? few : std::max(it->minimumSize().width(), all);
      a.least += few > 0 ? few : std::max(it->minimumSize().width(), all);
      a.besideHigh = std::max(a.besideHigh, besideH);
      a.stackedHigh += stackedH;
      ++parts;
    }
    const int gaps = std::max(0, parts - 1) * std::max(0, row->spacing());
    a.whole += gaps;
    a.least += gaps;
    a.stackedHigh += gaps;
    a.besideHigh += m.top() + m.bottom();
    return a;
  }

  // The row `row` in `direction`, its grids of all rows scrolling their
  // columns beside the other parts where `beside`.
  static void Set(QBoxLayout* row, QBoxLayout::Direction direction, const std::vector<QWidget*>& grids, bool beside) {
    for (QWidget* g : grids) KeepBeside(g, beside);
    if (row->direction() != direction) row->setDirection(direction);
  }

  void Arrange() {
    // A sheet not shown keeps its parts side by side, as it shows whole.
    auto* layout = widget() != nullptr ? qobject_cast<QBoxLayout*>(widget()->layout()) : nullptr;
    if (layout == nullptr || !isVisible()) return;
    // The room of the page, a vertical scroll bar kept aside.
    const int room = width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (layout == row_) {
      const int high = height() - 2 * frameWidth();
      const RowAsks a = Measure(row_, room);
      // Side by side where the grids show whole there; else one below the
      // other, but for grids that side by side scroll their columns where
      // the sheet then need not scroll down and below each other it would.
      const bool beside = a.whole > room && a.least <= room && a.stackedHigh > high && a.besideHigh <= high;
      Set(row_, a.whole <= room || beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, a.grids, beside);
      return;
    }
    // The frames of a page laid out in a column, each in the room the page
    // leaves it.
    const QMargins m = layout->contentsMargins();
    for (int i = 0; i < layout->count(); ++i) {
      QWidget* frame = layout->itemAt(i)->widget();
      auto* row = frame != nullptr ? qobject_cast<QBoxLayout*>(frame->layout()) : nullptr;
      if (row == nullptr || frame->isHidden() || (!rows_.contains(row) && !HoldsGrid(row))) continue;
      rows_.insert(row);
      const QMargins edge = frame->contentsMargins();
      const int left = room - m.left() - m.right() - edge.left() - edge.right();
      // (measured side by side: the least it asks there)
      const RowAsks a = Measure(row, left);
      const bool beside = a.least <= left;
      Set(row, beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, a.grids, beside && a.whole > left);
    }
  }

  // Whether `row` lays out side by side a grid or list that may scroll its
  // columns beside other parts.
  static bool HoldsGrid(const QBoxLayout* row) {
    if (row->direction() != QBoxLayout::LeftToRight || row->count() < 2) return false;
    for (int i = 0; i < row->count(); ++i)
      if (LeastWidth(row->itemAt(i)->widget()) > 0) return true;
    return false;
  }

  void TakePage() const {
    if (widget() == nullptr && page_ != nullptr) const_cast<SheetScroll*>(this)->setWidget(page_);
  }

  QPointer<QWidget> page_;
  QBoxLayout* row_ = nullptr;       // the page's own row
  QSet<const QBoxLayout*> rows_;    // the rows of its frames arranged so
};

// The width the texts of a column of the overview ask, as the view measures
// a cell, its grid line besides. Each text is measured once (the list
// repeats its labels and values row after row), and by the view only where
// its advance comes near the widest's (the view lays a text out, which costs
// many times more; a text of more than a line is always measured so). All
// the cells are plain texts in the grid's font.
int TextsAsk(const QTableWidget* grid, int column) {
  constexpr int kNear = 8;  // pixels a text's layout may differ from its advance
  const auto* view = static_cast<const QAbstractItemView*>(grid);
  QSet<QString> seen;
  std::vector<std::pair<int, int>> texts;  // (advance, row); -1: more than a line
  int widest = 0;
  for (int r = 0; r < grid->rowCount(); ++r) {
    if (grid->isRowHidden(r)) continue;
    const QTableWidgetItem* item = grid->item(r, column);
    const QString text = item != nullptr ? item->text() : QString();
    if (seen.contains(text)) continue;
    seen.insert(text);
    const bool lines = text.contains(QLatin1Char('\n'));
    const int advance = lines ? -1 : ui::TextAdvance(grid->font(), text);
    widest = std::max(widest, advance);
    texts.emplace_back(advance, r);
  }
  int hint = 0;
  for (const auto& [advance, row] : texts)
    if (advance < 0 || advance >= widest - kNear)
      hint = std::max(hint, view->sizeHintForIndex(grid->model()->index(row, column)).width());
  return grid->showGrid() ? hint + 1 : hint;
}

// Keeps the first column (the labels) of a frame's grid and of the grid of a
// part of it one width, the widest label of either, from the frame's
// polish on (its rows are all in place by then) and again as it shows: the
// room either grid has to spare goes to its other columns (to its second
// where neither says which), never to the labels.
class FirstColumnLink : public QObject {
 public:
  FirstColumnLink(QGridLayout* frame, QGridLayout* part) : QObject(frame->parentWidget()), grids_{frame, part} {
    frame->parentWidget()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Polish || e->type() == QEvent::Show) Align();
    return QObject::eventFilter(o, e);
  }

 private:
  // The width column 0 of `g` asks: its least width, its items' (not those
  // that span more columns, nor hidden ones).
  static int Asks(const QGridLayout* g) {
    int w = g->columnMinimumWidth(0);
    for (int i = 0; i < g->count(); ++i) {
      int row = 0, column = 0, rows = 0, columns = 0;
      g->getItemPosition(i, &row, &column, &rows, &columns);
      const QLayoutItem* it = g->itemAt(i);
      if (column == 0 && columns == 1 && !it->isEmpty())
        w = std::max({w, it->sizeHint().width(), it->minimumSize().width()});
    }
    return w;
  }
  void Align() {
    if (grids_[0] == nullptr || grids_[1] == nullptr) return;
    const int w = std::max(Asks(grids_[0]), Asks(grids_[1]));
    for (QGridLayout* g : grids_) {
      if (g->columnMinimumWidth(0) != w) g->setColumnMinimumWidth(0, w);
      bool stretches = false;
      for (int c = 0; c < g->columnCount(); ++c) stretches = stretches || g->columnStretch(c) != 0;
      if (!stretches && g->columnCount() > 1) g->setColumnStretch(1, 1);
    }
  }

  std::array<QPointer<QGridLayout>, 2> grids_;
};

QScrollArea* Scrolled(QWidget* page) {
  auto* area = new SheetScroll(page);
  // The area only scrolls: Tab goes through the sheet's controls, not to
  // the area, which would take the focus and show none.
  area->setFocusPolicy(Qt::NoFocus);
  // The control the focus comes to and the cell a user moves to in a grid
  // of the sheet (Right, Ctrl+End, Page Down...) come into view.
  ui::FollowFocusAndCells(area);
  return area;
}

}  // namespace

// ---- overview grid ---------------------------------------------------------------

void TableNetListGrid::Clear() { t_->clearContents(); }
void TableNetListGrid::SetCols(int cols) { t_->setColumnCount(cols); }
int TableNetListGrid::Rows() { return t_->rowCount(); }
void TableNetListGrid::SetRows(int rows) { t_->setRowCount(rows); }
void TableNetListGrid::SetScrollBars(int bars) {
  t_->setHorizontalScrollBarPolicy((bars & 1) != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  t_->setVerticalScrollBarPolicy((bars & 2) != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
void TableNetListGrid::SetColAlignment(int col, int alignment) {
  if (col < 0 || alignment < 0 || alignment > 8) return;
  if (static_cast<std::size_t>(col) >= colAlignment_.size()) colAlignment_.resize(static_cast<std::size_t>(col) + 1, 1);
  colAlignment_[static_cast<std::size_t>(col)] = alignment;
}
void TableNetListGrid::SetColWidth(int col, int twips) { t_->setColumnWidth(col, twips / 15); }
void TableNetListGrid::SetTextMatrix(int row, int col, const std::string& text) {
  if (row < 0 || col < 0 || row >= t_->rowCount() || col >= t_->columnCount()) return;
  auto* item = new QTableWidgetItem(FromUnit(text));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  const int code = static_cast<std::size_t>(col) < colAlignment_.size() ? colAlignment_[static_cast<std::size_t>(col)] : 1;
  static constexpr Qt::Alignment kHorizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  static constexpr Qt::Alignment kVertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
  item->setTextAlignment(kHorizontal[code / 3] | kVertical[code % 3]);
  t_->setItem(row, col, item);
}

QGridLayout* ChannelInputRows(QGridLayout* frameGrid) {
  QWidget* frame = frameGrid->parentWidget();
  auto* part = new QWidget(frame);
  auto* rows = new QGridLayout(part);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setHorizontalSpacing(frameGrid->horizontalSpacing());
  rows->setVerticalSpacing(frameGrid->verticalSpacing());
  frameGrid->addWidget(part, frameGrid->rowCount(), 0, 1, -1);
  new FirstColumnLink(frameGrid, rows);
  return rows;
}

// ---- the frame window -------------------------------------------------------------

SetupEditorWindow::SetupEditorWindow(Layout layout, const QString& objectName, const QString& caption,
                                     FrameEnv env, bool fullWidthParens, QWidget* parent)
    : QWidget(parent),
      detail::FormHolder(this),
      EditorFrame(std::move(layout), widgets, std::move(env)),
      binder_(widgets, Env().setup, Env().app.CurSlot, DispFlag()) {
  setObjectName(objectName);
  setWindowTitle(caption);
  auto* top = new QVBoxLayout(this);
  auto* labels = new QHBoxLayout;
  labels->addWidget(NamedLabel(this, "lblYomimoto", FromCp932(GetLayout().readSourceCaption)));
  // The source, a file's path as often as not, shows what fits beside the
  // MAC address and the whole path on hover.
  labels->addWidget(ui::NamedElidingLabel(this, QString::fromStdString(GetLayout().readSourceLabel), QString()));
  labels->addWidget(NamedLabel(this, "Label1", QString::fromUtf8("MACｱﾄﾞﾚｽ：")));
  labels->addWidget(NamedLabel(this, "lblMacAddr", QString()));
  labels->addStretch();
  top->addLayout(labels);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QString::fromStdString(GetLayout().tabs));
  // A window narrower than its tabs scrolls them with the bar's arrows,
  // each caption whole, whatever the desktop's style prefers.
  tabs_->setUsesScrollButtons(true);
  tabs_->setElideMode(Qt::ElideNone);
  top->addWidget(tabs_, 1);
  overview_ = new QTableWidget(tabs_);
  overview_->setObjectName("MSFNwAll");
  overview_->horizontalHeader()->hide();
  overview_->verticalHeader()->hide();
  overview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  KeepHeadingRow(overview_);
  tabs_->addTab(overview_, QString::fromUtf8("ﾈｯﾄ情報"));
  net1_ = new NetSheet1Page(binder_, Env().app, nullptr, GetLayout().netSuffix);
  net1_->Sheet().SetStyle(GetLayout().netStyle);
  net1_->openGateways = [this] { OnGateways(); };
  // The standard layout's destinations, per channel (the X.25 editors open
  // their own view instead).
  net1_->openDestinations = [this] {
    destins::ShowDestinationDialog(this, Ctx(), {Env().app.CurSlot, 0, destins::DestLayout::Standard, nullptr});
  };
  tabs_->addTab(Scrolled(net1_), QString::fromUtf8(fullWidthParens ? "ﾈｯﾄﾜｰｸ（1）" : "ﾈｯﾄﾜｰｸ(1)"));
  net2_ = new NetSheet2Page(binder_, Env().dialogs);
  tabs_->addTab(Scrolled(net2_), QString::fromUtf8(fullWidthParens ? "ﾈｯﾄﾜｰｸ（2）" : "ﾈｯﾄﾜｰｸ(2)"));

  auto* buttons = new QHBoxLayout;
  QPushButton* user = NamedButton(this, "cmdUser", QString::fromUtf8("ﾕｰｻﾞｰ情報"));
  QPushButton* slotCopy = NamedButton(this, "cmdSlotCopy", QString::fromUtf8("ｽﾛｯﾄｺﾋﾟｰ"));
  QPushButton* chCopy = NamedButton(this, "cmdChCopy", QString::fromUtf8("ﾁｬﾈﾙｺﾋﾟｰ"));
  QPushButton* close = NamedButton(this, "cmdClose", QString::fromUtf8("閉じる"));
  for (QPushButton* b : {user, slotCopy, chCopy, close}) buttons->addWidget(b);
  top->addLayout(buttons);

  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
  connect(user, &QPushButton::clicked, this, [this] { ShowUserInfoForm(this); });
  connect(slotCopy, &QPushButton::clicked, this, [this] { OnSlotCopy(true); });
  connect(chCopy, &QPushButton::clicked, this, [this] { OnSlotCopy(false); });
  connect(close, &QPushButton::clicked, this, [this] { CloseByCode(); });

  // Loading: the slot's copy mark is dropped and its destination modes are
  // recomputed. The modified flags of the slots stay as they are: unsaved
  // edits keep their exit warning.
  const int slot = Env().app.CurSlot;
  if (slot >= 0 && slot < kSetupSlotCount) {
    if (IsSlotMarked(Env().setup.SlotCopyMark, slot)) ClearSlotMark(Env().setup.SlotCopyMark, slot);
    if (Env().updateChAddrFlags) Env().updateChAddrFlags(slot);
  }
}

SetupEditorWindow::~SetupEditorWindow() {
  // The controls outlive the frame's part of the window: what they signal
  // while they go is no edit.
  for (const auto& c : editWatch_) disconnect(c);
}

int SetupEditorWindow::AddPage(QWidget* page, const QString& caption) {
  const int tab = tabs_->addTab(Scrolled(page), caption);
  // (the window is whole but for the sheets still to come: the editors add
  // theirs once the frame is built)
  ui::BuildTurn();
  return tab;
}

void SetupEditorWindow::AddNetworkSheets(bool tcpSntp) {
  snmp_ = new SnmpSheet;
  const int snmpTab = AddPage(snmp_, QString("SNMP"));
  sntp_ = new SntpSheet(tcpSntp);
  const int sntpTab = AddPage(sntp_, QString("SNTP"));
  SetNetworkTabs(snmpTab, sntpTab);
  tabs_->setTabEnabled(snmpTab, SnmpSntpOffered());
  tabs_->setTabEnabled(sntpTab, SntpOffered());
}

void SetupEditorWindow::AddEditFrame(QWidget* frame) { editFrames_.push_back(frame); }

void SetupEditorWindow::AddChannelTab(int tab, QComboBox* combo, const std::vector<QWidget*>& inputs) {
  channelTabs_[tab] = combo;
  // The user's channel choice is the current channel of every channel
  // sheet.
  connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] {
    if (DispFlag() == 0) curCh_ = combo->currentIndex();
    if (combo == ChannelCombo(tabs_->currentIndex())) SetCopyButtons();
  });
  if (Env().app.ModelKind == 3) {
    // TQ-5130 has two channels: "CH4", then "CH3" leave the list.
    DispGuard guard(DispFlag());
    const QSignalBlocker block(combo);
    for (int i = combo->count() - 1; i >= 2; --i) combo->removeItem(i);
    combo->setCurrentIndex(-1);
  }
  AddEntryInputs(combo, inputs);
}

void SetupEditorWindow::AddEntryInputs(QComboBox* chooser, const std::vector<QWidget*>& inputs) {
  for (QWidget* part : inputs) entryInputs_[part] = chooser;
  // A choice of the user's or the program's offers the inputs of the
  // entry, or takes them back.
  if (std::find(entryChoosers_.begin(), entryChoosers_.end(), chooser) == entryChoosers_.end()) {
    entryChoosers_.push_back(chooser);
    connect(chooser, &QComboBox::currentIndexChanged, this, [this] { OfferEditing(); });
  }
  OfferEditing();
}

void SetupEditorWindow::AddModel3Grid(QTableWidget* grid, int firstRow, int firstChColumn, bool focusRule) {
  model3Grids_.push_back({grid, firstRow, firstChColumn});
  if (!focusRule) return;
  // Heading rows above `firstRow` hold no channel's cells.
  connect(grid, &QTableWidget::currentCellChanged, this,
          [this, grid, firstRow, firstChColumn](int row, int column, int, int) {
            OnGridCell(grid, firstChColumn, row >= firstRow ? column : -1);
          });
}

void SetupEditorWindow::CoverSheets(QTabWidget* cover, QWidget* focus) {
  auto* top = qobject_cast<QBoxLayout*>(layout());
  top->insertWidget(top->indexOf(tabs_), cover, 1);
  tabs_->hide();
  cover_ = cover;
  coverFocus_ = focus;
  // (the window gives a window's first focus, and a child window's as it
  // comes forward, to the first control of its focus chain, shown or not:
  // the covered tab bar hands it on; OfferSlotData keeps it to a control
  // offered)
  tabs_->tabBar()->setFocusProxy(focus);
}

void SetupEditorWindow::OfferEditing() {
  // (the control the user is in, when it is in this window)
  QWidget* had = isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
  const bool locked = EditLocked();
  const auto chosen = [this](QWidget* w) {
    const auto it = entryInputs_.find(w);
    return it == entryInputs_.end() || it->second->currentIndex() >= 0;
  };
  const auto frame = [this](QWidget* w) { return std::find(editFrames_.begin(), editFrames_.end(), w) != editFrames_.end(); };
  for (QWidget* f : editFrames_) f->setEnabled(!locked && chosen(f));
  for (const auto& [part, combo] : entryInputs_)
    if (!frame(part)) part->setEnabled(combo->currentIndex() >= 0);
  // A control that had the focus and went grey with the inputs of a channel
  // or an entry leaves it on their list, to choose one again (not on
  // whatever control follows in the window's chain).
  if (had == nullptr || had->isEnabled()) return;
  for (const auto& [part, combo] : entryInputs_)
    if ((part == had || part->isAncestorOf(had)) && combo->isEnabled() && combo->isVisibleTo(this))
      combo->setFocus(Qt::OtherFocusReason);
}

QWidget* SetupEditorWindow::ShownTabBar() const { return cover_ != nullptr ? cover_->tabBar() : tabs_->tabBar(); }

void SetupEditorWindow::OfferSlotData() {
  const bool loaded = CurSlotLoaded();
  // (the control the user is in, when it is in this window)
  QWidget* had = isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
  // Every sheet but the overview, which only lists; a sheet the frame
  // scrolls keeps its scroll bars, to look at it whole.
  for (int i = 1; i < tabs_->count(); ++i) {
    QWidget* sheet = tabs_->widget(i);
    if (auto* area = qobject_cast<QScrollArea*>(sheet)) sheet = area->viewport();
    sheet->setEnabled(loaded);
  }
  if (cover_ != nullptr) {
    for (int i = 0; i < cover_->count(); ++i) cover_->widget(i)->setEnabled(loaded);
    tabs_->tabBar()->setFocusProxy(loaded ? coverFocus_ : cover_->tabBar());
  }
  // A control that had the focus and went grey leaves it on the tab bar
  // (not on whatever control follows in the window's chain). (The focus
  // that waits there goes into the sheet once the data has come: the tab
  // bar is where the window's rule puts the focus, and the focus after a
  // data command's wait follows the rule.)
  if (!loaded && had != nullptr && !had->isEnabled()) ShownTabBar()->setFocus(Qt::OtherFocusReason);
  sheetsOffered_ = loaded;
}

QComboBox* SetupEditorWindow::ChannelCombo(int tab) const {
  const auto it = channelTabs_.find(tab);
  return it == channelTabs_.end() ? nullptr : it->second;
}

int SetupEditorWindow::GetSelectCh() const {
  const QComboBox* combo = ChannelCombo(tabs_->currentIndex());
  return combo ? combo->currentIndex() : -1;
}

void SetupEditorWindow::DispAllSheet() {
  DispGuard guard(DispFlag());
  TableNetListGrid grid(overview_);
  DispNetworkList(grid, Env().app, Env().setup, Env().app.CurSlot);
  // Each column at least as wide as its texts.
  for (int c = 0; c < overview_->columnCount(); ++c)
    overview_->setColumnWidth(c, std::max(overview_->columnWidth(c), TextsAsk(overview_, c)));
}

void SetupEditorWindow::DispSlot() {
  const int slot = Env().app.CurSlot;
  const bool valid = slot >= 0 && slot < kSetupSlotCount;
  const bool loaded = CurSlotLoaded();
  {
    DispGuard guard(DispFlag());
    widgets.SetText(GetLayout().readSourceLabel, valid ? Env().setup.SlotSource[static_cast<std::size_t>(slot)] : std::string());
    std::string mac;
    if (loaded && Env().app.CmdLineMode != 0) {
      mac = kMacHiddenText;
    } else if (loaded) {
      const auto cb = std::as_const(Env().setup).Record(slot).CommonBlock();
      mac = MacAddrToText(cb.subspan<kCbMacAdr, 6>());
    }
    widgets.SetText("lblMacAddr", mac);
    if (Env().mainWindow && valid)
      Env().mainWindow->SetStatusText(
          1, SlotAddressPanelText(slot, Env().app.ini.SlotLanAddr[static_cast<std::size_t>(slot)]));
  }
  DispAllSheet();
  net2_->Disp();
  net1_->Sheet().Disp();
  DispSheets();
  if (snmp_) snmp_->DispSnmpSheet();
  if (sntp_) sntp_->DispSntpSheet();
  SetForm();
  SetMenuBar(true);
  ApplyModel3();
}

void SetupEditorWindow::SetForm() {
  DispGuard guard(DispFlag());
  OfferEditing();
  OfferSlotData();
  SetFormExtra();
  SetCopyButtons();
}

void SetupEditorWindow::SetCopyButtons() {
  const int slot = Env().app.CurSlot;
  const int tab = tabs_->currentIndex();
  // (a slot without data has nothing to copy)
  const bool locked = EditLocked() || !CurSlotLoaded();
  // The channel copy copies the channel chosen on the sheet: without one
  // the button waits for the choice.
  const QComboBox* combo = ChannelCombo(tab);
  const bool insDirect = GetLayout().chCopyOffForInsDirect && slot >= 0 && slot < kSetupSlotCount &&
                         GetOptionKind(Env().setup, slot) == 1;
  if (auto* chCopy = findChild<QPushButton*>("cmdChCopy"))
    chCopy->setEnabled(!locked && combo != nullptr && combo->currentIndex() >= 0 && !insDirect && ChCopyOffered(tab));
  if (auto* slotCopy = findChild<QPushButton*>("cmdSlotCopy"))
    slotCopy->setEnabled(!locked && Env().app.CmdLineMode == 0 && Env().app.ModelKind != 3);
}

QWidget* SetupEditorWindow::FocusTarget(int tab) { return ChannelCombo(tab); }

void SetupEditorWindow::FormSetFocus() {
  // Where nothing takes an edit the sheet gives no control the focus; the
  // one it went to as the sheet it stood on was left (a grid the user had
  // clicked or scrolled) comes into view.
  if (EditLocked()) {
    ScrollFocusIntoView();
    return;
  }
  // (only a control the window shows: not the sheets an editor covers)
  const auto shown = [this](const QWidget* w) { return w != nullptr && w->isVisibleTo(this); };
  const auto give = [&shown](QWidget* w) {
    if (shown(w)) w->setFocus();
  };
  if (tabs_->currentIndex() == 0) give(tabs_);
  // The sheet's own control; where the slot's state leaves that one out (a
  // sheet without a channel list, a slot without data), the sheet's first
  // control, never the tab bar while the sheet has one.
  QWidget* target = SheetFocusTarget();
  if (!shown(target) || !target->isEnabled()) target = ui::FirstTabStop(tabs_->currentWidget());
  give(target);
  ScrollFocusIntoView();
}

void SetupEditorWindow::SettleProgramSheetFocus() {
  // Once the showing is over (the child window's activation gives the
  // focus to the first control of its chain, the tab bar): a sheet the user
  // did not choose with the tab bar's keys does not keep the focus there.
  QTimer::singleShot(0, this, [this, sheet = QPointer<QWidget>(tabs_->currentWidget())] {
    if (sheet == nullptr || sheet != tabs_->currentWidget() || tabs_->currentIndex() == 0) return;
    const QWidget* focus = QApplication::focusWidget();
    if (focus != tabs_->tabBar() && focus != tabs_) return;
    if (QApplication::activeModalWidget() != nullptr || !isEnabled()) return;
    FormSetFocus();
  });
}

void SetupEditorWindow::ScrollFocusIntoView() {
  // The control that has the focus in sight, on the sheet's first showing
  // too: its grids take their sizes and its layout runs first, so that the
  // sheet scrolls to where the control comes to stand. (The window's own
  // focus: while a dialog that has just closed still leaves no window
  // active, the control the window gives the focus to as it comes back.)
  QWidget* sheet = tabs_->currentWidget();
  QWidget* focus = focusWidget();
  if (sheet == nullptr || focus == nullptr || !sheet->isAncestorOf(focus) || !focus->isVisible()) return;
  FitGridsNow(sheet);
  ScrollIntoView(focus);
}

QWidget* SetupEditorWindow::SheetFocusTarget() {
  if (EditLocked()) return nullptr;
  const int tab = tabs_->currentIndex();
  // A slot without data offers no control of its sheets but the overview's
  // list: the tab bar, to look at the sheets.
  if (!sheetsOffered_ && (cover_ != nullptr || tab != 0)) return ShownTabBar();
  if (cover_ != nullptr) return coverFocus_;
  const auto named = [this](const char* name) { return findChild<QWidget*>(QString::fromLatin1(name)); };
  QWidget* target = nullptr;
  if (tab == 0) {
    target = overview_;
  } else if (tab == 1) {
    const std::string address = "txtJikAdress" + GetLayout().netSuffix + "_0";
    target = named(Env().app.CmdLineMode != 0 ? "Command1_0" : address.c_str());
  } else if (tab == 2) {
    auto* sec = findChild<QRadioButton*>("OptDouituNet_0");
    target = sec && sec->isChecked() ? sec : named("OptDouituNet_1");
  } else if (tab == GetLayout().snmpTab) {
    QWidget* b = named("cmdSnmp_0");
    target = b && b->isEnabled() ? b : named("cboSnmp");
  } else if (tab == GetLayout().sntpTab) {
    QWidget* b = named("txtSntpIp_0");
    target = b && b->isEnabled() ? b : named("cboSntp");
  } else {
    return FocusTarget(tab);
  }
  // A shared sheet whose control of the frame's rule the editor keeps
  // disabled (the Zengin editors' network (2)): the editor's own rule.
  if (target == nullptr || !target->isEnabled())
    if (QWidget* own = FocusTarget(tab)) target = own;
  return target;
}

void SetupEditorWindow::PointAtFault(const FaultPlace& place) {
  // The window in sight first, minimised as it may be.
  ui::BringIntoSight(this);
  // The sheet that holds what was refused, shown as a user's choice of it
  // shows it (but without the check of the sheet left: the user is on the
  // way to put it right).
  const int tab = place.tab;
  const bool wasShown = tab < 0 || tabs_->currentIndex() == tab;
  if (tab >= 0) {
    if (tab >= tabs_->count() || !tabs_->isTabEnabled(tab)) return;
    if (tabs_->currentIndex() != tab) {
      const int prev = tabs_->currentIndex();
      {
        DispGuard guard(DispFlag());
        tabs_->setCurrentIndex(tab);
      }
      EnterSheet(prev, tab, false, false);
    }
  }
  if (place.entry > 0) ChooseFaultEntry(place);
  const auto takes = [this](QWidget* w) { return w != nullptr && w->isVisibleTo(this) && w->isEnabled(); };
  // A check of the sheet shown that names no control of its own (it went
  // over every channel) leaves the focus where the user is on that sheet.
  if (place.control.empty() && wasShown && tab >= 0) {
    QWidget* sheet = tabs_->currentWidget();
    if (QWidget* at = focusWidget(); takes(at) && sheet != nullptr && sheet->isAncestorOf(at)) {
      ScrollFocusIntoView();
      return;
    }
  }
  // Its control, else the control the sheet gives the focus to.
  QWidget* w = place.control.empty() ? nullptr : findChild<QWidget*>(QString::fromStdString(place.control));
  if (!takes(w)) w = SheetFocusTarget();
  if (!takes(w)) return;
  // (the window's own focus: after the message the window is active again
  // only once the window system has got round to it)
  w->setFocus(Qt::OtherFocusReason);
  ScrollFocusIntoView();
  // A sheet shown for the first time settles once the changes it posted
  // have run (its grids fitted, its layouts): the focus into view again.
  QTimer::singleShot(0, this, [this, sheet = QPointer<QWidget>(tabs_->currentWidget())] {
    if (sheet != nullptr && sheet == tabs_->currentWidget()) ScrollFocusIntoView();
  });
}

void SetupEditorWindow::ApplyModel3() {
  if (Env().app.ModelKind != 3) return;
  DispGuard guard(DispFlag());
  const QBrush face = palette().brush(QPalette::Button);
  const QString suffix = QString::fromStdString(GetLayout().netSuffix);
  for (const char* lbl : {"lblAteCh3", "lblAteCh4"})
    if (auto* w = findChild<QLabel*>(lbl + suffix)) w->setEnabled(false);
  for (const char* box : {"txtAteCh3", "txtAteCh4"}) {
    for (int i = 0; i < 4; ++i) {
      if (auto* e = findChild<QLineEdit*>(QString("%1%2_%3").arg(box, suffix).arg(i))) {
        e->setEnabled(false);
        e->clear();
        QPalette p = e->palette();
        p.setBrush(QPalette::Base, face);
        e->setPalette(p);
      }
    }
  }
  findChild<QPushButton*>("cmdSlotCopy")->setEnabled(false);
  for (const Model3Grid& g : model3Grids_) {
    for (int r = g.firstRow; r < g.grid->rowCount(); ++r) {
      for (int c = g.firstChColumn + 2; c < g.firstChColumn + 4 && c < g.grid->columnCount(); ++c) {
        QTableWidgetItem* it = g.grid->item(r, c);
        if (!it) {
          it = new QTableWidgetItem;
          // (row firstRow is the design's row 1, column firstChColumn its column 1)
          it->setTextAlignment(
              CellAlignment(g.grid->objectName(), r - g.firstRow + 1, c - g.firstChColumn + 1));
          g.grid->setItem(r, c, it);
        }
        it->setBackground(face);
      }
    }
  }
}

void SetupEditorWindow::OnGridCell(QTableWidget* grid, int firstChColumn, int column) {
  if (Env().app.ModelKind != 3) return;
  const int ch = column - firstChColumn;
  if (ch == 2 || ch == 3) {
    // The channels the device lacks: no focus frame, an empty cell.
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    if (QTableWidgetItem* it = grid->currentItem()) it->setText(QString());
  } else {
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
  }
}

void SetupEditorWindow::FirstShow() {
  firstShown_ = true;
  {
    DispGuard guard(DispFlag());
    tabs_->setCurrentIndex(StartTab(tabs_->count(), false));
    lastTab_ = tabs_->currentIndex();
  }
  if (Env().app.CmdLineMode != 0)
    for (const char* b : {"cmdUser", "cmdSlotCopy", "cmdClose"}) widgets.SetEnabled(b, false);
  ApplyModel3();
}

void SetupEditorWindow::WatchEdits() {
  const auto note = [this] { NoteEdit(); };
  const auto watch = [this](QMetaObject::Connection c) { editWatch_.push_back(std::move(c)); };
  for (QWidget* w : findChildren<QWidget*>()) {
    // (a control made where one that has gone stood is watched anew)
    QPointer<QWidget>& known = watched_[w];
    if (known == w) continue;
    known = w;
    // Connected after the editor's handlers of the same signals, so that
    // the note sees what they stored.
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      watch(connect(e, &QLineEdit::textChanged, this, note));
      watch(connect(e, &QLineEdit::textEdited, this, note));
      watch(connect(e, &QLineEdit::editingFinished, this, note));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      watch(connect(c, &QComboBox::currentIndexChanged, this, note));
      watch(connect(c, &QComboBox::activated, this, note));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      watch(connect(b, &QAbstractButton::toggled, this, note));
      watch(connect(b, &QAbstractButton::clicked, this, note));
    } else if (auto* sb = qobject_cast<QAbstractSpinBox*>(w)) {
      watch(connect(sb, &QAbstractSpinBox::editingFinished, this, note));
      if (auto* i = qobject_cast<QSpinBox*>(w)) watch(connect(i, &QSpinBox::valueChanged, this, note));
      if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) watch(connect(d, &QDoubleSpinBox::valueChanged, this, note));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      watch(connect(p, &QPlainTextEdit::textChanged, this, note));
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
      watch(connect(t, &QTextEdit::textChanged, this, note));
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
      watch(connect(l, &QListWidget::itemChanged, this, note));
    }
  }
}

bool SetupEditorWindow::Activated() {
  WatchEdits();
  if (!fitted_) {
    fitted_ = true;
    FitGridsNow(this);
    // Tab as the screen shows the window: the tab bar, the sheet, the
    // window's own buttons.
    OrderTabByScreen(this);
    // The window takes the child area and follows it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) ui::FillChildArea(sub);
  }
  if (!firstShown_) FirstShow();
  Redisplay();
  return true;
}

void SetupEditorWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // In the child area the activation shows the slot; a window shown alone
  // does it here.
  if (qobject_cast<QMdiSubWindow*>(parentWidget()) != nullptr) return;
  WatchEdits();
  if (!firstShown_) FirstShow();
  Redisplay();
}

void SetupEditorWindow::PrintProc() {
  const SheetWindow w{widgets, ToCp932(windowTitle()), GetLayout().tabs};
  PrintGatewayTab(Printer(), w);
  PrintTcpParamTab(Printer(), w);
}

std::int32_t SetupEditorWindow::CheckSnmpSheet(std::int16_t slot) {
  return snmp_ ? snmp_->Check(slot) : EditorFrame::CheckSnmpSheet(slot);
}

std::int32_t SetupEditorWindow::CheckSntpSheet(std::int16_t slot) {
  return sntp_ ? sntp_->Check(slot) : EditorFrame::CheckSntpSheet(slot);
}

void SetupEditorWindow::OnGateways() {
  GatewayDialogWindow dlg(Env().setup, Env().app.CurSlot, Env().dialogs, this);
  dlg.exec();
}

void SetupEditorWindow::OnSlotCopy(bool slotCopy) {
  AppState& app = Env().app;
  const int slot = app.CurSlot;
  if (!binder_.Loaded()) return;
  std::int16_t cur = app.CurSlot;
  if (QuerySlotChange(cur) != 0) return;
  int ch = -1;
  if (!slotCopy) {
    ch = GetSelectCh();
    if (ch < 0 || (GetLayout().chCopyOffForInsDirect && GetOptionKind(Env().setup, slot) == 1)) return;
    curCh_ = ch;
  }
  CopyDialog dlg(slotCopy, ch, nullptr, this);
  dlg.setWindowTitle(findChild<QPushButton*>(slotCopy ? "cmdSlotCopy" : "cmdChCopy")->text());
  dlg.exec();
  raise();
  if (!slotCopy && app.PickCancelled == 0) AfterChannelCopy();
}

void SetupEditorWindow::OnTabChanged(int index) {
  if (DispFlag() != 0) {
    // A sheet the program shows (the first showing, the slot's start sheet
    // after a slot change) takes the focus as one the user chooses.
    lastTab_ = index;
    SettleProgramSheetFocus();
    return;
  }
  const int prev = lastTab_;
  // A sheet chosen with the keys of the tab bar leaves the focus there (the
  // next arrow key chooses on; Tab goes into the sheet); a sheet shown by a
  // click, by Ctrl+Tab or by the program takes it.
  const bool byTabBar = ChosenByBarKeys(tabs_->tabBar());
  if (!CurSlotLoaded()) {
    lastTab_ = index;
    SetForm();
    if (!byTabBar) FormSetFocus();
    return;
  }
  const std::int32_t code = CheckTab(prev, Env().app.CurSlot);
  // What the check of the tab left put right is a change like any other.
  NoteEdit();
  if (code != 0) {
    {
      DispGuard guard(DispFlag());
      tabs_->setCurrentIndex(prev);
    }
    const std::optional<FaultPlace> fault = Fault();
    // (the message of the editor's check, which may name what it refused)
    ShowErrText(CheckMessage(code, Env().app.CurSlot));
    if (fault) PointAtFault(*fault);
    return;
  }
  EnterSheet(prev, index, true, !byTabBar);
}

void SetupEditorWindow::EnterSheet(int prev, int index, bool notice, bool focus) {
  lastTab_ = index;
  SetForm();
  const bool noticed = notice && IsNoticeTab(index) && ShowComNoticeIfWanted(this, true);
  if (noticed) raise();
  {
    // The channel chosen on one channel sheet carries to the next.
    DispGuard guard(DispFlag());
    if (QComboBox* from = ChannelCombo(prev)) curCh_ = from->currentIndex();
    if (QComboBox* to = ChannelCombo(index)) to->setCurrentIndex(curCh_ < to->count() ? curCh_ : -1);
  }
  MarkingCorrections([this, index] {
    if (index == 0) DispAllSheet();
    else if (index == 1) net1_->Sheet().Disp();
    else if (index == 2) net2_->Disp();
    else if (index == GetLayout().snmpTab && snmp_) snmp_->DispSnmpSheet();
    else if (index == GetLayout().sntpTab && sntp_) sntp_->DispSntpSheet();
    else DispTab(index);
  });
  if (focus) FormSetFocus();
  ApplyModel3();
  if (noticed && focus) {
    // The sheet was shown and drawn behind the notice with what it held
    // before; filled now, it settles once the changes it posted have run
    // (its grids fitted to their new texts, its layouts): the focus is
    // brought into view once more then.
    QTimer::singleShot(0, this, [this, sheet = QPointer<QWidget>(tabs_->currentWidget())] {
      if (sheet != nullptr && sheet == tabs_->currentWidget()) ScrollFocusIntoView();
    });
  }
}

void SetupEditorWindow::CloseByCode() {
  MarkClose(CloseMode::Code);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

void SetupEditorWindow::closeEvent(QCloseEvent* e) {
  if (QueryClose(TakeCloseMode())) e->accept();
  else e->ignore();
}

}  // namespace kiptel::setup
