// The setup editors' file commands.
#include "app/sheets/setupfile_flow.h"

#include "app/services/errmsg.h"
#include "app/services/filecause.h"
#include "app/services/pathtext.h"
#include "app/services/slotstate_ui.h"
#include "app/services/slowwork.h"
#include "app/services/tempfolder.h"
#include "app/setupdata/cfgfile/customtext.h"
#include "app/setupdata/linemode.h"
#include "app/sheets/userinfo.h"
#include "app/shell/slotpick.h"
#include "platform/cp932.h"
#include "platform/wipe.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace kiptel {
namespace {

using cfgfile::SlotOutcome;

std::string Cp932(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }

std::string WithDetail(std::string_view utf8, const std::string& detail) {
  std::string text = Cp932(utf8);
  // The detail names files (UTF-8, as their paths are).
  if (!detail.empty()) text += "\r\n" + CpKeepingNames(detail);
  return text;
}

void ShowOk(const SetupFileEnv& env, const std::string& text, MsgIcon icon = MsgIcon::None,
            const std::string& title = {}) {
  if (env.c.dialogs == nullptr) return;
  MessageRequest req;
  req.text = text;
  req.title = title.empty() ? env.c.app.AppTitle : title;
  req.icon = icon;
  env.c.dialogs->Message(req);
}

// The confirmation picker over SlotSelected; true when confirmed.
bool ConfirmSlots(SetupFileEnv& env) {
  SetupState::ClearAll(env.c.setup.SlotSelected);
  const bool ok = env.picker != nullptr && env.picker->Show(kPickModeAll, env.c.setup.SlotSelected) == 0;
  env.hooks.BringMainToFront();
  return ok;
}

// Ends the busy frame of a command.
void EndBusy(SetupFileEnv& env, bool showResult) {
  env.hooks.SetWaitState(kFlagSet);
  env.hooks.ProgressEnd();
  env.hooks.HideBusy();
  if (showResult) env.hooks.ShowResultAndReset();
  env.hooks.BringMainToFront();
}

bool IsZtcpCode(int code) { return code == 8 || code == 81; }

// Edits that no setup file holds yet, as the question at the program's end
// counts them: a modified slot, option parameters changed and not saved.
bool HasUnsavedWork(const SetupFileEnv& env) {
  return SetupState::AnySet(env.c.setup.SlotModified) ||
         (env.optionParamChanged != nullptr && SetupState::AnySet(*env.optionParamChanged));
}

// The question before a read replaces edits not yet saved; true on OK.
bool AskDropUnsaved(const SetupFileEnv& env) {
  if (env.c.dialogs == nullptr) return false;
  MessageRequest req;
  req.text = kUnsavedBeforeReadText;
  req.title = env.c.app.AppTitle;
  req.buttons = MsgButtons::OkCancel;
  return env.c.dialogs->Message(req) == kAnswerOk;
}

// What a save writes for the packages of its Zengin and custom-protocol
// slots: the lines of each section and the files beside the setup file.
struct PackageSave {
  std::array<std::string, kSetupSlotCount> lines;
  std::vector<SetupSideFile> files;
  int failedSlot = -1;  // a slot whose package could not be made (encryption)
  std::int32_t failedCode = 0;
  bool notCfg5 = false;  // ... because an encrypted package travels only beside a ".cfg5" file
  int unwritableSlot = -1;  // a slot holding a custom text its section cannot carry
  int refusedTextSlot = -1;  // a custom slot whose text holds a line the file cannot carry
  std::string refusedText;   // ... the message that names it
  bool refusedPackage = false;  // ... a Zengin package's line rather than a custom text
};

// True when the slot holds a custom text with a line to write.
bool HasCustomText(CusPackageService& cus, std::int16_t slot) {
  std::string lines;
  cus.WriteExpParamCus(lines, slot, false);
  return !lines.empty();
}

PackageSave MakePackages(SetupFileEnv& env, const cfgfile::SetupFileContent& content,
                         const std::filesystem::path& path) {
  PackageSave p;
  for (int n = 0; n < kSetupSlotCount; ++n) {
    const cfgfile::SetupFileSlot& slot = content.slotData[static_cast<std::size_t>(n)];
    if (!slot.write || !slot.record.Valid() || slot.record.x25) continue;
    const int code = slot.record.ProtocolCode();
    const auto s = static_cast<std::int16_t>(n);
    std::string& out = p.lines[static_cast<std::size_t>(n)];
    if (IsZtcpCode(code) && env.ztcp != nullptr) {
      std::vector<SetupSideFile> side;
      const std::int32_t r = env.ztcp->SetupFilePackage(s, path, out, side);
      if (r != 0) {
        p.failedSlot = n;
        p.failedCode = r;
        p.notCfg5 = !cfgfile::HasCfg5Extension(path);
        return p;
      }
      for (SetupSideFile& f : side) p.files.push_back(std::move(f));
    } else if (code == 82 && env.cus != nullptr) {
      // A line the file's readers would take for one of the file's own is
      // not written, whichever road the text came by.
      const std::vector<std::string> text = env.cus->CusText(s);
      const cfgfile::CustomLineCheck check = cfgfile::CheckCustomLines(text);
      if (check.fault != cfgfile::CustomLineFault::None) {
        p.refusedTextSlot = n;
        p.refusedText = cfgfile::CustomLineMessage(text, check);
        return p;
      }
      env.cus->WriteExpParamCus(out, s, true);
    } else if (code == 83 && env.ztls != nullptr) {
      env.ztls->WriteExpParam(out, s, true, true);
    }
    // Nor a package line with a text the readers would take for a section
    // of the file (an ID, a name, a URL of the Zengin tables).
    if (code != 82) {
      if (const std::optional<cfgfile::PackageTextFault> fault = cfgfile::FirstPackageTextFault(out)) {
        p.refusedTextSlot = n;
        p.refusedPackage = true;
        p.refusedText = cfgfile::PackageTextMessage(*fault);
        return p;
      }
    }
    // A custom text travels only in a section of protocol code 82: a slot
    // loaded under another code cannot keep a text typed for it.
    if (code != 82 && env.cus != nullptr && HasCustomText(*env.cus, s)) {
      p.unwritableSlot = n;
      return p;
    }
  }
  return p;
}

using SlotMask = std::array<bool, kSetupSlotCount>;

// The cipher-key text with only the sections of the slots in `keep`: the
// lines before the first section, and each "[KEY_SETUP_NN]" section whose
// NN names a slot of `keep`.
std::string KeySectionsOf(std::string_view text, const SlotMask& keep) {
  constexpr std::string_view kHeader = "[KEY_SETUP_";
  std::string out;
  bool keeping = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (line.starts_with(kHeader)) {
      const std::string_view nn = line.substr(kHeader.size(), 2);
      const bool digits = nn.size() == 2 && nn[0] >= '0' && nn[0] <= '9' && nn[1] >= '0' && nn[1] <= '9';
      const int slot = digits ? (nn[0] - '0') * 10 + (nn[1] - '0') : -1;
      keeping = slot >= 0 && slot < kSetupSlotCount && keep[static_cast<std::size_t>(slot)];
    }
    if (keeping) out += line;
  }
  return out;
}

