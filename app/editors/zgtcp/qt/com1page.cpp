// Tab 3 "通信(1)": the Zengin TCP connection sheet.
#include "app/editors/zgtcp/com1.h"
#include "app/editors/zgtcp/qt/pages.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace kiptel::setup::ztcp {

using namespace kiptel::zgtcp;
using ui::Items;
using ui::U;

namespace {

struct Caption {
  const char* name;
  const char* text;
};
// Labels of Frame1, in the order the printout lists them, and their controls.
constexpr Caption kFrameLabels[] = {
    {"lblCutCallWaitTimer", "切断通知待ちﾀｲﾏｰ(秒単位)"}, {"lblCallCompWaitTimer", "発呼完了待ちﾀｲﾏｰ(秒単位)"},
    {"lblIncomPermWaitTimer", "着呼許可待ちﾀｲﾏｰ(秒単位)"}, {"lblSENSEWaitTimer", "ｾﾝｽ待ちﾀｲﾏｰ(秒単位)"},
    {"lblNoCommWaitTimer", "無通信ﾀｲﾏｰ(秒単位)"},          {"lblBscMaxTextLength", "上位ｻｰﾊﾞｰ最大ﾃｷｽﾄ長"},
    {"lblSenSeOnSet", "入力確認ｾﾝｽ"},                      {"lblConnectPrioSet", "ｺﾈｸｼｮﾝ優先度"},
    {"Com1NGNotice", "通信異常終了通知"},                  {"Label7", "着呼制御"},
    {"Label9", "発呼完了ｽﾃｰﾀｽ"},
};
// Runs parallel to kFrameLabels: entry i is the control beside label i, and both the constructor
// and Printed() rely on that pairing. The first six are number boxes and the rest are lists, so a
// new or moved row has to keep the numbers in front.
constexpr const char* kFrameControls[] = {"txtCom1Data_0", "txtCom1Data_1", "txtCom1Data_2", "txtCom1Data_3",
                                          "txtCom1Data_4", "txtCom1Data_5", "cboCom1Sense",  "cboCom1Con",
                                          "cboCom1NG",     "cboCom1Tyaku",  "cboCom1Stat"};
// Typing lengths of the six number boxes, by the same index: txtCom1Data_4 takes 5 characters and
// txtCom1Data_5 takes 4.
constexpr int kTimerLengths[] = {3, 3, 3, 3, 5, 4};

// Looks for a label, then an edit box, then a list of that object name. A name that fits no child
// gives an empty text, so a misspelt name shows up as a blank in the printout and not as an error.
QString Text(const QWidget* page, const char* name) {
  if (auto* l = page->findChild<QLabel*>(name)) return l->text();
  if (auto* e = page->findChild<QLineEdit*>(name)) return e->text();
  if (auto* c = page->findChild<QComboBox*>(name)) return c->currentText();
  return {};
}

std::string Cp932(const QWidget* page, const std::string& name) { return ui::ToCp932(Text(page, name.c_str())); }

}  // namespace

