#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/focus/focusreturn.h"
#include "app/services/qt/windows/childarea.h"

#include "app/services/gridalign.h"
#include "app/services/qt/grids/gridfit.h"
#include "platform/cp932.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QStyleOptionMenuItem>
#include <QStyledItemDelegate>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace kiptel::ui {

namespace {

// Got focus and lost focus of one text box.
class FocusWatch : public QObject {
 public:
  FocusWatch(QLineEdit* box, OnFocus focus, ControlHandler onLostFocus, ControlHandler onGotFocus)
      : QObject(box), box_(box), focus_(focus), lost_(std::move(onLostFocus)), got_(std::move(onGotFocus)) {}

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (obj == box_ && FocusArrives(box_, e)) {
      // After the click that gave the focus has placed the cursor. (A box
      // that keeps the caret leaves it there; Tab and a shortcut key have
      // selected its text by the toolkit's own rule, as in every box.)
      if (focus_ == OnFocus::SelectAll) QTimer::singleShot(0, box_, [b = box_] { b->selectAll(); });
      if (got_) got_(box_->objectName().toStdString());
    } else if (obj == box_ && LeftForAnother(e) && lost_) {
      lost_(box_->objectName().toStdString());
    }
    return false;
  }

 private:
  QLineEdit* box_;
  OnFocus focus_;
  ControlHandler lost_;
  ControlHandler got_;
};

class FocusLeft : public QObject {
 public:
  FocusLeft(QWidget* w, std::function<void()> left) : QObject(w), control_(w), left_(std::move(left)) {
    w->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) Follow(false);
    if (e->type() != QEvent::FocusOut) return false;
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    // The menu bar taking the keys (Alt with a menu's letter, Esc closing
    // a menu) is no more a leave than a menu opened over the control: the
    // control is left only when the focus goes on from there to another
    // control.
    if (reason == Qt::MenuBarFocusReason) Follow(true);
    else if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) left_();
    return false;
  }

 private:
  void Follow(bool on) {
    if (on == following_) return;
    following_ = on;
    if (on) {
      follow_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Moved(now); });
    } else {
      disconnect(follow_);
    }
  }
  // Where the focus went while the menu bar had the keys.
  void Moved(QWidget* now) {
    // (the menu bar and its menus, another window such as a command's
    // dialog: the focus comes back or goes on from there)
    if (now == nullptr || qobject_cast<QMenuBar*>(now) != nullptr || now->window() != control_->window()) return;
    Follow(false);
    if (now != control_ && !control_->isAncestorOf(now)) left_();
  }

  QWidget* control_;
  std::function<void()> left_;
  bool following_ = false;
  QMetaObject::Connection follow_;
};

int KeyCode(char32_t c) { return c < 128 ? static_cast<int>(c) : -1; }

// The characters of a key's or an input method's text.
std::u32string CharsOf(const QString& text) {
  const QList<uint> ucs = text.toUcs4();
  return {ucs.begin(), ucs.end()};
}

// What a key can put into a one-line box: a printable character, no line
// or paragraph separator.
bool Typeable(char32_t c) {
  if (!QChar::isPrint(c)) return false;
  const QChar::Category cat = QChar::category(c);
  return cat != QChar::Separator_Line && cat != QChar::Separator_Paragraph;
}

// Keeps `box` as wide as its longest value (ShowsLongestWhole) from now on,
// and fits it again now (what it takes has changed); both defined below.
void KeepLongestWhole(QLineEdit* box);
void RefitLongestWhole(QLineEdit* box);

// The narrow digit a full-width one stands for; any other character as it is.
char32_t NarrowDigit(char32_t c) { return c >= U'０' && c <= U'９' ? U'0' + (c - U'０') : c; }

// The narrow form of a full-width character a number is written with (a
// digit, a letter, the point); any other character as it is.
char32_t NarrowNumberChar(char32_t c) {
  if (c >= U'Ａ' && c <= U'Ｚ') return U'A' + (c - U'Ａ');
  if (c >= U'ａ' && c <= U'ｚ') return U'a' + (c - U'ａ');
  if (c == U'．') return U'.';
  return NarrowDigit(c);
}

// The rule of one text box, its validator: every edit of the user's goes
// through it, whether typed, pasted, dropped or given by an input method.
// The characters an edit inserts are taken one by one as typing takes them
// (the key filter's and the length's rules); a text the program sets is
// taken whole.
class BoxRule : public QValidator {
 public:
  explicit BoxRule(QLineEdit* box) : QValidator(box), box_(box), before_(box->text()) {
    const auto start = [this] { start_ = box_->hasSelectedText() ? box_->selectionStart() : box_->cursorPosition(); };
    start();
    connect(box, &QLineEdit::textChanged, this, [this](const QString& t) {
      before_ = t;
      rewriting_ = false;
    });
    connect(box, &QLineEdit::cursorPositionChanged, this, start);
    connect(box, &QLineEdit::selectionChanged, this, start);
  }
  static BoxRule* Of(const QLineEdit* box) { return dynamic_cast<BoxRule*>(const_cast<QValidator*>(box->validator())); }
  static BoxRule* For(QLineEdit* box) {
    BoxRule* r = Of(box);
    if (r == nullptr) {
      r = new BoxRule(box);
      box->setValidator(r);
      InstallGate(box, r);
      KeepLongestWhole(box);
    }
    return r;
  }
  // (defined below KeyGate)
  static void InstallGate(QLineEdit* box, BoxRule* rule);

