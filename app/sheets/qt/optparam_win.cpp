/*
 * Implements the option parameter editor, an MDI child with one grid of hexadecimal cells for each
 * of four channels. DispForm() fills the grids from the setup data of the current slot;
 * DataChange() copies the selected cell into the entry box, and Apply() sends the box through
 * ApplyOptionEntry() and moves on to another cell. UpdateOptionPara() carries the cell texts back
 * to the setup data when the slot changes or the window closes, and must run while the grids still
 * show that slot. Grid rows and columns count from 0, the core's cells from 1, so the code
 * converts at each crossing.
 */
#include "app/sheets/qt/optparam_win.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

#include "app/services/appstate.h"
#include "app/services/menustate.h"
#include "app/services/qt/windows/childarea.h"
#include "app/services/qt/windows/childpage.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/elidinglabel.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/focus/focusreturn.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/slotstate_ui.h"
#include "app/services/textutil.h"
#include "app/services/ui_services.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/transfer.h"
#include "app/sheets/editorframe.h"
#include "app/sheets/optparam.h"
#include "app/sheets/optreport.h"
#include "app/sheets/qt/editorwindow.h"
#include "app/sheets/qt/reportview.h"

namespace kiptel {

namespace {

// One pointer shared by all windows of this class, null until SetFileOps() is called. It is
// returned by reference so that SetFileOps() can assign through it. Nothing here deletes the
// object, so it has to outlive its use.
SetupFileOps*& FileOps() {
  static SetupFileOps* ops = nullptr;
  return ops;
}

enum { kTop, kUp, kDown, kEnd };

// Rows of a page ("前画面", "次画面"): what the window shows of a grid.
constexpr int kOptPageRows = 16;

}  // namespace

void OptionParamWindow::SetFileOps(SetupFileOps* ops) { FileOps() = ops; }

OptionParamWindow::OptionParamWindow(MainWindowBase& main) : main_(main) {
  setObjectName(QStringLiteral("frmOptionPara"));
  setWindowTitle(QStringLiteral("ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの編集"));
  // (on a page that scrolls where the child area is smaller than a page of
  // the grid and the buttons need)
  auto* layout = new QVBoxLayout(ui::ScrollingPage(this));

  auto* sourceRow = new QHBoxLayout;
  auto* readLabel = new QLabel(QStringLiteral("読込元 ："), this);
  readLabel->setObjectName(QStringLiteral("lblRead"));
  // (a file's path: what fits, the whole path on hover)
  source_ = ui::NamedElidingLabel(this, QStringLiteral("lblReadHyouji"), QString());
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  // In parameter mode the button is disabled, which goes with closeEvent() refusing the close box
  // in that mode.
  close->setEnabled(App().CmdLineMode == 0);
  sourceRow->addWidget(readLabel);
  sourceRow->addWidget(source_, 1);
  sourceRow->addWidget(close);
  layout->addLayout(sourceRow);

  auto* entryRow = new QHBoxLayout;
  auto* entryLabel = new QLabel(QStringLiteral("ﾃﾞｰﾀ入力 ："), this);
  entryLabel->setObjectName(QStringLiteral("Label1"));
  addr_ = new QLabel(this);
  addr_->setObjectName(QStringLiteral("lblAddr"));
  data_ = ui::NamedEdit(this, QStringLiteral("txtData"), 3);
  ui::StartsNewValue(data_, [](char32_t c, const QString& text) {
    return OptionKeyStartsNewValue(ui::ToCp932(QString::fromUcs4(&c, 1)), ui::ToCp932(text));
  });
  data_->setFixedWidth(data_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
  data_->installEventFilter(this);
  auto* write = new QPushButton(QStringLiteral("ﾃﾞｰﾀ変更"), this);
  write->setObjectName(QStringLiteral("cmdWrite"));
  write->setAutoDefault(false);
  entryRow->addWidget(entryLabel);
  entryRow->addWidget(addr_);
  entryRow->addWidget(data_);
  entryRow->addWidget(write);
  entryRow->addStretch();
  layout->addLayout(entryRow);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("stabCh"));
  for (int i = 0; i < 4; ++i) {
    auto* grid = new QTableWidget(kOptRowsStd, kOptColumns, tabs_);
    grid->setObjectName(QStringLiteral("grdOption_%1").arg(i));
    // Cells cannot be edited in place, so every typed value passes through the entry box and
    // Apply(), where it is checked and stored.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->installEventFilter(this);
    QStringList columns;
    for (int c = 1; c <= kOptColumns; ++c) columns << QString::fromStdString(OptionColumnHeading(c));
    grid->setHorizontalHeaderLabels(columns);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Sized once per display: sizing to the contents at every cell would
    // make each display slow.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The corner cell holds three ideographic spaces, centred.
    if (auto* corner = grid->findChild<QAbstractButton*>()) {
      const QString text = ui::FromCp932(OptionCornerText());
      corner->setText(text);
      // The corner button of a Qt table does not paint its own text, so a label laid over it makes
      // the text visible.
      auto* cornerLayout = new QHBoxLayout(corner);
      cornerLayout->setContentsMargins(0, 0, 0, 0);
      auto* cornerLabel = new QLabel(text, corner);
      cornerLabel->setObjectName(QStringLiteral("grdOption_%1_corner").arg(i));
      cornerLabel->setAlignment(Qt::AlignCenter);
      cornerLayout->addWidget(cornerLabel);
    }
    // Reports the grid's own index rather than the current tab. DispForm() blocks this signal
    // while it fills the grids, since the hidden ones would otherwise overwrite the address and
    // the entry box.
    connect(grid, &QTableWidget::currentCellChanged, this, [this, i](int, int, int, int) { DataChange(i); });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { data_->setFocus(); });
    grids_[static_cast<std::size_t>(i)] = grid;
    tabs_->addTab(grid, QStringLiteral("CH%1").arg(i + 1));
  }
  layout->addWidget(tabs_, 1);

