// Whole-file replacement that survives a crash: the one way this program
// writes a file that must never be found half written (saves, files received
// from a device).
//
// Principles of operation
//   Only a regular file is ever replaced: Open() refuses a target that is a
//   folder, a FIFO, a socket or a device, or a link that leads to one
//   (NotAFileAt), before anything is written, and the node stays as it was.
//   A link that leads to a regular file, or to nothing, is replaced itself.
//   Open() creates a private (0600) temporary file beside the target, named
//   "." + the target's name + ".kiptel-tmp-" + six random characters, so that
//   the rename stays inside one file system. The caller writes through
//   Write() or the descriptor. Commit() then
//     1. gives the file its permission bits (ReplacedMode): those of the
//        regular file it replaces, or the new-file mode (0600 unless the
//        constructor says otherwise) when there is none;
//     2. flushes it to the disk (fsync) and closes it;
//     3. renames it over the target (a symbolic link at the target is
//        replaced, not followed);
//     4. flushes the folder (fsync), so that the new name is on the disk too.
//   After a crash the target holds the old content or the new, never a part.
//   A failure before the rename, or destruction without Commit(), removes the
//   temporary file and leaves the target as it was. A failure of the folder
//   flush is reported too, although the target already holds the new content.
//   Error() keeps the errno of the first failure (ENOSPC on a full disk).
//
//   A process killed during a save leaves its temporary file behind. The
//   writer holds its temporary file (an exclusive flock, taken as the file
//   is made, before anyone else can take it) from Open() until the file has
//   the target's name or is gone, and a process's locks end with it; so the
//   first Open() of a run in a folder removes the temporary files of this
//   writer (its name pattern only, regular files of this user) that no live
//   process holds, however young they are; RemoveStaleTemporaries() does the
//   same on demand (the program folder and the data folder at start, the
//   folders of the parameter files at a parameter-mode start, a setup file's
//   and a maintenance file's folder when it is read). Only on a file system
//   that takes no lock does the clock judge: there a temporary file goes
//   when it is older than the running process. The old file
//   that a set's commit kept under a backup name (".kiptel-old-") is removed
//   only when its target is in place and no journal names it, for it may be
//   the only copy of that file.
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
// they renamed into place, one after the other. A set also names the side
// files that an earlier save of it may have left and this one does not
// write (RemoveUnlessAdded): the commit removes them with the rest, so that
// the new set replaces the old one whole. The members of a set share
// one folder (a set made for several folders: below). Before the first
// rename the commit writes a journal into that
// folder ("." + the last member's name + ".kiptel-set-" + six characters,
// private, flushed, locked while the commit runs) that names every member,
// the backup name its old file is kept under and its new file's temporary
// name. Once every member is in place the journal takes a finished name
// (".kiptel-fin-" for ".kiptel-set-"); the old files go, and the journal
// last. A process killed on the way leaves the journal: the next start
// (program and data folders), the next save into that folder and the next
// read of a setup file or a maintenance file there put the old set back
// from an unfinished one and remove the old files a finished one names
// (RecoverInterruptedSets), so that the folder holds the old set or the new
// one, never a mixture. A journal whose commit still runs (its lock is
// held) is left alone, and so is everything it names.
//
// A set made for several folders (the parameter files that the supervising
// system names one by one) has a journal of that kind in each folder; the
// one in the last member's folder is its home: its finished name alone says
// that the new set stands. The commit writes the other folders' journals
// first and removes them before the home one, so that a journal found
// without its home names a commit that renamed nothing yet. Whichever of
// the journals a recovery comes to, it puts the whole set back or finishes
// it in every folder and removes every journal of the set.
//
// A new file is private (0600) unless the caller says that it holds nothing
// secret (kSharedFileMode: settings, images, dumps the user keeps). A file
// that holds secrets replaces another with ReplacedMode::KeepPrivate, so that
// it never inherits bits that let others read it.
//
// Not thread-safe; one object per file being written (the removal of stale
// temporary files is).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel {

// The permission bits of a new file that holds no secret.
inline constexpr mode_t kSharedFileMode = 0644;

// The permission bits Commit() gives a file that replaces a regular file.
enum class ReplacedMode {
  Keep,         // the replaced file's bits
  KeepPrivate,  // the replaced file's bits when they give others no access, else the new-file mode
  New,          // the new-file mode
};

