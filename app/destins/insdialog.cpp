/*
 * Loads an X.25 slot's INS line settings from its channel images into plain fields, follows the
 * user's choices on them and writes them back on closing. The constructor picks the layout and its
 * list of line patterns from the protocol code and the model, then applies the slot's current
 * pattern through PickPattern. The pattern text is itself the data: LineKind reads a channel's
 * line out of it, and what is enabled or allowed follows from that. Close checks the channels of
 * the layout first, then writes the record, marks the slot and calls the editor's hooks.
 */
#include "app/destins/insdialog.h"

#include "app/services/appstate.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/x25rules.h"
#include "platform/cp932.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace kiptel::destins {

namespace {

std::string Cp(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }

// Channel-image bytes of the dialog.
constexpr std::size_t kOffAdrConv = 96;   // bit 7: "ITU-T T.70"
constexpr std::size_t kOffSpeedFix = 384; // bit 1: "しない"
constexpr std::size_t kOffLineCode = 385;
constexpr std::size_t kOffTei = 475;      // two ASCII digits

// The line patterns "使用回線と属性" of each layout, as the list shows them.
const std::vector<std::string> kFourPatterns = {
    "(01)    HSD             *             *             *    ",
    "(02)    HSD             *            HSD            *    ",
    "(03)    HSD             *           INS-C           *    ",
    "(04)    HSD             *           INS-C         INS-C  ",
    "(05)    HSD             *           INS-P           *    ",
    "(06)   INS-C          INS-C           *             *    ",
    "(07)   INS-C            *           INS-C           *    ",
    "(08)   INS-C          INS-C         INS-C           *    ",
    "(09)   INS-C          INS-C         INS-C         INS-C  ",
    "(10)   INS-P            *           INS-C           *    ",
    "(11)   INS-P            *             *             *    ",
    "(12)   INS-P            *           INS-P           *    ",
};
// The order matters: PickPattern goes by the index here, 2 for the row with a line on CH2 and 3
// for the INS-P row.
const std::vector<std::string> kTwoPatterns = {
    "(01)    HSD             *    ",
    "(02)   INS-C            *    ",
    "(03)   INS-C          INS-C  ",
    "(04)   INS-P            *    ",
};
const std::vector<std::string> kOnePatterns = {
    "(01)    HSD    ",
    "(02)   INS-C   ",
    "(03)   INS-P   ",
};

std::vector<std::string> Cp932List(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* t : utf8) out.push_back(Cp(t));
  return out;
}

std::string LastTwo(const std::string& s) { return s.size() <= 2 ? s : s.substr(s.size() - 2); }

}  // namespace

// Built once, in the order of kInsPContractKinds, so that an index in this list is also the index
// that contract holds and Close looks the code up by.
const std::vector<std::string>& InsDialogModel::ContractItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> v;
    for (const auto& k : kInsPContractKinds) v.emplace_back(k.text);
    return v;
  }();
  return items;
}

const std::vector<std::string>& InsDialogModel::AdrItems() {
  static const std::vector<std::string> items = Cp932List({"固定", "ITU-T T.70"});
  return items;
}

const std::vector<std::string>& InsDialogModel::SpeedItems() {
  static const std::vector<std::string> items = Cp932List({"する", "しない"});
  return items;
}

InsDialogModel::InsDialogModel(const SetupCtx& c, int slot) : ctx_(c), slot_(std::clamp(slot, 0, kSetupSlotCount - 1)) {
  // Model code 0 is the TQ-5180.
  const std::int16_t model = ctx_.app.ModelKind == 0 ? 1 : ctx_.app.ModelKind;
  caption = std::string(ModelNameOf(model)) + Cp(" ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ[INS直収設定情報]");
  protocol_ = GetSlotProtocol(ctx_.app, slot_);
  const SetupSlotRecord& rec = std::as_const(ctx_.setup).Record(slot_);
  // Box 0 stands for channel 0 and box 1 for channel 2. A code that matches no contract kind
  // leaves item 0 chosen.
  for (int box = 0; box < 2; ++box) {
    const char code = static_cast<char>(rec.ChImage(2 * box)[kOffLineCode]);
    int item = 0;
    for (std::size_t k = 0; k < kInsPContractKinds.size(); ++k)
      if (kInsPContractKinds[k].code == code) item = static_cast<int>(k);
    contract[static_cast<std::size_t>(box)] = item;
  }
  for (int ch = 0; ch < 4; ++ch) {
    const auto img = rec.ChImage(ch);
    const auto i = static_cast<std::size_t>(ch);
    adr[i] = (img[kOffAdrConv] & 0x80) != 0 ? 1 : 0;
    speed[i] = (img[kOffSpeedFix] & 0x02) != 0 ? 1 : 0;
    // Zero bytes are left out, so an unset code shows as "00" and '5' followed by zero as "5".
    std::string t;
    for (std::size_t k = 0; k < 2; ++k)
      if (img[kOffTei + k] != 0) t += static_cast<char>(img[kOffTei + k]);
    tei[i] = t.empty() ? "00" : t;
    teiLast_[i] = LastTwo(tei[i]);
  }
  if (protocol_ == 5 && model != 3) {
    layout = Layout::Four;
    patterns = kFourPatterns;
    lastChannel = 3;
  } else if (protocol_ == 5) {
    layout = Layout::Two;
    patterns = kTwoPatterns;
    lastChannel = 1;
  } else {
    layout = Layout::One;
    patterns = kOnePatterns;
    lastChannel = 0;
  }
  for (int ch = 0; ch < 4; ++ch) channelVisible[static_cast<std::size_t>(ch)] = ch <= lastChannel;
  contractVisible = {true, layout == Layout::Four};
  // The dialog edits the current slot, as the line rules do.
  const std::int16_t current = GetChSpeedCode(ctx_);
  // The line code counts from 1 and the list from 0. With a code outside the list no pattern is
  // chosen: patternIndex stays -1 and the channel and contract controls stay disabled.
  if (current >= 1 && current <= static_cast<int>(patterns.size())) PickPattern(current - 1);
  loadedPattern_ = patternIndex;
}

