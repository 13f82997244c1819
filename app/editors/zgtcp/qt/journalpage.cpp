// Tab 9 "ｼﾞｬｰﾅﾙ": the journal sheet of a code-81 slot.
#include "app/editors/zgtcp/qt/pages.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kiptel::setup::ztcp {

using namespace kiptel::zgtcp;
using ui::Items;
using ui::U;

namespace {

// ControlName joins one of these prefixes and an index with an underscore, so server 1 owns
// txtJnl_0 to txtJnl_6 and server 2 owns txtJnl2_0 to txtJnl2_6. OnBox and OnBoxLeft compare
// against some of these names literally, so a changed prefix has to be changed there too.
constexpr const char* kServerArrays[] = {"txtJnl", "txtJnl2"};
// Monday comes first: position i here is also the index of checkJnl_i, of days_ and of the day
// flags exchanged with the schedule rules.
constexpr const char* kDayNames[] = {"月曜", "火曜", "水曜", "木曜", "金曜", "土曜", "日曜"};

QStringList Texts(const std::vector<std::string>& items) {
  QStringList l;
  for (const std::string& s : items) l << QString::fromStdString(s);
  return l;
}

// Tries each widget kind in turn. A null pointer fails every cast and gives an empty string, so a
// findChild that finds nothing in Printed yields empty text instead of a crash.
std::string Cp932Of(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return ui::ToCp932(l->text());
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return ui::ToCp932(e->text());
  if (auto* c = qobject_cast<const QComboBox*>(w)) return ui::ToCp932(c->currentText());
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return ui::ToCp932(g->title());
  return {};
}

}  // namespace

