#include "app/zgpkg/xfer.h"

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/services/slowwork.h"
#include "app/services/tempfolder.h"
#include "app/services/workfile.h"
#include "app/zgpkg/certdir.h"
#include "app/zgpkg/crypt.h"
#include "app/zgpkg/journal.h"
#include "app/zgpkg/pkgzip.h"
#include "app/zgpkg/temp.h"
#include "app/zgpkg/text.h"
#include "app/zgpkg/tlstext.h"
#include "platform/aescrypt.h"
#include "platform/zipfile.h"

namespace kiptel {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxMember = 16u << 20;
constexpr std::size_t kMaxJournal = 2048;  // what one journal send carries
constexpr int kCodeJournal = 81;
constexpr int kCodeCustom = 82;
constexpr int kTestSlot = 13;

bool Valid(const ZgXferCtx& c, int slot) {
  return c.device != nullptr && c.data != nullptr && c.crypt != nullptr && slot >= 0 && slot < kZgSlotCount;
}

bool Slurp(const fs::path& p, Bytes& out) { return ReadRegularFile(p, kMaxMember, out); }

std::string_view AsText(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// The members a package may hold, by their names in the archive.
struct MemberName {
  const char* name;
  std::optional<Bytes> PackageFiles::*field;
};
constexpr MemberName kMembers[] = {{"system.conf", &PackageFiles::system},
                                   {"encrypt.pwd", &PackageFiles::encrypt},
                                   {"access.pwd", &PackageFiles::access},
                                   {"cert.zip", &PackageFiles::cert}};

// Unpacks the expected members of a received package into memory; the work
// files they passed through are gone afterwards ("id_rsa.pub" stays).
bool UnpackPackage(const fs::path& t, const fs::path& archive, bool tls, PackageFiles& files) {
  std::vector<std::string> expected{"system.conf", "encrypt.pwd", "access.pwd", "id_rsa.pub"};
  if (tls) expected.emplace_back("cert.zip");
  bool ok = UnzipFile(archive, t, expected);
  for (const MemberName& m : kMembers) {
    const fs::path p = t / m.name;
    Bytes b;
    if (ok && Slurp(p, b)) files.*m.field = std::move(b);
    DeleteWorkFile(p);
  }
  if (!ok) DeleteWorkFile(t / "id_rsa.pub");
  return ok;
}

void Wipe(PackageFiles& f) {
  for (const MemberName& m : kMembers) {
    if (f.*m.field) WipeSecret(*(f.*m.field));
  }
}

// `failed`, or kErrWorkFileWrite when `probed` takes no new bytes now (the
// folder `named` and the cause noted for the message, workfile.h).
std::int32_t WhenFolderRefusesWrites(const fs::path& probed, const fs::path& named, std::int32_t failed) {
  return NoteIfFolderRefusesWrites(probed, named) ? kErrWorkFileWrite : failed;
}

// The block transfer could not create (390) or write (392) the file on the PC.
bool IsReceiveFileFailure(std::int32_t r) { return r >= 500 && (r % 500 == 390 || r % 500 == 392); }

// Receives the slot's package and gives it the archive name `zip`.
std::int32_t Receive(const ZgXferCtx& c, int slot, const fs::path& zip) {
  const fs::path tmp = c.tempDir / "ExParamete.tmp";
  DeleteWorkFile(tmp);
  std::int32_t r = c.lan ? c.device->LGetZgSetupData(tmp.string(), 0, 0)
                         : c.device->GetZgSetupData(tmp.string(), static_cast<std::int16_t>(slot), 0, 0);
  if (r != 0) {
    DeleteWorkFile(tmp);
    // A Temp that takes no more bytes is told as such, not as the line's fault.
    if (IsReceiveFileFailure(r)) RunSlowWork([&] { r = WhenFolderRefusesWrites(c.tempDir, c.tempDir, r); });
    return r;
  }
  std::error_code ec;
  if (fs::exists(fs::symlink_status(zip, ec))) {
    DeleteWorkFile(tmp);
    return kZgRenameFailed;
  }
  fs::rename(tmp, zip, ec);
  if (ec) {
    DeleteWorkFile(tmp);
    return kZgRenameFailed;
  }
  return 0;
}

std::int32_t Send(const ZgXferCtx& c, int slot, const fs::path& zip) {
  return c.lan ? c.device->LSetZgSetupData(zip.string(), 0, 0)
               : c.device->SetZgSetupData(zip.string(), static_cast<std::int16_t>(slot), 0, 0);
}

// Packs the package members into `zip` in their order; false when packing
// failed (nothing is to be sent then).
bool Pack(const fs::path& t, const fs::path& zip, const PackageFiles& files) {
  std::vector<fs::path> paths;
  bool ok = true;
  for (const MemberName& m : kMembers) {
    const std::optional<Bytes>& b = files.*m.field;
    if (!b) continue;
    const fs::path p = t / m.name;
    if (!WriteSecretFile(p, AsText(*b))) ok = false;
    paths.push_back(p);
  }
  ok = ok && ZipFiles(zip, paths);
  for (const fs::path& p : paths) DeleteWorkFile(p);
  if (!ok) DeleteWorkFile(zip);
  return ok;
}

// After a successful decryption the package's public key becomes the slot's.
void KeepPublicKey(const fs::path& t, int slot) {
  const fs::path key = t / "id_rsa.pub";
  const fs::path perSlot = t / ("id_rsa" + SlotDigits2(slot) + ".pub");
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(key, ec))) return;
  if (!fs::exists(fs::symlink_status(perSlot, ec))) fs::rename(key, perSlot, ec);
}

