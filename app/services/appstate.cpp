// Program folder, ini file and run state; see appstate.h.
#include "app/services/appstate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "app/services/accesscode.h"
#include "app/services/errmsg.h"
#include "app/services/filecause.h"
#include "app/services/pathtext.h"
#include "app/services/ui_services.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/inifile.h"
#include "platform/readfile.h"
#include "platform/wipe.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

// Default text of the ini read: a value equal to it counts as missing.
constexpr const char kIniReadDefault[] = "get_string_err";
constexpr const char kIniError[] = "ERROR";
// The longest value an ini read returns.
constexpr std::size_t kIniValueMax = 255;
// The longest program folder name taken from the environment, in bytes.
constexpr std::size_t kAppDirMax = 249;

std::string SlotSection(int n) { return "SLOT_INFO_" + std::to_string(n); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// A decimal integer of type T with an optional sign; nullopt for anything
// else or a value that does not fit.
template <typename T>
std::optional<T> ParseInt(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(v);
}

// "True"/"False" in any letter case, or a decimal number (nonzero true).
std::optional<std::int16_t> ParseBool(std::string_view s) {
  if (EqualNoCase(s, "True")) return -1;
  if (EqualNoCase(s, "False")) return 0;
  auto v = ParseInt<std::int32_t>(s);
  if (!v) return std::nullopt;
  return static_cast<std::int16_t>(*v != 0 ? -1 : 0);
}

const char* BoolText(std::int16_t v) { return v != 0 ? "True" : "False"; }

// The value as GetIniString returns it, from an ini already loaded.
std::string IniValue(const IniFile& ini, const std::string& section, const std::string& key) {
  std::string v = ini.Get(section, key).value_or(kIniReadDefault);
  if (v.size() > kIniValueMax) v.resize(kIniValueMax);
  while (!v.empty() && v.back() == '\0') v.pop_back();
  if (v.empty() || v == kIniReadDefault) return kIniError;
  return v;
}

// SlotProtocol and SlotLayoutX25 of every slot from its protocol code.
void DeriveSlotProtocols(AppState& app) {
  for (int n = 0; n < kAppSlots; ++n) {
    const std::int16_t code = app.ini.SlotTable[n].itejun;
    if (auto kind = ProtocolKindOfIniText(std::to_string(code))) app.SlotProtocol[n] = *kind;
    app.SlotLayoutX25[n] = (code == 4 || code == 5) ? 1 : 0;
  }
}

void SetFormatMenus(bool current) {
  if (!Ui().mainWindow) return;
  Ui().mainWindow->SetMenu("menuNEWMCU", MenuProp::Checked, current);
  Ui().mainWindow->SetMenu("menuOLDMCU", MenuProp::Checked, !current);
}

// The model-1 defaults after a missing file or a damaged one.
void ResetToDefaults(AppState& app) {
  InitSlotEnableTable(kModelTq5180, app.ini);
  DeriveSlotProtocols(app);
  if (app.readZtcpDefExtra) app.readZtcpDefExtra();
}

constexpr const char kExpParam[] = "EXPPARAM";
constexpr const char kServiceCodeKey[] = "sServiceCode";
constexpr const char kServiceCodeOldKey[] = "sServiceCodeSha256";

// True when the ini text holds a secret: the key file's or the package's
// password, or the access code's digest in either form.
bool HoldsSecret(const IniFile& file) {
  for (const char* key : {"sKeyFilePassword", "sPackagePassword", kServiceCodeKey, kServiceCodeOldKey})
    if (!file.Get(kExpParam, key).value_or("").empty()) return true;
  return false;
}

// Writes the ini file: private (0600) when it holds a secret, else with the
// mode it had (a new file readable by others, as a user's files are).
bool SaveIni(const IniFile& file, const fs::path& path, int* error) {
  return HoldsSecret(file) ? file.SavePrivate(path, error) : file.Save(path, error);
}

// An ini file found holding a secret while the group or others may read it
// becomes private at once (their bits taken away, the owner's kept), not
// only at the next save; its content is not written. `fd` is the descriptor
// the settings `file` were read from, so that the file changed is the very
// one that holds the secret (a link is followed, as the read follows it), and
// only a file of the user who runs the program is changed. A file that
// cannot be changed (another user's, a read-only place) stays as it is,
// quietly: the start goes on, and a settings write makes a private file in
// its place.
void KeepSecretIniPrivate(const UniqueFd& fd, const IniFile& file) {
  struct stat st{};
  if (!HoldsSecret(file) || ::fstat(fd.get(), &st) != 0 || (st.st_mode & 077) == 0 || st.st_uid != ::geteuid())
    return;
  (void)::fchmod(fd.get(), st.st_mode & 0700);
}

// A damaged ini file goes beside the new one as "<name>.bad" (an older one
// is replaced); the user is told once. When it cannot be moved it stays, and
// the exit leaves it alone.
void SetDamagedIniAside(AppState& app, const FileFailure& why) {
  const fs::path& path = app.paths.IniPath;
  fs::path kept = path;
  kept += ".bad";
  std::error_code ec;
  fs::rename(path, kept, ec);
  if (ec) {
    kept = path;
    app.KeepDamagedIni = true;
  } else {
    SyncParentFolder(path);
  }
  if (!Ui().dialogs) return;
  MessageRequest req;
  req.text = DamagedIniMessage(path, why, kept);
  req.title = app.AppTitle;
  req.buttons = MsgButtons::Ok;
  req.icon = MsgIcon::Exclamation;
  Ui().dialogs->Message(req);
}

}  // namespace

