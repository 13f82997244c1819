// File-failure causes: every hostile file a user can name reads as one
// Japanese sentence, and no system text in English reaches the user.
#include <cerrno>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/services/errmsg.h"
#include "app/services/filecause.h"
#include "app/services/workfile.h"
#include "platform/aescrypt.h"
#include "platform/cp932.h"
#include "platform/readfile.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_refusal.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

using testing::Hostile;

using testing::HasEnglishWord;

TEST(FileCause, HostileFilesReadAsTheirCause) {
  testing::TempFolder dir("kiptel-cause");
  struct Row {
    Hostile kind;
    FileCause cause;
    const char* text;
  } const rows[] = {
      {Hostile::Fifo, FileCause::NotAFile, "通常のﾌｧｲﾙではありません"},
      {Hostile::DevZero, FileCause::NotAFile, "通常のﾌｧｲﾙではありません"},
      {Hostile::Folder, FileCause::NotAFile, "通常のﾌｧｲﾙではありません"},
      {Hostile::LinkLoop, FileCause::LinkLoop, "ﾘﾝｸが循環しています"},
      {Hostile::Huge, FileCause::TooLarge, "ﾌｧｲﾙが大きすぎます(上限 1024ﾊﾞｲﾄ)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::HostileName(r.kind));
    const auto path = dir.path / testing::HostileName(r.kind);
    testing::MakeHostile(path, r.kind, "text");
    std::string bytes;
    int err = 0;
    const FileReadStatus st = ReadRegularFile(path, 1024, bytes, &err);
    const FileFailure f = FailureOfRead(st, err, 1024, path);
    EXPECT_EQ(f.cause, r.cause);
    const std::string text = Cp932ToUtf8Lossy(FileFailureMessage(Cp("読めません。"), path, f));
    testing::ExpectFileRefusal(text, path);
    EXPECT_NE(text.find(r.text), std::string::npos) << text;
  }
  // A name that is not there, and a link whose target is gone.
  std::string bytes;
  int err = 0;
  FileReadStatus st = ReadRegularFile(dir.path / "none", 1024, bytes, &err);
  EXPECT_EQ(FailureOfRead(st, err, 1024, dir.path / "none").cause, FileCause::NotFound);
  std::filesystem::create_symlink("gone", dir.path / "dangling");
  st = ReadRegularFile(dir.path / "dangling", 1024, bytes, &err);
  EXPECT_EQ(FailureOfRead(st, err, 1024, dir.path / "dangling").cause, FileCause::DanglingLink);
  // A name found missing by a look that kept no error number: a link that
  // leads round in a circle is still told as such, not as one leading nowhere.
  EXPECT_EQ(FailureOfRead(FileReadStatus::Missing, 0, 1024, dir.path / testing::HostileName(Hostile::LinkLoop)).cause,
            FileCause::LinkLoop);
  EXPECT_EQ(FailureOfRead(FileReadStatus::Missing, 0, 1024, dir.path / "dangling").cause, FileCause::DanglingLink);
  EXPECT_EQ(FailureOfRead(FileReadStatus::Missing, 0, 1024, dir.path / "none").cause, FileCause::NotFound);
  // The same causes told from the name alone, before a read.
  for (const Row& r : rows) {
    const std::optional<FileFailure> ahead = ReadFailureAhead(dir.path / testing::HostileName(r.kind));
    if (r.cause == FileCause::TooLarge) {
      EXPECT_FALSE(ahead.has_value());  // a regular file
    } else {
      ASSERT_TRUE(ahead.has_value()) << testing::HostileName(r.kind);
      EXPECT_EQ(ahead->cause, r.cause) << testing::HostileName(r.kind);
    }
  }
  EXPECT_EQ(ReadFailureAhead(dir.path / "dangling")->cause, FileCause::DanglingLink);
  EXPECT_EQ(ReadFailureAhead(dir.path / "none")->cause, FileCause::NotFound);
}

// A file that stands in a folder that takes no new file (a system folder):
// a new file beside it is "not found", which is told as that folder's cause.
TEST(FileCause, AFolderThatTakesNoNewFileIsNamed) {
  const FileFailure f = FailureOfWrite(ENOENT, "/proc/version");
  EXPECT_EQ(f.cause, FileCause::NoNewFile);
  EXPECT_EQ(f.folder, std::filesystem::path("/proc"));
  const std::string text = Cp932ToUtf8Lossy(FileFailureMessage(Cp("書けません。"), "/proc/version", f));
  EXPECT_EQ(text, "書けません。\r\n/proc/version\r\n/proc\r\nこのﾌｫﾙﾀﾞには新しいﾌｧｲﾙを作れません。");
}

TEST(FileCause, EveryCauseIsOneJapaneseSentence) {
  for (int c = static_cast<int>(FileCause::NotFound); c <= static_cast<int>(FileCause::System); ++c) {
    const std::string text = Cp932ToUtf8Lossy(FileCauseText({static_cast<FileCause>(c), EIO, 0, {}}));
    SCOPED_TRACE(text);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(text.size() - 3), "。");
    EXPECT_FALSE(HasEnglishWord(text));
  }
  // Every errno the system can give, through the table the older callers use.
  for (int err = 1; err < 134; ++err) {
    const std::string text = Cp932ToUtf8Lossy(FileErrorText(err));
    EXPECT_FALSE(HasEnglishWord(text)) << err << ": " << text;
  }
  EXPECT_NE(Cp932ToUtf8Lossy(FileErrorText(EBUSY)).find("ｴﾗｰ番号 16"), std::string::npos);
  // A disk or device that fails a read or a write says so, not its number.
  EXPECT_EQ(FailureOfErrno(EIO).cause, FileCause::IoError);
  EXPECT_EQ(Cp932ToUtf8Lossy(FileErrorText(EIO)), "ﾃﾞｨｽｸまたは装置で入出力ｴﾗｰが発生しました。");
  EXPECT_EQ(FailureOfErrno(ENOSPC).cause, FileCause::DiskFull);
  EXPECT_EQ(FailureOfErrno(EACCES).cause, FileCause::NoPermission);
}

