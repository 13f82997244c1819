// Result values of every export of both device libraries.
//
// A result is a signed 32-bit integer: 0 is success; anything else is an
// operation base (a multiple of 500, fixed per export) plus either a low code
// of the library or the device's status byte (1 to 255). The port and
// connection exports use base 0.
#pragma once

#include <cstdint>

namespace devlib {

namespace base {
inline constexpr int32_t kPort = 0;  // port, connection, LSendReq, LSetProgLoad
inline constexpr int32_t kFRomClear = 500;
inline constexpr int32_t kSetComData = 1000;  // also the closing step of the serial ED exports
inline constexpr int32_t kGetComData = 1500;
inline constexpr int32_t kSetKobTime = 2000;
inline constexpr int32_t kGetKobTime = 2500;
inline constexpr int32_t kGetErrorLog = 3000;  // also GetZgMainteData
inline constexpr int32_t kGetTrace = 3500;
inline constexpr int32_t kGetHistory = 4000;  // also GetKadoTime
inline constexpr int32_t kGetVer = 4500;
inline constexpr int32_t kSetProgram = 5000;  // also ExtAreaCheck
inline constexpr int32_t kGetProgram = 5500;
inline constexpr int32_t kMemDump = 6000;   // also LGetErrorLogMemDump
inline constexpr int32_t kMemPatch = 6500;  // also the opening step of the serial ED exports
inline constexpr int32_t kMemSDump = 7000;
inline constexpr int32_t kKobReset = 7500;
inline constexpr int32_t kGetNacTbl = 8000;
inline constexpr int32_t kGetActTbl = 8500;
inline constexpr int32_t kExecDiag = 9000;
inline constexpr int32_t kInitTbl = 9500;
inline constexpr int32_t kGetStatus = 10000;
inline constexpr int32_t kGetProtocol = 10500;
inline constexpr int32_t kSetNetData = 11000;
inline constexpr int32_t kGetNetData = 11500;
inline constexpr int32_t kLoopback = 12000;  // ExecLoopback, SetLoopback, ExecLoopback2
inline constexpr int32_t kGetGwtTbl = 14000;
}  // namespace base

// Fixed value of MakeNacAct / MakeActTable: a destination's network is
// missing from the NAC table or list.
inline constexpr int32_t kNetworkMissing = 12870;

namespace rc {
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kReadFailed = 300;       // reading from the line or socket failed
inline constexpr int32_t kNoByte = 301;           // serial: nothing within the read time-out
inline constexpr int32_t kBadCheck = 302;         // check byte (serial) or sum (LAN) wrong
inline constexpr int32_t kWriteFailed = 310;      // writing to the line or socket failed
inline constexpr int32_t kModemStatus = 320;      // serial: reading the modem status failed
inline constexpr int32_t kWinsockStart = 320;     // LAN: starting the socket layer failed
inline constexpr int32_t kDtrFailed = 321;        // serial: setting or clearing DTR failed
inline constexpr int32_t kWinsockVersion = 321;   // LAN: socket layer version not supported
inline constexpr int32_t kNoDsr = 322;            // serial: DSR did not come on
inline constexpr int32_t kWinsockStop = 325;      // LAN: stopping the socket layer failed
inline constexpr int32_t kOpenFailed = 330;       // serial: opening the port failed
inline constexpr int32_t kBuffersFailed = 331;    // serial: setting the port buffers failed
inline constexpr int32_t kAlreadyOpen = 331;      // LAN: a connection is already open
inline constexpr int32_t kPurgeFailed = 332;      // serial: purging the port buffers failed
inline constexpr int32_t kGetSettings = 333;      // serial: reading the port settings failed
inline constexpr int32_t kSetSettings = 334;      // serial: writing the port settings failed
inline constexpr int32_t kNoAddress = 335;        // LAN: no address, or the connect timed out
inline constexpr int32_t kConnectTimeout = 335;
inline constexpr int32_t kCloseFailed = 336;      // serial: closing the port failed
inline constexpr int32_t kRefused = 336;          // LAN: the connection was refused
inline constexpr int32_t kConnectFailed = 337;    // LAN: the connection failed otherwise
inline constexpr int32_t kTimeoutSetting = 340;   // serial: setting the read time-out failed
inline constexpr int32_t kNoReply = 340;          // LAN: no reply within the reply time-out
inline constexpr int32_t kLanCloseFailed = 350;   // LAN: closing the connection failed
inline constexpr int32_t kBadSlot = 360;          // slot number out of range
inline constexpr int32_t kBadClearMode = 361;     // FRomClear: clear mode
inline constexpr int32_t kBadBlock = 362;         // setup-block number out of range
inline constexpr int32_t kBadCount = 363;         // count above the limit; LGetTrace board kind
inline constexpr int32_t kBadModule = 364;        // MemPatch: module above 2
inline constexpr int32_t kNotInNacTable = 370;    // an address is missing from the NAC table
inline constexpr int32_t kBadLength = 380;        // reply length does not match the request
inline constexpr int32_t kFileOpen = 390;         // ED: opening the file failed
inline constexpr int32_t kFileRead = 391;         // ED: reading the file failed
inline constexpr int32_t kFileWrite = 392;        // ED: writing the file failed
inline constexpr int32_t kNotMine = 400;          // reply of another request (never returned)
inline constexpr int32_t kNoData = 410;           // ED: the device reports no data
inline constexpr int32_t kWrongBlock = 411;       // ED: another block number
inline constexpr int32_t kDigest = 412;           // TFTP: file digest
}  // namespace rc

// base + low, or 0 when low is 0.
constexpr int32_t with_base(int32_t op_base, int32_t low) { return low == 0 ? 0 : op_base + low; }

// Most exports accept slots 0 to 14, and -1 for the whole device.
inline constexpr int32_t kMaxSlot = 14;
inline constexpr int kSlotCount = 15;
// Data bytes of one memory request.
inline constexpr int32_t kMaxTransfer = 2048;

}  // namespace devlib
