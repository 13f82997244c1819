// The program's private Temp folder; see tempfolder.h.
#include "app/services/tempfolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "app/services/filecause.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"

namespace kiptel {

namespace fs = std::filesystem;

bool PrepareTempFolder(const fs::path& tempDir, FileFailure* why) {
  auto fail = [why](const FileFailure& f) {
    if (why) *why = f;
    return false;
  };
  if (tempDir.empty()) return fail(Failure(FileCause::NotFound));
  std::error_code ec;
  fs::create_directories(tempDir, ec);
  struct stat st {};
  // (a folder on its way that is not there, or is a file, is named as
  // that folder, as a write into it names it)
  if (::lstat(tempDir.c_str(), &st) != 0) return fail(FailureOfWrite(ec ? ec.value() : errno, tempDir));
  // A link is not followed: where it leads is not the program's to decide.
  if (!S_ISDIR(st.st_mode)) return fail(Failure(FileCause::NotAFolder));
  // Another user's folder stays as it is: made private, it would still be
  // that user's, who could replace what the program puts there.
  if (st.st_uid != ::geteuid()) return fail(Failure(FileCause::OtherOwner));
  if ((st.st_mode & 07777) == 0700) return true;
  if (::chmod(tempDir.c_str(), 0700) != 0) return fail(FailureOfErrno(errno, tempDir));
  return true;
}

std::string TempFolderMessage(const fs::path& tempDir, const FileFailure& why) {
  return FileFailureMessage(Utf8ToCp932Lossy("作業用ﾌｫﾙﾀﾞを使用できませんでした。\r\n次のﾌｫﾙﾀﾞを確認して下さい。"),
                            tempDir, why);
}

FileFailure TempFolderFailure(const fs::path& tempDir) {
  // (Put right in between: what the refusal met is the likeliest.)
  FileFailure why = Failure(FileCause::NotAFolder);
  PrepareTempFolder(tempDir, &why);
  return why;
}

std::string TempFolderMessage(const fs::path& tempDir) { return TempFolderMessage(tempDir, TempFolderFailure(tempDir)); }

int RemoveLeftoverWorkFolders(const fs::path& tempDir) {
  return RemoveAbandonedFolders(tempDir,
                                [](std::string_view name) { return IsHeldFolderName(name, kMaintReadFolderPrefix); });
}

}  // namespace kiptel
