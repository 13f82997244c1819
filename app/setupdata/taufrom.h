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

// Sends the file's records with channel number 1..4; 0 when every record was
// accepted (02 30 00 within three sends), -1 otherwise (the reason shown).
Flag16 SendTauFromBlocks(TauFromCtx& t, const std::filesystem::path& file, std::int32_t channelNumber);

// A new empty file "tmpXXXXXX" (mode 0600) in the system's temporary folder;
// empty when it cannot be made.
std::filesystem::path MakeTempFileName();

// Texts (CP932).
// "KOB装置との接続に失敗しました。"
inline constexpr char kTauConnectFailed[] = "KOB\x91\x95\x92u\x82\xC6\x82\xCC\x90\xDA\x91\xB1\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";
// "KOB装置の状態が確認出来ません。"
inline constexpr char kTauStateUnknown[] = "KOB\x91\x95\x92u\x82\xCC\x8F\xF3\x91\xD4\x82\xAA\x8Am\x94" "F\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81" "B";
// "INS直収機ではない為、TAU-FROMﾛｰﾄﾞは実行出来ません。"
inline constexpr char kTauNotInsDirect[] = "INS\x92\xBC\x8E\xFB\x8B@\x82\xC5\x82\xCD\x82\xC8\x82\xA2\x88\xD7\x81" "ATAU-FROM\xDB\xB0\xC4\xDE\x82\xCD\x8E\xC0\x8Ds\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81" "B";
// "INS直収機のみ有効です。開始しても良いですか？"
inline constexpr char kTauAskStart[] = "INS\x92\xBC\x8E\xFB\x8B@\x82\xCC\x82\xDD\x97L\x8C\xF8\x82\xC5\x82\xB7\x81" "B\x8AJ\x8En\x82\xB5\x82\xC4\x82\xE0\x97\xC7\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81H";
// "TAU-FROMﾌｧｲﾙ(*.bin)|*.bin|すべてのﾌｧｲﾙ(*.*)|*.*"
inline constexpr char kTauFileFilter[] = "TAU-FROM\xCC\xA7\xB2\xD9(*.bin)|*.bin|\x82\xB7\x82\xD7\x82\xC4\x82\xCC\xCC\xA7\xB2\xD9(*.*)|*.*";
// "指定されたTAU-FROMﾌｧｲﾙは異常ﾌｧｲﾙです。"
inline constexpr char kTauBadFile[] = "\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xBDTAU-FROM\xCC\xA7\xB2\xD9\x82\xCD\x88\xD9\x8F\xED\xCC\xA7\xB2\xD9\x82\xC5\x82\xB7\x81" "B";
// "TAU-FROMﾌｧｲﾙﾛｰﾄﾞ中"
inline constexpr char kTauBusy[] = "TAU-FROM\xCC\xA7\xB2\xD9\xDB\xB0\xC4\xDE\x92\x86";
// "作業ファイルが作成出来ませんでした。"
inline constexpr char kTauNoTempFile[] = "\x8D\xEC\x8B\xC6\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8D\xEC\x90\xAC\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";
// "通信パラメータの待避に失敗しました。"
inline constexpr char kTauSaveFailed[] = "\x92\xCA\x90M\x83p\x83\x89\x83\x81\x81[\x83^\x82\xCC\x91\xD2\x94\xF0\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";
// "通信ﾊﾟﾗﾒｰﾀの更新に失敗しました。"
inline constexpr char kTauUpdateFailed[] = "\x92\xCA\x90M\xCA\xDF\xD7\xD2\xB0\xC0\x82\xCC\x8DX\x90V\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";
// "KOB装置の電源を再投入して下さい。\r\nKOB装置が正常に動作した事を確認してOKボタンを押して下さい。"
inline constexpr char kTauPowerCycle[] = "KOB\x91\x95\x92u\x82\xCC\x93" "d\x8C\xB9\x82\xF0\x8D\xC4\x93\x8A\x93\xFC\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81" "B\r\nKOB\x91\x95\x92u\x82\xAA\x90\xB3\x8F\xED\x82\xC9\x93\xAE\x8D\xEC\x82\xB5\x82\xBD\x8E\x96\x82\xF0\x8Am\x94" "F\x82\xB5\x82\xC4OK\x83{\x83^\x83\x93\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81" "B";
// "通信ﾊﾟﾗﾒｰﾀの復旧に失敗しました。"
inline constexpr char kTauRestoreFailed[] = "\x92\xCA\x90M\xCA\xDF\xD7\xD2\xB0\xC0\x82\xCC\x95\x9C\x8B\x8C\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";
// "TAU-FROMﾛｰﾄﾞ完了しました。"
inline constexpr char kTauDone[] = "TAU-FROM\xDB\xB0\xC4\xDE\x8A\xAE\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";
// "TAU-FROMファイルがOPEN出来ません。"
inline constexpr char kTauOpenFailed[] = "TAU-FROM\x83t\x83@\x83" "C\x83\x8B\x82\xAAOPEN\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81" "B";
// "ブロック目の読み込み失敗"
inline constexpr char kTauBlockReadFailed[] = "\x83u\x83\x8D\x83" "b\x83N\x96\xDA\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94s";
// "ブロック目のロード失敗 RCode="
inline constexpr char kTauBlockLoadFailed[] = "\x83u\x83\x8D\x83" "b\x83N\x96\xDA\x82\xCC\x83\x8D\x81[\x83h\x8E\xB8\x94s RCode=";
// "TAU-FROMﾛｰﾄﾞに失敗しました。"
inline constexpr char kTauFailed[] = "TAU-FROM\xDB\xB0\xC4\xDE\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";
// "待避した通信ﾊﾟﾗﾒｰﾀは次のﾌｧｲﾙに残してあります。\r\n"
inline constexpr char kTauSavedKept[] = "\x91\xD2\x94\xF0\x82\xB5\x82\xBD\x92\xCA\x90M\xCA\xDF\xD7\xD2\xB0\xC0\x82\xCD\x8E\x9F\x82\xCC\xCC\xA7\xB2\xD9\x82\xC9\x8E" "c\x82\xB5\x82\xC4\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B\r\n";

}  // namespace kiptel