std::int32_t AgreeKey(const ZgXferCtx& c, int slot, std::int32_t& key) {
  return c.lan ? c.device->LGetCipherKey(key) : c.device->CGetCipherKey(key, static_cast<std::int16_t>(slot));
}

// The journal of a code-81 slot from the board into `journal`.
std::int32_t ReceiveJournal(const ZgXferCtx& c, int slot, JournalKeyEntry& journal) {
  std::int32_t key = 0;
  std::int32_t r = AgreeKey(c, slot, key);
  if (r != 0) return r;
  const fs::path coded = c.tempDir / "CodedJTS.bin";
  DeleteWorkFile(coded);
  r = c.lan ? c.device->LRecvJTSFile(coded.string())
            : c.device->CRecvJTSFile(coded.string(), static_cast<std::int16_t>(slot));
  Bytes sealed;
  const bool got = r == 0 && Slurp(coded, sealed);
  DeleteWorkFile(coded);
  DeleteWorkFile(c.tempDir / "JTS.tmp");
  if (r != 0) return r;
  Bytes plain;
  bool opened = false;
  // The key derivation is slow on purpose: off the window's thread.
  if (got)
    RunSlowWork([&] {
      opened = AesCryptDecrypt(sealed.data(), sealed.size(), JournalTransferPassword(key), plain) == AesCryptStatus::Ok;
    });
  if (!opened) return kZgDecryptText;
  ReadJtsText(journal, AsText(plain));
  WipeSecret(plain);
  return 0;
}

// The journal of a code-81 slot to the board; nothing is sent when it
// cannot be encrypted.
std::int32_t SendJournal(const ZgXferCtx& c, int slot, const JournalKeyEntry& journal) {
  std::int32_t key = 0;
  std::int32_t r = AgreeKey(c, slot, key);
  if (r != 0) return r;
  std::string text = JtsText(journal);
  Bytes plain(text.begin(), text.end());
  WipeSecret(text);
  Bytes sealed;
  bool ok = false;
  // The key derivation is slow on purpose: off the window's thread.
  RunSlowWork([&] { ok = AesCryptEncrypt(plain, JournalTransferPassword(key), sealed) == AesCryptStatus::Ok; });
  WipeSecret(plain);
  if (!ok || sealed.size() > kMaxJournal) return kZgEncryptText;
  const fs::path coded = c.tempDir / "CodedJTS.bin";
  if (!WriteSecretFile(coded, AsText(sealed))) return kZgEncryptText;
  r = c.lan ? c.device->LSendJTSFile(coded.string())
            : c.device->CSendJTSFile(coded.string(), static_cast<std::int16_t>(slot));
  DeleteWorkFile(coded);
  DeleteWorkFile(c.tempDir / "JTS.tmp");
  return r;
}

