/*
 * Shows a page of device memory in a grid, lets the user change its bytes, and writes a chosen
 * range back to the device. The page is shared state behind HeldDumpPage: reading from the device
 * or a file fills it, typing changes it, and DispForm redraws the window from it. Typed bytes
 * change the held page alone until Patch sends a range or FileOut saves the page. Device
 * operations first ask for the slot through PickCurrentSlot, and paging goes by the held page
 * instead of the address boxes. Grid texts count the heading row as row 0, so a widget row is one
 * less than its text row.
 */
#include "app/maint/qt/dump.h"
#include "app/services/qt/keys/keyrules.h"

#include <algorithm>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/services/appstate.h"
#include "app/services/device_api.h"
#include "app/services/errmsg.h"
#include "app/services/print.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/dialogs/filedlg.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/slotstate_ui.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/windowopen.h"
#include "platform/cp932.h"

namespace kiptel {

namespace {

// Holds the replacement for the range dialog. Patch calls the hook when one is set and opens
// ShowRangeDialog when it is empty; both answer with the two offset texts or nothing.
DumpPatchWindow::RangeDialog& RangeHook() {
  static DumpPatchWindow::RangeDialog hook;
  return hook;
}

// The patch range dialog (frmDumpPatchDialog).
std::optional<std::pair<QString, QString>> ShowRangeDialog(QWidget* parent, const std::array<QString, 3>& p) {
  // Takes the texts in the order segment, start, end. The segment is shown but locked, as a patch
  // stays within the page's segment. The offsets come back just as typed, and Patch has them
  // checked by CheckPatchRange; a cancelled dialog returns nothing.
  QDialog dlg(parent);
  dlg.setObjectName(QStringLiteral("frmDumpPatchDialog"));
  dlg.setWindowTitle(QStringLiteral("ﾒﾓﾘﾀﾞﾝﾌﾟﾊﾟｯﾁ[ﾊﾟｯﾁ処理]"));
  auto* form = new QFormLayout(&dlg);
  QLineEdit* seg = ui::NamedEdit(&dlg, QStringLiteral("txtSegment"), 4);
  ui::TakesHexDigits(seg);
  seg->setText(p[0]);
  seg->setEnabled(false);
  QLineEdit* start = ui::NamedEdit(&dlg, QStringLiteral("txtOffsetStart"), 4);
  ui::TakesHexDigits(start);
  start->setText(p[1]);
  QLineEdit* end = ui::NamedEdit(&dlg, QStringLiteral("txtOffsetEnd"), 4);
  ui::TakesHexDigits(end);
  end->setText(p[2]);
  auto* range = new QHBoxLayout;
  range->addWidget(start);
  range->addWidget(new QLabel(QStringLiteral("～"), &dlg));
  range->addWidget(end);
  form->addRow(QStringLiteral("ｾｸﾞﾒﾝﾄ "), seg);
  form->addRow(QStringLiteral("ｵﾌｾｯﾄ"), range);
  auto* buttons = new QDialogButtonBox(&dlg);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("cmdOk"));
  auto* cancel = buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  ui::CancelButton(cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  form->addRow(buttons);
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return std::make_pair(start->text(), end->text());
}

// Keeps the slot within 0 to 14, the index range of the 15-entry slot arrays: a CurSlot of 20
// gives 14 and one of -1 gives 0.
int CurSlotIndex() { return std::clamp<int>(App().CurSlot, 0, 14); }

// The memory grid: it asks for the room of every column beside its row
// addresses, and in less room scrolls its columns sideways, the addresses
// staying in place.
class MemoryGrid : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  QSize sizeHint() const override {
    int columns = 0;
    for (int c = 0; c < columnCount(); ++c) columns += columnWidth(c);
    QSize hint = QTableWidget::sizeHint();
    hint.setWidth(std::max(hint.width(), Beside(columns)));
    return hint;
  }
  // The addresses and two columns beside them at least.
  QSize minimumSizeHint() const override {
    QSize least = QTableWidget::minimumSizeHint();
    least.setWidth(std::max(least.width(), Beside(columnCount() > 2 ? columnWidth(1) + columnWidth(2) : 0)));
    return least;
  }

