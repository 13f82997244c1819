// The multi-line text box of every window (a QPlainTextEdit with the
// program's input rules).
//
// Principles of operation
//   Whatever reaches the box from outside (a paste through the keys or the
//   menu, the X selection's middle click, a drop) comes as a QMimeData that
//   another program may own. The box takes its text out once, at the start,
//   and never looks at the object again: under X the clipboard fetches it
//   from its owner while the paste runs, and an owner that changes hands
//   meanwhile (or offers nothing yet) leaves an object without formats, on
//   which Qt's own insertion fails. The text is then inserted through the
//   box's rules, as typing is:
//     - a character the program's texts (CP932) cannot hold, NUL, which
//       ends a line read back from a file, and every other control
//       character no key types into the box (all but the line end, and the
//       tab where Tab types one: a TAB, an ESC, a DEL, a form feed) is
//       refused: a key that types one does nothing (as the key filters of
//       the one-line boxes), a paste or a drop holding one inserts nothing
//       and says which, so that the text, and what is saved or sent of it,
//       holds only what typing can put there;
//     - the maximum length (SetMaxLength) limits what the user adds: typing
//       stops at it and a paste inserts what fits. A text the program sets
//       is shown whole, also when it is longer; the user can then shorten
//       it, not lengthen it.
//   Line ends arrive as CR LF, CR or LF and count as one character each,
//   as the box holds them. The box never replaces its text itself, so its
//   change notification never runs inside another.
#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace kiptel::ui {

class TextArea : public QPlainTextEdit {
 public:
  explicit TextArea(QWidget* parent = nullptr);

  // 0: no limit.
  void SetMaxLength(int maxLength) { maxLength_ = maxLength; }
  int MaxLength() const { return maxLength_; }

  // The characters of `text` (its line ends as the box holds them, LF)
  // the box refuses, each once, in order: a tab too unless `tabTyped` (Tab
  // types one into the box rather than moving the focus).
  static QString RefusedChars(const QString& text, bool tabTyped);
  // The message of a refused paste: the characters, each with its code (a
  // control character by its code alone).
  static QString RefusedPasteText(const QString& refused);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;

 private:
  // How many characters of `text` (line ends as one) fit in place of the
  // selection.
  qsizetype Room(qsizetype adding) const;
  // RefusedChars of this box.
  QString Refused(const QString& text) const { return RefusedChars(text, !tabChangesFocus()); }
  void SayRefused(const QString& refused);

  int maxLength_ = 0;
};

// `text` with its line ends (CR LF, CR, the paragraph and line separators)
// as LF, the form the box holds.
QString BoxLineEnds(QString text);

}  // namespace kiptel::ui
