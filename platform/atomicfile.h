// Whole-file replacement that survives a crash: the one way this program
// writes a file that must never be found half written (saves, files received
// from a device).
//
// Principles of operation
//   Open() creates a private (0600) temporary file beside the target, named
//   "." + the target's name + ".XXXXXX", so that the rename stays inside one
//   file system. The caller writes through Write() or the descriptor. Commit()
//   then
//     1. gives the file its permission bits: those of the regular file it
//        replaces, or the new-file mode (0600 unless the constructor says
//        otherwise) when there is none;
//     2. flushes it to the disk (fsync) and closes it;
//     3. renames it over the target (a symbolic link at the target is
//        replaced, not followed);
//     4. flushes the folder (fsync), so that the new name is on the disk too.
//   After a crash the target holds the old content or the new, never a part.
//   A failure before the rename, or destruction without Commit(), removes the
//   temporary file and leaves the target as it was. A failure of the folder
//   flush is reported too, although the target already holds the new content.
//
// Use:
//   kiptel::AtomicFile out(path);
//   if (!out.Open() || !out.Write(data, size) || !out.Commit()) ... failed, old file kept
//
//   kiptel::WriteFileAtomic(path, bytes);   // the same in one call
//
// A set of files that must change together (a setup file and its side
// files) goes through AtomicFileSet, built on the same steps: every file is
// written and flushed under its temporary name first, and only then are
// they renamed into place, one after the other.
//
// A new file is private (0600) unless the caller says that it holds nothing
// secret (kSharedFileMode: settings, images, dumps the user keeps).
//
// Not thread-safe; one object per file being written.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel {

// The permission bits of a new file that holds no secret.
inline constexpr mode_t kSharedFileMode = 0644;

class AtomicFile {
 public:
  // newFileMode: the permission bits of a file that replaces no regular file.
  explicit AtomicFile(std::filesystem::path target, mode_t newFileMode = 0600);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file. False when the folder does not allow it (or
  // Open() was called before).
  bool Open();
  // The temporary file's descriptor (-1 when not open). Whoever writes through
  // it directly calls Fail() on a failed write.
  int Fd() const { return fd_; }
  const std::filesystem::path& TempPath() const { return temp_; }
  const std::filesystem::path& Target() const { return target_; }

  // Appends n bytes (retrying short writes and EINTR). False, and the file is
  // marked failed, when they were not all written.
  bool Write(const void* data, std::size_t n);
  // Marks the file failed: Commit() will refuse it.
  void Fail() { failed_ = true; }
  // The new-file mode also when the file replaces one with other bits (a
  // secret written over a file that others could read).
  void ForceMode() { forceMode_ = true; }
  // Commit() without the fsync of step 2 and without step 4: for a file that can be made again
  // from its source (a trace listing) and whose writer should not wait for
  // the disk. The rename still replaces the target whole for every reader; a
  // crash can cost the new content (or, on a file system that does not write
  // a replacing file's data before the rename, the old one too).
  void SkipDiskFlush() { skipDiskFlush_ = true; }

  // Steps 1 and 2 above (mode, fsync, close) without the rename. False, and
  // the file is abandoned, on failure.
  bool Flush();
  // Step 3 alone, after Flush(): the file takes the target's name. False,
  // and the file is abandoned, when the rename failed.
  bool Rename();
  // Mode, fsync, close, rename, folder fsync (above). True when every step
  // succeeded; false leaves the target as it was unless only the folder flush
  // failed.
  bool Commit();
  // Closes and removes the temporary file (also done by the destructor when
  // Commit() was not called or failed).
  void Abandon();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  mode_t newMode_;
  int fd_ = -1;
  bool failed_ = false;
  bool flushed_ = false;
  bool forceMode_ = false;
  bool skipDiskFlush_ = false;
};

// Files replaced together or not at all. Add() writes each file under its
// temporary name at once; Commit() flushes them all, then renames them into
// place in the order added and removes the files marked with Remove(). A
// failure before the renames leaves every target as it was; a rename that
// fails midway is undone (each replaced or removed file was kept under a
// backup name beside it until the set was through), so the old set stays
// whole. Destruction without Commit() removes the temporary files.
//
//   kiptel::AtomicFileSet set;
//   if (!set.Add(side, sideBytes) || !set.Add(main, mainBytes, 0644) || !set.Commit(&why)) ... old set kept
class AtomicFileSet {
 public:
  AtomicFileSet();
  ~AtomicFileSet();
  AtomicFileSet(const AtomicFileSet&) = delete;
  AtomicFileSet& operator=(const AtomicFileSet&) = delete;

  // Writes `bytes` as the new content of `target` (newFileMode when it
  // replaces no regular file). False, with a reason for Commit(), when the
  // temporary file could not be written; the set will then refuse to commit.
  bool Add(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, mode_t newFileMode = 0600);
  // `target` (a file or link; a missing one is fine) is removed by Commit().
  void Remove(const std::filesystem::path& target);
  // True when every file is in place and every removal done; `error` (when
  // given) says what failed otherwise.
  bool Commit(std::string* error = nullptr);

 private:
  struct Entry;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::string error_;
};

// Writes bytes to path through an AtomicFile. True when every step succeeded.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     mode_t newFileMode = 0600);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, mode_t newFileMode = 0600);

// Copies the regular file `source` to `target` through an AtomicFile. True
// when every step succeeded; a failure leaves the target as it was.
bool CopyFileAtomic(const std::filesystem::path& source, const std::filesystem::path& target,
                    mode_t newFileMode = 0600);

// fsync of the folder that holds path (the current folder for a bare name).
// True when it succeeded or the file system cannot flush a folder.
bool SyncParentFolder(const std::filesystem::path& path);

}  // namespace kiptel