// ---- paths ------------------------------------------------------------------

AppPaths BuildAppPaths(const fs::path& appDir) {
  AppPaths p;
  p.AppDir = appDir;
  p.DataDir = appDir / "Data";
  p.PgmDir = appDir / "Pgm";
  p.BootDir = appDir / "Boot";
  p.TempDir = appDir / "Temp";
  p.CertDir = appDir / "Cert";
  p.IniPath = appDir / "Kiptel2.ini";
  p.HelpPath = appDir / "Kiptel2.chm";
  p.McuMuDef = appDir / "McuMu.def";
  p.McuOldMuDef = appDir / "McuOLDMu.def";
  p.ParamDbPath = appDir / "ComParam.mdb";
  p.LvuBscDef = appDir / "LvuBsc.def";
  p.LvuMuDef = appDir / "LvuMu.def";
  p.LvuLapbDef = appDir / "LvuLapb.def";
  p.LvuX25Def = appDir / "LvuX25.def";
  p.LvuEtcDef = appDir / "LvuEtc.def";
  p.FileconvPath = appDir / "Fileconv.bat";
  p.LvuX25ADef = appDir / "LvuX25A.def";
  p.BCafisDef = appDir / "B_CAFIS.def";
  p.CCafisDef = appDir / "C_CAFIS.def";
  p.BAnserDef = appDir / "B_ANSER.def";
  p.BSocsacsDef = appDir / "B_SOCSACS.def";
  p.BAtmDef = appDir / "B_ATM.def";
  p.SdlcDef = appDir / "Sdlc.def";
  p.HcuZtcpDef = appDir / "hcuZtcp.def";
  p.HtuZtcpDef = appDir / "htuZtcp.def";
  p.ExtLcgnPath = appDir / "EXT_LCGN.INI";
  p.ZtlsDef = appDir / "Ztls.def";
  return p;
}

void InitAppPaths() {
  std::error_code ec;
  fs::path dir = fs::current_path(ec);
  if (ec) dir = ".";
  if (const char* env = std::getenv(kAppDirEnv)) {
    const std::size_t len = std::strlen(env);
    if (len > 0 && len <= kAppDirMax && fs::is_directory(env, ec)) dir = env;
  }
  // No trailing separator (the root folder stays "/").
  std::string s = dir.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  App().paths = BuildAppPaths(s);
}