std::string InsDialogModel::LineKind(int ch) const {
  if (patternIndex < 0 || patternIndex >= static_cast<int>(patterns.size())) return {};
  // Splits the pattern's text at blanks and drops the number: "(05) HSD * INS-P *" gives HSD, *,
  // INS-P, *, so channel 2 is "INSP" and channel 1, a "*", is empty.
  std::istringstream in(patterns[static_cast<std::size_t>(patternIndex)]);
  std::vector<std::string> cols;
  std::string token;
  in >> token;  // "(nn)"
  while (in >> token) cols.push_back(token);
  const std::size_t at = layout == Layout::One ? 0 : static_cast<std::size_t>(ch);
  if (at >= cols.size()) return {};
  const std::string& k = cols[at];
  if (k == "HSD") return "HSD";
  if (k == "INS-C") return "INSC";
  if (k == "INS-P") return "INSP";
  return {};
}

void InsDialogModel::PickPattern(int index) {
  if (index < 0 || index >= static_cast<int>(patterns.size())) return;
  patternIndex = index;
  channelEnabled.fill(true);
  contractEnabled.fill(false);
  switch (layout) {
    case Layout::Four:
      for (int ch = 0; ch < 4; ++ch)
        if (LineKind(ch).empty()) channelEnabled[static_cast<std::size_t>(ch)] = false;
      contractEnabled[0] = LineKind(0) == "INSP";
      contractEnabled[1] = LineKind(2) == "INSP";
      break;
    case Layout::Two:
      channelEnabled[1] = index == 2;
      contractEnabled[0] = index == 3;
      break;
    case Layout::One:
      contractEnabled[0] = index == 2;
      break;
  }
}

void InsDialogModel::PickContract(int box, int index) {
  if (box < 0 || box > 1 || index < 0 || index >= static_cast<int>(kInsPContractKinds.size())) return;
  contract[static_cast<std::size_t>(box)] = index;
  ctx_.setup.InsPContract[static_cast<std::size_t>(box)] =
      static_cast<std::uint8_t>(kInsPContractKinds[static_cast<std::size_t>(index)].code);
}

std::string InsDialogModel::TeiChanged(int ch, const std::string& text) {
  if (ch < 0 || ch > 3) return text;
  std::string t = text;
  // Only the last character is looked at: "6a" becomes "6". teiLast_ keeps up to two characters
  // for TeiLeft to pad.
  if (!t.empty() && (t.back() < '0' || t.back() > '9')) t.pop_back();
  teiLast_[static_cast<std::size_t>(ch)] = LastTwo(t);
  tei[static_cast<std::size_t>(ch)] = t;
  return t;
}

void InsDialogModel::TeiLeft(int ch) {
  if (ch < 0 || ch > 3) return;
  // Pads on the left and cuts to two: "5" gives "005" and then "05"; an emptied box gives "00".
  tei[static_cast<std::size_t>(ch)] = LastTwo("00" + teiLast_[static_cast<std::size_t>(ch)]);
}

