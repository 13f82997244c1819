// Encryption and decryption of a Zengin package's protected files
// (ZG_Decrypt_proc / ZG_Encrypt_proc of the TCP/IP and TLS editors).
//
// Principles of operation
//   A protected package holds "system.conf" (and, for TLS, "cert.zip")
//   encrypted under the slot's authentication password, "encrypt.pwd" (that
//   password encrypted under the board's fixed package password) and, with
//   access control, "access.pwd" (the access password encrypted under the
//   authentication password). The files are AES Crypt images handled
//   in-process (platform/aescrypt.h), between memory buffers: no password
//   reaches a command line, no decrypted password or text is written to a
//   file, and a decrypted buffer is used only after both HMAC checks passed.
//
//   The slot's encryption state is an entry of App().ZgCryptState; these
//   functions take the entry (a scratch copy, when the caller commits it
//   with the record) and change State, PkgAuthPw and PkgAccessPw as the
//   decryption goes, Mode, AuthPw and AccessPw only through the password
//   prompt of the TLS variant in parameter mode.
//
//   Results are 0 or the package codes 30000 to 30009 (GetAuthErrMsg). No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "platform/aescrypt.h"
#include "platform/wipe.h"

namespace kiptel {

inline constexpr std::int32_t kZgNoPasswordMode = 30000;
inline constexpr std::int32_t kZgPasswordMismatch = 30001;
inline constexpr std::int32_t kZgDecryptEncPwd = 30002;
inline constexpr std::int32_t kZgDecryptAccPwd = 30003;
inline constexpr std::int32_t kZgDecryptText = 30004;
inline constexpr std::int32_t kZgEncryptText = 30005;
inline constexpr std::int32_t kZgEncryptEncPwd = 30006;
inline constexpr std::int32_t kZgEncryptAccPwd = 30007;
inline constexpr std::int32_t kZgNoText = 30008;
inline constexpr std::int32_t kZgAccessWithoutPassword = 30009;
inline constexpr std::int32_t kZgCertFolder = 30010;

using Bytes = std::vector<std::uint8_t>;

// The protected files of one package, in memory; nullopt: not in the package.
struct PackageFiles {
  std::optional<Bytes> system;   // "system.conf"
  std::optional<Bytes> encrypt;  // "encrypt.pwd"
  std::optional<Bytes> access;   // "access.pwd"
  std::optional<Bytes> cert;     // "cert.zip" (TLS packages)
};

enum class ZgVariant { Tcp, Tls };

struct ZgDecryptOptions {
  ZgVariant variant = ZgVariant::Tcp;
  // The files come from a setup file's companions (TCP only): a package
  // without "system.conf" is then read by its password files alone.
  bool fromSetupFile = false;
  // The fixed password of "encrypt.pwd" (App().ini.PackagePassword).
  std::string fixedPassword;
  // TLS in parameter mode: asks for the authentication (false) or access
  // (true) password and stores it into the entry; empty: nobody is asked.
  std::function<void(bool access, ZgCryptStateEntry& st)> askPassword;
};

// The protected file a decryption failed on (30002 "encrypt.pwd", 30003
// "access.pwd", 30004 "system.conf" or "cert.zip") and what the AES Crypt
// reader found in it, so that the caller can name the file and the cause:
// an empty or cut file, one that is no AES Crypt file, or one whose
// password does not open it.
struct ZgDecryptFailure {
  std::optional<Bytes> PackageFiles::*file = nullptr;  // none: no file failed
  AesCryptStatus status = AesCryptStatus::Ok;
  std::size_t bytes = 0;  // the file's size
};

// ZG_Decrypt_proc. On 0 `files.system` (and `files.cert`) hold the plain
// bytes, and `decrypted` tells whether they were protected (false for a
// plain package, whose text is used as it came). State is set by the table
// of the package: 0 on every failure, 1 plain, 2 encrypted, 3 / 5 access
// password matched / not matched (Mode 2), 4 access password present (Mode 1).
// A protected file that could not be decrypted is told in *failure (when
// given).
std::int32_t ZgDecrypt(ZgCryptStateEntry& st, PackageFiles& files, const ZgDecryptOptions& options,
                       bool& decrypted, ZgDecryptFailure* failure = nullptr);

// ZG_Encrypt_proc over the plain `files.system` (and `files.cert`): with
// Mode 0 nothing changes and `encrypted` is false. Otherwise the text (and
// archive) are replaced by their encrypted images and "encrypt.pwd" and, by
// Mode and State, "access.pwd" are made: the user's AccessPw in Mode 2, the
// package's own PkgAccessPw in the access-control state (4, 5), none in
// Mode 1 otherwise. 0, or 30005 to 30007 with `files` left unusable.
std::int32_t ZgEncrypt(const ZgCryptStateEntry& st, PackageFiles& files, ZgVariant variant,
                       const std::string& fixedPassword, bool& encrypted);


}  // namespace kiptel