class AtomicFile {
 public:
  // newFileMode: the permission bits of a file that replaces no regular file.
  explicit AtomicFile(std::filesystem::path target, mode_t newFileMode = 0600,
                      ReplacedMode replaced = ReplacedMode::Keep);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file. False when the target is no regular file
  // (Error() as NotAFileAt says), when the folder does not allow it, or when
  // Open() was called before.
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
  void ForceMode() { replaced_ = ReplacedMode::New; }
  // Commit() without the fsync of step 2 and without step 4: for a file that can be made again
  // from its source (a trace listing) and whose writer should not wait for
  // the disk. The rename still replaces the target whole for every reader; a
  // crash can cost the new content (or, on a file system that does not write
  // a replacing file's data before the rename, the old one too).
  void SkipDiskFlush() { skipDiskFlush_ = true; }
  // The errno of the first failure (0 when none was recorded).
  int Error() const { return error_; }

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
  bool Failed(int err);
  void ReleaseHold();

  std::filesystem::path target_;
  std::filesystem::path temp_;
  mode_t newMode_;
  ReplacedMode replaced_;
  int fd_ = -1;
  int lockFd_ = -1;  // holds the temporary file's lock once fd_ is closed
  int error_ = 0;
  bool failed_ = false;
  bool flushed_ = false;
  bool skipDiskFlush_ = false;
};

// Where the members of a set may lie.
enum class SetFolders {
  One,      // in the folder of the first member: a member elsewhere makes the set refuse to commit
  Several,  // in any folders (a journal in each, see AtomicFileSet)
};

// Files replaced together or not at all. Add() writes each file under its
// temporary name at once; Commit() flushes them all, then renames them into
// place in the order added and removes the files marked with Remove() (and
// those of RemoveUnlessAdded() that no member names). A
// failure before the renames leaves every target as it was; a rename that
// fails midway is undone (each replaced or removed file was kept under a
// backup name beside it until the set was through), so the old set stays
// whole, and so it does after a crash (the journal above). Every member
// lies in the folder of the first unless the set is made for several
// folders: its commit then writes a journal into each of them (the other
// folders' first, each naming every member by its folder), and the one in
// the folder of the last member decides: once it has its finished name the
// new set stands, before that the old one does, whichever folder the next
// start, save or read comes to first. Destruction without Commit() removes
// the temporary files.
//
//   kiptel::AtomicFileSet set;
//   if (!set.Add(side, sideBytes) || !set.Add(main, mainBytes, 0644) || !set.Commit(&why)) ... old set kept
class AtomicFileSet {
 public:
  explicit AtomicFileSet(SetFolders folders = SetFolders::One);
  ~AtomicFileSet();
  AtomicFileSet(const AtomicFileSet&) = delete;
  AtomicFileSet& operator=(const AtomicFileSet&) = delete;

  // Writes `bytes` as the new content of `target` (newFileMode when it
  // replaces no regular file, `replaced` when it does). False, with a reason
  // for Commit(), when the temporary file could not be written or the target
  // lies in another folder than the set's first member (a set of one
  // folder); the set will then refuse to commit.
  bool Add(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, mode_t newFileMode = 0600,
           ReplacedMode replaced = ReplacedMode::Keep);
  // The same with the content of the regular file `source` (read now); a
  // source that cannot be read whole makes the set refuse to commit.
  bool AddCopy(const std::filesystem::path& target, const std::filesystem::path& source,
               mode_t newFileMode = 0600, ReplacedMode replaced = ReplacedMode::Keep);
  // `target` (a file or link; a missing one is fine) is removed by Commit();
  // a folder, FIFO, socket or device in its place is left alone.
  void Remove(const std::filesystem::path& target);
  // `target` is a file of the set whether this commit writes it or not (a
  // side file that an earlier save of the set may have left): unless an
  // Add() or AddCopy() of the set names it by the time of Commit(), Commit()
  // removes it as Remove() does, after the set's last member but one (the
  // last keeps its place: its journal goes beside it). So a set replaces the
  // whole set that stood before, never leaving an old side file beside new
  // ones, and a commit that fails or is killed puts such a file back with
  // the rest of the old set.
  void RemoveUnlessAdded(const std::filesystem::path& target);
  // True when every file is in place and every removal done; `error` (when
  // given) says what failed otherwise (English, for logs).
  bool Commit(std::string* error = nullptr);
  // After a failure: the file that could not be written or put in place,
  // and the errno of that failure (0 when the system gave none).
  const std::filesystem::path& FailedFile() const { return failedFile_; }
  int FailedErrno() const { return failedErrno_; }

 private:
  void Failed(const std::filesystem::path& target, int err);
  // Add() and AddCopy(): `fill` writes the new content into the open file
  // (false, with *err, when it could not).
  bool AddWith(const std::filesystem::path& target, mode_t newFileMode, ReplacedMode replaced,
               const std::function<bool(AtomicFile&, int*)>& fill);
  // True when `target` lies in the set's folder (the first member's), or
  // the set may lie in several.
  bool SameFolder(const std::filesystem::path& target);

