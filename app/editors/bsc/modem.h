// BSC editor: the built-in modem settings of a channel (bit fields of the
// channel-image bytes 480 to 483), used with the line type "modem direct".
// Texts are CP932. No Qt.
#pragma once

#include "app/editors/bsc/line.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kiptel::bsc {

inline constexpr int kModemItems = 13;

// Caption of item i (0..12).
std::string ModemCaption(int item);
// List texts of item i, in list order.
std::vector<std::string> ModemListItems(int item);

struct ModemParam {
  int listIndex = -1;   // the list item shown, -1 none
  bool enabled = true;  // false for the automatic-answer item only
};
ModemParam GetModemParam(const BscChannels& chs, int ch, int item);
// Grid text of item i (short forms for the two long list texts).
std::string ModemCellText(const BscChannels& chs, int ch, int item);
// Stores list item k of item i; other bits of the byte kept. False when k
// is outside the list.
bool WriteModemItem(BscChannels& chs, int ch, int item, int k);

}  // namespace kiptel::bsc
