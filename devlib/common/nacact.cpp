// NAC/ACT builders and the plan of a network-data write.
#include "devlib/common/nacact.h"

#include <cstring>
#include <vector>

#include "devlib/common/netdata.h"

namespace devlib {

namespace {

// Returned by both planners when the monitor network has no entry in the table they look it up in.
inline constexpr int32_t kMonitorMissing = 11370;

// Tests the three network fields and not the one at + 12, so a record with just that field set
// still counts as having no monitor.
bool monitor_is_zero(const uint8_t* rec) {
  return cb_get(rec, cb::PALWYN_IP) == 0 && cb_get(rec, cb::PALWYN_IP + 4) == 0 &&
         cb_get(rec, cb::PALWYN_IP + 8) == 0;
}

// The record keeps each octet in its own 4-byte field. The low bytes are packed into three
// consecutive bytes.
void put_net(uint8_t* out, const uint8_t* rec, size_t off) {
  for (size_t k = 0; k < 3; ++k) out[k] = uint8_t(cb_get(rec, off + 4 * k));
}

// First entry of a NAC list (of count entries) whose octets equal the record
// fields at off; -1 if none.
int find_in_list(const uint8_t* list, size_t count, const uint8_t* rec, size_t off) {
  for (size_t e = 0; e < count && e < kListEntries; ++e)
    if (bytes_eq_net(list + 4 * e + 1, rec, off)) return int(e);
  return -1;
}

}  // namespace

// Both tables are positional with 3-byte entries: the network with index x sits at entry x - 1,
// and act entries refer to it by x. plan_net_write numbers its own list separately, so the order
// used here (own network, new destinations in record order, monitor last) must stay the same in
// both.
int32_t make_nac_act(int32_t layout_x25, int32_t dest_differ, const uint8_t* rec, uint8_t* nac, uint8_t* act) {
  std::memset(nac, 0, kTableSize);
  std::memset(act, 0, kTableSize);
  int32_t la = cb_get(rec, cb::LA);
  if (la > 255) return kBuildFailed;
  // LA 3 puts the own network at bytes 6 to 8 and leaves entries 0 and 1 zero. An LA below 1 is
  // treated as 1.
  size_t j = la < 1 ? 0 : size_t(la - 1);
  put_net(nac + 3 * j, rec, cb::IP);
  size_t n = j + 1;

  for (size_t i = 0; i < kDestEntries; ++i) {
    if (cb_dest_empty(rec, i) || cb_net_eq(rec, cb_dest(i), cb::IP)) continue;
    bool held = false;
    for (size_t e = 0; e < n && !held; ++e) held = bytes_eq_net(nac + 3 * e, rec, cb_dest(i));
    if (held) continue;
    if (n >= kListEntries) return kBuildFailed;  // no free NAC index left
    put_net(nac + 3 * n, rec, cb_dest(i));
    ++n;
  }

  bool held = false;
  for (size_t e = 0; e < n && !held; ++e) held = bytes_eq_net(nac + 3 * e, rec, cb::PALWYN_IP);
  // A full table is no error here. plan_net_write searches for the monitor network again and
  // returns kMonitorMissing if it is absent.
  if (!held && n < kListEntries) put_net(nac + 3 * n, rec, cb::PALWYN_IP);

  // k is the output position. With layout_x25 0 it advances for empty destinations too and so
  // equals i, which keeps each destination in its place. Otherwise the entries are packed without
  // gaps.
  size_t k = 0;
  for (size_t i = 0; i < kDestEntries; ++i) {
    size_t off = cb_dest(i);
    if (cb_dest_empty(rec, i)) {
      // k never exceeds i, so this cannot clear an entry already written.
      std::memset(act + 3 * i, 0, 3);
      if (layout_x25 == 0) ++k;
      continue;
    }
    int u = -1;
    for (size_t e = 0; e < kListEntries; ++e) {
      if (bytes_eq_net(nac + 3 * e, rec, off)) {
        u = int(e);
        break;
      }
    }
    if (u < 0) return kBuildFailed;
    uint8_t entry[3] = {uint8_t(u + 1), uint8_t(cb_get(rec, off + 12)), uint8_t(cb_get(rec, off + 16))};
    if (layout_x25 != 0) {
      bool repeat = false;
      for (size_t e = 0; e <= k && e < kListEntries && !repeat; ++e) {
        const uint8_t* a = act + 3 * e;
        // The stored bytes are compared with the full record values, so a value above 255 never
        // counts as a repeat.
        repeat = a[0] == entry[0] && int32_t(a[1]) == cb_get(rec, off + 12) &&
                 int32_t(a[2]) == cb_get(rec, off + 16);
      }
      if (repeat) continue;
    }
    std::memcpy(act + 3 * k, entry, 3);
    ++k;
  }

  // Here the first destination stands for the whole group: it moves to the fifth position (4 * 3 =
  // byte 12) and the first four are cleared. plan_net_write relies on this when it tests bytes 12
  // to 14.
  if (dest_differ == 0 && layout_x25 == 0) {
    std::memcpy(act + 12, act, 3);
    std::memset(act, 0, 12);
  }
  return 0;
}

// Entries are 4 bytes, an explicit index followed by the network, so they are packed from entry 0
// whatever LA is. When the list cannot be completed, count still tells how many entries were
// stored.
int32_t make_nac_table(const uint8_t* rec, uint8_t* list, int32_t* count) {
  std::memset(list, 0, kListSize);
  *count = 0;
  int32_t la = cb_get(rec, cb::LA);
  if (la < 0 || la > 255) return kBuildFailed;
  list[0] = uint8_t(la);
  put_net(list + 1, rec, cb::IP);
  size_t n = 1;
  int32_t next = la + 1;

  auto append = [&](size_t off) -> bool {
    // A network already in the list is a success and uses up no index.
    if (find_in_list(list, n, rec, off) >= 0) return true;
    // The index must fit one byte. With LA 254 the first new network gets 255 and a second one
    // fails.
    if (n >= kListEntries || next > 255) return false;
    list[4 * n] = uint8_t(next++);
    put_net(list + 4 * n + 1, rec, off);
    ++n;
    return true;
  };
  for (size_t i = 0; i < kDestEntries; ++i) {
    if (cb_dest_empty(rec, i)) continue;
    if (!append(cb_dest(i))) {
      *count = int32_t(n);
      return kBuildFailed;
    }
  }
  if (!monitor_is_zero(rec) && !append(cb::PALWYN_IP)) {
    *count = int32_t(n);
    return kBuildFailed;
  }
  *count = int32_t(n);
  return 0;
}

int32_t make_act_table(int32_t kind, int32_t groups, const uint8_t* rec, const uint8_t* nac_list,
                       uint8_t* act_list, int32_t* count) {
  std::memset(act_list, 0, kListSize);
  *count = 0;
  size_t g = size_t(dest_group_size(kind));
  size_t n = 0;
  int32_t ngroups = groups < 0 ? 0 : groups;
  // Group c covers destinations c * g to c * g + g - 1. With g = 2, group 1 holds entries 2 and 3,
  // which are numbered 3 and 4 in the output.
  for (size_t c = 0; c < size_t(ngroups) && c * g < kDestEntries; ++c) {
    for (size_t p = 0; p < g; ++p) {
      size_t e = c * g + p;
      if (e >= kDestEntries) break;
      if (cb_dest_empty(rec, e)) continue;
      size_t off = cb_dest(e);
      int found = -1;
      for (size_t q = 0; q < kListEntries; ++q) {
        const uint8_t* le = nac_list + 4 * q;
        // An all-zero entry marks the end of the list, which works because make_nac_table clears
        // the list before filling it.
        if (le[0] == 0 && le[1] == 0 && le[2] == 0 && le[3] == 0) break;
        if (bytes_eq_net(le + 1, rec, off)) {
          found = int(q);
          break;
        }
      }
      if (found < 0) {
        *count = int32_t(n);
        return kBuildFailed;
      }
      // The index byte is taken, not the position: with LA 10 the entry at position 1 has index
      // 11.
      uint8_t nac_index = nac_list[4 * size_t(found)];
      int32_t octet3 = cb_get(rec, off + 12), pa = cb_get(rec, off + 16);
      bool repeat = false;
      for (size_t q = 0; q < n && !repeat; ++q) {
        const uint8_t* a = act_list + 4 * q;
        size_t num = a[0];
        bool in_group = false;
        // Repeats count within one group; the same destination in another group gets its own
        // entry. The mask is needed because a[0] holds the number cut to one byte.
        for (size_t m = c * g + 1; m <= (c + 1) * g && !in_group; ++m) in_group = num == (m & 0xFF);
        repeat = in_group && a[1] == nac_index && int32_t(a[2]) == octet3 && int32_t(a[3]) == pa;
      }
      if (repeat) continue;
      if (n >= kListEntries) {
        *count = int32_t(n);
        return kBuildFailed;
      }
      uint8_t* a = act_list + 4 * n;
      a[0] = uint8_t(e + 1);
      a[1] = nac_index;
      a[2] = uint8_t(octet3);
      a[3] = uint8_t(pa);
      ++n;
    }
  }
  // When the first ngroups entries agree in everything but their number, one entry numbered 5
  // replaces them. With three groups, entries 1 and 2 are cleared (8 bytes). A single group passes
  // trivially and is renumbered as well.
  if (kind != 3 && kind != 5 && ngroups >= 1 && n >= size_t(ngroups)) {
    bool shared = true;
    for (size_t q = 1; q < size_t(ngroups) && shared; ++q)
      shared = std::memcmp(act_list + 4 * q + 1, act_list + 1, 3) == 0;
    if (shared) {
      act_list[0] = 5;
      std::memset(act_list + 4, 0, 4 * (size_t(ngroups) - 1));
    }
  }
  *count = int32_t(n);
  return 0;
}

namespace {

// Copy of the record with LA 0 read as 1, as the device reads it; LA outside
// 0..255 cannot be written.
bool normalised_record(const uint8_t* rec, std::vector<uint8_t>& out) {
  int32_t la = cb_get(rec, cb::LA);
  if (la < 0 || la > 255) return false;
  // The change is made to a copy, so the caller's record keeps its LA of 0.
  out.assign(rec, rec + kCommonBlockSize);
  if (la == 0) cb_put(out.data(), cb::LA, 1);
  return true;
}

}  // namespace

int32_t plan_net_write(const uint8_t* rec_in, int32_t slot, int32_t layout_x25, int32_t dest_differ, bool lan,
                       NetWritePlan* plan) {
  *plan = NetWritePlan{};
  std::vector<uint8_t> copy;
  if (!normalised_record(rec_in, copy)) return kBuildFailed;
  const uint8_t* rec = copy.data();
  int32_t la = cb_get(rec, cb::LA);
  plan->la = uint8_t(la);

  // NAC list of F0 sub-command 03: own network first, then every new network.
  uint8_t* list = plan->nac_list;
  list[0] = uint8_t(la);
  put_net(list + 1, rec, cb::IP);
  size_t n = 1;
  // Passing i as upto compares a destination with earlier ones, so its first occurrence is the one
  // that is added. The monitor is compared with all destinations.
  auto known = [&](size_t off, size_t upto) {
    if (cb_net_eq(rec, off, cb::IP)) return true;
    for (size_t i = 0; i < upto; ++i)
      if (!cb_dest_empty(rec, i) && cb_net_eq(rec, cb_dest(i), off)) return true;
    return false;
  };
  auto append = [&](size_t off) -> bool {
    // The index follows from LA and the position: with LA 10 the first new network gets 11.
    // make_nac_act arrives at the same numbers, and the act entries below depend on that.
    int32_t index = la + int32_t(n);
    if (n >= kListEntries || index > 255) return false;
    list[4 * n] = uint8_t(index);
    put_net(list + 4 * n + 1, rec, off);
    ++n;
    return true;
  };
  for (size_t i = 0; i < kDestEntries; ++i) {
    if (cb_dest_empty(rec, i) || known(cb_dest(i), i)) continue;
    if (!append(cb_dest(i))) return kBuildFailed;
  }
  if (!monitor_is_zero(rec) && !known(cb::PALWYN_IP, kDestEntries) && !append(cb::PALWYN_IP))
    return kBuildFailed;
  plan->nac_count = int32_t(n);

  uint8_t nac[kTableSize], act[kTableSize];
  int32_t rc = make_nac_act(layout_x25, dest_differ, rec, nac, act);
  if (rc != 0) return rc;

  // g is the number of act positions to send. Without x25 layout and with equal destinations, the
  // fifth position is included if make_nac_act filled it.
  size_t g;
  if (slot == 0) g = 5;
  else if (layout_x25 != 0) g = 255;
  else if (dest_differ != 0) g = 4;
  else g = (act[12] | act[13] | act[14]) != 0 ? 5 : 4;
  size_t m = 0;
  for (size_t k = 1; k <= g; ++k) {
    const uint8_t* e = act + 3 * (k - 1);
    // Empty positions are skipped, but the number sent is still the position: with 1 and 3 filled,
    // the list holds numbers 1 and 3 and act_count is 2.
    if ((e[0] | e[1] | e[2]) == 0) continue;
    uint8_t* a = plan->act_list + 4 * m++;
    a[0] = uint8_t(k);
    std::memcpy(a + 1, e, 3);
  }
  plan->act_count = int32_t(m);

  if (!monitor_is_zero(rec)) {
    int found = -1;
    // The search runs over the positional table, so the entry found at i - 1 gives index i
    // directly.
    for (size_t i = 1; i <= 255 && found < 0; ++i)
      if (bytes_eq_net(nac + 3 * (i - 1), rec, cb::PALWYN_IP)) found = int(i);
    if (found < 0) return kMonitorMissing;
    plan->monitor[0] = uint8_t(found);
    plan->monitor[1] = uint8_t(cb_get(rec, cb::PALWYN_IP + 12));
  }

  if (layout_x25 == 0) plan->channel_byte_mode = dest_differ != 0 ? 2 : 1;
  else plan->channel_byte_mode = lan ? 3 : 0;
  return 0;
}

// The NAC list must be built first, because make_act_table takes its indices from it.
// channel_byte_mode keeps its default value here.
int32_t plan_net_write_x25a(const uint8_t* rec_in, int32_t kind, int32_t groups, NetWritePlan* plan) {
  *plan = NetWritePlan{};
  std::vector<uint8_t> copy;
  if (!normalised_record(rec_in, copy)) return kBuildFailed;
  const uint8_t* rec = copy.data();
  plan->la = uint8_t(cb_get(rec, cb::LA));
  int32_t rc = make_nac_table(rec, plan->nac_list, &plan->nac_count);
  if (rc != 0) return rc;
  rc = make_act_table(kind, groups, rec, plan->nac_list, plan->act_list, &plan->act_count);
  if (rc != 0) return rc;
  if (!monitor_is_zero(rec)) {
    int e = find_in_list(plan->nac_list, size_t(plan->nac_count), rec, cb::PALWYN_IP);
    if (e < 0) return kMonitorMissing;
    // This list carries explicit indices, so the index is read from the entry instead of being
    // derived from its position as in plan_net_write.
    plan->monitor[0] = plan->nac_list[4 * size_t(e)];
    plan->monitor[1] = uint8_t(cb_get(rec, cb::PALWYN_IP + 12));
  }
  return 0;
}

}  // namespace devlib
