// Channel images in a chosen line mode for the MU sheet tests.
#pragma once

#include "app/editors/mu/common.h"
#include "app/setupdata/record.h"

#include <array>
#include <cstdint>

namespace kiptel::mu::testing {

using Img = std::array<std::uint8_t, kChImageSize>;

// An image in line mode 3 ("無 ｽﾙｰ"), 4 ("無 ﾃﾞﾘﾐﾀ"), 5 ("無 STX/ETX"), 6
// ("有 STX/ETX") or 8 (any other value: "その他").
inline Img ModeImage(int mode) {
  Img img{};
  img[106] = 2;
  switch (mode) {
    case 3: break;
    case 4: img[232] = 0x01; img[233] = 0x0D; break;
    case 5: img[230] = 0x03; break;
    case 6: img[230] = 0x1B; break;
    default: img[106] = 0; break;
  }
  return img;
}

// A valid asynchronous channel: 9600 baud, 8 data bits, no parity, one stop
// bit, "V25bis" calling, tone dialling.
inline Img ValidImage(int mode) {
  Img img = ModeImage(mode);
  img[15] = 9;
  img[102] = 0x84;
  img[17] = 0x18;
  return img;
}

}  // namespace kiptel::mu::testing
