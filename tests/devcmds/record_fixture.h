// Small helpers that build network-data records for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "devlib/common/netdata.h"

namespace devcmds_test {

struct Net4 {
  int32_t a, b, c, d;
};

// Starts as an all-zero block of kCommonBlockSize bytes. Each setter writes its own fields in
// place and returns the record, so calls can be chained and fields not set stay zero.
class Record {
 public:
  Record() : bytes_(devlib::kCommonBlockSize, 0) {}

  Record& own(Net4 ip, int32_t la) {
    put4(devlib::cb::IP, ip);
    devlib::cb_put(data(), devlib::cb::LA, la);
    return *this;
  }
  // The value pa goes 16 bytes into the destination entry, right after the four 4-byte parts that
  // put4 writes.
  Record& dest(size_t i, Net4 ip, int32_t pa) {
    size_t off = devlib::cb_dest(i);
    put4(off, ip);
    devlib::cb_put(data(), off + 16, pa);
    return *this;
  }
  Record& monitor(Net4 ip) {
    put4(devlib::cb::PALWYN_IP, ip);
    return *this;
  }
  Record& ports(int32_t mine, int32_t remote) {
    devlib::cb_put(data(), devlib::cb::MYPORT, mine);
    devlib::cb_put(data(), devlib::cb::REMOTEPORT, remote);
    return *this;
  }
  // Entry n is spread over three tables, so all three are written with the same index to keep one
  // route together.
  Record& route(size_t n, Net4 net, Net4 gw, Net4 mask) {
    put4(devlib::cb_route(devlib::cb::DESTNET_ADR, n), net);
    put4(devlib::cb_route(devlib::cb::GWT_ADR, n), gw);
    put4(devlib::cb_route(devlib::cb::ATEMSK_ADR, n), mask);
    return *this;
  }
  Record& mask(Net4 m) {
    put4(devlib::cb::MSK_ADR, m);
    return *this;
  }
  // The index is not checked here, so off has to stay below kCommonBlockSize.
  Record& byte(size_t off, uint8_t v) {
    bytes_[off] = v;
    return *this;
  }

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  std::vector<uint8_t>& bytes() { return bytes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void put4(size_t off, Net4 v) {
    devlib::cb_put(data(), off, v.a);
    devlib::cb_put(data(), off + 4, v.b);
    devlib::cb_put(data(), off + 8, v.c);
    devlib::cb_put(data(), off + 12, v.d);
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace devcmds_test
