// Command line of Kiptel2 and the parameter-mode settings.
//
// An empty command line is the interactive start. Anything else is parameter
// mode: Palwyn hands over one slot's setup data in files and names the slot
// and its protocol as 7 to 9 comma-separated items:
//
//   0 default mode  "y"/"Y"/"n"/"N"        5 slot   one hex digit "0"-"c"
//   1 UCT file      existing file          6 protocol "0"-"8", "81", "83"
//   2 NET file      existing, 5,100 bytes  7 EXP file (protocols 8, 81, 83)
//   3 SNTP/SNMP     "0"/"1"                8 KEY file (protocol 81)
//   4 write mode    "0"/"1"
//
// CheckCommandLine runs every check in a fixed order and stops at the first
// failure with the message the user sees (UTF-8; the caller shows it in a
// critical box titled "TQPlw") or silently when an ini value is unreadable.
// No Qt here: the file system is asked through std::filesystem and the ini
// file through a reader callback, so the whole table of cases is testable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kiptel {

// Parameter-mode settings; written once at start, read until the program ends.
struct StartParams {
  std::int16_t CmdLineMode = 0;   // -1 in parameter mode
  std::int16_t DefaultMode = 0;   // -1: fill the slot with program defaults
  std::string UctFile;
  std::string NetFile;
  std::int32_t SntpSnmpMode = 0;  // 1: the SNMP and SNTP sheets are offered
  std::int16_t ViewOnly = 0;      // -1: no save command, closing asks nothing
  std::int32_t Slot = 0;          // 0 to 14
  std::int32_t Protocol = 0;      // internal protocol code
  std::string ExpFile;            // protocols 8, 81, 83
  std::string KeyFile;            // protocol 81
};

// Reads one ini value: (section, key) -> text, "ERROR" when missing or unreadable.
using IniValueReader = std::function<std::string(const std::string& section, const std::string& key)>;

enum class StartCheck {
  Interactive,  // empty command line: open the main window
  Accepted,     // parameter mode; params filled
  Refused,      // message holds the text to show, then the program ends
  Silent,       // the program ends without a message
};

struct StartCheckResult {
  StartCheck outcome = StartCheck::Interactive;
  std::string message;  // UTF-8, for Refused
  StartParams params;   // for Accepted
};

// Title of every message of the start-up and of parameter-mode loading.
inline constexpr const char* kStartTitle = "TQPlw";

// Rebuilds the one command-line string from the program's arguments (argv[1..]
// joined by single blanks), the form Palwyn passes.
std::string JoinCommandLine(const std::vector<std::string>& args);

// Splits at every "," with no trimming; empty items are kept.
std::vector<std::string> SplitCommandLine(const std::string& line);

// Item 6 text -> internal protocol code ("0" and "1" -> 1, "2" -> 0, ...,
// other text its numeric value). Only called on an accepted item 6.
std::int32_t ParamProtocolCode(const std::string& item6);

// The whole check of the command line (count, every item, ini model, slot and
// protocol); fills the parameters when it is accepted.
StartCheckResult CheckCommandLine(const std::string& commandLine, const IniValueReader& ini);

// The folders of the files a parameter list names (UCT, NET, EXP, KEY), each
// once; none for a command line of another number of items. The start puts
// back there a set of these files that a killed save left half written,
// before they are checked and read.
std::vector<std::filesystem::path> ParamFileFolders(const std::string& commandLine);

}  // namespace kiptel
