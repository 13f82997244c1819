// Security window; see security_dlg.h.
#include "app/deviceops/qt/security_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "app/services/menustate.h"
#include "app/services/qt/windows/childpage.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/focus/focusreturn.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/boxes/textarea.h"

namespace kiptel {

namespace {

constexpr int kKind = static_cast<int>(ChildKind::Security);

// Caption i belongs to bit i of the lock byte, on the tab that sets the lock and on the one that
// shows its state.
const char* const kLockNames[8] = {"0：ACTﾃｰﾌﾞﾙﾛｰﾄﾞ", "1：ﾘｾｯﾄ要求", "2：Reserve", "3：Reserve",
                                   "4：Reserve",       "5：Reserve", "6：Reserve", "7：Reserve"};

// The password box of each tab (none on the lock state's).
constexpr int kTabPassBox[4] = {0, 2, 3, -1};

// The length limit of 15 matches the upper bound in the caption of LabelledBox; the lower bound of
// 3 is not enforced by the box.
QLineEdit* PasswordBox(QWidget* parent, int index) {
  QLineEdit* e = ui::NamedEdit(parent, QStringLiteral("txtPass_%1").arg(index), 15);
  ui::MaskBox(e);
  return e;
}

// Adding the box to the row's layout makes the row its parent, so a box created on the window
// itself moves into the tab here.
QWidget* LabelledBox(QWidget* parent, const QString& caption, QLineEdit* box) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(new QLabel(caption, row));
  h->addWidget(box);
  h->addWidget(new QLabel(QStringLiteral("（3～15文字）"), row));
  return row;
}

}  // namespace

// isValid() is tested as well because a widget without the property gives 0 from toInt(), which
// would pass for a window of kind 0.
QMdiSubWindow* ChildSubWindow(MainWindowBase& main, int kind) {
  for (QMdiSubWindow* sub : main.Mdi()->subWindowList()) {
    if (sub->widget() && sub->widget()->property("kiptelChildKind").toInt() == kind &&
        sub->widget()->property("kiptelChildKind").isValid())
      return sub;
  }
  return nullptr;
}

// Closes one window per round and reads the list afresh each time, since closing a window changes
// it. Windows already closed stay closed when a later one refuses.
bool CloseOtherChildren(MainWindowBase& main, int keepKind) {
  while (true) {
    const auto list = main.Mdi()->subWindowList();
    QMdiSubWindow* victim = nullptr;
    for (QMdiSubWindow* sub : list) {
      if (!sub->widget() || sub->widget()->property("kiptelChildKind").toInt() != keepKind) {
        victim = sub;
        break;
      }
    }
    if (!victim) return true;
    // The count taken before closing shows whether the window went: 3 windows before and 2 after
    // means go on, 3 after means it refused. Without this test a refusing window would be picked
    // again forever.
    const qsizetype before = list.size();
    const QVariant kind = victim->widget() ? victim->widget()->property("kiptelChildKind") : QVariant();
    // A window that carries a kind is unloaded through the main window; one without is closed
    // directly and deleted once hidden, so that it leaves the list and the count drops.
    if (kind.isValid()) {
      main.Unload(kind.toInt());
    } else {
      victim->close();
      if (!victim->isVisible()) delete victim;
    }
    if (main.Mdi()->subWindowList().size() >= before) return false;  // the window refused
  }
}

