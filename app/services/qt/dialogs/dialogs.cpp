// Dialogs: the real Qt dialogs, the log-file answerer and the test script.
#include "app/services/qt/dialogs/dialogs.h"

#include "app/services/filecause.h"
#include "app/services/pathtext.h"
#include "app/services/qt/keys/keyrules.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/services/qt/windows/titlebar.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QFileDialog>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTextStream>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kiptel::ui {
namespace {

DialogAnswerer& InstalledAnswerer() {
  static DialogAnswerer answerer;
  return answerer;
}

QString Escaped(QString s) {
  s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
  s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
  return s;
}

// KIPTEL_DIALOG_LOG: record the request and answer its default.
std::optional<DialogResponse> LogAnswer(const DialogRequest& r) {
  const QByteArray path = qgetenv("KIPTEL_DIALOG_LOG");
  if (path.isEmpty()) return std::nullopt;
  QFile f(QString::fromLocal8Bit(path));
  if (f.open(QIODevice::Append | QIODevice::Text)) {
    QTextStream out(&f);
    out << Escaped(r.title) << '\t' << Escaped(r.text) << '\n';
  }
  DialogResponse resp;
  resp.answer = r.defaultAnswer;
  if (r.kind == DlgKind::Input) resp.text = r.defaultText;
  return resp;
}

int asked = 0;

std::optional<DialogResponse> Answered(const DialogRequest& r) {
  ++asked;
  if (InstalledAnswerer()) {
    DialogResponse a = InstalledAnswerer()(r);
    if (a.show) return std::nullopt;
    return a;
  }
  auto logged = LogAnswer(r);
  if (!logged && QGuiApplication::platformName() == QLatin1String("offscreen")) {
    // Nobody can answer a window nobody sees: an unanswered dialog without a
    // screen ends the program loudly instead of waiting for ever.
    std::fprintf(stderr, "unexpected dialog without a screen: %s: %s\n", qPrintable(r.title), qPrintable(r.text));
    std::abort();
  }
  return logged;
}

// The file list of a file dialog: the size, type and time columns in the
// program's Japanese. Qt writes them in the locale the program was started
// under ("plain text document", "14 Dec 2026"), which is English on a
// machine without a Japanese locale.
class JapaneseFileList : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || index.column() < 1 || index.column() > 3)
      return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QFileInfo info = files->fileInfo(source);
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    switch (index.column()) {
      case 1:
        return info.isDir() ? QString() : japanese.formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
      case 2:
        if (info.isDir()) return QStringLiteral("ﾌｫﾙﾀﾞｰ");
        return info.suffix().isEmpty() ? QStringLiteral("ﾌｧｲﾙ") : info.suffix() + QStringLiteral(" ﾌｧｲﾙ");
      default:
        return japanese.toString(files->lastModified(source), QStringLiteral("yyyy/MM/dd HH:mm"));
    }
  }
};

