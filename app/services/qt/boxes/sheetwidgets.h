// Building blocks of the setup sheets: controls created with their object
// names, and the text-box handlers every sheet uses (change, got focus selects
// the whole text, lost focus).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QEvent;
class QFont;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace kiptel::ui {

// A text of the program (UTF-8 in the source) for a control; record and file
// texts (CP932) go through FromCp932. And a table's list items.
QString U(std::string_view utf8);
QStringList Items(std::span<const std::string_view> items);

// True for a loss of the focus that is not to a popup opened over the
// control (a list's drop-down, a box's own menu): a box left for another
// control, window or message box.
bool LeftForAnother(const QEvent* e);
// True for the focus coming to `control` from elsewhere (`e` one of its
// events: it is to see every focus event of the control, its losses too):
// not for the focus coming back to it after it left only for a while, its
// window made inactive (another window or a dialog in front), a popup
// opened over it (a menu, a window menu, a list's drop-down) or the menu
// bar. A box that selects its whole text as the focus comes does so only
// then: coming back, it keeps the caret and the selection the user left.
// The focus given back after a window its leaving opened (a correction
// said: ComesBackAfterLeaving) arrives anew, however it comes; given back
// after a leaving that said nothing (ComingBackUnmoved), it comes back.
// (A dialog's first box, given the focus as the dialog first becomes
// active, arrives.)
bool FocusArrives(QWidget* control, const QEvent* e);
// Calls `left` when the control loses the focus to another control of the
// program (the focus moving to a popup such as a list's drop down or a
// menu, to the menu bar, to another window or to a message box does not
// count; from the menu bar on to another control of its window does).
void OnFocusLeft(QWidget* control, std::function<void()> left);

// A box whose text is checked where it enters (app/sheets/enteredtext.h):
// when the focus leaves `box` for another control of the program (as
// OnFocusLeft; not the focus a wait takes from its disabled window), a text
// that `hooks.refusal` refuses (CP932; nullopt: none, `hooks.accepted` then
// runs at once) stays in the box and is refused first, before anything the
// user pressed to leave it does what it does: from the focus change until
// the refusal has come, the presses and keys of the box's window go nowhere
// (the button clicked, quick or slow, is not clicked; a key pressed on it
// does nothing). A check of the window that refused the text itself
// (Present) leaves no second message, and a dialog in front keeps the
// focus: the refusal then comes once it has closed. The refusal shows
// through `hooks.say`, the box presented before and after it (its window
// brought into sight, minimised as it may be: BringIntoSight; then
// `hooks.present`: the focus in the box, what it refuses selected). Lives
// as long as the box.
class RefusalOnLeaving : public QObject {
 public:
  struct Hooks {
    std::function<std::optional<std::string>()> refusal;
    std::function<void()> present;
    std::function<void(const std::string&)> say;
    std::function<void()> accepted;
  };
  RefusalOnLeaving(QWidget* box, Hooks hooks);
  // The box's refusal shown now by a check of the window (its message the
  // check's): the box presented, and no refusal of its own on leaving.
  void Present();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Left();
  // The refusal, unless the box was presented or taken again meanwhile.
  void Refuse();
  // While on, the user's presses and keys for the other controls of the
  // box's window are dropped.
  void Hold(bool on);
  bool Withheld(QObject* receiver, const QEvent* e) const;

  QWidget* box_;
  Hooks hooks_;
  bool shown_ = false;  // the refusal was shown since the box was last left
  bool held_ = false;   // the refusal is due: the window's presses wait for it
  bool withheld_ = false;  // ... and one went nowhere
  QPointer<QWidget> dialog_;  // a dialog in front whose closing the refusal waits for
};

// A text box that takes what a user types (TakeAsTyped), limited to
// `maxLength` characters when it is above 0 (LimitTyping).
QLineEdit* NamedEdit(QWidget* parent, const QString& name, int maxLength);
// A box whose text is a secret: it shows one "*" for each character, as
// every masked box of the program does.
void MaskBox(QLineEdit* box);
QComboBox* NamedCombo(QWidget* parent, const QString& name, const QStringList& items);
// A list the user may also type into (an editable combo box) sets out its
// drop-down as the other lists do theirs: in the list's own font, each
// entry in a row with the room of a menu's entry, so that every entry shows
// whole (the style's plain rows of such a list are lower than the text).
void EntriesAsInEveryList(QComboBox* list);
QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& caption);
QPushButton* NamedButton(QWidget* parent, const QString& name, const QString& caption);
QRadioButton* NamedOption(QWidget* parent, const QString& name, const QString& caption);
// A display-only grid with fixed texts in row 0 and column 0, each cell
// aligned as the grid's design aligns it (CellAlignment); row 0 holds the
// headings, shown in the heading bar (KeepHeadingRow).
QTableWidget* NamedGrid(QWidget* parent, const QString& name, int rows, int cols);
// The alignment of cell (row, column) of the grid named `grid`, counted as
// its design counts them (row 0 the headings, column 0 the row captions:
// app/services/gridalign.h), for its item: left or centred, vertically
// centred.
Qt::Alignment CellAlignment(const QString& grid, int row, int column);