// ---- model ------------------------------------------------------------------

std::int16_t NormalizeModel(std::int32_t modelCode) {
  if (modelCode == 0 || modelCode == 1) return kModelTq5180;
  if (modelCode == 3) return kModelTq5130;
  return kModelTq5160;
}

SlotRangeT ModelSlotRange(std::int32_t modelCode) {
  switch (NormalizeModel(modelCode)) {
    case kModelTq5180: return {0, 12};
    case kModelTq5130: return {13, 13};
    default: return {13, 14};
  }
}

const char* ModelNameOf(std::int32_t modelCode) {
  switch (NormalizeModel(modelCode)) {
    case kModelTq5180: return "TQ-5180";
    case kModelTq5130: return "TQ-5130";
    default: return "TQ-5160";
  }
}

std::optional<std::int32_t> ProtocolKindOfIniText(const std::string& text) {
  static constexpr struct {
    const char* text;
    std::int32_t kind;
  } kMap[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 4}, {"4", 3}, {"5", 5}, {"6", 6},
              {"7", 7}, {"8", 8}, {"81", 81}, {"82", 82}, {"83", 83}};
  for (const auto& e : kMap)
    if (text == e.text) return e.kind;
  return std::nullopt;
}

void InitSlotEnableTable(std::int16_t m, IniSettings& s) {
  s.iComPort = 0;
  s.iTq5170 = m;
  const SlotRangeT range = ModelSlotRange(m);
  for (int n = 0; n < kAppSlots; ++n) {
    s.SlotTable[n].bEnable = (n >= range.first && n <= range.last) ? -1 : 0;
    s.SlotTable[n].iCom = 0;
    s.SlotTable[n].itejun = n == 0 ? 1 : 0;
  }
  s.bLanCon = 0;
  for (auto& a : s.SlotLanAddr) a = LanAddr{};
  s.iDelayZipCERT = 5000;
  s.iDelayUnZip = 0;
}

void InitSlotEnableList(std::int16_t m, IniSettings& s) {
  s.iTq5170 = m;
  const SlotRangeT range = ModelSlotRange(m);
  for (int n = 0; n < kAppSlots; ++n) s.SlotTable[n].bEnable = (n >= range.first && n <= range.last) ? -1 : 0;
  s.SlotTable[0].itejun = 1;
}

// ---- state ------------------------------------------------------------------

AppState& App() {
  static AppState state;
  return state;
}

void ResetAppState() { App() = AppState{}; }

// ---- ini file ---------------------------------------------------------------

std::string GetIniString(const std::string& section, const std::string& key, const fs::path& path) {
  std::string v = GetProfileString(path, section, key, kIniReadDefault, kIniValueMax);
  while (!v.empty() && v.back() == '\0') v.pop_back();
  if (v.empty() || v == kIniReadDefault) return kIniError;
  return v;
}

std::int16_t SetIniString(const std::string& section, const std::string& key, const std::string& value,
                          const fs::path& path) {
  auto blank = [](const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; };
  if (blank(section) || blank(key)) return 0;
  IniFile file;
  if (!file.Load(path) || !file.Set(section, key, value)) return 0;
  return SaveIni(file, path, nullptr) ? 1 : 0;
}

std::string DamagedIniMessage(const fs::path& ini, const FileFailure& why, const fs::path& kept) {
  return FileFailureMessage(Utf8ToCp932Lossy("Kiptel2.iniを読み込めませんでした。初期値で起動します。"), ini, why) +
         Utf8ToCp932Lossy("\r\n元のﾌｧｲﾙは次のﾌｧｲﾙに残してあります。\r\n") + PathText(kept);
}

