// Builders of the NAC and ACT tables from a network-data record, the way the
// device holds them. They compute and send nothing.
//
//   NacTable (765 bytes): NAC indices 1..255, 3 bytes each (octets 0..2).
//   ActTable (765 bytes): ACT entries 1..255, 3 bytes each (NAC index, octet 3, PA).
//   NAC list (up to 1,020 bytes): 4-byte entries (NAC index, octets 0..2).
//   ACT list (up to 1,020 bytes): 4-byte entries (ACT entry, NAC index, octet 3, PA).
//
// Every builder returns 0, or kBuildFailed when a destination's network is
// missing from the NAC table or list, when LA lies outside 0..255, or when
// the networks or entries do not fit the 255 places of a table or list. The
// outputs are then partly filled but never written past their size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devlib/common/result_codes.h"

namespace devlib {

inline constexpr int32_t kBuildFailed = kNetworkMissing;
inline constexpr size_t kTableSize = 765;
inline constexpr size_t kListSize = 1020;
inline constexpr size_t kListEntries = 255;

int32_t make_nac_act(int32_t layout_x25, int32_t dest_differ, const uint8_t* rec, uint8_t* nac, uint8_t* act);

int32_t make_nac_table(const uint8_t* rec, uint8_t* list, int32_t* count);

int32_t make_act_table(int32_t kind, int32_t groups, const uint8_t* rec, const uint8_t* nac_list,
                       uint8_t* act_list, int32_t* count);

// What a network-data write sends, worked out completely before anything on
// the device is cleared: a record that the builders reject, or whose
// monitoring device has no network entry, is refused with nothing sent.
struct NetWritePlan {
  uint8_t nac_list[kListSize]{};  // F0 sub-command 03 entries
  int32_t nac_count = 0;
  uint8_t act_list[kListSize]{};  // F0 sub-command 11 entries (entry number, NAC index, octet 3, PA)
  int32_t act_count = 0;
  uint8_t la = 1;                 // written to 0648
  uint8_t monitor[2]{};           // written to 0650-0651
  int channel_byte_mode = 0;      // 0: none, 1: 5 into all four blocks, 2: 1..4, 3: 1 into the first block only
};

// Standard form (layout flag, destinations-differ flag, slot); lan selects
// the LAN library's channel-byte rule for the X.25 layout. Returns 0, 12870
// or 11370 (monitoring device's network missing).
int32_t plan_net_write(const uint8_t* rec, int32_t slot, int32_t layout_x25, int32_t dest_differ, bool lan,
                       NetWritePlan* plan);

// Four-channel board form.
int32_t plan_net_write_x25a(const uint8_t* rec, int32_t kind, int32_t groups, NetWritePlan* plan);

}  // namespace devlib
