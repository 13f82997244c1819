// A paste obeys the rules that typing obeys, in every text box a user meets:
// every box of every sheet of every setup editor and of the dialogs they
// and the main menu open, on the real main window. Over each box's whole
// text, hostile texts (full-width and half-width kana, kanji, comma,
// quotes, tab, line breaks, only characters the box refuses, one character
// longer than the box with a double-byte character across its end; in the
// memory dump's and the option parameters' boxes also an emoji, a
// character of two UTF-16 units and the euro sign, none of which CP932
// holds) are typed key by key, then pasted by Ctrl+V, by Shift+Insert and
// by the box's own menu: each paste leaves the box, the slot's stored bytes and its
// modified mark exactly as the typing did, and the box never holds a
// control character, a character CP932 lacks, or more than its limit.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs.h"
#include "app/services/qt/sheetwidgets.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/slotpicker.h"
#include "app/shell/qt/startup.h"
#include "app/zgpkg/record.h"
#include "platform/cp932.h"
#include "tests/sheets/every_editor.h"
#include "tests/support/editor_road.h"
#include "tests/support/service_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::PasteWay;

// Texts with something for every box to refuse, and (HostileTexts) one a
// character longer than the box.
const QString kMixed = QString::fromUtf8("ID漢字ｶﾀｶﾅ,全角ＩＤ ab,c\"d'e\tf\ng\r\nh１２3/4");
const QString kRefused = QString::fromUtf8("\t漢ｶ,\r\n");
const QString kStart = QStringLiteral("7");
// Texts with characters CP932 lacks (a character of two UTF-16 units, the
// euro sign) among digits, kana, kanji, a tab and line breaks, for the
// boxes whose text is read as CP932: none of them may show there.
const QStringList kBeyondCp932{QString::fromUtf8("1😀"), QString::fromUtf8("𠮷12"), QString::fromUtf8("3€"),
                               QString::fromUtf8("漢ｶ\t4\r\n😀5\n")};

// The boxes' texts to try: the mixed and the refused texts, and for a box
// with a limit, as many digits as fit less one, a double-byte character,
// a digit, a half-width kana and a digit.
QStringList HostileTexts(const QLineEdit* box) {
  QStringList texts{kMixed, kRefused};
  if (const int limit = ui::TypingLimit(box); limit > 0)
    texts << QString(limit - 1, QLatin1Char('1')) + QString::fromUtf8("漢2ｶ3");
  return texts;
}

// What a user can type of `text`: a tab moves the focus and Enter confirms,
// so neither reaches a one-line box.
QString Typeable(const QString& text) {
  QString out;
  for (QChar c : text)
    if (c.isPrint()) out += c;
  return out;
}

// A box a user types into (not the text box of a number box, which belongs
// to it; the text box of an editable list is the list's).
bool IsTextBox(const QLineEdit* e) {
  return !e->isReadOnly() && qobject_cast<QAbstractSpinBox*>(e->parentWidget()) == nullptr;
}

// What a box's edit leaves: the box's text, the current slot's record and
// its modified mark.
struct Left {
  QString text;
  std::vector<std::uint8_t> bytes;
  std::int16_t modified = 0;
  bool operator==(const Left&) const = default;
};

// The first byte in which two records differ, for the failure's text.
std::string FirstDifference(const Left& a, const Left& b) {
  for (std::size_t i = 0; i < a.bytes.size() && i < b.bytes.size(); ++i)
    if (a.bytes[i] != b.bytes[i])
      return "byte " + std::to_string(i) + ": " + std::to_string(a.bytes[i]) + " typed, " + std::to_string(b.bytes[i]) +
             " pasted";
  return "the modified mark: " + std::to_string(a.modified) + " typed, " + std::to_string(b.modified) + " pasted";
}

Left Now(const QString& text) {
  const int slot = App().CurSlot;
  const auto b = Setup().Record(slot).Bytes();
  return {text, {b.begin(), b.end()}, Setup().SlotModified[static_cast<std::size_t>(slot)]};
}

