// Tab 4 "通信(2)": line and modem per channel, board type.
#include "app/editors/zgtcp/com2.h"
#include "app/sheets/qt/editorwindow.h"
#include "app/sheets/qt/sheetgrid.h"
#include "app/editors/zgtcp/qt/pages.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kiptel::setup::ztcp {

using namespace kiptel::zgtcp;
using ui::Items;
using ui::U;

namespace {

// Indexed by option number: entry i captions OptType_i, and the same i goes to OnBoard. Reordering
// the captions alone would make a button apply another board type.
constexpr const char* kBoards[] = {"HCU", "HTU(INS直収)", "HMU(ﾓﾃﾞﾑ直収)"};

// A position without an item is skipped, so the grid must already have its items for a text to
// appear.
void SetCell(QTableWidget* g, int row, int col, const QString& text) {
  if (QTableWidgetItem* it = g->item(row, col)) it->setText(text);
}

QString Cell(QTableWidget* g, int row, int col) {
  const QTableWidgetItem* it = g->item(row, col);
  return it ? it->text() : QString();
}

// The row the list box `box` shows, the text boxes' rows.
constexpr int kAtRow = 5;
// Grid rows count from 1 below the headings: 1 to 4 are lists, 5 and 6 command texts, 7 to 9 the
// other boxes, 10 onward the phone rows. An input's index is its row less the first row of its
// group, so row 8 belongs to txtCom2DataOther_1.
constexpr int kOtherRow = 7;
constexpr int kPhoneRow = 10;

}  // namespace

