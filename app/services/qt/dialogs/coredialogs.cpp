// CP932 requests of the core shown through ui::Dialogs.
#include "app/services/qt/dialogs/coredialogs.h"

#include <QApplication>

#include "app/services/pathtext.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "platform/cp932.h"

namespace kiptel::ui {

// The program's text as a window shows it, file names as typed (pathtext.h).
QString FromCp932(const std::string& bytes) { return QString::fromStdString(ShownText(bytes)); }

QString FromUnit(const std::string& bytes) { return QString::fromStdString(ShownUnitText(bytes)); }

// Gives back a string in every case, so the caller isn't told when a character had no CP932 form.
// Text that must be refused instead has to be checked beforehand, as TextArea::RefusedChars does
// with Utf8ToCp932.
std::string ToCp932(const QString& text) { return Utf8ToCp932Lossy(text.toStdString()); }

namespace {

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// added later; the return after it serves only a value outside the enumerators.
DlgButtons ToButtons(MsgButtons b) {
  switch (b) {
    case MsgButtons::Ok: return DlgButtons::Ok;
    case MsgButtons::OkCancel: return DlgButtons::OkCancel;
    case MsgButtons::YesNo: return DlgButtons::YesNo;
    case MsgButtons::YesNoCancel: return DlgButtons::YesNoCancel;
    case MsgButtons::RetryCancel: return DlgButtons::RetryCancel;
    case MsgButtons::AbortRetryIgnore: return DlgButtons::AbortRetryIgnore;
  }
  return DlgButtons::Ok;
}

DlgIcon ToIcon(MsgIcon i) {
  switch (i) {
    case MsgIcon::None: return DlgIcon::None;
    case MsgIcon::Critical: return DlgIcon::Critical;
    case MsgIcon::Question: return DlgIcon::Question;
    case MsgIcon::Exclamation: return DlgIcon::Exclamation;
    case MsgIcon::Information: return DlgIcon::Information;
  }
  return DlgIcon::None;
}

// The answer of button `index` (0 the first) of a button set.
DlgAnswer NthButton(DlgButtons b, int index) {
  // The order within each list is what a request's button index counts by, so it must not be
  // rearranged: index 2 of YesNoCancel is Cancel.
  static const DlgAnswer kOk[] = {DlgAnswer::Ok};
  static const DlgAnswer kOkCancel[] = {DlgAnswer::Ok, DlgAnswer::Cancel};
  static const DlgAnswer kYesNo[] = {DlgAnswer::Yes, DlgAnswer::No};
  static const DlgAnswer kYesNoCancel[] = {DlgAnswer::Yes, DlgAnswer::No, DlgAnswer::Cancel};
  static const DlgAnswer kRetryCancel[] = {DlgAnswer::Retry, DlgAnswer::Cancel};
  static const DlgAnswer kAri[] = {DlgAnswer::Abort, DlgAnswer::Retry, DlgAnswer::Ignore};
  // `n` must be the length of the list, which the pointer no longer carries. An index outside it
  // falls back to the first button: index 2 with YesNo fails 2 < 2 and gives Yes.
  auto pick = [index](const DlgAnswer* list, int n) { return list[index >= 0 && index < n ? index : 0]; };
  switch (b) {
    case DlgButtons::Ok: return pick(kOk, 1);
    case DlgButtons::OkCancel: return pick(kOkCancel, 2);
    case DlgButtons::YesNo: return pick(kYesNo, 2);
    case DlgButtons::YesNoCancel: return pick(kYesNoCancel, 3);
    case DlgButtons::RetryCancel: return pick(kRetryCancel, 2);
    case DlgButtons::AbortRetryIgnore: return pick(kAri, 3);
  }
  return DlgAnswer::Ok;
}

std::int16_t ToCode(DlgAnswer a) {
  switch (a) {
    case DlgAnswer::Ok: return kAnswerOk;
    case DlgAnswer::Cancel: return kAnswerCancel;
    case DlgAnswer::Abort: return kAnswerAbort;
    case DlgAnswer::Retry: return kAnswerRetry;
    case DlgAnswer::Ignore: return kAnswerIgnore;
    case DlgAnswer::Yes: return kAnswerYes;
    case DlgAnswer::No: return kAnswerNo;
  }
  return kAnswerOk;
}

}  // namespace

// The ui:: is needed: inside this class plain Dialogs names the base, kiptel::Dialogs. A box
// closed without a button still yields a code, as ui::Dialogs::Message turns that into the set's
// cancelling answer (No for YesNo).
std::int16_t CoreDialogs::Message(const MessageRequest& req) {
  const DlgButtons buttons = ToButtons(req.buttons);
  return ToCode(ui::Dialogs::Message(QApplication::activeWindow(), FromCp932(req.text), FromCp932(req.title), buttons,
                                 ToIcon(req.icon), NthButton(buttons, req.defaultButton), req.systemModal));
}

std::optional<std::string> CoreDialogs::Input(const InputRequest& req) {
  // With no active window the parent is null, and ui::Dialogs::Owner looks for another. A maxBytes
  // of 0 or less sets no limit on typing.
  auto text = ui::Dialogs::Input(QApplication::activeWindow(), FromCp932(req.prompt), FromCp932(req.title),
                             FromCp932(req.initial), req.masked, req.maxBytes);
  // Nullopt means cancelled; OK on an empty box returns an empty string, and callers must keep the
  // two apart.
  if (!text) return std::nullopt;
  return ToCp932(*text);
}

std::optional<std::string> CoreDialogs::File(const FileDialogRequest& req) {
  // The folder, like the path returned, is passed as UTF-8 and not through the CP932 conversions,
  // so a name that CP932 cannot hold survives; only the filter is program text.
  QString path = ui::Dialogs::FileDialog(QApplication::activeWindow(), req.mode == FileDialogMode::Open ? 0 : 1,
                                     QString::fromStdString(req.initialFolder), FromCp932(req.filter));
  // A cancelled dialog comes back as an empty path.
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

}  // namespace kiptel::ui
