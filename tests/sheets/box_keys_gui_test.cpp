// The keyboard's own keys in every text box a user meets (the walk of
// box_walk.h: every box of every sheet of every setup editor and of the
// dialogs and windows they and the main menu open, the multi-line boxes
// among them): a digit typed, then Backspace and Delete edit the text (but
// where the box's own rule names the key, kRefusedKeys); a combination with
// Alt that names no menu or control types nothing; a paste of nothing (the
// clipboard's owner gone) over the selected text changes nothing, by
// Ctrl+V, Shift+Insert, the box's menu or, under X, the middle button (the
// box, the slot's stored bytes and its modified mark). And the package password dialogs: Enter presses
// 設定, Esc cancels.
#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/zgpkg/pass.h"
#include "app/zgpkg/record.h"
#include "tests/sheets/box_walk.h"
#include "tests/sheets/every_editor.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::Left;
using testing::Now;
using testing::PasteWay;

// The boxes whose own rule takes a key from the user: there the key does
// nothing.
const struct {
  const char* box;
  Qt::Key key;
} kRefusedKeys[] = {{"cboClientCERT", Qt::Key_Backspace}};

bool Refuses(const QWidget* box, Qt::Key key) {
  const QObject* named = box->objectName().isEmpty() ? box->parentWidget() : box;
  for (const auto& r : kRefusedKeys)
    if (r.key == key && named->objectName() == QLatin1String(r.box)) return true;
  return false;
}

// The text and the cursor of a one-line or a multi-line box.
QString TextOf(const QWidget* box) {
  if (const auto* e = qobject_cast<const QLineEdit*>(box)) return e->text();
  return static_cast<const QPlainTextEdit*>(box)->toPlainText();
}
int CursorOf(const QWidget* box) {
  if (const auto* e = qobject_cast<const QLineEdit*>(box)) return e->cursorPosition();
  return static_cast<const QPlainTextEdit*>(box)->textCursor().position();
}

// The boxes of `scope` a user types into, the multi-line ones included.
std::vector<QPointer<QWidget>> Boxes(QWidget* scope) {
  std::vector<QPointer<QWidget>> boxes;
  for (const QPointer<QLineEdit>& e : testing::TextBoxes(scope)) boxes.emplace_back(e.data());
  QList<QPlainTextEdit*> texts = scope->findChildren<QPlainTextEdit*>();
  if (auto* t = qobject_cast<QPlainTextEdit*>(scope)) texts << t;  // a sheet that is one text
  for (QPlainTextEdit* t : texts)
    if (!t->isReadOnly()) boxes.emplace_back(t);
  return boxes;
}

// The letters that name a menu or a control of `window` with Alt (a "&"
// before them in a caption).
std::set<QChar> NamedLetters(QWidget* window) {
  QStringList captions;
  for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) captions << b->text();
  for (const QLabel* l : window->findChildren<QLabel*>()) captions << l->text();
  for (const QGroupBox* g : window->findChildren<QGroupBox*>()) captions << g->title();
  for (const QAction* a : window->findChildren<QAction*>()) captions << a->text();
  for (const QTabBar* t : window->findChildren<QTabBar*>())
    for (int i = 0; i < t->count(); ++i) captions << t->tabText(i);
  std::set<QChar> named;
  for (const QString& c : captions)
    for (qsizetype i = 0; i + 1 < c.size(); ++i)
      if (c.at(i) == u'&') {
        if (c.at(i + 1) != u'&') named.insert(c.at(i + 1).toUpper());
        ++i;
      }
  return named;
}

// A letter that names nothing in `window` with Alt.
Qt::Key FreeAltLetter(QWidget* window) {
  const std::set<QChar> named = NamedLetters(window);
  for (char c = 'Z'; c >= 'A'; --c)
    if (named.count(QChar::fromLatin1(c)) == 0) return static_cast<Qt::Key>(Qt::Key_A + (c - 'A'));
  ADD_FAILURE() << "every letter names something";
  return Qt::Key_Z;
}

