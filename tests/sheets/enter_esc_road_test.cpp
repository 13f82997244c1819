// Enter and Esc, with the keyboard alone, in every dialog the menus and the
// editors open and in every window inside the main window, on the demo unit
// read from the device simulator:
//   - Enter in every box, list (closed and open), check box and option of a
//     dialog presses the button the dialog names as its default, and where
//     it names none presses nothing: the dialog stays open and the control
//     keeps what it held; never a cancel or a close button;
//   - Enter on a focused button presses it, in the dialogs and in the
//     windows inside the main window (every button of every sheet of every
//     editor among them);
//   - Esc presses the dialog's cancel button, and does nothing in ﾕｰｻﾞｰ情報;
//   - the SNMP texts' input dialog captions its buttons "OK" and "ｷｬﾝｾﾙ",
//     as the program's other dialogs do.
// The table below lists, per dialog, its default and its cancel button.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/shell/qt/slotpicker.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/service_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::PressKey;
using testing::Road;

std::string NameOf(const QWidget* w) {
  if (w == nullptr) return "(nothing)";
  QString n = w->objectName();
  if (n.isEmpty()) n = QString::fromLatin1(w->metaObject()->className());
  if (const auto* b = qobject_cast<const QAbstractButton*>(w); b != nullptr && !b->text().isEmpty())
    n += QStringLiteral(" \"%1\"").arg(b->text());
  return n.toStdString();
}

// A button Enter presses when it has the focus (not a check box or an
// option).
bool IsPushButton(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) != nullptr && qobject_cast<const QCheckBox*>(w) == nullptr &&
         qobject_cast<const QRadioButton*>(w) == nullptr;
}

// The buttons of `root` pressed while it lives, by name, in order.
class Presses {
 public:
  explicit Presses(QWidget* root) {
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
      if (IsPushButton(b))
        QObject::connect(b, &QAbstractButton::clicked, &context_, [this, b] { names_ << b->objectName(); });
  }
  std::string Names() const { return names_.join(QLatin1Char(',')).toStdString(); }

 private:
  QObject context_;
  QStringList names_;
};

// What a control holds: a box's text, a list's choice, a box's tick, a
// grid's row.
QString ValueOf(const QWidget* w) {
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (const auto* c = qobject_cast<const QComboBox*>(w))
    return QString::number(c->currentIndex()) + QLatin1Char('/') + c->currentText();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->isChecked() ? QStringLiteral("on") : QString();
  if (const auto* g = qobject_cast<const QTableWidget*>(w))
    return QString::number(g->currentRow()) + QLatin1Char(':') + QString::number(g->currentColumn());
  return {};
}

// Waits until the focus is in `window`.
bool FocusIn(QWidget* window) {
  return testing::hands_detail::WaitFor([window] {
    return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == window;
  });
}

// Tab pressed until `target` has the focus; false when it never comes.
bool TabTo(QWidget* target) {
  if (!FocusIn(target->window())) return false;
  for (int i = 0; i < 200; ++i) {
    if (QApplication::focusWidget() == target) return true;
    if (!PressKey(Qt::Key_Tab)) return false;
  }
  return QApplication::focusWidget() == target;
}

// One dialog: how a user opens it, the button its design names as its
// default (Enter presses it), and its cancel button (Esc presses it).
struct DialogKeys {
  std::string name;
  std::function<void()> open;
  const char* defaultButton;  // null: none named, Enter in a control presses nothing
  const char* cancelButton;   // null: Esc closes it as its close box does
  bool escapeDoesNothing = false;
  const char* focusedButton = nullptr;  // the button Enter presses once it has the focus (the cancel button else)
};

// The dialog closed as a user closes it when a walk left it open.
void CloseLeftOpen(QWidget* dlg, const DialogKeys& row) {
  if (!dlg->isVisible()) return;
  const char* by = row.cancelButton != nullptr ? row.cancelButton : row.focusedButton;
  if (by != nullptr) {
    if (auto* b = dlg->findChild<QAbstractButton*>(QString::fromLatin1(by)); b != nullptr && b->isVisible())
      testing::Click(b);
  }
  if (dlg->isVisible()) {
    ADD_FAILURE() << row.name << " is left open";
    static_cast<QDialog*>(dlg)->reject();
  }
}

