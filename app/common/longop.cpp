// Texts of the long-operation frame.
#include "app/common/longop.h"

#include <cmath>

#include "app/common/menustate.h"

namespace kiptel {
namespace {

// On model kinds 2 and 3 slot 0 is left out of the result and restart lists.
bool SkipSlotZero(int modelKind, int slot) { return slot == 0 && (modelKind == 2 || modelKind == 3); }

}  // namespace

// A total of 0 gives 0 instead of a division by zero, and values above 100 are capped. 1 of 8 is
// 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38.
int ProgressPercent(std::int16_t current, std::int16_t total) {
  if (total == 0) return 0;
  float x = static_cast<float>(static_cast<double>(current) / static_cast<double>(total));
  x = x * 100.0f;
  if (x > 100.0f) x = 100.0f;
  return static_cast<int>(std::nearbyint(x));  // default rounding: halves to even
}

std::string ProgressPanelText(int percent) { return "現在 " + std::to_string(percent) + "%"; }

// Sorts the selected slots into two lists and starts a new line after every fourth name, counted
// separately for each list.
std::string ResultListText(int modelKind, const SlotFlagArray& selected, const SlotFlagArray& failed) {
  std::string ok = "正常終了\r";
  std::string err = "\rｴﾗｰ終了\r";
  int okCount = 0, errCount = 0;
  for (int s = 0; s < kLongOpSlots; ++s) {
    if (SkipSlotZero(modelKind, s) || selected[s] == 0) continue;
    std::string entry = "  " + SlotDisplayName(s);
    if (failed[s] == 0) {
      ok += entry;
      if (++okCount % 4 == 0) ok += "\r";
    } else {
      err += entry;
      if (++errCount % 4 == 0) err += "\r";
    }
  }
  // Without a successful slot the error part stands alone; with successes and no failure only the
  // normal part remains.
  if (okCount == 0) {
    ok.clear();
  } else if (errCount == 0) {
    err.clear();
  }
  return ok + err;
}

// Only the value -1 marks a slot for the list; other nonzero values are ignored.
std::string RestartListText(int modelKind, const std::array<std::int16_t, 16>& restart) {
  std::string list;
  int count = 0;
  for (int s = 0; s < kLongOpSlots; ++s) {
    if (SkipSlotZero(modelKind, s) || restart[s] != -1) continue;
    list += (count == 0 ? "" : " , ") + SlotDisplayName(s);
    if (++count % 4 == 0) list += "\r";
  }
  return list;
}

// Uses the same filter as RestartListText, so the number matches the names listed there.
int RestartListCount(int modelKind, const std::array<std::int16_t, 16>& restart) {
  int count = 0;
  for (int s = 0; s < kLongOpSlots; ++s)
    if (!SkipSlotZero(modelKind, s) && restart[s] == -1) ++count;
  return count;
}

// Slot 0 is listed here on every model, and the text is returned even if no slot failed.
std::string SlotErrorListText(const std::string& text, const SlotFlagArray& failed) {
  std::string list;
  int count = 0;
  for (int s = 0; s < kLongOpSlots; ++s) {
    if (failed[s] == 0) continue;
    list += " " + SlotDisplayName(s);
    if (++count % 4 == 0) list += "\r";
  }
  return text + "\r\r" + list;
}

// Breaks the line after five names, and returns an empty string when no slot was changed.
std::string UnitAddrNoticeText(const SlotFlagArray& forced) {
  std::string text =
      "\r適用範囲外のﾕﾆｯﾄｱﾄﾞﾚｽが設定されてる為\r\nﾕﾆｯﾄｱﾄﾞﾚｽの値を強制的に変更します。\r\n確認して再設定して下さい。\r";
  int count = 0;
  for (int s = 0; s < kLongOpSlots; ++s) {
    if (forced[s] == 0) continue;
    text += "  " + SlotDisplayName(s);
    if (++count % 5 == 0) text += "\r";
  }
  return count ? text : std::string();
}

}  // namespace kiptel