std::optional<InsMessage> InsDialogModel::Close(const InsEditorHooks& hooks, std::optional<InsMessage>& warning) {
  warning.reset();
  // Every check before any write.
  for (int ch = 0; ch <= lastChannel; ++ch) {
    // Address conversion may be on only for INS-C channels; a channel without a line has an empty
    // kind and is passed over.
    const std::string kind = LineKind(ch);
    if ((kind == "HSD" || kind == "INSP") && adr[static_cast<std::size_t>(ch)] != 0)
      return InsMessage{Cp("自己、相手アドレス変換の値が不正です。"), "KIPTEL2", true, InsMessage::Control::Address, ch};
  }
  for (int ch = 0; ch <= lastChannel; ++ch) {
    const auto i = static_cast<std::size_t>(ch);
    const std::string& t = tei[i];
    // Compares as text, which orders two-digit codes like numbers, so TeiLeft's padding matters
    // here. Disabled channels are not checked.
    if (!channelEnabled[i] || (t <= "63" && t >= "00")) continue;
    const auto refused = [ch](const char* text) { return InsMessage{Cp(text), {}, false, InsMessage::Control::Tei, ch}; };
    const char* upTo63 = "TEIコードは00～63です。";
    if (ch == 1 || ch == 3) return refused(upTo63);
    // Only CH1 and CH3 have a contract box, 0 and 1. With the box enabled and a contract index of
    // 2 or more, "64" falls through every test and passes, while "65" is refused by the last one.
    const std::size_t box = static_cast<std::size_t>(ch / 2);
    if (!contractEnabled[box]) return refused(upTo63);
    if (contract[box] <= 1) return refused("「指定固定」選択時のTEIコードは00～63です。");
    if (t != "64") return refused("TEIコードは00～64です。");
  }

  // A copy, since the record is changed in place below and compared at the end.
  const auto atStart = std::as_const(ctx_.setup).Record(slot_).Bytes();
  const std::vector<std::uint8_t> before(atStart.begin(), atStart.end());
  // Comes first, so that the contract, address, speed and TEI bytes written below are what the
  // record ends up with. The number passed counts from 1: index 4 goes in as 5.
  if (patternIndex != loadedPattern_ && patternIndex >= 0) SetLineAttrIns(ctx_, static_cast<std::int16_t>(patternIndex + 1));
  SetupSlotRecord& rec = ctx_.setup.Record(slot_);
  const int boxes = protocol_ == 5 && ctx_.app.ModelKind != 3 ? 1 : 0;
  for (int box = 0; box <= boxes; ++box) {
    if (!contractEnabled[static_cast<std::size_t>(box)]) continue;
    rec.ChImage(2 * box)[kOffLineCode] =
        static_cast<std::uint8_t>(kInsPContractKinds[static_cast<std::size_t>(contract[static_cast<std::size_t>(box)])].code);
  }
  for (int ch = 0; ch <= lastChannel; ++ch) {
    auto img = rec.ChImage(ch);
    const auto i = static_cast<std::size_t>(ch);
    // Changes one bit and keeps the other seven of each byte: 0x7F clears bit 7, 0xFD clears bit
    // 1.
    img[kOffAdrConv] = static_cast<std::uint8_t>(adr[i] != 0 ? img[kOffAdrConv] | 0x80 : img[kOffAdrConv] & 0x7F);
    img[kOffSpeedFix] = static_cast<std::uint8_t>(speed[i] == 1 ? img[kOffSpeedFix] | 0x02 : img[kOffSpeedFix] & 0xFD);
  }
  // Writes all four channels, shown or not, with the text loaded or edited. A one-character code
  // leaves the second byte zero, which the constructor skips when loading.
  for (int ch = 0; ch < 4; ++ch) {
    auto img = rec.ChImage(ch);
    const std::string& t = tei[static_cast<std::size_t>(ch)];
    img[kOffTei] = t.size() > 0 ? static_cast<std::uint8_t>(t[0]) : 0;
    img[kOffTei + 1] = t.size() > 1 ? static_cast<std::uint8_t>(t[1]) : 0;
  }
  // A stored change is an edit of the slot like any other.
  const auto after = std::as_const(ctx_.setup).Record(slot_).Bytes();
  if (!std::equal(before.begin(), before.end(), after.begin(), after.end()))
    ctx_.setup.SlotModified[static_cast<std::size_t>(slot_)] = kFlagSet;

  if (hooks.refreshComSheet1) hooks.refreshComSheet1();
  // Asked after storing, so that the answer rests on the new settings; a channel box left on a
  // channel that can no longer be chosen is cleared.
  if (hooks.selectedChannel && hooks.clearChannel) {
    const int sel = hooks.selectedChannel();
    if (sel >= 0 && IsSpeedSelectable(ctx_, sel) == 0) hooks.clearChannel();
  }
  if (hooks.setDetailButton) {
    const int last = protocol_ == 5 ? (ctx_.app.ModelKind == 3 ? 1 : 3) : 0;
    for (int i = 0; i <= last; ++i) hooks.setDetailButton(i, IsSpeedSelectable(ctx_, i) != 0);
  }
  // Only a notice: the settings are stored by now and the empty result lets the dialog close.
  if (IsChSpeedValid(ctx_, slot_) != 0) warning = InsMessage{kPvcOnInsCText, Cp("ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ"), false};
  return std::nullopt;
}

}  // namespace kiptel::destins
