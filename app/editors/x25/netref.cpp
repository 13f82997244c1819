/*
 * Turns one slot's stored record into ready-made texts for a read-only view. BuildNetRef fills the
 * heading texts first, then branches on the channel's destination mode: the common mode ends with
 * a single row, the individual mode counts the LCN table and emits one row per LCN. Only the
 * individual path writes to the caller's shared counts; the record itself is just read.
 */
#include "app/editors/x25/netref.h"

#include "app/editors/x25/sheets.h"
#include "app/services/appstate.h"
#include "app/services/textutil.h"
#include "app/setupdata/linemode.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <utility>

namespace kiptel::x25 {

std::string ModelCaptionName(int modelKind) {
  switch (modelKind) {
    case 0:
    case 1: return "TQ-5180";
    case 2: return "TQ-5160";
    case 3: return "TQ-5130";
    default: return {};
  }
}

std::string ThreeDigits(std::int32_t v) {
  char buf[16];
  // The sign is printed apart because %03ld would count it in the width: -7 gives "-007", not
  // "-07".
  if (v < 0) std::snprintf(buf, sizeof buf, "-%03ld", -static_cast<long>(v));
  else std::snprintf(buf, sizeof buf, "%03ld", static_cast<long>(v));
  return buf;
}

std::string DestAddressText(const DestValues& d) {
  return ThreeDigits(d[0]) + "," + ThreeDigits(d[1]) + "," + ThreeDigits(d[2]) + "," + ThreeDigits(d[3]);
}

NetRefView BuildNetRef(const SetupCtx& c, int slot, int ch, LcnDestShared& shared) {
  NetRefView v;
  const AppState& app = c.app;
  const bool four = app.SlotProtocol[static_cast<std::size_t>(slot)] == 5;
  ch = std::clamp(ch, 0, kChannels - 1);
  if (four) v.frameCaption = "CH" + std::to_string(ch + 1);
  v.readSource = c.setup.SlotSource[static_cast<std::size_t>(slot)];
  const SetupSlotRecord& rec = std::as_const(c.setup).Record(slot);
  if (c.setup.SlotLoaded[static_cast<std::size_t>(slot)] == 0) v.mac.clear();
  else if (app.CmdLineMode != 0) v.mac = "-- -- -- -- -- --";
  else v.mac = MacAddrToText(rec.CommonBlock().subspan<kCbMacAdr, 6>());
  const std::string model = ModelCaptionName(app.ModelKind);
  v.caption = model + " " + Cp("ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ -[ｾｯﾄｱｯﾌﾟ情報") + Cp(four ? "(X.25_4CH " : "(X.25 ") + Cp("ﾈｯﾄﾜｰｸ参照]");

  const auto cb = rec.CommonBlock();
  const auto dest = [&](int e) {
    DestValues d{};
    if (e < 0 || e >= kDestEntryCount) return d;
    for (std::size_t k = 0; k < 5; ++k)
      d[k] = static_cast<std::int32_t>(GetLE32(cb, kCbDest + kDestEntrySize * static_cast<std::size_t>(e) + 4 * k));
    return d;
  };
  // Channel index 2 of the four-channel board starts at destination entry 32.
  const int base = four ? ch * kLcnCapacityFour : 0;
  const auto row = [&](std::string lcgn, std::string lcn, int e) {
    const DestValues d = dest(e);
    v.rows.push_back({std::move(lcgn), std::move(lcn), DestAddressText(d), ThreeDigits(d[4])});
  };
  if (GetSlotChValue(c, slot, ch) == 0) {
    v.mode = Cp("同一");
    row("0", "1", base);
    return v;
  }
  v.mode = Cp("個別");
  const bool extended = app.ExtLcgn != 0;
  const int lcgns = std::clamp<int>(app.LcgnCount, 1, 16);
  const LcgnCounts counts = CountLcns(rec.ChImage(ch), four ? kLcnCapacityFour : kLcnCapacitySingle, extended);
  for (int g = 0; g < lcgns; ++g) shared.lcgnCounts[static_cast<std::size_t>(g)] = counts[static_cast<std::size_t>(g)];
  // Summing only the configured LCGNs keeps g below lcgns whenever a row is written, as each i
  // then belongs to one of them.
  const int total = std::accumulate(counts.begin(), counts.begin() + lcgns, 0);
  int g = 0;
  int limit = counts[0];
  int lcn = 0;
  for (int i = 0; i < total; ++i) {
    // limit is the running end of group g, and empty groups are stepped over. With counts 2, 0, 3,
    // i = 2 moves g from 0 past 1 to 2, raises limit to 5 and restarts the LCN at 1.
    while (g < lcgns && (counts[static_cast<std::size_t>(g)] == 0 || i >= limit)) {
      ++g;
      if (g < lcgns) limit += counts[static_cast<std::size_t>(g)];
      lcn = 0;
    }
    row(" " + std::to_string(g), " " + std::to_string(lcn + 1), base + i);
    ++lcn;
  }
  return v;
}

}  // namespace kiptel::x25
