#include "app/zgpkg/service.h"

#include "app/services/appstate.h"
#include "app/services/device_api.h"
#include "app/setupdata/slot_state.h"
#include "app/zgpkg/crypt.h"
#include "app/zgpkg/record.h"
#include "app/zgpkg/temp.h"
#include "app/zgpkg/text.h"
#include "app/zgpkg/xfer.h"

namespace kiptel {
namespace fs = std::filesystem;
namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < kZgSlotCount; }

ZtcpExtRecord* Ztcp(int slot) { return ValidSlot(slot) ? &ZgPkg().ztcp[static_cast<std::size_t>(slot)] : nullptr; }

}  // namespace

fs::path CompanionPath(const fs::path& setupFile, const char* role, int slot, const char* ext) {
  const std::string name = setupFile.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.compare(dot + 1, std::string::npos, "cfg5") != 0) return {};
  return setupFile.parent_path() / (name.substr(0, dot) + "-" + role + SlotDigits2(slot) + ext);
}

// ---- Zengin TCP/IP ---------------------------------------------------------------

namespace {
ZgXferCtx ProgramXferCtx() {
  return ZgXferCtx{Device(), App().ConnIsLan != 0, App().paths.TempDir, &ZgPkg(), &Setup()};
}
int SlotCode(int slot) { return App().ini.SlotTable[static_cast<std::size_t>(slot)].itejun; }
}  // namespace

std::int16_t ZtcpPackage::DataKobReadExp(std::int16_t slot) {
  if (!ValidSlot(slot)) return static_cast<std::int16_t>(kDeviceApiUnavailable);
  return static_cast<std::int16_t>(ZtcpReadPackage(ProgramXferCtx(), slot, SlotCode(slot)));
}

std::int32_t ZtcpPackage::DataKobWriteExp(std::int16_t slot) {
  if (!ValidSlot(slot)) return kDeviceApiUnavailable;
  return ZtcpWritePackage(ProgramXferCtx(), slot, SlotCode(slot));
}

void ZtcpPackage::DefaultExpansionZTCP(std::int16_t slot) { DefaultExpansionZtcpData(ZgPkg(), slot); }

std::int16_t ZtcpPackage::WriteExpParam(std::string& out, std::int16_t slot, bool crlf) {
  if (slot == 0 || !ValidSlot(slot)) return 0;
  WriteExpParamText(out, *Ztcp(slot), crlf);
  return 0;
}

std::int16_t ZtcpPackage::ReadCom3Data(std::int16_t slot, std::istream& in) {
  if (ZtcpExtRecord* r = Ztcp(slot)) kiptel::ReadCom3Data(*r, in);
  return 0;
}

std::int16_t ZtcpPackage::ReadCom4Data(std::int16_t slot, std::istream& in) {
  if (ZtcpExtRecord* r = Ztcp(slot)) kiptel::ReadCom4Data(*r, in);
  return 0;
}

std::int16_t ZtcpPackage::PerseCom3And4Data(std::int16_t slot, const std::vector<std::string>& fields) {
  if (ZtcpExtRecord* r = Ztcp(slot)) kiptel::PerseCom3And4Data(*r, fields);
  return 0;
}

std::int16_t ZtcpPackage::PerseCom4Data(std::int16_t slot, const std::vector<std::string>& fields,
                                        std::int16_t version) {
  if (ZtcpExtRecord* r = Ztcp(slot)) kiptel::PerseCom4Data(*r, fields, version);
  return 0;
}

std::int16_t ZtcpPackage::ZG_DEL_sys(const fs::path& setupFile, std::int16_t slot) {
  for (const auto& [role, ext] : {std::pair{"encrypt", ".pwd"}, {"access", ".pwd"}, {"system", ".conf"}}) {
    const fs::path p = CompanionPath(setupFile, role, slot, ext);
    if (!p.empty()) DeleteWorkFile(p);
  }
  return 0;
}

std::int32_t ZtcpPackage::ZG_Encrypt_proc(std::int16_t slot, const fs::path& setupFile,
                                          std::array<std::string, 3>& names) {
  names = {};
  if (!ValidSlot(slot)) return kZgNoText;
  const auto s = static_cast<std::size_t>(slot);
  return ZgEncryptPackage(ZgPkg().crypt[s], ZgPkg().ztcp[s], App().paths.TempDir, setupFile, slot, names);
}

