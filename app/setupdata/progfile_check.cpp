// Checks of a chosen program or boot image.
#include "app/setupdata/progfile_check.h"

#include <sys/stat.h>

#include <system_error>
#include <utility>

#include "app/services/pathtext.h"
#include "app/setupdata/defs.h"
#include "platform/cp932.h"
#include "platform/readfile.h"
#include "platform/unique_fd.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

// Independent of the locale: every byte outside A to Z comes back as it is.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Strips blanks, tabs and double quotes in any mix from both ends. The result is a view into the
// caller's text, and an item made of nothing else becomes empty.
std::string_view Trim(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '"')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '"')) v.remove_suffix(1);
  return v;
}

// Takes bare digits only: a sign, an inner blank or a prefix such as "0x" makes the whole item no
// number.
std::optional<std::uint16_t> HexValue(std::string_view item) {
  if (item.empty()) return std::nullopt;
  std::uint32_t v = 0;
  for (char ch : item) {
    int d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else return std::nullopt;
    // Masking at every digit keeps the last four and stops the shift from overflowing, however
    // long the item is: "12345" gives 0x2345.
    v = ((v << 4) | static_cast<std::uint32_t>(d)) & 0xFFFFu;
  }
  return static_cast<std::uint16_t>(v);
}

// The block list's size bound: far above any list of the device's 512
// blocks of 64 KiB segments.
constexpr std::size_t kBlockListLimit = 1u << 20;

// Position of the first ".pgm" (any case) in the file-name part of the path.
std::string::size_type FindPgm(const std::string& path) {
  // The search starts after the last slash, so a folder called "old.pgm" does not count as the
  // file's extension.
  const std::string::size_type slash = path.rfind('/');
  const std::string::size_type from = slash == std::string::npos ? 0 : slash + 1;
  for (std::string::size_type i = from; i + 4 <= path.size(); ++i) {
    if (path[i] == '.' && Lower(path[i + 1]) == 'p' && Lower(path[i + 2]) == 'g' && Lower(path[i + 3]) == 'm')
      return i;
  }
  return std::string::npos;
}

// Whether anything stands under the name (a link counts, wherever it leads).
bool Stands(const std::string& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

// Why the file `file` cannot be opened for reading; nothing when it can.
std::optional<FileFailure> OpenFailure(const fs::path& file) {
  FileReadStatus status = FileReadStatus::Ok;
  int err = 0;
  // The open alone decides; no byte of the file is read here.
  const UniqueFd fd = OpenRegularFile(file, &status, &err);
  if (fd.valid()) return std::nullopt;
  return FailureOfRead(status, err, 0, file);
}

}  // namespace

// One pass over the text: the first item becomes the kind unchecked, and each later non-empty item
// must be hexadecimal. "P", CR LF, "3E40,3E50" gives kind "P" and segments 0x3E40 and 0x3E50.
std::optional<BlockList> ParseBlockList(std::string_view text, std::string* why) {
  // What is wrong, in the list's own words; a file that is no text at all
  // is told as that.
  auto refuse = [text, why](const std::string& found) -> std::optional<BlockList> {
    // The broadest cause wins: an empty file, then one that is no text, and only then the item in
    // `found`.
    if (why == nullptr) return std::nullopt;
    if (text.empty()) {
      *why = FileCauseText(Failure(FileCause::Empty));
    } else if (std::string notText = NotTextReason(text); !notText.empty()) {
      *why = std::move(notText);
    } else {
      *why = CauseAndFound(FileCause::NotItsFormat, found);
    }
    return std::nullopt;
  };
  BlockList out;
  bool first = true;
  std::size_t line = 1;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n' && text[j] != ',') ++j;
    const std::string_view item = Trim(text.substr(i, j - i));
    if (first) {
      // Only later items may be empty; a blank first line refuses the whole list.
      if (item.empty()) return refuse(std::to_string(line) + "行目に種別の文字がありません。");
      out.kind = std::string(item);
      first = false;
    } else if (!item.empty()) {
      auto v = HexValue(item);
      if (!v) return refuse(std::to_string(line) + "行目の値 " + QuotedItem(item) + " は16進数のｱﾄﾞﾚｽではありません。");
      out.segments.push_back(*v);
    }
    // Commas leave the line number alone. In a CR LF pair the CR counts the line and the LF is
    // then stepped over; otherwise it would end an empty item and count a second line.
    if (j < text.size() && text[j] != ',') ++line;
    // A CR LF pair ends one item.
    if (j + 1 < text.size() && text[j] == '\r' && text[j + 1] == '\n') ++j;
    i = j + 1;
  }
  if (first) return refuse("");
  return out;
}

