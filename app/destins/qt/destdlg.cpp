/*
 * Two modal windows, one for destinations and one for the INS settings, each a thin shell over a
 * model that holds the state. Signal handlers pass the user's actions to the model, and where an
 * action affects other controls Sync copies the model's fields back into the widgets. filling_ is
 * set during that copy, so that signals raised by the filling are not taken for user choices.
 * Closing asks the model first: on a refusal the window shows the message, puts the focus on the
 * control it names and stays open.
 */
#include "app/destins/qt/destdlg.h"
#include "app/services/qt/keys/keyrules.h"

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/elidinglabel.h"
#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/windows/titlebar.h"
#include "app/services/ui_services.h"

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
#include <iterator>
#include <vector>

namespace kiptel::destins {

using ui::FromCp932;
using ui::FromUnit;
using ui::ToCp932;

namespace {

using ui::U;

QStringList Items(const std::vector<std::string>& cp932) {
  QStringList out;
  for (const auto& t : cp932) out << FromCp932(t);
  return out;
}

// Refills a list when its items differ; selects `index` (-1 none).
void SetList(QComboBox* c, const std::vector<std::string>& items, int index) {
  // The items are compared first so that an unchanged list is not cleared. clear and
  // setCurrentIndex can raise currentIndexChanged, so the caller must hold filling_.
  const QStringList want = Items(items);
  QStringList have;
  for (int i = 0; i < c->count(); ++i) have << c->itemText(i);
  if (have != want) {
    c->clear();
    c->addItems(want);
  }
  c->setCurrentIndex(index);
}

// A closed list shows its widest item whole: it is never narrower than that
// item needs, however its items change (an LCGN of 247 LCNs after one of
// nine); it keeps the widest width it had, so that the window does not
// shrink and grow again as the user goes from list to list.
void ShowItemsWhole(QComboBox* c) {
  c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  c->setMinimumWidth(std::max(c->minimumWidth(), c->sizeHint().width()));
}

void Show(Dialogs* dialogs, const std::string& text, const std::string& title, MsgIcon icon) {
  if (dialogs == nullptr) return;
  MessageRequest req;
  req.text = text;
  req.title = title.empty() ? App().AppTitle : title;
  req.icon = icon;
  dialogs->Message(req);
}

}  // namespace

// ---- destinations ------------------------------------------------------------------

DestinationDialog::DestinationDialog(const SetupCtx& c, const DestinationOpen& open, QWidget* parent)
    : QDialog(parent), ctx_(c), model_(std::make_unique<DestDialogModel>(c, open)) {
  setObjectName("frmSetupInfoX25Koyu");
  auto* top = new QVBoxLayout(this);
  auto* labels = new QHBoxLayout;
  labels->addWidget(ui::NamedLabel(this, "lblYomimoto", U("読込元 ：")));
  // Sync finds this label, the MAC address label and the group box by their object names, so the
  // names must agree in both places; one changed on one side only would give Sync a null pointer.
  labels->addWidget(ui::NamedElidingLabel(this, "lblYomikomi", QString()));
  labels->addWidget(ui::NamedLabel(this, "lblMacAddX25Sub", U("MACｱﾄﾞﾚｽ：")));
  labels->addWidget(ui::NamedLabel(this, "lblMacAddrX25Sub", QString()));
  labels->addStretch();
  top->addLayout(labels);

  auto* frame = new QGroupBox(this);
  frame->setObjectName("KoyuSetFrameX25");
  auto* g = new QGridLayout(frame);
  same_ = ui::NamedOption(frame, "DouituOption1", U("同一"));
  individual_ = ui::NamedOption(frame, "KobetuOption1", U("個別"));
  for (int b = 0; b < 10; ++b) {
    boxes_[b] = ui::NamedEdit(frame, QString("IPAdressX25_%1").arg(b), 3);
    // (a full-width digit shows as the digit stored)
    ui::ShowsNarrowDigits(boxes_[b]);
    // Three digits and a little air, not a box of a line's width each.
    boxes_[b]->setFixedWidth(boxes_[b]->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 8);
    ui::FocusRule(boxes_[b], ui::OnFocus::SelectAll);
    // textEdited comes from the user's editing, not from setText, so Sync can fill a box without
    // an echo. The text is only kept here; whether it is a valid number is judged at "確定" or
    // "閉じる".
    connect(boxes_[b], &QLineEdit::textEdited, this, [this, b](const QString& t) { model_->SetBox(b, ToCp932(t)); });
  }
  g->addWidget(same_, 0, 0);
  g->addWidget(ui::NamedLabel(frame, "lblX25_0", U("宛先IPｱﾄﾞﾚｽ")), 0, 1);
  for (int b = 0; b < 4; ++b) g->addWidget(boxes_[b], 0, 2 + b);
  g->addWidget(ui::NamedLabel(frame, "lblX25_3", "PA"), 0, 6);
  g->addWidget(boxes_[4], 0, 7);
  g->addWidget(individual_, 1, 0);
  ch_ = ui::NamedCombo(frame, "cboCH", {});
  lcgn_ = ui::NamedCombo(frame, "cboLCGNX25", {});
  lcn_ = ui::NamedCombo(frame, "cboLCNX25", {});
  auto* lists = new QHBoxLayout;
  QLabel* chLabel = ui::NamedLabel(frame, "lblX25_6", "CH");
  QLabel* lcgnLabel = ui::NamedLabel(frame, "lblX25_5", "LCGN");
  QLabel* lcnLabel = ui::NamedLabel(frame, "lblX25_1", "LCN");
  for (QWidget* w : {static_cast<QWidget*>(chLabel), static_cast<QWidget*>(ch_), static_cast<QWidget*>(lcgnLabel),
                     static_cast<QWidget*>(lcgn_), static_cast<QWidget*>(lcnLabel), static_cast<QWidget*>(lcn_)})
    lists->addWidget(w);
  g->addLayout(lists, 1, 1);
  g->addWidget(ui::NamedLabel(frame, "lblX25_2", U("宛先IPｱﾄﾞﾚｽ")), 2, 1);
  for (int b = 5; b < 9; ++b) g->addWidget(boxes_[b], 2, 2 + b - 5);
  g->addWidget(ui::NamedLabel(frame, "lblX25_4", "PA"), 2, 6);
  g->addWidget(boxes_[9], 2, 7);
  confirm_ = ui::NamedButton(frame, "cmdKakutei", U("確定"));
  g->addWidget(confirm_, 2, 8);
  top->addWidget(frame);

  const bool standard = model_->StandardLayout();
  chLabel->setVisible(standard);
  ch_->setVisible(standard);
  for (QWidget* w : {static_cast<QWidget*>(lcgnLabel), static_cast<QWidget*>(lcgn_), static_cast<QWidget*>(lcnLabel),
                     static_cast<QWidget*>(lcn_)})
    w->setVisible(!standard);
  grid_ = ui::NamedGrid(this, "NetGrid1", 1, static_cast<int>(model_->headings.empty() ? 3 : model_->headings.size()));
  ui::CompactRows(grid_);
  top->addWidget(grid_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* close = ui::NamedButton(this, "cmdCloseX25Sub", U("閉じる"));
  QPushButton* cancel = ui::NamedButton(this, "cmdCancelX25Koyu", U("ｷｬﾝｾﾙ"));
  for (QPushButton* b : {close, cancel}) buttons->addWidget(b);
  ui::CancelButton(cancel);
  top->addLayout(buttons);

  // clicked follows a user's action and is not raised by setChecked, so the two mode buttons need
  // no filling_ test.
  connect(same_, &QRadioButton::clicked, this, [this] {
    model_->SelectSame();
    Sync();
  });
  connect(individual_, &QRadioButton::clicked, this, [this] {
    model_->SelectIndividual();
    Sync();
  });
  // currentIndexChanged is also raised when Sync refills or selects, hence the filling_ test:
  // without it Sync would call PickChannel and then itself again. An index of -1 means that
  // nothing is selected. The two lists below follow the same rule.
  connect(ch_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (filling_ || i < 0) return;
    model_->PickChannel(i);
    Sync();
  });
  connect(lcgn_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (filling_ || i < 0) return;
    model_->PickLcgn(i);
    Sync();
  });
  connect(lcn_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (filling_ || i < 0) return;
    model_->PickLcn(i);
    Sync();
  });
  connect(confirm_, &QPushButton::clicked, this, [this] {
    // Three outcomes: stored, so Sync shows the new values; refused with a text, so the message
    // comes first and Sync then moves the focus; refused without a text, as for an empty box, and
    // the window stays as it is.
    if (model_->Confirm() || ShowRefusal()) Sync();
  });
  connect(close, &QPushButton::clicked, this, [this] { OnClose(); });
  connect(cancel, &QPushButton::clicked, this, [this] {
    // The model restores the saved state itself, so accept here just closes the window;
    // ShowDestinationDialog does not look at the result.
    model_->Cancel();
    accept();
  });
  Sync();
  // The caption names the model, the program and the slot's kind: long.
  ui::KeepTitleWhole(this);
}

