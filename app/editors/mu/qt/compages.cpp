// The three communication sheets of the MU editor (tabs 3 to 5).
#include "app/editors/mu/com1.h"
#include "app/sheets/qt/sheetgrid.h"
#include "app/editors/mu/com2.h"
#include "app/editors/mu/com3.h"
#include "app/editors/mu/frame.h"
#include "app/editors/mu/parity.h"
#include "app/editors/mu/qt/editor.h"
#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/print.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/setupdata/defs.h"
#include "app/setupdata/defaults.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kiptel::setup {

using ui::Items;
using ui::OnFocusLeft;
using ui::U;

using namespace mu;

namespace {

void SetCell(QTableWidget* g, int row, int col, const QString& text) {
  if (QTableWidgetItem* it = g->item(row, col)) it->setText(text);
}

QString Cell(QTableWidget* g, int row, int col) {
  const QTableWidgetItem* it = g->item(row, col);
  return it ? it->text() : QString();
}

}  // namespace

// Builds what the three sheets share and leaves the pointers in the sheet's ComPage, so it must
// run before the sheet adds its own inputs to p.rows. The grid has one row more than `rows` for
// the channel headings, and five columns: the row headings, then channels 0 to 3 in columns 1 to
// 4.
QWidget* MuEditorWindow::NewComPage(int sheet, const char* grid, const char* frame, const char* channel, int rows) {
  ComPage& p = Page(sheet);
  auto* page = new QWidget;
  auto* lay = new QHBoxLayout(page);
  p.grid = ui::NamedGrid(page, grid, rows + 1, 5);
  ShowGridWhole(p.grid);
  lay->addWidget(p.grid, 3);
  p.frame = new QGroupBox(U("ﾃﾞｰﾀ編集"), page);
  p.frame->setObjectName(frame);
  lay->addWidget(p.frame, 2);
  auto* gl = new QGridLayout(p.frame);
  gl->addWidget(new QLabel(U("編集対象 CH"), p.frame), 0, 0);
  QStringList channels{"CH1", "CH2", "CH3", "CH4"};
  // The grid keeps four channel columns here too; with only two entries in this box, DispComInp
  // treats channel 2 or 3 as no choice.
  if (Env().app.ModelKind == 3) channels = {"CH1", "CH2"};
  p.channel = ui::NamedCombo(p.frame, channel, channels);
  gl->addWidget(p.channel, 0, 1);
  connect(p.channel, &QComboBox::currentIndexChanged, this, [this, sheet] { OnChannel(sheet); });
  p.rows = ChannelInputRows(gl);
  return page;
}

void MuEditorWindow::BuildCom1Page() {
  QWidget* page = NewComPage(1, "grdComDataMu", "fraComDataMu", "cboChMu", kCom1Rows);
  ComPage& p = Page(1);
  QGridLayout* gl = p.rows;
  // Lists and texts are appended in box order, because the handlers and DispComInp use the box
  // number as the index into p.lists and p.texts.
  for (int box = 0; box < kCom1Lists; ++box) {
    const int row = Com1ListRow(box);
    gl->addWidget(ui::NamedLabel(p.frame, QString("lblComDataMu_%1").arg(row - 1), U(Com1RowHeading(row))), row, 0);
    QComboBox* c = ui::NamedCombo(p.frame, QString("cboComDataMu_%1").arg(box), Items(Com1ListItems(box)));
    ui::ShowsCell(c, p.grid, row, p.channel);
    gl->addWidget(c, row, 1);
    p.lists.push_back(c);
    // The signal also comes when the program itself sets the index, so OnCom1List relies on
    // DispFlag to tell a display from a user's choice.
    connect(c, &QComboBox::currentIndexChanged, this, [this, box] { OnCom1List(box); });
    OnFocusLeft(c, [this] { RedrawChosen(1); });
  }
  for (int box = 0; box < kCom1Texts; ++box) {
    const int row = Com1TextRow(box);
    QLineEdit* e = ui::NamedEdit(p.frame, QString("txtComDataMu_%1").arg(box), 0);
    // The command's field holds its bytes.
    ui::LimitTypingBytes(e, kAtTextMax);
    ui::ShowsCell(e, p.grid, row, p.channel);
    // (a command shown whole takes the frame's width below its label, so
    // that the frame stays beside the grid)
    auto* both = new QVBoxLayout;
    both->setSpacing(2);
    both->addWidget(ui::NamedLabel(p.frame, QString("lblComDataMu_%1").arg(row - 1), U(Com1RowHeading(row))));
    both->addWidget(e);
    gl->addLayout(both, row, 0, 1, 2);
    p.texts.push_back(e);
    ui::WatchBox(e, ui::OnFocus::KeepCaret, [this, box](const std::string&) { OnCom1Text(box); }, {});
    // Typing leaves the box alone; on leaving it, cell and box are drawn again from the record and
    // show the text as stored.
    OnFocusLeft(e, [this] { RedrawChosen(1); });
  }
  AddPage(page, U("通信(1)"));
}

