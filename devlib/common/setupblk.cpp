// Setup-block exports.
#include "devlib/common/setupblk.h"

#include <cstring>
#include <vector>

#include "devlib/common/memory.h"
#include "devlib/common/netdata.h"
#include "devlib/common/netdata_io.h"

namespace devlib {

namespace {

// The whole area moves in pieces of 1,024 bytes on the serial line and of
// 2,048 bytes on the LAN.
size_t area_piece(const Link& link) {
  // Both sizes divide the 4,096-byte area evenly, into four or two pieces, so the loops below end
  // exactly at its end.
  return link.profile().kind == LinkKind::kSerial ? kSetupBlockSize : 2 * kSetupBlockSize;
}

// Block 2 starts at F000 + 2 * 0x400 = F800. Block 3 starts at FC00 and ends at FFFF, so a block
// that passed check_block fits the 16-bit offset.
uint16_t block_off(int32_t block) { return uint16_t(kSetupBlockOff + kSetupBlockSize * size_t(block)); }

// Stops at the first failing read with image partly filled, which is why the exports read into a
// buffer of their own.
int32_t read_area(Link& link, int32_t slot, uint8_t* image) {
  size_t piece = area_piece(link);
  for (size_t at = 0; at < kSetupAreaSize; at += piece)
    if (int32_t rc = read_mem(link, slot, 0, kNetSegment, uint16_t(kSetupBlockOff + at), piece, image + at))
      return rc;
  return 0;
}

// Stops at the first failing write; the pieces before it have already been written.
int32_t write_area(Link& link, int32_t slot, const uint8_t* image) {
  size_t piece = area_piece(link);
  for (size_t at = 0; at < kSetupAreaSize; at += piece)
    if (int32_t rc = write_mem(link, slot, 2, kNetSegment, uint16_t(kSetupBlockOff + at), {image + at, piece},
                               SendWait::kLong))
      return rc;
  return 0;
}

// One block, or the whole area, into out; nothing is written to out's
// caller before every read succeeded (the callers copy afterwards).
int32_t read_image(Link& link, int32_t slot, int32_t block, bool whole, uint8_t* out) {
  if (whole) return read_area(link, slot, out);
  return read_mem(link, slot, 0, kNetSegment, block_off(block), kSetupBlockSize, out);
}

int32_t write_image(Link& link, int32_t slot, int32_t block, bool whole, const uint8_t* image) {
  if (whole) return write_area(link, slot, image);
  return write_mem(link, slot, 2, kNetSegment, block_off(block), {image, kSetupBlockSize}, SendWait::kLong);
}

// The slot is tested before the block. The whole area leaves no block to choose, so block must
// then be 0: block 1 with whole_area gives 362, which get_com_data returns as 1862.
int32_t check_block(const Link& link, int32_t slot, int32_t block, bool whole_area) {
  if (int32_t rc = check_slot(link.profile(), slot)) return rc;
  if (block < 0 || block > 3 || (whole_area && block != 0)) return rc::kBadBlock;
  return 0;
}

}  // namespace

// Reads into a local buffer first and copies to image only after the setup data and any table
// images have been read. The record is then converted from image with the NAC and ACT images just
// fetched.
int32_t get_com_data(Link& link, int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image, uint8_t* rec) {
  const int32_t b = base::kGetComData;
  bool whole = layout_x25 != 0;
  if (int32_t rc = check_block(link, slot, block, whole)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  std::vector<uint8_t> got(whole ? kSetupAreaSize : kSetupBlockSize);
  if (int32_t rc = read_image(link, slot, block, whole, got.data())) return b + rc;
  // The serial library always refreshes its table images; the LAN library
  // only when it has a record to convert into.
  if (whole && (rec || link.profile().kind == LinkKind::kSerial))
    if (int32_t rc = read_nac_act_images(link, slot)) return b + rc;
  std::memcpy(image, got.data(), got.size());
  if (whole && rec) dest_records_to_record(image, kSetupAreaSize, net_image().nac, net_image().act, rec);
  // with_base keeps a successful close at 0, where a plain sum would return 1500. The earlier
  // returns can add b directly because their rc is not 0.
  return with_base(b, line.close());
}

int32_t set_com_data(Link& link, int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image,
                     const uint8_t* rec) {
  const int32_t b = base::kSetComData;
  bool whole = layout_x25 != 0;
  if (int32_t rc = check_block(link, slot, block, whole)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  // Work on a copy, so that a failed table read or write leaves the caller's image untouched.
  std::vector<uint8_t> out(image, image + (whole ? kSetupAreaSize : kSetupBlockSize));
  const bool rewrite = whole && rec;
  if (rewrite) {
    // The tables must be read before the conversion, which uses them to turn rec into destination
    // records.
    if (int32_t rc = read_nac_act_images(link, slot)) return b + rc;
    record_to_dest_records(rec, net_image().nac, net_image().act, out.data(), out.size());
  }
  if (int32_t rc = write_image(link, slot, block, whole, out.data())) return b + rc;
  // The caller gets the rewritten records only once the device has taken them; without a rewrite,
  // image is unchanged anyway.
  if (rewrite) std::memcpy(image, out.data(), out.size());
  return with_base(b, line.close());
}

// Kind 3 reads the whole area and needs block 0; any other kind reads the one block. Unlike
// get_com_data, this does not read the NAC and ACT tables from the device: the conversion uses
// net_image() as it stands.
int32_t get_com_data_x25a(Link& link, int32_t slot, int32_t block, int32_t kind, uint8_t* image, uint8_t* rec) {
  const int32_t b = base::kGetComData;
  bool whole = kind == 3;
  if (int32_t rc = check_block(link, slot, block, whole)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  std::vector<uint8_t> got(whole ? kSetupAreaSize : kSetupBlockSize);
  if (int32_t rc = read_image(link, slot, block, whole, got.data())) return b + rc;
  // The conversion below needs nothing more from the device, so the line is closed first and the
  // result kept for the return.
  int32_t closed = line.close();
  std::memcpy(image, got.data(), got.size());
  if (rec) {
    const NetImage& img = net_image();
    net_image_fields(img, rec);
    dest_records_to_record_x25a(image, got.size(), block, kind, img.nac, img.act, rec);
  }
  return with_base(b, closed);
}

int32_t set_com_data_x25a(Link& link, int32_t slot, int32_t block, int32_t kind, uint8_t* image,
                          const uint8_t* rec) {
  const int32_t b = base::kSetComData;
  bool whole = kind == 3;
  if (int32_t rc = check_block(link, slot, block, whole)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  std::vector<uint8_t> out(image, image + (whole ? kSetupAreaSize : kSetupBlockSize));
  // Kind 5 rewrites the records inside its single block, kind 3 those of the whole area. With
  // another kind, or without rec, the image is written as given and no tables are read.
  const bool rewrite = (kind == 3 || kind == 5) && rec;
  if (rewrite) {
    if (int32_t rc = read_nac_act_images(link, slot)) return b + rc;
    // Block and out.size() go along because out holds either one 1,024-byte block or all 4,096
    // bytes.
    record_to_dest_records_x25a(rec, block, kind, net_image().nac, net_image().act, out.data(), out.size());
  }
  if (int32_t rc = write_image(link, slot, block, whole, out.data())) return b + rc;
  if (rewrite) std::memcpy(image, out.data(), out.size());
  return with_base(b, line.close());
}

}  // namespace devlib