  int Limit() const { return limit_; }
  // Whether the limit counts CP932 bytes (a character 1 or 2), else
  // characters (each 1).
  bool CountsBytes() const { return bytes_; }
  // The size of `c` as the limit counts it (1 or 2), 0 when the box does
  // not take it (its key filter, or a character CP932 lacks).
  int SizeOf(char32_t c) const {
    if (!Typeable(c) || !Takes(c)) return 0;
    const std::optional<qsizetype> size = Size(AsTaken(c));
    return size ? static_cast<int>(*size) : 0;
  }
  void SetLimit(int limit, bool bytes) {
    limit_ = limit;
    bytes_ = bytes;
    Changed();
  }
  // A file's name: any character, also one CP932 lacks.
  void TakeAnyCharacter() { anyCharacter_ = true; }
  void SetAccept(std::function<bool(char32_t)> accept) {
    accept_ = std::move(accept);
    Changed();
  }
  // The character the box takes for `c`: `c` itself, but a full-width
  // digit that the key filter refuses while it takes the narrow digit (a
  // box of digits, of an address, of a code) is taken as that narrow digit,
  // as a Japanese input method types it. Not in a box of a password, which
  // shows the user nothing of what it took.
  char32_t AsTaken(char32_t c) const {
    const char32_t narrow = NarrowDigit(c);
    if (narrow == c || !accept_ || box_->echoMode() != QLineEdit::Normal) return c;
    return !accept_(c) && accept_(narrow) ? narrow : c;
  }
  // Whether the box's key filter lets a key type `c`.
  bool Takes(char32_t c) const { return !accept_ || accept_(AsTaken(c)); }
  // Whether a key that types `c` reaches the box: its key filter takes it,
  // and a character a key types is one the box holds. (A key the box
  // refuses does nothing at all: in an editable list it would complete the
  // emptied text to the list's first item.)
  bool KeyReaches(char32_t c) const { return Takes(c) && (!Typeable(c) || Size(c).has_value()); }
  void Refuse(int key) { refusedKeys_.push_back(key); }
  bool Refuses(int key) const { return std::find(refusedKeys_.begin(), refusedKeys_.end(), key) != refusedKeys_.end(); }
  void SetStartsNew(std::function<bool(char32_t, const QString&)> starts) { startsNew_ = std::move(starts); }
  // The character the box puts in place of a character taken (a narrow
  // digit for a full-width one).
  void SetShownAs(std::function<char32_t(char32_t)> as) {
    shownAs_ = std::move(as);
    Changed();
  }
  // The character the box shows for `c` taken.
  char32_t Shown(char32_t c) const {
    c = AsTaken(c);
    return shownAs_ ? shownAs_(c) : c;
  }
  // While `shut` says so, the box takes no edit of the user's at all.
  void SetShut(std::function<bool()> shut) { shut_ = std::move(shut); }

  State validate(QString& input, int& pos) const override {
    // While the program sets a text the box is not modified; a text this
    // rule cut is set that way too, and stays the user's edit.
    if (!box_->isModified()) {
      if (rewriting_) {
        rewriting_ = false;
        box_->setModified(true);
      }
      return Acceptable;
    }
    if (shut_ && shut_() && input != before_) return Invalid;
    const Edit e = EditOf(input, pos);
    const QStringView inserted = QStringView(input).mid(e.prefix, input.size() - e.prefix - e.suffix);
    if (inserted.isEmpty()) return Acceptable;  // only deleted
    const Typed t = TypedOneByOne(inserted, e);
    // Nothing taken: the edit is undone whole, as a refused key is.
    if (!t.any) return Invalid;
    if (t.text == input) return Acceptable;
    input = t.text;
    pos = static_cast<int>(t.cursor);
    rewriting_ = true;
    return Acceptable;
  }

 private:
  // The edit that made `input` of the text before it: the text's first
  // `prefix` and last `suffix` characters stayed, what lay between was
  // replaced by what lies between in `input`.
  struct Edit {
    qsizetype prefix = 0;
    qsizetype suffix = 0;
  };
  Edit EditOf(const QString& input, int pos) const {
    const QString& old = before_;
    Edit e;
    // The cursor stands after what was inserted.
    const qsizetype after = input.size() - pos;
    if (pos >= 0 && after >= 0 && after <= old.size() && old.endsWith(QStringView(input).mid(pos))) {
      e.suffix = after;
    } else {
      const qsizetype most = std::min(old.size(), input.size());
      while (e.suffix < most && old[old.size() - 1 - e.suffix] == input[input.size() - 1 - e.suffix]) ++e.suffix;
    }
    const qsizetype most = std::min(old.size(), input.size()) - e.suffix;
    while (e.prefix < most && old[e.prefix] == input[e.prefix]) ++e.prefix;
    // A selection replaced by a text that begins as it did: the insertion
    // starts where the selection did.
    if (start_ >= 0 && start_ < e.prefix) e.prefix = start_;
    return e;
  }

  // The size of `c` as the box counts it; nothing when the box cannot hold it.
  std::optional<qsizetype> Size(char32_t c) const {
    const QString one = QString::fromUcs4(&c, 1);
    if (anyCharacter_ && !bytes_) return one.size();
    const auto cp = Utf8ToCp932(one.toStdString());
    if (!cp) return std::nullopt;
    if (!bytes_) return one.size();
    return static_cast<qsizetype>(cp->size());
  }
  qsizetype Size(QStringView text) const {
    if (!bytes_) return text.size();
    return static_cast<qsizetype>(Utf8ToCp932Lossy(text.toString().toStdString()).size());
  }

  // The text typing the characters of `inserted` one by one over the edit's
  // place would leave, and the cursor after them: each character the keys
  // could type and the filter takes, while it fits (not longer than the
  // limit, nor than the text the key meets); the first one taken replaces
  // what the edit replaced, one that starts a new value the whole text.
  struct Typed {
    QString text;
    qsizetype cursor = 0;
    bool any = false;  // a character was taken
  };
  Typed TypedOneByOne(QStringView inserted, const Edit& e) const {
    const QString& old = before_;
    QString head = old.left(e.prefix);
    QString tail = old.right(e.suffix);
    qsizetype length = Size(head) + Size(tail);
    const qsizetype oldSize = Size(old);
    Typed t;
    for (char32_t c : CharsOf(inserted.toString())) {
      // Full: no later character fits either (a long paste ends here).
      if (limit_ > 0 && t.any && !startsNew_ && length >= limit_) break;
      if (!Typeable(c) || !Takes(c)) continue;
      c = Shown(c);
      const std::optional<qsizetype> size = Size(c);
      if (!size) continue;
      const qsizetype met = t.any ? length : oldSize;  // the text the key meets
      if (startsNew_ && startsNew_(c, t.any ? head + tail : old)) {
        head.clear();
        tail.clear();
        length = 0;
      } else if (limit_ > 0 && length + *size > std::max<qsizetype>(limit_, met)) {
        continue;
      }
      head += QString::fromUcs4(&c, 1);
      length += *size;
      t.any = true;
    }
    t.text = t.any ? head + tail : old;
    t.cursor = head.size();
    return t;
  }

