// Tab 6 "通信(4)": the outgoing remote table.
#include "app/editors/zgtcp/qt/pages.h"
#include "app/sheets/qt/sheetgrid.h"
#include "app/services/pathtext.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/boxes/sheetwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kiptel::setup::ztcp {

using namespace kiptel::zgtcp;
using ui::Items;
using ui::U;

namespace {

struct Box {
  const char* label;
  const char* caption;
  int length;
};
// The text boxes' labels and lengths (their captions: RemoteTextCaption).
struct TextBox {
  const char* label;
  int length;
};
// The position k runs through the whole page: it is the index in texts_, the number in the name
// txtCom4Data_k, the place in RemoteInputs::texts and the box a refusal names. A length above 5
// also gives the box a line of its own.
constexpr TextBox kTexts[kRemoteTexts] = {
    {"lblHensyu4", 3}, {"lbltellNumber", 40}, {"LblConnectport", 5}, {"lblUserId2", 30},
    {"Label1", 30},    {"LblKOBId", 30},      {"LblKOBPass", 30},
};
// The position is likewise the index in lists_ and the argument of RemoteListItems.
constexpr Box kLists[kRemoteLists] = {
    {"LblCerf", "認証方式", 0},          {"lblAddresFeeldComp", "ｱﾄﾞﾚｽﾌｨｰﾙﾄﾞ圧縮", 0},
    {"lblTcpHeaderComp", "TCP/IPﾍｯﾀﾞ圧縮", 0}, {"LblmagicNumberUse", "ﾏｼﾞｯｸﾅﾝﾊﾞｰ使用", 0},
    {"LblUseIpAdress", "発信時IPｱﾄﾞﾚｽ", 0},
};

// Cell (row, col) of the grid `g`.
QTableWidgetItem* Item(const QString& text, bool grey, const QTableWidget* g, int row, int col) {
  // The item belongs to nobody until the caller hands it to setItem; row and col serve only to
  // find the alignment.
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setTextAlignment(ui::CellAlignment(g->objectName(), row, col));
  if (grey) item->setBackground(g->palette().button());
  return item;
}

}  // namespace