SlotMask WrittenSlots(const cfgfile::SetupFileContent& content) {
  SlotMask m{};
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = content.slotData[i].write;
  return m;
}

// A setup file as the untaken key files name it: absolute, links resolved
// (a save over the file may name it another way).
std::filesystem::path SetupFileIdentity(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  if (ec) p = std::filesystem::absolute(path, ec);
  return ec ? path.lexically_normal() : p;
}

// Every slot's journal settings as they stand (their JTS texts).
std::array<std::string, kSetupSlotCount> JournalSettings(ZtcpPackageService& ztcp) {
  std::array<std::string, kSetupSlotCount> all;
  for (int n = 0; n < kSetupSlotCount; ++n)
    all[static_cast<std::size_t>(n)] = ztcp.JtsText(static_cast<std::int16_t>(n));
  return all;
}

// True when a save over `path` of the slots `written` leaves the key file
// beside it as it stands: a read of the file could not take it, something
// still stands under its name, and every code-81 slot written (the slots
// whose keys go into a key file) holds the journal settings that read left.
bool KeepsUntakenKeyFile(SetupFileEnv& env, const std::filesystem::path& path, const SlotMask& written) {
  if (env.untakenKeys == nullptr || env.ztcp == nullptr) return false;
  const UntakenKeyFile* untaken = env.untakenKeys->Find(path);
  if (untaken == nullptr) return false;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(cfgfile::KeyFilePath(path), ec))) return false;
  for (int n = 0; n < kSetupSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (!written[i] || env.c.app.ini.SlotTable[i].itejun != 81) continue;
    std::string now = env.ztcp->JtsText(static_cast<std::int16_t>(n));
    const bool same = now == untaken->journal[i];
    WipeSecret(now);
    if (!same) return false;
  }
  return true;
}

// The key file's text and the public-key copies of a ".cfg5" save, for the
// slots it writes; no key text when the key file beside is left as it
// stands.
void AddKeyCompanions(SetupFileEnv& env, const SlotMask& written, bool keyFileAsItStands,
                      cfgfile::SaveCompanions& comp) {
  if (env.ztcp == nullptr) return;
  comp.keyFileAsItStands = keyFileAsItStands;
  std::string text;
  if (!keyFileAsItStands && env.ztcp->CipherKeyText(text)) {
    std::string kept = KeySectionsOf(text, written);
    if (kept.find("[KEY_SETUP_") != std::string::npos)
      comp.cipherKeyText = std::vector<std::uint8_t>(kept.begin(), kept.end());
    WipeSecret(kept);
  }
  WipeSecret(text);
  for (int n = 0; n < kSetupSlotCount; ++n) {
    SetupSlotRecord& rec = env.c.setup.Record(n);
    if (!written[static_cast<std::size_t>(n)]) continue;
    if (rec.IsX25() || !IsZtcpCode(cfgfile::ViewOf(rec).ProtocolCode())) continue;
    comp.publicKeys.emplace_back(n, env.ztcp->GetFnId_rsa(static_cast<std::int16_t>(n)));
  }
}

