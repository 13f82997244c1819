#include "app/setupdata/defs.h"

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kiptel {
namespace {

// Definition files are a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxDefFileSize = 1u << 20;

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// Value of an item's leading hexadecimal digits; -1 when above FF.
int ItemValue(std::string_view item) {
  item = Trim(item);
  if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
  else if (!item.empty() && item.front() == '"') item.remove_prefix(1);
  int value = 0;
  for (char ch : item) {
    const int d = HexDigit(ch);
    if (d < 0) break;
    value = value * 16 + d;
    if (value > 0xFF) return -1;
  }
  return value;
}

// The items of one line: comma-separated, a comma inside double quotes
// belongs to the item; a trailing comma ends the line without an item.
void SplitLine(std::string_view line, std::vector<std::string_view>& items) {
  if (Trim(line).empty()) return;
  std::size_t start = 0;
  bool quoted = false;
  bool sawComma = false;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] == '"') quoted = !quoted;
    if (i == line.size() || (line[i] == ',' && !quoted)) {
      std::string_view item = line.substr(start, i - start);
      const bool last = i == line.size();
      if (!(last && sawComma && Trim(item).empty())) items.push_back(item);
      if (!last) sawComma = true;
      start = i + 1;
    }
  }
}

Flag16 Outcome(DefTables& t, const std::filesystem::path& path, DefReadStatus st) {
  t.lastStatus = st;
  t.lastPath = path;
  return ToFlag(st == DefReadStatus::Ok);
}

Flag16 ReadInto(const SetupCtx& c, const std::filesystem::path& path, int columns, std::size_t groups,
                bool clearFirst, std::span<std::uint8_t> table) {
  return Outcome(c.setup.defs, path, ReadDefTableFile(path, columns, groups, clearFirst, table));
}

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

DefReadStatus ParseDefText(std::string_view text, int columns, std::size_t groups, bool clearFirst,
                           std::span<std::uint8_t> table) {
  if (columns < 1 || table.size() < static_cast<std::size_t>(columns) * groups) return DefReadStatus::Bad;
  std::vector<std::uint8_t> work(table.begin(), table.end());
  if (clearFirst) std::fill(work.begin(), work.end(), 0);
  std::vector<std::string_view> items;
  std::size_t index = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    items.clear();
    SplitLine(text.substr(pos, end - pos), items);
    for (std::string_view item : items) {
      const int value = ItemValue(item);
      if (value < 0) return DefReadStatus::Bad;
      const std::size_t group = index / static_cast<std::size_t>(columns);
      const std::size_t col = index % static_cast<std::size_t>(columns);
      if (group >= groups) return DefReadStatus::Bad;
      work[col * groups + group] = static_cast<std::uint8_t>(value);
      ++index;
    }
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  std::copy(work.begin(), work.end(), table.begin());
  return DefReadStatus::Ok;
}

DefReadStatus ReadDefTableFile(const std::filesystem::path& path, int columns, std::size_t groups, bool clearFirst,
                               std::span<std::uint8_t> table) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return DefReadStatus::Missing;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return DefReadStatus::Missing;
  if (size > kMaxDefFileSize) return DefReadStatus::Bad;
  std::ifstream in(path, std::ios::binary);
  if (!in) return DefReadStatus::Missing;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return DefReadStatus::Missing;
  return ParseDefText(text, columns, groups, clearFirst, table);
}

Flag16 ReadMcuDef(const SetupCtx& c) {
  const auto& path = c.app.NewMcuFormat == kFlagSet ? c.app.paths.McuMuDef : c.app.paths.McuOldMuDef;
  return ReadInto(c, path, 4, kDefImageSize, true, c.setup.defs.McuDefTable.bytes);
}

Flag16 ReadMuDef(const SetupCtx& c, int slot) {
  if (slot == 0) return ReadMcuDef(c);
  return ReadInto(c, c.app.paths.LvuMuDef, 4, kDefImageSize, true, c.setup.defs.MuDefTable.bytes);
}

Flag16 ReadLapbDef(const SetupCtx& c, int slot) {
  if (slot == 0) return ReadMcuDef(c);
  return ReadInto(c, c.app.paths.LvuLapbDef, 1, kDefImageSize, false, c.setup.defs.LapbDefTable);
}

