/*
 * Builds the BSC setup window and connects its four channel sheets to the bytes of the current
 * slot's record. Each sheet pairs a grid of the channels with an edit frame for the one channel
 * chosen in its combo, and sheets_ describes how the sheets differ, so that one set of methods
 * draws them. Display goes from the bytes to the cells and from there to most inputs; an input
 * handler writes the bytes, updates the display and marks the slot. DispFlag() silences the input
 * handlers during a fill, and inSlotDisplay_ holds back marking and the writes that depend on
 * EditEnabled().
 */
#include "app/editors/bsc/qt/editor.h"
#include "app/sheets/qt/sheetgrid.h"

#include "app/services/appstate.h"
#include "app/editors/bsc/check.h"
#include "app/editors/bsc/com3.h"
#include "app/editors/bsc/modem.h"
#include "app/editors/bsc/print.h"
#include "app/services/print.h"
#include "app/sheets/sheetprint.h"
#include "app/sheets/userinfo.h"
#include "app/editors/bsc/sheets.h"
#include "app/services/childwin.h"
#include "app/services/slotstate_ui.h"
#include "app/setupdata/defs.h"
#include "app/services/device_api.h"
#include "app/services/errmsg.h"
#include "app/setupdata/linemode.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/ui_services.h"
#include "app/shell/windowopen.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/focus/taborder.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "platform/cp932.h"

#include <QBrush>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kiptel::setup {

using namespace bsc;

namespace {

using ui::U;

const std::string kUnusedChannelMsg = Cp("未使用ﾁｬﾈﾙは選択出来ません。");

QComboBox* MakeCombo(QWidget* parent, const QString& name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  return c;
}

// A label whose text follows a choice keeps the room of the longest of its
// `texts`, so that no choice widens the sheet.
void KeepRoomFor(QLabel* label, const QStringList& texts) {
  int widest = 0;
  for (const QString& t : texts) widest = std::max(widest, label->fontMetrics().horizontalAdvance(t));
  label->setMinimumWidth(widest);
}

// A channel sheet's grid: one row a caption, a column a channel.
QTableWidget* MakeGrid(QWidget* parent, const char* name, const QStringList& captions) {
  auto* g = new QTableWidget(static_cast<int>(captions.size()), 4, parent);
  g->setObjectName(name);
  // The cells only show values. Edits come through the frame beside the grid, so that each one
  // passes a handler that writes the record.
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setHorizontalHeaderLabels({"CH1", "CH2", "CH3", "CH4"});
  g->setVerticalHeaderLabels(captions);
  ShowGridWhole(g);
  return g;
}

QStringList CaptionsOf(std::span<const BscRow> rows) {
  QStringList captions;
  for (const auto& r : rows) captions << U(r.caption);
  return captions;
}

// For captions that come from a function returning CP932 text, as ModemCaption does; they need
// FromCp932, where the captions of a BscRow go through U.
QStringList CaptionsOf(int count, std::string (*caption)(int)) {
  QStringList captions;
  for (int i = 0; i < count; ++i) captions << ui::FromCp932(caption(i));
  return captions;
}

// The cell texts of the channel sheets (row, channel).
std::string Com1Cell(int row, const BscChannels& chs, int ch) {
  return CellText(Com1Rows()[static_cast<std::size_t>(row)], chs, ch);
}
// Turns the arguments of ModemCellText (channel, item) into the (row, channels, channel) order
// that the `cell` entry of a sheet expects.
std::string ModemCell(int row, const BscChannels& chs, int ch) { return ModemCellText(chs, ch, row); }

// The label `lblTuusin2` of a communication (3) row on the edit panel.
QLabel* Com3Label(QWidget* parent, int row) {
  auto* label = new QLabel(ui::FromCp932(Com3ShortCaption(row)), parent);
  label->setObjectName(QString("lblTuusin2_%1").arg(row));
  return label;
}

// (the grid's headings are its header's: data cell (row, col) is the
// design's cell (row + 1, col + 1))
void SetCell(QTableWidget* g, int row, int col, const QString& text) {
  // A cell item is made on first use and then kept: the alignment is set once, and later calls
  // change only the text.
  QTableWidgetItem* it = g->item(row, col);
  if (!it) {
    it = new QTableWidgetItem;
    it->setTextAlignment(ui::CellAlignment(g->objectName(), row + 1, col + 1));
    g->setItem(row, col, it);
  }
  it->setText(text);
}

QString Cell(QTableWidget* g, int row, int col) {
  const QTableWidgetItem* it = g->item(row, col);
  return it ? it->text() : QString();
}

void ClearGrid(QTableWidget* g) {
  for (int r = 0; r < g->rowCount(); ++r)
    for (int c = 0; c < g->columnCount(); ++c) SetCell(g, r, c, {});
}

// The label and box pairs of an edit frame set out in `columns` columns from
// `firstRow` of `gl` on: the pairs (in the order of their rows) fill the
// first column top to bottom, then the next one beside it. Tab takes them in
// that order, as the rows are to be entered.
void FlowPairs(QGridLayout* gl, int firstRow, const std::vector<std::pair<QWidget*, QWidget*>>& pairs, int columns) {
  // `gl` must already be set on its widget, since parentWidget() names the widget to be marked.
  ui::FlowsInColumns(gl->parentWidget());
  const int n = static_cast<int>(pairs.size());
  // Rounded up, so the last column is the short one: 13 pairs in 2 columns give 7 and 6, and pair
  // 7 starts again at firstRow in layout column 3. A group takes three layout columns: label at
  // 3c, box at 3c + 1, and the gap before the next group at 3c + 2.
  const int perColumn = (n + columns - 1) / columns;
  // Each column a label and its box, a gap between the columns.
  constexpr int kGap = 16;
  for (int i = 0; i < n; ++i) {
    const int col = 3 * (i / perColumn);
    gl->addWidget(pairs[static_cast<std::size_t>(i)].first, firstRow + i % perColumn, col);
    gl->addWidget(pairs[static_cast<std::size_t>(i)].second, firstRow + i % perColumn, col + 1);
  }
  for (int c = 0; c < columns; ++c) {
    gl->setColumnStretch(3 * c + 1, 1);
    if (c > 0) gl->setColumnMinimumWidth(3 * c - 1, kGap);
  }
}

// Gives the label columns of the frames' layouts (as FlowPairs sets them out,
// in `columns` columns) the same width, so that their boxes line up.
// (what spans more columns, a row of its own, sets no label's width)
void AlignLabelColumns(std::initializer_list<QGridLayout*> layouts, int columns) {
  // Measures the labels of all the layouts before setting any width, because each layout needs the
  // widest label found in the whole set.
  for (int c = 0; c < columns; ++c) {
    int widest = 0;
    for (QGridLayout* gl : layouts) {
      for (int i = 0; i < gl->count(); ++i) {
        int row = 0, column = 0, rows = 0, span = 0;
        gl->getItemPosition(i, &row, &column, &rows, &span);
        if (QWidget* w = gl->itemAt(i)->widget(); w != nullptr && column == 3 * c && span == 1)
          widest = std::max(widest, w->sizeHint().width());
      }
    }
    for (QGridLayout* gl : layouts) gl->setColumnMinimumWidth(3 * c, widest);
  }
}

void FillChannelCombo(QComboBox* c, int last) {
  c->clear();
  for (int ch = 0; ch <= last; ++ch) c->addItem(QString("CH%1").arg(ch + 1));
  // Adding the first item to an empty combo selects it, so the choice is taken back to leave the
  // sheet without a channel.
  c->setCurrentIndex(-1);
}

EditorFrame::Layout BscLayout() {
  EditorFrame::Layout l;
  l.kind = static_cast<int>(ChildKind::SetupInfo);
  l.noticeFirstTab = BscEditorWindow::kTabCom1;
  l.noticeLastTab = BscEditorWindow::kTabCom2;
  l.code3ReadOnly = true;
  l.chCopyOffForInsDirect = true;
  return l;
}

}  // namespace

