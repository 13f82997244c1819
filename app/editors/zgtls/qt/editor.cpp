/*
 * Builds and runs the setup editor for a TLS slot. The constructor builds the pages once; the Disp
 * methods copy the current slot's records into the widgets, and the widgets' signals store edits
 * back and mark the slot modified. DispFlag keeps the two directions apart: a DispGuard is held
 * while widgets are filled, and storing handlers do nothing unless Editing() holds. Plain boxes
 * and lists are matched by object name to field tables over the setup record, while certificates,
 * revocation lists, remote entries and cipher suites live in the TLS record. Checks, fault places
 * and printing enter through the frame's overridden hooks.
 */
#include "app/editors/zgtls/qt/editor.h"
#include "app/sheets/qt/sheetgrid.h"

#include "app/editors/zgtls/certs.h"
#include "app/editors/zgtls/cipher.h"
#include "app/editors/zgtls/csv.h"
#include "app/editors/zgtls/fields.h"
#include "app/editors/zgtls/print.h"
#include "app/editors/zgtls/qt/widgets.h"
#include "app/services/appstate.h"
#include "app/services/childwin.h"
#include "app/services/errmsg.h"
#include "app/services/print.h"
#include "app/setupdata/netcheck.h"
#include "app/zgpkg/tlstext.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/filedlg.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/slotstate_ui.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/sheets/qt/snmp_sheet.h"
#include "app/sheets/qt/sntp_sheet.h"
#include "app/sheets/sheetprint.h"
#include "app/sheets/userinfo.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/readfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <functional>
#include <utility>

