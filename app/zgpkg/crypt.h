// Encryption and decryption of a Zengin TCP/IP package's protected files.
//
// Principles of operation
//   A protected package holds "system.conf" encrypted under the slot's
//   authentication password, "encrypt.pwd" (that password encrypted under the
//   board's fixed password) and, with access control, "access.pwd" (the access
//   password encrypted under the authentication password). The files are AES
//   Crypt images handled in-process (platform/aescrypt.h): no password ever
//   reaches a command line, and decrypted text is used only after both HMAC
//   checks passed. Decrypted passwords stay in memory; the decrypted package
//   text of a received package is written 0600 for the package reader, that
//   of a setup file's companions is loaded from memory and never written.
//
//   Results are 0 or the package codes 30000 to 30009 (messages through
//   GetAuthErrMsg). No Qt; GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/zgpkg/record.h"

namespace kiptel {

// The board's fixed key of "encrypt.pwd"; the board relies on it.
inline constexpr const char* kZgFixedPassword = "5b8e0d7c2a94f3160e7bd4a8c25f9d3e";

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

// Decrypts the slot's package: the work files in tempDir (setupFile empty) or
// the companions of setupFile. On success with password files the record is
// cleared and loaded from the decrypted text; the state entry is updated.
std::int32_t ZgDecryptPackage(ZgCryptStateEntry& st, ZtcpExtRecord& rec, const std::filesystem::path& tempDir,
                              const std::filesystem::path& setupFile, int slot);

// Encrypts the slot's package into the work files (setupFile empty: the
// plain text is tempDir/"system.conf", replaced by its encrypted form) or
// into the companions of setupFile (the text is made from the record).
// names: package text, password file, access file (empty when none); all
// empty with Mode 0.
std::int32_t ZgEncryptPackage(const ZgCryptStateEntry& st, const ZtcpExtRecord& rec,
                              const std::filesystem::path& tempDir, const std::filesystem::path& setupFile, int slot,
                              std::array<std::string, 3>& names);

}  // namespace kiptel