BscEditorWindow::BscEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : detail::EditorHooksHolder(std::move(hooks)),
      SetupEditorWindow(BscLayout(), "frmSetupInfo",
                        QString::fromUtf8("ｾｯﾄｱｯﾌﾟ情報(BSC)"),
                        env, true, parent) {
  // The pages come first because sheets_ below copies the widget pointers that they create.
  BuildCom1Page();
  BuildCom1_2Page();
  BuildCom2Page();
  BuildModemPage();
  AddNetworkSheets();
  // What differs between the channel sheets.
  sheets_ = {{
      {.grid = grdCom1_, .channel = cboCom1Ch_, .lists = com1Data_, .cell = Com1Cell, .adapterChannels = true,
       .beforeFrame = &BscEditorWindow::FillSpeedList, .fill = &BscEditorWindow::FillCom1Frame,
       .afterFrame = &BscEditorWindow::ShowLineType},
      {.grid = grdCom1_2_, .channel = cboCom1_2Ch_, .lists = com1_2Data_, .boxes = com1_2Text_, .cell = Com2CellText,
       .ch2OnSlot0 = true, .clearEnables = true, .adapterChannels = true, .fill = &BscEditorWindow::FillCom1_2Frame},
      {.grid = grdCom2_, .channel = cboCom2Ch_, .lists = com2Data_, .boxes = com2Text_, .cell = Com3CellText,
       .adapterChannels = true, .fill = &BscEditorWindow::FillCom2Frame},
      {.grid = grdModem_, .channel = cboModemCh_, .lists = modem_, .cell = ModemCell, .cellFocusRule = false,
       .fill = &BscEditorWindow::FillModemFrame},
  }};
  // Each combo is reached through Sheet(tab), so sheets_ has to be filled by now. LastCh() is 1 on
  // model kind 3, which then offers CH1 and CH2 only.
  for (int tab = kTabCom1; tab <= kTabModem; ++tab) {
    FillChannelCombo(Sheet(tab).channel, LastCh());
    AddChannelTab(tab, Sheet(tab).channel, channelInputs_[static_cast<std::size_t>(tab - kTabCom1)]);
  }
  for (QWidget* f : frames_) AddEditFrame(f);
  for (const ChannelSheet& s : sheets_) AddModel3Grid(s.grid, 0, 0, s.cellFocusRule);
  for (const ChannelSheet& s : sheets_) {
    for (QComboBox* list : s.lists) ui::NeedsChannel(list, s.channel);
    for (QLineEdit* box : s.boxes) ui::NeedsChannel(box, s.channel);
  }

  // The terminal-adapter patterns of the model.
  {
    DispGuard guard(DispFlag());
    // The pattern code travels as item data: OnTach reads it back from there and
    // ApplyTachFromBytes finds the item by it. OnTach is connected only after the list is filled,
    // so that the selection made by the first addItem does not run as a choice.
    for (const auto& p : TachPatterns(Env().app.ModelKind)) cboTach_->addItem(p.text, p.code);
    cboTach_->setCurrentIndex(-1);
  }
  connect(cboTach_, &QComboBox::currentIndexChanged, this, [this] { OnTach(); });
  Tabs()->setTabEnabled(kTabModem, LineTypeOf(Channels()) == kLineModemDirect);
  // The modem page is the last of the four channel pages and AddNetworkSheets runs right after it;
  // the assertion ties the tab numbers to that order.
  static_assert(kTabSnmp == kTabModem + 1 && kTabSntp == kTabSnmp + 1);
}

void BscEditorWindow::BuildCom1Page() {
  ChannelPage p = MakeChannelPage("grdCom1", CaptionsOf(Com1Rows()), 0);
  QWidget* page = p.page;
  grdCom1_ = p.grid;

  auto* setLxu = new QGroupBox(page);
  setLxu->setObjectName("setLXU");
  auto* lxuLay = new QHBoxLayout(setLxu);
  auto* labelLxu = new QLabel(U("発　呼："), setLxu);
  labelLxu->setObjectName("labelLXU");
  lxuLay->addWidget(labelLxu);
  const char* names[4] = {"optLVU", "optLTU", "optLXU", "optMODEM"};
  const QString captions[4] = {"V.25 bis", U("INS直収"), "x.21 call",
                               U("ﾓﾃﾞﾑ直収")};
  // The button index is the line type constant itself, from 0 (kLineV25bis) to 3
  // (kLineModemDirect). Names, captions and opt_ must keep this order, because other methods test
  // opt_[1] for INS direct and opt_[2] for X.21 call.
  for (int i = 0; i < 4; ++i) {
    opt_[i] = new QRadioButton(captions[i], setLxu);
    opt_[i]->setObjectName(names[i]);
    lxuLay->addWidget(opt_[i]);
    // Uses clicked and not toggled: the setChecked calls in ChooseLineType do not emit clicked, so
    // showing a line type cannot start a new choice.
    connect(opt_[i], &QRadioButton::clicked, this, [this, i] { ChooseLineType(static_cast<std::int16_t>(i)); });
  }
  p.gridSide->addWidget(setLxu);

  // The adapter choice with its note, below it the initialisation mode: the
  // frame stays within the grid's width, so that the edit frame keeps its
  // place beside the grid on a small window.
  auto* fraTach = new QGroupBox(page);
  fraTach->setObjectName("fraTACH");
  auto* tachLay = new QGridLayout(fraTach);
  auto* lblTach = new QLabel(U("使用回線の選択："), fraTach);
  lblTach->setObjectName("lblTACH");
  cboTach_ = MakeCombo(fraTach, "cboTACH");
  lblTachNote_ = new QLabel(fraTach);
  lblTachNote_->setObjectName("lblTACHNote");
  auto* labelKobInit = new QLabel(U("INS直収KOB初期化ﾓｰﾄﾞ："), fraTach);
  labelKobInit->setObjectName("labelKOBInit");
  lblKobInitValue_ = new QLabel(fraTach);
  lblKobInitValue_->setObjectName("lblKOBInitValue");
  tachLay->addWidget(lblTach, 0, 0);
  tachLay->addWidget(cboTach_, 0, 1);
  tachLay->addWidget(lblTachNote_, 0, 2);
  tachLay->addWidget(labelKobInit, 1, 0, 1, 2);
  tachLay->addWidget(lblKobInitValue_, 1, 2);
  tachLay->setColumnStretch(2, 1);
  // (the texts a choice puts in take the room of the longest from the start)
  QStringList notes;
  for (const auto& t : TachPatterns(Env().app.ModelKind)) notes << ui::FromCp932(TachNote(Env().app.ModelKind, t.code));
  KeepRoomFor(lblTachNote_, notes);
  KeepRoomFor(lblKobInitValue_, {U("TAU-FROMﾛｰﾄﾞ"), U("通常")});
  p.gridSide->addWidget(fraTach);

  const EditFrame fra = NewEditFrame(p, kTabCom1, "fraCom1Data", "cboCom1Ch");
  cboCom1Ch_ = fra.channel;
  const auto rows = Com1Rows();
  // Combo i stands for grid row i, and FillCom1Frame relies on this with its identity mapping.
  // Combo 2 is the speed, whose items FillSpeedList replaces whenever the line type is shown or
  // chosen.
  for (int i = 0; i < 13; ++i) {
    fra.rows->addWidget(new QLabel(U(rows[static_cast<std::size_t>(i)].caption), fra.box), i + 1, 0);
    com1Data_[i] = MakeCombo(fra.box, QString("cboCom1Data_%1").arg(i));
    const auto& r = rows[static_cast<std::size_t>(i)];
    for (int k = 0; k < r.itemCount; ++k) com1Data_[i]->addItem(U(r.items[static_cast<std::size_t>(k)]));
    // addItem has selected the first entry. Clearing it before the connect below means that
    // building the page runs no handler.
    com1Data_[i]->setCurrentIndex(-1);
    fra.rows->addWidget(com1Data_[i], i + 1, 1);
    KeepRoomForValues(p.grid, i, com1Data_[i], cboCom1Ch_, 0);
    connect(com1Data_[i], &QComboBox::currentIndexChanged, this, [this, i] { OnCom1Item(i); });
  }
  frames_[0] = fra.box;
  frames_[1] = setLxu;
  frames_[2] = fraTach;
  AddChannelPage(p, U("通信(1)"));
}

