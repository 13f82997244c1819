// Reader of setup files with numbered KEY=value sections.
#include "app/setupdata/cfgfile/reader.h"

#include "app/services/filecause.h"
#include "app/services/pathtext.h"
#include "app/services/slotstate_ui.h"
#include "app/setupdata/cfgfile/customtext.h"
#include "app/setupdata/cfgfile/items.h"
#include "app/setupdata/cfgfile/old.h"
#include "app/setupdata/cfgfile/writer.h"
#include "platform/aescrypt.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/readfile.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace kiptel::cfgfile {
namespace {

// The keys (after ParseKeyIndex) of the lines a section is read by: its
// header, its byte blocks and network keys and, in the standard layout, the
// Zengin packages' lines (SectionReader::Apply). Every other line is one
// the reader does not know, and holds nothing for it; so is a "filever"
// line where a byte block is looked for (it marks package lines and a
// custom text, which follow the blocks).
bool SectionKey(std::string_view key, bool x25) {
  static constexpr std::string_view kRecordKeys[] = {
      "PROTCOLKIND",      "PARAMETER_CH",   "PARAMETER_RMK",    "IP",
      "LA",               "DEST(CH",        "GWT_ADR_",         "DESTNET_ADR_",
      "ATEMSK_ADR_",      "MSK_ADR",        "PALWYN_IP",        "MAC_ADR",
      "MYPORT",           "REMOTEPORT",     "TCP_DOUITSU_TANI", "TCP_BETSU_TANI",
      "TCP_DOUITSU_DATA", "TCP_BETSU_DATA", "TCP_RETRY_SU",     "ARP_TABLE",
      "WINDOWS_FLOW",     "WINDOWS_SIZE",   "R_REQ_RETRY",      "ARP_TABLE_SEND_NG",
  };
  return std::find(std::begin(kRecordKeys), std::end(kRecordKeys), key) != std::end(kRecordKeys) ||
         (!x25 && IsPackageKey(key));
}

// Reads one KEY=value section into a scratch record. It is given the
// section's own lines alone (its custom text taken out), and how the
// section ended in the file: it reads nothing of another section.
class SectionReader {
 public:
  SectionReader(std::string_view body, SectionEnd endedBy, std::string nextHeader, const SetupFileReadContext& ctx,
                int slot, RecordView rec, std::vector<PackageItem>& package)
      : body_(body),
        items_(body),
        endedBy_(endedBy),
        nextHeader_(std::move(nextHeader)),
        ctx_(ctx),
        slot_(slot),
        rec_(rec),
        package_(package) {}

  // True when the section was read to its end; error says why not.
  bool Read(std::string& error) {
    std::fill(rec_.bytes.begin(), rec_.bytes.end(), std::uint8_t{0});
    if (!ReadHeader() || !ReadChannels() || !MainLoop()) {
      error = error_;
      return false;
    }
    return true;
  }

  // After a failed Read(): true when the reading stopped at the end of the
  // data, so that the file ends inside this section (cut short).
  bool StoppedAtEnd() const { return endedBy_ == SectionEnd::Data && items_.AtEnd(); }

 private:
  bool Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  // Why the section's items ran out while `key` wanted more: the file ends
  // there, the next section's header line interrupts it, or its empty line
  // came early.
  bool FailAtEnd(const std::string& key) {
    switch (endedBy_) {
      case SectionEnd::Data: return Fail(CutShortReason());
      case SectionEnd::Header: return Fail(BadItemReason("ｾｸｼｮﾝの途中に" + nextHeader_ + "があります"));
      case SectionEnd::EmptyLine: break;
    }
    return Fail(BadItemReason(key.empty() ? "ｾｸｼｮﾝが途中で終わっています" : key + "の値が足りません"));
  }

  // The next item split into key, index and value; false at the end of the
  // data. lineStart: whether it began its line.
  bool NextItem(KeyItem& k, bool* lineStart = nullptr) {
    if (lineStart) *lineStart = items_.AtLineStart();
    std::string raw;
    if (!items_.Next(raw)) return false;
    k = SplitItem(raw);
    if (!k.key.empty()) keyText_ = BlankTrimmed(std::string_view(raw).substr(0, raw.find('=')));
    return true;
  }

