// Records of any content (from a setup file or a device) must show, print
// and go through the PLP detail and network reference rules without reading
// or writing outside the record, and a channel's PLP details must never
// change another channel's image or destinations.
#include "app/editors/x25/netref.h"
#include "app/editors/x25/plp.h"
#include "app/editors/x25/print.h"
#include "app/editors/x25/sheets.h"
#include "app/services/appstate.h"
#include "app/setupdata/linemode.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kiptel;
  using namespace kiptel::x25;
  if (size < 8) return 0;
  const bool four = (data[0] & 1) != 0;
  const bool extended = (data[0] & 2) != 0;
  const int ch = four ? data[1] % 4 : 0;
  constexpr int kSlot = 3;
  // The program state is made once; each input starts from a copy of the
  // pristine one assigned into it (the records keep their storage).
  static const AppState pristineApp;
  static AppState app;
  static const SetupState pristineSetup(&app.SlotLayoutX25);
  static SetupState setup(&app.SlotLayoutX25);
  app = pristineApp;
  setup = pristineSetup;
  app.CurSlot = kSlot;
  app.ModelKind = static_cast<std::int16_t>(1 + data[2] % 3);
  app.ini.SlotTable[kSlot].itejun = four ? 5 : 4;
  app.SlotProtocol[kSlot] = SlotProtocolForCode(four ? 5 : 4);
  app.SlotLayoutX25[kSlot] = 1;
  app.ExtLcgn = extended ? -1 : 0;
  app.LcgnCount = extended ? 16 : 4;
  setup.SlotLoaded[kSlot] = kFlagSet;
  auto bytes = setup.x25Records[kSlot].Bytes();
  const std::uint8_t* payload = data + 4;
  const std::size_t n = size - 4;
  // The payload repeated over the whole record.
  for (std::size_t at = 0; at < bytes.size(); at += n) std::copy_n(payload, std::min(n, bytes.size() - at), &bytes[at]);
  setup.DestIndividual[kSlot + kSetupSlotCount * ch] = data[3] % 3;
  const SetupCtx c{app, setup, nullptr};

  std::array<ConstImage, 4> images{};
  for (int k = 0; k < 4; ++k) images[static_cast<std::size_t>(k)] = setup.x25Records[kSlot].ChImage(k);
  const Variant v = four ? Variant::Four : Variant::Single;
  {
    // One sheet per input (by its fourth byte): its grid and its printout.
    const auto sheet = static_cast<Sheet>((data[3] / 3) % kSheets);
    const Grid grid = BuildGrid(SpecOf(v, sheet), images, {true, true, true, true});
    ComPageArgs a{v, sheet, &grid, images, 4, app.LcgnCount, extended, {}};
    (void)ComPageLines(a);
  }
  const std::int16_t classes[] = {0, 1, 3, 6};
  (void)InsPageLines({}, images, classes, 4);
  (void)Mujun(images[static_cast<std::size_t>(ch)]);

  LcnDestShared shared;
  (void)BuildNetRef(c, kSlot, ch, shared);
  static std::vector<std::uint8_t> before;
  before.assign(bytes.begin(), bytes.end());
  PlpDetail::Policy p;
  p.variant = v;
  p.channel = ch;
  p.extended = extended && !four;
  p.lcgnCount = p.extended ? 16 : 4;
  p.limit = four ? 16 : 248;
  PlpDetail d(c, kSlot, p, shared);
  for (int g = 0; g < p.lcgnCount; ++g) d.CommitCount(g, std::to_string(payload[g % n] % 40));
  d.Store(payload[0] % 6, payload[1 % n] % 7, std::to_string(payload[2 % n] * 20));
  if (four) {
    const std::size_t own = kRecOffChImages + kX25ChImageSize * static_cast<std::size_t>(ch);
    const std::size_t dest = kRecOffCommonBlock + kCbDest + kDestEntrySize * 16 * static_cast<std::size_t>(ch);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const bool mine = (i >= own && i < own + kX25ChImageSize) || (i >= dest && i < dest + 16 * kDestEntrySize);
      if (!mine && bytes[i] != before[i]) std::abort();  // another channel's data changed
    }
  }
  if (setup.x25Records[kSlot].ChImage(ch)[kOffLcnCount] > LcnCapacity(v)) std::abort();
  for (Field f : {Field::Dte, Field::SubAddr, Field::IdleTimer, Field::RespTimer, Field::OwnAddr}) {
    const std::string text(reinterpret_cast<const char*>(payload), std::min<std::size_t>(n, 20));
    (void)StoreTyped(f, setup.x25Records[kSlot].ChImage(ch), text);
    (void)CellText(f, setup.x25Records[kSlot].ChImage(ch));
  }
  return 0;
}