  struct Entry;
  // The removals that RemoveUnlessAdded() asked for and no member names,
  // placed before the last member.
  void RemoveWhatIsNotAdded();
  // A member that removes `target`; null (nothing to do) when a folder,
  // FIFO, socket or device is there.
  std::unique_ptr<Entry> Removal(const std::filesystem::path& target);

  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::filesystem::path> unlessAdded_;
  std::filesystem::path folder_;
  bool several_ = false;
  std::string error_;
  std::filesystem::path failedFile_;
  int failedErrno_ = 0;
};

// The errno that refuses `target` as no file to replace: EISDIR for a
// folder, ENXIO for a FIFO, socket or device (a link followed to what it
// leads to); 0 for a regular file and for a name that leads to nothing.
int NotAFileAt(const std::filesystem::path& target);

// Writes bytes to path through an AtomicFile (newFileMode and `replaced` as
// for AtomicFile: a file that holds a secret says ReplacedMode::KeepPrivate).
// True when every step succeeded; otherwise *error (when given) holds the
// errno of the failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     mode_t newFileMode = 0600, int* error = nullptr, ReplacedMode replaced = ReplacedMode::Keep);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, mode_t newFileMode = 0600,
                     int* error = nullptr, ReplacedMode replaced = ReplacedMode::Keep);

// Copies the regular file `source` to `target` through an AtomicFile. True
// when every step succeeded; a failure leaves the target as it was.
bool CopyFileAtomic(const std::filesystem::path& source, const std::filesystem::path& target,
                    mode_t newFileMode = 0600, ReplacedMode replaced = ReplacedMode::Keep);

// Removes this writer's temporary files in `folder` that no live process
// holds (see above), and the old files kept by a set's commit that no
// journal names and whose target is in place, after putting back the sets a
// killed commit left there (RecoverInterruptedSets); returns how many files
// were removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

// Work files and folders of the program (this writer's temporary files, the
// certificate folders a package read fills) are held by the process that
// makes them for as long as it works on them; a cleanup removes only what
// no live process holds.
//
// Holds the file or folder just made and open at fd (the hold lasts while
// a descriptor of that opening stays open). False when a cleanup removed it
// before the hold was taken: make another.
bool HoldNew(int fd);
// True when no live process holds the file or folder open at fd, which this
// process then holds (until fd is closed) and may remove. Where the file
// system takes no lock: true when it was last changed before this process
// started.
bool TakeIfAbandoned(int fd);

class UniqueFd;  // platform/unique_fd.h

// A new private work folder (0700) in `parent` named `prefix` followed by
// six characters (mkdtemp), which this process holds through `hold`
// (HoldNew) from before a cleanup can take it for a killed program's: the
// hold lasts while `hold` stays open. Empty on failure.
std::filesystem::path MakeHeldFolder(const std::filesystem::path& parent, std::string_view prefix, UniqueFd& hold);
// True when `name` is `prefix` followed by six letters or digits: a name
// MakeHeldFolder gives.
bool IsHeldFolderName(std::string_view name, std::string_view prefix);
// Removes the work folders in `parent` whose names `ours` accepts and that
// no live process holds (TakeIfAbandoned: a killed program's, however
// young), each with everything in it; only a real folder of this user (a
// link is neither followed nor removed). Returns how many went.
int RemoveAbandonedFolders(const std::filesystem::path& parent,
                           const std::function<bool(std::string_view name)>& ours);

// Puts back the old set of every set commit in `folder` whose process ended
// before all its members were in place (its journal is left unfinished and
// no longer locked): each kept old file under its name again, each new file
// that took a free name removed, the temporary files and the journal gone.
// A finished journal's commit is finished: its kept old files and the
// journal removed. Returns how many journals were dealt with; one that
// cannot be stays (with the files it names) for the next try.
int RecoverInterruptedSets(const std::filesystem::path& folder);

namespace atomicfile_testing {
// Called after every change on disk of a set's commit, numbered from 1 (the
// journal written, each old file kept, each file renamed into place, the
// journal finished, each old file removed, the journal removed), and with 0
// once every new file is on the disk under its temporary name, before the
// journal: a test ends the process there.
// An empty function removes it.
using CommitStepHook = std::function<void(int step)>;
void SetCommitStepHook(CommitStepHook hook);
}  // namespace atomicfile_testing

// fsync of the folder that holds path (the current folder for a bare name).
// True when it succeeded or the file system cannot flush a folder.
bool SyncParentFolder(const std::filesystem::path& path);

}  // namespace kiptel