// Builds the grid and one input per grid row for the chosen channel, with the display guard held
// so that the connected handlers do not store. Grid column 0 holds the row headings, hence channel
// index ch is drawn in column ch + 1 throughout.
Com2Page::Com2Page(SheetContext& ctx, QWidget* parent) : QWidget(parent), c_(ctx) {
  DispGuard building(c_.DispFlag());
  auto* lay = new QHBoxLayout(this);
  grid_ = ui::NamedGrid(this, "grdComDataZtcp", kCom2Rows + 1, 5);
  ShowGridWhole(grid_);
  lay->addWidget(grid_, 3);

  auto* right = new QWidget(this);
  auto* rl = new QGridLayout(right);
  lay->addWidget(right, 2);
  auto* frame = new QGroupBox(U("ﾃﾞｰﾀ編集"), right);
  frame->setObjectName("fraComData");
  rl->addWidget(frame, 0, 0);
  auto* head = new QGridLayout(frame);
  head->addWidget(ui::NamedLabel(frame, "lblCh2", U("編集対象 CH")), 0, 0);
  channel_ = ui::NamedCombo(frame, "cboCh2", {"CH1", "CH2", "CH3", "CH4"});
  head->addWidget(channel_, 0, 1);
  connect(channel_, &QComboBox::currentIndexChanged, this, [this] { OnChannel(); });
  // The channel's inputs below its list (the board type below the frame is
  // the slot's).
  QGridLayout* fl = ChannelInputRows(head);
  for (int row = 1; row <= kCom2Rows; ++row) {
    QLabel* label = ui::NamedLabel(frame, QString("lblComDataRow_%1").arg(row), U(Com2RowHeading(row)));
    // A box shows its grid row's cell (FillInputs).
    const auto mirror = [&](QLineEdit* box) { ui::ShowsCell(box, grid_, row, channel_); };
    fl->addWidget(label, row, 0);
    // The tests run from the highest group down because each checks only a lower bound; in another
    // order the phone rows would be caught by an earlier branch.
    if (row >= kPhoneRow) {
      const int box = row - kPhoneRow;
      // Replaces the row-based name given above: row 10 becomes lblComData_2 and row 11
      // lblComData_3.
      label->setObjectName(QString("lblComData_%1").arg(box + 2));
      phoneLabels_[static_cast<std::size_t>(box)] = label;
      phone_[static_cast<std::size_t>(box)] = ui::NamedEdit(frame, QString("txtCom2DataHTU_%1").arg(box), box == 0 ? 15 : 19);
      mirror(phone_[static_cast<std::size_t>(box)]);
      fl->addWidget(phone_[static_cast<std::size_t>(box)], row, 1);
      ui::FilterKeys(phone_[static_cast<std::size_t>(box)], DigitKey);
      ui::WatchBox(phone_[static_cast<std::size_t>(box)], ui::OnFocus::KeepCaret,
                   [this, box](const std::string&) { OnPhone(box); }, {});
    } else if (row >= kOtherRow) {
      const int box = row - kOtherRow;
      other_[static_cast<std::size_t>(box)] = ui::NamedEdit(frame, QString("txtCom2DataOther_%1").arg(box), box == 2 ? 5 : 3);
      mirror(other_[static_cast<std::size_t>(box)]);
      fl->addWidget(other_[static_cast<std::size_t>(box)], row, 1);
      ui::WatchBox(other_[static_cast<std::size_t>(box)], ui::OnFocus::KeepCaret,
                   [this, box](const std::string&) { OnOther(box); }, {});
    } else if (row >= kAtRow) {
      const int box = row - kAtRow;
      at_[static_cast<std::size_t>(box)] = ui::NamedEdit(frame, QString("txtCom2Data_%1").arg(box), 0);
      // The command's field holds its bytes.
      ui::LimitTypingBytes(at_[static_cast<std::size_t>(box)], static_cast<int>(kAtTextMax));
      mirror(at_[static_cast<std::size_t>(box)]);
      // (a command shown whole takes the frame's width below its label, so
      // that the frame stays beside the grid)
      fl->removeWidget(label);
      auto* both = new QVBoxLayout;
      both->setSpacing(2);
      both->addWidget(label);
      both->addWidget(at_[static_cast<std::size_t>(box)]);
      fl->addLayout(both, row, 0, 1, 2);
      ui::WatchBox(at_[static_cast<std::size_t>(box)], ui::OnFocus::KeepCaret,
                   [this, box](const std::string&) { OnAt(box); }, {});
    } else {
      const int box = row - 1;
      lists_[static_cast<std::size_t>(box)] = ui::NamedCombo(frame, QString("cboCom2Data_%1").arg(box), Items(Com2ListItems(box)));
      fl->addWidget(lists_[static_cast<std::size_t>(box)], row, 1);
      ui::NeedsChannel(lists_[static_cast<std::size_t>(box)], channel_);
      KeepRoomForValues(grid_, row, lists_[static_cast<std::size_t>(box)], channel_);
      connect(lists_[static_cast<std::size_t>(box)], &QComboBox::currentIndexChanged, this, [this, box] { OnList(box); });
      // Leaving a list redraws its channel even when the choice did not change.
      ui::OnFocusLeft(lists_[static_cast<std::size_t>(box)], [this] { OnListLeft(); });
    }
  }
  auto* type = new QGroupBox(right);
  type->setObjectName("SubType");
  rl->addWidget(type, 1, 0);
  auto* tl = new QHBoxLayout(type);
  tl->addWidget(ui::NamedLabel(type, "SubType_l", U("基板種別：")));
  for (int i = 0; i < 3; ++i) {
    board_[static_cast<std::size_t>(i)] = ui::NamedOption(type, QString("OptType_%1").arg(i), U(kBoards[i]));
    tl->addWidget(board_[static_cast<std::size_t>(i)]);
    connect(board_[static_cast<std::size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
      // A change of board toggles two buttons, one off and one on. Acting only on the one switched
      // on applies the board type once.
      if (on) OnBoard(i);
    });
  }
}

ConstImage Com2Page::DefHcu() const { return c_.Setup().defs.ZtcpHcuDefTable; }
ConstImage Com2Page::DefHtu() const { return c_.Setup().defs.ZtcpHtuDefTable; }

int Com2Page::Chosen() const { return channel_->currentIndex(); }

// The first list was created in the channel frame, so its parent is the frame holding all the
// channel's inputs.
QWidget* Com2Page::ChannelInputs() const { return lists_[0]->parentWidget(); }

QString Com2Page::BoardCaption() const {
  // Empty when no board button is checked, as before the first display of a loaded slot.
  for (QRadioButton* o : board_)
    if (o->isChecked()) return o->text();
  return {};
}

