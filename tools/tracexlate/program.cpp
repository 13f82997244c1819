// The translators' command line: opens the trace, creates the listing and maps
// every failure to its exit code.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

#include "app/services/filecause.h"
#include "app/services/process.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/readfile.h"
#include "platform/unique_fd.h"
#include "tools/tracexlate/notes.h"
#include "tools/tracexlate/tracexlate.h"

namespace kiptel::tracexlate {
namespace {

constexpr std::size_t kReadChunk = 256 * 1024;

// Buffered reads from a file descriptor.
class FileSource final : public TraceSource {
 public:
  explicit FileSource(int fd) : fd_(fd), buffer_(kReadChunk) {}

  std::ptrdiff_t Read(std::uint8_t* dst, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      if (pos_ == end_) {
        if (at_end_) break;
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got < 0) {
          if (errno == EINTR) continue;
          error_ = errno;
          return -1;
        }
        pos_ = 0;
        end_ = static_cast<std::size_t>(got);
        if (got == 0) at_end_ = true;
        continue;
      }
      const std::size_t n = std::min(size - done, end_ - pos_);
      std::copy_n(buffer_.data() + pos_, n, dst + done);
      pos_ += n;
      done += n;
    }
    return static_cast<std::ptrdiff_t>(done);
  }

  int Error() const override { return error_; }

 private:
  int fd_;
  int error_ = 0;  // of the read that failed
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
};

// Writes to a file descriptor, and keeps count of the bytes that reached the
// file and of where the last line among them that reached it whole ends: a
// write that fails part-way (a full disk, the file-size limit) may have put
// the start of a line.
class FileSink final : public ListingSink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}

  bool Write(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t put = ::write(fd_, data, size);
      if (put < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        return false;
      }
      if (put == 0) {
        error_ = ENOSPC;
        return false;
      }
      Count(data, static_cast<std::size_t>(put));
      data += put;
      size -= static_cast<std::size_t>(put);
    }
    return true;
  }
  int Error() const override { return error_; }
  // The bytes written up to the line end of the last line written whole.
  off_t WholeLines() const { return whole_lines_; }

 private:
  void Count(const char* data, std::size_t size) {
    for (std::size_t at = size; at-- > 0;) {
      if (data[at] == '\n') {
        whole_lines_ = written_ + static_cast<off_t>(at) + 1;
        break;
      }
    }
    written_ += static_cast<off_t>(size);
  }

  int fd_;
  int error_ = 0;  // of the write that failed
  off_t written_ = 0;
  off_t whole_lines_ = 0;
};

int OutputOpenStatus(int error) {
  if (error == EACCES || error == EPERM || error == EROFS) return kExitOutputDenied;
  return kExitFailure;
}

// A listing that cannot be created (errno `error`): its status, and a note
// that names the file and why, in the cause sentences of the program's file
// messages; a listing whose folder is missing (or is a file, or takes no new
// file) names that folder. A name with no file name in it (ending in "/")
// names a folder.
int OutputRefused(int error, const std::filesystem::path& listing, std::vector<std::string>& notes) {
  const int status = OutputOpenStatus(error);
  const FileFailure why = error == 0 ? Failure(FileCause::NotAFile) : FailureOfWrite(error, listing);
  // (a missing folder, or a file in its place, is named alone)
  const std::filesystem::path& named = why.folder.empty() ? listing : why.folder;
  notes.push_back(FileNote(named.string(), Cp932ToUtf8Lossy(FileCauseText(why))));
  return status;
}

// A listing whose write failed (errno `error`; 0 when the system told none:
// a full disk is the likeliest): kExitWriteFailed, and a note that names
// the listing and why.
int WriteFailed(int error, const std::filesystem::path& listing, std::vector<std::string>& notes) {
  const FileFailure why = FailureOfWrite(error != 0 ? error : ENOSPC, listing);
  const std::filesystem::path& named = why.folder.empty() ? listing : why.folder;
  notes.push_back(FileNote(named.string(), CauseUtf8(why)));
  return kExitWriteFailed;
}