ZgDecryptOptions DecryptOptions(const ZgXferCtx& c, ZgVariant v) {
  ZgDecryptOptions o;
  o.variant = v;
  o.fixedPassword = c.fixedPassword;
  if (v == ZgVariant::Tls) o.askPassword = c.askPassword;
  return o;
}

// ---- TLS ------------------------------------------------------------------

fs::path TlsArchiveName(const ZgXferCtx& c, int slot) {
  return c.tempDir / ("ExParamete" + SlotHexDigit(slot) + ".zip");
}

// Reads the certificate texts a fresh folder received and removes them.
bool TakeCertTexts(const CertFolders& f, ZtlsExtRecord& rec) {
  bool ok = true;
  auto take = [&ok](const fs::path& p, auto&& read) {
    Bytes b;
    if (Slurp(p, b)) ok = read(AsText(b)) && ok;
    DeleteWorkFile(p);
  };
  take(f.rcert / "CRL.txt", [&](std::string_view t) { return ReadCrlText(rec, t); });
  take(f.scert1 / "CipherSuites.txt", [&](std::string_view t) { return ReadCipherSuitesText(rec, 1, t); });
  take(f.scert2 / "CipherSuites.txt", [&](std::string_view t) { return ReadCipherSuitesText(rec, 2, t); });
  return ok;
}

// The TLS package of `archive` (already under its slot name) into the slot.
std::int32_t ReadTlsArchive(const ZgXferCtx& c, int slot, const fs::path& archive) {
  const auto s = static_cast<std::size_t>(slot);
  const CertFolders folders = CertFoldersOf(c.certRoot, slot);
  PackageFiles files;
  ZgCryptStateEntry crypt = (*c.crypt)[s];
  // The files are written and read off the window's thread (its questions,
  // the passwords of parameter mode, stay on it).
  std::int32_t r = kZgNoText;
  RunSlowWork([&] {
    r = UnpackPackage(c.tempDir, archive, true, files) ? 0 : WhenFolderRefusesWrites(c.tempDir, c.tempDir, kZgNoText);
  });
  bool decrypted = false;
  if (r == 0) r = ZgDecrypt(crypt, files, DecryptOptions(c, ZgVariant::Tls), decrypted);

  ZtlsExtRecord rec = c.data->ztls[s];
  if (r == 0) {
    InitExpParamTlsRecord(rec);
    if (files.system && !ReadTlsParamText(rec, AsText(*files.system))) r = kZgNoText;
  }
  // The slot's certificate folder is made afresh beside it from the
  // package's archive (the empty tree without one) and takes the folder's
  // place, whole, only when the whole package was read: the folder then
  // holds what the device sent and nothing else. The fresh folder is
  // private and held by this process while it is filled; what a killed read
  // left beside it goes first. Certificates that do not fit (a full disk)
  // are told with the slot's folder and the cause, not as a fault of the
  // package.
  RunSlowWork([&] {
    if (r != 0) return;
    RemoveLeftoverCertFolders(c.certRoot);
    const FreshFolder held(folders.slot);
    const fs::path& fresh = held.path();
    const auto unwritten = [&](std::int32_t failed) { return WhenFolderRefusesWrites(c.certRoot, folders.slot, failed); };
    if (fresh.empty()) r = unwritten(kZgCertFolder);
    if (r == 0 && files.cert) {
      std::vector<std::string> members;
      if (CheckCertArchive(*files.cert, members) != CertArchiveCheck::Ok) r = kZgNoText;
      else if (!ExtractCertArchive(*files.cert, members, fresh)) r = unwritten(kZgNoText);
      else if (!TakeCertTexts(CertFoldersIn(fresh), rec)) r = kZgNoText;
    }
    if (r == 0 && !MakeUnitCertFolder(CertFoldersIn(fresh), c.certRoot)) r = unwritten(kZgCertFolder);
    if (r == 0 && !ReplaceFolder(folders.slot, fresh)) r = kZgCertFolder;
  });
  if (r == 0) {
    c.data->ztls[s] = std::move(rec);
    (*c.crypt)[s] = crypt;
  }
  Wipe(files);
  RunSlowWork([&] {
    if (r == 0) KeepPublicKey(c.tempDir, slot);
    DeletePackageFiles(c.tempDir, slot, TlsCertFolders{folders.rcert, folders.scert1, folders.scert2});
  });
  return r;
}