  // An item without a value: an empty one, or one of NULs alone (a line's
  // text ends at its first NUL for the older readers: a line of NULs holds
  // nothing).
  static bool NoValue(const KeyItem& k) { return k.value.find_first_not_of('\0') == std::string::npos; }

  // A line whose key the reader does not know (SectionKey) holds nothing
  // for it, its values included: it is passed over from that key on to its
  // end. Such a key in the middle of a line is passed over alone.
  void PassOver(bool lineStart) {
    if (lineStart) items_.RestOfLine();
  }

  // Whether an item with `key` and `index` stands later in the section.
  bool Follows(std::string_view key, int index) const {
    ItemReader rest(body_, items_.Position());
    std::string raw;
    while (rest.Next(raw)) {
      if (raw.find('=') == std::string::npos) continue;
      const KeyItem k = SplitItem(raw);
      if (k.key == key && k.index == index) return true;
    }
    return false;
  }

  bool ReadHeader() {
    KeyItem k;
    if (!NextItem(k)) return Fail(BadItemReason("ｾｸｼｮﾝが空です"));
    if (k.key != "PROTCOLKIND") return Fail(BadItemReason("ｾｸｼｮﾝがPROTCOLKINDで始まっていません"));
    auto v = DecimalValue(k.value);
    if (!v || *v < -32768 || *v > 32767) return Fail(BadItemReason("PROTCOLKINDの値が範囲外です"));
    rec_.SetProtocolCode(static_cast<int>(*v));
    return true;
  }

  // A byte block: its key line (key and index), then dst.size() hex values,
  // the first on that line or, when it holds none, after it. The reader
  // looks for the key line, not at the next line: lines it does not know
  // (SectionKey), values no block takes (more than the block before holds,
  // as a key's values beyond its fields are) and items without a value are
  // passed over, before the key line and between the values alike. A key of
  // the section in the key line's place, or among the values, stops the
  // section.
  bool ReadBlock(std::span<std::uint8_t> dst, std::string_view key, int index) {
    const std::string name = std::string(key) + (index ? std::to_string(index) : "");
    KeyItem k;
    for (;;) {
      bool lineStart = false;
      if (!NextItem(k, &lineStart)) return FailAtEnd(name);
      if (k.key.empty()) continue;
      if (k.key == key && k.index == index) break;
      if (!SectionKey(k.key, rec_.x25)) {
        PassOver(lineStart);
        continue;
      }
      return Fail(BadItemReason(Follows(key, index) ? name + "の前に" + keyText_ + "があります" : name + "がありません"));
    }
    return ReadBlockValues(k, dst, name);
  }

  // The values of a block whose key item `k` was read: its own value first,
  // when it has one.
  bool ReadBlockValues(const KeyItem& keyItem, std::span<std::uint8_t> dst, const std::string& name) {
    for (std::size_t i = 0; i < dst.size(); ++i) {
      KeyItem k;
      if (i == 0 && !NoValue(keyItem)) {
        k.value = keyItem.value;
      } else {
        for (;;) {
          bool lineStart = false;
          if (!NextItem(k, &lineStart)) return FailAtEnd(name);
          if (k.key.empty()) {
            if (NoValue(k)) continue;
            break;
          }
          if (SectionKey(k.key, rec_.x25)) return Fail(BadItemReason(name + "の値が足りません"));
          PassOver(lineStart);
        }
      }
      auto v = HexValue(k.value);
      if (!v || *v > 255) return Fail(BadItemReason(name + "の値が範囲外です"));
      dst[i] = static_cast<std::uint8_t>(*v);
    }
    return true;
  }

  bool ReadChannels() {
    const int channelsStd = ctx_.modelKind == 3 ? 2 : 4;
    if (!rec_.x25) {
      for (int n = 0; n < channelsStd; ++n)
        if (!ReadBlock(rec_.Channel(n), "PARAMETER_CH", n + 1)) return false;
      return true;
    }
    if (ctx_.slotProtocol[static_cast<std::size_t>(slot_)] == 5) {
      for (int n = 0; n < channelsStd; ++n)
        if (!ReadBlock(rec_.Channel(n).first(kStdChSize), "PARAMETER_CH", n + 1)) return false;
      return true;
    }
    return ReadBlock(rec_.Channel(0), "PARAMETER_CH", 1);
  }

