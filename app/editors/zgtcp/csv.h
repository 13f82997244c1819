// CSV files of the Zengin tables: the incoming-authentication table and the
// outgoing-remote table of the Zengin TCP/IP editor, and the remote table of
// the Zengin TLS editor.
//
// Principles of operation
//   A file is CP932 text, one entry per line, no heading, fields separated by
//   commas without quoting; the first field is the entry number (index + 1).
//   Export writes the used entries in ascending order, lines ending CR LF.
//   Import reads lines ending CR LF or LF, at most 1,023 bytes at a time (a
//   longer line is split and its rest counts as the next line); a line
//   holding a byte no key types (a NUL or another control character) is bad.
//   There is no quoting: a field that holds a comma cannot be written, and
//   an export whose entry the import would not read back as it stands
//   writes nothing and names the entry.
//
//   Import reads the file once, checking every line against its format and
//   storing it into a staging copy of the table (reset to its defaults
//   first); only when every line passed does the staging copy replace the
//   slot's table. A bad line leaves the table as it was and names itself by
//   its 1-based line number.
//
//   Format 1 (authentication): number 1-3000, user ID, password.
//   Format 2 (remote): number 1-500, phone (digits and "/", 1-40), address
//     (four decimal parts 0-255), port (1-65535), method ("CHAP", "PAP",
//     "NONE"), user ID, three compressions/magic ("ON", "OFF"), calling
//     address ("0", "1"), password; with package file version 3 also the KOB
//     ID and KOB password. The user ID and password must be empty with
//     one-way authentication.
//   Format 3 (TLS remote): number, phone, address, port as format 2, and the
//     client certificate "ccert" + number 0-500 ("NONE": none, 0).
//   Every text field is CSV-safe (IsCsvText) and at most 30 characters, and
//   holds no text the setup file would take for a section of its own
//   ("[BEGIN_SETUP_05]", "[END_USER]": cfgfile::HoldsSectionName), which no
//   save of the slot could carry: such a line is bad like any other.
//
//   No Qt.
#pragma once

#include "app/zgpkg/record.h"

#include <string>
#include <string_view>

namespace kiptel::zgtcp {

// Export: the lines of the used entries; `count` the number of lines. A
// remote entry's user ID and password are written with two-way
// authentication (`twoWay`) only, where the import takes them.
std::string ExportAuthCsv(const ZtcpExtRecord& ext, int& count);
std::string ExportRemoteCsv(const ZtcpExtRecord& ext, int& count, bool twoWay = true);
// The number of the first used entry whose exported line the import would
// not read back into the same entry (a comma or a byte no key types in one
// of its texts, a value the import refuses); 0 when every line reads back.
// The export writes nothing while it is not 0.
int UnreadableAuthEntry(const ZtcpExtRecord& ext);
int UnreadableRemoteEntry(const ZtcpExtRecord& ext, bool twoWay);
std::string ExportTlsRemoteCsv(const ZtlsExtRecord& ext, int& count);

struct CsvImportResult {
  bool ok = false;
  int lines = 0;    // lines read (ok)
  int badLine = 0;  // the first bad line (not ok)
};

// Import of a file's whole text into the table of `ext` (replaced only when every line passed).
// Format 2 also marks the remote table as set (OutRemoteFlag); its user IDs
// and passwords are stored with two-way authentication (`twoWay`) only.
// Format 3 accepts lines only while the TLS package file version is 1.
CsvImportResult ImportAuthCsv(std::string_view text, ZtcpExtRecord& ext);
CsvImportResult ImportRemoteCsv(std::string_view text, ZtcpExtRecord& ext, bool twoWay);
CsvImportResult ImportTlsRemoteCsv(std::string_view text, ZtlsExtRecord& ext);

// Messages of the CSV commands (UTF-8).
// "正常終了" CR LF count "件のレコードを出力しました。" / "…を取得しました。"
std::string CsvExportedText(int count);
std::string CsvImportedText(int count);
// count "行目が不正です。"
std::string CsvBadLineText(int line);
// CR "該当ファイルが存在しません。" CR
std::string_view CsvNoFileText();
// "異常終了"
std::string_view CsvFailedText();
// Busy-window texts: writing, reading.
std::string_view CsvWritingText();
std::string_view CsvReadingText();

}  // namespace kiptel::zgtcp