 private:
  // The width of the grid that shows `columns` pixels of columns beside the
  // addresses, with the frame and the vertical scroll bar.
  int Beside(int columns) const {
    const QHeaderView* side = verticalHeader();
    // The row header takes the larger of its set minimum and its own hint, because the constructor
    // sets a minimum from the address heading. Room for the vertical scroll bar is counted even
    // while the bar is hidden, so its appearing does not cover a column.
    return 2 * frameWidth() + std::max(side->minimumWidth(), side->sizeHint().width()) + columns +
           verticalScrollBar()->sizeHint().width();
  }
};

}  // namespace

// One page for the whole program, which outlives any window. Callers get a reference, so a reading
// or a load changes what earlier references see.
DumpPage& HeldDumpPage() {
  static DumpPage page;
  return page;
}

void DumpPatchWindow::SetRangeDialogHook(RangeDialog hook) { RangeHook() = std::move(hook); }

DumpPatchWindow::DumpPatchWindow(MainWindowBase& main) : MaintWindowBase(main) {
  setObjectName(QStringLiteral("frmDumpPatch"));
  setWindowTitle(ui::FromCp932(kDumpCaption));
  // The page may be left from an earlier window of this kind; a new window starts without one.
  HeldDumpPage().present = false;
  auto* layout = new QVBoxLayout(Body());

  auto* top = new QHBoxLayout;
  auto* lblModule = new QLabel(ui::FromCp932(kDumpModuleCaption), this);
  lblModule->setObjectName(QStringLiteral("lblModule"));
  module_ = new QComboBox(this);
  module_->setObjectName(QStringLiteral("cboModule"));
  // The code passes on the list index, not the number shown: choosing "2" gives module 1. DispForm
  // relies on the same numbering when it sets the box from the page.
  module_->addItems({QStringLiteral("0"), QStringLiteral("2")});
  auto* lblMemAddr = new QLabel(ui::FromCp932(kDumpMemAddrCaption), this);
  lblMemAddr->setObjectName(QStringLiteral("lblMemAddr"));
  top->addWidget(lblModule);
  top->addWidget(module_);
  top->addWidget(lblMemAddr);
  for (int i = 0; i < 2; ++i) {
    // A reference to the array's pointer, so that the edit created next is stored in the member.
    QLineEdit*& addr = addr_[static_cast<std::size_t>(i)];
    addr = ui::NamedEdit(this, QStringLiteral("txtMemAddr_%1").arg(i), 4);
    ui::TakesHexDigits(addr);
    top->addWidget(addr);
  }
  layout->addLayout(top);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const QString& caption, void (DumpPatchWindow::*fn)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // The member pointer is captured by value, since the helper and its parameters are gone by the
    // time a click arrives.
    connect(b, &QPushButton::clicked, this, [this, fn] { (this->*fn)(); });
    buttons->addWidget(b);
  };
  button("cmdDump", QStringLiteral("ﾀﾞﾝﾌﾟ"), &DumpPatchWindow::Dump);
  button("cmdPatch", QStringLiteral("ﾊﾟｯﾁ"), &DumpPatchWindow::Patch);
  button("cmdBefore", QStringLiteral("前画面"), &DumpPatchWindow::Before);
  button("cmdNext", QStringLiteral("次画面"), &DumpPatchWindow::Next);
  button("cmdIn", QStringLiteral("ﾌｧｲﾙ入力"), &DumpPatchWindow::FileIn);
  button("cmdOut", QStringLiteral("ﾌｧｲﾙ出力"), &DumpPatchWindow::FileOut);
  layout->addLayout(buttons);

  auto* disp = new QGroupBox(QStringLiteral("表示切替"), this);
  disp->setObjectName(QStringLiteral("frmDisp"));
  auto* dispLayout = new QHBoxLayout(disp);
  const QString names[3] = {QStringLiteral("HEX"), QStringLiteral("ASCII"), QStringLiteral("EBCDIC")};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(names[i], disp);
    r->setObjectName(QStringLiteral("optIndi_%1").arg(i));
    // Uses clicked, which setChecked does not emit. The initial setChecked below therefore does
    // not run DispForm while the grid and the address label do not exist yet, and a switch redraws
    // once instead of for both buttons involved.
    connect(r, &QRadioButton::clicked, this, [this] { DispForm(); });
    dispLayout->addWidget(r);
    notation_[static_cast<std::size_t>(i)] = r;
  }
  notation_[0]->setChecked(true);
  layout->addWidget(disp);

  // One row fewer than the grid text has, since its heading row goes into the horizontal header.
  grid_ = new MemoryGrid(kDumpGridRows - 1, kDumpGridCols, this);
  grid_->setObjectName(QStringLiteral("grdMem"));
  // Cells are not edited in place; new values go through the entry box and StoreTyped, which also
  // updates the held page.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->installEventFilter(this);
  FitColumnsToHeadings(grid_, BuildDumpGrid(DumpPage{}, DumpNotation::Hex)[0]);
  // Column 0, the rows' addresses, stays in place while the bytes scroll
  // sideways beside it (the grid scrolls its columns where the window is
  // narrower than they need); its heading's width is the least it takes.
  grid_->verticalHeader()->setMinimumWidth(grid_->columnWidth(0));
  ui::KeepHeadingColumn(grid_);
  // A layout puts a set minimum width above minimumSizeHint; zero lets the minimum computed by
  // MemoryGrid count.
  grid_->setMinimumWidth(0);
  // Moving to another cell reloads the entry box, so a value typed but not stored is dropped.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this] { DataChange(); });
  // On a cell without a byte the box is disabled, and setFocus then has no effect.
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { data_->setFocus(); });
  layout->addWidget(grid_, 1);

  auto* bottom = new QHBoxLayout;
  addrLabel_ = new QLabel(this);
  addrLabel_->setObjectName(QStringLiteral("lblAddr"));
  auto* label1 = new QLabel(QStringLiteral("ﾃﾞｰﾀ入力 ："), this);
  label1->setObjectName(QStringLiteral("Label1"));
  data_ = ui::NamedEdit(this, QStringLiteral("txtData"), 3);
  // A new character starts a new value once the box shows two or more
  // (a full-width digit counts as the one character it shows).
  ui::StartsNewValue(data_, [](char32_t c, const QString& text) { return c > 0x2F && text.size() >= 2; });
  data_->installEventFilter(this);
  write_ = new QPushButton(QStringLiteral("ﾃﾞｰﾀ変更"), this);
  write_->setObjectName(QStringLiteral("cmdWrite"));
  connect(write_, &QPushButton::clicked, this, [this] { StoreTyped(); });
  QPushButton* close = MakeCloseButton("cmdClose");
  bottom->addWidget(addrLabel_);
  bottom->addWidget(label1);
  bottom->addWidget(data_);
  bottom->addWidget(write_);
  bottom->addStretch(1);
  bottom->addWidget(close);
  layout->addLayout(bottom);
  // Activation redraws the window and sets its menus after the main window's.
  WatchActivation(false);
}

