/*
 * Turns definition-file text into the byte tables of `c.setup.defs` and words the message when
 * that fails. `ReadDefFile` picks a reader by protocol code; the reader supplies path, column
 * count and table, and `ReadInto` hands them to `ReadDefTableFile`, which loads the text for
 * `ParseDefText`. Several files share one table, so a table holds whichever of them was read last
 * and has to be copied out before the next such read. The outcome fields are shared in the same
 * way: each recorded read overwrites status, path and reason, so a failure must be shown or saved
 * before another file is read.
 */
#include "app/setupdata/defs.h"

#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/filecause.h"
#include "app/services/pathtext.h"
#include "app/services/ui_services.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"
#include "platform/readfile.h"

#include <algorithm>
#include <cstdio>

namespace kiptel {
namespace {

// Definition files are a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxDefFileSize = 1u << 20;

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// The result is a view into the caller's text, so it is valid only as long as that text is.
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
  // The size test keeps a lone quote from counting as both ends: it takes the else branch, leaves
  // an empty item and so gives 0. Blanks are trimmed only outside the quotes, so `" 1F"` with a
  // blank after the opening quote stops at that blank and also gives 0.
  if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
  else if (!item.empty() && item.front() == '"') item.remove_prefix(1);
  int value = 0;
  for (char ch : item) {
    const int d = HexDigit(ch);
    // The first character that is no hexadecimal digit ends the number without an error: "1G"
    // gives 1, and "0x1F" gives 0 because it stops at the x.
    if (d < 0) break;
    value = value * 16 + d;
    // Testing after each digit keeps `value` from overflowing however long the item is. Leading
    // zeros are harmless: "0001F" gives 31, while "100" reaches 256 at its third digit and is
    // refused.
    if (value > 0xFF) return -1;
  }
  return value;
}

// The items of one line: comma-separated, a comma inside double quotes
// belongs to the item; a trailing comma ends the line without an item.
void SplitLine(std::string_view line, std::vector<std::string_view>& items) {
  if (Trim(line).empty()) return;
  // Most lines hold one value and nothing else.
  if (std::none_of(line.begin(), line.end(), [](char ch) { return ch == ',' || ch == '"'; })) {
    items.push_back(line);
    return;
  }
  std::size_t start = 0;
  bool quoted = false;
  bool sawComma = false;
  // `i` runs one past the last character so that the line's end closes the final item as a comma
  // would. If a quote is never closed, the later commas stay inside that item up to the end of the
  // line.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] == '"') quoted = !quoted;
    if (i == line.size() || (line[i] == ',' && !quoted)) {
      std::string_view item = line.substr(start, i - start);
      const bool last = i == line.size();
      // Only an empty item after the last comma is dropped. "1,2," gives two items, but "1,,2"
      // gives three, and the empty middle one still takes a place in the table with value 0.
      if (!(last && sawComma && Trim(item).empty())) items.push_back(item);
      if (!last) sawComma = true;
      start = i + 1;
    }
  }
}

std::string Sj(const std::string& utf8) { return Utf8ToCp932Lossy(utf8); }

std::string Num(std::size_t n) { return std::to_string(n); }

}  // namespace

std::string CauseAndFound(FileCause cause, const std::string& found) {
  return FileCauseText(Failure(cause)) + Sj(found);
}

std::string NotTextReason(std::string_view text) {
  // UTF-16 is tested first because its text usually holds zero bytes, which the loop below would
  // report as a control character instead of naming the encoding.
  if (LooksLikeUtf16(text)) return CauseAndFound(FileCause::NotItsFormat, "UTF-16で書かれています。");
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters, so Japanese CP932 text would be refused.
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", b);
      return CauseAndFound(FileCause::NotItsFormat, "ﾃｷｽﾄﾌｧｲﾙではありません(" + Num(i + 1) + "ﾊﾞｲﾄ目に制御文字 " + hex + ")。");
    }
  }
  return {};
}

