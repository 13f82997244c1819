// The multi-line text box of every window; see textarea.h.
#include "app/services/qt/boxes/textarea.h"

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "platform/cp932.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

namespace kiptel::ui {

namespace {

// A control character a key types into the box: the line end, and the tab
// where Tab types one.
bool TypedControl(char32_t c, bool tabTyped) { return c == U'\n' || (c == U'\t' && tabTyped); }

bool IsControl(char32_t c) { return QChar::category(c) == QChar::Other_Control; }

bool Holds(char32_t c, bool tabTyped) {
  if (IsControl(c)) return TypedControl(c, tabTyped);
  const QString one = QString::fromUcs4(&c, 1);
  return Utf8ToCp932(one.toStdString()).has_value();
}

bool HasUntypedControl(const QString& text, bool tabTyped) {
  for (const QChar c : text)
    if (IsControl(c.unicode()) && !TypedControl(c.unicode(), tabTyped)) return true;
  return false;
}

// The length of `text` cut to at most `room` characters, a character of
// two UTF-16 units kept whole.
qsizetype CutAt(const QString& text, qsizetype room) {
  if (room >= text.size()) return text.size();
  if (room > 0 && text.at(room - 1).isHighSurrogate()) --room;
  return std::max<qsizetype>(room, 0);
}

}  // namespace

QString BoxLineEnds(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent) {}

QString TextArea::RefusedChars(const QString& text, bool tabTyped) {
  // Most texts are held whole: one conversion says so.
  if (!HasUntypedControl(text, tabTyped) && Utf8ToCp932(text.toStdString()).has_value()) return {};
  QString refused;
  for (const char32_t c : text.toUcs4()) {
    if (Holds(c, tabTyped)) continue;
    const QString one = QString::fromUcs4(&c, 1);
    if (!refused.contains(one)) refused += one;
  }
  return refused;
}

QString TextArea::RefusedPasteText(const QString& refused) {
  QStringList named;
  for (const char32_t c : refused.toUcs4()) {
    const QString code = QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
    named << (IsControl(c) ? code : QStringLiteral("「%1」(%2)").arg(QString::fromUcs4(&c, 1), code));
  }
  return QStringLiteral("貼り付ける文字列に使用できない文字があるため、貼り付けませんでした。\r\n"
                        "使用できない文字：") +
         named.join(QStringLiteral("、"));
}

qsizetype TextArea::Room(qsizetype adding) const {
  if (maxLength_ <= 0) return adding;
  const qsizetype current = document()->characterCount() - 1;
  const QTextCursor c = textCursor();
  const qsizetype kept = current - (c.selectionEnd() - c.selectionStart());
  // The user may not lengthen a text past the limit, nor one the program
  // set longer than it.
  const qsizetype allowed = std::max<qsizetype>(maxLength_, current);
  return std::clamp<qsizetype>(allowed - kept, 0, adding);
}

void TextArea::SayRefused(const QString& refused) {
  // Said once the paste is over, never inside the text control's own
  // handling of it.
  QPointer<TextArea> self(this);
  QTimer::singleShot(0, this, [self, refused] {
    if (self) Dialogs::Message(self, RefusedPasteText(refused), FromCp932(App().AppTitle));
  });
}

bool TextArea::canInsertFromMimeData(const QMimeData* source) const {
  return source != nullptr && !isReadOnly() && source->hasText();
}

void TextArea::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || isReadOnly()) return;
  // The text, taken out once: the object is not looked at again.
  QString text = BoxLineEnds(source->text());
  if (text.isEmpty()) return;
  if (const QString refused = Refused(text); !refused.isEmpty()) {
    SayRefused(refused);
    return;
  }
  text.truncate(CutAt(text, Room(text.size())));
  if (text.isEmpty()) return;
  QTextCursor c = textCursor();
  c.insertText(text);
  setTextCursor(c);
  ensureCursorVisible();
}

void TextArea::keyPressEvent(QKeyEvent* e) {
  if (!isReadOnly()) {
    if (TypesNothing(e)) {
      // A combination with Alt that names no menu or control.
      e->accept();
      return;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const QString typed = enter ? QStringLiteral("\n") : e->text();
    // (what the text control would type: no Ctrl shortcut, no control
    // character but a tab that stays in the box)
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool shortcut = mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool types = !typed.isEmpty() && !shortcut &&
                       (enter || (typed.at(0) == u'\t' ? !tabChangesFocus()
                                                        : typed.at(0).category() != QChar::Other_Control));
    if (types && (!Refused(typed).isEmpty() || Room(typed.size()) < typed.size())) {
      // Refused, as a key filter refuses a key: nothing is typed.
      e->accept();
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TextArea::inputMethodEvent(QInputMethodEvent* e) {
  const QString commit = BoxLineEnds(e->commitString());
  if (!isReadOnly() && !commit.isEmpty() &&
      (!Refused(commit).isEmpty() || Room(commit.size()) < commit.size())) {
    QInputMethodEvent kept(e->preeditString(), e->attributes());
    QPlainTextEdit::inputMethodEvent(&kept);
    e->accept();
    return;
  }
  QPlainTextEdit::inputMethodEvent(e);
}

}  // namespace kiptel::ui
