/*
 * Builds the maintenance information window and fills it from the state held in st_: one record
 * per slot, plus flags saying which parts of it are valid. DispForm redraws the tabs for the
 * current slot, while a click on an interpretation option or a channel choice redraws the traces
 * alone. The flag refreshing_ marks such a redraw and makes the handlers stand back, and
 * listNumber_ remembers the channel last drawn. Reading and saving go through a context made by
 * Ctx, whose callbacks lead back into this window. Printing mixes texts taken from the widgets
 * with grids built afresh from the record.
 */
#include "app/maint/qt/maintinfo.h"
#include "app/services/qt/keys/keyrules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "app/maint/trace_interp.h"
#include "app/maint/view.h"
#include "app/services/appstate.h"
#include "app/services/print.h"
#include "app/services/pathtext.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/elidinglabel.h"
#include "app/services/qt/dialogs/filedlg.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/slotstate_ui.h"
#include "app/services/ui_services.h"
#include "app/shell/windowopen.h"
#include "platform/cp932.h"

namespace kiptel {

namespace {

// Positions in the tab widget, also used to index the pages in the constructor. Position 5 is the
// history tab, whose constant kMaintTabHistory is declared elsewhere. Tabs 2 to 4 also find their
// channel box by tab - 1, so renumbering them moves that link too.
constexpr int kTabErrLog = 0;
constexpr int kTabTrace = 1;
constexpr int kTabPacket = 2;
constexpr int kTabState = 3;
constexpr int kTabTrm = 4;
constexpr int kTabVersion = 6;

// Blocks of a channel in the slot's record (Part of the record layout: line,
// packet/state and TRM trace groups).
constexpr int kPacketGroup = 4;
// A group base plus the channel gives the block: channel 1 has its line trace in block 1, packet
// and state in block 5 and TRM in block 9.
constexpr int kTrmGroup = 8;

// CurSlot is clamped so that the slot arrays can be indexed whatever it holds: -1 gives slot 0,
// and kMaintSlots gives the last slot.
int CurSlotIndex() { return std::clamp<int>(App().CurSlot, 0, kMaintSlots - 1); }
std::size_t CurIx() { return static_cast<std::size_t>(CurSlotIndex()); }
// Does no range check of its own; the callers here pass CurSlotIndex(), which is already clamped.
std::int32_t SlotCode(int slot) { return App().ini.SlotTable[static_cast<std::size_t>(slot)].itejun; }

// The trace grid's own number heading: three half-width and one full-width space.
std::vector<std::string> TraceHeadings() {
  // Works on a copy, so the headings used for printing keep their own first column.
  std::vector<std::string> h = PrintTraceHeadings();
  // The blanks are not decoration: MakeGrid measures the heading text to set the column width, so
  // a shorter string would narrow the number column.
  h[0] = Cp("   　");
  return h;
}

// A display-only grid with the headings of the window design, each column
// aligned as the design aligns it.
QTableWidget* MakeGrid(QWidget* parent, const char* name, const std::vector<std::string>& headings) {
  // kMaintMinGridRows counts the heading row, which here is the table's header and not a table
  // row, hence the - 1.
  auto* g = new QTableWidget(kMaintMinGridRows - 1, static_cast<int>(headings.size()), parent);
  // The name must be set before the headings are aligned below, because CellAlignment looks the
  // alignment up by grid name.
  g->setObjectName(QString::fromLatin1(name));
  g->verticalHeader()->hide();
  g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 4);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  // Scrolling by item makes the scroll bar's value a row number. Page and ShowGrid set that value
  // directly and would land in the wrong place with pixel scrolling.
  g->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  QStringList labels;
  for (const auto& h : headings) labels << ui::FromCp932(h);
  g->setHorizontalHeaderLabels(labels);
  for (int c = 0; c < labels.size(); ++c) {
    auto* head = g->horizontalHeaderItem(c);
    // Row 0 stands for the heading row in CellAlignment, the same numbering ShowGrid uses for its
    // data rows from 1 on.
    head->setTextAlignment(ui::CellAlignment(g->objectName(), 0, c));
    // The heading's blanks set the column's width, as they set its printed width.
    g->setColumnWidth(c, g->fontMetrics().horizontalAdvance(labels[c]) + 12);
  }
  // Keeps room for about six rows, less what the header takes, when the window is made small.
  g->setMinimumHeight(6 * g->verticalHeader()->defaultSectionSize());
  return g;
}

// Shows rows 1.. of `rows` (row 0 is the heading row).
void ShowGrid(QTableWidget* g, const GridRows& rows) {
  // Painting is held back while the cells are replaced, so a long trace does not redraw cell by
  // cell.
  g->setUpdatesEnabled(false);
  g->clearContents();
  // The empty case is tested first because size() is unsigned and the heading row is subtracted:
  // 11 rows give 10 table rows, none give 0.
  g->setRowCount(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    // Cells beyond the grid's columns are dropped, and a short row leaves its remaining cells
    // blank.
    for (std::size_t c = 0; c < rows[r].size() && static_cast<int>(c) < g->columnCount(); ++c) {
      // An empty text gets no item at all; GridTexts turns a missing item back into an empty
      // string.
      if (rows[r][c].empty()) continue;
      auto* item = new QTableWidgetItem(ui::FromCp932(rows[r][c]));
      // The alignment takes the row number with the heading counted, while setItem below takes the
      // table row, one less. The grid owns the item once it is set.
      item->setTextAlignment(ui::CellAlignment(g->objectName(), static_cast<int>(r), static_cast<int>(c)));
      g->setItem(static_cast<int>(r) - 1, static_cast<int>(c), item);
    }
  }
  // Starts each new content at its first row, whatever the user had scrolled to before.
  g->verticalScrollBar()->setValue(0);
  g->setUpdatesEnabled(true);
}

// A grid cut to its heading row and given ten empty rows.
void EmptyGrid(QTableWidget* g) {
  // clearContents leaves the header items in place, so headings and column widths survive.
  g->clearContents();
  g->setRowCount(kMaintMinGridRows - 1);
}

// The grid's texts as printed: row 0 the headings, then every row.
GridRows GridTexts(const QTableWidget* g, const std::vector<std::string>& headings) {
  // The headings come from the caller, not from the header widget. Blank rows are kept as rows of
  // empty strings, so the result has rowCount() + 1 rows.
  GridRows rows;
  rows.push_back(headings);
  for (int r = 0; r < g->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < g->columnCount(); ++c) {
      const QTableWidgetItem* item = g->item(r, c);
      row.push_back(item ? ui::ToCp932(item->text()) : std::string());
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

QLabel* Label(QWidget* parent, const QString& name, const QString& caption = {}) {
  return ui::NamedLabel(parent, name, caption);
}
QLabel* Label(QWidget* parent, const char* name, const QString& caption = {}) {
  return Label(parent, QString::fromLatin1(name), caption);
}

// The four paging buttons "先頭", "前画面", "次画面", "最終" of one view.
QHBoxLayout* PagingButtons(QWidget* parent, const char* prefix, const std::function<void(PageMove)>& page) {
  // The returned row has no parent yet; the caller must add it to a layout, which then takes it
  // over. The buttons belong to `parent` from the start.
  auto* row = new QHBoxLayout;
  struct B {
    const char* suffix;
    const char* caption;
    PageMove move;
  };
  static constexpr B kButtons[] = {{"PageTop", "先頭", PageMove::Top},
                                   {"PageUp", "前画面", PageMove::Up},
                                   {"PageDown", "次画面", PageMove::Down},
                                   {"PageEnd", "最終", PageMove::End}};
  row->addStretch(1);
  for (const B& b : kButtons) {
    auto* button = ui::NamedButton(parent, QString::fromLatin1(prefix) + QString::fromLatin1(b.suffix),
                                   QString::fromUtf8(b.caption));
    // The handler outlives this call, so it holds its own copies of the move and of the page
    // function. With `parent` as the context object, the connection ends when the page widget
    // goes.
    const PageMove move = b.move;
    QObject::connect(button, &QPushButton::clicked, parent, [page, move] { page(move); });
    row->addWidget(button);
  }
  return row;
}

// A caption label and its value label, added to `row`; the value label.
QLabel* LabelPair(QWidget* parent, QHBoxLayout* row, const char* captionName, const QString& caption,
                  const char* valueName) {
  // The caption label is not handed back because its text stays fixed; callers keep the value
  // label to fill it at each redraw.
  row->addWidget(Label(parent, captionName, caption));
  QLabel* value = Label(parent, valueName);
  row->addWidget(value);
  return value;
}

// A channel combo box with its "CH：" caption.
QComboBox* ChannelCombo(QWidget* parent, QHBoxLayout* row, const char* name, const char* captionName) {
  row->addWidget(Label(parent, captionName, QStringLiteral("CH：")));
  auto* box = ui::NamedCombo(parent, QString::fromLatin1(name), {});
  box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  row->addWidget(box);
  return box;
}

// The order is the index of an option throughout: the same position is used in options_, in
// HonyakuOptions and in the constructor's special cases for 3 and 4. Moving a caption changes the
// meaning of the stored marks.
const char* const kOptionCaptions[kHonyakuOptionCount] = {"BSC", "無手順", "LAPB", "X.25", "B改半二重", "SDLC"};
const char* const kCounterCaptions[5] = {"送信ｴﾗｰ回数：", "受信ｴﾗｰ回数：", "応答待ちﾀｲﾑｱｳﾄ回数：", "送信ﾘﾄﾗｲ回数：",
                                         "RNRﾌﾚｰﾑ受信回数："};
// Columns of the version table. The row captions and the object name stems below use the same five
// positions, the corner taking its text from this row.
const char* const kVersionHeadings[5] = {"ﾓｼﾞｭｰﾙ", "機種", "名称", "ﾊﾞｰｼﾞｮﾝ", "作成日"};
const char* const kVersionModules[5] = {"ﾓｼﾞｭｰﾙ", "PRG2", "PRG1", "BOOT2", "BOOT1"};
const char* const kVersionArrays[5] = {"lblVerModule", "lblType", "lblVerName", "lblVerVer", "lblVerSakudei"};

// 機種／ｽﾛｯﾄ構成が間違っている可能性があります。CR LF データを表示する事は出来ません。
QString DispFailedText() {
  return QStringLiteral("機種／ｽﾛｯﾄ構成が間違っている可能性があります。\r\nデータを表示する事は出来ません。");
}

}  // namespace

// Creates the widgets tab by tab and stores those that later change in members; the views write
// through these pointers without testing them. The state resets and the tab rules come last, since
// they need the tabs and the channel boxes to exist.
MaintInfoWindow::MaintInfoWindow(MainWindowBase& main) : MaintWindowBase(main) {
  setObjectName(QStringLiteral("frmMaintInfo"));
  setWindowTitle(ui::FromCp932(kMaintCaption));
  auto* layout = new QVBoxLayout(Body());

  auto* top = new QHBoxLayout;
  top->addWidget(Label(this, "lblTitleSource", QStringLiteral("読込元 ：")));
  // (a long path shows what fits, and whole on hover: the window keeps its
  // width)
  source_ = ui::NamedElidingLabel(this, QStringLiteral("lblSource"), {});
  source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  top->addWidget(source_, 1);
  top->addWidget(MakeCloseButton("cmdClose"));
  layout->addLayout(top);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("stabMaint"));
  // The tabs are added in index order, so position t in this array is also the tab's index in the
  // widget.
  std::array<QWidget*, kMaintTabs> pages{};
  for (int t = 0; t < kMaintTabs; ++t) {
    pages[static_cast<std::size_t>(t)] = new QWidget(tabs_);
    pages[static_cast<std::size_t>(t)]->setObjectName(QStringLiteral("fraMaint_%1").arg(t));
    tabs_->addTab(pages[static_cast<std::size_t>(t)], ui::FromCp932(MaintTabCaptions()[static_cast<std::size_t>(t)]));
  }
  layout->addWidget(tabs_, 1);

  // Tab 0: error log.
  {
    QWidget* p = pages[kTabErrLog];
    auto* v = new QVBoxLayout(p);
    auto* row = new QHBoxLayout;
    record_ = LabelPair(p, row, "lblTitleRecord", QStringLiteral("ﾚｺｰﾄﾞ数：　"), "lblRecord");
    row->addStretch(1);
    v->addLayout(row);
    // The last argument marks the error log, which PageTopRow is told about when it works out a
    // paging step; the other grids pass false.
    errLog_ = AddListView(p, v, "grdMente", MenteHeadings(), "cmdErr", true);
  }

  // Tab 1: line trace.
  {
    QWidget* p = pages[kTabTrace];
    auto* v = new QVBoxLayout(p);
    auto* row = new QHBoxLayout;
    channels_[0] = ChannelCombo(p, row, "cboCH", "lblTitleCh");
    row->addSpacing(12);
    module_ = LabelPair(p, row, "lblTitleModule", QStringLiteral("ﾓｼﾞｭｰﾙNo.："), "lblModule");
    row->addSpacing(12);
    date_ = LabelPair(p, row, "lblTitleDate", QStringLiteral("日付："), "lblDate");
    row->addSpacing(12);
    time_ = LabelPair(p, row, "lblTitleTime", QStringLiteral("時間："), "lblTime");
    row->addStretch(1);
    v->addLayout(row);

    auto* panels = new QHBoxLayout;
    honyaku_ = new QGroupBox(QStringLiteral("翻訳形式"), p);
    honyaku_->setObjectName(QStringLiteral("fraTitleHonyaku"));
    auto* opts = new QHBoxLayout(honyaku_);
    for (int i = 0; i < kHonyakuOptionCount; ++i) {
      auto* o = ui::NamedOption(honyaku_, QStringLiteral("optHonyaku_%1").arg(i), QString::fromUtf8(kOptionCaptions[i]));
      // Exclusive by the click handler: the views also clear every option.
      o->setAutoExclusive(false);
      // `clicked` comes from the user's click and not from setChecked, so SetOptions can change
      // the marks without running this handler again.
      connect(o, &QRadioButton::clicked, this, [this, i] { OptionClicked(i); });
      opts->addWidget(o);
      options_[static_cast<std::size_t>(i)] = o;
    }
    // The hidden options stay in the array so that the positions after them hold: SDLC remains
    // option 5.
    options_[3]->setVisible(false);  // "X.25": never shown, never chosen
    options_[3]->setEnabled(false);
    options_[4]->setVisible(false);  // "B改半二重": not shown
    panels->addWidget(honyaku_);

    header_ = new QGroupBox(p);
    header_->setObjectName(QStringLiteral("fraHeader"));
    auto* hg = new QGridLayout(header_);
    hg->setVerticalSpacing(0);
    // Three caption and value pairs to a row. Counter 4 lands in row 1, with its caption in column
    // 2 and its value in column 3.
    for (int k = 0; k < 5; ++k) {
      hg->addWidget(Label(header_, QStringLiteral("lblHeaderTitle_%1").arg(k),
                          QString::fromUtf8(kCounterCaptions[k])),
                    k / 3, 2 * (k % 3));
      counters_[static_cast<std::size_t>(k)] = Label(header_, QStringLiteral("lblHeader_%1").arg(k));
      hg->addWidget(counters_[static_cast<std::size_t>(k)], k / 3, 2 * (k % 3) + 1);
    }
    // Both header panels start hidden; DispHonyaku shows at most one of them, according to the
    // trace drawn.
    header_->setVisible(false);
    panels->addWidget(header_);
    header2_ = new QGroupBox(p);
    header2_->setObjectName(QStringLiteral("fraHeader2"));
    auto* h2 = new QHBoxLayout(header2_);
    for (int k = 0; k < 3; ++k) {
      headerBytes_[static_cast<std::size_t>(k)] = Label(header2_, QStringLiteral("lblHeader2_%1").arg(k));
      h2->addWidget(headerBytes_[static_cast<std::size_t>(k)]);
    }
    header2_->setVisible(false);
    panels->addWidget(header2_);
    panels->addStretch(1);
    v->addLayout(panels);

    trace_ = AddListView(p, v, "grdTrace", TraceHeadings(), "cmdTrace", false);
  }

  // Tabs 2 to 4: packet, state and TRM traces of X.25 slots.
  struct Ring {
    // One row of the table describes one trace tab, so that the three tabs share the building loop
    // below.
    int tab;
    const char* grid;
    const char* combo;
    const char* caption;
    const char* paging;
    // Address of the window's own grid pointer, filled in by the loop once the grid is made.
    QTableWidget** member;
    // Points at a list returned by reference from the heading functions, so nothing is copied
    // here.
    const std::vector<std::string>* headings;
  };
  const Ring rings[] = {
      {kTabPacket, "grdPacket", "cboChPacket", "lblTitleChPacket", "cmdPcket", &packet_, &PrintTraceHeadings()},
      {kTabState, "grdX25", "cboChJyotai", "lblTitleChJyotai", "cmdX25", &state_, &PrintX25Headings()},
      {kTabTrm, "grdTRM", "cboChTRM", "lblTitleChTRM", "cmdTRM", &trm_, &PrintX25Headings()},
  };
  for (const Ring& r : rings) {
    QWidget* p = pages[static_cast<std::size_t>(r.tab)];
    auto* v = new QVBoxLayout(p);
    auto* row = new QHBoxLayout;
    // Box 0 belongs to the line trace on tab 1, so tabs 2 to 4 take boxes 1 to 3.
    channels_[static_cast<std::size_t>(r.tab - 1)] = ChannelCombo(p, row, r.combo, r.caption);
    row->addStretch(1);
    v->addLayout(row);
    *r.member = AddListView(p, v, r.grid, *r.headings, r.paging, false);
  }
  // `activated` reports a choice made by the user, not setCurrentIndex. The code can therefore
  // keep the four boxes in step without starting a redraw for each.
  for (QComboBox* box : channels_)
    connect(box, &QComboBox::activated, this, [this, box](int index) { ChannelChosen(box, index); });

  // Tab 5: history.
  {
    QWidget* p = pages[kMaintTabHistory];
    auto* v = new QVBoxLayout(p);
    auto* row = new QHBoxLayout;
    kadouTime_ = LabelPair(p, row, "lblTitleKadouTime", QStringLiteral("稼働時間：　"), "lblKadouTime");
    row->addSpacing(24);
    histDataDate_ = LabelPair(p, row, "lblTitleHistDataDate", QStringLiteral("ﾃﾞｰﾀ採取日：　"), "lblHistDataDate");
    row->addStretch(1);
    v->addLayout(row);
    history_ = AddListView(p, v, "grdHistory", HistoryHeadings(), "cmdHis", false);
  }

  // Tab 6: versions.
  {
    QWidget* p = pages[kTabVersion];
    auto* v = new QVBoxLayout(p);
    auto* frame = new QGroupBox(p);
    frame->setObjectName(QStringLiteral("fraVersion"));
    auto* g = new QGridLayout(frame);
    // Row 0 and column 0 hold fixed captions; the inner 4 by 4 cells start empty and are filled by
    // DispVersion. The name joins the column's stem and the row, so row 2, column 1 is
    // "lblType_2".
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 5; ++c) {
        const QString caption = r == 0 ? QString::fromUtf8(kVersionHeadings[c])
                                : c == 0 ? QString::fromUtf8(kVersionModules[r]) : QString();
        QLabel* l = Label(frame, QStringLiteral("%1_%2").arg(QLatin1String(kVersionArrays[c])).arg(r),
                          caption);
        g->addWidget(l, r, c);
        versions_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = l;
      }
    }
    v->addWidget(frame);
    auto* row = new QHBoxLayout;
    dataDate_ = LabelPair(p, row, "lblTitleDataDate", QStringLiteral("ﾃﾞｰﾀ採取日：　"), "lblDataDate");
    row->addStretch(1);
    v->addLayout(row);
    v->addStretch(1);
  }

  // Load: nothing drawn yet (activation draws), the tabs of the current slot.
  // A new window holds no maintenance information for any slot, and its
  // saving and printing are offered only once some is read; the Zengin
  // boards' archives in Temp came with the records of a window that is gone.
  App().MaintInfoPresent.fill(0);
  ForgetMaintArchives(App().paths.AppDir);
  // -1 means that no channel has been drawn yet.
  listNumber_ = -1;
  refreshing_ = false;
  // Fills the boxes for the current slot so that they have entries before the first DispForm,
  // which clears and refills them.
  for (QComboBox* box : channels_)
    for (const auto& item : MaintChannelItems(App().SlotProtocol[CurIx()], App().ModelKind))
      box->addItem(ui::FromCp932(item));
  // Passing true puts the window on its starting tab, even if the tab now selected is enabled.
  ApplyTabRules(true);
  WatchActivation(false);
}

