// Setup-block exports.
#include "devlib/common/setupblk.h"

#include "devlib/common/memory.h"
#include "devlib/common/netdata.h"
#include "devlib/common/netdata_io.h"

namespace devlib {

namespace {

// The whole area moves in pieces of 1,024 bytes on the serial line and of
// 2,048 bytes on the LAN.
size_t area_piece(const Link& link) {
  return link.profile().kind == LinkKind::kSerial ? kSetupBlockSize : 2 * kSetupBlockSize;
}

uint16_t block_off(int32_t block) { return uint16_t(kSetupBlockOff + kSetupBlockSize * size_t(block)); }

int32_t read_area(Link& link, int32_t slot, uint8_t* image) {
  size_t piece = area_piece(link);
  for (size_t at = 0; at < kSetupAreaSize; at += piece)
    if (int32_t rc = read_mem(link, slot, 0, kNetSegment, uint16_t(kSetupBlockOff + at), piece, image + at))
      return rc;
  return 0;
}

int32_t write_area(Link& link, int32_t slot, const uint8_t* image) {
  size_t piece = area_piece(link);
  for (size_t at = 0; at < kSetupAreaSize; at += piece)
    if (int32_t rc = write_mem(link, slot, 2, kNetSegment, uint16_t(kSetupBlockOff + at), {image + at, piece},
                               SendWait::kLong))
      return rc;
  return 0;
}

int32_t check_block(const Link& link, int32_t slot, int32_t block, bool whole_area) {
  if (int32_t rc = check_slot(link.profile(), slot)) return rc;
  if (block < 0 || block > 3 || (whole_area && block != 0)) return rc::kBadBlock;
  return 0;
}

}  // namespace

int32_t get_com_data(Link& link, int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image, uint8_t* rec) {
  const int32_t b = base::kGetComData;
  bool whole = layout_x25 != 0;
  if (int32_t rc = check_block(link, slot, block, whole)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  if (!whole) {
    if (int32_t rc = read_mem(link, slot, 0, kNetSegment, block_off(block), kSetupBlockSize, image)) return b + rc;
    return with_base(b, line.close());
  }
  if (int32_t rc = read_area(link, slot, image)) return b + rc;
  // The serial library always refreshes its table images; the LAN library
  // only when it has a record to convert into.
  if (rec || link.profile().kind == LinkKind::kSerial)
    if (int32_t rc = read_nac_act_images(link, slot)) return b + rc;
  if (rec) dest_records_to_record(image, kSetupAreaSize, net_image().nac, net_image().act, rec);
  return with_base(b, line.close());
}

int32_t set_com_data(Link& link, int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image,
                     const uint8_t* rec) {
  const int32_t b = base::kSetComData;
  bool whole = layout_x25 != 0;
  if (int32_t rc = check_block(link, slot, block, whole)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  if (!whole) {
    if (int32_t rc = write_mem(link, slot, 2, kNetSegment, block_off(block), {image, kSetupBlockSize},
                               SendWait::kLong))
      return b + rc;
    return with_base(b, line.close());
  }
  if (rec) {
    if (int32_t rc = read_nac_act_images(link, slot)) return b + rc;
    record_to_dest_records(rec, net_image().nac, net_image().act, image, kSetupAreaSize);
  }
  if (int32_t rc = write_area(link, slot, image)) return b + rc;
  return with_base(b, line.close());
}

int32_t get_com_data_x25a(Link& link, int32_t slot, int32_t block, int32_t kind, uint8_t* image, uint8_t* rec) {
  const int32_t b = base::kGetComData;
  bool whole = kind == 3;
  if (int32_t rc = check_block(link, slot, block, whole)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  if (whole) {
    if (int32_t rc = read_area(link, slot, image)) return b + rc;
  } else {
    if (int32_t rc = read_mem(link, slot, 0, kNetSegment, block_off(block), kSetupBlockSize, image)) return b + rc;
  }
  int32_t closed = line.close();
  if (rec) {
    const NetImage& img = net_image();
    net_image_fields(img, rec);
    dest_records_to_record_x25a(image, whole ? kSetupAreaSize : kSetupBlockSize, block, kind, img.nac, img.act,
                                rec);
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
  size_t size = whole ? kSetupAreaSize : kSetupBlockSize;
  if ((kind == 3 || kind == 5) && rec) {
    if (int32_t rc = read_nac_act_images(link, slot)) return b + rc;
    record_to_dest_records_x25a(rec, block, kind, net_image().nac, net_image().act, image, size);
  }
  if (whole) {
    if (int32_t rc = write_area(link, slot, image)) return b + rc;
  } else {
    if (int32_t rc = write_mem(link, slot, 2, kNetSegment, block_off(block), {image, kSetupBlockSize},
                               SendWait::kLong))
      return b + rc;
  }
  return with_base(b, line.close());
}

}  // namespace devlib