void MuEditorWindow::BuildCom2Page() {
  QWidget* page = NewComPage(2, "grdComDataMu2", "fraComDataMu2", "cboChMu2", kCom2Rows);
  ComPage& p = Page(2);
  QGridLayout* gl = p.rows;
  // One frame row per grid row: its text boxes side by side, or its list.
  std::array<QHBoxLayout*, kCom2Rows + 1> rowBoxes{};
  for (int row = 1; row <= kCom2Rows; ++row) {
    gl->addWidget(ui::NamedLabel(p.frame, QString("lblComDataMu2_%1").arg(row - 1), U(Com2RowHeading(row))), row, 0);
    rowBoxes[static_cast<std::size_t>(row)] = new QHBoxLayout;
    gl->addLayout(rowBoxes[static_cast<std::size_t>(row)], row, 1);
  }
  // Grid row of each text box: boxes 0 and 1 share row 1, 2 to 4 row 2, 5 and 6 row 4, 8 to 11 row
  // 10, 12 to 15 row 11, while 7 and 16 are the only text boxes of rows 8 and 14. This table, the
  // row lists below and in OnCom2Text, and the box ranges in DispComInp must change together.
  static constexpr int kTextRow[kCom2Texts] = {1, 1, 2, 2, 2, 4, 4, 8, 10, 10, 10, 10, 11, 11, 11, 11, 14};
  for (int box = 0; box < kCom2Texts; ++box) {
    QLineEdit* e = ui::NamedEdit(p.frame, QString("txtComDataMu2_%1").arg(box), Com2TextMaxLength(box));
    // Bytes in hexadecimal; the message length (box 7) in decimal.
    if (box == 7)
      ui::TakesDigits(e);
    else
      ui::TakesHexDigits(e);
    rowBoxes[static_cast<std::size_t>(kTextRow[box])]->addWidget(e);
    p.texts.push_back(e);
    ui::NeedsChannel(e, p.channel);
    ui::WatchBox(e, ui::OnFocus::KeepCaret, [this, box](const std::string&) { OnCom2Text(box); }, {});
    OnFocusLeft(e, [this] { RedrawChosen(2); });
  }
  for (int box = 0; box < kCom2Lists; ++box) {
    QComboBox* c = ui::NamedCombo(p.frame, QString("cboComDataMu2_%1").arg(box), Items(Com2ListItems(box)));
    ui::NeedsChannel(c, p.channel);  // its grid row joins the row's boxes
    rowBoxes[static_cast<std::size_t>(Com2ListRow(box))]->addWidget(c);
    p.lists.push_back(c);
    connect(c, &QComboBox::currentIndexChanged, this, [this, box] { OnCom2List(box); });
    OnFocusLeft(c, [this] { RedrawChosen(2); });
    KeepRoomForValues(p.grid, Com2ListRow(box), c, p.channel);
  }
  // The rows of the boxes keep the room of their widest values, joined as
  // the typing joins them.
  KeepRoomForValues(p.grid, 8, p.texts[7], p.channel);
  KeepRoomForValues(p.grid, 14, p.texts[16], p.channel);
  for (int row : {1, 2, 4, 10, 11})
    KeepRoomForValues(
        p.grid, row,
        [this, row](const QFont& font) {
          // Collects the longest text of every box, not just this row's, since Com2JoinedRow takes
          // the texts of the whole sheet, as OnCom2Text passes them.
          std::vector<std::string> widest;
          for (const QLineEdit* e : Page(2).texts) widest.push_back(ui::ToCp932(ui::LongestTyped(e, font)));
          const auto joined = Com2JoinedRow(row, widest);
          return joined ? ui::FromUnit(*joined) : QString();
        },
        p.channel);
  AddPage(page, U("通信(2)"));
}

