/*
 * Tests the BSC settings of a slot against fixed value rules and reports a single error code. The
 * slot entry points share one template, which filters out slots without data and hands the rule a
 * view of the channel bytes and the model kind. Each rule walks the channels upwards from CH1 and
 * stops at the first fault that settles its result.
 */
#include "app/editors/bsc/check.h"

#include "app/services/appstate.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/slot_state.h"

namespace kiptel::bsc {

namespace {

bool IsBscMode(std::int16_t mode) { return mode >= 0 && mode <= 2; }

}  // namespace

char SpeedGroup(std::uint8_t code) { return (code == 8 || code == 10 || code == 15) ? 'A' : 'B'; }

std::int32_t CheckCom1(const BscChannels& chs, std::int16_t modelKind) {
  const int last = LastChannel(modelKind);
  const bool ins = LineTypeOf(chs) == kLineInsDirect;
  // CH1 gives the reference group even when its own line mode is not a BSC one.
  const char ref = SpeedGroup(chs.Get(0, kOffSpeed));
  std::int32_t noted = 0;
  for (int ch = 0; ch <= last; ++ch) {
    if (!IsBscMode(GetLineMode(chs.Image(ch)))) continue;
    if (ins && chs.Bit(ch, kOffTaUnused, 0)) continue;
    if (SpeedGroup(chs.Get(ch, kOffSpeed)) != ref) {
      // Only noted, because the next loop may find a fault that ranks higher. CH1 at code 9 (B)
      // and CH3 at 15 (A) give 200018, but a header nibble of 2 on CH2 in a BSC mode turns the
      // result into 200025.
      noted = kErrSpeedGroup;
      break;
    }
  }
  for (int ch = 0; ch <= last; ++ch) {
    const std::int16_t mode = GetLineMode(chs.Image(ch));
    if (!IsBscMode(mode)) continue;
    const int header = chs.Get(ch, kOffHeader) & 0x0F;
    if (header != 0 && header != 4) return kErrHeaderKind;
    const int rvi = chs.Get(ch, kOffRvi) & 0x0F;
    if ((mode == 1 || mode == 2) && rvi != 0 && rvi != 1) return kErrRviHandling;
  }
  return noted;
}

std::int32_t CheckCom1_2(const BscChannels& chs, std::int16_t modelKind) {
  const bool ins = LineTypeOf(chs) == kLineInsDirect;
  for (int ch = 0; ch <= LastChannel(modelKind); ++ch) {
    if (IsBscMode(GetLineMode(chs.Image(ch)))) {
      const std::uint8_t code = chs.Get(ch, kOffTransCode);
      if (code != 0 && code != 1) return kErrTransCode;
      if (chs.Get(ch, kOffErrControl) > 9) return kErrErrorControl;
      const int wack = chs.Get(ch, kOffWack) & 0x30;
      if (wack != 0x00 && wack != 0x10) return kErrWack;
    }
    // This stands outside the BSC test, so under INS direct it covers channels in other line modes
    // as well.
    if (ins && !IsHeaderBits67(chs.Image(ch)) && chs.Bit(ch, kOffTaUnused, 1))
      return kErrTermSpeedFixed;
  }
  return 0;
}

namespace {

template <typename Rule>
std::int32_t CheckSlot(const SetupCtx& c, int slot, Rule rule) {
  // The range is tested before the number is used as an index.
  if (slot < 0 || slot >= static_cast<int>(kSetupSlotCount)) return 0;
  const auto s = static_cast<std::size_t>(slot);
  if (c.setup.SlotLoaded[s] == 0) return 0;
  const BscChannels chs = BscChannels::Of(c.setup.stdRecords[s]);
  return rule(chs, c.app.ModelKind);
}

}  // namespace

std::int32_t CheckSetupCom1(const SetupCtx& c, int slot) { return CheckSlot(c, slot, CheckCom1); }

std::int32_t CheckSetupCom1_2(const SetupCtx& c, int slot) { return CheckSlot(c, slot, CheckCom1_2); }

}  // namespace kiptel::bsc
