// Trace translation: turns a trace file of a Zengin board into a text listing.
//
// Principles of operation
//   A trace file is a sequence of records, each a fixed header (length, time,
//   event kind, number and code, size) followed by the number of data bytes
//   that its length field gives. morvask reads the first format (a 2-byte file
//   header, 11-byte record headers with 16-bit length and size); tmorvask reads
//   the second (no file header, 16-byte record headers with 32-bit fields). A
//   Variant describes everything that differs between the two programs.
//
//   The listing has a heading line and one line per record, with CR LF line
//   ends: sequence number, local time, event kind and number, a direction mark,
//   the size and either the data bytes in hexadecimal (Mode::Hex) or a short
//   annotation of the event in English or Japanese (CP932 bytes).
//
//   Input is streamed: one record's data is kept at a time in a buffer of the
//   variant's data limit, so memory stays flat whatever the file size. Every
//   field is taken from bytes that were actually read; a record whose length
//   field exceeds the data limit ends the listing with kExitFailure, a record
//   cut short by the end of the file is listed with the bytes it carries, and a
//   partial record header ends the listing. Both, and the record cap, leave a
//   note for the caller to show on stderr.
//
//   The listing file is written under a temporary name beside it and renamed
//   into place when it is whole (platform/atomicfile.h): a write that fails
//   part-way (kExitWriteFailed: a full disk, the file-size limit), a trace
//   whose read fails part-way (kExitFailure: a failing disk, EIO) or an
//   interrupted run leaves an earlier listing as it was, and the first two
//   say so. With no earlier listing, a trace whose read fails part-way
//   leaves the lines listed before the failure, and a write that fails
//   part-way the lines that reached the file whole (none: no listing); each
//   says so. A listing cut short by a damaged trace (kExitFailure) is kept,
//   as far as it goes: it is all the trace holds. A device or pipe named as
//   the listing is written in place. A link to a file is followed: that file
//   gets the listing; a link that leads to nothing is replaced by the
//   listing itself, as the program's saves replace one, and links that lead
//   round in a circle are refused (kExitFailure), as for a trace. The
//   file-size limit ("ulimit -f") does not end the run: its signal is
//   ignored, and a write past it fails as any write (kExitWriteFailed), its
//   cause the limit. The run does not wait for the listing to reach the disk
//   (no fsync): it is made again from the trace, which the programs never
//   change.
//
// Only a regular file (links followed) is read as a trace: a folder, a FIFO
// or a device is refused at once with kExitFailure, and the open never waits
// for a FIFO's writer.
//
// The exit codes below report every failure, and stderr names each one: the
// notes above, a morvask file header cut short, a trace whose read fails
// (and, after it, that an earlier listing was left unchanged, or that the
// lines read were written), a trace that cannot be opened for any cause (not
// there, a link that leads nowhere, a refused access, no regular file, links
// that lead round in a circle, ...) or is empty (morvask), a listing that is
// the trace itself, a listing that cannot be created for any cause (links
// that lead round in a circle; a folder on its way that is missing or is a
// file, or a folder that takes no new file, is named as that folder), a
// listing whose write fails (a full disk,
// the file-size limit, a device that takes no byte; and, after it, that an
// earlier listing was left unchanged, or that the listing is cut short at
// the lines written whole), and a fault no check names (memory
// exhausted, for one): each on a line of its own, "<program>: <file>:
// <cause>", the file the trace, the listing or its folder and the cause a
// Japanese sentence (UTF-8), in the cause sentences of the program's file
// messages where one fits (tools/tracexlate/notes.h). No English text of the
// system is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel::tracexlate {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 9;          // fewer than two arguments
inline constexpr int kExitNoInput = 10;       // the input is missing (morvask: or empty)
inline constexpr int kExitInputDenied = 11;   // the input exists but cannot be read
inline constexpr int kExitOutputDenied = 12;  // the listing cannot be created: access denied
inline constexpr int kExitWriteFailed = 98;   // writing to the listing failed
inline constexpr int kExitFailure = 99;       // any other failure

inline constexpr std::uint32_t kRecordCap = 20000;  // records listed at most