  // Values of the next n items appended to list; false at the end of the data.
  bool TakeItems(PackageItem& list, int n) {
    for (int i = 0; i < n; ++i) {
      KeyItem k;
      if (!NextItem(k)) return FailAtEnd(list.front());
      list.push_back(k.value);
    }
    return true;
  }

  // Fields 0 to count of the rest of the line appended to list; field
  // `count`, the last, keeps the rest of the line with its commas (a
  // password may hold them).
  void TakeRestOfLine(PackageItem& list, int count) {
    std::string rest = items_.RestOfLine();
    const std::size_t nul = rest.find('\0');
    if (nul != std::string::npos) rest.resize(nul);
    std::size_t pos = 0;
    for (int i = 0; i <= count; ++i) {
      if (pos > rest.size()) {
        list.emplace_back();
        continue;
      }
      std::size_t comma = i == count ? std::string::npos : rest.find(',', pos);
      if (comma == std::string::npos) comma = rest.size();
      list.push_back(rest.substr(pos, comma - pos));
      pos = comma + 1;
    }
  }

  bool Byte(std::size_t off, std::optional<std::int64_t> v, const char* key, std::int64_t max = 255) {
    if (!v || *v < 0 || *v > max) return Fail(BadItemReason(std::string(key) + "の値が範囲外です"));
    rec_.SetCmn8(off, static_cast<std::uint8_t>(*v));
    return true;
  }

  bool Octet(std::size_t off, std::optional<std::int64_t> v, const char* key) {
    if (!v || *v < 0 || *v > 255) return Fail(BadItemReason(std::string(key) + "の値が範囲外です"));
    rec_.SetCmn32(off, static_cast<std::int32_t>(*v));
    return true;
  }

  bool PackageKey(const KeyItem& k, int pos, const std::string& key, int index) {
    if (rec_.x25 || pos != 0) return true;
    const int code = rec_.ProtocolCode();
    if (key == "in_opt") {
      PackageItem list{key, std::to_string(index), k.value};
      if (!TakeItems(list, 5)) return false;
      package_.push_back(std::move(list));
    } else if (key == "in_auth") {
      PackageItem list{key, k.value};
      TakeRestOfLine(list, 1);  // ID, password
      package_.push_back(std::move(list));
    } else if (key == "out_remote") {
      PackageItem list{key, k.value};
      if (code == 83) {
        if (items_.AtEnd()) return FailAtEnd(key);
        const auto e = DecimalValue(k.value);
        if (!e || *e < 1 || *e > 500) return Fail(BadItemReason("out_remoteの番号が範囲外です"));
      }
      TakeRestOfLine(list, code == 83 ? 4 : (remoteVersion_ == 3 ? 11 : 9));
      package_.push_back(std::move(list));
    } else if (key == "tlsfilever" || key == "server_cert") {
      package_.push_back({key, std::to_string(index), k.value});
    } else if (key == "scert" || key == "crl") {
      if (index < 1 || index > (key == "scert" ? 2 : 8)) return Fail(BadItemReason(key + "の番号が範囲外です"));
      PackageItem list{key, std::to_string(index), k.value};
      if (!TakeItems(list, 3)) return false;
      package_.push_back(std::move(list));
    } else if (key == "ciphersuite") {
      if (++cipherSuites_ > 100) return Fail(BadItemReason("ciphersuiteが100個を超えています"));
      PackageItem list{key, std::to_string(index), k.value};
      if (!TakeItems(list, 1)) return false;
      package_.push_back(std::move(list));
    }
    return true;
  }