// Enter in every control of `dlg` that Tab reaches, but its buttons (and in
// each closed list once more with the list open): the default button
// pressed, or nothing pressed, the dialog open and the control as it was.
void EnterInEveryControl(QWidget* dlg, const DialogKeys& row) {
  ASSERT_TRUE(FocusIn(dlg)) << "the focus never comes into " << row.name;
  QSet<QWidget*> visited;
  int controls = 0;
  for (int i = 0; i < 200 && dlg->isVisible(); ++i) {
    QWidget* w = QApplication::focusWidget();
    if (w == nullptr || w->window() != dlg || visited.contains(w)) break;
    visited.insert(w);
    if (!IsPushButton(w)) {
      ++controls;
      auto* list = qobject_cast<QComboBox*>(w);
      const bool openToo = list != nullptr && !list->isEditable() && list->count() > 0;
      for (bool open : {false, true}) {
        if (open && !openToo) break;
        SCOPED_TRACE("Enter in " + NameOf(w) + (open ? " (the list open)" : ""));
        const QString before = ValueOf(w);
        Presses presses(dlg);
        if (open) {
          EXPECT_TRUE(PressKey(Qt::Key_F4));
          EXPECT_TRUE(testing::hands_detail::WaitFor([list] { return list->view()->isVisible(); }));
        }
        EXPECT_TRUE(PressKey(Qt::Key_Return));
        if (open) {
          // The open list takes the first Enter (and chooses what it
          // showed); the second reaches the dialog.
          EXPECT_FALSE(list->view()->isVisible());
          EXPECT_EQ(presses.Names(), "") << "Enter in the open list pressed a button";
          EXPECT_TRUE(PressKey(Qt::Key_Return));
        }
        if (row.defaultButton != nullptr) {
          EXPECT_EQ(presses.Names(), row.defaultButton) << row.name;
          return;  // the default button did what it does
        }
        EXPECT_EQ(presses.Names(), "") << row.name << ": Enter pressed a button the dialog does not name";
        EXPECT_TRUE(dlg->isVisible()) << row.name << ": Enter closed the dialog";
        if (!dlg->isVisible()) return;
        // (an open list chooses the item it shows)
        if (!open) {
          EXPECT_EQ(ValueOf(w).toStdString(), before.toStdString()) << "Enter changed what the control held";
        }
      }
    }
    if (!PressKey(Qt::Key_Tab)) break;
  }
  if (row.defaultButton != nullptr) {
    EXPECT_GT(controls, 0) << row.name << ": no control to press Enter in";
  }
}

// The dialog of `row`: Enter in every control, then Enter on its cancel (or
// named) button; opened again: Esc.
void WalkDialog(const DialogKeys& row) {
  SCOPED_TRACE(row.name);
  bool opened = false;
  testing::WithModal(
      [&](QWidget* dlg) {
        opened = true;
        EnterInEveryControl(dlg, row);
        const char* focused = row.focusedButton != nullptr ? row.focusedButton : row.cancelButton;
        if (dlg->isVisible() && focused != nullptr) {
          [&] {
            auto* b = dlg->findChild<QPushButton*>(QString::fromLatin1(focused));
            ASSERT_NE(b, nullptr) << focused;
            ASSERT_TRUE(TabTo(b)) << "Tab never reaches " << focused;
            Presses presses(dlg);
            EXPECT_TRUE(PressKey(Qt::Key_Return));
            EXPECT_EQ(presses.Names(), focused) << "Enter on the focused " << NameOf(b);
          }();
        }
        CloseLeftOpen(dlg, row);
      },
      row.open);
  ASSERT_TRUE(opened) << row.name << " does not open";
  testing::WithModal(
      [&](QWidget* dlg) {
        EXPECT_TRUE(FocusIn(dlg));
        Presses presses(dlg);
        EXPECT_TRUE(PressKey(Qt::Key_Escape));
        if (row.escapeDoesNothing) {
          EXPECT_EQ(presses.Names(), "") << "Esc pressed a button";
          EXPECT_TRUE(dlg->isVisible()) << "Esc closed the dialog";
        } else if (row.cancelButton != nullptr) {
          EXPECT_EQ(presses.Names(), row.cancelButton) << "Esc";
        } else {
          EXPECT_EQ(presses.Names(), "") << "Esc pressed a button";
        }
        CloseLeftOpen(dlg, row);
      },
      row.open);
}

// A slot picker that is always cancelled (the buttons of the windows that
// ask for slots are pressed only to see that they are pressed).
class CancellingPicker : public SlotPicker {
 public:
  std::int16_t Show(std::int16_t /*mode*/, std::array<std::int16_t, 15>& /*selected*/) override {
    return App().PickCancelled = 1;
  }
};

