// Tab 5 "通信(3)": incoming PPP options and the incoming authentication table.
#include "app/editors/zgtcp/qt/pages.h"
#include "app/sheets/qt/editorwindow.h"
#include "app/sheets/qt/sheetgrid.h"
#include "app/services/pathtext.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/boxes/sheetwidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kiptel::setup::ztcp {

using namespace kiptel::zgtcp;
using ui::Items;
using ui::U;

namespace {

// Changes the text only where the cell already has its item, so the item keeps its alignment and
// colour; a position without an item is passed over and stays blank.
void SetCell(QTableWidget* g, int row, int col, const QString& text) {
  if (QTableWidgetItem* it = g->item(row, col)) it->setText(text);
}

// Cell of a grid that grows row by row.
void PutCell(QTableWidget* g, int row, int col, const QString& text, bool grey) {
  // A new item on each call: setItem gives it to the table, which deletes the item that stood
  // there, so no pointer to a cell should be kept across a relisting.
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setTextAlignment(ui::CellAlignment(g->objectName(), row, col));
  if (grey) item->setBackground(g->palette().button());
  g->setItem(row, col, item);
}

// The address has four boxes instead of a list, so the numbering of the lists steps over this row.
constexpr int kAddressRow = 6;

}  // namespace

// Builds the option grid with its channel inputs above, and the authentication table with its
// entry boxes below. The slot's values come later, with Disp().
Com3Page::Com3Page(SheetContext& ctx, QWidget* parent) : QWidget(parent), c_(ctx) {
  // Held until the constructor ends, so that signals from boxes being set up are not taken for the
  // user's entries: the handlers return while c_.Filling().
  DispGuard building(c_.DispFlag());
  auto* top = new QVBoxLayout(this);

  auto* options = new QGroupBox(U("着信時ｵﾌﾟｼｮﾝ情報"), this);
  options->setObjectName("fraSetup_5");
  top->addWidget(options);
  auto* ol = new QHBoxLayout(options);
  grid_ = ui::NamedGrid(options, "grdComDataZtcp2", kCom3Rows + 1, 5);
  ShowGridWhole(grid_);
  ol->addWidget(grid_, 3);
  auto* edit = new QWidget(options);
  auto* head = new QGridLayout(edit);
  ol->addWidget(edit, 2);
  head->addWidget(ui::NamedLabel(edit, "lblCh3", U("編集対象 CH")), 0, 0);
  channel_ = ui::NamedCombo(edit, "cboCh3", {"CH1", "CH2", "CH3", "CH4"});
  head->addWidget(channel_, 0, 1);
  connect(channel_, &QComboBox::currentIndexChanged, this, [this] { OnChannel(); });
  // The channel's options below its list (the authentication table below
  // the frame is the slot's).
  QGridLayout* el = ChannelInputRows(head);
  for (int box = 0; box < kCom3Lists; ++box) {
    // Box 4 gives row 5, box 5 gives row 7 and box 6 gives row 8. The same number serves the
    // heading, the line of the input and the row of the grid.
    const int row = box < 5 ? box + 1 : box + 2;
    el->addWidget(new QLabel(U(Com3RowHeading(row)), edit), row, 0);
    QComboBox* c = ui::NamedCombo(edit, QString("cboCom3Data_%1").arg(box), Items(Com3ListItems(box)));
    lists_[static_cast<std::size_t>(box)] = c;
    el->addWidget(c, row, 1);
    ui::NeedsChannel(c, channel_);
    connect(c, &QComboBox::currentIndexChanged, this, [this, box] { OnList(box); });
  }
  // Entering this list can bring up a notice. A combo box has no signal for getting the focus, so
  // the event itself is caught.
  lists_[6]->installEventFilter(this);
  el->addWidget(new QLabel(U(Com3RowHeading(kAddressRow)), edit), kAddressRow, 0);
  auto* octets = new QWidget(edit);
  auto* oh = new QHBoxLayout(octets);
  oh->setContentsMargins(0, 0, 0, 0);
  for (int k = 0; k < 4; ++k) {
    QLineEdit* e = ui::NamedEdit(octets, QString("txtWariateAdress_%1").arg(k), 3);
    ui::TakesDigits(e);
    address_[static_cast<std::size_t>(k)] = e;
    ui::NeedsChannel(e, channel_);
    oh->addWidget(e);
    // Two stages: OnAddress stores the octet and shows the typing in the grid, OnAddressLeft then
    // puts the stored numbers back into the box and the grid.
    ui::WatchBox(e, ui::OnFocus::SelectAll, [this, k](const std::string&) { OnAddress(k); },
                 [this, k](const std::string&) { OnAddressLeft(k); });
  }
  el->addWidget(octets, kAddressRow, 1);
  // The address's row keeps the room of the widest octets the boxes take,
  // joined as the typing joins them.
  KeepRoomForValues(
      grid_, kAddressRow,
      [this](const QFont& font) {
        QStringList widest;
        for (const QLineEdit* e : address_) widest << ui::LongestTyped(e, font);
        return widest.join('.');
      },
      channel_);
  // The grid stands beside the channel's controls in its frame, and
  // scrolls its columns within the width it is left there.
  KeepBeside(grid_, true);

  auto* auth = new QGroupBox(U("着信時認証情報"), this);
  auth->setObjectName("Frame2");
  // The list takes the height the options leave.
  top->addWidget(auth, 1);
  auto* al = new QHBoxLayout(auth);
  authGrid_ = new QTableWidget(1, 3, auth);
  authGrid_->setObjectName("grdComDataZtcp3");
  authGrid_->horizontalHeader()->hide();
  authGrid_->verticalHeader()->hide();
  authGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PutCell(authGrid_, 0, 0, QString(), false);
  PutCell(authGrid_, 0, 1, U("認証ﾕｰｻﾞID"), false);
  PutCell(authGrid_, 0, 2, U("認証ﾊﾟｽﾜｰﾄﾞ"), false);
  ui::KeepHeadingRow(authGrid_);
  ShowGridWhole(authGrid_, kListRowsShown);
  al->addWidget(authGrid_, 3);
  auto* inputs = new QWidget(auth);
  auto* il = new QGridLayout(inputs);
  al->addWidget(inputs, 2);
  const char* labels[] = {"lblEntryNo1", "lblUserId1", "lblUserPasswd1"};
  const char* captions[] = {"編集対象 No.", "認証ﾕｰｻﾞID", "認証ﾊﾟｽﾜｰﾄﾞ"};
  for (int k = 0; k < 3; ++k) {
    il->addWidget(ui::NamedLabel(inputs, labels[k], U(captions[k])), k, 0);
    QLineEdit* e = ui::NamedEdit(inputs, QString("txtCom3Data_%1").arg(k), k == 0 ? 4 : 30);
    authBoxes_[static_cast<std::size_t>(k)] = e;
    il->addWidget(e, k, 1);
  }
  ui::MaskBox(authBoxes_[2]);
  ui::FilterKeys(authBoxes_[0], DigitKey);
  connect(authBoxes_[0], &QLineEdit::returnPressed, this, [this] { OnNumberEnter(); });
  for (int k = 1; k < 3; ++k) {
    // The filter does two jobs: it refuses unsuitable keys and tells editor_ of those it lets
    // through. A refused key returns first, so editor_ does not hear of it.
    ui::FilterKeys(authBoxes_[static_cast<std::size_t>(k)], [this](int key) {
      if (!CsvSafeKey(key)) return false;
      editor_.KeyTaken();
      return true;
    });
  }
  auto* buttons = new QHBoxLayout;
  QPushButton* done = ui::NamedButton(inputs, "cmdDone3", U("確定"));
  QPushButton* clear = ui::NamedButton(inputs, "CmdNinsyouClear_0", U("ﾃﾞｰﾀｸﾘｱ"));
  buttons->addWidget(done);
  buttons->addWidget(clear);
  il->addLayout(buttons, 3, 0, 1, 2);
  connect(done, &QPushButton::clicked, this, [this] { OnConfirm(); });
  connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
  auto* csv = new QGroupBox(inputs);
  csv->setObjectName("Frame4");
  auto* cl = new QHBoxLayout(csv);
  // The numbers 0 and 1 must agree with the cases in the window's OnCsv; tab 6 sends 2 and 3
  // there, with Export first.
  for (int b = 0; b < 2; ++b) {
    QPushButton* p = ui::NamedButton(csv, QString("cmdImpExt1_%1").arg(b), b == 0 ? "Import" : "Export");
    cl->addWidget(p);
    connect(p, &QPushButton::clicked, this, [this, b] {
      // The window sets onCsv after constructing the page; until then a click does nothing.
      if (onCsv) onCsv(b);
    });
  }
  il->addWidget(csv, 4, 0, 1, 2);
  il->setRowStretch(5, 1);
}

