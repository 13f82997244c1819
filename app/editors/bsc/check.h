// BSC editor: the checks of the communication (1) and (2) pages.
//
// Principles of operation
//   The rules read the four channel images of a slot and never change them;
//   each returns a result code (0 when the page passes), whose message comes
//   from GetErrMsg. Only the channels of the model are examined (CH1 and CH2
//   on model kind 3). A channel takes part in the BSC rules when its line
//   mode is 0, 1 or 2.
#pragma once

#include "app/editors/bsc/line.h"

#include <cstdint>

namespace kiptel {

struct SetupCtx;

namespace bsc {

inline constexpr std::int32_t kErrSpeedGroup = 200018;
inline constexpr std::int32_t kErrHeaderKind = 200025;
inline constexpr std::int32_t kErrRviHandling = 200026;
inline constexpr std::int32_t kErrTransCode = 200027;
inline constexpr std::int32_t kErrErrorControl = 200028;
inline constexpr std::int32_t kErrWack = 200029;
inline constexpr std::int32_t kErrTermSpeedFixed = 200038;

// Speed group: 'A' for codes 8, 10 and 15, else 'B'.
char SpeedGroup(std::uint8_t code);

// Communication (1) rules: header (200025) and RVI (200026) faults win over
// a speed-group fault (200018) found before them.
std::int32_t CheckCom1(const BscChannels& chs, std::int16_t modelKind);
// Communication (2) rules: transmission code, error control, WACK, and under
// INS direct the fixed terminal speed.
std::int32_t CheckCom1_2(const BscChannels& chs, std::int16_t modelKind);

// The same for a slot's standard record: 0 when the slot is not loaded or
// is outside 0..14.
std::int32_t CheckSetupCom1(const SetupCtx& c, int slot);
std::int32_t CheckSetupCom1_2(const SetupCtx& c, int slot);

}  // namespace bsc
}  // namespace kiptel
