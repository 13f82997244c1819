// Network-data exports.
#include "devlib/common/netdata_io.h"

#include <cstring>
#include <memory>
#include <vector>

#include "devlib/common/device_message.h"
#include "devlib/common/memory.h"
#include "devlib/common/nacact.h"

namespace devlib {

// Moves the network areas between the device and a CommonBlock, or reads one table, with a line
// session per export. A read collects the areas in a local image, publishes it in the static image
// shared by all callers, then converts it to the record. A write works out its whole plan before
// opening the line, clears the old areas, and then sends addresses, tables, routes and single
// bytes. The first failing step ends the call.
NetImage& net_image() {
  static NetImage image;
  return image;
}

namespace {

// Reads every network area into img, in the order of the link's library.
int32_t read_net_areas(Link& link, int32_t slot, NetImage& img) {
  struct Step {
    uint16_t off;
    size_t size;
    uint8_t* dst;
  };
  std::vector<Step> own = {{kOwnAddrOff, 2, img.own}};
  std::vector<Step> mac = {{kMacOff, 6, img.mac}};
  std::vector<Step> tables = {{kActOff, kTableAreaSize, img.act},
                              {kNacOff, kTableAreaSize, img.nac},
                              {kGatewayOff, kGatewayAreaSize, img.gateway},
                              {kMonitorOff, 2, img.monitor}};
  std::vector<Step> ports = {{kMyPortOff, 2, img.myport}, {kRemotePortOff, 2, img.remoteport}};
  std::vector<Step> order;
  auto add = [&](const std::vector<Step>& v) { order.insert(order.end(), v.begin(), v.end()); };
  // Only the place of the ports differs: after the tables on a serial link, right after the own
  // address otherwise. The single bytes come last on both.
  if (link.profile().kind == LinkKind::kSerial) {
    add(own), add(mac), add(tables), add(ports);
  } else {
    add(own), add(ports), add(mac), add(tables);
  }
  for (size_t i = 0; i < 8; ++i)
    order.push_back({kNetByteFields[i].dev, kNetByteFields[i].width, img.bytes + net_byte_pos(i)});
  // A failure leaves img partly filled, so the caller must not use it unless 0 comes back.
  for (const Step& s : order)
    if (int32_t rc = read_mem(link, slot, 0, kNetSegment, s.off, s.size, s.dst)) return rc;
  return 0;
}

int32_t get_net_common(Link& link, int32_t slot, bool layout_x25, bool x25a, uint8_t* rec) {
  const int32_t b = base::kGetNetData;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  auto img = std::make_unique<NetImage>();
  if (int32_t rc = read_net_areas(link, slot, *img)) return b + rc;
  // Published only after every read has succeeded, so a failed read leaves both the earlier image
  // and the caller's record as they were.
  net_image() = *img;
  net_image_to_record(*img, slot, layout_x25 || x25a, rec);
  return with_base(b, line.close());
}

// Steps of a network-data write after the plan has been accepted.
int32_t write_net(Link& link, int32_t slot, const NetWritePlan& plan, uint8_t* rec) {
  const LinkProfile& p = link.profile();
  auto reply = std::make_unique<Reply>();

  // One zero buffer serves all ranges, so kMaxTransfer must cover the largest: 0x1E50 to 0x264F,
  // 2,048 bytes.
  std::vector<uint8_t> zeros(kMaxTransfer, 0);
  for (const auto& r : kNetClearRanges) {
    // Both bounds are inclusive, hence the 1: 0x0C50 to 0x0F4F is 768 bytes, the whole ACT area.
    size_t n = size_t(r[1] - r[0] + 1);
    if (int32_t rc = write_mem(link, slot, 0, kNetSegment, r[0], {zeros.data(), n}, SendWait::kLong)) return rc;
  }

  // LA comes from the plan and not from the record. The ports can be copied as they stand because
  // the record is little-endian and its first two bytes are the low ones.
  const uint8_t own[2] = {plan.la, uint8_t(cb_get(rec, cb::IP + 12))};
  const uint8_t myport[2] = {rec[cb::MYPORT], rec[cb::MYPORT + 1]};
  const uint8_t remote[2] = {rec[cb::REMOTEPORT], rec[cb::REMOTEPORT + 1]};
  if (int32_t rc = write_mem(link, slot, 0, kNetSegment, kOwnAddrOff, own)) return rc;
  if (int32_t rc = write_mem(link, slot, 0, kNetSegment, kMyPortOff, myport)) return rc;
  if (int32_t rc = write_mem(link, slot, 0, kNetSegment, kRemotePortOff, remote)) return rc;

  auto f0 = [&](uint8_t sub, uint16_t count, std::span<const uint8_t> entries) {
    return exchange(link, make_net_data(p, sub, count, entries), slot, *reply);
  };
  // The NAC list goes out before the ACT entries, which refer to it by index. Entries are 4 bytes,
  // so 3 networks make 12 bytes.
  if (int32_t rc = f0(kNetSubNac, uint16_t(plan.nac_count), {plan.nac_list, 4 * size_t(plan.nac_count)}))
    return rc;
  uint8_t mask[4];
  for (size_t k = 0; k < 4; ++k) mask[k] = uint8_t(cb_get(rec, cb::MSK_ADR + 4 * k));
  if (int32_t rc = f0(kNetSubMask, p.kind == LinkKind::kSerial ? 0xFF01 : 0x0001, mask)) return rc;
  uint8_t routes[kRoutes * 16];
  for (size_t n = 0; n < kRoutes; ++n) {
    uint8_t* r = routes + 16 * n;
    for (size_t k = 0; k < 4; ++k) {
      r[k] = uint8_t(cb_get(rec, cb_route(cb::DESTNET_ADR, n) + 4 * k));
      r[4 + k] = uint8_t(cb_get(rec, cb_route(cb::GWT_ADR, n) + 4 * k));
      r[8 + k] = uint8_t(cb_get(rec, cb_route(cb::ATEMSK_ADR, n) + 4 * k));
    }
    // These four bytes are the same for every route and have no record field; reading a route back
    // skips them too.
    r[12] = 0x00, r[13] = 0x00, r[14] = 0x01, r[15] = 0x01;
  }
  if (int32_t rc = f0(kNetSubRoutes, kRoutes, routes)) return rc;
  // Unlike the NAC list, each ACT entry travels in its own message with a count of 1. It carries
  // its entry number, so gaps in the numbering do no harm.
  for (int32_t i = 0; i < plan.act_count; ++i)
    if (int32_t rc = f0(kNetSubAct, 0x0001, {plan.act_list + 4 * i, 4})) return rc;

  for (size_t blk = 0; blk < 4; ++blk) {
    uint8_t v;
    switch (plan.channel_byte_mode) {
      case 1: v = 5; break;
      case 2: v = uint8_t(blk + 1); break;
      case 3: v = 1; break;
      // This continues the block loop, so mode 0 goes through all four blocks without writing.
      default: continue;
    }
    if (plan.channel_byte_mode == 3 && blk > 0) break;
    // Byte 5 of each block: mode 2 writes 1, 2, 3 and 4 to 0xF005, 0xF405, 0xF805 and 0xFC05.
    uint16_t off = uint16_t(kSetupBlockOff + kSetupBlockSize * blk + 5);
    if (int32_t rc = write_mem(link, slot, 2, kNetSegment, off, {&v, 1})) return rc;
  }

  // Must follow the clearing, whose first range starts at this very offset and would wipe the
  // value.
  if (int32_t rc = write_mem(link, slot, 0, kNetSegment, kMonitorOff, plan.monitor)) return rc;
  uint8_t mac[6];
  // The MAC address is only read, never written to the device. It waits in a local buffer so that
  // a failure in the writes below leaves the record unchanged.
  if (int32_t rc = read_mem(link, slot, 0, kNetSegment, kMacOff, sizeof mac, mac)) return rc;
  for (const NetByteField& f : kNetByteFields)
    if (int32_t rc = write_mem(link, slot, 0, kNetSegment, f.dev, {rec + f.rec, f.width})) return rc;
  // The record takes the device's MAC address once the whole write succeeded.
  std::memcpy(rec + cb::MAC_ADR, mac, sizeof mac);
  return 0;
}

int32_t set_net_common(Link& link, int32_t slot, uint8_t* rec, const NetWritePlan& plan) {
  const int32_t b = base::kSetNetData;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  if (int32_t rc = write_net(link, slot, plan, rec)) return b + rc;
  return with_base(b, line.close());
}

int32_t read_table(Link& link, int32_t b, int32_t slot, uint16_t off, uint8_t* table) {
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  uint8_t area[kTableAreaSize];
  if (int32_t rc = read_mem(link, slot, 0, kNetSegment, off, sizeof area, area)) return b + rc;
  // Drops entry 0, so the caller's 765 bytes begin with entry 1. The local area keeps the caller's
  // table untouched when the read fails.
  std::memcpy(table, area + 3, kTableAreaSize - 3);
  return with_base(b, line.close());
}

}  // namespace

// Opens no session of its own, unlike the exports, so the line is the caller's concern.
int32_t read_nac_act_images(Link& link, int32_t slot) {
  // Both tables change together or not at all.
  uint8_t nac[kTableAreaSize], act[kTableAreaSize];
  if (int32_t rc = read_mem(link, slot, 0, kNetSegment, kNacOff, kTableAreaSize, nac)) return rc;
  if (int32_t rc = read_mem(link, slot, 0, kNetSegment, kActOff, kTableAreaSize, act)) return rc;
  NetImage& img = net_image();
  std::memcpy(img.nac, nac, sizeof nac);
  std::memcpy(img.act, act, sizeof act);
  return 0;
}

int32_t get_net_data(Link& link, int32_t slot, int32_t layout_x25, uint8_t* rec) {
  return get_net_common(link, slot, layout_x25 != 0, false, rec);
}

int32_t get_net_data_x25a(Link& link, int32_t slot, uint8_t* rec) {
  return get_net_common(link, slot, true, true, rec);
}

int32_t set_net_data(Link& link, int32_t slot, int32_t layout_x25, int32_t dest_differ, uint8_t* rec) {
  const int32_t b = base::kSetNetData;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  auto plan = std::make_unique<NetWritePlan>();
  bool lan = link.profile().kind == LinkKind::kLan;
  // The plan's codes already include their base, so none is added here. A refused record returns
  // before the line is opened.
  if (int32_t rc = plan_net_write(rec, slot, layout_x25, dest_differ, lan, plan.get())) return rc;
  return set_net_common(link, slot, rec, *plan);
}

int32_t set_net_data_x25a(Link& link, int32_t slot, int32_t kind, int32_t groups, uint8_t* rec) {
  const int32_t b = base::kSetNetData;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  auto plan = std::make_unique<NetWritePlan>();
  if (int32_t rc = plan_net_write_x25a(rec, kind, groups, plan.get())) return rc;
  return set_net_common(link, slot, rec, *plan);
}

int32_t get_nac_tbl(Link& link, int32_t slot, uint8_t* table) {
  return read_table(link, base::kGetNacTbl, slot, kNacOff, table);
}

int32_t get_act_tbl(Link& link, int32_t slot, uint8_t* table) {
  return read_table(link, base::kGetActTbl, slot, kActOff, table);
}

int32_t get_gwt_tbl(Link& link, int32_t slot, uint8_t* out) {
  const int32_t b = base::kGetGwtTbl;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  uint8_t area[kGatewayAreaSize];
  if (int32_t rc = read_mem(link, slot, 0, kNetSegment, kGatewayOff, sizeof area, area)) return b + rc;
  // The caller's buffer must hold all 4,080 bytes; those after the 528 read are set to 0.
  std::memset(out, 0, kGwtBufferSize);
  std::memcpy(out, area, sizeof area);
  return with_base(b, line.close());
}

}  // namespace devlib
