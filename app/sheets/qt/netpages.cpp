/*
 * Builds the two network sheets as Qt pages and connects them to their sheet objects. Controls are
 * created under the object names by which those objects reach them, and changes, clicks and losses
 * of focus are passed on with the control's name. An editor adapts a finished page through
 * UseZenginLayout, UseChannelButtons or UseGarpOnly, which find the controls again by name, so a
 * name changed in a constructor has to change there too. The second page also resets the typing
 * length of its timer boxes after each display, click and loss of focus.
 */
#include "app/sheets/qt/netpages.h"

#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/focus/taborder.h"
#include "app/sheets/qt/formaccess.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kiptel::setup {

using namespace kiptel::ui;

namespace {


QString Arr(const std::string& array, int index) { return QString::fromStdString(ControlName(array, index)); }

}  // namespace

// Entries the sheet's grid shows without scrolling: a quarter of the table.
constexpr int kGatewaySheetEntries = 8;

// Measures the columns by sample texts, an address by its longest form of 15 characters, then
// raises each to its minimum. At 15 twips to the pixel the minimums are 600 / 15 = 40 and, in
// integer division, 1480 / 15 = 98 pixels.
void FitGatewayGrid(QTableWidget* table) {
  CompactRows(table);
  const QString address = QStringLiteral("000.000.000.000");
  FitColumns(table, {QStringLiteral("00"), address, address, address});
  // Never narrower than the form's widths (600 and 1,480 twips).
  table->setColumnWidth(0, std::max(table->columnWidth(0), 600 / 15));
  for (int c = 1; c < 4; ++c) table->setColumnWidth(c, std::max(table->columnWidth(c), 1480 / 15));
}

namespace {

}  // namespace

// ---- network (1) ---------------------------------------------------------------

NetSheet1Page::NetSheet1Page(SheetBinder& binder, const AppState& app, QWidget* parent, const std::string& suffix)
    : QWidget(parent), sheet_(binder, app, suffix) {
  DispGuard building(binder.DispFlag());  // the designed texts are no edits
  auto* grid = new QGridLayout(this);
  const auto name = [&](const char* base) { return QString::fromStdString(base + suffix); };
  const ControlHandler change = [this](const std::string& c) { sheet_.OnChange(c); };
  const ControlHandler lost = [this](const std::string& c) { sheet_.OnLostFocus(c); };
  // (every box of the sheet selects its whole text as it gets the focus)
  int row = 0;
  // Makes four boxes of three digits in one row widget. The suffix goes before the index, since
  // Arr() adds the index to the already suffixed name. Boxes that are not editable are disabled
  // and get no handlers, so nothing from them reaches the sheet.
  const auto octets = [&](const char* array, bool editable) {
    auto* box = new QWidget(this);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < 4; ++k) {
      QLineEdit* e = NamedEdit(box, Arr(array + suffix, k), 3);
      TakesDigits(e);
      if (editable) WatchBox(e, OnFocus::SelectAll, change, lost);
      else e->setEnabled(false);
      h->addWidget(e);
    }
    return box;
  };
  grid->addWidget(NamedLabel(this, name("lblJicAdress"), U("１．自局IPｱﾄﾞﾚｽ")), row, 0);
  grid->addWidget(octets("txtJikAdress", true), row++, 1);
  grid->addWidget(NamedLabel(this, name("lblLa"), U("　　LA")), row, 0);
  QLineEdit* la = NamedEdit(this, name("txtLa"), 3);
  TakesDigits(la);
  la->setEnabled(false);
  grid->addWidget(la, row++, 1);
  for (auto [lbl, caption, box] : {std::tuple{"lblJikPort", "自局ﾎﾟｰﾄ", "txtJikPort"},
                                   std::tuple{"lblAitePort", "相手局ﾎﾟｰﾄ", "txtAitePort"}}) {
    grid->addWidget(NamedLabel(this, name(lbl), U(caption)), row, 0);
    QLineEdit* e = NamedEdit(this, name(box), 5);
    TakesDigits(e);
    // The ports pass only the change handler; unlike the octet boxes they have nothing to do when
    // they lose the focus.
    WatchBox(e, OnFocus::SelectAll, change, {});
    grid->addWidget(e, row++, 1);
  }
  grid->addWidget(NamedLabel(this, name("lblAteAadress"), U("２．宛先IPｱﾄﾞﾚｽ ")), row, 0);
  QPushButton* dest = NamedButton(this, Arr("Command1", 0), U("詳細..."));
  grid->addWidget(dest, row++, 2);
  static constexpr const char* kChLabels[] = {"　　(1) CH1", "　　(2) CH2", "　　(3) CH3", "　　(4) CH4"};
  for (int ch = 0; ch < 4; ++ch) {
    const std::string n = std::to_string(ch + 1);
    grid->addWidget(NamedLabel(this, name(("lblAteCh" + n).c_str()), U(kChLabels[ch])), row, 0);
    // The temporary string behind c_str() lives until the end of this statement. That is enough
    // because octets() uses the pointer only during the call; a handler made there must not keep
    // it.
    grid->addWidget(octets(("txtAteCh" + n).c_str(), false), row, 1);
    // The channel's own reference button sits beside its row; only the
    // four-channel board shows those of CH2 to CH4.
    if (ch > 0) {
      QPushButton* b = NamedButton(this, Arr("Command1", ch), U("詳細..."));
      // Stays hidden and unconnected here. UseChannelButtons() decides whether it is seen, and the
      // editor supplies its action.
      b->setVisible(false);
      grid->addWidget(b, row, 2);
    }
    // Remembers the row for UseChannelButtons(), which later puts the CH1 button there.
    channelRows_[static_cast<std::size_t>(ch)] = row++;
  }
  grid->addWidget(NamedLabel(this, name("lblGateWay"), U("３．ｹﾞｰﾄｳｪｲ情報")), row, 0);
  QPushButton* gw = NamedButton(this, Arr("Command1", 4), U("詳細..."));
  grid->addWidget(gw, row++, 2);
  QTableWidget* table = NamedGrid(this, "MSFGateWay", 33, 4);
  grid->addWidget(table, row++, 0, 1, 3);
  grid->addWidget(NamedLabel(this, name("lblNetMasuku"), U("４．ﾈｯﾄﾏｽｸ")), row, 0);
  grid->addWidget(octets("txtNetMasuku", true), row++, 1);
  grid->addWidget(NamedLabel(this, name("lblKansisouti"), U("５．監視装置IPｱﾄﾞﾚｽ")), row, 0);
  grid->addWidget(octets("txtKansisouti", true), row++, 1);

  // The headings are the page's own: the editor's form reaches the grid
  // only once the page sits on its tab.
  WidgetForm own(this);
  InitGatewayGrid(own, "MSFGateWay");
  FitGatewayGrid(table);
  HoldRows(table, kGatewaySheetEntries);
  connect(dest, &QPushButton::clicked, this, [this] { Detail(0); });
  connect(gw, &QPushButton::clicked, this, [this] { Detail(4); });
}

