// The demo device: a TQ-5180 whose thirteen slots hold a setup each and the
// maintenance information a unit in service would show. Setups are written
// through the libraries' own write code (network data, channel blocks), so
// that the device memory is laid out exactly as a write from the program
// leaves it; maintenance data is put where the device keeps it.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/zgpkg/certdir.h"
#include "app/zgpkg/journal.h"
#include "app/zgpkg/record.h"
#include "app/zgpkg/xfer.h"
#include "devlib/common/bytes.h"
#include "devlib/common/history_ring.h"
#include "devlib/common/lan_frame.h"
#include "devlib/common/link.h"
#include "devlib/common/maint_records.h"
#include "devlib/common/netdata.h"
#include "devlib/common/netdata_io.h"
#include "devlib/common/setupblk.h"
#include "platform/atomicfile.h"
#include "platform/zipfile.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/handlers/xfer.h"

#ifndef KIPTEL_DEVSIM_STAGE
#define KIPTEL_DEVSIM_STAGE "."
#endif

namespace devsim {

const std::array<DemoSlot, kDemoSlotCount> kDemoSlots = {{
    {0, 1, "McuMu.def", 4, "MCU", 1},
    {1, 0, "LvuBsc.def", 3, "LVU-BSC", 4},
    {2, 1, "LvuMu.def", 4, "LVU-MU", 4},
    {3, 2, "LvuLapb.def", 1, "LVU-LAPB", 4},
    {4, 3, "LvuEtc.def", 3, "LVU-BSC", 4},
    {5, 4, "LvuX25.def", 1, "LVU-X25", 1},
    {6, 5, "LvuX25A.def", 1, "LVU-X25A", 4},
    {7, 6, "C_CAFIS.def", 1, "LVU-BKH", 4},
    {8, 7, "Sdlc.def", 1, "LVU-SDLC", 4},
    {9, 8, "htuZtcp.def", 1, "HTU-ZTCP", 4},
    {10, 81, "htuZtcp.def", 1, "HTU-ZTEP", 4},
    {11, 82, nullptr, 0, "HTU-CSTM", 0},
    {12, 83, "Ztls.def", 1, "HTU-ZTLS", 4},
}};

namespace {

using Bytes = std::vector<uint8_t>;
using devlib::cb_put;
namespace cb = devlib::cb;

constexpr uint16_t kSeg = devlib::kNetSegment;

// Byte 358 of a channel image: bit 1 ARP table control on, bit 2 window
// flow control on (copies of the network data's bytes).
constexpr size_t kChFlags = 358;
constexpr uint8_t kChArpTableOn = 0x02;
constexpr uint8_t kChWindowFlowOn = 0x04;

uint8_t bcd(int v) { return static_cast<uint8_t>((v / 10 % 10) << 4 | (v % 10)); }

// Eight characters, blank-filled (the device's text fields).
void put_text(uint8_t* p, const char* text) {
  for (size_t i = 0; i < 8; ++i) p[i] = ' ';
  for (size_t i = 0; i < 8 && text[i]; ++i) p[i] = static_cast<uint8_t>(text[i]);
}

// ---- setups -------------------------------------------------------------------

// Column 0 of a definition file: items are hexadecimal bytes separated by
// commas or line ends (blanks and double quotes around them ignored), in
// groups of `columns`, group k describing byte k.
Bytes definition_column0(const std::string& path, int columns, size_t size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("devsim demo: no definition file " + path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Bytes out(size, 0);
  size_t item = 0, start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(",\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string field = text.substr(start, end - start);
    const bool line_end = end < text.size() && text[end] != ',';
    // A line end right after a comma or another line end separates nothing.
    const bool blank = field.find_first_not_of(" \t\"") == std::string::npos;
    if (!(blank && line_end)) {
      if (item % static_cast<size_t>(columns) == 0 && item / static_cast<size_t>(columns) < size) {
        unsigned v = 0;
        for (char c : field) {
          if (c == ' ' || c == '\t' || c == '"') continue;
          if (!std::isxdigit(static_cast<unsigned char>(c))) break;
          v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                                          : std::toupper(c) - 'A' + 10);
          if (v > 0xFF) throw std::runtime_error("devsim demo: value above FF in " + path);
        }
        out[item / static_cast<size_t>(columns)] = static_cast<uint8_t>(v);
      }
      ++item;
    }
    start = end + 1;
  }
  return out;
}

void put_addr(uint8_t* rec, size_t off, std::array<int, 4> a) {
  for (size_t k = 0; k < 4; ++k) cb_put(rec, off + 4 * k, a[k]);
}

void put_dest(uint8_t* rec, size_t i, std::array<int, 4> a, int pa) {
  put_addr(rec, devlib::cb_dest(i), a);
  cb_put(rec, devlib::cb_dest(i) + 16, pa);
}

// The slot's network data: own address 172.16.1.(10 + slot)/24, one host per
// channel on its own network, a route to the centre's network, the
// monitoring device beside the unit, TCP and ARP settings.
Bytes common_block(const DemoSlot& d) {
  Bytes rec(devlib::kCommonBlockSize, 0);
  uint8_t* r = rec.data();
  put_addr(r, cb::IP, {172, 16, 1, 10 + d.slot});
  cb_put(r, cb::LA, 1);
  const bool zengin = d.protocol == 8 || d.protocol == 81 || d.protocol == 83;
  cb_put(r, cb::MYPORT, zengin ? 999 : 0);
  cb_put(r, cb::REMOTEPORT, zengin ? 999 : 0);
  if (d.protocol == 5) {
    // Four-channel boards: two destinations per channel from entry 16 c.
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < 2; ++i) put_dest(r, static_cast<size_t>(16 * c + i), {172, 16, 20 + c, 30 + i}, 0x40 + i);
  } else {
    const int n = d.slot == 0 ? 1 : 4;
    for (int c = 0; c < n; ++c) put_dest(r, static_cast<size_t>(c), {172, 16, 10 + c, 20 + d.slot}, 0x10 + c);
  }
  put_addr(r, devlib::cb_route(cb::DESTNET_ADR, 0), {10, 20, 0, 0});
  put_addr(r, devlib::cb_route(cb::GWT_ADR, 0), {172, 16, 1, 254});
  put_addr(r, devlib::cb_route(cb::ATEMSK_ADR, 0), {255, 255, 0, 0});
  put_addr(r, cb::MSK_ADR, {255, 255, 255, 0});
  put_addr(r, cb::PALWYN_IP, {172, 16, 1, 200});
  r[cb::TCP_DOUITSU] = 0x03;
  r[cb::TCP_BETSU] = 0x85;
  r[cb::TCP_RETRY_SU] = 5;
  // ARP table and window flow control on: the program stores on as 255
  // (0 is off; no other value is one its sheet can show).
  r[cb::ARP_TABLE] = 0xFF;
  r[cb::WINDOWS_FLOW] = 0xFF;
  devlib::put_le16(r + cb::WINDOWS_SIZE, 4096);
  r[cb::R_REQ_RETRY] = 3;
  r[cb::ARP_TABLE_SEND_NG] = 0;
  return rec;
}

// The main control unit's slot table (slot 0's first channel image, 16
// bytes per slot from byte 512 + 16 s) as the unit's boards fill it: every
// demo slot an active board of its own group with automatic restart, LVU (3)
// for the line boards and HTU (11) for the Zengin boards (the "HTU" of their
// board names); the line boards lead their channels to the fallback units 1
// and 2 (new table format: switch 129, channel total, unit and slot address
// per channel), the Zengin boards have no fallback switch (128).
void put_slot_table(Bytes& mcu) {
  for (const DemoSlot& d : kDemoSlots) {
    if (d.slot == 0) continue;
    uint8_t* e = mcu.data() + 512 + 16 * static_cast<size_t>(d.slot);
    const bool htu = std::string(d.board).rfind("HTU", 0) == 0;
    e[0] = htu ? 11 : 3;
    e[1] = 1;
    e[2] = static_cast<uint8_t>(d.slot);
    e[3] = 0;
    e[4] = 1;
    e[5] = htu ? 128 : 129;
    if (htu) continue;
    e[6] = static_cast<uint8_t>(d.channels);
    for (int n = 1; n <= d.channels; ++n) {
      e[5 + 2 * n] = static_cast<uint8_t>(1 + (d.slot - 1) / 4);
      e[6 + 2 * n] = static_cast<uint8_t>(4 * ((d.slot - 1) % 4) + n - 1);
    }
  }
}

// The channel images as the program's defaults make them (column 0 of the
// slot's definition file) and as its setup write adjusts them (byte 5: the
// channel's ACT entry; X.25 images name their destinations in records); the
// main control unit's first image holds the slot table.
std::vector<Bytes> channel_images(const DemoSlot& d, const std::string& def_dir) {
  std::vector<Bytes> images;
  if (!d.def_file) return images;
  const bool x25 = d.protocol == 4;
  const Bytes image = definition_column0(def_dir + "/" + d.def_file, d.def_columns, x25 ? 4096 : 1024);
  for (int c = 0; c < d.channels; ++c) {
    Bytes img = image;
    if (d.protocol == 5) {
      img[5] = static_cast<uint8_t>(0x10 * c + 1);
      img[devlib::kDestRecCountOff] = 2;
    } else if (x25) {
      img[5] = 1;
      img[devlib::kDestRecCountOff] = 4;
    } else {
      img[5] = static_cast<uint8_t>(c + 1);  // destinations differ: ACT entries 1 to 4
    }
    if (d.slot == 0 && c == 0) put_slot_table(img);
    // The first image's flag byte keeps the copies of the network data's
    // ARP table and window flow switches (both on, common_block) as the
    // program's network sheet keeps them; the Zengin images are laid out
    // otherwise.
    const bool zengin = d.protocol == 8 || d.protocol == 81 || d.protocol == 83;
    if (c == 0 && !zengin) img[kChFlags] |= kChArpTableOn | kChWindowFlowOn;
    images.push_back(std::move(img));
  }
  return images;
}

// A link that hands every request to the simulator in this process: the
// libraries' request code without a connection.
class DirectLink final : public devlib::Link {
 public:
  DirectLink(Simulator& sim, int slot) : sim_(sim), slot_(slot) {}
  const devlib::LinkProfile& profile() const override { return devlib::kLanProfile; }
  int32_t set_reply_wait(devlib::ReplyWait, std::chrono::milliseconds) override { return 0; }
  int32_t raise_line() override { return 0; }
  int32_t drop_line() override { return 0; }
  int32_t send(std::span<const uint8_t> message, int32_t, devlib::SendWait, bool) override {
    pending_ = sim_.answer(slot_, message);
    return 0;
  }
  int32_t receive(std::span<const uint8_t> request, int32_t, devlib::Reply& reply, devlib::Match match) override {
    if (pending_.empty()) {
      reply.clear();
      return devlib::rc::kNoReply;
    }
    devlib::LanFrameDecoder frame;
    frame.feed(devlib::lan_encode(pending_));
    pending_.clear();
    return devlib::judge_lan_reply(frame, request, match, reply);
  }
  void pause(std::chrono::milliseconds) override {}

