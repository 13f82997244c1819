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
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "app/zgpkg/record.h"

namespace kiptel {

// Version line, in_opt lines and in_auth lines.
void WriteCom3Data(std::string& out, const ZtcpExtRecord& r, bool crlf);
// out_remote lines.
void WriteCom4Data(std::string& out, const ZtcpExtRecord& r, bool crlf);
// The whole text: WriteCom3Data then WriteCom4Data.
void WriteExpParamText(std::string& out, const ZtcpExtRecord& r, bool crlf);

// Counts of what a reader did, for callers and tests.
struct PackageReadStats {
  int stored = 0;    // lines stored into the record
  int rejected = 0;  // lines of a known key that were malformed and skipped
};

// Reads the in_opt and in_auth lines of `in` to its end.
PackageReadStats ReadCom3Data(ZtcpExtRecord& r, std::istream& in);
// Reads the filever and out_remote lines of `in` to its end.
PackageReadStats ReadCom4Data(ZtcpExtRecord& r, std::istream& in);
// The record cleared, then filled from the whole text (ReadCom3Data and
// ReadCom4Data) and both its tables marked as set.
void LoadExpParamText(ZtcpExtRecord& r, const std::string& text);

// One split line: {"in_opt", n, auth, addr, hdr, magic, ip, ipuse} or
// {"in_auth", n, id, password}. True when stored.
bool PerseCom3And4Data(ZtcpExtRecord& r, const std::vector<std::string>& fields);
// One split out_remote line (13 texts with version 3, else 12); FileVersion
// becomes 3 or 1 whatever the first text. True when an entry was stored.
bool PerseCom4Data(ZtcpExtRecord& r, const std::vector<std::string>& fields, std::int16_t version);

// Helpers shared with the other package texts.
// The next line of `in` as the device library's text reader gives it: at most
// 1,023 bytes, trailing CR and LF removed, cut at the first NUL. False at end.
bool ReadPackageLine(std::istream& in, std::string& line);
// A decimal number without sign in [lo, hi]; false otherwise.
bool ParseDecimal(std::string_view text, int lo, int hi, int& value);
// "a.b.c.d" with four decimal octets 0 to 255.
bool ParseOctets(std::string_view text, Octets& out);
std::string FormatOctets(const Octets& o);

}  // namespace kiptel