void BscEditorWindow::BuildCom1_2Page() {
  // The frames take the room the grid leaves.
  ChannelPage p = MakeChannelPage("grdCom1_2", CaptionsOf(Com2Rows()), 1);
  grdCom1_2_ = p.grid;
  const EditFrame fra = NewEditFrame(p, kTabCom1_2, "fraCom1_2Data", "cboCom1_2Ch");
  cboCom1_2Ch_ = fra.channel;
  auto* fra2 = new QGroupBox(U("ﾃﾞｰﾀ編集"), p.page);
  fra2->setObjectName("fraCom1_2_2Data");
  p.editSide->addWidget(fra2);
  QGridLayout* g1 = fra.rows;
  auto* g2 = new QGridLayout(fra2);
  const auto rows = Com2Rows();
  // The label and box of each row of the grid, set out below.
  std::vector<std::pair<QWidget*, QWidget*>> pairs(rows.size());
  // Combos and text boxes are numbered apart from the grid rows. Com2ListRow and Com2TextRow
  // translate, and `pairs` is indexed by grid row, so the two loops together fill it in the order
  // in which the grid shows the items.
  for (int j = 0; j < 14; ++j) {
    // Combos 0 to 10 and text boxes 0 to 4 are made in the first frame, the others in the second.
    // The row split at kFirstRowOf2 has to agree with this, since a widget added to the other
    // frame's layout moves to that frame.
    QWidget* host = j < 11 ? fra.box : fra2;
    const auto& r = rows[static_cast<std::size_t>(Com2ListRow(j))];
    com1_2Data_[j] = MakeCombo(host, QString("cboCom1_2Data_%1").arg(j));
    for (int k = 0; k < r.itemCount; ++k) com1_2Data_[j]->addItem(U(r.items[static_cast<std::size_t>(k)]));
    com1_2Data_[j]->setCurrentIndex(-1);
    pairs[static_cast<std::size_t>(Com2ListRow(j))] = {new QLabel(U(r.caption), host), com1_2Data_[j]};
    KeepRoomForValues(p.grid, Com2ListRow(j), com1_2Data_[j], cboCom1_2Ch_, 0);
    connect(com1_2Data_[j], &QComboBox::currentIndexChanged, this, [this, j] { OnCom1_2Item(j); });
  }
  for (int i = 0; i < 8; ++i) {
    QWidget* host = i < 5 ? fra.box : fra2;
    const auto& r = rows[static_cast<std::size_t>(Com2TextRow(i))];
    com1_2Text_[i] = new QLineEdit(host);
    com1_2Text_[i]->setObjectName(QString("txtCom1_2Data_%1").arg(i));
    ui::LimitTyping(com1_2Text_[i], kCom2TextMaxLen[static_cast<std::size_t>(i)]);
    // (the addresses keep their digits alone, as the count and the delay do)
    if (i == 3 || i == 4 || i == 5) ui::FilterKeys(com1_2Text_[i], ui::DigitKey);
    // (the carrier time, the SYNC count and the delay in decimal, the
    // V25bis character and the LPAD in hexadecimal)
    if (i == 0 || i == 2 || i == 7) ui::TakesDigits(com1_2Text_[i]);
    if (i == 1 || i == 6) ui::TakesHexDigits(com1_2Text_[i]);
    KeepRoomForValues(p.grid, Com2TextRow(i), com1_2Text_[i], cboCom1_2Ch_, 0);
    // (the grid's row says "ﾀｲﾑﾌｨﾗｰ文字", the box the count it holds)
    pairs[static_cast<std::size_t>(Com2TextRow(i))] = {new QLabel(i == 5 ? U("ﾀｲﾑﾌｨﾗｰ文字数") : U(r.caption), host),
                                                       com1_2Text_[i]};
    connect(com1_2Text_[i], &QLineEdit::textChanged, this, [this, i] { OnCom1_2Text(i); });
    RedrawOnLeaving(com1_2Text_[i], kTabCom1_2);
  }
  // Each frame's rows in two columns, so that both frames show beside the
  // grid; the own address and sub-address (32 and 40 digits), each as wide
  // as its longest value, a row of their own across the first frame below
  // the others.
  constexpr std::size_t kFirstRowOf2 = 16;  // the first row of the second frame
  const auto own = static_cast<std::size_t>(Com2TextRow(3));
  const std::vector<std::pair<QWidget*, QWidget*>> first(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(own));
  const std::vector<std::pair<QWidget*, QWidget*>> second(pairs.begin() + kFirstRowOf2, pairs.end());
  auto* flow = new QWidget(fra.box);
  auto* gf = new QGridLayout(flow);
  gf->setContentsMargins(0, 0, 0, 0);
  // The two-column part has a grid of its own, so that its five layout columns do not shape the
  // address rows, which lie directly in the frame's grid.
  FlowPairs(gf, 0, first, 2);
  g1->addWidget(flow, 1, 0, 1, -1);
  for (std::size_t row = own; row < kFirstRowOf2; ++row) {
    // Asked again for each pair, because the row just added has raised the count.
    const int at = g1->rowCount();
    g1->addWidget(pairs[row].first, at, 0);
    g1->addWidget(pairs[row].second, at, 1);
  }
  FlowPairs(g2, 0, second, 2);
  auto* fillerNote = new QLabel(U("※0を設定した場合は、1秒毎にﾌｨﾗｰ挿入"), fra2);
  fillerNote->setObjectName("lblTimeFillerNote");
  fillerNote->setWordWrap(true);
  g2->addWidget(fillerNote, g2->rowCount(), 0, 1, -1);
  // (the first frame's own rows have their labels in the first column)
  AlignLabelColumns({gf, g2}, 2);
  // A second pass over the first label column only, now with the first frame's own grid. It can
  // only widen what the pass before has set, and it lines up the address boxes with the first
  // column of both flows.
  AlignLabelColumns({g1, gf, g2}, 1);
  frames_[3] = fra.box;
  frames_[4] = fra2;
  // (the second frame holds the channel's inputs alone)
  channelInputs_[kTabCom1_2 - kTabCom1].push_back(fra2);
  AddChannelPage(p, U("通信(2)"));
}

void BscEditorWindow::BuildCom2Page() {
  // The frame takes the room the grid leaves.
  ChannelPage p = MakeChannelPage("grdCom2", CaptionsOf(kCom3Rows, Com3Caption), 1);
  grdCom2_ = p.grid;
  const EditFrame fra = NewEditFrame(p, kTabCom2, "fraCom2Data", "cboCom2Ch");
  cboCom2Ch_ = fra.channel;
  // The label and box of each row of the grid, set out below.
  std::vector<std::pair<QWidget*, QWidget*>> pairs(kCom3Rows);
  // Boxes and lists are numbered apart here too; each is put in `pairs` at its grid row, so Tab
  // and layout follow the grid and not the order of creation.
  for (int i = 0; i < kCom3Boxes; ++i) {
    com2Text_[i] = new QLineEdit(fra.box);
    com2Text_[i]->setObjectName(QString("txtCom2Data_%1").arg(i));
    ui::LimitTyping(com2Text_[i], 5);
    // A number: a half-second timer with its point, a counter its "A" too.
    ui::TakesDigitsAnd(com2Text_[i], (Com3TextTakesPoint(i) ? ui::kNumberPoint : 0u) |
                                         (Com3TextTakesA(i) ? ui::kNumberLetterA : 0u));
    KeepRoomForValues(p.grid, Com3TextRow(i), com2Text_[i], cboCom2Ch_, 0);
    pairs[static_cast<std::size_t>(Com3TextRow(i))] = {Com3Label(fra.box, Com3TextRow(i)), com2Text_[i]};
    connect(com2Text_[i], &QLineEdit::textChanged, this, [this, i] { OnCom2Text(i); });
    RedrawOnLeaving(com2Text_[i], kTabCom2);
  }
  for (int j = 0; j < kCom3Lists; ++j) {
    com2Data_[j] = MakeCombo(fra.box, QString("cboCom2Data_%1").arg(j));
    com2Data_[j]->addItem(ui::FromCp932(Com3ListItem(0)));
    com2Data_[j]->addItem(ui::FromCp932(Com3ListItem(1)));
    com2Data_[j]->setCurrentIndex(-1);
    pairs[static_cast<std::size_t>(Com3ListRow(j))] = {Com3Label(fra.box, Com3ListRow(j)), com2Data_[j]};
    KeepRoomForValues(p.grid, Com3ListRow(j), com2Data_[j], cboCom2Ch_, 0);
    connect(com2Data_[j], &QComboBox::currentIndexChanged, this, [this, j] { OnCom2Item(j); });
  }
  // The rows in two columns, so that the frame shows beside the grid.
  FlowPairs(fra.rows, 1, pairs, 2);
  frames_[5] = fra.box;
  AddChannelPage(p, U("通信(3)"));
}