// The program's file dialog. An open dialog hands the program every name
// typed that stands in the folder, so that the program tells what it is in
// its own words: links that lead round in a circle or nowhere, and a device
// or FIFO named by a path that climbs past "/" ("../../../../dev/zero"),
// which Qt's own check calls "not found" although they are there. A folder
// typed is entered, and a name with nothing behind it gets Qt's "not found",
// as before. A save dialog takes only a name a file can be written under:
// a name whose folder is missing, or is a file, is refused in a box over
// the dialog that names that folder and says why, and so is a name under
// which something stands that is no plain file (a FIFO, a socket, a
// device, a folder reached by a way Qt's check does not follow, a link to
// one), named with its cause; the dialog stays for another name (before
// anything asks on: the question whether to replace a file, the slot
// picker). A folder that Qt's check sees is entered, as ever.
class ProgramFileDialog final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // The name typed that the dialog was accepted with past Qt's check (empty
  // when Qt's own check took the file).
  const QString& StandingName() const { return standing_; }

  void accept() override {
    if (fileMode() == ExistingFile) {
      standing_ = TypedNameThatStands();
      if (!standing_.isEmpty()) {
        QDialog::accept();
        return;
      }
    }
    if (acceptMode() == AcceptSave) {
      if (const QString refusal = WriteRefusal(); !refusal.isEmpty()) {
        Dialogs::Message(this, refusal, windowTitle(), DlgButtons::Ok, DlgIcon::Exclamation);
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  // The refusal of the one name a save dialog holds (as the program gets it,
  // with the default suffix) under which no file can be written: a folder
  // missing or no folder on its way (that folder and why), or something
  // under the name that is no plain file (the name and why), in the words of
  // the program's file messages; else empty.
  QString WriteRefusal() const {
    const QStringList chosen = selectedFiles();
    if (chosen.size() != 1 || chosen.first().isEmpty()) return {};
    if (QFileInfo(chosen.first()).isDir()) return {};  // Qt's to enter
    const std::filesystem::path file(
        QFile::encodeName(Dialogs::WithDefaultSuffix(chosen.first(), defaultSuffix())).toStdString());
    const std::optional<FileFailure> failure = WriteFailureAhead(file);
    if (!failure) return {};
    const std::string text = failure->cause == FileCause::NotAFile ? PathText(file) + "\r\n" + FileCauseText(*failure)
                                                                   : FolderAndCauseText(*failure, file);
    return QString::fromStdString(ShownText(text));
  }

  // The path of the name in the name box when something stands under it
  // that Qt's check would refuse (and is no folder); else empty.
  QString TypedNameThatStands() const {
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit == nullptr || !edit->isVisible()) return {};
    const QString text = edit->text();
    // (several names in quotes, and "~", are Qt's to resolve)
    if (text.isEmpty() || text.contains(QLatin1Char('"')) || text.startsWith(QLatin1Char('~'))) return {};
    const QStringList chosen = selectedFiles();
    if (chosen.size() == 1 && QFileInfo::exists(chosen.first())) return {};
    // (below the folder as the dialog names it, as Qt's own answer is)
    const QString path = QDir::isAbsolutePath(text) ? text : directory().path() + QLatin1Char('/') + text;
    const QByteArray native = QFile::encodeName(path);
    struct stat st{};
    if (::lstat(native.constData(), &st) != 0) return {};
    if (::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return path;
  }

  QString standing_;
};

DlgAnswer FirstButton(DlgButtons b) {
  switch (b) {
    case DlgButtons::YesNo:
    case DlgButtons::YesNoCancel:
      return DlgAnswer::Yes;
    case DlgButtons::RetryCancel:
      return DlgAnswer::Retry;
    case DlgButtons::AbortRetryIgnore:
      return DlgAnswer::Abort;
    default:
      return DlgAnswer::Ok;
  }
}

// A place where a line may break, which shows nothing (the zero-width space).
constexpr QChar kBreakHere(0x200B);
// A run of more characters than this between two places where a line may
// break (a file's name, a folder's in one script, a path in Latin letters)
// gets one between each two of its characters.
constexpr qsizetype kLongestUnbrokenRun = 16;

// `text` with a place to break between the characters of every long run that
// has none: a box wraps a long path whole over its lines instead of cutting
// it at its edge.
QString WrappableAnywhere(const QString& text) {
  QString out;
  out.reserve(text.size());
  QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
  qsizetype from = 0;
  while (from < text.size()) {
    qsizetype to = lines.toNextBoundary();
    if (to < 0 || to > text.size()) to = text.size();
    if (to - from > kLongestUnbrokenRun) {
      for (qsizetype i = from; i < to; ++i) {
        out += text[i];
        if (i + 1 >= to) break;
        const QChar next = text[i + 1];
        if (text[i].isHighSurrogate() || next.isLowSurrogate() || next.isMark() || text[i] == QLatin1Char('\n') ||
            next == QLatin1Char('\n'))
          continue;
        out += kBreakHere;
      }
    } else {
      out += QStringView(text).mid(from, to - from);
    }
    from = to;
  }
  return out;
}

QMessageBox::StandardButton ToQt(DlgAnswer a) {
  switch (a) {
    case DlgAnswer::Ok: return QMessageBox::Ok;
    case DlgAnswer::Cancel: return QMessageBox::Cancel;
    case DlgAnswer::Yes: return QMessageBox::Yes;
    case DlgAnswer::No: return QMessageBox::No;
    case DlgAnswer::Retry: return QMessageBox::Retry;
    case DlgAnswer::Abort: return QMessageBox::Abort;
    case DlgAnswer::Ignore: return QMessageBox::Ignore;
  }
  return QMessageBox::Ok;
}

}  // namespace

QWidget* Dialogs::Owner(QWidget* parent) {
  if (parent != nullptr) return parent;
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(top) != nullptr && top->isVisible()) return top;
  return nullptr;
}

QString Dialogs::DisplayText(const QString& text) {
  QString s = text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

std::unique_ptr<QMessageBox> Dialogs::MessageBox(QWidget* parent, const DialogRequest& r) {
  auto made = std::make_unique<QMessageBox>(parent);
  QMessageBox& box = *made;
  box.setWindowTitle(r.title);
  // A long path wraps whole within the box (a place to break between the
  // characters of a run that has none); a copy of the text takes none of
  // those places.
  box.setText(WrappableAnywhere(DisplayText(r.text)));
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    QObject::connect(clipboard, &QClipboard::dataChanged, &box, [clipboard] {
      const QString copied = clipboard->text();
      if (copied.contains(kBreakHere)) clipboard->setText(QString(copied).remove(kBreakHere));
    });
  }
  switch (r.icon) {
    case DlgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case DlgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case DlgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case DlgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case DlgIcon::None: break;
  }
  switch (r.buttons) {
    case DlgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case DlgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case DlgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case DlgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case DlgButtons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    case DlgButtons::AbortRetryIgnore:
      box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
      break;
  }
  box.setDefaultButton(ToQt(r.defaultAnswer));
  if (r.systemModal) box.setWindowModality(Qt::ApplicationModal);
  // The program's title whole in the title bar of a narrow box.
  KeepTitleWhole(&box);
  return made;
}

