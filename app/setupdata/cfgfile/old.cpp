// Reader of the older positional setup files.
#include "app/setupdata/cfgfile/old.h"

#include "app/services/textutil.h"
#include "app/setupdata/cfgfile/items.h"

#include <algorithm>
#include <vector>

namespace kiptel::cfgfile {
namespace {

// Turns sections of bare values into slot records, where a value's meaning comes solely from its
// place in the sequence. ReadPositionalSections walks the items, gives each "[BEGIN_SETUP]" the
// next slot number and lets a PositionalReader fill a scratch record, copied back only after a
// full read. Both draw on the same ItemReader, so whatever the section reader consumes is gone for
// the outer loop too. The order of the reading calls is therefore the file format itself: swapping
// or dropping one shifts every value after it.
enum class Check { Number, WideNumber, WideHex, WideDigitsAsHex };

// The empty test is needed because all_of is true for an empty text.
bool AllDigitOrStar(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return (c >= '0' && c <= '9') || c == '*'; });
}

// Changes only A to Z, whatever the locale; all other bytes stay as they are.
std::string Lower(std::string_view t) {
  std::string s(t);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

class PositionalReader {
 public:
  PositionalReader(ItemReader& items, std::string_view data, const SetupFileReadContext& ctx, int slot,
                   RecordView rec)
      : items_(items), data_(data), ctx_(ctx), slot_(slot), rec_(rec) {}

  // 0 read, 1 empty section, -1 failed (error_ says why).
  int Read() {
    std::string item;
    if (!items_.Next(item)) return Fail(CutShortReason());
    // A section closed at once leaves the record as it was; the caller reports it as Empty, not
    // Failed.
    if (item == "[END_SETUP]") return 1;
    auto code = DecimalValue(item);
    if (!code || *code < -32768 || *code > 32767) return Fail(BadItemReason("ﾌﾟﾛﾄｺﾙｺｰﾄﾞが範囲外です"));
    rec_.SetProtocolCode(static_cast<int>(*code));
    const int channels = ctx_.modelKind == 3 ? 2 : 4;
    for (int n = 0; n < channels; ++n) {
      auto ch = rec_.Channel(n);
      for (std::size_t i = 0; i < ch.size(); ++i) {
        if (!items_.Next(item)) return Fail(CutShortReason());
        // At most two characters, so the largest value is FF (255) and the cast to a byte loses
        // nothing.
        auto v = item.size() <= 2 ? HexValue(item) : std::nullopt;
        if (!v) return Fail(BadItemReason("ﾁｬﾈﾙの値が範囲外です"));
        ch[i] = static_cast<std::uint8_t>(*v);
      }
    }
    // Decides how much Network reads: all routes plus the TCP and window values, or five routes
    // and nothing after the ports.
    const bool wide = FindLineInData(data_, "BEGIN_SETUP_" + std::to_string(slot_), "GWT_ADR_32");
    if (!Network(wide)) return -1;
    if (!wide) {
      // The scratch record starts as a copy of the slot's old one, so routes the narrow form lacks
      // would otherwise keep old addresses. A route takes 16 bytes, 4 per octet: r = 5, o = 2 is
      // offset 88 in its table.
      for (int r = 5; r < kRouteCount; ++r)
        for (int o = 0; o < 4; ++o) {
          rec_.SetCmn32(kCmnGwt + 16 * static_cast<std::size_t>(r) + 4 * static_cast<std::size_t>(o), 0);
          rec_.SetCmn32(kCmnDestNet + 16 * static_cast<std::size_t>(r) + 4 * static_cast<std::size_t>(o), 0);
        }
    }
    // The end mark must come right after the last expected value; one value too many fails the
    // whole section.
    if (!items_.Next(item) || item != "[END_SETUP]") return Fail(BadItemReason("[END_SETUP]がありません"));
    return 0;
  }

  const std::string& Error() const { return error_; }

 private:
  // Keeps the first reason, the one nearest the cause. The -1 lets Read return the call directly.
  int Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return -1;
  }

  // One checked item as a number; nullopt (with error_) on failure.
  std::optional<std::int64_t> Value(Check check) {
    std::string item;
    if (!items_.Next(item)) {
      Fail(CutShortReason());
      return std::nullopt;
    }
    std::optional<std::int64_t> v;
    switch (check) {
      case Check::Number:
        // Three characters still allow 999, so the callers check the upper limit themselves.
        if (item.size() <= 3 && AllDigitOrStar(item)) v = DecimalValue(item);
        break;
      case Check::WideNumber:
        if (item.size() <= 5 && AllDigitOrStar(item)) v = DecimalValue(item);
        break;
      case Check::WideHex:
        if (item.size() <= 5) v = HexValue(item);
        break;
      case Check::WideDigitsAsHex:
        // The leading digits as hexadecimal ("12*" is 0x12; "*" is 0).
        if (item.size() <= 5 && AllDigitOrStar(item)) v = HexValText(item);
        break;
    }
    if (!v) Fail(BadItemReason("ﾈｯﾄﾜｰｸの値 \"" + item + "\" が正しくありません"));
    return v;
  }

  bool Octets(std::size_t off, int count) {
    for (int i = 0; i < count; ++i) {
      auto v = Value(Check::Number);
      if (!v) return false;
      // Fail returns -1, so comparing it with 0 gives the false this method needs.
      if (*v > 255) return Fail(BadItemReason("ﾈｯﾄﾜｰｸの値が範囲外です")) == 0;
      rec_.SetCmn32(off + 4 * static_cast<std::size_t>(i), static_cast<std::int32_t>(*v));
    }
    return true;
  }

  // count values of which the last is the port.
  bool Port(std::size_t off, int count, Check check) {
    // Every value goes to the same offset and replaces the one before: 0, 0, 0, 5000 leaves 5000.
    for (int i = 0; i < count; ++i) {
      auto v = Value(check);
      if (!v) return false;
      if (*v > 65535) return Fail(BadItemReason("ﾎﾟｰﾄ番号が範囲外です")) == 0;
      rec_.SetCmn32(off, static_cast<std::int32_t>(*v));
    }
    return true;
  }

  bool ByteValue(std::size_t off, Check check = Check::Number, std::int64_t add = 0) {
    auto v = Value(check);
    if (!v) return false;
    // The sum is checked, not the item alone: with add 128, 127 gives 255 and passes, 128 gives
    // 256 and fails.
    if (*v + add > 255) return Fail(BadItemReason("ﾈｯﾄﾜｰｸの値が範囲外です")) == 0;
    rec_.SetCmn8(off, static_cast<std::uint8_t>(*v + add));
    return true;
  }

  bool Network(bool wide) {
    if (!Octets(kCmnIp, 4) || !Octets(kCmnLa, 1)) return false;
    const int dests = rec_.x25 ? 252 : 4;
    for (int d = 0; d < dests; ++d)
      if (!Octets(kCmnDest + kDestEntrySize * static_cast<std::size_t>(d), 4)) return false;
    const int routes = wide ? kRouteCount : 5;
    // All gateway rows come before the first destination network row; the two tables are not
    // interleaved.
    for (std::size_t table : {kCmnGwt, kCmnDestNet})
      for (int r = 0; r < routes; ++r)
        if (!Octets(table + 16 * static_cast<std::size_t>(r), 4)) return false;
    if (!Octets(kCmnMsk, 4) || !Octets(kCmnPalwynIp, 4)) return false;
    for (int i = 0; i < 4; ++i)
      if (!ByteValue(kCmnMac + static_cast<std::size_t>(i))) return false;
    // The same port is written differently by record kind: 5000 is "5000" in an x25 record and
    // "1388" in the others.
    const Check portCheck = rec_.x25 ? Check::WideNumber : Check::WideHex;
    if (!Port(kCmnMyPort, 4, portCheck) || !Port(kCmnRemotePort, 6, portCheck)) return false;
    if (!wide) return true;
    for (std::size_t timer : {kCmnTcpDouitsu, kCmnTcpBetsu}) {
      // Each timer is two items, unit then count. A unit other than 0 sets the top bit: 1 and 5
      // are stored as 133.
      auto unit = Value(Check::Number);
      if (!unit) return false;
      if (!ByteValue(timer, Check::Number, *unit != 0 ? 128 : 0)) return false;
    }
    if (!ByteValue(kCmnTcpRetrySu) || !ByteValue(kCmnArpTable) || !ByteValue(kCmnWindowsFlow)) return false;
    auto size = Value(rec_.x25 ? Check::WideNumber : Check::WideDigitsAsHex);
    if (!size) return false;
    if (*size > 65535) return Fail(BadItemReason("ｳｨﾝﾄﾞｳｻｲｽﾞが範囲外です")) == 0;
    // Stored low byte first: 4660 (0x1234) becomes 52, then 18.
    rec_.SetCmn8(kCmnWindowsSize, static_cast<std::uint8_t>(*size % 256));
    rec_.SetCmn8(kCmnWindowsSize + 1, static_cast<std::uint8_t>(*size / 256));
    return ByteValue(kCmnRReqRetry);
  }

  ItemReader& items_;
  std::string_view data_;
  const SetupFileReadContext& ctx_;
  int slot_;
  RecordView rec_;
  std::string error_;
};

}  // namespace

