/*
 * Builds the SNMP sheet and its trap dialog and turns their signals into calls on the sheet
 * procedures, which reach the controls by name through `form_`. With a loaded slot, an edit is
 * stored in the record of App().CurSlot right away; drawing goes the other way, with dispFlag_ set
 * meanwhile. List choices reach OnList from the user through `activated` and from the procedures
 * through `listSet`. The sheet and the dialog each hold a set of trap controls with the same
 * names, kept apart by the root each form searches below.
 */
#include "app/sheets/qt/snmp_sheet.h"
#include "app/services/qt/keys/keyrules.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/boxes/textarea.h"
#include "app/services/textutil.h"
#include "app/sheets/snmp.h"

namespace kiptel {

namespace {

constexpr char kSheetFormName[] = "frmSetupInfo";

QString Name(const char* array, int index) { return QString::fromStdString(ControlName(array, index)); }

QLabel* Label(QWidget* parent, const char* array, int index, const QString& text) {
  auto* l = new QLabel(text, parent);
  if (array) l->setObjectName(index < 0 ? QString::fromLatin1(array) : Name(array, index));
  return l;
}

QLineEdit* IpBox(QWidget* parent, int index, int maxLength, QObject* filter) {
  QLineEdit* e = ui::NamedEdit(parent, Name("txtSnmpIp", index), maxLength);
  ui::TakesDigits(e);  // an octet or a port
  // Room for two digits more than the box takes, plus 8 pixels: an octet box of 3 is 5 digits
  // wide, the port box of 5 is 7.
  e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (maxLength + 2) + 8);
  ui::FocusRule(e, ui::OnFocus::SelectAll);  // a click too
  e->installEventFilter(filter);
  return e;
}

QPushButton* Button(QWidget* parent, int index, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(Name("cmdSnmp", index));
  // Inside a QDialog a push button is auto-default unless told otherwise, and Enter in a text box
  // could then press it instead of OK.
  b->setAutoDefault(false);
  return b;
}

QLineEdit* CommunityBox(QWidget* parent, int index) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(Name("txtSnmp", index));
  e->setReadOnly(true);
  return e;
}

// The order matters: the handlers of the switch and enable lists read position 0 as on.
const QString kOn = QStringLiteral("有効");
const QString kOff = QStringLiteral("無効");
const QStringList kSettingNumbers = {QStringLiteral("設定1"), QStringLiteral("設定2"), QStringLiteral("設定3")};

// The trap entry controls, shared by the sheet (hidden there) and the trap
// dialog: set No., enable, address, port and community.
QGroupBox* TrapEntryFrame(QWidget* parent, QObject* filter) {
  auto* frame = new QGroupBox(QStringLiteral("SNMPﾄﾗｯﾌﾟ設定"), parent);
  auto* g = new QGridLayout(frame);
  g->addWidget(Label(frame, "lblSnmp", 3, QStringLiteral("設定No.")), 0, 0);
  g->addWidget(ui::NamedCombo(frame, Name("cboSnmpNo", 1), kSettingNumbers), 0, 1);
  g->addWidget(ui::NamedCombo(frame, Name("cboSnmpEnb", 1), {kOn, kOff}), 0, 2);
  auto* ip = new QHBoxLayout;
  // Indexes go on from the manager's boxes 0 to 3, so 4 to 7 are the trap octets and 8 below is
  // the port; EnableEntry and the signal loops count on this split.
  for (int i = 4; i <= 7; ++i) ip->addWidget(IpBox(frame, i, 3, filter));
  g->addWidget(Label(frame, "lblSnmp", 4, QStringLiteral("IPｱﾄﾞﾚｽ")), 1, 0);
  g->addLayout(ip, 1, 1, 1, 2);
  g->addWidget(Label(frame, "lblSnmp", 5, QStringLiteral("ﾎﾟｰﾄ番号")), 2, 0);
  g->addWidget(IpBox(frame, 8, 5, filter), 2, 1);
  g->addWidget(Label(frame, "lblSnmp", 6, QStringLiteral("-")), 2, 2);
  g->addWidget(Button(frame, 4, QStringLiteral("ｺﾐｭﾆﾃｨ")), 3, 0);
  g->addWidget(CommunityBox(frame, 4), 3, 1, 1, 2);
  return frame;
}

// Gives the index at the end of a control name: cboSnmpEnb_1 asked with cboSnmpEnb gives 1, a name
// of another array gives -1. The underscore in the prefix keeps cboSnmp from matching cboSnmpNo_0.
int IndexOf(const std::string& control, const char* array) {
  const std::string prefix = std::string(array) + "_";
  if (control.rfind(prefix, 0) != 0) return -1;
  return std::atoi(control.c_str() + prefix.size());
}

