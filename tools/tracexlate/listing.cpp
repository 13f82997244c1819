// Record reader, line formatter and the listing loop.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "tools/tracexlate/notes.h"
#include "tools/tracexlate/tracexlate.h"

namespace kiptel::tracexlate {
namespace {

// The record header size has to reach the end of the last field that ParseRecordHeader reads:
// offset 9 plus 2 bytes here, offset 12 plus 4 bytes in the wide layout below.
constexpr Variant kMorvask{"morvask", 2, 11, 4097, /*wide_fields=*/false, /*line_events=*/true};
constexpr Variant kTmorvask{"tmorvask", 0, 16, 16, /*wide_fields=*/true, /*line_events=*/false};

constexpr std::string_view kHeading = "No.   Time                e/st              size  Data\r\n";

// Lines are gathered and handed to the sink in pieces of about this size.
constexpr std::size_t kFlushSize = 256 * 1024;

// "XX " for every byte value, for the hexadecimal data part, each padded to
// four bytes so that the data part is written one whole store per byte.
struct HexTable {
  // The entries carry no terminating zero, so they are copied by explicit length, never as C
  // strings.
  char text[256][4];
  constexpr HexTable() : text{} {
    constexpr char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 256; ++i) {
      text[i][0] = digits[i >> 4];
      text[i][1] = digits[i & 0x0F];
      text[i][2] = ' ';
      text[i][3] = ' ';
    }
  }
};
constexpr HexTable kHex;

// U16 and U32 put the value together byte by byte, low byte first. The result does not depend on
// the host's byte order, and the pointer needs no alignment, which the narrow header's offset 9
// would not give.
std::uint32_t U16(const std::uint8_t* p) { return p[0] | (static_cast<std::uint32_t>(p[1]) << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
         (static_cast<std::uint32_t>(p[3]) << 24);
}

// snprintf returns the untruncated length and append() uses it as it is, so a format must yield
// fewer than 24 characters. The longest one used, the timer text with "-128", comes to 17.
void AppendFormatted(std::string& out, const char* format, int value) {
  char text[24];
  const int size = std::snprintf(text, sizeof text, format, value);
  if (size > 0) out.append(text, static_cast<std::size_t>(size));
}

// "<what> <size>ﾊﾞｲﾄ中<got>ﾊﾞｲﾄ": how much of a part of the file was there.
std::string PartRead(const std::string& what, std::size_t size, std::size_t got) {
  return what + " " + std::to_string(size) + "ﾊﾞｲﾄ中" + std::to_string(got) + "ﾊﾞｲﾄ";
}

std::string RecordText(std::uint32_t sequence) { return "ﾚｺｰﾄﾞ" + std::to_string(sequence); }

}  // namespace

const Variant& MorvaskVariant() { return kMorvask; }
const Variant& TmorvaskVariant() { return kTmorvask; }

Mode ModeFromArgument(const char* text) {
  // No argument means hexadecimal. Otherwise the leading number counts: "2x" selects Japanese,
  // while "abc" reads as 0 and falls through to hexadecimal.
  if (text == nullptr) return Mode::Hex;
  const long value = std::strtol(text, nullptr, 10);  // saturates instead of overflowing
  if (value == 1) return Mode::English;
  if (value == 2) return Mode::Japanese;
  return Mode::Hex;
}

// Picks the fields from fixed offsets of one of two layouts. `out` is assigned only on success, so
// a header that is too short leaves it as it was.
bool ParseRecordHeader(const Variant& variant, std::span<const std::uint8_t> bytes, RecordHeader& out) {
  if (bytes.size() < variant.record_header_size) return false;
  const std::uint8_t* p = bytes.data();
  RecordHeader h;
  // The byte at offset 11 of this layout is not read.
  if (variant.wide_fields) {
    h.length = static_cast<std::int32_t>(U32(p));
    h.time = static_cast<std::int32_t>(U32(p + 4));
    h.kind = p[8];
    h.number = static_cast<std::int8_t>(p[9]);
    h.code = static_cast<std::int8_t>(p[10]);
    h.size = U32(p + 12);
  } else {
    // The 16-bit length is signed: FF FF becomes -1, which WriteListing treats as a record without
    // data.
    h.length = static_cast<std::int16_t>(U16(p));
    h.time = static_cast<std::int32_t>(U32(p + 2));
    h.kind = p[6];
    h.number = static_cast<std::int8_t>(p[7]);
    h.code = static_cast<std::int8_t>(p[8]);
    h.size = U16(p + 9);
  }
  out = h;
  return true;
}

LineFormatter::LineFormatter(const Variant& variant, Mode mode) : variant_(variant), mode_(mode) {}

// Keeps the text of the last time converted, so a run of records within the same second calls
// localtime_r once. localtime_r need not read the TZ setting itself; RunTranslator calls tzset()
// before the listing starts.
bool LineFormatter::TimeText(std::int32_t time) {
  if (have_time_ && cached_time_ == time) return true;
  const std::time_t t = time;
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return false;
  const int size = std::snprintf(time_text_, sizeof time_text_, "%d/%02d/%02d %02d:%02d:%02d",
                                 local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                 local.tm_min, local.tm_sec);
  // A text that did not fit whole is refused and not marked as cached.
  if (size <= 0 || static_cast<std::size_t>(size) >= sizeof time_text_) return false;
  time_size_ = static_cast<std::size_t>(size);
  cached_time_ = time;
  have_time_ = true;
  return true;
}

bool LineFormatter::Append(std::uint32_t sequence, const Record& record, std::string& out) {
  // Done before anything is appended, so a time that cannot be converted leaves no half line in
  // `out`.
  if (!TimeText(record.header.time)) return false;
  const RecordHeader& h = record.header;

  AppendFormatted(out, "%05d ", static_cast<int>(sequence));
  out.append(time_text_, time_size_);

  // Kind V has a fixed line of its own in every mode: no size, no data part and no annotation.
  if (h.kind == 'V') {
    out += " + ";
    AppendFormatted(out, "%02d ", h.number);
    out += "   --->     ";
    out += "       (SENSE)";
    out += "\r\n";
    return true;
  }

  out += ' ';
  if (h.kind == '\n') {
    out += "\r\n";  // the listing is a text file: every line feed in it is a CR LF
  } else {
    out += static_cast<char>(h.kind);
  }
  out += ' ';
  AppendFormatted(out, "%02d ", h.number);
  // The arrow column depends on the range the kind falls in. The space kind gets no arrow here,
  // since its direction follows from the code further down.
  if (h.kind >= 'A' && h.kind <= 'F') {
    out += "       <--- ";
  } else if (h.kind >= 'M' && h.kind <= 'S') {
    out += "   --->     ";
  } else if (h.kind == 'T' || h.kind == 'U') {
    out += "   ";
  } else if (h.kind >= 'X' && h.kind <= 'Z') {
    out += "       <<<< ";
  }

  // Timer events show their code in place of size and data, but still receive an annotation.
  if (h.kind == 'T' || h.kind == 'U') {
    AppendFormatted(out, "  (t%02d)        ", h.code);
  } else {
    if (h.kind == ' ') {
      const auto code = static_cast<std::uint8_t>(h.code);
      // Three of the four stored bytes: code 0x21 gives "21 ", followed by the arrow for 0x20 to
      // 0x2F.
      out.append(kHex.text[code], 3);
      if (code >= 0x10 && code <= 0x1F) {
        out += "    ---> ";
      } else if (code >= 0x20 && code <= 0x2F) {
        out += "<---     ";
      } else if (code >= 0x30 && code <= 0x3F) {
        out += "    >>>> ";
      }
    }
    // The column shows the header's size field, not the number of bytes carried, and only its low
    // 16 bits: 0x10005 prints as 5. When those bits are zero the hexadecimal part is left out too,
    // even if data was read.
    const unsigned size = h.size & 0xFFFFu;
    if (size == 0) {
      out += "   -- ";
    } else {
      AppendFormatted(out, "%5d ", static_cast<int>(size));
      if (mode_ == Mode::Hex) {
        out += " 0x";
        // Four bytes stored per data byte, three kept: one byte of room
        // beyond the data part, cut off again.
        const std::size_t at = out.size();
        const std::size_t hexLen = 3 * record.data.size();
        // For data 01 AB, hexLen is 6 and 7 bytes are made available. The second store covers
        // offsets 3 to 6, overwriting the padding of the first, and the final resize drops offset
        // 6.
        out.resize(at + hexLen + 1);
        char* p = out.data() + at;
        for (const std::uint8_t byte : record.data) {
          std::memcpy(p, kHex.text[byte], 4);
          p += 3;
        }
        out.resize(at + hexLen);
      }
    }
  }

  if (mode_ != Mode::Hex) AppendAnnotation(record, out);
  out += "\r\n";
  return true;
}

std::ptrdiff_t MemorySource::Read(std::uint8_t* dst, std::size_t size) {
  // pos_ never passes the end, so the subtraction cannot wrap; at the end n is 0, which callers
  // read as end of trace.
  const std::size_t n = std::min(size, bytes_.size() - pos_);
  // memcpy must not be given a null pointer even for zero bytes, and an empty source may hold one.
  if (n > 0) std::memcpy(dst, bytes_.data() + pos_, n);
  pos_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

int WriteListing(const Variant& variant, Mode mode, TraceSource& source, ListingSink& sink,
                 std::vector<std::string>& notes, std::string_view trace) {
  std::string buffer;
  // Room for the heading and one record's lines; the buffer grows towards the
  // flush size with the listing, so a short file costs no large block.
  buffer.reserve(kHeading.size() + 4 * variant.data_limit + 512);
  buffer.append(kHeading);

  // Both buffers are reused for each record. record.data is a view into `data`, so a record has to
  // be formatted before the next one is read.
  std::vector<std::uint8_t> header(variant.record_header_size);
  std::vector<std::uint8_t> data(variant.data_limit);
  LineFormatter formatter(variant, mode);
  int status = kExitOk;
  bool write_failed = false;

  // A failed write is remembered: the sink is not called again, and every later flush reports
  // failure as well. The buffer is emptied either way.
  auto flush = [&] {
    if (!buffer.empty() && !write_failed) write_failed = !sink.Write(buffer.data(), buffer.size());
    buffer.clear();
    return !write_failed;
  };

  for (std::uint32_t sequence = 1;; ++sequence) {
    if (sequence > kRecordCap) {
      // One more byte is tried so that a trace ending exactly at the cap gets no note about unread
      // records.
      std::uint8_t probe;
      if (source.Read(&probe, 1) > 0) {
        notes.push_back(
            FileNote(trace, std::to_string(kRecordCap) + "ﾚｺｰﾄﾞで一覧を終えました。残りは読んでいません。"));
      }
      break;
    }
    const std::ptrdiff_t got = source.Read(header.data(), header.size());
    if (got < 0) {
      notes.push_back(FileNote(trace, CauseUtf8(FailureOfErrno(source.Error()), RecordText(sequence) + "のﾍｯﾀﾞ")));
      status = kExitFailure;
      break;
    }
    // End of trace on a record boundary is the normal way out. This relies on Read() giving fewer
    // bytes than asked only at the end.
    if (got == 0) break;
    // A partial header ends the listing with a note, but the status stays kExitOk.
    if (static_cast<std::size_t>(got) < header.size()) {
      notes.push_back(FileNote(trace, CauseUtf8(FileCause::CutShort,
                                                PartRead(RecordText(sequence) + "のﾍｯﾀﾞ", header.size(),
                                                         static_cast<std::size_t>(got)))));
      break;
    }
    Record record;
    // The result needs no check, as `header` has exactly the size that is tested for.
    ParseRecordHeader(variant, header, record.header);

    std::size_t carried = 0;
    bool cut_short = false;
    if (record.header.length > 0) {
      const auto length = static_cast<std::size_t>(record.header.length);
      // Tested before reading, because `data` holds only data_limit bytes: with a limit of 4097, a
      // length of 4097 is read and 4098 is refused.
      if (length > variant.data_limit) {
        notes.push_back(FileNote(trace, CauseUtf8(FileCause::NotItsFormat,
                                                  RecordText(sequence) + "のﾃﾞｰﾀ長 " + std::to_string(length) +
                                                      "ﾊﾞｲﾄが上限 " + std::to_string(variant.data_limit) +
                                                      "ﾊﾞｲﾄを超えています")));
        status = kExitFailure;
        break;
      }
      const std::ptrdiff_t read = source.Read(data.data(), length);
      if (read < 0) {
        notes.push_back(FileNote(trace, CauseUtf8(FailureOfErrno(source.Error()), RecordText(sequence) + "のﾃﾞｰﾀ")));
        status = kExitFailure;
        break;
      }
      // A record whose data breaks off is still listed with the bytes that came; the loop ends
      // only after its line is in the buffer.
      carried = static_cast<std::size_t>(read);
      cut_short = carried < length;
      if (cut_short) {
        notes.push_back(FileNote(trace, CauseUtf8(FileCause::CutShort,
                                                  PartRead(RecordText(sequence) + "のﾃﾞｰﾀ", length, carried))));
      }
    }
    record.data = std::span<const std::uint8_t>(data.data(), carried);

    if (!formatter.Append(sequence, record, buffer)) {
      status = kExitFailure;
      break;
    }
    if (cut_short) break;
    if (buffer.size() >= kFlushSize && !flush()) break;
  }
  // Lines gathered before any of the exits above still go out here. A write failure, including one
  // from an earlier flush, replaces whatever status was set.
  if (!flush()) status = kExitWriteFailed;
  return status;
}

}  // namespace kiptel::tracexlate
