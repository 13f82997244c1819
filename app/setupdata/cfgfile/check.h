// Checks around the reading of a setup file: which device model wrote it
// (before anything is read) and which slots' protocols differ from the
// configured ones (after reading).
#pragma once

#include "app/setupdata/cfgfile/types.h"

#include <array>
#include <string>
#include <string_view>

namespace kiptel::cfgfile {

// Text without leading and trailing half-width blanks, full-width blanks
// (CP932 0x81 0x40) and tabs.
std::string TrimBlank(std::string_view text);
// True when the trimmed line starts with "[" and ends with "]".
bool IsSectionLine(std::string_view line);
// The trimmed text between the brackets of a section line; otherwise empty.
std::string GetSectionName(std::string_view line);
// Key and value of a trimmed line holding "=", each trimmed; both empty otherwise.
void SplitKeyValue(std::string_view line, std::string& key, std::string& value);
// The value of the first line key=value of the named section (names and keys
// compared without regard to letter case), or the empty text.
std::string GetFileKeyValue(std::string_view data, std::string_view section, std::string_view key);

// The model that wrote a file: 1 TQ-5180, 2 TQ-5160, 3 TQ-5130, 4 TQ-5160 or TQ-5130.
int JudgeFileModel(std::string_view data);

struct ModelCheckResult {
  bool accepted = true;
  int fileKind = 1;
  std::string message;  // CP932, shown with an OK button when refused
};

// The model check; modelKind 0 counts as 1 (TQ-5180).
ModelCheckResult CheckCfgFileModel(std::string_view data, int modelKind);

// The protocol name of a code (CP932), or the empty text for a code without one.
std::string ProtocolName(int code);
// "未検出": the file has no section for the slot.
extern const std::string kProtocolNotFound;

struct ProtocolCheckEntry {
  bool mismatch = false;
  std::string configuredName;
  std::string fileName;
};

struct ProtocolScanResult {
  std::array<ProtocolCheckEntry, kSlotCount> table;
  bool anyMismatch = false;  // the marked slots are failed, selected and not loaded
};

// Compares the protocol of every section header of the file with the
// configured code of every enabled slot. A slot whose section the reader
// refused (`outcome` Failed: a damaged section, a header line twice, a file
// cut short) is compared with nothing: its refusal tells the user why, and
// what that section says, or a section of the same name, counts for
// nothing. (An outcome of {} refuses no slot.)
ProtocolScanResult ScanSetupFileProtocols(std::string_view data, const std::array<bool, kSlotCount>& enabled,
                                          const std::array<int, kSlotCount>& configuredCode,
                                          const std::array<SlotOutcome, kSlotCount>& outcome);

}  // namespace kiptel::cfgfile