 private:
  Simulator& sim_;
  int slot_;
  Bytes pending_;
};

void check(int32_t rc, const DemoSlot& d, const char* what) {
  if (rc != 0)
    throw std::runtime_error("devsim demo: slot " + std::to_string(d.slot) + " " + what + " failed with " +
                             std::to_string(rc));
}

DemoSetup write_setup(Simulator& sim, const DemoSlot& d, const std::string& def_dir) {
  DemoSetup setup;
  setup.slot = d;
  setup.common_block = common_block(d);
  setup.images = channel_images(d, def_dir);
  // The unit's own MAC address, which a network-data write reads back.
  const uint8_t mac[6] = {0x00, 0x80, 0x4C, 0x51, 0x80, static_cast<uint8_t>(d.slot)};
  sim.memory(d.slot).write(kSeg, devlib::kMacOff, mac);

  DirectLink link(sim, d.slot);
  uint8_t* rec = setup.common_block.data();
  if (d.protocol == 5) {
    check(devlib::set_net_data_x25a(link, d.slot, 5, 4, rec), d, "network data");
    for (int c = 0; c < d.channels; ++c)
      check(devlib::set_com_data_x25a(link, d.slot, c, 5, setup.images[static_cast<size_t>(c)].data(), rec), d,
            "channel");
  } else {
    const int x25 = d.protocol == 4 ? 1 : 0;
    check(devlib::set_net_data(link, d.slot, x25, 1, rec), d, "network data");
    for (int c = 0; c < d.channels; ++c)
      check(devlib::set_com_data(link, d.slot, c, x25, setup.images[static_cast<size_t>(c)].data(), rec), d,
            "channel");
  }
  return setup;
}

// ---- maintenance information --------------------------------------------------

struct ErrorEntry {
  int h, m, s;
  const char* sym1;
  const char* sym2;
  uint8_t item9, result;
  uint16_t code, terminal;
  Bytes detail;  // 2e bytes
};

// A morning's error log: line errors, a time-out, recoveries.
std::vector<ErrorEntry> error_entries(int slot) {
  const uint16_t t = static_cast<uint16_t>(0x0100 + slot);
  const uint16_t t1 = static_cast<uint16_t>(t + 1), t2 = static_cast<uint16_t>(t + 2);
  return {
      {8, 59, 58, "SYS", "INI", 0x00, 1, 0x0001, 0x0000, {}},
      {9, 0, 2, "LIN", "CH1", 0x01, 1, 0x1001, t, {0x00, 0x01}},
      {9, 12, 40, "LIN", "CH2", 0x02, 0, 0x2103, t1, {0x21, 0x03, 0x00, 0x10}},
      {9, 12, 41, "LIN", "CH2", 0x02, 2, 0x2104, t1, {0x21, 0x04}},
      {10, 5, 17, "TRM", "TMO", 0x03, 0, 0x3010, 0x0C01, {0x30, 0x10, 0x00, 0x05, 0x00, 0x00}},
      {10, 5, 47, "TRM", "RCV", 0x03, 1, 0x3011, 0x0C01, {0x30, 0x11}},
      {11, 30, 0, "LAN", "ARP", 0x04, 2, 0x4002, 0x0000, {0xAC, 0x10, 0x01, 0xFE}},
      {13, 45, 9, "LIN", "CH3", 0x01, 0, 0x1205, t2, {0x12, 0x05, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03}},
      {13, 45, 30, "LIN", "CH3", 0x01, 1, 0x1001, t2, {}},
      {15, 20, 11, "MEM", "CHK", 0x05, 2, 0x5001, 0x0000, {0x50, 0x01, 0x3E, 0x40}},
  };
}

// The 16 bytes (and 2e detail bytes) of one entry as the device keeps it.
Bytes error_entry(const ErrorEntry& e) {
  Bytes b(16, 0);
  b[0] = bcd(e.h), b[1] = bcd(e.m), b[2] = bcd(e.s);
  for (size_t i = 0; i < 3; ++i) b[3 + i] = static_cast<uint8_t>(e.sym1[i]), b[6 + i] = static_cast<uint8_t>(e.sym2[i]);
  b[9] = e.item9, b[10] = e.result;
  devlib::put_be16(&b[11], e.code);
  devlib::put_be16(&b[13], e.terminal);
  b[15] = static_cast<uint8_t>(e.detail.size() / 2);
  b.insert(b.end(), e.detail.begin(), e.detail.end());
  return b;
}

void put_error_log(Simulator& sim, int slot) {
  const auto entries = error_entries(slot);
  // Serial (F6): the entries one after the other from the reply's [16].
  Bytes serial;
  // LAN: the error-log memory, a ring of 455 entries of 36 bytes behind a
  // write pointer; the entries written so far from the ring's start.
  Bytes image(16384, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    const Bytes e = error_entry(entries[i]);
    serial.insert(serial.end(), e.begin(), e.end());
    std::copy(e.begin(), e.end(), image.begin() + static_cast<std::ptrdiff_t>(4 + 36 * i));
  }
  devlib::put_le16(image.data(), static_cast<uint16_t>(0x5000 + 4 + 36 * entries.size()));
  sim.memory(slot).values["errorlog"] = serial;
  sim.memory(slot).write(kSeg, 0x5000, image);
}

using Records = std::vector<Bytes>;

// A time-stamp record of the line traces (power on): marker bytes, then
// year, month, day, hour, minute, second in BCD.
Bytes power_on(uint8_t b0, uint8_t b1, size_t size) {
  Bytes r = {b0, b1, 0x24, 0x04, 0x15, 0x08, 0x58, 0x30};
  r.resize(size, 0);
  return r;
}

Records bsc_records(int slot) {
  Records r = {power_on(0xF5, 0xFF, 8)};
  for (int round = 0; round < 6; ++round) {
    const uint8_t d = static_cast<uint8_t>(0x30 + round + slot);
    Records step = {
        {0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // ENQ
        {0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00},  // ACK0
        {0x00, 0x02, 0x00, 0x00, 0x02, 0x41, d, 0x00},     // block
        {0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},  // ACK1
        {0x00, 0x01, 0x00, 0x00, 0x03, 0x42, d, 0x00},     // last block
        {0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00},  // ACK0
        {0x00, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // EOT
        {0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00},  // ENQ from the host
        {0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // ACK0
        {0x00, 0x00, 0x01, 0x00, 0x03, 0x30, d, 0x00},     // text
        {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // ACK1
        {0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00},  // EOT
    };
    r.insert(r.end(), step.begin(), step.end());
  }
  r.push_back({0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});  // time-out
  r.push_back({0x00, 0x13, 0x1B, 0x00, 0x00, 0x00, 0x00, 0x00});  // DR on, EOT DLE EOT
  return r;
}

Records mu_records(int slot) {
  auto rec = [](std::initializer_list<uint8_t> b) {
    Bytes r(b);
    r.resize(16, 0);
    return r;
  };
  const uint8_t d = static_cast<uint8_t>(0x30 + slot);
  Records r = {power_on(0xFF, 0xFF, 16), rec({0x00, 0x02})};
  for (int round = 0; round < 5; ++round) {
    r.push_back(rec({0x80, 0x00, 0x00, 0x00, 0x00, 0x10, 0x02, d, 0x31, 0x32}));  // 16 bytes sent
    r.push_back(rec({0x00, 0x00, 0x00, 0x08}));                                   // ACK received
    r.push_back(rec({0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x02, 0x41, 0x42, d}));  // 64 bytes received
    r.push_back(rec({0x00, 0x00, 0x80}));                                         // ACK sent
  }
  r.push_back(rec({0xFE, 0x00, 0x00, 0x09, 0x15, 0x30, 0x02, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x03}));
  r.push_back(rec({0x40}));                    // framing error
  r.push_back(rec({0x00, 0x00, 0x40, 0x02}));  // NAK sent, response time-out
  r.push_back(rec({0x00, 0x01}));              // DR off
  return r;
}

Records mcu_records() {
  return {
      {0x08, 0x58, 0x31, 0x10, 0x13, 0x08, 0x00, 0x00},  // monitoring started
      {0x08, 0x58, 0x32, 0x10, 0x34, 0x16, 0x01, 0x00},  // ping answered
      {0x09, 0x30, 0x00, 0x21, 0x12, 0x31, 0x45, 0x00},  // production down: backup runs
      {0x09, 0x31, 0x10, 0x21, 0x21, 0x32, 0x54, 0x00},  // production stand-by: back
      {0x12, 0x00, 0x00, 0x37, 0x78, 0x07, 0x00, 0x00},  // reset command
      {0x12, 0x00, 0x05, 0x41, 0x12, 0x02, 0x00, 0x00},  // stand-by
  };
}

// LAPB frames of a link set-up and a few information frames; X.25 lines use
// the same records.
Records lapb_records() {
  Records r = {power_on(0xFF, 0xFF, 8),
               {0x01, 0x01, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00},   // SABM P sent
               {0x01, 0x00, 0x00, 0x73, 0x00, 0x00, 0x00, 0x00}};  // UA F received
  for (int n = 0; n < 8; ++n) {
    const uint8_t vs = static_cast<uint8_t>(n % 8), vr = static_cast<uint8_t>(n % 8);
    const uint8_t next = static_cast<uint8_t>((n + 1) % 8);
    r.push_back({0x02, static_cast<uint8_t>(vr << 5 | next << 1 | 1), 0x00, static_cast<uint8_t>(vr << 5 | vs << 1),
                 0x10, 0x01, 0x00, static_cast<uint8_t>(n)});  // I sent
    r.push_back({0x02, static_cast<uint8_t>(vr << 5 | next << 1), 0x00, static_cast<uint8_t>(next << 5 | 0x01), 0x00,
                 0x00, 0x00, 0x00});  // RR received
  }
  r.push_back({0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});  // CRC error
  r.push_back({0x02, 0x10, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00});  // F-bit time-out, RR P
  return r;
}

Records sdlc_records(int slot) {
  const uint8_t a = static_cast<uint8_t>(0xC1 + slot % 8);
  Records r = {power_on(0xFF, 0xFF, 8),
               {0x00, 0x01, a, 0x93, 0x00, 0x00, 0x00, 0x00},   // SNRM P sent
               {0x00, 0x00, a, 0x73, 0x00, 0x00, 0x00, 0x00}};  // UA F received
  for (int n = 0; n < 8; ++n) {
    const uint8_t next = static_cast<uint8_t>((n + 1) % 8);
    r.push_back({0x01, static_cast<uint8_t>(n % 8 << 5 | 1), a, static_cast<uint8_t>(n % 8 << 5 | 0x11), 0x00, 0x00,
                 0x00, 0x00});  // RR P sent
    r.push_back({0x01, static_cast<uint8_t>(next << 5), a, static_cast<uint8_t>(n % 8 << 5 | n % 8 << 1 | 0x10),
                 0x2D, 0x00, 0x01, static_cast<uint8_t>(n)});  // I F received
  }
  r.push_back({0x21, 0x00, a, 0x00, 0x00, 0x00, 0x00, 0x00});  // CRC error
  r.push_back({0x01, 0x10, a, 0x11, 0x00, 0x00, 0x00, 0x00});  // time-out
  return r;
}

// X.25 packets of one call: restart, call, data both ways, clear.
Records x25_packets(int lcn) {
  const uint8_t l = static_cast<uint8_t>(lcn);
  Records r = {power_on(0xFF, 0xFF, 8),
               {0x00, 0x00, 0xFB, 0x00, 0x00, 0x89, 0x00, 0x01},  // restart request sent
               {0x00, 0x00, 0xFF, 0x00, 0x00, 0x09, 0x00, 0x01},  // restart confirmation
               {0x00, l, 0x0B, 0x00, 0x00, 0x89, 0x00, 0x05},     // call request
               {0x00, l, 0x0F, 0x00, 0x00, 0x09, 0x00, 0x06}};    // call connected
  for (int n = 0; n < 6; ++n) {
    const uint8_t s = static_cast<uint8_t>(n % 8), next = static_cast<uint8_t>((n + 1) % 8);
    r.push_back({0x10, l, static_cast<uint8_t>(s << 5 | s << 1), 0x12, static_cast<uint8_t>(0x30 + n), 0x89, 0x01,
                 static_cast<uint8_t>(n)});  // data sent
    r.push_back({0x00, l, static_cast<uint8_t>(next << 5 | 0x01), 0x00, 0x00, 0x09, 0x01,
                 static_cast<uint8_t>(n)});  // RR received
  }
  r.push_back({0x00, l, 0x13, 0x00, 0x00, 0x89, 0x02, 0x00});  // clear request
  r.push_back({0x00, l, 0x17, 0x00, 0x00, 0x09, 0x02, 0x01});  // clear confirmation
  return r;
}

constexpr uint16_t kTraceArea = 0x8000;  // the trace area's device address
constexpr size_t kAreaSize = 2048;

// F1 reply from [16]: the value (module 1), ring start S and ring end E
// (the whole area), then the trace area.
Bytes trace_reply(const Bytes& area) {
  Bytes out = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  devlib::put_be16(&out[4], kTraceArea);
  devlib::put_be16(&out[6], static_cast<uint16_t>(kTraceArea + kAreaSize - 1));
  out.insert(out.end(), area.begin(), area.end());
  return out;
}

// A line trace: a header of `header` bytes (the write position in its first two,
// counters after it) and the ring with `records` from its start.
Bytes ring_trace(const Records& records, size_t header, size_t p_advance, std::array<uint8_t, 10> counters = {}) {
  Bytes area(kAreaSize, 0);
  size_t at = header;
  for (const Bytes& r : records) {
    if (at + r.size() > kAreaSize - 16) break;  // keep an empty record after the last
    std::copy(r.begin(), r.end(), area.begin() + static_cast<std::ptrdiff_t>(at));
    at += r.size();
  }
  devlib::put_le16(area.data(), static_cast<uint16_t>(kTraceArea + at - p_advance));
  for (size_t i = 0; i < counters.size() && 2 + i < header; ++i) area[2 + i] = counters[i];
  return trace_reply(area);
}

// The packet trace (copied as it is): the packet ring and the state ring,
// each behind its write position; S is the address of data offset 8.
Bytes packet_trace(int lcn) {
  Bytes area(kAreaSize, 0);
  const Records packets = x25_packets(lcn);
  for (size_t i = 0; i < packets.size(); ++i)
    std::copy(packets[i].begin(), packets[i].end(), area.begin() + static_cast<std::ptrdiff_t>(8 + 8 * i));
  devlib::put_le16(area.data(), static_cast<uint16_t>(kTraceArea + 8 * packets.size()));
  const size_t states = 12;
  for (size_t i = 0; i < states; ++i) {
    const uint8_t st[8] = {0x00, static_cast<uint8_t>(lcn), static_cast<uint8_t>(1 + i % 7), static_cast<uint8_t>(i),
                           0x00, 0x09, 0x00, static_cast<uint8_t>(i)};
    std::copy(st, st + 8, area.begin() + static_cast<std::ptrdiff_t>(1048 + 8 * i));
  }
  devlib::put_le16(&area[1040], static_cast<uint16_t>(kTraceArea + 1040 + 8 * states));
  return trace_reply(area);
}

Records trm_records(int lcn) {
  Records r;
  for (int i = 0; i < 24; ++i)
    r.push_back({0x00, static_cast<uint8_t>(lcn), static_cast<uint8_t>(0x10 + i % 4), static_cast<uint8_t>(i), 0x00,
                 0x00, 0x09, static_cast<uint8_t>(i)});
  return r;
}

const std::array<uint8_t, 10> kLinkCounters = {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00};

// The line traces the maintenance read asks for, by the slot's protocol
// (board kind = protocol code): trace kind 5 + channel, for X.25 also the
// packet (7; 21 + c) and TRM (8; 37 + c) traces.
void put_traces(Simulator& sim, const DemoSlot& d) {
  auto& values = sim.memory(d.slot).values;
  auto put = [&](int kind, Bytes reply) { values["trace:" + std::to_string(kind)] = std::move(reply); };
  switch (d.protocol) {
    case 0:
    case 3:
    case 6:
      for (int c = 0; c < 4; ++c) put(5 + c, ring_trace(bsc_records(d.slot + c), 8, d.protocol == 3 ? 0 : 8));
      break;
    case 1:
      if (d.slot == 0) {
        put(5, ring_trace(mu_records(0), 32, 16));
        put(6, ring_trace(mcu_records(), 8, 8));
      } else {
        for (int c = 0; c < 4; ++c) put(5 + c, ring_trace(mu_records(d.slot + c), 32, 16));
      }
      break;
    case 2:
      for (int c = 0; c < 4; ++c) put(5 + c, ring_trace(lapb_records(), 16, 0, kLinkCounters));
      break;
    case 4:
      put(5, ring_trace(lapb_records(), 16, 0, kLinkCounters));
      put(7, packet_trace(1));
      put(8, ring_trace(trm_records(1), 8, 0));
      break;
    case 5:
      for (int c = 0; c < 4; ++c) {
        put(5 + c, ring_trace(lapb_records(), 16, 0, kLinkCounters));
        put(21 + c, packet_trace(1 + c));
        put(37 + c, ring_trace(trm_records(1 + c), 8, 0));
      }
      break;
    case 7:
      for (int c = 0; c < 4; ++c) put(5 + c, ring_trace(sdlc_records(d.slot + c), 16, 8, kLinkCounters));
      break;
    default:
      break;  // the Zengin boards keep their traces in archives
  }
}

// History: the last `entries` power-ons and program loads (up to the ring's
// 100), each with the program names then in use.
void put_history(Simulator& sim, const DemoSlot& d, int entries) {
  SlotMemory& mem = sim.memory(d.slot);
  const int n = std::clamp(entries, 0, static_cast<int>(devlib::kHistoryEntries));
  Bytes image(devlib::kHistoryImageSize, 0);
  devlib::put_le16(image.data(), static_cast<uint16_t>(0x3A20 + devlib::kHistoryEntrySize * static_cast<size_t>(n)));
  for (int i = 0; i < n; ++i) {
    uint8_t* e = image.data() + devlib::kHistoryHeaderSize + devlib::kHistoryEntrySize * static_cast<size_t>(i);
    const int day = 1 + (i * 9) % 28, month = 1 + (i * 9) / 28 % 12;
    const uint8_t when[6] = {bcd(24), bcd(month), bcd(day), bcd(8 + i % 3), bcd(i * 7 % 60), bcd(i * 13 % 60)};
    std::copy(when, when + 6, e);
    e[6] = static_cast<uint8_t>(i % 3 == 2 ? 0x02 : 0x01);  // S1: power on / program load
    e[7] = static_cast<uint8_t>(i % 4);
    put_text(e + 8, d.board);
    put_text(e + 16, i < 8 ? "V03.20" : "V03.21");
    put_text(e + 24, "BOOT1");
    put_text(e + 32, "V01.05");
    put_text(e + 40, "BOOT2");
    put_text(e + 48, "V02.02");
  }
  mem.write(devlib::kHistorySegment, devlib::kHistoryFirst, image);
}

// History (twelve entries), operating time and the four version blocks.
void put_history_and_versions(Simulator& sim, const DemoSlot& d) {
  put_history(sim, d, 12);
  SlotMemory& mem = sim.memory(d.slot);
  uint8_t op[4];
  devlib::put_le32(op, static_cast<uint32_t>(86400 * (120 + 7 * d.slot) + 3600 * d.slot + 1234));
  mem.write(kSeg, 0x39B0, op);

  struct Module {
    const char* name;
    const char* version;
    const char* date;
  };
  const Module modules[4] = {{"PRG1", "V03.21", "24/03/05"},
                             {"PRG2", "V03.21", "24/03/05"},
                             {"BOOT1", "V01.05", "22/11/18"},
                             {"BOOT2", "V02.02", "23/06/30"}};
  for (size_t k = 0; k < 4; ++k) {
    uint8_t block[32];
    put_text(block, "TQ-5180");
    put_text(block + 8, (std::string(d.board).substr(0, 3) + "-" + modules[k].name).c_str());
    put_text(block + 16, modules[k].version);
    put_text(block + 24, modules[k].date);
    mem.write(devlib::kVersionSegments[k], 0x0000, block);
  }
}

// The extended-parameter package of a Zengin TCP/IP or custom board
// ("ExParamete.zip"), as the setup read fetches it: a plain "system.conf"
// (no password files) with the board's line options, two users of its
// incoming authentication and two destinations of its outgoing calls (file
// version 3: each with its KOB login), or the custom board's parameter
// lines.
Bytes package(const DemoSlot& d) {
  const std::string text = d.protocol == 82 ? "filever=1\nprotocol=CUSTOM\nline=1,19200,8,N,1\ntimer=30\n"
                                            : "filever=3\n"
                                              "in_opt1=CHAP,ON,ON,OFF,0.0.0.0,0\n"
                                              "in_opt2=CHAP,ON,ON,OFF,0.0.0.0,0\n"
                                              "in_opt3=BOTH,OFF,OFF,ON,10.20.1.5,1\n"
                                              "in_opt4=CHAP,ON,ON,OFF,0.0.0.0,0\n"
                                              "in_auth=1,kobuser01,pass0001\n"
                                              "in_auth=2,kobuser02,pass0002\n"
                                              "out_remote=1,0312345678,10.20.1.5,5020,CHAP,,ON,ON,OFF,1,,"
                                              "KOBID-TOKYO-0001,kobpass1\n"
                                              "out_remote=2,0662345678,10.20.2.5,5020,PAP,,OFF,ON,OFF,0,,"
                                              "KOBID-OSAKA-0002,kobpass2\n";
  const std::pair<std::string, Bytes> members[] = {{"system.conf", Bytes(text.begin(), text.end())}};
  Bytes zip;
  if (kiptel::ZipWriteBuffer(members, zip) != kiptel::ZipError::None || zip.empty())
    throw std::runtime_error("devsim demo: the package could not be packed");
  return zip;
}

// The journal settings a journal-transfer board (code 81) keeps: the journal
// cipher key and the logins of the two journal servers, in the text the
// program sends it. The simulator hands it out encrypted under the key agreed
// for each journal request.
std::string journal_text() {
  return kiptel::JtsText({"demojournal2024", "jnlftp01", "jnlftp02", "jnlpass01", "jnlpass02"});
}

// A work folder of its own, removed with what it holds.
class WorkFolder {
 public:
  WorkFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "devsim-demo-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("devsim demo: no work folder");
    path_ = name;
  }
  ~WorkFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A certificate-shaped text (not a real certificate: the demo board only
// stores and returns its files).
std::string demo_certificate(const std::string& subject) {
  return "-----BEGIN CERTIFICATE-----\nKiptel2 demo " + subject + "\n-----END CERTIFICATE-----\n";
}

// The package of a TLS board (code 83) as the program's own package write
// makes it: "system.conf" with the board's TLS settings (a revocation list,
// two cipher suites of the first server certificate, one remote) and
// "cert.zip" with the server, CA and client certificates and the generated
// revocation-list and cipher-suite texts; plain (no password files).
Bytes tls_package(const DemoSlot& d) {
  WorkFolder work;
  const std::filesystem::path temp = work.path() / "Temp", certs = work.path() / "Cert";
  std::filesystem::create_directory(temp);
  auto data = std::make_unique<kiptel::ZgPackageData>();
  std::array<kiptel::ZgCryptStateEntry, 16> crypt{};
  kiptel::ZtlsExtRecord& rec = data->ztls[static_cast<size_t>(d.slot)];
  kiptel::InitExpParamTlsRecord(rec);
  rec.Crl[0] = {"http://crl.example.jp/demo-ca.crl", 60, 3};
  rec.ServerCertBlocks[0].Suites[0] = {"TLS_AES_256_GCM_SHA384", -1};
  rec.ServerCertBlocks[0].Suites[1] = {"TLS_AES_128_GCM_SHA256", -1};
  rec.Remote[0].Phone = "0312345678";
  rec.Remote[0].Address = {10, 20, 1, 5};
  rec.Remote[0].Port = "5001";

  const kiptel::CertFolders folders = kiptel::CertFoldersOf(certs, d.slot);
  if (!kiptel::MakeUnitCertFolder(folders, certs)) throw std::runtime_error("devsim demo: no certificate folders");
  const std::pair<std::filesystem::path, std::string> files[] = {
      {folders.scert1 / "server.pem", demo_certificate("server certificate")},
      {folders.rcert / "ca.pem", demo_certificate("CA certificate")},
      {folders.ccert1 / "client.pem", demo_certificate("client certificate")}};
  for (const auto& [path, text] : files)
    if (!kiptel::WriteFileAtomic(path, text)) throw std::runtime_error("devsim demo: " + path.string());

  kiptel::ZgXferCtx c;
  c.tempDir = temp;
  c.certRoot = certs;
  c.data = data.get();
  c.crypt = &crypt;
  Bytes archive;
  if (kiptel::ZtlsMakeArchive(c, d.slot, archive) != 0 || archive.empty())
    throw std::runtime_error("devsim demo: the TLS package could not be made");
  return archive;
}

// ---- the Zengin boards' maintenance archives ----------------------------------

Bytes zip_of(std::initializer_list<std::pair<std::string, Bytes>> list) {
  const std::vector<std::pair<std::string, Bytes>> members(list);
  Bytes zip;
  if (kiptel::ZipWriteBuffer(members, zip) != kiptel::ZipError::None || zip.empty())
    throw std::runtime_error("devsim demo: a maintenance archive could not be packed");
  return zip;
}

Bytes text_bytes(const std::string& t) { return Bytes(t.begin(), t.end()); }

// One record of the boards' trace file (the first trace format, as morvask
// reads it): data length, time, event kind, number and code, size, data.
void put_trace_record(Bytes& out, uint32_t time, char kind, uint8_t number, uint8_t code, const Bytes& data) {
  const size_t at = out.size();
  out.resize(at + 11);
  devlib::put_le16(&out[at], static_cast<uint16_t>(data.size()));
  devlib::put_le32(&out[at + 2], time);
  out[at + 6] = static_cast<uint8_t>(kind);
  out[at + 7] = number;
  out[at + 8] = code;
  devlib::put_le16(&out[at + 9], static_cast<uint16_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// A morning of the board's line: the centre connects, file transfers run
// both ways (Zengin TCP/IP messages), a time-out, the centre disconnects.
Bytes zengin_trace(const DemoSlot& d) {
  Bytes out = {0x00, 0x00};
  uint32_t t = 1713171600u + 60u * static_cast<uint32_t>(d.slot);  // 2024-04-15 09:00 UTC
  const uint8_t ch = 1;
  put_trace_record(out, t, 'A', ch, 0, {10, 20, 1, 5, 0x13, 0x89});  // connection received
  for (int round = 0; round < 6; ++round) {
    t += 7;
    Bytes msg(128);
    for (size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<uint8_t>(0x30 + (i + static_cast<size_t>(round)) % 10);
    msg[0] = 0x10;
    msg[1] = static_cast<uint8_t>(round);
    put_trace_record(out, t, 'B', ch, 0, msg);      // data received
    put_trace_record(out, t, 'N', ch, 0, {0x11, static_cast<uint8_t>(round), 0x00, 0x00});  // answer sent
  }
  put_trace_record(out, t + 30, 'T', ch, 2, {});    // timer 2 ran out
  put_trace_record(out, t + 31, 'M', ch, 0, {});    // disconnect command
  put_trace_record(out, t + 31, 'C', ch, 0, {});    // disconnection done
  return out;
}

// The log and trace archive ("LogTrace"): the board's log text and its trace
// file.
Bytes log_trace_archive(const DemoSlot& d) {
  std::string log;
  const char* lines[] = {"09:00:00 INF line up", "09:00:02 INF connection from 10.20.1.5:5001",
                         "09:00:44 WRN timer 2 expired", "09:00:45 INF disconnected by peer"};
  for (const char* line : lines) log += std::string(line) + " (" + d.board + ")\r\n";
  return zip_of({{"errlog.txt", text_bytes(log)}, {"trace.trc", zengin_trace(d)}});
}

// The internal information ("InternalInfo"): the board's state as text.
Bytes internal_info_archive(const DemoSlot& d) {
  const std::string text = std::string("board=") + d.board + "\r\nslot=" + std::to_string(d.slot) +
                           "\r\nprotocol=" + std::to_string(d.protocol) +
                           "\r\nip=172.16.1." + std::to_string(10 + d.slot) +
                           "\r\nsessions=1\r\nbuffers_free=248/256\r\nuptime=120d03h20m\r\n";
  return zip_of({{"internal.txt", text_bytes(text)}});
}

// The core dump ("st_dump"): a memory image of the board (its setup blocks).
Bytes core_dump_archive(Simulator& sim, const DemoSlot& d) {
  Bytes image = sim.memory(d.slot).read(kSeg, 0x0000, 0x4000);
  const std::string head = std::string("ST_DUMP ") + d.board;
  image.insert(image.begin(), head.begin(), head.end());
  return zip_of({{"st_dump.bin", image}});
}

// The clock: the local time when the simulator starts.
void put_clock(Simulator& sim, int slot) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const uint8_t clock[6] = {bcd(t.tm_year % 100), bcd(t.tm_mon + 1), bcd(t.tm_mday),
                            bcd(t.tm_hour),       bcd(t.tm_min),     bcd(t.tm_sec)};
  sim.memory(slot).write(kSeg, 0x0005, clock);
}

}  // namespace

std::string demo_definition_folder() { return KIPTEL_DEVSIM_STAGE; }

void put_demo_history(Simulator& sim, int slot, int entries) {
  for (const DemoSlot& d : kDemoSlots)
    if (d.slot == slot) put_history(sim, d, entries);
}

std::vector<DemoSetup> load_demo(Simulator& sim, const std::string& def_dir) {
  std::vector<DemoSetup> setups;
  for (const DemoSlot& d : kDemoSlots) {
    setups.push_back(write_setup(sim, d, def_dir));
    put_clock(sim, d.slot);
    put_history_and_versions(sim, d);
    DemoSetup& setup = setups.back();
    const bool zengin = d.protocol == 8 || d.protocol == 81 || d.protocol == 82 || d.protocol == 83;
    if (zengin) {
      setup.package = d.protocol == 83 ? tls_package(d) : package(d);
      sim.memory(d.slot).values[xfer::kPackageOut] = setup.package;
    }
    if (zengin) {
      // The maintenance information of a Zengin board is its archives: the
      // log and trace archive by block transfer (serial) and by TFTP, the
      // internal information and the core dump by TFTP.
      setup.log_trace = log_trace_archive(d);
      setup.internal_info = internal_info_archive(d);
      setup.core_dump = core_dump_archive(sim, d);
      auto& v = sim.memory(d.slot).values;
      v[xfer::kMainteOut] = setup.log_trace;
      v[xfer::tftp_serve_key(2)] = setup.log_trace;
      v[xfer::tftp_serve_key(3)] = setup.internal_info;
      v[xfer::tftp_serve_key(6)] = setup.core_dump;
    }
    if (d.protocol == 81) {
      setup.journal = journal_text();
      sim.memory(d.slot).values[xfer::kJournalText] = Bytes(setup.journal.begin(), setup.journal.end());
    }
    if (!zengin) {
      put_error_log(sim, d.slot);
      put_traces(sim, d);
    }
  }
  return setups;
}

}  // namespace devsim
