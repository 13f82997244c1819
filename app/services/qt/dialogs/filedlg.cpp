// File dialogs of Kiptel2.
#include "app/services/qt/dialogs/filedlg.h"

#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/filecause.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/setupdata/progfile_check.h"
#include "platform/cp932.h"
#include "platform/readfile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kiptel::ui {

const char* const kSetupOpenFilter =
    "ｾｯﾄｱｯﾌﾟﾌｧｲﾙ(*.cfg5;*.cfg4;*.cfg3;*.cfg2;*.cfg)|*.cfg5;*.cfg4;*.cfg3;*.cfg2;*.cfg|すべてのﾌｧｲﾙ(*.*)|*.*";
const char* const kSetupSaveFilter = "ｾｯﾄｱｯﾌﾟﾌｧｲﾙ(*.cfg5)|*.cfg5";
const char* const kMaintFilter = "ﾒﾝﾃﾅﾝｽﾌｧｲﾙ(*.mnt3;*.mnt2;*.mnt)|*.mnt3;*.mnt2;*.mnt|すべてのﾌｧｲﾙ(*.*)|*.*";
const char* const kDumpFilter = "ﾀﾞﾝﾌﾟﾃﾞｰﾀﾌｧｲﾙ(*.dmp)|*.dmp|すべてのﾌｧｲﾙ(*.*)|*.*";
const char* const kCsvFilter = "CSVﾌｧｲﾙ(*.csv)|*.csv|すべてのﾌｧｲﾙ(*.*)|*.*";
const char* const kAnyFilter = "すべてのﾌｧｲﾙ(*.*)|*.*";
const char* const kZipFilter = "ZIPﾌｧｲﾙ(*.zip)|*.zip|すべてのﾌｧｲﾙ(*.*)|*.*";
const char* const kProgramFilter = "ﾌﾟﾛｸﾞﾗﾑﾌｧｲﾙ(*.pgm)|*.pgm|すべてのﾌｧｲﾙ(*.*)|*.*";

namespace {

QString Folder(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The relative folder "Data", resolved against the working folder.
const QString kRelativeData = QStringLiteral("Data");

}  // namespace

QString ShowFileDialog(int mode, const QString& folder, const QString& filter, const QString& defaultSuffix) {
  LongOpFrame* frame = LongOpFrame::Current();
  QString path = Dialogs::FileDialog(nullptr, mode, folder, filter, defaultSuffix);
  if (frame) frame->BringMainToFront();
  return path;
}

QString SelectSetupFile(int mode) {
  return ShowFileDialog(mode, Folder(App().paths.DataDir), U(mode == 0 ? kSetupOpenFilter : kSetupSaveFilter));
}

QString SelectMaintFile(int mode) {
  return ShowFileDialog(mode, Folder(App().paths.DataDir), U(kMaintFilter), QStringLiteral("mnt3"));
}

QString SelectDumpFileOpen() { return ShowFileDialog(1, Folder(App().paths.DataDir), U(kDumpFilter)); }

QString SelectDumpFileSave() { return ShowFileDialog(0, Folder(App().paths.DataDir), U(kDumpFilter)); }

QString SelectCsvFile(int mode) { return ShowFileDialog(mode, kRelativeData, U(kCsvFilter)); }

CsvFileRead ReadCsvFile(const std::filesystem::path& path, std::string& text, FileFailure* why) {
  int err = 0;
  const FileReadStatus status = ReadRegularFile(path, kMaxCsvFileSize, text, &err);
  // A file without a byte would pass the check with no line and leave the
  // table reset: it is refused as empty instead.
  const FileFailure failure = status != FileReadStatus::Ok ? FailureOfRead(status, err, kMaxCsvFileSize, path)
                              : text.empty()               ? Failure(FileCause::Empty)
                                                           : FileFailure{};
  if (status == FileReadStatus::Ok && !text.empty()) return CsvFileRead::Read;
  if (why) *why = failure;
  return failure.cause == FileCause::NotFound ? CsvFileRead::Missing : CsvFileRead::Unreadable;
}

std::string CsvFileUnreadableText(const std::filesystem::path& path, const FileFailure& why) {
  return FileFailureMessage(Cp("ﾌｧｲﾙを読み込めませんでした。ｾｯﾄｱｯﾌﾟ情報は変更していません。"), path, why);
}

std::string CsvFileUnwrittenText(const std::filesystem::path& path, const FileFailure& why) {
  return FileFailureMessage(Cp("異常終了"), path, why);
}

std::string CsvEntryUnwritableText(int number) {
  return Cp("異常終了\r\nNo." + std::to_string(number) +
            "のﾃﾞｰﾀは、CSVﾌｧｲﾙに書けない文字(ｶﾝﾏなど)か、読込で受け付けない値を含んでいるため、出力できません。");
}

QString SelectAnyDataFile() { return ShowFileDialog(0, kRelativeData, U(kAnyFilter)); }

QString SelectZipFile() { return ShowFileDialog(1, kRelativeData, U(kZipFilter)); }

bool ConfirmReplace(QWidget* parent, const QString& path) {
  const QFileInfo info(path);
  // Only a file is replaced: what is there and is no file (a folder, a FIFO,
  // a device) the writing refuses with its cause, without a question first.
  const bool danglingLink = info.isSymLink() && !info.exists();
  if (!info.isFile() && !danglingLink) return true;
  // The save dialog's own question (Qt's Japanese text).
  const QString text = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                           .arg(info.fileName());
  const QString title = LongOpFrame::Current() ? LongOpFrame::Current()->AppTitle() : FromCp932(App().AppTitle);
  return Dialogs::Message(parent, text, title, DlgButtons::YesNo, DlgIcon::Exclamation, DlgAnswer::No) ==
         DlgAnswer::Yes;
}

QString SelectProgramFile(int mode, int kind) {
  if (kind != 0 && kind != 1 && kind != 8) return {};
  const auto& paths = App().paths;
  const QString path = ShowFileDialog(mode, Folder(kind == 1 ? paths.BootDir : paths.PgmDir), U(kProgramFilter));
  if (path.isEmpty()) return {};
  ProgramFileCheck check = CheckProgramFile(mode, kind, path.toStdString());
  if (check.code != 0) {
    // A file that stands but cannot be read (or, for a read from the device,
    // written), and an image that is not its list's size, are named with
    // their cause, before the slot is confirmed.
    if (!check.message.empty()) {
      ShowErrText(check.message);
    } else {
      ShowErrMsg(check.code);
    }
    return {};
  }
  return QString::fromStdString(check.base);
}

}  // namespace kiptel::ui