Com4Page::Com4Page(SheetContext& ctx, QWidget* parent) : QWidget(parent), c_(ctx) {
  DispGuard building(c_.DispFlag());
  auto* top = new QVBoxLayout(this);
  auto* frame = new QGroupBox(U("発信時ﾘﾓｰﾄ情報"), this);
  frame->setObjectName("fraSetup_6");
  top->addWidget(frame);
  auto* fl = new QGridLayout(frame);
  // Two items a line, so that the list below stays in sight of the inputs;
  // a box of a long text (the phone number, the IDs and passwords) a line
  // of its own across both, as wide as its longest value.
  int line = 0;
  int item = 0;  // of the line: 0 or 1
  const auto place = [&](QWidget* label, QWidget* field, bool across = false) {
    // A half-filled line is closed first. A wide field covers columns 1 to 3 and would otherwise
    // lie over the field already standing there.
    if (across && item != 0) {
      ++line;
      item = 0;
    }
    // A line has four columns: item 0 uses 0 and 1, item 1 uses 2 and 3, each with the label
    // before the field.
    fl->addWidget(label, line, item * 2);
    if (across) {
      fl->addWidget(field, line++, 1, 1, 3);
      return;
    }
    fl->addWidget(field, line, item * 2 + 1);
    if (++item == 2) {
      ++line;
      item = 0;
    }
  };
  const auto text = [&](int k) {
    QLabel* label = ui::NamedLabel(frame, kTexts[k].label, U(RemoteTextCaption(k)));
    QLineEdit* e = ui::NamedEdit(frame, QString("txtCom4Data_%1").arg(k), kTexts[k].length);
    texts_[static_cast<std::size_t>(k)] = e;
    place(label, e, kTexts[k].length > 5);
    // Leaving any of the text boxes brings the port text within its limits, not only leaving the
    // port box. texts_[2] is looked up when this runs, so it does no harm that texts 0 and 1 are
    // built before it.
    ui::OnFocusLeft(e, [this] {
      DispGuard guard(c_.DispFlag());
      texts_[2]->setText(ui::FromCp932(ClampRemotePortText(ui::ToCp932(texts_[2]->text()))));
    });
  };
  const auto list = [&](int k) {
    QLabel* label = ui::NamedLabel(frame, kLists[k].label, U(kLists[k].caption));
    QComboBox* c = ui::NamedCombo(frame, QString("cboCom4Data_%1").arg(k), Items(RemoteListItems(k)));
    lists_[static_cast<std::size_t>(k)] = c;
    place(label, c);
  };
  text(0);
  QLabel* addressLabel = ui::NamedLabel(frame, "LblConnectNumber", U("接続先IPｱﾄﾞﾚｽ"));
  auto* octets = new QWidget(frame);
  auto* oh = new QHBoxLayout(octets);
  oh->setContentsMargins(0, 0, 0, 0);
  for (int k = 0; k < 4; ++k) {
    // Members 4 to 7 of the array whose members 0 to 3 are on tab 3.
    QLineEdit* e = ui::NamedEdit(octets, QString("txtKobetuCh1_%1").arg(k + 4), 3);
    ui::TakesDigits(e);
    address_[static_cast<std::size_t>(k)] = e;
    oh->addWidget(e);
    // (the array's handlers: entering selects the text, as on tab 3)
    ui::WatchBox(e, ui::OnFocus::SelectAll, {}, [this, e](const std::string&) {
      // Brings the octet into its number form when the box is left, but writes nothing to the
      // slot; unlike on tab 5, the address is stored only by OnConfirm.
      if (!c_.Loaded()) return;
      DispGuard guard(c_.DispFlag());
      e->setText(QString::number(StrToIP(ui::ToCp932(e->text()))));
    });
  }
  place(addressLabel, octets);
  text(1);
  text(2);
  list(0);
  text(3);
  text(4);
  for (int k = 1; k < kRemoteLists; ++k) list(k);
  text(5);
  text(6);
  ui::FilterKeys(texts_[0], DigitKey);
  ui::FilterKeys(texts_[1], PhoneKey);
  ui::FilterKeys(texts_[2], DigitKey);
  for (int k = 3; k < kRemoteTexts; ++k) ui::FilterKeys(texts_[static_cast<std::size_t>(k)], CsvSafeKey);
  ui::MaskBox(texts_[4]);
  ui::MaskBox(texts_[6]);
  connect(texts_[0], &QLineEdit::returnPressed, this, [this] { OnEnter(); });

  // The buttons in one line below the inputs: the list below keeps the
  // height of the sheet.
  auto* buttons = new QHBoxLayout;
  QPushButton* done = ui::NamedButton(frame, "cmdDone4", U("確定"));
  QPushButton* clear = ui::NamedButton(frame, "CmdNinsyouClear_1", U("ﾃﾞｰﾀｸﾘｱ"));
  buttons->addWidget(done, 1);
  buttons->addWidget(clear, 1);
  fl->addLayout(buttons, item == 0 ? line : line + 1, 0, 1, 4);
  connect(done, &QPushButton::clicked, this, [this] { OnConfirm(); });
  connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
  auto* csv = new QGroupBox(frame);
  csv->setObjectName("Frame12");
  auto* cl = new QHBoxLayout(csv);
  // These numbers must agree with the cases in the window's OnCsv. Here Export has the lower
  // number, on tab 5 Import has it.
  for (int b = 2; b <= 3; ++b) {
    QPushButton* p = ui::NamedButton(csv, QString("cmdImpExt1_%1").arg(b), b == 2 ? "Export" : "Import");
    cl->addWidget(p);
    connect(p, &QPushButton::clicked, this, [this, b] {
      if (onCsv) onCsv(b);
    });
  }
  buttons->addWidget(csv, 2);

  grid_ = new QTableWidget(1, kRemoteColumns, this);
  grid_->setObjectName("grdComDataZtcp4");
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ui::KeepHeadingRow(grid_);
  ShowGridWhole(grid_, kListRowsShown, true);
  top->addWidget(grid_, 1);
  // Has to come last: it looks up the Export button by name and fills grid_, so both must exist.
  // The headings are then there before the first Disp().
  RefreshGrid();
}

void Com4Page::Disp() {
  DispGuard guard(c_.DispFlag());
  RefreshGrid();
  const RemoteRules rules = RemoteRulesOf(c_.Record(), c_.Shown(), c_.Locked());
  // Greys a text box together with its label. With empty set it also drops the text, in the box
  // only and not in the slot.
  const auto enable = [this](int k, bool on, bool empty) {
    QLineEdit* e = texts_[static_cast<std::size_t>(k)];
    if (empty) e->setText(QString());
    e->setEnabled(on);
    findChild<QLabel*>(kTexts[k].label)->setEnabled(on);
  };
  // (a slot without data greys the whole sheet: the window's rule; Export:
  // RefreshGrid)
  findChild<QPushButton*>("cmdImpExt1_3")->setEnabled(rules.allowed);
  // The four texts first follow the general rule, then the pairs that do not apply are closed and
  // emptied; the order matters. With allowed and twoWay true and kob false, boxes 3 and 4 stay
  // open while 5 and 6 end up closed.
  for (int k = 3; k < kRemoteTexts; ++k) enable(k, rules.allowed, false);
  if (!rules.kob) {
    enable(5, false, true);
    enable(6, false, true);
  }
  if (!rules.twoWay) {
    enable(3, false, true);
    enable(4, false, true);
  }
}