// A write past the file-size limit (EFBIG) is a file too large for that
// limit, the limit in force told; with no limit (a file system's own largest
// file) without a number. Never a full disk.
TEST(FileCause, AWritePastTheFileSizeLimitTellsTheLimit) {
  {
    const testing::FileSizeLimit limit(204800);
    const FileFailure f = FailureOfErrno(EFBIG, "/x/big.cfg5");
    EXPECT_EQ(f.cause, FileCause::TooLarge);
    EXPECT_EQ(Cp932ToUtf8Lossy(FileCauseText(f)), "ﾌｧｲﾙが大きすぎます(上限 204800ﾊﾞｲﾄ)。");
    EXPECT_EQ(FailureOfWrite(EFBIG, "/x/big.cfg5").limit, 204800u);
  }
  rlimit now{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &now), 0);
  if (now.rlim_cur == RLIM_INFINITY) {
    EXPECT_EQ(Cp932ToUtf8Lossy(FileCauseText(FailureOfErrno(EFBIG))), "ﾌｧｲﾙが大きすぎます。");
  }
}

// A write refused because the file's folder is not there, or is a file,
// is that folder's failure, naming the first folder on the way that is;
// every other refusal is the file's own.
TEST(FileCause, AWriteIntoNoFolderNamesThatFolder) {
  testing::TempFolder dir("kiptel-cause-write");
  testing::MakeHostile(dir.path / "afile", Hostile::Random);
  std::filesystem::create_symlink("afile", dir.path / "link-to-file");
  std::filesystem::create_directory(dir.path / "there");
  struct Row {
    const char* name;
    std::filesystem::path file;
    int err;
    FileCause cause;
    std::filesystem::path folder;  // the folder told (empty: none)
  } const rows[] = {
      {"missing folder", dir.path / "none" / "x.pdf", ENOENT, FileCause::FolderNotFound, dir.path / "none"},
      {"two missing", dir.path / "none" / "nor" / "x.pdf", ENOENT, FileCause::FolderNotFound, dir.path / "none"},
      {"folder is a file", dir.path / "afile" / "x.pdf", ENOTDIR, FileCause::NotAFolder, dir.path / "afile"},
      {"under a file", dir.path / "afile" / "sub" / "x.pdf", ENOTDIR, FileCause::NotAFolder, dir.path / "afile"},
      {"link to a file", dir.path / "link-to-file" / "x.pdf", ENOTDIR, FileCause::NotAFolder,
       dir.path / "link-to-file"},
      {"folder there", dir.path / "there" / "x.pdf", ENOENT, FileCause::NotFound, {}},
      {"read-only", dir.path / "none" / "x.pdf", EROFS, FileCause::ReadOnly, {}},
      {"full", dir.path / "there" / "x.pdf", ENOSPC, FileCause::DiskFull, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const FileFailure f = FailureOfWrite(r.err, r.file);
    EXPECT_EQ(f.cause, r.cause);
    EXPECT_EQ(f.folder, r.folder);
    const std::string text = Cp932ToUtf8Lossy(FileFailureMessage(Cp("書けません。"), r.file, f));
    testing::ExpectFileRefusal(text, r.file);
    // The folder stands on a line of its own right before the cause.
    if (!r.folder.empty()) {
      EXPECT_NE(text.find("\r\n" + r.folder.string() + "\r\nﾌｫﾙﾀﾞ"), std::string::npos) << text;
    }
  }
  // Known before the work that makes the file's bytes: the folder's failure,
  // or a name under which stands no file the writer replaces.
  testing::MakeHostile(dir.path / "there" / "fifo", Hostile::Fifo);
  testing::MakeHostile(dir.path / "there" / "loop", Hostile::LinkLoop);
  testing::MakeHostile(dir.path / "there" / "gone", Hostile::Dangling);
  struct Ahead {
    const char* name;
    std::filesystem::path file;
    std::optional<FileCause> cause;  // none: the write may be tried
    std::filesystem::path folder;
  } const ahead[] = {
      {"missing folder", dir.path / "none" / "x.txt", FileCause::FolderNotFound, dir.path / "none"},
      {"two missing", dir.path / "none" / "nor" / "x.txt", FileCause::FolderNotFound, dir.path / "none"},
      {"folder is a file", dir.path / "afile" / "x.txt", FileCause::NotAFolder, dir.path / "afile"},
      {"a folder under the name", dir.path / "there", FileCause::NotAFile, {}},
      {"a FIFO under the name", dir.path / "there" / "fifo", FileCause::NotAFile, {}},
      {"a file under the name", dir.path / "afile", std::nullopt, {}},
      {"a new name", dir.path / "there" / "x.txt", std::nullopt, {}},
      {"links round in a circle (replaced)", dir.path / "there" / "loop", std::nullopt, {}},
      {"a link that leads nowhere (replaced)", dir.path / "there" / "gone", std::nullopt, {}},
  };
  for (const Ahead& a : ahead) {
    SCOPED_TRACE(a.name);
    const std::optional<FileFailure> f = WriteFailureAhead(a.file);
    ASSERT_EQ(f.has_value(), a.cause.has_value());
    if (!f) continue;
    EXPECT_EQ(f->cause, *a.cause);
    EXPECT_EQ(f->folder, a.folder);
  }
  // A set whose folder is missing: the folder, not a member of the set, is
  // what could not be written into.
  const std::filesystem::path chosen = dir.path / "none" / "m.mnt3";
  const std::string set = Cp932ToUtf8Lossy(FileSetFailureMessage(
      Cp("保存できません。"), chosen, dir.path / "none" / "m-side.zip", FailureOfWrite(ENOENT, chosen)));
  EXPECT_EQ(set, "保存できません。\r\n" + chosen.string() + "\r\n" + (dir.path / "none").string() +
                     "\r\nﾌｫﾙﾀﾞが見つかりません。");
}

// A work folder that takes no new bytes because it is not there, or is a
// file, is told as that folder, under the folder the user is told to look
// at.
TEST(FileCause, AWorkFolderThatIsNotThereIsToldAsAFolder) {
  testing::TempFolder dir("kiptel-cause-work");
  const std::filesystem::path temp = dir.path / "Temp";
  ASSERT_TRUE(NoteIfFolderRefusesWrites(temp / "scratch", temp));
  std::string text = Cp932ToUtf8Lossy(WorkFileFailureText());
  EXPECT_NE(text.find("\r\n" + temp.string() + "\r\nﾌｫﾙﾀﾞが見つかりません。"), std::string::npos) << text;
  testing::WriteBytes(temp, "a file, not a folder");
  ASSERT_TRUE(NoteIfFolderRefusesWrites(temp, temp));
  text = Cp932ToUtf8Lossy(WorkFileFailureText());
  EXPECT_NE(text.find("\r\n" + temp.string() + "\r\nﾌｫﾙﾀﾞではありません(ﾌｧｲﾙまたはﾘﾝｸ)。"), std::string::npos) << text;
  std::filesystem::remove(temp);
  std::filesystem::create_directory(temp);
  EXPECT_FALSE(NoteIfFolderRefusesWrites(temp, temp));
}

// Every outcome of an AES Crypt file reads as a cause of the table: the
// read's own, the write's errno, or what the bytes are.
TEST(FileCause, AesCryptOutcomesReadAsTheirCause) {
  struct Row {
    AesCryptStatus status;
    AesCryptFileIo io;
    FileCause cause;
  } const rows[] = {
      {AesCryptStatus::IoError, {FileReadStatus::NotRegular, 0, 0, false}, FileCause::NotAFile},
      {AesCryptStatus::IoError, {FileReadStatus::TooLarge, 0, 0, false}, FileCause::TooLarge},
      {AesCryptStatus::IoError, {FileReadStatus::Error, ELOOP, 0, false}, FileCause::LinkLoop},
      {AesCryptStatus::IoError, {FileReadStatus::Ok, ENOSPC, 0, true}, FileCause::DiskFull},
      {AesCryptStatus::IoError, {FileReadStatus::Ok, EIO, 0, false}, FileCause::IoError},
      {AesCryptStatus::Truncated, {FileReadStatus::Ok, 0, 0, false}, FileCause::Empty},
      {AesCryptStatus::Truncated, {FileReadStatus::Ok, 0, 40, false}, FileCause::CutShort},
      {AesCryptStatus::NotAesCrypt, {FileReadStatus::Ok, 0, 4096, false}, FileCause::NotItsFormat},
      {AesCryptStatus::UnsupportedVersion, {FileReadStatus::Ok, 0, 100, false}, FileCause::NotItsFormat},
      {AesCryptStatus::Malformed, {FileReadStatus::Ok, 0, 100, false}, FileCause::CutShort},
      {AesCryptStatus::Damaged, {FileReadStatus::Ok, 0, 100, false}, FileCause::NotItsFormat},
      {AesCryptStatus::WrongPassword, {FileReadStatus::Ok, 0, 100, false}, FileCause::WrongPassword},
      {AesCryptStatus::CryptoError, {FileReadStatus::Ok, 0, 100, false}, FileCause::System},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(AesCryptStatusText(r.status));
    const FileFailure f = FailureOfAesCrypt(r.status, r.io, 1024, "/tmp/x.kyx");
    EXPECT_EQ(f.cause, r.cause);
    EXPECT_FALSE(HasEnglishWord(Cp932ToUtf8Lossy(FileCauseText(f))));
  }
  EXPECT_EQ(FailureOfAesCrypt(AesCryptStatus::IoError, {FileReadStatus::TooLarge, 0, 0, false}, 1024).limit, 1024u);
  // A whole file with bytes past its end is neither cut short nor altered.
  const FileFailure longer =
      FailureOfAesCrypt(AesCryptStatus::TrailingZeros, {FileReadStatus::Ok, 0, 52429000, false, 52428800}, 1024);
  EXPECT_EQ(longer.cause, FileCause::ExtraBytes);
  EXPECT_EQ(Cp932ToUtf8Lossy(FileCauseText(longer)), "ﾌｧｲﾙの終わりに余分なﾃﾞｰﾀがあります(52428800ﾊﾞｲﾄ)。");
  // A target whose folder is not there is that folder's failure, as every
  // write's is.
  testing::TempFolder dir("kiptel-cause-aes");
  const std::filesystem::path target = dir.path / "none" / "x.txt";
  const FileFailure f = FailureOfAesCrypt(AesCryptStatus::IoError, {FileReadStatus::Ok, ENOENT, 0, true}, 1024, target);
  EXPECT_EQ(f.cause, FileCause::FolderNotFound);
  EXPECT_EQ(f.folder, dir.path / "none");
}

}  // namespace
}  // namespace kiptel