void MuEditorWindow::BuildCom3Page() {
  QWidget* page = NewComPage(3, "grdComDataMu3", "fraComDataMu3", "cboChMu3", kCom3Rows);
  ComPage& p = Page(3);
  QGridLayout* gl = p.rows;
  // Boxes count from 0 and grid rows from 1 below the headings, so box 0 belongs to row 1;
  // DispComInp and OnCom3Text use the same box + 1.
  for (int box = 0; box < kCom3Rows; ++box) {
    gl->addWidget(ui::NamedLabel(p.frame, QString("lblComDataMu3_%1").arg(box), U(Com3Label(box))), box + 1, 0);
    QLineEdit* e = ui::NamedEdit(p.frame, QString("txtComDataMu3_%1").arg(box), Com3TextMaxLength(box));
    // A number of seconds or a count; the first four timers take "A" too
    // (the timer the line protocol sets itself).
    ui::TakesDigitsAnd(e, ui::kNumberPoint | (box <= 3 ? ui::kNumberLetterA : 0u));
    ui::ShowsCell(e, p.grid, box + 1, p.channel);
    gl->addWidget(e, box + 1, 1);
    p.texts.push_back(e);
    ui::WatchBox(e, ui::OnFocus::KeepCaret, [this, box](const std::string&) { OnCom3Text(box); }, {});
    OnFocusLeft(e, [this] { RedrawChosen(3); });
  }
  AddPage(page, U("通信(3)"));
}

// ---- display ----------------------------------------------------------------------

void MuEditorWindow::DispComSheet(int sheet) {
  // Setting the controls fires their change signals; while the guard holds the flag, the edit
  // handlers return at once, so nothing shown is written back to the record or marked modified.
  DispGuard guard(DispFlag());
  ComPage& p = Page(sheet);
  // InitGrdCom: the headings again, every channel cell empty.
  auto corner = sheet == 1 ? Com1Corner() : sheet == 2 ? Com2Corner() : Com3Corner();
  SetCell(p.grid, 0, 0, U(corner));
  const int rows = p.grid->rowCount() - 1;
  for (int c = 1; c <= 4; ++c) {
    const int ch = c - 1;
    SetCell(p.grid, 0, c,
            U(sheet == 1 ? Com1ChannelHeading(ch) : sheet == 2 ? Com2ChannelHeading(ch) : Com3ChannelHeading(ch)));
  }
  for (int r = 1; r <= rows; ++r) {
    SetCell(p.grid, r, 0, U(sheet == 1 ? Com1RowHeading(r) : sheet == 2 ? Com2RowHeading(r) : Com3RowHeading(r)));
    for (int c = 1; c <= 4; ++c) SetCell(p.grid, r, c, QString());
  }
  // The cells are already blank at this point, so an unloaded slot shows only its headings, and -1
  // takes the choice out of the channel box and the lists.
  if (!Loaded()) {
    DispComInp(sheet, -1);
    return;
  }
  // Channels not shown for this slot and model keep the blank cells from above. The inputs come
  // last, because DispComInp reads the cells that DispComCh has just filled.
  const auto shown = ShownChannels(Env().app.CurSlot, Env().app.ModelKind);
  for (int ch = 0; ch < 4; ++ch)
    if (shown[static_cast<std::size_t>(ch)]) DispComCh(sheet, ch);
  DispComInp(sheet, p.channel->currentIndex());
}

// Fills one channel's column from its record image; a row for which the sheet's cell function
// gives no text keeps what its cell held.
void MuEditorWindow::DispComCh(int sheet, int ch) {
  if (ch < 0 || ch > 3) return;
  DispGuard guard(DispFlag());
  ComPage& p = Page(sheet);
  const ConstImage img = Image(ch);
  const int rows = p.grid->rowCount() - 1;
  for (int r = 1; r <= rows; ++r) {
    std::optional<std::string> text;
    if (sheet == 1) text = Com1CellText(r, img);
    else if (sheet == 2) text = Com2CellText(r, img);
    else text = Com3CellText(r, img);
    if (text) SetCell(p.grid, r, ch + 1, ui::FromUnit(*text));
  }
}

