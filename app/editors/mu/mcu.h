// The monitoring sheet "監視機能" of the main control unit (slot 0): slot
// monitoring of the line boards, fall-back switch monitoring, the unit's SNTP
// client and its gratuitous ARP, all in slot 0's first channel image.
//
//   byte       control                content
//   512        cboMcuDataMu           status notification 0 "なし", 1 "あり"
//   513, 516   txtMcuDataMu 0, 1      interval (s), pattern; 255 is "A"
//   521, 522   txtMcuDataMu 2, cboMcuDataMu2   fall-back pattern, reset
//   720-723    txtMcuDataMu 3-6       SNTP time server address
//   724-729    txtMcuDataMu 7-12      three set times, hour and minute in BCD
//   730, 731   txtMcuDataMu 13, 14    sampling count 1-10, reply wait 1-60 s
//   732, 733   txtMcuDataMu 15        client UDP port, 16-bit LE
//   359, 365   cboMCUGarp 0-2, txtMCUGarp   gratuitous ARP
//
// Typed values outside a box's range are replaced by the box's fixed value
// without a message; only the ARP resend timer warns when its box is left.
// The display corrects four bytes that no box can show (522, 730, 731 and
// the timer bits of 365); such a correction changes the record, so it marks
// slot 0 modified.
#pragma once

#include "app/editors/mu/common.h"

#include <optional>
#include <span>

namespace kiptel {
class PrintSink;
}

namespace kiptel::mu {

inline constexpr int kMcuTexts = 16;  // txtMcuDataMu(0..15)

// What the sheet shows for slot 0's image (texts CP932).
struct McuShown {
  int status = -1;                       // cboMcuDataMu item
  std::array<std::string, kMcuTexts> texts;
  int fallbackReset = 0;                 // cboMcuDataMu2 item
  std::array<int, 3> garp{};             // cboMCUGarp items
  std::string garpTimer;                 // txtMCUGarp
  bool garpTimerEnabled = true;
};
// DispMcuSheet: the shown values; the display corrections are written into
// `img`, and `corrected` tells whether any byte changed.
McuShown DispMcu(Image img, bool& corrected);

// ParseMcuValue: the text's decimal value when it lies in 0..max (read in
// decimal, or in hexadecimal with `hex`), else `maxText` read as hexadecimal.
std::int32_t ParseMcuValue(std::string_view text, std::int32_t max, std::string_view maxText, bool hex);

// Change of txtMcuDataMu(box): stores the typed value; false (nothing
// stored) for an empty text.
bool StoreMcuText(Image img, int box, std::string_view cp932);
// The two lists: byte 512 (`fallback` false) or 522 := index 0 or 1.
void StoreMcuChoice(Image img, bool fallback, int index);
// cboMCUGarp(box) item `index`.
void StoreGarpChoice(Image img, int box, int index);
// Change of the resend-timer box: 0, 3..127 into bits 0-6 of byte 365 (bit 7
// cleared).
void StoreGarpTimer(Image img, std::string_view cp932);
// Leaving the resend-timer box: for a value below 3 or above 127 the
// corrected value (0, 3 or 127) was stored and the range message is due
// (true); a value in range changes nothing.
bool LeaveGarpTimer(Image img, std::string_view cp932);
// The resend-timer warning (CP932).
std::string GarpTimerWarning();

// CheckSetupMcu: 200037 when slot 0 holds data, its first channel is in line
// mode 3 to 6 and byte 512 is neither 0 nor 1; else 0.
std::int32_t CheckSetupMcu(ConstImage img, bool loaded);

// Frame captions, labels and list items of the sheet (UTF-8).
std::span<const std::string_view> McuFrameCaptions();     // 4 frames
std::string_view McuTextLabel(int box);                    // label of txtMcuDataMu(box) (boxes 3, 7 name a group)
std::span<const std::string_view> McuStatusItems();
std::span<const std::string_view> McuResetItems();
std::span<const std::string_view> GarpItems(int box);
std::span<const std::string_view> GarpLabels();            // 4: the three lists and the timer

// PrintMcu after the sheet head: the four frames as label/value lines from
// what the sheet shows (texts CP932).
struct McuPrinted {
  std::string status;
  std::array<std::string, kMcuTexts> texts;
  std::string fallbackReset;
  std::array<std::string, 3> garp;
  std::string garpTimer;
};
void PrintMcuFrames(PrintSink& out, const McuPrinted& shown);

}  // namespace kiptel::mu