SecurityWindow::SecurityWindow(MainWindowBase& main) : main_(main) {
  setObjectName(QStringLiteral("frmSecurity"));
  setWindowTitle(QStringLiteral("ｾｷｭﾘﾃｨ情報"));
  // (on a page that scrolls where the child area is smaller than the
  // window needs: 閉じる stays in reach)
  auto* top = new QVBoxLayout(ui::ScrollingPage(this));
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("stabSecurity"));
  top->addWidget(tabs_);
  const QString captions[4] = {QStringLiteral("ﾊﾟｽﾜｰﾄﾞ設定"), QStringLiteral("ｺﾏﾝﾄﾞﾛｯｸ"),
                               QStringLiteral("ｺﾏﾝﾄﾞﾛｯｸ解除"), QStringLiteral("ｺﾏﾝﾄﾞﾛｯｸ状態参照")};
  // All four boxes are made before the tabs that take them: 0 and 1 go to tab 0 (old and new
  // password), 2 to tab 1, 3 to tab 2.
  for (int k = 0; k < 4; ++k) pass_[static_cast<std::size_t>(k)] = PasswordBox(this, k);
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  for (int t = 0; t < 4; ++t) {
    auto* frame = new QGroupBox(tabs_);
    frame->setObjectName(QStringLiteral("fraSecurity_%1").arg(t));
    auto* v = new QVBoxLayout(frame);
    if (t == 0) {
      v->addWidget(LabelledBox(frame, QStringLiteral("旧パスワード"), pass_[0]));
      v->addWidget(LabelledBox(frame, QStringLiteral("新パスワード"), pass_[1]));
    } else if (t == 1 || t == 2) {
      v->addWidget(LabelledBox(frame, QStringLiteral("パスワード"), pass_[static_cast<std::size_t>(t + 1)]));
    }
    if (t == 1 || t == 3) {
      auto* kinds = new QGroupBox(QStringLiteral("ロック種別"), frame);
      auto* kv = new QVBoxLayout(kinds);
      for (int i = 0; i < 8; ++i) {
        // Tab 1 gets boxes 0 to 7 and tab 3 boxes 8 to 15, the same base that SetLockBit and
        // GetLockBit use for modes 0 and 1.
        const int box = (t == 3 ? 8 : 0) + i;
        auto* c = new QCheckBox(QString::fromUtf8(kLockNames[i]), kinds);
        c->setObjectName(QStringLiteral("chkLockBit_%1").arg(box));
        lockBits_[static_cast<std::size_t>(box)] = c;
        kv->addWidget(c);
      }
      v->addWidget(kinds);
    }
    auto* log = new ui::TextArea(frame);
    log->setObjectName(QStringLiteral("txtLog_%1").arg(t));
    log->setReadOnly(true);
    log->setFont(fixed);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lets eventFilter handle select-all and copy in the log.
    log->installEventFilter(this);
    logs_[static_cast<std::size_t>(t)] = log;
    v->addWidget(log, 1);
    auto* buttons = new QHBoxLayout;
    auto* set = new QPushButton(t == 3 ? QStringLiteral("読込") : QStringLiteral("設定"), frame);
    set->setObjectName(QStringLiteral("cmdSet_%1").arg(t));
    auto* clear = new QPushButton(QStringLiteral("クリア"), frame);
    clear->setObjectName(QStringLiteral("cmdClear_%1").arg(t));
    buttons->addWidget(set);
    buttons->addWidget(clear);
    v->addLayout(buttons);
    connect(set, &QPushButton::clicked, this, [this, t] { OnSet(t); });
    connect(clear, &QPushButton::clicked, this, [this, t] { OnClear(t); });
    tabs_->addTab(frame, captions[t]);
  }
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("cmdClose"));
  top->addWidget(close, 0, Qt::AlignRight);
  connect(close, &QPushButton::clicked, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else this->close();
  });
  // Connected after the tabs are added: the first addTab already changes the current tab, and
  // OnTabChanged needs logs_ to be filled.
  connect(tabs_, &QTabWidget::currentChanged, this, &SecurityWindow::OnTabChanged);
  connect(main_.Mdi(), &QMdiArea::subWindowActivated, this, &SecurityWindow::OnChildActivated);

  // Brings every tab to its starting state, the lock boxes included; they have no ticks or enabled
  // state set before this.
  for (int t = 0; t < 4; ++t) OnClear(t);
  DispLog();
}

// The boxes still exist here; the QWidget destructor deletes them afterwards.
SecurityWindow::~SecurityWindow() {
  for (QLineEdit* e : pass_) e->clear();
}

void SecurityWindow::OnChildActivated(QMdiSubWindow* sub) {
  // Another child window became the active one: this window goes.
  if (!sub || sub->widget() == this) return;
  if (auto* mine = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    // Queued, so that the window closes after the child area has finished its activation signal
    // and not in the middle of it.
    QMetaObject::invokeMethod(mine, &QMdiSubWindow::close, Qt::QueuedConnection);
  }
}

// The old slot is not needed: DispForm works from the main window's present inputs. The log and
// the boxes keep their contents.
void SecurityWindow::SlotChange(std::int16_t&) {
  main_.Frame().SetWaitState(false);
  DispForm();
  main_.Frame().SetWaitState(true);
}

// Setting tab 0 triggers OnTabChanged only if another tab was current, so the log is shown
// explicitly as well.
bool SecurityWindow::Activated() {
  tabs_->setCurrentIndex(0);
  main_.Frame().SetWaitState(false);
  DispForm();
  DispLog();
  main_.Frame().SetWaitState(true);
  // The user starts on the box filled first: the tab's password box, else
  // the tab's first control.
  const int box = kTabPassBox[std::max(tabs_->currentIndex(), 0)];
  QWidget* first = box >= 0 ? pass_[static_cast<std::size_t>(box)] : ui::FirstTabStop(tabs_->currentWidget());
  if (first != nullptr) first->setFocus(Qt::OtherFocusReason);
  return false;  // the main window's menu state of an active child
}

// The window has no slot data of its own to redraw, so showing the form means recomputing the main
// window's menu state.
void SecurityWindow::DispForm() {
  main_.ApplyMenuState(ComputeMainMenuState(main_.CurrentMenuInputs()));
}