namespace kiptel::setup {

using namespace kiptel::zgtls;
using namespace kiptel::setup::zgtls_ui;
using ui::FromCp932;
using ui::FromUnit;
using ui::ToCp932;

namespace {

namespace fs = std::filesystem;

QString Arr(const char* array, int index) { return QString::fromStdString(ControlName(array, index)); }

EditorFrame::Layout ZtlsLayout() {
  EditorFrame::Layout l;
  // The same kind is the key under which RegisterZtlsEditorWindow registers the window.
  l.kind = static_cast<int>(ChildKind::SetupInfoZtls);
  l.readSourceCaption = kReadSourceCaptionSpaced;
  l.noticeFirstTab = kTabCom1;
  l.noticeLastTab = kTabCom3;
  l.tcpRangeCheck = false;  // network (2) is hidden
  return l;
}

// Space on a row of a grid does what a click on it does: `press` with the
// grid's current row.
class RowSpace : public QObject {
 public:
  // The grid becomes the parent, so the filter is deleted with it and grid_ stays valid for the
  // filter's life. That is why the caller can create one with new and keep no pointer.
  RowSpace(QTableWidget* grid, std::function<void(int row)> press) : QObject(grid), grid_(grid), press_(std::move(press)) {
    grid->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != grid_ || e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    // The keypad modifier is masked out, so it does not matter whether it is set. Space with
    // Shift, Ctrl or Alt goes on to the grid as usual.
    if (k->key() != Qt::Key_Space || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // Holding the key down presses the row once: repeats are swallowed without a press, or a
    // toggled row would flicker on and off. The current row is -1 when the grid has none.
    if (!k->isAutoRepeat() && grid_->currentRow() >= 0) press_(grid_->currentRow());
    return true;
  }

 private:
  QTableWidget* grid_;
  std::function<void(int row)> press_;
};

// A labelled row of a grid layout.
void Row(QGridLayout* g, int& row, QWidget* label, QWidget* field) {
  // `row` belongs to the caller and moves on by one per call, so rows appear in the order of the
  // calls.
  g->addWidget(label, row, 0);
  g->addWidget(field, row++, 1);
}

// Four octet boxes "<array>_0" to "_3" in a row.
QWidget* Octets(QWidget* parent, const char* array, std::array<QLineEdit*, 4>* out = nullptr) {
  auto* box = new QWidget(parent);
  auto* h = new QHBoxLayout(box);
  h->setContentsMargins(0, 0, 0, 0);
  for (int k = 0; k < 4; ++k) {
    // The object names carry the index, and that is how the boxes are found again for storing,
    // showing and printing.
    QLineEdit* e = ui::NamedEdit(box, Arr(array, k), 3);
    // `out` gives the caller the four boxes for WatchFieldBox; without it they can still be found
    // by name.
    if (out) (*out)[static_cast<std::size_t>(k)] = e;
    h->addWidget(e);
  }
  h->addStretch();
  return box;
}

QComboBox* FieldCombo(QWidget* parent, const char* name) {
  // The name must be in the list table, since the entry found is used directly. Items keep the
  // table's order because OnFieldList stores the bare index of the choice.
  const ListField* f = FindList(name);
  QStringList items;
  for (const ListItem& i : f->items) items << U(i.text);
  return ui::NamedCombo(parent, name, items);
}

QStringList TextsOf(std::span<const ListItem> items) {
  QStringList out;
  // The order is kept: the index of an item is what the store functions later receive.
  for (const ListItem& i : items) out << U(i.text);
  return out;
}

// The control of each field of the TLS package lines that can hold a text.
constexpr FieldControl kFieldControls[] = {
    {"scert", 2, "txtPassphrase"},       {"crl", 1, "txtCRLaddress"},          {"out_remote", 1, "txtCom4Data_0"},
    {"out_remote", 2, "txtCom4Data_1"},  {"out_remote", 3, "txtKobetuCh1_4"},  {"out_remote", 4, "txtCom4Data_2"},
    {"out_remote", 5, "cboClientCERT"},  {"ciphersuite", 1, "grdCiphersuite"},
};

}  // namespace

// The hooks go to the holder base, which keeps them for the life of the window, because `env` was
// made from them in RegisterZtlsEditorWindow.
ZtlsEditorWindow::ZtlsEditorWindow(FrameEnv env, std::unique_ptr<DefaultsHooks> hooks, QWidget* parent)
    : detail::EditorHooksHolder(std::move(hooks)),
      SetupEditorWindow(ZtlsLayout(), "frmSetupInfoZtls", U("ｾｯﾄｱｯﾌﾟ情報（全銀TLS）"), env, false, parent) {
  BuildNetExtras();
  // The pages must be added in the order of the Tab enum, with the shared SNMP and SNTP sheets
  // between communication (3) and the cipher suites. DispTab, FocusTarget and CheckOwnTab tell
  // tabs apart by index alone.
  BuildCom1Page();
  BuildCom2Page();
  BuildCom3Page();
  AddNetworkSheets(true);
  BuildCipherPage();
  for (QWidget* f : {static_cast<QWidget*>(&Net1()), static_cast<QWidget*>(&Net2()), static_cast<QWidget*>(com1Frame_),
                     com2Frame_, static_cast<QWidget*>(com3Frame_), static_cast<QWidget*>(Snmp()),
                     static_cast<QWidget*>(Sntp())})
    if (f) AddEditFrame(f);
  // The journal operation belongs to the Zengin TCP/IP slots with journals.
  if (Env().mainWindow) Env().mainWindow->SetMenu("menuMaintJournalOperation", MenuProp::Enabled, false);
}

ZtlsEditorWindow::~ZtlsEditorWindow() = default;

// ---- state ----------------------------------------------------------------------

bool ZtlsEditorWindow::Loaded() { return CurSlotLoaded(); }

// Setting a widget from the program fires the same signals as typing does. Handlers that store ask
// here first; without the DispFlag test, merely showing a slot would store its values again and
// could mark it modified.
bool ZtlsEditorWindow::Editing() { return DispFlag() == 0 && Loaded(); }

SetupSlotRecord& ZtlsEditorWindow::Record() {
  // The clamp keeps the reference valid even when no slot is current: CurSlot -1 gives the record
  // of slot 0. Callers that need the current slot's own data therefore check Loaded() or Editing()
  // first.
  return Env().setup.Record(std::clamp<int>(Env().app.CurSlot, 0, kSetupSlotCount - 1));
}

ZtlsExtRecord& ZtlsEditorWindow::Tls() {
  // Clamped like Record(), but against the slot count of the TLS package.
  return ZgPkg().ztls[static_cast<std::size_t>(std::clamp<int>(Env().app.CurSlot, 0, kZgSlotCount - 1))];
}

void ZtlsEditorWindow::MarkModified() {
  const int slot = Env().app.CurSlot;
  // No clamp here, unlike Record(): with a slot out of range, marking another slot instead would
  // raise an exit warning for the wrong one.
  if (slot >= 0 && slot < kSetupSlotCount) Env().setup.SlotModified[static_cast<std::size_t>(slot)] = kFlagSet;
}

QString ZtlsEditorWindow::Caption(int tab) const { return Tabs()->tabText(tab); }

void ZtlsEditorWindow::Message(const std::string& cp932) {
  // Without a dialog service the message is dropped and the caller goes on as if it had been
  // shown.
  if (Env().dialogs == nullptr) return;
  MessageRequest m;
  m.text = cp932;
  m.title = Env().app.AppTitle;
  Env().dialogs->Message(m);
}

// ---- field boxes and lists -------------------------------------------------------

void ZtlsEditorWindow::WatchFieldBox(QLineEdit* box, ui::OnFocus focus, std::function<void()> left) {
  // Every such box holds a number; a timer that "A" names takes it too.
  const BoxField* f = FindBox(box->objectName().toStdString());
  // A box without a table entry takes digits alone, the same as a field that does not allow the
  // letter.
  ui::TakesDigitsAnd(box, f != nullptr && f->letterA ? ui::kNumberLetterA : 0u);
  // Storing happens at each change of the text, not on leaving, so the record follows the typing.
  // OnFieldBox finds the field by the box's object name.
  connect(box, &QLineEdit::textChanged, this, [this, box] { OnFieldBox(box); });
  ui::FocusRule(box, focus);
  // `left` is run for a loaded slot; the callers pass a redisplay, which replaces what was typed
  // by what the record now holds.
  OnFocusLeft(box, [this, left = std::move(left)] {
    if (Loaded()) left();
  });
}

void ZtlsEditorWindow::OnFieldBox(QLineEdit* box) {
  if (!Editing()) return;
  const BoxField* f = FindBox(box->objectName().toStdString());
  // StoreBox decides what becomes of the text; the slot is marked for the result Marked and for no
  // other.
  if (f && StoreBox(Record(), *f, ToCp932(box->text())) == Stored::Marked) MarkModified();
}

void ZtlsEditorWindow::OnFieldList(QComboBox* list) {
  // Index -1 means that the choice was taken away, which is not a value to store.
  if (!Editing() || list->currentIndex() < 0) return;
  const ListField* f = FindList(list->objectName().toStdString());
  if (f == nullptr || !StoreList(Record(), *f, list->currentIndex())) return;
  MarkModified();
  // For fields whose change alters what else the sheet shows. It must follow the store, as it
  // reads the record back; the guard inside DispCom1Sheet keeps the lists it sets from storing
  // again.
  if (f->redisplay) DispCom1Sheet();
}

void ZtlsEditorWindow::ShowFieldBox(const std::string& control) {
  // A control that has no table entry is passed over. The text is set without a guard of its own,
  // so callers hold a DispGuard, as DispNetExtras, DispCom1Inp and DispCom2Inp do.
  if (const BoxField* f = FindBox(control)) Widgets().SetText(control, BoxText(Record(), *f));
}

void ZtlsEditorWindow::ShowFieldList(const std::string& control) {
  if (const ListField* f = FindList(control)) Widgets().SetListIndex(control, ListIndexOf(Record(), *f));
}

// ---- network (1): connections and syslog --------------------------------------------

void ZtlsEditorWindow::BuildNetExtras() {
  // The printout names these two labels so in this editor.
  if (auto* la = Net1().findChild<QLabel*>("lblLa")) la->setObjectName("lblLaMu");
  if (auto* aite = Net1().findChild<QLabel*>("lblAitePort")) aite->setObjectName("lblAitePortZtls");
  auto* g = qobject_cast<QGridLayout*>(Net1().layout());
  // The added rows start below those the shared sheet already has in this grid.
  int row = g->rowCount();
  QComboBox* connections = FieldCombo(&Net1(), "cboConnect_c");
  Row(g, row, ui::NamedLabel(&Net1(), "lblConect_c", U("　　全銀ｺﾈｸｼｮﾝ数(PA数)")), connections);
  std::array<QLineEdit*, 4> log{};
  Row(g, row, ui::NamedLabel(&Net1(), "lbllogtrans", U("６．ｼｽﾛｸﾞ転送IPｱﾄﾞﾚｽ")), Octets(&Net1(), "txtlogTrans", &log));
  auto* syslog = new QWidget(&Net1());
  auto* h = new QHBoxLayout(syslog);
  h->setContentsMargins(0, 0, 0, 0);
  QComboBox* facility = FieldCombo(syslog, "cbologFacility");
  QComboBox* level = FieldCombo(syslog, "cbologLevel");
  h->addWidget(facility);
  h->addWidget(level);
  h->addStretch();
  Row(g, row, ui::NamedLabel(&Net1(), "lbllogFacility", U("　　ﾌｧｼﾘﾃｨｰ/ﾚﾍﾞﾙ")), syslog);
  // Connected once the items are in, so that filling a list does not reach OnFieldList.
  for (QComboBox* c : {connections, facility, level})
    connect(c, &QComboBox::currentIndexChanged, this, [this, c] { OnFieldList(c); });
  for (QLineEdit* e : log)
    WatchFieldBox(e, ui::OnFocus::SelectAll, [this] {
      // The page is shown again in two parts: the shared sheet does its own fields, DispNetExtras
      // the rows added above.
      Net1().Sheet().Disp();
      DispNetExtras();
    });
}

void ZtlsEditorWindow::DispNetExtras() {
  DispGuard guard(DispFlag());
  if (Loaded()) {
    for (const char* list : {"cboConnect_c", "cbologFacility", "cbologLevel"}) ShowFieldList(list);
    for (int k = 0; k < 4; ++k) ShowFieldBox(ControlName("txtlogTrans", k));
    return;
  }
  // Without a loaded slot the address boxes are emptied and facility and level show no choice;
  // cboConnect_c keeps what it shows.
  for (int k = 0; k < 4; ++k) Widgets().SetText(ControlName("txtlogTrans", k), {});
  Widgets().SetListIndex("cbologFacility", -1);
  Widgets().SetListIndex("cbologLevel", -1);
}

// ---- communication (1): TLS connection ------------------------------------------

void ZtlsEditorWindow::BuildCom1Page() {
  // The frame is the page: the TLS and Zengin settings beside the frame of
  // the timers and connection controls (one below the other where the
  // window is narrow), so that the sheet shows whole.
  com1Frame_ = new QGroupBox;
  com1Frame_->setObjectName("fraSetup_3");
  QWidget* page = com1Frame_;
  auto* sides = new QHBoxLayout(com1Frame_);
  auto* settings = new QVBoxLayout;
  auto* edit = new QVBoxLayout;
  sides->addLayout(settings);
  sides->addLayout(edit, 1);
  auto* g = new QGridLayout;
  settings->addLayout(g);
  settings->addStretch();
  int row = 0;
  const auto label = [&](const char* name, const char* caption) { return ui::NamedLabel(com1Frame_, name, U(caption)); };
  // Passed to the boxes below as their action on leaving, so that a box ends up showing the stored
  // value.
  const auto redisplay = [this] { DispCom1Sheet(); };

  cboTLSv_ = ui::NamedCombo(com1Frame_, "cboTLSv", TextsOf(TlsVersionItems()));
  auto* tls = new QWidget(com1Frame_);
  auto* th = new QHBoxLayout(tls);
  th->setContentsMargins(0, 0, 0, 0);
  th->addWidget(cboTLSv_);
  th->addWidget(ui::NamedLabel(tls, "lblTLSv_1", U("以上を許可する")));
  th->addStretch();
  Row(g, row, label("lblTLSv_0", "TLSﾊﾞｰｼﾞｮﾝ"), tls);
  cboClientAuth_ = ui::NamedCombo(com1Frame_, "cboClientAuth", TextsOf(ClientAuthItems()));
  Row(g, row, label("lblClientAuth", "ｸﾗｲｱﾝﾄ認証"), cboClientAuth_);
  // The TLS version and the client authentication are kept in the TLS record, outside the field
  // tables, hence handlers of their own instead of OnFieldList. Although they stand on this page,
  // DispCom2Inp is what fills them; DispCom1Sheet leaves them alone.
  connect(cboTLSv_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (Editing() && StoreTlsVersion(Tls(), i)) MarkModified();
  });
  connect(cboClientAuth_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (Editing() && StoreClientAuth(Tls(), i)) MarkModified();
  });

