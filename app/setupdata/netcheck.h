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
//   all four octets are 255.
#pragma once

#include "app/setupdata/slot_state.h"

#include <cstdint>
#include <string>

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

std::int32_t CheckNetAddrSetup(const SetupCtx& c, int slot);
std::int32_t CheckNetAddrSetupX25(const SetupCtx& c, int slot);
std::int32_t CheckTcpParamRange(const SetupCtx& c, int slot);

// Warning texts of CheckTcpParamRange (CP932).
// "適用範囲外の値が設定されています。"
inline constexpr char kTcpWarnLine1[] = "\x93K\x97p\x94\xCD\x88\xCD\x8AO\x82\xCC\x92l\x82\xAA\x90\xDD\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B";
// "の値を強制的に変更します。"
inline constexpr char kTcpWarnLine2Tail[] = "\x82\xCC\x92l\x82\xF0\x8B\xAD\x90\xA7\x93I\x82\xC9\x95\xCF\x8DX\x82\xB5\x82\xDC\x82\xB7\x81" "B";
// "確認して再設定して下さい。"
inline constexpr char kTcpWarnLine3[] = "\x8Am\x94" "F\x82\xB5\x82\xC4\x8D\xC4\x90\xDD\x92\xE8\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81" "B";
// "TCPﾘﾄﾗｲﾀｲﾏ(同一)"
inline constexpr char kTcpItemDouitsu[] = "TCP\xD8\xC4\xD7\xB2\xC0\xB2\xCF(\x93\xAF\x88\xEA)";
// "TCPﾘﾄﾗｲﾀｲﾏ(別)"
inline constexpr char kTcpItemBetsu[] = "TCP\xD8\xC4\xD7\xB2\xC0\xB2\xCF(\x95\xCA)";
// "TCPﾘﾄﾗｲ回数"
inline constexpr char kTcpItemRetry[] = "TCP\xD8\xC4\xD7\xB2\x89\xF1\x90\x94";
// "Windowｻｲｽﾞ"
inline constexpr char kTcpItemWindow[] = "Window\xBB\xB2\xBD\xDE";
// "同一ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ"
inline constexpr char kTcpItemSegSame[] = "\x93\xAF\x88\xEA\xC8\xAF\xC4\xDC\xB0\xB8\x8D\xC5\x91\xE5\xBE\xB8\xDE\xD2\xDD\xC4";
// "別ﾈｯﾄﾜｰｸ最大ｾｸﾞﾒﾝﾄ"
inline constexpr char kTcpItemSegOther[] = "\x95\xCA\xC8\xAF\xC4\xDC\xB0\xB8\x8D\xC5\x91\xE5\xBE\xB8\xDE\xD2\xDD\xC4";
// The warning of one item: three lines joined by CR LF.
std::string TcpWarningText(const char* item);

}  // namespace kiptel
