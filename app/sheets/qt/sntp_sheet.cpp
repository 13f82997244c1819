/*
 * Builds the SNTP sheet and ties its controls to the store and display procedures. Edits go to the
 * record of App().CurSlot if that slot is loaded; display fills the controls with dispFlag_ set,
 * which holds back stores from the address, number, time and day controls but not the switch
 * handling. List choices by the user and by the procedures both end in OnList, which tells the
 * lists apart by control name. `tcp_` picks other display and enabling procedures, and the
 * constructor disables the controls that variant does not edit.
 */
#include "app/sheets/qt/sntp_sheet.h"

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
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/boxes/textarea.h"
#include "app/setupdata/transfer.h"
#include "app/sheets/sntp.h"

namespace kiptel {

namespace {

QString Name(const char* array, int index) { return QString::fromStdString(ControlName(array, index)); }

QLabel* Label(QWidget* parent, int index, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(Name("lblSntp", index));
  return l;
}

// Both ends are included, and with `twoDigits` 7 becomes "07". OnList stores positions, not these
// texts, so the first number decides what a position means.
QStringList Numbers(int first, int last, bool twoDigits) {
  QStringList items;
  for (int i = first; i <= last; ++i) items << (twoDigits ? QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))
                                                          : QString::number(i));
  return items;
}

// cboSntpDay_3 asked with cboSntpDay gives 3; a name of another array gives -1, which lets OnList
// try one array after another.
int IndexOf(const std::string& control, const char* array) {
  const std::string prefix = std::string(array) + "_";
  if (control.rfind(prefix, 0) != 0) return -1;
  return std::atoi(control.c_str() + prefix.size());
}

}  // namespace

SntpSheet::SntpSheet(bool tcpVariant, QWidget* parent)
    : QWidget(parent), tcp_(tcpVariant), form_(this, "frmSetupInfo") {
  setObjectName(QStringLiteral("fraSntpSheet"));
  auto* layout = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(Label(this, 0, QStringLiteral("SNTP設定")), 0, 0);
  g->addWidget(ui::NamedCombo(this, QStringLiteral("cboSntp"), {QStringLiteral("有効"), QStringLiteral("無効")}), 0, 1);
  auto* ip = new QHBoxLayout;
  for (int i = 0; i <= 4; ++i) {
    const int len = i == 4 ? 5 : 3;
    QLineEdit* box = ui::NamedEdit(this, Name("txtSntpIp", i), len);
    ui::TakesDigits(box);  // an octet or the port
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (len + 2) + 8);
    ui::FocusRule(box, ui::OnFocus::SelectAll);  // a click too
    box->installEventFilter(this);
    connect(box, &QLineEdit::textEdited, this, [this, i](const QString& t) {
      // textEdited comes from typing and not from setText, so filling the boxes stores nothing.
      if (dispFlag_ || !Loaded()) return;
      StoreSntpIpBox(kiptel::Setup(), App().CurSlot, i, ui::ToCp932(t));
    });
    // The four octets collect in one row; the fifth pass, the port, closes that row and gets a
    // grid row of its own.
    if (i < 4) ip->addWidget(box);
    else {
      ip->addStretch();
      g->addLayout(ip, 1, 1);
      g->addWidget(Label(this, 2, QStringLiteral("自局UDPﾎﾟｰﾄ番号")), 2, 0);
      g->addWidget(box, 2, 1);
    }
  }
  g->addWidget(Label(this, 1, QStringLiteral("ﾀｲﾑｻｰﾊﾞIPｱﾄﾞﾚｽ")), 1, 0);
  auto* count = new QHBoxLayout;
  count->addWidget(ui::NamedCombo(this, Name("cboSntpNum", 0), Numbers(1, 10, false)));
  count->addWidget(Label(this, 4, QStringLiteral("回")));
  count->addStretch();
  g->addWidget(Label(this, 3, QStringLiteral("ｻﾝﾌﾟﾘﾝｸﾞ回数")), 3, 0);
  g->addLayout(count, 3, 1);
  auto* wait = new QHBoxLayout;
  wait->addWidget(ui::NamedCombo(this, Name("cboSntpNum", 1), Numbers(1, 60, false)));
  wait->addWidget(Label(this, 6, QStringLiteral("秒")));
  wait->addStretch();
  g->addWidget(Label(this, 5, QStringLiteral("応答待ち時間")), 4, 0);
  g->addLayout(wait, 4, 1);
  layout->addLayout(g);

  auto* frame = new QGroupBox(QStringLiteral("時刻修正"), this);
  frame->setObjectName(Name("fraSntp", 0));
  auto* fg = new QGridLayout(frame);
  auto* time = new QHBoxLayout;
  time->addWidget(ui::NamedCombo(frame, Name("cboSntpTime", 0), Numbers(0, 23, true)));
  time->addWidget(Label(frame, 8, QStringLiteral("時")));
  time->addWidget(ui::NamedCombo(frame, Name("cboSntpTime", 1), Numbers(0, 59, true)));
  time->addWidget(Label(frame, 9, QStringLiteral("分")));
  time->addStretch();
  fg->addWidget(Label(frame, 7, QStringLiteral("設定時刻")), 0, 0);
  fg->addLayout(time, 0, 1);
  const QString dayNames[5] = {QStringLiteral("設定日１"), QStringLiteral("設定日２"), QStringLiteral("設定日３"),
                               QStringLiteral("設定日４"), QStringLiteral("設定日５")};
  // The "--" entry takes position 0, so a position equals its day: 31 is the 31st. In the lists of
  // cboSntpNum, which start at 1, position 0 is "1".
  QStringList days{QStringLiteral("--")};
  days << Numbers(1, 31, false);
  for (int k = 0; k < 5; ++k) {
    auto* row = new QHBoxLayout;
    row->addWidget(ui::NamedCombo(frame, Name("cboSntpDay", k), days));
    row->addWidget(Label(frame, 11 + 2 * k, QStringLiteral("日")));
    row->addStretch();
    // Each day row uses two label numbers, 10 and 11 for the first and 18 and 19 for the fifth;
    // the loop that disables labels 2 to 19 relies on this.
    fg->addWidget(Label(frame, 10 + 2 * k, dayNames[k]), k + 1, 0);
    fg->addLayout(row, k + 1, 1);
  }
  auto* dump = new QPushButton(QStringLiteral("DUMP"), frame);
  dump->setObjectName(QStringLiteral("cmdDebug"));
  dump->setAutoDefault(false);
  auto* dumpText = new ui::TextArea(frame);
  dumpText->setObjectName(QStringLiteral("txtDebug"));
  fg->addWidget(dump, 6, 0);
  fg->addWidget(dumpText, 7, 0, 1, 2);
  layout->addWidget(frame);
  layout->addStretch();
  connect(dump, &QPushButton::clicked, this, [this] { DispExtAreaDebug(ProgramSetupCtx(), form_); });

  if (tcp_) {
    // Only the time server can be edited.
    findChild<QLineEdit*>(Name("txtSntpIp", 4))->setEnabled(false);
    for (const char* array : {"cboSntpNum", "cboSntpTime"})
      for (int i = 0; i < 2; ++i) findChild<QComboBox*>(Name(array, i))->setEnabled(false);
    for (int k = 0; k < 5; ++k) findChild<QComboBox*>(Name("cboSntpDay", k))->setEnabled(false);
    // Labels 0 and 1, for the switch and the server address, stay enabled. The null test lets the
    // loop run over a number that has no label.
    for (int i = 2; i <= 19; ++i)
      if (auto* l = findChild<QLabel*>(Name("lblSntp", i))) l->setEnabled(false);
    // Qt keeps a child disabled while its parent is, so enabling a time or day list by itself has
    // no effect here. The DUMP button is disabled with the frame as well.
    frame->setEnabled(false);
  }

  form_.listSet = [this](const std::string& control) { OnList(control); };
  // Wired last, once the lists exist, because findChildren would miss later ones.
  for (auto* combo : findChildren<QComboBox*>()) {
    const std::string name = combo->objectName().toStdString();
    connect(combo, &QComboBox::activated, this, [this, name](int) { OnList(name); });
  }
  // Read once, at construction: a later change of ServiceMode does not show or hide these on an
  // open sheet.
  dump->setVisible(App().ServiceMode != 0);
  dumpText->setVisible(App().ServiceMode != 0);
}