  g->addWidget(label("lblZGTLSconf", "全銀TLS設定"), row++, 0);
  const std::pair<const char*, const char*> addresses[] = {
      {"lblInternetIP", "　　ｲﾝﾀｰﾈｯﾄIPｱﾄﾞﾚｽ"}, {"lblInternetNM", "　　ﾈｯﾄﾏｽｸ"}, {"lblInternetGW", "　　ｹﾞｰﾄｳｪｲｱﾄﾞﾚｽ"}};
  // The first three names go with the entries of `addresses`, index by index; the last two are the
  // DNS servers, whose boxes land in octets[3] and octets[4].
  const char* arrays[] = {"txtInternetIP", "txtInternetNM", "txtInternetGW", "txtPrimDNS", "txtSecoDNS"};
  std::array<std::array<QLineEdit*, 4>, 5> octets{};
  for (int a = 0; a < 3; ++a) {
    QLabel* l = label(addresses[a].first, addresses[a].second);
    QWidget* boxes = Octets(com1Frame_, arrays[a], &octets[static_cast<std::size_t>(a)]);
    Row(g, row, l, boxes);
    // Hidden rather than left out: PrintCom1 still reads the label and the boxes by name.
    if (a == 2) {  // the gateway row is not shown
      l->hide();
      boxes->hide();
    }
  }
  Row(g, row, label("lblLAN1Nego", "　　LAN１"), FieldCombo(com1Frame_, "cboLAN1Nego"));
  g->addWidget(label("lblDNSServer", "DNSｻｰﾊﾞｰ"), row++, 0);
  Row(g, row, label("lblPrimDNS", "　　ﾌﾟﾗｲﾏﾘｰ"), Octets(com1Frame_, "txtPrimDNS", &octets[3]));
  Row(g, row, label("lblSecoDNS", "　　ｾｶﾝﾀﾞﾘｰ"), Octets(com1Frame_, "txtSecoDNS", &octets[4]));
  g->addWidget(label("lblZGConf", "全銀設定"), row++, 0);
  QLineEdit* port = ui::NamedEdit(com1Frame_, "txtServerPort", 5);
  Row(g, row, label("lblServerPort", "　　全銀TLSｻｰﾊﾞ-ﾎﾟｰﾄ"), port);
  Row(g, row, label("lblMaxTextLen", "　　最大ﾃｷｽﾄ長"), FieldCombo(com1Frame_, "cboMaxTextLen"));
  QLineEdit* count = ui::NamedEdit(com1Frame_, "txtCRCount", 2);
  Row(g, row, label("lblCRCount", "　　連続受信回数"), count);
  for (const auto& boxes : octets)
    for (QLineEdit* e : boxes) WatchFieldBox(e, ui::OnFocus::SelectAll, redisplay);
  WatchFieldBox(port, ui::OnFocus::SelectAll, redisplay);
  WatchFieldBox(count, ui::OnFocus::SelectAll, redisplay);

  auto* dataBox = new QGroupBox(U("ﾃﾞｰﾀ編集"), com1Frame_);
  dataBox->setObjectName("Frame1");
  edit->addWidget(dataBox);
  edit->addStretch();
  auto* d = new QGridLayout(dataBox);
  int drow = 0;
  const std::pair<const char*, const char*> timers[] = {
      {"lblCutCallWaitTimer", "切断通知待ちﾀｲﾏｰ(秒単位)"}, {"lblCallCompWaitTimer", "発呼完了待ちﾀｲﾏｰ(秒単位)"},
      {"lblIncomPermWaitTimer", "着呼許可待ちﾀｲﾏｰ(秒単位)"}, {"lblSENSEWaitTimer", "ｾﾝｽ待ちﾀｲﾏｰ(秒単位)"},
      {"lblNoCommWaitTimer", "無通信ﾀｲﾏｰ(秒単位)"},         {"lblBscMaxTextLength", "上位ｻｰﾊﾞｰ最大ﾃｷｽﾄ長"}};
  constexpr int kTimerLength[] = {3, 3, 3, 3, 5, 4};
  // The index ties caption, length and control name together: i = 4 gives lblNoCommWaitTimer, five
  // characters and txtCom1Data_4. An entry inserted in one array must be inserted in the others.
  for (int i = 0; i < 6; ++i) {
    QLineEdit* e = ui::NamedEdit(dataBox, Arr("txtCom1Data", i), kTimerLength[i]);
    Row(d, drow, ui::NamedLabel(dataBox, timers[i].first, U(timers[i].second)), e);
    WatchFieldBox(e, ui::OnFocus::KeepCaret, redisplay);  // the timers: no rule of their own
  }
  const std::pair<const char*, const char*> switches[] = {{"lblSenSeOnSet", "cboCom1Sense"},
                                                          {"lblConnectPrioSet", "cboCom1Con"},
                                                          {"Com1NGNotice", "cboCom1NG"},
                                                          {"Label9", "cboCom1Stat"},
                                                          {"Label7", "cboCom1Tyaku"}};
  const char* captions[] = {"入力確認ｾﾝｽ", "ｺﾈｸｼｮﾝ優先度", "通信異常終了通知", "発呼完了ｽﾃｰﾀｽ", "着呼制御"};
  // `switches` and `captions` run in parallel: i = 3 gives Label9, cboCom1Stat and the fourth
  // caption.
  for (int i = 0; i < 5; ++i) {
    QComboBox* c = FieldCombo(dataBox, switches[i].second);
    Row(d, drow, ui::NamedLabel(dataBox, switches[i].first, U(captions[i])), c);
  }
  // The lists of this page that go through the field table. cboTLSv and cboClientAuth are absent
  // because they have their own handlers above. The names are looked up among the widgets just
  // built, so a name added here needs its combo first.
  for (const char* list : {"cboLAN1Nego", "cboMaxTextLen", "cboCom1Sense", "cboCom1Con", "cboCom1NG", "cboCom1Stat",
                           "cboCom1Tyaku"}) {
    auto* c = page->findChild<QComboBox*>(list);
    connect(c, &QComboBox::currentIndexChanged, this, [this, c] { OnFieldList(c); });
  }
  AddPage(page, U("通信(1)"));
}

void ZtlsEditorWindow::DispCom1Sheet() {
  DispGuard guard(DispFlag());
  // Loaded() decides between showing the record and emptying the inputs.
  DispCom1Inp(Loaded());
}

void ZtlsEditorWindow::DispCom1Inp(bool loaded) {
  // Guards nest: DispCom1Sheet already holds one around this call, and this one covers the method
  // when it is called by itself.
  DispGuard guard(DispFlag());
  if (!loaded) {
    // The timers and the connection controls keep what they show.
    for (const BoxField& f : Boxes())
      if (f.tab == kTabCom1 && !f.control.starts_with("txtCom1Data")) Widgets().SetText(std::string(f.control), {});
    Widgets().SetListIndex("cboMaxTextLen", -1);
    Widgets().SetListIndex("cboLAN1Nego", -1);
    return;
  }
  // The tables drive the display, so a field entered for this tab with the name of its control is
  // shown without a change here.
  for (const BoxField& f : Boxes())
    if (f.tab == kTabCom1) ShowFieldBox(std::string(f.control));
  for (const ListField& f : Lists())
    if (f.tab == kTabCom1) ShowFieldList(std::string(f.control));
}

// ---- communication (2): certificates, revocation lists, proxy ---------------------

