/*
 * Prints the connection sheet, the certificate, revocation-list and proxy sheet and the
 * remote-information sheet as CP932 text into a print sink. Captions and values are fetched from
 * the form by control name and laid out as section titles, label/value rows and grid listings;
 * nothing is kept between calls. A control renamed in the window must be renamed here too.
 */
#include "app/editors/zgtls/print.h"

#include "app/editors/zgtls/certs.h"
#include "app/editors/zgtls/frame.h"
#include "app/services/ui_services.h"
#include "platform/cp932.h"

#include <algorithm>
#include <utility>

namespace kiptel::zgtls {

namespace {

constexpr int kValueCell = 25;

std::string T(const SheetWindow& w, const std::string& control) { return PrintedText(w.form, control); }

void Row(PrintSink& out, int indent, const std::string& label, const std::string& value) {
  PrintTable(out, indent, kValueCell, 0, label, value, 0);
}

// The caption followed by blanks up to `cells`, the fill being `cells`
// less twice the caption's number of characters.
std::string Column(const std::string& caption, int cells) {
  // Characters are counted, not bytes, so a two-byte character counts once: five characters in 16
  // cells get 16 - 10 = 6 blanks. A caption too long for its cells gets none and is not cut.
  int chars = 0;
  for (std::size_t pos = 0; pos < caption.size(); pos += Cp932CharLength(caption, pos)) ++chars;
  return caption + std::string(static_cast<std::size_t>(std::max(0, cells - 2 * chars)), ' ');
}

// The eleven rows of the connection controls: label, value.
constexpr std::pair<const char*, const char*> kConnectionRows[] = {
    {"lblCutCallWaitTimer", "txtCom1Data_0"},  {"lblCallCompWaitTimer", "txtCom1Data_1"},
    {"lblIncomPermWaitTimer", "txtCom1Data_2"}, {"lblSENSEWaitTimer", "txtCom1Data_3"},
    {"lblNoCommWaitTimer", "txtCom1Data_4"},   {"lblBscMaxTextLength", "txtCom1Data_5"},
    {"lblSenSeOnSet", "cboCom1Sense"},         {"lblConnectPrioSet", "cboCom1Con"},
    {"Com1NGNotice", "cboCom1NG"},             {"Label7", "cboCom1Tyaku"},
    {"Label9", "cboCom1Stat"},
};

void PrintGridLines(PrintSink& out, const PrintGrid& grid) {
  for (const std::string& line : GridListingLines(grid, {}, GridColumnWidth::WidestCell)) PrintText(out, line);
}

}  // namespace

void PrintCom1(PrintSink& out, const SheetWindow& w) {
  FormAccess& f = w.form;
  PrintTabHeading(out, w, kTabCom1);
  PrintLines(out, T(w, "lblZGTLSconf"), 0);
  Row(out, 4, T(w, "lblInternetIP"), PrintedAddress(f, "txtInternetIP"));
  Row(out, 4, T(w, "lblInternetNM"), PrintedAddress(f, "txtInternetNM"));
  Row(out, 4, T(w, "lblInternetGW"), PrintedAddress(f, "txtInternetGW"));
  Row(out, 4, T(w, "lblLAN1Nego"), T(w, "cboLAN1Nego"));
  PrintLines(out, T(w, "lblDNSServer"), 0);
  Row(out, 4, T(w, "lblPrimDNS"), PrintedAddress(f, "txtPrimDNS"));
  Row(out, 4, T(w, "lblSecoDNS"), PrintedAddress(f, "txtSecoDNS"));
  PrintLines(out, T(w, "lblZGConf"), 0);
  Row(out, 4, T(w, "lblServerPort"), T(w, "txtServerPort"));
  Row(out, 4, T(w, "lblMaxTextLen"), T(w, "cboMaxTextLen"));
  Row(out, 4, T(w, "lblCRCount"), T(w, "txtCRCount"));
  Row(out, 0, T(w, "lblClientAuth"), T(w, "cboClientAuth"));
  Row(out, 0, T(w, "lblTLSv_0"), T(w, "cboTLSv"));
  PrintText(out, "");
  // The rows come in the table's order, which puts cboCom1Tyaku before cboCom1Stat; the window has
  // these two the other way round.
  for (const auto& [label, value] : kConnectionRows) Row(out, 0, T(w, label), T(w, value));
}

std::string ServerCertLine(int n, const ServerCertBlock& b) {
  const std::string name = ScertName(n);
  std::string line = "    " + name;
  // The size is compared first because sizes are unsigned: for a name of 18 bytes, 16 - 18 would
  // give a huge count. Such a name is kept whole and moves the rest of its line to the right.
  line.append(name.size() < 16 ? 16 - name.size() : 0, ' ');
  // Both choices fill six cells, the mark being two bytes in CP932, so the passphrase column stays
  // under its heading.
  line += b.Erase == 1 ? Utf8ToCp932Lossy("レ") + "    " : "      ";
  if (!b.Passphrase.empty()) line += "*****";
  return line;
}

void PrintCom2(PrintSink& out, const SheetWindow& w, const PrintGrid& crlGrid, const ZtlsExtRecord& r) {
  FormAccess& f = w.form;
  PrintTabHeading(out, w, kTabCom2);
  PrintLines(out, T(w, "lblCRL"), 0);
  PrintGridLines(out, crlGrid);
  PrintText(out, "");
  PrintLines(out, T(w, "lblProxy"), 0);
  Row(out, 4, T(w, "lblProxyIP"), PrintedAddress(f, "txtProxyIP"));
  Row(out, 4, T(w, "lblProxyPort"), T(w, "txtProxyPort"));
  PrintText(out, "");
  PrintLines(out, T(w, "frmServerCERT"), 0);
  Row(out, 4, T(w, "lblValidSCERT"), T(w, "cboValidSCERT"));
  PrintText(out, "    " + Column(T(w, "lblConfSCERT"), 16) + Column(T(w, "lblEraseSCERT"), 6) + T(w, "lblPassphrase"));
  // Certificates are numbered from 1 and their blocks from 0, hence the n - 1.
  for (int n = 1; n <= kServerCerts; ++n)
    PrintText(out, ServerCertLine(n, r.ServerCertBlocks[static_cast<std::size_t>(n - 1)]));
}

void PrintCom3(PrintSink& out, const SheetWindow& w, const PrintGrid& remoteGrid) {
  PrintTabHeading(out, w, kTabCom3);
  PrintLines(out, T(w, "fraSetup_5"), 0);
  PrintGridLines(out, remoteGrid);
  PrintText(out, "");
}

}  // namespace kiptel::zgtls