class EnterEscRoad : public testing::ProgramRoad {
 protected:
  EnterEscRoad() : ProgramRoad({"enteresc", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }
  // Messages answered with their default button, as Enter answers them;
  // the SNMP texts' input dialog shows while `showInput`.
  void AnswerMessages() {
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      messages << r.text;
      ui::DialogResponse resp{r.defaultAnswer, {}};
      if (r.kind == ui::DlgKind::Input) resp.show = showInput;
      return resp;
    });
  }
  void TearDown() override {
    ui::Dialogs::SetAnswerer(nullptr);  // (a script that ended left none either)
    testing::ProgramRoad::TearDown();
  }
  QWidget* Editor() { return ActiveChild(); }
  void Edit(int slot) {
    SelectSlot(slot);
    // (another window inside the main window is not the editor)
    if (Editor() == nullptr || Editor()->findChild<QPushButton*>(QStringLiteral("cmdUser")) == nullptr)
      Trigger("menuMainSetupEdit");
    ASSERT_NE(Editor(), nullptr);
  }
  // The button `name` of the open editor, on its sheet, clicked.
  std::function<void()> EditorButton(const char* name) {
    return [this, name] { EXPECT_TRUE(testing::ClickOnItsTab(Editor(), name)) << name; };
  }
  std::function<void()> MenuItem(const char* name) {
    return [this, name] { Trigger(name); };
  }

  // Enter on every button of `window` that Tab reaches (the buttons that
  // close it last): each is pressed; what it opens is closed with Esc.
  void EnterOnEveryButton(QWidget* window, const std::string& name, const QStringList& also = {},
                          bool closeToo = true) {
    SCOPED_TRACE(name);
    QList<QPointer<QPushButton>> buttons, closers;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
      if (auto* b = qobject_cast<QPushButton*>(w); b != nullptr && window->isAncestorOf(b)) {
        const bool closes = b->text() == QStringLiteral("閉じる");
        if (!closes) buttons << b;
        else if (closeToo) closers << b;
      }
    for (const QString& n : also)
      if (auto* b = window->findChild<QPushButton*>(n)) buttons << b;
    int pressed = 0;
    for (const QPointer<QPushButton>& b : buttons + closers) {
      if (b == nullptr || !b->isVisible() || !b->isEnabled()) continue;
      if (!TabTo(b)) {
        ADD_FAILURE() << "Tab does not reach " << NameOf(b);
        continue;
      }
      Presses presses(window);
      const std::string what = NameOf(b);
      const std::string expected = b->objectName().toStdString();
      testing::ClosingEveryModal([] { PressKey(Qt::Key_Return); });
      EXPECT_EQ(presses.Names(), expected) << "Enter on the focused " << what;
      ++pressed;
      if (W().Mdi()->activeSubWindow() == nullptr || W().Mdi()->activeSubWindow()->widget() != window) break;
    }
    EXPECT_GT(pressed, 0) << name << ": no button";
  }

  QStringList messages;
  bool showInput = false;
};

using EnterEsc = EnterEscRoad;

