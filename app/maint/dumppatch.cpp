/*
 * Works on one page of device memory that the caller supplies, and passes it between the device, a
 * grid, a text file and patch commands. ReadDumpPage or ReadDmpFile fills the page; the grid
 * functions turn its bytes into cells and map a cell back to a byte index; a patch range is
 * checked against the page before PatchDumpRange sends its bytes. New contents go into local
 * buffers first and reach the page only on success. A failed device read still marks the page
 * absent, whereas a refused file leaves it as it was.
 */
#include "app/maint/dumppatch.h"


#include "app/services/textutil.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/readfile.h"

namespace kiptel {

namespace {

const std::string kMiddleDot = Cp("･");

// Printable characters of EBCDIC code page 037 that the dump window shows.
constexpr std::array<std::string_view, 256> MakeEbcdicTable() {
  std::array<std::string_view, 256> t{};
  constexpr std::string_view kAscii =
      " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
  auto put = [&](int code, char c) {
    // A character missing from kAscii would make substr throw, which stops the compile-time build
    // of the table. The stored views point into the string literal, so they outlive this function.
    const auto pos = kAscii.find(c);
    t[static_cast<std::size_t>(code)] = kAscii.substr(pos, 1);
  };
  put(0x40, ' ');
  put(0x4B, '.'); put(0x4C, '<'); put(0x4D, '('); put(0x4E, '+'); put(0x4F, '|');
  put(0x50, '&');
  put(0x5A, '!'); put(0x5B, '$'); put(0x5C, '*'); put(0x5D, ')'); put(0x5E, ';');
  put(0x60, '-'); put(0x61, '/');
  put(0x6B, ','); put(0x6C, '%'); put(0x6D, '_'); put(0x6E, '>'); put(0x6F, '?');
  put(0x79, '`'); put(0x7A, ':'); put(0x7B, '#'); put(0x7C, '@');
  put(0x7E, '='); put(0x7F, '"');
  // EBCDIC letters are not contiguous: a to i start at 0x81, j to r at 0x91, and s to z, only
  // eight letters, at 0xA2. Hence one loop of nine and one of eight.
  for (int i = 0; i < 9; ++i) {
    put(0x81 + i, static_cast<char>('a' + i));
    put(0x91 + i, static_cast<char>('j' + i));
    put(0xC1 + i, static_cast<char>('A' + i));
    put(0xD1 + i, static_cast<char>('J' + i));
  }
  for (int i = 0; i < 8; ++i) {
    put(0xA2 + i, static_cast<char>('s' + i));
    put(0xE2 + i, static_cast<char>('S' + i));
  }
  put(0xC0, '{');
  put(0xD0, '}');
  for (int i = 0; i < 10; ++i) put(0xF0 + i, static_cast<char>('0' + i));
  return t;
}

constexpr auto kEbcdic = MakeEbcdicTable();

// The mask keeps the low 16 bits, so an address past the segment's end wraps: 0x10010 shows as
// 0010.
std::string Hex4(std::int32_t v) { return HexDigits(static_cast<unsigned>(v) & 0xFFFFu, 4); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Up to `maxDigits` hex digits, nothing else.
std::optional<std::int32_t> ParseHex(std::string_view typed, std::size_t maxDigits) {
  const std::string text = NarrowNumberText(typed);
  // The length limit also keeps v from overflowing; callers pass at most 4 digits, so the result
  // is no more than 0xFFFF.
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  std::int32_t v = 0;
  for (char c : text) {
    const int d = HexValue(c);
    if (d < 0) return std::nullopt;
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

std::string ChrAscii(std::uint8_t b) {
  if (b >= 0x20 && b <= 0x7F) return std::string(1, static_cast<char>(b));
  return kMiddleDot;
}

std::string ChrEbcdic(std::uint8_t b) {
  const auto e = kEbcdic[b];
  // Codes that MakeEbcdicTable did not set are empty views and show as the middle dot.
  return e.empty() ? std::string(kMiddleDot) : std::string(e);
}

std::string DumpCellText(std::uint8_t b, DumpNotation n) {
  switch (n) {
    case DumpNotation::Hex:
      return Hex2(b);
    case DumpNotation::Ascii:
      return ChrAscii(b);
    case DumpNotation::Ebcdic:
      return ChrEbcdic(b);
  }
  return {};
}

// Stops the read at the segment's end: offset 0xFC00 leaves 0x400, so 1,024 bytes are read instead
// of 2,048. The offset must be at most 0xFFFF, or the length drops to 0 or below.
std::int32_t DumpReadLength(std::int32_t offset) { return std::min<std::int32_t>(kDumpPageMax, 0x10000 - offset); }

std::optional<std::int32_t> ParseDumpAddr(std::string_view text) { return ParseHex(text, 4); }

std::optional<std::int32_t> PrevPageOffset(const DumpPage& page) {
  if (!page.present || page.offset == 0) return std::nullopt;
  // Near the segment's start the step is cut at 0, so the new page overlaps the held one: from
  // 0x300 it goes to 0, not to a negative offset.
  return std::max<std::int32_t>(page.offset - kDumpPageMax, 0);
}

std::optional<std::int32_t> NextPageOffset(const DumpPage& page) {
  if (!page.present) return std::nullopt;
  // The result can lie past the segment: a page at 0xF800 gives 0x10000, which DumpOffsetReadable
  // refuses.
  return page.offset + kDumpPageMax;
}

GridRows BuildDumpGrid(const DumpPage& page, DumpNotation n) {
  // The grid has its full 129 by 17 size even without a page; cells that hold no byte stay empty.
  GridRows g(kDumpGridRows, std::vector<std::string>(kDumpGridCols));
  g[0][0] = Cp("　　　　　　　");  // seven full-width spaces
  for (int c = 1; c < kDumpGridCols; ++c) g[0][static_cast<std::size_t>(c)] = "  " + Hex2(static_cast<std::uint8_t>(c - 1));
  if (!page.present) return g;
  const auto bytes = page.Bytes();
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    // Row 0 and column 0 are taken by headings and addresses, hence the two +1: byte 37 lands in
    // row 3, column 6. Bytes() never exceeds 2,048 bytes, so the last row used is 128.
    auto& row = g[k / 16 + 1];
    if (k % 16 == 0) row[0] = Hex4(page.segment) + ":" + Hex4(page.offset + static_cast<std::int32_t>(k));
    row[k % 16 + 1] = DumpCellText(bytes[k], n);
  }
  return g;
}

// Inverse of the placement in BuildDumpGrid: row 3, column 6 gives 2 * 16 + 5 = 37. It checks
// nothing; DumpByteInCell does that.
int DumpCellIndex(int row, int col) { return (row - 1) * 16 + col - 1; }

std::string DumpAddrLabel(const DumpPage& page, int index) {
  return Hex4(page.segment) + ":" + Hex4(page.offset + index) + " = ";
}

std::pair<int, int> DumpNextCell(int row, int col) {
  if (col < 16) return {row, col + 1};
  if (row < kDumpGridRows - 1) return {row + 1, 1};
  return {row, col};
}

std::optional<int> DumpByteInCell(const DumpPage& page, int row, int col) {
  // The cell must be checked before the index is computed: the address cell in row 2, column 0
  // would otherwise yield 15, a byte of the row above.
  if (!page.present || row < 1 || row >= kDumpGridRows || col < 1 || col >= kDumpGridCols) return std::nullopt;
  const int index = DumpCellIndex(row, col);
  if (index >= static_cast<int>(page.Bytes().size())) return std::nullopt;
  return index;
}

std::pair<int, int> DumpCellAfterStore(const DumpPage& page, int row, int col) {
  const auto next = DumpNextCell(row, col);
  // With a page of 20 bytes the last one sits in row 2, column 4; the next cell would be index 20,
  // so the position stays.
  return DumpByteInCell(page, next.first, next.second) ? next : std::make_pair(row, col);
}

std::optional<std::uint8_t> ParseDumpByte(std::string_view text) {
  // Up to three digits get past the parser and the value decides: 0FF gives 255, while 100 is 256
  // and is refused.
  const auto v = ParseHex(text, 3);
  if (!v || *v > 0xFF) return std::nullopt;
  return static_cast<std::uint8_t>(*v);
}

std::vector<std::string> DumpGridListingLines(const GridRows& grid) { return GridListingLines(grid, true); }

std::array<std::string, 3> PatchDialogTexts(const DumpPage& page) {
  return {Hex4(page.segment), Hex4(page.offset), Hex4(page.offset + page.length - 1)};
}

std::optional<PatchRange> CheckPatchRange(const DumpPage& page, std::string_view startText,
                                          std::string_view endText) {
  const auto start = ParseHex(startText, 4);
  if (!start) return std::nullopt;
  const auto end = ParseHex(endText, 4);
  if (!end) return std::nullopt;
  if (*start < page.offset) return std::nullopt;
  // The end address is inclusive. For a page at 0x0100 with 0x20 bytes the highest end is 011F,
  // and a start of 0110 then gives a length of 16.
  if (*end > page.offset + page.length - 1) return std::nullopt;
  if (*end < *start) return std::nullopt;
  return PatchRange{page.segment, *start, *end - *start + 1};
}

std::span<const std::uint8_t> PatchBytes(const DumpPage& page, const PatchRange& r) {
  const auto bytes = page.Bytes();
  // The 64-bit arithmetic keeps the sum below from overflowing. A default PatchRange starts at -1,
  // so from is negative and the result is empty.
  const std::int64_t from = static_cast<std::int64_t>(r.start) - page.offset;
  if (from < 0 || r.length < 0 || from + r.length > static_cast<std::int64_t>(bytes.size())) return {};
  return bytes.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(r.length));
}

std::vector<std::string> DmpLines(const DumpPage& page) {
  std::vector<std::string> lines;
  const auto bytes = page.Bytes();
  for (std::size_t k = 0; k < bytes.size(); k += 16) {
    std::string line = Hex4(page.segment) + ":" + Hex4(page.offset + static_cast<std::int32_t>(k));
    for (std::size_t j = k; j < std::min(bytes.size(), k + 16); ++j) {
      // Each byte takes three characters, a separator and two digits, with the dash before the
      // ninth. A full line is 9 + 16 * 3 = 57 characters, which is kDmpFullLineLen.
      line += (j - k == 8) ? "-" : " ";
      line += Hex2(bytes[j]);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string DmpText(const DumpPage& page) {
  std::string text;
  for (const auto& l : DmpLines(page)) text += l + "\r\n";
  return text;
}

bool ParseDmpText(std::string_view text, DumpPage& page) {
  std::vector<std::string_view> lines;
  // A final CR LF leaves nothing behind and adds no empty line. A blank line elsewhere is kept and
  // fails the length check below.
  while (!text.empty()) {
    const auto eol = text.find("\r\n");
    if (eol == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, eol));
    text.remove_prefix(eol + 2);
  }
  // This limit protects the writes into data: 128 lines of at most 16 bytes fill exactly
  // kDumpPageMax.
  if (lines.size() > static_cast<std::size_t>(kDmpMaxLines)) return false;

  std::array<std::uint8_t, kDumpPageMax> data{};
  std::size_t count = 0;
  std::int32_t segment = page.segment, offset = page.offset, prevAddr = -1;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto line = lines[n];
    const bool last = n + 1 == lines.size();
    // The length test must come first, as it makes line[4] and the fixed-position cuts below
    // valid.
    if (line.size() < 10 || line[4] != ':') return false;
    // Only the last line may be short; a short one earlier would break the step of 16 between
    // addresses.
    if (!last && line.size() != kDmpFullLineLen) return false;
    const auto seg = ParseHex(line.substr(0, 4), 4);
    const auto addr = ParseHex(line.substr(5, 4), 4);
    if (!seg || !addr) return false;
    if (n > 0 && *addr != prevAddr + 16) return false;
    const auto body = line.substr(9);
    if (body.empty() || body.size() % 3 != 0 || body.size() / 3 > 16) return false;
    for (std::size_t g = 0; g < body.size() / 3; ++g) {
      const char sep = body[3 * g];
      if (sep != (g == 8 ? '-' : ' ')) return false;
      const int hi = HexValue(body[3 * g + 1]), lo = HexValue(body[3 * g + 2]);
      if (hi < 0 || lo < 0) return false;
      data[count++] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    if (n == 0) {
      segment = *seg;
      offset = *addr;
    }
    prevAddr = *addr;
  }
  page.segment = segment;
  page.offset = offset;
  page.length = static_cast<std::int32_t>(count);
  // Only count bytes are copied, so older bytes may remain behind them in the array; Bytes() hides
  // them through length.
  std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count), page.data.begin());
  // The text format has no field for the module, so a loaded page gets list position 0.
  page.module = 0;
  page.present = true;
  return true;
}

std::int32_t ReadDumpPage(DeviceApi& dev, bool lan, const LanAddr& addr, std::int16_t slot, std::int32_t module,
                          std::int32_t segment, std::int32_t offset, DumpPage& page) {
  if (!DumpOffsetReadable(offset) || segment < 0 || segment > 0xFFFF) {
    page.present = false;
    return kErrDumpBadValue;
  }
  const std::int32_t length = DumpReadLength(offset);
  std::array<std::uint8_t, kDumpPageMax> buffer{};
  const auto out = std::span<std::uint8_t>(buffer).first(static_cast<std::size_t>(length));
  const auto mod = static_cast<std::int16_t>(module);
  std::int32_t rc = 0;
  if (lan) {
    rc = dev.StartLan(addr);
    if (rc == 0) {
      rc = dev.LMemDump(slot, mod, segment, offset, out);
      // Once StartLan has succeeded, EndLan runs even after a failed dump. Its code counts only if
      // the dump itself returned 0, so the first failure is the one reported.
      const std::int32_t end = dev.EndLan(slot);
      if (rc == 0) rc = end;
    }
  } else {
    rc = dev.MemDump(slot, mod, segment, offset, out);
  }
  if (rc != 0) {
    page.present = false;
    return rc;
  }
  page.segment = segment;
  page.offset = offset;
  page.length = length;
  page.module = module;
  page.data = buffer;
  page.present = true;
  return 0;
}

std::int32_t PatchDumpRange(DeviceApi& dev, bool lan, const LanAddr& addr, std::int16_t slot, const DumpPage& page,
                            const PatchRange& range) {
  const auto bytes = PatchBytes(page, range);
  // An empty range, or one outside the page, ends here before any connection is opened.
  if (bytes.empty()) return kErrDumpBadValue;
  const auto mod = static_cast<std::int16_t>(page.module);
  if (!lan) return dev.MemPatch(slot, mod, range.segment, range.start, bytes);
  std::int32_t rc = dev.StartLan(addr);
  if (rc != 0) return rc;
  rc = dev.LMemPatch(slot, mod, range.segment, range.start, bytes);
  const std::int32_t end = dev.EndLan(slot);
  // The session is closed whatever the patch returned, and the patch's own code takes precedence
  // over that of EndLan.
  return rc != 0 ? rc : end;
}

DmpResult WriteDmpFile(const std::filesystem::path& path, const DumpPage& page, FileFailure* why) {
  int err = 0;
  if (WriteFileAtomic(path, DmpText(page), kSharedFileMode, &err)) return DmpResult::Ok;
  if (why) *why = FailureOfWrite(err, path);
  return DmpResult::IoError;
}

DmpResult ReadDmpFile(const std::filesystem::path& path, DumpPage& page, FileFailure* why) {
  // A valid file is at most 128 full lines; anything larger is refused unread.
  std::string text;
  int err = 0;
  // The + 2 counts each line's CR LF, which makes the limit 128 * 59 = 7,552 bytes.
  const FileReadStatus status = ReadRegularFile(path, kDmpMaxLines * (kDmpFullLineLen + 2), text, &err);
  if (status == FileReadStatus::TooLarge) return DmpResult::Invalid;
  if (status != FileReadStatus::Ok) {
    const FileFailure failure = FailureOfRead(status, err, 0, path);
    if (why) *why = failure;
    return failure.cause == FileCause::NotFound ? DmpResult::Missing : DmpResult::IoError;
  }
  return ParseDmpText(text, page) ? DmpResult::Ok : DmpResult::Invalid;
}

}  // namespace kiptel