// True when the slot's journal settings (cipher key, logins of the journal
// servers) hold anything: its JTS text has a line with a value.
bool HasJournalSettings(ZtcpPackageService& ztcp, std::int16_t slot) {
  std::string text = ztcp.JtsText(slot);
  bool any = false;
  std::size_t pos = 0;
  while (pos < text.size() && !any) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::size_t eq = text.find('=', pos);
    any = eq != std::string::npos && eq + 1 < end && text.find_first_not_of("\r", eq + 1) < end;
    pos = end + 1;
  }
  WipeSecret(text);
  return any;
}

// What the slots written would lose under a name that keeps no files beside
// it (not "*.cfg5"): a line per slot, its name and what only those files
// hold (the journal's cipher key and logins of a code-81 slot, the public
// key of a Zengin TCP/IP slot).
std::vector<std::string> KeysTheNameCannotHold(SetupFileEnv& env, const SlotMask& written) {
  std::vector<std::string> lost;
  if (env.ztcp == nullptr) return lost;
  for (int n = 0; n < kSetupSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    SetupSlotRecord& rec = env.c.setup.Record(n);
    if (!written[i] || rec.IsX25()) continue;
    const auto s = static_cast<std::int16_t>(n);
    const bool journal = env.c.app.ini.SlotTable[i].itejun == 81 && HasJournalSettings(*env.ztcp, s);
    std::error_code ec;
    const bool publicKey = IsZtcpCode(cfgfile::ViewOf(rec).ProtocolCode()) &&
                           std::filesystem::is_regular_file(env.ztcp->GetFnId_rsa(s), ec);
    if (!journal && !publicKey) continue;
    std::string line = GetSlotName(n) + Cp932("  ");
    if (journal) line += Cp932("ｼﾞｬｰﾅﾙの暗号鍵とﾛｸﾞｲﾝ情報");
    if (journal && publicKey) line += Cp932("、");
    if (publicKey) line += Cp932("公開鍵");
    lost.push_back(std::move(line));
  }
  return lost;
}

// True when a slot written holds a Zengin TCP/IP package stored encrypted,
// which only the files beside a ".cfg5" keep.
bool EncryptedPackageAmong(const SetupFileEnv& env, const SlotMask& written) {
  for (int n = 0; n < kSetupSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    const SetupSlotRecord& rec = std::as_const(env.c.setup).Record(n);
    if (written[i] && !rec.IsX25() && IsZtcpCode(rec.ProtocolCode()) && env.c.app.ZgCryptState[i].Mode != 0)
      return true;
  }
  return false;
}

// The question before a save under such a name; true on Yes.
bool AskSaveWithoutKeys(const SetupFileEnv& env, const std::string& path, const std::vector<std::string>& lost) {
  if (env.c.dialogs == nullptr) return false;
  MessageRequest req;
  req.text = KeysNeedCfg5Question(path, lost);
  req.title = env.c.app.AppTitle;
  req.buttons = MsgButtons::YesNo;
  req.icon = MsgIcon::Exclamation;
  req.defaultButton = 1;
  return env.c.dialogs->Message(req) == kAnswerYes;
}

// The package lines the reader collected, and the files beside the setup
// file, go to the package editors slot by slot; a slot whose package cannot
// be read is listed as failed, with its message, and keeps its package.
void ReadPackages(SetupFileEnv& env, const std::filesystem::path& path, cfgfile::SetupFileReadResult& res) {
  for (int n = 0; n < kSetupSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (res.outcome[i] != SlotOutcome::Loaded) continue;
    const int code = env.c.app.ini.SlotTable[i].itejun;
    const auto s = static_cast<std::int16_t>(n);
    std::int32_t r = 0;
    if (IsZtcpCode(code) && env.ztcp != nullptr) {
      r = env.ztcp->ReadSetupFilePackage(s, res.packageItems[i], path);
    } else if (code == 83 && env.ztls != nullptr) {
      r = env.ztls->ReadSetupFileTls(s, res.packageItems[i]);
    } else if (code == 82 && env.cus != nullptr && res.customText[i]) {
      env.cus->ReadCusText(s, *res.customText[i]);
    }
    if (r == 0) continue;
    res.outcome[i] = SlotOutcome::Failed;
    if (r >= 30000) GetAuthErrMsg(r, true, n);
  }
}