// Redraws the tab from the slot: option grid, authentication list, then the inputs of the chosen
// channel. The three authentication boxes keep their text, which is why DispSheets calls
// ClearInputs() as well.
void Com3Page::Disp() {
  DispGuard guard(c_.DispFlag());
  // InitGrdCom3.
  for (int col = 1; col <= 4; ++col) SetCell(grid_, 0, col, QString("CH%1").arg(col));
  for (int row = 1; row <= kCom3Rows; ++row) {
    SetCell(grid_, row, 0, U(Com3RowHeading(row)));
    for (int col = 1; col <= 4; ++col) SetCell(grid_, row, col, QString());
  }
  for (int ch = 0; ch < 4; ++ch) DrawColumn(ch);
  ListEntries();
  FillInputs(channel_->currentIndex());
  // (a slot without data greys the whole sheet: the window's rule; Export:
  // ListEntries)
  const bool open = !c_.Locked();
  findChild<QPushButton*>("cmdImpExt1_0")->setEnabled(open);
  for (const char* name : {"lblUserId1", "lblUserPasswd1"}) findChild<QLabel*>(name)->setEnabled(open);
  authBoxes_[1]->setEnabled(open);
  authBoxes_[2]->setEnabled(open);
}

// Com3Column gives its rows without the heading, so grid row 1 takes column[0], and channel 0
// stands in grid column 1.
void Com3Page::DrawColumn(int ch) {
  const auto column = Com3Column(c_.Shown().InOpt[static_cast<std::size_t>(ch)], c_.Record().ChImage(ch));
  for (int row = 1; row <= kCom3Rows; ++row) SetCell(grid_, row, ch + 1, ui::FromUnit(column[static_cast<std::size_t>(row - 1)]));
}

