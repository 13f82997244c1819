// Certificate folders of Zengin TLS slots (code 83) and the certificate
// archive "cert.zip" that carries them in the package.
//
// Principles of operation
//   Each code-83 slot has a tree below the certificate root (the program's
//   "Cert" folder): "Slot" + the slot's device number as one upper-case hex
//   digit (slots 0 to 12 their own number, slots 13 and 14 the numbers 2 and
//   3, which a model with slots 13 and 14 does not have), holding "Scert"
//   (with "scert001", "scert002"), "Rcert" and "Ccert" (with "ccert001").
//   Earlier installations named the folders of slots 13 and 14 "SlotD" and
//   "SlotE": such a folder stays in use for as long as the slot has no folder
//   under its own name.
//
//   The package write packs the files of those three folders (regular files
//   only; links are never followed) together with the generated texts
//   "Rcert/CRL.txt" and "Scert/scert00n/CipherSuites.txt". The package read
//   unpacks a device's archive into a fresh folder beside the slot's and,
//   only when the whole package was read, puts that tree in the place of the
//   slot's folder: the folder then holds exactly what the device sent (the
//   empty tree when its package carried no archive), and a certificate it
//   held before cannot travel in the next write. A read that fails leaves
//   the folder as it was. Every folder the program makes for certificates
//   is private (0700): the root, the slots' trees at start, in parameter
//   mode and after a protocol change, the fresh folder a read fills and the
//   tree it puts in the slot's place. Folders an earlier version made open
//   to others become private at start (the whole root) and wherever the
//   program makes sure a slot's tree is there (that tree). The fresh folder is held (a lock)
//   by the process that fills it: what a killed
//   read left beside the slots' folders is removed by the next start and
//   the next package read or write (RemoveLeftoverCertFolders), never a
//   folder a running program still holds.
//
//   An archive from outside is taken only when every entry is a safe
//   relative name below "Scert", "Rcert" or "Ccert" and every member is a
//   regular file or a folder: a link, an absolute name, "..", any other
//   member, more than 4,096 entries or more than 64 MiB refuse the archive
//   whole, and nothing is written outside the fresh folder. The slot's
//   folder is replaced only when it is a real folder (never through a link).
//   Deleting a tree never follows a link and never leaves the folder it was
//   given.
//
//   No Qt; GUI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/zgpkg/record.h"
#include "platform/unique_fd.h"