// Mode 1 addresses the state display (boxes 8 to 15), mode 0 the boxes the user sets. With bits
// 0x02 only the second box of the group is ticked. Just the first two boxes of mode 0 can be
// changed by the user.
void SecurityWindow::SetLockBit(int mode, std::uint8_t bits) {
  const int base = mode == 1 ? 8 : 0;
  for (int i = 0; i < 8; ++i) {
    QCheckBox* c = lockBits_[static_cast<std::size_t>(base + i)];
    c->setChecked((bits >> i) & 1);
    c->setEnabled(mode == 0 && i < 2);
  }
}

// Counts disabled boxes too. After OnClear(1) all eight are ticked, so unticking box 1 gives 0xFD:
// the six fixed bits stay set.
std::uint8_t SecurityWindow::GetLockBit(int mode) const {
  const int base = mode == 1 ? 8 : 0;
  std::uint8_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    if (lockBits_[static_cast<std::size_t>(base + i)]->isChecked()) bits = static_cast<std::uint8_t>(bits | (1u << i));
  }
  return bits;
}

void SecurityWindow::DispLog() {
  QPlainTextEdit* log = logs_[static_cast<std::size_t>(tabs_->currentIndex() < 0 ? 0 : tabs_->currentIndex())];
  // The session log ends its lines with CRLF while the text box works with LF; eventFilter
  // restores CRLF when copying.
  log->setPlainText(ui::FromCp932(session_.Log()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  log->moveCursor(QTextCursor::End);
}

// Carries the last password over to the box of the tab just opened, for example to box 3 on tab 2.
// Tab 3 has no box, and an empty password leaves the box as it was.
void SecurityWindow::OnTabChanged(int tab) {
  const std::string& last = session_.LastPassword();
  if (!last.empty() && tab >= 0 && tab < 4 && kTabPassBox[tab] >= 0)
    pass_[static_cast<std::size_t>(kTabPassBox[tab])]->setText(ui::FromCp932(last));
  DispLog();
}

void SecurityWindow::OnClear(int tab) {
  // Forgotten along with the boxes; otherwise the next tab change would fill the password in
  // again.
  session_.ForgetPassword();
  switch (tab) {
    case 0:
      pass_[0]->clear();
      pass_[1]->clear();
      break;
    case 1:
      pass_[2]->clear();
      SetLockBit(0, 0xFF);
      break;
    case 2:
      pass_[3]->clear();
      break;
    default:
      SetLockBit(1, 0);
      break;
  }
}

// Hands the four passwords and the lock bits of tab 1 to the session for whichever tab was
// pressed; tab tells it which request is meant.
void SecurityWindow::OnSet(int tab) {
  std::array<std::string, 4> pw;
  for (std::size_t k = 0; k < 4; ++k) pw[k] = ui::ToCp932(pass_[k]->text());
  std::time_t t = std::time(nullptr);
  std::tm now{};
  localtime_r(&t, &now);
  const auto out = session_.Request(App(), Setup(), tab, pw, GetLockBit(0), now);
  // Wipes the local copies made for this request; the boxes keep their text until OnClear or the
  // destructor.
  for (auto& p : pw) WipeSecret(p);
  // Without a result the state boxes keep what they showed before.
  if (out && tab == 3) SetLockBit(1, out->lockBits);
  DispLog();
  // The state read, done, refused or given up, leaves the focus in the log
  // that shows it (the lock boxes beside it only show): Enter there reads
  // nothing again.
  if (tab == 3) logs_[3]->setFocus(Qt::OtherFocusReason);
}

// Returning true stops the key from reaching the log's own handling; other keys go on as usual.
bool SecurityWindow::eventFilter(QObject* watched, QEvent* e) {
  auto* log = qobject_cast<QPlainTextEdit*>(watched);
  if (log && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->matches(QKeySequence::SelectAll)) {
      log->selectAll();
      return true;
    }
    if (k->matches(QKeySequence::Copy)) {
      QClipboard* clip = QApplication::clipboard();
      clip->clear();
      // selectedText() separates lines with U+2029, which becomes CRLF here, and a closing CRLF is
      // added: selecting the lines "a" and "b" copies "a", CRLF, "b", CRLF.
      clip->setText(log->textCursor().selectedText().replace(QChar(0x2029), QStringLiteral("\r\n")) +
                    QStringLiteral("\r\n"));
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void OpenSecurityWindow(MainWindowBase& main) {
  if (QMdiSubWindow* sub = ChildSubWindow(main, kKind)) {
    sub->showMaximized();
    return;
  }
  // Comes before ProgressStart, so a refusal returns with no progress display left open; from
  // there on ProgressEnd must be reached.
  if (!CloseOtherChildren(main, kKind)) return;
  main.Frame().ProgressStart(0, 0, ui::FromCp932(kSecurityPreparingText));
  auto* w = new SecurityWindow(main);
  QMdiSubWindow* sub = main.AddChild(w, kKind);
  sub->showMaximized();
  main.Frame().ProgressEnd();
}

}  // namespace kiptel