// Shows the buttons up to `lastChannel` and hides the others: with 1, those of CH1 and CH2 are
// seen and those of CH3 and CH4 are not. The cast of the layout holds because the constructor
// installs a QGridLayout on the page.
void NetSheet1Page::UseChannelButtons(int lastChannel) {
  auto* grid = static_cast<QGridLayout*>(layout());
  for (int ch = 0; ch < 4; ++ch) {
    auto* b = findChild<QPushButton*>(Arr("Command1", ch));
    if (b == nullptr) continue;
    if (ch == 0) {
      // The button leaves the cell beside the destination heading before it is added again, so
      // that the grid holds it once. Repeating the call puts it back in the same place.
      grid->removeWidget(b);
      grid->addWidget(b, channelRows_[0], 2);
    }
    b->setVisible(ch <= lastChannel);
  }
}

// Both labels are looked up under the names they were built with and then renamed. Code that runs
// later has to use the new names; a search for the old ones no longer finds these labels.
void NetSheet1Page::UseZenginLayout(const char* remotePortLabel) {
  sheet_.SetZenginDisplay(true);
  if (auto* la = findChild<QLabel*>(QString::fromStdString(sheet_.Name("lblLa")))) la->setObjectName("lblLaMu");
  if (auto* port = findChild<QLabel*>(QString::fromStdString(sheet_.Name("lblAitePort"))))
    port->setObjectName(remotePortLabel);
}

// Index 0 opens the destinations, any other index the gateways. The callback has to return only
// after its dialog has closed, since Disp() follows at once and shows whatever is stored by then.
// Without a callback the sheet is not redisplayed either.
void NetSheet1Page::Detail(int index) {
  const auto& open = index == 0 ? openDestinations : openGateways;
  if (!open) return;
  open();
  sheet_.Disp();
}

// ---- network (2) ---------------------------------------------------------------