  auto* pages = new QHBoxLayout;
  const char* pageNames[4] = {"cmdTop", "cmdUp", "cmdDown", "cmdEnd"};
  const QString pageTexts[4] = {QStringLiteral("先頭"), QStringLiteral("前画面"), QStringLiteral("次画面"),
                                QStringLiteral("最終")};
  for (int p = 0; p < 4; ++p) {
    auto* b = new QPushButton(pageTexts[p], this);
    b->setObjectName(QString::fromLatin1(pageNames[p]));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, p] { Page(p); });
    pages->addWidget(b);
  }
  pages->addStretch();
  layout->addLayout(pages);

  connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
    // Set by SlotChange(), which switches the tab while the grids still hold the previous slot.
    if (suppressTab_) return;
    SetTab();
    DataChange(tab);
  });
  connect(write, &QPushButton::clicked, this, [this] { Apply(true); });
  connect(close, &QPushButton::clicked, this, &OptionParamWindow::CloseWindow);
  // Another child becoming active closes this window.
  connect(main_.Mdi(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    // Qt also emits this signal with a null window when no child is active, which must not close
    // the editor. The unloaded_ check keeps a window that is already closing from closing itself
    // again.
    if (sub && !unloaded_ && sub->widget() != this) CloseWindow();
  });

  App().WindowRegistry.SetOpen(Kind(), true);
  if (App().CurSlot == 0 && tabs_->currentIndex() != 0) tabs_->setCurrentIndex(0);
  DispForm();  // (sizes the grids too)
  shownAtOpening_ = true;
}

OptionParamWindow::~OptionParamWindow() = default;

int OptionParamWindow::Rows() const { return rows_; }

