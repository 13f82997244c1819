// The maintenance window's data commands.
#include "app/maint/flow.h"

#include <optional>
#include <system_error>

#include "app/services/errmsg.h"
#include "app/services/filecause.h"
#include "app/services/pathtext.h"
#include "app/services/slowwork.h"
#include "app/services/tempfolder.h"
#include "app/services/ui_services.h"
#include "app/services/workfile.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/readfile.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

// "読込中です", "書込中です"
const std::string kProgressReadingText = Cp("読込中です");
const std::string kProgressWritingText = Cp("書込中です");
// CR "該当ファイルが存在しません。" CR
const std::string kNoSuchFile = Cp("\r該当ファイルが存在しません。\r");

void Call(const std::function<void()>& f) {
  if (f) f();
}

void Message(const MaintWindowCtx& ctx, const std::string& text) {
  if (Ui().dialogs) Ui().dialogs->Message({text, ctx.appTitle, MsgButtons::Ok, MsgIcon::None, 0, false});
}

// The box of a failed read: the headline, the file and its cause.
std::string ReadErrorText(MntError e, const std::string& fileName, const FileFailure& why) {
  const char* headline = e == MntError::Io ? "ﾒﾝﾃﾅﾝｽﾌｧｲﾙを読み込めませんでした。"
                                           : "ﾒﾝﾃﾅﾝｽﾌｧｲﾙの形式が正しくありません。";
  return FileFailureMessage(Utf8ToCp932Lossy(headline), fileName, why);
}

// The box of a failed save, which left the file and its archives as they
// were (that the file did not change is said only when one is there): the
// file chosen, then the file of the set that failed when that is an archive
// beside it, then the cause.
std::string SaveErrorText(const std::string& fileName, const fs::path& failed, const FileFailure& why) {
  std::error_code ec;
  const bool kept = fs::is_regular_file(fileName, ec);
  return FileSetFailureMessage(Utf8ToCp932Lossy(kept ? "ﾒﾝﾃﾅﾝｽﾌｧｲﾙを書き込めませんでした。元のﾌｧｲﾙは変更していません。"
                                                     : "ﾒﾝﾃﾅﾝｽﾌｧｲﾙを書き込めませんでした。"),
                               fileName, failed, why);
}

// The box of side archives a file read could not take into Temp: each
// archive (then Temp, when it was Temp that refused it) and the cause, and
// what becomes of them.
std::string ArchivesNotTakenText(const std::vector<MntArchivesTaken::Failure>& failed, const fs::path& temp) {
  std::string text = Utf8ToCp932Lossy("次のｱｰｶｲﾌﾞ(zip)を読み込めませんでした。");
  for (const MntArchivesTaken::Failure& f : failed) {
    text += "\r\n" + PathText(f.file) + "\r\n" +
            (f.intoTemp ? PathText(temp) + "\r\n" + FileCauseText(f.why) : FolderAndCauseText(f.why, f.file));
  }
  return text + "\r\n" +
         Utf8ToCp932Lossy("ｱｰｶｲﾌﾞは元の場所に残してあります。別の名前で保存するﾒﾝﾃﾅﾝｽﾌｧｲﾙには書き込みません。");
}

int CountSelected(const MaintFlags& selected) {
  int n = 0;
  for (auto f : selected) n += f == -1 ? 1 : 0;
  return n;
}

// The picker's choice only confirms the command; false when cancelled.
bool PickFileSlots(MaintWindowCtx& ctx) {
  ctx.selected.fill(0);
  const std::int16_t cancelled = Ui().slotPicker ? Ui().slotPicker->Show(kPickModeFile, ctx.selected) : 1;
  Call(ctx.bringToFront);
  return cancelled == 0;
}

void ChooseTab(MaintWindowCtx& ctx) {
  if (!ctx.setTab) return;
  const auto cur = static_cast<std::size_t>(ctx.curSlot);
  const bool zengin = cur < ctx.device.protocolCode.size() && IsZenginCode(ctx.device.protocolCode[cur]);
  ctx.setTab(zengin ? kMaintTabHistory : 0);
}

void MarkSlotsWithData(MaintWindowCtx& ctx, const std::string* sourceText) {
  for (int s = 0; s < kMaintSlots; ++s) {
    const auto i = static_cast<std::size_t>(s);
    const bool has = MaintSlotHasData(ctx.st, s, ctx.device.modelKind);
    ctx.selected[i] = has ? -1 : 0;
    if (sourceText) ctx.st.SourceText[i] = has ? *sourceText : "";
  }
}

// The continue question after a file on the PC could not be made: the
// Temp folder is named as the cause, not the line.
bool AskContinueOnWorkFileError(std::int32_t code, const fs::path& tempDir) {
  if (!Ui().dialogs) return false;
  MessageRequest req;
  req.text = CpKeepingNames("作業用ﾌｫﾙﾀﾞにﾌｧｲﾙを書き込めませんでした(" + std::to_string(code) +
                            ")。\r\n" + PathUtf8(tempDir) +
                            "\r\n空き容量と書込み権限を確認して下さい。処理を続けますか ?");
  req.title = "Kiptel2";
  req.buttons = MsgButtons::YesNo;
  req.icon = MsgIcon::None;
  return Ui().dialogs->Message(req) == kAnswerYes;
}