  bool Apply(const KeyItem& k, int pos) {
    const std::string& key = key_;
    const int index = index_;
    const auto dec = DecimalValue(k.value);
    if (key == "PARAMETER_RMK") return pos != 0 || ReadBlockValues(k, rec_.Ext(), "PARAMETER_RMK");
    if (key == "IP") return pos > 3 || Octet(kCmnIp + 4 * static_cast<std::size_t>(pos), dec, "IP");
    if (key == "LA") return pos != 0 || Octet(kCmnLa, dec, "LA");
    if (key == "DEST(CH") {
      if (index < 0 || pos > 4) return true;
      const int c = index / 256;
      const int l = index % 256;
      int entry = -1;
      if (!rec_.x25) {
        if (c >= 1 && c <= kDestCount) entry = c - 1;
      } else if (c >= 1 && l >= 1 && (c - 1) * 16 + (l - 1) <= kDestCount - 1) {
        entry = (c - 1) * 16 + (l - 1);
      }
      if (entry < 0) return true;
      return Octet(kCmnDest + kDestEntrySize * static_cast<std::size_t>(entry) + 4 * static_cast<std::size_t>(pos),
                   dec, "DEST");
    }
    if (key == "GWT_ADR_" || key == "DESTNET_ADR_" || key == "ATEMSK_ADR_") {
      if (index < 1 || index > kRouteCount || pos > 3) return true;
      const std::size_t table = key == "GWT_ADR_" ? kCmnGwt : key == "DESTNET_ADR_" ? kCmnDestNet : kCmnAteMsk;
      return Octet(table + 16 * static_cast<std::size_t>(index - 1) + 4 * static_cast<std::size_t>(pos), dec,
                   key.c_str());
    }
    if (key == "MSK_ADR") return pos > 3 || Octet(kCmnMsk + 4 * static_cast<std::size_t>(pos), dec, "MSK_ADR");
    if (key == "PALWYN_IP")
      return pos > 3 || Octet(kCmnPalwynIp + 4 * static_cast<std::size_t>(pos), dec, "PALWYN_IP");
    if (key == "MAC_ADR")
      return pos > 5 || Byte(kCmnMac + static_cast<std::size_t>(pos), HexValue(k.value), "MAC_ADR");
    if (key == "MYPORT" || key == "REMOTEPORT") {
      if (pos != 0) return true;
      if (!dec || *dec < 0 || *dec > 65535) return Fail(BadItemReason(key + "の値が範囲外です"));
      rec_.SetCmn32(key == "MYPORT" ? kCmnMyPort : kCmnRemotePort, static_cast<std::int32_t>(*dec));
      return true;
    }
    if (key == "TCP_DOUITSU_TANI" || key == "TCP_BETSU_TANI") {
      if (pos != 0) return true;
      if (!dec) return Fail(BadItemReason(key + "の値が範囲外です"));
      const std::size_t off = key == "TCP_DOUITSU_TANI" ? kCmnTcpDouitsu : kCmnTcpBetsu;
      rec_.SetCmn8(off, static_cast<std::uint8_t>((rec_.Cmn8(off) & 0x7F) | (*dec != 0 ? 0x80 : 0)));
      return true;
    }
    if (key == "TCP_DOUITSU_DATA" || key == "TCP_BETSU_DATA") {
      if (pos != 0) return true;
      if (!dec) return Fail(BadItemReason(key + "の値が範囲外です"));
      const std::size_t off = key == "TCP_DOUITSU_DATA" ? kCmnTcpDouitsu : kCmnTcpBetsu;
      rec_.SetCmn8(off, static_cast<std::uint8_t>((rec_.Cmn8(off) & 0x80) | (*dec & 0x7F)));
      return true;
    }
    if (pos == 0) {
      if (key == "TCP_RETRY_SU") return Byte(kCmnTcpRetrySu, dec, "TCP_RETRY_SU");
      if (key == "ARP_TABLE") return Byte(kCmnArpTable, dec, "ARP_TABLE");
      if (key == "WINDOWS_FLOW") return Byte(kCmnWindowsFlow, dec, "WINDOWS_FLOW");
      if (key == "R_REQ_RETRY") return Byte(kCmnRReqRetry, dec, "R_REQ_RETRY");
      if (key == "ARP_TABLE_SEND_NG") {
        sawLastKey_ = true;
        return Byte(kCmnArpTableSendNg, dec, "ARP_TABLE_SEND_NG");
      }
      if (key == "WINDOWS_SIZE") {
        if (!dec || *dec < 0 || *dec > 65535) return Fail(BadItemReason("WINDOWS_SIZEの値が範囲外です"));
        rec_.SetCmn8(kCmnWindowsSize, static_cast<std::uint8_t>(*dec % 256));
        rec_.SetCmn8(kCmnWindowsSize + 1, static_cast<std::uint8_t>(*dec / 256));
        return true;
      }
    }
    return PackageKey(k, pos, key, index);
  }

