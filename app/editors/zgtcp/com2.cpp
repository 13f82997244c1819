/*
 * Translates the serial line, modem, timer and phone settings of a channel image into grid texts
 * and list selections, and stores edits back. Com2Column builds the texts of one channel, and
 * Com2InputsOf derives the edit boxes from those texts instead of reading the image again. Edits
 * go the other way, through one store function per group of inputs, each changing a single image.
 * ApplyBoardType works on the whole slot, since a board change affects all its channels. The board
 * code decides which inputs apply and which default AT texts are copied in.
 */
#include "app/editors/zgtcp/com2.h"

#include "app/services/textutil.h"
#include "platform/cp932.h"

#include <algorithm>

namespace kiptel::zgtcp {

namespace {

// In the order of the array that Com2Column fills: row 1 is element 0. A row added or moved here
// must be moved there as well.
constexpr std::string_view kRows[] = {"通信速度",     "ｽﾄｯﾌﾟﾋﾞｯﾄ", "ﾀﾞｲｱﾙ方式",
                                      "ﾓﾃﾞﾑ/TA区分", "ATﾓﾃﾞﾑ設定（基本設定）", "ATﾓﾃﾞﾑ設定（拡張設定）",
                                      "応答待ちﾀｲﾏ(秒単位)", "ﾘﾄﾗｲ回数", "ﾄﾚｰｽﾃﾞｰﾀｻｲｽﾞ", "自局電話番号",
                                      "ｻﾌﾞｱﾄﾞﾚｽ"};
constexpr std::string_view kSpeeds[] = {"9600", "19.2k", "38.4k", "57.6k", "115.2k"};
constexpr std::string_view kStopBits[] = {"1ﾋﾞｯﾄ", "2ﾋﾞｯﾄ"};
constexpr std::string_view kDial[] = {"ﾄｰﾝ", "ﾊﾟﾙｽ"};
constexpr std::string_view kModemTa[] = {"ﾓﾃﾞﾑ", "TA"};

// Accepts more codes than kSpeeds has items, so a valid code is not a list index and has to pass
// through the CheckZtcpOption conversions.
bool ValidSpeed(std::uint8_t code) {
  switch (code) {
    case 9: case 11: case 12: case 32: case 33: case 35: case 36: return true;
    default: return false;
  }
}

// Copies both AT fields as one run of 2 * kAtFieldSize bytes, which relies on the extended field
// following the main one directly.
void CopyAtTexts(Image img, ConstImage def) {
  for (std::size_t k = kOffAtMain; k < kOffAtMain + 2 * kAtFieldSize; ++k) Put(img, k, At(def, k));
}

}  // namespace

// An unknown board byte counts as HCU, so callers deal with three values only.
int BoardOf(ConstImage ch1) {
  const std::uint8_t b = At(ch1, kOffBoard);
  return b == kBoardHmu || b == kBoardHtu ? static_cast<int>(b) : static_cast<int>(kBoardHcu);
}

// Yields the option number that ApplyBoardType takes for the same board.
int BoardOption(int board) {
  if (board == kBoardHtu) return 1;
  if (board == kBoardHmu) return 2;
  return 0;
}

std::string_view Com2RowHeading(int row) { return row >= 1 && row <= kCom2Rows ? kRows[row - 1] : std::string_view(); }

std::span<const std::string_view> SpeedList() { return kSpeeds; }

std::span<const std::string_view> Com2ListItems(int box) {
  switch (box) {
    case 0: return kSpeeds;
    case 1: return kStopBits;
    case 2: return kDial;
    case 3: return kModemTa;
    default: return {};
  }
}

bool NormalizeSpeed(Image img, int board) {
  const std::uint8_t before = At(img, kOffSpeed);
  std::uint8_t code = before;
  // The validity step comes first and its fallback 33 is not touched by the HTU step. On an HTU
  // board 35 becomes 36 and 33 stays; on other boards 35 stays.
  if (!ValidSpeed(code)) code = 33;
  if (board == kBoardHtu && (code == 12 || code == 35)) code = 36;
  Put(img, kOffSpeed, code);
  return code != before;
}

// Repairs invalid codes only and leaves the HTU replacement to NormalizeSpeed. True tells the
// caller that the record was altered.
bool CheckSetupCom2(SetupSlotRecord& rec) {
  bool changed = false;
  for (int ch = 0; ch < kSetupChannelCount; ++ch) {
    const Image img = rec.ChImage(ch);
    if (ValidSpeed(At(img, kOffSpeed))) continue;
    Put(img, kOffSpeed, 33);
    changed = true;
  }
  return changed;
}

std::array<std::string, kCom2Rows> Com2Column(ConstImage img, int board) {
  std::array<std::string, kCom2Rows> c;
  const int speed = CheckZtcpOption2(At(img, kOffSpeed));
  // A negative result means no list item fits; the cell then stays empty.
  if (speed >= 0) c[0] = Cp(kSpeeds[speed]);
  // Two bits are tested together: 0x04 is one stop bit and 0x0C two. The patterns 0x00 and 0x08
  // leave the cell blank instead of guessing.
  switch (At(img, kOffStopBits) & 0x0C) {
    case 0x04: c[1] = Cp(kStopBits[0]); break;
    case 0x0C: c[1] = Cp(kStopBits[1]); break;
    default: break;
  }
  switch (At(img, kOffDial) & 0x0C) {
    case 0x08: c[2] = Cp(kDial[0]); break;
    case 0x0C: c[2] = Cp(kDial[1]); break;
    default: break;
  }
  c[3] = Cp(kModemTa[(At(img, kOffModem) & 0x02) != 0 ? 1 : 0]);
  c[4] = AtText(img, 0);
  c[5] = AtText(img, 1);
  c[6] = std::to_string(At(img, kOffRespTimer));
  c[7] = std::to_string(At(img, kOffRetries));
  const std::uint16_t trace = Word(img, kOffTraceSize);
  // A stored 0 is shown as 16. StoreMaintenance has a lower limit of 1, so an edit never writes
  // that 0.
  c[8] = std::to_string(trace == 0 ? 16 : trace);
  // On other boards both cells stay empty even if the image still holds digits.
  if (board == kBoardHtu) {
    c[9] = FieldText(img, kOffPhone, 16);
    c[10] = FieldText(img, kOffSubAddr, 20);
  }
  return c;
}

Com2Inputs Com2InputsOf(const std::array<std::string, kCom2Rows>& column) {
  Com2Inputs in;
  for (int box = 0; box < 4; ++box) {
    const auto items = Com2ListItems(box);
    for (std::size_t i = 0; i < items.size(); ++i) {
      // The lists are matched by their CP932 text, so the cells must come from the same tables. A
      // blank cell matches no item and the entry keeps its initial value.
      if (Cp(items[i]) == column[static_cast<std::size_t>(box)]) {
        in.lists[static_cast<std::size_t>(box)] = static_cast<int>(i);
        break;
      }
    }
  }
  in.at = {column[4], column[5]};
  in.other = {column[6], column[7], column[8]};
  in.phone = {column[9], column[10]};
  return in;
}

Com2Enabling Com2EnablingOf(int board) {
  Com2Enabling e;
  e.phone = board == kBoardHtu;
  e.modemTa = board != kBoardHtu && board != kBoardHmu;
  return e;
}

void ApplyCom2Choice(Image img, int box, int index, ConstImage defHcu, ConstImage defHtu) {
  switch (box) {
    case 0:
      if (index >= 0) Put(img, kOffSpeed, static_cast<std::uint8_t>(CheckZtcpOption(index)));
      break;
    case 1: {
      // 0xF3 clears the two stop-bit flags and keeps the other six bits. An index other than 0 or
      // 1 stores nothing.
      const auto b = static_cast<std::uint8_t>(At(img, kOffStopBits) & 0xF3);
      if (index == 0) Put(img, kOffStopBits, static_cast<std::uint8_t>(b | 0x04));
      else if (index == 1) Put(img, kOffStopBits, static_cast<std::uint8_t>(b | 0x0C));
      break;
    }
    case 2: {
      // Bit 0x20 is set with any choice, even when the index fits no item.
      auto b = static_cast<std::uint8_t>(At(img, kOffDial) | 0x20);
      if (index == 0) b = static_cast<std::uint8_t>((b & 0xF3) | 0x08);
      else if (index == 1) b = static_cast<std::uint8_t>(b | 0x0C);
      Put(img, kOffDial, b);
      break;
    }
    case 3: {
      if (index < 0) break;
      // The old kind has to be read before the bit is rewritten below. Only a real change loads
      // the default AT texts; choosing the same kind again keeps texts the user has edited.
      const bool ta = (At(img, kOffModem) & 0x02) != 0;
      if (!ta && index == 1) CopyAtTexts(img, defHtu);
      else if (ta && index == 0) CopyAtTexts(img, defHcu);
      auto b = static_cast<std::uint8_t>(At(img, kOffModem) | 0x01);
      b = index == 1 ? static_cast<std::uint8_t>(b | 0x02) : static_cast<std::uint8_t>(b & ~0x02);
      Put(img, kOffModem, b);
      break;
    }
    default: break;
  }
}

void StoreAtText(Image img, int box, std::string_view cp932) {
  const std::size_t field = box == 0 ? kOffAtMain : kOffAtExt;
  // Clearing the whole field first removes the tail of a longer earlier text.
  for (std::size_t k = 0; k < kAtFieldSize; ++k) Put(img, field + k, 0);
  const std::size_t n = std::min(cp932.size(), kAtTextMax);
  for (std::size_t k = 0; k < n; ++k) Put(img, field + k, static_cast<std::uint8_t>(cp932[k]));
  // The text ends with CR LF, so kAtTextMax must leave at least two bytes of the field free.
  Put(img, field + n, 13);
  Put(img, field + n + 1, 10);
}

std::string AtText(ConstImage img, int box) {
  const std::size_t field = box == 0 ? kOffAtMain : kOffAtExt;
  std::string s;
  for (std::size_t k = 0; k < kAtTextMax; ++k) {
    const std::uint8_t b = At(img, field + k);
    // A CR ends the text only when LF follows; a lone CR is kept as part of it. Without an end
    // mark, reading stops after kAtTextMax bytes.
    if (b == 0 || (b == 13 && At(img, field + k + 1) == 10)) break;
    s += static_cast<char>(b);
  }
  return s;
}

// Returns the number as stored, so the box can show the limited value: "3000" for box 2 gives
// "2048", and "300" for box 0 gives "255".
std::string StoreMaintenance(Image img, int box, std::string_view text) {
  const std::int64_t typed = TypedNumber(text);
  if (box == 2) {
    const auto v = static_cast<std::uint16_t>(std::clamp<std::int64_t>(typed, 1, 2048));
    PutWord(img, kOffTraceSize, v);
    return std::to_string(v);
  }
  const auto v = static_cast<std::uint8_t>(std::clamp<std::int64_t>(typed, 0, 255));
  Put(img, box == 0 ? kOffRespTimer : kOffRetries, v);
  return std::to_string(v);
}

std::string StorePhone(Image img, int box, std::string_view cp932) {
  std::string digits;
  for (std::size_t pos = 0; pos < cp932.size();) {
    // Steps over whole characters so that only single-byte digits are taken; "03-1234" becomes
    // "031234". The minimum of 1 keeps the loop moving whatever length is reported.
    const std::size_t len = std::max<std::size_t>(1, Cp932CharLength(cp932, pos));
    if (len == 1 && cp932[pos] >= '0' && cp932[pos] <= '9') digits += cp932[pos];
    pos += len;
  }
  if (box == 0) PutFieldText(img, kOffPhone, 16, 15, digits);
  else PutFieldText(img, kOffSubAddr, 20, 19, digits);
  return digits;
}

void ApplyBoardType(SetupSlotRecord& rec, int option, ConstImage defHcu, ConstImage defHtu) {
  for (int ch = 0; ch < kSetupChannelCount; ++ch) {
    const Image img = rec.ChImage(ch);
    switch (option) {
      case 0:
        Put(img, kOffBoard, kBoardHcu);
        // Clears from the phone number through the end of the 20-byte sub-address. The AT texts
        // and modem flags are kept for this board.
        for (std::size_t k = kOffPhone; k < kOffSubAddr + 20; ++k) Put(img, k, 0);
        break;
      case 1:
        Put(img, kOffBoard, kBoardHtu);
        // Sets the TA flag 0x02 along with 0x01, so the kind agrees with the HTU default texts
        // copied next.
        Put(img, kOffModem, static_cast<std::uint8_t>(At(img, kOffModem) | 0x03));
        CopyAtTexts(img, defHtu);
        break;
      case 2:
        Put(img, kOffBoard, kBoardHmu);
        // Sets 0x01 and clears the TA flag: 0x02 becomes 0x01. The HCU defaults then supply the
        // matching modem texts.
        Put(img, kOffModem, static_cast<std::uint8_t>((At(img, kOffModem) | 0x01) & 0xFD));
        CopyAtTexts(img, defHcu);
        for (std::size_t k = kOffPhone; k < kOffSubAddr + 20; ++k) Put(img, k, 0);
        break;
      default: break;
    }
  }
}

}  // namespace kiptel::zgtcp