void ZtlsEditorWindow::BuildCom2Page() {
  auto* page = new QWidget;
  com2Frame_ = page;
  auto* top = new QVBoxLayout(page);
  com2CertFrame_ = new QGroupBox(U("ｻｰﾊﾞｰ証明書"), page);
  com2CertFrame_->setObjectName("frmServerCERT");
  top->addWidget(com2CertFrame_);
  auto* c = new QGridLayout(com2CertFrame_);
  int row = 0;
  // ScertName counts from 1, the lists and ServerCertBlocks from 0: index 0 is the first
  // certificate.
  const QStringList certs{FromCp932(ScertName(1)), FromCp932(ScertName(2))};
  cboValidSCERT_ = ui::NamedCombo(com2CertFrame_, "cboValidSCERT", certs);
  Row(c, row, ui::NamedLabel(com2CertFrame_, "lblValidSCERT", U("有効な証明書")), cboValidSCERT_);
  cboConfSCERT_ = ui::NamedCombo(com2CertFrame_, "cboConfSCERT", certs);
  Row(c, row, ui::NamedLabel(com2CertFrame_, "lblConfSCERT", U("証明書設定")), cboConfSCERT_);
  // The settings of the certificate chosen in cboConfSCERT.
  QGridLayout* cert = ChannelInputRows(c);
  // The panel around the inputs, which AddEntryInputs below takes as one unit.
  QWidget* certInputs = cert->parentWidget();
  // From here `row` counts the rows of the inner grid `cert`, no longer those of `c`.
  row = 0;
  chkEraseSCERT_ = new QCheckBox(certInputs);
  chkEraseSCERT_->setObjectName("chkEraseSCERT");
  QLabel* erase = ui::NamedLabel(certInputs, "lblEraseSCERT", U("消去"));
  Row(cert, row, erase, chkEraseSCERT_);
  // The erase box is hidden but stays in use: ShowCertInputs sets it from the record, and
  // PrintCom2 still prints the caption of its column.
  erase->hide();
  chkEraseSCERT_->hide();
  txtPassphrase_ = ui::NamedEdit(certInputs, "txtPassphrase", static_cast<int>(kPassphraseMax));
  ui::MaskBox(txtPassphrase_);
  Row(cert, row, ui::NamedLabel(certInputs, "lblPassphrase", U(Com2BoxCaption(Com2Box::Passphrase))), txtPassphrase_);

  auto* lists = new QGroupBox(page);
  lists->setObjectName("fraSetup_4");
  top->addWidget(lists);
  auto* g = new QGridLayout(lists);
  row = 0;
  g->addWidget(ui::NamedLabel(lists, "lblCRL", U("失効リスト更新")), row++, 0, 1, 2);
  grdCRList_ = HeadedGrid(lists, "grdCRList",
                          {QString(7, ' '), QString("URL") + QString(77, ' '), U("ｲﾝﾀｰﾊﾞﾙ "), U("対象証明書")});
  // Long addresses scroll within the list rather than widen the sheet.
  ShowGridWhole(grdCRList_, -1, true);
  g->addWidget(grdCRList_, row++, 0, 1, 2);
  QStringList names;
  // The position in this list is the entry number that the CRL functions get, so the names are
  // added from entry 0 up.
  for (int e = 0; e < kTlsCrlEntries; ++e) names << FromCp932(CrlName(e));
  cboCRLindex_ = ui::NamedCombo(lists, "cboCRLindex", names);
  g->addWidget(cboCRLindex_, row++, 0);
  // The entry chosen in cboCRLindex; the proxy's rows below it.
  QGridLayout* crl = ChannelInputRows(g);
  QWidget* crlInputs = crl->parentWidget();
  row = 0;
  txtCRLaddress_ = ui::NamedEdit(crlInputs, "txtCRLaddress", static_cast<int>(kCrlUrlMax));
  Row(crl, row, ui::NamedLabel(crlInputs, "lblCRLaddress", U(Com2BoxCaption(Com2Box::CrlUrl))), txtCRLaddress_);
  txtCRLinterval_ = ui::NamedEdit(crlInputs, "txtCRLinterval", 5);
  // This box is not given to WatchFieldBox, because where its number goes depends on the entry
  // chosen in cboCRLindex. It gets its digit rule, focus rule and handlers one by one.
  ui::TakesDigits(txtCRLinterval_);
  Row(crl, row, ui::NamedLabel(crlInputs, "lblCRLinterval", U("ｲﾝﾀｰﾊﾞﾙ(分)")), txtCRLinterval_);
  cboCRLTarget_ = ui::NamedCombo(crlInputs, "cboCRLTarget", Items(CrlTargetItems()));
  Row(crl, row, ui::NamedLabel(crlInputs, "lblCRLTarget", U("対象証明書")), cboCRLTarget_);
  // Back to the outer grid: `row` has been counting the rows of `crl`, and the panel of inputs now
  // takes up room in `g`, so the next free row is read from the grid.
  row = g->rowCount();
  g->addWidget(ui::NamedLabel(lists, "lblProxy", U("proxyｻｰﾊﾞｰ")), row++, 0, 1, 2);
  std::array<QLineEdit*, 4> proxy{};
  Row(g, row, ui::NamedLabel(lists, "lblProxyIP", U("IPｱﾄﾞﾚｽ")), Octets(lists, "txtProxyIP", &proxy));
  QLineEdit* proxyPort = ui::NamedEdit(lists, "txtProxyPort", 5);
  Row(g, row, ui::NamedLabel(lists, "lblProxyPort", U("ﾎﾟｰﾄ")), proxyPort);
  top->addStretch();

  const auto redisplay = [this] { DispCom2Sheet(); };
  for (QLineEdit* e : proxy) WatchFieldBox(e, ui::OnFocus::SelectAll, redisplay);
  WatchFieldBox(proxyPort, ui::OnFocus::SelectAll, redisplay);
  for (QLineEdit* e : {txtCRLaddress_, txtPassphrase_}) FilterKeys(e, AcceptUrlKey);
  for (QLineEdit* e : {txtCRLaddress_, txtCRLinterval_, txtPassphrase_}) ui::FocusRule(e, ui::OnFocus::SelectAll);
  // A redisplay rewrites the interval box, so it waits until the box is left; during typing, the
  // handler below just stores.
  OnFocusLeft(txtCRLinterval_, [this] {
    if (Loaded()) DispCom2Sheet();
  });
  for (Com2Box box : {Com2Box::CrlUrl, Com2Box::Passphrase}) {
    // The box and its widget are captured by value, since the callbacks run long after this loop
    // has ended.
    QLineEdit* w = Com2BoxWidget(box);
    // Leaving a box with a refused text keeps the text; each box shows the
    // stored value otherwise.
    Com2Leaving(box) = new ui::RefusalOnLeaving(
        w, {[this, box, w]() -> std::optional<std::string> {
              // With no slot loaded there is nothing to refuse, and the box can be left with
              // whatever it holds.
              if (!Loaded()) return std::nullopt;
              return Com2Text(box).Refusal(ToCp932(w->text()));
            },
            [w] {
              // The focus goes back to the box with its text selected, so the user can retype it
              // at once.
              w->setFocus(Qt::OtherFocusReason);
              w->selectAll();
            },
            [this](const std::string& refusal) { Message(refusal); },
            [this] {
              if (Loaded()) DispCom2Sheet();
            }});
    connect(w, &QLineEdit::textChanged, this, [this, box](const QString& t) { OnCom2Text(box, t); });
  }
  // Choosing another entry does not itself change a URL, interval or target; it decides which
  // entry the three inputs show and store into.
  connect(cboCRLindex_, &QComboBox::currentIndexChanged, this, [this] { OnCrlIndex(); });
  connect(txtCRLinterval_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (Editing() && SetCrlInterval(Tls(), cboCRLindex_->currentIndex(), ToCp932(t))) MarkModified();
  });
  // The redisplay after the store brings the new target into the list's row. A choice is complete
  // at once, so there is no typing to disturb.
  connect(cboCRLTarget_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!Editing() || !SetCrlTarget(Tls(), cboCRLindex_->currentIndex(), i)) return;
    MarkModified();
    DispCom2Sheet();
  });
  connect(cboValidSCERT_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (Editing() && SetValidServerCert(Tls(), i)) MarkModified();
  });
  connect(cboConfSCERT_, &QComboBox::currentIndexChanged, this, [this] { OnConfCert(); });
  connect(chkEraseSCERT_, &QCheckBox::toggled, this, [this](bool on) {
    if (Editing() && SetEraseFlag(Tls(), cboConfSCERT_->currentIndex(), on)) MarkModified();
  });
  // What stores into the entry or the certificate chosen waits for the
  // user's choice: grey until then, so that nothing is typed that goes
  // nowhere.
  AddEntryInputs(cboCRLindex_, {crlInputs});
  // Same rule as above for the certificate: the erase box and the passphrase depend on the choice
  // in cboConfSCERT.
  AddEntryInputs(cboConfSCERT_, {certInputs});
  AddPage(page, U("通信(2)"));
}

QLineEdit* ZtlsEditorWindow::Com2BoxWidget(Com2Box box) {
  return box == Com2Box::CrlUrl ? txtCRLaddress_ : txtPassphrase_;
}

Com2BoxText& ZtlsEditorWindow::Com2Text(Com2Box box) {
  // Each of the two boxes has its own text state, which remembers what was last shown and for
  // which entry or certificate. ShowCrlInputs and ShowCertInputs update it whenever they put a new
  // text into the box.
  return box == Com2Box::CrlUrl ? crlUrlText_ : passphraseText_;
}

void ZtlsEditorWindow::OnCom2Text(Com2Box box, const QString& text) {
  if (!Editing()) return;
  // Held in a named string because `taken` below is a view that may point into it.
  const std::string typed = ToCp932(text);
  // A refused text is not stored: the field keeps what the box showed. The
  // slot is marked all the same, as the custom text's is: the box holds
  // typing no save has taken, which an exit must not drop without a word.
  const std::string_view taken = Com2Text(box).Taken(typed);
  // The URL goes to the entry chosen in cboCRLindex, the passphrase to the certificate chosen in
  // cboConfSCERT, whatever certificate is set as the valid one.
  const bool stored = box == Com2Box::CrlUrl ? SetCrlUrl(Tls(), cboCRLindex_->currentIndex(), taken)
                                             : SetPassphrase(Tls(), cboConfSCERT_->currentIndex(), taken);
  if (stored) MarkModified();
}

// Returns the pointer itself by reference, so that BuildCom2Page can assign the new object through
// it and CheckMessage can use it later.
ui::RefusalOnLeaving*& ZtlsEditorWindow::Com2Leaving(Com2Box box) {
  return box == Com2Box::CrlUrl ? crlUrlLeaving_ : passphraseLeaving_;
}

std::optional<ZtlsEditorWindow::Com2Refused> ZtlsEditorWindow::RefusedCom2Text() {
  if (!Loaded()) return std::nullopt;
  // The URL is asked first: if both boxes hold a refused text, the URL is the one reported.
  // CheckMessage, OwnFault and CheckEnteredTexts all ask here, so code, message and focus refer to
  // the same box.
  for (Com2Box box : {Com2Box::CrlUrl, Com2Box::Passphrase})
    if (auto refusal = Com2Text(box).Refusal(ToCp932(Com2BoxWidget(box)->text())))
      return Com2Refused{box, std::move(*refusal)};
  return std::nullopt;
}

void ZtlsEditorWindow::OnCrlIndex() {
  if (!Editing()) return;
  // An index outside the entries, such as -1, is replaced by the first entry. The guard stops that
  // change from calling this handler a second time; the display and the mark below then follow
  // once.
  if (cboCRLindex_->currentIndex() < 0 || cboCRLindex_->currentIndex() >= kTlsCrlEntries) {
    DispGuard guard(DispFlag());
    cboCRLindex_->setCurrentIndex(0);
  }
  ShowCrlInputs();
  // Choosing an entry counts as an edit of the slot.
  MarkModified();
}

