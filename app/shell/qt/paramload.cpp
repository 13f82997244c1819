// Parameter-mode loading of the slot.
#include "app/shell/qt/paramload.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "app/setupdata/cfgfile/state.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/paramfile.h"
#include "app/setupdata/slot_state.h"

namespace kiptel {
namespace {

// Larger than any parameter file; a bigger file is refused unread.
constexpr std::size_t kMaxParamFile = 64 * 1024;
// MSK_ADR: four mask octets, one 32-bit value each, in the common block.
constexpr std::size_t kCommonMaskOffset = 6664;
constexpr std::size_t kCommonMaskBytes = 16;

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  char buf[4096];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buf, buf + in.gcount());
    if (bytes.size() > kMaxParamFile) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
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
    // The extension parameters and certificates of the Zengin boards come
    // with their editors; until then such a slot cannot be loaded.
    if (params.Protocol == 8 || params.Protocol == 81 || params.Protocol == 83) return false;
    view.SetProtocolCode(params.Protocol);
    UpdateChAddrFlags(ctx, slot);
    st.SlotSource[slot] = kSlotSourceParamMode;
  }
  st.SlotSelected[slot] = kFlagSet;
  st.SlotLoaded[slot] = kFlagSet;
  st.SlotModified[slot] = kFlagSet;
  return true;
}

}  // namespace kiptel