// The dialogs of the menus and of the editors: Enter in their controls,
// Enter on a focused button and Esc.
TEST_P(EnterEsc, EnterPressesTheNamedDefaultOrNothingAndEscTheCancelButton) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
  AnswerMessages();
  QtSlotPicker realPicker;
  const auto withRealPicker = [&](const std::function<void()>& open) {
    return [&, open] {
      SlotPicker* before = Ui().slotPicker;
      Ui().slotPicker = &realPicker;
      open();
      Ui().slotPicker = before;
    };
  };
  // name, opened by, default button, cancel button (Esc), Esc does nothing,
  // the button tried with Enter when it has the focus.
  const std::vector<DialogKeys> menuDialogs = {
      {"ﾘｱﾙﾀｲﾏ設定", MenuItem("menuMainSetupTimer"), nullptr, "cmdCancel"},
      {"TFTPﾎﾟｰﾄの設定", MenuItem("menuOptionTftpPort_1"), nullptr, "cmdCancel"},
      {"機種選択", MenuItem("menuOptionChange"), nullptr, "cmdCancel"},
      {"ｽﾛｯﾄの設定", withRealPicker(MenuItem("menuOptionSlot")), nullptr, "cmdCancel"},
      {"ﾊﾞｰｼﾞｮﾝ", MenuItem("menuHelpVer"), nullptr, "cmdOk"},
      {"NUVKO.CE起動", MenuItem("menuOptionCe"), nullptr, "cmdCancel"},
  };
  for (const DialogKeys& row : menuDialogs) WalkDialog(row);

  // The editors' dialogs: the BSC slot's, then the X.25 slots'.
  ASSERT_NO_FATAL_FAILURE(Edit(1));
  // SNMP in use, so that its buttons can be pressed.
  if (auto* snmp = Editor()->findChild<QComboBox*>(QStringLiteral("cboSnmp"))) {
    EXPECT_TRUE(testing::ShowTabOf(snmp) && testing::ChooseItem(snmp, snmp->findText(QStringLiteral("有効"))));
  }
  showInput = true;
  const std::vector<DialogKeys> bscDialogs = {
      {"ﾕｰｻﾞｰ情報", EditorButton("cmdUser"), nullptr, nullptr, true, "cmdCancel"},
      {"ｽﾛｯﾄｺﾋﾟｰ", EditorButton("cmdSlotCopy"), nullptr, "cmdCancel"},
      {"ｹﾞｰﾄｳｪｲ情報設定", EditorButton("Command1_4"), nullptr, "cmdCancelX25Koyu"},
      {"宛先 (ﾁｬﾈﾙ毎)", EditorButton("Command1_0"), nullptr, "cmdCancelX25Koyu"},
      {"SNMPﾄﾗｯﾌﾟ設定", EditorButton("cmdSnmp_5"), "cmdOk", nullptr},
      {"SNMP ﾄﾞﾒｲﾝ名入力", EditorButton("cmdSnmp_0"), "cmdOk", "cmdCancel"},
  };
  for (const DialogKeys& row : bscDialogs) WalkDialog(row);
  showInput = false;

  // The Zengin slot's package passwords.
  ASSERT_NO_FATAL_FAILURE(Edit(10));
  WalkDialog({"暗号化ﾊﾟｽﾜｰﾄﾞ", MenuItem("menuOptionAuSel_1"), "cmdOK", "cmdCAN"});

  // The X.25 slot's dialogs (last: with INS on and no LCN the slot is not
  // left).
  ASSERT_NO_FATAL_FAILURE(Edit(5));
  const std::vector<DialogKeys> x25Dialogs = {
      {"詳細設定 (PLP)", EditorButton("cmdLCGNX25"), nullptr, "cmdCancelX25"},
      {"ﾈｯﾄﾜｰｸ参照", EditorButton("Command1_0"), nullptr, nullptr, false, "cmdCloseX25Sub"},
  };
  for (const DialogKeys& row : x25Dialogs) WalkDialog(row);
  if (auto* ins = Editor()->findChild<QCheckBox*>(QStringLiteral("chkINSX25")); ins != nullptr && !ins->isChecked()) {
    EXPECT_TRUE(testing::ShowTabOf(ins) && testing::Click(ins));
  }
  WalkDialog({"INS直収設定", EditorButton("cmdINSX25"), nullptr, "cmdINSX25Cancel"});

  EXPECT_FALSE(messages.isEmpty());
}

using DialogCaptions = EnterEscRoad;