DestinationDialog::~DestinationDialog() = default;

void DestinationDialog::Sync() {
  // Stays set until the last line. A return added in between would leave the lists deaf to the
  // user.
  filling_ = true;
  DestDialogModel& m = *model_;
  setWindowTitle(FromCp932(m.caption));
  findChild<QLabel*>("lblYomikomi")->setText(FromCp932(m.source));
  findChild<QLabel*>("lblMacAddrX25Sub")->setText(FromUnit(m.mac));
  findChild<QGroupBox*>("KoyuSetFrameX25")->setTitle(FromCp932(m.frameCaption));
  // In an exclusive group Qt does not let the checked button be unchecked directly, so the call
  // that passes true is the one that switches the pair; both calls are needed to cover both
  // directions.
  same_->setChecked(m.same);
  individual_->setChecked(!m.same);
  same_->setEnabled(m.sameEnabled);
  individual_->setEnabled(m.individualEnabled);
  for (int b = 0; b < 10; ++b) {
    // A box keeps the characters the user entered while they are the text
    // the dialog holds (a refused "¥12" stays so, not "\12").
    const std::string& text = m.boxes[static_cast<std::size_t>(b)];
    if (ToCp932(boxes_[b]->text()) != text) boxes_[b]->setText(FromUnit(text));
    boxes_[b]->setEnabled(m.boxEnabled[static_cast<std::size_t>(b)]);
  }
  SetList(ch_, m.chItems, m.chIndex);
  SetList(lcgn_, m.lcgnItems, m.lcgnIndex);
  SetList(lcn_, m.lcnItems, m.lcnIndex);
  for (QComboBox* c : {ch_, lcgn_, lcn_}) {
    c->setEnabled(m.listsEnabled);
    ShowItemsWhole(c);
  }
  confirm_->setEnabled(m.confirmEnabled);
  grid_->setEnabled(m.gridEnabled);
  // Table row 0 carries the headings, so the model's rows start at 1: four channels make five
  // table rows.
  grid_->setRowCount(static_cast<int>(m.rows.size()) + 1);
  grid_->setColumnCount(static_cast<int>(m.headings.size()));
  const auto cell = [this](int r, int c, const std::string& text) {
    // setItem takes ownership and deletes the item it replaces, so new items on every Sync do not
    // pile up. The flags leave out editing, which keeps the grid read-only.
    auto* item = new QTableWidgetItem(FromUnit(text));
    item->setTextAlignment(ui::CellAlignment(grid_->objectName(), r, c));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid_->setItem(r, c, item);
  };
  for (std::size_t c = 0; c < m.headings.size(); ++c) cell(0, static_cast<int>(c), m.headings[c]);
  for (std::size_t r = 0; r < m.rows.size(); ++r)
    for (std::size_t c = 0; c < m.rows[r].size(); ++c) cell(static_cast<int>(r) + 1, static_cast<int>(c), m.rows[r][c]);
  // Reads the headings from row 0, so it must follow the filling; it precedes the scroll, which
  // depends on the final sizes.
  FitGrid();
  // The row "確定" just wrote comes into view, also one below the rows shown.
  if (m.changedRow > 0 && m.changedRow < grid_->rowCount())
    if (QTableWidgetItem* changed = grid_->item(m.changedRow, 0)) grid_->scrollToItem(changed);
  // Taken once, so that a later Sync for some other action does not scroll back to this row.
  m.changedRow = -1;
  // Runs after the boxes were enabled or disabled above, because a disabled box cannot take the
  // focus.
  if (m.focusBox >= 0 && boxes_[m.focusBox]->isEnabled()) boxes_[m.focusBox]->setFocus();
  m.focusBox = -1;
  filling_ = false;
}