// A slot whose custom text or package lines hold a text a save refuses (a
// line, a name, a password, a URL the file's readers would take for one of
// the file's own: written by hand, or before such texts were refused) is
// refused by the read in the save's words, a password by its place alone,
// before anything changes: it keeps what it holds.
void RefuseTextsNoSaveCarries(const SetupFileEnv& env, cfgfile::SetupFileReadResult& res) {
  for (int n = 0; n < kSetupSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (res.outcome[i] != SlotOutcome::Loaded) continue;
    const int code = env.c.app.ini.SlotTable[i].itejun;
    const auto s = static_cast<std::int16_t>(n);
    std::string refusal;
    if (IsZtcpCode(code) && env.ztcp != nullptr) refusal = env.ztcp->SetupFileTextRefusal(s, res.packageItems[i]);
    else if (code == 83 && env.ztls != nullptr) refusal = env.ztls->SetupFileTextRefusal(s, res.packageItems[i]);
    else if (code == 82 && res.customText[i]) refusal = cfgfile::CustomTextRefusal(*res.customText[i]);
    if (refusal.empty()) continue;
    res.outcome[i] = SlotOutcome::Failed;
    res.failReason[i] = Cp932ToUtf8Lossy(refusal);
    res.packageItems[i].clear();
    res.customText[i].reset();
  }
}

// The cipher-key settings from the key file beside a ".cfg5" file, decrypted
// in memory, for the slots in `loaded`.
void ReadKeyFileInto(SetupFileEnv& env, const std::filesystem::path& path, const SlotMask& loaded) {
  if (env.ztcp == nullptr) return;
  // The key file's key derivation is slow on purpose: off the window's thread.
  cfgfile::KeyFileRead key;
  RunSlowWork([&] { key = cfgfile::ReadKeyFile(path, env.keyFilePassword); });
  if (env.untakenKeys != nullptr) env.untakenKeys->Forget(path);
  if (key.status == cfgfile::KeyFileStatus::Failed) {
    // The key file still holds the keys of the records read: a save over
    // the file leaves it while the slots keep the settings they have now.
    if (env.untakenKeys != nullptr)
      env.untakenKeys->files.push_back(UntakenKeyFile{SetupFileIdentity(path), JournalSettings(*env.ztcp)});
    env.hooks.SetWaitState(kFlagSet);
    ShowOk(env, KeyFileReadFailedText(key.detail), MsgIcon::Exclamation);
    env.hooks.SetWaitState(kFlagClear);
    return;
  }
  // Without a usable key file every slot keeps its cipher-key settings.
  if (key.status != cfgfile::KeyFileStatus::Loaded) return;
  // The keys of a key file taken are memory's: no key file left untaken
  // holds the keys of the records any more.
  if (env.untakenKeys != nullptr) env.untakenKeys->Clear();
  // Only the slots this read loaded take their keys from the file: a slot
  // the read left as it was keeps its own.
  std::string text = KeySectionsOf(std::string_view(reinterpret_cast<const char*>(key.text.data()), key.text.size()),
                                   loaded);
  WipeSecret(key.text);
  env.ztcp->ReadCipherKeyText(text);
  WipeSecret(text);
}

}  // namespace

const UntakenKeyFile* UntakenKeyFiles::Find(const std::filesystem::path& setupFile) const {
  const std::filesystem::path id = SetupFileIdentity(setupFile);
  for (const UntakenKeyFile& f : files)
    if (f.setupFile == id) return &f;
  return nullptr;
}

void UntakenKeyFiles::Forget(const std::filesystem::path& setupFile) {
  const std::filesystem::path id = SetupFileIdentity(setupFile);
  for (auto it = files.begin(); it != files.end();) {
    if (it->setupFile != id) {
      ++it;
      continue;
    }
    for (std::string& j : it->journal) WipeSecret(j);
    it = files.erase(it);
  }
}

void UntakenKeyFiles::Clear() {
  for (UntakenKeyFile& f : files)
    for (std::string& j : f.journal) WipeSecret(j);
  files.clear();
}

