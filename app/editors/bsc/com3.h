// BSC editor: the communication (3) sheet (timers, retry counters, blocking
// and the RS-signal control of one channel).
//
// Principles of operation
//   Twenty rows over the channel image, shown per channel in a grid and
//   edited through seventeen text boxes and three lists. Typed numbers are
//   brought into each row's range silently (a text that is no number reads
//   as 0 and so becomes the lower bound); "A" stands for the special value
//   of the timer-20 and counter rows. Texts are CP932. No Qt.
#pragma once

#include "app/editors/bsc/line.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kiptel::bsc {

inline constexpr int kCom3Rows = 20;
inline constexpr int kCom3Boxes = 17;
inline constexpr int kCom3Lists = 3;

// Caption of row r (0..19).
std::string Com3Caption(int row);
// Caption of the row's input on the edit panel ("ﾀｲﾏ-0" ...); "*" marks the
// inputs that also take "A".
std::string Com3ShortCaption(int row);
// Row of text box i (0..16) and of list j (0..2); -1 outside.
int Com3TextRow(int box);
// Whether text box i writes its number with the point (a timer of half
// seconds: "1.5"), and whether it takes "A" for a value (the inputs marked
// "*").
bool Com3TextTakesPoint(int box);
bool Com3TextTakesA(int box);
int Com3ListRow(int list);
// Items of every list: "する", "しない".
std::string Com3ListItem(int k);

// Grid text of row r for channel ch.
std::string Com3CellText(int row, const BscChannels& chs, int ch);
// Stores the text typed into box i.
void WriteCom3Text(BscChannels& chs, int ch, int box, std::string_view text);
// Stores item k of list j (k outside 0..1 stores nothing).
void WriteCom3Item(BscChannels& chs, int ch, int list, int k);

struct Com3Enabled {
  std::array<bool, kCom3Boxes> boxes{};
  std::array<bool, kCom3Lists> lists{};
};
Com3Enabled Com3EnabledFor(const BscChannels& chs, int ch, std::int16_t lineType);

}  // namespace kiptel::bsc