void DestinationDialog::FitGrid() {
  // The address column holds "nnn,nnn,nnn,nnn" (or with "."), the PA three
  // digits, the LCGN and LCN columns their numbers.
  std::vector<QString> samples;
  for (int c = 0; c < grid_->columnCount(); ++c) {
    const QTableWidgetItem* head = grid_->item(0, c);
    const QString h = head != nullptr ? head->text() : QString();
    samples.push_back(h.contains(QStringLiteral("IP")) ? QStringLiteral("000.000.000.000") : QStringLiteral("000"));
  }
  ui::CompactRows(grid_);
  ui::FitColumns(grid_, samples);
  // The standard layout shows every channel; the X.25 layouts five LCNs
  // below the heading, the rest by scrolling.
  const int rows = model_->StandardLayout() ? grid_->rowCount() : kX25ShownRows;
  ui::HoldRows(grid_, rows);
}

// The model decides and the window only carries the question: when Close gives Ask, the answer
// goes to CloseAnswered, whose step replaces the first. The refusal is shown before Sync, so that
// the box it names gets the focus once the message is gone. Only Closed shuts the window.
void DestinationDialog::OnClose() {
  DestDialogModel::CloseStep step = model_->Close();
  if (step == DestDialogModel::CloseStep::Ask) {
    // Stays no when there is no dialog service to ask.
    bool yes = false;
    if (ctx_.dialogs) {
      MessageRequest req;
      req.text = SameDestinationQuestion();
      req.title = ctx_.app.AppTitle;
      req.buttons = MsgButtons::YesNo;
      req.icon = MsgIcon::Question;
      req.defaultButton = 1;
      yes = ctx_.dialogs->Message(req) == kAnswerYes;
    }
    step = model_->CloseAnswered(yes);
  }
  ShowRefusal();
  Sync();
  if (step == DestDialogModel::CloseStep::Closed) accept();
}