void ExpectSame(const Left& typed, const Left& pasted, PasteWay way) {
  EXPECT_EQ(pasted.text, typed.text) << testing::PasteWayName(way);
  if (pasted.text == typed.text) {
    EXPECT_TRUE(pasted == typed) << testing::PasteWayName(way) << ": " << FirstDifference(typed, pasted);
  }
}

// The faults of a box's text: a character no key puts into a one-line box,
// one CP932 lacks (only what CP932 holds is stored), or more than its limit.
std::string Faults(const QLineEdit* box) {
  std::string out;
  const QString t = box->text();
  for (QChar c : t)
    if (!c.isPrint()) out += " a control character;";
  if (!Utf8ToCp932(t.toStdString())) out += " a character CP932 lacks;";
  if (const int limit = ui::TypingLimit(box); limit > 0 && t.size() > limit)
    out += " " + std::to_string(t.size()) + " characters over a limit of " + std::to_string(limit) + ";";
  return out;
}

// Every box of `scope` a user can reach, each hostile text typed over its
// whole text and then pasted over it in each way: the same outcome.
// `more`: texts to try besides the hostile ones. Returns the number of
// boxes tried.
int PasteWalk(QWidget* scope, const std::string& where, const QStringList& more = {}) {
  std::vector<QPointer<QLineEdit>> boxes;
  for (QLineEdit* e : scope->findChildren<QLineEdit*>())
    if (IsTextBox(e)) boxes.emplace_back(e);
  int tried = 0;
  for (const QPointer<QLineEdit>& box : boxes) {
    if (!box || !box->isVisible() || !box->isEnabled()) continue;
    // (the text box of an editable list goes by the list's name)
    const QObject* named = box->objectName().isEmpty() ? box->parentWidget() : box.data();
    const std::string name = where + " " + named->objectName().toStdString();
    ++tried;
    for (const QString& text : HostileTexts(box) + more) {
      SCOPED_TRACE(name + " \"" + text.toStdString() + "\"");
      // Each way starts from a digit typed over the box (a text every box
      // takes), so that a paste refused whole shows.
      if (!testing::TypeInto(box, kStart) || !testing::TypeInto(box, Typeable(text))) return tried;
      const Left typed = Now(box->text());
      EXPECT_EQ(Faults(box), "") << "typed";
      for (PasteWay way : {PasteWay::CtrlV, PasteWay::ShiftInsert, PasteWay::Menu}) {
        if (!box || !box->isVisible() || !box->isEnabled()) break;
        const bool pasted = testing::TypeInto(box, kStart) && testing::ClickInto(box) &&
                            testing::PressKey(Qt::Key_A, Qt::ControlModifier) && testing::Paste(text, way);
        if (!pasted) return tried;
        ExpectSame(typed, Now(box->text()), way);
        EXPECT_EQ(Faults(box), "") << testing::PasteWayName(way);
      }
    }
  }
  return tried;
}

// The lists that switch a sheet's boxes on: SNMP and SNTP in use, the
// shown SNMP manager and trap entries enabled.
bool SwitchesBoxesOn(const QComboBox* c) {
  for (const char* name : {"cboSnmp", "cboSnmpEnb_0", "cboSnmpEnb_1", "cboSntp"})
    if (c->objectName() == QLatin1String(name)) return true;
  return false;
}

// The lists of `scope` that show nothing, each given its first item as a
// user chooses it (the channel choices, without which a channel sheet's
// boxes store nothing), and the lists that switch boxes on set to "有効".
void ChooseBoxesOn(QWidget* scope) {
  std::vector<QPointer<QComboBox>> lists;
  for (QComboBox* c : scope->findChildren<QComboBox*>()) lists.emplace_back(c);
  for (const QPointer<QComboBox>& c : lists) {
    if (!c || !c->isVisible() || !c->isEnabled() || c->isEditable() || c->count() == 0) continue;
    if (SwitchesBoxesOn(c)) {
      const int on = c->findText(QStringLiteral("有効"));
      if (on >= 0 && c->currentIndex() != on) {
        EXPECT_TRUE(testing::ChooseItem(c, on));
      }
    } else if (c->currentIndex() < 0) {
      EXPECT_TRUE(testing::ChooseItem(c, 0));
    }
  }
}

