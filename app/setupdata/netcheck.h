// Network address and TCP parameter checks shared by every setup editor.
//
// Principles of operation
//   `CheckNetAddrSetup` (standard layout) and `CheckNetAddrSetupX25` (X.25
//   layout) judge the address data of a slot's record and return the code of
//   the first rule that fails, 0 when all hold; they change nothing. The
//   caller shows the code's message (errmsg.h). `CheckTcpParamRange` forces
//   every out-of-range TCP parameter of a standard record back into range,
//   warning once per corrected item, and always returns 0.
//
//   An octet is valid when it lies in 0..255 (any other 32-bit value, as a
//   damaged file could hold, is simply invalid); an address is broadcast when
//   all four octets are 255. `TypedOctet` is the one rule of what an octet's
//   box takes from the user: the network sheets' address boxes store by it,
//   and ｽﾛｯﾄ設定's own-address boxes give the slots their addresses by it, so
//   that no box hands on an octet a byte cannot hold.
//
//   A destination (four octets and the PA) holds 0..255 in each field: the
//   setup file keeps no other value and the device's tables keep a byte.
//   `DestFieldOutOfRange` is the one rule: the destination dialog's "確定"
//   and "閉じる" refuse by it, the address checks judge every destination
//   of the slot by it (rule 4), and every save refuses a slot by it
//   (app/setupdata/cfgfile/writer.h: FirstDestFault).
#pragma once

#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kiptel {

// Result codes of the address checks.
inline constexpr std::int32_t kErrOwnIp = 20008;
inline constexpr std::int32_t kErrLa = 20009;
inline constexpr std::int32_t kErrDestIp = 20010;
inline constexpr std::int32_t kErrBadSetting = 20003;
inline constexpr std::int32_t kErrGatewayIp = 20011;
inline constexpr std::int32_t kErrDestNet = 20012;
inline constexpr std::int32_t kErrNetMask = 20013;
inline constexpr std::int32_t kErrMonitorIp = 20014;
inline constexpr std::int32_t kErrPvcOnInsC = 200039;
inline constexpr std::int32_t kErrLcnTotal = 200040;
inline constexpr std::int32_t kErrAddrConversion = 200041;

// Item counts of the TLS editor's lists that bound rules 5 and 10
// (cboConnect_c "1".."4", cbologFacility "local0".."local7",
// cbologLevel "emerg".."debug").
inline constexpr int kTlsConnectItems = 4;
inline constexpr int kTlsLogFacilityItems = 8;
inline constexpr int kTlsLogLevelItems = 8;

// The largest value of an address octet; the least is 0.
inline constexpr std::int32_t kOctetMax = 255;
// The octet a box of an address holds of the text typed into it: the text's
// leading number held to 0..kOctetMax ("999" holds 255, "" and "-3" hold 0).
std::int32_t TypedOctet(std::string_view typed);

// The largest value of a destination's field (octet or PA); the least is 0.
inline constexpr std::int32_t kDestFieldMax = 255;
// The first of a destination's five fields (octets 0..3, PA) outside
// 0..kDestFieldMax, or -1 when all hold.
int DestFieldOutOfRange(std::span<const std::int32_t, 5> fields);
// The same for destination `entry` of a record's common block.
int DestEntryOutOfRange(std::span<const std::uint8_t> commonBlock, int entry);

// Rule 4 judges the channel destinations (valid, not broadcast) and every
// destination the slot keeps (each field by DestFieldOutOfRange).
std::int32_t CheckNetAddrSetup(const SetupCtx& c, int slot);
std::int32_t CheckNetAddrSetupX25(const SetupCtx& c, int slot);
std::int32_t CheckTcpParamRange(const SetupCtx& c, int slot);

// Warning texts of CheckTcpParamRange (CP932).
inline const std::string kTcpWarnLine1 = Cp("適用範囲外の値が設定されています。");
inline const std::string kTcpWarnLine2Tail = Cp("の値を強制的に変更します。");
inline const std::string kTcpWarnLine3 = Cp("確認して再設定して下さい。");
inline const std::string kTcpItemDouitsu = Cp("TCPﾘﾄﾗｲﾀｲﾏ(同一)");
inline const std::string kTcpItemBetsu = Cp("TCPﾘﾄﾗｲﾀｲﾏ(別)");
inline const std::string kTcpItemRetry = Cp("TCPﾘﾄﾗｲ回数");
inline const std::string kTcpItemWindow = Cp("Windowｻｲｽﾞ");
inline const std::string kTcpItemSegSame = Cp("同一ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ");
inline const std::string kTcpItemSegOther = Cp("別ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ");
// The warning of one item: three lines joined by CR LF.
std::string TcpWarningText(const std::string& item);

}  // namespace kiptel