// The one question of a read after an archive could not be received for a
// cause that every archive after it meets too (`why`, UTF-8: Temp that took
// no archive, with its cause noted by the read, workfile.h; the TFTP port),
// and that the read goes on without archives.
bool AskContinueWithoutArchives(const std::string& why) {
  if (!Ui().dialogs) return false;
  MessageRequest req;
  req.text = CpKeepingNames(why + "\r\n続ける場合、この読込ではｱｰｶｲﾌﾞ(zip)を受信しません。\r\n処理を続けますか ?");
  req.title = "Kiptel2";
  req.buttons = MsgButtons::YesNo;
  req.icon = MsgIcon::None;
  return Ui().dialogs->Message(req) == kAnswerYes;
}

void LeaveFrame(MaintWindowCtx& ctx, DefaultsHooks& hooks) {
  hooks.SetWaitState(kFlagSet);
  hooks.HideBusy();
  Call(ctx.bringToFront);
  hooks.ProgressEnd();
}

}  // namespace

void DeleteMaintArchives(const fs::path& workDir, int slot) {
  std::error_code ec;
  for (const std::string& name : {GetFnMaint(slot), GetFnInt(slot), GetFnCoreDump(slot)}) fs::remove(workDir / name, ec);
  fs::remove(workDir / "Temp" / "LogTrace.tmp", ec);
}

void ForgetMaintArchives(const fs::path& workDir) {
  if (!PrepareTempFolder(workDir / "Temp")) return;
  for (int s = 0; s < kMaintSlots; ++s) DeleteMaintArchives(workDir, s);
}

namespace {

// The slot's archives in Temp go, through the window's hook where it has one.
void DeleteSlotArchives(MaintWindowCtx& ctx, int slot) {
  if (ctx.deleteMaintFiles)
    ctx.deleteMaintFiles(slot);
  else
    DeleteMaintArchives(ctx.device.workDir, slot);
}

}  // namespace

std::int16_t MaintDataKobRead(MaintWindowCtx& ctx, DefaultsHooks& hooks) {
  // The archives of the Zengin boards arrive in Temp: a Temp that cannot be
  // made the program's own is refused, with its cause, before anything is
  // read (nothing is written there, and nothing changes).
  const fs::path temp = ctx.device.workDir / "Temp";
  for (int s = 0; s < kMaintSlots; ++s) {
    const auto i = static_cast<std::size_t>(s);
    if (ctx.selected[i] != -1 || !IsZenginCode(ctx.device.protocolCode[i])) continue;
    FileFailure why;
    if (PrepareTempFolder(temp, &why)) break;
    Message(ctx, TempFolderMessage(temp, why));
    return 0;
  }
  ctx.failed.fill(0);
  hooks.ShowBusy(kBusyMaintReading);
  hooks.SetWaitState(kFlagClear);
  hooks.ProgressStart(static_cast<std::int16_t>(4 * CountSelected(ctx.selected)), 0, kProgressReadingText);

  MaintReadHooks rh;
  rh.askContinue = [&ctx](std::int32_t code) {
    if (code == kErrWorkFileWrite) {
      return AskContinueWithoutArchives("作業用ﾌｫﾙﾀﾞにﾌｧｲﾙを書き込めませんでした。\r\n次のﾌｫﾙﾀﾞを確認して下さい。\r\n" +
                                        WorkFileFailureUtf8());
    }
    const std::string port = "TFTP通信ﾎﾟｰﾄ(" + std::to_string(ctx.device.tftpPort) + ")";
    if (code == kErrTftpPortInUse) return AskContinueWithoutArchives(port + "は他のﾌﾟﾛｸﾞﾗﾑが使用しています。");
    if (code == kErrTftpPortDenied) return AskContinueWithoutArchives(port + "を使用する権限がありません。");
    if (IsWorkFileFailure(code)) return AskContinueOnWorkFileError(code, ctx.device.workDir / "Temp");
    return AskContinueOnCommError(code) == kAnswerYes;
  };
  rh.progressStep = [&hooks] { hooks.ProgressStep(); };
  rh.deleteMaintFiles = [&ctx](int s) { DeleteSlotArchives(ctx, s); };
  DeviceApi* dev = Device();
  const MaintReadResult r =
      dev ? ReadMaintFromDevice(*dev, ctx.device, ctx.st, ctx.present, ctx.selected, ctx.failed, rh)
          : MaintReadResult{kDeviceApiUnavailable, false};
  if (r.startComError != 0) {
    LeaveFrame(ctx, hooks);
    ShowErrMsg(r.startComError);
    return 0;
  }
  Call(ctx.dispForm);
  ChooseTab(ctx);
  LeaveFrame(ctx, hooks);
  hooks.ShowResultAndReset();
  ctx.failed.fill(0);
  return 0;
}

