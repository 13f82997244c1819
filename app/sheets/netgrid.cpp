// The network list rows of a slot and their grid.
#include "app/sheets/netgrid.h"

#include "app/services/appstate.h"
#include "app/services/textutil.h"
#include "app/setupdata/netcheck.h"
#include "app/setupdata/record.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

#include <array>
#include <cstdint>
#include <span>

namespace kiptel {
namespace {

const std::string kLblOwnIp = Cp("自局IPｱﾄﾞﾚｽ");
const std::string kLblOwnPort = Cp("自局ﾎﾟｰﾄ");
const std::string kLblRemotePort = Cp("相手局ﾎﾟｰﾄ");
const std::string kLblDestIpCh = Cp("宛先IPｱﾄﾞﾚｽ CH");
const std::string kTxtSeePlp = Cp("PLP関連をご参照下さい");
const std::string kLblZgConnCount = Cp("全銀ｺﾈｸｼｮﾝ数(PA数)");
const std::string kLblGateway = Cp("ｹﾞｰﾄｳｴｲIPｱﾄﾞﾚｽ");
const std::string kLblDestNet = Cp("宛先ﾈｯﾄﾜｰｸ");
const std::string kLblDestMask = Cp("宛先ﾈｯﾄﾏｽｸ");
const std::string kLblNetMask = Cp("ﾈｯﾄﾏｽｸ");
const std::string kLblMonitorIp = Cp("監視装置IPｱﾄﾞﾚｽ");
const std::string kLblSyslogIp = Cp("ｼｽﾛｸﾞ転送IPｱﾄﾞﾚｽ");
const std::string kLblFacility = Cp("ﾌｧｼﾘﾃｨ");
const std::string kLblLevel = Cp("ﾚﾍﾞﾙ");
const std::string kLblSameNetUnit = Cp("同一ﾈｯﾄﾜｰｸ（単位）");
const std::string kLblSameNetValue = Cp("同一ﾈｯﾄﾜｰｸ（設定値）");
const std::string kLblOtherNetUnit = Cp("別ﾈｯﾄﾜｰｸ（単位）");
const std::string kLblOtherNetValue = Cp("別ﾈｯﾄﾜｰｸ（設定値）");
const std::string kLblTcpRetry = Cp("TCPﾘﾄﾗｲ回数");
const std::string kLblWindowFlow = Cp("Windowﾌﾛｰ制御");
const std::string kLblWindowSize = Cp("Windowｻｲｽﾞ");
const std::string kLblGarpSend = Cp("GratuitousARP 送信制御");
const std::string kLblGarpLog = Cp("GratuitousARP ﾛｸﾞ出力");
const std::string kLblGarpResend = Cp("GratuitousARP 再送");
const std::string kLblGarpTimer = Cp("GratuitousARP 再送タイマー");
const std::string kLblMssCtl = Cp("最大ｾｸﾞﾒﾝﾄｻｲｽﾞ制御");
const std::string kLblSameNetMss = Cp("同一ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ");
const std::string kLblOtherNetMss = Cp("別ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ");
const std::string kLblTosCtl = Cp("TOS制御");
const std::string kLblTosValue = Cp("TOS値（Hex）");
const std::string kLblArpTable = Cp("ARPﾃｰﾌﾞﾙ制御");
const std::string kLblArpDelete = Cp("送信異常時のARPﾃｰﾌﾞﾙ削除");
const std::string kLblRReqRetry = Cp("R_Reqﾘﾄﾗｲ回数");
const std::string kTxtSec1 = Cp("1秒");
const std::string kTxtSec01 = Cp("0.1秒");
const std::string kTxtNo = Cp("無");
const std::string kTxtYes = Cp("有");
const std::string kTxtOn = Cp("有効");
const std::string kTxtOff = Cp("無効");
const std::string kTxtDoNot = Cp("しない");
const std::string kTxtDo = Cp("する");
// Shown where a row does not apply to the slot. The row itself stays in the list.
constexpr char kTxtUnused[] = "---";

// Syslog lists of the TLS editor (cbologFacility, cbologLevel).
constexpr std::array<const char*, 8> kFacilityItems = {"local0", "local1", "local2", "local3",
                                                      "local4", "local5", "local6", "local7"};
// The stored level is the index into this list, so the order of the items is part of the data
// format.
constexpr std::array<const char*, 8> kLevelItems = {"emerg",   "alert",  "crit", "err",
                                                   "warning", "notice", "info", "debug"};
// Ties both lists to the item counts declared elsewhere, so a change to one side alone does not
// compile.
static_assert(kFacilityItems.size() == kTlsLogFacilityItems && kLevelItems.size() == kTlsLogLevelItems);

// Channel image 0 bytes shown here.
constexpr std::size_t kChZgConnCount = 117;
// First of four bytes, one octet each (122 to 125), unlike the common block, where an octet takes
// 32 bits.
constexpr std::size_t kChSyslogIp = 122;
constexpr std::size_t kChSyslogFacility = 126;
constexpr std::size_t kChSyslogLevel = 127;
constexpr std::size_t kChTcpCtl = 358;       // bit 3 MSS control, bit 4 TOS control
constexpr std::size_t kChGarpCtl = 359;      // bit 0 sending off, bit 1 log off
constexpr std::size_t kChSameNetMss = 360;   // low, high
constexpr std::size_t kChOtherNetMss = 362;  // low, high
constexpr std::size_t kChTos = 364;
constexpr std::size_t kChGarpResend = 365;   // bit 7 resend off, bits 0-6 timer

std::int32_t Cb32(std::span<const std::uint8_t> cb, std::size_t off) {
  return static_cast<std::int32_t>(GetLE32(cb, off));
}

// An address in the common block is four 32-bit words, so it spans 16 bytes from `off`.
std::string CbIp(std::span<const std::uint8_t> cb, std::size_t off) {
  return IpAddrToText(Cb32(cb, off), Cb32(cb, off + 4), Cb32(cb, off + 8), Cb32(cb, off + 12));
}

std::string Num(std::int64_t v) { return std::to_string(v); }

// A stored 0 stands for the default, and the list shows that default: a window size of 0 appears
// as 6144.
std::string NumOr(std::int64_t v, std::int64_t whenZero) { return Num(v == 0 ? whenZero : v); }

// TCP time value: bit 7 clear whole seconds (`whenZero` for 0), bit 7 set
// tenths of a second with at most one decimal place.
std::string TcpTimeValue(std::uint8_t v, int whenZero) {
  // 0 means the default only in whole seconds. With bit 7 set, 0x80 shows "0", 0x8F (15 tenths)
  // "1.5" and 0x94 (20 tenths) "2".
  if ((v & 0x80) == 0) return NumOr(v, whenZero);
  const int tenths = v - 128;
  std::string s = Num(tenths / 10);
  if (tenths % 10 != 0) {
    s += '.';
    s += static_cast<char>('0' + tenths % 10);
  }
  return s;
}

// Has to test the same bit as TcpTimeValue, because the two rows of a time describe one byte.
std::string TcpTimeUnit(std::uint8_t v) { return (v & 0x80) ? kTxtSec01 : kTxtSec1; }

std::string GarpTimer(std::uint8_t v) {
  // Bit 7 is the resend switch, shown in a row of its own, and is masked off here. 0 shows the
  // default 5, 1 and 2 are raised to 3, and 3 to 127 show as they are.
  const int t = v & 0x7F;
  if (t == 0) return "5";
  if (t <= 2) return "3";
  return Num(t);
}

// Value of the destination row of channel `n` (1 to 4). The order of the tests matters: slot 0 has
// only channel 1 whatever its protocol, and codes 4 and 5 point to the PLP settings instead of an
// address. Model kind 3 shows channels 1 and 2 only.
std::string DestChValue(std::int16_t code, std::int16_t model, int slot, int n,
                        std::span<const std::uint8_t> cb) {
  if (slot == 0 && n >= 2) return kTxtUnused;
  if (code == 4) return n == 1 ? kTxtSeePlp : kTxtUnused;
  if (code == 5) return (model == 3 && n >= 3) ? kTxtUnused : kTxtSeePlp;
  if (model == 3 && n >= 3) return kTxtUnused;
  return CbIp(cb, kCbDest + static_cast<std::size_t>(n - 1) * kDestEntrySize);
}

}  // namespace

// Builds the rows in display order from the common block and the channel bytes. Protocol code 83
// gets a connection count and syslog rows and ends there; the other codes get the TCP and ARP
// rows. With 32 routes that makes 110 rows for code 83 and 125 for the rest.
std::vector<NetListRow> BuildNetworkListRows(const AppState& app, const SetupState& setup, int slot) {
  // Has to come before the slot tables below are indexed with `slot`.
  const SetupSlotRecord& rec = setup.Record(slot);  // checks the slot
  const std::span<const std::uint8_t> cb = rec.CommonBlock();
  const auto ch = [&](std::size_t off) { return setup.GetChParamByte(slot, off); };
  const std::int16_t code = app.ini.SlotTable[static_cast<std::size_t>(slot)].itejun;
  const bool cmdLine = app.CmdLineMode != 0;
  const bool loaded = setup.SlotLoaded[static_cast<std::size_t>(slot)] != kFlagClear;

  std::vector<NetListRow> rows;
  rows.reserve(kNetListRows);
  const auto add = [&](std::string label, std::string value) {
    // A slot that is not loaded keeps its labels and gets empty values, so the row count does not
    // depend on the data.
    rows.push_back({std::move(label), loaded ? std::move(value) : std::string()});
  };

  add(kLblOwnIp, CbIp(cb, kCbIp));
  // The slot's LA as its ﾈｯﾄﾜｰｸ(1) sheet shows it: the stored one in
  // parameter mode, where the NET file gives it, and on the X.25 boards,
  // whose sheet shows it always; elsewhere "1".
  const bool laStored = cmdLine || code == 4 || code == 5;
  add("LA", laStored ? Num(Cb32(cb, kCbLa)) : "1");
  add(kLblOwnPort, cmdLine ? std::string(kTxtUnused) : NumOr(Cb32(cb, kCbMyPort), 999));
  add(kLblRemotePort, cmdLine ? std::string(kTxtUnused) : NumOr(Cb32(cb, kCbRemotePort), 999));
  for (int n = 1; n <= 4; ++n)
    add(std::string(kLblDestIpCh) + Num(n), DestChValue(code, app.ModelKind, slot, n, cb));
  if (code == 83) add(kLblZgConnCount, Num(ch(kChZgConnCount)));
  // Three rows for each route, unused routes included. The three base offsets share the same step
  // of kRouteSize.
  for (int n = 1; n <= kRouteCount; ++n) {
    const std::size_t route = static_cast<std::size_t>(n - 1) * kRouteSize;
    const auto num = static_cast<std::int16_t>(n);
    add(ChLabelText(kLblGateway, num), CbIp(cb, kCbGwtAdr + route));
    add(ChLabelText(kLblDestNet, num), CbIp(cb, kCbDestNetAdr + route));
    add(ChLabelText(kLblDestMask, num), CbIp(cb, kCbAteMskAdr + route));
  }
  add(kLblNetMask, CbIp(cb, kCbMskAdr));
  add(kLblMonitorIp, cmdLine ? std::string(kTxtUnused) : CbIp(cb, kCbPalwynIp));

  if (code == 83) {
    add(kLblSyslogIp, IpAddrToText(ch(kChSyslogIp), ch(kChSyslogIp + 1), ch(kChSyslogIp + 2), ch(kChSyslogIp + 3)));
    const std::uint8_t fac = ch(kChSyslogFacility);
    const std::uint8_t lvl = ch(kChSyslogLevel);
    // The facility is stored with 10 added: 10 gives "local0" and 17 "local7"; other values show
    // blank. The test for at least 10 comes first because the unsigned subtraction would wrap
    // below it.
    add(kLblFacility, fac >= 10 && fac - 10u < kFacilityItems.size() ? kFacilityItems[fac - 10u] : "");
    add(kLblLevel, lvl < kLevelItems.size() ? kLevelItems[lvl] : "");
    return rows;
  }

  // Zengin TCP/IP slots use only the gratuitous-ARP rows of the TCP block.
  const bool zengin = code == 8 || code == 81;
  // Takes the rows that Zengin slots do not use. They keep their label and show "---", so these
  // slots have as many rows as the other TCP slots. The gratuitous-ARP rows call `add` directly to
  // keep their values.
  const auto tcp = [&](const std::string& label, std::string value) {
    add(label, zengin ? std::string(kTxtUnused) : std::move(value));
  };
  const std::uint8_t douitsu = cb[kCbTcpDouitsu];
  const std::uint8_t betsu = cb[kCbTcpBetsu];
  const std::uint8_t tcpCtl = ch(kChTcpCtl);
  const std::uint8_t garp = ch(kChGarpCtl);
  const std::uint8_t resend = ch(kChGarpResend);
  tcp(kLblSameNetUnit, TcpTimeUnit(douitsu));
  // Unit and value come from the same byte. A stored 0 shows as 3 seconds here and as 10 for the
  // other network.
  tcp(kLblSameNetValue, TcpTimeValue(douitsu, 3));
  tcp(kLblOtherNetUnit, TcpTimeUnit(betsu));
  tcp(kLblOtherNetValue, TcpTimeValue(betsu, 10));
  tcp(kLblTcpRetry, NumOr(cb[kCbTcpRetrySu], 3));
  tcp(kLblWindowFlow, cb[kCbWindowsFlow] == 0 ? kTxtNo : kTxtYes);
  tcp(kLblWindowSize, NumOr(GetLE16(cb, kCbWindowsSize), 6144));
  // These two bits switch a function off, so a clear bit reads as "yes". The MSS and TOS bits
  // below work the other way: set means on.
  add(kLblGarpSend, (garp & 0x01) ? kTxtNo : kTxtYes);
  add(kLblGarpLog, (garp & 0x02) ? kTxtNo : kTxtYes);
  add(kLblGarpResend, (resend & 0x80) ? kTxtOff : kTxtOn);
  add(kLblGarpTimer, GarpTimer(resend));
  tcp(kLblMssCtl, (tcpCtl & 0x08) ? kTxtOn : kTxtOff);
  // Stored low byte first: 0xB4, 0x05 gives 5 * 256 + 180 = 1460, the value also shown for a
  // stored 0.
  tcp(kLblSameNetMss, NumOr(ch(kChSameNetMss + 1) * 256 + ch(kChSameNetMss), 1460));
  tcp(kLblOtherNetMss, NumOr(ch(kChOtherNetMss + 1) * 256 + ch(kChOtherNetMss), 536));
  tcp(kLblTosCtl, (tcpCtl & 0x10) ? kTxtOn : kTxtOff);
  tcp(kLblTosValue, NumToText(ch(kChTos), 2, true));
  tcp(kLblArpTable, cb[kCbArpTable] == 0 ? kTxtNo : kTxtYes);
  // A set bit suppresses the deletion, so a zeroed byte reads as deleting the entry after a failed
  // send.
  tcp(kLblArpDelete, (cb[kCbArpTableSendNg] & 0x01) ? kTxtDoNot : kTxtDo);
  tcp(kLblRReqRetry, NumOr(cb[kCbRReqRetry], 30));
  return rows;
}

// Leaves the grid with two columns and a single blank row 0; the list rows are appended below it.
// Has to run before the rows are added, or the new list would follow the old one.
void InitNetworkListGrid(NetListGrid& grid) {
  grid.Clear();
  grid.SetCols(2);
  grid.SetRows(1);
  grid.SetScrollBars(3);
  for (int col = 0; col < 2; ++col) {
    grid.SetColAlignment(col, 1);
    grid.SetColWidth(col, kNetListColWidth);
  }
}

void AddNetworkListRow(NetListGrid& grid, bool loaded, const std::string& label, const std::string& value) {
  // The old row count is the index of the new last row, so it is read before the grid grows.
  const int r = grid.Rows();
  grid.SetRows(r + 1);
  grid.SetTextMatrix(r, 0, label);
  grid.SetTextMatrix(r, 1, loaded ? value : std::string());
}

void DispNetworkList(NetListGrid& grid, const AppState& app, const SetupState& setup, int slot) {
  const std::vector<NetListRow> rows = BuildNetworkListRows(app, setup, slot);
  InitNetworkListGrid(grid);
  // Passes `true` because BuildNetworkListRows has already blanked the values of a slot that is
  // not loaded.
  for (const NetListRow& row : rows) AddNetworkListRow(grid, true, row.label, row.value);
}

// The same display on the program-wide state, for callers that hold neither the application nor
// the setup object.
void DispNetworkList(NetListGrid& grid, int slot) { DispNetworkList(grid, App(), Setup(), slot); }

}  // namespace kiptel
