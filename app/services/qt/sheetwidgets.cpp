/*
 * Creates named Qt controls and attaches the behaviour a window needs: typing limits, key filters,
 * focus and change reports, and corrections that wait until the user is done. The behaviour sits
 * in helper objects parented to their widget, so they go when it goes. What must be found again is
 * kept on the widget itself, as its validator, a named child or a dynamic property. Change and
 * focus handlers receive the control's object name, so a control needs its name before they can
 * run. Both the typing limit and the delayed correction use the box's modified flag to tell the
 * user's typing from text set by the program.
 */
#include "app/services/qt/sheetwidgets.h"

#include "app/services/qt/gridfit.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace kiptel::ui {

namespace {

// Got focus and lost focus of one text box.
class FocusWatch : public QObject {
 public:
  // Does not install itself as a filter, unlike FocusLeft and KeyFilter; WatchBox does that.
  FocusWatch(QLineEdit* box, ControlHandler onLostFocus) : QObject(box), box_(box), lost_(std::move(onLostFocus)) {}

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (obj == box_ && e->type() == QEvent::FocusIn) {
      // After the click that gave the focus has placed the cursor.
      QTimer::singleShot(0, box_, [b = box_] { b->selectAll(); });
    } else if (obj == box_ && e->type() == QEvent::FocusOut && lost_) {
      // A filter runs before the box handles the event, so this handler comes before the box's own
      // editingFinished. A correction it arms through ShowWhenTaken can therefore still be applied
      // on the same departure.
      lost_(box_->objectName().toStdString());
    }
    return false;
  }

 private:
  QLineEdit* box_;
  ControlHandler lost_;
};

// Reports that the user moved on to another control. Opening a popup or switching to another
// window also takes the focus but is not reported, while FocusWatch reports those too.
class FocusLeft : public QObject {
 public:
  FocusLeft(QWidget* w, std::function<void()> left) : QObject(w), left_(std::move(left)) { w->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) {
      const auto reason = static_cast<QFocusEvent*>(e)->reason();
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) left_();
    }
    return false;
  }

 private:
  std::function<void()> left_;
};

// Characters outside ASCII all become -1: '5' gives 53, 'ｱ' gives -1.
int KeyCode(QChar c) { return c.unicode() < 128 ? static_cast<int>(c.unicode()) : -1; }

// Lets a box take only the characters that `accept` allows, whether typed or committed by an input
// method.
class KeyFilter : public QObject {
 public:
  KeyFilter(QLineEdit* box, std::function<bool(int)> accept) : QObject(box), accept_(std::move(accept)) {
    box->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      // Shortcuts pass before `accept` is asked, because a Ctrl combination can carry a control
      // character as its text and would be judged as typing.
      for (auto seq : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                       QKeySequence::Redo, QKeySequence::SelectAll})
        if (k->matches(seq)) return false;
      // Tab and Shift+Tab move the focus: no typing.
      if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;
      const QString t = k->text();
      // Keys without text, such as the arrows, pass. Backspace carries code 8, so `accept` must
      // allow 8 for it to work.
      return !t.isEmpty() && !accept_(KeyCode(t.at(0)));
    }
    // One refused character drops the whole commit. Composition that has committed nothing yet
    // passes.
    if (e->type() == QEvent::InputMethod) {
      for (QChar c : static_cast<QInputMethodEvent*>(e)->commitString())
        if (!accept_(KeyCode(c))) return true;
    }
    return false;
  }

 private:
  std::function<bool(int)> accept_;
};

// The correction waiting for the user to leave one text box.
class PendingCorrection : public QObject {
 public:
  static constexpr const char* kName = "kiptelPendingCorrection";

  // editingFinished comes with Return as well as with the loss of focus.
  explicit PendingCorrection(QLineEdit* box) : QObject(box), box_(box) {
    setObjectName(QString::fromLatin1(kName));
    connect(box, &QLineEdit::editingFinished, this, [this] { Apply(); });
  }
  // Keeps one correction object per box. The cast relies on the name being used for this type
  // alone.
  static PendingCorrection* Of(QLineEdit* box) {
    if (QObject* o = box->findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))
      return static_cast<PendingCorrection*>(o);
    return new PendingCorrection(box);
  }
  void Set(const QString& typed, const QString& shown) {
    typed_ = typed;
    shown_ = shown;
    armed_ = true;
  }

 private:
  // Disarmed before setText, whose change handlers may arm a new correction that must survive.
  // With typed "5" and shown "05", a box still reading "5" becomes "05", but one now reading "57"
  // is left alone.
  void Apply() {
    if (!armed_) return;
    armed_ = false;
    // Only over the text it was made for: anything typed since stands.
    if (box_->text() == typed_) box_->setText(shown_);
  }

  QLineEdit* box_;
  QString typed_;
  QString shown_;
  bool armed_ = false;
};