std::string EditorName(const ::testing::TestParamInfo<testing::SetupEditor>& p) { return p.param.label; }

class PasteRoad : public testing::EditorRoad<testing::SetupEditor> {
 protected:
  void SetUp() override {
    testing::EditorRoad<testing::SetupEditor>::SetUp();
    InstallPackageServices();
    ZgPkgReset();
  }
  void TearDown() override {
    testing::EditorRoad<testing::SetupEditor>::TearDown();
    ZgPkgReset();
  }
  // The modal dialog `open` shows: its lists that switch boxes on chosen,
  // its boxes walked, then closed by `close` or, without it, its cancel
  // button or the Esc key.
  void Dialog(const std::string& name, const std::function<void()>& open,
              const std::function<void(QWidget*)>& close = {}) {
    SCOPED_TRACE(name);
    int tried = 0;
    testing::WithModal(
        [&](QWidget* dlg) {
          ChooseBoxesOn(dlg);
          tried = PasteWalk(dlg, name);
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
          EXPECT_TRUE(testing::Click(b));
          return;
        }
    EXPECT_TRUE(testing::PressKey(Qt::Key_Escape));
  }
};

// Every box of every sheet of the editor, on the slot's program defaults.
using EditorPaste = PasteRoad;

TEST_P(EditorPaste, APasteStoresWhatTypingTheSameCharactersStores) {
  const testing::SetupEditor& e = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(e.model, e.slot, e.code));
  Run([&] {
    QWidget* ed = OpenEditor(e.code != 82);
    ASSERT_NE(ed, nullptr);
    QTabWidget* tabs = testing::ShownTabs(ed);
    ASSERT_NE(tabs, nullptr);
    int boxes = 0;
    for (int tab = 0; tab < tabs->count(); ++tab) {
      if (!tabs->isTabEnabled(tab) || !tabs->isTabVisible(tab)) continue;
      LoadSlot(e.code);
      seen.clear();
      if (tabs->tabBar()->isVisible()) {
        ASSERT_TRUE(testing::ChooseTab(tabs, tab));
      }
      const std::string sheet = tabs->tabText(tab).toStdString();
      ChooseBoxesOn(tabs->widget(tab));
      boxes += PasteWalk(tabs->widget(tab), sheet);
      EXPECT_TRUE(seen.isEmpty()) << sheet << ": " << seen.join("|").toStdString();
      seen.clear();
    }
    EXPECT_GT(boxes, 0);
  });
}

// Every editor but the custom one, whose only box is its multi-line text.
std::vector<testing::SetupEditor> EditorsWithBoxes() {
  std::vector<testing::SetupEditor> out;
  for (const testing::SetupEditor& e : testing::kEverySetupEditor)
    if (e.code != 82) out.push_back(e);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorPaste, ::testing::ValuesIn(EditorsWithBoxes()),
                         EditorName);


