// Causes of file failures as the user reads them; see filecause.h.
#include "app/services/filecause.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>

#include "app/services/pathtext.h"
#include "platform/cp932.h"

namespace kiptel {
namespace {

// A name that does not lead to a file: tells a link that leads round in a
// circle and one that leads nowhere from a name that is not there at all.
FileCause MissingCause(const std::filesystem::path& path) {
  struct stat st{};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return FileCause::NotFound;
  return ::stat(path.c_str(), &st) != 0 && errno == ELOOP ? FileCause::LinkLoop : FileCause::DanglingLink;
}

// A write past the size a file of this process may reach (EFBIG: the
// file-size limit, "ulimit -f"): the file is too large for the limit in
// force, which is told when there is one (else the file system's own
// largest file was reached, a size it does not tell).
FileFailure LimitReached() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return Failure(FileCause::TooLarge);
  return {FileCause::TooLarge, 0, static_cast<std::uintmax_t>(limit.rlim_cur), {}};
}

}  // namespace

FileFailure FailureOfErrno(int err, const std::filesystem::path& path) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return Failure(MissingCause(path));
    case ELOOP: return Failure(FileCause::LinkLoop);
    case EISDIR:
    case ENXIO:
    case ENODEV: return Failure(FileCause::NotAFile);
    case EACCES:
    case EPERM: return Failure(FileCause::NoPermission);
    case ENOSPC:
    case EDQUOT: return Failure(FileCause::DiskFull);
    case EFBIG: return LimitReached();
    case EROFS: return Failure(FileCause::ReadOnly);
    case EIO: return Failure(FileCause::IoError);
    default: return {FileCause::System, err, 0, {}};
  }
}

std::optional<FileFailure> FolderFailureOf(const std::filesystem::path& file) {
  std::filesystem::path missing;
  for (std::filesystem::path folder = file.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    struct stat st{};
    if (::stat(folder.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return FileFailure{FileCause::NotAFolder, 0, 0, folder};
      break;
    }
    if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
    missing = folder;
    if (folder == folder.parent_path()) break;
  }
  if (missing.empty()) return std::nullopt;
  return FileFailure{FileCause::FolderNotFound, 0, 0, missing};
}

FileFailure FailureOfWrite(int err, const std::filesystem::path& file) {
  if (err == ENOENT || err == ENOTDIR)
    if (std::optional<FileFailure> folder = FolderFailureOf(file)) return *std::move(folder);
  // The file is there and so is its folder, yet a file could not be made in
  // it (the new file written beside, which takes the name when whole): the
  // folder takes no new file.
  struct stat st{};
  if (err == ENOENT && !file.empty() && ::stat(file.c_str(), &st) == 0)
    return FileFailure{FileCause::NoNewFile, 0, 0, file.parent_path()};
  return FailureOfErrno(err, file);
}

std::optional<FileFailure> WriteFailureAhead(const std::filesystem::path& file) {
  if (std::optional<FileFailure> folder = FolderFailureOf(file)) return folder;
  // (a link that leads nowhere, or round in a circle, is replaced itself)
  struct stat st{};
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Failure(FileCause::NotAFile);
  return std::nullopt;
}

std::optional<FileFailure> ReadFailureAhead(const std::filesystem::path& file) {
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0) return FailureOfErrno(errno, file);
  if (!S_ISREG(st.st_mode)) return Failure(FileCause::NotAFile);
  return std::nullopt;
}

FileFailure FailureOfRead(FileReadStatus status, int err, std::uintmax_t limit, const std::filesystem::path& path) {
  switch (status) {
    case FileReadStatus::Missing: return err != 0 ? FailureOfErrno(err, path) : Failure(MissingCause(path));
    case FileReadStatus::NotRegular: return Failure(FileCause::NotAFile);
    case FileReadStatus::TooLarge: return {FileCause::TooLarge, 0, limit, {}};
    case FileReadStatus::Ok:
    case FileReadStatus::Error: break;
  }
  return FailureOfErrno(err, path);
}

FileFailure FailureOfAesCrypt(AesCryptStatus status, const AesCryptFileIo& io, std::uintmax_t limit,
                              const std::filesystem::path& path) {
  switch (status) {
    case AesCryptStatus::IoError:
      return io.writing ? FailureOfWrite(io.err, path) : FailureOfRead(io.read, io.err, limit, path);
    // A file that ends inside its header or payload, or whose last bytes
    // cannot be the end of a whole file (the size byte of its last block out
    // of range: what a cut at a block's end leaves), was cut short.
    case AesCryptStatus::Truncated:
    case AesCryptStatus::Malformed: return Failure(io.bytes == 0 ? FileCause::Empty : FileCause::CutShort);
    case AesCryptStatus::NotAesCrypt:
    case AesCryptStatus::UnsupportedVersion:
    case AesCryptStatus::Damaged: return Failure(io.bytes == 0 ? FileCause::Empty : FileCause::NotItsFormat);
    case AesCryptStatus::WrongPassword:
    case AesCryptStatus::BadPassword: return Failure(FileCause::WrongPassword);
    // A whole file under its password, then bytes of zero: nothing is cut
    // short or altered, the file holds more than its contents.
    case AesCryptStatus::TrailingZeros: {
      FileFailure f = Failure(FileCause::ExtraBytes);
      f.extra = io.extra;
      return f;
    }
    case AesCryptStatus::Ok:
    case AesCryptStatus::CryptoError: break;
  }
  return {FileCause::System, io.err, 0, {}};
}

