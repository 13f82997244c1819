// Transfer of a Zengin TCP/IP or custom-protocol slot's extended-parameter
// package to and from the board, inside the device read and write of setup
// data.
//
// Principles of operation
//   Read: the package arrives as a zip archive in the Temp folder; only the
//   expected members ("system.conf", "encrypt.pwd", "access.pwd",
//   "id_rsa.pub") are taken out of it, the protected files are decrypted
//   in-process, and the slot's record is replaced only once the text has been
//   read (a package that cannot be opened leaves the record as it was).
//   Write: the text is made from the record, encrypted when the slot asks for
//   it and packed; an encryption or packing failure sends nothing and is
//   returned as the result. Work files are removed on every path.
#pragma once

#include <cstdint>
#include <filesystem>

#include "app/services/device_api.h"
#include "app/setupdata/slot_state.h"
#include "app/zgpkg/record.h"

namespace kiptel {

inline constexpr std::int32_t kZgRenameFailed = 393;

struct ZgXferCtx {
  DeviceApi* device = nullptr;
  bool lan = false;
  std::filesystem::path tempDir;
  ZgPackageData* data = nullptr;
  SetupState* setup = nullptr;  // RestartRequest of custom-protocol slots
};

// Protocol codes 8, 81 (record) and 82 (custom text). The result: 0, the
// device's code, 393 for a failed rename, or a package code.
std::int32_t ZtcpReadPackage(const ZgXferCtx& c, int slot, int code);
std::int32_t ZtcpWritePackage(const ZgXferCtx& c, int slot, int code);

}  // namespace kiptel
