// The stored form of the service-mode access code.
//
// Principles of operation
//   The code itself is never stored. The ini setting [EXPPARAM] sServiceCode
//   holds a salted, slow digest of it:
//
//       pbkdf2-sha256$<iterations>$<salt: 32 hex digits>$<key: 64 hex digits>
//
//   the key being PBKDF2-HMAC-SHA256 (libcrypto) over the SHA-256 of the code
//   (as 64 lower-case hex digits), with that salt and iteration count.
//   Digesting the SHA-256 rather than the code lets a value of the older form,
//   the bare SHA-256 in [EXPPARAM] sServiceCodeSha256, be carried over to the
//   new form without knowing the code: such a value is still accepted, and
//   the next save of the ini file replaces it (appstate.h).
//
//   Hex digits are read in either case and written in lower case. A check
//   compares in constant time. libcrypto is opened at the first digest
//   (platform/cryptolib.h); without it no digest is made (empty) and no code
//   matches, so a stored value is never replaced by a broken one. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace kiptel {

// Iterations of a newly made digest; a stored one may name 1 to
// kAccessCodeMaxIterations.
inline constexpr int kAccessCodeIterations = 600000;
inline constexpr int kAccessCodeMaxIterations = 10000000;

// SHA-256 of `code` as 64 lower-case hex digits (empty if libcrypto fails).
std::string AccessCodeSha256(std::string_view code);

// True for a well-formed value of the new form (iterations within bounds).
bool IsAccessCodeHash(std::string_view stored);
// True for a value of the older form: exactly 64 hex digits.
bool IsAccessCodeSha256(std::string_view stored);

// The new form of a code given by its SHA-256 (64 hex digits), under a fresh
// random salt; empty when the digest is not 64 hex digits or libcrypto fails.
std::string MakeAccessCodeHash(std::string_view sha256Hex, int iterations = kAccessCodeIterations);

// True when `code` is the code of `stored` (either form); false for a stored
// value of neither form.
bool AccessCodeMatches(std::string_view stored, std::string_view code);

}  // namespace kiptel
