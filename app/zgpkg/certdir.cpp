#include "app/zgpkg/certdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <system_error>

#include "app/services/textutil.h"
#include "app/zgpkg/temp.h"
#include "platform/atomicfile.h"
#include "platform/zipfile.h"

namespace kiptel {
namespace fs = std::filesystem;
namespace {

constexpr std::array<const char*, 3> kTopFolders{"Scert", "Rcert", "Ccert"};
constexpr std::size_t kMaxEntries = 4096;
constexpr std::size_t kMaxMember = 16u << 20;
constexpr std::uint64_t kMaxTotal = 64u << 20;

std::string Digits3(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

bool IsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(p, ec));
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// The regular files below `dir`, as names relative to `base` with "/",
// folder by folder in name order; links are passed over.
bool ListFiles(const fs::path& base, const fs::path& dir, std::vector<std::string>& out) {
  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  if (ec) return false;
  std::sort(entries.begin(), entries.end());
  for (const fs::path& p : entries) {
    const fs::file_status st = fs::symlink_status(p, ec);
    if (fs::is_regular_file(st)) {
      out.push_back(fs::relative(p, base, ec).generic_string());
    } else if (fs::is_directory(st)) {
      if (!ListFiles(base, p, out)) return false;
    }
  }
  return !ec;
}

// A folder made for certificates: private (0700), for it holds keys.
bool MakePrivateFolder(const fs::path& p) { return ::mkdir(p.c_str(), 0700) == 0; }

// How deep below the certificate root the folders are made private: the
// trees hold a few levels; nothing the program makes goes deeper.
constexpr int kPrivateDepth = 16;

// The folder `name` in the open folder `dir`, and with `depth` the folders
// below it, made private when it is a real folder of the user who runs the
// program: the group's and others' access taken away, the owner's kept. A
// link is never followed, and a link, another user's folder or anything
// else is left as it is with what lies below it.
void KeepFolderPrivate(int dir, const char* name, int depth) {
  UniqueFd fd(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st{};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return;
  if ((st.st_mode & 077) != 0) (void)::fchmod(fd.get(), st.st_mode & 0700);
  if (depth <= 0) return;
  const int listed = ::openat(fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* entries = ::fdopendir(listed);
  if (entries == nullptr) {
    ::close(listed);
    return;
  }
  while (const dirent* e = ::readdir(entries)) {
    const std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    if (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN) KeepFolderPrivate(fd.get(), e->d_name, depth - 1);
  }
  ::closedir(entries);
}

bool UnderTopFolder(std::string_view name) {
  const std::size_t slash = name.find('/');
  const std::string_view top = name.substr(0, slash);
  return std::find(kTopFolders.begin(), kTopFolders.end(), top) != kTopFolders.end();
}

}  // namespace

// Slots 13 and 14 have the device numbers 2 and 3.
constexpr int kFirstUpperSlot = 13;
constexpr int kUpperSlotOffset = 11;

std::string SlotCertFolderName(int slot) {
  const int device = slot >= kFirstUpperSlot ? slot - kUpperSlotOffset : slot;
  return std::string("Slot") + HexDigit(static_cast<unsigned>(device));
}

std::string EarlierSlotCertFolderName(int slot) { return std::string("Slot") + HexDigit(static_cast<unsigned>(slot)); }

std::string ScertName(int n) { return "scert" + Digits3(n); }
std::string CcertName(int n) { return "ccert" + Digits3(n); }

CertFolders CertFoldersIn(const fs::path& slotFolder) {
  CertFolders f;
  f.slot = slotFolder;
  f.scert = slotFolder / "Scert";
  f.rcert = slotFolder / "Rcert";
  f.ccert = slotFolder / "Ccert";
  f.scert1 = f.scert / ScertName(1);
  f.scert2 = f.scert / ScertName(2);
  f.ccert1 = f.ccert / CcertName(1);
  return f;
}

CertFolders CertFoldersOf(const fs::path& root, int slot) {
  const fs::path own = root / SlotCertFolderName(slot);
  const fs::path earlier = root / EarlierSlotCertFolderName(slot);
  if (earlier != own && !Exists(own) && IsDir(earlier)) return CertFoldersIn(earlier);
  return CertFoldersIn(own);
}

bool MakeUnitCertFolder(const CertFolders& f, const fs::path& root) {
  bool ok = true;
  for (const fs::path* p : {&root, &f.slot, &f.scert, &f.scert1, &f.scert2, &f.rcert, &f.ccert, &f.ccert1}) {
    if (p->empty() || Exists(*p)) continue;
    if (!MakePrivateFolder(*p)) ok = false;
  }
  // Folders an earlier version or a hand made open to others become
  // private: the root, and the slot's tree when it stands in the root.
  if (!root.empty()) {
    KeepFolderPrivate(AT_FDCWD, root.c_str(), 0);
    if (f.slot.parent_path() == root && !f.slot.filename().empty()) {
      const UniqueFd dir = UniqueFd::Open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
      if (dir.valid()) KeepFolderPrivate(dir.get(), f.slot.filename().c_str(), kPrivateDepth);
    }
  }
  return ok;
}

void KeepCertFoldersPrivate(const fs::path& root) {
  if (!root.empty()) KeepFolderPrivate(AT_FDCWD, root.c_str(), kPrivateDepth);
}

bool FolderHasFiles(const fs::path& folder) {
  if (!IsDir(folder)) return false;
  std::vector<std::string> files;
  return ListFiles(folder, folder, files) && !files.empty();
}

bool DeleteFolderTree(const fs::path& folder) { return RemoveTreeNoFollow(folder); }

std::vector<fs::path> MissingCertificateFolders(const CertFolders& f, const ZtlsExtRecord& rec) {
  std::vector<fs::path> named{f.scert / ScertName(rec.ServerCert + 1)};
  for (std::size_t i = 0; i < rec.Remote.size(); ++i) {
    const std::int16_t cert = rec.Remote[i].ClientCert;
    if (cert == 0 || IsTlsRemoteEntryEmpty(rec, static_cast<int>(i)) != 0) continue;
    const fs::path p = f.ccert / CcertName(cert);
    if (std::find(named.begin(), named.end(), p) == named.end()) named.push_back(p);
  }
  std::vector<fs::path> missing;
  for (const fs::path& p : named)
    if (!FolderHasFiles(p)) missing.push_back(p);
  return missing;
}

bool CollectCertMembers(const CertFolders& f, const std::vector<ArchiveMember>& generated,
                        std::vector<ArchiveMember>& out) {
  std::set<std::string> taken;
  for (const ArchiveMember& g : generated) taken.insert(g.name);
  std::vector<ArchiveMember> members;
  for (const fs::path* dir : {&f.scert, &f.rcert, &f.ccert}) {
    if (!IsDir(*dir)) continue;
    std::vector<std::string> files;
    if (!ListFiles(f.slot, *dir, files)) return false;
    for (const std::string& name : files) {
      if (taken.count(name)) continue;
      ArchiveMember m{name, {}};
      if (!ReadRegularFile(f.slot / name, kMaxMember, m.bytes)) return false;
      members.push_back(std::move(m));
    }
  }
  members.insert(members.end(), generated.begin(), generated.end());
  out = std::move(members);
  return true;
}

CertArchiveCheck CheckCertArchive(const std::vector<std::uint8_t>& archive, std::vector<std::string>& files) {
  std::vector<ZipEntry> entries;
  if (ZipListBuffer(archive, entries) != ZipError::None) return CertArchiveCheck::NotAnArchive;
  if (entries.size() > kMaxEntries) return CertArchiveCheck::Refused;
  std::vector<std::string> names;
  std::uint64_t total = 0;
  for (const ZipEntry& e : entries) {
    if (e.isLink) return CertArchiveCheck::Refused;
    std::string_view name = e.name;
    if (e.isDir && !name.empty() && name.back() == '/') name.remove_suffix(1);
    if (!ZipMemberNameSafe(name) || !UnderTopFolder(name)) return CertArchiveCheck::Refused;
    if (e.isDir) continue;
    if (e.size > kMaxMember) return CertArchiveCheck::Refused;
    total += e.size;
    if (total > kMaxTotal) return CertArchiveCheck::Refused;
    names.emplace_back(name);
  }
  files = std::move(names);
  return CertArchiveCheck::Ok;
}

bool ExtractCertArchive(const std::vector<std::uint8_t>& archive, const std::vector<std::string>& files,
                        const fs::path& slotFolder) {
  return ZipExtractBuffer(archive, files, slotFolder, kMaxMember) == ZipError::None;
}

namespace {

constexpr std::string_view kFreshMark = ".new.";

// The steps of a replacement, for the tests that end the program there.
certdir_testing::StepHook g_stepHook;

void AtStep(int step, const fs::path& fresh) {
  if (g_stepHook) g_stepHook(step, fresh);
}

// "." + a slot folder's name ("Slot" + one hexadecimal digit) + ".new." +
// six characters of mkdtemp: a fresh folder of a package read.
bool IsFreshFolderName(std::string_view n) {
  constexpr std::string_view kSlot = ".Slot";
  if (n.size() <= kSlot.size() || n.substr(0, kSlot.size()) != kSlot) return false;
  const char digit = n[kSlot.size()];
  if (!((digit >= '0' && digit <= '9') || (digit >= 'A' && digit <= 'F'))) return false;
  return IsHeldFolderName(n, std::string(n.substr(0, kSlot.size() + 1)) + std::string(kFreshMark));
}

}  // namespace

namespace certdir_testing {
void SetStepHook(StepHook hook) { g_stepHook = std::move(hook); }
}  // namespace certdir_testing

fs::path MakeFreshFolderBeside(const fs::path& target, UniqueFd* hold) {
  // (the certificate root, when it is not there yet, private as well)
  if (const fs::path root = target.parent_path(); !root.empty() && !Exists(root)) {
    std::error_code ec;
    fs::create_directories(root.parent_path(), ec);
    MakePrivateFolder(root);
  }
  // Made private (0700): it holds keys until it takes the slot's place.
  const std::string prefix = "." + target.filename().string() + std::string(kFreshMark);
  if (hold != nullptr) return MakeHeldFolder(target.parent_path(), prefix, *hold);
  std::string name = (target.parent_path() / (prefix + "XXXXXX")).string();
  return ::mkdtemp(name.data()) == nullptr ? fs::path() : fs::path(name);
}

FreshFolder::FreshFolder(const fs::path& target) : path_(MakeFreshFolderBeside(target, &hold_)) {}

FreshFolder::~FreshFolder() {
  if (!path_.empty()) RemoveTreeNoFollow(path_);
}

int RemoveLeftoverCertFolders(const fs::path& root) { return RemoveAbandonedFolders(root, IsFreshFolderName); }

bool ReplaceFolder(const fs::path& target, const fs::path& fresh) {
  // The old folder must be a real folder (a link is not followed into
  // another one, nor removed in its place) or missing.
  bool ok = IsDir(fresh) && (!Exists(target) || IsDir(target));
  if (ok && Exists(target)) {
    // The old tree keeps its keys private while it waits, under the fresh
    // folder's hidden name, to be removed.
    struct stat before{};
    const bool knownMode = ::lstat(target.c_str(), &before) == 0;
    ::chmod(target.c_str(), 0700);
    AtStep(1, fresh);
    // One exchange: the new tree takes the slot's name and the old one the
    // fresh folder's; at no moment is the slot without a folder.
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      AtStep(2, fresh);
    } else {
      // A file system without the exchange: the old tree aside first, put
      // back when the new one cannot take its place.
      FreshFolder held(target);
      const fs::path aside = held.path();
      ok = !aside.empty() && ::rename(target.c_str(), aside.c_str()) == 0;
      if (ok && ::rename(fresh.c_str(), target.c_str()) != 0) {
        // The old tree could not go back: it stays there.
        if (::rename(aside.c_str(), target.c_str()) != 0) held.Keep();
        ok = false;
      }
    }
    if (!ok && knownMode) ::chmod(target.c_str(), before.st_mode & 07777);
  } else if (ok) {
    AtStep(1, fresh);
    ok = ::rename(fresh.c_str(), target.c_str()) == 0;
  }
  // In the slot's place the tree stays private, as every certificate
  // folder the program makes.
  if (ok) ::chmod(target.c_str(), 0700);
  // After the exchange the fresh folder's name holds the old tree.
  RemoveTreeNoFollow(fresh);
  return ok;
}

}  // namespace kiptel
