// Loading the "TAU-FROM" firmware into one channel of an INS
// direct-connection line board over the LAN.
//
// Principles of operation
//   The channel's 1,024-byte setup block is saved to a private temporary
//   file, replaced by a load setting and written; the board is restarted and
//   the user power-cycles the device; the firmware file (records of 1,027
//   bytes) is sent record by record with the program-load request; then the
//   saved block is written back (bit 0 of byte 12 clear), the board restarted
//   and power-cycled again. The slot's setup record is never changed.
//
//   Once the load setting was attempted, the saved block is always written
//   back, over a new connection when the old one is gone. The run ends with
//   "TAU-FROMﾛｰﾄﾞ完了しました。" only when every record was accepted and the
//   saved block was written back; otherwise with a failure notice. When the
//   write-back failed, the temporary file with the saved block is kept and
//   its path shown, so the board's setting is not lost.
//
//   The firmware file is read whole and checked before the device is
//   touched: one that is no whole number of records is refused, and so is
//   one that holds no record at all (0 bytes), and a name that is no regular
//   file (a folder, FIFO, socket or device, or a link to one, to nothing or
//   round in a circle), each with its name and cause; nothing is sent.
//
//   Every message box is titled with the program's title; the busy window and
//   progress go to the long-operation frame (DefaultsHooks). Over the serial
//   line, or for a slot that is not selected, nothing happens. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "app/services/device_api.h"
#include "app/services/ui_services.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

namespace kiptel {

inline constexpr std::size_t kTauRecordSize = 1027;
inline constexpr std::size_t kTauBlockSize = 1024;
inline constexpr int kTauSendTries = 3;

// Bytes of an INS direct-connection board in channel 0's setup block.
inline constexpr std::size_t kTauInsFlagOff = 370;

struct TauFromCtx {
  AppState& app;
  SetupState& setup;
  DeviceApi* device = nullptr;  // null: every device call fails (399)
  DefaultsHooks& hooks;
  Dialogs* dialogs = nullptr;   // null: every question answered No, nothing shown
};

// App(), Setup(), Device() and Ui().dialogs.
TauFromCtx ProgramTauFromCtx(DefaultsHooks& hooks);

// The load setting made from a saved setup block (changed in place).
void ApplyTauLoadSetting(std::span<std::uint8_t, kTauBlockSize> block);

// Runs the load on `channel` (0 "CH1", 2 "CH3") of `slot`; `check` -1 reads
// the board first (maintenance menu), 0 asks the user (service menu).
void LoadTauFrom(TauFromCtx& t, Flag16 check, std::int16_t slot, std::int16_t channel);

// The largest firmware file taken: as many records as the progress counter
// can count.
inline constexpr std::size_t kTauMaxFileSize = 32767 * kTauRecordSize;

// Sends the firmware image's records with channel number 1..4; 0 when every
// record was accepted (02 30 00 within three sends), -1 otherwise (the reason
// shown). Bytes after the last whole record are not sent.
Flag16 SendTauFromBlocks(TauFromCtx& t, std::span<const std::uint8_t> image, std::int32_t channelNumber);

// A new empty file "tmpXXXXXX" (mode 0600) in the system's temporary folder;
// empty when it cannot be made.
std::filesystem::path MakeTempFileName();

// Texts (CP932).
inline const std::string kTauConnectFailed = Cp("KOB装置との接続に失敗しました。");
inline const std::string kTauStateUnknown = Cp("KOB装置の状態が確認出来ません。");
inline const std::string kTauNotInsDirect = Cp("INS直収機ではない為、TAU-FROMﾛｰﾄﾞは実行出来ません。");
inline const std::string kTauAskStart = Cp("INS直収機のみ有効です。開始しても良いですか？");
inline const std::string kTauFileFilter = Cp("TAU-FROMﾌｧｲﾙ(*.bin)|*.bin|すべてのﾌｧｲﾙ(*.*)|*.*");
inline const std::string kTauBadFile = Cp("指定されたTAU-FROMﾌｧｲﾙは異常ﾌｧｲﾙです。");
inline const std::string kTauBusy = Cp("TAU-FROMﾌｧｲﾙﾛｰﾄﾞ中");
inline const std::string kTauNoTempFile = Cp("作業ファイルが作成出来ませんでした。");
inline const std::string kTauSaveFailed = Cp("通信パラメータの待避に失敗しました。");
inline const std::string kTauUpdateFailed = Cp("通信ﾊﾟﾗﾒｰﾀの更新に失敗しました。");
// "KOB装置の電源を再投入して下さい。\r\nKOB装置が正常に動作した事を確認してOKボタンを押して下さい。"
inline const std::string kTauPowerCycle = Cp("KOB装置の電源を再投入して下さい。\r\nKOB装置が正常に動作した事を確認してOKボタンを押して下さい。");
inline const std::string kTauRestoreFailed = Cp("通信ﾊﾟﾗﾒｰﾀの復旧に失敗しました。");
inline const std::string kTauDone = Cp("TAU-FROMﾛｰﾄﾞ完了しました。");
inline const std::string kTauOpenFailed = Cp("TAU-FROMファイルがOPEN出来ません。");
inline const std::string kTauBlockReadFailed = Cp("ブロック目の読み込み失敗");
inline const std::string kTauBlockLoadFailed = Cp("ブロック目のロード失敗 RCode=");
inline const std::string kTauFailed = Cp("TAU-FROMﾛｰﾄﾞに失敗しました。");
// "待避した通信ﾊﾟﾗﾒｰﾀは次のﾌｧｲﾙに残してあります。\r\n"
inline const std::string kTauSavedKept = Cp("待避した通信ﾊﾟﾗﾒｰﾀは次のﾌｧｲﾙに残してあります。\r\n");

}  // namespace kiptel
