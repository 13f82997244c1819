// Command line of Kiptel2: splitting, the ordered checks and the protocol map.
#include "app/shell/startparams.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>

namespace kiptel {
namespace {

namespace fs = std::filesystem;

// Turns the program's arguments into checked start parameters. The arguments are joined into one
// line and split at commas; CheckCommandLine then tests the items, reads the ini values they must
// agree with, and fills StartParams only after the last test. Small helpers report bad text or an
// unreadable file as an empty optional, false or -1, and the check turns that into a message or a
// silent end. ParamFileFolders reads the same list without judging the items, because the start
// calls it before the check.
constexpr const char* kMsgCount = "ﾊﾟﾗﾒｰﾀｰの数が不正です。";
constexpr const char* kMsgDefault = "ﾊﾟﾗﾒｰﾀｰの「ﾃﾞﾌｫﾙﾄﾓｰﾄﾞ」が不正です。";
constexpr const char* kMsgUctPath = "ﾊﾟﾗﾒｰﾀｰの「UCTﾌｧｲﾙﾊﾟｽ」が不正です。";
constexpr const char* kMsgNetPath = "ﾊﾟﾗﾒｰﾀｰの「NETﾌｧｲﾙﾊﾟｽ」が不正です。";
constexpr const char* kMsgNetSize = "ﾊﾟﾗﾒｰﾀｰの「NETﾌｧｲﾙ」のﾌｧｲﾙｻｲｽﾞが不正です。";
constexpr const char* kMsgSntpSnmp = "ﾊﾟﾗﾒｰﾀｰの「SNTP/SNMPﾓｰﾄﾞ」の値が不正です。";
constexpr const char* kMsgWriteMode = "ﾊﾟﾗﾒｰﾀｰの「書込ﾓｰﾄﾞ」の値が不正です。";
constexpr const char* kMsgProtocol = "ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」の値が不正です。";
constexpr const char* kMsgExpPath = "ﾊﾟﾗﾒｰﾀｰの「EXPﾌｧｲﾙﾊﾟｽ」が不正です。";
constexpr const char* kMsgKeyPath = "ﾊﾟﾗﾒｰﾀｰの「KEYﾌｧｲﾙﾊﾟｽ」が不正です。";
constexpr const char* kMsgSlot = "ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」の値が不正です。";
constexpr const char* kMsgUctSize = "ﾊﾟﾗﾒｰﾀｰの「UCTﾌｧｲﾙ」のﾌｧｲﾙｻｲｽﾞが不正です。";
constexpr const char* kMsgSlotDisabled =
    "ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」のｽﾛｯﾄは\r\niniﾌｧｲﾙ上で無効に設定されています。";
constexpr const char* kMsgIniRead = "INIﾌｧｲﾙの読込に失敗しました。";
constexpr const char* kMsgProtocolMismatch = "ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」の値と、iniの「ﾌﾟﾛﾄｺﾙ」の値が異なります。";
constexpr const char* kMsgMcu =
    "ﾊﾟﾗﾒｰﾀｰの「ﾌﾟﾛﾄｺﾙ」で「MCU」が選択されています。\r\n"
    "「MCU」で起動するには、ﾊﾟﾗﾒｰﾀｰの「ｽﾛｯﾄ№」を「0」に、\r\n"
    "iniﾌｧｲﾙの「機種」を「TQ-5170」設定して下さい。";

constexpr std::uintmax_t kNetFileSize = 5100;
constexpr std::uintmax_t kUctSmall = 2048;
constexpr std::uintmax_t kUctLarge = 4096;
constexpr const char* kIniError = "ERROR";

// The error_code form makes a missing or unreachable path come back as false instead of an
// exception. A folder is false too.
bool IsExistingFile(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

std::optional<std::uintmax_t> FileSize(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(fs::path(path), ec);
  if (ec) return std::nullopt;
  return size;
}

std::string TrimBlanks(const std::string& s) {
  auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// A whole decimal integer (optional sign, blanks around); nullopt otherwise.
std::optional<long> ParseInteger(const std::string& text) {
  std::string t = TrimBlanks(text);
  if (t.empty()) return std::nullopt;
  const char* first = t.data();
  // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
  if (*first == '+') ++first;
  long value = 0;
  auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), value);
  // Parsing must reach the end of the text: "12a" is rejected, and so is a number too large for
  // long.
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return value;
}

// An ini flag: "True"/"False" in any case, or a number (nonzero true).
std::optional<bool> ParseFlag(const std::string& text) {
  std::string t = TrimBlanks(text);
  std::string lower;
  for (char c : t) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  if (lower == "true") return true;
  if (lower == "false") return false;
  if (auto n = ParseInteger(t)) return *n != 0;
  return std::nullopt;
}

// "82" is not accepted, so a custom-protocol slot cannot be named by its code. Leading zeros such
// as "05" fail as well.
bool IsProtocolItem(const std::string& s) {
  if (s.size() == 1) return s[0] >= '0' && s[0] <= '8';
  return s == "81" || s == "83";
}

// Hex digit value of an accepted slot item ("0"-"9", "a"-"c", "A"-"C"), else -1.
int SlotDigit(const std::string& s) {
  if (s.size() != 1) return -1;
  char c = s[0];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'c') return c - 'a' + 10;
  if (c >= 'A' && c <= 'C') return c - 'A' + 10;
  return -1;
}

StartCheckResult Refuse(const char* message) {
  StartCheckResult r;
  r.outcome = StartCheck::Refused;
  r.message = message;
  return r;
}

StartCheckResult Silent() {
  StartCheckResult r;
  r.outcome = StartCheck::Silent;
  return r;
}

}  // namespace