void ZtlsEditorWindow::OnConfCert() {
  if (!Editing()) return;
  // The inputs must change over to the new certificate, or the next typing would go on from the
  // text of the previous one.
  ShowCertInputs();
  MarkModified();
}

void ZtlsEditorWindow::ShowCrlInputs() {
  DispGuard guard(DispFlag());
  // An index of -1 is passed on as it is: CrlInputsOf and the text state both get the entry number
  // along with the text.
  const int entry = cboCRLindex_->currentIndex();
  const CrlInputs in = CrlInputsOf(Tls(), entry);
  // A refused URL the user is putting right stays while its entry is unchanged.
  if (!crlUrlText_.Keeps(ToCp932(txtCRLaddress_->text()), entry, in.url)) {
    txtCRLaddress_->setText(FromUnit(in.url));
    // Records what the box was filled with, as the base for the next Keeps. It belongs to the
    // setText before it: if one ran without the other, a later display would compare against a
    // text that was not shown.
    crlUrlText_.Shown(entry, in.url);
  }
  // The interval and the target have no refused texts to protect, so the stored values replace
  // what is shown.
  txtCRLinterval_->setText(FromUnit(in.interval));
  cboCRLTarget_->setCurrentIndex(in.target);
}

void ZtlsEditorWindow::ShowCertInputs() {
  DispGuard guard(DispFlag());
  const int cert = cboConfSCERT_->currentIndex();
  // Without a valid choice there is no block to read, so the inputs are emptied before the array
  // is indexed.
  if (cert < 0 || cert >= kServerCerts) {
    chkEraseSCERT_->setChecked(false);
    txtPassphrase_->clear();
    // -1 stands for no certificate here, matching the emptied box.
    passphraseText_.Shown(-1, {});
    return;
  }
  const ServerCertBlock& b = Tls().ServerCertBlocks[static_cast<std::size_t>(cert)];
  chkEraseSCERT_->setChecked(b.Erase == 1);
  // A refused passphrase the user is putting right stays while its certificate's is unchanged.
  if (!passphraseText_.Keeps(ToCp932(txtPassphrase_->text()), cert, b.Passphrase)) {
    txtPassphrase_->setText(FromUnit(b.Passphrase));
    passphraseText_.Shown(cert, b.Passphrase);
  }
}

void ZtlsEditorWindow::DispCom2Sheet() {
  DispGuard guard(DispFlag());
  std::vector<std::vector<std::string>> rows;
  const bool loaded = Loaded();
  for (int e = 0; e < kTlsCrlEntries; ++e) {
    // Without a loaded slot the list keeps its full number of rows: the entry's name followed by
    // three empty cells.
    const auto row = loaded ? CrlGridRow(Tls(), e) : std::array<std::string, 4>{CrlName(e), {}, {}, {}};
    rows.emplace_back(row.begin(), row.end());
  }
  SetGridRows(grdCRList_, rows);
  // The list is filled from the record first; the inputs then follow with the entry and
  // certificate still chosen.
  DispCom2Inp(loaded);
}

void ZtlsEditorWindow::DispCom2Inp(bool loaded) {
  DispGuard guard(DispFlag());
  if (!loaded) {
    // cboClientAuth_ and cboTLSv_ stand on the page of communication (1) but are emptied here,
    // just as they are filled below. BuildCom1Page must therefore have run before this method
    // does.
    for (QComboBox* c : {cboCRLindex_, cboCRLTarget_, cboValidSCERT_, cboConfSCERT_, cboClientAuth_, cboTLSv_})
      c->setCurrentIndex(-1);
    for (QLineEdit* e : {txtCRLaddress_, txtCRLinterval_, txtPassphrase_}) e->clear();
    // The text states are reset together with the boxes, so that no refused text of the former
    // slot counts as still being put right.
    crlUrlText_.Shown(-1, {});
    passphraseText_.Shown(-1, {});
    for (int k = 0; k < 4; ++k) Widgets().SetText(ControlName("txtProxyIP", k), {});
    Widgets().SetText("txtProxyPort", {});
    chkEraseSCERT_->setChecked(false);
    return;
  }
  ShowCrlInputs();
  cboClientAuth_->setCurrentIndex(ClientAuthIndex(Tls()));
  cboTLSv_->setCurrentIndex(TlsVersionIndex(Tls()));
  for (int k = 0; k < 4; ++k) ShowFieldBox(ControlName("txtProxyIP", k));
  ShowFieldBox("txtProxyPort");
  const int valid = Tls().ServerCert;
  // A stored number that fits no certificate shows as no choice, so the user sees that the setting
  // is open instead of a wrong name.
  cboValidSCERT_->setCurrentIndex(valid >= 0 && valid < kServerCerts ? valid : -1);
  ShowCertInputs();
}

// ---- communication (3): remote information ---------------------------------------

void ZtlsEditorWindow::BuildCom3Page() {
  auto* page = new QWidget;
  auto* top = new QVBoxLayout(page);
  com3Frame_ = new QGroupBox(U("発信時ﾘﾓｰﾄ情報"), page);
  com3Frame_->setObjectName("fraSetup_5");
  // The list takes the height the inputs leave.
  top->addWidget(com3Frame_, 1);
  auto* g = new QGridLayout(com3Frame_);
  int row = 0;
  grdRemoteinfo_ = HeadedGrid(com3Frame_, "grdRemoteinfo",
                              {U("　　　"), U("端末電話番号"), U("接続先IPｱﾄﾞﾚｽ"), U("接続先ﾎﾟｰﾄ番号"), U("クライアント証明書")});
  ShowGridWhole(grdRemoteinfo_, kListRowsShown);
  // Must come before the next line moves `row` on: the stretch belongs to the row of the list, so
  // the list gets the spare height.
  g->setRowStretch(row, 1);
  g->addWidget(grdRemoteinfo_, row++, 0, 1, 3);
  constexpr const char* kCaptions[] = {"編集対象 No.", "端末電話番号", "接続先ﾎﾟｰﾄ番号"};
  constexpr int kLengths[] = {3, static_cast<int>(kPhoneMax), 5};
  for (int i = 0; i < 3; ++i) {
    txtCom4Data_[static_cast<std::size_t>(i)] = ui::NamedEdit(com3Frame_, Arr("txtCom4Data", i), kLengths[i]);
    QLabel* l = ui::NamedLabel(com3Frame_, Arr("lblCom4Data", i), U(kCaptions[i]));
    // Done before the port's own row is added, so the rows run number, phone, address, port, while
    // the array index of the port stays 2.
    if (i == 2) {
      // The address comes between the phone number and the port.
      auto* addr = new QWidget(com3Frame_);
      auto* h = new QHBoxLayout(addr);
      h->setContentsMargins(0, 0, 0, 0);
      for (int k = 0; k < 4; ++k) {
        // The names run from txtKobetuCh1_4 to txtKobetuCh1_7; kFieldControls leads an address
        // fault to the first of them.
        QLineEdit* e = ui::NamedEdit(addr, Arr("txtKobetuCh1", 4 + k), 3);
        ui::TakesDigits(e);
        remoteAddr_[static_cast<std::size_t>(k)] = e;
        h->addWidget(e);
        ui::FocusRule(e, ui::OnFocus::SelectAll);
        // Leaving a box tidies its text alone. Nothing on this page is stored while typing; the
        // inputs reach the record through OnRemoteConfirm.
        OnFocusLeft(e, [this, e] {
          if (Loaded()) e->setText(FromCp932(OctetBoxText(ToCp932(e->text()))));
        });
      }
      h->addStretch();
      Row(g, row, ui::NamedLabel(com3Frame_, "lblRemoteAddr", U("接続先IPｱﾄﾞﾚｽ")), addr);
    }
    Row(g, row, l, txtCom4Data_[static_cast<std::size_t>(i)]);
  }
  cboClientCERT_ = new QComboBox(com3Frame_);
  cboClientCERT_->setObjectName("cboClientCERT");
  cboClientCERT_->setEditable(true);
  // The box is editable, so a number can be typed. NoInsert keeps Enter from adding the typed text
  // as a new item, which would break the link between index and certificate, and without a
  // completer the typing is not filled in.
  cboClientCERT_->setInsertPolicy(QComboBox::NoInsert);
  cboClientCERT_->setCompleter(nullptr);
  ui::EntriesAsInEveryList(cboClientCERT_);
  for (int i = 0; i < kClientCertItems; ++i) cboClientCERT_->addItem(FromCp932(CertItemText(i)));
  auto* cert = new QWidget(com3Frame_);
  auto* ch = new QHBoxLayout(cert);
  ch->setContentsMargins(0, 0, 0, 0);
  ch->addWidget(ui::NamedLabel(cert, "lblClientCERT_1", U("Ccert\\ccert")));
  ch->addWidget(cboClientCERT_);
  ch->addStretch();
  Row(g, row, ui::NamedLabel(com3Frame_, "lblClientCERT_0", U("ｸﾗｲｱﾝﾄ証明書")), cert);
  auto* buttons = new QHBoxLayout;
  QPushButton* clear = ui::NamedButton(com3Frame_, "CmdNinsyouClear", U("ﾃﾞｰﾀｸﾘｱ"));
  QPushButton* done = ui::NamedButton(com3Frame_, "cmdDone4", U("確定"));
  QPushButton* exportCsv = ui::NamedButton(com3Frame_, "cmdImpExt1_2", "Export");
  QPushButton* importCsv = ui::NamedButton(com3Frame_, "cmdImpExt1_3", "Import");
  for (QPushButton* b : {clear, done, importCsv, exportCsv}) buttons->addWidget(b);
  g->addLayout(buttons, row++, 0, 1, 3);

  for (int i = 0; i < 3; ++i) {
    QLineEdit* e = txtCom4Data_[static_cast<std::size_t>(i)];
    // `i` is captured by value because the filter outlives the loop. The number box alone gets an
    // action for Enter: it fetches the entry of that number.
    FilterKeys(e, [i](char32_t k) { return AcceptRemoteKey(i, k); },
               i == 0 ? std::function<void()>([this] { OnRemoteEnter(); }) : std::function<void()>());
    // Leaving any of the three puts the port into its range.
    OnFocusLeft(e, [this] {
      // The port is clamped after the number and phone boxes too, and without a loaded slot, since
      // this works on the box's text and not on the record.
      QLineEdit* port = txtCom4Data_[2];
      port->setText(FromCp932(ClampRemotePortText(ToCp932(port->text()))));
    });
  }
  FilterKeys(cboClientCERT_, AcceptCertKey);
  // (Backspace too: the number is retyped, not edited)
  ui::RefuseKey(cboClientCERT_, Qt::Key_Backspace);
  ui::LimitTyping(cboClientCERT_->lineEdit(), kCertDigits);
  OnFocusLeft(cboClientCERT_, [this] { OnCertLeft(); });
  connect(done, &QPushButton::clicked, this, [this] { OnRemoteConfirm(); });
  connect(clear, &QPushButton::clicked, this, [this] { OnRemoteClear(); });
  connect(exportCsv, &QPushButton::clicked, this, [this] { ExportTlsRemoteCsv(); });
  connect(importCsv, &QPushButton::clicked, this, [this] { ImportTlsRemoteCsv(); });
  AddPage(page, U("通信(3)"));
}