void BscEditorWindow::BuildModemPage() {
  ChannelPage p = MakeChannelPage("grdModem", CaptionsOf(kModemItems, ModemCaption), 0);
  grdModem_ = p.grid;
  const EditFrame fra = NewEditFrame(p, kTabModem, "fraMODEM", "cboModemCh", "ModemCHl");
  cboModemCh_ = fra.channel;
  // Combo i, grid row i and entry i of the modem table share one number, which OnModemItem hands
  // on to WriteModemItem unchanged.
  for (int i = 0; i < kModemItems; ++i) {
    auto* label = new QLabel(ui::FromCp932(ModemCaption(i)), fra.box);
    label->setObjectName(QString("MIU_Label_%1").arg(i));
    modem_[i] = MakeCombo(fra.box, QString("MIU_para_%1").arg(i));
    for (const auto& t : ModemListItems(i)) modem_[i]->addItem(ui::FromCp932(t));
    modem_[i]->setCurrentIndex(-1);
    fra.rows->addWidget(label, i + 1, 0);
    fra.rows->addWidget(modem_[i], i + 1, 1);
    KeepRoomForValues(p.grid, i, modem_[i], cboModemCh_, 0);
    connect(modem_[i], &QComboBox::currentIndexChanged, this, [this, i] { OnModemItem(i); });
  }
  frames_[6] = fra.box;
  AddChannelPage(p, U("ﾓﾃﾞﾑ"));
}

BscEditorWindow::ChannelPage BscEditorWindow::MakeChannelPage(const char* gridName, const QStringList& captions,
                                                              int editStretch) {
  ChannelPage p;
  // Made without a parent; AddChannelPage hands it to AddPage once its two sides are complete.
  p.page = new QWidget;
  auto* sides = new QHBoxLayout(p.page);
  p.gridSide = new QVBoxLayout;
  p.editSide = new QVBoxLayout;
  sides->addLayout(p.gridSide);
  sides->addLayout(p.editSide, editStretch);
  p.grid = MakeGrid(p.page, gridName, captions);
  p.gridSide->addWidget(p.grid);
  return p;
}

BscEditorWindow::EditFrame BscEditorWindow::NewEditFrame(ChannelPage& p, int tab, const char* name,
                                                         const char* channelName, const char* labelName) {
  EditFrame f;
  f.box = new QGroupBox(U("ﾃﾞｰﾀ編集"), p.page);
  f.box->setObjectName(name);
  p.editSide->addWidget(f.box);
  auto* head = new QGridLayout(f.box);
  auto* label = new QLabel(U("編集対象 CH"), f.box);
  if (labelName != nullptr) label->setObjectName(labelName);
  head->addWidget(label, 0, 0);
  f.channel = MakeCombo(f.box, channelName);
  head->addWidget(f.channel, 0, 1);
  // Captures the tab number and not the sheet, because sheets_ is filled only after the pages are
  // built; OnChannel looks the sheet up when the signal arrives.
  connect(f.channel, &QComboBox::currentIndexChanged, this, [this, tab] { OnChannel(tab); });
  f.rows = ChannelInputRows(head);
  // Records the widget that carries the input rows under this tab's index. The constructor passes
  // the list to AddChannelTab together with the channel combo.
  channelInputs_[static_cast<std::size_t>(tab - kTabCom1)].push_back(f.rows->parentWidget());
  return f;
}

void BscEditorWindow::AddChannelPage(const ChannelPage& p, const QString& caption) {
  p.gridSide->addStretch();
  p.editSide->addStretch();
  AddPage(p.page, caption);
}

void BscEditorWindow::RedrawOnLeaving(QLineEdit* box, int tab) {
  // While the user types, the grid cell holds the raw text. When the box is left or Enter is
  // pressed, cell and box are drawn again from the record, so both then show the value as it was
  // stored.
  connect(box, &QLineEdit::editingFinished, this, [this, tab] {
    const int ch = Sheet(tab).channel->currentIndex();
    if (Loaded() && ch >= 0) Redraw(tab, ch);
  });
}

// ---- channel sheets ---------------------------------------------------------------

void BscEditorWindow::DispSheet(int tab) {
  // The order matters. The cells are drawn first, because most frames are filled from them; the
  // speed list is rebuilt before the frame, or the channel's speed would be looked up in the list
  // of another line type; the line type is shown last. Without a loaded slot the grid stays blank
  // and the frame is emptied.
  const ChannelSheet& s = Sheet(tab);
  DispGuard guard(DispFlag());
  ClearGrid(s.grid);
  if (!Loaded()) {
    DispInp(tab, -1);
    return;
  }
  // CH1 always; CH2 on a slot other than 0 (or on every slot); CH3 and CH4
  // where the model has them.
  DispCh(tab, 0);
  if (Env().app.CurSlot != 0 || s.ch2OnSlot0) {
    DispCh(tab, 1);
    if (Env().app.ModelKind != 3) {
      DispCh(tab, 2);
      DispCh(tab, 3);
    }
  }
  if (s.beforeFrame != nullptr) (this->*s.beforeFrame)();
  DispInp(tab, s.channel->currentIndex());
  if (s.afterFrame != nullptr) (this->*s.afterFrame)();
}

void BscEditorWindow::DispCh(int tab, int ch) {
  if (ch < 0 || ch > 3) return;
  const ChannelSheet& s = Sheet(tab);
  DispGuard guard(DispFlag());
  const BscChannels chs = Channels();
  for (int r = 0; r < s.grid->rowCount(); ++r) SetCell(s.grid, r, ch, ui::FromUnit(s.cell(r, chs, ch)));
}

void BscEditorWindow::DispInp(int tab, int ch) {
  const ChannelSheet& s = Sheet(tab);
  DispGuard guard(DispFlag());
  // The guard keeps this change from running OnChannel, which would call DispInp again.
  s.channel->setCurrentIndex(ch);
  if (ch >= 0) {
    (this->*s.fill)(ch);
    return;
  }
  // With no channel the inputs are emptied, still under the guard so that nothing is stored. Where
  // clearEnables is set they are enabled again too, since the channel shown before may have left
  // some of them disabled.
  for (QComboBox* c : s.lists) {
    c->setCurrentIndex(-1);
    if (s.clearEnables) c->setEnabled(true);
  }
  for (QLineEdit* t : s.boxes) {
    t->setText({});
    if (s.clearEnables) t->setEnabled(true);
  }
}

void BscEditorWindow::FrameFromColumn(int tab, int ch, int (*listRow)(int), std::span<const bool> listOn,
                                      int (*boxRow)(int), std::span<const bool> boxOn) {
  const ChannelSheet& s = Sheet(tab);
  // Takes the values from the cells and not from the bytes, so DispCh must have drawn the column
  // before. listOn and boxOn need an entry for each list and box of the sheet; a sheet without
  // boxes, like communication (1), may pass a null boxRow and an empty boxOn, because the second
  // loop then never runs.
  for (std::size_t j = 0; j < s.lists.size(); ++j) {
    QComboBox* c = s.lists[j];
    ui::ChooseCellItem(c, Cell(s.grid, listRow(static_cast<int>(j)), ch));
    c->setEnabled(listOn[j]);
  }
  for (std::size_t i = 0; i < s.boxes.size(); ++i) {
    s.boxes[i]->setText(Cell(s.grid, boxRow(static_cast<int>(i)), ch));
    s.boxes[i]->setEnabled(boxOn[i]);
  }
}

