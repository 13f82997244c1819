/*
 * Turns hexadecimal text into bytes of a slot's channel images and back, and works out what the
 * editing grid shows and where its cursor goes. OptionGridTexts renders an image as cell texts; a
 * typed entry goes through ApplyOptionEntry, which checks the cell, asks the user, and writes the
 * byte straight into the slot record. UpdateOptionPara later parses whole grids back into the same
 * record, so texts and record must describe the same slot. OptionEntryValue is the one parser
 * behind both paths, and OptionCellOffset the one mapping from a cell to its byte.
 */
#include "app/sheets/optparam.h"

#include "app/services/appstate.h"
#include "app/services/textutil.h"
#include "app/services/ui_services.h"
#include "app/shell/windowopen.h"
#include "platform/cp932.h"

#include <algorithm>

namespace kiptel {

namespace {

constexpr std::int32_t kSlotProtocolX25 = 3;

// Has to pass before a slot is cast to size_t for SlotLoaded, since a negative slot would turn
// into a huge index.
bool ValidSlot(int slot) { return slot >= 0 && slot < kSetupSlotCount; }

}  // namespace

int OptionGridRows(std::int32_t slotProtocol) { return slotProtocol == kSlotProtocolX25 ? kOptRowsX25 : kOptRowsStd; }

// The last top row leaves 16 rows in view: 64 rows give 49 (rows 49 to 64) and 143 give 128. Grids
// of fewer than 16 rows stay at row 1.
int OptionLastTopRow(int rows) { return std::max(1, rows - 15); }

std::string OptionCornerText() { return Cp("　　　"); }

std::string OptionColumnHeading(int column) {
  std::string s(1, ' ');
  // Columns count from 1, so column 1 reads 00 and column 16 reads 0F; the mask keeps the number
  // to one hex digit, padded to two.
  s.append(HexDigits(static_cast<unsigned>(column - 1) & 0xF, 2));
  s.push_back(' ');
  return s;
}

std::string OptionRowHeading(int row) { return HexDigits(static_cast<unsigned>((row - 1) * kOptColumns), 4); }

// Row 2, column 3 gives 1 * 16 + 2 = 18, shown as 0012. Nothing is checked here: a row or column
// below 1 would wrap to a huge offset, so callers test the cell first.
std::size_t OptionCellOffset(int row, int column) {
  return static_cast<std::size_t>(row - 1) * kOptColumns + static_cast<std::size_t>(column - 1);
}

std::string OptionAddrLabel(int row, int column) {
  return HexDigits(static_cast<unsigned>(OptionCellOffset(row, column)), 4) + " = ";
}

std::vector<std::string> OptionGridTexts(const SetupState& st, int slot, int ch, int rows) {
  std::vector<std::string> texts;
  if (!ValidSlot(slot) || ch < 0 || ch >= kSetupChannelCount || rows <= 0) return texts;
  if (!st.SlotLoaded[static_cast<std::size_t>(slot)]) return texts;
  const auto image = st.Record(slot).ChImage(ch);
  const std::size_t cells = static_cast<std::size_t>(rows) * kOptColumns;
  // The result keeps its full rows x 16 size even when the image is shorter, so a cell's offset is
  // also its index here; cells past the image stay empty.
  texts.resize(cells);
  for (std::size_t i = 0; i < cells && i < image.size(); ++i) texts[i] = HexDigits(image[i], 2);
  return texts;
}

int OptionPageTop(OptPage page, int topRow, int rows) {
  switch (page) {
    case OptPage::Top: return 1;
    case OptPage::Up: return std::max(1, topRow - 16);
    // Moves only if the new top row still exists. With 64 rows the steps are 1, 17, 33, 49; from
    // 49 the next would be 65, so the top row stays.
    case OptPage::Down: return topRow + 16 < rows + 1 ? topRow + 16 : topRow;
    case OptPage::End: return OptionLastTopRow(rows);
  }
  return topRow;
}

std::optional<std::uint8_t> OptionEntryValue(std::string_view typed) {
  const std::string text = NarrowNumberText(typed);
  // Three characters are let through so that a leading zero does no harm: "0FF" is 255 and
  // accepted, while "100" is 256 and fails the range check below.
  if (text.empty() || text.size() > 3) return std::nullopt;
  unsigned v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return std::nullopt;
    v = v * 16 + static_cast<unsigned>(d);
  }
  if (v > 0xFF) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

bool OptionKeyStartsNewValue(std::string_view key, std::string_view boxText) {
  const std::string narrow = NarrowNumberText(key);
  // Any other character of two bytes lies above '/' as well.
  const bool above = narrow.size() != 1 || static_cast<unsigned char>(narrow[0]) > 47;
  // Counts CP932 characters rather than bytes; otherwise a single full-width digit of two bytes
  // would already look like a full box.
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < boxText.size(); pos += Cp932CharLength(boxText, pos)) ++chars;
  return !narrow.empty() && above && chars >= 2;
}

