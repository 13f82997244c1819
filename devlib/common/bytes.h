// Byte helpers: big- and little-endian get/put at a pointer, and a
// bounds-checked reader for bytes that come from outside (device, line, file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace devlib {

inline uint16_t get_be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint16_t get_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t get_be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline uint32_t get_le32(const uint8_t* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}
inline void put_be16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void put_le16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_be32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline void put_le32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Reads fields of outside bytes front to back. A read past the end fails,
// leaves the output untouched and marks the reader bad; every later read
// fails too, so a caller may read a whole record and test ok() once.
class ByteReader {
 public:
  ByteReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  explicit ByteReader(std::span<const uint8_t> s) : p_(s.data()), n_(s.size()) {}

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return ok_ ? n_ - pos_ : 0; }

  bool seek(size_t pos) {
    if (!ok_ || pos > n_) return fail();
    pos_ = pos;
    return true;
  }
  bool skip(size_t k) { return ok_ && k <= n_ - pos_ ? (pos_ += k, true) : fail(); }
  bool u8(uint8_t& v) {
    if (!need(1)) return false;
    v = p_[pos_++];
    return true;
  }
  bool be16(uint16_t& v) { return take(2) ? (v = get_be16(p_ + pos_ - 2), true) : false; }
  bool le16(uint16_t& v) { return take(2) ? (v = get_le16(p_ + pos_ - 2), true) : false; }
  bool be32(uint32_t& v) { return take(4) ? (v = get_be32(p_ + pos_ - 4), true) : false; }
  bool le32(uint32_t& v) { return take(4) ? (v = get_le32(p_ + pos_ - 4), true) : false; }
  // A view of the next k bytes; empty (and the reader bad) when fewer remain.
  std::span<const uint8_t> bytes(size_t k) {
    if (!take(k)) return {};
    return {p_ + pos_ - k, k};
  }

 private:
  bool need(size_t k) { return ok_ && k <= n_ - pos_ ? true : fail(); }
  bool take(size_t k) { return need(k) ? (pos_ += k, true) : false; }
  bool fail() {
    ok_ = false;
    return false;
  }
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace devlib