int BscEditorWindow::EditedCh(int tab) {
  // The common gate of the input handlers: -1 while a fill is running, without a loaded slot and
  // without a chosen channel. A handler that gets -1 must write nothing, as the change did not
  // come from an edit of a channel.
  const int ch = Sheet(tab).channel->currentIndex();
  return DispFlag() != 0 || !Loaded() ? -1 : ch;
}

int BscEditorWindow::Typed(int tab, const QLineEdit* box, int row) {
  const int ch = EditedCh(tab);
  // Copies the text as typed into the cell, so that the grid follows each key. Storing it is left
  // to the caller, which uses the returned channel or stops at -1.
  if (ch >= 0) SetCell(Sheet(tab).grid, row, ch, box->text());
  return ch;
}

void BscEditorWindow::Redraw(int tab, int ch) {
  // Column first, then frame: FrameFromColumn reads the cells that DispCh has just written.
  DispCh(tab, ch);
  DispInp(tab, ch);
}

void BscEditorWindow::Stored(int tab, int ch) {
  // The whole column is drawn again and not just the changed row, since storing one item can
  // change other rows or which inputs are enabled.
  Redraw(tab, ch);
  MarkModified();
}

void BscEditorWindow::OnChannel(int tab) {
  if (DispFlag() != 0) return;
  QComboBox* combo = Sheet(tab).channel;
  if (Sheet(tab).adapterChannels) {
    // On INS direct only the channels named in the adapter pattern may be edited. With the pattern
    // "CH1  CH2", choosing CH3 shows the message and puts the previous index back under the guard,
    // so that the restored choice is not handled as a new one.
    if (opt_[1]->isChecked() && combo->currentIndex() >= 0 &&
        !cboTach_->currentText().contains(combo->currentText(), Qt::CaseInsensitive)) {
      Message(kUnusedChannelMsg, true);
      DispGuard guard(DispFlag());
      combo->setCurrentIndex(prevChIndex_);
    }
    // Kept after the test, so it holds an accepted or restored choice and never the refused one.
    prevChIndex_ = combo->currentIndex();
  }
  DispInp(tab, combo->currentIndex());
}

// ---- modem ------------------------------------------------------------------------

void BscEditorWindow::FillModemFrame(int ch) {
  const BscChannels chs = Channels();
  for (int i = 0; i < kModemItems; ++i) {
    const ModemParam p = GetModemParam(chs, ch, i);
    // Reads the bytes directly and not the cells, because a cell may hold a short form that is no
    // list text, such as 100秒. A field value without a list item gives index -1 and an empty
    // combo.
    modem_[i]->setCurrentIndex(p.listIndex);
    modem_[i]->setEnabled(p.enabled);
  }
}

void BscEditorWindow::OnModemItem(int item) {
  const int ch = EditedCh(kTabModem);
  const int k = modem_[item]->currentIndex();
  // -1 is no list item: there is nothing to store when the combo has no choice.
  if (ch < 0 || k < 0) return;
  BscChannels chs = Channels();
  WriteModemItem(chs, ch, item, k);
  Stored(kTabModem, ch);
}

// ---- state helpers --------------------------------------------------------------

BscChannels BscEditorWindow::Channels() {
  // The result is a view of the record and not a copy, so a write through it changes the slot at
  // once and a view taken earlier sees later changes. The clamp keeps the index inside stdRecords
  // for any CurSlot; whether the slot may be edited is for Loaded() to say.
  const int slot = std::clamp<int>(Env().app.CurSlot, 0, kSetupSlotCount - 1);
  return BscChannels::Of(Env().setup.stdRecords[static_cast<std::size_t>(slot)]);
}

bool BscEditorWindow::Loaded() {
  // Tests the range instead of clamping it, so a slot number outside the table counts as not
  // loaded.
  const int slot = Env().app.CurSlot;
  return slot >= 0 && slot < kSetupSlotCount && Env().setup.SlotLoaded[static_cast<std::size_t>(slot)] != 0;
}

// False while a slot is being shown, even in an enabled window. ChooseLineType and OnTach serve
// both display and user choice and use this to tell them apart.
bool BscEditorWindow::EditEnabled() { return isEnabled() && !inSlotDisplay_; }

int BscEditorWindow::LastCh() { return LastChannel(Env().app.ModelKind); }

void BscEditorWindow::Message(const std::string& text, bool exclamation) {
  if (!Env().dialogs) return;
  MessageRequest req;
  req.text = text;
  req.title = Env().app.AppTitle;
  req.icon = exclamation ? MsgIcon::Exclamation : MsgIcon::None;
  Env().dialogs->Message(req);
}

void BscEditorWindow::MarkModified() {
  // Display runs the same methods as a user's choice; this test keeps it from marking the slot as
  // changed.
  if (!inSlotDisplay_) MarkIfChanged();
}

void BscEditorWindow::SetModemTab(bool on) {
  // A disabled modem tab cannot stay the current one: the overview is shown
  // instead, as a switch that runs no page check.
  DispGuard guard(DispFlag());
  if (!on && Tabs()->currentIndex() == kTabModem) Tabs()->setCurrentIndex(0);
  Tabs()->setTabEnabled(kTabModem, on);
}

void BscEditorWindow::FlagDefaultAll() { SetRecordFlagDefault(Ctx(), -1); }

void BscEditorWindow::SetTauFromMenus() {
  // Needs both the INS direct line type and a LAN connection. It reads the line type from the
  // bytes, so the bytes of a new choice have to be written before the call.
  const bool on = LineTypeOf(Channels()) == kLineInsDirect && Env().app.ConnIsLan != 0;
  if (Env().mainWindow) {
    Env().mainWindow->SetMenu("menuMainMaintTAUFROM", MenuProp::Enabled, on);
    Env().mainWindow->SetMenu("menuMainCeTAUFROM", MenuProp::Enabled, on);
  }
}

void BscEditorWindow::FillSpeedList() {
  DispGuard guard(DispFlag());
  // Emptying the list also drops the chosen speed, and the combo is left at -1. The caller has to
  // fill the frame afterwards to show the channel's speed again; the guard keeps the steps between
  // from being stored.
  com1Data_[2]->clear();
  for (const auto& s : SpeedList(LineTypeOf(Channels()))) com1Data_[2]->addItem(QString::fromStdString(s));
  com1Data_[2]->setCurrentIndex(-1);
}

// ---- frame ----------------------------------------------------------------------

void BscEditorWindow::DispSheets() {
  // Set for the whole run, so that EditEnabled() is false and MarkModified() does nothing in all
  // that the sheets call.
  inSlotDisplay_ = true;
  {
    BscChannels chs = Channels();
    // Runs before the sheets are drawn, so that the cells show the adjusted bytes. With 0 the X.21
    // defaults are not written over the slot's own values.
    LXUchange(chs, Env().app.ModelKind, 0);
  }
  // Communication (1) has to come first: its afterFrame step ends in ChooseLineType, which can
  // still adjust bytes that the later sheets show, such as the modem bits.
  for (int tab = kTabCom1; tab <= kTabModem; ++tab) DispSheet(tab);
  SetModemTab(LineTypeOf(Channels()) == kLineModemDirect);
  inSlotDisplay_ = false;
}

std::int32_t BscEditorWindow::CheckOwnSheets(std::int16_t slot) {
  // The first sheet with an error decides the code; communication (2) is checked only when
  // communication (1) returns 0.
  const std::int32_t code = CheckSetupCom1(Ctx(), slot);
  return code != 0 ? code : CheckSetupCom1_2(Ctx(), slot);
}

std::int32_t BscEditorWindow::CheckOwnTab(int tab, std::int16_t slot) {
  if (tab == kTabCom1) return CheckSetupCom1(Ctx(), slot);
  if (tab == kTabCom1_2) return CheckSetupCom1_2(Ctx(), slot);
  return 0;
}

