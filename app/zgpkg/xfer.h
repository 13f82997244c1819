// Transfer of a Zengin slot's extended-parameter package to and from the
// board, inside the device read and write of setup data (DataKobReadExp and
// DataKobWriteExp of the TCP/IP and TLS editors), and the parameter-mode
// forms of the TLS package.
//
// Principles of operation
//   The package travels as one zip archive through the Temp folder
//   ("ExParamete.tmp" received, renamed "ExParamete.zip" or
//   "ExParamete" + hex slot + ".zip"; "ExParameteTemp.zip" sent). Members:
//     codes 8, 81, 82  "system.conf" [, "encrypt.pwd"[, "access.pwd"]]
//     code 83          "system.conf" [, "encrypt.pwd"[, "access.pwd"]], "cert.zip"
//   Only those names (and "id_rsa.pub") are taken out of a received archive;
//   protected members are decrypted in memory (crypt.h) and read into
//   scratch records. A slot's records, journal settings, encryption state
//   and (TLS) certificate folder (replaced whole by what the package
//   brought) change together, and only when every step succeeded, the
//   code-81 journal exchange included; a failure leaves them all as they
//   were. Writes make the texts from the records, encrypt them
//   when the slot's Mode asks for it, pack and send; an encryption or
//   packing failure sends nothing and is returned.
//
//   Work files are 0600 and removed on every path; after a read only the
//   slot's public key "id_rsa" + NN + ".pub" stays, for the setup file's
//   save. The journal text never touches the disk: it is encrypted and
//   decrypted in memory under the decimal text of the agreed key.
//
//   Every transfer first makes Temp private (tempfolder.h) and refuses with
//   kErrTempFolder, touching nothing there, when it cannot be.
//
//   A received package that the PC cannot take (Temp, or for TLS the
//   certificate folder, refuses new bytes: a full disk) is returned as
//   kErrWorkFileWrite with the folder and its cause noted (workfile.h),
//   nothing of the slot changed.
//
//   Results: 0, the device's code, 393 (a work file could not take its
//   name), kErrTempFolder, kErrWorkFileWrite, or a package code (30000 to
//   30010). GUI thread only; no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/device_api.h"
#include "app/setupdata/slot_state.h"
#include "app/zgpkg/record.h"

namespace kiptel {

inline constexpr std::int32_t kZgRenameFailed = 393;

struct ZgXferCtx {
  DeviceApi* device = nullptr;
  bool lan = false;
  std::filesystem::path tempDir;
  std::filesystem::path certRoot;                     // the program's "Cert" folder (TLS)
  ZgPackageData* data = nullptr;                      // the package records
  std::array<ZgCryptStateEntry, 16>* crypt = nullptr; // App().ZgCryptState
  SetupState* setup = nullptr;                        // RestartRequest of custom-protocol slots
  std::string fixedPassword;                          // the fixed password of "encrypt.pwd"
  // TLS in parameter mode: asks for a password (see ZgDecryptOptions).
  std::function<void(bool access, ZgCryptStateEntry& st)> askPassword;
};

// Protocol codes 8, 81 (record, for 81 the journal) and 82 (custom text).
std::int32_t ZtcpReadPackage(const ZgXferCtx& c, int slot, int code);
std::int32_t ZtcpWritePackage(const ZgXferCtx& c, int slot, int code);

// Protocol code 83: from / to the device.
std::int32_t ZtlsReadPackage(const ZgXferCtx& c, int slot);
std::int32_t ZtlsWritePackage(const ZgXferCtx& c, int slot);
// Parameter mode: the package archive of the EXP file (30008 when it
// cannot be read), and the slot's archive made for it.
std::int32_t ZtlsReadArchive(const ZgXferCtx& c, int slot, const std::filesystem::path& archive);
std::int32_t ZtlsMakeArchive(const ZgXferCtx& c, int slot, std::vector<std::uint8_t>& archive);

// The hidden test menu: slot 13's package into / from "ExParamete.tmp".
std::int32_t ZgTestRecv(const ZgXferCtx& c);
std::int32_t ZgTestSend(const ZgXferCtx& c);

}  // namespace kiptel
