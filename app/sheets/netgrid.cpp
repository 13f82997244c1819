// The network list rows of a slot and their grid.
#include "app/sheets/netgrid.h"

#include "app/services/appstate.h"
#include "app/services/textutil.h"
#include "app/setupdata/netcheck.h"
#include "app/setupdata/record.h"
#include "app/setupdata/slot_state.h"

#include <array>
#include <cstdint>
#include <span>

namespace kiptel {
namespace {

// 自局IPｱﾄﾞﾚｽ
constexpr char kLblOwnIp[] = "\x8E\xA9\x8B\xC7IP\xB1\xC4\xDE\xDA\xBD";
// 自局ﾎﾟｰﾄ
constexpr char kLblOwnPort[] = "\x8E\xA9\x8B\xC7\xCE\xDF\xB0\xC4";
// 相手局ﾎﾟｰﾄ
constexpr char kLblRemotePort[] = "\x91\x8A\x8E\xE8\x8B\xC7\xCE\xDF\xB0\xC4";
// 宛先IPｱﾄﾞﾚｽ CH
constexpr char kLblDestIpCh[] = "\x88\xB6\x90\xE6IP\xB1\xC4\xDE\xDA\xBD CH";
// PLP関連をご参照下さい
constexpr char kTxtSeePlp[] = "PLP\x8A\xD6\x98" "A\x82\xF0\x82\xB2\x8EQ\x8F\xC6\x89\xBA\x82\xB3\x82\xA2";
// 全銀ｺﾈｸｼｮﾝ数(PA数)
constexpr char kLblZgConnCount[] = "\x91S\x8B\xE2\xBA\xC8\xB8\xBC\xAE\xDD\x90\x94(PA\x90\x94)";
// ｹﾞｰﾄｳｴｲIPｱﾄﾞﾚｽ
constexpr char kLblGateway[] = "\xB9\xDE\xB0\xC4\xB3\xB4\xB2IP\xB1\xC4\xDE\xDA\xBD";
// 宛先ﾈｯﾄﾜｰｸ
constexpr char kLblDestNet[] = "\x88\xB6\x90\xE6\xC8\xAF\xC4\xDC\xB0\xB8";
// 宛先ﾈｯﾄﾏｽｸ
constexpr char kLblDestMask[] = "\x88\xB6\x90\xE6\xC8\xAF\xC4\xCF\xBD\xB8";
// ﾈｯﾄﾏｽｸ
constexpr char kLblNetMask[] = "\xC8\xAF\xC4\xCF\xBD\xB8";
// 監視装置IPｱﾄﾞﾚｽ
constexpr char kLblMonitorIp[] = "\x8A\xC4\x8E\x8B\x91\x95\x92uIP\xB1\xC4\xDE\xDA\xBD";
// ｼｽﾛｸﾞ転送IPｱﾄﾞﾚｽ
constexpr char kLblSyslogIp[] = "\xBC\xBD\xDB\xB8\xDE\x93]\x91\x97IP\xB1\xC4\xDE\xDA\xBD";
// ﾌｧｼﾘﾃｨ
constexpr char kLblFacility[] = "\xCC\xA7\xBC\xD8\xC3\xA8";
// ﾚﾍﾞﾙ
constexpr char kLblLevel[] = "\xDA\xCD\xDE\xD9";
// 同一ﾈｯﾄﾜｰｸ（単位）
constexpr char kLblSameNetUnit[] = "\x93\xAF\x88\xEA\xC8\xAF\xC4\xDC\xB0\xB8\x81i\x92P\x88\xCA\x81j";
// 同一ﾈｯﾄﾜｰｸ（設定値）
constexpr char kLblSameNetValue[] = "\x93\xAF\x88\xEA\xC8\xAF\xC4\xDC\xB0\xB8\x81i\x90\xDD\x92\xE8\x92l\x81j";
// 別ﾈｯﾄﾜｰｸ（単位）
constexpr char kLblOtherNetUnit[] = "\x95\xCA\xC8\xAF\xC4\xDC\xB0\xB8\x81i\x92P\x88\xCA\x81j";
// 別ﾈｯﾄﾜｰｸ（設定値）
constexpr char kLblOtherNetValue[] = "\x95\xCA\xC8\xAF\xC4\xDC\xB0\xB8\x81i\x90\xDD\x92\xE8\x92l\x81j";
// TCPﾘﾄﾗｲ回数
constexpr char kLblTcpRetry[] = "TCP\xD8\xC4\xD7\xB2\x89\xF1\x90\x94";
// Windowﾌﾛｰ制御
constexpr char kLblWindowFlow[] = "Window\xCC\xDB\xB0\x90\xA7\x8C\xE4";
// Windowｻｲｽﾞ
constexpr char kLblWindowSize[] = "Window\xBB\xB2\xBD\xDE";
// GratuitousARP 送信制御
constexpr char kLblGarpSend[] = "GratuitousARP \x91\x97\x90M\x90\xA7\x8C\xE4";
// GratuitousARP ﾛｸﾞ出力
constexpr char kLblGarpLog[] = "GratuitousARP \xDB\xB8\xDE\x8Fo\x97\xCD";
// GratuitousARP 再送
constexpr char kLblGarpResend[] = "GratuitousARP \x8D\xC4\x91\x97";
// GratuitousARP 再送タイマー
constexpr char kLblGarpTimer[] = "GratuitousARP \x8D\xC4\x91\x97\x83^\x83" "C\x83}\x81[";
// 最大ｾｸﾞﾒﾝﾄｻｲｽﾞ制御
constexpr char kLblMssCtl[] = "\x8D\xC5\x91\xE5\xBE\xB8\xDE\xD2\xDD\xC4\xBB\xB2\xBD\xDE\x90\xA7\x8C\xE4";
// 同一ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ
constexpr char kLblSameNetMss[] = "\x93\xAF\x88\xEA\xC8\xAF\xC4\xDC\xB0\xB8\x8D\xC5\x91\xE5\xBE\xB8\xDE\xD2\xDD\xC4";
// 別ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ
constexpr char kLblOtherNetMss[] = "\x95\xCA\xC8\xAF\xC4\xDC\xB0\xB8\x8D\xC5\x91\xE5\xBE\xB8\xDE\xD2\xDD\xC4";
// TOS制御
constexpr char kLblTosCtl[] = "TOS\x90\xA7\x8C\xE4";
// TOS値（Hex）
constexpr char kLblTosValue[] = "TOS\x92l\x81iHex\x81j";
// ARPﾃｰﾌﾞﾙ制御
constexpr char kLblArpTable[] = "ARP\xC3\xB0\xCC\xDE\xD9\x90\xA7\x8C\xE4";
// 送信異常時のARPﾃｰﾌﾞﾙ削除
constexpr char kLblArpDelete[] = "\x91\x97\x90M\x88\xD9\x8F\xED\x8E\x9E\x82\xCC" "ARP\xC3\xB0\xCC\xDE\xD9\x8D\xED\x8F\x9C";
// R_Reqﾘﾄﾗｲ回数
constexpr char kLblRReqRetry[] = "R_Req\xD8\xC4\xD7\xB2\x89\xF1\x90\x94";
// 1秒
constexpr char kTxtSec1[] = "1\x95" "b";
// 0.1秒
constexpr char kTxtSec01[] = "0.1\x95" "b";
// 無
constexpr char kTxtNo[] = "\x96\xB3";
// 有
constexpr char kTxtYes[] = "\x97L";
// 有効
constexpr char kTxtOn[] = "\x97L\x8C\xF8";
// 無効
constexpr char kTxtOff[] = "\x96\xB3\x8C\xF8";
// しない
constexpr char kTxtDoNot[] = "\x82\xB5\x82\xC8\x82\xA2";
// する
constexpr char kTxtDo[] = "\x82\xB7\x82\xE9";
constexpr char kTxtUnused[] = "---";

// Syslog lists of the TLS editor (cbologFacility, cbologLevel).
constexpr std::array<const char*, 8> kFacilityItems = {"local0", "local1", "local2", "local3",
                                                      "local4", "local5", "local6", "local7"};
constexpr std::array<const char*, 8> kLevelItems = {"emerg",   "alert",  "crit", "err",
                                                   "warning", "notice", "info", "debug"};
static_assert(kFacilityItems.size() == kTlsLogFacilityItems && kLevelItems.size() == kTlsLogLevelItems);

// Channel image 0 bytes shown here.
constexpr std::size_t kChZgConnCount = 117;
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

std::string CbIp(std::span<const std::uint8_t> cb, std::size_t off) {
  return IpAddrToText(Cb32(cb, off), Cb32(cb, off + 4), Cb32(cb, off + 8), Cb32(cb, off + 12));
}

std::string Num(std::int64_t v) { return std::to_string(v); }

std::string NumOr(std::int64_t v, std::int64_t whenZero) { return Num(v == 0 ? whenZero : v); }

// TCP time value: bit 7 clear whole seconds (`whenZero` for 0), bit 7 set
// tenths of a second with at most one decimal place.
std::string TcpTimeValue(std::uint8_t v, int whenZero) {
  if ((v & 0x80) == 0) return NumOr(v, whenZero);
  const int tenths = v - 128;
  std::string s = Num(tenths / 10);
  if (tenths % 10 != 0) {
    s += '.';
    s += static_cast<char>('0' + tenths % 10);
  }
  return s;
}

std::string TcpTimeUnit(std::uint8_t v) { return (v & 0x80) ? kTxtSec01 : kTxtSec1; }

std::string GarpTimer(std::uint8_t v) {
  const int t = v & 0x7F;
  if (t == 0) return "5";
  if (t <= 2) return "3";
  return Num(t);
}

std::string DestChValue(std::int16_t code, std::int16_t model, int slot, int n,
                        std::span<const std::uint8_t> cb) {
  if (slot == 0 && n >= 2) return kTxtUnused;
  if (code == 4) return n == 1 ? kTxtSeePlp : kTxtUnused;
  if (code == 5) return (model == 3 && n >= 3) ? kTxtUnused : kTxtSeePlp;
  if (model == 3 && n >= 3) return kTxtUnused;
  return CbIp(cb, kCbDest + static_cast<std::size_t>(n - 1) * kDestEntrySize);
}

}  // namespace

std::vector<NetListRow> BuildNetworkListRows(const AppState& app, const SetupState& setup, int slot) {
  const SetupSlotRecord& rec = setup.Record(slot);  // checks the slot
  const std::span<const std::uint8_t> cb = rec.CommonBlock();
  const auto ch = [&](std::size_t off) { return setup.GetChParamByte(slot, off); };
  const std::int16_t code = app.ini.SlotTable[static_cast<std::size_t>(slot)].itejun;
  const bool cmdLine = app.CmdLineMode != 0;
  const bool loaded = setup.SlotLoaded[static_cast<std::size_t>(slot)] != kFlagClear;

  std::vector<NetListRow> rows;
  rows.reserve(kNetListRows);
  const auto add = [&](std::string label, std::string value) {
    rows.push_back({std::move(label), loaded ? std::move(value) : std::string()});
  };

  add(kLblOwnIp, CbIp(cb, kCbIp));
  add("LA", "1");
  add(kLblOwnPort, cmdLine ? std::string(kTxtUnused) : NumOr(Cb32(cb, kCbMyPort), 999));
  add(kLblRemotePort, cmdLine ? std::string(kTxtUnused) : NumOr(Cb32(cb, kCbRemotePort), 999));
  for (int n = 1; n <= 4; ++n)
    add(std::string(kLblDestIpCh) + Num(n), DestChValue(code, app.ModelKind, slot, n, cb));
  if (code == 83) add(kLblZgConnCount, Num(ch(kChZgConnCount)));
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
    add(kLblFacility, fac >= 10 && fac - 10u < kFacilityItems.size() ? kFacilityItems[fac - 10u] : "");
    add(kLblLevel, lvl < kLevelItems.size() ? kLevelItems[lvl] : "");
    return rows;
  }