void BscEditorWindow::PrintGrid(PrintSink& out, QTableWidget* grid, int grd, int firstRow, int endRow, bool heading) {
  const auto which = static_cast<BscGrid>(grd);
  // The headings are needed even when they are not printed, as their lengths give the column
  // widths of the rows.
  const auto headings = GridHeadings(which);
  const int extra = GridExtraWidth(which);
  if (heading) PrintText(out, GridPrintLine(headings, headings, extra, true));
  // endRow is exclusive and limited to the rows the grid has, so a range beyond the end prints
  // fewer lines.
  for (int r = firstRow; r < std::min(endRow, grid->rowCount()); ++r) PrintText(out, GridPrintLine(GridRow(grid, r), headings, extra, false));
}

std::vector<std::string> BscEditorWindow::GridRow(QTableWidget* grid, int r) {
  // Puts the caption from the grid's header in front of the four channel cells. That makes the
  // five columns that GridHeadings describes; a row without a header item gets an empty caption.
  std::vector<std::string> cells{ui::ToCp932(grid->verticalHeaderItem(r) ? grid->verticalHeaderItem(r)->text() : QString())};
  for (int c = 0; c < 4; ++c) cells.push_back(ui::ToCp932(Cell(grid, r, c)));
  return cells;
}

void BscEditorWindow::PrintProc() {
  PrintSink& out = Printer();
  const SheetWindow w{Widgets(), ui::ToCp932(windowTitle()), GetLayout().tabs};
  // A command-line run leaves out the user information at the start and prints the SNMP and SNTP
  // parts only on request.
  const bool param = Env().app.CmdLineMode != 0;
  EditorPrintJob job(Env().hooks, 8);
  // Each part ends with two empty lines and a step of the progress.
  const auto partDone = [&] {
    PrintLines(out, "", 2);
    job.Step();
  };
  if (!param) {
    PrintUserInfo(out, ProgramUserInfo());
    partDone();
  }
  PrintGatewayTab(out, w);
  partDone();
  PrintPageStart(out);
  PrintTcpParamTab(out, w);
  partDone();
  // Communication (1): the line type, the adapter choice, the grid.
  PrintTabHeading(out, w, kTabCom1);
  std::string line = ui::ToCp932(findChild<QLabel*>("labelLXU")->text());
  // ChooseLineType checks one button and clears the others, so the first checked one is the answer
  // whatever the order. With none checked the label is printed alone.
  for (int i : {3, 1, 2, 0}) {
    if (opt_[i]->isChecked()) {
      line += ui::ToCp932(opt_[i]->text());
      break;
    }
  }
  PrintText(out, line);
  PrintText(out, ui::ToCp932(findChild<QLabel*>("labelKOBInit")->text() + lblKobInitValue_->text()));
  const QString tach = findChild<QLabel*>("lblTACH")->text();
  // The pattern and its note belong to INS direct only; for another line type just the label is
  // printed.
  PrintText(out, ui::ToCp932(opt_[1]->isChecked() ? tach + cboTach_->currentText() + "[" + lblTachNote_->text() + "]"
                                                  : tach));
  PrintText(out, "");
  PrintGrid(out, grdCom1_, static_cast<int>(BscGrid::Com1), 0, grdCom1_->rowCount(), true);
  partDone();
  // Communication (2): the table, the two address rows as address lines,
  // then the rest of the table.
  PrintPageStart(out);
  PrintTabHeading(out, w, kTabCom1_2);
  const int com2 = static_cast<int>(BscGrid::Com2);
  const auto headings = GridHeadings(BscGrid::Com2);
  PrintGrid(out, grdCom1_2_, com2, 0, kCom2OwnAddressRow, true);
  // The own address and sub-address can have 32 and 40 digits, while a channel column of this
  // table is 10 + 2 = 12 bytes wide. They are therefore taken out of the table and printed with
  // one line a channel.
  for (int r : {kCom2OwnAddressRow, kCom2OwnAddressRow + 1}) {
    PrintText(out, "");
    // GridAddressLines counts channels from 1, so the last index is raised by one: model kind 3
    // prints two lines, the others four.
    for (const auto& l : GridAddressLines(GridRow(grdCom1_2_, r), headings, GridExtraWidth(BscGrid::Com2), LastCh() + 1))
      PrintText(out, l);
  }
  // Continues the table after the two address rows; its heading was printed with the first part.
  PrintGrid(out, grdCom1_2_, com2, kCom2OwnAddressRow + 2, grdCom1_2_->rowCount(), false);
  partDone();
  PrintTabHeading(out, w, kTabCom2);
  PrintGrid(out, grdCom2_, static_cast<int>(BscGrid::Com3), 0, grdCom2_->rowCount(), true);
  partDone();
  // Decided from the bytes, by the same test that enables the modem tab in DispSheets.
  if (LineTypeOf(Channels()) == kLineModemDirect) {
    PrintTabHeading(out, w, kTabModem);
    PrintGrid(out, grdModem_, static_cast<int>(BscGrid::Modem), 0, grdModem_->rowCount(), true);
    partDone();
  }
  // An interactive print always has these two parts; a command-line run needs SntpSnmpMode 1 for
  // them.
  if (!param || Env().app.SntpSnmpMode == 1) {
    PrintPageStart(out);
    PrintSnmpTab(out, w);
    partDone();
    PrintSntpTab(out, w);
    partDone();
  }
  PrintNewPage(out);
}

bool BscEditorWindow::ChCopyOffered(int /*tab*/) {
  // No channel copy on an INS direct line, also before its bytes are stored.
  return opt_[kLineInsDirect] == nullptr || !opt_[kLineInsDirect]->isChecked();
}

void BscEditorWindow::DispTab(int tab) {
  if (tab >= kTabCom1 && tab <= kTabModem) DispSheet(tab);
}

// ---- communication (1) ----------------------------------------------------------

void BscEditorWindow::ShowLineType() {
  // Sets the flags as if the stored line type had been in force before, then lets ChooseLineType
  // bring the controls into line with it. For an X.21 slot lxuFlag_ is then already true, which
  // keeps the X.21 defaults from being written over the slot's values.
  const std::int16_t kind = LineTypeOf(Channels());
  // Showing the line type writes nothing and does not mark the slot.
  const bool wasDisplaying = inSlotDisplay_;
  inSlotDisplay_ = true;
  lxuFlag_ = kind == kLineX21Call;
  modemFlag_ = kind == kLineModemDirect;
  x21Flag_ = kind == kLineX21Call;
  ChooseLineType(kind);
  // Puts back the former state instead of false, since DispSheets may still be showing the
  // remaining sheets.
  inSlotDisplay_ = wasDisplaying;
  // "TAU-FROMﾛｰﾄﾞ" / "通常"
  lblKobInitValue_->setText(Channels().Get(0, kOffInitMode) != 0 ? U("TAU-FROMﾛｰﾄﾞ")
                                                                  : U("通常"));
}

void BscEditorWindow::FillCom1Frame(int ch) {
  const auto en = Com1Enabled(Channels(), ch, LineTypeOf(Channels()));
  // Only the enabled flags are worked out from the bytes here; the values come from the cells, row
  // i for combo i. The sheet has no text boxes.
  FrameFromColumn(kTabCom1, ch, [](int i) { return i; }, en, nullptr, {});
  // The speed to return to when OnCom1Item refuses a choice.
  prevCom1DataIndex_ = com1Data_[2]->currentIndex();
}