bool SntpSheet::Loaded() const {
  const int slot = App().CurSlot;
  return slot >= 0 && slot < kSetupSlotCount && kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot)] != 0;
}

void SntpSheet::DispSntpSheet() {
  dispFlag_ = true;
  if (tcp_)
    DispSntpTabTcp(form_);
  else
    DispSntpTab(form_);
  dispFlag_ = false;
}

std::int32_t SntpSheet::Check(int slot) { return CheckSntpInput(form_, slot); }

void SntpSheet::OnList(const std::string& control) {
  if (!Loaded()) return;
  const int pos = form_.ListIndex(control).value_or(-1);
  SetupState& st = kiptel::Setup();
  const int slot = App().CurSlot;
  // Handled ahead of the dispFlag_ test, so a switch choice reported while drawing also sets which
  // controls are enabled. It then stores the switch value again.
  if (control == "cboSntp") {
    if (pos < 0) return;
    StoreSntpSwitch(st, slot, pos == 0);
    if (tcp_)
      EnableSntpIpControls(form_, pos == 0);
    else
      EnableSntpControls(form_, pos == 0);
    return;
  }
  if (dispFlag_ || pos < 0) return;
  // Passes on the zero-based position: choosing "5" as the sampling count hands over 4, while hour
  // "07" hands over 7.
  if (int i = IndexOf(control, "cboSntpNum"); i >= 0) StoreSntpNum(st, slot, i, pos);
  else if (int t = IndexOf(control, "cboSntpTime"); t >= 0) StoreSntpTime(st, slot, t, pos);
  else if (int k = IndexOf(control, "cboSntpDay"); k >= 0) StoreSntpDay(st, slot, k, pos);
}

bool SntpSheet::eventFilter(QObject* watched, QEvent* event) {
  // Leaving a box draws the whole sheet from the record, replacing typed text that differs from
  // what is stored. The event still goes on to the box unless the base class stops it.
  if (qobject_cast<QLineEdit*>(watched) != nullptr && ui::LeftForAnother(event) && Loaded()) DispSntpSheet();
  return QWidget::eventFilter(watched, event);
}

}  // namespace kiptel
