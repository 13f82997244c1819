// Printouts of the shared setup sheets.
#include "app/sheets/sheetprint.h"

#include "app/services/appstate.h"
#include "app/services/slotstate_ui.h"
#include "app/services/textutil.h"
#include "app/services/ui_services.h"
#include "app/setupdata/chimage.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

#include <array>
#include <cstdio>
#include <utility>

namespace kiptel {

// Forwards to the two-argument overload with the protocol code from the record of App().CurSlot,
// so the current slot must be set before a heading is printed.
std::string GetReadSourceCaption(FormAccess& form) {
  return GetReadSourceCaption(form, Setup().Record(App().CurSlot).ProtocolCode());
}

namespace {

// ---- texts (CP932) ----
const std::string kTxtUserInfo = Cp("ﾕｰｻﾞｰ情報");
const std::string kTxtIraiNo = Cp("ご依頼番号：");
const std::string kTxtDate = Cp("年月日：");
const std::string kTxtYear = Cp("年");
const std::string kTxtMonth = Cp("月");
const std::string kTxtDay = Cp("日");
const std::string kTxtSysName = Cp("ｼｽﾃﾑ名：");
const std::string kTxtCustomer = Cp("お客様：");
const std::string kTxtEndUser = Cp("ｴﾝﾄﾞﾕｰｻﾞｰ様：");
const std::string kTxtUserCode = Cp("ﾕｰｻﾞｰｺｰﾄﾞ：");
const std::string kTxtSyozoku = Cp("所属：");
const std::string kTxtGohoName = Cp("ご芳名：");
const std::string kTxtTel = Cp("TEL：");
const std::string kTxtInTel = Cp("内線：");
const std::string kTxtFax = Cp("FAX：");
// 14 blanks, ｹﾞｰﾄｳｪｲIPｱﾄﾞﾚｽ, 8 blanks, 宛先ﾈｯﾄﾜｰｸ, 10 blanks, 宛先ﾈｯﾄﾏｽｸ
const std::string kTxtGridHead = Cp("              ｹﾞｰﾄｳｪｲIPｱﾄﾞﾚｽ        宛先ﾈｯﾄﾜｰｸ          宛先ﾈｯﾄﾏｽｸ");
const std::string kTxtFacility = Cp("ﾌｧｼﾘﾃｨ");
const std::string kTxtLevel = Cp("ﾚﾍﾞﾙ");
const std::string kTxtUnit = Cp("（単位）");
const std::string kTxtSetValue = Cp("（設定値）");
const std::string kTxtArpDelete = Cp("送信異常時のARPﾃｰﾌﾞﾙ削除");
// "] NO IPｱﾄﾞﾚｽ", 10 blanks, "PA" (after "   [CH" and the channel)
const std::string kTxtX25PairHead = Cp("] NO IPｱﾄﾞﾚｽ          PA");

// ---- reading the window ----

std::string Need(std::optional<std::string> v, const std::string& name) {
  // Turns a missing control into PrintError. An empty text is still a value and passes, so a blank
  // field prints blank instead of ending the printout.
  if (!v) throw PrintError("the window has no control " + name);
  return *v;
}

std::string Text(FormAccess& f, const std::string& name) { return Need(f.Text(name), name); }
std::string Text(FormAccess& f, std::string_view array, int index) { return Text(f, ControlName(array, index)); }

// The chosen item of a combo box (empty when none is chosen).
std::string Selected(FormAccess& f, const std::string& name) {
  // Two outcomes are kept apart here: no value from ListIndex means the control is missing and
  // throws, while a negative index means nothing is chosen and gives "". A chosen index for which
  // the list returns no text throws through Need.
  const std::optional<int> index = f.ListIndex(name);
  if (!index) throw PrintError("the window has no list " + name);
  if (*index < 0) return {};
  return Need(f.ListText(name, *index), name);
}
std::string Selected(FormAccess& f, std::string_view array, int index) {
  return Selected(f, ControlName(array, index));
}

// Reads an item whether or not it is chosen. PrintSnmpTab uses it to put the list's wording to a
// value that comes from the record.
std::string ListItem(FormAccess& f, const std::string& name, int item) { return Need(f.ListText(name, item), name); }

// Caption of option button x(0) when it is on, else of x(1).
std::string SelectedUnit(FormAccess& f, std::string_view pair) {
  // Button 0 alone decides: when it is off, the caption of button 1 is taken without reading that
  // button's state.
  const std::string first = ControlName(pair, 0);
  const std::optional<bool> on = f.Checked(first);
  if (!on) throw PrintError("the window has no option button " + first);
  return *on ? Text(f, first) : Text(f, pair, 1);
}

// The four text boxes name(0..3) as an address, blank-filled.
std::string AddressOf(FormAccess& f, std::string_view array) {
  return IpControlsToText({Text(f, array, 0), Text(f, array, 1), Text(f, array, 2), Text(f, array, 3)}, false);
}

// A grid cell's dotted address, five blanks and three zero-filled digits per
// part: 20 characters.
std::string GridAddress(FormAccess& f, int row, int column) {
  const std::string name = ControlName(ControlName("MSFGateWay", row), column);
  const std::string cell = Text(f, name);
  // The dots are counted before NormalizeIpText gets the cell, so an empty cell or one such as
  // "10.0.1" (two dots) throws. The fixed width of the result matters because PrintGateway joins
  // three cells without a separator.
  int dots = 0;
  for (char c : cell) dots += c == '.';
  if (dots < 3) throw PrintError("the gateway cell " + name + " holds no address of four parts");
  return NormalizeIpText(5, cell, true);
}

std::string Dec(long long n) { return std::to_string(n); }

// The parts joined, left to right.
template <class... T>
std::string Cat(const T&... parts) {
  // Parts are appended in argument order. string::append takes no bare number, so callers turn
  // numbers into text with Dec first.
  std::string s;
  (s.append(parts), ...);
  return s;
}

// Destination entry n of a CommonBlock copy (four octets and the PA value).
std::array<std::int32_t, 5> DestEntryOf(std::span<const std::uint8_t, kCommonBlockSize> cb, int n) {
  // An n outside 0 to kDestEntryCount - 1 gives five zeros instead of a read outside the table.
  // Otherwise part i is the little-endian word at 4 * i within the entry, which puts the PA value
  // (i = 4) 16 bytes in.
  std::array<std::int32_t, 5> e{};
  if (n < 0 || n >= kDestEntryCount) return e;
  for (int i = 0; i < 5; ++i)
    e[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
        GetLE32(cb, kCbDest + kDestEntrySize * static_cast<std::size_t>(n) + 4 * static_cast<std::size_t>(i)));
  return e;
}

// Byte `offset` of channel image `ch` (0..3) of the current slot; 0 past the
// image.
std::uint8_t ImageByte(int ch, std::size_t offset) {
  // CurSlot is looked up again on each call, so it must not change during a printout, or rows of
  // two slots would mix.
  const std::span<const std::uint8_t> image = std::as_const(Setup()).Record(App().CurSlot).ChImage(ch);
  return chimage::At(image, offset);
}

// LCN data of a channel image: a count byte at 767, then entries of six bytes from 768. The group
// byte of LCN index 2 is therefore at 768 + 6 * 2 + 4 = 784.
constexpr std::size_t kLcnCountOffset = 767;
constexpr std::size_t kLcnEntriesOffset = 768;
constexpr std::size_t kLcnEntrySize = 6;
constexpr std::size_t kLcnGroupByte = 4;

std::uint8_t GroupByte(int ch, int lcn) {
  return ImageByte(ch, kLcnEntriesOffset + kLcnEntrySize * static_cast<std::size_t>(lcn) + kLcnGroupByte);
}

// True when exactly one of the four low bits is set and nothing above them. 0 and 3 fail, and so
// does 0x41 until the caller has taken the 0x40 off.
bool IsSingleGroup(unsigned k) { return k == 1 || k == 2 || k == 4 || k == 8; }

// The window's control names for one network (1) variant.
struct GatewayNames {
  std::string suffix;     // appended to the names of steps 2 to 6, 8, 11, 12
  std::string laLabel;    // label of step 3 when it differs
  std::string aiteLabel;  // label of step 5 when it differs
  // Picks the destination part of the sheet: Plain prints entries 0 to 3 as CH1 to CH4, X25 prints
  // the LCN table and starts a new page, Tls prints entry 0 with the connection box and adds the
  // log rows at the end.
  enum Kind { Plain, X25, Tls } kind = Plain;
};

// Own address, ports and routes are read from the window, but the destinations come from a copy of
// the current slot's common block. They show what the record holds, not what the window displays.
void PrintGateway(PrintSink& out, const SheetWindow& w, const GatewayNames& n) {
  FormAccess& f = w.form;
  const std::string& s = n.suffix;
  std::array<std::uint8_t, kCommonBlockSize> cb{};
  GetCurCommonBlock(cb);
  const std::span<const std::uint8_t, kCommonBlockSize> block(cb);
  const int fourChannel = App().SlotProtocol[static_cast<std::size_t>(App().CurSlot)] == 5 ? 1 : 0;
  // Stays 0 unless the sheet is the X25 kind and the slot has protocol code 5. It goes to
  // PrintTable as the last argument of the second port row and the net mask row.
  const int afterPorts = n.kind == GatewayNames::X25 ? fourChannel : 0;

  PrintTabHeading(out, w, 1);
  PrintTable(out, 0, 25, 0, Text(f, "lblJicAdress" + s), AddressOf(f, "txtJikAdress" + s), 0);
  // A label name given in n replaces the composed one, while the text box keeps its own name plus
  // the suffix. With "lblLaMu" and an empty suffix, the row pairs lblLaMu with txtLa.
  PrintTable(out, 4, 25, 3, Text(f, n.laLabel.empty() ? "lblLa" + s : n.laLabel), Text(f, "txtLa" + s), 0);
  PrintTable(out, 4, 25, 5, Text(f, "lblJikPort" + s), Text(f, "txtJikPort" + s), 0);
  PrintTable(out, 4, 25, 5, Text(f, n.aiteLabel.empty() ? "lblAitePort" + s : n.aiteLabel), Text(f, "txtAitePort" + s),
             afterPorts);

  if (n.kind == GatewayNames::X25) {
    // PrintX25NetTable prints the heading itself, so this branch must not print it first. The
    // table can run to 248 rows; the routes after it start on a new page.
    PrintX25NetTable(out, block, Text(f, "lblAteAadress" + s) + " , PA");
    PrintPageStart(out);
  } else {
    PrintLines(out, Text(f, "lblAteAadress" + s) + " , PA", 0);
    if (n.kind == GatewayNames::Tls) {
      PrintTable(out, 4, 25, 0, "", IpArrayToText(DestEntryOf(block, 0), 0, false), 0);
      PrintTable(out, 4, 25, 5, Text(f, "lblConect_c"), Text(f, "cboConnect_c"), 0);
    } else {
      // Channels are printed from 1 but entries count from 0, so "(3)  CH3" shows destination
      // entry 2.
      for (int ch = 1; ch <= 4; ++ch)
        PrintTable(out, 4, 25, 0, Cat("(", Dec(ch), ")  CH", Dec(ch)), IpArrayToText(DestEntryOf(block, ch - 1), 0, false),
                   0);
    }
  }

  PrintLines(out, Text(f, "lblGateWay" + s), 0);
  PrintLines(out, kTxtGridHead, 0);
  // Grid rows and columns count from 1. "(%02d)" keeps the number four characters wide up to route
  // 99, and three addresses of 20 characters make a value of 60.
  for (int r = 1; r <= kRouteCount; ++r) {
    char number[8];
    std::snprintf(number, sizeof number, "(%02d)", r);
    PrintTable(out, 4, 0, 0, number, GridAddress(f, r, 1) + GridAddress(f, r, 2) + GridAddress(f, r, 3), 0);
  }
  PrintTable(out, 0, 25, 0, Text(f, "lblNetMasuku" + s), AddressOf(f, "txtNetMasuku" + s), afterPorts);
  PrintTable(out, 0, 25, 0, Text(f, "lblKansisouti" + s), AddressOf(f, "txtKansisouti" + s), 0);

  if (n.kind == GatewayNames::Tls) {
    PrintTable(out, 0, 25, 0, Text(f, "lbllogtrans"), AddressOf(f, "txtlogTrans"), 0);
    PrintTable(out, 0, 25, 0, kTxtFacility, Text(f, "cbologFacility"), 0);
    PrintTable(out, 0, 25, 0, kTxtLevel, Text(f, "cbologLevel"), 0);
  }
}

// Index of the enabled tab captioned exactly `caption`, or -1 (also when that
// tab is disabled).
int FindEnabledTab(const SheetWindow& w, std::string_view caption) {
  // The first tab with the caption settles the search; later tabs are not looked at even when that
  // one is disabled. An Enabled state the window cannot give counts as disabled.
  const std::optional<int> count = w.form.ListCount(w.tabs);
  if (!count) throw PrintError("the window has no tab control " + w.tabs);
  for (int i = 0; i < *count; ++i) {
    const std::string page = ControlName(w.tabs, i);
    if (Text(w.form, page) != caption) continue;
    const std::optional<bool> enabled = w.form.Enabled(page);
    return enabled.value_or(false) ? i : -1;
  }
  return -1;
}

// The name line is left to the caller because its label differs between the two parties. The empty
// line at the end closes the block.
void PrintParty(PrintSink& out, const UserInfo::Party& p) {
  PrintText(out, std::string(kTxtUserCode) + p.userCode);
  PrintText(out, std::string(kTxtSyozoku) + p.syozoku);
  PrintText(out, std::string(kTxtGohoName) + p.gohoName);
  PrintText(out, std::string(kTxtTel) + p.tel);
  PrintText(out, std::string(kTxtInTel) + p.inTel);
  PrintText(out, std::string(kTxtFax) + p.fax);
  PrintText(out, "");
}

}  // namespace

// The order within info.party carries meaning: index 0 goes under the customer label and index 1
// under the end-user label. Empty fields still print their label.
void PrintUserInfo(PrintSink& out, const UserInfo& info) {
  PrintText(out, kTxtUserInfo);
  PrintText(out, "");
  PrintText(out, std::string(kTxtIraiNo) + info.iraiNo);
  PrintText(out, std::string(kTxtDate) + info.date[0] + kTxtYear + info.date[1] + kTxtMonth + info.date[2] + kTxtDay);
  PrintText(out, std::string(kTxtSysName) + info.sysName);
  PrintText(out, "");
  PrintText(out, std::string(kTxtCustomer) + info.party[0].name);
  PrintParty(out, info.party[0]);
  PrintText(out, std::string(kTxtEndUser) + info.party[1].name);
  PrintParty(out, info.party[1]);
}

void PrintTabHeading(PrintSink& out, const SheetWindow& w, int tabIndex) {
  // The tab caption is read before the first line goes out, so a tabIndex the window does not have
  // throws with nothing printed.
  PrintLines(out, w.caption + "-" + Text(w.form, ControlName(w.tabs, tabIndex)), 1);
  PrintLines(out, GetSlotName(App().CurSlot), 0);
  PrintLines(out, GetReadSourceCaption(w.form), 1);
}

// Gives the editors the same lookup and the same PrintError as the sheets here, since Text is
// local to this source.
std::string PrintedText(FormAccess& form, const std::string& control) { return Text(form, control); }

std::string PrintedAddress(FormAccess& form, std::string_view array) { return AddressOf(form, array); }

void PrintGatewayTab(PrintSink& out, const SheetWindow& w) { PrintGateway(out, w, {}); }
void PrintGatewayTabMu(PrintSink& out, const SheetWindow& w) { PrintGateway(out, w, {"Mu", "", "", GatewayNames::Plain}); }
void PrintGatewayTabX25(PrintSink& out, const SheetWindow& w) { PrintGateway(out, w, {"X25", "", "", GatewayNames::X25}); }
// Works on the controls without a suffix, except that two labels have names of their own, which
// the label overrides supply.
void PrintGatewayTabTcp(PrintSink& out, const SheetWindow& w) {
  PrintGateway(out, w, {"", "lblLaMu", "lblAitePortZtcp", GatewayNames::Plain});
}
void PrintGatewayTabTls(PrintSink& out, const SheetWindow& w) {
  PrintGateway(out, w, {"", "lblLaMu", "lblAitePortZtls", GatewayNames::Tls});
}

// The layout follows itejun in the slot table. Counts and group bytes come from the current slot's
// record, the addresses from commonBlock, so the caller has to pass the block of that same slot.
void PrintX25NetTable(PrintSink& out, std::span<const std::uint8_t, kCommonBlockSize> commonBlock,
                      const std::string& heading) {
  const AppState& app = App();
  const int slot = app.CurSlot;
  PrintLines(out, heading, 0);

  switch (app.ini.SlotTable[static_cast<std::size_t>(slot)].itejun) {
    case 4: {
      // Destinations 0 to 247 belong to the LCNs of channel 1.
      const int count = ImageByte(0, kLcnCountOffset);
      // The count is one byte and can reach 255; the bound of 247 stops the table at 248 rows. A
      // count of 0 prints none.
      for (int c = 0; c <= 247 && c <= count - 1; ++c) {
        const unsigned k = GroupByte(0, c);
        // Without ExtLcgn, the low part must be a single group bit, bare or with 0x40 added; with
        // it, the whole range 0x40 to 0x4F counts. So 0x42 prints either way, while 0x40 and 0x43
        // need ExtLcgn. Testing k >= 0x41 first keeps the unsigned subtraction from wrapping.
        const bool printed = app.ExtLcgn != 0 ? (IsSingleGroup(k) || (k >= 0x40 && k <= 0x4F))
                                              : (IsSingleGroup(k) || (k >= 0x41 && IsSingleGroup(k - 0x40)));
        if (!printed) continue;
        // Cutting to five characters keeps the CH column in place: 7 gives "(7)  ", 12 gives "(12)
        // " and 123 gives "(123)".
        const std::string label = Cat(Cat("(", Dec(c + 1), ")  ").substr(0, 5), " CH", Dec(c + 1));
        PrintTable(out, 4, 25, 0, label, IpArrayToText(DestEntryOf(commonBlock, c), 0, false), 0);
      }
      break;
    }
    case 5: {
      std::array<int, 4> rows{};
      // DestIndividual holds the slots of the first channel, then those of the next, hence the
      // step of kSetupSlotCount. A zero there gives the channel one row; otherwise its LCN count
      // decides.
      for (int ch = 0; ch < 4; ++ch)
        rows[static_cast<std::size_t>(ch)] =
            Setup().DestIndividual[static_cast<std::size_t>(slot + kSetupSlotCount * ch)] == 0
                ? 1
                : ImageByte(ch, kLcnCountOffset);
      const int pairs = app.ModelKind == kModelTq5130 ? 1 : 2;
      for (int pair = 0; pair < pairs; ++pair) {
        const int a = pair * 2;  // channels a and a + 1 (0-based)
        // Two channels share each printed line. The pass with g = -1 builds the column headings,
        // and passes 0 to 15 the rows.
        for (int g = -1; g <= 15; ++g) {
          // Ends the pair once both channels are out of rows. With 3 and 1 rows, g = 0 to 2 are
          // printed and the shorter channel is blank in the last two.
          if (g >= 0 && g > rows[static_cast<std::size_t>(a)] - 1 && g > rows[static_cast<std::size_t>(a) + 1] - 1)
            break;
          std::string line;
          for (int ch = a; ch <= a + 1; ++ch) {
            if (g < 0) {
              line += Cat("   [CH", Dec(ch + 1), kTxtX25PairHead);
              continue;
            }
            // The mask drops the high bits, so 0x41 is treated like 1. Each channel owns 16
            // consecutive entries: row g = 4 of the second channel (ch = 1) reads entry 20.
            if (IsSingleGroup(GroupByte(ch, g) & 0x0Fu) && g <= rows[static_cast<std::size_t>(ch)] - 1) {
              char number[4];
              std::snprintf(number, sizeof number, "%2d", g + 1);
              line += std::string(9, ' ') + number + " " + IpArrayToText(DestEntryOf(commonBlock, ch * 16 + g), 1, false);
            } else {
              // The blanks hold the column for the channel on the right. The width of 31 equals
              // that of one heading: 7 characters up to the channel number and 24 bytes of
              // kTxtX25PairHead.
              line += std::string(9 + 22, ' ');
            }
          }
          PrintLines(out, line, 0);
        }
        PrintLines(out, "", 1);
      }
      break;
    }
    default:
      break;
  }
}

// Expects this sheet at tab index 2 and takes its values from the window alone, not from the
// record.
void PrintTcpParamTab(PrintSink& out, const SheetWindow& w) {
  FormAccess& f = w.form;
  PrintTabHeading(out, w, 2);
  const std::string douitu = Text(f, "lblDouituNet");
  const std::string betu = Text(f, "lblBetuNet");
  const std::string garp = Text(f, "fraGarp") + " ";
  auto row = [&](const std::string& label, const std::string& value) { PrintTable(out, 0, 25, 0, label, value, 0); };

  row(douitu + kTxtUnit, SelectedUnit(f, "OptDouituNet"));
  // The label's length is passed as the indent, so the second line starts below the unit text of
  // the first. Bytes serve as columns because CP932 uses two bytes for a full-width character and
  // one for a half-width one.
  PrintTable(out, static_cast<int>(douitu.size()), 25, 0, kTxtSetValue, Text(f, "txtDouitsuNet"), 0);
  row(betu + kTxtUnit, SelectedUnit(f, "OptBetsuNet"));
  PrintTable(out, static_cast<int>(betu.size()), 25, 0, kTxtSetValue, Text(f, "txtBetsuNet"), 0);
  row(Text(f, "lblTcpRetry"), Text(f, "txtTcpRetrySu"));
  row(Text(f, "lblWindowFlow"), Selected(f, "cmbWinFlow"));
  row(Text(f, "lblWindowSize"), Text(f, "txtWinSize"));
  row(garp + Text(f, "lblGARP", 0), Selected(f, "cboGarp", 0));
  row(garp + Text(f, "lblGARP", 1), Selected(f, "cboGarp", 1));
  // From here the control indexes do not follow the printed order: cboNet2Data is read as 3, 1, 2,
  // 0. When moving a row, keep its label and index together.
  row(garp + Text(f, "lblGARP", 2), Selected(f, "cboNet2Data", 3));
  row(garp + Text(f, "lblGARP", 3), Text(f, "txtNet2Data", 3));
  row(Text(f, "lblSegSizeControl"), Selected(f, "cboNet2Data", 1));
  row(Text(f, "lblSegSizeA"), Text(f, "txtNet2Data", 0));
  row(Text(f, "lblSegSizeB"), Text(f, "txtNet2Data", 1));
  row(Text(f, "lblTOSControl"), Selected(f, "cboNet2Data", 2));
  row(Text(f, "lblTOS"), Text(f, "txtNet2Data", 2) + "h");
  row(Text(f, "lblArpTbl"), Selected(f, "cmbArpTable"));
  row(kTxtArpDelete, Selected(f, "cboNet2Data", 0));
  row(Text(f, "lblR_ReqRetry"), Text(f, "txtR_ReqRetrySu"));
}

namespace {

// An SNMP text (agent text or community, up to 255 bytes) under its label:
// trimmed of blanks, from the value column like every other value of the
// sheet, and on where the page ends over further lines under that column.
void PrintSnmpText(PrintSink& out, const std::string& label, std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  PrintTable(out, 4, 25, 0, label, text, 0);
}

}  // namespace

// Mixes two sources: the general settings and the first three texts come from the window, the two
// groups of three entries from the extension area of the slot's record. Without an enabled tab it
// returns before the heading, so nothing is printed.
void PrintSnmpTab(PrintSink& out, const SheetWindow& w) {
  const int tab = FindEnabledTab(w, "SNMP");
  if (tab < 0) return;
  FormAccess& f = w.form;
  const SetupState& st = Setup();
  const int slot = App().CurSlot;
  PrintTabHeading(out, w, tab);

  PrintTable(out, 0, 25, 0, Text(f, "lblSnmp", 0), Selected(f, "cboSnmp"), 0);
  PrintLines(out, Text(f, "fraSnmp", 0), 0);
  for (int i = 0; i < 3; ++i) PrintSnmpText(out, Text(f, "cmdSnmp", i), Text(f, "txtSnmp", i));

  // List item 0 is the wording for a nonzero byte, item 1 for zero. `list` picks the combo box of
  // the first or second entry group.
  auto enableText = [&](int list, std::size_t base) {
    std::uint8_t on = 0;
    st.GetExtByte(slot, base, on);
    return ListItem(f, ControlName("cboSnmpEnb", list), on != 0 ? 0 : 1);
  };
  auto address = [&](std::size_t offset) {
    std::array<std::uint8_t, 4> b{};
    st.GetExtIpAddr(slot, offset, b);
    return JoinIpParts(0, {b[0], b[1], b[2], b[3]}, true);
  };
  auto community = [&](std::size_t offset) {
    std::string text;
    st.GetExtLenString(slot, offset, text);
    return text;
  };

  for (int k = 1; k <= 3; ++k) {
    // Entries start at 1025, 1286 and 1547. Each has the enable byte, four address bytes and, from
    // offset 5, the community, for which 256 bytes remain: room for a length byte and 255
    // characters.
    const std::size_t base = 1025 + 261 * static_cast<std::size_t>(k - 1);
    PrintTable(out, 0, 25, 0, Text(f, "fraSnmp", 1) + Dec(k), enableText(0, base), 0);
    PrintTable(out, 4, 25, 0, Text(f, "lblSnmp", 2), address(base + 1), 0);
    PrintSnmpText(out, Text(f, "cmdSnmp", 3), community(base + 5));
  }
  for (int k = 1; k <= 3; ++k) {
    // This group starts at 1808, right where the first ends (1547 + 261). A two-byte port sits
    // between address and community, so the entry is 263 bytes long and the community moves to
    // offset 7.
    const std::size_t base = 1808 + 263 * static_cast<std::size_t>(k - 1);
    std::int16_t port = 0;
    // The word arrives signed: port 60000 reads as -5536, and the cast to uint16_t below restores
    // it.
    st.GetExtWord(slot, base + 5, port);
    PrintTable(out, 0, 25, 0, Text(f, "fraSnmp", 2) + Dec(k), enableText(1, base), 0);
    PrintTable(out, 4, 25, 0, Text(f, "lblSnmp", 2), address(base + 1), 0);
    // Ports run to 65535: the stored word is printed unsigned.
    PrintTable(out, 4, 25, 0, Text(f, "lblSnmp", 5), Dec(static_cast<std::uint16_t>(port)), 0);
    PrintSnmpText(out, Text(f, "cmdSnmp", 4), community(base + 7));
  }
  PrintTable(out, 0, 25, 0, Text(f, "lblSnmp", 7), Selected(f, "cboPowerOnTrap"), 0);
}

void PrintSntpTab(PrintSink& out, const SheetWindow& w) {
  const int tab = FindEnabledTab(w, "SNTP");
  if (tab < 0) return;
  FormAccess& f = w.form;
  PrintTabHeading(out, w, tab);
  auto lbl = [&](int i) { return Text(f, "lblSntp", i); };

  PrintTable(out, 0, 25, 0, lbl(0), Selected(f, "cboSntp"), 0);
  // Passes true where AddressOf passes false for blank filling, so AddressOf cannot replace this
  // call.
  PrintTable(out, 0, 25, 0, lbl(1),
             IpControlsToText({Text(f, "txtSntpIp", 0), Text(f, "txtSntpIp", 1), Text(f, "txtSntpIp", 2),
                               Text(f, "txtSntpIp", 3)},
                              true),
             0);
  // Box 4 of the same control array is a field of its own, not a fifth part of the address.
  PrintTable(out, 0, 25, 0, lbl(2), Text(f, "txtSntpIp", 4), 0);
  PrintTable(out, 0, 25, 4, lbl(3), Selected(f, "cboSntpNum", 0) + lbl(4), 0);
  PrintTable(out, 0, 25, 4, lbl(5), Selected(f, "cboSntpNum", 1) + lbl(6), 0);
  PrintLines(out, Text(f, "fraSntp", 0), 0);
  PrintTable(out, 4, 25, 0, lbl(7),
             Selected(f, "cboSntpTime", 0) + lbl(8) + Selected(f, "cboSntpTime", 1) + lbl(9), 0);
  // Labels come in pairs around the chosen value: d = 0 uses 10 and 11, d = 4 uses 18 and 19.
  for (int d = 0; d <= 4; ++d)
    PrintTable(out, 4, 25, 4, lbl(10 + 2 * d), Selected(f, "cboSntpDay", d) + lbl(11 + 2 * d), 0);
}

}  // namespace kiptel
