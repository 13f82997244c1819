// Network-data exports over the link: read the device's network areas into a
// CommonBlock, write a CommonBlock to them, and read the NAC, ACT and
// gateway tables. Each returns 0 or its base plus a low code or status byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devlib/common/link.h"
#include "devlib/common/netdata.h"

namespace devlib {

// The areas read by the last GetNetData / GetNetDataX25A of this library,
// with the NAC and ACT tables refreshed by the setup-block exports.
NetImage& net_image();

// Reads the NAC and ACT table areas (768 bytes each) into net_image().
int32_t read_nac_act_images(Link& link, int32_t slot);

int32_t get_net_data(Link& link, int32_t slot, int32_t layout_x25, uint8_t* rec);    // 11500
int32_t get_net_data_x25a(Link& link, int32_t slot, uint8_t* rec);                   // 11500
int32_t set_net_data(Link& link, int32_t slot, int32_t layout_x25, int32_t dest_differ, uint8_t* rec);  // 11000
int32_t set_net_data_x25a(Link& link, int32_t slot, int32_t kind, int32_t groups, uint8_t* rec);       // 11000

int32_t get_nac_tbl(Link& link, int32_t slot, uint8_t* table);   // 765 bytes; 8000
int32_t get_act_tbl(Link& link, int32_t slot, uint8_t* table);   // 765 bytes; 8500
int32_t get_gwt_tbl(Link& link, int32_t slot, uint8_t* out);     // 4,080 bytes, the 528 read first; 14000

inline constexpr size_t kGwtBufferSize = 4080;

}  // namespace devlib