void ReadIniFile() {
  AppState& app = App();
  const fs::path& path = app.paths.IniPath;
  std::error_code ec;
  IniFile file;
  if (!fs::exists(fs::symlink_status(path, ec))) {
    // No file: the defaults.
    ResetToDefaults(app);
    return;
  }
  FileReadStatus status = FileReadStatus::Ok;
  int err = 0;
  // One descriptor for the read and for the file's access below.
  const UniqueFd fd = OpenRegularFile(path, &status, &err);
  std::string raw;
  if (fd.valid()) status = ReadOpenFile(fd, kMaxIniFileSize, raw, &err);
  if (!fd.valid() || status != FileReadStatus::Ok) {
    // There, but it cannot be read: damaged. A name that is there but leads
    // to no file (a link whose target is gone) is told as such, not as an
    // empty file.
    SetDamagedIniAside(app, FailureOfRead(status, err, kMaxIniFileSize, path));
    ResetToDefaults(app);
    return;
  }
  file = IniFile::Parse(raw);
  WipeSecret(raw);
  // A secret it holds is not left for others to read until the next save.
  KeepSecretIniPrivate(fd, file);

  IniSettings& s = app.ini;
  for (int n = 0; n < kAppSlots; ++n) {
    const std::string sec = SlotSection(n);
    bool ok = true;
    // Reads one key; a missing, empty or undecodable value ends the walk.
    auto read = [&](const char* key, auto parse, auto store) {
      if (!ok) return;
      const std::string v = IniValue(file, sec, key);
      if (v == kIniError) {
        ok = false;
        return;
      }
      auto parsed = parse(v);
      if (!parsed) {
        ok = false;
        return;
      }
      store(*parsed, v);
    };
    auto i16 = [](const std::string& v) { return ParseInt<std::int16_t>(v); };
    auto i32 = [](const std::string& v) { return ParseInt<std::int32_t>(v); };
    auto boolean = [](const std::string& v) { return ParseBool(v); };

    read("bEnable", boolean, [&](std::int16_t x, const std::string&) { s.SlotTable[n].bEnable = x; });
    read("iCom", i16, [&](std::int16_t x, const std::string&) { s.SlotTable[n].iCom = x; });
    read("itejun", i16, [&](std::int16_t x, const std::string& text) {
      app.SlotLayoutX25[n] = (text == "4" || text == "5") ? 1 : 0;
      s.SlotTable[n].itejun = x;
      if (auto kind = ProtocolKindOfIniText(text)) app.SlotProtocol[n] = *kind;
    });
    read("iTq5170", i16, [&](std::int16_t x, const std::string&) { s.iTq5170 = x; });
    read("iComPort", i32, [&](std::int32_t x, const std::string&) { s.iComPort = x; });
    read("bLanCon", boolean, [&](std::int16_t x, const std::string&) { s.bLanCon = x; });
    for (int o = 0; o < 4; ++o) {
      const std::string key = "iIpAdr_" + std::to_string(o + 1);
      read(key.c_str(), i32, [&](std::int32_t x, const std::string&) { s.SlotLanAddr[n].ip[o] = x; });
    }
    read("iPortNo", i32, [&](std::int32_t x, const std::string&) { s.SlotLanAddr[n].port = x; });
    read("iTftpPortNo", i32, [&](std::int32_t x, const std::string&) { s.iTftpPortNo = x; });

    if (!ok) {
      // Damaged or incomplete (a key missing or empty, as a crash may leave
      // it): the program starts on the defaults, but the file is kept aside
      // and the user told, so that no slot's address is lost unseen.
      SetDamagedIniAside(app, Failure(file.Text().empty() ? FileCause::Empty : FileCause::NotItsFormat));
      ResetToDefaults(app);
      return;
    }
  }

  const std::string form = IniValue(file, "FBSWFORM", "iFBSWFORM");
  const bool current = form == kIniError || ParseInt<std::int32_t>(form) == 1;
  app.NewMcuFormat = current ? -1 : 0;
  SetFormatMenus(current);

  auto delay = [&](const char* key, std::int16_t fallback) -> std::int16_t {
    auto v = ParseInt<std::int16_t>(IniValue(file, "EXPPARAM", key));
    return (v && *v >= 0) ? *v : fallback;
  };
  s.iDelayZipCERT = delay("iDelayZipCERT", 5000);
  s.iDelayUnZip = delay("iDelayUnZip", 0);

  // Only seven decimal digits count as a key-file password; anything else
  // keeps the default rather than locking every key file away.
  const std::string pass = IniValue(file, "EXPPARAM", "sKeyFilePassword");
  const bool digits7 = pass.size() == 7 && pass.find_first_not_of("0123456789") == std::string::npos;
  s.KeyFilePassword = digits7 ? pass : kDefaultKeyFilePassword;

  // The access code's digest: the new form, else the older one (carried
  // over at the next save), else the default.
  const std::string code = IniValue(file, kExpParam, kServiceCodeKey);
  const std::string oldCode = IniValue(file, kExpParam, kServiceCodeOldKey);
  if (IsAccessCodeHash(code))
    s.ServiceCode = code;
  else if (IsAccessCodeSha256(oldCode))
    s.ServiceCode = oldCode;
  else
    s.ServiceCode = kDefaultServiceCode;

  // The package password is 32 lower-case hexadecimal digits, as the board has it.
  const std::string pkg = IniValue(file, "EXPPARAM", "sPackagePassword");
  const bool hex32 = pkg.size() == 32 && pkg.find_first_not_of("0123456789abcdef") == std::string::npos;
  s.PackagePassword = hex32 ? pkg : kDefaultPackagePassword;

  if (app.readZtcpDefExtra) app.readZtcpDefExtra();
}