// What a text box takes from the user, typed or pasted: every box the user
// types into goes through here. A paste (Ctrl+V, Shift+Insert, the box's
// menu, the middle button) and a drop are taken as if their characters were
// typed one by one: what a key could not put there is dropped (a tab, a line
// break or another control character, a character CP932 lacks, and what the
// box's key filter refuses), and what does not fit keeps what fits, cut
// between characters. A paste of which nothing is taken changes nothing, as
// a refused key does. Each paste reads the clipboard (the X selection for
// the middle button) once, and a drop what it brings once: under X another
// program hands its text over at each read and may have quit by a second
// one. A paste or a drop that brings no text changes nothing (the box, its
// selection, what it stores). A box's text goes to records, files and the
// device in CP932: a character CP932 lacks ("😀", "€", "𠮷") is never
// taken, so that no box, and no grid cell that shows a box's value, shows
// in its place a character the user never entered (a "?"). Only a box that
// holds a file's name takes it (HoldsFileName).
void TakeAsTyped(QLineEdit* box);
// A box whose text is the name of a file as the system spells it, never
// converted to CP932: it takes every character a key can type, also one
// CP932 lacks.
void HoldsFileName(QLineEdit* box);
// The text boxes of one of Qt's own dialogs (the file dialog, the print
// dialog) take what the program's boxes take: a box of a file's name
// ("fileNameEdit", "filename") as HoldsFileName, every other as
// TakeAsTyped, but a box with a rule of its own (a number's validator),
// which keeps it.
void TakeAsTypedInQtDialog(QWidget* dialog);
// The maximum length of a text box, as the forms' boxes have it: what the
// user types, pastes or drops may not make the text longer than `maxLength`
// characters (0: no limit); a longer paste keeps what fits. A text the
// program sets is shown whole, also when it is longer (a value as its grid
// shows it): the user can then shorten it, not lengthen it. Called again,
// it changes the limit (and keeps the key filter).
void LimitTyping(QLineEdit* box, int maxLength);
// The same for a box whose text is stored as the bytes of a record field:
// the length is counted in CP932 bytes (a double-byte character counts
// two).
void LimitTypingBytes(QLineEdit* box, int maxBytes);
// A box that holds one short value at a time: a character for which
// `starts` is true, given the text the key meets, replaces that text (typed
// or pasted alike) rather than joining it.
void StartsNewValue(QLineEdit* box, std::function<bool(char32_t c, const QString& text)> starts);
// A box of a number: it takes the digits only, narrow ones and the
// full-width ones a Japanese input method types, whether typed, pasted or
// dropped, and shows a full-width digit as the narrow digit it stands for
// (typed "１２７" shows "127", the number the program takes from it and
// shows once stored), so that a box as wide as its digits (FitDigits)
// shows every value it takes whole. Another character is refused.
void TakesDigits(QLineEdit* box);
// A box of a number written with more than the digits: it takes the
// digits and what `extra` names (NumberChar), narrow, and the full-width
// form of each such character a Japanese input method types ("Ａ", "．"),
// typed, pasted or dropped, shown as the narrow character it stands for,
// as in a box of digits (TakesDigits): typed "０．５" shows "0.5". Another
// character is refused.
enum NumberChar : unsigned {
  kNumberPoint = 1,    // the point of a fraction ("0.5")
  kNumberLetterA = 2,  // "A" or "a", a value the box names by that letter
};
void TakesDigitsAnd(QLineEdit* box, unsigned extra);
// A box of a hexadecimal number: the digits and the letters A to F and a
// to f, the full-width ones shown narrow as in TakesDigitsAnd ("１Ｆ" shows
// "1F").
void TakesHexDigits(QLineEdit* box);
// A box of a number that takes any character (the number read from it
// where it is used): a full-width digit, typed, pasted or dropped, shows as
// the narrow digit it stands for, as in a box of digits (TakesDigits), so
// that the box shows the number the program takes from it ("１２３" pasted
// shows "123").
void ShowsNarrowDigits(QLineEdit* box);
// The typing limit of `box` (0: none).
int TypingLimit(const QLineEdit* box);
// The widest value the user can type into `box` in `font`: its
// limit filled with the widest character it takes, as the box shows it (a
// digit in a box of digits; a full-width character where it takes one, two
// bytes of a limit in CP932 bytes). Empty for a box without a limit.
QString LongestTyped(const QLineEdit* box, const QFont& font);
// The widest text of at most `bytes` CP932 bytes in `font`, as LongestTyped
// measures a box's, each byte CP932 reads as no character counted as the
// replacement mark it shows as (FromUnit): the room a label keeps for a text
// of the device's (a program's name in 8 bytes) that it shows whole.
QString WidestCp932Text(const QFont& font, int bytes);
// The longest text of a line a box's value may be (in characters): a box
// that takes more (a file's path, the address of a web page, a pass phrase)
// scrolls its text within the width its window gives it.
inline constexpr int kLongestLine = 64;
// Whether `box` shows its longest value whole: every box the user types
// into (TakeAsTyped) with a limit of at most kLongestLine characters, but
// the text box of a list (the list's width is its own). Such a box is never
// narrower than its longest value, whatever its window's size: the widest
// value it takes (LongestTyped; its password character in a box of a
// password, as many as its limit), in its font, from its first display on
// and again as its font, its style or what it takes changes, at a desktop
// scale of 1.5 as at 1.
bool ShowsLongestWhole(const QLineEdit* box);
// The advance of `text` in `font`, as QFontMetrics gives it; each font and
// text measured once.
int TextAdvance(const QFont& font, const QString& text);
// The widest value `input` can put into a grid cell in `font`: a
// text box's LongestTyped; a list's widest item (blanks around it aside),
// or what its own text box takes when that is wider.
QString WidestValue(const QWidget* input, const QFont& font);
// Makes `box` as wide as `chars` digits need to show whole, with its frame
// and margins as its style draws them: no wider (a row of such boxes fits a
// small screen, where Qt's width for a text box would not), and never
// squeezed below that by a layout.
void FitDigits(QLineEdit* box, int chars);
// Makes `box` as wide as `chars` characters of the widest that CP932 holds
// need to show whole (in the box's font: a full-width character, or a wider
// one where the font has it), as FitDigits does for digits, and again each
// time the box's font or style changes: a box of a few characters of any
// kind shows its longest value whole ("２０２６").
void FitWidestChars(QLineEdit* box, int chars);

// Marks `box` as showing the cell of `grid` in row `row`, in the column of
// the channel chosen in `chooser` (its list index + 1): the box shows that
// cell's value whole (blanks around it aside). A check of the window reads
// the mark (properties kiptelCellGrid, kiptelCellRow, kiptelCellChooser).
// A list or a text box marked so also takes nothing from the user while
// `chooser` (a list) has no channel chosen (NeedsChannel). The grid keeps
// the boxes so marked (CellBoxes) and counts the marks made and taken back
// (a box marked for another grid) in its property kiptelCellBoxes, which so
// changes with each.
void ShowsCell(QWidget* box, QTableWidget* grid, int row, QWidget* chooser);
// The boxes and lists marked as showing a cell of `grid` (ShowsCell), in
// the order they were marked, those gone left out: known without a search
// of the window.
std::vector<QWidget*> CellBoxes(const QTableWidget* grid);
// A list that stores into the channel chosen in `chooser`: while no channel
// is chosen, a choice of the user's (keys, wheel, mouse) stores nothing, and
// the list goes back to showing nothing. A check of the window reads the
// mark (property kiptelListChooser).
void NeedsChannel(QComboBox* list, QComboBox* chooser);
// A text box that stores into the channel chosen in `chooser`: while no
// channel is chosen, it takes no typing, paste, drop or deletion of the
// user's (its text stays as the program set it, empty when the display
// emptied it), so that nothing is typed that goes nowhere.
void NeedsChannel(QLineEdit* box, QComboBox* chooser);
// Chooses in `list` the item that shows `cell`, blanks around either aside
// (an item may end in a blank that its grid cell does not keep: "無 ﾃﾞﾘﾐﾀ ");
// no item when none shows it.
void ChooseCellItem(QComboBox* list, const QString& cell);