// Builds the controls and wires them by name: the edit boxes report to OnBox and OnBoxLeft with
// their object name, the lists and day boxes go to the schedule, setting and link speed handlers.
// No record is read here; the boxes stay empty until Disp runs.
JournalPage::JournalPage(SheetContext& ctx, QWidget* parent) : QWidget(parent), c_(ctx) {
  // Held until the constructor returns, so that signals raised while the controls are built, such
  // as by the list selection at the end, are taken as filling and not as edits.
  DispGuard building(c_.DispFlag());
  // The servers beside the interface, schedule and key (one below the other
  // where the window is narrow), so that the sheet shows whole.
  auto* sides = new QHBoxLayout(this);
  auto* servers = new QVBoxLayout;
  auto* top = new QVBoxLayout;
  sides->addLayout(servers);
  sides->addLayout(top);
  const ui::ControlHandler change = [this](const std::string& c) { OnBox(c); };
  const ui::ControlHandler left = [this](const std::string& c) { OnBoxLeft(c); };
  // Makes a row of four three-character boxes named array_0 to array_3 and hands their pointers
  // out through `keep`, so that Disp and OnBoxLeft can reach them by octet index.
  const auto octets = [&](QWidget* owner, const std::string& array, std::array<QLineEdit*, 4>* keep) {
    auto* box = new QWidget(owner);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < 4; ++k) {
      QLineEdit* e = ui::NamedEdit(box, QString::fromStdString(ControlName(array, k)), 3);
      ui::TakesDigits(e);
      ui::WatchBox(e, ui::OnFocus::SelectAll, change, left);
      h->addWidget(e);
      if (keep) (*keep)[static_cast<std::size_t>(k)] = e;
    }
    return box;
  };

  // The journal servers.
  for (int n = 0; n < 2; ++n) {
    auto* frame = new QGroupBox(U(n == 0 ? "ｼﾞｬｰﾅﾙｻｰﾊﾞｰ1" : "ｼﾞｬｰﾅﾙｻｰﾊﾞｰ2"), this);
    frame->setObjectName(n == 0 ? "Frame13" : "Frame16");
    servers->addWidget(frame);
    auto* g = new QGridLayout(frame);
    const std::string array = kServerArrays[n];
    auto& boxes = server_[static_cast<std::size_t>(n)];
    // Each server takes four label numbers: n = 0 gives lblJnl_0 to lblJnl_3 and n = 1 gives
    // lblJnl_4 to lblJnl_7, in the order address, port, login ID, password.
    g->addWidget(ui::NamedLabel(frame, QString::fromStdString(ControlName("lblJnl", 4 * n)), U("IPｱﾄﾞﾚｽ")), 0, 0);
    std::array<QLineEdit*, 4> ip{};
    g->addWidget(octets(frame, array, &ip), 0, 1);
    for (int k = 0; k < 4; ++k) boxes[static_cast<std::size_t>(k)] = ip[static_cast<std::size_t>(k)];
    const char* captions[] = {"ﾎﾟｰﾄNo", "FTPﾛｸﾞｲﾝID", "FTPﾛｸﾞｲﾝﾊﾟｽﾜｰﾄﾞ"};
    const int lengths[] = {5, 30, 30};
    for (int f = 0; f < 3; ++f) {
      g->addWidget(ui::NamedLabel(frame, QString::fromStdString(ControlName("lblJnl", 4 * n + 1 + f)), U(captions[f])),
                   1 + f, 0);
      // The fields continue the octets' numbering: f = 0, 1, 2 give suffixes 4, 5 and 6, which are
      // also the positions in server_[n].
      QLineEdit* e = ui::NamedEdit(frame, QString::fromStdString(ControlName(array, 4 + f)), lengths[f]);
      if (f == 2) ui::MaskBox(e);
      if (f > 0) ui::FilterKeys(e, JournalKey);
      else ui::TakesDigits(e);  // the port
      // The port selects its text as it is entered, as the octets do; the
      // login ID and password keep the caret where it is put.
      ui::WatchBox(e, f == 0 ? ui::OnFocus::SelectAll : ui::OnFocus::KeepCaret, change, left);
      boxes[static_cast<std::size_t>(4 + f)] = e;
      g->addWidget(e, 1 + f, 1);
    }
  }

  // The board's external LAN interface.
  {
    auto* frame = new QGroupBox(U("外部LAN I/F"), this);
    frame->setObjectName("Frame14");
    top->addWidget(frame);
    auto* g = new QGridLayout(frame);
    g->addWidget(ui::NamedLabel(frame, "lblLan_0", U("IPｱﾄﾞﾚｽ")), 0, 0);
    g->addWidget(octets(frame, "txtJnl3", &lan_), 0, 1);
    g->addWidget(ui::NamedLabel(frame, "lblLan_1", U("ﾈｯﾄﾏｽｸ")), 1, 0);
    g->addWidget(octets(frame, "txtJnl4", &mask_), 1, 1);
    QLabel* gwLabel = ui::NamedLabel(frame, "lblLan_2", U("ｹﾞｰﾄｳｪｲ"));
    QWidget* gw = octets(frame, "txtJnl5", &gateway_);
    // The gateway row is hidden but still created, because Disp fills these boxes through gateway_
    // and would otherwise use null pointers.
    gwLabel->hide();
    gw->hide();
    g->addWidget(gwLabel, 2, 0);
    g->addWidget(gw, 2, 1);
    g->addWidget(ui::NamedLabel(frame, "lblLan_3", U("ﾘﾝｸ速度")), 3, 0);
    lists_[4] = ui::NamedCombo(frame, "cboJnl_4", Items(LinkSpeedItems()));
    g->addWidget(lists_[4], 3, 1);
  }

  // The schedule.
  {
    auto* frame = new QGroupBox(U("ｽｹｼﾞｭｰﾙ"), this);
    frame->setObjectName("Frame15");
    top->addWidget(frame);
    auto* g = new QGridLayout(frame);
    g->addWidget(ui::NamedLabel(frame, "lblSch_0", U("設定No.")), 0, 0);
    lists_[0] = ui::NamedCombo(frame, "cboJnl_0", Items(JournalSettingItems()));
    g->addWidget(lists_[0], 0, 1);
    lists_[1] = ui::NamedCombo(frame, "cboJnl_1", Items(JournalEnableItems()));
    g->addWidget(lists_[1], 0, 2);
    g->addWidget(ui::NamedLabel(frame, "lblSch_1", U("設定時刻")), 1, 0);
    lists_[2] = ui::NamedCombo(frame, "cboJnl_2", Texts(JournalHourItems()));
    g->addWidget(lists_[2], 1, 1);
    g->addWidget(ui::NamedLabel(frame, "lblSch_2", U("時")), 1, 2);
    lists_[3] = ui::NamedCombo(frame, "cboJnl_3", Texts(JournalMinuteItems()));
    g->addWidget(lists_[3], 1, 3);
    g->addWidget(ui::NamedLabel(frame, "lblSch_3", U("分")), 1, 4);
    auto* week = new QWidget(frame);
    auto* wl = new QHBoxLayout(week);
    wl->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 7; ++i) {
      wl->addWidget(ui::NamedLabel(week, QString::fromStdString(ControlName("WeekSetLbl", i)), U(kDayNames[i])));
      auto* box = new QCheckBox(week);
      box->setObjectName(QString::fromStdString(ControlName("checkJnl", i)));
      connect(box, &QCheckBox::toggled, this, [this] { OnSchedule(); });
      days_[static_cast<std::size_t>(i)] = box;
      wl->addWidget(box);
    }
    g->addWidget(week, 2, 0, 1, 5);
  }
  // Only list 0 is different in kind: it picks which schedule setting is on show and stores
  // nothing, while lists 1 to 3 edit the setting picked.
  ui::WatchList(lists_[0], [this](const std::string&) { OnSetting(); });
  for (int k = 1; k <= 3; ++k) ui::WatchList(lists_[static_cast<std::size_t>(k)], [this](const std::string&) { OnSchedule(); });
  ui::WatchList(lists_[4], [this](const std::string&) { OnLinkSpeed(); });

  // The journal cipher key: it changes only through the update button.
  {
    auto* frame = new QGroupBox(U("暗号"), this);
    frame->setObjectName("Frame17");
    top->addWidget(frame);
    auto* g = new QGridLayout(frame);
    const char* captions[] = {"暗号鍵", "暗号鍵（再入力）"};
    for (int k = 0; k < 2; ++k) {
      g->addWidget(ui::NamedLabel(frame, QString::fromStdString(ControlName("lblkey", k)), U(captions[k])), k, 0);
      // Named txtJnl_14 and txtJnl_15, and deliberately not watched: typing here never reaches
      // OnBox, so a half-typed key cannot get into the record.
      QLineEdit* e = ui::NamedEdit(frame, QString::fromStdString(ControlName("txtJnl", 14 + k)), 30);
      ui::MaskBox(e);
      ui::FilterKeys(e, JournalKey);
      key_[static_cast<std::size_t>(k)] = e;
      g->addWidget(e, k, 1);
    }
    g->addWidget(ui::NamedLabel(frame, "lblkey_2", U("暗号鍵更新")), 2, 0);
    QPushButton* update = ui::NamedButton(frame, "cmdCipherKey", U("更新"));
    connect(update, &QPushButton::clicked, this, [this] { OnKeyUpdate(); });
    g->addWidget(update, 2, 1);
  }
  servers->addStretch();
  top->addStretch();
  // Agrees with the initial 0 of setting_, so the list and the setting that Disp will show start
  // out the same.
  lists_[0]->setCurrentIndex(0);
}