QTableWidget* MaintInfoWindow::AddListView(QWidget* page, QVBoxLayout* layout, const char* grid,
                                           const std::vector<std::string>& headings,
                                           const char* paging, bool errorLog) {
  // The paging buttons capture this very grid, so a page's buttons move its own list and need no
  // look at the current tab.
  QTableWidget* g = MakeGrid(page, grid, headings);
  layout->addWidget(g, 1);
  layout->addLayout(PagingButtons(page, paging, [this, g, errorLog](PageMove m) { Page(g, m, errorLog); }));
  return g;
}

// ---- views --------------------------------------------------------------------------

void MaintInfoWindow::DispForm() {
  // Redraws the window for the current slot in three stages: empty a record that holds nothing,
  // draw the views, then refill the channel boxes for the slot's protocol. The channel selection
  // has to be carried across the last stage.
  const std::size_t cur = CurIx();
  // A slot without maintenance information gets a cleared record first, so that no data of an
  // earlier read is drawn for it.
  if (App().MaintInfoPresent[cur] == 0) {
    st_.records[cur].Clear();
    st_.SourceText[cur].clear();
  }
  // While this is set, OptionClicked does not redraw and the line trace box ignores choices.
  refreshing_ = true;
  try {
    // The order decides what a failure leaves behind: if DispHistory throws, the error log and
    // trace are new while the history and version tabs keep what they had.
    DispErrLog();
    DispTrace(0);
    DispHistory();
    DispVersion();
  } catch (const std::exception&) {
    // What was drawn before the failure stays.
    if (Ui().dialogs) {
      MessageRequest req;
      req.text = ui::ToCp932(DispFailedText());
      req.title = "KIPTEL2";
      req.icon = MsgIcon::Exclamation;
      Ui().dialogs->Message(req);
    }
  }
  // The source text: "KOB", or a file's name (file-system bytes).
  source_->setText(QString::fromStdString(PathUtf8(st_.SourceText[cur])));
  // Taken before the boxes are cleared, as clearing loses the selection. DispTrace(0) has left it
  // at 0 for a drawn trace or at -1 when the channel has none.
  listNumber_ = channels_[0]->currentIndex();
  // Comes after the views because the menu entries follow the presence flags, not the success of
  // the drawing.
  SetMenuBar(true);
  refreshing_ = false;
  const auto items = MaintChannelItems(App().SlotProtocol[cur], App().ModelKind);
  for (QComboBox* box : channels_) {
    box->clear();
    for (const auto& item : items) box->addItem(ui::FromCp932(item));
  }
  // Needed even for -1: a box that was empty selects its first entry as soon as one is added,
  // which would show a channel although no trace is drawn.
  SetChannelIndex(listNumber_);
}