  bool MainLoop() {
    int pos = 0;
    for (;;) {
      KeyItem k;
      if (!NextItem(k)) {
        // A section that ends after the network keys without its empty line
        // (the file or the next section begins) is complete.
        return sawLastKey_ || FailAtEnd({});
      }
      if (k.Empty()) {
        // The section's empty line; an empty place with more of the section
        // after it ("1,,2", a comma at a line's end) leaves the rest unread.
        const std::size_t rest = items_.Position();
        if (rest >= body_.size() || body_.find_first_not_of(" \t\r\n", rest) == std::string_view::npos) return true;
        return Fail(BadItemReason("ｾｸｼｮﾝの途中に空の項目があります"));
      }
      if (k.key.empty() && NoValue(k)) continue;  // (NULs alone)
      if (!k.key.empty()) {
        key_ = k.key;
        index_ = k.index;
        pos = 0;
      } else {
        ++pos;
      }
      if (key_.empty()) continue;  // values before any key are passed over
      // The version of a Zengin package's lines; "filever=2" marks nothing
      // here (a custom section's text was taken out before).
      if (!rec_.x25 && key_ == "filever") {
        remoteVersion_ = k.value == "3" ? 3 : 0;
        package_.push_back({key_, std::to_string(index_), k.value});
        continue;
      }
      if (!Apply(k, pos)) return false;
    }
  }

  std::string_view body_;
  ItemReader items_;
  SectionEnd endedBy_;
  std::string nextHeader_;
  const SetupFileReadContext& ctx_;
  int slot_;
  RecordView rec_;
  std::vector<PackageItem>& package_;
  std::string error_;
  std::string keyText_;  // the last key read, as the file spells it
  std::string key_;
  int index_ = 0;
  int remoteVersion_ = 0;
  int cipherSuites_ = 0;
  bool sawLastKey_ = false;
};

// Whether the header line of `section` names slot n ("[BEGIN_SETUP_n]"
// before any ";", as FindSection looks for it), and how many slots it names.
bool NamesSlot(std::string_view data, const SectionSpan& section, int n) {
  std::string_view line = data.substr(section.header, section.body - section.header);
  line = line.substr(0, line.find_first_of(";\r\n"));
  return line.find("[BEGIN_SETUP_" + std::to_string(n) + "]") != std::string_view::npos;
}
int SlotsNamed(std::string_view data, const SectionSpan& section) {
  int count = 0;
  for (int n = 0; n < kSlotCount; ++n) count += NamesSlot(data, section, n) ? 1 : 0;
  return count;
}

// The section name in the line at `pos` that ended a section before its
// empty line ("[BEGIN_SETUP_3]", "[BEGIN_USER]"), for the reason told.
std::string HeaderAt(std::string_view data, std::size_t pos) {
  std::string_view line = data.substr(std::min(pos, data.size()));
  line = line.substr(0, line.find_first_of("\r\n"));
  const std::size_t open = line.find("[BEGIN_");
  const std::size_t close = open == std::string_view::npos ? open : line.find(']', open);
  if (close == std::string_view::npos || close - open > 20) return "次のｾｸｼｮﾝの見出し";
  const std::string_view name = line.substr(open, close + 1 - open);
  if (!std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; })) return "次のｾｸｼｮﾝの見出し";
  return std::string(name);
}