NetSheet2Page::NetSheet2Page(SheetBinder& binder, Dialogs* dialogs, QWidget* parent)
    : QWidget(parent), sheet_(binder, dialogs) {
  DispGuard building(binder.DispFlag());  // the designed texts are no edits
  const ControlHandler change = [this](const std::string& c) { sheet_.OnChange(c); };
  // The lengths are set after the sheet has handled the event, because it may have rewritten a box
  // or an option on the way. The plain change handler leaves them alone, so the limit does not
  // move while the user is typing.
  const ControlHandler lost = [this](const std::string& c) {
    sheet_.OnLostFocus(c);
    UpdateTimerLengths();
  };
  const ControlHandler click = [this](const std::string& c) {
    sheet_.OnClick(c);
    UpdateTimerLengths();
  };
  // (every box of the sheet selects its whole text as it gets the focus)
  const QStringList onOff = {U("無"), U("有")};
  const QStringList validity = {U("有効"), U("無効")};

  auto* outer = new QGroupBox(U("TCP関連"), this);
  outer->setObjectName("fraSetup_2");
  auto* top = new QVBoxLayout(this);
  top->addWidget(outer);
  auto* grid = new QGridLayout(outer);
  int row = 0;

  // One line of the form: caption, a pair of unit buttons, value box. The button with index 1 has
  // to remain the tenths, because UpdateTimerLengths() looks for the names ending in _1 to learn
  // the unit.
  const auto timer = [&](const char* opts, const char* box, const char* lbl, const char* caption) {
    grid->addWidget(NamedLabel(outer, lbl, U(caption)), row, 0);
    auto* unit = new QWidget(outer);  // its own group: the two pairs choose independently
    auto* h = new QHBoxLayout(unit);
    h->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
      QRadioButton* o = NamedOption(unit, Arr(opts, i), U(i == 0 ? "1秒" : "0.1秒"));
      WatchOption(o, click);
      h->addWidget(o);
    }
    grid->addWidget(unit, row, 1);
    QLineEdit* e = NamedEdit(outer, box, 3);
    // Whole seconds, or tenths written with their point ("0.5").
    TakesDigitsAnd(e, kNumberPoint);
    WatchBox(e, OnFocus::SelectAll, change, lost);
    grid->addWidget(e, row++, 2);
  };
  // Adds a digits-only box with its caption and, where `range` is given, the permitted range as
  // plain text beside it. The range is only displayed here, not enforced. The box is returned so
  // that the caller can give it a starting text.
  const auto number = [&](const char* box, int maxLength, const char* lbl, const char* caption, const char* range) {
    grid->addWidget(NamedLabel(outer, lbl, U(caption)), row, 0);
    QLineEdit* e = NamedEdit(outer, box, maxLength);
    TakesDigits(e);
    WatchBox(e, OnFocus::SelectAll, change, lost);
    grid->addWidget(e, row, 2);
    if (range != nullptr) grid->addWidget(new QLabel(U(range), outer), row, 3);
    ++row;
    return e;
  };
  const auto list = [&](const char* name, const QStringList& items, const char* lbl, const char* caption) {
    if (lbl != nullptr) grid->addWidget(NamedLabel(outer, lbl, U(caption)), row, 0);
    else grid->addWidget(new QLabel(U(caption), outer), row, 0);
    QComboBox* c = NamedCombo(outer, name, items);
    WatchList(c, click);
    grid->addWidget(c, row++, 2);
  };

  auto* tcp = new QLabel(U("TCPﾘﾄﾗｲ"), outer);
  tcp->setObjectName("fraTcp");
  grid->addWidget(tcp, row++, 0);
  timer("OptDouituNet", "txtDouitsuNet", "lblDouituNet", "同一ﾈｯﾄﾜｰｸ");
  timer("OptBetsuNet", "txtBetsuNet", "lblBetuNet", "別ﾈｯﾄﾜｰｸ");
  number("txtTcpRetrySu", 3, "lblTcpRetry", "TCPﾘﾄﾗｲ回数", "（1～254）");
  list("cmbWinFlow", onOff, "lblWindowFlow", "Windowﾌﾛｰ制御");
  number("txtWinSize", 5, "lblWindowSize", "Windowｻｲｽﾞ", "（256～24576）");
  list("cmbArpTable", onOff, "lblArpTbl", "ARPﾃｰﾌﾞﾙ制御");
  list("cboNet2Data_0", {U("する"), U("しない")}, "lblSendNG", "送信異常時の\nARPﾃｰﾌﾞﾙ削除");
  list("cboNet2Data_1", validity, "lblSegSizeControl", "最大ｾｸﾞﾒﾝﾄｻｲｽﾞ制御");
  number("txtNet2Data_0", 4, "lblSegSizeA", "同一ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ", "（256～4118）")->setText("1460");
  number("txtNet2Data_1", 4, "lblSegSizeB", "別ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ", "（256～4118）")->setText("536");
  list("cboNet2Data_2", validity, "lblTOSControl", "TOS制御");
  QLineEdit* tos = number("txtNet2Data_2", 2, "lblTOS", "TOS値", "（00h～FFh）");
  tos->setText("00");
  // number() has set the box up for decimal digits, but this value runs to FFh, so the hexadecimal
  // rule is applied after it.
  TakesHexDigits(tos);
  number("txtR_ReqRetrySu", 3, "lblR_ReqRetry", "R_Reqﾘﾄﾗｲ回数", "（1～255）");

  auto* garp = new QGroupBox(U("GratuitousARP"), outer);
  garp->setObjectName("fraGarp");
  grid->addWidget(garp, row++, 0, 1, 4);
  // Two columns: sending and its log, then the resending and its timer with
  // the timer's range beside it, so that the sheet shows whole on a
  // 1024 x 768 window. Tab goes down the first column, then the second.
  auto* g = new QGridLayout(garp);
  FlowsInColumns(garp);
  static constexpr const char* kGarpLabels[] = {"送信制御", "ﾛｸﾞ出力", "再送", "再送タイマ", "（3～127）"};
  // Row and column of each label by its index: the timer's caption (3) goes to row 1, column 3 and
  // its range (4) to row 1, column 5, leaving column 4 between them for the box. Column 2 stays
  // free as the gap.
  static constexpr int kGarpRow[] = {0, 1, 0, 1, 1};
  static constexpr int kGarpColumn[] = {0, 0, 3, 3, 5};
  for (int i = 0; i < 5; ++i)
    g->addWidget(NamedLabel(garp, Arr("lblGARP", i), U(kGarpLabels[i])), kGarpRow[i], kGarpColumn[i]);
  for (int i = 0; i < 2; ++i) {
    QComboBox* c = NamedCombo(garp, Arr("cboGarp", i), onOff);
    WatchList(c, click);
    g->addWidget(c, i, 1);
  }
  QComboBox* resend = NamedCombo(garp, "cboNet2Data_3", validity);
  WatchList(resend, click);
  g->addWidget(resend, 0, 4);
  QLineEdit* resendTimer = NamedEdit(garp, "txtNet2Data_3", 3);
  TakesDigits(resendTimer);
  resendTimer->setText("5");
  WatchBox(resendTimer, OnFocus::SelectAll, change, lost);
  g->addWidget(resendTimer, 1, 4);
  // A gap between the columns; the boxes take the room.
  g->setColumnMinimumWidth(2, 16);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(4, 1);
  // These four boxes start out disabled. They are found by name and used without a null check, so
  // the list has to match the names created above; findChild() also searches nested widgets, which
  // is how it reaches the one inside the GARP group.
  for (const char* n : {"txtNet2Data_0", "txtNet2Data_1", "txtNet2Data_2", "txtNet2Data_3"}) {
    findChild<QLineEdit*>(n)->setEnabled(false);
  }
  top->addStretch();
}

