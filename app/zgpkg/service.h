// The Zengin package services the core reaches through Ui().ztcp, Ui().ztls
// and Ui().cus, over the program-wide package records (record.h).
//
// Principles of operation
//   The record and text procedures work on ZgPkg(); work files lie in
//   App().paths.TempDir, companion files beside a ".cfg5" setup file. The
//   companion base is the setup file's name without its final ".cfg5", so a
//   folder name that happens to contain ".cfg5" never moves the companions
//   elsewhere. No Qt; GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

#include "app/services/ui_services.h"

namespace kiptel {

// The companion of `role` ("system", "encrypt", "access") of slot `slot`
// beside a setup file, with `ext` (".conf" or ".pwd"); empty when the setup
// file's extension is not exactly "cfg5" or its base name is empty.
std::filesystem::path CompanionPath(const std::filesystem::path& setupFile, const char* role, int slot,
                                    const char* ext);

class ZtcpPackage final : public ZtcpPackageService {
 public:
  std::int16_t DataKobReadExp(std::int16_t slot) override;
  std::int32_t DataKobWriteExp(std::int16_t slot) override;
  void DefaultExpansionZTCP(std::int16_t slot) override;
  std::int16_t WriteExpParam(std::string& out, std::int16_t slot, bool crlf) override;
  std::int16_t ReadCom3Data(std::int16_t slot, std::istream& in) override;
  std::int16_t ReadCom4Data(std::int16_t slot, std::istream& in) override;
  std::int16_t PerseCom3And4Data(std::int16_t slot, const std::vector<std::string>& fields) override;
  std::int16_t PerseCom4Data(std::int16_t slot, const std::vector<std::string>& fields,
                             std::int16_t version) override;
  std::int16_t ZG_DEL_sys(const std::filesystem::path& setupFile, std::int16_t slot) override;
  std::int32_t ZG_Encrypt_proc(std::int16_t slot, const std::filesystem::path& setupFile,
                               std::array<std::string, 3>& names) override;
  std::int32_t ZG_Decrypt_proc(std::int16_t slot, const std::filesystem::path& setupFile) override;
  std::filesystem::path GetFnId_rsa(std::int16_t slot) override;
  std::int16_t WriteCipherKeyFile(const std::filesystem::path& path) override;
  std::int16_t ReadCipherKeyFile(const std::filesystem::path& path) override;
  void WriteJTSFile(const std::filesystem::path& path, std::int16_t slot) override;
  void ReadJTSFile(const std::filesystem::path& path, std::int16_t slot) override;
  void com34clr() override;
  void com34clr_slot(std::int16_t slot) override;
};

class ZtlsPackage final : public ZtlsPackageService {
 public:
  std::int16_t DataKobReadExp(std::int16_t slot) override;
  std::int32_t DataKobWriteExp(std::int16_t slot) override;
  void DefaultExpansionZtls(std::int16_t slot) override;
  void InitExpParamTlsSlot(std::int16_t slot) override;
  void InitExpParamTls() override;
  std::int16_t WriteExpParam(std::string& out, std::int16_t slot, bool crlf, bool setupFile) override;
  std::int16_t DeleteUnitCertFolder(std::int16_t slot) override;
};

class CusPackage final : public CusPackageService {
 public:
  std::int16_t WriteExpParamCus(std::string& out, std::int16_t slot, bool crlf) override;
};

// Reads the lines of a custom-protocol text into the slot's custom text.
void ReadCusData(std::int16_t slot, std::istream& in);

// Installs the program's instances into Ui() (ztcp, ztls, cus).
void InstallZgPackageServices();

}  // namespace kiptel