// Loads the edit frame's values from the grid's cells, not from the record, so DispComCh must have
// drawn the channel first; the record image only decides which inputs are enabled.
void MuEditorWindow::DispComInp(int sheet, int ch) {
  DispGuard guard(DispFlag());
  ComPage& p = Page(sheet);
  // A channel beyond the box's entries counts as none: with two entries, channel 2 gives index -1,
  // and the branch below empties the lists and returns.
  p.channel->setCurrentIndex(ch < p.channel->count() ? ch : -1);
  if (ch < 0 || ch >= p.channel->count()) {
    for (QComboBox* c : p.lists) c->setCurrentIndex(-1);
    if (sheet != 1)
      for (QLineEdit* e : p.texts) e->setText(QString());
    return;
  }
  const ConstImage img = Image(ch);
  const int col = ch + 1;
  auto selectCell = [&](QComboBox* c, int row) { ui::ChooseCellItem(c, Cell(p.grid, row, col)); };
  if (sheet == 1) {
    for (int t = 0; t < kCom1Texts; ++t) p.texts[static_cast<std::size_t>(t)]->setText(Cell(p.grid, Com1TextRow(t), col));
    for (int box = 0; box < kCom1Lists; ++box) selectCell(p.lists[static_cast<std::size_t>(box)], Com1ListRow(box));
    const Com1Enabled en = Com1Enabling(img);
    for (int box = 0; box < kCom1Lists; ++box) p.lists[static_cast<std::size_t>(box)]->setEnabled(en.lists[box]);
    for (int t = 0; t < kCom1Texts; ++t) p.texts[static_cast<std::size_t>(t)]->setEnabled(en.texts[t]);
    // This list stands on sheet 2, yet its enabling is refreshed here too, so that a change on
    // sheet 1 reaches it without a redraw of sheet 2. BuildCom2Page must therefore have run before
    // sheet 1 shows a channel.
    Page(2).lists[2]->setEnabled(en.flowControl);
  } else if (sheet == 2) {
    // Element r - 1 holds grid row r. Com2InputsFromColumn takes the cells apart into single
    // boxes, the reverse of the joining in OnCom2Text; a box it gives no text keeps its own.
    std::vector<std::string> column;
    for (int r = 1; r <= kCom2Rows; ++r) column.push_back(ui::ToCp932(Cell(p.grid, r, col)));
    const Com2Inputs in = Com2InputsFromColumn(column);
    for (int box = 0; box < kCom2Texts; ++box)
      if (in.texts[box]) p.texts[static_cast<std::size_t>(box)]->setText(ui::FromUnit(*in.texts[box]));
    for (int box = 0; box < kCom2Lists; ++box) p.lists[static_cast<std::size_t>(box)]->setCurrentIndex(in.lists[box]);
    const Com2Enabled en = Com2Enabling(img);
    auto enable = [&](int first, int last, std::optional<bool> on) {
      // No value means that the enabling rule does not speak for these boxes, and they stay as
      // they are.
      if (!on) return;
      for (int box = first; box <= last; ++box) p.texts[static_cast<std::size_t>(box)]->setEnabled(*on);
    };
    enable(0, 4, en.controlCodes);
    enable(8, 11, en.delimiters1);
    enable(12, 15, en.delimiters2);
    p.lists[2]->setEnabled(en.flowControl);
  } else {
    for (int box = 0; box < kCom3Rows; ++box) p.texts[static_cast<std::size_t>(box)]->setText(Cell(p.grid, box + 1, col).trimmed());
    const auto en = Com3Enabling(img);
    for (int box = 0; box < kCom3Rows; ++box) p.texts[static_cast<std::size_t>(box)]->setEnabled(en[box]);
  }
}

// Draws the cells before the inputs, which are read from them. Without a loaded slot or a chosen
// channel nothing is touched.
void MuEditorWindow::RedrawChosen(int sheet) {
  const int ch = ChosenChannel(Env().app.CurSlot, Page(sheet).channel->currentIndex());
  if (!Loaded() || ch < 0) return;
  DispComCh(sheet, ch);
  DispComInp(sheet, ch);
}

// ---- edits --------------------------------------------------------------------------

void MuEditorWindow::OnChannel(int sheet) {
  if (DispFlag() != 0) return;
  DispComInp(sheet, ChosenChannel(Env().app.CurSlot, Page(sheet).channel->currentIndex()));
}