  // What the box takes changed: its width follows.
  void Changed() { RefitLongestWhole(box_); }

  QLineEdit* box_;
  QString before_;      // the box's text before the edit
  qsizetype start_ = 0;  // where the edit starts: the selection's start, else the cursor
  int limit_ = 0;       // 0: none
  bool bytes_ = false;   // the limit counts CP932 bytes
  bool anyCharacter_ = false;  // a file's name: a character CP932 lacks is taken too
  std::function<bool(char32_t)> accept_;
  std::function<bool(char32_t, const QString&)> startsNew_;
  std::function<char32_t(char32_t)> shownAs_;
  std::vector<int> refusedKeys_;  // keys the box's own rule takes from it
  std::function<bool()> shut_;    // the box takes no edit (no channel chosen)
  mutable bool rewriting_ = false;
};

// The keys that move in or edit what a box holds, and the keys of its
// window (Enter, Esc, Tab): a box's key filter says which characters a key
// may type, and never takes these.
bool EditingKey(int key) {
  switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

// The paste item of a box's own menu.
bool IsPasteItem(const QAction* a) {
  return a->objectName() == QLatin1String("edit-paste") ||
         a->text().section(QLatin1Char('\t'), 0, 0) == QCoreApplication::translate("QLineEdit", "&Paste");
}

// A paste into `box` of the text of the clipboard's `mode`: the text read
// once (under X the clipboard's owner hands it over at each read, and may
// have quit by a second one) and inserted as typed, through the box's rule;
// a read that brings no text changes nothing.
void PasteOnce(QLineEdit* box, QClipboard::Mode mode) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (box->isReadOnly() || clipboard == nullptr) return;
  const QString text = clipboard->text(mode);
  if (!text.isEmpty()) box->insert(text);
}

// The clipboard a key that pastes reads: the X selection by Ctrl+Shift+Insert
// where the window system has one (as Qt's own boxes read it), else the
// clipboard. Nothing for a key that does not paste.
std::optional<QClipboard::Mode> PasteKey(const QKeyEvent* k) {
  if (!k->matches(QKeySequence::Paste)) return std::nullopt;
  const bool selection = k->key() == Qt::Key_Insert && k->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                         QGuiApplication::clipboard()->supportsSelection();
  return selection ? QClipboard::Selection : QClipboard::Clipboard;
}

// Every key, input-method text, paste and drop of one text box (and of the
// editable list it belongs to) before the box's own handling: what a key
// types goes by the box's rule; the editing and window keys always reach
// the box; a combination with Alt types nothing; every paste (its keys, the
// box's menu, the middle button's X selection) goes through PasteOnce, and a
// drop reads what it brings once too: one that brings no text changes
// nothing.
class KeyGate : public QObject {
 public:
  KeyGate(QObject* on, QLineEdit* box, const BoxRule* rule) : QObject(on), box_(box), rule_(rule) {
    on->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (rule_->Refuses(k->key())) return true;
        if (const std::optional<QClipboard::Mode> mode = PasteKey(k)) {
          if (box_->isReadOnly()) return false;  // (the box's own handling pastes nothing)
          PasteOnce(box_, *mode);
          return true;
        }
        return Swallows(k);
      }
      case QEvent::InputMethod:
        for (char32_t c : CharsOf(static_cast<QInputMethodEvent*>(e)->commitString()))
          if (!rule_->Takes(c)) return true;
        return false;
      case QEvent::ContextMenu:
        if (obj != box_) return false;
        ShowMenu(static_cast<QContextMenuEvent*>(e));
        return true;
      case QEvent::MouseButtonRelease:
        return obj == box_ && MiddlePaste(static_cast<QMouseEvent*>(e));
      case QEvent::Drop:
        return obj == box_ && !forwarding_ && DropOnce(static_cast<QDropEvent*>(e));
      default:
        return false;
    }
  }

 private:
  bool Swallows(const QKeyEvent* k) const {
    for (auto seq : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
                     QKeySequence::SelectAll})
      if (k->matches(seq)) return false;
    if (EditingKey(k->key())) return false;
    if (TypesNothing(k)) return true;
    const std::u32string t = CharsOf(k->text());
    return !t.empty() && !rule_->KeyReaches(t.front());
  }

  // The middle button's release pastes the X selection where the click
  // left the cursor, as in Qt's own boxes.
  bool MiddlePaste(const QMouseEvent* m) const {
    if (m->button() != Qt::MiddleButton || box_->isReadOnly() || !QGuiApplication::clipboard()->supportsSelection())
      return false;
    box_->deselect();
    PasteOnce(box_, QClipboard::Selection);
    return true;
  }

  // A drop: its text read once and handed on, in a drop of its own, to the
  // box's own handling (which places it where it lands); a drop of no text
  // ends the drag over the box and changes nothing.
  bool DropOnce(QDropEvent* d) {
    if (box_->isReadOnly() || d->mimeData() == nullptr) return false;
    QMimeData taken;
    taken.setText(d->mimeData()->text());
    if (taken.text().isEmpty()) {
      d->ignore();
      QDragLeaveEvent leave;
      QCoreApplication::sendEvent(box_, &leave);
      return true;
    }
    QDropEvent held(d->position(), d->possibleActions(), &taken, d->buttons(), d->modifiers());
    forwarding_ = true;
    QCoreApplication::sendEvent(box_, &held);
    forwarding_ = false;
    d->setDropAction(held.dropAction());
    d->setAccepted(held.isAccepted());
    return true;
  }

  // The box's own menu, whose paste item pastes as the keys do (the menu
  // offers it while the clipboard holds a text; what the item reads is what
  // is pasted).
  void ShowMenu(const QContextMenuEvent* e) {
    QMenu* menu = box_->createStandardContextMenu();
    if (menu == nullptr) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* a : menu->actions()) {
      if (!IsPasteItem(a)) continue;
      QObject::disconnect(a, nullptr, box_, nullptr);
      QObject::connect(a, &QAction::triggered, box_, [b = box_] { PasteOnce(b, QClipboard::Clipboard); });
    }
    menu->popup(e->globalPos());
  }

  QLineEdit* box_;
  const BoxRule* rule_;
  bool forwarding_ = false;  // a drop's text handed on to the box
};