void MaintInfoWindow::DispErrLog() {
  const std::size_t cur = CurIx();
  // The view is built from the record together with its validity flag and the kind of connection,
  // so a slot without a valid log still goes through here and replaces the old rows.
  const ErrLogView v = BuildErrLogView(st_.records[cur], st_.ErrLogValid[cur] != 0, App().ConnIsLan != 0);
  ShowGrid(errLog_, v.cells);
  record_->setText(QString::fromStdString(v.recordLabel));
}

void MaintInfoWindow::DispHistory() {
  const std::size_t cur = CurIx();
  // History has its own validity flag per slot, separate from the presence flag that DispForm
  // tests. Without it both labels are blanked.
  const bool valid = st_.HistoryValid[cur] != 0;
  ShowGrid(history_, BuildHistoryView(st_.records[cur], valid));
  // The collection date is one value for the whole held state, not one per slot.
  histDataDate_->setText(valid ? ui::FromCp932(DataDateText(st_.DataDate, DateForm::Default)) : QString());
  kadouTime_->setText(valid ? ui::FromCp932(OpTimeText(st_.records[cur].OpTime())) : QString());
}

void MaintInfoWindow::DispVersion() {
  const std::size_t cur = CurIx();
  const bool valid = st_.VersionValid[cur] != 0;
  dataDate_->setText(valid ? ui::FromCp932(DataDateText(st_.DataDate, DateForm::Default)) : QString());
  const auto labels = BuildVersionLabels(st_.records[cur], valid);
  // The built labels have no captions, so they shift by one in both directions: labels[0][0] goes
  // to versions_[1][1], the "PRG2" row under "機種".
  for (std::size_t r = 0; r < 4; ++r)
    for (std::size_t t = 0; t < 4; ++t) versions_[r + 1][t + 1]->setText(ui::FromCp932(labels[r][t]));
}

