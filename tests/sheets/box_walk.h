// The walk of the road tests over every text box a user meets: every box of
// every sheet of every setup editor, of the dialogs the editors' sheets
// open, of the X.25 editor's dialogs and of the dialogs and windows of the
// main menu, on the real main window. A test says what it does to the boxes
// of one window (Walk) and to the SNMP texts' input (SnmpText); the walk
// opens each window as a user opens it and closes it again.
#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/slotpicker.h"
#include "app/zgpkg/record.h"
#include "tests/sheets/every_editor.h"
#include "tests/support/editor_road.h"
#include "tests/support/service_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel::testing {

// A digit: a text every box takes.
inline const QString kStartText = QStringLiteral("7");

// A box a user types into (not the text box of a number box, which belongs
// to it; the text box of an editable list is the list's).
inline bool IsTextBox(const QLineEdit* e) {
  return !e->isReadOnly() && qobject_cast<QAbstractSpinBox*>(e->parentWidget()) == nullptr;
}

// The boxes of `scope` a user types into.
inline std::vector<QPointer<QLineEdit>> TextBoxes(QWidget* scope) {
  std::vector<QPointer<QLineEdit>> boxes;
  for (QLineEdit* e : scope->findChildren<QLineEdit*>())
    if (IsTextBox(e)) boxes.emplace_back(e);
  return boxes;
}

// Whether a user can reach `w` now.
inline bool Reachable(const QWidget* w) { return w != nullptr && w->isVisible() && w->isEnabled(); }

// The name of a box in a failure: `where` and its object name (the text box
// of an editable list goes by the list's name).
inline std::string BoxName(const std::string& where, const QWidget* box) {
  const QObject* named = box->objectName().isEmpty() ? box->parentWidget() : box;
  return where + " " + named->objectName().toStdString();
}

// What a box's edit leaves: the box's text, the current slot's record and
// its modified mark.
struct Left {
  QString text;
  std::vector<std::uint8_t> bytes;
  std::int16_t modified = 0;
  bool operator==(const Left&) const = default;
};

inline Left Now(const QString& text) {
  const int slot = App().CurSlot;
  const auto b = Setup().Record(slot).Bytes();
  return {text, {b.begin(), b.end()}, Setup().SlotModified[static_cast<std::size_t>(slot)]};
}

// The lists that switch a sheet's boxes on: SNMP and SNTP in use, the
// shown SNMP manager and trap entries enabled.
inline bool SwitchesBoxesOn(const QComboBox* c) {
  for (const char* name : {"cboSnmp", "cboSnmpEnb_0", "cboSnmpEnb_1", "cboSntp"})
    if (c->objectName() == QLatin1String(name)) return true;
  return false;
}

// The lists of `scope` that show nothing, each given its first item as a
// user chooses it (the channel choices, without which a channel sheet's
// boxes store nothing), and the lists that switch boxes on set to "有効".
inline void ChooseBoxesOn(QWidget* scope) {
  std::vector<QPointer<QComboBox>> lists;
  for (QComboBox* c : scope->findChildren<QComboBox*>()) lists.emplace_back(c);
  for (const QPointer<QComboBox>& c : lists) {
    if (!Reachable(c) || c->isEditable() || c->count() == 0) continue;
    if (SwitchesBoxesOn(c)) {
      const int on = c->findText(QStringLiteral("有効"));
      if (on >= 0 && c->currentIndex() != on) {
        EXPECT_TRUE(ChooseItem(c, on));
      }
    } else if (c->currentIndex() < 0) {
      EXPECT_TRUE(ChooseItem(c, 0));
    }
  }
}

inline std::string EditorName(const ::testing::TestParamInfo<SetupEditor>& p) { return p.param.label; }

// The editors and windows walked, one test body each.
class BoxRoad : public EditorRoad<SetupEditor> {
 protected:
  void SetUp() override {
    EditorRoad<SetupEditor>::SetUp();
    InstallPackageServices();
    ZgPkgReset();
  }
  void TearDown() override {
    EditorRoad<SetupEditor>::TearDown();
    ZgPkgReset();
  }

  // Texts with characters CP932 lacks, which the walk gives every box
  // besides its own (empty: none).
  QStringList beyondCp932;

  // What the test does to every box of `scope` (`where` names it in a
  // failure; `more`: the texts with characters CP932 lacks that every box
  // but a file's name also takes, beyondCp932); the number of boxes tried.
  virtual int Walk(QWidget* scope, const std::string& where, const QStringList& more) = 0;
  // What the test does to the SNMP text behind button `button` of the
  // sheet `page` (its input dialog shows).
  virtual void SnmpText(QWidget* page, int button) = 0;