// The slot's TLS package into "ExParameteTemp.zip" in Temp.
std::int32_t BuildTlsPackage(const ZgXferCtx& c, int slot, const fs::path& zip) {
  const auto s = static_cast<std::size_t>(slot);
  const ZtlsExtRecord& rec = c.data->ztls[s];
  const CertFolders folders = CertFoldersOf(c.certRoot, slot);
  RemoveLeftoverCertFolders(c.certRoot);
  MakeUnitCertFolder(folders, c.certRoot);

  std::string text, crl, suites;
  WriteTlsParamText(text, rec, false, true);
  WriteCrlText(crl, rec, false);
  WriteCipherSuitesText(suites, rec, false);
  const auto bytes = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
  const std::vector<ArchiveMember> generated{{"Rcert/CRL.txt", bytes(crl)},
                                             {"Scert/" + ScertName(1) + "/CipherSuites.txt", bytes(suites)},
                                             {"Scert/" + ScertName(2) + "/CipherSuites.txt", bytes(suites)}};
  std::vector<ArchiveMember> members;
  if (!CollectCertMembers(folders, generated, members)) return kZgNoText;
  std::vector<std::pair<std::string, Bytes>> entries;
  for (ArchiveMember& m : members) entries.emplace_back(std::move(m.name), std::move(m.bytes));
  Bytes cert;
  if (ZipWriteBuffer(entries, cert) != ZipError::None) return kZgNoText;

  PackageFiles files;
  files.system = bytes(text);
  WipeSecret(text);
  files.cert = std::move(cert);
  bool encrypted = false;
  std::int32_t r = ZgEncrypt((*c.crypt)[s], files, ZgVariant::Tls, c.fixedPassword, encrypted);
  if (r == 0 && !Pack(c.tempDir, zip, files)) r = kZgNoText;
  Wipe(files);
  return r;
}

// The same off the window's thread: the slot's certificates read, the
// package encrypted and written (the records only read meanwhile).
std::int32_t BuildTlsPackageOffThread(const ZgXferCtx& c, int slot, const fs::path& zip) {
  std::int32_t r = kZgNoText;
  RunSlowWork([&] { r = BuildTlsPackage(c, slot, zip); });
  return r;
}

void DeleteTlsWorkFiles(const ZgXferCtx& c) {
  for (const char* n : {"encrypt.pwd", "access.pwd", "system.conf", "ExParameteTemp.zip", "cert.zip"})
    DeleteWorkFile(c.tempDir / n);
}

void StartTlsWrite(const ZgXferCtx& c, int slot) {
  for (const fs::path& p : {c.tempDir / "ExParameteTemp.zip", TlsArchiveName(c, slot), c.tempDir / "cert.zip"})
    DeleteWorkFile(p);
}

void StartTlsRead(const ZgXferCtx& c, int slot) {
  DeleteWorkFile(c.tempDir / ("id_rsa" + SlotDigits2(slot) + ".pub"));
  for (const char* n : {"id_rsa.pub", "system.conf", "encrypt.pwd", "access.pwd", "cert.zip"})
    DeleteWorkFile(c.tempDir / n);
  DeleteWorkFile(TlsArchiveName(c, slot));
}

}  // namespace

