// TAU-FROM firmware load; see taufrom.h.
#include "app/setupdata/taufrom.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/filecause.h"
#include "app/services/pathtext.h"
#include "app/services/textutil.h"
#include "app/setupdata/transfer.h"
#include "platform/atomicfile.h"
#include "platform/readfile.h"

namespace kiptel {

namespace fs = std::filesystem;

namespace {

// Without dialogs the message is dropped, so callers must also report failure through their result
// or control flow.
void Show(TauFromCtx& t, const std::string& text, MsgIcon icon) {
  if (!t.dialogs) return;
  MessageRequest req;
  req.text = text;
  req.title = t.app.AppTitle;
  req.buttons = MsgButtons::Ok;
  req.icon = icon;
  t.dialogs->Message(req);
}
void Error(TauFromCtx& t, const std::string& text) { Show(t, text, MsgIcon::Exclamation); }
void Notice(TauFromCtx& t, const std::string& text) { Show(t, text, MsgIcon::Information); }

std::string Hex4(std::uint8_t b) { return HexDigits(b, 4); }

// What a firmware file that is no whole number of records holds instead.
std::string TauSizeNote(std::size_t bytes) {
  // This text is in the source encoding; the caller converts it with Cp before appending it to the
  // message.
  return "ﾌｧｲﾙの大きさ(" + std::to_string(bytes) + "ﾊﾞｲﾄ)が" + std::to_string(kTauRecordSize) +
         "ﾊﾞｲﾄの倍数ではありません。";
}

// The device calls of the load; a missing binding fails every one.
struct Board {
  // Held by reference, so a Board must not outlive the context. The slot has to be in range
  // already, because Start uses it as an index.
  TauFromCtx& t;
  std::int16_t slot;
  std::vector<std::uint8_t> common;  // copy of the record's CommonBlock: the record stays as it is