std::string SetupFileReadFailedText(const std::string& detail) {
  return WithDetail("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを読み込めませんでした。ｾｯﾄｱｯﾌﾟ情報は変更していません。", detail);
}
std::string NotSetupFileText(const std::string& path, const std::string& reason) {
  return WithDetail("ｾｯﾄｱｯﾌﾟﾌｧｲﾙとして読み込めませんでした。ｾｯﾄｱｯﾌﾟ情報は変更していません。",
                    path + "\r\n" + reason);
}
std::string SetupFileWriteFailedText(bool fileKept, const std::string& detail) {
  return WithDetail(fileKept ? "ｾｯﾄｱｯﾌﾟﾌｧｲﾙを保存できませんでした。元のﾌｧｲﾙは変更していません。"
                             : "ｾｯﾄｱｯﾌﾟﾌｧｲﾙを保存できませんでした。",
                    detail);
}
std::string SetupFileSaveFailedText(const std::filesystem::path& chosen, const std::filesystem::path& failed,
                                    const FileFailure& why) {
  // A failed save leaves the chosen name as it was: a file there is the old one.
  std::error_code ec;
  return FileSetFailureMessage(SetupFileWriteFailedText(std::filesystem::is_regular_file(chosen, ec)), chosen, failed,
                               why);
}
std::string SetupFileCutText(const std::string& path, const std::vector<int>& slots) {
  return cfgfile::CutShortText(path, slots, "ｾｯﾄｱｯﾌﾟ情報は変更していません。");
}
std::string SetupFileDamagedText(const std::string& path, const cfgfile::SetupFileReadResult& result,
                                 const std::vector<int>& slots) {
  return cfgfile::DamagedSlotsText(path, result, slots, "ｾｯﾄｱｯﾌﾟ情報");
}
std::string UserInfoNotReadText(const std::string& path, const std::string& refusal) {
  return Cp932("ｾｯﾄｱｯﾌﾟﾌｧｲﾙのﾕｰｻﾞｰ情報を読み込めませんでした。ﾕｰｻﾞｰ情報は変更していません。") + "\r\n" +
         PathText(path) + "\r\n" + refusal;
}
std::string KeysNeedCfg5Question(const std::string& path, const std::vector<std::string>& lost) {
  std::string text = PathText(path) + "\r\n" + Cp932("次の情報は、拡張子が.cfg5のﾌｧｲﾙにだけ保存できます。");
  for (const std::string& line : lost) text += "\r\n" + line;
  return text + "\r\n" + Cp932("拡張子を.cfg5にして保存して下さい。") + "\r\n" +
         Cp932("これらを保存せずに続けますか?");
}
std::string KeyFileReadFailedText(const std::string& detail) {
  return WithDetail("暗号鍵ﾌｧｲﾙを読み込めませんでした。暗号鍵の設定は読み込んでいません。", detail);
}
std::string ParamFileWriteFailedText(const std::string& detail) {
  return WithDetail("ﾊﾟﾗﾒｰﾀﾌｧｲﾙを保存できませんでした。", detail);
}