// A snapshot of the inputs in CP932 that the rules for remote entries work on; `cert` is -1 when
// no item is chosen. ShowRemoteInputs is the way back.
RemoteInputs ZtlsEditorWindow::ReadRemoteInputs() {
  RemoteInputs in;
  in.number = ToCp932(txtCom4Data_[0]->text());
  in.phone = ToCp932(txtCom4Data_[1]->text());
  in.port = ToCp932(txtCom4Data_[2]->text());
  for (std::size_t k = 0; k < 4; ++k) in.addr[k] = ToCp932(remoteAddr_[k]->text());
  in.cert = cboClientCERT_->currentIndex();
  return in;
}

void ZtlsEditorWindow::ShowRemoteInputs(const RemoteInputs& in) {
  DispGuard guard(DispFlag());
  txtCom4Data_[0]->setText(FromUnit(in.number));
  txtCom4Data_[1]->setText(FromUnit(in.phone));
  txtCom4Data_[2]->setText(FromUnit(in.port));
  for (std::size_t k = 0; k < 4; ++k) remoteAddr_[k]->setText(FromUnit(in.addr[k]));
  cboClientCERT_->setCurrentIndex(in.cert);
  // An editable combo can hold text that is no item, so the text is emptied along with the choice.
  if (in.cert < 0) cboClientCERT_->setEditText({});
}

void ZtlsEditorWindow::OnRemoteEnter() {
  if (!Editing()) return;
  RemoteInputs in = ReadRemoteInputs();
  // The entry of the typed number is read into `in`, which is shown on success. Looking an entry
  // up is no edit, so the slot is not marked.
  if (EnterRemoteNumber(Tls(), in)) ShowRemoteInputs(in);
}

void ZtlsEditorWindow::OnRemoteConfirm() {
  if (!Editing()) return;
  RemoteInputs in = ReadRemoteInputs();
  // A refused entry ends here: inputs, list and mark stay as they are.
  if (!ConfirmRemote(Tls(), in)) return;
  // ConfirmRemote takes `in` by reference, so the inputs are shown as it left them. The list
  // follows, read afresh from the record.
  ShowRemoteInputs(in);
  FillRemoteInfoGrid();
  // A confirmed entry is an edit of the slot: its exit warning stays.
  MarkModified();
}

void ZtlsEditorWindow::OnRemoteClear() {
  RemoteInputs in = ReadRemoteInputs();
  // The record is not passed in: this clears the inputs, and a stored entry stays until the
  // emptied inputs are confirmed.
  if (ClearRemoteInputs(in)) ShowRemoteInputs(in);
}

void ZtlsEditorWindow::OnCertLeft() {
  if (!Loaded()) return;
  // The typed text is turned into an item index here because ReadRemoteInputs takes the index, not
  // the text; without this step a typed number could be missed by the confirm.
  const int index = CertIndexOfText(ToCp932(cboClientCERT_->currentText()));
  DispGuard guard(DispFlag());
  cboClientCERT_->setCurrentIndex(index);
}

void ZtlsEditorWindow::FillRemoteInfoGrid() {
  std::vector<std::vector<std::string>> rows;
  for (const auto& r : RemoteGridRows(Tls())) rows.emplace_back(r.begin(), r.end());
  SetGridRows(grdRemoteinfo_, rows);
  // The number of entries may have gone from none to one or back, which decides whether Export is
  // offered.
  OfferExport();
}

void ZtlsEditorWindow::OfferExport() {
  // Export writes the entries in use: it is offered while there is one.
  com3Frame_->findChild<QWidget*>("cmdImpExt1_2")->setEnabled(Loaded() && !RemoteGridRows(Tls()).empty());
}

void ZtlsEditorWindow::DispCom3Sheet() {
  DispGuard guard(DispFlag());
  // Row 0 holds the headings and stays; the rows of the slot shown before go, and without a loaded
  // slot none follow.
  grdRemoteinfo_->setRowCount(1);
  // Read before the list is filled, so that RedisplayRemoteInputs can start from the number and
  // texts the user has in the boxes.
  RemoteInputs in = ReadRemoteInputs();
  if (Loaded()) {
    FillRemoteInfoGrid();
    RedisplayRemoteInputs(Tls(), in);
  } else {
    in = ClearedRemoteInputs();
  }
  ShowRemoteInputs(in);
  // Needed for the case without a slot, where the button has to go grey; with one,
  // FillRemoteInfoGrid has already seen to it.
  OfferExport();
}

std::optional<std::string> ZtlsEditorWindow::AskCsvFile(FileDialogMode mode) {
  // An empty result means that no file is to be used, and both callers then return without a word.
  if (Env().dialogs == nullptr) return std::nullopt;
  FileDialogRequest req;
  req.mode = mode;
  req.initialFolder = "Data";  // below the working folder
  req.filter = Cp(ui::kCsvFilter);
  return Env().dialogs->File(req);
}

void ZtlsEditorWindow::ExportTlsRemoteCsv() {
  if (!Loaded()) return;
  // An entry the import would not read back as it stands (from a device
  // package or an older file) refuses the export before a file is asked for.
  if (const int entry = zgtls::UnreadableEntry(Tls())) {
    // The message names the entry, so the user can correct it in the list and export again.
    Message(ui::CsvEntryUnwritableText(entry));
    return;
  }
  const auto chosen = AskCsvFile(FileDialogMode::Save);
  if (!chosen) return;
  const fs::path path = *chosen;
  // Shown after the file dialog, so that the notice does not stand behind it. From here on, each
  // way out has to hide it again.
  Env().hooks.ShowBusy(Cp("ｾｯﾄｱｯﾌﾟ情報書込中"));
  // Qualified because the member function of the same name would otherwise be found and hide the
  // one in zgtls.
  const CsvText csv = zgtls::ExportTlsRemoteCsv(Tls());
  if (csv.lines == 0) {
    // No entry in use: no file of that name is left, and nothing is said
    // (a folder, FIFO or device of that name is the user's and stays).
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing; its result is not looked at.
    if (NotAFileAt(path) == 0) fs::remove(path, ec);
    Env().hooks.HideBusy();
    return;
  }
  int err = 0;
  // The destinations stay private, also over a file that others could read.
  const bool written = WriteFileAtomic(path, csv.text, 0600, &err, ReplacedMode::KeepPrivate);
  // Hidden before the message, which would otherwise wait for the user with the busy notice still
  // up.
  Env().hooks.HideBusy();
  // `err` is filled by the write and turned into the cause in the failure message; on success the
  // message gives the number of lines.
  Message(written ? CsvExportedText(csv.lines) : ui::CsvFileUnwrittenText(path, FailureOfWrite(err, path)));
}