void MaintInfoWindow::DispTrace(int channel) {
  const int slot = CurSlotIndex();
  const std::size_t cur = CurIx();
  // Thrown before any widget is touched. When DispForm is the caller, the exception ends in its
  // failure message.
  if (channel < 0 || channel >= kMaintChannels) throw std::out_of_range("trace channel");
  // No trace for this channel: the texts, the grid and the channel selection are emptied, and both
  // header panels are hidden.
  if (st_.Trace(slot, channel) == 0) {
    date_->clear();
    time_->clear();
    module_->clear();
    EmptyGrid(trace_);
    SetChannelIndex(-1);
    header_->setVisible(false);
    header2_->setVisible(false);
    // The options may still be disabled from the special case at the end of this method, so this
    // early return has to enable them again.
    honyaku_->setEnabled(true);
    return;
  }
  // The module number the device gave the channel's line trace.
  module_->setText(QString::number(st_.records[cur].GetI32(kMrOffTraceBlocks + kMaintTraceBlockSize * static_cast<std::size_t>(channel)) & 0xFF));
  date_->setText(ui::FromCp932(DataDateText(st_.DataDate, DateForm::TraceDate)));
  time_->setText(ui::FromCp932(DataDateText(st_.DataDate, DateForm::TraceTime)));
  // The old value is saved and put back, not simply cleared, because DispForm and ChannelChosen
  // call this with the flag already set and still rely on it afterwards.
  const bool wasRefreshing = refreshing_;
  refreshing_ = true;
  HonyakuOptions options = Options();
  // Starts from the marks now shown and lets the slot's protocol code adjust them; the result is
  // written back to the buttons, from which the next step reads the interpretation code.
  PreselectHonyakuOptions(SlotCode(slot), options);
  SetOptions(options);
  refreshing_ = wasRefreshing;
  DispHonyaku(slot, channel, HonyakuCodeFromOptions(Options()));
  // Must follow DispHonyaku: it shows the counter panel and hides the other, overriding what the
  // line trace chose.
  if (App().SlotLayoutX25[cur] == 1) DispHonyakuX25(slot, channel);
  honyaku_->setEnabled(true);
  // Applies to slot 0, channel 1 alone, and after the drawing, so clearing the first three marks
  // does not alter the rows just shown. The group was enabled one line earlier so that a disabling
  // from a previous channel does not linger.
  if (slot == 0 && channel == 1) {
    // The main control unit's switch-over monitoring trace has one interpreter.
    options = Options();
    options[0] = options[1] = options[2] = false;
    SetOptions(options);
    honyaku_->setEnabled(false);
  }
}