bool ReadSetupFileFlow(SetupFileEnv& env, bool optionParam) {
  const std::string path = env.selectFile ? env.selectFile(0) : std::string();
  if (path.empty()) return false;
  // The file is looked at before the slots are asked for: a file that is
  // missing, unreadable, no setup file or of another model is refused at once.
  // Only a name that is not there at all is the missing file; a link that
  // leads nowhere or round in a circle is told with its cause by the read.
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    ShowOk(env, cfgfile::kSetupFileMissing);
    return false;
  }
  // The file is read and looked at off the window's thread (a setup file
  // may be large); the window shows the outcome afterwards.
  std::string data;
  std::string error;
  bool read = false;
  std::string notSetup;
  cfgfile::ModelCheckResult model;
  const int modelKind = env.c.app.ModelKind;
  RunSlowWork([&] {
    read = cfgfile::ReadWholeFile(path, data, &error);
    if (read) notSetup = cfgfile::NotSetupFileReason(data);
    if (read && notSetup.empty()) model = cfgfile::CheckCfgFileModel(data, modelKind);
  });
  if (!read) {
    ShowOk(env, SetupFileReadFailedText(error), MsgIcon::Exclamation);
    return false;
  }
  if (!notSetup.empty()) {
    ShowOk(env, NotSetupFileText(path, notSetup), MsgIcon::Exclamation);
    return false;
  }
  if (!model.accepted) {
    ShowOk(env, model.message, MsgIcon::Exclamation, "KIPTEL2");
    return false;
  }
  SetupState& st = env.c.setup;
  AppState& app = env.c.app;
  // The picker clears the selection and the failed marks of the last
  // operation: a read that ends here gives them back.
  const SlotFlags selectedBefore = st.SlotSelected;
  const SlotFlags failedBefore = st.SlotFailed;
  auto unchanged = [&] {
    st.SlotSelected = selectedBefore;
    st.SlotFailed = failedBefore;
    return false;
  };
  if (!ConfirmSlots(env)) return unchanged();
  // Nothing in memory changes before the file is known to hold a section
  // read whole for a chosen slot.
  // The sections are read, and the slots' protocols scanned, off the
  // window's thread.
  std::array<bool, kSetupSlotCount> enabled{};
  std::array<int, kSetupSlotCount> configured{};
  for (std::size_t i = 0; i < enabled.size(); ++i) {
    enabled[i] = app.ini.SlotTable[i].bEnable != 0;
    configured[i] = app.ini.SlotTable[i].itejun;
  }
  cfgfile::ScratchRead scratch;
  cfgfile::ProtocolScanResult scan;
  // User information no save would write is not taken: the record keeps
  // what it holds, and the read says why once it has read the slots. The
  // texts' checks walk the whole of what was read, so they go with the read.
  std::string userRefusal;
  RunSlowWork([&] {
    scratch = cfgfile::ReadSetupFileScratch(data, env.c);
    RefuseTextsNoSaveCarries(env, scratch.result);
    if (scratch.result.user) {
      const std::vector<std::string> texts = UserInfoTexts(*scratch.result.user);
      if (const int field = FirstUserInfoFault(texts); field >= 0) {
        userRefusal = UserInfoNotReadText(path, UserInfoFaultMessage(texts, field));
        scratch.result.user.reset();
      }
    }
    scan = cfgfile::ScanSetupFileProtocols(data, enabled, configured, scratch.result.outcome);
  });
  std::array<bool, kSetupSlotCount> chosen{};
  for (std::size_t i = 0; i < chosen.size(); ++i) chosen[i] = st.SlotSelected[i] != kFlagClear;
  if (const std::string why = cfgfile::NoChosenSlotReason(scratch.result, chosen); !why.empty()) {
    ShowOk(env, NotSetupFileText(path, why), MsgIcon::Exclamation);
    return unchanged();
  }
  // Edits not yet saved are given up only when the user says so.
  if (HasUnsavedWork(env) && !AskDropUnsaved(env)) return unchanged();

  env.hooks.ShowBusy(optionParam ? cfgfile::kBusyOptionFileRead : cfgfile::kBusySetupFileRead);
  env.hooks.ProgressStart(15, 0, cfgfile::kProgressFileRead);
  env.hooks.SetWaitState(kFlagClear);

  // A slot whose package cannot be read keeps its record with its package:
  // the packages are read before the records are replaced.
  ReadPackages(env, path, scratch.result);
  cfgfile::SetupFileReadResult res = cfgfile::TakeScratchRead(env.c, scratch);
  scratch.state.reset();
  if (res.user && env.user != nullptr) *env.user = *res.user;

  cfgfile::ApplyRead(st, res, scan, path);
  for (int n = 0; n < kSetupSlotCount; ++n) env.hooks.ProgressStep();

  // A file cut short: the slots chosen that it did not hold are said by
  // name (and listed as failed); the others are not part of the read, and a
  // cut that touches none of the chosen slots is not told.
  for (int n = 0; n < kSetupSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (!res.notHeld[i] || chosen[i]) continue;
    st.SlotSelected[i] = kFlagClear;
    st.SlotFailed[i] = kFlagClear;
  }
  if (const std::vector<int> notHeld = cfgfile::ChosenSlotsNotHeld(res, chosen); !notHeld.empty()) {
    env.hooks.SetWaitState(kFlagSet);
    ShowOk(env, SetupFileCutText(path, notHeld), MsgIcon::Exclamation);
    env.hooks.SetWaitState(kFlagClear);
  }
  // The chosen slots whose sections the file holds damaged: each by name,
  // with why, before the result list that shows them failed.
  if (const std::vector<int> damaged = cfgfile::ChosenSlotsDamaged(res, chosen); !damaged.empty()) {
    env.hooks.SetWaitState(kFlagSet);
    ShowOk(env, SetupFileDamagedText(path, res, damaged), MsgIcon::Exclamation);
    env.hooks.SetWaitState(kFlagClear);
  }
  if (!userRefusal.empty()) {
    env.hooks.SetWaitState(kFlagSet);
    ShowOk(env, userRefusal, MsgIcon::Exclamation);
    env.hooks.SetWaitState(kFlagClear);
  }

  const std::vector<int> warn = cfgfile::CheckX25AfterRead(env.c, res);
  if (!warn.empty() && env.c.dialogs != nullptr) {
    MessageRequest req;
    req.text = kOptionParamWarning;
    req.title = cfgfile::kOptionParamWarningTitle;
    req.buttons = MsgButtons::YesNo;
    req.icon = MsgIcon::Exclamation;
    if (env.c.dialogs->Message(req) == kAnswerNo) cfgfile::ClearX25Slots(env.c, warn);
  }

  if (scan.anyMismatch && env.showMismatch) {
    env.hooks.SetWaitState(kFlagSet);
    env.showMismatch(scan);
    env.hooks.SetWaitState(kFlagClear);
  }
  if (cfgfile::HasCfg5Extension(path)) {
    SlotMask loaded{};
    for (std::size_t i = 0; i < loaded.size(); ++i)
      loaded[i] = res.outcome[i] == SlotOutcome::Loaded && st.SlotLoaded[i] != kFlagClear;
    ReadKeyFileInto(env, path, loaded);
  }

  EndBusy(env, true);
  return true;
}