std::string BlockListMessage(const fs::path& list, const std::string& why) {
  // `why` is appended as it comes, so it must already be CP932, as ParseBlockList supplies it.
  return Cp("ﾌｧｲﾙが無効です。") + "\r\n" + PathText(list) + "\r\n" + why;
}

std::string ImageSizeMessage(const fs::path& image, std::uintmax_t size, std::size_t blocks) {
  return CpKeepingNames("PGMﾌｧｲﾙの大きさがNFGﾌｧｲﾙのﾌﾞﾛｯｸ数と合いません。\r\n" + PathUtf8(image) + "\r\n" +
                        std::to_string(size) + " ﾊﾞｲﾄ (" + std::to_string(blocks) + " ﾌﾞﾛｯｸは " +
                        std::to_string(blocks * kProgramBlockSize) + " ﾊﾞｲﾄ)");
}

std::string ImageReadMessage(const fs::path& file, const FileFailure& why) {
  return FileFailureMessage(Cp("ﾌｧｲﾙを読み込めませんでした。"), file, why);
}

std::string ImageWriteMessage(const fs::path& file, const FileFailure& why) {
  return FileFailureMessage(Cp("ﾌﾟﾛｸﾞﾗﾑﾌｧｲﾙを書き込めませんでした。"), file, why);
}

// Each check relies on those before it, and the first fault ends the run. The parsed list is moved
// into the result only at the very end, so a failed check returns an empty list.
ImagePairCheck CheckImagePair(const fs::path& image, const fs::path& list, int kind, bool readImage) {
  ImagePairCheck r;
  auto fail = [&r](ImagePairFault fault, std::string message = {}) {
    r.fault = fault;
    r.message = std::move(message);
    return r;
  };
  // Nothing under a name: the pair is missing; anything else that is no
  // file to read is named with its cause.
  for (const fs::path& file : {image, list}) {
    // The image is looked at before the list, so when both have a fault the image's is the one
    // told. Missing carries no message.
    const std::optional<FileFailure> why = ReadFailureAhead(file);
    if (!why) continue;
    if (why->cause == FileCause::NotFound) return fail(ImagePairFault::Missing);
    return fail(ImagePairFault::Unreadable, ImageReadMessage(file, *why));
  }
  std::string text;
  int err = 0;
  const FileReadStatus read = ReadRegularFile(list, kBlockListLimit, text, &err);
  // A list over the limit counts as Invalid, not Unreadable, which makes CheckProgramFile answer
  // 20002 instead of 20000.
  if (read == FileReadStatus::TooLarge) {
    return fail(ImagePairFault::Invalid,
                BlockListMessage(list, FileCauseText(FailureOfRead(read, err, kBlockListLimit, list))));
  }
  if (read != FileReadStatus::Ok)
    return fail(ImagePairFault::Unreadable, ImageReadMessage(list, FailureOfRead(read, err, 0, list)));
  std::string wrong;
  std::optional<BlockList> parsed = ParseBlockList(text, &wrong);
  if (!parsed) return fail(ImagePairFault::Invalid, BlockListMessage(list, wrong));
  if (kind >= 0) {
    // kind[0] exists because ParseBlockList refuses an empty first item. Only this letter is
    // compared, so "Prog" passes as a program.
    const char letter = Lower(parsed->kind[0]);
    if (kind == 1 ? letter != 'b' : (letter != 'p' && letter != 'q')) {
      const char* wanted = kind == 1 ? " はBOOT2の種別(B)ではありません。" : " はﾌﾟﾛｸﾞﾗﾑの種別(P、Q)ではありません。";
      return fail(ImagePairFault::Invalid,
                  BlockListMessage(list, CauseAndFound(FileCause::NotItsFormat,
                                                       "1行目の種別 " + QuotedItem(parsed->kind) + wanted)));
    }
  }
  const std::size_t blocks = parsed->segments.size();
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(image, ec);
  // The match is exact: 32 listed segments ask for 65,536 bytes. When the size cannot be had,
  // file_size returns the largest value, so the message shows 0 instead.
  if (ec || size != blocks * kProgramBlockSize)
    return fail(ImagePairFault::Size, ImageSizeMessage(image, ec ? 0 : size, blocks));
  if (readImage) {
    const FileReadStatus got = ReadRegularFile(image, static_cast<std::size_t>(size), r.image, &err);
    // The file may change after its size was taken. If it shrank, the read can succeed with fewer
    // bytes, which is told as CutShort; the partial bytes are dropped because `fail` returns a
    // copy of r.
    if (got != FileReadStatus::Ok || r.image.size() != size) {
      const FileFailure why = got == FileReadStatus::Ok ? Failure(FileCause::CutShort) : FailureOfRead(got, err, 0, image);
      r.image.clear();
      return fail(ImagePairFault::Unreadable, ImageReadMessage(image, why));
    }
  } else if (const std::optional<FileFailure> why = OpenFailure(image)) {
    // A file's size can be known without the right to read it, so the open is tried even when the
    // bytes are not wanted.
    return fail(ImagePairFault::Unreadable, ImageReadMessage(image, *why));
  }
  r.list = std::move(*parsed);
  return r;
}