std::int32_t ZtcpReadPackage(const ZgXferCtx& c, int slot, int code) {
  if (!Valid(c, slot)) return kDeviceApiUnavailable;
  if (!PrepareTempFolder(c.tempDir)) return kErrTempFolder;  // nothing goes into a Temp not made private
  const fs::path& t = c.tempDir;
  const auto s = static_cast<std::size_t>(slot);
  DeleteWorkFile(t / ("id_rsa" + SlotDigits2(slot) + ".pub"));
  for (const char* n : {"id_rsa.pub", "ExParamete.cfg5", "system.conf", "encrypt.pwd", "access.pwd", "ExParamete.zip"})
    DeleteWorkFile(t / n);

  const fs::path zip = t / "ExParamete.zip";
  std::int32_t r = Receive(c, slot, zip);
  if (r != 0) return r;
  PackageFiles files;
  // The files are written and read off the window's thread.
  RunSlowWork([&] {
    r = UnpackPackage(t, zip, false, files) ? 0 : kZgNoText;
    DeleteWorkFile(zip);
  });

  ZgCryptStateEntry crypt = (*c.crypt)[s];
  bool decrypted = false;
  if (r == 0 && code != kCodeCustom) r = ZgDecrypt(crypt, files, DecryptOptions(c, ZgVariant::Tcp), decrypted);

  // The records take the package only whole.
  ZtcpExtRecord rec = c.data->ztcp[s];
  JournalKeyEntry journal = c.data->journal[s];
  std::vector<std::string> cus = c.data->cusText[s];
  if (r == 0 && code == kCodeCustom) {
    if (files.system) cus = CusTextLines(AsText(*files.system));
  } else if (r == 0) {
    LoadExpParamText(rec, AsText(*files.system));
    journal = JournalKeyEntry{};
    if (code == kCodeJournal) r = ReceiveJournal(c, slot, journal);
  }
  Wipe(files);
  if (r != 0) {
    DeleteWorkFile(t / "id_rsa.pub");
    return r;
  }
  c.data->ztcp[s] = std::move(rec);
  c.data->journal[s] = std::move(journal);
  c.data->cusText[s] = std::move(cus);
  (*c.crypt)[s] = crypt;
  RunSlowWork([&] {
    if (code != kCodeCustom) KeepPublicKey(t, slot);
    DeleteWorkFile(t / "id_rsa.pub");
  });
  return 0;
}

std::int32_t ZtcpWritePackage(const ZgXferCtx& c, int slot, int code) {
  if (!Valid(c, slot)) return kDeviceApiUnavailable;
  if (!PrepareTempFolder(c.tempDir)) return kErrTempFolder;  // nothing goes into a Temp not made private
  const fs::path& t = c.tempDir;
  const auto s = static_cast<std::size_t>(slot);
  const fs::path zip = t / "ExParameteTemp.zip";
  DeleteWorkFile(zip);
  DeleteWorkFile(t / "ExParamete.zip");

  std::string text;
  if (code == kCodeCustom) {
    WriteCusText(text, c.data->cusText[s], false);
    if (c.setup) c.setup->RestartRequest[kSetupSlotCount] = kFlagSet;
  } else {
    WriteExpParamText(text, c.data->ztcp[s], false);
  }
  PackageFiles files;
  files.system = Bytes(text.begin(), text.end());
  WipeSecret(text);
  bool encrypted = false;
  std::int32_t r = ZgEncrypt((*c.crypt)[s], files, ZgVariant::Tcp, c.fixedPassword, encrypted);
  // The files are written off the window's thread.
  if (r == 0) RunSlowWork([&] { r = Pack(t, zip, files) ? 0 : kZgNoText; });
  Wipe(files);
  if (r != 0) return r;  // nothing is sent
  r = Send(c, slot, zip);
  RunSlowWork([&] {
    for (const char* n : {"encrypt.pwd", "access.pwd", "system.conf", "ExParameteTemp.zip"}) DeleteWorkFile(t / n);
  });
  if (r != 0) return r;
  if (code == kCodeCustom && c.setup) c.setup->RestartRequest[s] = kFlagSet;
  if (code != kCodeJournal) return 0;
  return SendJournal(c, slot, c.data->journal[s]);
}