// The typing limit of one text box (LimitTyping), found by its name.
class TypedLength : public QValidator {
 public:
  static constexpr const char* kName = "kiptelTypedLength";

  TypedLength(QLineEdit* box, int limit) : QValidator(box), box_(box), limit_(limit), shown_(box->text().size()) {
    setObjectName(QString::fromLatin1(kName));
    connect(box, &QLineEdit::textChanged, this, [this](const QString& t) { shown_ = t.size(); });
  }
  // Null when the box has no validator or one of another type.
  static TypedLength* Of(const QLineEdit* box) {
    return dynamic_cast<TypedLength*>(const_cast<QValidator*>(box->validator()));
  }

  int Limit() const { return limit_; }
  void SetLimit(int limit) { limit_ = limit; }
  // Takes ownership and deletes the previous validator first, so pass a new object each time, or
  // null to drop the check.
  void SetChars(QValidator* chars) {
    delete chars_;
    chars_ = chars;
    if (chars_ != nullptr) chars_->setParent(this);
  }

  // With a limit of 4 and a program text of 6 characters, the user may delete down to 5 or replace
  // one character, but not reach 7. `shown_` still holds the old length here because textChanged
  // follows validation.
  State validate(QString& input, int& pos) const override {
    const State s = chars_ != nullptr ? chars_->validate(input, pos) : Acceptable;
    if (s == Invalid) return Invalid;
    // Only an edit of the user counts (while the program sets a text, the
    // box is not modified): it may not make the text longer than the limit
    // and longer than it was.
    if (limit_ > 0 && box_->isModified() && input.size() > limit_ && input.size() > shown_) return Invalid;
    return s;
  }
  void fixup(QString& input) const override {
    if (chars_ != nullptr) chars_->fixup(input);
  }

 private:
  QLineEdit* box_;
  int limit_;
  qsizetype shown_;  // the length of the box's text before the edit
  QValidator* chars_ = nullptr;
};

}  // namespace

// A repeated call changes the limit in place, and null `chars` keeps the character check already
// set. Zero or less means no limit. Unlike QLineEdit's maxLength, this does not cut longer texts
// set by the program.
void LimitTyping(QLineEdit* box, int maxLength, QValidator* chars) {
  TypedLength* v = TypedLength::Of(box);
  if (v == nullptr) {
    v = new TypedLength(box, maxLength);
    box->setValidator(v);
  }
  v->SetLimit(maxLength);
  if (chars != nullptr) v->SetChars(chars);
}

int TypingLimit(const QLineEdit* box) {
  const TypedLength* v = TypedLength::Of(box);
  return v != nullptr ? v->Limit() : 0;
}

// Call it after the font, frame and text margins are set, since the width is computed once and
// fixed. Four digits of 7 pixels with a 6-pixel frame and no margins give 29 + 6 + 4 = 39.
void FitDigits(QLineEdit* box, int chars) {
  // What QLineEdit needs to show a text without scrolling it: the text and
  // a pixel for the cursor, inside the content rect its style leaves, less
  // the box's text margins and its own two pixels a side.
  const int text = box->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 1;
  QStyleOptionFrame opt;
  opt.initFrom(box);
  // The 400 is only a trial width: what counts is the difference between it and the contents the
  // style leaves.
  opt.rect = QRect(0, 0, 400, std::max(box->sizeHint().height(), 20));
  opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken;
  const int frame = opt.rect.width() - box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box).width();
  const QMargins margins = box->textMargins();
  box->setFixedWidth(text + frame + margins.left() + margins.right() + 2 * 2);
}