// Each slot is read from its own section alone (layout, customtext.h); a
// slot named by more than one header line, or by a line that names another
// slot too, has no section of its own and is refused.
void ReadNumberedSections(std::string_view data, const SetupFileLayout& layout, const SetupFileReadContext& ctx,
                          SetupFileReadResult& result) {
  for (int n = 0; n < kSlotCount; ++n) {
    const auto idx = static_cast<std::size_t>(n);
    const SectionSpan* section = nullptr;
    int headers = 0;
    for (const SectionSpan& s : layout.sections) {
      if (!NamesSlot(data, s, n)) continue;
      ++headers;
      section = &s;
    }
    if (headers == 0) {
      result.outcome[idx] = SlotOutcome::NoSection;
      continue;
    }
    result.outcome[idx] = SlotOutcome::Failed;
    const std::string header = "[BEGIN_SETUP_" + std::to_string(n) + "]";
    if (headers > 1) {
      result.failReason[idx] = BadItemReason(header + "が2つ以上あります");
      continue;
    }
    if (SlotsNamed(data, *section) > 1) {
      result.failReason[idx] = BadItemReason(header + "の行に他のｽﾛｯﾄの見出しもあります");
      continue;
    }
    const RecordView& target = ctx.records[idx];
    if (!target.Valid()) {
      result.failReason[idx] = "ｽﾛｯﾄのﾃﾞｰﾀ領域がありません。";
      continue;
    }
    if (section->hasText && !section->textClosed) {
      if (section->endedBy == SectionEnd::Data) {
        result.failReason[idx] = CutShortReason();
        result.cutIn = n;
      } else {
        result.failReason[idx] = BadItemReason("ｶｽﾀﾑﾃﾞｰﾀの終わりを示すfilever=2の行がありません");
      }
      continue;
    }
    // The section's lines, its custom text taken out.
    std::string body(data.substr(section->body, section->end - section->body));
    if (section->hasText)
      body.erase(section->textFirst - section->body, section->textEnd - section->textFirst);
    std::vector<std::uint8_t> scratch(target.bytes.size());
    RecordView rec{scratch, target.x25};
    std::vector<PackageItem> package;
    SectionReader reader(body, section->endedBy,
                         section->endedBy == SectionEnd::Header ? HeaderAt(data, section->end) : std::string(), ctx,
                         n, rec, package);
    std::string error;
    if (!reader.Read(error)) {
      result.failReason[idx] = error;
      if (reader.StoppedAtEnd()) result.cutIn = n;
      continue;
    }
    std::copy(scratch.begin(), scratch.end(), target.bytes.begin());
    result.outcome[idx] = SlotOutcome::Loaded;
    result.packageItems[idx] = std::move(package);
    if (ctx.iniProtocolCode[idx] == 82) result.customText[idx] = CustomTextOf(data, *section).value_or(std::string());
  }
}

// How far a file in the writer's block layout goes. After the user section
// the writer puts one block per slot 0 to 14, in order: the slot's section
// (its header line "[BEGIN_SETUP_n]", lines that are never empty, and one
// empty line) or, for a slot it does not write, a single empty line. A file
// in that layout that has fewer than fifteen blocks was cut short; a file
// that strays from it (a block missing or out of order, other lines) is not
// judged by it.
struct BlockWalk {
  int blocks = 0;          // the slots whose block the file holds whole
  bool inSection = false;  // the data ends inside the section of slot `blocks`
  bool anySection = false;
};

