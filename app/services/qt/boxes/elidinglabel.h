// A label of one line whose text may be longer than the room a window
// gives it (a file's name and folders, a slot's data source): it shows what
// fits, the middle of the text left out ("/home/…/設定.cfg5"), and the whole
// text on hover, so that the controls beside it keep their room and nothing
// of the text is out of the user's reach.
//
// The label's text stays whole (text() gives it, as the print headings and
// the forms read it); only the drawing is shortened. Its size hint is the
// whole text's, its least width that of the ellipsis: a layout gives it its
// whole text where there is room and takes the room from it where there is
// not. Plain text only.
//
// A label whose text the mouse may select (TextSelectableByMouse) keeps
// that: shown whole, it is selected as any label is; shortened, a selection
// with the mouse takes the whole text (a part of what does not show cannot
// be chosen), shown as the shortened text highlighted, and copying it
// copies the whole text.
#pragma once

#include <QLabel>

namespace kiptel::ui {

class ElidingLabel : public QLabel {
 public:
  explicit ElidingLabel(QWidget* parent = nullptr);

  // True while the label is narrower than its whole text: it shows it
  // shortened.
  bool Shortened() const;
  // The text as the label shows it now.
  QString ShownText() const;

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Where the text is drawn.
  QRect TextRect() const;
  // A selection of a shortened text made whole.
  void SelectWholeWhenShortened();
};

// An ElidingLabel with its object name and text.
ElidingLabel* NamedElidingLabel(QWidget* parent, const QString& name, const QString& text);

}  // namespace kiptel::ui
