// MD5 digests (RFC 1321) of memory and files, on libmd.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace devlib {

using Md5 = std::array<uint8_t, 16>;

// Digest of n bytes.
Md5 md5_bytes(const void* data, size_t n);

// Digest of a whole file, read in large pieces. Returns false when
// the file cannot be opened or read; digest is then left unchanged.
bool md5_file(const std::string& path, Md5& digest);

// Lower-case hexadecimal text of a digest (32 characters).
std::string md5_hex(const Md5& digest);

}  // namespace devlib
