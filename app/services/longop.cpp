// Texts of the long-operation frame.
#include "app/services/longop.h"

#include <cmath>

#include "app/services/slotstate_ui.h"
#include "platform/cp932.h"

namespace kiptel {
namespace {

// The fixed texts are written here in UTF-8 and kept as CP932 like the rest
// of the core.
std::string Cp(const char* utf8) { return Utf8ToCp932Lossy(utf8); }

// Model 0 is not mapped to 1 here, but it keeps slot 0 all the same, since only 2 and 3 drop it.
bool SkipSlotZero(int modelKind, int slot) { return slot == 0 && (modelKind == 2 || modelKind == 3); }

}  // namespace

int ProgressPercent(std::int16_t current, std::int16_t total) {
  if (total == 0) return 0;
  // The cap below works only upwards: a negative quotient stays negative. A half shows the
  // rounding: 1 of 8 gives 12.5 and so 12, 3 of 8 gives 37.5 and so 38.
  float x = static_cast<float>(static_cast<double>(current) / static_cast<double>(total));
  x = x * 100.0f;
  if (x > 100.0f) x = 100.0f;
  return static_cast<int>(std::nearbyint(x));  // default rounding: halves to even
}

std::string ProgressPanelText(int percent) { return Cp("現在 ") + std::to_string(percent) + "%"; }

std::string ResultListText(int modelKind, const SlotFlagArray& selected, const SlotFlagArray& failed) {
  std::string ok = Cp("正常終了") + "\r";
  std::string err = Cp("\rｴﾗｰ終了\r");
  int okCount = 0, errCount = 0;
  for (int s = 0; s < kLongOpSlots; ++s) {
    // A slot that was not selected appears in neither list, even when its failed flag is set.
    if (SkipSlotZero(modelKind, s) || selected[s] == 0) continue;
    std::string entry = std::string(2, ' ') + GetSlotName(s);
    if (failed[s] == 0) {
      ok += entry;
      if (++okCount % 4 == 0) ok += "\r";
    } else {
      err += entry;
      if (++errCount % 4 == 0) err += "\r";
    }
  }
  // At most one heading goes. With no slot listed at all, the first branch wins and the error
  // heading stays.
  if (okCount == 0) {
    ok.clear();
  } else if (errCount == 0) {
    err.clear();
  }
  return ok + err;
}

std::string RestartListText(int modelKind, const std::array<std::int16_t, 16>& restart) {
  std::string list;
  int count = 0;
  for (int s = 0; s < kLongOpSlots; ++s) {
    // Only the exact value -1 marks a slot; any other nonzero value does not. The last of the 16
    // entries is never read.
    if (SkipSlotZero(modelKind, s) || restart[s] != -1) continue;
    // The separator depends on the count, not on the line, so a fifth slot starts its new line
    // with " , ".
    list += (count == 0 ? "" : " , ") + GetSlotName(s);
    if (++count % 4 == 0) list += "\r";
  }
  return list;
}

// Applies the same test as RestartListText, so the number agrees with the list; change both
// together.
int RestartListCount(int modelKind, const std::array<std::int16_t, 16>& restart) {
  int count = 0;
  for (int s = 0; s < kLongOpSlots; ++s)
    if (!SkipSlotZero(modelKind, s) && restart[s] == -1) ++count;
  return count;
}

std::string RestartQuestionText(const std::string& list) { return list + Cp("を再起動しますか？"); }

std::string SlotErrorListText(const std::string& text, const SlotFlagArray& failed) {
  std::string list;
  int count = 0;
  for (int s = 0; s < kLongOpSlots; ++s) {
    // Takes no model, so slot 0 is listed whenever its flag is set.
    if (failed[s] == 0) continue;
    list += ' ';
    list += GetSlotName(s);
    if (++count % 4 == 0) list += "\r";
  }
  return text + "\r\r" + list;
}

std::string UnitAddrNoticeText(const SlotFlagArray& forced) {
  std::string text =
      Cp("\r適用範囲外のﾕﾆｯﾄｱﾄﾞﾚｽが設定されてる為\r\nﾕﾆｯﾄｱﾄﾞﾚｽの値を強制的に変更します。\r\n確認して再設定して下さい。\r");
  int count = 0;
  for (int s = 0; s < kLongOpSlots; ++s) {
    if (forced[s] == 0) continue;
    text.append(2, ' ');
    text += GetSlotName(s);
    if (++count % 5 == 0) text += "\r";
  }
  // The heading is built before the slots are known, so the count decides whether any of it is
  // returned.
  return count ? text : std::string();
}

}  // namespace kiptel