// Allows four characters in tenths, enough for "12.5", and two in whole seconds, such as "30". An
// empty box gets four in either unit. The unit is read from the _1 button of each pair.
void NetSheet2Page::UpdateTimerLengths() {
  for (auto [opts, box] : {std::pair{"OptDouituNet_1", "txtDouitsuNet"}, std::pair{"OptBetsuNet_1", "txtBetsuNet"}}) {
    auto* tenths = findChild<QRadioButton*>(opts);
    auto* e = findChild<QLineEdit*>(box);
    if (tenths == nullptr || e == nullptr) continue;
    // Only a box that shows a value gets the unit's length, an empty one
    // the longer of the two (what the sheet writes into a box shows whole
    // whatever the unit).
    LimitTyping(e, e->text().isEmpty() ? 4 : tenths->isChecked() ? 4 : 2);
  }
}

// Disables the direct children of the outer group except the GARP box. Qt passes the disabled
// state on to nested widgets, so the unit buttons go with their row widget, while the GARP
// controls stay as they are. The cast skips children that are no widgets, such as the layout.
void NetSheet2Page::UseGarpOnly() {
  sheet_.SetGarpOnly(true);
  auto* outer = findChild<QWidget*>("fraSetup_2");
  for (QObject* o : outer->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w != nullptr && w->objectName() != "fraGarp") w->setEnabled(false);
  }
}

void NetSheet2Page::Disp() {
  sheet_.Disp();
  // Has to follow the sheet's own display: the lengths depend on the texts and unit buttons it has
  // just set.
  UpdateTimerLengths();
}

}  // namespace kiptel::setup