// The guard on the display flag is held while the controls are built, because the handlers
// connected here return while the sheet is being filled. The object names given here matter later:
// Fill, the handlers and Printed() all find controls and their table rows by them.
Com1Page::Com1Page(SheetContext& ctx, QWidget* parent) : QWidget(parent), c_(ctx) {
  DispGuard building(c_.DispFlag());
  auto* top = new QVBoxLayout(this);
  auto* frame = new QGroupBox(U("PPP情報"), this);
  frame->setObjectName("fraSetup_3");
  top->addWidget(frame);
  auto* grid = new QGridLayout(frame);
  const ui::ControlHandler change = [this](const std::string& c) { OnNumber(c); };
  const ui::ControlHandler left = [this](const std::string&) {
    // Leaving a number box redraws the sheet from the record, so the box then shows the stored
    // value and not what was typed.
    if (c_.Loaded()) Disp();
  };
  // The addresses, ports and counts select their text as they are entered;
  // the timers of ﾃﾞｰﾀ編集 keep the caret where it is put.
  const auto number = [&](QWidget* owner, const std::string& name, int length, ui::OnFocus focus) {
    QLineEdit* e = ui::NamedEdit(owner, QString::fromStdString(name), length);
    // A number; "A" too where it names one.
    const Com1Number* n = FindCom1Number(name);
    ui::TakesDigitsAnd(e, n != nullptr && n->letterA ? ui::kNumberLetterA : 0u);
    ui::WatchBox(e, focus, change, left);
    // Fill() walks this list, so a number box made without being added here would not be filled.
    numbers_.push_back(e);
    return e;
  };
  const auto octets = [&](const std::string& array) {
    auto* box = new QWidget(frame);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < 4; ++k) h->addWidget(number(box, ControlName(array, k), 3, ui::OnFocus::SelectAll));
    return box;
  };
  const auto list = [&](QWidget* owner, const char* name) {
    // The row is used without a test, so a name passed to this helper must be one that
    // FindCom1List knows.
    const Com1ListRow* row = FindCom1List(name);
    QComboBox* c = ui::NamedCombo(owner, name, Items(row->items));
    ui::WatchList(c, [this](const std::string& n) { OnList(n); });
    lists_.push_back(c);
    return c;
  };

  int r = 0;
  grid->addWidget(ui::NamedLabel(frame, "lblDaiAdress", U("１．代表IPｱﾄﾞﾚｽ")), r, 0);
  grid->addWidget(octets("txtDaiAdress"), r++, 1);
  grid->addWidget(ui::NamedLabel(frame, "lblDaiAdress_2", U("　　代表IPｱﾄﾞﾚｽ２")), r, 0);
  grid->addWidget(octets("txtDaiAdress_2"), r++, 1);
  grid->addWidget(ui::NamedLabel(frame, "lblKobetuAdress", U("２．個別IPｱﾄﾞﾚｽ ")), r, 0);
  // The headings of the channel rows' columns, each over its column.
  for (const auto& [column, text] : {std::pair{2, "全銀TCP\nｻｰﾊﾞｰﾎﾟｰﾄ"}, std::pair{3, "連続\n受信回数"},
                                     std::pair{4, "全銀TCP\n最大ﾃｷｽﾄ長"}}) {
    auto* heading = new QLabel(U(text), frame);
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(heading, r, column);
  }
  ++r;
  // The numbering differs by control: the address, port and count boxes count channels from 1, the
  // text-length lists from 0. Channel 1 therefore uses txtKobetuCh1po and txtContRecvCnt1 but
  // cboCom1Data_0.
  for (int ch = 1; ch <= 4; ++ch) {
    const std::string n = std::to_string(ch);
    grid->addWidget(ui::NamedLabel(frame, QString::fromStdString("lblKobetuCh" + n),
                                   U("　　(" + n + ") CH" + n)),
                    r, 0);
    grid->addWidget(octets("txtKobetuCh" + n), r, 1);
    grid->addWidget(number(frame, "txtKobetuCh" + n + "po", 5, ui::OnFocus::SelectAll), r, 2);
    grid->addWidget(number(frame, "txtContRecvCnt" + n, 2, ui::OnFocus::SelectAll), r, 3);
    grid->addWidget(list(frame, ControlName("cboCom1Data", ch - 1).c_str()), r++, 4);
  }
  grid->addWidget(ui::NamedLabel(frame, "lblNinshou_0", U("３．認証方法")), r++, 0);
  grid->addWidget(ui::NamedLabel(frame, "lblNinshou_1", U("認証方向")), r, 0);
  grid->addWidget(list(frame, "cboCom1NinData"), r++, 1);
  grid->addWidget(ui::NamedLabel(frame, "lblNinshoutani", U("認証単位")), r, 0);
  grid->addWidget(list(frame, "cboCom1NinDatatani"), r++, 1);
  grid->addWidget(ui::NamedLabel(frame, "lblNinshou_2", U("KOB ID")), r, 0);
  kobId_ = ui::NamedEdit(frame, "txtCom1NinDataID", static_cast<int>(kKobFieldSize));
  grid->addWidget(kobId_, r++, 1);
  grid->addWidget(ui::NamedLabel(frame, "lblNinshou_3", U("KOBﾊﾟｽﾜｰﾄﾞ")), r, 0);
  kobPass_ = ui::NamedEdit(frame, "txtCom1NinDataPass", static_cast<int>(kKobFieldSize));
  ui::MaskBox(kobPass_);
  grid->addWidget(kobPass_, r++, 1);
  for (QLineEdit* e : {kobId_, kobPass_}) {
    ui::FilterKeys(e, KobKey);
    // The empty last argument means that leaving a KOB box redraws nothing, unlike the number
    // boxes. The one handler serves both boxes and tells them apart by comparing pointers.
    ui::WatchBox(e, ui::OnFocus::KeepCaret, [this, e](const std::string&) { OnKob(e == kobPass_); }, {});
  }

  auto* dataBox = new QGroupBox(U("ﾃﾞｰﾀ編集"), frame);
  dataBox->setObjectName("Frame1");
  // Below the addresses, two items a line: the sheet keeps to the window's width.
  grid->addWidget(dataBox, r, 0, 1, 5);
  auto* dl = new QGridLayout(dataBox);
  for (int i = 0; i < static_cast<int>(std::size(kFrameLabels)); ++i) {
    const int line = i / 2;
    const int column = (i % 2) * 2;
    dl->addWidget(ui::NamedLabel(dataBox, kFrameLabels[i].name, U(kFrameLabels[i].text)), line, column);
    if (i < 6)
      dl->addWidget(number(dataBox, ControlName("txtCom1Data", i), kTimerLengths[i], ui::OnFocus::KeepCaret), line,
                    column + 1);
    else dl->addWidget(list(dataBox, kFrameControls[i]), line, column + 1);
  }
}