// Brings the inputs to the channel's stored values. The guard keeps these changes from coming back
// through OnChannel, OnList and OnAddress, which would store them again and mark the slot as
// modified.
void Com3Page::FillInputs(int ch) {
  DispGuard guard(c_.DispFlag());
  channel_->setCurrentIndex(ch < channel_->count() ? ch : -1);
  // An index outside the list, such as -1, empties every option, so that no values of the former
  // channel stay in sight.
  if (ch < 0 || ch >= channel_->count()) {
    for (QComboBox* l : lists_) l->setCurrentIndex(-1);
    for (QLineEdit* e : address_) e->setText(QString());
    return;
  }
  const InOptEntry& opt = c_.Shown().InOpt[static_cast<std::size_t>(ch)];
  const auto idx = Com3ListIndexes(opt, c_.Record().ChImage(ch));
  for (std::size_t k = 0; k < lists_.size(); ++k) lists_[k]->setCurrentIndex(idx[k]);
  for (std::size_t k = 0; k < 4; ++k) address_[k]->setText(QString::number(opt.RemoteIp[k]));
}

void Com3Page::ClearInputs() {
  DispGuard guard(c_.DispFlag());
  for (QLineEdit* e : authBoxes_) e->setText(QString());
}

void Com3Page::ListEntries() {
  // Cutting down to the heading row first throws away the items of the old rows. Three entries
  // then give a row count of 4, filled from row 1 on.
  authGrid_->setRowCount(1);
  const auto rows = InAuthRows(c_.Shown(), c_.Locked());
  authGrid_->setRowCount(static_cast<int>(rows.size()) + 1);
  ui::CellBatch batch(authGrid_);
  int r = 1;
  for (const InAuthRow& row : rows) {
    PutCell(authGrid_, r, 0, QString::fromStdString(InAuthNumberText(row.number)), false);
    PutCell(authGrid_, r, 1, ui::FromUnit(row.id), row.locked);
    PutCell(authGrid_, r, 2, ui::FromUnit(row.password), row.locked);
    ++r;
  }
  // Export writes the entries in use: it is offered while there is one.
  findChild<QPushButton*>("cmdImpExt1_1")->setEnabled(!c_.Locked() && c_.Loaded() && !rows.empty());
}

// Asks the first list for its parent instead of keeping a pointer, so it gives the widget on which
// the layout really placed the lists.
QWidget* Com3Page::ChannelInputs() const { return lists_[0]->parentWidget(); }

void Com3Page::OnChannel() {
  if (c_.Filling()) return;
  FillInputs(channel_->currentIndex());
}

void Com3Page::OnList(int box) {
  const int ch = channel_->currentIndex();
  if (c_.Filling() || ch < 0 || !c_.Loaded()) return;
  StoreCom3Choice(c_.Ext().InOpt[static_cast<std::size_t>(ch)], c_.Record().ChImage(ch), box,
                  lists_[static_cast<std::size_t>(box)]->currentIndex());
  // Drawn and filled again from the slot, so that grid and lists show what StoreCom3Choice kept,
  // even if that differs from the choice made.
  DrawColumn(ch);
  FillInputs(ch);
  c_.MarkModified();
}

