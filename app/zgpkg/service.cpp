#include "app/zgpkg/service.h"

#include <memory>
#include <system_error>

#include "app/services/appstate.h"
#include "app/services/device_api.h"
#include "app/services/filecause.h"
#include "app/services/pathtext.h"
#include "app/services/slowwork.h"
#include "app/services/tempfolder.h"
#include "app/setupdata/cfgfile/writer.h"
#include "app/setupdata/slot_state.h"
#include "app/zgpkg/certdir.h"
#include "app/zgpkg/crypt.h"
#include "app/zgpkg/journal.h"
#include "app/zgpkg/record.h"
#include "app/zgpkg/temp.h"
#include "app/zgpkg/text.h"
#include "app/zgpkg/tlstext.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/readfile.h"

namespace kiptel {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxCompanion = 16u << 20;

bool ValidSlot(int slot) { return slot >= 0 && slot < kZgSlotCount; }
std::size_t Index(int slot) { return static_cast<std::size_t>(slot); }
int SlotCode(int slot) { return App().ini.SlotTable[Index(slot)].itejun; }

// The first companion that is there but cannot be read, and why.
struct CompanionRefusal {
  fs::path file;
  FileFailure why;
};

// A companion file's bytes; nullopt when there is none. Only a name with
// nothing behind it is "none": a folder, FIFO or device, a link that leads
// nowhere or round in a circle, a file too large or one the system does not
// let us read is noted in `refused` (the first only), so that a package is
// never taken as plain because its password file could not be read.
std::optional<Bytes> ReadCompanion(const fs::path& p, std::optional<CompanionRefusal>& refused) {
  Bytes b;
  if (p.empty()) return std::nullopt;
  int err = 0;
  const FileReadStatus status = ReadRegularFile(p, kMaxCompanion, b, &err);
  if (status == FileReadStatus::Ok) return b;
  const FileFailure why = FailureOfRead(status, err, kMaxCompanion, p);
  if (why.cause != FileCause::NotFound && !refused) refused = CompanionRefusal{p, why};
  return std::nullopt;
}

// The public key `key` (none: the package read brought none) as the
// slot's key in Temp, `tempKey`, in place of the one there; the refusal of
// a Temp that does not take it (nothing is written into a Temp that is not
// the program's own).
std::optional<CompanionRefusal> TakePublicKey(const fs::path& tempKey, const std::optional<Bytes>& key) {
  FileFailure why;
  if (!PrepareTempFolder(tempKey.parent_path(), &why)) {
    if (!key) return std::nullopt;
    return CompanionRefusal{tempKey.parent_path(), why};
  }
  if (!key) {
    DeleteWorkFile(tempKey);
    return std::nullopt;
  }
  int err = 0;
  if (!WriteFileAtomic(tempKey, *key, 0600, &err, ReplacedMode::New))
    return CompanionRefusal{tempKey, FailureOfWrite(err, tempKey)};
  return std::nullopt;
}

// The box of a companion that was refused: the file and the cause under
// "拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙを読み込めませんでした。".
void TellCompanionRefused(const CompanionRefusal& refused) {
  if (Ui().dialogs == nullptr) return;
  MessageRequest req;
  req.text = FileFailureMessage(Cp("拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙを読み込めませんでした。"), refused.file, refused.why);
  req.title = App().AppTitle;
  Ui().dialogs->Message(req);
}

struct Companions {
  fs::path system, encrypt, access;
  bool any() const { return !system.empty(); }
};

Companions CompanionsOf(const fs::path& setupFile, int slot) {
  return {CompanionPath(setupFile, "system", slot, ".conf"), CompanionPath(setupFile, "encrypt", slot, ".pwd"),
          CompanionPath(setupFile, "access", slot, ".pwd")};
}

std::string_view AsText(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

void Tell(const char* utf8, MsgButtons buttons, std::int16_t& answer) {
  answer = buttons == MsgButtons::OkCancel ? kAnswerCancel : kAnswerOk;
  if (Ui().dialogs == nullptr) return;
  MessageRequest req;
  req.text = Utf8ToCp932Lossy(utf8);
  req.title = App().AppTitle;
  req.buttons = buttons;
  answer = Ui().dialogs->Message(req);
}

}  // namespace

fs::path CompanionPath(const fs::path& setupFile, const char* role, int slot, const char* ext) {
  return cfgfile::PackageCompanionPath(setupFile, role, slot, ext);
}

ZgXferCtx ProgramXferCtx() {
  ZgXferCtx c;
  c.device = Device();
  c.lan = App().ConnIsLan != 0;
  c.tempDir = App().paths.TempDir;
  c.certRoot = App().paths.CertDir;
  c.data = &ZgPkg();
  c.crypt = &App().ZgCryptState;
  c.setup = &Setup();
  c.fixedPassword = App().ini.PackagePassword;
  return c;
}

std::string GetCipherKey(std::int16_t slot) { return ValidSlot(slot) ? ZgPkg().journal[Index(slot)].key : std::string(); }

// ---- Zengin TCP/IP ---------------------------------------------------------------

std::int32_t ZtcpPackage::DataKobReadExp(std::int16_t slot) {
  if (!ValidSlot(slot)) return kDeviceApiUnavailable;
  return ZtcpReadPackage(ProgramXferCtx(), slot, SlotCode(slot));
}

std::int32_t ZtcpPackage::DataKobWriteExp(std::int16_t slot) {
  if (!ValidSlot(slot)) return kDeviceApiUnavailable;
  return ZtcpWritePackage(ProgramXferCtx(), slot, SlotCode(slot));
}

void ZtcpPackage::DefaultExpansionZTCP(std::int16_t slot) {
  if (!ValidSlot(slot)) return;
  DefaultExpansionZtcpData(ZgPkg(), slot);
  App().ZgCryptState[Index(slot)] = ZgCryptStateEntry{};
}

void ZtcpPackage::com34clr_slot(std::int16_t slot) { ClearZtcpSlot(ZgPkg(), slot); }

std::int16_t ZtcpPackage::WriteExpParam(std::string& out, std::int16_t slot, bool crlf) {
  if (slot == 0 || !ValidSlot(slot)) return 0;
  WriteExpParamText(out, ZgPkg().ztcp[Index(slot)], crlf);
  return 0;
}

std::int32_t ZtcpPackage::SetupFilePackage(std::int16_t slot, const fs::path& setupFile, std::string& section,
                                           std::vector<SetupSideFile>& side) {
  section.clear();
  side.clear();
  if (!ValidSlot(slot)) return kZgNoText;
  const Companions comp = CompanionsOf(setupFile, slot);
  const ZgCryptStateEntry& st = App().ZgCryptState[Index(slot)];
  if (st.Mode == 0) {
    // The text goes into the section; companions of an earlier save go.
    WriteExpParam(section, slot, true);
    if (comp.any()) side = {{comp.encrypt, std::nullopt}, {comp.access, std::nullopt}, {comp.system, std::nullopt}};
    return 0;
  }
  // An encrypted package needs its companions: without them it would be lost.
  if (!comp.any()) return kZgEncryptText;
  std::string text;
  WriteExpParamText(text, ZgPkg().ztcp[Index(slot)], true);
  PackageFiles files;
  files.system = Bytes(text.begin(), text.end());
  WipeSecret(text);
  bool encrypted = false;
  const std::int32_t r = ZgEncrypt(st, files, ZgVariant::Tcp, App().ini.PackagePassword, encrypted);
  if (r != 0) {
    if (files.system) WipeSecret(*files.system);
    return r;
  }
  side = {{comp.encrypt, std::move(files.encrypt)}, {comp.access, std::move(files.access)},
          {comp.system, std::move(files.system)}};
  return 0;
}

std::int32_t ZtcpPackage::ReadSetupFilePackage(std::int16_t slot, const std::vector<std::vector<std::string>>& items,
                                               const fs::path& setupFile) {
  if (!ValidSlot(slot)) return kZgNoText;
  ZtcpExtRecord rec = ZgPkg().ztcp[Index(slot)];
  ClearZtcpRecord(rec);
  ApplySetupFileItems(rec, items);
  // The companions beside the setup file, when there are any.
  const Companions comp = CompanionsOf(setupFile, slot);
  PackageFiles files;
  std::optional<CompanionRefusal> refused;
  files.system = ReadCompanion(comp.system, refused);
  files.encrypt = ReadCompanion(comp.encrypt, refused);
  files.access = ReadCompanion(comp.access, refused);
  // The copy of the public key the package brought from the board, which a
  // save put beside the file: it belongs to the package read from it.
  const fs::path keyBeside =
      cfgfile::HasCfg5Extension(setupFile) ? cfgfile::PublicKeyCopyPath(setupFile, slot) : fs::path();
  std::optional<Bytes> publicKey = ReadCompanion(keyBeside, refused);
  // A package text beside the file is stored encrypted: without its
  // password file it cannot be opened, and is never taken as plain text.
  // Password files without the text they open: the text is what is missing.
  if (!refused && files.system && !files.encrypt) refused = CompanionRefusal{comp.encrypt, Failure(FileCause::NotFound)};
  if (!refused && !files.system && (files.encrypt || files.access))
    refused = CompanionRefusal{comp.system, Failure(FileCause::NotFound)};
  if (refused) {
    // The slot keeps its package; the file and the cause are named.
    if (files.system) WipeSecret(*files.system);
    if (files.encrypt) WipeSecret(*files.encrypt);
    if (files.access) WipeSecret(*files.access);
    TellCompanionRefused(*refused);
    return kZgCompanionUnreadable;
  }
  ZgCryptStateEntry crypt = App().ZgCryptState[Index(slot)];
  ZgDecryptOptions options;
  options.fromSetupFile = true;
  options.fixedPassword = App().ini.PackagePassword;
  bool decrypted = false;
  ZgDecryptFailure failure;
  const std::int32_t r = ZgDecrypt(crypt, files, options, decrypted, &failure);
  if (r == 0 && decrypted) LoadExpParamText(rec, AsText(*files.system));
  if (files.system) WipeSecret(*files.system);
  if (failure.file != nullptr) {
    // A companion that is empty, cut short, no encrypted file at all or one
    // its password does not open: that file and its cause, as for a
    // companion that cannot be read.
    const fs::path& file = failure.file == &PackageFiles::encrypt  ? comp.encrypt
                           : failure.file == &PackageFiles::access ? comp.access
                                                                   : comp.system;
    AesCryptFileIo io;
    io.bytes = failure.bytes;
    TellCompanionRefused({file, FailureOfAesCrypt(failure.status, io, kMaxCompanion, file)});
    return kZgCompanionUnreadable;
  }
  if (r != 0) return r;
  // The slot's public key in Temp takes the place of the one that came with
  // the package replaced (none beside the file: none there), so that a
  // later save puts the file's key beside the file it writes; one Temp does
  // not take refuses the slot as a companion that cannot be read does.
  if (std::optional<CompanionRefusal> notTaken = TakePublicKey(GetFnId_rsa(slot), publicKey)) {
    TellCompanionRefused(*notTaken);
    return kZgCompanionUnreadable;
  }
  ZgPkg().ztcp[Index(slot)] = std::move(rec);
  // The journal settings stay: only the setup file's key file gives them
  // (ReadCipherKeyText), and a read without a usable one leaves them.
  App().ZgCryptState[Index(slot)] = crypt;
  return 0;
}

std::string ZtcpPackage::SetupFileTextRefusal(std::int16_t slot, const std::vector<std::vector<std::string>>& items) {
  if (!ValidSlot(slot)) return {};
  // (the record the read would make of the lines: ReadSetupFilePackage's)
  const auto rec = std::make_unique<ZtcpExtRecord>(ZgPkg().ztcp[Index(slot)]);
  ClearZtcpRecord(*rec);
  ApplySetupFileItems(*rec, items);
  const std::optional<cfgfile::PackageTextFault> fault = ZtcpSetupTextFault(*rec);
  return fault ? cfgfile::PackageTextMessage(*fault) : std::string();
}

fs::path ZtcpPackage::GetFnId_rsa(std::int16_t slot) {
  return App().paths.TempDir / ("id_rsa" + SlotDigits2(slot) + ".pub");
}

bool ZtcpPackage::CipherKeyText(std::string& out) {
  const AppState& app = App();
  const SetupState& st = Setup();
  JournalSlotMask sections{};
  for (int slot = 0; slot < kZgSlotCount; ++slot) {
    const bool inRange = slot >= app.SlotRange.first && slot <= app.SlotRange.last;
    sections[Index(slot)] = inRange && SlotCode(slot) == 81 && st.SlotLoaded[Index(slot)] != kFlagClear;
  }
  return kiptel::CipherKeyText(ZgPkg().journal, sections, out);
}

void ZtcpPackage::ReadCipherKeyText(std::string_view text) {
  JournalSlotMask code81{};
  for (int slot = 0; slot < kZgSlotCount; ++slot) code81[Index(slot)] = SlotCode(slot) == 81;
  // A slot the text has a section for takes exactly what that section
  // holds: a field it does not name is emptied, not carried over.
  const JournalSlotMask named = CipherKeySectionsOf(text);
  for (int slot = 0; slot < kZgSlotCount; ++slot)
    if (code81[Index(slot)] && named[Index(slot)]) ClearJournalKeys(ZgPkg(), slot);
  kiptel::ReadCipherKeyText(ZgPkg().journal, code81, text);
}

std::string ZtcpPackage::JtsText(std::int16_t slot) {
  return ValidSlot(slot) ? kiptel::JtsText(ZgPkg().journal[Index(slot)]) : std::string();
}

void ZtcpPackage::ReadJtsText(std::int16_t slot, std::string_view text) {
  if (ValidSlot(slot)) kiptel::ReadJtsText(ZgPkg().journal[Index(slot)], text);
}

std::int32_t ZtcpPackage::ReadExpParamText(std::int16_t slot, std::string_view text) {
  if (!ValidSlot(slot)) return kZgNoText;
  ZtcpExtRecord rec = ZgPkg().ztcp[Index(slot)];
  LoadExpParamText(rec, text);
  ZgPkg().ztcp[Index(slot)] = std::move(rec);
  ClearJournalKeys(ZgPkg(), slot);
  InitExpParamTlsRecord(ZgPkg().ztls[Index(slot)]);
  return 0;
}

std::int32_t ZtcpPackage::TestRecv() { return ZgTestRecv(ProgramXferCtx()); }
std::int32_t ZtcpPackage::TestSend() { return ZgTestSend(ProgramXferCtx()); }

// ---- Zengin TLS ------------------------------------------------------------------

std::int32_t ZtlsPackage::DataKobReadExp(std::int16_t slot) {
  if (!ValidSlot(slot)) return kDeviceApiUnavailable;
  return ZtlsReadPackage(ProgramXferCtx(), slot);
}

std::int32_t ZtlsPackage::DataKobWriteExp(std::int16_t slot) {
  if (!ValidSlot(slot)) return kDeviceApiUnavailable;
  return ZtlsWritePackage(ProgramXferCtx(), slot);
}

void ZtlsPackage::DefaultExpansionZtls(std::int16_t slot) { DefaultExpansionZtlsData(ZgPkg(), slot); }

void ZtlsPackage::InitExpParamTlsSlot(std::int16_t slot) {
  if (ValidSlot(slot)) InitExpParamTlsRecord(ZgPkg().ztls[Index(slot)]);
}

std::int16_t ZtlsPackage::WriteExpParam(std::string& out, std::int16_t slot, bool crlf, bool setupFile) {
  if (slot == 0 || !ValidSlot(slot)) return 0;
  const ZtlsExtRecord& r = ZgPkg().ztls[Index(slot)];
  if (setupFile) {
    WriteTlsSetupText(out, r, crlf);
  } else {
    WriteTlsParamText(out, r, crlf, true);
  }
  return 0;
}

std::int32_t ZtlsPackage::ReadSetupFileTls(std::int16_t slot, const std::vector<std::vector<std::string>>& items) {
  if (!ValidSlot(slot)) return kZgNoText;
  ZtlsExtRecord rec;
  InitExpParamTlsRecord(rec);
  if (!ApplyTlsSetupItems(rec, items)) return kZgNoText;
  ZgPkg().ztls[Index(slot)] = std::move(rec);
  return 0;
}

std::string ZtlsPackage::SetupFileTextRefusal(std::int16_t /*slot*/,
                                              const std::vector<std::vector<std::string>>& items) {
  const auto rec = std::make_unique<ZtlsExtRecord>();
  InitExpParamTlsRecord(*rec);
  // (lines that do not read are the read's to refuse)
  if (!ApplyTlsSetupItems(*rec, items)) return {};
  const std::optional<cfgfile::PackageTextFault> fault = ZtlsSetupTextFault(*rec);
  return fault ? cfgfile::PackageTextMessage(*fault) : std::string();
}

std::int32_t ZtlsPackage::ReadPackageArchive(std::int16_t slot, const fs::path& archive) {
  ZgXferCtx c = ProgramXferCtx();
  // The slot being read in parameter mode is the current slot, whose entry
  // the dialogs write; the scratch copy takes what was typed.
  c.askPassword = [](bool access, ZgCryptStateEntry& st) {
    ZgPasswordPrompt* prompt = Ui().zgPassword;
    const int cur = App().CurSlot;
    if (prompt == nullptr || cur < 0 || cur >= kZgSlotCount) return;
    ZgCryptStateEntry& live = App().ZgCryptState[Index(cur)];
    live.AuthPw = st.AuthPw;
    live.AccessPw = st.AccessPw;
    if (access) {
      prompt->AskAccessPassword();
      st.AccessPw = live.AccessPw;
    } else {
      prompt->AskAuthPassword();
      st.AuthPw = live.AuthPw;
    }
  };
  return ZtlsReadArchive(c, slot, archive);
}

std::int32_t ZtlsPackage::MakePackageArchive(std::int16_t slot, std::vector<std::uint8_t>& archive) {
  return ZtlsMakeArchive(ProgramXferCtx(), slot, archive);
}

void ZtlsPackage::MakeCertificateFolder() {
  const AppState& app = App();
  for (int slot = app.SlotRange.first; slot <= app.SlotRange.last && slot < kZgSlotCount; ++slot) {
    if (slot < 0 || SlotCode(slot) != 83) continue;
    MakeUnitCertFolder(CertFoldersOf(app.paths.CertDir, slot), app.paths.CertDir);
  }
}

std::string ZtlsPackage::MissingCertificatesText(std::int16_t slot) {
  if (!ValidSlot(slot)) return {};
  const std::vector<fs::path> missing =
      MissingCertificateFolders(CertFoldersOf(App().paths.CertDir, slot), ZgPkg().ztls[Index(slot)]);
  if (missing.empty()) return {};
  std::string text = Utf8ToCp932Lossy("設定された証明書がありません。次のﾌｫﾙﾀﾞに証明書ﾌｧｲﾙを置いて下さい。");
  for (const fs::path& p : missing) text += "\r\n" + PathText(p);
  return text;
}

ZtlsPackageService::CertExit ZtlsPackage::AskDeleteCertificateFolder() {
  const fs::path& root = App().paths.CertDir;
  std::error_code ec;
  if (root.empty() || !fs::exists(fs::symlink_status(root, ec))) return CertExit::Keep;
  std::int16_t answer = kAnswerCancel;
  Tell("証明書を削除します。よろしいですか？", MsgButtons::OkCancel, answer);
  return answer == kAnswerOk ? CertExit::Delete : CertExit::Cancel;
}

void ZtlsPackage::DeleteCertificateFolder() {
  std::int16_t answer = kAnswerOk;
  if (!DeleteFolderTree(App().paths.CertDir))
    Tell("一部またはすべての証明書ファイルの削除に失敗しました。\r\n手動で削除して下さい。", MsgButtons::Ok, answer);
}

// ---- custom protocol -------------------------------------------------------------

std::int16_t CusPackage::WriteExpParamCus(std::string& out, std::int16_t slot, bool crlf) {
  if (ValidSlot(slot)) WriteCusText(out, ZgPkg().cusText[Index(slot)], crlf);
  return 0;
}

std::vector<std::string> CusPackage::CusText(std::int16_t slot) {
  return ValidSlot(slot) ? ZgPkg().cusText[Index(slot)] : std::vector<std::string>();
}

void CusPackage::ReadCusText(std::int16_t slot, std::string_view text) {
  if (!ValidSlot(slot)) return;
  // A custom text may be long: it is split into lines, and the text it
  // replaces let go, off the window's thread; the slot takes the lines here.
  std::vector<std::string> lines;
  RunSlowWork([&] { lines = CusTextLines(text); });
  ZgPkg().cusText[Index(slot)].swap(lines);
  RunSlowWork([&] { std::vector<std::string>().swap(lines); });
}

void CusPackage::ClearCusText(std::int16_t slot) {
  if (ValidSlot(slot)) ZgPkg().cusText[Index(slot)].clear();
}

// ---- slot copy -------------------------------------------------------------------

void ZgCopyHooks::CopyZtcpExt(int src, int dst) {
  if (ValidSlot(src) && ValidSlot(dst)) ZgPkg().ztcp[Index(dst)] = ZgPkg().ztcp[Index(src)];
}
void ZgCopyHooks::CopyJournalKeys(int src, int dst) {
  if (ValidSlot(src) && ValidSlot(dst)) ZgPkg().journal[Index(dst)] = ZgPkg().journal[Index(src)];
}
void ZgCopyHooks::ClearJournalKeys(int dst) { kiptel::ClearJournalKeys(ZgPkg(), dst); }
void ZgCopyHooks::CopyCusText(int src, int dst) {
  if (ValidSlot(src) && ValidSlot(dst)) ZgPkg().cusText[Index(dst)] = ZgPkg().cusText[Index(src)];
}
void ZgCopyHooks::CopyZtlsExt(int src, int dst) {
  if (ValidSlot(src) && ValidSlot(dst)) ZgPkg().ztls[Index(dst)] = ZgPkg().ztls[Index(src)];
}
void ZgCopyHooks::CopyChannelInOpt(int slot, int s, int t) {
  if (!ValidSlot(slot) || s < 0 || s >= kZgChannelCount || t < 0 || t >= kZgChannelCount) return;
  auto& in = ZgPkg().ztcp[Index(slot)].InOpt;
  in[static_cast<std::size_t>(t)] = in[static_cast<std::size_t>(s)];
}

void InstallZgPackageServices() {
  static ZtcpPackage ztcp;
  static ZtlsPackage ztls;
  static CusPackage cus;
  static ZgCopyHooks copy;
  Ui().ztcp = &ztcp;
  Ui().ztls = &ztls;
  Ui().cus = &cus;
  Ui().copyHooks = &copy;
}

}  // namespace kiptel
