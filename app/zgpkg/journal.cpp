/*
 * Converts journal cipher keys and logins between JournalKeyEntry fields and two line-based texts,
 * one for a single entry and one with a section per slot. Both readers end in StoreKeyLine and
 * differ there only in the name of the key line; both writers go through AppendLine and Padded.
 * Padding is added only on the way out and removed on the way in, so an entry holds the bare key.
 */
#include "app/zgpkg/journal.h"

#include <string>

#include "app/zgpkg/temp.h"
#include "app/zgpkg/text.h"

namespace kiptel {
namespace {

// Taken from the fill text itself, so KeyUnPadding looks for exactly what KeyPadding appends.
constexpr std::string_view kFillHead(kJournalKeyFill, 2);  // the blank and "Q"

// The field of `e` that a JTS or cipher-key line name stands for (the key
// excluded); null for any other name.
std::string* LoginField(JournalKeyEntry& e, std::string_view name) {
  if (name == "id1=") return &e.id1;
  if (name == "passwd1=") return &e.passwd1;
  if (name == "id2=") return &e.id2;
  if (name == "passwd2=") return &e.passwd2;
  return nullptr;
}

// One line of the cipher-key text: name up to and including "=".
void StoreKeyLine(JournalKeyEntry& e, std::string_view line, std::string_view keyName) {
  // Only the first "=" splits the line, so a value may contain more of them: "passwd1=a=b" stores
  // "a=b". An empty value clears its field.
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  const std::string_view name = line.substr(0, eq + 1);
  const std::string_view value = line.substr(eq + 1);
  if (name == keyName) {
    e.key = KeyUnPadding(value);
  } else if (std::string* f = LoginField(e, name)) {
    *f = std::string(value);
  }
}

void AppendLine(std::string& out, std::string_view name, std::string_view value, const char* end) {
  out += name;
  out += value;
  out += end;
}

// KeyPadding alone would turn an empty key into the 27-character fill text.
std::string Padded(const std::string& key) { return key.empty() ? std::string() : KeyPadding(key); }

}  // namespace

std::string KeyPadding(std::string_view key) {
  std::string s(key);
  s += kJournalKeyFill;
  // The fill is 27 characters, so "ABC" gives 30 and stays uncut, while a key of 6 or more
  // characters is cut back to 32.
  if (s.size() > kJournalKeyPadded) s.resize(kJournalKeyPadded);
  return s;
}

std::string KeyUnPadding(std::string_view value) {
  if (value.empty()) return {};
  if (value.size() > kJournalKeyPadded) value = value.substr(0, kJournalKeyPadded);
  // The last match counts, since a key may hold " Q" itself: "A QB" padded still comes back as "A
  // QB".
  const std::size_t at = value.rfind(kFillHead);
  if (at == std::string_view::npos) return std::string(value);
  return std::string(value.substr(0, at));
}

std::string JtsText(const JournalKeyEntry& e) {
  std::string out;
  AppendLine(out, "key=", Padded(e.key), "\n");
  AppendLine(out, "id1=", e.id1, "\n");
  AppendLine(out, "passwd1=", e.passwd1, "\n");
  AppendLine(out, "id2=", e.id2, "\n");
  AppendLine(out, "passwd2=", e.passwd2, "\n");
  return out;
}

void ReadJtsText(JournalKeyEntry& e, std::string_view text) {
  std::size_t pos = 0;
  std::string line;
  while (NextPackageLine(text, pos, line)) StoreKeyLine(e, line, "key=");
}

bool CipherKeyText(const std::array<JournalKeyEntry, kZgSlotCount>& keys, const JournalSlotMask& sections,
                   std::string& out) {
  // Assignment drops whatever the caller's string held before.
  out = "KEYCFGVERSION=500\r\n";
  bool any = false;
  for (int slot = 0; slot < kZgSlotCount; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    if (!sections[s]) continue;
    const JournalKeyEntry& e = keys[s];
    out += "[KEY_SETUP_" + SlotDigits2(slot) + "]\r\n";
    AppendLine(out, "jaxkey=", Padded(e.key), "\r\n");
    AppendLine(out, "id1=", e.id1, "\r\n");
    AppendLine(out, "passwd1=", e.passwd1, "\r\n");
    AppendLine(out, "id2=", e.id2, "\r\n");
    AppendLine(out, "passwd2=", e.passwd2, "\r\n");
    any = true;
  }
  return any;
}

namespace {

constexpr std::string_view kKeySetupHeader = "[KEY_SETUP_";

// Calls `each` with every line of a cipher-key settings text and the slot
// it counts for (-1: none). Lines before the first header count for slot 0;
// only "00" to "14" in a header name a slot.
template <typename Each>
void ForEachKeyLine(std::string_view text, Each each) {
  int slot = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end;
    // CR LF counts as one line end, and a CR or LF alone also ends a line.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    const bool header = line.starts_with(kKeySetupHeader);
    if (header) {
      // The prefix is known to be there, so substr cannot throw; a header cut short yields fewer
      // than two digits and so slot -1.
      const std::string_view digits = line.substr(kKeySetupHeader.size(), 2);
      int n = -1;
      if (digits.size() != 2 || !ParseDecimal(digits, 0, kZgSlotCount - 1, n)) n = -1;
      slot = n;
    }
    each(line, slot, header);
  }
}

}  // namespace

void ReadCipherKeyText(std::array<JournalKeyEntry, kZgSlotCount>& keys, const JournalSlotMask& code81,
                       std::string_view text) {
  ForEachKeyLine(text, [&](std::string_view line, int slot, bool) {
    // The test for -1 has to come before the cast, which would turn it into a huge index.
    if (slot < 0 || !code81[static_cast<std::size_t>(slot)]) return;
    StoreKeyLine(keys[static_cast<std::size_t>(slot)], line, "jaxkey=");
  });
}

JournalSlotMask CipherKeySectionsOf(std::string_view text) {
  JournalSlotMask named{};
  ForEachKeyLine(text, [&](std::string_view, int slot, bool header) {
    if (header && slot >= 0) named[static_cast<std::size_t>(slot)] = true;
  });
  return named;
}

std::string JournalTransferPassword(std::int32_t key) { return std::to_string(key); }

}  // namespace kiptel