  std::int32_t Start() {
    if (!t.device) return kDeviceApiUnavailable;
    return t.device->StartLan(t.app.ini.SlotLanAddr[static_cast<std::size_t>(slot)]);
  }
  void End() {
    if (t.device) t.device->EndLan(slot);
  }
  void Reset() {
    if (t.device) t.device->LKobReset(slot);
  }
  std::int32_t Get(std::int16_t ch, std::span<std::uint8_t> block) {
    if (!t.device) return kDeviceApiUnavailable;
    return t.device->LGetComData(slot, ch, 0, block, common);
  }
  std::int32_t Set(std::int16_t ch, std::span<std::uint8_t> block) {
    if (!t.device) return kDeviceApiUnavailable;
    return t.device->LSetComData(slot, ch, 0, block, common);
  }
};

// False when the file is missing or too short, and `bytes` may then be partly overwritten, so the
// caller needs another copy to fall back on.
bool ReadWhole(const fs::path& p, std::span<std::uint8_t> bytes) {
  std::ifstream in(p, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return in.gcount() == static_cast<std::streamsize>(bytes.size());
}

}  // namespace

TauFromCtx ProgramTauFromCtx(DefaultsHooks& hooks) {
  return TauFromCtx{App(), Setup(), Device(), hooks, Ui().dialogs};
}

// Bytes 12 and 13 gain one bit each and keep their others; the remaining listed bytes are
// overwritten. The old values cannot be worked out from the result, so LoadTauFrom saves the block
// before calling this.
void ApplyTauLoadSetting(std::span<std::uint8_t, kTauBlockSize> b) {
  b[12] |= 0x01;
  b[13] |= 0x02;
  b[15] = 13;
  b[16] = 6;
  b[22] = 1;
  b[23] = 184;
  b[24] = 11;
  b[25] = 0;
  b[26] = 0;
  b[102] = 132;
  b[107] = 0;
}

fs::path MakeTempFileName() {
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path(ec);
  if (ec || dir.empty()) return {};
  std::string name = (dir / "tmpXXXXXX").string();
  // mkstemp replaces the X characters in place and creates the file, which reserves the name. The
  // descriptor is not needed, and the caller has to remove the file.
  const int fd = mkstemp(name.data());
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

// Sends the image record by record and stops at the first one the board does not accept, since
// later records would leave a gap. Returns 0 when all were accepted, otherwise -1. Bytes after the
// last whole record would be ignored by the division; LoadTauFrom refuses such files beforehand.
Flag16 SendTauFromBlocks(TauFromCtx& t, std::span<const std::uint8_t> image, std::int32_t channelNumber) {
  const std::size_t n = image.size() / kTauRecordSize;
  // The hook takes a 16-bit count, so the maximum is capped: 40000 records would be announced as
  // 32767.
  t.hooks.ProgressStart(static_cast<std::int16_t>(std::min<std::size_t>(n, 32767)), 0, kProgressWriting);
  Flag16 result = 0;
  std::array<std::uint8_t, kTauRecordSize> record{};
  for (std::size_t i = 0; i < n; ++i) {
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(i * kTauRecordSize), kTauRecordSize, record.begin());
    std::array<std::uint8_t, 3> rc{};
    bool accepted = false;
    for (int attempt = 0; attempt < kTauSendTries && !accepted; ++attempt) {
      // Cleared for each try, so an answer left from the previous one can be neither accepted nor
      // shown in the error.
      rc = {0, 0, 0};
      const std::int32_t sent = t.device ? t.device->LSetProgLoad(record, channelNumber, rc) : kDeviceApiUnavailable;
      // A successful call is not enough: the board must also answer 02 30 00. Anything else uses
      // up one of the kTauSendTries tries.
      accepted = sent == 0 && rc[0] == 0x02 && rc[1] == 0x30 && rc[2] == 0x00;
    }
    if (!accepted) {
      char codes[16];
      std::snprintf(codes, sizeof codes, "%02X %02X %02X", static_cast<unsigned>(rc[0]), static_cast<unsigned>(rc[1]),
                    static_cast<unsigned>(rc[2]));
      Error(t, Hex4(record[0]) + kTauBlockLoadFailed + codes);
      result = -1;
      break;
    }
    t.hooks.ProgressStep();
  }
  t.hooks.ProgressEnd();
  return result;
}

// Puts the channel into a load setting, sends the firmware, then writes the old setting back
// whether or not the load worked. Questions and file checks come first, so cancelling or choosing
// a bad file leaves the board unchanged. A slot or channel out of range, an unselected slot or a
// non-LAN connection ends it without a message.
void LoadTauFrom(TauFromCtx& t, Flag16 check, std::int16_t slot, std::int16_t channel) {
  if (slot < 0 || slot >= kSetupSlotCount || channel < 0 || channel >= kSetupChannelCount) return;
  if (t.setup.SlotSelected[static_cast<std::size_t>(slot)] == kFlagClear || t.app.ConnIsLan == 0) return;
  const auto cb = t.setup.Record(slot).CommonBlock();
  Board board{t, slot, std::vector<std::uint8_t>(cb.begin(), cb.end())};
  std::array<std::uint8_t, kTauBlockSize> block{};

  // With the check flag, the board's state replaces the yes/no question. Block 0 is read whatever
  // the channel, and the connection is closed before the file dialog, so it is not held open while
  // the user chooses.
  if (check == kFlagSet) {
    if (board.Start() != 0) {
      Error(t, kTauConnectFailed);
      return;
    }
    if (board.Get(0, block) != 0) {
      Error(t, kTauStateUnknown);
      board.End();
      return;
    }
    board.End();
    if (!(block[kTauInsFlagOff] == 1 && block[kTauInsFlagOff + 1] == 0)) {
      Error(t, kTauNotInsDirect);
      return;
    }
  } else {
    MessageRequest ask;
    ask.text = kTauAskStart;
    ask.title = t.app.AppTitle;
    ask.buttons = MsgButtons::YesNo;
    ask.icon = MsgIcon::Question;
    ask.defaultButton = 1;
    // Having no dialogs counts as a refusal.
    if (!t.dialogs || t.dialogs->Message(ask) != kAnswerYes) return;
  }

  if (!t.dialogs) return;
  FileDialogRequest pick;
  pick.mode = FileDialogMode::Open;
  pick.initialFolder = t.app.paths.PgmDir.string();
  pick.filter = kTauFileFilter;
  const auto chosen = t.dialogs->File(pick);
  if (!chosen || chosen->empty()) return;
  // The whole file is read here, before any device step, and the load sends
  // what was read: a file changed or swapped afterwards plays no part.
  const fs::path file = *chosen;
  std::vector<std::uint8_t> image;
  int err = 0;
  const FileReadStatus read = ReadRegularFile(file, kTauMaxFileSize, image, &err);
  if (read != FileReadStatus::Ok) {
    // A name that leads to no file, or one the system refuses, cannot be
    // opened; a folder, FIFO, socket or device, or a file larger than any
    // firmware, is no firmware file.
    const bool unopened = read == FileReadStatus::Missing || read == FileReadStatus::Error;
    Error(t, FileFailureMessage(unopened ? kTauOpenFailed : kTauBadFile, file,
                                FailureOfRead(read, err, kTauMaxFileSize, file)));
    return;
  }
  // A file without a record would restart the board twice and load nothing.
  if (image.empty()) {
    Error(t, FileFailureMessage(kTauBadFile, file, Failure(FileCause::Empty)));
    return;
  }
  // Refused because SendTauFromBlocks would otherwise drop the incomplete last record unnoticed.
  if (image.size() % kTauRecordSize != 0) {
    Error(t, FileFailureMessage(kTauBadFile, file, Failure(FileCause::NotItsFormat)) +
                 Cp(TauSizeNote(image.size())));
    return;
  }
  std::error_code ec;

  // From here on, every way out has to call HideBusy.
  t.hooks.ShowBusy(kTauBusy);
  // The backup file is made before the board is contacted, so a failure here needs nothing undone.
  const fs::path temp = MakeTempFileName();
  if (temp.empty()) {
    Error(t, kTauNoTempFile);
    t.hooks.HideBusy();
    return;
  }
  bool keepTemp = false;
  if (board.Start() != 0) {
    Error(t, kTauConnectFailed);
  } else {
    bool connected = true;
    // The old block must be on disk before the first Set. If reading or saving fails, the board's
    // setting is still unchanged, so closing the connection and removing the file is enough.
    if (board.Get(channel, block) != 0 || !WriteFileAtomic(temp, block)) {
      Error(t, kTauSaveFailed);
      board.End();
      fs::remove(temp, ec);
      t.hooks.HideBusy();
      return;
    }
    // Second copy, used if the temporary file cannot be read back.
    const std::array<std::uint8_t, kTauBlockSize> saved = block;
    bool loaded = false;
    ApplyTauLoadSetting(block);
    // A failed Set still goes on to the restore below, over the connection that is already open.
    if (board.Set(channel, block) != 0) {
      Error(t, kTauUpdateFailed);
    } else {
      // The reset needs the open connection, so it comes before End. `connected` then records that
      // a new Start is due.
      board.Reset();
      board.End();
      connected = false;
      Notice(t, kTauPowerCycle);
      if (board.Start() != 0) {
        Error(t, kTauConnectFailed);
      } else {
        connected = true;
        // The load call counts channels from 1, so channel 0 is sent as 1.
        loaded = SendTauFromBlocks(t, image, channel + 1) == 0;
      }
    }

    // Write the saved block back, over a new connection when needed.
    if (!ReadWhole(temp, block)) block = saved;
    // Clears the bit that ApplyTauLoadSetting sets, even if the saved block already had it: a
    // saved 0x05 goes back as 0x04. The restored block can therefore differ from the saved one in
    // this bit.
    block[12] &= static_cast<std::uint8_t>(~0x01u);
    // Tries once more when the reconnect before the load failed; otherwise the open connection is
    // used.
    if (!connected) connected = board.Start() == 0;
    const bool restored = connected && board.Set(channel, block) == 0;
    if (!restored) Error(t, kTauRestoreFailed);
    // The board is restarted even when the restoring Set failed, as long as a connection exists.
    if (connected) {
      board.Reset();
      board.End();
    }
    Notice(t, kTauPowerCycle);
    // Success needs both the load and the restore. A failed load with the setting restored reports
    // only the failure.
    if (loaded && restored) {
      Notice(t, kTauDone);
    } else if (restored) {
      Error(t, kTauFailed);
    } else {
      // The board may still hold the load setting, so the file with the old block is kept and its
      // path shown.
      keepTemp = true;
      Error(t, std::string(kTauFailed) + "\r\n" + kTauSavedKept + PathText(temp));
    }
  }
  // A failed removal only sets `ec` and does not change the outcome.
  if (!keepTemp) fs::remove(temp, ec);
  t.hooks.HideBusy();
  t.hooks.BringMainToFront();
}

}  // namespace kiptel