// The range test comes first because CurSlot indexes the SlotLoaded array; a value outside the
// range counts as not loaded.
bool SlotLoaded() {
  const int slot = App().CurSlot;
  return slot >= 0 && slot < kSetupSlotCount && Setup().SlotLoaded[static_cast<std::size_t>(slot)] != 0;
}

// A text button: the box's text, trimmed, through the input dialog into
// the field; the box shows what was stored.
void EditText(SheetForm& form, int button, bool trapDialog) {
  const std::string box = ControlName("txtSnmp", button);
  const std::string item = form.Text(ControlName("cmdSnmp", button)).value_or("");
  // Trimmed as Unicode, not as CP932 bytes, so a full-width space at either end goes too.
  const std::string text = ui::ToCp932(ui::FromCp932(form.Text(box).value_or("")).trimmed());
  const std::string answer = ShowSnmpInputDialog(item, text);
  if (auto stored = StoreSnmpText(form, Setup(), App().CurSlot, button, trapDialog, answer))
    form.SetText(box, *stored);
}

// Index 0, the manager, maps to button and community box 3 and address boxes 0 to 3; index 1, the
// trap, maps to 4 and to boxes 4 to 8, port included. The enable list itself is left alone, so an
// entry switched off can be switched on again.
void EnableEntry(SheetForm& form, int index, bool on) {
  form.SetEnabled(ControlName("cmdSnmp", index + 3), on);
  form.SetEnabled(ControlName("txtSnmp", index + 3), on);
  const int first = index == 0 ? 0 : 4;
  const int last = index == 0 ? 3 : 8;
  for (int i = first; i <= last; ++i) form.SetEnabled(ControlName("txtSnmpIp", i), on);
}

}  // namespace

// ---- the sheet ----------------------------------------------------------------