// The SNMP text behind the sheet's button `button` (its input dialog, OK):
// each hostile text typed, then pasted in each way, stores the same.
void SnmpTextPaste(QWidget* page, int button) {
  auto* b = page->findChild<QAbstractButton*>(QStringLiteral("cmdSnmp_%1").arg(button));
  ASSERT_NE(b, nullptr);
  SCOPED_TRACE(b->text().toStdString());
  // The dialog's box given `put` over its whole text, then OK: what the box
  // held and what the slot then stores.
  const auto enter = [&](const std::function<bool()>& put, QStringList* texts) {
    Left left;
    testing::WithModal(
        [&](QWidget* dlg) {
          auto* box = dlg->findChild<QLineEdit*>();
          ASSERT_NE(box, nullptr);
          if (texts != nullptr) *texts = HostileTexts(box);
          ASSERT_TRUE(testing::ClickInto(box) && testing::PressKey(Qt::Key_A, Qt::ControlModifier) && put());
          EXPECT_EQ(Faults(box), "");
          left = Now(box->text());
          auto* buttons = dlg->findChild<QDialogButtonBox*>();
          ASSERT_NE(buttons, nullptr);
          EXPECT_TRUE(testing::Click(buttons->button(QDialogButtonBox::Ok)));
        },
        [&] { EXPECT_TRUE(testing::Click(b)); });
    const Left stored = Now({});
    left.bytes = stored.bytes;
    left.modified = stored.modified;
    return left;
  };
  QStringList texts;
  enter([] { return true; }, &texts);
  for (const QString& text : texts) {
    SCOPED_TRACE("\"" + text.toStdString() + "\"");
    const Left typed = enter([&] { return testing::Type(Typeable(text)); }, nullptr);
    for (PasteWay way : {PasteWay::CtrlV, PasteWay::ShiftInsert, PasteWay::Menu})
      ExpectSame(typed, enter([&] { return testing::Paste(text, way); }, nullptr), way);
  }
}

// The dialogs of the standard editor's sheets: ﾕｰｻﾞｰ情報, the gateway table,
// the SNMP trap entries and the SNMP texts' input.
using SheetDialogPaste = PasteRoad;

TEST_P(SheetDialogPaste, APasteStoresWhatTypingStores) {
  const testing::SetupEditor& e = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(e.model, e.slot, e.code));
  // The SNMP texts' input dialog shows, for the test to type and paste into.
  const ui::DialogAnswerer others = testing::AnswerYesOrOk(seen);
  ui::Dialogs::SetAnswerer([others](const ui::DialogRequest& r) {
    if (r.kind != ui::DlgKind::Input) return others(r);
    ui::DialogResponse shown;
    shown.show = true;
    return shown;
  });
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    Dialog("ﾕｰｻﾞｰ情報", [&] { EXPECT_TRUE(testing::ClickOnItsTab(ed, "cmdUser")); });
    Dialog("gateway", [&] { EXPECT_TRUE(testing::ClickOnItsTab(ed, "Command1_4")); });
    auto* use = ed->findChild<QComboBox*>(QStringLiteral("cboSnmp"));
    ASSERT_NE(use, nullptr);
    ASSERT_TRUE(testing::ShowTabOf(use));
    QWidget* page = testing::ShownTabs(ed)->currentWidget();
    ChooseBoxesOn(page);
    // The trap entries: the entry switched off again before OK, which
    // refuses an enabled entry without its community.
    Dialog("SNMP traps", [&] { EXPECT_TRUE(testing::Click(ed, "cmdSnmp_5")); },
           [](QWidget* dlg) {
             auto* enable = dlg->findChild<QComboBox*>(QStringLiteral("cboSnmpEnb_1"));
             ASSERT_NE(enable, nullptr);
             EXPECT_TRUE(testing::ChooseItem(enable, enable->findText(QStringLiteral("無効"))));
             EXPECT_TRUE(testing::Click(dlg, "cmdOk"));
           });
    for (int button = 0; button <= 3; ++button) SnmpTextPaste(page, button);
    EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
  });
}

INSTANTIATE_TEST_SUITE_P(Once, SheetDialogPaste, ::testing::Values(testing::SetupEditor{"BSC", 13, 0, 2}),
                         EditorName);

// The X.25 editor's dialogs: the packet-level detail and INS直収設定.
using X25DialogPaste = PasteRoad;

