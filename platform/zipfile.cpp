// Zip archives on libzip, opened at the first use (lazylib.h).
#include "platform/zipfile.h"

#include "platform/atomicfile.h"
#include "platform/lazylib.h"
#include "platform/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace kiptel {
namespace {

namespace fs = std::filesystem;

// This one list makes both the fields of ZipFns and their look-ups, so a libzip function called
// through the table has to be added here. A name the installed library lacks makes the whole table
// unavailable, not just that function.
#define KIPTEL_ZIP_FUNCTIONS(X)                                                                            \
  X(zip_fdopen) X(zip_open_from_source) X(zip_discard) X(zip_close) X(zip_error_init) X(zip_error_fini)   \
  X(zip_get_num_entries) X(zip_stat_init) X(zip_stat_index) X(zip_file_get_external_attributes)           \
  X(zip_name_locate) X(zip_fopen_index) X(zip_fread) X(zip_fclose) X(zip_file_add)                        \
  X(zip_source_buffer_create) X(zip_source_buffer) X(zip_source_keep) X(zip_source_free)                  \
  X(zip_source_stat) X(zip_source_open) X(zip_source_read) X(zip_source_close)

struct ZipFns {
  KIPTEL_ZIP_FUNCTIONS(KIPTEL_LAZY_FIELD)
};

// The table of libzip; null when it could not be loaded, and every function
// then fails as for an archive it cannot open or write.
const ZipFns* ZipLib() {
  // A function-local static is built once even when several threads arrive together, and the
  // outcome of its single load holds for all later calls.
  static LazyLib<ZipFns> lib(KIPTEL_LIBZIP_SONAME, [](LazyBinder& binder, ZipFns& table) {
    KIPTEL_ZIP_FUNCTIONS(KIPTEL_LAZY_BIND)
  });
  return lib.Get();
}

// Discards rather than closes, so an archive held this way is never written back. The deleter
// needs the table to reach libzip, hence each Archive is built with {&api}, also the empty ones,
// for which unique_ptr does not call it.
struct ArchiveCloser {
  const ZipFns* api = nullptr;
  void operator()(zip_t* z) const { api->zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// A member has to be closed before its archive goes. ReadMember keeps this order: the member is
// its local, while the archive belongs to its caller.
struct FileCloser {
  const ZipFns* api = nullptr;
  void operator()(zip_file_t* f) const { api->zip_fclose(f); }
};
using MemberFile = std::unique_ptr<zip_file_t, FileCloser>;

// Only a regular file is opened: a FIFO would block, a device never end.
Archive OpenPath(const ZipFns& api, const fs::path& p) {
  UniqueFd fd = OpenRegularFile(p);
  if (!fd.valid()) return Archive(nullptr, {&api});
  int err = 0;
  // ZIP_CHECKCONS has libzip compare the archive's own records with each other and refuse to open
  // it when they disagree. On failure the descriptor is still ours, and `fd` closes it.
  zip_t* z = api.zip_fdopen(fd.get(), ZIP_CHECKCONS, &err);
  if (z != nullptr) fd.Release();  // the archive closes it
  return Archive(z, {&api});
}

// The 0 passed as the free flag means libzip neither copies nor frees the bytes, so they must stay
// alive and unchanged as long as the returned Archive.
Archive OpenBuffer(const ZipFns& api, std::span<const std::uint8_t> bytes) {
  zip_error_t error;
  api.zip_error_init(&error);
  zip_source_t* src = api.zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  api.zip_error_fini(&error);
  if (!src) return Archive(nullptr, {&api});
  api.zip_error_init(&error);
  zip_t* z = api.zip_open_from_source(src, ZIP_RDONLY, &error);
  api.zip_error_fini(&error);
  // The archive takes over the source only when the open succeeds; after a failure it is still
  // ours to free.
  if (!z) api.zip_source_free(src);
  return Archive(z, {&api});
}

bool EntryAt(const ZipFns& api, zip_t* z, zip_uint64_t index, ZipEntry& e) {
  zip_stat_t st;
  api.zip_stat_init(&st);
  if (api.zip_stat_index(z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) return false;
  e.name = st.name;
  // An entry without a known size counts as 0 bytes. ReadMember then skips its read loop, and its
  // probe for one extra byte refuses the entry if it holds anything.
  e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  e.isDir = !e.name.empty() && e.name.back() == '/';
  zip_uint8_t opsys = 0;
  zip_uint32_t attr = 0;
  e.isLink = false;
  if (api.zip_file_get_external_attributes(z, index, 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX) {
    // Entries made on Unix keep their st_mode in the upper 16 bits: 0xA1FF0000 >> 16 is 0xA1FF,
    // octal 0120777, a symbolic link. For other systems these bits mean something else, so there
    // only the trailing slash tells a folder.
    const mode_t mode = static_cast<mode_t>(attr >> 16);
    e.isLink = S_ISLNK(mode);
    e.isDir = e.isDir || S_ISDIR(mode);
  }
  return true;
}

ZipError ReadMember(const ZipFns& api, zip_t* z, std::string_view member, std::size_t maxSize,
                    std::vector<std::uint8_t>& out) {
  // Checked before the look-up; as a NUL is refused too, c_str() below passes the whole name and
  // not a shortened one.
  if (!ZipMemberNameSafe(member)) return ZipError::Unsafe;
  const std::string name(member);
  const zip_int64_t index = api.zip_name_locate(z, name.c_str(), 0);
  if (index < 0) return ZipError::NotFound;
  ZipEntry e;
  if (!EntryAt(api, z, static_cast<zip_uint64_t>(index), e)) return ZipError::Read;
  if (e.isLink || e.isDir) return ZipError::NotRegular;
  // Compared before the buffer is allocated, so a huge declared size costs no memory.
  if (e.size > maxSize) return ZipError::TooLarge;
  MemberFile f(api.zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0), {&api});
  if (!f) return ZipError::Read;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(e.size));
  std::size_t got = 0;
  // zip_fread may hand out less than asked, so it is repeated until the declared size is reached.
  // A 0 before that means the member is shorter than declared and fails as Read.
  while (got < bytes.size()) {
    const zip_int64_t n = api.zip_fread(f.get(), bytes.data() + got, bytes.size() - got);
    if (n <= 0) return ZipError::Read;
    got += static_cast<std::size_t>(n);
  }
  // A member longer than its header says is damaged.
  std::uint8_t extra;
  // Only 0, the end of the data, is accepted: 1 would be a further byte, and -1 an error found on
  // reaching the end, such as a checksum that does not match.
  if (api.zip_fread(f.get(), &extra, 1) != 0) return ZipError::Read;
  // The caller's buffer is replaced only now, so a failed read leaves it as it was.
  out = std::move(bytes);
  return ZipError::None;
}

// Creates the folders of a member name below destDir; refuses a component
// that exists and is not a real folder.
bool MakeParents(const fs::path& destDir, const fs::path& rel) {
  // For "a/b/c.txt" this looks at or creates destDir/a and destDir/a/b and stops before c.txt.
  // destDir itself is not examined.
  fs::path cur = destDir;
  for (auto it = rel.begin(); it != rel.end(); ++it) {
    if (std::next(it) == rel.end()) break;
    cur /= *it;
    struct stat st;
    // lstat does not follow links, so a link that points to a folder is refused as well; stat
    // would accept it and let the member land elsewhere.
    if (::lstat(cur.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
    } else if (::mkdir(cur.c_str(), 0700) != 0) {
      return false;
    }
  }
  return true;
}

// The bytes of an archive built in memory; false when libzip fails.
bool ArchiveBytes(const ZipFns& api, zip_source_t* src, std::vector<std::uint8_t>& out) {
  // To be called once zip_close has written the archive into the source; before that the source
  // does not hold it.
  zip_stat_t st;
  api.zip_stat_init(&st);
  if (api.zip_source_stat(src, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || api.zip_source_open(src) != 0)
    return false;
  out.resize(static_cast<std::size_t>(st.size));
  const zip_int64_t n = api.zip_source_read(src, out.data(), out.size());
  api.zip_source_close(src);
  return n >= 0 && static_cast<std::uint64_t>(n) == st.size;
}

// Declared ahead because the listing functions call it before its definition. It takes the Archive
// by value, so the archive is discarded when it returns.
ZipError ListEntries(const ZipFns& api, Archive z, std::vector<ZipEntry>& out);

// Members are read and written one after the other: when the third fails, the first two are
// already in destDir and stay there. maxSize bounds each member by itself, not their sum.
ZipError Extract(const ZipFns& api, zip_t* z, std::span<const std::string> expected, const fs::path& destDir,
                 std::size_t maxSize) {
  for (const auto& name : expected) {
    std::vector<std::uint8_t> bytes;
    if (const ZipError e = ReadMember(api, z, name, maxSize, bytes); e != ZipError::None) return e;
    const fs::path rel(name);
    // The folders come first, because the temporary file is made in the member's own folder.
    if (!MakeParents(destDir, rel) || !WriteFileAtomic(destDir / rel, bytes, 0600, nullptr, ReplacedMode::KeepPrivate))
      return ZipError::Write;
  }
  return ZipError::None;
}

// Adds the members to an archive opened for writing; false after discarding it.
bool AddMembers(const ZipFns& api, zip_t* z,
                std::span<const std::pair<std::string, std::vector<std::uint8_t>>> members) {
  // libzip does not copy these buffers and reads them only in zip_close, so `members` must live
  // until then. With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry: two members
  // "a.txt" leave one, with the bytes of the second.
  for (const auto& m : members) {
    zip_source_t* src = api.zip_source_buffer(z, m.second.data(), m.second.size(), 0);
    if (!src || api.zip_file_add(z, m.first.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
      // Once added, a source belongs to the archive; one that could not be added must be freed
      // here.
      if (src) api.zip_source_free(src);
      api.zip_discard(z);
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> ZipEmptyArchive() {
  std::vector<std::uint8_t> bytes(22, 0);
  bytes[0] = 'P';
  bytes[1] = 'K';
  bytes[2] = 5;
  bytes[3] = 6;
  return bytes;
}

bool ZipMemberNameSafe(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  // Judged by the colon alone, so "a:b" is refused like "C:x".
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  // Walks the parts between slashes; min() turns "not found" into the end of the name. In "a/../b"
  // the first part is [0,1), the next starts at 2 and is "..", so the name is refused. In "a/b"
  // the last part ends at 3, start becomes 4 and the loop ends. "a//b" fails on its empty middle
  // part.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

ZipError ZipList(const fs::path& archive, std::vector<ZipEntry>& out) {
  const ZipFns* api = ZipLib();
  if (api == nullptr) return ZipError::Open;
  return ListEntries(*api, OpenPath(*api, archive), out);
}

ZipError ZipListBuffer(std::span<const std::uint8_t> archive, std::vector<ZipEntry>& out) {
  const ZipFns* api = ZipLib();
  if (api == nullptr) return ZipError::Open;
  return ListEntries(*api, OpenBuffer(*api, archive), out);
}

namespace {
// One unreadable entry fails the whole listing, and `out` then keeps its former content, so a
// caller does not take part of a list for all of it.
ZipError ListEntries(const ZipFns& api, Archive z, std::vector<ZipEntry>& out) {
  if (!z) return ZipError::Open;
  const zip_int64_t n = api.zip_get_num_entries(z.get(), 0);
  std::vector<ZipEntry> entries;
  for (zip_int64_t i = 0; i < n; ++i) {
    ZipEntry e;
    if (!EntryAt(api, z.get(), static_cast<zip_uint64_t>(i), e)) return ZipError::Read;
    entries.push_back(std::move(e));
  }
  out = std::move(entries);
  return ZipError::None;
}
}  // namespace

ZipError ZipReadMember(const fs::path& archive, std::string_view member, std::size_t maxSize,
                       std::vector<std::uint8_t>& out) {
  const ZipFns* api = ZipLib();
  if (api == nullptr) return ZipError::Open;
  Archive z = OpenPath(*api, archive);
  if (!z) return ZipError::Open;
  return ReadMember(*api, z.get(), member, maxSize, out);
}

ZipError ZipReadMemberFromBuffer(std::span<const std::uint8_t> archive, std::string_view member, std::size_t maxSize,
                                 std::vector<std::uint8_t>& out) {
  const ZipFns* api = ZipLib();
  if (api == nullptr) return ZipError::Open;
  Archive z = OpenBuffer(*api, archive);
  if (!z) return ZipError::Open;
  return ReadMember(*api, z.get(), member, maxSize, out);
}

ZipError ZipExtract(const fs::path& archive, std::span<const std::string> expected, const fs::path& destDir,
                    std::size_t maxSize) {
  // All names are checked before the archive is opened, so an unsafe last name is refused before
  // any earlier member is written. ReadMember's own check would come too late for that.
  for (const auto& name : expected)
    if (!ZipMemberNameSafe(name)) return ZipError::Unsafe;
  const ZipFns* api = ZipLib();
  if (api == nullptr) return ZipError::Open;
  Archive z = OpenPath(*api, archive);
  if (!z) return ZipError::Open;
  return Extract(*api, z.get(), expected, destDir, maxSize);
}

ZipError ZipExtractBuffer(std::span<const std::uint8_t> archive, std::span<const std::string> expected,
                          const fs::path& destDir, std::size_t maxSize) {
  // The same check up front as in ZipExtract, for the same reason.
  for (const auto& name : expected)
    if (!ZipMemberNameSafe(name)) return ZipError::Unsafe;
  const ZipFns* api = ZipLib();
  if (api == nullptr) return ZipError::Open;
  Archive z = OpenBuffer(*api, archive);
  if (!z) return ZipError::Open;
  return Extract(*api, z.get(), expected, destDir, maxSize);
}

ZipError ZipWrite(const fs::path& archive, std::span<const std::pair<std::string, std::vector<std::uint8_t>>> members) {
  // Built in memory, then written whole through AtomicFile.
  std::vector<std::uint8_t> bytes;
  // The target is touched only after the archive was built whole, so a failure in libzip leaves an
  // existing archive as it was.
  if (const ZipError e = ZipWriteBuffer(members, bytes); e != ZipError::None) return e;
  return WriteFileAtomic(archive, bytes, 0600, nullptr, ReplacedMode::KeepPrivate) ? ZipError::None : ZipError::Write;
}

ZipError ZipWriteBuffer(std::span<const std::pair<std::string, std::vector<std::uint8_t>>> members,
                        std::vector<std::uint8_t>& out) {
  for (const auto& m : members)
    if (!ZipMemberNameSafe(m.first)) return ZipError::Unsafe;
  // libzip does not write an archive without entries, so this one is made by hand. It also works
  // when libzip cannot be loaded.
  if (members.empty()) {
    out = ZipEmptyArchive();
    return ZipError::None;
  }
  const ZipFns* api = ZipLib();
  if (api == nullptr) return ZipError::Write;
  zip_error_t error;
  api->zip_error_init(&error);
  // An empty buffer source: libzip writes the new archive into it instead of into a file.
  zip_source_t* src = api->zip_source_buffer_create(nullptr, 0, 0, &error);
  api->zip_error_fini(&error);
  if (!src) return ZipError::Write;
  api->zip_error_init(&error);
  zip_t* z = api->zip_open_from_source(src, ZIP_TRUNCATE, &error);
  api->zip_error_fini(&error);
  if (!z) {
    api->zip_source_free(src);
    return ZipError::Write;
  }
  // The source outlives the archive: it holds the written bytes.
  api->zip_source_keep(src);
  // Gives back the extra reference on each return from here on. The archive drops its own
  // reference when it is closed or discarded.
  std::unique_ptr<zip_source_t, decltype(api->zip_source_free)> kept(src, api->zip_source_free);
  // AddMembers has already discarded the archive when it fails; discarding it again here would
  // free it twice.
  if (!AddMembers(*api, z, members)) return ZipError::Write;
  // A failed zip_close leaves the archive open, so it must still be discarded; after a successful
  // one `z` is gone.
  if (api->zip_close(z) != 0) {
    api->zip_discard(z);
    return ZipError::Write;
  }
  std::vector<std::uint8_t> bytes;
  if (!ArchiveBytes(*api, src, bytes)) return ZipError::Write;
  out = std::move(bytes);
  return ZipError::None;
}

}  // namespace kiptel