// Refreshes the sheet under the display guard, so that setting the controls does not come back
// through the handlers as a user's edit. With no data loaded only the four text-length lists are
// reset, and the record is not read.
void Com1Page::Disp() {
  DispGuard guard(c_.DispFlag());
  if (!c_.Loaded()) {
    for (int ch = 0; ch < 4; ++ch)
      if (auto* c = findChild<QComboBox*>(QString::fromStdString(ControlName("cboCom1Data", ch))))
        c->setCurrentIndex(-1);
    return;
  }
  Fill();
}

// Writes the record's values into the controls registered by the constructor, then applies the
// authentication state. It relies on Disp() for the guard and for the check that data is loaded,
// so call it through there.
void Com1Page::Fill() {
  SetupSlotRecord& rec = c_.Record();
  const ZtcpExtRecord& ext = c_.Ext();
  for (QLineEdit* e : numbers_)
    if (const Com1Number* n = FindCom1Number(e->objectName().toStdString()))
      e->setText(ui::FromUnit(Com1NumberText(rec, *n)));
  for (QComboBox* c : lists_)
    if (const Com1ListRow* row = FindCom1List(c->objectName().toStdString()))
      c->setCurrentIndex(Com1ListIndex(rec, ext, *row));
  // One view decides three separate things: whether the two lists can be used, whether the KOB
  // boxes can be used, and whether those boxes are shown empty.
  const Com1AuthView auth = Com1Authentication(rec, ext, c_.Locked());
  for (const char* name : {"cboCom1NinData", "cboCom1NinDatatani"})
    findChild<QComboBox*>(name)->setEnabled(auth.listsEnabled);
  // Emptying concerns the display alone: the guard held by Disp() keeps OnKob from storing the
  // empty texts over the KOB data in the record.
  kobId_->setText(auth.boxesEmptied ? QString() : ui::FromUnit(KobText(rec, false)));
  kobPass_->setText(auth.boxesEmptied ? QString() : ui::FromUnit(KobText(rec, true)));
  for (QWidget* w : std::initializer_list<QWidget*>{kobId_, kobPass_, findChild<QLabel*>("lblNinshou_2"),
                                                    findChild<QLabel*>("lblNinshou_3")})
    w->setEnabled(auth.boxesEnabled);
}