void MaintInfoWindow::DispHonyaku(int slot, int channel, std::int16_t code) {
  const bool wasRefreshing = refreshing_;
  refreshing_ = true;
  // Moves the line trace box only; the boxes of the other tabs are set by SetChannelIndex or
  // ChannelChosen. A negative channel leaves the selection alone.
  if (channel >= 0) channels_[0]->setCurrentIndex(channel);
  refreshing_ = wasRefreshing;
  const MaintSlotRecord& rec = st_.records[static_cast<std::size_t>(slot)];
  const LineTraceView view = BuildLineTraceView(slot, channel, code, rec.TraceBlock(channel));
  // The view says which header panel belongs to this interpretation. Each case sets both panels,
  // so that the one from the previous drawing cannot stay visible.
  switch (view.panels.show) {
    case TracePanels::Show::Counters:
      header_->setVisible(true);
      header2_->setVisible(false);
      for (std::size_t k = 0; k < counters_.size(); ++k) counters_[k]->setText(ui::FromCp932(view.panels.counters[k]));
      break;
    case TracePanels::Show::Bytes:
      header_->setVisible(false);
      header2_->setVisible(true);
      for (std::size_t k = 0; k < headerBytes_.size(); ++k)
        headerBytes_[k]->setText(ui::FromCp932(view.panels.bytes[k]));
      break;
    case TracePanels::Show::None:
      header_->setVisible(false);
      header2_->setVisible(false);
      break;
  }
  // The headings become row 0 of the grid data, which ShowGrid skips; they are there to keep its
  // row numbering.
  ShowGrid(trace_, TraceRowsToGrid(view.rows, TraceHeadings()));
}