DlgAnswer Dialogs::Message(QWidget* parent, const QString& text, const QString& title, DlgButtons buttons,
                           DlgIcon icon, std::optional<DlgAnswer> defaultAnswer, bool systemModal) {
  DialogRequest r;
  r.kind = DlgKind::Message;
  r.title = title;
  r.text = text;
  r.buttons = buttons;
  r.icon = icon;
  r.defaultAnswer = defaultAnswer.value_or(FirstButton(buttons));
  r.systemModal = systemModal;
  if (auto a = Answered(r)) return a->answer;

  switch (MessageBox(Owner(parent), r)->exec()) {
    case QMessageBox::Ok: return DlgAnswer::Ok;
    case QMessageBox::Yes: return DlgAnswer::Yes;
    case QMessageBox::No: return DlgAnswer::No;
    case QMessageBox::Retry: return DlgAnswer::Retry;
    case QMessageBox::Abort: return DlgAnswer::Abort;
    case QMessageBox::Ignore: return DlgAnswer::Ignore;
    default:
      // Escape or the close box: the box's cancelling answer.
      if (buttons == DlgButtons::Ok) return DlgAnswer::Ok;
      if (buttons == DlgButtons::YesNo) return DlgAnswer::No;
      if (buttons == DlgButtons::AbortRetryIgnore) return DlgAnswer::Abort;
      return DlgAnswer::Cancel;
  }
}

void Dialogs::StartError(const QString& text) {
  Message(nullptr, text, QStringLiteral("TQPlw"), DlgButtons::Ok, DlgIcon::Critical, DlgAnswer::Ok, true);
}

std::optional<QString> Dialogs::Input(QWidget* parent, const QString& prompt, const QString& title,
                                      const QString& defaultText, bool masked, int maxBytes) {
  DialogRequest r;
  r.kind = DlgKind::Input;
  r.title = title;
  r.text = prompt;
  r.buttons = DlgButtons::OkCancel;
  r.defaultText = defaultText;
  if (auto a = Answered(r)) {
    if (a->answer == DlgAnswer::Cancel) return std::nullopt;
    return a->text;
  }
  QInputDialog dlg(Owner(parent));
  dlg.setWindowTitle(title);
  dlg.setLabelText(DisplayText(prompt));
  dlg.setInputMode(QInputDialog::TextInput);
  dlg.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  if (auto* box = dlg.findChild<QLineEdit*>()) {
    if (masked) MaskBox(box);
    TakeAsTyped(box);
    if (maxBytes > 0) LimitTypingBytes(box, maxBytes);
  }
  dlg.setTextValue(defaultText);
  // OK is the default button, ｷｬﾝｾﾙ the cancel button, captioned as the
  // program's other dialogs caption theirs, without the toolkit's
  // "キャンセル" and its icons (the dialog makes its buttons when it is
  // first measured).
  (void)dlg.sizeHint();
  if (auto* buttons = dlg.findChild<QDialogButtonBox*>()) {
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
      ok->setObjectName(QStringLiteral("cmdOk"));
      ok->setText(QStringLiteral("OK"));
      ok->setIcon(QIcon());
      DefaultButton(ok);
    }
    if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel)) {
      cancel->setObjectName(QStringLiteral("cmdCancel"));
      cancel->setText(QString::fromUtf8("ｷｬﾝｾﾙ"));
      cancel->setIcon(QIcon());
      CancelButton(cancel);
    }
  }
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.textValue();
}

QStringList Dialogs::QtNameFilters(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The description keeps its own text; Qt takes the patterns from the
    // last parenthesised group.
    out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return out;
}

QString Dialogs::WithDefaultSuffix(const QString& path, const QString& suffix) {
  if (path.isEmpty() || suffix.isEmpty()) return path;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (path.indexOf(QLatin1Char('.'), slash + 1) >= 0) return path;
  return path + QLatin1Char('.') + suffix;
}