std::int32_t ZtcpPackage::ZG_Decrypt_proc(std::int16_t slot, const fs::path& setupFile) {
  if (!ValidSlot(slot)) return kZgNoText;
  const auto s = static_cast<std::size_t>(slot);
  return ZgDecryptPackage(ZgPkg().crypt[s], ZgPkg().ztcp[s], App().paths.TempDir, setupFile, slot);
}

fs::path ZtcpPackage::GetFnId_rsa(std::int16_t slot) {
  return App().paths.TempDir / ("id_rsa" + SlotDigits2(slot) + ".pub");
}

std::int16_t ZtcpPackage::WriteCipherKeyFile(const fs::path& /*path*/) { return 0; }
std::int16_t ZtcpPackage::ReadCipherKeyFile(const fs::path& /*path*/) { return 0; }
void ZtcpPackage::WriteJTSFile(const fs::path& /*path*/, std::int16_t /*slot*/) {}
void ZtcpPackage::ReadJTSFile(const fs::path& /*path*/, std::int16_t /*slot*/) {}

void ZtcpPackage::com34clr() {
  const SetupState& s = Setup();
  for (int slot = 0; slot < kZgSlotCount; ++slot) {
    if (s.SlotSelected[static_cast<std::size_t>(slot)] == kFlagSet) com34clr_slot(static_cast<std::int16_t>(slot));
  }
}

void ZtcpPackage::com34clr_slot(std::int16_t slot) {
  if (ZtcpExtRecord* r = Ztcp(slot)) ClearZtcpRecord(*r);
}

// ---- Zengin TLS ------------------------------------------------------------------

std::int16_t ZtlsPackage::DataKobReadExp(std::int16_t /*slot*/) {
  return static_cast<std::int16_t>(kDeviceApiUnavailable);
}

std::int32_t ZtlsPackage::DataKobWriteExp(std::int16_t /*slot*/) { return kDeviceApiUnavailable; }

void ZtlsPackage::DefaultExpansionZtls(std::int16_t slot) { DefaultExpansionZtlsData(ZgPkg(), slot); }

void ZtlsPackage::InitExpParamTlsSlot(std::int16_t slot) {
  if (ValidSlot(slot)) InitExpParamTlsRecord(ZgPkg().ztls[static_cast<std::size_t>(slot)]);
}

void ZtlsPackage::InitExpParamTls() {
  const SetupState& s = Setup();
  for (int slot = 0; slot < kZgSlotCount; ++slot) {
    if (s.SlotSelected[static_cast<std::size_t>(slot)] == kFlagSet) InitExpParamTlsSlot(static_cast<std::int16_t>(slot));
  }
}

std::int16_t ZtlsPackage::WriteExpParam(std::string& /*out*/, std::int16_t /*slot*/, bool /*crlf*/,
                                        bool /*setupFile*/) {
  return 0;
}

std::int16_t ZtlsPackage::DeleteUnitCertFolder(std::int16_t /*slot*/) { return 0; }

// ---- custom protocol -------------------------------------------------------------

std::int16_t CusPackage::WriteExpParamCus(std::string& out, std::int16_t slot, bool crlf) {
  if (!ValidSlot(slot)) return 0;
  const auto& lines = ZgPkg().cusText[static_cast<std::size_t>(slot)];
  if (crlf) {
    out += "filever=2\r\n";
    for (const std::string& l : lines) {
      if (l.empty()) continue;
      out += l;
      out += "\r\n";
    }
    out += "filever=2\r\n";
  } else {
    for (const std::string& l : lines) {
      out += l;
      out += '\n';
    }
  }
  return 0;
}

void ReadCusData(std::int16_t slot, std::istream& in) {
  if (!ValidSlot(slot)) return;
  std::vector<std::string> lines;
  std::string line;
  while (ReadPackageLine(in, line)) lines.push_back(line);
  ZgPkg().cusText[static_cast<std::size_t>(slot)] = std::move(lines);
}

void InstallZgPackageServices() {
  static ZtcpPackage ztcp;
  static ZtlsPackage ztls;
  static CusPackage cus;
  Ui().ztcp = &ztcp;
  Ui().ztls = &ztls;
  Ui().cus = &cus;
}

}  // namespace kiptel