// Returns whether there was a refusal to show. The text is cleared so that it appears once, while
// focusBox is left for the next Sync to use.
bool DestinationDialog::ShowRefusal() {
  if (model_->refusal.empty()) return false;
  Show(ctx_.dialogs, model_->refusal, ctx_.app.AppTitle, MsgIcon::Exclamation);
  model_->refusal.clear();
  return true;
}

// Blocks until the window closes. The result of exec is dropped, because the model itself stores
// or restores the data.
void ShowDestinationDialog(QWidget* parent, const SetupCtx& c, const DestinationOpen& open) {
  DestinationDialog dlg(c, open, parent);
  dlg.exec();
}

// ---- INS direct connection ----------------------------------------------------------

InsDialog::InsDialog(const SetupCtx& c, int slot, InsEditorHooks hooks, QWidget* parent)
    : QDialog(parent), ctx_(c), hooks_(std::move(hooks)), model_(std::make_unique<InsDialogModel>(c, slot)) {
  setObjectName("frmINSX25");
  auto* top = new QVBoxLayout(this);
  auto* frame = new QGroupBox(this);
  frame->setObjectName("fraINSX25UserLine");
  auto* g = new QGridLayout(frame);
  g->addWidget(new QLabel(U("使用回線と属性"), frame), 0, 0);
  pattern_ = ui::NamedCombo(frame, "cboINSX25Patern", Items(model_->patterns));
  g->addWidget(pattern_, 0, 1, 1, 4);
  g->addWidget(new QLabel(U("INS-P回線契約"), frame), 1, 0);
  for (int i = 0; i < 2; ++i) {
    contract_[i] = ui::NamedCombo(frame, QString("cboINSX25INS_%1").arg(i), Items(InsDialogModel::ContractItems()));
    // Column 1 + 2 * i puts contract box 0 in the CH1 column and box 1 in the CH3 column of the
    // rows below.
    g->addWidget(contract_[i], 1, 1 + 2 * i);
    // activated is raised by a user's choice only, so Sync can select items without PickContract
    // writing to the setup state.
    connect(contract_[i], &QComboBox::activated, this, [this, i](int index) { model_->PickContract(i, index); });
  }
  g->addWidget(new QLabel(U("自己.相手ｱﾄﾞﾚｽ変換"), frame), 3, 0);
  g->addWidget(new QLabel(U("端末速度固定"), frame), 4, 0);
  g->addWidget(new QLabel(U("TEI ｺｰﾄﾞ"), frame), 5, 0);
  for (int ch = 0; ch < 4; ++ch) {
    chLabel_[ch] = ui::NamedLabel(frame, QString("lblINSX25Ch_%1").arg(ch), QString("CH%1").arg(ch + 1));
    adr_[ch] = ui::NamedCombo(frame, QString("cboINSX25Adr_%1").arg(ch), Items(InsDialogModel::AdrItems()));
    speed_[ch] = ui::NamedCombo(frame, QString("cboINSX25Speed_%1").arg(ch), Items(InsDialogModel::SpeedItems()));
    tei_[ch] = ui::NamedEdit(frame, QString("txtINSX25_TEI_%1").arg(ch), 2);
    // Two decimal digits: the keys, a paste and a drop keep to them.
    ui::FilterKeys(tei_[ch], ui::DigitKey);
    g->addWidget(chLabel_[ch], 2, 1 + ch);
    g->addWidget(adr_[ch], 3, 1 + ch);
    g->addWidget(speed_[ch], 4, 1 + ch);
    g->addWidget(tei_[ch], 5, 1 + ch);
    // No Sync here: no other control depends on the address and speed values, and Close reads them
    // from the model.
    connect(adr_[ch], &QComboBox::activated, this, [this, ch](int i) { model_->adr[static_cast<std::size_t>(ch)] = i; });
    connect(speed_[ch], &QComboBox::activated, this, [this, ch](int i) { model_->speed[static_cast<std::size_t>(ch)] = i; });
    connect(tei_[ch], &QLineEdit::textEdited, this, [this, ch](const QString& t) {
      // setText moves the cursor to the end, so its place is put back, limited to the shorter
      // text: a cursor at 2 in a text cut to one character goes to 1.
      const int caret = tei_[ch]->cursorPosition();
      const QString kept = FromUnit(model_->TeiChanged(ch, ToCp932(t)));
      if (kept != t) {
        tei_[ch]->setText(kept);
        tei_[ch]->setCursorPosition(std::min(caret, static_cast<int>(kept.size())));
      }
      tei_[ch]->setToolTip(kept);
    });
    // Raised by Enter and by leaving the box; Sync then shows the padded code, "5" as "05".
    connect(tei_[ch], &QLineEdit::editingFinished, this, [this, ch] {
      model_->TeiLeft(ch);
      Sync();
    });
  }
  top->addWidget(frame);
  // "※TEIｺｰﾄﾞに「64」と入力した場合は「TEI自動割当」扱いになります。" / "（INS-P指定一般・任意一般時に有効）"
  top->addWidget(ui::NamedLabel(this, "Label2", U("※TEIｺｰﾄﾞに「64」と入力した場合は「TEI自動割当」扱いになります。\n"
                                                  "（INS-P指定一般・任意一般時に有効）")));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* end = ui::NamedButton(this, "cmdINSX25End", U("閉じる"));
  QPushButton* cancel = ui::NamedButton(this, "cmdINSX25Cancel", U("キャンセル"));
  ui::CancelButton(cancel);
  buttons->addWidget(end);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
  // Unlike the lists above, this one uses currentIndexChanged, so Sync's own selection has to be
  // kept out by filling_. Sync follows, since the pattern decides which controls are enabled.
  connect(pattern_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (filling_ || i < 0) return;
    model_->PickPattern(i);
    Sync();
  });
  connect(end, &QPushButton::clicked, this, [this] { OnClose(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  Sync();
}

InsDialog::~InsDialog() = default;

void InsDialog::Sync() {
  filling_ = true;
  InsDialogModel& m = *model_;
  setWindowTitle(FromCp932(m.caption));
  pattern_->setCurrentIndex(m.patternIndex);
  for (int i = 0; i < 2; ++i) {
    contract_[i]->setCurrentIndex(m.contract[static_cast<std::size_t>(i)]);
    contract_[i]->setEnabled(m.contractEnabled[static_cast<std::size_t>(i)]);
    contract_[i]->setVisible(m.contractVisible[static_cast<std::size_t>(i)]);
  }
  for (int ch = 0; ch < 4; ++ch) {
    const auto i = static_cast<std::size_t>(ch);
    adr_[ch]->setCurrentIndex(m.adr[i]);
    speed_[ch]->setCurrentIndex(m.speed[i]);
    if (tei_[ch]->text() != FromUnit(m.tei[i])) tei_[ch]->setText(FromUnit(m.tei[i]));
    for (QWidget* w : {static_cast<QWidget*>(adr_[ch]), static_cast<QWidget*>(speed_[ch]), static_cast<QWidget*>(tei_[ch])}) {
      // Visible follows the layout and enabled the pattern: with "(01)" of the four-channel list
      // all four channels show but only CH1 can be edited.
      w->setEnabled(m.channelEnabled[i]);
      w->setVisible(m.channelVisible[i]);
    }
    chLabel_[ch]->setVisible(m.channelVisible[i]);
  }
  filling_ = false;
}

void InsDialog::OnClose() {
  // A TEI box being edited counts as left.
  for (int ch = 0; ch < 4; ++ch)
    if (tei_[ch]->hasFocus()) model_->TeiLeft(ch);
  std::optional<InsMessage> warning;
  const std::optional<InsMessage> refusal = model_->Close(hooks_, warning);
  // Sync comes first, so that behind the message the box already shows the code TeiLeft padded.
  // The return below keeps the window open.
  if (refusal) {
    Sync();
    Show(ctx_.dialogs, refusal->text, refusal->title, refusal->critical ? MsgIcon::Critical : MsgIcon::Exclamation);
    // The focus on what the refusal names, a TEI code selected for the user
    // to type over, not left on "閉じる" for Enter to refuse it again.
    const int ch = refusal->channel;
    if (ch >= 0 && ch < 4) {
      if (refusal->control == InsMessage::Control::Tei && tei_[ch]->isEnabled()) {
        tei_[ch]->setFocus(Qt::OtherFocusReason);
        tei_[ch]->selectAll();
      } else if (refusal->control == InsMessage::Control::Address && adr_[ch]->isEnabled()) {
        adr_[ch]->setFocus(Qt::OtherFocusReason);
      }
    }
    return;
  }
  // The settings are stored at this point; the notice does not hold up the closing.
  if (warning) Show(ctx_.dialogs, warning->text, warning->title, MsgIcon::Exclamation);
  accept();
}

void ShowInsDialog(QWidget* parent, const SetupCtx& c, int slot, const InsEditorHooks& hooks) {
  InsDialog dlg(c, slot, hooks, parent);
  dlg.exec();
}

}  // namespace kiptel::destins
