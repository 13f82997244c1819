#include "app/zgpkg/crypt.h"

#include <algorithm>

#include "platform/aescrypt.h"

namespace kiptel {
namespace {

// The failure being reported, when a caller asked for it.
struct FailureNote {
  ZgDecryptFailure* to = nullptr;
  void Note(std::optional<Bytes> PackageFiles::*file, AesCryptStatus status, const Bytes& bytes) const {
    if (to == nullptr) return;
    to->file = file;
    to->status = status;
    to->bytes = bytes.size();
  }
};

AesCryptStatus Decrypt(const Bytes& in, const std::string& password, Bytes& out) {
  return AesCryptDecrypt(in.data(), in.size(), password, out);
}

bool Encrypt(const Bytes& in, const std::string& password, Bytes& out) {
  return AesCryptEncrypt(in, password, out) == AesCryptStatus::Ok;
}

// The first line of a decrypted password file (the whole file without one).
std::string FirstLine(const Bytes& bytes) {
  std::string s(bytes.begin(), bytes.end());
  const std::size_t end = s.find_first_of("\r\n");
  if (end != std::string::npos) {
    std::fill(s.begin() + static_cast<std::ptrdiff_t>(end), s.end(), '\0');
    s.resize(end);
  }
  return s;
}

// ZG_Dec_encfile / ZG_Dec_accfile: the password file `which` into `field`.
bool DecryptPasswordFile(PackageFiles& files, std::optional<Bytes> PackageFiles::*which, const std::string& password,
                         std::string& field, const FailureNote& note) {
  const Bytes& file = *(files.*which);
  Bytes plain;
  const AesCryptStatus status = Decrypt(file, password, plain);
  if (status != AesCryptStatus::Ok) {
    note.Note(which, status, file);
    return false;
  }
  WipeSecret(field);
  field = FirstLine(plain);
  WipeSecret(plain);
  return true;
}

// ZG_Dec_sysfile / ZG_Dec_certfile: the protected file `which` replaced in
// place.
bool DecryptInPlace(PackageFiles& files, std::optional<Bytes> PackageFiles::*which, const std::string& password,
                    const FailureNote& note) {
  std::optional<Bytes>& file = files.*which;
  if (!file) return false;
  Bytes plain;
  const AesCryptStatus status = Decrypt(*file, password, plain);
  if (status != AesCryptStatus::Ok) {
    note.Note(which, status, *file);
    return false;
  }
  *file = std::move(plain);
  return true;
}

bool EncryptInPlace(std::optional<Bytes>& file, const std::string& password) {
  if (!file) return false;
  Bytes sealed;
  const bool ok = Encrypt(*file, password, sealed);
  WipeSecret(*file);
  if (!ok) return false;
  *file = std::move(sealed);
  return true;
}

// A password (no line end) encrypted into a password file.
bool EncryptPassword(const std::string& pw, const std::string& password, std::optional<Bytes>& out) {
  Bytes plain(pw.begin(), pw.end());
  Bytes sealed;
  const bool ok = Encrypt(plain, password, sealed);
  WipeSecret(plain);
  if (ok) out = std::move(sealed);
  return ok;
}

// The composite decryption steps (ZG_Dec_enc, ZG_Dec_enc_acc,
// ZG_Dec_enc_acc2); `pattern` 1 without, 2 with "access.pwd".
std::int32_t DecryptProtected(ZgCryptStateEntry& st, PackageFiles& files, const ZgDecryptOptions& o, int pattern,
                              const FailureNote& note) {
  const bool tls = o.variant == ZgVariant::Tls;
  if (!DecryptPasswordFile(files, &PackageFiles::encrypt, o.fixedPassword, st.PkgAuthPw, note)) return kZgDecryptEncPwd;
  if (pattern == 2 && !DecryptPasswordFile(files, &PackageFiles::access, st.PkgAuthPw, st.PkgAccessPw, note))
    return kZgDecryptAccPwd;
  if (st.PkgAuthPw != st.AuthPw) return kZgPasswordMismatch;
  if (!DecryptInPlace(files, &PackageFiles::system, st.PkgAuthPw, note)) return kZgDecryptText;
  // The certificate archive of a TLS package, when it carries one.
  if (tls && files.cert && !DecryptInPlace(files, &PackageFiles::cert, st.PkgAuthPw, note)) return kZgDecryptText;
  if (pattern == 1) {
    st.State = 2;
  } else if (st.Mode == 1) {
    st.State = 4;
  } else {
    st.State = st.PkgAccessPw == st.AccessPw ? 3 : 5;
  }
  return 0;
}

}  // namespace

std::int32_t ZgDecrypt(ZgCryptStateEntry& st, PackageFiles& files, const ZgDecryptOptions& o, bool& decrypted,
                       ZgDecryptFailure* failure) {
  decrypted = false;
  if (failure) *failure = ZgDecryptFailure{};
  std::int32_t code = kZgNoText;
  // The pattern of the package: -1 unusable, 0 plain, 1 "encrypt.pwd",
  // 2 "encrypt.pwd" and "access.pwd".
  int pattern = 0;
  if (!files.system && (o.variant == ZgVariant::Tls || !o.fromSetupFile)) {
    pattern = -1;
  } else {
    if (files.encrypt) pattern = 1;
    if (files.access) {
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
    return code;
  }
  if (o.variant == ZgVariant::Tls && o.askPassword) {
    // Parameter mode: a protected package asks for the passwords it needs.
    if (st.Mode == 0 && pattern >= 1) {
      o.askPassword(false, st);
      if (!st.AuthPw.empty()) st.Mode = 1;
    }
    if (st.Mode < 2 && pattern == 2) {
      o.askPassword(true, st);
      if (!st.AccessPw.empty()) st.Mode = 2;
    }
  }
  if (pattern == 0) {
    st.State = 1;  // ZG_Dec_plain: the text is used as it came
    return 0;
  }
  if (st.Mode == 0) {
    st.State = 0;  // ZG_Dec_nopass
    return kZgNoPasswordMode;
  }
  code = DecryptProtected(st, files, o, pattern, FailureNote{failure});
  if (code != 0) {
    st.State = 0;
    return code;
  }
  decrypted = true;
  return 0;
}

std::int32_t ZgEncrypt(const ZgCryptStateEntry& st, PackageFiles& files, ZgVariant variant,
                       const std::string& fixedPassword, bool& encrypted) {
  encrypted = false;
  // The kind: 0 none; otherwise which access password goes out.
  int kind = 0;
  if (st.Mode == 1) kind = st.State <= 3 ? 1 : 2;
  if (st.Mode == 2) kind = st.State <= 3 ? 3 : 2;
  if (kind == 0) return 0;
  files.encrypt.reset();
  files.access.reset();
  if (!EncryptInPlace(files.system, st.AuthPw)) return kZgEncryptText;
  if (!EncryptPassword(st.AuthPw, fixedPassword, files.encrypt)) return kZgEncryptEncPwd;
  if (variant == ZgVariant::Tls && files.cert && !EncryptInPlace(files.cert, st.AuthPw)) return kZgEncryptText;
  if (kind != 1) {
    const std::string& access = kind == 2 ? st.PkgAccessPw : st.AccessPw;
    if (!EncryptPassword(access, st.AuthPw, files.access)) return kZgEncryptAccPwd;
  }
  encrypted = true;
  return 0;
}

}  // namespace kiptel
