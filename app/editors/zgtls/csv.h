// The CSV text of the Zengin TLS remote table (format 3): one line per
// entry in use, "number,phone,address,port,ccertNNN", CP932, no heading.
//
// Principles of operation
//   Export writes the entries in use in ascending order, each line ending
//   CR LF. Import reads the whole text into a staging table first: every
//   line must have five fields that its rules accept, and no number may come
//   twice; only when every line passed does the staging table (every entry
//   not named by the file at its default) replace the slot's table. A line
//   is read as the device library's text reader reads it: at most 1,023
//   bytes (the rest counts as the next line), CR LF or LF; a line holding a
//   byte no key types (a NUL or another control character) is bad. There is
//   no quoting: an export whose entry the import would not read back as it
//   stands writes nothing and names the entry.
//   No Qt.
#pragma once

#include <string>
#include <string_view>

#include "app/zgpkg/record.h"

namespace kiptel::zgtls {

// The export text and the number of lines in it.
struct CsvText {
  std::string text;
  int lines = 0;
};
CsvText ExportTlsRemoteCsv(const ZtlsExtRecord& r);
// The number of the first entry in use whose exported line the import would
// not read back into the same entry (a comma or a byte no key types in a
// text, a value the import refuses); 0 when every line reads back.
int UnreadableEntry(const ZtlsExtRecord& r);

// The outcome of an import: the lines read, or the number of the first bad
// line (counted from 1; the table is then unchanged).
struct CsvImport {
  bool ok = false;
  int lines = 0;
  int badLine = 0;
};
// Imports `text` into `r`'s remote table. A TLS package file version other
// than 1 makes the first line bad.
CsvImport ImportTlsRemoteCsv(ZtlsExtRecord& r, std::string_view text);

// IsCsvText: no comma, double quote or apostrophe; every character one
// byte of CP932; no half-width katakana letter (A6-AF, B1-DD). The empty
// text passes.
bool IsCsvText(std::string_view cp932);

// The messages of the import and export (CP932).
std::string CsvExportedText(int lines);   // "正常終了" CR LF n "件のレコードを出力しました。"
std::string CsvImportedText(int lines);   // "正常終了" CR LF n "件のレコードを取得しました。"
std::string CsvBadLineText(int line);     // n "行目が不正です。"
std::string CsvNoFileText();              // CR "該当ファイルが存在しません。" CR
std::string CsvWriteFailedText();         // "異常終了"

}  // namespace kiptel::zgtls
