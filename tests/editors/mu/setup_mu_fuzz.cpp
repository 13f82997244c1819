// Channel images and typed texts from outside (device, setup files, the
// keyboard) through every MU sheet rule: displays, edits, checks and the
// slot table of the main control unit. Nothing may read or write outside an
// image, and every stored value stays in its row's range.
#include "app/editors/mu/com1.h"
#include "app/editors/mu/com2.h"
#include "app/editors/mu/com3.h"
#include "app/editors/mu/mcu.h"
#include "app/editors/mu/parity.h"
#include "app/editors/mu/slottable.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace kiptel;
using namespace kiptel::mu;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, kChImageSize> img{};
  const std::size_t n = std::min(size, img.size());
  std::copy(data, data + n, img.begin());
  const std::string text(reinterpret_cast<const char*>(data + n), size - n);
  const std::string_view small = std::string_view(text).substr(0, 8);
  const int pick = size > 0 ? data[0] : 0;

  for (int row = 1; row <= kCom1Rows; ++row) (void)Com1CellText(row, img);
  for (int row = 1; row <= kCom2Rows; ++row) (void)Com2CellText(row, img);
  for (int row = 1; row <= kCom3Rows; ++row) (void)Com3CellText(row, img);
  (void)Com1Enabling(img);
  (void)Com2Enabling(img);
  (void)Com3Enabling(img);
  const std::array<ConstImage, 4> four = {img, img, img, img};
  (void)CheckSetupCom1(four, 1);
  (void)CheckSetupCom2(four, 1);
  (void)CheckSetupMcu(img, true);

  ApplyCom1Choice(img, pick % kCom1Lists, (pick / 16) % 16);
  StoreAtText(img, pick & 1, text);
  ApplyCom2Choice(img, pick % kCom2Lists, (pick / 8) % 6);
  StoreCom2Text(img, pick % kCom2Texts, small);
  const int timer = pick % kCom3Rows;
  StoreCom3Text(img, timer, small);
  // A typed timer never stores a value its row cannot show.
  if (timer == 1 && img[241] < 0xC1) std::abort();
  if ((timer == 2 || timer == 3) && img[240 + timer] == 0) std::abort();
  CheckParity(img);
  std::vector<std::string> column;
  for (int row = 1; row <= kCom2Rows; ++row) column.push_back(Com2CellText(row, img).value_or(text));
  (void)Com2InputsFromColumn(column);

  bool corrected = false;
  (void)DispMcu(img, corrected);
  StoreMcuText(img, pick % kMcuTexts, small);
  LeaveGarpTimer(img, small);
  // The resend timer the display and its box leave is 0 or 3 to 127.
  if ((img[365] & 0x7F) == 1 || (img[365] & 0x7F) == 2) std::abort();

  // Every other input (by its first byte) goes on to the slot table.
  if ((pick & 0x80) == 0) return 0;

  // The slot table over a hostile first channel image of slot 0. The setup
  // state is made once; each input starts from a copy of the pristine one
  // (its records keep their storage: no allocation per input).
  static SlotLayoutArray layout{};
  static const SetupState pristine(&layout);
  static SetupState st(&layout);
  st = pristine;
  st.SlotLoaded[0] = kFlagSet;
  st.SlotLoaded[pick % kSetupSlotCount] = kFlagSet;
  std::copy(img.begin(), img.end(), st.stdRecords[0].ChImage(0).begin());
  st.TakeMcuSlotImage();
  SlotTableSheet sheet(st);
  const bool newFormat = (pick & 2) != 0;
  (void)sheet.DispAll(newFormat);
  for (int s = -1; s <= kTableSlots; ++s) (void)sheet.Input(s, newFormat);
  const int row = 1 + pick % kTableSlots;
  sheet.TypeOwnIp(row, {std::string(small), std::string(small), "1", "*"});
  sheet.ChooseCell(row, 2 + pick % 15, std::string(small), newFormat);
  (void)sheet.CheckInput();
  (void)SlotTableSheet::CheckCommitted(st);
  sheet.Commit(newFormat);
  (void)sheet.PrintLines();
  sheet.Cancel();
  return 0;
}