std::string QuotedItem(std::string_view item) {
  item = Trim(item);
  std::string q(item.substr(0, 16));
  if (item.size() > 16) q += "...";
  return "\"" + q + "\"";
}

namespace {

// Records the outcome and turns it into the readers' flag. `ReadZtcpDefExtra` also calls it
// directly to report a missing file it never tried to open.
Flag16 Outcome(DefTables& t, const std::filesystem::path& path, DefReadStatus st, std::string reason) {
  t.lastStatus = st;
  t.lastPath = path;
  t.lastReason = std::move(reason);
  return ToFlag(st == DefReadStatus::Ok);
}

// `reason` starts empty and is filled only on failure, so a successful read also wipes the reason
// left by an earlier one.
Flag16 ReadInto(const SetupCtx& c, const std::filesystem::path& path, int columns, std::size_t groups,
                bool clearFirst, std::span<std::uint8_t> table) {
  std::string reason;
  const DefReadStatus st = ReadDefTableFile(path, columns, groups, clearFirst, table, &reason);
  return Outcome(c.setup.defs, path, st, std::move(reason));
}

// The error_code overload does not throw on a file system error; a path that cannot be examined
// counts as absent.
bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

}  // namespace

DefReadStatus ParseDefText(std::string_view text, int columns, std::size_t groups, bool clearFirst,
                           std::span<std::uint8_t> table, std::string* reason) {
  auto bad = [reason](std::string why) {
    if (reason) *reason = std::move(why);
    return DefReadStatus::Bad;
  };
  if (columns < 1 || table.size() < static_cast<std::size_t>(columns) * groups)
    return bad(Sj("表の大きさが正しくありません。"));
  if (std::string why = NotTextReason(text); !why.empty()) return bad(std::move(why));
  const std::size_t wanted = static_cast<std::size_t>(columns) * groups;
  // All storing goes to this copy, so a refusal at any later item leaves the caller's table as it
  // was. The table may be larger than the file's share of it: bytes past `wanted` keep their old
  // value, or become 0 with `clearFirst`.
  std::vector<std::uint8_t> work(table.begin(), table.end());
  if (clearFirst) std::fill(work.begin(), work.end(), 0);
  std::vector<std::string_view> items;
  std::size_t index = 0;
  std::size_t pos = 0;
  std::size_t line = 0;
  while (pos < text.size()) {
    ++line;
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    items.clear();
    SplitLine(text.substr(pos, end - pos), items);
    for (std::string_view item : items) {
      const int value = ItemValue(item);
      if (value < 0) return bad(CauseAndFound(FileCause::NotItsFormat, Num(line) + "行目の値 " + QuotedItem(item) + " が FF を超えています。"));
      if (index >= wanted)
        return bad(CauseAndFound(FileCause::NotItsFormat, "値が多すぎます(" + Num(line) + "行目。値は" + Num(wanted) + "個です)。"));
      // The file runs row by row but the table column by column. With 4 columns and 1024 groups,
      // item 5 is group 1 of column 1 and lands at 1 * 1024 + 1 = 1025.
      const std::size_t group = index / static_cast<std::size_t>(columns);
      const std::size_t col = index % static_cast<std::size_t>(columns);
      work[col * groups + group] = static_cast<std::uint8_t>(value);
      ++index;
    }
    pos = end;
    // CR LF is consumed as one line end, and a lone CR or LF counts as one too. Taking CR LF as
    // two would double the line numbers given in the messages.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  // A file cut short would leave part of the image to chance: it must fill
  // the whole table.
  if (text.empty()) return bad(FileCauseText(Failure(FileCause::Empty)));
  if (index < wanted)
    return bad(CauseAndFound(FileCause::CutShort, "値が足りません(" + Num(index) + "個。" + Num(wanted) + "個必要です)。"));
  // The only write to the caller's table, reached once every check has passed.
  std::copy(work.begin(), work.end(), table.begin());
  return DefReadStatus::Ok;
}

DefReadStatus ReadDefTableFile(const std::filesystem::path& path, int columns, std::size_t groups, bool clearFirst,
                               std::span<std::uint8_t> table, std::string* reason) {
  std::string text;
  int err = 0;
  const FileReadStatus st = ReadRegularFile(path, kMaxDefFileSize, text, &err);
  if (st == FileReadStatus::Ok) return ParseDefText(text, columns, groups, clearFirst, table, reason);
  const FileFailure failure = FailureOfRead(st, err, kMaxDefFileSize, path);
  if (reason) *reason = FileCauseText(failure);
  // A name that is not there at all is the missing file of its own message;
  // anything else (a link that leads nowhere too) is named with its cause.
  return failure.cause == FileCause::NotFound ? DefReadStatus::Missing : DefReadStatus::Bad;
}

std::string DefFileFailureText(const std::vector<DefFileFailure>& failures) {
  std::string text = Sj("ﾃﾞﾌｫﾙﾄﾌｧｲﾙを読み込めませんでした。");
  for (const DefFileFailure& f : failures) text += "\r\n" + PathText(f.path) + "\r\n" + f.reason;
  return text;
}

// Call it right after a failed read: it tells of whatever `c.setup.defs` recorded last, not of a
// particular file or slot.
void ShowDefFileFailure(const SetupCtx& c) {
  const DefTables& t = c.setup.defs;
  if (t.lastStatus == DefReadStatus::Missing) {
    // The message of 20001, and the file it misses on a line of its own.
    std::string text = GetErrMsg(kErrDefFileMissing);
    if (!t.lastPath.empty()) text += "\r\n" + PathText(t.lastPath);
    ShowErrText(text);
    return;
  }
  // A damaged file takes the path of the list message with a single entry, so both have the same
  // wording and icon.
  ShowDefFileFailures(c, {{t.lastPath, t.lastReason}});
}

void ShowDefFileFailures(const SetupCtx& c, const std::vector<DefFileFailure>& failures) {
  if (c.dialogs == nullptr || failures.empty()) return;
  MessageRequest req;
  req.text = DefFileFailureText(failures);
  req.title = c.app.AppTitle;
  req.icon = MsgIcon::Exclamation;
  c.dialogs->Message(req);
}

// The image's size decides how many items the file must hold. Unlike the flag readers, it returns
// the status itself, so a caller can tell a missing file from a damaged one.
DefReadStatus ReadDefImage(const SetupCtx& c, const std::filesystem::path& path, std::span<std::uint8_t> image) {
  std::string reason;
  const DefReadStatus st = ReadDefTableFile(path, 1, image.size(), true, image, &reason);
  Outcome(c.setup.defs, path, st, std::move(reason));
  return st;
}

// Both formats fill the same `McuDefTable`, so after `NewMcuFormat` changes the table holds the
// old format's defaults until this is called again.
Flag16 ReadMcuDef(const SetupCtx& c) {
  const auto& path = c.app.NewMcuFormat == kFlagSet ? c.app.paths.McuMuDef : c.app.paths.McuOldMuDef;
  return ReadInto(c, path, 4, kDefImageSize, true, c.setup.defs.McuDefTable.bytes);
}

// Slot 0 fills `McuDefTable` and the other slots `MuDefTable`, so reading for one kind does not
// disturb the defaults of the other.
Flag16 ReadMuDef(const SetupCtx& c, int slot) {
  if (slot == 0) return ReadMcuDef(c);
  return ReadInto(c, c.app.paths.LvuMuDef, 4, kDefImageSize, true, c.setup.defs.MuDefTable.bytes);
}

Flag16 ReadLapbDef(const SetupCtx& c, int /*slot*/) {
  return ReadInto(c, c.app.paths.LvuLapbDef, 1, kDefImageSize, false, c.setup.defs.LapbDefTable);
}

Flag16 ReadX25Def(const SetupCtx& c, int /*slot*/) {
  return ReadInto(c, c.app.paths.LvuX25Def, 1, kDefX25ImageSize, false, c.setup.defs.X25DefTable);
}

// Shares `X25DefTable` with `ReadX25Def`: reading for code 5 replaces what was read for code 4,
// and the reverse.
Flag16 ReadX25ADef(const SetupCtx& c, int /*slot*/) {
  return ReadInto(c, c.app.paths.LvuX25ADef, 1, kDefX25ImageSize, false, c.setup.defs.X25DefTable);
}

Flag16 ReadBkaihanDef(const SetupCtx& c, int slot) { return ReadBkaihanDefVariant(c, slot, 0); }

Flag16 ReadSdlcDef(const SetupCtx& c, int /*slot*/) {
  return ReadInto(c, c.app.paths.SdlcDef, 1, kDefImageSize, false, c.setup.defs.SdlcDefTable);
}

Flag16 ReadZtlsDef(const SetupCtx& c, int /*slot*/) {
  return ReadInto(c, c.app.paths.ZtlsDef, 1, kDefImageSize, false, c.setup.defs.ZtlsDefTable);
}

// Both files fill `BscDefTable`, so the table must be read again when going from code 0 to another
// code that lands here.
Flag16 ReadBscDef(const SetupCtx& c, int /*slot*/, int protocolCode) {
  const auto& path = protocolCode == 0 ? c.app.paths.LvuBscDef : c.app.paths.LvuEtcDef;
  return ReadInto(c, path, 3, kDefImageSize, true, c.setup.defs.BscDefTable.bytes);
}

// All five kinds load the one `BkaihanDefTable`. An unknown kind returns before anything is read
// or recorded.
Flag16 ReadBkaihanDefVariant(const SetupCtx& c, int /*slot*/, int kind) {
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

Flag16 ReadZtcpDef(const SetupCtx& c, int /*slot*/) { return ReadZtcpDefExtra(c); }

Flag16 ReadZtcpDefExtra(const SetupCtx& c) {
  const auto& hcu = c.app.paths.HcuZtcpDef;
  const auto& htu = c.app.paths.HtuZtcpDef;
  // Both names are tested before either is read, so a missing file leaves both tables untouched.
  // When both are missing, the HCU file is the one named.
  if (!Exists(hcu) || !Exists(htu)) {
    return Outcome(c.setup.defs, Exists(hcu) ? htu : hcu, DefReadStatus::Missing,
                   FileCauseText(Failure(FileCause::NotFound)));
  }
  // Stopping here keeps the HCU file's reason; reading on would overwrite it with the outcome of
  // the second file.
  if (ReadInto(c, hcu, 1, kDefImageSize, false, c.setup.defs.ZtcpHcuDefTable) != kFlagSet) return kFlagClear;
  return ReadInto(c, htu, 1, kDefImageSize, false, c.setup.defs.ZtcpHtuDefTable);
}

// Each code reads the table that ApplyDefToSlot copies for it, on slot 0 as
// on any other: only the code of the main control unit (1) takes its file
// there. Slot 0 may be set up as any board, and the file of the unit would
// leave the table of a BSC or X.25 board on slot 0 unread (all zero at
// start), to be copied into the channel as if it were a default.
Flag16 ReadDefFile(const SetupCtx& c, int slot, int protocolCode) {
  switch (protocolCode) {
    case 1: return ReadMuDef(c, slot);
    case 2: return ReadLapbDef(c, slot);
    case 4: return ReadX25Def(c, slot);
    case 5: return ReadX25ADef(c, slot);
    case 6: return ReadBkaihanDef(c, slot);
    case 7: return ReadSdlcDef(c, slot);
    case 8: case 81: return ReadZtcpDef(c, slot);
    case 83: return ReadZtlsDef(c, slot);
    // Every code not listed above comes here, not just the BSC ones: 0 reads `LvuBscDef`, while 3,
    // for instance, reads `LvuEtcDef`.
    default: return ReadBscDef(c, slot, protocolCode);
  }
}

}  // namespace kiptel
