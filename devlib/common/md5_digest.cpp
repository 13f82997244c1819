#include "devlib/common/md5_digest.h"

#include <sys/types.h>

#include <md5.h>

#include "platform/readfile.h"

#include <cstdio>
#include <vector>

namespace devlib {

Md5 md5_bytes(const void* data, size_t n) {
  MD5_CTX ctx;
  MD5Init(&ctx);
  if (n > 0) MD5Update(&ctx, static_cast<const uint8_t*>(data), n);
  Md5 out{};
  MD5Final(out.data(), &ctx);
  return out;
}

bool md5_file(const std::string& path, Md5& digest) {
  FILE* f = kiptel::OpenRegularFileStream(path);
  if (!f) return false;
  // Large pieces, read straight into the buffer: a file of many megabytes
  // (a program image, a received archive) costs few system calls.
  std::setvbuf(f, nullptr, _IONBF, 0);
  MD5_CTX ctx;
  MD5Init(&ctx);
  std::vector<uint8_t> buf(64 * 1024);
  size_t got;
  while ((got = std::fread(buf.data(), 1, buf.size(), f)) > 0) MD5Update(&ctx, buf.data(), got);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return false;
  MD5Final(digest.data(), &ctx);
  return true;
}

std::string md5_hex(const Md5& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : digest) {
    s.push_back(kHex[b >> 4]);
    s.push_back(kHex[b & 15]);
  }
  return s;
}

}  // namespace devlib