void BoxRule::InstallGate(QLineEdit* box, BoxRule* rule) {
  new KeyGate(box, box, rule);
  // An editable list hands keys on to its text box past the box's filters.
  if (auto* list = qobject_cast<QComboBox*>(box->parentWidget()); list != nullptr && list->lineEdit() == box)
    new KeyGate(list, box, rule);
}

BoxRule* RuleOf(QWidget* box) {
  auto* list = qobject_cast<QComboBox*>(box);
  QLineEdit* edit = list != nullptr ? list->lineEdit() : qobject_cast<QLineEdit*>(box);
  return edit != nullptr ? BoxRule::For(edit) : nullptr;
}

// The correction waiting for the user to leave one text box.
class PendingCorrection : public QObject {
 public:
  static constexpr const char* kName = "kiptelPendingCorrection";

  explicit PendingCorrection(QLineEdit* box) : QObject(box), box_(box) {
    setObjectName(QString::fromLatin1(kName));
    connect(box, &QLineEdit::editingFinished, this, [this] { Apply(); });
  }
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

}  // namespace

void TakeAsTyped(QLineEdit* box) { BoxRule::For(box); }

void HoldsFileName(QLineEdit* box) { BoxRule::For(box)->TakeAnyCharacter(); }

void TakeAsTypedInQtDialog(QWidget* dialog) {
  for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) {
    if (box->validator() != nullptr && BoxRule::Of(box) == nullptr) continue;
    if (box->objectName() == QLatin1String("fileNameEdit") || box->objectName() == QLatin1String("filename")) {
      HoldsFileName(box);
    } else {
      TakeAsTyped(box);
    }
  }
}

void LimitTyping(QLineEdit* box, int maxLength) { BoxRule::For(box)->SetLimit(maxLength, false); }

void LimitTypingBytes(QLineEdit* box, int maxBytes) { BoxRule::For(box)->SetLimit(maxBytes, true); }

void StartsNewValue(QLineEdit* box, std::function<bool(char32_t c, const QString& text)> starts) {
  BoxRule::For(box)->SetStartsNew(std::move(starts));
}