bool FindLineInData(std::string_view data, std::string_view first, std::string_view second) {
  const std::string a = Lower(first);
  const std::string b = Lower(second);
  bool found = false;
  bool result = false;
  ForEachLine(data, [&](std::string_view line) {
    const std::string l = Lower(line);
    // No else between the two tests, so one line may satisfy both.
    if (!found && l.find(a) != std::string::npos) found = true;
    if (found && l.find(b) != std::string::npos) {
      result = true;
      return false;
    }
    return true;
  });
  return result;
}

void ReadPositionalSections(std::string_view data, const SetupFileReadContext& ctx, SetupFileReadResult& result) {
  ItemReader items(data);
  std::string item;
  int slot = 0;
  // Only a "[BEGIN_SETUP]" uses up a slot; sections beyond kSlotCount are not read.
  while (slot < kSlotCount && items.Next(item)) {
    if (item == "[BEGIN_USER]") {
      // The user section is read line by line (ReadUserSection); its texts
      // are not items of this loop.
      items.SkipPastLine("[END_USER]");
      continue;
    }
    if (item != "[BEGIN_SETUP]") continue;  // anything else is passed over
    const auto idx = static_cast<std::size_t>(slot);
    const RecordView& target = ctx.records[idx];
    if (!target.Valid()) {
      result.outcome[idx] = SlotOutcome::Failed;
      result.failReason[idx] = "ｽﾛｯﾄのﾃﾞｰﾀ領域がありません。";
      // The slot is still counted, so later sections keep their slots; this one's values are
      // passed over as unknown items.
      ++slot;
      continue;
    }
    std::vector<std::uint8_t> scratch(target.bytes.begin(), target.bytes.end());
    PositionalReader reader(items, data, ctx, slot, RecordView{scratch, target.x25});
    switch (reader.Read()) {
      case 0:
        std::copy(scratch.begin(), scratch.end(), target.bytes.begin());
        result.outcome[idx] = SlotOutcome::Loaded;
        break;
      case 1:
        result.outcome[idx] = SlotOutcome::Empty;
        break;
      default:
        result.outcome[idx] = SlotOutcome::Failed;
        result.failReason[idx] = reader.Error();
        // With no items left the file ended inside this section, and ReadSetupFileData then marks
        // this slot and the later ones without a section as not held.
        if (items.AtEnd()) result.cutIn = slot;
        break;
    }
    ++slot;
  }
}

}  // namespace kiptel::cfgfile
