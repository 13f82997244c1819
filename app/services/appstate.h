// Program folder, ini file "Kiptel2.ini" and the run state of one program run.
//
// Principles of operation
//   `InitAppPaths` fixes the program folder `AppDir` once at start: the folder
//   named by the environment variable KIPTELDIR when it is set and names an
//   existing folder (at most 249 bytes), else the current folder. Every other
//   path is AppDir + "/" + a fixed name; no folder is created here.
//
//   `InitAppState` (main window load) reads the ini file into `IniSettings`
//   and derives the run state: model, slot range, connection kind, per-slot
//   protocol kinds. The windows change `IniSettings` while the program runs;
//   each settings dialog saves it when closed with OK (`SaveSettings`), and
//   the main window's end saves it once more. A save that fails is told,
//   with its cause and the old file that stays. A missing ini file, or one
//   with any missing or empty key in a slot section, gives the model TQ-5180
//   defaults (the incomplete file is deleted first) and a complete file is
//   written at exit.
//
//   A damaged ini file is not deleted: one that cannot be read, or whose slot
//   sections stop at a value that is no number (or no boolean), or at a key
//   missing among bytes that no ini text holds (NUL and other control bytes,
//   invalid CP932), is renamed to "Kiptel2.ini.bad" (replacing an older one)
//   and the user is told once where it is; the defaults apply as for a
//   missing file. Should the rename fail, the damaged file stays and the
//   exit does not write over it.
//
//   The service-mode access code is kept as a digest (accesscode.h); a value
//   of the older form is replaced by the new form when the file is saved.
//   A file that holds a secret (the access code's digest, the key file's or
//   the package's password) is written private (0600) whatever its mode
//   was; any other keeps its mode (a new one readable by others). A start
//   that finds such a file open to the group or others takes their access
//   away at once, without writing it (the user's own file only; one that
//   cannot be changed stays as it is, and the start goes on).
//
//   Model code 0 in the ini file means TQ-5180: the run's `ModelKind` is
//   always 1, 2 or 3, while the ini file keeps the code it was given.
//
//   All of it lives in one program-wide `AppState` (App()); tests reset it
//   with ResetAppState(). Texts are CP932 bytes; paths are file-system paths.
//   Single GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/services/childwin.h"
#include "app/services/device_api.h"
#include "platform/cp932.h"