void TakesDigits(QLineEdit* box) {
  BoxRule* rule = BoxRule::For(box);
  rule->SetAccept([](char32_t c) { return c < 32 || (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９'); });
  rule->SetShownAs(NarrowDigit);
}

namespace {

// A box of a number that takes what `accept` takes of the narrow form of
// each character (NarrowNumberChar), and shows that form.
void TakesNumberChars(QLineEdit* box, std::function<bool(char32_t c)> accept) {
  BoxRule* rule = BoxRule::For(box);
  rule->SetAccept([accept = std::move(accept)](char32_t c) { return c < 32 || accept(NarrowNumberChar(c)); });
  rule->SetShownAs(NarrowNumberChar);
}

}  // namespace

void TakesDigitsAnd(QLineEdit* box, unsigned extra) {
  TakesNumberChars(box, [extra](char32_t c) {
    return (c >= U'0' && c <= U'9') || ((extra & kNumberPoint) != 0 && c == U'.') ||
           ((extra & kNumberLetterA) != 0 && (c == U'A' || c == U'a'));
  });
}

void TakesHexDigits(QLineEdit* box) {
  TakesNumberChars(box, [](char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'F') || (c >= U'a' && c <= U'f');
  });
}

void ShowsNarrowDigits(QLineEdit* box) { BoxRule::For(box)->SetShownAs(NarrowDigit); }

int TypingLimit(const QLineEdit* box) {
  const BoxRule* r = BoxRule::Of(box);
  return r != nullptr ? r->Limit() : 0;
}

namespace {

// A table of what is measured once for each font.
struct FontHash {
  std::size_t operator()(const QFont& f) const noexcept { return qHash(f); }
};
template <typename T>
using ByFont = std::unordered_map<QFont, T, FontHash>;

// The width `box` needs to show a text of `textWidth` without scrolling it:
// as QLineEdit lays it out, the text and a pixel for the cursor, inside the
// content rect its style leaves, less the box's text margins and its own
// two pixels a side.
// (the style's frame measured once for each style, font and kind of frame:
// every box of a sheet asks it as it is made, polished and shown)
int BoxWidthFor(const QLineEdit* box, int textWidth) {
  using Kind = std::tuple<const QStyle*, const char*, bool>;
  static std::map<Kind, ByFont<int>> frames;
  const QStyle* style = box->style();
  ByFont<int>& ofKind = frames[Kind{style, style->metaObject()->className(), box->hasFrame()}];
  auto it = ofKind.find(box->font());
  if (it == ofKind.end()) {
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.rect = QRect(0, 0, 400, std::max(box->sizeHint().height(), 20));
    opt.lineWidth = box->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    it = ofKind.emplace(box->font(), opt.rect.width() - style->subElementRect(QStyle::SE_LineEditContents, &opt, box).width())
             .first;
  }
  const QMargins margins = box->textMargins();
  return textWidth + 1 + it->second + margins.left() + margins.right() + 2 * 2;
}

// The advance of `text` in `font`, as QFontMetrics gives it or, with
// `fractional`, as QFontMetricsF does; measured once for each font and text
// (the boxes and lists of a sheet ask it again and again for the same few
// values as they are made, polished, shown and fitted into their grids).
qreal AdvanceOf(const QFont& font, const QString& text, bool fractional) {
  static ByFont<QHash<QString, qreal>> measured[2];
  QHash<QString, qreal>& ofFont = measured[fractional ? 1 : 0][font];
  if (const auto it = ofFont.constFind(text); it != ofFont.constEnd()) return *it;
  const qreal w = fractional ? QFontMetricsF(font).horizontalAdvance(text) : QFontMetrics(font).horizontalAdvance(text);
  if (ofFont.size() >= 4096) ofFont.clear();  // (a list's items are many and varied)
  ofFont.insert(text, w);
  return w;
}
int AdvanceOf(const QFont& font, const QString& text) { return static_cast<int>(AdvanceOf(font, text, false)); }

// The characters of CP932 (but the control codes) whose widths may stand
// out: the one-byte characters and the rows of symbols, letters and kana
// (lead bytes 0x81 to 0x87) whole; of the rows of kanji, which a font draws
// as wide as one another, a sample (every sixteenth).
const std::vector<QChar>& Cp932Candidates() {
  static const std::vector<QChar> chars = [] {
    std::vector<QChar> out;
    const auto add = [&out](std::string_view bytes) {
      const auto utf8 = Cp932ToUtf8(bytes);
      if (!utf8) return;
      const QString c = QString::fromStdString(*utf8);
      if (c.size() == 1) out.push_back(c.front());
    };
    for (int b = 0x20; b < 0x7F; ++b) add(std::string(1, static_cast<char>(b)));
    for (int b = 0xA1; b <= 0xDF; ++b) add(std::string(1, static_cast<char>(b)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!Cp932IsLeadByte(static_cast<std::uint8_t>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail)
        if (Cp932IsTrailByte(static_cast<std::uint8_t>(trail)) && (lead <= 0x87 || trail % 16 == 0))
          add(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
    return out;
  }();
  return chars;
}

// The advance of the widest of them in `font` (a character the font lacks
// drawn from the font that has it), measured once per font.
qreal WidestCp932Char(const QFont& font) {
  static ByFont<qreal> widest;
  if (const auto it = widest.find(font); it != widest.end()) return it->second;
  const QFontMetricsF fm(font);
  qreal w = 0;
  for (const QChar c : Cp932Candidates()) w = std::max(w, fm.horizontalAdvance(c));
  widest.emplace(font, w);
  return w;
}

// Sizes a box again whenever its font or style changes.
class RefitOnFontChange : public QObject {
 public:
  RefitOnFontChange(QLineEdit* box, std::function<void()> fit) : QObject(box), fit_(std::move(fit)) {
    box->installEventFilter(this);
    fit_();
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) fit_();
    return false;
  }

 private:
  std::function<void()> fit_;
};

// The characters a box may be filled with to find its widest value: the
// signs, digits and letters, the half-width katakana, the full-width forms
// of those and a few kana, kanji and marks; each with its advance in one
// font, widest first.
struct Advance {
  char32_t c;
  int width;
};
std::vector<Advance> MeasureWidestFirst(const QFontMetrics& fm) {
  std::vector<char32_t> chars;
  for (char32_t c = 0x21; c <= 0x7E; ++c) chars.push_back(c);
  for (char32_t c = 0xFF61; c <= 0xFF9F; ++c) chars.push_back(c);
  for (char32_t c = 0xFF01; c <= 0xFF5E; ++c) chars.push_back(c);
  for (char32_t c : {U'あ', U'ア', U'漢', U'字', U'■', U'●', U'〓', U'―'}) chars.push_back(c);
  std::vector<Advance> out;
  out.reserve(chars.size());
  for (char32_t c : chars) out.push_back({c, fm.horizontalAdvance(QString::fromUcs4(&c, 1))});
  std::stable_sort(out.begin(), out.end(), [](const Advance& a, const Advance& b) { return a.width > b.width; });
  return out;
}
// (measured once for each font: every fit of a grid asks it for each box)
const std::vector<Advance>& WidestFirst(const QFont& font) {
  static ByFont<std::vector<Advance>> measured;
  auto it = measured.find(font);
  if (it == measured.end()) it = measured.emplace(font, MeasureWidestFirst(QFontMetrics(font))).first;
  return it->second;
}

// The widest text of `limit` characters (with `bytes`: of `limit` CP932
// bytes) in `font`, of the characters `sizeOf` gives a size (1 or 2 of the
// limit; 0: not taken), each as `shown` shows it.
QString WidestFill(const QFont& font, int limit, bool bytes, const std::function<int(char32_t)>& sizeOf,
                   const std::function<char32_t(char32_t)>& shown) {
  if (limit <= 0) return {};
  // The widest character of each size the limit counts, as shown (a
  // full-width digit in a box of digits as the narrow one).
  std::optional<Advance> one;
  std::optional<Advance> two;
  for (const Advance& a : WidestFirst(font)) {
    // The characters come widest first: once each size has one at least as
    // wide, none that follows is wider (asking each whether the box takes
    // it costs more than all the rest of the measure).
    if (one && one->width >= a.width && (!bytes || (two && two->width >= a.width))) break;
    const int size = sizeOf(a.c);
    std::optional<Advance>& best = size == 1 ? one : two;
    if (size == 0 || size > 2 || (best && best->width >= a.width)) continue;
    const char32_t as = shown(a.c);
    const Advance at = as == a.c ? a : Advance{as, AdvanceOf(font, QString::fromUcs4(&as, 1))};
    if (!best || at.width > best->width) best = at;
  }
  const auto filled = [](const std::optional<Advance>& a, int count) {
    return a && count > 0 ? QString::fromUcs4(&a->c, 1).repeated(count) : QString();
  };
  const QString ones = filled(one, limit);
  // (an odd byte left after the double ones takes a single one)
  const QString twos = filled(two, limit / 2) + (two && limit % 2 != 0 ? filled(one, 1) : QString());
  return AdvanceOf(font, twos) > AdvanceOf(font, ones) ? twos : ones;
}

}  // namespace

QString LongestTyped(const QLineEdit* box, const QFont& font) {
  const BoxRule* r = BoxRule::Of(box);
  const int limit = r != nullptr ? r->Limit() : (box->maxLength() < 32767 ? box->maxLength() : 0);
  // (a limit of characters counts each character one)
  return WidestFill(
      font, limit, r != nullptr && r->CountsBytes(), [r](char32_t c) { return r != nullptr ? r->SizeOf(c) : 1; },
      [r](char32_t c) { return r != nullptr ? r->Shown(c) : c; });
}

QString WidestCp932Text(const QFont& font, int bytes) {
  const auto fill = [&font](int n) {
    return WidestFill(
        font, n, true,
        [](char32_t c) {
          const auto cp = Utf8ToCp932(QString::fromUcs4(&c, 1).toStdString());
          return cp ? static_cast<int>(cp->size()) : 0;
        },
        [](char32_t c) { return c; });
  };
  // A byte CP932 reads as no character shows as the replacement mark, which
  // may be wider than any character of one byte: the text all marks, or
  // (an odd byte left) the widest of one byte less and a mark.
  const QChar mark(0xFFFD);
  QString widest = fill(bytes);
  for (const QString& other : {QString(bytes, mark), bytes % 2 != 0 ? fill(bytes - 1) + mark : QString()})
    if (AdvanceOf(font, other) > AdvanceOf(font, widest)) widest = other;
  return widest;
}

int TextAdvance(const QFont& font, const QString& text) { return AdvanceOf(font, text); }

QString WidestValue(const QWidget* input, const QFont& font) {
  if (const auto* box = qobject_cast<const QLineEdit*>(input)) return LongestTyped(box, font);
  const auto* list = qobject_cast<const QComboBox*>(input);
  if (list == nullptr) return {};
  QString widest = list->lineEdit() != nullptr ? LongestTyped(list->lineEdit(), font) : QString();
  int width = AdvanceOf(font, widest);
  for (int i = 0; i < list->count(); ++i) {
    const QString item = list->itemText(i).trimmed();
    if (const int w = AdvanceOf(font, item); w > width) {
      widest = item;
      width = w;
    }
  }
  return widest;
}

bool ShowsLongestWhole(const QLineEdit* box) {
  // (a box in a list is as wide as its list)
  if (qobject_cast<const QComboBox*>(box->parentWidget()) != nullptr) return false;
  const int limit = TypingLimit(box);
  return limit > 0 && limit <= kLongestLine;
}

namespace {

// What `box` shows of its longest value: the value (LongestTyped), or as
// many of its password character as its limit lets it take.
QString LongestShown(const QLineEdit* box) {
  switch (box->echoMode()) {
    case QLineEdit::Normal:
      return LongestTyped(box, box->font());
    case QLineEdit::NoEcho:
      return {};
    default:
      break;
  }
  QStyleOptionFrame opt;
  opt.initFrom(box);
  const auto bullet = static_cast<char32_t>(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &opt, box));
  return QString::fromUcs4(&bullet, 1).repeated(TypingLimit(box));
}

// The least width of one box that shows its longest value whole: set as it
// is made, and again as it is shown and as its font, its style or what it
// takes changes. A width of the box's own (FitDigits) stays where it shows
// the value whole already.
class LongestWhole : public QObject {
 public:
  static constexpr const char* kName = "kiptelLongestWhole";
  explicit LongestWhole(QLineEdit* box) : QObject(box), box_(box) {
    setObjectName(QString::fromLatin1(kName));
    box->installEventFilter(this);
    Fit();
  }
  void Fit() {
    const QString longest = ShowsLongestWhole(box_) ? LongestShown(box_) : QString();
    if (longest.isEmpty()) {
      // (a limit taken away, or grown past a line: the width set goes)
      if (set_ > 0 && box_->minimumWidth() == set_) box_->setMinimumWidth(0);
      set_ = 0;
      return;
    }
    // (a fraction of a pixel of each character counts: at a desktop scale
    // of 1.5 the characters are not whole pixels wide)
    const int need = BoxWidthFor(box_, static_cast<int>(std::ceil(AdvanceOf(box_->font(), longest, true))));
    // The width this set last follows the value (a narrower one once a key
    // filter has come); one of the box's own only grows.
    if (need > box_->minimumWidth() || (box_->minimumWidth() == set_ && need != set_)) {
      box_->setMinimumWidth(need);
      set_ = need;
    }
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Polish:
      case QEvent::Show:
      case QEvent::FontChange:
      case QEvent::StyleChange:
        Fit();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QLineEdit* box_;
  int set_ = 0;  // the least width this set last (0: none)
};

void KeepLongestWhole(QLineEdit* box) { new LongestWhole(box); }

void RefitLongestWhole(QLineEdit* box) {
  if (auto* f = box->findChild<LongestWhole*>(QString::fromLatin1(LongestWhole::kName), Qt::FindDirectChildrenOnly))
    f->Fit();
}

}  // namespace

void FitDigits(QLineEdit* box, int chars) {
  box->setFixedWidth(BoxWidthFor(box, box->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0')))));
}

void FitWidestChars(QLineEdit* box, int chars) {
  // (a fraction of a pixel of each character counts: at a desktop scale of
  // 1.5 the characters are not whole pixels wide)
  new RefitOnFontChange(box, [box, chars] {
    box->setFixedWidth(BoxWidthFor(box, static_cast<int>(std::ceil(WidestCp932Char(box->font()) * chars))));
  });
}

namespace {

// The boxes marked as showing a cell of a grid; a child of the grid, found
// by its name.
class CellBoxList : public QObject {
 public:
  static constexpr const char* kName = "kiptelCellBoxList";
  static CellBoxList* Of(const QTableWidget* grid) {
    return grid == nullptr ? nullptr
                           : grid->findChild<CellBoxList*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly);
  }
  static CellBoxList* For(QTableWidget* grid) {
    CellBoxList* list = Of(grid);
    return list != nullptr ? list : new CellBoxList(grid);
  }
  // Keeps `box` (once); the number of marks made so far.
  int Mark(QWidget* box) {
    if (std::find(boxes_.begin(), boxes_.end(), box) == boxes_.end()) boxes_.emplace_back(box);
    return ++marks_;
  }
  // Lets `box` go; the number of marks made so far, this one counted.
  int Unmark(const QWidget* box) {
    boxes_.erase(std::remove_if(boxes_.begin(), boxes_.end(), [box](const QPointer<QWidget>& b) { return b == box; }),
                 boxes_.end());
    return ++marks_;
  }
  std::vector<QWidget*> Boxes() const {
    std::vector<QWidget*> out;
    out.reserve(boxes_.size());
    for (const QPointer<QWidget>& b : boxes_)
      if (b != nullptr) out.push_back(b);
    return out;
  }

 private:
  explicit CellBoxList(QTableWidget* grid) : QObject(grid) { setObjectName(QString::fromLatin1(kName)); }
  std::vector<QPointer<QWidget>> boxes_;
  int marks_ = 0;
};

}  // namespace

std::vector<QWidget*> CellBoxes(const QTableWidget* grid) {
  const CellBoxList* list = CellBoxList::Of(grid);
  return list != nullptr ? list->Boxes() : std::vector<QWidget*>{};
}

void ShowsCell(QWidget* box, QTableWidget* grid, int row, QWidget* chooser) {
  // (a box marked again for another grid leaves the first one's list; the
  // grid hears of each mark, and of that: a change of its dynamic property)
  if (auto* before = qobject_cast<QTableWidget*>(box->property("kiptelCellGrid").value<QObject*>());
      before != nullptr && before != grid)
    if (CellBoxList* list = CellBoxList::Of(before)) before->setProperty("kiptelCellBoxes", list->Unmark(box));
  box->setProperty("kiptelCellGrid", QVariant::fromValue(static_cast<QObject*>(grid)));
  box->setProperty("kiptelCellRow", row);
  box->setProperty("kiptelCellChooser", QVariant::fromValue(static_cast<QObject*>(chooser)));
  if (grid != nullptr) grid->setProperty("kiptelCellBoxes", CellBoxList::For(grid)->Mark(box));
  // (brought into view with the cell it shows)
  ScrollsWithCell(box, grid, row, chooser);
  auto* channels = qobject_cast<QComboBox*>(chooser);
  if (channels == nullptr) return;
  if (auto* list = qobject_cast<QComboBox*>(box)) NeedsChannel(list, channels);
  if (auto* text = qobject_cast<QLineEdit*>(box)) NeedsChannel(text, channels);
}

void NeedsChannel(QLineEdit* box, QComboBox* chooser) {
  // Asked at each edit, so that the box follows the list however its
  // choice changed (by the user, the program or a dialog).
  QPointer<QComboBox> list(chooser);
  BoxRule::For(box)->SetShut([list] { return list == nullptr || list->currentIndex() < 0; });
}

void NeedsChannel(QComboBox* list, QComboBox* chooser) {
  // `activated` comes of the user's choices alone, after the change of
  // index that the list's own handlers see (they store nothing without a
  // channel).
  if (list->property("kiptelListChooser").value<QObject*>() != nullptr) return;
  list->setProperty("kiptelListChooser", QVariant::fromValue(static_cast<QObject*>(chooser)));
  QObject::connect(list, &QComboBox::activated, list, [list, chooser] {
    if (chooser->currentIndex() >= 0 || list->currentIndex() < 0) return;
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(-1);
  });
}

void ChooseCellItem(QComboBox* list, const QString& cell) {
  const QString want = cell.trimmed();
  int found = -1;
  for (int i = 0; i < list->count() && found < 0; ++i)
    if (list->itemText(i).trimmed() == want) found = i;
  list->setCurrentIndex(found);
}

QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QStringList Items(std::span<const std::string_view> items) {
  QStringList out;
  for (auto t : items) out << U(t);
  return out;
}

bool LeftForAnother(const QEvent* e) {
  return e->type() == QEvent::FocusOut && static_cast<const QFocusEvent*>(e)->reason() != Qt::PopupFocusReason;
}

bool FocusArrives(QWidget* control, const QEvent* e) {
  if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut) return false;
  // (given back after what its leaving said: it arrives anew)
  const bool anew = ComesBackAfterLeaving(control, e);
  const Qt::FocusReason reason = static_cast<const QFocusEvent*>(e)->reason();
  const bool forAWhile = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
                         reason == Qt::MenuBarFocusReason;
  static const char* const kAway = "kiptelFocusAwayForAWhile";
  if (e->type() == QEvent::FocusOut) {
    control->setProperty(kAway, forAWhile);
    return false;
  }
  const bool back = (forAWhile && control->property(kAway).toBool() && !anew) || ComingBackUnmoved(control);
  control->setProperty(kAway, false);
  return !back;
}

void OnFocusLeft(QWidget* control, std::function<void()> left) { new FocusLeft(control, std::move(left)); }

RefusalOnLeaving::RefusalOnLeaving(QWidget* box, Hooks hooks) : QObject(box), box_(box), hooks_(std::move(hooks)) {
  OnFocusLeft(box, [this] { Left(); });
}

void RefusalOnLeaving::Present() {
  shown_ = true;
  Hold(false);
  // (its window minimised: shown again, the box in sight)
  BringIntoSight(box_);
  hooks_.present();
}

void RefusalOnLeaving::Left() {
  if (!hooks_.refusal()) {
    if (hooks_.accepted) hooks_.accepted();
    return;
  }
  // The text stays in the box; its refusal comes as soon as the focus
  // change is over. (The focus a wait takes, the window disabled, comes
  // back.)
  if (!box_->isEnabled()) return;
  shown_ = false;
  // The press that took the focus (and its release, however soon it comes)
  // does nothing: the refusal comes first.
  Hold(true);
  QTimer::singleShot(0, box_, [this] { Refuse(); });
}

void RefusalOnLeaving::Hold(bool on) {
  if (on == held_) return;
  held_ = on;
  if (on) {
    withheld_ = false;
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
}

bool RefusalOnLeaving::Withheld(QObject* receiver, const QEvent* e) const {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
      break;
    default:
      return false;
  }
  // (a shortcut's own object stands for the widget it belongs to; the
  // window system's window, which hands the events on, is let be)
  QObject* o = receiver;
  if (e->type() == QEvent::Shortcut)
    while (o != nullptr && !o->isWidgetType()) o = o->parent();
  if (o == nullptr || !o->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(o);
  return w->window() == box_->window() && w != box_ && !box_->isAncestorOf(w);
}

void RefusalOnLeaving::Refuse() {
  Hold(false);
  // The box with the focus again is refused all the same when a press of
  // the user's went nowhere meanwhile (a click on the tab bar, which takes
  // no focus of its own, gives the focus back to the box through its child
  // window).
  if (shown_ || (box_->hasFocus() && !withheld_) || !box_->isVisible()) return;
  // A dialog in front (the program's: a button of the window waited) keeps
  // its own focus: the refusal comes once it has closed.
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && !modal->isAncestorOf(box_)) {
    if (dialog_ != nullptr) dialog_->removeEventFilter(this);
    dialog_ = modal;
    modal->installEventFilter(this);
    return;
  }
  if (const std::optional<std::string> refusal = hooks_.refusal()) {
    Present();
    hooks_.say(*refusal);
    // (again after the message, in case what it left behind moved it)
    Present();
  }
}

bool RefusalOnLeaving::eventFilter(QObject* watched, QEvent* e) {
  if (held_ && Withheld(watched, e)) {
    // (a release alone starts nothing)
    if (e->type() != QEvent::MouseButtonRelease && e->type() != QEvent::KeyRelease) withheld_ = true;
    return true;
  }
  if (watched == dialog_ && e->type() == QEvent::Hide) {
    dialog_->removeEventFilter(this);
    dialog_ = nullptr;
    // (once the focus is back where the dialog leaves it)
    QTimer::singleShot(0, box_, [this] { Refuse(); });
  }
  return false;
}

void FilterKeys(QLineEdit* box, std::function<bool(int key)> accept) {
  FilterChars(box, [accept = std::move(accept)](char32_t c) { return accept(KeyCode(c)); });
}

bool DigitKey(int key) { return (key >= 0 && key < 32) || (key >= '0' && key <= '9'); }

void FilterChars(QWidget* box, std::function<bool(char32_t c)> accept) {
  // (an editable list types into its own text box)
  if (BoxRule* r = RuleOf(box)) r->SetAccept(std::move(accept));
}

void RefuseKey(QWidget* box, int key) {
  if (BoxRule* r = RuleOf(box)) r->Refuse(key);
}

bool TypesNothing(const QKeyEvent* k) {
  if ((k->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) == 0) return false;
  const std::u32string t = CharsOf(k->text());
  return !t.empty() && Typeable(t.front());
}

QLineEdit* NamedEdit(QWidget* parent, const QString& name, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  TakeAsTyped(e);
  if (maxLength > 0) LimitTyping(e, maxLength);
  return e;
}

void MaskBox(QLineEdit* box) {
  box->setEchoMode(QLineEdit::Password);
  box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

QComboBox* NamedCombo(QWidget* parent, const QString& name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(items);
  c->setCurrentIndex(-1);
  return c;
}

namespace {

// The rows of an editable list's drop-down: as high as the style makes an
// entry of a menu (as the drop-down of a list that takes no typing shows
// its entries), at least what the entry itself needs.
class MenuRoomRows : public QStyledItemDelegate {
 public:
  explicit MenuRoomRows(QComboBox* list) : QStyledItemDelegate(list), list_(list) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionMenuItem entry;
    entry.initFrom(list_);
    entry.font = list_->font();
    entry.fontMetrics = QFontMetrics(entry.font);
    entry.menuItemType = QStyleOptionMenuItem::Normal;
    entry.text = index.data(Qt::DisplayRole).toString();
    const QSize text(entry.fontMetrics.horizontalAdvance(entry.text), entry.fontMetrics.height());
    const QSize own = QStyledItemDelegate::sizeHint(option, index);
    const QSize menu = list_->style()->sizeFromContents(QStyle::CT_MenuItem, &entry, text, list_);
    return {own.width(), std::max(own.height(), menu.height())};
  }

 private:
  QComboBox* list_;
};

}  // namespace

void EntriesAsInEveryList(QComboBox* list) { list->setItemDelegate(new MenuRoomRows(list)); }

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
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      auto* item = new QTableWidgetItem();
      item->setTextAlignment(CellAlignment(name, r, c));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      g->setItem(r, c, item);
    }
  }
  KeepHeadingRow(g);
  return g;
}

Qt::Alignment CellAlignment(const QString& grid, int row, int column) {
  return GridCellAlign(grid.toStdString(), row, column) == CellAlign::Left ? (Qt::AlignLeft | Qt::AlignVCenter)
                                                                           : Qt::Alignment(Qt::AlignCenter);
}

void WatchBox(QLineEdit* box, OnFocus focus, ControlHandler onChange, ControlHandler onLostFocus,
              ControlHandler onGotFocus) {
  if (onChange) {
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [box, onChange] { onChange(box->objectName().toStdString()); });
  }
  box->installEventFilter(new FocusWatch(box, focus, std::move(onLostFocus), std::move(onGotFocus)));
}

void FocusRule(QLineEdit* box, OnFocus focus) { box->installEventFilter(new FocusWatch(box, focus, {}, {})); }

void WatchList(QComboBox* list, ControlHandler onClick) {
  QObject::connect(list, &QComboBox::currentIndexChanged, list,
                   [list, onClick] { onClick(list->objectName().toStdString()); });
}

void WatchOption(QRadioButton* option, ControlHandler onClick) {
  QObject::connect(option, &QRadioButton::toggled, option, [option, onClick](bool on) {
    if (on) onClick(option->objectName().toStdString());
  });
}

void ShowWhenTaken(QLineEdit* box, const QString& text) {
  if (box == nullptr) return;
  if (!box->isModified()) {
    box->setText(text);  // set by the program: nothing is being typed
    return;
  }
  PendingCorrection::Of(box)->Set(box->text(), text);
}

}  // namespace kiptel::ui
