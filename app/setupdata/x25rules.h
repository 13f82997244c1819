// Line speed and INS line attribute rules of the X.25 boards.
//
// Principles of operation
//   X.25 slots (protocol code 4, one channel; protocol code 5, the
//   four-channel board) may run directly on an INS line. Their lines are then
//   used in one of a fixed set of line-usage patterns (per channel HSD,
//   INS-C, INS-P or not used). The INS attributes live only in the channel
//   images of the X.25 table: byte 15 speed code, byte 16 bit 1 INS-C, byte
//   370 INS flag, byte 384 bit 0 not used, byte 385 INS line code, byte 549
//   PLP mode, byte 767 LCN count. These rules keep them consistent with a
//   pattern and derive per channel the speeds offered, the largest LCN count
//   and whether the channel may be chosen.
//
//   Everything works on CurSlot unless a slot is passed. Nothing fails:
//   inconsistent data is corrected and the user told once through the
//   context's dialogs (title AppTitle).
#pragma once

#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kiptel {

// Channel classes.
inline constexpr std::int16_t kChClassUnused = 0;
inline constexpr std::int16_t kChClassHsd = 1;
inline constexpr std::int16_t kChClassInsC = 3;
inline constexpr std::int16_t kChClassInsP = 6;
inline constexpr std::int16_t kChClassInvalid = 9;

// Channel-image bytes.
inline constexpr std::size_t kX25OffSpeed = 15;
inline constexpr std::size_t kX25OffInsC = 16;     // bit 1
inline constexpr std::size_t kX25OffUnused = 384;  // bit 0
inline constexpr std::size_t kX25OffLineCode = 385;
inline constexpr std::size_t kX25OffPlpMode = 549;
inline constexpr std::uint8_t kPlpModePvc = 0x95;

// Speed codes of byte 15.
inline constexpr std::uint8_t kSpeed48K = 12;
inline constexpr std::uint8_t kSpeed128K = 15;
inline constexpr std::uint8_t kSpeed56K = 35;

// Code of a speed text (compared in upper case), 255 for an unknown text.
std::uint8_t SpeedTextToCode(std::string_view text);
// Text of a speed code, empty for an unknown code.
std::string SpeedCodeToText(int code);

// Texts (CP932).
inline const std::string kLineAttrFixText = Cp("回線属性のパラメータに不整合がありますので、補正します。");
// "適用範囲外の速度が選択されています。\r\n通信速度の値は強制的に変更します。\r\n確認して再設定して下さい。"
inline const std::string kSpeedForcedText = Cp("適用範囲外の速度が選択されています。\r\n通信速度の値は強制的に変更します。\r\n確認して再設定して下さい。");
inline const std::string kPvcOnInsCText = Cp("PVCが設定されたINS-Cﾁｬﾈﾙがあります。PLP詳細画面でPLPﾓｰﾄﾞを変更して下さい。");
inline const std::string kLcnSettingBadText = Cp("LCNの設定が不正です。正しく設定して下さい。");
inline const std::string kInsPFixedB1 = Cp("指定固定(B1)");
inline const std::string kInsPFixedB2 = Cp("指定固定(B2)");
inline const std::string kInsPGeneralB1 = Cp("指定一般(B1)");
inline const std::string kInsPGeneralB2 = Cp("指定一般(B2)");
inline const std::string kInsPAnyGeneral = Cp("任意一般");

// INS-P contract kinds the INS dialog offers: line code and text.
struct InsPContractKind {
  char code;
  std::string text;
};
extern const std::array<InsPContractKind, 5> kInsPContractKinds;

// Board kinds as the INS rules see CurSlot.
enum class InsBoard {
  None,        // not an X.25 board
  Four,        // protocol code 5, model below 3: channels 0..3
  FourModel3,  // protocol code 5, model 3: channels 0 and 1
  Single,      // protocol code 4: channel 0
};
InsBoard InsBoardOf(const SetupCtx& c, int slot);
// The board's INS channels.
std::vector<int> InsChannels(InsBoard board);
// The default pattern of the board (9, 3 or 2; -1 for None).
std::int16_t DefaultInsPattern(InsBoard board);

// Class of a channel of `slot` from the INS line codes.
std::int16_t GetChSpeed(const SetupCtx& c, int slot, int ch);
// Pattern number that the classes of CurSlot's channels form; -1 when INS is
// off or no pattern matches.
std::int16_t GetChSpeedCode(const SetupCtx& c);
// Applies a pattern to CurSlot (unused and INS-C bits, line codes).
void InitLineSpeed(const SetupCtx& c, std::int16_t pattern);
// InitLineSpeed, then GetMaxSpeedCode for each INS channel of the board.
void SetLineAttrIns(const SetupCtx& c, std::int16_t pattern);
// Allowed speed codes of a channel of CurSlot, in order (the last is the
// highest offered); empty when none. (The placeholder entry 0 of the
// editors' lists is not part of the result.)
std::vector<std::uint8_t> GetSpeedList(const SetupCtx& c, int ch);
// The items of the speed combo box: the full list (INS on) or the plain list
// (INS off), as (text, code).
std::vector<std::pair<std::string, std::uint8_t>> SpeedComboItems(const SetupCtx& c);
// The speed combo box of the X.25 editor window that shows CurSlot.
class SpeedCombo {
 public:
  virtual ~SpeedCombo() = default;
  virtual void Clear() = 0;
  // Appends an item: its text and its speed code as the item's data.
  virtual void AddItem(const std::string& text, std::uint8_t code) = 0;
};
// Clears the box and fills it with SpeedComboItems.
void FillSpeedCombo(const SetupCtx& c, SpeedCombo& combo);
// True when ch is negative, INS is off, or the text's code is in the list.
Flag16 CheckSpeedText(const SetupCtx& c, int ch, std::string_view text);
// Non-empty list: speed = its last entry, then GetChFieldText.
void GetMaxSpeedCode(const SetupCtx& c, int ch);
// A speed outside the list becomes the list's last entry (0 for an empty
// list); changed tells whether it did.
void GetChSpeedIndex(const SetupCtx& c, int ch, Flag16& changed);
// INS on and line code "A" or "8": "A" for 128K, else "8".
void GetChFieldText(const SetupCtx& c, int ch);
// Largest LCN count of a channel of `slot`.
std::int16_t GetChClockMode(const SetupCtx& c, int slot, int ch);
// True when INS is on for the slot and an INS-C channel of its board has the
// PVC mode (0x95).
Flag16 IsChSpeedValid(const SetupCtx& c, int slot);
// False when INS is on and the channel of CurSlot has class 0 or 9.
Flag16 IsSpeedSelectable(const SetupCtx& c, int ch);
// Consistency check when an X.25 editor shows CurSlot.
void CheckLineAttr(const SetupCtx& c);
// INS check box: switches INS on or off for CurSlot; with `windowEnabled`
// also the line attributes and speeds (a user's switch, not a redisplay).
// Then refills the editor's speed combo box.
void CheckLineSpeed(const SetupCtx& c, Flag16 on, Flag16 windowEnabled, SpeedCombo& combo);

}  // namespace kiptel