// The SNMP texts' input dialog as each of its buttons opens it (ﾄﾞﾒｲﾝ名,
// 連絡先, 設置場所 and the manager's ｺﾐｭﾆﾃｨ on the BSC slot's SNMP sheet, the
// trap entry's ｺﾐｭﾆﾃｨ in SNMPﾄﾗｯﾌﾟ設定; an entry switched on for its
// ｺﾐｭﾆﾃｨ and off again): its buttons are "OK" and "ｷｬﾝｾﾙ" as the program's
// other dialogs caption theirs, without the toolkit's "キャンセル" or an
// icon; "ｷｬﾝｾﾙ" closes it.
TEST_P(DialogCaptions, TheSnmpTextDialogsShowOkAndCancelAsTheProgramCaptionsThem) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({1}));
  AnswerMessages();
  showInput = true;
  ASSERT_NO_FATAL_FAILURE(Edit(1));
  QWidget* ed = Editor();
  auto* snmp = ed->findChild<QComboBox*>(QStringLiteral("cboSnmp"));
  ASSERT_TRUE(testing::ShowTabOf(snmp) && testing::ChooseItem(snmp, snmp->findText(QStringLiteral("有効"))));
  // The buttons of the input dialog, as captions; a button with an icon is
  // named so.
  const auto captions = [](QWidget* dlg) {
    QStringList shown;
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
      if (b->isVisible()) shown << b->text() + (b->icon().isNull() ? QString() : QStringLiteral(" (with an icon)"));
    shown.sort();
    return shown.join(QLatin1Char('|')).toStdString();
  };
  const std::string want = "OK|ｷｬﾝｾﾙ";
  // The entry's switch on while its ｺﾐｭﾆﾃｨ is looked at, then off again.
  const auto switched = [](QWidget* form, const char* list, int item) {
    auto* on = form->findChild<QComboBox*>(QString::fromLatin1(list));
    ASSERT_NE(on, nullptr);
    ASSERT_TRUE(testing::ShowTabOf(on) && testing::ChooseItem(on, item));
  };
  const auto look = [&](QWidget* form, const char* button) {
    SCOPED_TRACE(button);
    bool seen = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          seen = true;
          EXPECT_EQ(captions(dlg), want);
          EXPECT_TRUE(testing::Click(dlg, "cmdCancel"));
        },
        [&] { EXPECT_TRUE(testing::ClickOnItsTab(form, button)) << button; });
    EXPECT_TRUE(seen) << button << " opened no dialog";
  };
  for (const char* button : {"cmdSnmp_0", "cmdSnmp_1", "cmdSnmp_2"}) look(ed, button);
  switched(ed, "cboSnmpEnb_0", 0);
  look(ed, "cmdSnmp_3");
  switched(ed, "cboSnmpEnb_0", 1);
  bool traps = false;
  testing::WithModal(
      [&](QWidget* trap) {
        traps = true;
        ASSERT_EQ(trap->objectName(), "frmSnmpTrap");
        switched(trap, "cboSnmpEnb_1", 0);
        look(trap, "cmdSnmp_4");
        switched(trap, "cboSnmpEnb_1", 1);
        EXPECT_TRUE(testing::Click(trap, "cmdOk"));
      },
      [&] { EXPECT_TRUE(testing::ClickOnItsTab(ed, "cmdSnmp_5")); });
  EXPECT_TRUE(traps);
  showInput = false;
}

// The windows inside the main window and every sheet of every editor:
// Enter on each focused button presses it.
TEST_P(EnterEsc, EnterOnAFocusedButtonPressesItInEveryWindow) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
  AnswerMessages();
  CancellingPicker cancelling;
  SlotPicker* before = Ui().slotPicker;
  Ui().slotPicker = &cancelling;
  // Every editor family, every sheet.
  for (int slot : {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 12}) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    ASSERT_NO_FATAL_FAILURE(Edit(slot));
    QTabWidget* tabs = testing::ShownTabs(Editor());
    ASSERT_NE(tabs, nullptr);
    bool windowButtons = true;
    for (int sheet = 0; sheet < tabs->count(); ++sheet) {
      if (!tabs->isTabVisible(sheet) || !tabs->isTabEnabled(sheet)) continue;
      if (tabs->tabBar()->isVisible() && !testing::ChooseTab(tabs, sheet)) continue;
      QStringList also;
      if (windowButtons) also << QStringLiteral("cmdUser") << QStringLiteral("cmdSlotCopy");
      windowButtons = false;
      EnterOnEveryButton(Editor(), tabs->tabText(sheet).toStdString(), also, false);
      if (Editor() == nullptr) {
        ASSERT_NO_FATAL_FAILURE(Edit(slot));
      }
      tabs = testing::ShownTabs(Editor());
    }
  }
  // The windows of the menus.
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  const struct {
    int slot;
    const char* menu;
  } windows[] = {{10, "menuMaintJournalOperation"}, {-1, "menuMainSecurity"}, {-1, "menuMainMaintMaint"},
                 {-1, "menuMainCeMemory"}, {-1, "menuMainCeStatus"},           {-1, "menuMainCeComm"}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.menu);
    if (w.slot >= 0 && App().CurSlot != w.slot) SelectSlot(w.slot);
    testing::ClosingEveryModal([&] { Trigger(w.menu); });
    QWidget* child = ActiveChild();
    EXPECT_NE(child, nullptr) << w.menu << " opens no window";
    if (child != nullptr) EnterOnEveryButton(child, w.menu);
  }
  Ui().slotPicker = before;
}

INSTANTIATE_TEST_SUITE_P(Lan, EnterEsc, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Lan, DialogCaptions, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel
