// Every message box, question, input box and file dialog of Kiptel2.
//
// Windows never call QMessageBox or QFileDialog themselves: they call Dialogs,
// which shows the real dialog, or hands the request to an installed answerer
// (tests script their answers; a request the script did not expect fails the
// test). Texts are UTF-8 QStrings; "\r\n" and a lone "\r" in a text are line
// breaks, as in the program's message tables.
//
// A program started with the environment variable KIPTEL_DIALOG_LOG set to a
// file path shows no dialog: each request is appended to that file as one
// line "<title>\t<text>" (line breaks written as \r and \n) and answered with
// its default button. End-to-end tests that start Kiptel2 as a process read
// the messages back from it.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace kiptel::ui {

enum class DlgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class DlgIcon { None, Critical, Question, Exclamation, Information };
enum class DlgAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };
enum class DlgKind { Message, Input, OpenFile, SaveFile };

struct DialogRequest {
  DlgKind kind = DlgKind::Message;
  QString title;
  QString text;             // message or input prompt
  DlgButtons buttons = DlgButtons::Ok;
  DlgIcon icon = DlgIcon::None;
  DlgAnswer defaultAnswer = DlgAnswer::Ok;
  bool systemModal = false;
  QString folder;           // file dialogs: initial folder
  QString filter;           // file dialogs: "desc|patterns|desc|patterns"
  QString defaultSuffix;    // save dialogs: added to a file name without "." (no dot)
  QString defaultText;      // input box
};

struct DialogResponse {
  DlgAnswer answer = DlgAnswer::Ok;
  QString text;       // chosen path or typed text; empty for cancel
  bool show = false;  // no answer: the window shows, for its user to answer
};

using DialogAnswerer = std::function<DialogResponse(const DialogRequest&)>;

class Dialogs {
 public:
  static DlgAnswer Message(QWidget* parent, const QString& text, const QString& title,
                           DlgButtons buttons = DlgButtons::Ok, DlgIcon icon = DlgIcon::None,
                           std::optional<DlgAnswer> defaultAnswer = std::nullopt, bool systemModal = false);
  // The window a dialog shown for `parent` stands over, centred on it:
  // `parent`, else the modal window in front, else the active window, else
  // the main window (no window is active between a dialog closing and the
  // window system giving the activation back: a box without an owner would
  // open in the middle of the screen, beyond a main window that does not
  // fill it); null before the main window shows.
  static QWidget* Owner(QWidget* parent);
  // The box Message shows for `r`, built but not shown (at least as wide as
  // its title needs; a long path in its text wrapped whole over its lines,
  // copied as it is); for the window tests.
  static std::unique_ptr<QMessageBox> MessageBox(QWidget* parent, const DialogRequest& r);
  // The critical, system-modal box titled "TQPlw" of the start-up and parameter mode.
  static void StartError(const QString& text);
  // Text typed, or nullopt on cancel. Its box takes what a user types or
  // pastes as the setup boxes do (TakeAsTyped), at most `maxBytes` CP932
  // bytes when above 0.
  static std::optional<QString> Input(QWidget* parent, const QString& prompt, const QString& title,
                                      const QString& defaultText = {}, bool masked = false, int maxBytes = 0);
  // mode 0 opens, 1 saves (asks before overwriting). Empty on cancel. A save
  // whose file name holds no "." gets "." + defaultSuffix (when given), as
  // the real dialog adds it before it asks about overwriting; a scripted
  // answer gets it too.
  static QString FileDialog(QWidget* parent, int mode, const QString& folder, const QString& filter,
                            const QString& defaultSuffix = {});
  // The dialog FileDialog shows, built but not shown; for the window tests.
  // Its list gives each file's type, size and time in the program's Japanese,
  // whatever the locale the program was started under.
  static std::unique_ptr<QFileDialog> FileDialogBox(QWidget* parent, int mode, const QString& folder,
                                                    const QString& filter, const QString& defaultSuffix = {});
  // path + "." + suffix when the file name of path holds no "." (and the
  // suffix is not empty), else path.
  static QString WithDefaultSuffix(const QString& path, const QString& suffix);

  // How many dialogs the program has asked for so far, whoever answered
  // them (the user, a script, the dialog log): a step after which it is
  // unchanged has said nothing.
  static int Asked();

  // Installs (or, with nullptr, removes) the answerer that replaces every dialog.
  static void SetAnswerer(DialogAnswerer answerer);

  // "desc|pat;pat|desc|pat" -> the name filters of a Qt file dialog.
  static QStringList QtNameFilters(const QString& filter);
  // Line breaks of the message tables as Qt shows them.
  static QString DisplayText(const QString& text);
};

// A scripted answerer for tests: each expected dialog, in order, with its
// answer. Anything unexpected is recorded in failures() and answered Cancel.
class DialogScript {
 public:
  struct Step {
    DlgKind kind;
    QString text;   // expected text; empty accepts any
    QString title;  // expected title; empty accepts any
    DialogResponse response;
  };
  DialogScript();   // installs itself
  ~DialogScript();  // removes itself
  DialogScript& Expect(DlgKind kind, const QString& text, const QString& title, DialogResponse response);
  DialogScript& ExpectMessage(const QString& text, const QString& title, DlgAnswer answer = DlgAnswer::Ok) {
    return Expect(DlgKind::Message, text, title, {answer, {}});
  }
  const QStringList& failures() const { return failures_; }
  const std::vector<DialogRequest>& seen() const { return seen_; }
  bool done() const { return steps_.empty(); }

 private:
  DialogResponse Answer(const DialogRequest& r);
  std::deque<Step> steps_;
  std::vector<DialogRequest> seen_;
  QStringList failures_;
};

}  // namespace kiptel::ui