struct Variant {
  const char* program;             // name in the first usage line
  std::size_t file_header_size;    // bytes skipped before the first record
  std::size_t record_header_size;  // bytes of one record header
  std::size_t data_limit;          // largest data length a record may have
  bool wide_fields;                // 32-bit length and size; the second format's extras
  bool line_events;                // annotates line events (codes 0x30-0x32, kinds X to Z)
};

const Variant& MorvaskVariant();
const Variant& TmorvaskVariant();

enum class Mode { Hex = 0, English = 1, Japanese = 2 };

// The translation option of the third argument: a decimal integer, read the
// way atoi reads it; 1 and 2 select the annotations, anything else hex.
Mode ModeFromArgument(const char* text);

struct RecordHeader {
  std::int32_t length = 0;  // data length as stored (may be negative or too large)
  std::int32_t time = 0;    // seconds since 1970-01-01 00:00 UTC
  std::uint8_t kind = 0;
  std::int8_t number = 0;
  std::int8_t code = 0;
  std::uint32_t size = 0;   // as stored; the listing shows its low 16 bits
};

// Decodes a record header from exactly variant.record_header_size bytes.
// Returns false (and leaves out alone) when fewer bytes are given.
bool ParseRecordHeader(const Variant& variant, std::span<const std::uint8_t> bytes, RecordHeader& out);

// One record as read: data holds only the bytes the file actually carried.
struct Record {
  RecordHeader header;
  std::span<const std::uint8_t> data;
};

// Formats listing lines. Keeps the last converted time so that a run of
// records of the same second converts it once.
class LineFormatter {
 public:
  LineFormatter(const Variant& variant, Mode mode);

  // Appends the line of record number sequence to out, with its CR LF.
  // Returns false and appends nothing when the time has no local-time form.
  bool Append(std::uint32_t sequence, const Record& record, std::string& out);

 private:
  bool TimeText(std::int32_t time);
  void AppendAnnotation(const Record& record, std::string& out) const;

  const Variant& variant_;
  Mode mode_;
  bool have_time_ = false;
  std::int32_t cached_time_ = 0;
  char time_text_[64] = {};
  std::size_t time_size_ = 0;
};

// Where record bytes come from.
class TraceSource {
 public:
  virtual ~TraceSource() = default;
  // Reads up to size bytes into dst; fewer only at the end of the input.
  // Returns the number of bytes read, or -1 on a read error.
  virtual std::ptrdiff_t Read(std::uint8_t* dst, std::size_t size) = 0;
  // The errno of the read error (0 when the source tells none).
  virtual int Error() const { return 0; }
};

// Where listing bytes go.
class ListingSink {
 public:
  virtual ~ListingSink() = default;
  // Writes all size bytes. Returns false on a write error.
  virtual bool Write(const char* data, std::size_t size) = 0;
  // The errno of the write error (0 when the sink tells none).
  virtual int Error() const { return 0; }
};

// A source over bytes in memory (tests, fuzzing).
class MemorySource final : public TraceSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::ptrdiff_t Read(std::uint8_t* dst, std::size_t size) override;

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Writes the heading and the record lines (from the first record header on:
// the caller has consumed any file header). Stops at the end of the input, at
// the first failure or after kRecordCap records. Returns the exit status;
// notes receives one line per irregularity worth telling the user
// (damaged or cut-short record, a read error with its cause and the record
// it came in, records left unread after the cap): a
// Japanese sentence (UTF-8) after "<trace>: ", or alone when no trace name
// is given.
int WriteListing(const Variant& variant, Mode mode, TraceSource& source, ListingSink& sink,
                 std::vector<std::string>& notes, std::string_view trace = {});

// The whole program: command line, files, listing. argv[0] is not used.
// usage receives the usage text, errors the notes (prefixed by the program).
int RunTranslator(const Variant& variant, int argc, const char* const* argv, std::FILE* usage,
                  std::FILE* errors);

// The annotation tables, for callers that show event names.
struct EventName {
  std::uint8_t key;      // event code (space kind) or kind character
  const char* english;   // option 1 text, trailing blanks included
  const char* japanese;  // option 2 text, UTF-8 (the listing writes it in CP932)
  bool line_event;       // listed by variants with line_events only
};
std::span<const EventName> SpaceCodeNames();
std::span<const EventName> KindNames();

}  // namespace kiptel::tracexlate
