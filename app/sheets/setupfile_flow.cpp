// The setup editors' file commands.
#include "app/sheets/setupfile_flow.h"

#include "app/services/errmsg.h"
#include "app/setupdata/linemode.h"
#include "app/shell/slotpick.h"
#include "platform/cp932.h"

#include <fstream>
#include <system_error>

namespace kiptel {
namespace {

using cfgfile::SlotOutcome;

std::string Cp932(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }

std::string WithDetail(std::string_view utf8, const std::string& detail) {
  std::string text = Cp932(utf8);
  if (!detail.empty()) text += "\r\n" + Cp932(detail);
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

std::filesystem::path ScratchPath(const SetupFileEnv& env, const char* name) {
  return (env.tempDir.empty() ? std::filesystem::temp_directory_path() : env.tempDir) / name;
}

void RemoveQuietly(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove(p, ec);
}

bool IsZtcpCode(int code) { return code == 8 || code == 81; }

// The package lines of a slot's section (standard layout).
void AppendPackageLines(SetupFileEnv& env, const std::filesystem::path& path, int slot, int code, std::string& out) {
  const auto s = static_cast<std::int16_t>(slot);
  if (IsZtcpCode(code)) {
    if (env.ztcp == nullptr) return;
    env.ztcp->ZG_DEL_sys(path, s);
    const auto i = static_cast<std::size_t>(slot);
    if (env.c.app.ZgCryptState[i].mode == 0) {
      env.ztcp->WriteExpParam(out, s, true);
    } else {
      std::array<std::string, 3> names;
      env.ztcp->ZG_Encrypt_proc(s, path, names);
    }
  } else if (code == 82) {
    if (env.cus != nullptr) env.cus->WriteExpParamCus(out, s, true);
  } else if (code == 83) {
    if (env.ztls != nullptr) env.ztls->WriteExpParam(out, s, true, true);
  }
}

// The key file's text and the public-key copies of a ".cfg5" save.
cfgfile::SaveCompanions Companions(SetupFileEnv& env) {
  cfgfile::SaveCompanions comp;
  comp.keyFilePassword = env.keyFilePassword;
  if (env.ztcp == nullptr) return comp;
  const std::filesystem::path tmp = ScratchPath(env, "CipherKey.tmp");
  if (env.ztcp->WriteCipherKeyFile(tmp) == kFlagSet) {
    std::string bytes;
    if (cfgfile::ReadWholeFile(tmp, bytes, nullptr)) comp.cipherKeyText = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
  RemoveQuietly(tmp);
  for (int n = 0; n < kSetupSlotCount; ++n) {
    SetupSlotRecord& rec = env.c.setup.Record(n);
    if (rec.IsX25() || !IsZtcpCode(cfgfile::ViewOf(rec).ProtocolCode())) continue;
    comp.publicKeys.emplace_back(n, env.ztcp->GetFnId_rsa(static_cast<std::int16_t>(n)));
  }
  return comp;
}

// The package items the reader collected go to the Zengin TCP/IP editor.
void HandOverPackages(SetupFileEnv& env, const cfgfile::SetupFileReadResult& res) {
  if (env.ztcp == nullptr) return;
  for (int n = 0; n < kSetupSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (res.outcome[i] != SlotOutcome::Loaded || !IsZtcpCode(env.c.app.ini.SlotTable[i].itejun)) continue;
    std::int16_t version = 0;
    for (const cfgfile::PackageItem& item : res.packageItems[i]) {
      if (item.empty()) continue;
      const auto s = static_cast<std::int16_t>(n);
      if (item[0] == "filever") {
        version = item.size() > 2 && item[2] == "3" ? 3 : 0;
      } else if (item[0] == "in_opt" || item[0] == "in_auth") {
        env.ztcp->PerseCom3And4Data(s, item);
      } else if (item[0] == "out_remote") {
        env.ztcp->PerseCom4Data(s, item, version);
      }
    }
  }
}

// The Zengin TCP/IP slots' side files: a slot that cannot be decrypted is
// listed as failed, with its message.
void DecryptPackages(SetupFileEnv& env, const std::filesystem::path& path, cfgfile::SetupFileReadResult& res) {
  if (env.ztcp == nullptr) return;
  for (int n = 0; n < kSetupSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (res.outcome[i] != SlotOutcome::Loaded || !IsZtcpCode(env.c.app.ini.SlotTable[i].itejun)) continue;
    const std::int32_t r = env.ztcp->ZG_Decrypt_proc(static_cast<std::int16_t>(n), path);
    if (r == 0) continue;
    if (r < 0 || r >= 30000) {
      res.outcome[i] = SlotOutcome::Failed;
      if (r >= 30000) GetAuthErrMsg(r, true, n);
    } else {
      res.outcome[i] = SlotOutcome::NoSection;
    }
  }
}

// The cipher-key settings from the key file beside a ".cfg5" file.
void ReadKeyFileInto(SetupFileEnv& env, const std::filesystem::path& path) {
  if (env.ztcp == nullptr) return;
  const cfgfile::KeyFileRead key = cfgfile::ReadKeyFile(path, env.keyFilePassword);
  if (key.status == cfgfile::KeyFileStatus::NotCfg5) return;
  if (key.status == cfgfile::KeyFileStatus::Failed) {
    env.hooks.SetWaitState(kFlagSet);
    ShowOk(env, KeyFileReadFailedText(key.detail), MsgIcon::Exclamation);
    env.hooks.SetWaitState(kFlagClear);
    return;
  }
  const std::filesystem::path tmp = ScratchPath(env, "CipherKey.tmp");
  RemoveQuietly(tmp);
  if (key.status == cfgfile::KeyFileStatus::Loaded) {
    std::string bytes(key.text.begin(), key.text.end());
    if (!cfgfile::ReplaceFileContents(tmp, bytes, nullptr)) return;
  }
  // Without a key file the editor finds no file and clears the settings.
  env.ztcp->ReadCipherKeyFile(tmp);
  RemoveQuietly(tmp);
}

}  // namespace

std::string SetupFileReadFailedText(const std::string& detail) {
  return WithDetail("セットアップファイルを読み込めませんでした。", detail);
}
std::string SetupFileWriteFailedText(const std::string& detail) {
  return WithDetail("セットアップファイルを保存できませんでした。元のファイルは変更されていません。", detail);
}
std::string SetupFileCompanionFailedText(const std::string& detail) {
  return WithDetail("セットアップファイルは保存しましたが、付属ファイルを保存できませんでした。", detail);
}
std::string KeyFileReadFailedText(const std::string& detail) {
  return WithDetail("暗号鍵ファイルを読み込めませんでした。暗号鍵の設定は読み込まれていません。", detail);
}
std::string ParamFileWriteFailedText(const std::string& detail) {
  return WithDetail("パラメータファイルを保存できませんでした。", detail);
}

bool ReadSetupFileFlow(SetupFileEnv& env, bool optionParam) {
  const std::string path = env.selectFile ? env.selectFile(0) : std::string();
  if (path.empty()) return false;
  if (!ConfirmSlots(env)) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    ShowOk(env, cfgfile::kSetupFileMissing);
    return false;
  }
  std::string data;
  std::string error;
  if (!cfgfile::ReadWholeFile(path, data, &error)) {
    ShowOk(env, SetupFileReadFailedText(error), MsgIcon::Exclamation);
    return false;
  }
  const cfgfile::ModelCheckResult model = cfgfile::CheckCfgFileModel(data, env.c.app.ModelKind);
  if (!model.accepted) {
    ShowOk(env, model.message, MsgIcon::Exclamation, "KIPTEL2");
    return false;
  }

  env.hooks.ShowBusy(optionParam ? cfgfile::kBusyOptionFileRead : cfgfile::kBusySetupFileRead);
  env.hooks.ProgressStart(15, 0, cfgfile::kProgressFileRead);
  env.hooks.SetWaitState(kFlagClear);

  SetupState& st = env.c.setup;
  AppState& app = env.c.app;
  // The package records of the slots chosen in the picker start afresh.
  if (env.ztcp != nullptr) env.ztcp->com34clr();
  if (env.ztls != nullptr) env.ztls->InitExpParamTls();
  cfgfile::ClearForRead(env.c);

  cfgfile::SetupFileReadResult res = cfgfile::ReadSetupFileData(data, cfgfile::ReadContextFromState(st, app));
  if (res.user && env.user != nullptr) *env.user = *res.user;
  HandOverPackages(env, res);
  DecryptPackages(env, path, res);

  std::array<bool, kSetupSlotCount> enabled{};
  std::array<int, kSetupSlotCount> configured{};
  for (std::size_t i = 0; i < enabled.size(); ++i) {
    enabled[i] = app.ini.SlotTable[i].bEnable != 0;
    configured[i] = app.ini.SlotTable[i].itejun;
  }
  const cfgfile::ProtocolScanResult scan = cfgfile::ScanSetupFileProtocols(data, enabled, configured);
  cfgfile::ApplyRead(st, res, scan, path);
  for (int n = 0; n < kSetupSlotCount; ++n) env.hooks.ProgressStep();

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
  if (cfgfile::HasCfg5Extension(path)) ReadKeyFileInto(env, path);

  EndBusy(env, true);
  return true;
}

bool WriteSetupFileFlow(SetupFileEnv& env, bool optionParam) {
  const std::string path = env.selectFile ? env.selectFile(1) : std::string();
  if (path.empty()) return false;
  if (!ConfirmSlots(env)) return false;

  SetupState& st = env.c.setup;
  AppState& app = env.c.app;
  env.hooks.ShowBusy(optionParam ? cfgfile::kBusyOptionFileWrite : cfgfile::kBusySetupFileWrite);
  int loaded = 0;
  for (int n = 0; n < kSetupSlotCount; ++n) {
    const bool inRange = n >= app.SlotRange.first && n <= app.SlotRange.last;
    if (inRange && st.SlotLoaded[static_cast<std::size_t>(n)] != kFlagClear) ++loaded;
  }
  env.hooks.ProgressStart(static_cast<std::int16_t>(loaded * 5 + 15), 0, cfgfile::kProgressFileWrite);
  env.hooks.SetWaitState(kFlagClear);
  SetupState::ClearAll(st.SlotFailed);

  const cfgfile::UserInfo emptyUser;
  cfgfile::SetupFileContent content = cfgfile::ContentFromState(st, app, env.user ? *env.user : emptyUser);
  const std::filesystem::path target(path);
  content.packageLines = [&env, &target](int slot, int code, std::string& out) {
    AppendPackageLines(env, target, slot, code, out);
  };
  cfgfile::SaveCompanions companions;
  if (cfgfile::HasCfg5Extension(target)) companions = Companions(env);
  else companions.keyFilePassword = env.keyFilePassword;

  const cfgfile::SaveResult saved = cfgfile::SaveSetupFile(target, content, companions);
  for (int n = 0; n < kSetupSlotCount; ++n) {
    if (content.slotData[static_cast<std::size_t>(n)].write)
      for (int k = 0; k < 5; ++k) env.hooks.ProgressStep();
    env.hooks.ProgressStep();
  }

  if (saved.status == cfgfile::SaveStatus::WriteFailed) {
    // Nothing was written: the slots stay as they were, none is listed as saved.
    SetupState::ClearAll(st.SlotSelected);
    EndBusy(env, false);
    ShowOk(env, SetupFileWriteFailedText(saved.detail), MsgIcon::Critical);
    return false;
  }
  cfgfile::MarkSaved(st, content, path);
  if (env.optionParamChanged != nullptr) env.optionParamChanged->fill(kFlagClear);
  if (saved.status != cfgfile::SaveStatus::Ok) {
    env.hooks.SetWaitState(kFlagSet);
    ShowOk(env, SetupFileCompanionFailedText(saved.detail), MsgIcon::Exclamation);
    env.hooks.SetWaitState(kFlagClear);
  }
  EndBusy(env, true);
  return true;
}

bool WriteParamOutputFilesFlow(SetupFileEnv& env, bool optionParam) {
  SetupState& st = env.c.setup;
  const int slot = env.c.app.CurSlot;
  if (slot < 0 || slot >= kSetupSlotCount) return false;
  const auto s = static_cast<std::int16_t>(slot);
  env.hooks.ShowBusy(optionParam ? cfgfile::kBusyOptionFileWrite : cfgfile::kBusySetupFileWrite);
  env.hooks.ProgressStart(20, 0, cfgfile::kProgressFileWrite);
  env.hooks.SetWaitState(kFlagClear);
  SetupState::ClearAll(st.SlotFailed);

  paramfile::ParamSlot p = cfgfile::ParamSlotFromState(env.c, slot, env.paramProtocol);
  std::optional<std::string> expBytes;
  std::optional<std::string> keyBytes;
  if (IsZtcpCode(env.paramProtocol) && env.ztcp != nullptr && !env.paramPaths.exp.empty()) {
    std::string text;
    env.ztcp->WriteExpParam(text, s, true);
    expBytes = std::move(text);
  }
  if (env.paramProtocol == 81 && env.ztcp != nullptr && !env.paramPaths.key.empty()) {
    const std::filesystem::path tmp = ScratchPath(env, "JtsKey.tmp");
    RemoveQuietly(tmp);
    env.ztcp->WriteJTSFile(tmp, s);
    std::string bytes;
    if (cfgfile::ReadWholeFile(tmp, bytes, nullptr)) keyBytes = std::move(bytes);
    RemoveQuietly(tmp);
  }
  const paramfile::ParamWriteResult r = paramfile::WriteParamOutputFiles(env.paramPaths, p, expBytes, keyBytes);
  if (r.ok && env.paramProtocol == 83 && env.ztls != nullptr) env.ztls->DataKobWriteExp(s);
  for (int k = 0; k < 20; ++k) env.hooks.ProgressStep();

  if (!r.ok) {
    SetupState::ClearAll(st.SlotSelected);
    EndBusy(env, false);
    ShowOk(env, ParamFileWriteFailedText(r.error), MsgIcon::Critical);
    return false;
  }
  cfgfile::MarkParamSaved(st);
  if (env.optionParamChanged != nullptr) env.optionParamChanged->fill(kFlagClear);
  EndBusy(env, true);
  return true;
}

}  // namespace kiptel