  // The modal dialog `open` shows: its lists that switch boxes on chosen,
  // its boxes walked, then closed by `close` or, without it, its cancel
  // button or the Esc key.
  void Dialog(const std::string& name, const std::function<void()>& open,
              const std::function<void(QWidget*)>& close = {}) {
    SCOPED_TRACE(name);
    int tried = 0;
    WithModal(
        [&](QWidget* dlg) {
          ChooseBoxesOn(dlg);
          tried = Walk(dlg, name, beyondCp932);
          if (close) {
            close(dlg);
          } else {
            CloseModal(dlg);
          }
        },
        open);
    EXPECT_GT(tried, 0) << name << ": no box";
  }
  static void CloseModal(QWidget* modal) {
    for (const char* text : {"ｷｬﾝｾﾙ", "キャンセル", "閉じる", "OK"})
      for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && b->text() == QString::fromUtf8(text)) {
          EXPECT_TRUE(Click(b));
          return;
        }
    EXPECT_TRUE(PressKey(Qt::Key_Escape));
  }

  // Every box of every sheet of the editor, on the slot's program defaults.
  void EditorSheets() {
    const SetupEditor& e = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(e.model, e.slot, e.code));
    Run([&] {
      QWidget* ed = OpenEditor(e.code != 82);
      ASSERT_NE(ed, nullptr);
      QTabWidget* tabs = ShownTabs(ed);
      ASSERT_NE(tabs, nullptr);
      int boxes = 0;
      for (int tab = 0; tab < tabs->count(); ++tab) {
        if (!tabs->isTabEnabled(tab) || !tabs->isTabVisible(tab)) continue;
        LoadSlot(e.code);
        seen.clear();
        if (tabs->tabBar()->isVisible()) {
          ASSERT_TRUE(ChooseTab(tabs, tab));
        }
        const std::string sheet = tabs->tabText(tab).toStdString();
        ChooseBoxesOn(tabs->widget(tab));
        boxes += Walk(tabs->widget(tab), sheet, beyondCp932);
        EXPECT_TRUE(seen.isEmpty()) << sheet << ": " << seen.join("|").toStdString();
        seen.clear();
      }
      EXPECT_GT(boxes, 0);
    });
  }

  // The dialogs of the standard editor's sheets: the slot and channel
  // copies, ﾕｰｻﾞｰ情報, the destinations, the gateway table, the SNMP trap
  // entries and the SNMP texts' input.
  void SheetDialogs() {
    const SetupEditor& e = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(e.model, e.slot, e.code));
    // The SNMP texts' input dialog shows, for the test to use.
    const ui::DialogAnswerer others = AnswerYesOrOk(seen);
    ui::Dialogs::SetAnswerer([others](const ui::DialogRequest& r) {
      if (r.kind != ui::DlgKind::Input) return others(r);
      ui::DialogResponse shown;
      shown.show = true;
      return shown;
    });
    Run([&] {
      QWidget* ed = OpenEditor();
      ASSERT_NE(ed, nullptr);
      // The copy dialogs' destination list (the channel copy's from CH1 of
      // 通信(1)), while the slot's data passes its checks.
      Dialog("ｽﾛｯﾄｺﾋﾟｰ", [&] { EXPECT_TRUE(Click(ed, "cmdSlotCopy")); });
      auto* channel = ed->findChild<QComboBox*>(QStringLiteral("cboCom1Ch"));
      ASSERT_TRUE(ShowTabOf(channel));
      ASSERT_TRUE(ChooseItem(channel, 0));
      Dialog("ﾁｬﾈﾙｺﾋﾟｰ", [&] { EXPECT_TRUE(Click(ed, "cmdChCopy")); });
      Dialog("ﾕｰｻﾞｰ情報", [&] { EXPECT_TRUE(ClickOnItsTab(ed, "cmdUser")); });
      Dialog("destinations", [&] { EXPECT_TRUE(ClickOnItsTab(ed, "Command1_0")); });
      Dialog("gateway", [&] { EXPECT_TRUE(ClickOnItsTab(ed, "Command1_4")); });
      auto* use = ed->findChild<QComboBox*>(QStringLiteral("cboSnmp"));
      ASSERT_NE(use, nullptr);
      ASSERT_TRUE(ShowTabOf(use));
      QWidget* page = ShownTabs(ed)->currentWidget();
      ChooseBoxesOn(page);
      // The trap entries: the entry switched off again before OK, which
      // refuses an enabled entry without its community.
      Dialog("SNMP traps", [&] { EXPECT_TRUE(Click(ed, "cmdSnmp_5")); },
             [](QWidget* dlg) {
               auto* enable = dlg->findChild<QComboBox*>(QStringLiteral("cboSnmpEnb_1"));
               ASSERT_NE(enable, nullptr);
               EXPECT_TRUE(ChooseItem(enable, enable->findText(QStringLiteral("無効"))));
               EXPECT_TRUE(Click(dlg, "cmdOk"));
             });
      for (int button = 0; button <= 3; ++button) SnmpText(page, button);
      EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
    });
  }

  // The X.25 editor's dialogs: the packet-level detail and INS直収設定.
  void X25Dialogs() {
    const SetupEditor& e = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(e.model, e.slot, e.code));
    Run([&] {
      QWidget* ed = OpenEditor();
      ASSERT_NE(ed, nullptr);
      auto* detail = ed->findChild<QAbstractButton*>(QStringLiteral("cmdLCGNX25"));
      ASSERT_NE(detail, nullptr);
      ASSERT_TRUE(ShowTabOf(detail));
      ChooseBoxesOn(detail->parentWidget());
      Dialog("packet level", [&] { EXPECT_TRUE(Click(detail)); });
      auto* ins = ed->findChild<QCheckBox*>(QStringLiteral("chkINSX25"));
      ASSERT_NE(ins, nullptr);
      if (!ins->isChecked()) {
        EXPECT_TRUE(ShowTabOf(ins) && Click(ins));
      }
      Dialog("INS直収設定", [&] { EXPECT_TRUE(ClickOnItsTab(ed, "cmdINSX25")); });
      EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
    });
  }

  // The dialogs and windows of the main menu: the package passwords and
  // the journal files of a Zengin slot, the TFTP port, the service mode's
  // access code, the slots' protocol and LAN settings, the security
  // passwords, and the windows of the service menu (the memory dump's and
  // the option parameters' boxes). The journal files' names are the
  // system's, not CP932 (no beyondCp932 there).
  void MenuDialogs() {
    const SetupEditor& e = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(e.model, e.slot, e.code));
    Run([&] {
      ASSERT_NE(OpenEditor(), nullptr);
      // The encryption's password set (the access control is offered then).
      Dialog("暗号化ﾊﾟｽﾜｰﾄﾞ", [&] { Menu("menuOptionAuSel_1"); },
             [](QWidget* dlg) {
               for (const char* box : {"PassText_0", "PassText_1"}) {
                 EXPECT_TRUE(TypeInto(dlg->findChild<QLineEdit*>(QLatin1String(box)), "authpw99"));
               }
               EXPECT_TRUE(Click(dlg, "cmdOK"));
             });
      Dialog("ｱｸｾｽ制御ﾊﾟｽﾜｰﾄﾞ", [&] { Menu("menuOptionConSel_1"); });
      Dialog("TFTP", [&] { Menu("menuOptionTftpPort_1"); });
      QtSlotPicker picker;
      Ui().slotPicker = &picker;
      WithModal(
          [&](QWidget* pick) {
            Dialog("ﾌﾟﾛﾄｺﾙ/LAN設定", [&] { EXPECT_TRUE(Click(pick, "cmdProtLanSt")); });
            CloseModal(pick);
          },
          [&] { Menu("menuOptionSlot"); });
      Ui().slotPicker = nullptr;
      Dialog("NUVKO.CE", [&] { Menu("menuOptionCe"); });
      ASSERT_TRUE(EnterServiceMode(W()));
      // The windows of the menus, each walked in the child area.
      const struct {
        const char* menu;
        QStringList more;
      } windows[] = {{"menuMainSecurity", beyondCp932},
                     {"menuMaintJournalOperation", {}},
                     {"menuMainCeMemory", beyondCp932},
                     {"menuMainCeComm", beyondCp932}};
      for (const auto& w : windows) {
        SCOPED_TRACE(w.menu);
        Menu(w.menu);
        QMdiSubWindow* sub = W().Mdi()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        EXPECT_GT(Walk(sub->widget(), w.menu, w.more), 0);
      }
      EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
    });
  }
};

// The editor of each setup editor's walk, and of the standard editor, the
// X.25 editor and a Zengin editor with its package for the dialogs.
inline const SetupEditor kSheetDialogsEditor{"BSC", 13, 0, 2};
inline const SetupEditor kX25DialogsEditor{"X25", 13, 4, 2};
inline const SetupEditor kMenuDialogsEditor{"ZtcpJournal", 13, 81, 2};

}  // namespace kiptel::testing
