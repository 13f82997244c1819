// Storage dump.
#include "app/deviceops/storagedump.h"

#include <array>

#include "app/services/errmsg.h"
#include "app/services/filecause.h"
#include "app/services/ui_services.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"

namespace kiptel {

std::string DumpNoEndMessage() {
  return Utf8ToCp932Lossy(
      "装置がｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟの終わりを示さないまま、ｱﾄﾞﾚｽの終わり(1MB)に達しました。\r\n"
      "ﾀﾞﾝﾌﾟは保存していません。");
}

void StorageDumpCommand(DevOpCtx& c) {
  if (c.app.ConnIsLan != 0) {
    ShowLanNotSupported();
    return;
  }
  if (!Ui().dialogs) return;
  FileDialogRequest req;
  req.mode = FileDialogMode::Save;
  req.initialFolder = c.app.paths.DataDir.string();
  req.filter = kStorageDumpFilter;
  req.confirmOverwrite = true;
  const std::optional<std::string> path = Ui().dialogs->File(req);
  if (!path || path->empty()) return;
  SDump(c, *path);
}

std::int32_t SDump(DevOpCtx& c, const std::string& path) {
  if (!ConfirmCurrentSlot(c)) return kDevOpCancelled;
  const std::int16_t slot = c.app.CurSlot;
  // Runs only after the confirmation, so a cancelled dump leaves the failure marks of the slots as
  // they were.
  SetupState::ClearAll(c.setup.SlotFailed);
  c.hooks.ShowBusy(kBusyStorageDump);
  c.hooks.SetWaitState(kFlagClear);
  c.hooks.ProgressStart(256, 0, kProgressReading);

  AtomicFile file(path, kSharedFileMode);
  std::int32_t rc = file.Open() ? 0 : kErrDumpFileWrite;
  // The file is opened before the device is touched, so a path that cannot be written fails
  // without starting the line. Testing rc first keeps that file error from being replaced.
  if (rc == 0 && c.device == nullptr) rc = kDeviceApiUnavailable;
  if (rc == 0) {
    rc = c.device->StartCom();
    std::array<std::uint8_t, kDumpBlockSize> buf{};
    for (std::int32_t seg = 0; rc == 0; seg += 0x80) {
      // A step of 80h is one 2,048-byte block, which makes FF80h the 512th. The limit is tested
      // before the read, so that block is still read and written, and the loop gives up at 10000h.
      if (seg > kDumpLastSegment) {
        rc = kErrDumpNoEnd;
        break;
      }
      buf.fill(0);
      const std::int32_t r = c.device->MemSDump(slot, seg, 0, buf);
      // Positive results are errors and leave before the write. A negative one marks the last
      // block and is tested after the write, because that block belongs in the file too.
      if (r > 0) {
        rc = r;
        break;
      }
      if (!file.Write(buf.data(), buf.size())) {
        rc = kErrDumpFileWrite;
        break;
      }
      if (r < 0) break;
      c.hooks.ProgressStep();
    }
    // The line ends also when its start failed.
    c.device->EndCom();
  }
  if (rc == 0 && !file.Commit()) rc = kErrDumpFileWrite;
  // Success and failure both pass here, so the wait state, busy notice and progress display are
  // undone whatever rc holds.
  c.hooks.SetWaitState(kFlagSet);
  c.hooks.HideBusy();
  c.hooks.BringMainToFront();
  c.hooks.ProgressEnd();
  if (rc == kErrDumpFileWrite || rc == kErrDumpNoEnd) {
    const std::string text = rc == kErrDumpFileWrite
                                 ? FileFailureMessage(kDumpFileWriteFailed, path, FailureOfWrite(file.Error(), path))
                                 : DumpNoEndMessage();
    if (Ui().dialogs) Ui().dialogs->Message(MessageRequest{text, c.app.AppTitle});
  } else if (rc != 0) {
    ShowErrMsg(rc);
  } else {
    c.hooks.ShowResultAndReset();
  }
  return rc;
}

}  // namespace kiptel