void Com4Page::RefreshGrid() {
  grid_->setRowCount(1);
  const RemoteRules rules = RemoteRulesOf(c_.Record(), c_.Shown(), c_.Locked());
  const auto rows = RemoteRows(c_.Shown(), rules);
  // Export writes the entries in use: it is offered while there is one.
  findChild<QPushButton*>("cmdImpExt1_2")->setEnabled(rules.allowed && c_.Loaded() && !rows.empty());
  grid_->setRowCount(static_cast<int>(rows.size()) + 1);
  ui::CellBatch batch(grid_);
  // InitGrdCom5: the headings.
  grid_->setItem(0, 0, Item(QString(), false, grid_, 0, 0));
  for (int col = 1; col < kRemoteColumns; ++col)
    grid_->setItem(0, col, Item(U(RemoteHeading(col)), false, grid_, 0, col));
  int r = 1;
  for (const RemoteRow& row : rows) {
    for (int col = 0; col < kRemoteColumns; ++col)
      grid_->setItem(r, col, Item(ui::FromUnit(row.cells[static_cast<std::size_t>(col)]),
                                  row.grey[static_cast<std::size_t>(col)], grid_, r, col));
    ++r;
  }
}

// Collects the inputs as CP932 texts and list indexes; a list with nothing chosen gives -1.
RemoteInputs Com4Page::Inputs() const {
  RemoteInputs in;
  for (std::size_t k = 0; k < texts_.size(); ++k) in.texts[k] = ui::ToCp932(texts_[k]->text());
  for (std::size_t k = 0; k < 4; ++k) in.address[k] = ui::ToCp932(address_[k]->text());
  for (std::size_t k = 0; k < lists_.size(); ++k) in.lists[k] = lists_[k]->currentIndex();
  return in;
}

// The counterpart of Inputs(), guarded so that the filling is not taken for the user's entries.
void Com4Page::Show(const RemoteInputs& in) {
  DispGuard guard(c_.DispFlag());
  for (std::size_t k = 0; k < texts_.size(); ++k) texts_[k]->setText(ui::FromUnit(in.texts[k]));
  for (std::size_t k = 0; k < 4; ++k) address_[k]->setText(ui::FromUnit(in.address[k]));
  for (std::size_t k = 0; k < lists_.size(); ++k) lists_[k]->setCurrentIndex(in.lists[k]);
}

void Com4Page::ClearInputs() { Show(ClearedRemoteInputs()); }

void Com4Page::ShowEntry(int number) {
  {
    DispGuard guard(c_.DispFlag());
    texts_[0]->setText(QString::number(number));
  }
  OnEnter();
}

void Com4Page::OnEnter() {
  if (!c_.Loaded()) return;
  // An entry that cannot be loaded leaves all the inputs as they are.
  const auto load = LoadRemote(c_.Ext(), ui::ToCp932(texts_[0]->text()), RemoteRulesOf(c_.Record(), c_.Ext(), c_.Locked()));
  if (!load) return;
  DispGuard guard(c_.DispFlag());
  // A text that comes without a value leaves its box untouched, while the address and the lists
  // are set in every case.
  for (std::size_t k = 0; k < texts_.size(); ++k)
    if (load->texts[k]) texts_[k]->setText(ui::FromUnit(*load->texts[k]));
  for (std::size_t k = 0; k < 4; ++k) address_[k]->setText(ui::FromUnit(load->address[k]));
  for (std::size_t k = 0; k < lists_.size(); ++k) lists_[k]->setCurrentIndex(load->lists[k]);
}

void Com4Page::OnConfirm() {
  if (c_.Filling() || !c_.Loaded()) return;
  // A working copy: ConfirmRemote can change it, and the port and the octets are read back from it
  // below, so that the boxes show them in the form it left.
  RemoteInputs in = Inputs();
  const RemoteRules rules = RemoteRulesOf(c_.Record(), c_.Ext(), c_.Locked());
  // A text no save of the slot could carry is refused here, naming its box;
  // nothing is stored and the box keeps the focus.
  if (const auto refused = RemoteRefusal(c_.Ext(), in, rules)) {
    c_.Message(ShownText(refused->message), {}, MsgIcon::Exclamation);
    QLineEdit* box = texts_[static_cast<std::size_t>(refused->box)];
    box->setFocus();
    box->selectAll();
    return;
  }
  if (!ConfirmRemote(c_.Ext(), in, rules)) return;
  {
    DispGuard guard(c_.DispFlag());
    texts_[2]->setText(ui::FromUnit(in.texts[2]));
    for (std::size_t k = 0; k < 4; ++k) address_[k]->setText(ui::FromUnit(in.address[k]));
  }
  c_.MarkModified();
  RefreshGrid();
}

void Com4Page::OnClear() {
  const auto index = RemoteIndex(c_.Shown(), ui::ToCp932(texts_[0]->text()));
  if (!index) return;
  RemoteInputs in = ClearedRemoteInputs();
  // The index counts from 0 and the number box from 1, so index 4 goes back as 5. Only the inputs
  // are reset; the entry in the slot stays as it is until OnConfirm.
  in.texts[0] = std::to_string(*index + 1);
  Show(in);
}

}  // namespace kiptel::setup::ztcp