std::int16_t MaintDataFileSave(MaintWindowCtx& ctx, const std::string& fileName, DefaultsHooks& hooks) {
  if (fileName.empty() || !PickFileSlots(ctx)) return 0;
  ctx.failed.fill(0);
  hooks.ShowBusy(kBusyMaintWriting);
  hooks.SetWaitState(kFlagClear);
  hooks.ProgressStart(kMaintSlots, 0, kProgressWritingText);
  // The file and, once it is saved, its side archives are written off the
  // window's thread; the window shows the outcome afterwards.
  // The file and its side archives are one set: both new, or both as they
  // were.
  FileFailure why;
  fs::path failed;
  MntError e = MntError::None;
  // The archives that belong to the records saved: Temp's, and those that
  // stood beside the file they were read from, which a save over that file
  // keeps.
  std::vector<fs::path> kept;
  for (const std::vector<fs::path>& beside : ctx.st.ArchivesBeside)
    kept.insert(kept.end(), beside.begin(), beside.end());
  RunSlowWork([&] {
    const std::vector<MntSideArchive> sides = SideArchivesFor(fileName, ctx.device.workDir, ctx.device.protocolCode);
    e = SaveMaintFile(fileName, ctx.st, ctx.present, ctx.layout, &why, sides, &failed, kept);
  });
  if (e != MntError::None) {
    ctx.selected.fill(0);
    LeaveFrame(ctx, hooks);
    Message(ctx, SaveErrorText(fileName, failed, why));
    return 0;
  }
  for (int s = 0; s < kMaintSlots; ++s) hooks.ProgressStep();
  MarkSlotsWithData(ctx, &fileName);
  Call(ctx.dispForm);
  hooks.SetWaitState(kFlagSet);
  hooks.HideBusy();
  hooks.ProgressEnd();
  hooks.ShowResultAndReset();
  Call(ctx.bringToFront);
  return 0;
}

std::int16_t MaintDataFileRead(MaintWindowCtx& ctx, const std::string& fileName, DefaultsHooks& hooks) {
  if (fileName.empty()) return 0;
  // A save that a killed program left half done in that folder goes back to
  // its old set (or on to its new one) before anything there is looked at,
  // and the temporary files of a save killed before its commit go.
  const fs::path folder = fs::path(fileName).parent_path();
  RemoveStaleTemporaries(folder.empty() ? fs::path(".") : folder);
  // Only a name that leads to nothing is "no such file"; a folder, a FIFO,
  // a device, a link that leads nowhere or round in a circle, or a file the
  // system does not let us read is named with its cause before the picker.
  FileReadStatus status = FileReadStatus::Ok;
  int err = 0;
  if (!OpenRegularFile(fileName, &status, &err).valid()) {
    const FileFailure why = FailureOfRead(status, err, 0, fileName);
    Message(ctx, why.cause == FileCause::NotFound ? kNoSuchFile : ReadErrorText(MntError::Io, fileName, why));
    return 0;
  }
  // The file is read into a copy before the slots are asked for: a file
  // that is no maintenance file (empty, cut short, too large, not its
  // format) is refused at once, and the picker only confirms.
  // The older formats by the name; a file of the current format whatever its name.
  MaintState next = ctx.st;
  MaintFlags nextPresent = ctx.present;
  FileFailure why;
  MntError e = MntError::None;
  RunSlowWork([&] { e = LoadMaintFile(fileName, MntFormatForName(fileName), ctx.layout, next, nextPresent, &why); });
  if (e != MntError::None) {
    Message(ctx, ReadErrorText(e, fileName, why));
    return 0;
  }
  if (!PickFileSlots(ctx)) return 0;
  ctx.failed.fill(0);
  hooks.ShowBusy(kBusyMaintReading);
  hooks.SetWaitState(kFlagClear);
  hooks.ProgressStart(kMaintSlots, 0, kProgressReadingText);
  ctx.st = std::move(next);
  ctx.present = nextPresent;
  // The read replaced every slot's records: the archives beside the file
  // belong to them and take the place of Temp's, which came with the
  // records replaced.
  const fs::path temp = ctx.device.workDir / "Temp";
  MntArchivesTaken taken;
  RunSlowWork([&] {
    FileFailure tempWhy;
    std::optional<FileFailure> tempRefused;
    if (!PrepareTempFolder(temp, &tempWhy)) tempRefused = tempWhy;
    taken = TakeSideArchives(fileName, ctx.device.workDir, ctx.device.protocolCode, tempRefused);
  });
  for (int s = 0; s < kMaintSlots; ++s) {
    ctx.st.ArchivesBeside[static_cast<std::size_t>(s)] = std::move(taken.beside[static_cast<std::size_t>(s)]);
    hooks.ProgressStep();
  }
  ctx.st.SourceText.at(static_cast<std::size_t>(ctx.curSlot)) = fileName;
  Call(ctx.dispForm);
  ChooseTab(ctx);
  hooks.SetWaitState(kFlagSet);
  hooks.ProgressEnd();
  hooks.HideBusy();
  if (!taken.failed.empty()) Message(ctx, ArchivesNotTakenText(taken.failed, temp));
  MarkSlotsWithData(ctx, nullptr);
  hooks.ShowResultAndReset();
  Call(ctx.bringToFront);
  return 0;
}

}  // namespace kiptel