QString Dialogs::FileDialog(QWidget* parent, int mode, const QString& folder, const QString& filter,
                            const QString& defaultSuffix) {
  DialogRequest r;
  r.kind = mode == 0 ? DlgKind::OpenFile : DlgKind::SaveFile;
  r.folder = folder;
  r.filter = filter;
  if (mode != 0) r.defaultSuffix = defaultSuffix;
  r.buttons = DlgButtons::OkCancel;
  r.defaultAnswer = DlgAnswer::Cancel;
  if (auto a = Answered(r)) {
    if (a->answer == DlgAnswer::Cancel) return {};
    return WithDefaultSuffix(a->text, r.defaultSuffix);
  }

  std::unique_ptr<QFileDialog> box = FileDialogBox(Owner(parent), mode, folder, filter, r.defaultSuffix);
  QFileDialog& dlg = *box;
  if (dlg.exec() != QDialog::Accepted) return {};
  if (const auto* own = dynamic_cast<const ProgramFileDialog*>(&dlg); own != nullptr && !own->StandingName().isEmpty())
    return own->StandingName();
  const QStringList files = dlg.selectedFiles();
  return files.isEmpty() ? QString() : WithDefaultSuffix(files.first(), r.defaultSuffix);
}

std::unique_ptr<QFileDialog> Dialogs::FileDialogBox(QWidget* parent, int mode, const QString& folder,
                                                    const QString& filter, const QString& defaultSuffix) {
  auto dlg = std::make_unique<ProgramFileDialog>(parent);
  // Qt's own dialog, never the desktop's: the program's checks of a name
  // typed and the rules of its name box are the dialog's, on every desktop.
  dlg->setOption(QFileDialog::DontUseNativeDialog);
  dlg->setProxyModel(new JapaneseFileList(dlg.get()));
  // The name box takes a file's name as the keys type it: no control
  // character, pasted or dropped either.
  TakeAsTypedInQtDialog(dlg.get());
  // The size, type and time columns as wide as their texts (Qt sizes them
  // for English texts, "128.88 GB", "mp3Folder"), so that "100 バイト",
  // "mnt3 ﾌｧｲﾙ" and a date show whole.
  if (auto* view = dlg->findChild<QTreeView*>(QStringLiteral("treeView")))
    for (int column = 1; column <= 3; ++column)
      view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  // The side list at least as wide as its widest entry ("コンピュータ").
  if (auto* side = dlg->findChild<QListView*>(QStringLiteral("sidebar")); side != nullptr && side->model() != nullptr) {
    int widest = 0;
    for (int row = 0; row < side->model()->rowCount(side->rootIndex()); ++row)
      widest = std::max(widest, side->sizeHintForIndex(side->model()->index(row, 0, side->rootIndex())).width());
    if (widest > 0) side->setMinimumWidth(widest + 2 * side->frameWidth() + 2 * side->spacing());
  }
  dlg->setDirectory(folder);
  // The type list shows each description as the program words it, which
  // names its patterns already ("ｾｯﾄｱｯﾌﾟﾌｧｲﾙ(*.cfg5;*.cfg4;...)"): Qt's own
  // copy of them after it would cut the text on a small screen.
  dlg->setOption(QFileDialog::HideNameFilterDetails);
  dlg->setNameFilters(QtNameFilters(filter));
  if (mode == 0) {
    dlg->setAcceptMode(QFileDialog::AcceptOpen);
    dlg->setFileMode(QFileDialog::ExistingFile);
  } else {
    dlg->setAcceptMode(QFileDialog::AcceptSave);
    dlg->setFileMode(QFileDialog::AnyFile);
    dlg->setDefaultSuffix(defaultSuffix);
  }
  return dlg;
}

int Dialogs::Asked() { return asked; }

void Dialogs::SetAnswerer(DialogAnswerer answerer) { InstalledAnswerer() = std::move(answerer); }

DialogScript::DialogScript() {
  Dialogs::SetAnswerer([this](const DialogRequest& r) { return Answer(r); });
}

DialogScript::~DialogScript() { Dialogs::SetAnswerer(nullptr); }

DialogScript& DialogScript::Expect(DlgKind kind, const QString& text, const QString& title,
                                   DialogResponse response) {
  steps_.push_back({kind, text, title, std::move(response)});
  return *this;
}

DialogResponse DialogScript::Answer(const DialogRequest& r) {
  seen_.push_back(r);
  if (steps_.empty()) {
    failures_ << QStringLiteral("unexpected dialog: [%1] %2").arg(r.title, r.text);
    return {DlgAnswer::Cancel, {}};
  }
  Step step = steps_.front();
  steps_.pop_front();
  if (step.kind != r.kind || (!step.text.isEmpty() && step.text != r.text) ||
      (!step.title.isEmpty() && step.title != r.title)) {
    failures_ << QStringLiteral("dialog mismatch: got [%1] %2, expected [%3] %4")
                     .arg(r.title, r.text, step.title, step.text);
    return {DlgAnswer::Cancel, {}};
  }
  return step.response;
}

}  // namespace kiptel::ui
