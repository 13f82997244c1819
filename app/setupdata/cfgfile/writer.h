// Writer of the ".cfg5" setup file and its companion files.
//
// A setup file is CP932 text with CR LF line ends: the version line
// "CFGVERSION=610" (only when the extension is "cfg5", in any case), the user
// section, then one block per slot 0 to 14: the slot's KEY=value section or a
// single empty line. BuildSetupFileText makes the bytes; SaveSetupFile writes
// the file and its companions (encrypted key file, public-key copies, the
// Zengin packages' encrypted files) as one set: all are written under
// temporary names and renamed into place only when every one was written,
// so a failed save leaves the old set whole (platform/atomicfile.h). The set
// is every companion name the setup file's name can have
// (SetupSideFileNames): one that an earlier save under the name left and
// this save does not write goes with the commit.
#pragma once

#include "app/services/filecause.h"
#include "app/services/ui_services.h"
#include "app/setupdata/cfgfile/types.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kiptel::cfgfile {

struct SetupFileSlot {
  bool write = false;    // the slot gets a section (see ShouldWriteSlot)
  RecordView record;     // the slot's record in its layout
  int slotProtocol = 0;  // 5 for four-channel X.25 boards
};

struct SetupFileContent {
  int modelKind = 1;  // 1, 2 or 3
  UserInfo user;
  std::array<SetupFileSlot, kSlotCount> slotData;
  // Appends the package lines (each ending in CR LF) of a standard-layout slot
  // whose protocol code is 8, 81, 82 or 83. May be empty.
  std::function<void(int slot, int protocolCode, std::string& out)> packageLines;
};

// True when a slot gets a section: it lies in the model's slot range and is
// loaded; slot 0 always on models 2 and 3.
bool ShouldWriteSlot(int modelKind, int slot, bool inRange, bool loaded);

// A destination line of a section: "DEST(CH<channel>)" in the standard
// layout, "DEST(CH<channel>_<unit>)" in the X.25 layouts (unit: the LCN row
// from 1), and the DestEntry it holds.
struct DestKey {
  int channel = 1;
  int unit = 0;  // 0: the standard layout's channel destination
  int entry = 0;
};
// The destination lines of a section, in the order written: the four
// channels of the standard layout; channel 1's 248 LCN rows on the X.25
// board; 16 rows of each channel on the four-channel board (SlotProtocol 5),
// CH1 and CH2 on model 3.
std::vector<DestKey> DestKeys(bool x25, int slotProtocol, int modelKind);

// A destination that no section can hold: a field (octets 0..3, PA 4)
// outside 0..255, which the reader refuses (netcheck.h:
// DestFieldOutOfRange).
struct DestFault {
  int slot = 0;
  DestKey key;
  int field = 0;
};
// The first such destination of the slots the content writes, in slot order.
std::optional<DestFault> FirstDestFault(const SetupFileContent& content);
// The slot, the destination and its field, and why (CP932), as a save
// refusing it says it: "ｽﾛｯﾄ6  CH3 1番目のLCNの宛先IPｱﾄﾞﾚｽが0～255の範囲外です。".
std::string DestFaultText(const DestFault& fault);


// The whole file; versionLine selects the "CFGVERSION=610" line.
std::string BuildSetupFileText(const SetupFileContent& content, bool versionLine);

// One section body (everything after its header line), as written into the file.
std::string BuildSetupSection(const SetupFileContent& content, int slot);

// True when the text after the last "." of the file name is "cfg5", in any
// letter case.
bool HasCfg5Extension(const std::filesystem::path& path);
// The key file: the setup file's name with its final extension replaced by "kyx".
std::filesystem::path KeyFilePath(const std::filesystem::path& setupFile);
// The stem (the name without its final "." and extension), "-id_rsa", NN, ".pub".
std::filesystem::path PublicKeyCopyPath(const std::filesystem::path& setupFile, int slot);
// A Zengin package's companion of `role` ("system", "encrypt", "access") of
// slot `slot` beside a setup file, with `ext` (".conf" or ".pwd"): the
// name without its final extension, "-", role, NN, ext; empty when the setup
// file's extension is not "cfg5" (in any case) or its base name is empty.
std::filesystem::path PackageCompanionPath(const std::filesystem::path& setupFile, const char* role, int slot,
                                           const char* ext);
// Every companion name of a setup file: for a ".cfg5" name the key file and,
// for each slot 00 to 14, the package's three companions and the
// public-key copy (whatever the slots hold now: an earlier save under the
// name may have written any of them); none for any other name.
std::vector<std::filesystem::path> SetupSideFileNames(const std::filesystem::path& setupFile);

struct SaveCompanions {
  // The cipher-key text of the code-81 slots, in the clear (it is encrypted
  // here and written only encrypted); nullopt when no slot has keys (a key
  // file left by an earlier save of that name is then removed).
  std::optional<std::vector<std::uint8_t>> cipherKeyText;
  std::string keyFilePassword;
  // The key file beside the setup file is left as it stands, neither
  // written nor removed (one a read of the file could not take, which holds
  // the keys of the records saved); cipherKeyText is then not used.
  bool keyFileAsItStands = false;
  // Public-key files of code 8/81 slots: (slot, path); missing files are passed over.
  std::vector<std::pair<int, std::filesystem::path>> publicKeys;
  // The Zengin packages' files beside the setup file (written, or removed).
  std::vector<SetupSideFile> packageFiles;
};

// Every failure leaves the old setup file and all its companions as they were.
enum class SaveStatus {
  Ok,
  WriteFailed,     // the file set could not be written
  KeyFileFailed,   // the key file could not be encrypted
  CopyFailed,      // a public-key file could not be read
};

struct SaveResult {
  SaveStatus status = SaveStatus::Ok;
  std::string detail;          // what failed, for logs
  std::filesystem::path file;  // the file that failed, for the message
  FileFailure failure;         // why, for the message
};

// Writes the setup file and, for the extension "cfg5", its companion files
// (the package files whatever the extension), all or none. They carry
// passwords: every file is private (0600) when new, and a replaced file
// keeps its own mode only when that gives others no access.
SaveResult SaveSetupFile(const std::filesystem::path& path, const SetupFileContent& content,
                         const SaveCompanions& companions);

}  // namespace kiptel::cfgfile