void MaintInfoWindow::DispHonyakuX25(int slot, int channel) {
  const MaintSlotRecord& rec = st_.records[static_cast<std::size_t>(slot)];
  header_->setVisible(true);
  header2_->setVisible(false);
  // Packet and state rows come from the same block, read in two ways; the TRM rows have a block of
  // their own. Channel 0 uses blocks 4 and 8.
  const auto packetBlock = rec.TraceBlock(kPacketGroup + channel);
  ShowGrid(packet_, TraceRowsToGrid(BuildPacketRows(packetBlock, App().ExtLcgn != 0), PrintTraceHeadings()));
  ShowGrid(state_, TraceRowsToGrid(BuildStateRows(packetBlock), PrintX25Headings()));
  ShowGrid(trm_, TraceRowsToGrid(BuildTrmRows(rec.TraceBlock(kTrmGroup + channel)), PrintX25Headings()));
}

// ---- controls -----------------------------------------------------------------------

HonyakuOptions MaintInfoWindow::Options() const {
  HonyakuOptions o{};
  // Hidden options are read too, so the result has the same positions as the buttons.
  for (std::size_t i = 0; i < o.size(); ++i) o[i] = options_[i]->isChecked();
  return o;
}

void MaintInfoWindow::SetOptions(const HonyakuOptions& options) {
  // Works for any combination, including none marked, because the buttons are not auto-exclusive.
  for (std::size_t i = 0; i < options.size(); ++i) options_[i]->setChecked(options[i]);
}

void MaintInfoWindow::SetChannelIndex(int index) {
  // A box with too few entries is left without a selection: index 3 in a box of two entries gives
  // -1. An index of -1 clears all the boxes.
  for (QComboBox* box : channels_) box->setCurrentIndex(index < box->count() ? index : -1);
}

void MaintInfoWindow::OptionClicked(int index) {
  // One option at a time; a click on the marked one keeps it marked.
  HonyakuOptions options{};
  // Builds the whole set anew with a single mark. As the buttons are not auto-exclusive, a click
  // on the marked one has just unmarked it, and this marks it again.
  options[static_cast<std::size_t>(index)] = true;
  SetOptions(options);
  // Tested after the marks are put right, so they are correct even when nothing is redrawn.
  if (refreshing_) return;
  if (App().MaintInfoPresent[CurIx()] == 0) return;
  const int channel = channels_[0]->currentIndex();
  if (channel < 0) return;
  auto& frame = main_.Frame();
  frame.SetWaitState(false);
  // Goes straight to DispHonyaku: DispTrace would run the preselection for the slot's protocol
  // again and could replace the option the user just chose.
  DispHonyaku(CurSlotIndex(), channel, HonyakuCodeFromOptions(Options()));
  frame.SetWaitState(true);
}

void MaintInfoWindow::ChannelChosen(QComboBox* box, int index) {
  // Covers the line trace box; a choice in the boxes of the other tabs goes on even during a
  // redraw.
  if (box == channels_[0] && refreshing_) return;
  // The choice is judged against the slot and the channel last drawn. The answer has three parts:
  // an entry to put the box back to, whether to redraw, and the channel to draw.
  const ChannelChoice choice = ChooseTraceChannel(CurSlotIndex(), index, listNumber_);
  if (choice.resetTo >= 0) {
    refreshing_ = true;
    box->setCurrentIndex(choice.resetTo);
    refreshing_ = false;
  }
  if (!choice.redraw) return;
  // Held over the whole of DispTrace, which changes option marks and the channel box on its way.
  refreshing_ = true;
  auto& frame = main_.Frame();
  frame.SetWaitState(false);
  DispTrace(choice.channel);
  frame.SetWaitState(true);
  refreshing_ = false;
  // Recorded after the drawing, so that the next choice is compared with the channel that was
  // really drawn.
  listNumber_ = choice.channel;
  // Brings the boxes of the other tabs to the same channel, so changing tabs does not change the
  // channel. A box without that entry shows none.
  for (QComboBox* other : channels_)
    if (other != box) other->setCurrentIndex(choice.channel < other->count() ? choice.channel : -1);
}

void MaintInfoWindow::Page(QTableWidget* grid, PageMove move, bool errorLog) {
  // Row 0 of the grid design is the heading row: data row r is table row r - 1.
  // Paging counts from the first row the user sees whole at the top.
  const int shown = ui::FirstWholeRow(grid);
  // PageTopRow counts the heading as row 0, so table rows go in with one added. With table row 4
  // at the top of 10 rows it gets 5 and 11; if no whole row is found it gets 1, the first data
  // row.
  const int top = PageTopRow(move, shown < 0 ? 1 : shown + 1, grid->rowCount() + 1, errorLog);
  // Back from design rows to table rows: a top row of 1 becomes scroll value 0.
  grid->verticalScrollBar()->setValue(top - 1);
}

void MaintInfoWindow::ApplyTabRules(bool selectFirst) {
  // Enables the tabs that suit the slot's layout and protocol code. This must come before the test
  // of the current tab, which relies on the new states.
  const std::size_t cur = CurIx();
  const MaintTabState tabs = MaintTabsFor(App().SlotLayoutX25[cur], SlotCode(CurSlotIndex()));
  for (int t = 0; t < kMaintTabs; ++t) tabs_->setTabEnabled(t, tabs.enabled[static_cast<std::size_t>(t)]);
  // Without selectFirst the user stays on the current tab unless it has just been disabled. The
  // replacement is the forced tab if the rules name one, otherwise the error log.
  if (selectFirst || !tabs_->isTabEnabled(tabs_->currentIndex()))
    tabs_->setCurrentIndex(tabs.forcedTab >= 0 ? tabs.forcedTab : kTabErrLog);
}

void MaintInfoWindow::SlotChange(std::int16_t& /*oldSlot*/) {
  // The slot has already changed when this runs, so DispForm draws the new one. The old slot
  // number is not needed.
  listNumber_ = 0;
  DispForm();
  // DispForm leaves the boxes without a selection when the new slot has no trace for channel 0;
  // they are put on the first channel all the same.
  SetChannelIndex(0);
  ApplyTabRules(true);
}

