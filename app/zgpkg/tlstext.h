// The Zengin TLS package texts of a slot's ZtlsExtRecord: the parameter text
// "system.conf", the revocation-list text "CRL.txt" and the cipher-suite
// text "CipherSuites.txt", their writers and readers, and the same lines in
// a setup file's section.
//
// Principles of operation
//   Lines are key=value with comma-separated values, CP932, no quoting; the
//   writers end every line with CR LF or LF, the readers accept both and
//   take lines of at most 1,023 bytes. Parameter text: the version line
//   ("filever" in the package, "tlsfilever" in a setup file), "server_cert",
//   "scert1" and "scert2", then one "out_remote" line per non-empty remote
//   entry. CRL text: "crl1" to "crl8" for the entries with a URL. Cipher-suite
//   text: one "ciphersuite" line per named suite of the first server
//   certificate (the same list goes into both server-certificate folders).
//   A setup file holds the parameter text, then the crl and ciphersuite
//   lines.
//
//   The readers split each line with ParseParamLine (the trailing digits of
//   the key are its number, values are taken after the last "=", a line
//   without "=" continues the key of the line before). Every number read is
//   checked before it is used: a line that breaks the format (an entry
//   number outside its table, a missing value, an octet above 255, a port or
//   interval that is not a number, more than 100 suites) makes the reader
//   give up the whole text; the caller then keeps the record it had. An
//   out_remote entry without a port is written, and read, with the default
//   port kTlsDefaultRemotePort, so that what is written always reads back.
//   No Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/setupdata/cfgfile/customtext.h"
#include "app/zgpkg/record.h"

namespace kiptel {

// WriteTlsParamText: the parameter text; `package` selects the version key
// "filever" (package) or "tlsfilever" (setup file).
void WriteTlsParamText(std::string& out, const ZtlsExtRecord& r, bool crlf, bool package);
// WriteCrlText: the revocation-list text.
void WriteCrlText(std::string& out, const ZtlsExtRecord& r, bool crlf);
// WriteCipherSuitesText: the first server certificate's suites.
void WriteCipherSuitesText(std::string& out, const ZtlsExtRecord& r, bool crlf);
// The lines of a setup file's section: parameter text ("tlsfilever"), crl
// lines, ciphersuite lines.
void WriteTlsSetupText(std::string& out, const ZtlsExtRecord& r, bool crlf);
// The first line of that text with a text the file's readers would take
// for a section of the file (a name, a URL: cfgfile::FirstPackageTextFault);
// nullopt when none. The editor's check and every setup-file save refuse it.
std::optional<cfgfile::PackageTextFault> ZtlsSetupTextFault(const ZtlsExtRecord& r);

// One line split by ParseParamLine.
struct ParamLine {
  std::string key;            // empty for an empty line (or a line without "=")
  std::optional<int> number;  // the key's trailing digits, when it has any
  std::vector<std::string> values;
  bool hasKey = false;        // the line had "="
  bool numberTooLarge = false;  // trailing digits beyond a 16-bit number
};
// ParseParamLine(line) as the package reader splits a line (see above).
ParamLine ParseParamLine(std::string_view line);

// The readers over a whole text, into `r` (which they change only in the
// fields the text names). False when a line breaks the format; `r` may then
// be partly changed, so callers read into a scratch copy.
bool ReadTlsParamText(ZtlsExtRecord& r, std::string_view text);
bool ReadCrlText(ZtlsExtRecord& r, std::string_view text);
// Into the suites of server-certificate block `block` (1 or 2), from the
// first entry on; later entries keep their values.
bool ReadCipherSuitesText(ZtlsExtRecord& r, int block, std::string_view text);

// The TLS lines of a setup file's section as the section reader collected
// them ({"tlsfilever"|"server_cert", index, value}, {"scert"|"crl", index,
// v1, v2, v3, v4}, {"ciphersuite", index, name, switch}, {"out_remote",
// number, phone, address, port, client certificate, ...}); the suites go to
// both blocks in file order. False when an item breaks the format.
bool ApplyTlsSetupItems(ZtlsExtRecord& r, const std::vector<std::vector<std::string>>& items);

}  // namespace kiptel