// Looks the entry up by the current slot at each call. Take the reference afresh in every handler,
// since one kept across a slot change would still point at the former slot's entry.
JournalKeyEntry& JournalPage::Keys() const { return ZgPkg().journal[static_cast<std::size_t>(c_.Slot())]; }

// True only for a user's edit: filling_ covers this page's own Disp, c_.Filling() covers the
// window filling its sheets, and Loaded() keeps a slot without data untouched.
bool JournalPage::Editing() const { return !filling_ && !c_.Filling() && c_.Loaded(); }

void JournalPage::Disp() {
  // Must be set before the first control changes. Otherwise the first setChecked that flips a day
  // would call OnSchedule, which would store the new setting with the remaining days still showing
  // the previous one.
  filling_ = true;
  SetupSlotRecord& rec = c_.Record();
  const int code = c_.App().ini.SlotTable[static_cast<std::size_t>(c_.Slot())].itejun;
  const JournalView v = JournalDisplay(rec, setting_, code);
  for (int k = 0; k < 4; ++k) {
    const auto i = static_cast<std::size_t>(k);
    server_[0][i]->setText(QString::fromStdString(v.server1[i]));
    server_[1][i]->setText(QString::fromStdString(v.server2[i]));
    lan_[i]->setText(QString::fromStdString(v.lan[i]));
    mask_[i]->setText(QString::fromStdString(v.mask[i]));
    gateway_[i]->setText(QString::fromStdString(v.gateway[i]));
  }
  server_[0][4]->setText(QString::fromStdString(v.port1));
  server_[1][4]->setText(QString::fromStdString(v.port2));
  const JournalKeyEntry& keys = Keys();
  // Logins come from the package entry, not from the JournalView, which supplies the addresses,
  // ports, schedule and link speed.
  server_[0][5]->setText(ui::FromUnit(keys.id1));
  server_[0][6]->setText(ui::FromUnit(keys.passwd1));
  server_[1][5]->setText(ui::FromUnit(keys.id2));
  server_[1][6]->setText(ui::FromUnit(keys.passwd2));
  ShowKey();
  lists_[0]->setCurrentIndex(setting_);
  // Item 0 means enabled and item 1 disabled; OnSchedule and Printed rely on the same order.
  lists_[1]->setCurrentIndex(v.enabled ? 0 : 1);
  lists_[2]->setCurrentIndex(v.hour);
  lists_[3]->setCurrentIndex(v.minute);
  for (int i = 0; i < 7; ++i) days_[static_cast<std::size_t>(i)]->setChecked(v.days[static_cast<std::size_t>(i)]);
  EnableSchedule(v.enabled);
  // A negative value means there is no item to select, and the list then keeps its earlier
  // selection.
  if (v.linkSpeed >= 0) lists_[4]->setCurrentIndex(v.linkSpeed);
  filling_ = false;
  // Shown last, when every box is filled and filling_ is off again, so the user reads the message
  // over a complete sheet.
  if (v.linkSpeedCorrected) c_.Message(LinkSpeedCorrectedText(), JournalTitle(), MsgIcon::Exclamation);
}