// The code stays 0 and `base` is filled only when every check passes. Mode 1 is tested before the
// kind, so a read for kind 8 also checks both names of the pair.
ProgramFileCheck CheckProgramFile(int mode, int kind, const std::string& chosenPath) {
  ProgramFileCheck r;
  if (kind != 0 && kind != 1 && kind != 8) {
    r.code = -1;
    return r;
  }
  const std::string::size_type at = FindPgm(chosenPath);
  if (at == std::string::npos) {
    r.code = 20002;
    return r;
  }
  const std::string base = chosenPath.substr(0, at);
  // "/d/X.PGM" gives base "/d/X" and image "/d/X.PGM", which matters where file names are
  // case-sensitive. Anything after those four characters is dropped.
  const std::string image = chosenPath.substr(0, at + 4);  // its extension in the case chosen
  if (mode == 1) {
    // The pair the read makes: what stands under its names is replaced, so
    // it must be a file (or nothing), in a folder that is there.
    for (const std::string& file : {base + ".nfg", base + ".pgm"}) {
      if (const std::optional<FileFailure> why = WriteFailureAhead(file)) {
        r.code = 20000;
        r.message = ImageWriteMessage(file, *why);
        return r;
      }
    }
  } else if (kind == 8) {
    // The one file a Zengin board takes.
    if (const std::optional<FileFailure> why = OpenFailure(image)) {
      // A missing file gets the code alone; other causes also name the file and the reason.
      r.code = 20000;
      if (why->cause != FileCause::NotFound) r.message = ImageReadMessage(image, *why);
      return r;
    }
  } else {
    std::string nfg = base + ".nfg";
    // The upper-case name is used only when nothing stands under the lower-case one. A broken
    // ".nfg" link counts as standing, so it is reported instead of being passed over. With neither
    // present, the lower-case name goes on and the pair is found Missing.
    if (!Stands(nfg) && Stands(base + ".NFG")) nfg = base + ".NFG";
    ImagePairCheck pair = CheckImagePair(image, nfg, kind, false);
    switch (pair.fault) {
      case ImagePairFault::None: break;
      case ImagePairFault::Missing:
      case ImagePairFault::Unreadable: r.code = 20000; break;
      case ImagePairFault::Invalid:
      case ImagePairFault::Size: r.code = 20002; break;
    }
    if (r.code != 0) {
      r.message = std::move(pair.message);
      return r;
    }
  }
  r.base = base;
  return r;
}

}  // namespace kiptel
