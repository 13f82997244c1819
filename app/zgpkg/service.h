// The Zengin package services of the running program: the implementations
// of ZtcpPackageService, ZtlsPackageService, CusPackageService and
// CopyPackageHooks (app/services/ui_services.h) over the program-wide
// package records.
//
// Where things live (what a Zengin editor reads and writes)
//   ZgPkg() (record.h)    ztcp[slot]      ZtcpExtRecord: in_opt, in_auth, out_remote tables
//                         ztls[slot]      ZtlsExtRecord: TLS settings, CRLs, suites, remotes
//                         journal[slot]   JournalKeyEntry: journal cipher key and FTP logins (code 81)
//                         cusText[slot]   the custom-protocol text (code 82), one entry per line
//                         ZtcpTabFlag[slot]
//   App().ZgCryptState[slot] (appstate.h)  the encryption state: Mode and the
//                         user's passwords set by the options menu's dialogs,
//                         State and the package's passwords set by a read
//   CertFoldersOf(App().paths.CertDir, slot) (certdir.h)  the slot's certificate folders
// An editor changes the records in place and marks the slot modified
// (SlotModified); while the slot's State is 4 or 5 (ZgUnderAccessControl)
// the TCP/IP editor neither shows nor takes over the IDs and passwords of
// its authentication and remote tables. The records reach the device, the
// setup files and the parameter files only through the services below.
//
// Work files lie in App().paths.TempDir, companion files beside a ".cfg5"
// setup file ("base-encryptNN.pwd", "base-accessNN.pwd", "base-systemNN.conf",
// base being the file's name without its final ".cfg5"). No Qt; GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/ui_services.h"
#include "app/zgpkg/xfer.h"

namespace kiptel {

// The companion of `role` ("system", "encrypt", "access") of slot `slot`
// beside a setup file, with `ext` (".conf" or ".pwd"); empty when the setup
// file's extension is not "cfg5" (in any case) or its base name is empty.
std::filesystem::path CompanionPath(const std::filesystem::path& setupFile, const char* role, int slot,
                                    const char* ext);

// The transfer context of the running program (device, connection kind,
// folders, records, App().ZgCryptState, the fixed package password).
ZgXferCtx ProgramXferCtx();

// The result of ReadSetupFilePackage when a companion file is there but
// cannot be read, or holds what cannot be decrypted (empty, cut short, no
// encrypted file, a password that does not open it): its box, naming the
// file and the cause, has been shown; the slot keeps its package.
inline constexpr std::int32_t kZgCompanionUnreadable = -2;

// The journal cipher key of a slot as typed (GetCipherKey); empty when none.
std::string GetCipherKey(std::int16_t slot);

class ZtcpPackage final : public ZtcpPackageService {
 public:
  std::int32_t DataKobReadExp(std::int16_t slot) override;
  std::int32_t DataKobWriteExp(std::int16_t slot) override;
  void DefaultExpansionZTCP(std::int16_t slot) override;
  void com34clr_slot(std::int16_t slot) override;
  std::int16_t WriteExpParam(std::string& out, std::int16_t slot, bool crlf) override;
  std::int32_t SetupFilePackage(std::int16_t slot, const std::filesystem::path& setupFile, std::string& section,
                                std::vector<SetupSideFile>& side) override;
  std::int32_t ReadSetupFilePackage(std::int16_t slot, const std::vector<std::vector<std::string>>& items,
                                    const std::filesystem::path& setupFile) override;
  std::string SetupFileTextRefusal(std::int16_t slot, const std::vector<std::vector<std::string>>& items) override;
  std::filesystem::path GetFnId_rsa(std::int16_t slot) override;
  bool CipherKeyText(std::string& out) override;
  void ReadCipherKeyText(std::string_view text) override;
  std::string JtsText(std::int16_t slot) override;
  void ReadJtsText(std::int16_t slot, std::string_view text) override;
  std::int32_t ReadExpParamText(std::int16_t slot, std::string_view text) override;
  std::int32_t TestRecv() override;
  std::int32_t TestSend() override;
};

class ZtlsPackage final : public ZtlsPackageService {
 public:
  std::int32_t DataKobReadExp(std::int16_t slot) override;
  std::int32_t DataKobWriteExp(std::int16_t slot) override;
  void DefaultExpansionZtls(std::int16_t slot) override;
  void InitExpParamTlsSlot(std::int16_t slot) override;
  std::int16_t WriteExpParam(std::string& out, std::int16_t slot, bool crlf, bool setupFile) override;
  std::int32_t ReadSetupFileTls(std::int16_t slot, const std::vector<std::vector<std::string>>& items) override;
  std::string SetupFileTextRefusal(std::int16_t slot, const std::vector<std::vector<std::string>>& items) override;
  std::int32_t ReadPackageArchive(std::int16_t slot, const std::filesystem::path& archive) override;
  std::int32_t MakePackageArchive(std::int16_t slot, std::vector<std::uint8_t>& archive) override;
  std::string MissingCertificatesText(std::int16_t slot) override;
  void MakeCertificateFolder() override;
  CertExit AskDeleteCertificateFolder() override;
  void DeleteCertificateFolder() override;
};

class CusPackage final : public CusPackageService {
 public:
  std::int16_t WriteExpParamCus(std::string& out, std::int16_t slot, bool crlf) override;
  std::vector<std::string> CusText(std::int16_t slot) override;
  void ReadCusText(std::int16_t slot, std::string_view text) override;
  void ClearCusText(std::int16_t slot) override;
};

// The slot copy's package extras over ZgPkg().
class ZgCopyHooks final : public CopyPackageHooks {
 public:
  void CopyZtcpExt(int src, int dst) override;
  void CopyJournalKeys(int src, int dst) override;
  void ClearJournalKeys(int dst) override;
  void CopyCusText(int src, int dst) override;
  void CopyZtlsExt(int src, int dst) override;
  void CopyChannelInOpt(int slot, int s, int t) override;
};

// Installs the program's instances into Ui() (ztcp, ztls, cus, copyHooks).
void InstallZgPackageServices();

}  // namespace kiptel
