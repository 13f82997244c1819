// Conversions between the network-data record and the device's areas.
#include "devlib/common/netdata.h"

#include <cstring>

#include "devlib/common/bytes.h"

namespace devlib {

// Translates between the network-data record, with its 32-bit little-endian fields, and the
// device's byte tables and channel images. When reading, an ACT entry yields a NAC index, whose
// three octets join the entry's octet 3 and PA in a DEST entry. When writing, the search runs
// backwards: the octets find the NAC index, and that index with octet 3 and PA finds the ACT entry
// number kept in byte 0 of a destination record. The functions hold no state between calls.
int32_t cb_get(const uint8_t* rec, size_t off) { return int32_t(get_le32(rec + off)); }

void cb_put(uint8_t* rec, size_t off, int32_t v) { put_le32(rec + off, uint32_t(v)); }

// Octet 3 and PA take no part, so an entry with only those set still counts as empty.
bool cb_dest_empty(const uint8_t* rec, size_t i) {
  size_t off = cb_dest(i);
  return cb_get(rec, off) == 0 && cb_get(rec, off + 4) == 0 && cb_get(rec, off + 8) == 0;
}

bool cb_net_eq(const uint8_t* rec, size_t off_a, size_t off_b) {
  for (size_t k = 0; k < 3; ++k)
    if (cb_get(rec, off_a + 4 * k) != cb_get(rec, off_b + 4 * k)) return false;
  return true;
}

bool bytes_eq_net(const uint8_t* bytes, const uint8_t* rec, size_t off) {
  for (size_t k = 0; k < 3; ++k)
    if (int32_t(bytes[k]) != cb_get(rec, off + 4 * k)) return false;
  return true;
}

size_t net_byte_pos(size_t i) {
  size_t pos = 0;
  // Adds the widths of the earlier fields: WINDOWS_SIZE at index 5 starts at byte 5 and is two
  // wide, so index 6 starts at 7.
  for (size_t k = 0; k < i && k < 8; ++k) pos += kNetByteFields[k].width;
  return pos;
}

namespace {

// DEST entry i = (NAC entry nac_index, octet 3, PA), all from device bytes.
void put_dest(uint8_t* rec, size_t i, const uint8_t* nac, uint8_t nac_index, uint8_t octet3, uint8_t pa) {
  size_t off = cb_dest(i);
  const uint8_t* net = nac + 3 * size_t(nac_index);
  for (size_t k = 0; k < 3; ++k) cb_put(rec, off + 4 * k, net[k]);
  cb_put(rec, off + 12, octet3);
  cb_put(rec, off + 16, pa);
}

void put_octets(uint8_t* rec, size_t off, const uint8_t* bytes, size_t n) {
  for (size_t k = 0; k < n; ++k) cb_put(rec, off + 4 * k, bytes[k]);
}

// ACT entry (device table, entry a) holds (nac_index, octet 3, PA) equal to
// DEST entry i of the record.
bool act_holds(const uint8_t* act, size_t a, uint8_t nac_index, const uint8_t* rec, size_t i) {
  const uint8_t* e = act + 3 * a;
  size_t off = cb_dest(i);
  return e[0] == nac_index && int32_t(e[1]) == cb_get(rec, off + 12) && int32_t(e[2]) == cb_get(rec, off + 16);
}

}  // namespace

void net_image_fields(const NetImage& img, uint8_t* rec) {
  // An LA of 0 becomes 1, and the same number picks the NAC entry that gives octets 0 to 2 of the
  // own address.
  int la = img.own[0] == 0 ? 1 : img.own[0];
  cb_put(rec, cb::LA, la);
  cb_put(rec, cb::MYPORT, img.myport[0] | img.myport[1] << 8);
  cb_put(rec, cb::REMOTEPORT, img.remoteport[0] | img.remoteport[1] << 8);
  put_octets(rec, cb::IP, img.nac + 3 * la, 3);
  cb_put(rec, cb::IP + 12, img.own[1]);

  for (size_t n = 0; n < kRoutes; ++n) {
    // The first 16 gateway bytes are a head with the own mask at 8 to 11. Routes follow in 16-byte
    // steps, and the 32nd ends at byte 528, the area's size.
    const uint8_t* r = img.gateway + 16 + 16 * n;
    put_octets(rec, cb_route(cb::DESTNET_ADR, n), r, 4);
    put_octets(rec, cb_route(cb::GWT_ADR, n), r + 4, 4);
    put_octets(rec, cb_route(cb::ATEMSK_ADR, n), r + 8, 4);
  }
  put_octets(rec, cb::MSK_ADR, img.gateway + 8, 4);

  if (img.monitor[0] == 0) {
    for (size_t k = 0; k < 4; ++k) cb_put(rec, cb::PALWYN_IP + 4 * k, 0);
  } else {
    put_octets(rec, cb::PALWYN_IP, img.nac + 3 * size_t(img.monitor[0]), 3);
    cb_put(rec, cb::PALWYN_IP + 12, img.monitor[1]);
  }

  std::memcpy(rec + cb::MAC_ADR, img.mac, 6);
  for (size_t i = 0; i < 8; ++i)
    std::memcpy(rec + kNetByteFields[i].rec, img.bytes + net_byte_pos(i), kNetByteFields[i].width);
}

void net_image_to_record(const NetImage& img, int slot, bool layout_x25, uint8_t* rec) {
  net_image_fields(img, rec);
  std::memset(rec + cb::DEST, 0, kDestEntries * kDestEntrySize);
  for (size_t k = 1; k <= kDestEntries; ++k) {
    // ACT entry k belongs to DEST entry k - 1, as entry 0 of the table is no destination. A NAC
    // index of 0 marks an unused entry, which stays cleared.
    const uint8_t* e = img.act + 3 * k;
    if (e[0] != 0) put_dest(rec, k - 1, img.nac, e[0], e[1], e[2]);
  }
  if (layout_x25) return;
  // One destination shared by the four channels sits in ACT entry 5.
  const uint8_t* e5 = img.act + 15;
  bool first_four_empty = img.act[3] == 0 && img.act[6] == 0 && img.act[9] == 0 && img.act[12] == 0;
  // Octet 3 or PA in entry 5 is enough to replace the first four DEST entries. With both 0, the
  // NAC index alone counts only for a nonzero slot whose entries 1 to 4 are empty.
  if (e5[1] != 0 || e5[2] != 0 || (slot != 0 && first_four_empty && e5[0] != 0)) {
    for (size_t i = 0; i < 4; ++i) put_dest(rec, i, img.nac, e5[0], e5[1], e5[2]);
  }
}

size_t dest_record_count(const uint8_t* image, size_t image_size) {
  // Protects both the subtraction below and the read of byte 767. An image of 1,024 bytes has room
  // for (1024 - 768) / 6 = 42 records, so a count byte of 100 gives 42.
  if (image_size <= kDestRecOff) return 0;
  size_t fit = (image_size - kDestRecOff) / kDestRecSize;
  size_t n = image[kDestRecCountOff];
  return n < fit ? n : fit;
}

void dest_records_to_record(const uint8_t* image, size_t image_size, const uint8_t* nac, const uint8_t* act,
                            uint8_t* rec) {
  std::memset(rec + cb::DEST, 0, kDestEntries * kDestEntrySize);
  size_t n = dest_record_count(image, image_size);
  for (size_t i = 0; i < n && i < kDestEntries; ++i) {
    uint8_t a = image[kDestRecOff + kDestRecSize * i];
    if (a == 0) continue;
    const uint8_t* e = act + 3 * size_t(a);
    if (e[0] != 0) put_dest(rec, i, nac, e[0], e[1], e[2]);
  }
}

void record_to_dest_records(const uint8_t* rec, const uint8_t* nac, const uint8_t* act, uint8_t* image,
                            size_t image_size) {
  // The count comes from the image being filled, so byte 767 must be set before the call.
  size_t n = dest_record_count(image, image_size);
  for (size_t i = 0; i < n && i < kDestEntries; ++i) {
    uint8_t* r = image + kDestRecOff + kDestRecSize * i;
    if (cb_dest_empty(rec, i)) {
      r[0] = 0;
      continue;
    }
    for (size_t j = 0; j <= 253; ++j) {
      if (!bytes_eq_net(nac + 3 * j, rec, cb_dest(i))) continue;
      for (size_t k = 0; k <= 254; ++k) {
        if (act_holds(act, k, uint8_t(j), rec, i)) {
          r[0] = uint8_t(k);
          break;
        }
      }
      break;
    }
  }
}

int dest_group_size(int kind) {
  return kind == 3 ? 248 : kind == 5 ? 16 : 1;
}

void dest_records_to_record_x25a(const uint8_t* image, size_t image_size, int channel, int kind,
                                 const uint8_t* nac, const uint8_t* act, uint8_t* rec) {
  if (channel < 0 || channel > 3) return;
  size_t c = size_t(channel);
  if (kind == 3 || kind == 5) {
    size_t g = size_t(dest_group_size(kind));
    size_t n = dest_record_count(image, image_size);
    for (size_t i = 0; i < n; ++i) {
      // Each channel owns a run of g entries: for kind 5, record 3 of channel 2 is DEST 35. For
      // kind 3, channel 1 starts at 248, so only 7 records fit before the limit of 255.
      size_t d = c * g + i;
      if (d >= kDestEntries) break;
      uint8_t a = image[kDestRecOff + kDestRecSize * i];
      if (a == 0) continue;
      const uint8_t* e = act + 3 * size_t(a);
      if (e[0] != 0) put_dest(rec, d, nac, e[0], e[1], e[2]);
    }
    return;
  }
  // With one destination per channel, the channel's own ACT entry wins; if it is unused, the
  // shared entry 5 is taken.
  size_t a = act[3 * (c + 1)] != 0 ? c + 1 : 5;
  const uint8_t* e = act + 3 * a;
  if (e[0] != 0) put_dest(rec, c, nac, e[0], e[1], e[2]);
}

void record_to_dest_records_x25a(const uint8_t* rec, int channel, int kind, const uint8_t* nac,
                                 const uint8_t* act, uint8_t* image, size_t image_size) {
  if (channel < 0 || channel > 3) return;
  size_t c = size_t(channel);
  size_t g = size_t(dest_group_size(kind));
  size_t n = dest_record_count(image, image_size);
  for (size_t i = 0; i < n; ++i) {
    size_t d = c * g + i;
    if (d >= kDestEntries) break;
    uint8_t* r = image + kDestRecOff + kDestRecSize * i;
    if (cb_dest_empty(rec, d)) {
      r[0] = 0;
      continue;
    }
    for (size_t j = 1; j <= 255; ++j) {
      if (!bytes_eq_net(nac + 3 * j, rec, cb_dest(d))) continue;
      // The search stays inside the channel's own ACT run, so an equal entry of another channel is
      // not taken: kind 5, channel 1 looks at entries 17 to 32.
      for (size_t m = 1; m <= g && c * g + m <= 255; ++m) {
        if (act_holds(act, c * g + m, uint8_t(j), rec, d)) {
          r[0] = uint8_t(c * g + m);
          break;
        }
      }
      break;
    }
  }
}

}  // namespace devlib
