// Item reader and value helpers of the setup-file readers.
#include "app/setupdata/cfgfile/items.h"

#include "app/services/filecause.h"
#include "platform/cp932.h"

namespace kiptel::cfgfile {
namespace {

// Cuts setup-file text into items and lines and turns the pieces into keys, indexes and numbers.
// An ItemReader walks the data forward only; its position and its line-start flag move together,
// so a reader should be started at the start of a line. An item taken by Next usually goes through
// SplitItem, which trims key and value and has ParseKeyIndex strip the key's number. FindSection
// works on the raw data instead and gives the offset at which a reader can begin.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Step 1 of ParseKeyIndex: the last three, two or one characters as a number.
bool TakeTrailingNumber(std::string& key, int& number) {
  // The longest run wins, up to three digits: "crl12" gives 12 and "crl", but "A1234" gives 234
  // and leaves "A1". The key stays as it was when false is returned.
  for (std::size_t n = 3; n >= 1; --n) {
    if (key.size() < n) continue;
    std::string_view tail(key.data() + key.size() - n, n);
    bool digits = true;
    for (char c : tail) digits = digits && IsDigit(c);
    if (!digits) continue;
    number = 0;
    for (char c : tail) number = number * 10 + (c - '0');
    key.erase(key.end() - static_cast<std::ptrdiff_t>(n), key.end());
    return true;
  }
  return false;
}

}  // namespace

// Takes one line end at most, CR LF counting as one, so that an empty line still comes out as an
// item. The flag is set even when the data has ended.
void ItemReader::ConsumeLineEnd() {
  if (pos_ < data_.size() && data_[pos_] == '\r') {
    ++pos_;
    if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  } else if (pos_ < data_.size() && data_[pos_] == '\n') {
    ++pos_;
  }
  atLineStart_ = true;
}

bool ItemReader::Next(std::string& item) {
  item.clear();
  // A comma that is the very last byte is followed by no item, while blanks after it still give an
  // empty one.
  if (pos_ >= data_.size()) return false;
  while (pos_ < data_.size() && IsBlank(data_[pos_])) ++pos_;
  if (pos_ >= data_.size()) return true;  // trailing blanks: one last empty item
  if (IsLineEnd(data_[pos_])) {
    ConsumeLineEnd();
    return true;
  }
  atLineStart_ = false;
  if (data_[pos_] == ',') {
    ++pos_;
    return true;
  }
  // The item's text, taken whole (an item may be a line of megabytes).
  auto take = [this, &item](auto stops) {
    const std::size_t start = pos_;
    while (pos_ < data_.size() && !stops(data_[pos_])) ++pos_;
    item.assign(data_.substr(start, pos_ - start));
  };
  if (data_[pos_] == '"') {
    ++pos_;
    // Commas and blanks between the quotes belong to the item, and an unclosed quote stops at the
    // line end. A doubled quote is no escape: "a""b" yields a, and the rest is passed over up to
    // the separator.
    take([](char c) { return c == '"' || IsLineEnd(c); });
    if (pos_ < data_.size() && data_[pos_] == '"') ++pos_;
    // Anything between the closing quote and the separator is passed over.
    while (pos_ < data_.size() && data_[pos_] != ',' && !IsLineEnd(data_[pos_])) ++pos_;
  } else {
    take([](char c) { return c == ',' || IsLineEnd(c); });
    while (!item.empty() && IsBlank(item.back())) item.pop_back();
  }
  // Exactly one separator goes with the item, so "a,,b" gives a, an empty item and b.
  if (pos_ < data_.size()) {
    if (data_[pos_] == ',')
      ++pos_;
    else
      ConsumeLineEnd();
  }
  return true;
}

std::string ItemReader::RestOfLine() {
  std::string rest;
  // After an item that ended its line the position is already on the next line; without this test
  // that line would be swallowed.
  if (atLineStart_) return rest;
  const std::size_t start = pos_;
  while (pos_ < data_.size() && !IsLineEnd(data_[pos_])) ++pos_;
  rest.assign(data_.substr(start, pos_ - start));
  ConsumeLineEnd();
  return rest;
}

bool ItemReader::SkipPastLine(std::string_view line) {
  // The remainder of a line already begun is dropped without being compared. When nothing matches,
  // the reader is left at the end of the data.
  if (!atLineStart_) RestOfLine();
  while (pos_ < data_.size()) {
    std::size_t start = pos_;
    while (pos_ < data_.size() && !IsLineEnd(data_[pos_])) ++pos_;
    std::string_view text = data_.substr(start, pos_ - start);
    ConsumeLineEnd();
    if (TrimBlanks(text) == line) return true;
  }
  return false;
}

KeyItem SplitItem(const std::string& item) {
  KeyItem k;
  const std::size_t eq = item.find('=');
  if (eq == std::string::npos) {
    k.value = TrimBlanks(item);
    return k;
  }
  k.key = TrimBlanks(std::string_view(item).substr(0, eq));
  k.value = TrimBlanks(std::string_view(item).substr(eq + 1));
  // Needs the key already trimmed, since the number is looked for at its last character.
  // "GWT_ADR_12 = a=b" becomes "GWT_ADR_", 12 and "a=b".
  k.index = ParseKeyIndex(k.key);
  return k;
}

int ParseKeyIndex(std::string& key) {
  int a = 0;
  if (TakeTrailingNumber(key, a)) return a;
  if (key.empty() || key.back() != ')') return 0;
  std::string rest = key.substr(0, key.size() - 1);
  if (!TakeTrailingNumber(rest, a)) return 0;
  if (!rest.empty() && rest.back() == '_') {
    std::string front = rest.substr(0, rest.size() - 1);
    int c = 0;
    if (TakeTrailingNumber(front, c)) {
      key = front;
      // The second number has only the low 256 values: "(CH1_256)" would otherwise equal
      // "(CH2_0)", both 512. The key has lost its numbers even when -1 is returned.
      return a > 255 ? -1 : c * 256 + a;  // an entry above 255 cannot be told apart
    }
  }
  key = rest;
  return a * 256;
}

std::string TrimBlanks(std::string_view text) { return std::string(BlankTrimmed(text)); }

// The result points into `text` and lives no longer than its buffer.
std::string_view BlankTrimmed(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

bool IsHexText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c) && !((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<std::int64_t> HexValue(std::string_view text) {
  if (!IsHexText(text)) return std::nullopt;
  std::size_t i = 0;
  while (i + 1 < text.size() && text[i] == '0') ++i;  // leading zeros do not count
  // Eight digits at most keep the value within 0 to 4294967295; "0000000012" passes and gives 18.
  if (text.size() - i > 8) return std::nullopt;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    const int d = IsDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
    v = v * 16 + d;
  }
  return v;
}

std::optional<std::int64_t> DecimalValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (IsBlank(text[i]) || IsLineEnd(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i + 1 < text.size() && text[i] == '&' && (text[i + 1] == 'H' || text[i + 1] == 'h')) {
    base = 16;
    i += 2;
  } else if (i + 1 < text.size() && text[i] == '&' && (text[i + 1] == 'O' || text[i + 1] == 'o')) {
    base = 8;
    i += 2;
  }
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int d = -1;
    if (IsDigit(c)) d = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0 || d >= base) break;
    v = v * base + d;
    // Checked at each digit, so v cannot overflow however long the text is.
    if (v > 0xFFFFFFFFLL) return std::nullopt;
  }
  // Plain decimals keep to the signed range, -2147483648 to 2147483647, while prefixed ones may
  // use all 32 bits: "&HFFFFFFFF" gives 4294967295, not -1.
  if (base == 10 && v > 0x7FFFFFFFLL + (negative ? 1 : 0)) return std::nullopt;
  return negative ? -v : v;
}