// Rebuilds the whole window from the stored setup data. Texts that exist only in the cells are
// lost, as are the red marks of changed cells, so SlotChange() writes the cells back before
// calling it.
void OptionParamWindow::DispForm() {
  const int slot = App().CurSlot;
  const SetupState& st = kiptel::Setup();
  const std::int32_t proto = App().SlotProtocol[static_cast<std::size_t>(slot)];
  rows_ = OptionGridRows(proto);
  source_->clear();
  addr_->clear();
  data_->clear();
  const bool loaded = st.SlotLoaded[static_cast<std::size_t>(slot)] != 0;
  if (loaded) source_->setText(ui::FromCp932(st.SlotSource[static_cast<std::size_t>(slot)]));
  QStringList rowHeads;
  for (int r = 1; r <= rows_; ++r) rowHeads << QString::fromStdString(OptionRowHeading(r));
  for (int ch = 0; ch < 4; ++ch) {
    QTableWidget* grid = grids_[static_cast<std::size_t>(ch)];
    const QSignalBlocker block(grid);
    grid->clearContents();
    // The row count depends on the slot's protocol, so it is set anew at each display along with
    // the row headings.
    grid->setRowCount(rows_);
    grid->setVerticalHeaderLabels(rowHeads);
    // Sized before it is filled: the widest text a cell takes ("FFF")
    // already counts, and no byte shown (two digits) is wider.
    FitGrid(grid);
    // A slot without data still gets its grid sized and headed, but the cells stay empty and no
    // cell is selected by this code.
    if (!loaded) continue;
    const auto texts = OptionGridTexts(st, slot, ch, rows_);
    {
      const ui::CellBatch batch(grid);
      // The texts come as one flat list, row after row. With 16 columns, item 35 lands in row 35 /
      // 16 = 2, column 35 % 16 = 3, both counted from 0.
      for (int i = 0; i < static_cast<int>(texts.size()); ++i)
        grid->setItem(i / kOptColumns, i % kOptColumns,
                      new QTableWidgetItem(QString::fromStdString(texts[static_cast<std::size_t>(i)])));
    }
    grid->setCurrentCell(0, 0);
  }
  // The selections above were made with signals blocked, so the address and entry box are filled
  // here, once, for the visible tab.
  if (loaded) DataChange(tabs_->currentIndex());
  SetForm();
  SetMenuBar(true);
  // Comes after SetForm(), which enables tabs by the slot alone. This answer also weighs the model
  // and the protocol, and being applied last it is the one that stands.
  const auto enabled = OptionTabsEnabled(slot, App().ModelKind, proto);
  for (int ch = 0; ch < 4; ++ch) tabs_->setTabEnabled(ch, enabled[static_cast<std::size_t>(ch)]);
}

void OptionParamWindow::FitGrid(QTableWidget* grid) {
  // A cell holds two digits, or up to three as typed; the window shows a
  // page (16 rows) of all 16 columns.
  ui::CompactRows(grid);
  ui::FitColumns(grid, std::vector<QString>(static_cast<std::size_t>(kOptColumns), QStringLiteral("FFF")));
  ui::HoldRows(grid, kOptPageRows);
}

// Slot 0 has only the CH1 tab, which is why the window goes back to tab 0 wherever that slot
// becomes current.
void OptionParamWindow::SetForm() {
  for (int ch = 1; ch < 4; ++ch) tabs_->setTabEnabled(ch, App().CurSlot != 0);
  SetTab();
}

void OptionParamWindow::SetTab() {
  // Only the grid of the current tab takes the keyboard focus by Tab.
  for (int ch = 0; ch < 4; ++ch)
    grids_[static_cast<std::size_t>(ch)]->setFocusPolicy(ch == tabs_->currentIndex() ? Qt::StrongFocus : Qt::ClickFocus);
}