using ControlHandler = std::function<void(const std::string& control)>;
// What a text box does with its text as it gets the focus: each box's own
// rule, chosen where the box is connected.
enum class OnFocus {
  // The caret stays where the click put it, and a click of the middle
  // button pastes there, selecting nothing; Tab and a label's shortcut key
  // select the whole text, as they do in every box (the toolkit's rule).
  KeepCaret,
  // The whole text is selected however the focus came, a click included,
  // so that what is typed next replaces it.
  SelectAll,
};
// Makes a text box do what `focus` says as the focus arrives (FocusArrives):
// the rule of a box whose handlers are connected otherwise than by WatchBox,
// which follows it too.
void FocusRule(QLineEdit* box, OnFocus focus);
// Connects a text box: every change of its text calls `onChange`, getting the
// focus does what `focus` says (FocusRule) and calls `onGotFocus`, losing it calls
// `onLostFocus` (any may be empty; a popup opened over the box, as its own
// menu, takes no focus from it, and the focus coming back from one, or from
// another window, is no getting it: FocusArrives).
void WatchBox(QLineEdit* box, OnFocus focus, ControlHandler onChange, ControlHandler onLostFocus,
              ControlHandler onGotFocus = {});
// Connects a list: every change of the chosen item calls `onClick`.
void WatchList(QComboBox* list, ControlHandler onClick);
// Connects an option button: becoming selected calls `onClick`.
void WatchOption(QRadioButton* option, ControlHandler onClick);

// A key filter of a text box: a typed character reaches the box only when
// `accept` takes its code (0..127; -1 for any other character, as a
// double-byte one); input-method text only when `accept` takes every
// character of it. A paste or a drop keeps the characters `accept` takes
// (TakeAsTyped). A full-width digit that `accept` refuses while it takes
// the narrow digit (a box of digits, of an address, of a code) is taken as
// that narrow digit and shown so, typed, pasted, dropped or given by an
// input method ("１２３" shows "123"), as in a box of digits (TakesDigits);
// not in a box of a password, which shows nothing of what it takes.
// What every box gets whatever its filter (its rule, from
// TakeAsTyped on): the keys without text, the editing and window keys
// (Backspace, Delete, Enter, Esc, Tab, the arrows, Home, End) and the
// editing shortcuts (copy, cut, paste, undo, select all) always reach it; a
// combination with Alt or Meta that names no menu or control types nothing
// (TypesNothing); a paste or a drop that brings no text (the clipboard holds
// none, its owner gone) changes nothing, by its keys, the box's own menu,
// the middle button or a drop (TakeAsTyped).
void FilterKeys(QLineEdit* box, std::function<bool(int key)> accept);
// A box whose own rule names a key: `key` does nothing in it (a list of
// numbers that refuses Backspace). A text box, or the text of an editable
// list.
void RefuseKey(QWidget* box, int key);
// True for a key pressed with Alt or Meta that would type a character: a
// combination that reaches a box names no menu or control (those take it
// before the box), and types nothing.
bool TypesNothing(const QKeyEvent* k);
// A key filter's rule: the control codes (below 32) and the digits.
bool DigitKey(int key);
// The same with the character itself (a text box, or the text of an
// editable list).
void FilterChars(QWidget* box, std::function<bool(char32_t c)> accept);
// Shows `text`, a number box's value brought into its range, in place of what
// the user is typing once the value is taken (Enter, or leaving the box);
// at once when the box's text was set by the program, not typed. An edit
// made meanwhile drops it. Every number box that clamps goes through here.
void ShowWhenTaken(QLineEdit* box, const QString& text);

}  // namespace kiptel::ui