// The keys of one box (see the top of the file), its text typed back as
// it was at the end (the digit may lie outside the value's range); false
// when a user could not go on.
bool TryKeys(QWidget* box) {
  const QString shown = TextOf(box);
  // A digit, then Backspace: the character before the cursor goes.
  if (!testing::TypeInto(box, testing::kStartText)) return false;
  QString was = TextOf(box);
  int at = CursorOf(box);
  EXPECT_GT(at, 0) << "typed " << testing::kStartText.toStdString();
  if (!testing::PressKey(Qt::Key_Backspace)) return false;
  EXPECT_EQ(TextOf(box), Refuses(box, Qt::Key_Backspace) ? was : was.left(at - 1) + was.mid(at)) << "Backspace";
  // A digit, then Home and Delete: the first character goes.
  if (!testing::TypeInto(box, testing::kStartText) || !testing::Type(testing::kStartText)) return false;
  was = TextOf(box);
  if (!testing::PressKey(Qt::Key_Home) || !testing::PressKey(Qt::Key_Delete)) return false;
  EXPECT_EQ(TextOf(box), was.mid(1)) << "Home, Delete";
  // Alt with a character the box takes, and with a letter that names
  // nothing: nothing typed.
  const Qt::Key letter = FreeAltLetter(box->window());
  for (Qt::Key key : {Qt::Key_7, letter}) {
    if (!testing::TypeInto(box, testing::kStartText)) return false;
    const Left before = Now(TextOf(box));
    if (!testing::PressKey(key, Qt::AltModifier)) return false;
    EXPECT_TRUE(Now(TextOf(box)) == before)
        << "Alt+" << QKeySequence(key).toString().toStdString() << " typed: \"" << TextOf(box).toStdString() << "\"";
  }
  // A paste of nothing over the whole text, selected (by the middle button
  // where the window system has a selection).
  std::vector<PasteWay> ways{PasteWay::CtrlV, PasteWay::ShiftInsert, PasteWay::Menu};
  if (QGuiApplication::clipboard()->supportsSelection()) ways.push_back(PasteWay::MiddleButton);
  for (PasteWay way : ways) {
    if (!testing::TypeInto(box, testing::kStartText)) return false;
    const Left before = Now(TextOf(box));
    if (!testing::ClickInto(box) || !testing::PressKey(Qt::Key_A, Qt::ControlModifier) || !testing::PasteNothing(way))
      return false;
    EXPECT_TRUE(Now(TextOf(box)) == before)
        << "a paste of nothing by " << testing::PasteWayName(way) << " left \"" << TextOf(box).toStdString() << "\"";
  }
  if (!testing::TypeInto(box, testing::kStartText) || !testing::PressKey(Qt::Key_Backspace)) return false;
  return testing::Type(shown);
}

int KeysWalk(QWidget* scope, const std::string& where) {
  int tried = 0;
  for (const QPointer<QWidget>& box : Boxes(scope)) {
    if (!testing::Reachable(box)) continue;
    SCOPED_TRACE(testing::BoxName(where, box));
    ++tried;
    if (!TryKeys(box)) return tried;
  }
  return tried;
}

class KeysRoad : public testing::BoxRoad {
 protected:
  int Walk(QWidget* scope, const std::string& where, const QStringList&) override { return KeysWalk(scope, where); }
  // The input dialog's box walked, then the dialog cancelled.
  void SnmpText(QWidget* page, int button) override {
    auto* b = page->findChild<QAbstractButton*>(QStringLiteral("cmdSnmp_%1").arg(button));
    ASSERT_NE(b, nullptr);
    Dialog(b->text().toStdString(), [&] { EXPECT_TRUE(testing::Click(b)); });
  }
};

using EditorKeys = KeysRoad;

TEST_P(EditorKeys, BackspaceAndDeleteEditAltTypesNothingAndAPasteOfNothingChangesNothing) { EditorSheets(); }

INSTANTIATE_TEST_SUITE_P(Editors, EditorKeys, ::testing::ValuesIn(testing::kEverySetupEditor), testing::EditorName);

using SheetDialogKeys = KeysRoad;

TEST_P(SheetDialogKeys, BackspaceAndDeleteEditAltTypesNothingAndAPasteOfNothingChangesNothing) { SheetDialogs(); }

INSTANTIATE_TEST_SUITE_P(Once, SheetDialogKeys, ::testing::Values(testing::kSheetDialogsEditor), testing::EditorName);