void Com3Page::OnAddress(int box) {
  const int ch = channel_->currentIndex();
  if (c_.Filling() || ch < 0 || !c_.Loaded()) return;
  // Only the octet of the box being typed in is stored; the other three keep their values in the
  // slot.
  c_.Ext().InOpt[static_cast<std::size_t>(ch)].RemoteIp[static_cast<std::size_t>(box)] =
      StrToIP(ui::ToCp932(address_[static_cast<std::size_t>(box)]->text()));
  // During typing the cell shows the texts as they stand: 10 in the first box and nothing in the
  // others gives "10...", until OnAddressLeft writes the stored address.
  QStringList typed;
  for (QLineEdit* e : address_) typed << e->text();
  SetCell(grid_, kAddressRow, ch + 1, typed.join('.'));
  c_.MarkModified();
}

void Com3Page::OnAddressLeft(int box) {
  const int ch = channel_->currentIndex();
  if (ch < 0) return;
  // Guarded because putting the text in could otherwise be taken for typing and mark the slot as
  // modified.
  DispGuard guard(c_.DispFlag());
  const InOptEntry& opt = c_.Shown().InOpt[static_cast<std::size_t>(ch)];
  // Written from the stored number, so leading zeros disappear: a stored 7 reads 7, even if 007
  // was typed.
  address_[static_cast<std::size_t>(box)]->setText(QString::number(opt.RemoteIp[static_cast<std::size_t>(box)]));
  SetCell(grid_, kAddressRow, ch + 1, QString::fromStdString(OctetText(opt.RemoteIp)));
}

bool Com3Page::eventFilter(QObject* watched, QEvent* e) {
  // Getting the focus back from the notice itself, or from a list's drop
  // down, is no new entry into the list.
  if (watched == lists_[6] && e->type() == QEvent::FocusIn) {
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) OnPingFocus();
  }
  return QWidget::eventFilter(watched, e);
}

void Com3Page::OnPingFocus() {
  if (lists_[6]->currentIndex() != 0) return;
  c_.Message(PingNotice(), "Kiptel2", MsgIcon::Information);
}

void Com3Page::ShowEntry(int number) {
  {
    DispGuard guard(c_.DispFlag());
    authBoxes_[0]->setText(QString::number(number));
  }
  // Called directly, because setText does not emit returnPressed.
  OnNumberEnter();
}

void Com3Page::OnNumberEnter() {
  // Without a result the ID and password boxes keep what they show. Shown() lets this run with no
  // slot loaded as well, against an empty record.
  const auto texts = editor_.Enter(c_.Shown(), ui::ToCp932(authBoxes_[0]->text()), c_.Locked());
  if (!texts) return;
  DispGuard guard(c_.DispFlag());
  authBoxes_[1]->setText(ui::FromUnit((*texts)[0]));
  authBoxes_[2]->setText(ui::FromUnit((*texts)[1]));
}

// Empties the boxes, not the entry: editor_ gets the record read-only here, and the table changes
// only when OnConfirm follows.
void Com3Page::OnClear() {
  if (!editor_.Clear(c_.Shown(), ui::ToCp932(authBoxes_[0]->text()))) return;
  DispGuard guard(c_.DispFlag());
  authBoxes_[1]->setText(QString());
  authBoxes_[2]->setText(QString());
}

void Com3Page::OnConfirm() {
  if (c_.Filling() || !c_.Loaded()) return;
  // A text no save of the slot could carry is refused here, naming its box;
  // nothing is stored and the box keeps the focus.
  if (const auto refused = InAuthRefusal(c_.Ext(), ui::ToCp932(authBoxes_[0]->text()), ui::ToCp932(authBoxes_[1]->text()),
                                         ui::ToCp932(authBoxes_[2]->text()), c_.Locked())) {
    c_.Message(ShownText(refused->message), {}, MsgIcon::Exclamation);
    QLineEdit* box = authBoxes_[static_cast<std::size_t>(refused->box)];
    box->setFocus();
    box->selectAll();
    return;
  }
  // Reached only by texts that passed the refusal above. On false the slot is not marked as
  // modified and the list is not rebuilt.
  if (!editor_.Confirm(c_.Ext(), ui::ToCp932(authBoxes_[0]->text()), ui::ToCp932(authBoxes_[1]->text()),
                       ui::ToCp932(authBoxes_[2]->text()), c_.Locked()))
    return;
  c_.MarkModified();
  ListEntries();
}

}  // namespace kiptel::setup::ztcp
