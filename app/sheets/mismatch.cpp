/*
 * Turns a protocol scan into the rows of the mismatch list and keeps the program-wide choice that
 * silences the input-order notice. An editor asks ShouldShowComNotice before showing the notice
 * and reports the tick box through CloseComNotice.
 */
#include "app/sheets/mismatch.h"

#include "app/services/textutil.h"
#include "platform/cp932.h"

namespace kiptel {

std::vector<MismatchRow> MismatchRows(const cfgfile::ProtocolScanResult& scan, std::int16_t modelKind) {
  // This empty range stays for an unknown model kind, so the loop does not run and the list is
  // empty.
  int first = 0, last = -1;
  switch (modelKind) {
    case 1: first = 0; last = 12; break;
    case 2: first = 13; last = 14; break;
    case 3: first = 13; last = 13; break;
    default: break;
  }
  std::vector<MismatchRow> rows;
  for (int slot = first; slot <= last && slot < static_cast<int>(scan.table.size()); ++slot) {
    const cfgfile::ProtocolCheckEntry& e = scan.table[static_cast<std::size_t>(slot)];
    if (!e.mismatch) continue;
    if (static_cast<int>(rows.size()) >= kMismatchRows) break;
    // Model kinds 2 and 3 number their slots from 2: slot 13 shows as 2 and slot 14 as 3.
    std::string name = slot == 0 ? "MCU" : NumToText(modelKind == 1 ? slot : slot - 11, 0, true);
    rows.push_back({name, e.configuredName, e.fileName});
  }
  return rows;
}

std::string MismatchCaption() { return Utf8ToCp932Lossy("ファイル読込"); }

std::string MismatchExplanation() {
  return Utf8ToCp932Lossy(
      "KIPtel側のﾌﾟﾛﾄｺﾙと、ｾｯﾄｱｯﾌﾟ情報ﾌｧｲﾙ側のﾌﾟﾛﾄｺﾙが異なる為、下記のSLOT№では正常なﾌｧｲﾙ読込ができませんでした。"
      "ﾌﾟﾛﾄｺﾙの設定を確認してください。");
}

std::string ComNoticeText() {
  return Utf8ToCp932Lossy(
      "通信ﾊﾟﾗﾒｰﾀは、必ず、通信(1)の最初の項目から順に(CH毎に上から下へ、全銀TLSは除く)入力して下さい。");
}

ComNoticeState& ComNotice() {
  static ComNoticeState state;
  return state;
}

bool ShouldShowComNotice(bool slotLoaded, const ComNoticeState& state) { return slotLoaded && state.ComNoticeOff == 0; }

// The tick is written both ways, so closing with the box clear keeps the notice coming.
void CloseComNotice(ComNoticeState& state, bool ticked) { state.ComNoticeOff = ticked ? -1 : 0; }

}  // namespace kiptel
