// Setup-block exports: the four 1,024-byte channel blocks at 3000:F000..FFFF,
// or the whole 4,096-byte area for slots with the X.25 layout, with the
// channel destination records converted to and from the CommonBlock.
#pragma once

#include <cstdint>

#include "devlib/common/link.h"

namespace devlib {

// A failed call leaves the caller's image and record as they were; a write
// that rewrites the image's destination records does so only when it
// succeeded.
//
// image: 1,024 bytes, or 4,096 with layout flag 1. rec may be null. 1500.
int32_t get_com_data(Link& link, int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image, uint8_t* rec);
// Layout flag 1 rewrites the image's destination records from rec first. 1000.
int32_t set_com_data(Link& link, int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image,
                     const uint8_t* rec);
// Four-channel boards: block = channel, kind 3 (whole area) or 5. 1500.
int32_t get_com_data_x25a(Link& link, int32_t slot, int32_t block, int32_t kind, uint8_t* image, uint8_t* rec);
int32_t set_com_data_x25a(Link& link, int32_t slot, int32_t block, int32_t kind, uint8_t* image,
                          const uint8_t* rec);  // 1000

}  // namespace devlib