DumpNotation DumpPatchWindow::Notation() const {
  if (notation_[0]->isChecked()) return DumpNotation::Hex;
  if (notation_[1]->isChecked()) return DumpNotation::Ascii;
  return DumpNotation::Ebcdic;
}

// Redraws the whole window from the held page and the chosen notation. The address boxes and the
// module are reset first, so without a page they end up empty and at the first module, and
// anything typed there is lost.
void DumpPatchWindow::DispForm() {
  const DumpPage& page = HeldDumpPage();
  addrLabel_->clear();
  for (auto* a : addr_) a->clear();
  module_->setCurrentIndex(0);
  const GridRows g = BuildDumpGrid(page, Notation());
  QStringList headings;
  for (const auto& h : g[0]) headings << ui::FromCp932(h);
  grid_->setHorizontalHeaderLabels(headings);
  // Blocks the grid's signals to the end of the function, so that setCurrentCell below does not
  // run DataChange in the middle of the redraw. The direct call at the end does it once, when
  // everything is in place.
  const QSignalBlocker block(grid_);
  for (int r = 1; r < kDumpGridRows; ++r)
    for (int c = 0; c < kDumpGridCols; ++c) {
      auto* item = new QTableWidgetItem(ui::FromCp932(g[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
      item->setTextAlignment(ui::CellAlignment(grid_->objectName(), r, c));
      // The table owns its items and deletes the one that is replaced, so repeated redraws do not
      // pile them up.
      grid_->setItem(r - 1, c, item);
    }
  if (page.present) {
    addr_[0]->setText(QString::fromStdString(PatchDialogTexts(page)[0]));
    addr_[1]->setText(QString::fromStdString(PatchDialogTexts(page)[1]));
    module_->setCurrentIndex(std::clamp(page.module, 0, 1));
    // Column 0 holds addresses and -1 means no current cell; either way the first byte becomes
    // current.
    if (grid_->currentColumn() < 1) grid_->setCurrentCell(0, 1);
  }
  DataChange();
  SetMenuBar(true);
}

// Adds 1 to the widget row because DumpByteInCell counts the heading row as row 0; the column
// needs no shift.
std::optional<int> DumpPatchWindow::CurrentByte() const {
  return DumpByteInCell(HeldDumpPage(), grid_->currentRow() + 1, grid_->currentColumn());
}

// The address and the entry box follow the current cell: a cell that holds
// a byte shows its address and value, and the box and ﾃﾞｰﾀ変更 take a new
// value for it; a cell that holds none (no page, past the page's end) shows
// neither and takes nothing, the focus going back to the grid from the box.
void DumpPatchWindow::DataChange() {
  const std::optional<int> index = CurrentByte();
  // The focus has to move before the box is disabled, or Qt would pass it on to the next widget in
  // the tab order. The window's own focusWidget is asked, which also answers while the window is
  // not active.
  if (!index && data_->window()->focusWidget() == data_) grid_->setFocus();
  write_->setEnabled(index.has_value());
  data_->setEnabled(index.has_value());
  if (!index) {
    addrLabel_->clear();
    data_->clear();
    return;
  }
  const DumpPage& page = HeldDumpPage();
  addrLabel_->setText(QString::fromStdString(DumpAddrLabel(page, *index)));
  // The box shows hex whatever notation the grid uses.
  data_->setText(QString::fromStdString(DumpCellText(page.data[static_cast<std::size_t>(*index)], DumpNotation::Hex)));
}

// A page just read or loaded shows its rows: a current cell past its end
// (a shorter page than the one before) goes to its first byte, and the grid
// scrolls to the current cell.
void DumpPatchWindow::ShowNewPage() {
  // Call this after DispForm, when the cells already belong to the new page.
  if (!CurrentByte()) grid_->setCurrentCell(0, 1);
  grid_->scrollTo(grid_->currentIndex());
}

void DumpPatchWindow::SetMenuBar(bool on) { SetWindowMenus(on, {}, {"menuData"}, HeldDumpPage().present); }

// Offers the picker a selection with the current slot alone marked (-1, the others 0). The
// selection is copied back to the setup state after a cancel too, and this window comes to the
// front in both cases. A missing picker counts as cancelled.
bool DumpPatchWindow::PickCurrentSlot() {
  auto& st = Setup();
  st.SlotSelected.fill(0);
  st.SlotSelected[static_cast<std::size_t>(CurSlotIndex())] = -1;
  SlotPicker* picker = Ui().slotPicker;
  std::array<std::int16_t, 15> selected{};
  for (std::size_t i = 0; i < selected.size(); ++i) selected[i] = st.SlotSelected[i];
  const bool cancelled = picker == nullptr || picker->Show(3, selected) != 0;
  for (std::size_t i = 0; i < selected.size(); ++i) st.SlotSelected[i] = selected[i];
  main_.BringChildToFront(Kind());
  return !cancelled;
}

// Takes its numbers by value on purpose: Before and Next pass fields of the held page, which is
// the very object the reading fills. A change to references would let the arguments change during
// the call.
void DumpPatchWindow::ReadPage(std::int32_t segment, std::int32_t offset, std::int32_t module) {
  auto& frame = main_.Frame();
  frame.ShowBusy(QStringLiteral("ﾀﾞﾝﾌﾟ中"));
  frame.SetWaitState(false);
  frame.ProgressStart(1, 0, QStringLiteral("読込中です"));
  const int slot = CurSlotIndex();
  auto& st = Setup();
  st.SlotFailed.fill(0);
  // Stands as the result when there is no device; the page is then marked absent, the grid drawn
  // without it and the error shown.
  std::int32_t rc = kDeviceApiUnavailable;
  if (DeviceApi* dev = Device())
    rc = ReadDumpPage(*dev, App().ConnIsLan != 0, App().ini.SlotLanAddr[static_cast<std::size_t>(slot)],
                      static_cast<std::int16_t>(slot), module, segment, offset, HeldDumpPage());
  else
    HeldDumpPage().present = false;
  if (rc == 0) frame.ProgressStep();
  // Redraws after a failure as well, so the window agrees with whatever state the held page was
  // left in.
  DispForm();
  if (rc == 0) ShowNewPage();
  frame.SetWaitState(true);
  frame.ProgressEnd();
  frame.HideBusy();
  if (rc != 0) {
    ShowErrMsg(rc);
  } else {
    ShowSlotResults();
  }
  SetMenuBar(true);  // the summary hands the menus back to the main window
}

void DumpPatchWindow::Dump() {
  OutcomeFocus focus(*this);
  if (!PickCurrentSlot()) return;
  const auto seg = ParseDumpAddr(ui::ToCp932(addr_[0]->text()));
  // The offset is parsed only once the segment is valid. When both are wrong, the refused entry is
  // therefore the segment box; a valid segment with a bad offset points to the second box.
  const auto off = seg ? ParseDumpAddr(ui::ToCp932(addr_[1]->text())) : std::nullopt;
  if (!seg || !off) {
    ShowErrMsg(kErrDumpBadValue);
    focus.RefusedEntry(addr_[seg ? 1 : 0]);
    return;
  }
  // No selection in the module box has index -1 and is read as module 0.
  ReadPage(*seg, *off, module_->currentIndex() < 0 ? 0 : module_->currentIndex());
}

// Pages by the segment and module of the held page, so text typed into the address boxes since the
// last reading has no influence. Without a previous offset nothing happens, and the slot picker
// does not open.
void DumpPatchWindow::Before() {
  const auto prev = PrevPageOffset(HeldDumpPage());
  if (!prev) return;
  const OutcomeFocus focus(*this);
  if (!PickCurrentSlot()) return;
  const DumpPage& p = HeldDumpPage();
  ReadPage(p.segment, *prev, p.module);
}

void DumpPatchWindow::Next() {
  const auto next = NextPageOffset(HeldDumpPage());
  if (!next) return;
  const OutcomeFocus focus(*this);
  if (!PickCurrentSlot()) return;
  // An offset that cannot be read ends the command quietly after the slot was picked, before any
  // device work starts.
  if (!DumpOffsetReadable(*next)) return;
  const DumpPage& p = HeldDumpPage();
  ReadPage(p.segment, *next, p.module);
}

void DumpPatchWindow::Patch() {
  DumpPage& page = HeldDumpPage();
  if (!page.present) return;
  const OutcomeFocus focus(*this);
  if (!PickCurrentSlot()) return;
  // The module chosen now replaces the one stored in the page, and PatchDumpRange receives the
  // page with it.
  page.module = std::max(0, module_->currentIndex());
  const auto proposed = PatchDialogTexts(page);
  const std::array<QString, 3> texts = {QString::fromStdString(proposed[0]), QString::fromStdString(proposed[1]),
                                        QString::fromStdString(proposed[2])};
  const auto chosen = RangeHook() ? RangeHook()(this, texts) : ShowRangeDialog(this, texts);
  if (!chosen) return;
  // The range is checked before the busy window opens; a refused one shows the error and sends
  // nothing to the device.
  const auto range = CheckPatchRange(page, ui::ToCp932(chosen->first), ui::ToCp932(chosen->second));
  if (!range) {
    ShowErrMsg(kErrDumpBadValue);
    return;
  }
  auto& frame = main_.Frame();
  frame.ShowBusy(QStringLiteral("ﾊﾟｯﾁ中"));
  frame.ProgressStart(1, 0, QStringLiteral("書込中です"));
  frame.SetWaitState(false);
  frame.ProgressStep();
  auto& st = Setup();
  st.SlotFailed.fill(0);
  const int slot = CurSlotIndex();
  std::int32_t rc = kDeviceApiUnavailable;
  if (DeviceApi* dev = Device())
    rc = PatchDumpRange(*dev, App().ConnIsLan != 0, App().ini.SlotLanAddr[static_cast<std::size_t>(slot)],
                        static_cast<std::int16_t>(slot), page, *range);
  EndDeviceWork();
  if (rc != 0) {
    ShowErrMsg(rc);
  } else {
    ShowSlotResults();
  }
  SetMenuBar(true);  // the summary hands the menus back to the main window
}

// Enter in the box and ﾃﾞｰﾀ変更 alike: the value goes into the current byte
// and the current cell on to the next byte, staying on the page's last.
void DumpPatchWindow::StoreTyped() {
  DumpPage& page = HeldDumpPage();
  const std::optional<int> index = CurrentByte();
  const auto value = ParseDumpByte(ui::ToCp932(data_->text()));
  // Without a current byte, or with a text that is no valid value, nothing is stored and the
  // current cell stays.
  if (!index || !value) return;
  page.data[static_cast<std::size_t>(*index)] = *value;
  // The next cell is worked out from the current one before the redraw. Rows go in with 1 added
  // for the heading row, and the same 1 comes off again in setCurrentCell.
  const auto [nr, nc] = DumpCellAfterStore(page, grid_->currentRow() + 1, grid_->currentColumn());
  DispForm();
  grid_->setCurrentCell(nr - 1, nc);
  DataChange();
}

void DumpPatchWindow::FileOut() {
  // Without a page there is nothing to write.
  if (!HeldDumpPage().present) return;
  const OutcomeFocus focus(*this);
  const QString path = ui::SelectDumpFileOpen();  // the save dialog
  if (path.isEmpty()) return;
  auto& frame = main_.Frame();
  frame.ShowBusy(QStringLiteral("ﾀﾞﾝﾌﾟﾌｧｲﾙ書込中"));
  frame.SetWaitState(false);
  FileFailure why;
  // The result is kept until the busy window is closed and the main window is back in front, and
  // only then is a failure reported.
  const DmpResult r = WriteDmpFile(path.toStdString(), HeldDumpPage(), &why);
  frame.SetWaitState(true);
  frame.HideBusy();
  frame.BringMainToFront();  // (hiding the busy window left no window active)
  // The old file is kept when the new one could not be written.
  if (r != DmpResult::Ok && Ui().dialogs) {
    MessageRequest req;
    req.text = FileFailureMessage(kMsgDmpWriteFailed, path.toStdString(), why);
    req.title = ui::ToCp932(frame.AppTitle());
    Ui().dialogs->Message(req);
  }
}

void DumpPatchWindow::FileIn() {
  const OutcomeFocus focus(*this);
  const QString path = ui::SelectDumpFileSave();  // the open dialog
  if (path.isEmpty()) return;
  auto& frame = main_.Frame();
  // Reads into a copy, so a missing, unreadable or malformed file leaves the held page and the
  // grid as they were. The copy replaces the held page only on Ok.
  DumpPage page = HeldDumpPage();
  FileFailure why;
  const DmpResult r = ReadDmpFile(path.toStdString(), page, &why);
  // Only a name with nothing behind it is "no such file"; anything else in
  // its place that cannot be read is named with its cause.
  if (r == DmpResult::Missing || r == DmpResult::IoError) {
    MessageRequest req;
    req.text = r == DmpResult::Missing ? kMsgFileMissing : FileFailureMessage(kMsgDmpReadFailed, path.toStdString(), why);
    req.title = ui::ToCp932(frame.AppTitle());
    if (Ui().dialogs) Ui().dialogs->Message(req);
    return;
  }
  frame.ShowBusy(QStringLiteral("ﾀﾞﾝﾌﾟﾌｧｲﾙ読込中"));
  frame.SetWaitState(false);
  if (r == DmpResult::Ok) {
    HeldDumpPage() = page;
    DispForm();
    ShowNewPage();
  } else {
    MessageRequest req;
    req.text = kMsgBadDmpFile;
    req.title = "KIPtel2";
    req.icon = MsgIcon::Critical;
    req.systemModal = true;
    if (Ui().dialogs) Ui().dialogs->Message(req);
  }
  frame.SetWaitState(true);
  frame.HideBusy();
  frame.BringMainToFront();  // (hiding the busy window left no window active)
}

// Handles the keys that move between grid and box: Enter in the grid goes to the box, Enter in the
// box stores the value, and Escape goes back to the grid. Returning true consumes the key, so
// neither widget acts on it as well; other keys pass through.
bool DumpPatchWindow::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == grid_ && enter) {
      data_->setFocus();
      return true;
    }
    if (o == data_) {
      if (enter) {
        StoreTyped();
        return true;
      }
      if (k->key() == Qt::Key_Escape) {
        grid_->setFocus();
        // Reloads the box from the page, which discards the text typed before Escape.
        DataChange();
        return true;
      }
    }
  }
  return QWidget::eventFilter(o, e);
}

