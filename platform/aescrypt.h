// AES Crypt file format, version 2, in-process on OpenSSL libcrypto.
//
// Principles of operation
//   A file starts with "AES", the version byte 2 and a reserved 0 byte, then
//   extensions (2-byte big-endian length + bytes; a 0 length ends the list),
//   the 16-byte IV1, the 48-byte block holding IV2 and the 32-byte payload key
//   (AES-256-CBC under the password key with IV1) and its HMAC-SHA256 under the
//   password key. The payload follows in AES-256-CBC under the payload key and
//   IV2, then one byte with the length of the last block mod 16, then
//   HMAC-SHA256 of the payload ciphertext under the payload key. The password
//   key comes from 8192 rounds of SHA-256 over (digest || password as UTF-16LE),
//   starting from IV1 zero-padded to 32 bytes.
//
//   Decryption verifies both HMACs before any plaintext is handed out: the
//   in-memory form fills its output only on success, and the file form writes
//   the target through AtomicFile (atomicfile.h) only after the last check
//   passed: the plain text is private (0600) even over an existing file, and a
//   failed write leaves the previous target untouched. Encryption to a file
//   goes through AtomicFile too (0600 when new, else the replaced file's mode).
//
//   Passwords are UTF-8 text; they never leave the process and are wiped from
//   the working buffers after use. Random IVs and keys come from RAND_bytes.
//   libcrypto is opened at the first use (cryptolib.h); when it cannot be,
//   whatever needs it is CryptoError, whose text then names the reason.
//
// Every function returns AesCryptStatus::Ok on success and another value on
// failure; AesCryptStatusText gives a short English description for logs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace kiptel {

enum class AesCryptStatus {
  Ok = 0,
  IoError,            // the source could not be read or the target not written
  NotAesCrypt,        // no "AES" signature
  UnsupportedVersion, // a version other than 2
  Truncated,          // the file ends inside its header, payload or trailer
  Malformed,          // a length or size in the file is inconsistent
  WrongPassword,      // the header HMAC does not match: wrong password or damaged header
  Damaged,            // the payload HMAC does not match: the payload was altered
  BadPassword,        // the password is empty or not valid UTF-8
  CryptoError,        // libcrypto or the random source failed
  TrailingZeros,      // a whole file followed by bytes of zero (a copy padded to a medium's block): refused
};

const char* AesCryptStatusText(AesCryptStatus status);

// The largest AES Crypt file read (key files, journals and packages are far
// smaller); a larger one, and a name that is no regular file, is IoError.
inline constexpr std::size_t kMaxAesCryptFileSize = 64u << 20;

// Encrypts plain into a complete AES Crypt v2 image in out (replaced).
AesCryptStatus AesCryptEncrypt(const std::vector<std::uint8_t>& plain, std::string_view password,
                               std::vector<std::uint8_t>& out);

// Decrypts a complete image. plain is replaced only on success. An image
// that fails its checks (Truncated, Malformed, Damaged) and ends in bytes
// of zero is looked at once more without them: when what stands before them
// (with as many of them as a file's trailer may end in) is a whole file
// under the password, the image is TrailingZeros, `*extra` (when given) the
// bytes after that file's end: nothing is cut short or altered, the file
// is longer than its content.
AesCryptStatus AesCryptDecrypt(const std::uint8_t* data, std::size_t size, std::string_view password,
                               std::vector<std::uint8_t>& plain, std::size_t* extra = nullptr);

// Encrypts plain into the file target (through AtomicFile).
AesCryptStatus AesCryptEncryptToFile(const std::vector<std::uint8_t>& plain, std::string_view password,
                                     const std::filesystem::path& target);

// What the file functions met, for the caller that tells the user why in
// its own words: the outcome of the source's read (and its errno), the
// source's size when it was read, the errno of a failed write of the
// target (`writing`), and the bytes after the end of a whole file
// (TrailingZeros).
enum class FileReadStatus;  // platform/readfile.h
struct AesCryptFileIo {
  FileReadStatus read{};  // Ok
  int err = 0;
  std::size_t bytes = 0;
  bool writing = false;
  std::size_t extra = 0;
};

// Reads and decrypts the file source into plain (replaced only on success).
// A source larger than maxBytes (at most kMaxAesCryptFileSize) is IoError,
// io->read TooLarge.
AesCryptStatus AesCryptDecryptFromFile(const std::filesystem::path& source, std::string_view password,
                                       std::vector<std::uint8_t>& plain, AesCryptFileIo* io = nullptr,
                                       std::size_t maxBytes = kMaxAesCryptFileSize);

// File to file: decrypts source into target (0600, also over an existing
// file). target appears only when every check passed; on failure an existing
// target is left as it was. `stepDone` (when set) is called as each of the
// kAesCryptDecryptFileSteps steps ends: the source read, its checks passed,
// the payload decrypted, the target written (a failure ends the steps).
inline constexpr int kAesCryptDecryptFileSteps = 4;
AesCryptStatus AesCryptDecryptFile(const std::filesystem::path& source, const std::filesystem::path& target,
                                   std::string_view password, AesCryptFileIo* io = nullptr,
                                   const std::function<void()>& stepDone = {});

namespace aescrypt_testing {
// Replaces the random source for the current thread's encryptions; the
// function fills the buffer and returns true. Encryption draws, in order,
// IV1 (16 bytes), IV2 (16 bytes) and the payload key (32 bytes). An empty
// function restores RAND_bytes.
using RandomSource = std::function<bool(std::uint8_t* buffer, std::size_t size)>;
void SetRandomSource(RandomSource source);

// The password key of a header (the 8192 SHA-256 rounds above) from IV1 (16
// bytes) and the password as UTF-16LE, into key (32 bytes); false when
// libcrypto failed.
bool DerivePasswordKey(const std::uint8_t* iv1, const std::vector<std::uint8_t>& password16, std::uint8_t* key);
// Replaces the derivation for the current thread's decryptions (a fuzzer
// keeps the key of an IV1 it has seen instead of deriving it again); an empty
// function restores DerivePasswordKey.
using KeyDerivation =
    std::function<bool(const std::uint8_t* iv1, const std::vector<std::uint8_t>& password16, std::uint8_t* key)>;
void SetKeyDerivation(KeyDerivation derivation);
} // namespace aescrypt_testing

} // namespace kiptel