using X25DialogKeys = KeysRoad;

TEST_P(X25DialogKeys, BackspaceAndDeleteEditAltTypesNothingAndAPasteOfNothingChangesNothing) { X25Dialogs(); }

INSTANTIATE_TEST_SUITE_P(Once, X25DialogKeys, ::testing::Values(testing::kX25DialogsEditor), testing::EditorName);

using MenuDialogKeys = KeysRoad;

TEST_P(MenuDialogKeys, BackspaceAndDeleteEditAltTypesNothingAndAPasteOfNothingChangesNothing) { MenuDialogs(); }

INSTANTIATE_TEST_SUITE_P(Once, MenuDialogKeys, ::testing::Values(testing::kMenuDialogsEditor), testing::EditorName);

// The package password dialogs of the option menu: in each box typing,
// Backspace and Delete edit; Enter presses 設定 (the passwords are kept),
// Esc cancels (they stay as they were).
using PackagePasswordKeys = KeysRoad;

TEST_P(PackagePasswordKeys, BackspaceAndDeleteEditEnterPressesTheSetButtonEscCancels) {
  const testing::SetupEditor& e = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(e.model, e.slot, e.code));
  const struct {
    const char* menu;
    ZgPassKind kind;
  } dialogs[] = {{"menuOptionAuSel_1", ZgPassKind::Auth}, {"menuOptionConSel_1", ZgPassKind::Access}};
  Run([&] {
    ASSERT_NE(OpenEditor(), nullptr);
    const auto stored = [&](ZgPassKind kind) {
      return PassField(App().ZgCryptState[static_cast<std::size_t>(Slot())], kind);
    };
    // A dialog still open after the key: closed by its cancel button.
    const auto closes = [](QWidget* dlg, const char* key) {
      QPointer<QWidget> open(dlg);
      if (testing::hands_detail::WaitFor([&open] { return !open || !open->isVisible(); }, 2000)) return;
      ADD_FAILURE() << key << " left the dialog open";
      EXPECT_TRUE(testing::Click(dlg, "cmdCAN"));
    };
    for (const auto& d : dialogs) {
      SCOPED_TRACE(d.menu);
      testing::WithModal(
          [&](QWidget* dlg) {
            for (const char* name : {"PassText_0", "PassText_1"}) {
              SCOPED_TRACE(name);
              auto* box = dlg->findChild<QLineEdit*>(QLatin1String(name));
              ASSERT_NE(box, nullptr);
              ASSERT_TRUE(testing::TypeInto(box, "keyspw12x"));
              EXPECT_TRUE(testing::PressKey(Qt::Key_Backspace));
              EXPECT_EQ(box->text(), QStringLiteral("keyspw12")) << "Backspace";
              EXPECT_TRUE(testing::PressKey(Qt::Key_Home) && testing::PressKey(Qt::Key_Delete));
              EXPECT_EQ(box->text(), QStringLiteral("eyspw12")) << "Home, Delete";
              EXPECT_TRUE(testing::Type(QStringLiteral("z")));
              EXPECT_EQ(box->text(), QStringLiteral("zeyspw12"));
            }
            EXPECT_TRUE(testing::PressKey(Qt::Key_Return));
            closes(dlg, "Enter");
          },
          [&] { Menu(d.menu); });
      EXPECT_EQ(stored(d.kind), "zeyspw12") << "Enter pressed 設定";
      testing::WithModal(
          [&](QWidget* dlg) {
            EXPECT_TRUE(testing::TypeInto(dlg->findChild<QLineEdit*>(QStringLiteral("PassText_0")), "otherpw99"));
            EXPECT_TRUE(testing::PressKey(Qt::Key_Escape));
            closes(dlg, "Esc");
          },
          [&] { Menu(d.menu); });
      EXPECT_EQ(stored(d.kind), "zeyspw12") << "Esc cancelled";
    }
    EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
  });
}

INSTANTIATE_TEST_SUITE_P(Once, PackagePasswordKeys, ::testing::Values(testing::kMenuDialogsEditor),
                         testing::EditorName);

}  // namespace
}  // namespace kiptel
