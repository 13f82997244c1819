// The Zengin TCP/IP package text: the "system.conf" lines of a slot's
// ZtcpExtRecord (filever, in_opt, in_auth, out_remote), its writer, its line
// readers and the parsers of lines already split by the setup-file reader.
//
// Principles of operation
//   Lines are key=value with comma-separated values, CP932, no quoting. The
//   writer ends every line with CR LF or LF; the readers accept both and read
//   at most 1,023 bytes per line (a longer line is read as several). Every
//   number read from the text is checked before it is used as a table index:
//   a line whose entry number, channel, octet or out-option text is not valid
//   is skipped as a whole and leaves the record as it was. In-option texts
//   that are not in their list read as index 0 (the board's own rule).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/setupdata/cfgfile/customtext.h"
#include "app/zgpkg/record.h"

namespace kiptel {

// Version line, in_opt lines and in_auth lines.
void WriteCom3Data(std::string& out, const ZtcpExtRecord& r, bool crlf);
// out_remote lines.
void WriteCom4Data(std::string& out, const ZtcpExtRecord& r, bool crlf);
// The whole text: WriteCom3Data then WriteCom4Data.
void WriteExpParamText(std::string& out, const ZtcpExtRecord& r, bool crlf);
// The first line of that text, as a setup file's section holds it, with a
// text the file's readers would take for a section of the file (an ID, a
// password, a telephone number: cfgfile::FirstPackageTextFault); nullopt
// when none. The editor's check and every setup-file save refuse it.
std::optional<cfgfile::PackageTextFault> ZtcpSetupTextFault(const ZtcpExtRecord& r);

// Counts of what a reader did, for callers and tests.
struct PackageReadStats {
  int stored = 0;    // lines stored into the record
  int rejected = 0;  // lines of a known key that were malformed and skipped
};

// Reads the in_opt and in_auth lines of `text`.
PackageReadStats ReadCom3Data(ZtcpExtRecord& r, std::string_view text);
// Reads the filever and out_remote lines of `text`.
PackageReadStats ReadCom4Data(ZtcpExtRecord& r, std::string_view text);
// The record cleared, then filled from the whole text (ReadCom3Data and
// ReadCom4Data) and both its tables marked as set.
void LoadExpParamText(ZtcpExtRecord& r, std::string_view text);

// One split line: {"in_opt", n, auth, addr, hdr, magic, ip, ipuse} or
// {"in_auth", n, id, password}. True when stored.
bool PerseCom3And4Data(ZtcpExtRecord& r, const std::vector<std::string>& fields);
// One split out_remote line (13 texts with version 3, else 12); FileVersion
// becomes 3 or 1 whatever the first text. True when an entry was stored.
bool PerseCom4Data(ZtcpExtRecord& r, const std::vector<std::string>& fields, std::int16_t version);
// The package lines of a setup file's section in the order the section
// reader collected them: "filever" items set the version of the out_remote
// items that follow, in_opt / in_auth go to PerseCom3And4Data, out_remote to
// PerseCom4Data; other items are passed over.
void ApplySetupFileItems(ZtcpExtRecord& r, const std::vector<std::vector<std::string>>& items);

// The custom-protocol text (code 82): its non-empty lines, each ending CR LF
// (crlf, between two "filever=2" lines) or LF; and the lines of a text read
// from a package or a setup file, each with its line end, so that a text of
// lines ends in an empty last entry (a text without lines stays empty).
// The text's lines are read whole whatever their length (the other package
// texts are read 1,023 bytes at a time), each cut at its first NUL and
// its line end removed as NextPackageLine does.
void WriteCusText(std::string& out, const std::vector<std::string>& lines, bool crlf);
std::vector<std::string> CusTextLines(std::string_view text);

// Helpers shared with the other package texts.
// The line of `text` at `pos` as the device library's text reader gives it:
// at most 1,023 bytes, cut at its first NUL, then its trailing CR and LF
// removed (a CR before the NUL goes too); `pos` moves past it. False at the
// end of the text.
bool NextPackageLine(std::string_view text, std::size_t& pos, std::string& line);
// The same line as a table file (CSV) gives it: not cut at a NUL, so that
// the reader sees every byte the line holds.
bool NextTableLine(std::string_view text, std::size_t& pos, std::string& line);
// True when the text holds a byte no key types: a control character (0x00
// to 0x1F, 0x7F).
bool HasControlByte(std::string_view text);
// A decimal number without sign in [lo, hi]; false otherwise.
bool ParseDecimal(std::string_view text, int lo, int hi, int& value);
// "a.b.c.d" with four decimal octets 0 to 255.
bool ParseOctets(std::string_view text, Octets& out);
std::string FormatOctets(const Octets& o);

}  // namespace kiptel