void ZtlsEditorWindow::ImportTlsRemoteCsv() {
  if (!Loaded()) return;
  const auto chosen = AskCsvFile(FileDialogMode::Open);
  if (!chosen) return;
  std::string text;
  Env().hooks.ShowBusy(Cp("ｾｯﾄｱｯﾌﾟ情報読込中"));
  const fs::path path(*chosen);
  FileFailure why;
  const ui::CsvFileRead read = ui::ReadCsvFile(path, text, &why);
  // A missing file gets a message of its own; other failures are told with the path and the reason
  // left in `why`.
  if (read != ui::CsvFileRead::Read) {
    // A file that cannot be read at all is named with its cause.
    Env().hooks.HideBusy();
    Message(read == ui::CsvFileRead::Missing ? CsvNoFileText() : ui::CsvFileUnreadableText(path, why));
    return;
  }
  const CsvImport in = zgtls::ImportTlsRemoteCsv(Tls(), text);
  // A bad line ends the import with its line number. The list is not refreshed and the slot is not
  // marked.
  if (!in.ok) {
    Env().hooks.HideBusy();
    Message(CsvBadLineText(in.badLine));
    return;
  }
  FillRemoteInfoGrid();
  // The replaced table is an edit of the slot: its exit warning stays.
  MarkModified();
  Env().hooks.HideBusy();
  // An import that took no lines has still refreshed the list and marked the slot, but shows no
  // message.
  if (in.lines > 0) Message(CsvImportedText(in.lines));
}

// ---- cipher suites -----------------------------------------------------------------

void ZtlsEditorWindow::BuildCipherPage() {
  auto* page = new QWidget;
  auto* top = new QVBoxLayout(page);
  chkCiphersuite_ = new QCheckBox(U("全選択／解除"), page);
  chkCiphersuite_->setObjectName("chkCiphersuite");
  top->addWidget(chkCiphersuite_);
  top->addWidget(ui::NamedLabel(page, "lblCiphersuite", U("サーバーが許可する暗号スイート")));
  grdCiphersuite_ = HeadedGrid(page, "grdCiphersuite", {U("　　　"), U("選択"), U("暗号スイート")});
  // A list of up to 100 suites: it takes the height of the sheet and scrolls
  // the rest below its heading.
  ShowGridWhole(grdCiphersuite_, kListRowsShown);
  top->addWidget(grdCiphersuite_, 1);
  // This signal also fires when DispCiphSheet sets the box from the record; the Editing() test in
  // OnSelectAllSuites tells the two apart.
  connect(chkCiphersuite_, &QCheckBox::toggled, this, [this] { OnSelectAllSuites(); });
  connect(grdCiphersuite_, &QTableWidget::cellClicked, this, [this](int row, int) { OnSuiteClicked(row); });
  // Gives the keyboard the same action as the mouse: both pass the row as the grid counts it, with
  // the headings in row 0.
  new RowSpace(grdCiphersuite_, [this](int row) { OnSuiteClicked(row); });
  AddPage(page, U(TabCaption(kTabCipher)));
}

void ZtlsEditorWindow::OnSelectAllSuites() {
  if (!Editing()) return;
  // The state of the box is the wish: checked selects the suites, unchecked deselects them. The
  // rows are then shown again from the record.
  SelectAllSuites(Tls(), chkCiphersuite_->isChecked());
  MarkModified();
  DispCiphSheet();
}

void ZtlsEditorWindow::OnSuiteClicked(int row) {
  // ToggleSuite returning false means that the row changed nothing, so the slot is neither marked
  // nor shown again.
  if (!Editing() || !ToggleSuite(Tls(), row)) return;
  MarkModified();
  DispCiphSheet();
}

void ZtlsEditorWindow::DispCiphSheet() {
  DispGuard guard(DispFlag());
  std::vector<std::vector<std::string>> rows;
  const bool loaded = Loaded();
  if (loaded)
    for (const auto& r : SuiteRows(Tls())) rows.emplace_back(r.begin(), r.end());
  SetGridRows(grdCiphersuite_, rows);
  // The box reflects the rows. If one suite of a fully selected list is switched off, the box goes
  // off as well, and the guard above keeps that from deselecting the others. `loaded` comes first
  // so that the record is not asked without a slot.
  chkCiphersuite_->setChecked(loaded && AllSuitesSelected(Tls()));
}

// ---- the frame's hooks --------------------------------------------------------------

void ZtlsEditorWindow::DispSheets() {
  DispNetExtras();
  DispCom1Sheet();
  // Also brings up the TLS version and client authentication on the page of communication (1).
  DispCom2Sheet();
  DispCom3Sheet();
  DispCiphSheet();
}

void ZtlsEditorWindow::DispTab(int tab) {
  switch (tab) {
    // Refreshes the field-table part of the page; the TLS version and client authentication wait
    // for DispCom2Sheet.
    case kTabCom1: DispCom1Sheet(); break;
    case kTabCom2: DispCom2Sheet(); break;
    case kTabCom3: DispCom3Sheet(); break;
    case kTabCipher: DispCiphSheet(); break;
    default: break;
  }
}

QWidget* ZtlsEditorWindow::FocusTarget(int tab) {
  switch (tab) {
    case kTabCom1: return findChild<QWidget*>("txtInternetIP_0");
    case kTabCom2: return cboCRLindex_;
    case kTabCom3: return txtCom4Data_[0];
    // Null for the tabs where this window names no control of its own to take the focus.
    default: return nullptr;
  }
}

void ZtlsEditorWindow::SetFormExtra() {
  Tabs()->setTabVisible(kTabNet2, false);
  // The labels of channels 1 to 4 go, but the boxes are hidden from channel 2 on, so the four
  // boxes of channel 1 stay in view. Names that are not found are passed over.
  for (int ch = 1; ch <= 4; ++ch)
    if (auto* l = findChild<QLabel*>(QString("lblAteCh%1").arg(ch))) l->hide();
  for (int ch = 2; ch <= 4; ++ch)
    for (int k = 0; k < 4; ++k)
      if (auto* e = findChild<QLineEdit*>(QString("txtAteCh%1_%2").arg(ch).arg(k))) e->hide();
  // The timers and the priority the board fixes for TLS.
  const QBrush face = palette().brush(QPalette::Button);
  for (const char* name : {"txtCom1Data_0", "txtCom1Data_1", "cboCom1Con"}) {
    auto* w = findChild<QWidget*>(name);
    // The three controls are used without a test, so BuildCom1Page must have run. They are
    // disabled, not removed, and PrintCom1 still prints them.
    w->setEnabled(false);
    QPalette p = w->palette();
    // The background takes the button colour, so the fixed fields do not look like boxes to type
    // in.
    p.setBrush(QPalette::Base, face);
    w->setPalette(p);
  }
}

bool ZtlsEditorWindow::Activated() {
  // Every activation after the first starts on the overview; leaving the
  // tab shown runs its check.
  if (!firstActivation_ && Tabs()->currentIndex() != kTabNetInfo) Tabs()->setCurrentIndex(kTabNetInfo);
  // Cleared after the test above, so the first activation leaves the tab as it stands and later
  // ones go to the overview.
  firstActivation_ = false;
  return SetupEditorWindow::Activated();
}

std::int32_t ZtlsEditorWindow::DataDefault() {
  {
    // The guard covers the change of tab alone. The inner block releases it before the base class
    // puts in the defaults.
    DispGuard guard(DispFlag());
    Tabs()->setCurrentIndex(kTabNetInfo);
  }
  const std::int32_t rc = SetupEditorWindow::DataDefault();
  // The definition file holds no TLS version: a defaulted slot without one
  // takes the list's first (TLS1.2), so that the default passes its check.
  const int slot = Env().app.CurSlot;
  // The order of the tests matters: the range is checked before the slot is used as an index, and
  // StoreTlsVersion comes last because it writes. A version already set is kept, and the window is
  // shown again if something was stored.
  if (rc == 0 && slot >= 0 && slot < kSetupSlotCount &&
      Env().setup.SlotLoaded[static_cast<std::size_t>(slot)] == kFlagSet && TlsVersionIndex(Tls()) < 0 &&
      StoreTlsVersion(Tls(), 0))
    Redisplay();
  return rc;
}

void ZtlsEditorWindow::SlotChange(std::int16_t& oldSlot) {
  const int slot = Env().app.CurSlot;
  // The copy mark of the current slot is taken off before the base class handles the change.
  if (slot >= 0 && slot < kSetupSlotCount && IsSlotMarked(Env().setup.SlotCopyMark, slot))
    ClearSlotMark(Env().setup.SlotCopyMark, slot);
  SetupEditorWindow::SlotChange(oldSlot);
}