// Redraws the page in a fixed order: clear the grid, check the board button, draw the columns the
// slot has, then fill the inputs. The inputs come last because they are read from the grid cells.
void Com2Page::Disp() {
  DispGuard guard(c_.DispFlag());
  // InitGrdCom2: headings, every channel cell empty.
  for (int col = 1; col <= 4; ++col) SetCell(grid_, 0, col, QString("CH%1").arg(col));
  for (int row = 1; row <= kCom2Rows; ++row) {
    SetCell(grid_, row, 0, U(Com2RowHeading(row)));
    for (int col = 1; col <= 4; ++col) SetCell(grid_, row, col, QString());
  }
  if (!c_.Loaded()) {
    FillInputs(-1);
    return;
  }
  const int board = BoardOf(c_.Record().ChImage(0));
  // Checking the button fires toggled; under the guard OnBoard returns at once, so showing a slot
  // does not apply its board type again.
  board_[static_cast<std::size_t>(BoardOption(board))]->setChecked(true);
  DrawColumn(0);
  // Slot 0 shows one channel. Other slots show two when ModelKind is 3 and four otherwise; columns
  // not drawn stay blank from the clearing above.
  if (c_.Slot() != 0) {
    DrawColumn(1);
    if (c_.App().ModelKind != 3) {
      DrawColumn(2);
      DrawColumn(3);
    }
  }
  FillInputs(Chosen());
}

// Copies one channel's image into its grid column. The board type is read from image 0 whichever
// channel is drawn, and the speed is normalised before the texts are made, so the cell shows the
// corrected value.
void Com2Page::DrawColumn(int ch) {
  if (ch < 0 || ch > 3) return;
  DispGuard guard(c_.DispFlag());
  SetupSlotRecord& rec = c_.Record();
  const int board = BoardOf(rec.ChImage(0));
  // An invalid speed put right is a change of the slot's data.
  if (NormalizeSpeed(rec.ChImage(ch), board) && c_.Loaded()) c_.MarkModified();
  const auto column = Com2Column(rec.ChImage(ch), board);
  for (int row = 1; row <= kCom2Rows; ++row) {
    // For boards other than the HTU the phone cells are left untouched; they are blank because
    // Disp() cleared them.
    if (row >= kPhoneRow && board != kBoardHtu) continue;
    SetCell(grid_, row, ch + 1, ui::FromUnit(column[static_cast<std::size_t>(row - 1)]));
  }
}

// Shows channel ch (0 to 3) in the inputs, or no channel for -1. It takes its texts from the grid
// and not from the image, so after a change to the image DrawColumn has to run first.
void Com2Page::FillInputs(int ch) {
  DispGuard guard(c_.DispFlag());
  // This moves the channel list itself. The guard makes the resulting OnChannel call return
  // instead of filling the inputs a second time.
  channel_->setCurrentIndex(ch < channel_->count() ? ch : -1);
  if (ch < 0 || ch >= channel_->count()) {
    for (QComboBox* l : lists_) l->setCurrentIndex(-1);
    return;
  }
  std::array<std::string, kCom2Rows> column;
  for (int row = 1; row <= kCom2Rows; ++row) column[static_cast<std::size_t>(row - 1)] = ui::ToCp932(Cell(grid_, row, ch + 1));
  // Of this result only the list positions are used; the text boxes take their cells directly.
  const Com2Inputs in = Com2InputsOf(column);
  // The boxes show their cells' texts as the grid shows them (also a stored
  // byte that is no character: the text is not turned into bytes and back).
  for (std::size_t k = 0; k < 2; ++k) at_[k]->setText(Cell(grid_, kAtRow + static_cast<int>(k), ch + 1));
  for (std::size_t k = 0; k < 4; ++k) lists_[k]->setCurrentIndex(in.lists[k]);
  for (std::size_t k = 0; k < 3; ++k) other_[k]->setText(Cell(grid_, kOtherRow + static_cast<int>(k), ch + 1));
  // The board type of image 0 decides for every channel whether the phone boxes and the fourth
  // list can be used.
  const Com2Enabling en = Com2EnablingOf(BoardOf(c_.Record().ChImage(0)));
  for (std::size_t k = 0; k < 2; ++k) {
    phoneLabels_[k]->setEnabled(en.phone);
    phone_[k]->setEnabled(en.phone);
  }
  lists_[3]->setEnabled(en.modemTa);
  for (std::size_t k = 0; k < 2; ++k) phone_[k]->setText(Cell(grid_, kPhoneRow + static_cast<int>(k), ch + 1));
}