QWidget* MaintInfoWindow::SheetFocusTarget() {
  // Returns the grid of the tab in front. The version tab has labels and no grid, so the focus
  // goes to the tab bar there.
  switch (tabs_->currentIndex()) {
    case kTabErrLog: return errLog_;
    case kTabTrace: return trace_;
    case kTabPacket: return packet_;
    case kTabState: return state_;
    case kTabTrm: return trm_;
    case kMaintTabHistory: return history_;
    default: return tabs_->tabBar();
  }
}

void MaintInfoWindow::SetMenuBar(bool on) {
  const auto& present = App().MaintInfoPresent;
  // Two scopes are kept apart: saving to a file depends on any slot having information, while the
  // second menu group depends on the current slot.
  const bool any = std::any_of(present.begin(), present.end(), [](std::int16_t f) { return f != 0; });
  SetWindowMenus(on, {"menuData", "menuDataKobRead", "menuDataFileRead"}, {"menuDataKobWrite", "menuDataDefault"},
                 present[CurIx()] != 0);
  if (on) SetAction("menuDataFileSave", any);
}

// ---- data commands ------------------------------------------------------------------

MaintWindowCtx MaintInfoWindow::Ctx() {
  // Gathers what the data commands need from the application and setup state. A new context is
  // made for each command, so changed settings are picked up the next time.
  AppState& app = App();
  SetupState& setup = Setup();
  MaintWindowCtx ctx(st_, app.MaintInfoPresent, setup.SlotSelected, setup.SlotFailed);
  ctx.curSlot = static_cast<std::int16_t>(CurSlotIndex());
  ctx.appTitle = app.AppTitle;
  ctx.device.connIsLan = app.ConnIsLan != 0;
  ctx.device.modelKind = app.ModelKind;
  ctx.device.maintInfoScope = app.MaintInfoKind;
  ctx.device.lanAddr = app.ini.SlotLanAddr;
  ctx.device.slotProtocol = app.SlotProtocol;
  std::array<std::int16_t, kMaintSlots> enabled{};
  for (int s = 0; s < kMaintSlots; ++s) {
    const auto i = static_cast<std::size_t>(s);
    // The protocol code and the enabled flag both come from the slot table; the flags are
    // collected because the layout below needs them along with the slot protocols.
    ctx.device.protocolCode[i] = app.ini.SlotTable[i].itejun;
    enabled[i] = app.ini.SlotTable[i].bEnable;
  }
  ctx.device.tftpPort = app.ini.iTftpPortNo;
  ctx.device.workDir = app.paths.AppDir;
  // The time is that of the context's creation. The file commands create it after their file
  // dialog, so time spent choosing a file does not count.
  ctx.device.now = OleDateNow();
  ctx.layout = MntLayoutFor(app.SlotProtocol, enabled);
  // The callbacks hold `this`, so the context must not outlive the window. The commands keep it as
  // a local variable for that reason.
  ctx.dispForm = [this] { DispForm(); };
  ctx.setTab = [this](int tab) { tabs_->setCurrentIndex(tab); };
  ctx.bringToFront = [this] { main_.BringChildToFront(Kind()); };
  return ctx;
}

void MaintInfoWindow::DataKobRead() {
  // Declared first so that it is destroyed last, after the hooks and the context are gone and the
  // menus are set.
  const OutcomeFocus focus(*this);
  MaintWindowCtx ctx = Ctx();
  const auto hooks = main_.MakeDefaultsHooks();
  MaintDataKobRead(ctx, *hooks);
  SetMenuBar(true);  // the result list hands the menus back to the main window
}

void MaintInfoWindow::DataFileSave() {
  const OutcomeFocus focus(*this);
  const QString path = ui::SelectMaintFile(1);
  MaintWindowCtx ctx = Ctx();
  const auto hooks = main_.MakeDefaultsHooks();
  // toStdString passes the path as UTF-8, unlike the grid and label texts, which are converted to
  // CP932.
  MaintDataFileSave(ctx, path.toStdString(), *hooks);
  SetMenuBar(true);
}

void MaintInfoWindow::DataFileRead() {
  const OutcomeFocus focus(*this);
  const QString path = ui::SelectMaintFile(0);
  MaintWindowCtx ctx = Ctx();
  const auto hooks = main_.MakeDefaultsHooks();
  MaintDataFileRead(ctx, path.toStdString(), *hooks);
  // The read may have changed which slots hold information, so the save and print entries are
  // worked out again.
  SetMenuBar(true);
}

// ---- printing -----------------------------------------------------------------------

MaintPrintInput MaintInfoWindow::PrintInput() const {
  // Collects the input for PrintMaintInfo. Error log, history, versions and labels are taken as
  // shown; the line trace is not, so the record and the marked options go along instead.
  MaintPrintInput in;
  const int slot = CurSlotIndex();
  const std::size_t cur = CurIx();
  in.curSlot = slot;
  in.slotName = GetSlotName(slot);
  in.sourceText = CpKeepingNames(source_->text().toStdString());  // a file's name as it shows
  in.slotLayoutX25 = App().SlotLayoutX25[cur];
  in.channelCount = MaintPrintChannelCount(App().SlotProtocol[cur], App().ModelKind);
  in.errLog = GridTexts(errLog_, MenteHeadings());
  in.recordLabel = ui::ToCp932(record_->text());
  in.module = ui::ToCp932(module_->text());
  in.date = ui::ToCp932(date_->text());
  in.time = ui::ToCp932(time_->text());
  in.options = Options();
  // A pointer into the held state, not a copy: the records must stay unchanged until printing is
  // over.
  in.record = &st_.records[cur];
  if (in.slotLayoutX25 == 1) {
    const MaintSlotRecord* rec = in.record;
    const bool ext = App().ExtLcgn != 0;
    // Builds the three X.25 grids of a channel when asked, with the same blocks and row builders
    // as DispHonyakuX25, since the window shows just one channel at a time. The lambda holds the
    // record's pointer, not the input structure, which may be moved.
    in.x25Grids = [rec, ext](int c) {
      const auto packet = rec->TraceBlock(kPacketGroup + c);
      return std::array<GridRows, 3>{TraceRowsToGrid(BuildPacketRows(packet, ext), PrintTraceHeadings()),
                                     TraceRowsToGrid(BuildStateRows(packet), PrintX25Headings()),
                                     TraceRowsToGrid(BuildTrmRows(rec->TraceBlock(kTrmGroup + c)), PrintX25Headings())};
    };
  }
  in.history = GridTexts(history_, HistoryHeadings());
  in.histDataDate = ui::ToCp932(histDataDate_->text());
  in.dataDate = ui::ToCp932(dataDate_->text());
  // Takes all 25 labels, captions included, so the printed table has the headings of the screen.
  for (std::size_t r = 0; r < 5; ++r)
    for (std::size_t c = 0; c < 5; ++c) in.versions[r][c] = ui::ToCp932(versions_[r][c]->text());
  return in;
}