namespace kiptel {

// ---- names ----
// "Slot" + the slot's device number as one upper-case hexadecimal digit:
// Slot0 to SlotC for slots 0 to 12, Slot2 and Slot3 for slots 13 and 14.
std::string SlotCertFolderName(int slot);
// The name an earlier installation gave the folder: "SlotD" and "SlotE" for
// slots 13 and 14, else SlotCertFolderName.
std::string EarlierSlotCertFolderName(int slot);
// GetScertName: "scert" + n in three decimal digits.
std::string ScertName(int n);
// "ccert" + n in three decimal digits.
std::string CcertName(int n);

struct CertFolders {
  std::filesystem::path slot;    // GetSlotCertFolder
  std::filesystem::path scert;   // GetScertFolder
  std::filesystem::path rcert;   // GetRcertFolder
  std::filesystem::path ccert;   // GetCcertFolder
  std::filesystem::path scert1;  // GetScertSubFolder(1)
  std::filesystem::path scert2;  // GetScertSubFolder(2)
  std::filesystem::path ccert1;  // GetCcertSubFolder(1)
};
// The folders of `slot` below `root`: under SlotCertFolderName, or under
// the earlier name when only a folder of that name is there (the only name
// that looks at the disk; a link does not count as a folder). Or below
// another slot folder (a fresh folder the package read fills).
CertFolders CertFoldersOf(const std::filesystem::path& root, int slot);
CertFolders CertFoldersIn(const std::filesystem::path& slotFolder);

// ---- folder operations ----
// MakeUnitCertFolder: creates the missing folders of the tree (root, slot
// folder, Scert, scert001, scert002, Rcert, Ccert, ccert001), private
// (0700: they hold keys); existing ones and their files stay as they are,
// but the root and every folder of the slot's tree (one in the root) that
// the group or others may enter become private (KeepCertFoldersPrivate).
// False when a folder could not be made (a file of that name counts as
// present).
bool MakeUnitCertFolder(const CertFolders& f, const std::filesystem::path& root);
// The certificate root and every folder below it that the group or others
// may enter (made by an earlier version, or by hand) become private: their
// access taken away, the owner's kept. Only real folders of the user who
// runs the program change: a link is never followed (a root that is a link
// changes nothing), and another user's folder is left with what is below it.
void KeepCertFoldersPrivate(const std::filesystem::path& root);
// FolderHasFiles: true when the folder or a folder below it holds a regular
// file (links are not followed and do not count).
bool FolderHasFiles(const std::filesystem::path& folder);
// DeleteFolderTree: the folder with everything in it, links removed as
// links; true when it is gone or was never there.
bool DeleteFolderTree(const std::filesystem::path& folder);
// The certificate folders that the TLS settings `rec` name and that hold no
// file (FolderHasFiles): the server certificate in force ("Scert/scert00n")
// and the client certificate ("Ccert/ccertnnn") of every remote entry in
// use that names one, each once, in that order. Empty when all are there.
std::vector<std::filesystem::path> MissingCertificateFolders(const CertFolders& f, const ZtlsExtRecord& rec);

// ---- the certificate archive ----
struct ArchiveMember {
  std::string name;  // "Scert/scert001/server.pem"
  std::vector<std::uint8_t> bytes;
};
// The members of cert.zip: every regular file below those of Scert, Rcert
// and Ccert of `f` that hold a file (in that order, names sorted within a
// folder), with `generated` added (a folder file of the same name is left
// out). False when a file could not be read.
bool CollectCertMembers(const CertFolders& f, const std::vector<ArchiveMember>& generated,
                        std::vector<ArchiveMember>& out);

enum class CertArchiveCheck { Ok, NotAnArchive, Refused };
// Checks a certificate archive from outside and lists its regular-file
// members (folder entries are passed over); Refused for anything the rules
// above do not allow.
CertArchiveCheck CheckCertArchive(const std::vector<std::uint8_t>& archive, std::vector<std::string>& files);
// Writes the checked members into `slotFolder` (which must exist and be
// empty); false on any failure.
bool ExtractCertArchive(const std::vector<std::uint8_t>& archive, const std::vector<std::string>& files,
                        const std::filesystem::path& slotFolder);

// The package read's last step: the tree `fresh` (a folder beside
// `target`) takes the place of `target`, whole, in one exchange of the two
// names; the old tree is removed. False, with `target` as it was, when
// `target` is a link or anything but a folder, or the exchange fails;
// `fresh` is removed in both cases.
bool ReplaceFolder(const std::filesystem::path& target, const std::filesystem::path& fresh);
// A new empty folder beside `target` for ReplaceFolder, private (0700):
// "." + its name + ".new." + six characters; empty on failure. With `hold`,
// this process holds it (HoldNew, platform/atomicfile.h) for as long as
// *hold stays open.
std::filesystem::path MakeFreshFolderBeside(const std::filesystem::path& target, UniqueFd* hold = nullptr);

// A fresh folder beside `target` that this process holds while it fills
// it; what is still under its name goes with the object.
class FreshFolder {
 public:
  explicit FreshFolder(const std::filesystem::path& target);
  ~FreshFolder();
  FreshFolder(const FreshFolder&) = delete;
  FreshFolder& operator=(const FreshFolder&) = delete;
  // Empty when it could not be made.
  const std::filesystem::path& path() const { return path_; }
  // What its name holds stays there.
  void Keep() { path_.clear(); }

 private:
  UniqueFd hold_;
  std::filesystem::path path_;
};

// Removes the fresh folders below the certificate root `root` that a
// killed package read left (the hidden names above, of this user, that no
// live process holds); returns how many.
int RemoveLeftoverCertFolders(const std::filesystem::path& root);

namespace certdir_testing {
// Called by ReplaceFolder with 1 when the fresh tree is whole beside the
// slot's folder, and with 2 after the exchange, when the fresh folder's name
// holds the old tree: a test ends the process there.
using StepHook = std::function<void(int step, const std::filesystem::path& fresh)>;
void SetStepHook(StepHook hook);
}  // namespace certdir_testing

}  // namespace kiptel