// Greys out the time and day controls without clearing them. Their values remain on the sheet, and
// OnSchedule still passes them on for a disabled setting.
void JournalPage::EnableSchedule(bool on) {
  lists_[2]->setEnabled(on);
  lists_[3]->setEnabled(on);
  for (QCheckBox* d : days_) d->setEnabled(on);
}

// Puts the stored key in both boxes, discarding whatever was typed but not confirmed by the update
// button.
void JournalPage::ShowKey() {
  const QString key = ui::FromUnit(Keys().key);
  for (QLineEdit* e : key_) e->setText(key);
}

// Routes an edit by control name: the four login texts go to the package entry, all other boxes to
// StoreJournalBox, which writes to the slot record. When that returns false, the slot is not
// marked modified.
void JournalPage::OnBox(const std::string& control) {
  // Only the user's typing on a slot that holds data stores: filling the
  // sheet stores nothing back (a port of 0 stays 0).
  if (!Editing()) return;
  auto* box = findChild<QLineEdit*>(QString::fromStdString(control));
  if (box == nullptr) return;
  const std::string text = ui::ToCp932(box->text());
  JournalKeyEntry& keys = Keys();
  if (control == "txtJnl_5") keys.id1 = text;
  else if (control == "txtJnl_6") keys.passwd1 = text;
  else if (control == "txtJnl2_5") keys.id2 = text;
  else if (control == "txtJnl2_6") keys.passwd2 = text;
  else if (!StoreJournalBox(c_.Record(), control, text)) return;
  c_.MarkModified();
}

// Tidies a box once the user leaves it. An octet is shown again from channel image 0, so with a
// stored byte of 10 a box reading "010" becomes "10", and an emptied box shows the stored number.
// The port is instead normalised from its own text. Login boxes match none of the cases and stay
// as typed.
void JournalPage::OnBoxLeft(const std::string& control) {
  if (!c_.Loaded()) return;
  auto* box = findChild<QLineEdit*>(QString::fromStdString(control));
  if (box == nullptr) return;
  const ConstImage img = c_.Record().ChImage(0);
  if (control == "txtJnl_4" || control == "txtJnl2_4") {
    box->setText(QString::fromStdString(JournalPortText(ui::ToCp932(box->text()))));
    return;
  }
  // Pairs each group of boxes with the image offset of its first octet; octet k lies at offset +
  // k.
  const std::pair<std::array<QLineEdit*, 4>*, std::size_t> groups[] = {
      {&lan_, kOffLanIp}, {&mask_, kOffLanMask}, {&gateway_, kOffLanGateway}};
  for (int n = 0; n < 2; ++n)
    for (int k = 0; k < 4; ++k)
      if (server_[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] == box)
        box->setText(QString::number(At(img, (n == 0 ? kOffServer1 : kOffServer2) + static_cast<std::size_t>(k))));
  for (const auto& [boxes, offset] : groups) {
    for (int k = 0; k < 4; ++k) {
      if ((*boxes)[static_cast<std::size_t>(k)] != box) continue;
      box->setText(QString::number(At(img, offset + static_cast<std::size_t>(k))));
      // The mask follows the address.
      if (boxes == &lan_)
        for (int m = 0; m < 4; ++m)
          mask_[static_cast<std::size_t>(m)]->setText(QString::number(At(img, kOffLanMask + static_cast<std::size_t>(m))));
    }
  }
}

