// Records of any content must give the network list, the SNMP and the SNTP
// settings without touching memory outside the record, and the settings must
// survive a write and a second read unchanged.
#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/netgrid.h"
#include "app/sheets/snmp.h"
#include "app/sheets/sntp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static const std::int16_t kCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 81, 82, 83};
  // The program state is made once; each input starts from a copy of the
  // pristine one assigned into it (the records keep their storage).
  static const kiptel::AppState pristineApp;
  static kiptel::AppState app;
  static const kiptel::SetupState pristineSetup(&app.SlotLayoutX25);
  static kiptel::SetupState setup(&app.SlotLayoutX25);
  app = pristineApp;
  setup = pristineSetup;
  const int slot = data[0] % kiptel::kSetupSlotCount;
  const std::int16_t code = kCodes[data[1] % (sizeof kCodes / sizeof kCodes[0])];
  app.ini.SlotTable[static_cast<std::size_t>(slot)].itejun = code;
  app.SlotLayoutX25[static_cast<std::size_t>(slot)] = kiptel::LayoutX25ForCode(code);
  app.ModelKind = static_cast<std::int16_t>(1 + data[2] % 3);
  app.CmdLineMode = (data[2] & 0x80) ? -1 : 0;
  setup.SlotLoaded[static_cast<std::size_t>(slot)] = (data[2] & 0x40) ? kiptel::kFlagSet : kiptel::kFlagClear;

  // The payload tiled over the whole record.
  const std::uint8_t* payload = data + 3;
  const std::size_t n = size - 3;
  auto bytes = setup.Record(slot).Bytes();
  if (n > 0)
    for (std::size_t at = 0; at < bytes.size(); at += n) std::copy_n(payload, std::min(n, bytes.size() - at), &bytes[at]);

  const auto rows = kiptel::BuildNetworkListRows(app, setup, slot);
  if (rows.size() != static_cast<std::size_t>(code == 83 ? kiptel::kNetListRowsTls : kiptel::kNetListRows))
    std::abort();

  std::vector<std::uint8_t> ext(setup.Record(slot).ExtArea().begin(), setup.Record(slot).ExtArea().end());
  const kiptel::SnmpSettings snmp = kiptel::ReadSnmpSettings(ext);
  const kiptel::SntpSettings sntp = kiptel::ReadSntpSettings(ext);
  kiptel::WriteSnmpSettings(ext, snmp);
  kiptel::WriteSntpSettings(ext, sntp);
  const kiptel::SnmpSettings snmp2 = kiptel::ReadSnmpSettings(ext);
  const kiptel::SntpSettings sntp2 = kiptel::ReadSntpSettings(ext);
  // Texts are kept whole unless a cut two-byte character had to go.
  if (snmp2.on != snmp.on || snmp2.managers[0].addr != snmp.managers[0].addr ||
      snmp2.traps[2].port != snmp.traps[2].port || snmp2.powerOnNotify != snmp.powerOnNotify)
    std::abort();
  if (kiptel::ReadSnmpSettings(ext) != snmp2) std::abort();
  if (sntp2.on != sntp.on || sntp2.server != sntp.server || sntp2.port != sntp.port) std::abort();
  return 0;
}