  // Zengin TCP/IP slots use only the gratuitous-ARP rows of the TCP block.
  const bool zengin = code == 8 || code == 81;
  const auto tcp = [&](const char* label, std::string value) {
    add(label, zengin ? std::string(kTxtUnused) : std::move(value));
  };
  const std::uint8_t douitsu = cb[kCbTcpDouitsu];
  const std::uint8_t betsu = cb[kCbTcpBetsu];
  const std::uint8_t tcpCtl = ch(kChTcpCtl);
  const std::uint8_t garp = ch(kChGarpCtl);
  const std::uint8_t resend = ch(kChGarpResend);
  tcp(kLblSameNetUnit, TcpTimeUnit(douitsu));
  tcp(kLblSameNetValue, TcpTimeValue(douitsu, 3));
  tcp(kLblOtherNetUnit, TcpTimeUnit(betsu));
  tcp(kLblOtherNetValue, TcpTimeValue(betsu, 10));
  tcp(kLblTcpRetry, NumOr(cb[kCbTcpRetrySu], 3));
  tcp(kLblWindowFlow, cb[kCbWindowsFlow] == 0 ? kTxtNo : kTxtYes);
  tcp(kLblWindowSize, NumOr(GetLE16(cb, kCbWindowsSize), 6144));
  add(kLblGarpSend, (garp & 0x01) ? kTxtNo : kTxtYes);
  add(kLblGarpLog, (garp & 0x02) ? kTxtNo : kTxtYes);
  add(kLblGarpResend, (resend & 0x80) ? kTxtOff : kTxtOn);
  add(kLblGarpTimer, GarpTimer(resend));
  tcp(kLblMssCtl, (tcpCtl & 0x08) ? kTxtOn : kTxtOff);
  tcp(kLblSameNetMss, NumOr(ch(kChSameNetMss + 1) * 256 + ch(kChSameNetMss), 1460));
  tcp(kLblOtherNetMss, NumOr(ch(kChOtherNetMss + 1) * 256 + ch(kChOtherNetMss), 536));
  tcp(kLblTosCtl, (tcpCtl & 0x10) ? kTxtOn : kTxtOff);
  tcp(kLblTosValue, NumToText(ch(kChTos), 2, true));
  tcp(kLblArpTable, cb[kCbArpTable] == 0 ? kTxtNo : kTxtYes);
  tcp(kLblArpDelete, (cb[kCbArpTableSendNg] & 0x01) ? kTxtDoNot : kTxtDo);
  tcp(kLblRReqRetry, NumOr(cb[kCbRReqRetry], 30));
  return rows;
}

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
  const int r = grid.Rows();
  grid.SetRows(r + 1);
  grid.SetTextMatrix(r, 0, label);
  grid.SetTextMatrix(r, 1, loaded ? value : std::string());
}

void DispNetworkList(NetListGrid& grid, const AppState& app, const SetupState& setup, int slot) {
  const std::vector<NetListRow> rows = BuildNetworkListRows(app, setup, slot);
  InitNetworkListGrid(grid);
  for (const NetListRow& row : rows) AddNetworkListRow(grid, true, row.label, row.value);
}

void DispNetworkList(NetListGrid& grid, int slot) { DispNetworkList(grid, App(), Setup(), slot); }

}  // namespace kiptel