TEST_P(X25DialogPaste, APasteStoresWhatTypingStores) {
  const testing::SetupEditor& e = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(e.model, e.slot, e.code));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    auto* detail = ed->findChild<QAbstractButton*>(QStringLiteral("cmdLCGNX25"));
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(testing::ShowTabOf(detail));
    ChooseBoxesOn(detail->parentWidget());
    Dialog("packet level", [&] { EXPECT_TRUE(testing::Click(detail)); });
    auto* ins = ed->findChild<QCheckBox*>(QStringLiteral("chkINSX25"));
    ASSERT_NE(ins, nullptr);
    if (!ins->isChecked()) {
      EXPECT_TRUE(testing::ShowTabOf(ins) && testing::Click(ins));
    }
    Dialog("INS直収設定", [&] { EXPECT_TRUE(testing::ClickOnItsTab(ed, "cmdINSX25")); });
    EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
  });
}

INSTANTIATE_TEST_SUITE_P(Once, X25DialogPaste, ::testing::Values(testing::SetupEditor{"X25", 13, 4, 2}),
                         EditorName);

// The dialogs and windows of the main menu: the package passwords and the
// journal files of a Zengin slot, the TFTP port, the service mode's access
// code, the slots' protocol and LAN settings, the security passwords, and
// the windows of the service menu.
using MenuDialogPaste = PasteRoad;

TEST_P(MenuDialogPaste, APasteStoresWhatTypingStores) {
  const testing::SetupEditor& e = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(e.model, e.slot, e.code));
  Run([&] {
    ASSERT_NE(OpenEditor(), nullptr);
    // The encryption's password set (the access control is offered then).
    Dialog("暗号化ﾊﾟｽﾜｰﾄﾞ", [&] { Menu("menuOptionAuSel_1"); },
           [](QWidget* dlg) {
             for (const char* box : {"PassText_0", "PassText_1"}) {
               EXPECT_TRUE(testing::TypeInto(dlg->findChild<QLineEdit*>(QLatin1String(box)), "authpw99"));
             }
             EXPECT_TRUE(testing::Click(dlg, "cmdOK"));
           });
    Dialog("ｱｸｾｽ制御ﾊﾟｽﾜｰﾄﾞ", [&] { Menu("menuOptionConSel_1"); });
    Dialog("TFTP", [&] { Menu("menuOptionTftpPort_1"); });
    QtSlotPicker picker;
    Ui().slotPicker = &picker;
    testing::WithModal(
        [&](QWidget* pick) {
          Dialog("ﾌﾟﾛﾄｺﾙ/LAN設定", [&] { EXPECT_TRUE(testing::Click(pick, "cmdProtLanSt")); });
          CloseModal(pick);
        },
        [&] { Menu("menuOptionSlot"); });
    Ui().slotPicker = nullptr;
    Dialog("NUVKO.CE", [&] { Menu("menuOptionCe"); });
    ASSERT_TRUE(testing::EnterServiceMode(W()));
    // The windows of the menus, each walked in the child area; the memory
    // dump's and the option parameters' boxes, read as CP932, also with
    // characters CP932 lacks.
    const struct {
      const char* menu;
      QStringList more;
    } windows[] = {{"menuMainSecurity", {}},
                   {"menuMaintJournalOperation", {}},
                   {"menuMainCeMemory", kBeyondCp932},
                   {"menuMainCeComm", kBeyondCp932}};
    for (const auto& w : windows) {
      SCOPED_TRACE(w.menu);
      Menu(w.menu);
      QMdiSubWindow* sub = W().Mdi()->activeSubWindow();
      ASSERT_NE(sub, nullptr);
      EXPECT_GT(PasteWalk(sub->widget(), w.menu, w.more), 0);
    }
    EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
  });
}

INSTANTIATE_TEST_SUITE_P(Once, MenuDialogPaste, ::testing::Values(testing::SetupEditor{"ZtcpJournal", 13, 81, 2}),
                         EditorName);

}  // namespace
}  // namespace kiptel