void BscEditorWindow::ChooseLineType(std::int16_t kind) {
  BscChannels chs = Channels();
  const std::int16_t model = Env().app.ModelKind;
  // Separates a user's choice from display. Display updates the controls in the same way but skips
  // the writes below that are bound to `en`.
  const bool en = EditEnabled();
  // Used only at the end for the other line types. INS direct asks the combo again there, because
  // the adapter choice may have taken the channel out of it.
  const int sel = cboCom1Ch_->currentIndex();
  // The line type bytes are written first, because the calls further down, SetTauFromMenus and
  // FillSpeedList among them, read the line type back from the record.
  if (en) {
    WriteLineTypeBytes(chs, kind, model);
    if (kind == kLineX21Call) ClearChBit6All(chs, model);
  }
  if (kind == kLineX21Call) {
    // lxuFlag_ tells whether X.21 call was already in force. Choosing it on a V.25 bis slot passes
    // 1 and writes the defaults; choosing or showing it again passes 0, which keeps values changed
    // since then.
    LXUchange(chs, model, lxuFlag_ ? 0 : 1);
    lxuFlag_ = true;
  } else if (en) {
    // x21Flag_ still tells about the line type before this choice, so it has to be read before it
    // is cleared below.
    if (x21Flag_) ResetX21Leftovers(chs);
    else if (kind == kLineV25bis) SetIncBitAll(chs, false);
  }
  if (kind != kLineInsDirect || en) MarkModified();
  x21Flag_ = false;
  {
    DispGuard guard(DispFlag());
    // Sets all four buttons from `kind`, because this method is also called without a click, from
    // ShowLineType and after a protocol reload.
    for (int i = 0; i < 4; ++i) opt_[i]->setChecked(i == kind);
  }
  const bool ins = kind == kLineInsDirect;
  // Runs OnTach when a pattern was chosen; at -1 that empties the note and returns before it
  // touches any byte.
  if (!ins) cboTach_->setCurrentIndex(-1);
  for (const char* name : {"cboTACH", "lblTACH", "labelKOBInit", "lblKOBInitValue"})
    if (auto* w = findChild<QWidget*>(name)) w->setEnabled(ins);
  // The channel copy follows the line type.
  SetCopyButtons();
  SetTauFromMenus();
  // From here to the redraw further down the speed combo shows no choice.
  FillSpeedList();
  SetModemTab(kind == kLineModemDirect);
  if (ins) {
    lxuFlag_ = false;
    // The adapter pattern is found from the used and public bits of the channels. When that
    // changes the combo, OnTach applies the pattern, including its allowed speeds.
    ApplyTachFromBytes();
    if (en) {
      SetIncBitModel(chs, model, true);
      FlagDefaultAll();
    }
    // The refilled speed list shows the chosen channel's speed again, also
    // where the adapter choice stayed as it was and so redrew nothing.
    if (cboCom1Ch_->currentIndex() >= 0) Redraw(kTabCom1, cboCom1Ch_->currentIndex());
  }
  if (kind == kLineModemDirect) {
    if (en) SetIncBitAll(chs, true);
    // Not bound to `en`: showing a modem-direct slot applies these bits too. It follows
    // SetIncBitAll, and both act on all four channels.
    ApplyModemBits(chs);
  }
  if (kind == kLineX21Call || kind == kLineModemDirect)
    for (int ch = 0; ch <= 3; ++ch) DispCh(kTabCom1, ch);
  // OnCom1Item reads this after a protocol reload to know that the modem-direct settings have to
  // be applied again.
  modemFlag_ = kind == kLineModemDirect;
  if (kind == kLineX21Call) x21Flag_ = true;
  // Without a chosen channel there is no frame to refresh, and the steps in this block are left
  // out together.
  if (!ins && sel >= 0) {
    Redraw(kTabCom1, sel);
    if (kind != kLineX21Call) lxuFlag_ = false;
    if (en) FlagDefaultAll();
  }
}

void BscEditorWindow::ApplyTachFromBytes() {
  const std::int16_t code = TachPatternCode(Channels(), Env().app.ModelKind);
  // The item order need not match the codes, so the item is found by its data. A code that the
  // model does not offer gives -1, which leaves the combo without a choice.
  const int idx = cboTach_->findData(code);
  cboTach_->setCurrentIndex(idx);  // runs the adapter choice when it changes
}

void BscEditorWindow::OnTach() {
  const int idx = cboTach_->currentIndex();
  const std::int16_t model = Env().app.ModelKind;
  const std::int16_t code = idx < 0 ? 0 : static_cast<std::int16_t>(cboTach_->itemData(idx).toInt());
  lblTachNote_->setText(idx < 0 ? QString() : ui::FromCp932(TachNote(model, code)));
  // No pattern means no byte effects. This is the way out when ChooseLineType empties the combo
  // for another line type.
  if (idx < 0) return;
  const QString text = cboTach_->itemText(idx);
  // Has to come before the redraw at the end, which would otherwise fill the frame for a channel
  // that the new pattern does not use.
  if (!text.contains(cboCom1Ch_->currentText(), Qt::CaseSensitive)) {
    // A channel the pattern does not use is no longer chosen: each sheet's
    // choice of no channel runs as the user's does and empties its inputs.
    cboCom1Ch_->setCurrentIndex(-1);
    cboCom1_2Ch_->setCurrentIndex(-1);
    cboCom2Ch_->setCurrentIndex(-1);
  }
  BscChannels chs = Channels();
  // Does not look at DispFlag(), so it runs for display as well; EditEnabled() tells the rule
  // which of the two it is. tachSpeedAllowed_ is filled here and decides later in OnCom1Item which
  // speeds may be chosen. A speed is reported only when the check is not forced, so the message
  // belongs to showing a slot and not to a user's choice of pattern.
  const TachResult r = ApplyTachChoice(chs, model, text.toStdString(), code, EditEnabled(), tachSpeedAllowed_);
  if (r.speedMessage) Message(kSpeedCorrectedMsg, true);
  // A pattern changes the used bits of all four channels, so each column is drawn again, and the
  // frame after them because it reads the cells.
  for (int ch = 0; ch <= 3; ++ch) DispCh(kTabCom1, ch);
  if (cboCom1Ch_->currentIndex() >= 0) DispInp(kTabCom1, cboCom1Ch_->currentIndex());
}