// Prints what the window shows: the module and addresses as they stand in their boxes, and the
// page in the chosen notation.
void DumpPatchWindow::PrintProc() {
  const OutcomeFocus focus(*this);
  auto& frame = main_.Frame();
  const PrintWait wait(frame);
  PrintSink& out = Printer();
  PrintHeading(out, kDumpCaption, CurSlotIndex());
  PrintText(out, std::string(kDumpModuleCaption) + ui::ToCp932(module_->currentText()));
  PrintText(out, std::string(kDumpMemAddrCaption) + ui::ToCp932(addr_[0]->text()) + Cp("：") +
                     ui::ToCp932(addr_[1]->text()));
  PrintText(out, "");
  const GridRows g = BuildDumpGrid(HeldDumpPage(), Notation());
  frame.ProgressStart(kDumpGridRows - 1, 0, QStringLiteral("印刷中です"));
  const auto lines = DumpGridListingLines(g);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    PrintText(out, lines[i]);
    // The heading line takes no step, since the progress total is the number of rows below it.
    if (i > 0) frame.ProgressStep();
  }
  PrintNewPage(out);
}

QWidget* DumpPatchWindow::SheetFocusTarget() { return grid_; }

void DumpPatchWindow::SlotChange(std::int16_t& oldSlot) {
  // A page read from one slot must not be patched into another, so a change of slot drops it. With
  // the slot unchanged the page stays and is just redrawn.
  if (oldSlot != App().CurSlot) HeldDumpPage().present = false;
  DispForm();
}

void RegisterDumpPatchWindow() { RegisterMaintWindow<DumpPatchWindow>(ChildKind::DumpPatch); }

}  // namespace kiptel