void OptionParamWindow::DataChange(int tab) {
  const int slot = App().CurSlot;
  if (tab < 0 || tab > 3 || !kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot)]) return;
  QTableWidget* grid = grids_[static_cast<std::size_t>(tab)];
  // A grid without a current cell reports -1, which becomes 0 here and ends the method below with
  // the box unchanged.
  const int row = grid->currentRow() + 1;
  const int col = grid->currentColumn() + 1;
  if (row < 1 || col < 1) return;
  addr_->setText(QString::fromStdString(OptionAddrLabel(row, col)));
  QTableWidgetItem* item = grid->item(row - 1, col - 1);
  data_->setText(item ? item->text() : QString());
}

// Stores the entry box in the selected cell and steps on. An ignored or cancelled entry leaves
// cell, box and selection alone. Any other result writes the text into the cell, but only a stored
// one is marked bold and red.
void OptionParamWindow::Apply(bool fromButton) {
  const int tab = tabs_->currentIndex();
  QTableWidget* grid = grids_[static_cast<std::size_t>(tab)];
  OptionCell cell{App().CurSlot, tab, grid->currentRow() + 1, grid->currentColumn() + 1};
  const std::string text = ui::ToCp932(data_->text());
  const OptionEntryResult r = ApplyOptionEntry(ProgramSetupCtx(), cell, rows_, text);
  if (r == OptionEntryResult::Ignored || r == OptionEntryResult::Cancelled) return;
  QTableWidgetItem* item = grid->item(cell.row - 1, cell.column - 1);
  if (!item) {
    item = new QTableWidgetItem;
    grid->setItem(cell.row - 1, cell.column - 1, item);
  }
  if (r == OptionEntryResult::Stored) {
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    item->setForeground(QColor(255, 0, 0));
    grid->setFocus();
  }
  // The entry as typed, a full-width digit or letter in its ASCII form.
  item->setText(ui::FromUnit(NarrowNumberText(text)));
  // A stored entry has already moved the focus to the grid. The button does so for the other
  // results too, whereas after Enter the focus then stays in the entry box.
  if (fromButton) {
    grid->setFocus();
    // "ﾃﾞｰﾀ変更" shows the selected cell in the highlight text colour again.
    QPalette p = grid->palette();
    p.setColor(QPalette::HighlightedText, grid->style()->standardPalette().color(QPalette::HighlightedText));
    grid->setPalette(p);
  }
  AdvanceOptionCell(cell.row, cell.column, rows_);
  grid->setCurrentCell(cell.row - 1, cell.column - 1);
  // Needed even though a new current cell triggers DataChange() by signal: if the step ends on the
  // same cell, Qt emits nothing and the box would keep the text as typed.
  DataChange(tab);
}

// Scrolls without moving the selected cell. Rows are counted from 1 here; if no whole row is found
// at the top, the calculation starts from row 1, and a result outside the grid scrolls nothing.
void OptionParamWindow::Page(int page) {
  QTableWidget* grid = grids_[static_cast<std::size_t>(tabs_->currentIndex())];
  // (counted from the first row the user sees whole at the top)
  const int top = ui::FirstWholeRow(grid) + 1;
  static constexpr OptPage kPages[4] = {OptPage::Top, OptPage::Up, OptPage::Down, OptPage::End};
  const int newTop = OptionPageTop(kPages[page], top < 1 ? 1 : top, rows_);
  if (newTop >= 1 && newTop <= grid->rowCount())
    grid->scrollTo(grid->model()->index(newTop - 1, 0), QAbstractItemView::PositionAtTop);
}

