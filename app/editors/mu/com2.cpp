/*
 * Handles the second sheet of an asynchronous slot: it formats image bytes as cell texts, splits
 * and rejoins the dotted cells for the input boxes, and writes choices and typed codes back.
 * `kBoxes` and `kBoxByte` decide which cell part and which byte a text box stands for, and the
 * small code arrays map list positions to stored values. Byte 232 also holds the number of receive
 * delimiters in use, so on asynchronous channels each accepted text and each change of the
 * delimiter length ends in `RecountDelimiters`.
 */
#include "app/editors/mu/com2.h"

#include "app/editors/mu/parity.h"

#include "app/services/textutil.h"

#include <algorithm>
#include <cmath>

namespace kiptel::mu {

namespace {

// Row 11 has an empty heading because it continues row 10 with the second bytes of the four
// delimiters.
constexpr std::string_view kRowHeadings[] = {
    "制御ｺｰﾄﾞ（STX ETX）", "制御ｺｰﾄﾞ（ACK NAK DLE）", "送信ﾃﾞﾘﾐﾀ（追加送信文字）", "代替文字 CF LF", "誤り制御",
    "ﾌﾛｰ制御", "ﾀｲﾑﾃﾞﾘﾐﾀによる入力", "電文長(1～4100)", "受信ﾃﾞﾘﾐﾀ（ﾊﾞｲﾄ長）", "受信ﾃﾞﾘﾐﾀ（ﾃﾞﾘﾐﾀｺｰﾄﾞ）", "",
    "受信ﾃﾞﾘﾐﾀ（ﾎｽﾄへ入力）", "受信ｴﾗｰ処理", "代替文字"};
constexpr std::string_view kChannels[] = {"　　　　　CH1　　　　", "　　　　　CH2　　　　", "　　　　　CH3　　　　",
                                          "　　　　　CH4　　　　"};

constexpr std::string_view kSendDelim[] = {"なし", "CR", "LF", "CR/LF"};
constexpr std::string_view kErrorControl[] = {"なし", "LRC（奇数）", "LRC（偶数）", "ﾁｪｯｸｻﾑ(ﾊﾞｲﾅﾘ）", "ﾁｪｯｸｻﾑ（ｷｬﾗｸﾀ）"};
constexpr std::string_view kFlow[] = {"なし", "RS/CS", "X-ON/X-OFF", "ER/DR"};
constexpr std::string_view kDoDont[] = {"する", "しない"};
constexpr std::string_view kLength[] = {"1", "2"};
constexpr std::string_view kRecvError[] = {"そのまま", "削除", "代替", "全削除"};

// Stored values by list position. Codes such as 1 and 2 have no item, so the cell stays empty and
// `CheckSetupCom2` reports 200028 on an asynchronous channel.
constexpr std::uint8_t kErrorCodes[] = {0, 3, 4, 5, 6};
// Covers all four values of the two-bit field, so the flow control row always finds an item.
// Position 1 (RS/CS) is stored as 3.
constexpr std::uint8_t kFlowCodes[] = {0, 3, 1, 2};
constexpr int kListRows[kCom2Lists] = {3, 5, 6, 7, 9, 12, 13};

// Text boxes: where each lives. Rows 1, 2, 4, 10, 11 are "."-separated.
struct TextBox {
  int row;
  int field;  // -1: the whole cell
};
// Parts of one row must stay in ascending order, because `Com2JoinedRow` joins them in table
// order. Box 4, for example, is the third part of row 2 and is stored in byte 142. `kBoxByte` uses
// the same index, so both arrays have to change together.
constexpr TextBox kBoxes[kCom2Texts] = {{1, 0},  {1, 1},  {2, 0},  {2, 1},  {2, 2},  {4, 0},
                                        {4, 1},  {8, -1}, {10, 0}, {10, 1}, {10, 2}, {10, 3},
                                        {11, 0}, {11, 1}, {11, 2}, {11, 3}, {14, -1}};
// The byte of each single-byte box (0: a box of its own kind).
constexpr std::uint16_t kBoxByte[kCom2Texts] = {145, 146, 0, 0, 142, 226, 227, 0, 233,
                                                234, 235, 236, 237, 238, 239, 240, 224};

std::string Hh(ConstImage img, std::size_t off) { return Hex2(At(img, off)); }

std::string ItemText(std::span<const std::string_view> items, int i) {
  return i >= 0 && i < static_cast<int>(items.size()) ? Cp(items[static_cast<std::size_t>(i)]) : std::string();
}

template <typename T, std::size_t N>
int IndexOf(const T (&codes)[N], int value) {
  for (std::size_t i = 0; i < N; ++i)
    if (codes[i] == value) return static_cast<int>(i);
  return -1;
}

// Clamps before the cast, so a value above 0xFF becomes 0xFF instead of losing its upper digits.
std::uint8_t HexByte(std::string_view text) {
  return static_cast<std::uint8_t>(std::clamp<std::int32_t>(HexValText(text), 0, 255));
}

// The extended AT text of the channel: the digit after its first "\Q"
// follows the flow control ("0" none, "3" RS/CS, "1" X-ON/X-OFF; ER/DR keeps
// it). The text is searched in the channel's own stored bytes, and a "\Q" at
// the end of the text changes nothing, so the CR LF after it stays.
void FollowFlowInAtText(Image img, int index) {
  static constexpr char kDigit[] = {'0', '3', '1'};
  // ER/DR is position 3 and has no digit in `kDigit`; returning here also keeps the array access
  // in range.
  if (index < 0 || index > 2) return;
  const std::size_t field = 288;
  const std::size_t len = AtTextLength(img, field);
  // The bound requires a character after "\Q" within the text and holds for an empty text too,
  // where subtracting from `len` would wrap.
  for (std::size_t p = 0; p + 2 < len; ++p) {
    if (At(img, field + p) == '\\' && At(img, field + p + 1) == 'Q') {
      Put(img, field + p + 2, static_cast<std::uint8_t>(kDigit[index]));
      return;
    }
  }
}

}  // namespace

std::string_view Com2Corner() { return "　　　　　　　　　　　　　　　　"; }
std::string_view Com2ChannelHeading(int ch) { return ch >= 0 && ch < 4 ? kChannels[ch] : std::string_view(); }
std::string_view Com2RowHeading(int row) {
  return row >= 1 && row <= kCom2Rows ? kRowHeadings[row - 1] : std::string_view();
}

std::span<const std::string_view> Com2ListItems(int box) {
  switch (box) {
    case 0: return kSendDelim;
    case 1: return kErrorControl;
    case 2: return kFlow;
    case 3: return kDoDont;
    case 4: return kLength;
    case 5: return kDoDont;
    case 6: return kRecvError;
    default: return {};
  }
}

int Com2ListRow(int box) { return box >= 0 && box < kCom2Lists ? kListRows[box] : -1; }
// Four characters for the two-byte codes (boxes 2 and 3) and for the message length, two hex
// digits for the rest.
int Com2TextMaxLength(int box) { return box == 2 || box == 3 || box == 7 ? 4 : 2; }

std::optional<std::string> Com2CellText(int row, ConstImage img) {
  const std::int16_t mode = LineMode(img);
  switch (row) {
    case 1: return Hh(img, 145) + "." + Hh(img, 146);
    // The higher offset is shown first: 0x34 in byte 155 and 0x12 in byte 154 appear as "3412".
    // `StoreCom2Text` splits the text in the same order.
    case 2: return Hh(img, 155) + Hh(img, 154) + "." + Hh(img, 157) + Hh(img, 156) + "." + Hh(img, 142);
    case 3: return ItemText(kSendDelim, At(img, 225) & 0x03);
    case 4: return Hh(img, 226) + "." + Hh(img, 227);
    case 5: return ItemText(kErrorControl, IndexOf(kErrorCodes, At(img, 108)));
    case 6: return ItemText(kFlow, IndexOf(kFlowCodes, At(img, 231) & 0x03));
    case 7:
      // Every mode but 3 to 5 keeps the choice in byte 241 (ApplyCom2Choice):
      // the row shows it there too, so that the list shows what was chosen.
      if (mode >= 3 && mode <= 5) return ItemText(kDoDont, Bit(img, 230, 5) ? 1 : 0);
      return ItemText(kDoDont, At(img, 241) != 0 ? 0 : 1);
    // Low byte first: 0x04 and 0x10 give 0x1004 = 4100, the upper limit of the row.
    case 8: return TrimNum(At(img, 23) | (At(img, 24) << 8));
    case 9: return ItemText(kLength, Bit(img, 232, 4) ? 1 : 0);
    case 10: return Hh(img, 233) + "." + Hh(img, 234) + "." + Hh(img, 235) + "." + Hh(img, 236);
    case 11: return Hh(img, 237) + "." + Hh(img, 238) + "." + Hh(img, 239) + "." + Hh(img, 240);
    case 12: return ItemText(kDoDont, Bit(img, 232, 5) ? 1 : 0);
    case 13: return ItemText(kRecvError, At(img, 223) & 0x03);
    case 14: return Hh(img, 224);
    default: return std::string();
  }
}

// Rebuilds the input boxes from the displayed texts, not from the image. `column[0]` is row 1, and
// rows beyond the end of the column read as empty.
Com2Inputs Com2InputsFromColumn(std::span<const std::string> column) {
  Com2Inputs in;
  auto cell = [&](int row) {
    return row >= 1 && static_cast<std::size_t>(row) <= column.size() ? std::string(Trim(column[row - 1]))
                                                                      : std::string();
  };
  for (int box = 0; box < kCom2Texts; ++box) {
    const TextBox& b = kBoxes[box];
    const std::string text = cell(b.row);
    if (b.field < 0) {
      in.texts[box] = text;
      continue;
    }
    // Counting the dots first leaves a box empty when its part is missing: "02.03" has two fields,
    // which fill boxes 0 and 1.
    const int fields = text.empty() ? 0 : CountSubstr(text, ".") + 1;
    if (b.field < fields) in.texts[box] = GetDelimField(text, b.field, '.');
  }
  for (int box = 0; box < kCom2Lists; ++box) {
    // Stays -1 when the cell is empty or matches no item, so the list shows no selection.
    in.lists[box] = -1;
    const std::string text = cell(kListRows[box]);
    const auto items = Com2ListItems(box);
    for (std::size_t i = 0; i < items.size(); ++i)
      if (Cp(items[i]) == text) in.lists[box] = static_cast<int>(i);
  }
  return in;
}

// The second delimiter bytes are offered only in modes 4 and 6, and there only with length 2.
// Modes outside 3 to 6 keep the defaults of `Com2Enabled`.
Com2Enabled Com2Enabling(ConstImage img) {
  Com2Enabled e;
  const std::int16_t mode = LineMode(img);
  const bool twoByte = Bit(img, 232, 4);
  switch (mode) {
    case 3: e.controlCodes = false, e.delimiters1 = false, e.delimiters2 = false; break;
    case 4: e.controlCodes = false, e.delimiters1 = true, e.delimiters2 = twoByte; break;
    case 5: e.controlCodes = true, e.delimiters1 = false, e.delimiters2 = false; break;
    case 6: e.controlCodes = true, e.delimiters1 = true, e.delimiters2 = twoByte; break;
    default: break;
  }
  // Flow control is locked only when half duplex, a public line and the calling value 2
  // ("HayesAT") occur together.
  e.flowControl = !(!Bit(img, 16, 0) && Bit(img, 16, 1) && (At(img, 17) & 0x30) == 0x20);
  return e;
}

// Writes under mask 0x0F because bits 4 and 5 of the same byte hold the delimiter length and the
// host input choice. Four delimiters at most fit easily.
void RecountDelimiters(Image img) {
  int count = 0;
  for (int k = 0; k < 4; ++k) count += DelimiterInUse(img, k) ? 1 : 0;
  PutBits(img, 232, 0x0F, static_cast<std::uint8_t>(count));
}

bool ApplyCom2Choice(Image img, int box, int index) {
  const auto items = Com2ListItems(box);
  // An unknown box has an empty item list and is refused here, before anything is written.
  if (index < 0 || index >= static_cast<int>(items.size())) return false;
  const std::int16_t mode = LineMode(img);
  const bool async = IsAsyncMode(mode);
  switch (box) {
    case 0: PutBits(img, 225, 0x03, static_cast<std::uint8_t>(index)); break;
    case 1: Put(img, 108, kErrorCodes[index]); break;
    case 2:
      PutBits(img, 231, 0x03, kFlowCodes[index]);
      if (async) FollowFlowInAtText(img, index);
      break;
    case 3:
      if (mode >= 3 && mode <= 5) SetBit(img, 230, 5, index == 1);
      else Put(img, 241, index == 0 ? 2 : 0);
      break;
    case 4:
      if (index == 0) {
        SetBit(img, 232, 4, false);
        if (async)
          for (std::size_t off = 237; off <= 240; ++off) Put(img, off, 0);
      } else {
        SetBit(img, 232, 4, true);
      }
      // Has to follow the writes above, since the count is taken from the image as it stands.
      if (async) RecountDelimiters(img);
      break;
    case 5: SetBit(img, 232, 5, index == 1); break;
    case 6: PutBits(img, 223, 0x03, static_cast<std::uint8_t>(index)); break;
    default: return false;
  }
  return true;
}

// Writes the image immediately, replacing input outside the range by the nearest limit instead of
// refusing it. An unknown box is ignored.
void StoreCom2Text(Image img, int box, std::string_view cp932) {
  if (box < 0 || box >= kCom2Texts) return;
  const bool async = IsAsyncMode(LineMode(img));
  if (box == 2 || box == 3) {
    const std::string_view t = Trim(cp932);
    const std::size_t high = box == 2 ? 155 : 157;
    // The first two digits go to the higher offset: "3412" in box 2 stores 0x34 in byte 155 and
    // 0x12 in byte 154.
    Put(img, high, HexByte(t.substr(0, 2)));
    Put(img, high - 1, HexByte(t.size() > 2 ? t.substr(2) : std::string_view()));
  } else if (box == 7) {
    // Clamped to 1 to 4100 before the split, so the high byte is at most 0x10 and the second cast
    // loses nothing.
    const std::int64_t v = std::clamp<std::int64_t>(RoundedNumber(cp932), 1, 4100);
    Put(img, 23, static_cast<std::uint8_t>(v & 0xFF));
    Put(img, 24, static_cast<std::uint8_t>(v >> 8));
  } else {
    Put(img, kBoxByte[box], HexByte(cp932));
  }
  if (async) RecountDelimiters(img);
}

// The counterpart of `Com2InputsFromColumn` for the dotted rows. Rows 8 and 14 are a single whole
// cell (field -1) and give no value, like rows without a text box.
std::optional<std::string> Com2JoinedRow(int row, std::span<const std::string> boxTexts) {
  std::vector<int> boxes;
  for (int box = 0; box < kCom2Texts; ++box)
    if (kBoxes[box].row == row && kBoxes[box].field >= 0) boxes.push_back(box);
  if (boxes.empty()) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (i > 0) out += '.';
    const auto b = static_cast<std::size_t>(boxes[i]);
    // The conditional yields a temporary string, whose lifetime the reference extends to the end
    // of the loop pass.
    const std::string& t = b < boxTexts.size() ? boxTexts[b] : std::string();
    // A space stands in for an empty box, so the joined text keeps its place: "02" and an empty
    // box give "02. ".
    out += t.empty() ? std::string(" ") : t;
  }
  return out;
}

// Looks only at the error control code, and on slot 0 only at the first channel. The first
// asynchronous channel with an unlisted code ends the search.
std::int32_t CheckSetupCom2(std::span<const ConstImage> images, int slot) {
  const std::size_t count = std::min<std::size_t>(images.size(), slot == 0 ? 1 : 4);
  for (std::size_t ch = 0; ch < count; ++ch) {
    if (!IsAsyncMode(LineMode(images[ch]))) continue;
    if (IndexOf(kErrorCodes, At(images[ch], 108)) < 0) return 200028;
  }
  return 0;
}

}  // namespace kiptel::mu