bool WriteSetupFileFlow(SetupFileEnv& env, bool optionParam) {
  const std::string path = env.selectFile ? env.selectFile(1) : std::string();
  if (path.empty()) return false;
  SetupState& st = env.c.setup;
  AppState& app = env.c.app;
  const SlotFlags selectedBefore = st.SlotSelected;
  if (!ConfirmSlots(env)) return false;

  // The slots confirmed in the picker, and only those, are written.
  const cfgfile::UserInfo emptyUser;
  cfgfile::SetupFileContent content = cfgfile::ContentFromState(st, app, env.user ? *env.user : emptyUser);
  cfgfile::KeepChosenSlots(content, st.SlotSelected);
  const SlotMask written = WrittenSlots(content);
  const std::filesystem::path target(path);
  // Whether a file is there under the name, which a refused save leaves
  // as it was (a new name has none to speak of).
  std::error_code ec;
  const bool fileThere = std::filesystem::is_regular_file(target, ec);
  // A destination that no setup file holds (a field outside 0..255) is
  // refused before anything is written: the file would not read back.
  if (const std::optional<cfgfile::DestFault> fault = cfgfile::FirstDestFault(content)) {
    st.SlotSelected = selectedBefore;
    ShowOk(env, SetupFileWriteFailedText(fileThere, path) + "\r\n" + cfgfile::DestFaultText(*fault), MsgIcon::Exclamation);
    return false;
  }
  // Nor is user information the file's readers would take for a section of
  // the file (whichever road it came by: the dialog refuses it, an earlier
  // file may hold it).
  const std::vector<std::string> userTexts = UserInfoTexts(content.user);
  if (const int field = FirstUserInfoFault(userTexts); field >= 0) {
    st.SlotSelected = selectedBefore;
    ShowOk(env,
           SetupFileWriteFailedText(fileThere, path) + "\r\n" + Cp932("ﾕｰｻﾞｰ情報は保存できません。") + "\r\n" +
               UserInfoFaultMessage(userTexts, field),
           MsgIcon::Exclamation);
    return false;
  }
  // A name that keeps no files beside it cannot hold the keys and logins
  // that only those files hold: said before anything is written (unless an
  // encrypted package refuses the name anyway, below).
  if (!cfgfile::HasCfg5Extension(target) && !EncryptedPackageAmong(env, written)) {
    const std::vector<std::string> lost = KeysTheNameCannotHold(env, written);
    if (!lost.empty() && !AskSaveWithoutKeys(env, path, lost)) {
      st.SlotSelected = selectedBefore;
      return false;
    }
  }

  env.hooks.ShowBusy(optionParam ? cfgfile::kBusyOptionFileWrite : cfgfile::kBusySetupFileWrite);
  const auto count = static_cast<int>(std::count(written.begin(), written.end(), true));
  env.hooks.ProgressStart(static_cast<std::int16_t>(count * 5 + 15), 0, cfgfile::kProgressFileWrite);
  env.hooks.SetWaitState(kFlagClear);
  SetupState::ClearAll(st.SlotFailed);

  PackageSave packages = MakePackages(env, content, target);
  content.packageLines = [&packages](int slot, int /*code*/, std::string& out) {
    out += packages.lines[static_cast<std::size_t>(slot)];
  };
  cfgfile::SaveCompanions companions;
  companions.keyFilePassword = env.keyFilePassword;
  companions.packageFiles = std::move(packages.files);
  const bool keyFileAsItStands = cfgfile::HasCfg5Extension(target) && KeepsUntakenKeyFile(env, target, written);
  if (cfgfile::HasCfg5Extension(target)) AddKeyCompanions(env, written, keyFileAsItStands, companions);

  cfgfile::SaveResult saved;
  const bool packagesMade = packages.failedSlot < 0 && packages.unwritableSlot < 0 && packages.refusedTextSlot < 0;
  // The file and the files beside it (the key file encrypted with its key
  // derivation) are written off the window's thread.
  if (packagesMade) RunSlowWork([&] { saved = cfgfile::SaveSetupFile(target, content, companions); });
  for (auto& f : companions.packageFiles)
    if (f.bytes) std::fill(f.bytes->begin(), f.bytes->end(), 0);
  for (int n = 0; n < kSetupSlotCount; ++n) {
    if (content.slotData[static_cast<std::size_t>(n)].write)
      for (int k = 0; k < 5; ++k) env.hooks.ProgressStep();
    env.hooks.ProgressStep();
  }

  if (!packagesMade || saved.status != cfgfile::SaveStatus::Ok) {
    // Nothing was written: the old file and its companions stay whole, the
    // records and their state as they were; every slot of the save is
    // listed as failed.
    for (std::size_t i = 0; i < written.size(); ++i) {
      st.SlotSelected[i] = written[i] ? kFlagSet : kFlagClear;
      st.SlotFailed[i] = written[i] ? kFlagSet : kFlagClear;
    }
    env.hooks.SetWaitState(kFlagSet);
    env.hooks.ProgressEnd();
    env.hooks.HideBusy();
    if (packages.failedSlot >= 0 && packages.notCfg5) {
      ShowOk(env, SetupFileWriteFailedText(fileThere, path) + "\r\n" + GetSlotName(packages.failedSlot) + kEncryptedNeedsCfg5Text,
             MsgIcon::Critical);
    } else if (packages.failedSlot >= 0) {
      GetAuthErrMsg(packages.failedCode, true, packages.failedSlot);
    } else if (packages.unwritableSlot >= 0) {
      ShowOk(env, SetupFileWriteFailedText(fileThere) + "\r\n" + GetSlotName(packages.unwritableSlot) +
                      Cp932("のｶｽﾀﾑﾃﾞｰﾀは、ﾌﾟﾛﾄｺﾙがｶｽﾀﾑでないため保存できません。"),
             MsgIcon::Critical);
    } else if (packages.refusedTextSlot >= 0) {
      ShowOk(env,
             SetupFileWriteFailedText(fileThere) + "\r\n" + GetSlotName(packages.refusedTextSlot) +
                 Cp932(packages.refusedPackage ? "の拡張ﾊﾟﾗﾒｰﾀは保存できません。" : "のｶｽﾀﾑﾃﾞｰﾀは保存できません。") +
                 "\r\n" + packages.refusedText,
             MsgIcon::Critical);
    } else {
      ShowOk(env, SetupFileSaveFailedText(target, saved.file, saved.failure), MsgIcon::Critical);
    }
    env.hooks.ShowResultAndReset();
    env.hooks.BringMainToFront();
    return false;
  }
  cfgfile::MarkSaved(st, content, path);
  // A key file the save wrote (or removed) is memory's now.
  if (env.untakenKeys != nullptr && cfgfile::HasCfg5Extension(target) && !keyFileAsItStands)
    env.untakenKeys->Forget(target);
  if (env.optionParamChanged != nullptr)
    for (std::size_t i = 0; i < written.size(); ++i)
      if (written[i]) (*env.optionParamChanged)[i] = kFlagClear;
  EndBusy(env, true);
  return true;
}