std::int32_t ZtlsReadPackage(const ZgXferCtx& c, int slot) {
  if (!Valid(c, slot)) return kDeviceApiUnavailable;
  if (!PrepareTempFolder(c.tempDir)) return kErrTempFolder;  // nothing goes into a Temp not made private
  StartTlsRead(c, slot);
  const fs::path zip = TlsArchiveName(c, slot);
  const std::int32_t r = Receive(c, slot, zip);
  if (r != 0) return r;
  return ReadTlsArchive(c, slot, zip);
}

std::int32_t ZtlsWritePackage(const ZgXferCtx& c, int slot) {
  if (!Valid(c, slot)) return kDeviceApiUnavailable;
  if (!PrepareTempFolder(c.tempDir)) return kErrTempFolder;  // nothing goes into a Temp not made private
  StartTlsWrite(c, slot);
  const fs::path zip = c.tempDir / "ExParameteTemp.zip";
  std::int32_t r = BuildTlsPackageOffThread(c, slot, zip);
  if (r == 0) r = Send(c, slot, zip);
  RunSlowWork([&] { DeleteTlsWorkFiles(c); });
  return r;
}

std::int32_t ZtlsReadArchive(const ZgXferCtx& c, int slot, const fs::path& archive) {
  if (c.data == nullptr || c.crypt == nullptr || slot < 0 || slot >= kZgSlotCount) return kZgNoText;
  if (!PrepareTempFolder(c.tempDir)) return kErrTempFolder;  // nothing goes into a Temp not made private
  StartTlsRead(c, slot);
  Bytes bytes;
  const fs::path zip = TlsArchiveName(c, slot);
  if (!Slurp(archive, bytes) || !WriteSecretFile(zip, AsText(bytes))) return kZgNoText;
  return ReadTlsArchive(c, slot, zip);
}

std::int32_t ZtlsMakeArchive(const ZgXferCtx& c, int slot, std::vector<std::uint8_t>& archive) {
  if (c.data == nullptr || c.crypt == nullptr || slot < 0 || slot >= kZgSlotCount) return kZgNoText;
  if (!PrepareTempFolder(c.tempDir)) return kErrTempFolder;  // nothing goes into a Temp not made private
  StartTlsWrite(c, slot);
  const fs::path zip = c.tempDir / "ExParameteTemp.zip";
  std::int32_t r = BuildTlsPackageOffThread(c, slot, zip);
  if (r == 0 && !Slurp(zip, archive)) r = kZgNoText;
  DeleteTlsWorkFiles(c);
  return r;
}

std::int32_t ZgTestRecv(const ZgXferCtx& c) {
  if (c.device == nullptr) return kDeviceApiUnavailable;
  if (!PrepareTempFolder(c.tempDir)) return kErrTempFolder;  // nothing goes into a Temp not made private
  const std::string tmp = (c.tempDir / "ExParamete.tmp").string();
  return c.lan ? c.device->LGetZgSetupData(tmp, 0, 0) : c.device->GetZgSetupData(tmp, kTestSlot, 0, 0);
}

std::int32_t ZgTestSend(const ZgXferCtx& c) {
  if (c.device == nullptr) return kDeviceApiUnavailable;
  if (!PrepareTempFolder(c.tempDir)) return kErrTempFolder;  // nothing goes into a Temp not made private
  const std::string tmp = (c.tempDir / "ExParamete.tmp").string();
  return c.lan ? c.device->LSetZgSetupData(tmp, 0, 0) : c.device->SetZgSetupData(tmp, kTestSlot, 0, 0);
}

}  // namespace kiptel