namespace kiptel {

inline constexpr int kAppSlots = 15;

// ---- paths ------------------------------------------------------------------

struct AppPaths {
  std::filesystem::path AppDir;       // program folder, no trailing separator
  std::filesystem::path DataDir;      // "Data"
  std::filesystem::path PgmDir;       // "Pgm"
  std::filesystem::path BootDir;      // "Boot"
  std::filesystem::path TempDir;      // "Temp"
  std::filesystem::path CertDir;      // "Cert"
  std::filesystem::path IniPath;      // "Kiptel2.ini"
  std::filesystem::path HelpPath;     // "Kiptel2.chm"
  std::filesystem::path ParamDbPath;  // "ComParam.mdb"
  std::filesystem::path FileconvPath; // "Fileconv.bat"
  std::filesystem::path ExtLcgnPath;  // "EXT_LCGN.INI"
  // Definition files, in AppDir.
  std::filesystem::path McuMuDef;     // "McuMu.def"     main control unit, current format
  std::filesystem::path McuOldMuDef;  // "McuOLDMu.def"  main control unit, old format
  std::filesystem::path LvuBscDef;    // "LvuBsc.def"
  std::filesystem::path LvuMuDef;     // "LvuMu.def"
  std::filesystem::path LvuLapbDef;   // "LvuLapb.def"
  std::filesystem::path LvuX25Def;    // "LvuX25.def"
  std::filesystem::path LvuEtcDef;    // "LvuEtc.def"
  std::filesystem::path LvuX25ADef;   // "LvuX25A.def"
  std::filesystem::path BCafisDef;    // "B_CAFIS.def"
  std::filesystem::path CCafisDef;    // "C_CAFIS.def"
  std::filesystem::path BAnserDef;    // "B_ANSER.def"
  std::filesystem::path BSocsacsDef;  // "B_SOCSACS.def"
  std::filesystem::path BAtmDef;      // "B_ATM.def"
  std::filesystem::path SdlcDef;      // "Sdlc.def"
  std::filesystem::path HcuZtcpDef;   // "hcuZtcp.def"
  std::filesystem::path HtuZtcpDef;   // "htuZtcp.def"
  std::filesystem::path ZtlsDef;      // "Ztls.def"
};

// Name of the environment variable that names the program folder.
inline constexpr const char* kAppDirEnv = "KIPTELDIR";

// Fixes App().paths: AppDir from KIPTELDIR or the current folder, then every
// path below it.
void InitAppPaths();
// Builds every path below `appDir` (exposed for tests and tools).
AppPaths BuildAppPaths(const std::filesystem::path& appDir);

// ---- ini settings -----------------------------------------------------------

struct SlotTableEntry {
  std::int16_t bEnable = 0;  // -1: the slot belongs to the model
  std::int16_t iCom = 0;     // slot picker's remembered mark: 0 clear, 1 marked
  std::int16_t itejun = 0;   // ProtocolCode
  bool operator==(const SlotTableEntry&) const = default;
};

// Password of the companion key file when the ini file names none: a value
// still to be confirmed against files of an existing installation. It is read
// from [EXPPARAM] sKeyFilePassword and never written back by the program.
inline constexpr const char kDefaultKeyFilePassword[] = "5180610";

// The fixed password under which a Zengin package's "encrypt.pwd" travels in
// both directions (the board decrypts it with the same value): 32 lower-case
// hexadecimal digits. Read from [EXPPARAM] sPackagePassword and never
// written back by the program.
inline constexpr const char kDefaultPackagePassword[] = "5b8e0d7c2a94f3160e7bd4a8c25f9d3e";

// Digest of the service-mode access code when the ini file names none: the
// code the manufacturer's engineers use, in the salted, slow form of
// accesscode.h. Read from [EXPPARAM] sServiceCode (or, in the older form,
// sServiceCodeSha256); the program writes it only to carry an older-form value
// over to the new form.
inline constexpr const char kDefaultServiceCode[] =
    "pbkdf2-sha256$600000$321dc72d6c79b2f35979024d60aa8ed7$"
    "2e49700c9819c72aab4c75661436b5c1c17b134d2a722cee97c3cf5c05afa923";

struct IniSettings {
  std::array<SlotTableEntry, kAppSlots> SlotTable{};
  std::int16_t iTq5170 = 1;       // model code as the file holds it (0 and 1 both TQ-5180)
  std::int32_t iComPort = 0;      // 0..3: COM1..COM4
  std::int16_t bLanCon = 0;       // -1: connect over the LAN at the next start
  std::array<LanAddr, kAppSlots> SlotLanAddr{};
  std::int32_t iTftpPortNo = 0;
  std::int16_t iDelayZipCERT = 5000;  // ms
  std::int16_t iDelayUnZip = 0;       // ms
  // Password of the setup file's companion key file (seven decimal digits).
  std::string KeyFilePassword = kDefaultKeyFilePassword;
  // The fixed password of the package's "encrypt.pwd".
  std::string PackagePassword = kDefaultPackagePassword;
  // Digest of the service-mode access code (either form of accesscode.h).
  std::string ServiceCode = kDefaultServiceCode;
  bool operator==(const IniSettings&) const = default;
};

// Model codes of the run.
inline constexpr std::int16_t kModelTq5180 = 1;
inline constexpr std::int16_t kModelTq5160 = 2;
inline constexpr std::int16_t kModelTq5130 = 3;

struct SlotRangeT {
  std::int16_t first = 0;
  std::int16_t last = 12;
  bool operator==(const SlotRangeT&) const = default;
};

// 0 and 1 give 1 (TQ-5180), 3 gives 3 (TQ-5130), any other code 2 (TQ-5160).
std::int16_t NormalizeModel(std::int32_t modelCode);
// Slots of a model code: TQ-5180 0..12, TQ-5130 13..13, TQ-5160 13..14.
SlotRangeT ModelSlotRange(std::int32_t modelCode);
// "TQ-5180", "TQ-5160" or "TQ-5130".
const char* ModelNameOf(std::int32_t modelCode);
// Protocol kind of an ini protocol code text: "3" and "4" swap, the other
// known codes map to themselves; nullopt for any other text.
std::optional<std::int32_t> ProtocolKindOfIniText(const std::string& text);

// Resets `s` to the defaults of model `m` (the TFTP port keeps its value).
void InitSlotEnableTable(std::int16_t m, IniSettings& s);
// Sets only the model code and the slot enable flags of `s` for model `m`
// (and protocol 1 for slot 0).
void InitSlotEnableList(std::int16_t m, IniSettings& s);

// ---- run state --------------------------------------------------------------

// Titles of the program's message boxes (CP932): the start-up module's, set
// right after InitAppPaths, and the main window's, set when it loads
// (ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ).
inline constexpr const char kAppTitleStart[] = "KIPtel";
inline const std::string kAppTitleMain = Cp("ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ");

// One slot's entry of the Zengin package encryption state (ZgCryptState).
// This is the only copy: the options menu and its password dialogs, the
// package encryption and decryption (app/zgpkg/crypt.h), the protocol
// dialog, the slot copy and the Zengin editors all read and write
// App().ZgCryptState[slot]. Kept in memory only, never written to a file.
struct ZgCryptStateEntry {
  std::uint8_t Mode = 0;    // protection chosen by the user: 0 none, 1 encryption, 2 with access control
  std::uint8_t State = 0;   // outcome of the last decryption: 0 none or failed, 1 plain package,
                            // 2 encrypted, 3 access password matched, 4 and 5 access-control state
  std::string PkgAuthPw;    // authentication password taken from the package's "encrypt.pwd"
  std::string AuthPw;       // authentication-information encryption password set by the user
  std::string PkgAccessPw;  // access password taken from the package's "access.pwd"
  std::string AccessPw;     // access-control password set by the user
  bool operator==(const ZgCryptStateEntry&) const = default;
};

// States 4 and 5: the package carries an access password the user has not
// matched; passwords can be neither set nor removed.
inline bool ZgUnderAccessControl(const ZgCryptStateEntry& e) { return e.State == 4 || e.State == 5; }

struct AppState {
  AppPaths paths;
  IniSettings ini;

