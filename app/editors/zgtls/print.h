// The printout of the Zengin TLS editor's own sheets: the TLS connection
// sheet, the revocation-list, proxy and server-certificate sheet and the
// remote information.
//
// Principles of operation
//   A printout prints what the window shows: it reads captions and texts
//   through the window's FormAccess by control name (app/sheets/sheetprint.h)
//   and gets the two grids as the window holds them. Only the server
//   certificates' erase flags and passphrases come from the TLS record, and
//   of a passphrase only whether there is one: it is never printed.
//   Label/value rows put the value at cell 25. CP932 throughout. No Qt.
#pragma once

#include "app/services/print.h"
#include "app/sheets/sheetprint.h"
#include "app/zgpkg/record.h"

namespace kiptel::zgtls {

// "通信(1)": TLS interface, DNS servers, Zengin settings, TLS choices and
// the eleven connection-control rows.
void PrintCom1(PrintSink& out, const SheetWindow& w);
// "通信(2)": the CRL grid, the proxy, the server certificates.
void PrintCom2(PrintSink& out, const SheetWindow& w, const PrintGrid& crlGrid, const ZtlsExtRecord& r);
// "通信(3)": the remote information grid.
void PrintCom3(PrintSink& out, const SheetWindow& w, const PrintGrid& remoteGrid);

// The line of a server certificate under its column headings: four blanks,
// its name padded to 16 characters, "レ" and four blanks for the erase flag 1
// (else six blanks), "*****" when it has a passphrase.
std::string ServerCertLine(int n, const ServerCertBlock& b);

}  // namespace kiptel::zgtls