void MuEditorWindow::OnCom1List(int box) {
  if (DispFlag() != 0) return;
  const int slot = Env().app.CurSlot;
  const int ch = ChosenChannel(slot, Page(1).channel->currentIndex());
  const int index = Page(1).lists[static_cast<std::size_t>(box)]->currentIndex();
  if (ch < 0 || index < 0) return;
  const Com1Choice c = ApplyCom1Choice(Image(ch), box, index);
  if (!c.handled) return;
  // When the choice brings a format, the defaults file supplies values for this channel. Parity is
  // worked out only after that, so that the loaded codes get it as well; a result of 0 from
  // ReadDefFile is a failure and ends the edit before the modified mark.
  if (c.format) {
    const SetupCtx ctx = Ctx();
    if (ReadDefFile(ctx, slot, 1) == 0) {
      // The channel keeps its values, and the choice shows them again.
      ShowDefFileFailure(ctx);
      DispComInp(1, ch);
      return;
    }
    ApplyDefToSlot(ctx, 1, *c.format, slot, ch);
  }
  CheckParity(Image(ch));
  DispComCh(1, ch);
  DispComInp(1, ch);
  MarkModified();
}

void MuEditorWindow::OnCom1Text(int box) {
  if (DispFlag() != 0) return;
  const int ch = ChosenChannel(Env().app.CurSlot, Page(1).channel->currentIndex());
  if (ch < 0) return;
  const QString text = Page(1).texts[static_cast<std::size_t>(box)]->text();
  // Record and grid cell follow each change, but the frame is not redrawn, which would disturb the
  // box while the user types.
  StoreAtText(Image(ch), box, ui::ToCp932(text));
  SetCell(Page(1).grid, Com1TextRow(box), ch + 1, text);
  MarkModified();
}

void MuEditorWindow::OnCom2List(int box) {
  if (DispFlag() != 0) return;
  const int ch = ChosenChannel(Env().app.CurSlot, Page(2).channel->currentIndex());
  const int index = Page(2).lists[static_cast<std::size_t>(box)]->currentIndex();
  if (ch < 0 || index < 0) return;
  if (!ApplyCom2Choice(Image(ch), box, index)) return;
  CheckParity(Image(ch));
  DispComCh(2, ch);
  DispComInp(2, ch);
  MarkModified();
}

void MuEditorWindow::OnCom2Text(int box) {
  if (DispFlag() != 0) return;
  ComPage& p = Page(2);
  const int ch = ChosenChannel(Env().app.CurSlot, p.channel->currentIndex());
  if (ch < 0) return;
  const QString text = p.texts[static_cast<std::size_t>(box)]->text();
  StoreCom2Text(Image(ch), box, ui::ToCp932(text));
  const int col = ch + 1;
  if (box == 7) SetCell(p.grid, 8, col, text.trimmed());
  if (box == 16) SetCell(p.grid, 14, col, text);
  // Rows 1, 2, 4, 10 and 11 show several boxes in one cell, so the texts of all boxes are gathered
  // and the five cells joined anew, whichever box was edited. A row for which no joined text comes
  // back keeps its cell.
  std::vector<std::string> boxes;
  for (QLineEdit* e : p.texts) boxes.push_back(ui::ToCp932(e->text()));
  for (int row : {1, 2, 4, 10, 11})
    if (const auto joined = Com2JoinedRow(row, boxes)) SetCell(p.grid, row, col, ui::FromUnit(*joined));
  // Runs after the text is stored, since storing can put fresh bytes into the image; the box
  // itself is not redrawn until it loses focus.
  CheckParity(Image(ch));
  MarkModified();
}

void MuEditorWindow::OnCom3Text(int box) {
  if (DispFlag() != 0) return;
  ComPage& p = Page(3);
  const int ch = ChosenChannel(Env().app.CurSlot, p.channel->currentIndex());
  if (ch < 0) return;
  const QString text = p.texts[static_cast<std::size_t>(box)]->text();
  // The cell shows the text without outer blanks, while StoreCom3Text gets it as typed.
  SetCell(p.grid, box + 1, ch + 1, text.trimmed());
  StoreCom3Text(Image(ch), box, ui::ToCp932(text));
  MarkModified();
}

// Prints the cells as they stand in the grid, headings included, rather than the record, so the
// sheet must have been displayed for the current slot beforehand.
void MuEditorWindow::PrintComSheet(PrintSink& out, int sheet) {
  ComPage& p = Page(sheet);
  PrintHead(out, kTabCom1 + sheet - 1);
  mu::Grid grid;
  for (int r = 0; r < p.grid->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < p.grid->columnCount(); ++c) row.push_back(ui::ToCp932(Cell(p.grid, r, c)));
    grid.push_back(std::move(row));
  }
  for (const auto& l : GridLines(grid)) PrintText(out, l);
}

}  // namespace kiptel::setup