Flag16 ReadX25Def(const SetupCtx& c, int slot) {
  if (slot == 0) return ReadMcuDef(c);
  return ReadInto(c, c.app.paths.LvuX25Def, 1, kDefX25ImageSize, false, c.setup.defs.X25DefTable);
}

Flag16 ReadX25ADef(const SetupCtx& c, int slot) {
  if (slot == 0) return ReadMcuDef(c);
  return ReadInto(c, c.app.paths.LvuX25ADef, 1, kDefX25ImageSize, false, c.setup.defs.X25DefTable);
}

Flag16 ReadBkaihanDef(const SetupCtx& c, int slot) { return ReadBkaihanDefVariant(c, slot, 0); }

Flag16 ReadSdlcDef(const SetupCtx& c, int slot) {
  if (slot == 0) return ReadMcuDef(c);
  return ReadInto(c, c.app.paths.SdlcDef, 1, kDefImageSize, false, c.setup.defs.SdlcDefTable);
}

Flag16 ReadZtlsDef(const SetupCtx& c, int slot) {
  if (slot == 0) return ReadMcuDef(c);
  return ReadInto(c, c.app.paths.ZtlsDef, 1, kDefImageSize, false, c.setup.defs.ZtlsDefTable);
}

Flag16 ReadBscDef(const SetupCtx& c, int slot, int protocolCode) {
  if (slot == 0) return ReadMcuDef(c);
  return ReadBscDefTable(c, protocolCode);
}

Flag16 ReadBscDefTable(const SetupCtx& c, int protocolCode) {
  const auto& path = protocolCode == 0 ? c.app.paths.LvuBscDef : c.app.paths.LvuEtcDef;
  return ReadInto(c, path, 3, kDefImageSize, true, c.setup.defs.BscDefTable.bytes);
}

Flag16 ReadBkaihanDefVariant(const SetupCtx& c, int slot, int kind) {
  if (slot == 0) return ReadMcuDef(c);
  const std::filesystem::path* path = nullptr;
  switch (kind) {
    case 0: path = &c.app.paths.CCafisDef; break;
    case 1: path = &c.app.paths.BCafisDef; break;
    case 2: path = &c.app.paths.BAnserDef; break;
    case 3: path = &c.app.paths.BSocsacsDef; break;
    case 4: path = &c.app.paths.BAtmDef; break;
    default: return kFlagClear;
  }
  return ReadInto(c, *path, 1, kDefImageSize, false, c.setup.defs.BkaihanDefTable);
}

Flag16 ReadZtcpDef(const SetupCtx& c, int slot) {
  if (slot == 0) return ReadMcuDef(c);
  return ReadZtcpDefExtra(c);
}

Flag16 ReadZtcpDefExtra(const SetupCtx& c) {
  const auto& hcu = c.app.paths.HcuZtcpDef;
  const auto& htu = c.app.paths.HtuZtcpDef;
  if (!Exists(hcu) || !Exists(htu)) {
    return Outcome(c.setup.defs, Exists(hcu) ? htu : hcu, DefReadStatus::Missing);
  }
  if (ReadInto(c, hcu, 1, kDefImageSize, false, c.setup.defs.ZtcpHcuDefTable) != kFlagSet) return kFlagClear;
  return ReadInto(c, htu, 1, kDefImageSize, false, c.setup.defs.ZtcpHtuDefTable);
}

Flag16 ReadDefFile(const SetupCtx& c, int slot, int protocolCode) {
  if (slot == 0) return ReadMcuDef(c);
  switch (protocolCode) {
    case 1: return ReadMuDef(c, slot);
    case 2: return ReadLapbDef(c, slot);
    case 4: return ReadX25Def(c, slot);
    case 5: return ReadX25ADef(c, slot);
    case 6: return ReadBkaihanDef(c, slot);
    case 7: return ReadSdlcDef(c, slot);
    case 8: case 81: return ReadZtcpDef(c, slot);
    case 83: return ReadZtlsDef(c, slot);
    default: return ReadBscDef(c, slot, protocolCode);
  }
}

}  // namespace kiptel
