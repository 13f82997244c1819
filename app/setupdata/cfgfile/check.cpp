// Model and protocol checks of setup files.
#include "app/setupdata/cfgfile/check.h"

#include "app/setupdata/cfgfile/customtext.h"
#include "app/setupdata/cfgfile/items.h"
#include "platform/cp932.h"

#include <optional>

namespace kiptel::cfgfile {
namespace {

// Lead bytes of two-byte CP932 characters. The gap from 0xA0 to 0xDF holds the half-width
// katakana, which are single bytes.
bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::string Lower(std::string_view t) {
  std::string s(t);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

struct NameEntry {
  int code;
  const char* name;
};

// Protocol codes and their names, in the order the scan compares them.
const NameEntry kProtocolNames[] = {
    {0, "BSC"},
    {1, "無手順"},
    {2, "LAPB"},
    {3, "BSC"},
    {4, "X25(DDX)"},
    {5, "X25A"},
    {6, "B改半二重"},
    {7, "SDLC"},
    {8, "全銀TCP"},
    {81, "全銀TCP+EP"},
    {82, "カスタム"},
    {83, "全銀TLS"},
};

// Indexed by file kind minus 1, so the order must follow the results of JudgeFileModel.
const char* const kModelMessages[] = {
    "指定されたファイルはTQ-5180で作成されたものです。",
    "指定されたファイルはTQ-5160で作成されたものです。",
    "指定されたファイルはTQ-5130で作成されたものです。",
    "指定されたファイルはTQ-5160またはTQ-5130で作成されたものです。",
};

}  // namespace

extern const std::string kProtocolNotFound = Cp("未検出");

std::string TrimBlank(std::string_view text) {
  // Walk the characters so that a trail byte is never taken for a blank.
  std::size_t begin = 0;
  std::size_t end = 0;  // end of the last character that is not a blank
  bool seen = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // A lead byte at the very end has no partner and counts as one character, which keeps the next
    // access inside the text.
    const std::size_t len = (IsLead(b) && i + 1 < text.size()) ? 2 : 1;
    const bool blank = b == ' ' || b == '\t' || (len == 2 && b == 0x81 && text[i + 1] == '\x40');
    if (!blank) {
      if (!seen) begin = i;
      seen = true;
      end = i + len;
    }
    i += len;
  }
  // For " AB " begin is 1 and end is 3, giving "AB"; blanks between other characters stay.
  return seen ? std::string(text.substr(begin, end - begin)) : std::string();
}

bool IsSectionLine(std::string_view line) {
  const std::string t = TrimBlank(line);
  // The length test comes first because front() and back() need a text that is not empty.
  return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

std::string GetSectionName(std::string_view line) {
  if (!IsSectionLine(line)) return {};
  const std::string t = TrimBlank(line);
  return TrimBlank(std::string_view(t).substr(1, t.size() - 2));
}

void SplitKeyValue(std::string_view line, std::string& key, std::string& value) {
  key.clear();
  value.clear();
  const std::string t = TrimBlank(line);
  // The first "=" separates, so "a = b=c" gives key "a" and value "b=c". A CP932 trail byte is at
  // least 0x40 and cannot be mistaken for it.
  const std::size_t eq = t.find('=');
  if (eq == std::string::npos) return;
  key = TrimBlank(std::string_view(t).substr(0, eq));
  value = TrimBlank(std::string_view(t).substr(eq + 1));
}

// Tracks the current section line by line and stops at the first match. A key present with an
// empty value ends the search as well, so the caller cannot tell it from a missing key.
std::string GetFileKeyValue(std::string_view data, std::string_view section, std::string_view key) {
  const std::string wantSection = Lower(section);
  const std::string wantKey = Lower(key);
  std::string current;
  std::string result;
  ForEachLine(data, [&](std::string_view line) {
    if (IsSectionLine(line)) {
      current = Lower(GetSectionName(line));
      return true;
    }
    std::string k, v;
    SplitKeyValue(line, k, v);
    if (current == wantSection && Lower(k) == wantKey && !k.empty()) {
      result = v;
      return false;
    }
    return true;
  });
  return result;
}

// The order of the tests decides: a slot 14 means model 2 at once, and no slot 13 means model 1.
// Only then does PARAMETER_CH3 of slot 13 count: "*" leaves 2 or 3 open (4), an empty value means
// 3, and another value means 2.
int JudgeFileModel(std::string_view data) {
  // (the sections of the file, none from inside a custom text)
  const std::string shown = HideFreeTexts(data);
  if (!GetFileKeyValue(shown, "BEGIN_SETUP_14", "PROTCOLKIND").empty()) return 2;
  if (GetFileKeyValue(shown, "BEGIN_SETUP_13", "PROTCOLKIND").empty()) return 1;
  const std::string ch3 = GetFileKeyValue(shown, "BEGIN_SETUP_13", "PARAMETER_CH3");
  if (ch3 == "*") return 4;
  return ch3.empty() ? 3 : 2;
}

ModelCheckResult CheckCfgFileModel(std::string_view data, int modelKind) {
  if (modelKind == 0) modelKind = 1;
  ModelCheckResult r;
  r.fileKind = JudgeFileModel(data);
  // Kind 4 fits either of two models, the others need an exact match. A kind 4 file on model 1 is
  // refused with the last message of the table.
  r.accepted = r.fileKind == 4 ? (modelKind == 2 || modelKind == 3) : r.fileKind == modelKind;
  if (!r.accepted) r.message = Cp(kModelMessages[r.fileKind - 1]);
  return r;
}

std::string ProtocolName(int code) {
  for (const NameEntry& e : kProtocolNames)
    if (e.code == code) return Cp(e.name);
  return {};
}

ProtocolScanResult ScanSetupFileProtocols(std::string_view data, const std::array<bool, kSlotCount>& enabled,
                                          const std::array<int, kSlotCount>& configuredCode,
                                          const std::array<SlotOutcome, kSlotCount>& outcome) {
  ProtocolScanResult r;
  for (ProtocolCheckEntry& e : r.table) e.fileName = kProtocolNotFound;
  constexpr std::string_view kHeader = "[BEGIN_SETUP_";
  int pendingSlot = -1;  // the slot whose header was the previous line
  // (the headers of the file, none from inside a custom text)
  ForEachLine(HideFreeTexts(data), [&](std::string_view line) {
    if (pendingSlot >= 0) {
      // The line after a header: its value from the 13th character on.
      if (line.size() > 12) {
        // "PROTCOLKIND=" is 12 characters long, so "PROTCOLKIND=7" yields 7 and the name "SDLC".
        // The value is taken by position; a code without a name leaves the slot as not found.
        auto v = DecimalValue(line.substr(12));
        if (v) {
          for (const NameEntry& e : kProtocolNames) {
            if (e.code == *v) {
              r.table[static_cast<std::size_t>(pendingSlot)].fileName = Cp(e.name);
              break;
            }
          }
        }
      }
      // Cleared before the header test below, so a header directly after another header still
      // starts its own slot.
      pendingSlot = -1;
    }
    if (line.substr(0, kHeader.size()) == kHeader && line.size() > kHeader.size()) {
      // Drops the last character as the closing bracket: "[BEGIN_SETUP_07]" leaves "07", slot 7.
      std::string_view number = line.substr(kHeader.size(), line.size() - kHeader.size() - 1);
      if (number.empty() || number.size() > 2) return true;  // not a slot of this device
      int slot = 0;
      for (char c : number) {
        if (c < '0' || c > '9') return true;
        slot = slot * 10 + (c - '0');
      }
      // Slot numbers beyond the table are passed over, since pendingSlot is used as an index.
      if (slot < kSlotCount) pendingSlot = slot;
    }
    return true;
  });
  for (int n = 0; n < kSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    ProtocolCheckEntry& e = r.table[i];
    // (a refused section holds no protocol found)
    if (outcome[i] == SlotOutcome::Failed) e.fileName = kProtocolNotFound;
    // A slot that is not enabled keeps the name found in the file but gets no configured name and
    // is never a mismatch.
    if (!enabled[i]) continue;
    e.configuredName = ProtocolName(configuredCode[i]);
    // Names are compared, not codes: 0 and 3 are both "BSC" and therefore agree. A slot not found
    // in the file is no mismatch.
    if (e.fileName != kProtocolNotFound && e.fileName != e.configuredName) {
      e.mismatch = true;
      r.anyMismatch = true;
    }
  }
  return r;
}

}  // namespace kiptel::cfgfile