std::optional<BlockWalk> WalkBlocks(std::string_view data) {
  const auto user = FindSection(data, "BEGIN_USER");
  if (!user) return std::nullopt;
  BlockWalk walk;
  bool userEnded = false;
  std::size_t pos = *user;
  while (pos < data.size() && walk.blocks < kSlotCount) {
    std::size_t end = data.find_first_of("\r\n", pos);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = data.size();
    const std::string_view line = data.substr(pos, end - pos);
    pos = !ended ? end : end + ((data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') ? 2 : 1);
    if (!userEnded) {
      userEnded = line == "[END_USER]";
      continue;
    }
    if (walk.inSection) {
      if (line.empty()) {
        walk.inSection = false;
        ++walk.blocks;
      }
      continue;
    }
    const std::string header = "[BEGIN_SETUP_" + std::to_string(walk.blocks) + "]";
    if (line.empty()) {
      ++walk.blocks;
    } else if (line == header) {
      walk.inSection = walk.anySection = true;
    } else if (ended || !std::string_view(header).starts_with(line)) {
      return std::nullopt;
    }
    // else: the data ends inside the header line of the next block
  }
  if (!userEnded) return std::nullopt;
  return walk;
}

// The first slot of the model that a file in the writer's layout does not
// hold whole, or -1.
int FirstSlotNotHeld(std::string_view data, const SetupFileReadContext& ctx, const SetupFileReadResult& result) {
  const auto walk = WalkBlocks(data);
  // A file without any section is no setup file, whatever its length.
  if (!walk || !walk->anySection || walk->blocks >= kSlotCount) return -1;
  int first = walk->blocks;
  // A section read whole up to its last key lacks only its closing empty line.
  if (walk->inSection && result.outcome[static_cast<std::size_t>(first)] == SlotOutcome::Loaded) ++first;
  return first <= ctx.lastSlot ? first : -1;
}

}  // namespace

UserInfo ReadUserSection(std::string_view data, std::size_t pos) {
  UserInfo u;
  int line = 0;
  ForEachLine(data.substr(std::min(pos, data.size())), [&](std::string_view text) {
    if (text == "[END_USER]") return false;
    std::vector<std::string> f;
    if (line < 3) {
      std::size_t p = 0;
      for (;;) {
        std::size_t comma = text.find(',', p);
        f.emplace_back(text.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p));
        if (comma == std::string_view::npos) break;
        p = comma + 1;
      }
      f.resize(7);
    }
    if (line == 0) {
      u.iraiNo = f[0];
      u.date = {f[1], f[2], f[3]};
      u.sysName = f[4];
    } else if (line == 1 || line == 2) {
      UserInfo::Party& p = u.party[static_cast<std::size_t>(line - 1)];
      p = {f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
    }
    ++line;
    return true;
  });
  return u;
}

std::string ReadCustomText(std::string_view data, int slot) {
  const auto start = FindSection(HideFreeTexts(data), "BEGIN_SETUP_" + std::to_string(slot));
  return start ? CustomTextOf(data, *start).value_or(std::string()) : std::string();
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error) {
  // A save killed between the renames of its files left them mixed: the old
  // set comes back before anything of it is read; what a killed save or
  // read left there beside it (its temporary files) goes.
  RemoveStaleTemporaries(path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path());
  int err = 0;
  const FileReadStatus st = ReadRegularFile(path, kMaxSetupFileSize, out, &err);
  if (st == FileReadStatus::Ok) return true;
  if (error)
    *error = FileAndCauseUtf8(path, FailureOfRead(st, err, kMaxSetupFileSize, path));
  return false;
}

std::string NotSetupFileReason(std::string_view data) {
  if (data.empty()) return Cp932ToUtf8Lossy(FileCauseText(Failure(FileCause::Empty)));
  if (LooksLikeUtf16(data)) return BadItemReason("UTF-16で書かれています");
  const std::string shown = HideFreeTexts(data);
  if (FindSection(shown, "BEGIN_SETUP")) return {};
  for (int n = 0; n < kSlotCount; ++n)
    if (FindSection(shown, "BEGIN_SETUP_" + std::to_string(n))) return {};
  return BadItemReason("ｽﾛｯﾄのｾｯﾄｱｯﾌﾟ情報がありません");
}

namespace {

// A refused slot's line (UTF-8): its name and why.
std::string RefusedSlotLine(const SetupFileReadResult& result, int slot) {
  return Cp932ToUtf8Lossy(GetSlotName(slot)) + ": " + result.failReason[static_cast<std::size_t>(slot)];
}

}  // namespace

std::string NoChosenSlotReason(const SetupFileReadResult& result, const std::array<bool, kSlotCount>& chosen) {
  std::string damaged;
  for (int n = 0; n < kSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (!chosen[i]) continue;
    if (result.outcome[i] == SlotOutcome::Loaded) return {};
    if (result.outcome[i] == SlotOutcome::Failed) damaged += "\r\n" + RefusedSlotLine(result, n);
  }
  if (!damaged.empty()) return "選択したｽﾛｯﾄのｾｯﾄｱｯﾌﾟ情報が壊れています。" + damaged;
  return "選択したｽﾛｯﾄのｾｯﾄｱｯﾌﾟ情報がありません。";
}

std::vector<int> ChosenSlotsDamaged(const SetupFileReadResult& result, const std::array<bool, kSlotCount>& chosen) {
  std::vector<int> slots;
  for (int n = 0; n < kSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (chosen[i] && !result.notHeld[i] && result.outcome[i] == SlotOutcome::Failed && !result.failReason[i].empty())
      slots.push_back(n);
  }
  return slots;
}

std::string DamagedSlotsText(const std::string& path, const SetupFileReadResult& result, const std::vector<int>& slots,
                             std::string_view kept) {
  std::string lines;
  for (int n : slots) lines += "\r\n" + RefusedSlotLine(result, n);
  // Beside slots the read replaced, "unchanged" holds for the named ones only.
  const bool othersRead = std::any_of(result.outcome.begin(), result.outcome.end(),
                                      [](SlotOutcome o) { return o == SlotOutcome::Loaded; });
  return Utf8ToCp932Lossy("ｾｯﾄｱｯﾌﾟﾌｧｲﾙの次のｽﾛｯﾄを読み込めませんでした。" +
                          std::string(othersRead ? "これらのｽﾛｯﾄの" : "") + std::string(kept) + "は変更していません。") +
         "\r\n" + PathText(path) + Utf8ToCp932Lossy(lines);
}

std::vector<int> ChosenSlotsNotHeld(const SetupFileReadResult& result, const std::array<bool, kSlotCount>& chosen) {
  std::vector<int> slots;
  for (int n = 0; n < kSlotCount; ++n)
    if (result.notHeld[static_cast<std::size_t>(n)] && chosen[static_cast<std::size_t>(n)]) slots.push_back(n);
  return slots;
}

std::string CutShortText(const std::string& path, const std::vector<int>& slots, std::string_view kept) {
  std::string list;
  for (int n : slots) list += (list.empty() ? "" : Utf8ToCp932Lossy("、")) + GetSlotName(n);
  return Utf8ToCp932Lossy("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを最後まで読み込めませんでした。") + "\r\n" + PathText(path) + "\r\n" +
         FileCauseText(Failure(FileCause::CutShort)) + "\r\n" +
         Utf8ToCp932Lossy("次のｽﾛｯﾄはﾌｧｲﾙから読み込んでいません。" + std::string(kept)) + "\r\n" + list;
}

KeyFileRead ReadKeyFile(const std::filesystem::path& setupFile, std::string_view password) {
  KeyFileRead r;
  if (!HasCfg5Extension(setupFile)) {
    r.status = KeyFileStatus::NotCfg5;
    return r;
  }
  const std::filesystem::path keyFile = KeyFilePath(setupFile);
  AesCryptFileIo io;
  const AesCryptStatus st = AesCryptDecryptFromFile(keyFile, password, r.text, &io, kMaxKeyFileSize);
  if (st != AesCryptStatus::Ok) {
    r.text.clear();
    r.failure = FailureOfAesCrypt(st, io, kMaxKeyFileSize, keyFile);
    if (r.failure.cause == FileCause::NotFound) {
      r.status = KeyFileStatus::Missing;
      return r;
    }
    r.status = KeyFileStatus::Failed;
    r.detail = FileAndCauseUtf8(keyFile, r.failure);
    return r;
  }
  r.status = KeyFileStatus::Loaded;
  return r;
}

SetupFileReadResult ReadSetupFileData(std::string_view data, const SetupFileReadContext& ctx) {
  SetupFileReadResult result;
  // No line of a custom text is taken for a line of the file.
  const SetupFileLayout layout = LayOutSetupFile(data);
  const std::string shown = HideFreeTexts(data, layout);
  if (auto user = FindSection(shown, "BEGIN_USER")) result.user = ReadUserSection(data, *user);
  if (FindSection(shown, "BEGIN_SETUP")) {
    result.positional = true;
    ReadPositionalSections(data, ctx, result);
  } else {
    ReadNumberedSections(data, layout, ctx, result);
    // A file that ends before a later slot's block, or inside a header
    // line, is cut short as much as one that ends inside a section.
    if (result.cutIn < 0) result.cutIn = FirstSlotNotHeld(shown, ctx, result);
  }
  // The slots after a cut may have been in the file: not one of them is
  // taken for a slot the file has no section for.
  if (result.cutIn >= 0) {
    for (int n = result.cutIn; n < kSlotCount; ++n) {
      const auto i = static_cast<std::size_t>(n);
      if (n != result.cutIn && result.outcome[i] != SlotOutcome::NoSection) continue;
      // The cut slot too: whatever its last, partial item looked like, the
      // file ends there.
      result.notHeld[i] = true;
      result.outcome[i] = SlotOutcome::Failed;
      result.failReason[i] = CutShortReason();
    }
  }
  return result;
}

}  // namespace kiptel::cfgfile
