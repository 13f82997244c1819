// Parameter-mode loading of the slot.
#include "app/shell/qt/paramload.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "app/services/ui_services.h"
#include "app/setupdata/cfgfile/state.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/paramfile.h"
#include "app/setupdata/slot_state.h"
#include "platform/readfile.h"

namespace kiptel {
namespace {

// Larger than any parameter file; a bigger file is refused unread.
constexpr std::size_t kMaxParamFile = 64 * 1024;
// The package text of an EXP file: 3,000 authentication and 500 remote lines.
constexpr std::size_t kMaxExpFile = 8u << 20;
// MSK_ADR: four mask octets, one 32-bit value each, in the common block.
constexpr std::size_t kCommonMaskOffset = 6664;
constexpr std::size_t kCommonMaskBytes = 16;

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path, std::size_t limit = kMaxParamFile) {
  std::vector<std::uint8_t> bytes;
  if (ReadRegularFile(path, limit, bytes) != FileReadStatus::Ok) return std::nullopt;
  return bytes;
}

// The extended parameters of a Zengin TCP/IP slot (ReadParamExtFiles): the
// EXP file's package text, and for protocol 81 the journal settings of the
// KEY file. A missing EXP or KEY file is no failure: the slot keeps what it
// has; a file that exists but cannot be read is.
bool ReadParamExtFiles(const StartParams& params, int slot) {
  ZtcpPackageService* ztcp = Ui().ztcp;
  if (ztcp == nullptr) return false;
  const auto s = static_cast<std::int16_t>(slot);
  std::error_code ec;
  if (std::filesystem::exists(params.ExpFile, ec)) {
    auto exp = ReadWhole(params.ExpFile, kMaxExpFile);
    if (!exp) return false;
    if (ztcp->ReadExpParamText(s, std::string_view(reinterpret_cast<const char*>(exp->data()), exp->size())) != 0)
      return false;
  }
  if (params.Protocol == 81 && std::filesystem::exists(params.KeyFile, ec)) {
    auto key = ReadWhole(params.KeyFile);
    if (!key) return false;
    ztcp->ReadJtsText(s, std::string_view(reinterpret_cast<const char*>(key->data()), key->size()));
    std::fill(key->begin(), key->end(), 0);
  }
  return true;
}

}  // namespace

bool LoadParamSlot(const StartParams& params) {
  const int slot = params.Slot;
  if (slot < 0 || slot >= kSetupSlotCount) return false;
  SetupCtx ctx = ProgramSetupCtx();
  SetupState& st = ctx.setup;
  const cfgfile::RecordView view = cfgfile::ViewOf(st.Record(slot));
  const bool x25Layout = params.Protocol == 4 || params.Protocol == 5;

  auto net = ReadWhole(params.NetFile);
  if (!net) return false;
  if (params.DefaultMode) {
    DefaultsHooks quietHooks;  // no busy window, no result list, no picker
    st.QuietDefaults = kFlagSet;
    std::int32_t rc = x25Layout ? SetProgramDefaultAllCh(ctx, quietHooks) : SetProgramDefaultAll(ctx, quietHooks);
    if (rc == 0) SetExtDefaultAll(ctx, quietHooks);
    st.QuietDefaults = kFlagClear;
    if (rc != 0) return false;
    if (!paramfile::ReadParamTableFile(*net, view)) return false;
    std::memset(view.Common().data() + kCommonMaskOffset, 0, kCommonMaskBytes);
  } else {
    auto uct = ReadWhole(params.UctFile);
    if (!uct) return false;
    const bool channels = x25Layout ? paramfile::ReadParamInputFileX25(*uct, view, params.Protocol)
                                    : paramfile::ReadParamInputFile(*uct, view);
    if (!channels || !paramfile::ReadParamTableFileInto(*net, view, slot)) return false;
    // The extended parameters of the Zengin boards: the package text and
    // journal settings, or (TLS) the package archive with the certificates,
    // which replace the slot's certificate folder only when read whole.
    if ((params.Protocol == 8 || params.Protocol == 81) && !ReadParamExtFiles(params, slot)) return false;
    if (params.Protocol == 83 &&
        (Ui().ztls == nullptr || Ui().ztls->ReadPackageArchive(static_cast<std::int16_t>(slot), params.ExpFile) != 0))
      return false;
    view.SetProtocolCode(params.Protocol);
    UpdateChAddrFlags(ctx, slot);
  }
  // Filled from the files or from the program defaults, the slot's data came
  // from Palwyn.
  st.SlotSource[slot] = kSlotSourceParamMode;
  st.SlotSelected[slot] = kFlagSet;
  st.SlotLoaded[slot] = kFlagSet;
  st.SlotModified[slot] = kFlagSet;
  return true;
}

}  // namespace kiptel