std::int32_t ZtlsEditorWindow::CheckOwnSheets(std::int16_t slot) {
  // The checks stop at the first fault: communication (1), then communication (2), then the stored
  // texts. The slot is used as an index directly, so it must be in range.
  std::int32_t code = zgtls::CheckSetupCom1(Env().setup.Record(slot));
  // Goes through CheckOwnTab rather than CheckSetupCom2, so that a typed text still refused in its
  // box counts here too.
  if (code == 0) code = CheckOwnTab(kTabCom2, slot);
  if (code != 0) return code;
  // A name or URL the setup file would take for a section of its own.
  return ZtlsSetupTextFault(ZgPkg().ztls[static_cast<std::size_t>(slot)]) ? cfgfile::kCodeFreeTextSectionName : 0;
}

std::string ZtlsEditorWindow::CheckMessage(std::int32_t code, std::int16_t slot) {
  if (code == cfgfile::kCodeFreeTextSectionName && slot >= 0 && slot < kSetupSlotCount) {
    // A text the user typed into the URL or passphrase box and the box
    // kept: that box by its caption, the focus put in it (the program gives
    // the focus back to it after the message).
    if (slot == Env().app.CurSlot) {
      // Asked for the current slot alone, because the boxes show no other. It comes before the
      // stored texts, as a refused text is not in the record and would go unnoticed there.
      if (auto refused = RefusedCom2Text()) {
        Com2Leaving(refused->box)->Present();
        return std::move(refused->message);
      }
    }
    // The faulty text is in the record itself, so the message is made from the place found there.
    // With no such text, the base class words the code.
    if (const auto fault = ZtlsSetupTextFault(ZgPkg().ztls[static_cast<std::size_t>(slot)]))
      return cfgfile::PackageTextMessage(*fault);
  }
  return SetupEditorWindow::CheckMessage(code, slot);
}

std::optional<FaultPlace> ZtlsEditorWindow::OwnFault(std::int32_t code, std::int16_t slot) {
  if (slot < 0 || slot >= kSetupSlotCount) return std::nullopt;
  // The code does not say which of the three settings is wrong, so the values are tested again
  // here in the order of the page.
  if (code == kErrBadSetting) {
    const SetupSlotRecord& rec = Env().setup.Record(slot);
    const int connections = GetByteComData(rec, 117);
    const int facility = GetByteComData(rec, 126);
    if (connections < 1 || connections > kTlsConnectItems) return FaultPlace{kTabNet1, "cboConnect_c"};
    // The facility values start at 10, so with N items they end at 9 + N. With connections 1 and
    // facility 9 the place is cbologFacility; with facility 10 both tests pass.
    if (facility < 10 || facility > 9 + kTlsLogFacilityItems) return FaultPlace{kTabNet1, "cbologFacility"};
    // Reached when the other two are in range, which leaves the level.
    return FaultPlace{kTabNet1, "cbologLevel"};
  }
  if (code == cfgfile::kCodeFreeTextSectionName) {
    // The same order as in CheckMessage, typed text before stored text, so that the focus lands
    // where the message points.
    if (slot == Env().app.CurSlot)
      if (const auto refused = RefusedCom2Text())
        return FaultPlace{kTabCom2, Com2BoxWidget(refused->box)->objectName().toStdString()};
    if (const auto fault = ZtlsSetupTextFault(ZgPkg().ztls[static_cast<std::size_t>(slot)])) {
      // The entry of its table or list, on the sheet of that table, and the
      // control of the field that holds the text.
      const int tab = fault->name == "out_remote"    ? kTabCom3
                      : fault->name == "ciphersuite" ? kTabCipher
                                                     : kTabCom2;
      // The table turns the field number into a control: field 2 of "out_remote" gives
      // txtCom4Data_1 on communication (3), and field 1 of "crl" gives txtCRLaddress on
      // communication (2).
      return PlaceOfField(tab, kFieldControls, fault->name, fault->field, fault->entry);
    }
  }
  return SetupEditorWindow::OwnFault(code, slot);
}

void ZtlsEditorWindow::ChooseFaultEntry(const FaultPlace& place) {
  // Entries of a fault place count from 1, list positions from 0.
  const int index = place.entry - 1;
  if (place.tab == kTabCom3) {
    // (its number typed and Enter)
    {
      DispGuard guard(DispFlag());
      // Set under a guard that ends with the inner block. OnRemoteEnter must run outside it, since
      // it does nothing while Editing() is false.
      txtCom4Data_[0]->setText(QString::number(place.entry));
    }
    OnRemoteEnter();
  } else if (place.tab == kTabCipher) {
    // (row 0 holds the headings)
    if (index < grdCiphersuite_->rowCount() - 1) grdCiphersuite_->setCurrentCell(index + 1, 2);
  } else if (place.tab == kTabCom2) {
    // The entry or certificate chosen in its list, its inputs offered and
    // shown (the choice the check leads to marks nothing).
    QComboBox* list = place.control == txtPassphrase_->objectName().toStdString() ? cboConfSCERT_ : cboCRLindex_;
    // An entry the list does not have leaves the present choice in place.
    if (index < 0 || index >= list->count()) return;
    {
      DispGuard guard(DispFlag());
      // Under the guard, OnCrlIndex and OnConfCert return at once, so the slot is not marked. They
      // do not show the inputs either, which is why that is done below.
      list->setCurrentIndex(index);
    }
    if (list == cboConfSCERT_) {
      ShowCertInputs();
    } else {
      ShowCrlInputs();
    }
  }
}

std::int32_t ZtlsEditorWindow::CheckOwnTab(int tab, std::int16_t slot) {
  // Runs the check that belongs to the tab; the shared tabs and the tabs without a rule of their
  // own give 0, which lets the user go on.
  switch (CheckOfTab(tab)) {
    case TabCheck::Com1: return zgtls::CheckSetupCom1(Env().setup.Record(slot));
    case TabCheck::Com2:
      // A text typed into the URL or passphrase box that was not taken is
      // refused before the sheet is left.
      if (const std::int32_t code = CheckEnteredTexts(slot)) return code;
      // Reached when the boxes hold no refused text, so the record checked here is what the user
      // sees.
      return CheckSetupCom2(ZgPkg().ztls[static_cast<std::size_t>(slot)]);
    case TabCheck::None: break;
  }
  return 0;
}

std::int32_t ZtlsEditorWindow::CheckEnteredTexts(std::int16_t slot) {
  // For another slot the answer is 0, because the boxes hold texts of the current slot alone.
  return slot == Env().app.CurSlot && RefusedCom2Text() ? cfgfile::kCodeFreeTextSectionName : 0;
}

// ---- printing ----------------------------------------------------------------------

void ZtlsEditorWindow::PrintProc() {
  PrintSink& out = Printer();
  const AppState& app = Env().app;
  EditorPrintJob job(Env().hooks, kPrintProgressTotal);
  // The start position is set once here; later pages get theirs through the PageStart steps of the
  // plan.
  out.SetCurrentX(kPrintLeftMargin);
  out.SetCurrentY(kPrintTop);
  // What the sheet printers read from: the widgets by name, the window title in CP932 and the
  // layout's tabs.
  const SheetWindow w{Widgets(), ToCp932(windowTitle()), GetLayout().tabs};
  // A command line mode other than 0 counts as parameter mode: user information is left out, and
  // SNMP and SNTP are printed if SntpSnmpMode is 1.
  for (PrintStep step : PrintPlan(app.CmdLineMode != 0, app.SntpSnmpMode == 1)) {
    switch (step) {
      case PrintStep::UserInfo: PrintUserInfo(out, ProgramUserInfo()); break;
      case PrintStep::Net: PrintGatewayTabTls(out, w); break;
      case PrintStep::Com1: PrintCom1(out, w); break;
      // The list is taken from the screen, but the certificate lines need the record, as the
      // inputs show one certificate at a time.
      case PrintStep::Com2: PrintCom2(out, w, GridTexts(grdCRList_), Tls()); break;
      case PrintStep::Com3: PrintCom3(out, w, GridTexts(grdRemoteinfo_)); break;
      case PrintStep::Snmp: PrintSnmpTab(out, w); break;
      case PrintStep::Sntp: PrintSntpTab(out, w); break;
      case PrintStep::PageStart: PrintPageStart(out); break;
      // A break closes a section with two blank lines and moves the progress on by one, so
      // progress is counted in breaks, not in steps of the plan.
      case PrintStep::Break:
        PrintText(out, "");
        PrintText(out, "");
        job.Step();
        break;
    }
  }
  PrintNewPage(out);
}

// ---- registration -------------------------------------------------------------------

void RegisterZtlsEditorWindow() {
  // Registers a function that makes the window when it is asked for; nothing is built here.
  MainWindowBase::RegisterChildWindow(static_cast<int>(ChildKind::SetupInfoZtls),
                                      [](MainWindowBase& main) -> QWidget* {
                                        auto hooks = main.MakeDefaultsHooks();
                                        // Made from the hooks before they are moved into the
                                        // window. Moving the unique_ptr leaves the object at its
                                        // address, so what `env` refers to stays valid, and the
                                        // window then owns it.
                                        FrameEnv env = ProgramFrameEnv(main, *hooks);
                                        return new ZtlsEditorWindow(env, std::move(hooks));
                                      });
}

}  // namespace kiptel::setup