// Stores a typed number. The control's name leads both to its table row and to its box; a name
// that lacks either is ignored.
void Com1Page::OnNumber(const std::string& control) {
  if (c_.Filling() || !c_.Loaded()) return;
  const Com1Number* n = FindCom1Number(control);
  auto* box = findChild<QLineEdit*>(QString::fromStdString(control));
  if (n == nullptr || box == nullptr) return;
  // When nothing was stored, the slot is not marked modified and its default-address flag stays as
  // it is.
  if (StoreCom1Number(c_.Record(), *n, ui::ToCp932(box->text())) == Com1Stored::Nothing) return;
  // Editing one of the address numbers clears the slot's SlotDefaultIpValid flag; ports, counts
  // and timers leave it alone.
  if (n->address) c_.Setup().SlotDefaultIpValid[static_cast<std::size_t>(c_.Slot())] = kFlagClear;
  c_.MarkModified();
}

void Com1Page::OnList(const std::string& control) {
  if (c_.Filling() || !c_.Loaded()) return;
  const Com1ListRow* row = FindCom1List(control);
  auto* box = findChild<QComboBox*>(QString::fromStdString(control));
  if (row == nullptr || box == nullptr) return;
  // A choice that is not stored ends here, so it does not mark the slot modified.
  if (!StoreCom1List(c_.Record(), c_.Ext(), *row, box->currentIndex())) return;
  c_.MarkModified();
  // Direction and unit go into the authentication view, so the sheet is redrawn to bring the
  // enabling and the KOB boxes up to date. This comes after the store because Fill() reads the
  // record.
  if (row->kind == Com1List::Direction || row->kind == Com1List::Unit) Disp();
}

void Com1Page::OnKob(bool password) {
  // Only the user's typing on a slot that holds data stores.
  if (c_.Filling() || !c_.Loaded()) return;
  // Each change is stored at once, and no Disp() follows: that would set the text of the box being
  // typed in.
  StoreKobText(c_.Record(), password, ui::ToCp932((password ? kobPass_ : kobId_)->text()));
  c_.MarkModified();
}

// Collects the printout's texts from the controls, so it prints what the window shows at that
// moment. Call it on a filled sheet.
Com1Printed Com1Page::Printed() const {
  Com1Printed s;
  s.daiLabel = Cp932(this, "lblDaiAdress");
  s.dai2Label = Cp932(this, "lblDaiAdress_2");
  s.kobetuLabel = Cp932(this, "lblKobetuAdress");
  for (int k = 0; k < 4; ++k) {
    s.dai[k] = Cp932(this, ControlName("txtDaiAdress", k));
    s.dai2[k] = Cp932(this, ControlName("txtDaiAdress_2", k));
    const std::string n = std::to_string(k + 1);
    // Outer index is the channel, inner the octet: kobetu[0][3] comes from txtKobetuCh1_3.
    for (int o = 0; o < 4; ++o) s.kobetu[k][o] = Cp932(this, ControlName("txtKobetuCh" + n, o));
    s.port[k] = Cp932(this, "txtKobetuCh" + n + "po");
    s.textLen[k] = Cp932(this, ControlName("cboCom1Data", k));
    s.recvCnt[k] = Cp932(this, "txtContRecvCnt" + n);
    s.authLabels[k] = Cp932(this, ControlName("lblNinshou", k));
  }
  s.unitLabel = Cp932(this, "lblNinshoutani");
  // The one value taken from the stored data and not from a control; it decides whether
  // Com1PrintLines prints the direction.
  s.authUsed = ZG_nin_chk(c_.Ext()) != 0;
  s.direction = Cp932(this, "cboCom1NinData");
  s.unit = Cp932(this, "cboCom1NinDatatani");
  s.kobId = ui::ToCp932(kobId_->text());
  // Handed over as the box's own text; the masking for paper is done in Com1PrintLines.
  s.kobPassword = ui::ToCp932(kobPass_->text());
  for (std::size_t i = 0; i < std::size(kFrameLabels); ++i) {
    s.timerLabels[i] = Cp932(this, kFrameLabels[i].name);
    s.timerValues[i] = Cp932(this, kFrameControls[i]);
  }
  return s;
}

}  // namespace kiptel::setup::ztcp