bool WriteParamOutputFilesFlow(SetupFileEnv& env, bool optionParam) {
  SetupState& st = env.c.setup;
  const int slot = env.c.app.CurSlot;
  if (slot < 0 || slot >= kSetupSlotCount) return false;
  const auto s = static_cast<std::int16_t>(slot);
  // The NET file keeps a byte per destination field: a field outside 0..255
  // is refused before anything is written.
  {
    const cfgfile::UserInfo noUser;
    cfgfile::SetupFileContent content = cfgfile::ContentFromState(st, env.c.app, noUser);
    for (int n = 0; n < kSetupSlotCount; ++n) content.slotData[static_cast<std::size_t>(n)].write = n == slot;
    if (const std::optional<cfgfile::DestFault> fault = cfgfile::FirstDestFault(content)) {
      ShowOk(env, ParamFileWriteFailedText({}) + "\r\n" + cfgfile::DestFaultText(*fault), MsgIcon::Exclamation);
      return false;
    }
  }
  env.hooks.ShowBusy(optionParam ? cfgfile::kBusyOptionFileWrite : cfgfile::kBusySetupFileWrite);
  env.hooks.ProgressStart(20, 0, cfgfile::kProgressFileWrite);
  env.hooks.SetWaitState(kFlagClear);
  SetupState::ClearAll(st.SlotFailed);

  paramfile::ParamSlot p = cfgfile::ParamSlotFromState(env.c, slot, env.paramProtocol);
  std::optional<std::string> expBytes;
  std::optional<std::string> keyBytes;
  std::int32_t packageCode = 0;
  if (IsZtcpCode(env.paramProtocol) && env.ztcp != nullptr && !env.paramPaths.exp.empty()) {
    std::string text;
    env.ztcp->WriteExpParam(text, s, true);
    expBytes = std::move(text);
  }
  if (env.paramProtocol == 81 && env.ztcp != nullptr && !env.paramPaths.key.empty()) keyBytes = env.ztcp->JtsText(s);
  if (env.paramProtocol == 83 && env.ztls != nullptr && !env.paramPaths.exp.empty()) {
    // The TLS package archive itself is the EXP file.
    std::vector<std::uint8_t> archive;
    packageCode = env.ztls->MakePackageArchive(s, archive);
    if (packageCode == 0) expBytes = std::string(archive.begin(), archive.end());
  }
  paramfile::ParamWriteResult r;
  if (packageCode == 0) r = paramfile::WriteParamOutputFiles(env.paramPaths, p, expBytes, keyBytes);
  if (keyBytes) std::fill(keyBytes->begin(), keyBytes->end(), '\0');
  for (int k = 0; k < 20; ++k) env.hooks.ProgressStep();

  if (packageCode != 0 || !r.ok) {
    SetupState::ClearAll(st.SlotSelected);
    EndBusy(env, false);
    if (packageCode == kErrTempFolder) {
      // The package goes through Temp, which is not the program's own.
      ShowOk(env, ParamFileWriteFailedText(FileAndCauseUtf8(env.c.app.paths.TempDir,
                                                            TempFolderFailure(env.c.app.paths.TempDir))),
             MsgIcon::Critical);
    } else if (packageCode != 0) {
      GetAuthErrMsg(packageCode, true, slot);
    } else {
      ShowOk(env, ParamFileWriteFailedText(r.error), MsgIcon::Critical);
    }
    return false;
  }
  cfgfile::MarkParamSaved(st);
  if (env.optionParamChanged != nullptr) env.optionParamChanged->fill(kFlagClear);
  EndBusy(env, true);
  return true;
}

}  // namespace kiptel
