// Package encryption and decryption: modes, states, codes, the TLS variant,
// and the failures that must never pass as success.
#include <gtest/gtest.h>

#include "app/zgpkg/crypt.h"
#include "platform/aescrypt.h"

namespace kiptel {
namespace {

// Both sides use this one password for "encrypt.pwd": Encrypted() writes with it and Options()
// hands it to the reader, so a mismatch in a test can come only from the entries.
const std::string kFixed = kDefaultPackagePassword;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }
std::string S(const std::optional<Bytes>& b) { return b ? std::string(b->begin(), b->end()) : std::string("<none>"); }

// Entry fields in order: Mode, State, PkgAuthPw, AuthPw, PkgAccessPw, AccessPw.
ZgCryptStateEntry E(std::uint8_t mode, std::uint8_t state, const char* auth, const char* access,
                    const char* pkgAccess = "") {
  // PkgAuthPw starts empty, so a value found there after ZgDecrypt was put there by the call. The
  // package's access password is the last argument here but comes before AccessPw in the entry.
  return ZgCryptStateEntry{mode, state, "", auth, pkgAccess, access};
}

// ZgEncrypt replaces the contents of f in place and adds the password files to it. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
PackageFiles Encrypted(const ZgCryptStateEntry& writer, ZgVariant v = ZgVariant::Tcp) {
  PackageFiles f;
  f.system = B("filever=1\nin_auth=7,user7,secret7\n");
  if (v == ZgVariant::Tls) f.cert = B("PK-cert-archive");
  bool encrypted = false;
  EXPECT_EQ(ZgEncrypt(writer, f, v, kFixed, encrypted), 0);
  EXPECT_TRUE(encrypted);
  return f;
}

ZgDecryptOptions Options(ZgVariant v = ZgVariant::Tcp) {
  ZgDecryptOptions o;
  o.variant = v;
  o.fixedPassword = kFixed;
  return o;
}

TEST(ZgPkgCrypt, PackageRoundTripsByModeAndState) {
  struct Case {
    const char* name;
    ZgCryptStateEntry writer, reader;
    bool accessFile;
    std::int32_t code;
    // The state expected after decryption, not the one the reader starts with.
    std::uint8_t state;
  };
  // Only the authentication password decides whether the text opens. A wrong access password still
  // gives code 0 and shows in the state alone: "access99" against "xyz" ends in state 5, the
  // matching one in state 3, and a mode 1 reader of the same package in state 4.
  const Case cases[] = {
      {"mode 1", E(1, 0, "authpw99", ""), E(1, 0, "authpw99", ""), false, 0, 2},
      {"mode 1 read by mode 2", E(1, 0, "authpw99", ""), E(2, 0, "authpw99", "acc"), false, 0, 2},
      {"other password", E(1, 0, "authpw99", ""), E(1, 0, "otherpw9", ""), false, 30001, 0},
      {"reader without mode", E(1, 0, "authpw99", ""), E(0, 0, "", ""), false, 30000, 0},
      {"mode 2 matched", E(2, 0, "authpw99", "access99"), E(2, 0, "authpw99", "access99"), true, 0, 3},
      {"mode 2 not matched", E(2, 0, "authpw99", "access99"), E(2, 0, "authpw99", "xyz"), true, 0, 5},
      {"mode 2 read by mode 1", E(2, 0, "authpw99", "access99"), E(1, 0, "authpw99", ""), true, 0, 4},
      // Access-control state: the package's own access password goes back out.
      {"state 4 writes it back", E(1, 4, "authpw99", "", "kept1234"), E(2, 0, "authpw99", "kept1234"), true, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackageFiles f = Encrypted(c.writer);
    EXPECT_EQ(S(f.system).substr(0, 3), "AES");
    EXPECT_EQ(f.access.has_value(), c.accessFile);
    // "encrypt.pwd" holds the authentication password under the fixed one.
    Bytes pw;
    // Read with the AES routine directly, so the file is checked without relying on ZgDecrypt,
    // which could share a mistake with ZgEncrypt.
    ASSERT_EQ(AesCryptDecrypt(f.encrypt->data(), f.encrypt->size(), kFixed, pw), AesCryptStatus::Ok);
    EXPECT_EQ(std::string(pw.begin(), pw.end()), c.writer.AuthPw);

    // A copy, because ZgDecrypt writes the state and the package's password into the entry.
    ZgCryptStateEntry st = c.reader;
    bool decrypted = false;
    EXPECT_EQ(ZgDecrypt(st, f, Options(), decrypted), c.code);
    EXPECT_EQ(st.State, c.state);
    EXPECT_EQ(decrypted, c.code == 0);
    if (c.code == 0) {
      EXPECT_EQ(S(f.system), "filever=1\nin_auth=7,user7,secret7\n");
      EXPECT_EQ(st.PkgAuthPw, c.writer.AuthPw);
    }
  }
}

TEST(ZgPkgCrypt, PlainAndIncompletePackages) {
  struct Case {
    const char* name;
    bool system, encrypt, access, fromSetup;
    std::uint8_t mode;
    std::int32_t code;
    std::uint8_t state;
  };
  const Case cases[] = {
      {"plain", true, false, false, false, 1, 0, 1},
      {"plain, mode 0", true, false, false, false, 0, 0, 1},
      {"no text", false, false, false, false, 1, 30008, 0},
      {"no text beside a setup file", false, false, false, true, 1, 0, 1},
      {"access without encrypt", true, false, true, false, 1, 30009, 0},
      {"password file, mode 0", true, true, false, false, 0, 30000, 0},
  };
  // Encrypted once; each case copies just the files it needs, so the decryption of one cannot
  // change the next.
  const PackageFiles full = Encrypted(E(2, 0, "authpw99", "access99"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackageFiles f;
    if (c.system) f.system = c.encrypt ? full.system : B("filever=1\n");
    if (c.encrypt) f.encrypt = full.encrypt;
    if (c.access) f.access = full.access;
    // State starts at 7, which no case expects, so the call itself must set the result.
    ZgCryptStateEntry st = E(c.mode, 7, "authpw99", "");
    ZgDecryptOptions o = Options();
    o.fromSetupFile = c.fromSetup;
    // Starts true: even a plain package read with code 0 has to clear it.
    bool decrypted = true;
    EXPECT_EQ(ZgDecrypt(st, f, o, decrypted), c.code);
    EXPECT_EQ(st.State, c.state);
    EXPECT_FALSE(decrypted);
  }
}

TEST(ZgPkgCrypt, DamagedFilesAreRefused) {
  struct Case {
    // Selects the one file to damage; the other two stay intact, so each code belongs to a single
    // file.
    std::optional<Bytes> PackageFiles::*field;
    std::int32_t code;
  };
  const Case cases[] = {{&PackageFiles::system, 30004}, {&PackageFiles::encrypt, 30002}, {&PackageFiles::access, 30003}};
  for (const Case& c : cases) {
    PackageFiles f = Encrypted(E(2, 0, "authpw99", "access99"));
    Bytes& b = *(f.*c.field);
    // XOR with a nonzero value is certain to change the byte.
    b[b.size() / 2] ^= 0x55;
    // Taken after the damage, so in the first case it is the damaged text that must stay as it is.
    const Bytes before = *f.system;
    ZgCryptStateEntry st = E(2, 3, "authpw99", "access99");
    bool decrypted = true;
    EXPECT_EQ(ZgDecrypt(st, f, Options(), decrypted), c.code);
    EXPECT_EQ(st.State, 0);
    EXPECT_FALSE(decrypted);
    EXPECT_EQ(*f.system, before) << "the text is never handed out half decrypted";
  }
}

TEST(ZgPkgCrypt, TlsVariantCarriesTheCertificateArchive) {
  PackageFiles f = Encrypted(E(1, 0, "authpw99", ""), ZgVariant::Tls);
  EXPECT_EQ(S(f.cert).substr(0, 3), "AES");
  // Parameter mode: a reader without a password is asked for one.
  ZgCryptStateEntry st = E(0, 0, "", "");
  int asked = 0;
  ZgDecryptOptions o = Options(ZgVariant::Tls);
  // Only AuthPw is filled in; the Mode of 1 checked below is set by ZgDecrypt.
  o.askPassword = [&](bool access, ZgCryptStateEntry& e) {
    ++asked;
    EXPECT_FALSE(access);
    e.AuthPw = "authpw99";
  };
  bool decrypted = false;
  // Decryption works in place, so f stays encrypted for the damaged case further down.
  PackageFiles g = f;
  EXPECT_EQ(ZgDecrypt(st, g, o, decrypted), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(st.Mode, 1);
  EXPECT_EQ(st.State, 2);
  EXPECT_EQ(S(g.cert), "PK-cert-archive");
  // A damaged archive fails the decryption as a whole.
  (*f.cert)[f.cert->size() - 3] ^= 1;
  st = E(1, 2, "authpw99", "");
  EXPECT_EQ(ZgDecrypt(st, f, Options(ZgVariant::Tls), decrypted), 30004);
  EXPECT_EQ(st.State, 0);
  // Without "system.conf" a TLS package is unusable, setup file or not.
  PackageFiles none;
  EXPECT_EQ(ZgDecrypt(st, none, Options(ZgVariant::Tls), decrypted), 30008);
}

TEST(ZgPkgCrypt, EncryptionFailuresAreFailures) {
  bool encrypted = true;
  // No password: nothing can be encrypted.
  PackageFiles f;
  f.system = B("filever=1\n");
  EXPECT_EQ(ZgEncrypt(E(1, 0, "", ""), f, ZgVariant::Tcp, kFixed, encrypted), 30005);
  EXPECT_FALSE(encrypted);
  // The random source fails while the access file is made.
  int draws = 0;
  aescrypt_testing::SetRandomSource([&draws](std::uint8_t* b, std::size_t n) {
    // Six draws succeed and the seventh fails, which has to fall within the making of the access
    // file for 30007. If the files made before it come to need more or fewer draws, this limit
    // must move too.
    if (++draws > 6) return false;
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i);
    return true;
  });
  f.system = B("filever=1\n");
  EXPECT_EQ(ZgEncrypt(E(2, 0, "authpw99", "access99"), f, ZgVariant::Tcp, kFixed, encrypted), 30007);
  // The source holds a reference to draws, so it must be removed before the test returns. The
  // check above is EXPECT so that a failure still reaches this line.
  aescrypt_testing::SetRandomSource({});
  EXPECT_FALSE(encrypted);
  // Mode 0: nothing is encrypted, nothing is made.
  f = PackageFiles{};
  f.system = B("filever=1\n");
  // Code 0 alone does not mean an encrypted package: with mode 0 the password in the entry is
  // ignored, and only the flag tells.
  EXPECT_EQ(ZgEncrypt(E(0, 5, "authpw99", ""), f, ZgVariant::Tcp, kFixed, encrypted), 0);
  EXPECT_FALSE(encrypted);
  EXPECT_EQ(S(f.system), "filever=1\n");
  EXPECT_FALSE(f.encrypt.has_value());
}

}  // namespace
}  // namespace kiptel
