#include "app/zgpkg/crypt.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/zgpkg/service.h"
#include "app/zgpkg/temp.h"
#include "app/zgpkg/text.h"
#include "platform/aescrypt.h"

namespace kiptel {
namespace fs = std::filesystem;
namespace {

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(fs::symlink_status(p, ec));
}

// Wipes a buffer that held a secret.
void Wipe(std::vector<std::uint8_t>& v) {
  volatile std::uint8_t* p = v.data();
  for (std::size_t i = 0; i < v.size(); ++i) p[i] = 0;
  v.clear();
}

bool DecryptFile(const fs::path& file, std::string_view password, std::vector<std::uint8_t>& plain) {
  if (!IsFile(file)) return false;
  return AesCryptDecryptFromFile(file, password, plain) == AesCryptStatus::Ok;
}

std::string FirstLine(const std::vector<std::uint8_t>& bytes) {
  std::string s(bytes.begin(), bytes.end());
  const std::size_t end = s.find_first_of("\r\n");
  if (end != std::string::npos) s.resize(end);
  return s;
}

bool EncryptTo(const fs::path& target, std::string_view plain, std::string_view password) {
  std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
  const bool ok = AesCryptEncryptToFile(bytes, password, target) == AesCryptStatus::Ok;
  Wipe(bytes);
  return ok;
}

struct Sources {
  fs::path encryptPwd, accessPwd, systemConf;
};

}  // namespace

std::int32_t ZgDecryptPackage(ZgCryptStateEntry& st, ZtcpExtRecord& rec, const fs::path& tempDir,
                              const fs::path& setupFile, int slot) {
  const bool fromSetup = !setupFile.empty();
  Sources src{.encryptPwd = tempDir / "encrypt.pwd", .accessPwd = tempDir / "access.pwd",
              .systemConf = tempDir / "system.conf"};
  if (fromSetup) {
    src = {.encryptPwd = CompanionPath(setupFile, "encrypt", slot, ".pwd"),
           .accessPwd = CompanionPath(setupFile, "access", slot, ".pwd"),
           .systemConf = CompanionPath(setupFile, "system", slot, ".conf")};
  }
  std::int32_t code = kZgNoText;
  int pattern = 0;
  if (!fromSetup && !IsFile(src.systemConf)) {
    pattern = -1;
  } else {
    if (IsFile(src.encryptPwd)) pattern = 1;
    if (IsFile(src.accessPwd)) {
      if (pattern == 1) {
        pattern = 2;
      } else {
        pattern = -1;
        code = kZgAccessWithoutPassword;
      }
    }
  }

  if (pattern == -1) {
    st.State = 0;
  } else if (pattern == 0) {
    st.State = 1;  // plain package
    code = 0;
  } else if (st.Mode == 0) {
    st.State = 0;
    code = kZgNoPasswordMode;
  } else {
    st.State = 0;
    std::vector<std::uint8_t> buf;
    std::string pkgAuth, pkgAccess;
    code = 0;
    if (!DecryptFile(src.encryptPwd, kZgFixedPassword, buf)) code = kZgDecryptEncPwd;
    if (code == 0) pkgAuth = FirstLine(buf);
    Wipe(buf);
    if (code == 0 && pattern == 2) {
      if (!DecryptFile(src.accessPwd, pkgAuth, buf)) code = kZgDecryptAccPwd;
      if (code == 0) pkgAccess = FirstLine(buf);
      Wipe(buf);
    }
    if (code == 0) {
      st.PkgAuthPw = pkgAuth;
      if (pattern == 2) st.PkgAccessPw = pkgAccess;
      if (pkgAuth != st.AuthPw) code = kZgPasswordMismatch;
    }
    if (code == 0 && !DecryptFile(src.systemConf, pkgAuth, buf)) code = kZgDecryptText;
    if (code == 0) {
      const std::string text(buf.begin(), buf.end());
      if (!fromSetup && !WriteSecretFile(tempDir / "system.conf", text)) code = kZgDecryptText;
      if (code == 0) {
        LoadExpParamText(rec, text);
        if (pattern == 1) {
          st.State = 2;
        } else if (st.Mode == 1) {
          st.State = 4;
        } else {
          st.State = pkgAccess == st.AccessPw ? 3 : 5;
        }
      }
    }
    Wipe(buf);
  }

  // Clean-up.
  for (const char* n : {"encrypt.tmp", "access.tmp", "system.tmp"}) DeleteWorkFile(tempDir / n);
  const fs::path idRsa = tempDir / "id_rsa.pub";
  if (!fromSetup) {
    if (code != 0) {
      DeleteWorkFile(idRsa);
    } else if (IsFile(idRsa)) {
      const fs::path perSlot = tempDir / ("id_rsa" + SlotDigits2(slot) + ".pub");
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(perSlot, ec))) fs::rename(idRsa, perSlot, ec);
    }
    DeleteWorkFile(tempDir / "encrypt.pwd");
    DeleteWorkFile(tempDir / "access.pwd");
  } else {
    for (const char* n : {"encrypt.pwd", "access.pwd", "system.conf", "id_rsa.pub"}) DeleteWorkFile(tempDir / n);
  }
  return code;
}