std::optional<std::size_t> FindSection(std::string_view data, std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string marker = "[";
  marker += name;
  // The closing bracket keeps "BEGIN_SETUP_1" from matching "[BEGIN_SETUP_10]".
  marker += "]";
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::size_t end = data.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = data.size();
    std::string_view line = data.substr(pos, end - pos);
    const std::size_t semi = line.find(';');
    if (semi != std::string_view::npos) line = line.substr(0, semi);
    std::size_t next = end;
    if (next < data.size()) next += (data[next] == '\r' && next + 1 < data.size() && data[next + 1] == '\n') ? 2 : 1;
    if (line.find(marker) != std::string_view::npos) return next;
    pos = next;
  }
  return std::nullopt;
}

std::string CutShortReason() { return Cp932ToUtf8Lossy(FileCauseText(Failure(FileCause::CutShort))); }

std::string BadItemReason(std::string_view detail) {
  std::string text = Cp932ToUtf8Lossy(FileCauseText(Failure(FileCause::NotItsFormat)));
  const std::string stop = "。";
  // The closing "。" is taken off so that the detail in parentheses stands inside the sentence,
  // then put back after it. `detail` goes in as it is, so it must be UTF-8 already.
  if (text.size() >= stop.size() && text.compare(text.size() - stop.size(), stop.size(), stop) == 0)
    text.resize(text.size() - stop.size());
  return text + "(" + std::string(detail) + ")" + stop;
}

}  // namespace kiptel::cfgfile