// A path with a blank that arrived as two arguments becomes whole again: "a,C:/my" and "x.uct,b"
// give "a,C:/my x.uct,b".
std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) line.push_back(' ');
    line += args[i];
  }
  return line;
}

// "a,,b" gives three items, the middle one empty. An empty line gives one empty item, not none, so
// callers test the line itself for emptiness.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    auto comma = line.find(',', start);
    if (comma == std::string::npos) {
      items.push_back(line.substr(start));
      return items;
    }
    items.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

std::int32_t ParamProtocolCode(const std::string& item6) {
  static const struct {
    const char* text;
    std::int32_t code;
  } kMap[] = {{"0", 1}, {"1", 1}, {"2", 0}, {"3", 2}, {"4", 4}, {"5", 5},
              {"6", 6}, {"7", 7}, {"8", 8}, {"81", 81}};
  for (const auto& m : kMap)
    if (item6 == m.text) return m.code;
  // Reached by "83", which has no entry in the map and stands for itself.
  auto n = ParseInteger(item6);
  return n ? static_cast<std::int32_t>(*n) : 0;
}

StartCheckResult CheckCommandLine(const std::string& commandLine, const IniValueReader& ini) {
  // A default result is Interactive.
  if (commandLine.empty()) return {};
  std::vector<std::string> item = SplitCommandLine(commandLine);
  // Seven items are enough for most protocols; the longer lists that 8, 81 and 83 need are checked
  // once the protocol is known.
  if (item.size() < 7 || item.size() > 9) return Refuse(kMsgCount);

  const std::string& i0 = item[0];
  if (!(i0 == "y" || i0 == "Y" || i0 == "n" || i0 == "N")) return Refuse(kMsgDefault);
  if (!IsExistingFile(item[1])) return Refuse(kMsgUctPath);
  if (!IsExistingFile(item[2])) return Refuse(kMsgNetPath);
  auto netSize = FileSize(item[2]);
  if (!netSize) return Silent();
  if (*netSize != kNetFileSize) return Refuse(kMsgNetSize);
  if (!(item[3] == "0" || item[3] == "1")) return Refuse(kMsgSntpSnmp);
  if (!(item[4] == "0" || item[4] == "1")) return Refuse(kMsgWriteMode);
  if (!IsProtocolItem(item[6])) return Refuse(kMsgProtocol);
  // The dereference relies on IsProtocolItem having let only digits through. This is the number as
  // given, not the internal code: "3" stays 3 here but becomes code 2 in ParamProtocolCode.
  const std::int32_t item6Value = static_cast<std::int32_t>(*ParseInteger(item[6]));
  if (item6Value == 8 || item6Value == 81 || item6Value == 83) {
    if (item.size() < 8) return Refuse(kMsgCount);
    if (!IsExistingFile(item[7])) return Refuse(kMsgExpPath);
  }
  if (item6Value == 81) {
    if (item.size() < 9) return Refuse(kMsgCount);
    if (!IsExistingFile(item[8])) return Refuse(kMsgKeyPath);
  }

  // The model is read from this one section, whichever slot the command line names.
  std::string modelText = ini("SLOT_INFO_1", "iTq5170");
  if (modelText == kIniError) return Silent();
  auto modelValue = ParseInteger(modelText);
  if (!modelValue) return Silent();
  // Model code 0 is the TQ-5180 wherever a model is compared, as code 1.
  const long model = *modelValue == 0 ? 1 : *modelValue;

  const int digit = SlotDigit(item[5]);
  if (digit < 0) return Refuse(kMsgSlot);
  // Models other than 1 count their slots from 11: "2" means slot 13 and "3" slot 14, while "4"
  // gives 15 and is refused below.
  const int slot = model == 1 ? digit : digit + 11;
  // Every later table has 15 slots: a slot outside them is refused for any model.
  if (slot > 14) return Refuse(kMsgSlot);
  item[5] = std::to_string(slot);

  auto uctSize = FileSize(item[1]);
  if (!uctSize) return Silent();
  // Stays 0 for a model other than 1, 2 or 3, and the size is then not compared.
  std::uintmax_t wantedUct = 0;
  if (model == 1) {
    wantedUct = slot == 0 ? kUctSmall : kUctLarge;
  } else if (model == 2) {
    if (slot != 13 && slot != 14) return Refuse(kMsgSlot);
    wantedUct = kUctLarge;
  } else if (model == 3) {
    if (slot != 13) return Refuse(kMsgSlot);
    // On this model only item "4" takes the 4096-byte file; the other protocols take 2048 bytes.
    wantedUct = item6Value == 4 ? kUctLarge : kUctSmall;
  }
  if (wantedUct != 0 && *uctSize != wantedUct) return Refuse(kMsgUctSize);

  const std::string section = "SLOT_INFO_" + std::to_string(slot);
  std::string enableText = ini(section, "bEnable");
  if (enableText == kIniError) return Silent();
  auto enabled = ParseFlag(enableText);
  if (!enabled) return Silent();
  // Comes before the protocol comparison, so a switched-off slot is reported as such even when its
  // protocol differs too.
  if (!*enabled) return Refuse(kMsgSlotDisabled);

  std::string tejunText = ini(section, "iTejun");
  if (tejunText == kIniError) return Refuse(kMsgIniRead);
  auto tejun = ParseInteger(tejunText);
  if (!tejun) return Silent();
  const std::int32_t protocol = ParamProtocolCode(item[6]);
  // The TQ-5130 runs no Zengin protocol: the start turns such a slot 13 into
  // BSC, so that is the protocol the command line is compared with.
  const bool zengin = *tejun == 8 || *tejun == 81 || *tejun == 82 || *tejun == 83;
  // For example, model 3 with iTejun 8 counts as 0 and matches item "2"; item "8" is refused as a
  // mismatch.
  const long inForce = model == 3 && zengin ? 0 : *tejun;
  if (inForce != protocol) return Refuse(kMsgProtocolMismatch);
  // Items "0" and "1" both map to code 1, so only the number as given tells them apart. Slot 0 is
  // reached only on model 1, since the others start at 11.
  if (item6Value == 0 && slot != 0) return Refuse(kMsgMcu);

  StartCheckResult r;
  r.outcome = StartCheck::Accepted;
  StartParams& p = r.params;
  p.CmdLineMode = -1;
  p.DefaultMode = (i0 == "Y" || i0 == "y") ? -1 : 0;
  p.UctFile = item[1];
  p.NetFile = item[2];
  p.SntpSnmpMode = item[3] == "1" ? 1 : 0;
  // "0" is the view-only value, so the flag runs opposite to the item.
  p.ViewOnly = item[4] == "0" ? -1 : 0;
  p.Slot = slot;
  p.Protocol = protocol;
  // The item exists: these codes come only from items "8", "81" and "83", whose count was checked
  // above. An EXP path given with another protocol is ignored.
  if (protocol == 8 || protocol == 81 || protocol == 83) p.ExpFile = item[7];
  if (protocol == 81) p.KeyFile = item[8];
  return r;
}

std::vector<fs::path> ParamFileFolders(const std::string& commandLine) {
  std::vector<fs::path> folders;
  const std::vector<std::string> item = SplitCommandLine(commandLine);
  // The same count limits as in CheckCommandLine, so a list that will be refused for its count
  // leads to no folder being touched.
  if (commandLine.empty() || item.size() < 7 || item.size() > 9) return folders;
  for (std::size_t i : {1u, 2u, 7u, 8u}) {
    if (i >= item.size() || item[i].empty()) continue;
    fs::path folder = fs::path(item[i]).parent_path();
    // A bare file name has no parent path; its folder is the current one.
    if (folder.empty()) folder = ".";
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}

}  // namespace kiptel
