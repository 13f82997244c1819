// Item reader and value helpers of the setup-file readers.
//
// The sections of a setup file are read as items: items are separated by ","
// and by line ends (CR LF, LF or CR); blanks and tabs around an item are
// dropped; an item that starts with a double quote runs to the next double
// quote on its line; an empty line and an empty place between two separators
// are empty items. All reads are bounded by the buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiptel::cfgfile {

class ItemReader {
 public:
  explicit ItemReader(std::string_view data, std::size_t pos = 0) : data_(data), pos_(pos) {}

  // The next item; false at the end of the data (no item).
  bool Next(std::string& item);
  // The rest of the current line (empty when the last item ended its line),
  // up to the line end, which is consumed.
  std::string RestOfLine();
  // Passes over whole lines up to and including the first one that, trimmed,
  // equals `line`; false when the data ends first.
  bool SkipPastLine(std::string_view line);
  bool AtEnd() const { return pos_ >= data_.size(); }
  // True when the next item begins a line (blanks before it aside).
  bool AtLineStart() const { return atLineStart_; }
  std::size_t Position() const { return pos_; }

 private:
  void ConsumeLineEnd();
  std::string_view data_;
  std::size_t pos_ = 0;
  bool atLineStart_ = true;
};

// A keyed item: key and value split at the first "=", both trimmed; an item
// without "=" has an empty key and is its own value.
struct KeyItem {
  std::string key;
  int index = 0;  // from ParseKeyIndex; -1 when the key's numbers do not fit
  std::string value;
  bool Empty() const { return key.empty() && value.empty(); }
};
KeyItem SplitItem(const std::string& item);

// Splits a trailing number off a key: "GWT_ADR_12" -> ("GWT_ADR_", 12),
// "DEST(CH1)" -> ("DEST(CH", 256), "DEST(CH2_7)" -> ("DEST(CH", 2 * 256 + 7).
int ParseKeyIndex(std::string& key);

// Blanks and tabs removed at both ends.
std::string TrimBlanks(std::string_view text);
// The same without a copy (for walks over whole files).
std::string_view BlankTrimmed(std::string_view text);
// True for a non-empty text of hexadecimal digits only.
bool IsHexText(std::string_view text);
// Hexadecimal value of a text of hex digits; nullopt when it is not one or
// does not fit 32 bits.
std::optional<std::int64_t> HexValue(std::string_view text);
// Decimal value the way the old reader took numbers: blanks skipped, an
// optional sign, the leading digits ("&H" hex and "&O" octal prefixes too);
// 0 when no digits lead. nullopt when the number does not fit 32 bits.
std::optional<std::int64_t> DecimalValue(std::string_view text);

// Finds the first line that holds "[" + name + "]" before any ";" (exact
// case); returns the position just after that line.
std::optional<std::size_t> FindSection(std::string_view data, std::string_view name);

// Why a section could not be read (UTF-8), as the refusal of a read shows
// it: the data ends inside it, or an item of it is wrong (`detail` names
// the item in the file's own words).
std::string CutShortReason();
std::string BadItemReason(std::string_view detail);

// Splits data into lines (CR LF, LF or CR).
template <typename F>
void ForEachLine(std::string_view data, F&& f) {
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::size_t end = data.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = data.size();
    if (!f(data.substr(pos, end - pos))) return;
    if (end >= data.size())
      pos = data.size();
    else if (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n')
      pos = end + 2;
    else
      pos = end + 1;
  }
}

}  // namespace kiptel::cfgfile
