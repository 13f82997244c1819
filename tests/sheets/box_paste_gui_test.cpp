// A paste obeys the rules that typing obeys, in every text box a user meets:
// every box of every sheet of every setup editor and of the dialogs they
// and the main menu open, on the real main window. Over each box's whole
// text, hostile texts (full-width and half-width kana, kanji, comma,
// quotes, tab, line breaks, only characters the box refuses, one character
// longer than the box with a double-byte character across its end; in
// every box but a file's name also an emoji, a character of two UTF-16
// units and the euro sign, none of which CP932 holds) are typed key by
// key, then pasted by Ctrl+V, by Shift+Insert and by the box's own menu:
// each paste leaves the box, the slot's stored bytes and its modified mark
// exactly as the typing did, and the box never holds a control character,
// a character CP932 lacks, or more than its limit.
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "platform/cp932.h"
#include "tests/sheets/box_walk.h"
#include "tests/sheets/every_editor.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::Left;
using testing::Now;
using testing::PasteWay;

// Texts with something for every box to refuse, and (HostileTexts) one a
// character longer than the box.
const QString kMixed = QString::fromUtf8("ID漢字ｶﾀｶﾅ,全角ＩＤ ab,c\"d'e\tf\ng\r\nh１２3/4");
const QString kRefused = QString::fromUtf8("\t漢ｶ,\r\n");
// Texts with characters CP932 lacks (a character of two UTF-16 units, the
// euro sign) among digits, kana, kanji, a tab and line breaks, for every
// box whose text is read as CP932 (all but a file's name): none of them
// may show there, nor a "?" in their place.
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

// The first byte in which two records differ, for the failure's text.
std::string FirstDifference(const Left& a, const Left& b) {
  for (std::size_t i = 0; i < a.bytes.size() && i < b.bytes.size(); ++i)
    if (a.bytes[i] != b.bytes[i])
      return "byte " + std::to_string(i) + ": " + std::to_string(a.bytes[i]) + " typed, " + std::to_string(b.bytes[i]) +
             " pasted";
  return "the modified mark: " + std::to_string(a.modified) + " typed, " + std::to_string(b.modified) + " pasted";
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
// `more`: texts to try besides the hostile ones, before them (the box is
// left with what the hostile ones leave, which its sheet's checks take).
// Returns the number of boxes tried.
int PasteWalk(QWidget* scope, const std::string& where, const QStringList& more = {}) {
  int tried = 0;
  for (const QPointer<QLineEdit>& box : testing::TextBoxes(scope)) {
    if (!testing::Reachable(box)) continue;
    const std::string name = testing::BoxName(where, box);
    ++tried;
    for (const QString& text : more + HostileTexts(box)) {
      SCOPED_TRACE(name + " \"" + text.toStdString() + "\"");
      // Each way starts from a digit typed over the box (a text every box
      // takes), so that a paste refused whole shows.
      if (!testing::TypeInto(box, testing::kStartText) || !testing::TypeInto(box, Typeable(text))) return tried;
      const Left typed = Now(box->text());
      EXPECT_EQ(Faults(box), "") << "typed";
      for (PasteWay way : {PasteWay::CtrlV, PasteWay::ShiftInsert, PasteWay::Menu}) {
        if (!testing::Reachable(box)) break;
        const bool pasted = testing::TypeInto(box, testing::kStartText) && testing::ClickInto(box) &&
                            testing::PressKey(Qt::Key_A, Qt::ControlModifier) && testing::Paste(text, way);
        if (!pasted) return tried;
        ExpectSame(typed, Now(box->text()), way);
        EXPECT_EQ(Faults(box), "") << testing::PasteWayName(way);
      }
    }
  }
  return tried;
}

// Every box, each hostile text typed and then pasted in each way.
class PasteRoad : public testing::BoxRoad {
 protected:
  PasteRoad() { beyondCp932 = kBeyondCp932; }
  int Walk(QWidget* scope, const std::string& where, const QStringList& more) override {
    return PasteWalk(scope, where, more);
  }
  void SnmpText(QWidget* page, int button) override;
};

// The SNMP text behind the sheet's button `button` (its input dialog, OK):
// each hostile text typed, then pasted in each way, stores the same.
void PasteRoad::SnmpText(QWidget* page, int button) {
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

// Every box of every sheet of the editor, on the slot's program defaults.
using EditorPaste = PasteRoad;

TEST_P(EditorPaste, APasteStoresWhatTypingTheSameCharactersStores) { EditorSheets(); }

// Every editor but the custom one, whose only box is its multi-line text.
std::vector<testing::SetupEditor> EditorsWithBoxes() {
  std::vector<testing::SetupEditor> out;
  for (const testing::SetupEditor& e : testing::kEverySetupEditor)
    if (e.code != 82) out.push_back(e);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorPaste, ::testing::ValuesIn(EditorsWithBoxes()), testing::EditorName);

// The dialogs of the standard editor's sheets.
using SheetDialogPaste = PasteRoad;

TEST_P(SheetDialogPaste, APasteStoresWhatTypingStores) { SheetDialogs(); }

INSTANTIATE_TEST_SUITE_P(Once, SheetDialogPaste, ::testing::Values(testing::kSheetDialogsEditor), testing::EditorName);

// The X.25 editor's dialogs.
using X25DialogPaste = PasteRoad;

TEST_P(X25DialogPaste, APasteStoresWhatTypingStores) { X25Dialogs(); }

INSTANTIATE_TEST_SUITE_P(Once, X25DialogPaste, ::testing::Values(testing::kX25DialogsEditor), testing::EditorName);

// The dialogs and windows of the main menu.
using MenuDialogPaste = PasteRoad;

TEST_P(MenuDialogPaste, APasteStoresWhatTypingStores) { MenuDialogs(); }

INSTANTIATE_TEST_SUITE_P(Once, MenuDialogPaste, ::testing::Values(testing::kMenuDialogsEditor), testing::EditorName);

}  // namespace
}  // namespace kiptel