namespace {

// Writes `s` and the run's main-control-unit format to the ini file; false
// with the errno in *error when it could not be written.
bool WriteSettingsFile(AppState& app, IniSettings& s, int* error) {
  if (app.KeepDamagedIni) {
    *error = 0;
    return false;
  }
  IniFile file;
  if (!file.Load(app.paths.IniPath)) file = IniFile{};
  for (int n = 0; n < kAppSlots; ++n) {
    const std::string sec = SlotSection(n);
    const auto& slot = s.SlotTable[n];
    const auto& lan = s.SlotLanAddr[n];
    file.Set(sec, "bEnable", BoolText(slot.bEnable));
    file.Set(sec, "iCom", std::to_string(slot.iCom));
    file.Set(sec, "iTejun", std::to_string(slot.itejun));
    file.Set(sec, "iTq5170", std::to_string(s.iTq5170));
    file.Set(sec, "iComPort", std::to_string(s.iComPort));
    file.Set(sec, "bLanCon", BoolText(s.bLanCon));
    for (int o = 0; o < 4; ++o) file.Set(sec, "iIpAdr_" + std::to_string(o + 1), std::to_string(lan.ip[o]));
    file.Set(sec, "iPortNo", std::to_string(lan.port));
    file.Set(sec, "iTftpPortNo", std::to_string(s.iTftpPortNo));
  }
  file.Set("FBSWFORM", "iFBSWFORM", app.NewMcuFormat == -1 ? "1" : "0");
  // An access code held in the older form goes over to the new one, and the
  // older key goes once the new one is there.
  if (IsAccessCodeSha256(s.ServiceCode)) {
    const std::string converted = MakeAccessCodeHash(s.ServiceCode);
    if (!converted.empty() && file.Set(kExpParam, kServiceCodeKey, converted)) s.ServiceCode = converted;
  }
  if (IsAccessCodeHash(file.Get(kExpParam, kServiceCodeKey).value_or(""))) file.Remove(kExpParam, kServiceCodeOldKey);
  return SaveIni(file, app.paths.IniPath, error);
}

// Says that the settings were not written, why, and where the old file is.
void TellSettingsNotWritten(const AppState& app, int error) {
  if (!Ui().dialogs) return;
  std::error_code ec;
  const bool old = fs::exists(fs::symlink_status(app.paths.IniPath, ec));
  MessageRequest req;
  // A program folder that is not there (or is a file) is named on a line of
  // its own before the cause, as every writer names it.
  const std::string why = app.KeepDamagedIni
                              ? Utf8ToCp932Lossy("読み込めなかったﾌｧｲﾙを残すため、上書きしていません。")
                              : FolderAndCauseText(FailureOfWrite(error, app.paths.IniPath));
  // Without an old file the message names the file it could not make.
  req.text = old ? IniWriteFailedMessage(why, app.paths.IniPath)
                 : IniWriteFailedMessage(PathText(app.paths.IniPath) + "\r\n" + why, {});
  req.title = app.AppTitle;
  req.buttons = MsgButtons::Ok;
  req.icon = MsgIcon::Exclamation;
  Ui().dialogs->Message(req);
}

}  // namespace