std::string OptionChangeQuestion(const std::string& addrLabel, std::uint8_t stored, std::string_view entered) {
  std::string typed = NarrowNumberText(entered);
  while (typed.size() < 2) typed.insert(typed.begin(), '0');
  // The first four characters of the label are the address; the cut drops its " = " tail.
  return Utf8ToCp932Lossy("アドレス ") + addrLabel.substr(0, 4) + Utf8ToCp932Lossy("h の ") + HexDigits(stored, 2) +
         Utf8ToCp932Lossy("h を ") + typed + Utf8ToCp932Lossy("h に変更します。\r\nよろしいですか？");
}

OptionEntryResult ApplyOptionEntry(const SetupCtx& ctx, const OptionCell& cell, int rows, std::string_view text) {
  if (!ValidSlot(cell.slot) || cell.ch < 0 || cell.ch >= kSetupChannelCount) return OptionEntryResult::Ignored;
  if (cell.row < 1 || cell.row > rows || cell.column < 1 || cell.column > kOptColumns)
    return OptionEntryResult::Ignored;
  const auto s = static_cast<std::size_t>(cell.slot);
  if (!ctx.setup.SlotLoaded[s]) return OptionEntryResult::Ignored;
  const auto value = OptionEntryValue(text);
  if (!value) return OptionEntryResult::Ignored;
  auto image = ctx.setup.Record(cell.slot).ChImage(cell.ch);
  const std::size_t off = OptionCellOffset(cell.row, cell.column);
  // The grid can have more cells than the image has bytes, so a cell inside the grid still needs
  // this test before the image is read.
  if (off >= image.size()) return OptionEntryResult::Ignored;
  OptionEntryResult result = OptionEntryResult::Unchanged;
  if (*value != image[off]) {
    if (!ctx.app.ServiceMode) {
      // Without a dialog service nobody can confirm, so the change counts as declined and the byte
      // stays.
      if (!ctx.dialogs) return OptionEntryResult::Cancelled;
      MessageRequest req{OptionChangeQuestion(OptionAddrLabel(cell.row, cell.column), image[off], text),
                         ctx.app.AppTitle, MsgButtons::OkCancel};
      if (ctx.dialogs->Message(req) != kAnswerOk) return OptionEntryResult::Cancelled;
    }
    image[off] = *value;
    result = OptionEntryResult::Stored;
  }
  // Reached for stored and unchanged values alike; the ignored and cancelled paths return earlier
  // and leave the slot's flag alone.
  Shell().OptionParamChanged[s] = kFlagSet;
  return result;
}

// With 64 rows, row 1 column 16 goes to row 2 column 1, and row 64 column 16 stays put.
void AdvanceOptionCell(int& row, int& column, int rows) {
  if (column < kOptColumns) {
    ++column;
  } else if (row < rows) {
    ++row;
    column = 1;
  }
}

void UpdateOptionPara(SetupState& st, int slot, std::int32_t slotProtocol,
                      const std::vector<std::vector<std::string>>& grids) {
  if (!ValidSlot(slot) || !st.SlotLoaded[static_cast<std::size_t>(slot)]) return;
  SetupSlotRecord& rec = st.Record(slot);
  auto store = [&](int ch, std::size_t count) {
    // Fewer grids than channels are accepted; a channel without a grid keeps its bytes.
    if (ch >= static_cast<int>(grids.size())) return;
    const auto& texts = grids[static_cast<std::size_t>(ch)];
    auto image = rec.ChImage(ch);
    for (std::size_t i = 0; i < count && i < texts.size() && i < image.size(); ++i)
      if (auto v = OptionEntryValue(texts[i])) image[i] = *v;
  };
  if (slotProtocol == kSlotProtocolX25) {
    store(0, kOptX25WriteBack);
  } else {
    for (int ch = 0; ch < kSetupChannelCount; ++ch) store(ch, kChImageSize);
  }
}

std::vector<bool> OptionTabsEnabled(int slot, std::int16_t modelKind, std::int32_t slotProtocol) {
  std::vector<bool> on(kSetupChannelCount, true);
  // Starts at 1, so the first tab stays enabled under every rule. The two tests only switch tabs
  // off, so their order does not matter.
  for (int ch = 1; ch < kSetupChannelCount; ++ch) {
    if (slot == 0 || slotProtocol == kSlotProtocolX25) on[static_cast<std::size_t>(ch)] = false;
    if (ch >= 2 && modelKind == kModelTq5130) on[static_cast<std::size_t>(ch)] = false;
  }
  return on;
}

}  // namespace kiptel