void OptionParamWindow::CloseWindow() {
  // The mark comes before close() so that closeEvent() can tell this from the close box. It is the
  // surrounding MDI window that gets closed where there is one, so that no empty frame remains.
  MarkClose(CloseMode::Code);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

bool OptionParamWindow::Activated() {
  // Done at the first activation because the constructor runs before the window has been put into
  // an MDI frame.
  if (!fitted_) {
    fitted_ = true;
    // The window takes the child area and follows it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) ui::FillChildArea(sub);
  }
  if (App().CurSlot == 0 && tabs_->currentIndex() != 0) tabs_->setCurrentIndex(0);
  // The activation that shows the window opened a moment ago finds it
  // showing the slot already; every later one shows it again. The menus are
  // the active child's from now on: set them either way.
  if (shownAtOpening_) {
    SetMenuBar(true);
    // (not on the first control of its chain, 閉じる)
    if (QWidget* first = ui::SheetFocus(this)) first->setFocus(Qt::OtherFocusReason);
  } else {
    DispForm();
  }
  shownAtOpening_ = false;
  return true;
}

// Names the visible tab's grid as the place for the keyboard focus, or null if there is no current
// tab.
QWidget* OptionParamWindow::SheetFocusTarget() {
  const int tab = tabs_->currentIndex();
  return tab >= 0 ? grids_[static_cast<std::size_t>(tab)] : nullptr;
}

// Handles keys for the entry box and the four grids. In the box, Enter applies the entry and
// Escape drops it, returning to the grid with the cell's text; in a grid, Enter moves to the box.
// Returning true keeps the key from the widget, while the other keys pass through and act as
// usual.
bool OptionParamWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == data_) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Apply(false);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      QTableWidget* grid = grids_[static_cast<std::size_t>(tabs_->currentIndex())];
      grid->setFocus();
      QTableWidgetItem* item = grid->item(grid->currentRow(), grid->currentColumn());
      data_->setText(item ? item->text() : QString());
      return true;
    }
    return false;
  }
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QTableWidget*>(watched)) {
    data_->setFocus();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Flattens each grid row by row, the reverse of the filling in DispForm(): row 2, column 3 becomes
// item 2 * 16 + 3 = 35, and a cell without an item an empty text. The grids must still show
// `slot`, as the texts are taken from them whatever slot is named. A slot number out of range does
// nothing.
void OptionParamWindow::UpdateOptionPara(int slot) {
  if (slot < 0 || slot >= kSetupSlotCount) return;
  std::vector<std::vector<std::string>> texts;
  for (QTableWidget* grid : grids_) {
    std::vector<std::string> cells(static_cast<std::size_t>(grid->rowCount() * kOptColumns));
    for (int r = 0; r < grid->rowCount(); ++r)
      for (int c = 0; c < kOptColumns; ++c)
        if (QTableWidgetItem* item = grid->item(r, c))
          cells[static_cast<std::size_t>(r * kOptColumns + c)] = ui::ToCp932(item->text());
    texts.push_back(std::move(cells));
  }
  kiptel::UpdateOptionPara(kiptel::Setup(), slot, App().SlotProtocol[static_cast<std::size_t>(slot)], texts);
}

// App().CurSlot is already the new slot when this runs, while the grids still show `oldSlot`.
// Hence the order: switch the tab without its handler, which would read old cells as the new
// slot's, then write the cells back, then display the new slot.
void OptionParamWindow::SlotChange(std::int16_t& oldSlot) {
  if (tabs_->currentIndex() != 0 && oldSlot != 0 && App().CurSlot == 0) {
    suppressTab_ = true;
    tabs_->setCurrentIndex(0);
    suppressTab_ = false;
  }
  UpdateOptionPara(oldSlot);
  DispForm();
}

// Turned off, the main window sets its own menus again. Turned on, the general state is applied
// first and the editor's settings on top of it; in the other order they would be overwritten.
// Saving depends on whether any slot is loaded, printing on the current slot.
void OptionParamWindow::SetMenuBar(bool on) {
  if (!on) {
    main_.SetMenuBar();
    return;
  }
  main_.ApplyMenuState(ComputeMainMenuState(main_.CurrentMenuInputs()));
  auto set = [&](const char* name, bool enabled) { main_.SetMenu(name, MenuProp::Enabled, enabled); };
  for (const char* name : {"menuData", "menuDataKobRead", "menuDataKobWrite", "menuDataFileRead"}) set(name, true);
  const SetupState& st = kiptel::Setup();
  const bool none = NoSlotLoaded(st.SlotLoaded);
  if (none) {
    set("menuDataKobWrite", false);
    set("menuDataFileSave", false);
  } else {
    set("menuDataFileSave", true);
    set("menuDataDefault", true);
  }
  set("menuPrint", st.SlotLoaded[static_cast<std::size_t>(App().CurSlot)] != 0);
}

// Lifts the wait state while the grids are refilled and always leaves it switched on, so the
// caller has to be one that ends it.
void OptionParamWindow::Redisplay() {
  main_.Frame().SetWaitState(false);
  DispForm();
  main_.Frame().SetWaitState(true);
}

void OptionParamWindow::DataKobRead() {
  auto hooks = main_.MakeDefaultsHooks();
  TransferCtx t = ProgramTransferCtx(*hooks);
  // The display is passed in as a callback, so the transfer decides when the grids are refilled.
  // The write below changes no shown data and passes none.
  RunDeviceRead(t, 1, kExtMaskEditor, {}, [this] { DispForm(); });
}

void OptionParamWindow::DataKobWrite() {
  auto hooks = main_.MakeDefaultsHooks();
  TransferCtx t = ProgramTransferCtx(*hooks);
  RunDeviceWrite(t, 1, kExtMaskEditor);
}

void OptionParamWindow::DataFileRead() {
  if (!FileOps()) return;
  // Redisplays only after a successful read, whereas DataFileSave() does so whatever the outcome
  // of the write.
  if (FileOps()->ReadSetupFile()) Redisplay();
}

void OptionParamWindow::DataFileSave() {
  if (!FileOps()) return;
  if (App().CmdLineMode)
    FileOps()->WriteParamOutputFiles();
  else
    FileOps()->WriteSetupFile();
  Redisplay();
}

// An X.25 slot takes the variant for all channels. The grids are refilled even after a failure,
// and any nonzero code from the core is reduced to -1.
std::int32_t OptionParamWindow::DataDefault() {
  auto hooks = main_.MakeDefaultsHooks();
  const SetupCtx c = ProgramSetupCtx();
  const int slot = App().CurSlot;
  const std::int32_t rc = kiptel::Setup().IsX25(slot) ? SetProgramDefaultAllCh(c, *hooks) : SetProgramDefaultAll(c, *hooks);
  Redisplay();
  return rc != 0 ? -1 : 0;
}

void OptionParamWindow::PrintProc() {
  ui::OptionReportWindow view(this, [this](bool on) { main_.Frame().SetWaitState(on); });
  // A parameter database error while the report is being made becomes a message, if there is a
  // dialog service, and the editor stays open.
  try {
    PrintOptionParam(ProgramSetupCtx(), view);
  } catch (const ParamDbError& e) {
    if (Ui().dialogs) Ui().dialogs->Message(MessageRequest{e.what(), App().AppTitle});
  }
}

void OptionParamWindow::closeEvent(QCloseEvent* event) {
  // In parameter mode the window's close box and window menu are refused.
  if (TakeCloseMode() == CloseMode::CloseBox && App().CmdLineMode) {
    event->ignore();
    return;
  }
  // The clean-up runs once, even if a second close event arrives. The flag is set first so that an
  // activation signal raised meanwhile does not start another close. The last step writes the
  // cells back to the current slot while the grids still exist.
  if (!unloaded_) {
    unloaded_ = true;
    App().WindowRegistry.SetActive(Kind(), false);
    App().WindowRegistry.SetOpen(Kind(), false);
    SetMenuBar(false);
    UpdateOptionPara(App().CurSlot);
  }
  QWidget::closeEvent(event);
}

// Registers a factory rather than a window: each call of it builds a new editor for the given main
// window.
void RegisterOptionParamWindow() {
  MainWindowBase::RegisterChildWindow(static_cast<int>(ChildKind::OptionPara),
                                  [](MainWindowBase& main) -> QWidget* { return new OptionParamWindow(main); });
}

}  // namespace kiptel