bool WriteIniFile() {
  int error = 0;
  return WriteSettingsFile(App(), App().ini, &error);
}

std::string IniWriteFailedMessage(const std::string& reason, const fs::path& kept) {
  std::string text = Utf8ToCp932Lossy("設定をKiptel2.iniに保存できませんでした。");
  if (!reason.empty()) text += "\r\n" + reason;
  if (!kept.empty()) text += Utf8ToCp932Lossy("\r\n元のﾌｧｲﾙは次のﾌｧｲﾙに残してあります。\r\n") + PathText(kept);
  return text;
}

bool SaveSettings() {
  AppState& app = App();
  // What the exit writes, without changing the run's own settings: the model
  // chosen for the next start applies to the copy only.
  IniSettings s = app.ini;
  if (app.NextModelKind != app.ModelKind) InitSlotEnableList(app.NextModelKind, s);
  int error = 0;
  if (!WriteSettingsFile(app, s, &error)) {
    TellSettingsNotWritten(app, error);
    return false;
  }
  app.ini.ServiceCode = s.ServiceCode;
  return true;
}

std::int16_t InitAppState() {
  AppState& app = App();
  // Temporary files that a save killed in an earlier run left beside the ini
  // file, and in the data folder, where setup files go unless the user
  // chooses another; a setup file's set that such a save left half renamed
  // gets its old files back there.
  if (!app.paths.AppDir.empty()) RemoveStaleTemporaries(app.paths.AppDir);
  if (!app.paths.DataDir.empty()) RemoveStaleTemporaries(app.paths.DataDir);
  ReadIniFile();
  app.MaintInfoKind = -1;
  app.ServiceMode = 0;
  for (int n = 0; n < kAppSlots; ++n) app.ZgCryptState[n] = ZgCryptStateEntry{};

  app.ModelKind = app.NextModelKind = NormalizeModel(app.ini.iTq5170);
  app.ModelName = ModelNameOf(app.ModelKind);
  app.SlotRange = ModelSlotRange(app.ModelKind);
  if (app.ModelKind == kModelTq5130) {
    auto& itejun = app.ini.SlotTable[13].itejun;
    if (itejun == 8 || itejun == 81 || itejun == 82 || itejun == 83) {
      itejun = 0;
      app.SlotProtocol[13] = 0;
      app.SlotLayoutX25[13] = 0;
    }
  }
  app.ConnIsLan = app.ini.bLanCon;
  if (app.CmdLineMode == 0) app.CurSlot = app.SlotRange.first;
  app.CopySlotMode = 0;
  app.WindowRegistry.Clear();
  app.PickCancelled = 1;

  std::error_code ec;
  const bool ext = !app.paths.ExtLcgnPath.empty() && fs::exists(app.paths.ExtLcgnPath, ec);
  app.ExtLcgn = ext ? -1 : 0;
  app.LcgnCount = ext ? 16 : 4;
  return -1;
}

bool SaveAppStateAtExit() {
  AppState& app = App();
  if (app.NextModelKind != app.ModelKind) InitSlotEnableList(app.NextModelKind, app.ini);
  int error = 0;
  if (WriteSettingsFile(app, app.ini, &error)) return true;
  TellSettingsNotWritten(app, error);
  return false;
}

}  // namespace kiptel