void Com2Page::OnChannel() {
  if (c_.Filling()) return;
  int ch = Chosen();
  // Picking CH3 on slot 0, for instance, passes 0 on, and FillInputs sets the list back to CH1. An
  // empty choice stays -1.
  if (c_.Slot() == 0 && ch > 0) ch = 0;  // slot 0 has channel 1 only
  FillInputs(ch);
}

// Stores a list choice in the chosen channel's image, then redraws the column and refills the
// inputs from it, so every input agrees with the image after the change. The Filling() test
// matters because the signal also comes when the program sets the list.
void Com2Page::OnList(int box) {
  const int ch = Chosen();
  if (c_.Filling() || ch < 0 || !c_.Loaded()) return;
  ApplyCom2Choice(c_.Record().ChImage(ch), box, lists_[static_cast<std::size_t>(box)]->currentIndex(), DefHcu(), DefHtu());
  DrawColumn(ch);
  FillInputs(ch);
  c_.MarkModified();
}

// Brings the column and the inputs back to what the image holds. It stores no choice; the slot is
// marked modified here only if DrawColumn had to correct the speed.
void Com2Page::OnListLeft() {
  const int ch = Chosen();
  if (!c_.Loaded() || ch < 0) return;
  DrawColumn(ch);
  FillInputs(ch);
}

void Com2Page::OnAt(int box) {
  const int ch = Chosen();
  if (c_.Filling() || ch < 0 || !c_.Loaded()) return;
  QLineEdit* e = at_[static_cast<std::size_t>(box)];
  StoreAtText(c_.Record().ChImage(ch), box, ui::ToCp932(e->text()));
  // The cell takes the typed text itself, not one read back from the image, and the box is not
  // rewritten, so the caret stays where the user is typing.
  SetCell(grid_, kAtRow + box, ch + 1, e->text());
  c_.MarkModified();
}

void Com2Page::OnOther(int box) {
  const int ch = Chosen();
  if (c_.Filling() || ch < 0 || !c_.Loaded()) return;
  QLineEdit* e = other_[static_cast<std::size_t>(box)];
  // The store returns the text to show. Box and cell both take that text, so the grid matches what
  // was stored even where it differs from the typing.
  const QString stored = ui::FromUnit(StoreMaintenance(c_.Record().ChImage(ch), box, ui::ToCp932(e->text())));
  if (e->text() != stored) {
    DispGuard guard(c_.DispFlag());
    ui::ShowWhenTaken(e, stored);
  }
  SetCell(grid_, kOtherRow + box, ch + 1, stored);
  c_.MarkModified();
}

void Com2Page::OnPhone(int box) {
  const int ch = Chosen();
  if (c_.Filling() || ch < 0 || !c_.Loaded()) return;
  QLineEdit* e = phone_[static_cast<std::size_t>(box)];
  const QString kept = ui::FromUnit(StorePhone(c_.Record().ChImage(ch), box, ui::ToCp932(e->text())));
  // The box is rewritten only when the kept text differs, because setting it moves the caret,
  // which is then put at the end. The guard stops this from being stored as another edit.
  if (e->text() != kept) {
    DispGuard guard(c_.DispFlag());
    e->setText(kept);
    e->setCursorPosition(static_cast<int>(kept.size()));
  }
  SetCell(grid_, kPhoneRow + box, ch + 1, kept);
  c_.MarkModified();
}

// Applies a board type chosen by the user to the whole slot, not just to the chosen channel. The
// full Disp() at the end is needed because the enabling and the phone rows of all columns depend
// on the board.
void Com2Page::OnBoard(int option) {
  if (c_.Filling() || !c_.Loaded()) return;
  ApplyBoardType(c_.Record(), option, DefHcu(), DefHtu());
  c_.MarkModified();
  if (option != 1)
    for (QLineEdit* e : phone_) e->setText(QString());
  Disp();
}

}  // namespace kiptel::setup::ztcp