std::int32_t ZgEncryptPackage(const ZgCryptStateEntry& st, const ZtcpExtRecord& rec, const fs::path& tempDir,
                              const fs::path& setupFile, int slot, std::array<std::string, 3>& names) {
  const bool toSetup = !setupFile.empty();
  names = {};
  int kind = 0;
  if (st.Mode == 1) kind = st.State <= 3 ? 1 : 2;
  if (st.Mode == 2) kind = st.State <= 3 ? 3 : 2;
  if (kind == 0) return 0;

  Sources dst{.encryptPwd = tempDir / "encrypt.pwd", .accessPwd = tempDir / "access.pwd",
              .systemConf = tempDir / "system.conf"};
  if (toSetup) {
    dst = {.encryptPwd = CompanionPath(setupFile, "encrypt", slot, ".pwd"),
           .accessPwd = CompanionPath(setupFile, "access", slot, ".pwd"),
           .systemConf = CompanionPath(setupFile, "system", slot, ".conf")};
    if (dst.systemConf.empty()) return kZgNoText;
  }
  // Order of the names: package text, password file, access file.
  names = {dst.systemConf.string(), dst.encryptPwd.string(), dst.accessPwd.string()};

  std::int32_t code = 0;
  std::string text;
  if (toSetup) {
    WriteExpParamText(text, rec, true);
  } else {
    // The caller's plain text: a few hundred KiB at most.
    std::error_code ec;
    if (!IsFile(dst.systemConf) || fs::file_size(dst.systemConf, ec) > (8u << 20)) {
      code = kZgNoText;
    } else {
      std::ifstream in(dst.systemConf, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (!in.good() && !in.eof()) code = kZgNoText;
    }
  }
  if (code == 0 && !EncryptTo(dst.systemConf, text, st.AuthPw)) code = kZgEncryptText;
  if (code == 0 && !EncryptTo(dst.encryptPwd, st.AuthPw, kZgFixedPassword)) code = kZgEncryptEncPwd;
  if (code == 0) {
    if (kind == 1) {
      names[2].clear();
      if (toSetup) DeleteWorkFile(dst.accessPwd);
    } else {
      const std::string& access = kind == 2 ? st.PkgAccessPw : st.AccessPw;
      if (!EncryptTo(dst.accessPwd, access, st.AuthPw)) code = kZgEncryptAccPwd;
    }
  }
  std::fill(text.begin(), text.end(), '\0');

  for (const char* n : {"encrypt.tmp", "access.tmp", "system.tmp"}) DeleteWorkFile(tempDir / n);
  if (toSetup) {
    for (const char* n : {"encrypt.pwd", "access.pwd", "system.conf"}) DeleteWorkFile(tempDir / n);
  }
  if (code != 0) {
    for (const char* n : {"encrypt.pwd", "access.pwd", "system.conf", "id_rsa.pub"}) DeleteWorkFile(tempDir / n);
    names = {};
  }
  return code;
}

}  // namespace kiptel