// `chooser` may be null; the list rule is added only when both widgets are combo boxes.
void ShowsCell(QWidget* box, QTableWidget* grid, int row, QWidget* chooser) {
  box->setProperty("kiptelCellGrid", QVariant::fromValue(static_cast<QObject*>(grid)));
  box->setProperty("kiptelCellRow", row);
  box->setProperty("kiptelCellChooser", QVariant::fromValue(static_cast<QObject*>(chooser)));
  auto* list = qobject_cast<QComboBox*>(box);
  auto* channels = qobject_cast<QComboBox*>(chooser);
  if (list != nullptr && channels != nullptr) NeedsChannel(list, channels);
}

void NeedsChannel(QComboBox* list, QComboBox* chooser) {
  // `activated` comes of the user's choices alone, after the change of
  // index that the list's own handlers see (they store nothing without a
  // channel).
  if (list->property("kiptelListChooser").value<QObject*>() != nullptr) return;
  list->setProperty("kiptelListChooser", QVariant::fromValue(static_cast<QObject*>(chooser)));
  QObject::connect(list, &QComboBox::activated, list, [list, chooser] {
    if (chooser->currentIndex() >= 0 || list->currentIndex() < 0) return;
    // Without the blocker, the reset would reach the currentIndexChanged handlers as another
    // change.
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(-1);
  });
}

// The first item equal after trimming wins, and no match clears the list. A changed index still
// notifies the WatchList handlers.
void ChooseCellItem(QComboBox* list, const QString& cell) {
  const QString want = cell.trimmed();
  int found = -1;
  for (int i = 0; i < list->count() && found < 0; ++i)
    if (list->itemText(i).trimmed() == want) found = i;
  list->setCurrentIndex(found);
}

// Passes the length, so the view need not end in a null character.
QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QStringList Items(std::span<const std::string_view> items) {
  QStringList out;
  for (auto t : items) out << U(t);
  return out;
}

void OnFocusLeft(QWidget* control, std::function<void()> left) { new FocusLeft(control, std::move(left)); }

void FilterKeys(QLineEdit* box, std::function<bool(int key)> accept) { new KeyFilter(box, std::move(accept)); }

QLineEdit* NamedEdit(QWidget* parent, const QString& name, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  if (maxLength > 0) LimitTyping(e, maxLength);
  return e;
}

QComboBox* NamedCombo(QWidget* parent, const QString& name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(items);
  // Qt selects the first item when an empty list is filled; this undoes it, before any handler is
  // connected.
  c->setCurrentIndex(-1);
  return c;
}

QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  return l;
}

QPushButton* NamedButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

QRadioButton* NamedOption(QWidget* parent, const QString& name, const QString& caption) {
  auto* o = new QRadioButton(caption, parent);
  o->setObjectName(name);
  return o;
}

QTableWidget* NamedGrid(QWidget* parent, const QString& name, int rows, int cols) {
  auto* g = new QTableWidget(rows, cols, parent);
  g->setObjectName(name);
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Each cell gets its own item, since a new QTableWidget returns null for cells never set.
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      auto* item = new QTableWidgetItem();
      item->setTextAlignment(Qt::AlignCenter);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      g->setItem(r, c, item);
    }
  }
  KeepHeadingRow(g);
  return g;
}

// `onChange` also runs when the program sets the text. The focus filter is installed even without
// `onLostFocus`, because it also selects the text on entry.
void WatchBox(QLineEdit* box, ControlHandler onChange, ControlHandler onLostFocus) {
  if (onChange) {
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [box, onChange] { onChange(box->objectName().toStdString()); });
  }
  box->installEventFilter(new FocusWatch(box, std::move(onLostFocus)));
}

// Runs for index changes made by the program too, but not when the same item is chosen again.
void WatchList(QComboBox* list, ControlHandler onClick) {
  QObject::connect(list, &QComboBox::currentIndexChanged, list,
                   [list, onClick] { onClick(list->objectName().toStdString()); });
}

void WatchOption(QRadioButton* option, ControlHandler onClick) {
  QObject::connect(option, &QRadioButton::toggled, option, [option, onClick](bool on) {
    // Choosing one option of a group toggles two buttons; only the one switched on reports.
    if (on) onClick(option->objectName().toStdString());
  });
}

// While the user is typing, replacing the text would disturb the cursor, so the correction waits,
// tied to the text as it now stands.
void ShowWhenTaken(QLineEdit* box, const QString& text) {
  if (box == nullptr) return;
  if (!box->isModified()) {
    box->setText(text);  // set by the program: nothing is being typed
    return;
  }
  PendingCorrection::Of(box)->Set(box->text(), text);
}

}  // namespace kiptel::ui