std::string FileCauseText(const FileFailure& f) {
  switch (f.cause) {
    case FileCause::NotFound: return Cp("ﾌｧｲﾙが見つかりません。");
    case FileCause::DanglingLink: return Cp("ﾘﾝｸ先のﾌｧｲﾙがありません。");
    case FileCause::LinkLoop: return Cp("ﾘﾝｸが循環しています。");
    case FileCause::NotAFile: return Cp("通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。");
    case FileCause::NoPermission: return Cp("ｱｸｾｽが許可されていません。");
    case FileCause::TooLarge:
      if (f.limit == 0) return Cp("ﾌｧｲﾙが大きすぎます。");
      return Cp("ﾌｧｲﾙが大きすぎます(上限 " + std::to_string(f.limit) + "ﾊﾞｲﾄ)。");
    case FileCause::Empty: return Cp("ﾌｧｲﾙが空です。");
    case FileCause::CutShort: return Cp("ﾌｧｲﾙが途中で切れています。");
    case FileCause::ExtraBytes:
      if (f.extra == 0) return Cp("ﾌｧｲﾙの終わりに余分なﾃﾞｰﾀがあります。");
      return Cp("ﾌｧｲﾙの終わりに余分なﾃﾞｰﾀがあります(" + std::to_string(f.extra) + "ﾊﾞｲﾄ)。");
    case FileCause::NotItsFormat: return Cp("ﾌｧｲﾙの形式が正しくありません。");
    case FileCause::DiskFull: return Cp("ﾃﾞｨｽｸの空き容量が足りません。");
    case FileCause::ReadOnly: return Cp("読み取り専用の場所です。");
    case FileCause::WrongPassword: return Cp("ﾊﾟｽﾜｰﾄﾞが一致しないか、ﾌｧｲﾙが壊れています。");
    case FileCause::NotAFolder: return Cp("ﾌｫﾙﾀﾞではありません(ﾌｧｲﾙまたはﾘﾝｸ)。");
    case FileCause::FolderNotFound: return Cp("ﾌｫﾙﾀﾞが見つかりません。");
    case FileCause::NoNewFile: return Cp("このﾌｫﾙﾀﾞには新しいﾌｧｲﾙを作れません。");
    case FileCause::IoError: return Cp("ﾃﾞｨｽｸまたは装置で入出力ｴﾗｰが発生しました。");
    case FileCause::OtherOwner: return Cp("他のﾕｰｻﾞｰのﾌｫﾙﾀﾞです。");
    case FileCause::System: break;
  }
  return Cp("ｼｽﾃﾑｴﾗｰが発生しました(ｴﾗｰ番号 " + std::to_string(f.err) + ")。");
}

namespace {

// The folder a failure tells, on a line of its own before the cause; nothing
// when it tells none.
bool TellsFolder(const FileFailure& f) {
  return !f.folder.empty() && (f.cause == FileCause::FolderNotFound || f.cause == FileCause::NotAFolder ||
                               f.cause == FileCause::NoNewFile);
}

}  // namespace

std::string FileAndCauseUtf8(const std::filesystem::path& file, const FileFailure& failure) {
  std::string text = PathUtf8(file);
  if (TellsFolder(failure) && failure.folder != file) text += "\r\n" + PathUtf8(failure.folder);
  return text + "\r\n" + Cp932ToUtf8Lossy(FileCauseText(failure));
}

std::string FolderAndCauseText(const FileFailure& failure, const std::filesystem::path& file) {
  if (TellsFolder(failure) && failure.folder != file) return PathText(failure.folder) + "\r\n" + FileCauseText(failure);
  return FileCauseText(failure);
}

std::string FileFailureMessage(std::string_view headline, const std::filesystem::path& file,
                               const FileFailure& failure) {
  std::string text(headline);
  if (!file.empty()) text += "\r\n" + PathText(file);
  return text + "\r\n" + FolderAndCauseText(failure, file);
}

std::string FileSetFailureMessage(std::string_view headline, const std::filesystem::path& chosen,
                                  const std::filesystem::path& failed, const FileFailure& failure) {
  std::string text(headline);
  text += "\r\n" + PathText(chosen);
  if (TellsFolder(failure)) {
    if (failure.folder != chosen) text += "\r\n" + PathText(failure.folder);
  } else if (!failed.empty() && failed != chosen) {
    text += "\r\n" + Cp("次のﾌｧｲﾙを書き込めませんでした。") + "\r\n" + PathText(failed);
  }
  return text + "\r\n" + FileCauseText(failure);
}

}  // namespace kiptel