// Switches the schedule setting on show and redraws the sheet. The flag checks stop Disp, which
// sets this list itself, from calling back into here, and an index of -1 is refused because
// setting_ serves as an index. Loaded() is not required, as nothing is stored.
void JournalPage::OnSetting() {
  if (filling_ || c_.Filling() || lists_[0]->currentIndex() < 0) return;
  setting_ = lists_[0]->currentIndex();
  Disp();
}

// Stores the whole schedule of setting_ whichever control changed. A time list without a selection
// has index -1 and is stored as 0, and any state list index other than 1 counts as enabled.
void JournalPage::OnSchedule() {
  if (!Editing()) return;
  std::array<bool, 7> days{};
  for (int i = 0; i < 7; ++i) days[static_cast<std::size_t>(i)] = days_[static_cast<std::size_t>(i)]->isChecked();
  const bool enabled = lists_[1]->currentIndex() != 1;
  StoreJnlSchedule(c_.Record(), setting_, enabled, std::max(0, lists_[2]->currentIndex()),
                   std::max(0, lists_[3]->currentIndex()), days);
  c_.MarkModified();
  EnableSchedule(enabled);
}

void JournalPage::OnLinkSpeed() {
  if (!Editing()) return;
  StoreLinkSpeed(c_.Record(), lists_[4]->currentIndex());
  c_.MarkModified();
}

// The only path by which a typed key reaches the record. Both entries go to CheckKeyUpdate, and
// any result but Ok restores the stored key in the boxes. The user gets a message either way.
void JournalPage::OnKeyUpdate() {
  if (!c_.Loaded()) return;
  const std::string key = ui::ToCp932(key_[0]->text());
  const KeyUpdate result = CheckKeyUpdate(key, ui::ToCp932(key_[1]->text()));
  if (result == KeyUpdate::Ok) {
    Keys().key = key;
    c_.MarkModified();
  } else {
    ShowKey();
  }
  c_.Message(KeyUpdateText(result), {}, MsgIcon::None);
}

// Collects the texts from the controls, not from the records, so Disp must have run for the slot
// being printed.
JournalPrinted JournalPage::Printed() const {
  JournalPrinted s;
  for (int n = 0; n < 2; ++n) {
    const auto i = static_cast<std::size_t>(n);
    s.serverHeading[i] = Cp932Of(findChild<QGroupBox*>(n == 0 ? "Frame13" : "Frame16"));
    for (int k = 0; k < 4; ++k) s.serverIp[i][static_cast<std::size_t>(k)] = Cp932Of(server_[i][static_cast<std::size_t>(k)]);
    s.port[i] = Cp932Of(server_[i][4]);
    s.id[i] = Cp932Of(server_[i][5]);
    s.password[i] = Cp932Of(server_[i][6]);
  }
  // Only server 1's labels, lblJnl_0 to lblJnl_3, are taken; one set serves both servers because
  // their captions are equal.
  for (int f = 0; f < 4; ++f)
    s.serverLabels[static_cast<std::size_t>(f)] =
        Cp932Of(findChild<QLabel*>(QString::fromStdString(ControlName("lblJnl", f))));
  // The caption of the disabled item itself, whatever the list currently shows.
  s.disabledText = ui::ToCp932(lists_[1]->itemText(1));
  s.lanHeading = Cp932Of(findChild<QGroupBox*>("Frame14"));
  for (int f = 0; f < 2; ++f)
    s.lanLabels[static_cast<std::size_t>(f)] = Cp932Of(findChild<QLabel*>(QString::fromStdString(ControlName("lblLan", f))));
  // Skips lblLan_2, the hidden gateway label, so the third printed label is the link speed's.
  s.lanLabels[2] = Cp932Of(findChild<QLabel*>("lblLan_3"));
  for (int k = 0; k < 4; ++k) {
    s.lanIp[static_cast<std::size_t>(k)] = Cp932Of(lan_[static_cast<std::size_t>(k)]);
    s.lanMask[static_cast<std::size_t>(k)] = Cp932Of(mask_[static_cast<std::size_t>(k)]);
  }
  s.linkSpeed = Cp932Of(lists_[4]);
  return s;
}

}  // namespace kiptel::setup::ztcp