void MaintInfoWindow::PrintProc() {
  // The focus and wait objects undo their work when they go out of scope, which also covers the
  // early return on Cancel.
  const OutcomeFocus focus(*this);
  auto& frame = main_.Frame();
  const PrintWait wait(frame);
  const std::size_t cur = CurIx();
  const MaintPrintEnables enables =
      MaintPrintChoiceEnables(App().ModelKind, App().SlotLayoutX25[cur], App().SlotProtocol[cur], CurSlotIndex());
  std::optional<MaintPrintItems> choice;
  {
    // The choice is made with the arrow pointer.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The override cursor is a stack: the arrow is pushed over whatever was in force, and the
    // restore below removes just that entry.
    choice = AskMaintPrintChoice(&main_, enables);
    QApplication::restoreOverrideCursor();
  }
  // Leaves before the progress display is started, so a cancelled choice has nothing there to end.
  if (!choice) return;
  const MaintPrintInput in = PrintInput();
  // The step count follows the slot's channels and not the items chosen: two channels give 4 * 2 +
  // 3 = 11.
  frame.ProgressStart(static_cast<std::int16_t>(4 * in.channelCount + 3), 0, QStringLiteral("印刷中です"));
  // The callback refers to the local frame reference, so it is valid for the length of this call.
  PrintMaintInfo(Printer(), in, *choice, [&frame] { frame.ProgressStep(); });
}

std::optional<MaintPrintItems> AskMaintPrintChoice(QWidget* parent, const MaintPrintEnables& enables) {
  QDialog dlg(parent);
  dlg.setObjectName(QStringLiteral("frmMaintPrint"));
  dlg.setWindowTitle(QStringLiteral("ﾒﾝﾃﾅﾝｽ情報の印刷"));
  auto* v = new QVBoxLayout(&dlg);
  // Makes a named check box that starts unticked. A disabled one cannot be ticked by the user and
  // so reads as not chosen after the dialog closes.
  auto box = [](QWidget* owner, const QString& name, const QString& caption, bool enabled) {
    auto* b = new QCheckBox(caption, owner);
    b->setObjectName(name);
    b->setEnabled(enabled);
    return b;
  };
  QCheckBox* errLog = box(&dlg, QStringLiteral("chkErrLogInfo"), QStringLiteral("ｴﾗｰﾛｸﾞ情報印刷"), enables.errLog);
  v->addWidget(errLog);
  auto* mode = new QGroupBox(QStringLiteral("ﾄﾚｰｽ印刷情報"), &dlg);
  mode->setObjectName(QStringLiteral("frmMode"));
  // Disabling the group disables the channel boxes in it, whatever their own flags below say;
  // these count when the group is enabled.
  mode->setEnabled(enables.channelFrame);
  auto* chRow = new QHBoxLayout(mode);
  std::array<QCheckBox*, 4> ch{};
  const QString digits[4] = {QStringLiteral("CH１"), QStringLiteral("CH２"), QStringLiteral("CH３"), QStringLiteral("CH４")};
  for (std::size_t c = 0; c < 4; ++c) {
    // The object names count channels from 1 while the arrays count from 0: ch[0] is
    // "chkTreaceInfoCH_1".
    ch[c] = box(mode, QStringLiteral("chkTreaceInfoCH_%1").arg(c + 1), digits[c], enables.ch[c]);
    chRow->addWidget(ch[c]);
  }
  v->addWidget(mode);
  QCheckBox* version = box(&dlg, QStringLiteral("chkVersionInfo"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報印刷"), enables.version);
  QCheckBox* history = box(&dlg, QStringLiteral("chkHistoryInfo"), QStringLiteral("ﾋｽﾄﾘｰ情報印刷"), enables.history);
  v->addWidget(version);
  v->addWidget(history);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  QPushButton* ok = ui::NamedButton(&dlg, QStringLiteral("cmdOK"), QStringLiteral("印刷実行"));
  QPushButton* cancel = ui::NamedButton(&dlg, QStringLiteral("cmdCancel"), QStringLiteral("ｷｬﾝｾﾙ"));
  ui::CancelButton(cancel);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  v->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
  // Cancel, Escape and the close box all reject.
  QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);

  // Stays empty unless the dialog is accepted with something ticked, so the caller has a single
  // test for "do not print".
  std::optional<MaintPrintItems> chosen;
  if (dlg.exec() == QDialog::Accepted) {
    MaintPrintItems items;
    items.errLog = errLog->isChecked();
    for (std::size_t c = 0; c < 4; ++c) items.ch[c] = ch[c]->isChecked();
    items.version = version->isChecked();
    items.history = history->isChecked();
    // Pressing the print button with nothing ticked counts as a cancel.
    if (items.Any()) chosen = items;
  }
  // Leaves the outcome in the application state as well: 1 for a cancel or an empty choice, 0 when
  // there is something to print.
  App().PickCancelled = chosen ? 0 : 1;
  return chosen;
}

void RegisterMaintInfoWindow() { RegisterMaintWindow<MaintInfoWindow>(ChildKind::MaintInfo); }

}  // namespace kiptel