// The file a listing name stands for: links to a file are followed, so that
// the file they point to gets the listing, as an in-place write gave it; a
// link that leads to nothing is replaced itself, as the program's saves
// replace one (no file is made where such a link points).
std::filesystem::path ListingTarget(const char* output_path) {
  std::filesystem::path path(output_path);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return path;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(path, ec); ++hops) {
    const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

// A new listing: a file that holds nothing secret, less what the user's
// umask takes away (as a file created in place got).
mode_t NewListingMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return kSharedFileMode & ~mask;
}

void PrintUsage(const Variant& variant, std::FILE* usage) {
  std::fprintf(usage, "%s v1.01 \n", variant.program);
  std::fputs("\n", usage);
  std::fputs("USAGE: morvask Input-trace-file Translated-trace-file [pa] \n", usage);
  std::fputs("       pa is Translation Option \n", usage);
  std::fputs("        0 : HEX data only (Default)\n", usage);
  std::fputs("        1 : English annotated \n", usage);
  std::fputs("        2 : Japanese annotated \n", usage);
  std::fflush(usage);
}

int Run(const Variant& variant, const char* input_path, const char* output_path, Mode mode,
        std::vector<std::string>& notes) {
  // Only a regular file is a trace: a FIFO would keep the run waiting for a
  // writer, and a device such as /dev/zero never ends. The open does not
  // block, and what it opened is looked at through the descriptor.
  FileReadStatus opened = FileReadStatus::Ok;
  int open_error = 0;
  UniqueFd input = OpenRegularFile(input_path, &opened, &open_error);
  if (!input.valid()) {
    // The status tells a trace that is not there (10: a link that leads
    // nowhere too) and one that may not be read (11); every other trace that
    // cannot be opened (no regular file, links that lead round in a circle,
    // any other system error) is the general failure. Each names itself and
    // its cause.
    const FileFailure why = FailureOfRead(opened, open_error, 0, input_path);
    notes.push_back(FileNote(input_path, Cp932ToUtf8Lossy(FileCauseText(why))));
    if (opened == FileReadStatus::Missing) return kExitNoInput;
    if (open_error == EACCES || open_error == EPERM) return kExitInputDenied;
    return kExitFailure;
  }
  struct stat input_stat {};
  if (::fstat(input.get(), &input_stat) != 0) return kExitFailure;

  FileSource source(input.get());
  if (variant.file_header_size > 0) {
    std::uint8_t file_header[8];
    const std::ptrdiff_t got = source.Read(file_header, std::min(variant.file_header_size, sizeof file_header));
    if (got < 0) {
      notes.push_back(FileNote(input_path, CauseUtf8(FailureOfErrno(source.Error()), "ﾌｧｲﾙﾍｯﾀﾞ")));
      return kExitFailure;
    }
    if (got == 0) {
      notes.push_back(FileNote(input_path, CauseUtf8(FileCause::Empty)));
      return kExitNoInput;
    }
    if (static_cast<std::size_t>(got) < variant.file_header_size) {
      notes.push_back(FileNote(input_path, CauseUtf8(FileCause::CutShort,
                                                     "ﾌｧｲﾙﾍｯﾀﾞ " + std::to_string(variant.file_header_size) +
                                                         "ﾊﾞｲﾄ中" + std::to_string(got) + "ﾊﾞｲﾄ")));
    }
  }

  // Creating the listing over the trace itself would destroy the trace before
  // a single record was read.
  struct stat output_stat {};
  if (::stat(output_path, &output_stat) == 0 && output_stat.st_dev == input_stat.st_dev &&
      output_stat.st_ino == input_stat.st_ino) {
    notes.push_back(FileNote(output_path, "出力ﾌｧｲﾙがﾄﾚｰｽﾌｧｲﾙと同じです。何も書き込んでいません。"));
    return kExitFailure;
  }

  // Links that lead round in a circle are no listing's name: told, as a
  // trace behind them is, and left as they are.
  if (::stat(output_path, &output_stat) != 0 && errno == ELOOP) {
    notes.push_back(FileNote(output_path, CauseUtf8(FileCause::LinkLoop)));
    return kExitFailure;
  }

  // A device or pipe (no regular file, no name to replace) is written in place.
  if (::stat(output_path, &output_stat) == 0 && !S_ISREG(output_stat.st_mode)) {
    UniqueFd output = UniqueFd::Open(output_path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (output.get() < 0) return OutputRefused(errno, output_path, notes);
    FileSink sink(output.get());
    const int status = WriteListing(variant, mode, source, sink, notes, input_path);
    if (status == kExitWriteFailed) return WriteFailed(sink.Error(), output_path, notes);
    if (!output.Close() && status == kExitOk) return WriteFailed(errno, output_path, notes);
    return status;
  }

  // A file: the listing is written beside it and takes its name when every
  // byte is written, or when a run cut short had no earlier listing to
  // keep (below), so an interrupted run leaves the old listing. A listing
  // that cannot be opened for writing is refused as the in-place write
  // refused it.
  if (::stat(output_path, &output_stat) == 0) {
    const UniqueFd probe = UniqueFd::Open(output_path, O_WRONLY);
    if (probe.get() < 0) return OutputRefused(errno, output_path, notes);
  }
  const std::filesystem::path target = ListingTarget(output_path);
  AtomicFile output(target, NewListingMode());
  // A listing is made again from its trace at any time: the run does not wait
  // for its hundreds of megabytes to reach the disk.
  output.SkipDiskFlush();
  errno = 0;
  if (!output.Open()) return OutputRefused(output.Error() != 0 ? output.Error() : errno, target, notes);
  // (written through the descriptor: a failed write leaves the file open,
  // for the lines it holds whole to be kept)
  FileSink sink(output.Fd());
  int status = WriteListing(variant, mode, source, sink, notes, input_path);
  const bool write_failed = status == kExitWriteFailed;
  if (write_failed) status = WriteFailed(sink.Error(), output_path, notes);
  // A listing cut short, by a trace whose read failed part-way (a failing
  // disk) or by a write that failed part-way (a full disk, the file-size
  // limit), is a part of a listing that another run may give whole: an
  // earlier listing is replaced only by a whole one, and the note says that
  // it stays. With none before it, the lines listed so far are kept, as far
  // as they reached the file whole, and the note says so.
  if (write_failed || source.Error() != 0) {
    if (::stat(output_path, &output_stat) == 0) {
      notes.push_back(FileNote(output_path, "元のﾌｧｲﾙは変更していません。"));
      return status;
    }
    if (write_failed) {
      if (sink.WholeLines() == 0) return status;  // not a line whole: no listing
      if (::ftruncate(output.Fd(), sink.WholeLines()) != 0) {
        notes.push_back(FileNote(output_path, CauseUtf8(FailureOfWrite(errno, target))));
        return status;
      }
    }
    if (output.Commit()) {
      notes.push_back(FileNote(output_path, write_failed ? "一覧は途中で切れています。書き込めた行までを残しました。"
                                                         : "読み込めたﾚｺｰﾄﾞまでを書き込みました。"));
    } else {
      notes.push_back(FileNote(output_path, CauseUtf8(FailureOfWrite(output.Error(), target))));
    }
    return status;
  }
  if (!output.Commit() && status == kExitOk) return WriteFailed(output.Error(), output_path, notes);
  return status;
}

}  // namespace

int RunTranslator(const Variant& variant, int argc, const char* const* argv, std::FILE* usage,
                  std::FILE* errors) {
  if (argc < 2) {
    PrintUsage(variant, usage);
    return kExitUsage;
  }
  if (argc < 3) return kExitUsage;
  // A listing past the file-size limit is a failed write (98), told.
  IgnoreFileSizeSignal();
  const Mode mode = argc > 3 ? ModeFromArgument(argv[3]) : Mode::Hex;
  tzset();

  std::vector<std::string> notes;
  int status = kExitFailure;
  try {
    status = Run(variant, argv[1], argv[2], mode, notes);
  } catch (const std::bad_alloc&) {
    // Any fault that no check names (memory exhausted, for one) ends the run
    // with the general failure status rather than an abort, told in the
    // program's words: never the exception's English text.
    notes.push_back(FileNote(argv[1], "ﾒﾓﾘが足りません。"));
  } catch (const std::exception&) {
    notes.push_back(FileNote(argv[1], "予期しないｴﾗｰが発生しました。"));
  }
  for (const std::string& note : notes) std::fprintf(errors, "%s: %s\n", variant.program, note.c_str());
  std::fflush(errors);
  return status;
}

}  // namespace kiptel::tracexlate