void BscEditorWindow::OnCom1Item(int index) {
  const int ch = EditedCh(kTabCom1);
  const int k = com1Data_[index]->currentIndex();
  if (ch < 0 || k < 0) return;
  const bool ins = opt_[1]->isChecked();
  if (index == 2 && ins) {
    // The flags cover the eight INS-direct speeds, so the index is tested before it is used. If
    // the pattern allows items 0 to 3, choosing item 5 shows the message and the combo returns to
    // the speed before.
    if (k >= 8 || tachSpeedAllowed_[static_cast<std::size_t>(k)] == 0) {
      Message(SheetMsgText(SheetMsg::SpeedRefused), true);
      const int back = prevCom1DataIndex_;
      {
        // The guard keeps the return from running this handler; whether the restored speed is
        // stored is decided separately below.
        DispGuard guard(DispFlag());
        com1Data_[2]->setCurrentIndex(back);
      }
      // The restored speed is stored like a choice when the pattern allows it.
      if (back >= 0 && back < 8 && back != k && tachSpeedAllowed_[static_cast<std::size_t>(back)] != 0)
        OnCom1Item(2);
      return;
    }
    // Moves on only after the speed has passed the test, so a refused choice never becomes the one
    // to return to.
    prevCom1DataIndex_ = k;
  }
  BscChannels chs = Channels();
  const SetupCtx ctx = Ctx();
  const int slot = Env().app.CurSlot;
  if (index == 0) {
    if (KIoffCheck(chs, ch) && k == 2) {
      MessageRequest req;
      req.text = SheetMsgText(SheetMsg::ProtocolRefused);
      if (Env().dialogs) Env().dialogs->Message(req);
      return;
    }
    // Item 3 has no definition to load. It writes nothing, and Stored at the end shows the
    // channel's unchanged protocol again.
    if (k != 3) {
      if (ReadDefFile(ctx, slot, 0) == 0) {
        // Without its definition file the channel keeps its values, and the
        // choice shows them again.
        ShowDefFileFailure(ctx);
        DispInp(kTabCom1, ch);
        return;
      }
      // Everything to be kept is read before ApplyDefToSlot, because `chs` is a view of the record
      // and shows the new bytes after the reload.
      const bool keep = LineTypeOf(chs) == kLineInsDirect;
      const bool pub = chs.Bit(ch, kOffLineKind, 1);
      const bool inc = chs.Bit(ch, kOffHeader, 6);
      // Bytes 368-383 and the adapter area 384-479 survive the reload.
      constexpr int kKeptA = 368;
      constexpr int kKeptB = static_cast<int>(kOffTaUnused);
      // CopyBytesOut takes an inclusive last index: this copy holds bytes 368 to 383, 16 bytes,
      // and the next one 384 to 479, 96 bytes. The first range includes the line type bytes 370
      // and 371.
      const auto a = CopyBytesOut(chs.Image(ch), kKeptA, kKeptB - 1);
      const auto b = CopyBytesOut(chs.Image(ch), kKeptB, 479);
      const std::uint8_t speed = chs.Get(ch, kOffSpeed);
      const std::uint8_t lk = chs.Get(ch, kOffLineKind);
      ApplyDefToSlot(ctx, 0, k, slot, ch);
      // Sets again on this channel what an X.21 call needs on top of the loaded definition, and
      // writes the line type bytes on each channel up to the model's last.
      if (opt_[2]->isChecked()) {
        chs.Set(ch, kOffHeader, static_cast<std::uint8_t>(chs.Get(ch, kOffHeader) | 0x80));
        chs.Set(ch, kOffV25Char, 43);
        chs.Set(ch, kOffTimer115, 6);
        chs.Set(ch, kOffTimer118, 4);
        chs.Set(ch, kOffTimer119, 12);
        WriteLineTypeBytes(chs, kLineX21Call, Env().app.ModelKind);
      }
      // An INS-direct channel keeps what the adapter pattern has decided: its public bit, INC, the
      // two saved areas and the speed. Bytes 10, 15 and 16 lie outside the saved areas and are
      // therefore restored singly.
      if (keep) {
        chs.SetBit(ch, kOffLineKind, 1, pub);
        chs.SetBit(ch, kOffHeader, 6, inc);
        CopyBytesIn(chs.MutableImage(ch), a, kKeptA);
        CopyBytesIn(chs.MutableImage(ch), b, kKeptB);
        chs.Set(ch, kOffSpeed, speed);
        // Takes bit 7 from the old byte and the rest from the current one, in which bit 1 is
        // already restored. An old 0x82 and a loaded 0x04 become 0x06 through SetBit and 0x86
        // here.
        chs.Set(ch, kOffLineKind, static_cast<std::uint8_t>((chs.Get(ch, kOffLineKind) & 0x7F) | (lk & 0x80)));
      }
      // Puts the modem-direct line type, INC and modem bits back on top of the loaded definition,
      // which may have replaced them.
      if (modemFlag_) ChooseLineType(kLineModemDirect);
    }
  } else {
    Com1Env env;
    env.lineType = LineTypeOf(chs);
    env.modelKind = Env().app.ModelKind;
    env.insSelected = ins;
    const WriteOutcome out = WriteCom1Item(chs, ch, index, k, env);
    // Nothing was stored, so the column is not drawn again and the slot is not marked.
    if (!out.written) return;
    if (out.msg == SheetMsg::HeaderPowerOnOff && Env().dialogs) {
      MessageRequest req;
      req.text = SheetMsgText(out.msg);
      req.title = kAppTitleStart;
      req.icon = MsgIcon::Exclamation;
      req.systemModal = true;
      Env().dialogs->Message(req);
    }
    // Applies to this channel alone, where FlagDefaultAll passes -1 in place of a channel.
    if (out.flagDefault) SetRecordFlagDefault(ctx, ch);
  }
  Stored(kTabCom1, ch);
}

// ---- communication (2) ----------------------------------------------------------

void BscEditorWindow::FillCom1_2Frame(int ch) {
  BscChannels chs = Channels();
  // Which inputs can be used depends on the other bytes of the channel and on the line type, so it
  // is worked out again at each fill; Redraw after a stored item brings it up to date.
  const Com2Enabled en = Com2EnabledFor(chs, ch, LineTypeOf(chs));
  FrameFromColumn(kTabCom1_2, ch, Com2ListRow, en.lists, Com2TextRow, en.boxes);
  // 回路Ι監視 shows no choice where it cannot be used; CS監視 is switched
  // off where it cannot be (the record only: the slot's mark stays).
  if (!en.lists[8]) com1_2Data_[8]->setCurrentIndex(-1);
  if (en.clearCsMonitor) ClearChBit6(chs, ch);
  // (the addresses may be longer than their boxes)
  for (QLineEdit* t : {com1_2Text_[3], com1_2Text_[4]}) t->setToolTip(t->text());
}

void BscEditorWindow::OnCom1_2Item(int index) {
  const int ch = EditedCh(kTabCom1_2);
  const int k = com1_2Data_[index]->currentIndex();
  if (ch < 0) return;
  BscChannels chs = Channels();
  std::string lpad;
  const WriteOutcome out = WriteCom2Item(chs, ch, index, k, &lpad);
  if (!out.written) return;
  if (out.msg != SheetMsg::None) Message(SheetMsgText(out.msg), true);
  // Set without a guard on purpose of effect: a changed text runs OnCom1_2Text(6), which stores
  // it. Stored below then redraws the column with both changes.
  if (!lpad.empty()) com1_2Text_[6]->setText(QString::fromStdString(lpad));
  Stored(kTabCom1_2, ch);
}

void BscEditorWindow::OnCom1_2Text(int box) {
  // The cell follows the typing even where the rule below stores something else; RedrawOnLeaving
  // brings cell and record together again.
  const int ch = Typed(kTabCom1_2, com1_2Text_[box], Com2TextRow(box));
  if (ch < 0) return;
  const QString text = com1_2Text_[box]->text();
  BscChannels chs = Channels();
  const std::string kept =
      WriteCom2Text(chs, ch, box, ui::ToCp932(text), com1_2Data_[3]->currentIndex() == 0);
  // Only the two address boxes are corrected while typing. The text is replaced only when it
  // differs from what was kept, so that ordinary typing does not move the cursor.
  if ((box == 3 || box == 4) && QString::fromStdString(kept) != text) {
    // Without the guard the corrected text would come back through textChanged and be stored a
    // second time.
    DispGuard guard(DispFlag());
    com1_2Text_[box]->setText(QString::fromStdString(kept));
    com1_2Text_[box]->setToolTip(QString::fromStdString(kept));
  }
  // Marks without Stored: a redraw would set the text of the box again while the user is still
  // typing in it.
  MarkModified();
}

// ---- communication (3) ----------------------------------------------------------

void BscEditorWindow::FillCom2Frame(int ch) {
  const BscChannels chs = Channels();
  const Com3Enabled en = Com3EnabledFor(chs, ch, LineTypeOf(chs));
  // Com3ListRow and Com3TextRow must be the same mappings that BuildCom2Page used for the layout,
  // or an input would show the value of another row.
  FrameFromColumn(kTabCom2, ch, Com3ListRow, en.lists, Com3TextRow, en.boxes);
}

void BscEditorWindow::OnCom2Item(int index) {
  const int ch = EditedCh(kTabCom2);
  if (ch < 0) return;
  BscChannels chs = Channels();
  WriteCom3Item(chs, ch, index, com2Data_[index]->currentIndex());
  Stored(kTabCom2, ch);
}

void BscEditorWindow::OnCom2Text(int box) {
  const int ch = Typed(kTabCom2, com2Text_[box], Com3TextRow(box));
  if (ch < 0) return;
  BscChannels chs = Channels();
  WriteCom3Text(chs, ch, box, ui::ToCp932(com2Text_[box]->text()));
  // As in communication (2), the redraw waits until the box is left.
  MarkModified();
}

// ---- registration -----------------------------------------------------------------

void RegisterBscEditorWindow() {
  MainWindowBase::RegisterChildWindow(static_cast<int>(ChildKind::SetupInfo), [](MainWindowBase& main) -> QWidget* {
    auto hooks = main.MakeDefaultsHooks();
    // Has to be built before `hooks` is moved into the window, as the move empties the local
    // pointer. The object it points to keeps its address and belongs to the window from then on.
    FrameEnv env = ProgramFrameEnv(main, *hooks);
    return new BscEditorWindow(env, std::move(hooks));
  });
}

}  // namespace kiptel::setup
