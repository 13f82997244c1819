// Printouts of the sheets every setup editor shares: user information, sheet
// headings, network (1) and its X.25 destination table, network (2), SNMP and
// SNTP.
//
// Principles of operation
//   The sheet printers print the current slot (`App().CurSlot`) with the
//   primitives of print.h. They read what the editor window shows through its
//   `FormAccess`, by control name: captions of labels, frames, option buttons
//   and command buttons and the texts of text and combo boxes (`Text`), the
//   chosen item of a combo box (`ListIndex`, `ListText`), option buttons
//   (`Checked`). Conventions on top of FormAccess's:
//     - a page of the tab control `tabs` is "<tabs>_<i>": its Text is the tab
//       caption, its Enabled state the tab's; ListCount of `tabs` is the number
//       of tabs;
//     - a cell of the gateway grid is "MSFGateWay_<row>_<column>".
//   Only the destination table, the X.25 LCN data and the SNMP entries come
//   from the slot's setup record (Setup()).
//
//   The printers check nothing of what they print; a control the window does
//   not have, or a gateway cell that is not a dotted address of four parts,
//   ends the printout with PrintError (lines printed so far stay printed).
#pragma once

#include "app/services/print.h"
#include "app/setupdata/cfgfile/types.h"
#include "app/setupdata/record.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kiptel {

class FormAccess;
using cfgfile::UserInfo;

// An editor window as the printers see it.
struct SheetWindow {
  FormAccess& form;
  std::string caption;  // the window's caption (CP932)
  std::string tabs;     // object name of its tab control
};

// The user information, each field as the record holds it.
void PrintUserInfo(PrintSink& out, const UserInfo& info);
// The read-source line of printouts (GetReadSourceCaption of textutil.h)
// for the protocol code of CurSlot's record (in the table its layout picks).
std::string GetReadSourceCaption(FormAccess& form);
// Window caption + "-" + tab caption, the slot's name, the read-source line.
void PrintTabHeading(PrintSink& out, const SheetWindow& w, int tabIndex);

// The network (1) sheet, per editor family.
void PrintGatewayTab(PrintSink& out, const SheetWindow& w);      // BSC, SDLC, "B改半二重"
void PrintGatewayTabMu(PrintSink& out, const SheetWindow& w);    // MU
void PrintGatewayTabX25(PrintSink& out, const SheetWindow& w);   // X.25, four-channel X.25
void PrintGatewayTabTcp(PrintSink& out, const SheetWindow& w);   // Zengin TCP/IP
void PrintGatewayTabTls(PrintSink& out, const SheetWindow& w);   // Zengin TLS

// The per-LCN destinations of an X.25 slot (protocol codes 4 and 5 in the
// slot table; nothing after the heading for other codes).
void PrintX25NetTable(PrintSink& out, std::span<const std::uint8_t, kCommonBlockSize> commonBlock,
                      const std::string& heading);

// The network (2) sheet (TCP parameters).
void PrintTcpParamTab(PrintSink& out, const SheetWindow& w);
// The SNMP / SNTP sheet, only when the window has an enabled tab captioned
// exactly "SNMP" / "SNTP".
void PrintSnmpTab(PrintSink& out, const SheetWindow& w);
void PrintSntpTab(PrintSink& out, const SheetWindow& w);

// ---- pieces for the editors' own printouts ------------------------------------

// The text of a control as a printout reads it; PrintError when the window
// has no such control.
std::string PrintedText(FormAccess& form, const std::string& control);
// The four text boxes "<array>_0" to "_3" as an address: each part
// right-aligned in three cells with blanks, joined by ".".
std::string PrintedAddress(FormAccess& form, std::string_view array);

}  // namespace kiptel