  std::string AppTitle = kAppTitleStart;  // CP932
  std::int16_t ModelKind = 1;             // 1, 2 or 3
  std::int16_t NextModelKind = 1;
  std::string ModelName = "TQ-5180";
  SlotRangeT SlotRange;
  std::int16_t ConnIsLan = 0;
  std::int16_t CurSlot = 0;
  std::array<std::int32_t, kAppSlots> SlotProtocol{};
  std::array<std::int32_t, kAppSlots> SlotLayoutX25{};
  std::int16_t NewMcuFormat = 0;          // -1 current main-control-unit format
  std::int16_t ExtLcgn = 0;               // -1 extended LCGN mode
  std::int16_t LcgnCount = 4;
  std::int16_t MaintInfoKind = -1;
  std::int16_t ServiceMode = 0;
  std::int16_t CmdLineMode = 0;
  // Parameter mode: 1 when the supervising system asked for the SNMP and
  // SNTP sheets (shown, checked and printed), 0 when they are left out.
  std::int32_t SntpSnmpMode = 0;
  std::int16_t CopySlotMode = 0;
  std::int16_t PickCancelled = 1;
  ChildRegistry WindowRegistry;
  std::array<std::int16_t, kAppSlots> MaintInfoPresent{};
  std::array<ZgCryptStateEntry, 16> ZgCryptState{};  // slots 0 to 14 (see ZgCryptStateEntry)
  // A damaged ini file that could not be set aside: WriteIniFile leaves it.
  bool KeepDamagedIni = false;

  // Loads the Zengin TCP/IP definition tables; called at the end of every
  // ReadIniFile. Installed by the start-up code; tests may leave it empty.
  std::function<void()> readZtcpDefExtra;
};

// The program-wide state.
AppState& App();
// Back to the values above (paths cleared, hooks removed).
void ResetAppState();

// ---- ini file ---------------------------------------------------------------

// The value of `key` in `section` of the file, or "ERROR" when the file, the
// section or the key is missing or the value is empty (at most 255 bytes).
std::string GetIniString(const std::string& section, const std::string& key, const std::filesystem::path& path);
// Writes the key; nonzero when written, 0 when the trimmed section or key is
// empty (nothing written) or the write failed.
std::int16_t SetIniString(const std::string& section, const std::string& key, const std::string& value,
                          const std::filesystem::path& path);

// "Kiptel2.iniを読み込めませんでした。初期値で起動します。", the ini file
// and why it could not be read, then "元のﾌｧｲﾙは次のﾌｧｲﾙに残してあります。"
// followed by the path of the damaged file kept (CP932).
struct FileFailure;
std::string DamagedIniMessage(const std::filesystem::path& ini, const FileFailure& why,
                              const std::filesystem::path& kept);

// "設定をKiptel2.iniに保存できませんでした。", the reason (when not empty)
// and, when the old file is there, "元のﾌｧｲﾙは次のﾌｧｲﾙに残してあります。"
// followed by its path (CP932).
std::string IniWriteFailedMessage(const std::string& reason, const std::filesystem::path& kept);

// Reads App().paths.IniPath into App().ini, SlotProtocol, SlotLayoutX25 and
// NewMcuFormat (and the check marks of menuNEWMCU / menuOLDMCU). A damaged
// file is set aside and DamagedIniMessage shown with its cause (OK, titled
// with AppTitle);
// so is a name that is no regular file (a FIFO, a link to a device) and a
// file larger than any ini file (kMaxIniFileSize). A file read that holds a
// secret is made private when others may read it (see above).
void ReadIniFile();
// Writes App().ini and NewMcuFormat to App().paths.IniPath; false when the
// file could not be written (or is a damaged file that is kept). Silent.
bool WriteIniFile();
// Reads the ini file and sets up the run state; returns -1. Removes the
// temporary files that an interrupted save left in the program folder first.
std::int16_t InitAppState();
// Writes the settings now, as the exit would write them (the model chosen
// for the next start applied to what is written, not to the running
// settings): the settings dialogs call it on OK, so that a crash loses
// nothing. A failure is told (IniWriteFailedMessage: why, and where the old
// file is; OK, exclamation icon, titled with AppTitle) and gives false.
bool SaveSettings();
// What the main window does when it ends: applies NextModelKind when it
// differs from ModelKind, then writes the ini file; a failure is told as by
// SaveSettings.
bool SaveAppStateAtExit();

}  // namespace kiptel
