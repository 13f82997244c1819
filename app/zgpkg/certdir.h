// Certificate folders of Zengin TLS slots (code 83) and the certificate
// archive "cert.zip" that carries them in the package.
//
// Principles of operation
//   Each code-83 slot has a tree below the certificate root (the program's
//   "Cert" folder): "Slot" + the slot's device number as one upper-case hex
//   digit (slots 13 and 14 are devices 2 and 3), holding "Scert" (with
//   "scert001", "scert002"), "Rcert" and "Ccert" (with "ccert001"). The
//   package write packs the files of those three folders (regular files
//   only; links are never followed) together with the generated texts
//   "Rcert/CRL.txt" and "Scert/scert00n/CipherSuites.txt"; the package read
//   unpacks a device's archive into a fresh folder beside the slot's and
//   swaps it in only when the whole package was read.
//
//   An archive from outside is taken only when every entry is a safe
//   relative name below "Scert", "Rcert" or "Ccert" and every member is a
//   regular file or a folder: a link, an absolute name, "..", any other
//   member, more than 4,096 entries or more than 64 MiB refuse the archive
//   whole, and nothing is written outside the fresh folder. Deleting a tree
//   never follows a link and never leaves the folder it was given.
//
//   No Qt; GUI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kiptel {

// ---- names (none touches the disk) ----
// The device number of a slot: the slot, minus 11 for slots 13 and 14.
int CertDeviceNumber(int slot);
// "Slot" + the device number as one upper-case hexadecimal digit.
std::string SlotCertFolderName(int slot);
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
// The folders of `slot` below `root`, or below another slot folder (a fresh
// folder the package read fills).
CertFolders CertFoldersOf(const std::filesystem::path& root, int slot);
CertFolders CertFoldersIn(const std::filesystem::path& slotFolder);

// ---- folder operations ----
// MakeUnitCertFolder: creates the missing folders of the tree (root, slot
// folder, Scert, scert001, scert002, Rcert, Ccert, ccert001); existing ones
// and their files stay. False when a folder could not be made (a file of
// that name counts as present).
bool MakeUnitCertFolder(const CertFolders& f, const std::filesystem::path& root);
// FolderHasFiles: true when the folder or a folder below it holds a regular
// file (links are not followed and do not count).
bool FolderHasFiles(const std::filesystem::path& folder);
// DeleteFolderTree: the folder with everything in it, links removed as
// links; true when it is gone or was never there.
bool DeleteFolderTree(const std::filesystem::path& folder);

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

// The package read's swap: `fresh` (a folder beside `target`) becomes
// `target`; the old tree is removed afterwards. False, with `target` as it
// was and `fresh` removed, when the old tree could not be moved aside.
bool ReplaceFolder(const std::filesystem::path& target, const std::filesystem::path& fresh);
// A new empty folder beside `target` for ReplaceFolder; empty on failure.
std::filesystem::path MakeFreshFolderBeside(const std::filesystem::path& target);

}  // namespace kiptel