SnmpSheet::SnmpSheet(QWidget* parent) : QWidget(parent), form_(this, kSheetFormName) {
  setObjectName(QStringLiteral("fraSnmpSheet"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(Label(this, "lblSnmp", 0, QStringLiteral("SNMP設定")));
  top->addWidget(ui::NamedCombo(this, QStringLiteral("cboSnmp"), {kOn, kOff}));
  top->addStretch();
  layout->addLayout(top);

  auto* agent = new QGroupBox(QStringLiteral("SNMPｴｰｼﾞｪﾝﾄ設定"), this);
  agent->setObjectName(Name("fraSnmp", 0));
  auto* ag = new QGridLayout(agent);
  const QString agentItems[3] = {QStringLiteral("ﾄﾞﾒｲﾝ名"), QStringLiteral("連絡先"), QStringLiteral("設置場所")};
  for (int i = 0; i < 3; ++i) {
    ag->addWidget(Button(agent, i, agentItems[i]), i, 0);
    auto* box = new ui::TextArea(agent);
    box->setObjectName(Name("txtSnmp", i));
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 2 + 12);
    ag->addWidget(box, i, 1);
  }
  layout->addWidget(agent);

  auto* manager = new QGroupBox(QStringLiteral("SNMPﾏﾈｰｼﾞｬ設定"), this);
  manager->setObjectName(Name("fraSnmp", 1));
  auto* mg = new QGridLayout(manager);
  mg->addWidget(Label(manager, "lblSnmp", 1, QStringLiteral("設定No.")), 0, 0);
  mg->addWidget(ui::NamedCombo(manager, Name("cboSnmpNo", 0), kSettingNumbers), 0, 1);
  mg->addWidget(ui::NamedCombo(manager, Name("cboSnmpEnb", 0), {kOn, kOff}), 0, 2);
  auto* ip = new QHBoxLayout;
  for (int i = 0; i <= 3; ++i) ip->addWidget(IpBox(manager, i, 3, this));
  ip->addStretch();
  mg->addWidget(Label(manager, "lblSnmp", 2, QStringLiteral("IPｱﾄﾞﾚｽ")), 1, 0);
  mg->addLayout(ip, 1, 1, 1, 2);
  mg->addWidget(Button(manager, 3, QStringLiteral("ｺﾐｭﾆﾃｨ")), 2, 0);
  mg->addWidget(CommunityBox(manager, 3), 2, 1, 1, 2);
  layout->addWidget(manager);

  auto* trap = new QGroupBox(QStringLiteral("SNMPﾄﾗｯﾌﾟ設定"), this);
  trap->setObjectName(Name("fraSnmp", 2));
  auto* tg = new QGridLayout(trap);
  tg->addWidget(Label(trap, "lblSnmp", 7, QStringLiteral("電源ONﾄﾗｯﾌﾟ通知設定")), 0, 0);
  tg->addWidget(ui::NamedCombo(trap, QStringLiteral("cboPowerOnTrap"), {}), 0, 1);
  tg->addWidget(Label(trap, "lblSnmp", 8, QStringLiteral("SNMPﾄﾗｯﾌﾟ設定")), 1, 0);
  tg->addWidget(Button(trap, 5, QStringLiteral("詳細")), 1, 1);
  // The trap entry controls stay hidden here, their frame with them (an
  // empty frame would show as a bar): trap entries are edited in the trap
  // dialog.
  QGroupBox* entries = TrapEntryFrame(trap, this);
  entries->hide();
  tg->addWidget(Label(trap, "lblNote_0", -1, QStringLiteral("［ご注意］")), 2, 0);
  tg->addWidget(Label(trap, "lblNote_1", -1, QStringLiteral("TQ-5110ではSNMPﾄﾗｯﾌﾟは機能しません。")), 2, 1);
  layout->addWidget(trap);
  layout->addStretch();

  form_.listSet = [this](const std::string& control) { OnList(control); };
  // Has to come after the lists are created, since findChildren sees only existing ones; the
  // hidden trap lists are wired too. `activated` is raised by a user's choice and not by
  // setCurrentIndex, so a choice set by index through form_ reaches OnList once, by `listSet`.
  for (auto* combo : findChildren<QComboBox*>()) {
    const std::string name = combo->objectName().toStdString();
    connect(combo, &QComboBox::activated, this, [this, name](int) { OnList(name); });
  }
  // textEdited is raised by typing, not by setText, so drawing the boxes does not store them
  // again.
  for (int i = 0; i <= 8; ++i)
    if (auto* box = findChild<QLineEdit*>(Name("txtSnmpIp", i)))
      connect(box, &QLineEdit::textEdited, this, [this, i](const QString& t) { IpEdited(i, t); });
  for (int i = 0; i <= 5; ++i)
    if (auto* b = findChild<QPushButton*>(Name("cmdSnmp", i)))
      connect(b, &QPushButton::clicked, this, [this, i] { TextButton(i); });
  InitSnmpCombos(form_, 0);
}

bool SnmpSheet::Loaded() const { return SlotLoaded(); }

void SnmpSheet::DispSnmpSheet() {
  // Choices set by index while drawing come back through `listSet`; the flag stops a set No.
  // choice from starting another draw inside this one.
  dispFlag_ = true;
  DispSnmpTab(form_);
  dispFlag_ = false;
}

std::int32_t SnmpSheet::Check(int slot) { return CheckSnmpInput(form_, slot); }

// Does nothing without a loaded slot. The switch and enable lists are not held back by dispFlag_,
// so a choice reported while drawing also updates which controls are enabled; only the redraw for
// a set No. waits on the flag.
void SnmpSheet::OnList(const std::string& control) {
  if (!Loaded()) return;
  if (control == "cboSnmp") {
    SwitchClicked();
  } else if (int i = IndexOf(control, "cboSnmpEnb"); i >= 0) {
    EntryEnableClicked(i);
  } else if (control == "cboPowerOnTrap") {
    const int pos = form_.ListIndex(control).value_or(-1);
    if (pos >= 0) Setup().SetExtEnableFlag(App().CurSlot, pos);
  } else if (IndexOf(control, "cboSnmpNo") == 0) {
    if (!dispFlag_) DispSnmpSheet();
  }
}

void SnmpSheet::SwitchClicked() {
  const int pos = form_.ListIndex("cboSnmp").value_or(-1);
  if (pos < 0) return;
  const bool on = pos == 0;
  StoreSnmpSwitch(Setup(), App().CurSlot, on);
  // The general enabling goes first and the two entries refine it: with the switch on, an entry
  // set to off has its controls disabled again. With the switch off, both calls below return early
  // and leave the state set here.
  EnableSnmpControls(form_, on);
  EntryEnableClicked(0);
  EntryEnableClicked(1);
}

void SnmpSheet::EntryEnableClicked(int index) {
  const int pos = form_.ListIndex(ControlName("cboSnmpEnb", index)).value_or(-1);
  if (pos < 0 || form_.ListIndex("cboSnmp").value_or(-1) != 0) return;
  StoreSnmpEntryEnabled(form_, Setup(), App().CurSlot, index, pos == 0);
  EnableEntry(form_, index, pos == 0);
}

void SnmpSheet::IpEdited(int box, const QString& text) {
  if (dispFlag_ || !Loaded()) return;
  StoreSnmpIpBox(form_, Setup(), App().CurSlot, box, ui::ToCp932(text));
}

void SnmpSheet::TextButton(int button) {
  if (dispFlag_ || !Loaded()) return;
  if (button == 5) {
    ShowSnmpTrapDialog(this);
    return;
  }
  EditText(form_, button, false);
}

bool SnmpSheet::eventFilter(QObject* watched, QEvent* event) {
  // Leaving an address box draws the sheet from the record again, so the box shows what is stored
  // even where that differs from what was typed.
  if (qobject_cast<QLineEdit*>(watched) != nullptr && ui::LeftForAnother(event) && Loaded()) DispSnmpSheet();
  return QWidget::eventFilter(watched, event);
}

// ---- the trap dialog -------------------------------------------------------------

SnmpTrapDialog::SnmpTrapDialog(QWidget* parent) : QDialog(parent), form_(this, kSnmpTrapFormName) {
  setObjectName(QString::fromLatin1(kSnmpTrapFormName));
  setWindowTitle(QStringLiteral("SNMPﾄﾗｯﾌﾟ設定"));
  auto* layout = new QVBoxLayout(this);
  QGroupBox* frame = TrapEntryFrame(this, this);
  frame->setObjectName(Name("fraSnmp", 2));
  layout->addWidget(frame);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  ui::DefaultButton(ok);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  form_.listSet = [this](const std::string& control) { OnList(control); };
  for (auto* combo : findChildren<QComboBox*>()) {
    const std::string name = combo->objectName().toStdString();
    connect(combo, &QComboBox::activated, this, [this, name](int) { OnList(name); });
  }
  for (int i = 4; i <= 8; ++i)
    if (auto* box = findChild<QLineEdit*>(Name("txtSnmpIp", i)))
      connect(box, &QLineEdit::textEdited, this, [this, i](const QString& t) {
        if (dispFlag_ || !Loaded()) return;
        StoreSnmpIpBox(form_, Setup(), App().CurSlot, i, ui::ToCp932(t));
      });
  if (auto* b = findChild<QPushButton*>(Name("cmdSnmp", 4)))
    connect(b, &QPushButton::clicked, this, [this] {
      if (Loaded()) EditText(form_, 4, true);
    });

  // The flag keeps OnList from calling ShowEntry in the middle of these two calls, while a
  // reported enable choice still gets through.
  dispFlag_ = true;
  DispSnmpTrapForm(form_, 100);
  DispSnmpTrapForm(form_, 101);
  dispFlag_ = false;
}

bool SnmpTrapDialog::Loaded() const { return SlotLoaded(); }

void SnmpTrapDialog::ShowEntry() {
  // Read before the form is drawn again, so the redraw cannot change which entry is asked for.
  // Position 0 leads to 101 and position 2 to 103; with nothing chosen it falls back to 101.
  const int pos = form_.ListIndex(ControlName("cboSnmpNo", 1)).value_or(-1);
  dispFlag_ = true;
  DispSnmpTrapForm(form_, 100);
  DispSnmpTrapForm(form_, 100 + (pos < 0 ? 1 : pos + 1));
  dispFlag_ = false;
}

void SnmpTrapDialog::OnList(const std::string& control) {
  if (control == ControlName("cboSnmpNo", 1)) {
    if (!dispFlag_) ShowEntry();
  } else if (control == ControlName("cboSnmpEnb", 1)) {
    EntryEnableClicked();
  }
}

void SnmpTrapDialog::EntryEnableClicked() {
  const int pos = form_.ListIndex(ControlName("cboSnmpEnb", 1)).value_or(-1);
  if (pos < 0) return;
  // Without a loaded slot nothing is stored, yet the controls still follow the list, unlike in the
  // sheet, where OnList returns first.
  if (Loaded()) StoreSnmpEntryEnabled(form_, Setup(), App().CurSlot, 1, pos == 0);
  EnableEntry(form_, 1, pos == 0);
}

// Accepting, rejecting, Escape and the window's close button all end here. Returning without
// QDialog::done leaves the dialog visible, so exec in ShowSnmpTrapDialog keeps running until
// CheckSnmpInput gives 0.
void SnmpTrapDialog::done(int result) {
  if (const std::int32_t rc = CheckSnmpInput(form_, App().CurSlot); rc != 0) {
    ShowErrMsg(rc);
    return;
  }
  QDialog::done(result);
}

bool SnmpTrapDialog::eventFilter(QObject* watched, QEvent* event) {
  // isVisible() leaves out focus changes that come before the dialog is shown or after it is
  // hidden.
  if (qobject_cast<QLineEdit*>(watched) != nullptr && ui::LeftForAnother(event) && Loaded() && isVisible()) ShowEntry();
  return QDialog::eventFilter(watched, event);
}

void ShowSnmpTrapDialog(QWidget* parent) {
  SnmpTrapDialog dlg(parent);
  dlg.exec();
}

}  // namespace kiptel
