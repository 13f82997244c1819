// AES Crypt v2: known answers, round trips and refusals.
#include "platform/aescrypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

#include "platform/readfile.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Takes two digits at a time; a single digit left at the end is ignored, and text that is not
// hexadecimal makes stoi throw.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

// IV1 = 00..0F, IV2 = 10..1F, payload key = 20..3F.
class FixedRandom {
 public:
  // The counter runs on across calls, so the values depend on the order in which the encryption
  // draws its bytes: 16, 16 and 32 make 00 to 3F. The source keeps a pointer to this object, which
  // must therefore live through the encryptions it serves.
  FixedRandom() {
    aescrypt_testing::SetRandomSource([this](std::uint8_t* buf, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) buf[i] = next_++;
      return true;
    });
  }
  // An empty function puts the real random source back, so that later tests do not run on the
  // fixed bytes.
  ~FixedRandom() { aescrypt_testing::SetRandomSource({}); }

 private:
  std::uint8_t next_ = 0;
};

// Computed outside this code: SHA-256 rounds in Python, AES-256-CBC with
// "openssl enc -nopad", HMAC with "openssl dgst -mac HMAC", for password
// "1234567" and the text "KEYCFGVERSION=500\r\n" with the fixed random bytes.
constexpr std::string_view kKnownImage =
    "41455302000012435245415445445f4259004b697074656c320000000102030405060708090a0b0c0d0e0ff27ad6d73baf5de3f42f72"
    "bca3ad3fa465a4cf38f1c9d18176bd72acc0f2f0826fcc68ddcfeb7d1bdadd8d0fdbe3c206fac8980efb88c742c5e30f7d5203de3352"
    "8ba4770d7974021a7378a3a0a738a9b49951ce0210e1415ee5df60add8f32faa2c36fcdf6d2a433d0ad38cdc342eb4038b0c321b6975"
    "fd83aeb7643b7ddbcd73ea47bb5274b9bcde1e3f0bca83a360e3";
// 19 bytes, that is two cipher blocks with 3 bytes used in the last. The image is then 27 bytes up
// to IV1, 16 of IV1, 48 of sealed IV2 and key, 32 of header MAC, 32 of payload, 1 for the
// last-block size (3) and 32 of payload MAC: 188 in all. The offsets in the tests below rest on
// this layout.
constexpr std::string_view kKnownText = "KEYCFGVERSION=500\r\n";
constexpr std::string_view kKnownPassword = "1234567";

class TempDir {
 public:
  const fs::path& path() const { return folder_.path; }
  // Counts whatever lies in the folder, so a temporary file left behind shows up as one too many.
  std::size_t Count() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(path()), {})); }

 private:
  testing::TempFolder folder_{"aescrypt"};
};

// Opening the stream empties an existing file, so a test can write the same path again with other
// content.
void WriteBytes(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

TEST(AesCrypt, EncryptMatchesKnownAnswer) {
  FixedRandom fixed;
  Bytes image;
  ASSERT_EQ(AesCryptEncrypt(FromText(kKnownText), kKnownPassword, image), AesCryptStatus::Ok);
  EXPECT_EQ(image, FromHex(kKnownImage));
}

TEST(AesCrypt, DecryptsKnownAnswer) {
  Bytes image = FromHex(kKnownImage);
  Bytes plain;
  ASSERT_EQ(AesCryptDecrypt(image.data(), image.size(), kKnownPassword, plain), AesCryptStatus::Ok);
  EXPECT_EQ(plain, FromText(kKnownText));
}

// A replaced derivation is the one a decryption uses (the fuzzer keeps the
// keys it derived); the format's own gives the known answer's key.
TEST(AesCrypt, ReplacedKeyDerivationIsUsedUntilRestored) {
  const Bytes image = FromHex(kKnownImage);
  int derived = 0;
  aescrypt_testing::SetKeyDerivation([&derived](const std::uint8_t* iv1, const std::vector<std::uint8_t>& pw16,
                                                std::uint8_t* key) {
    ++derived;
    // Hands on to the format's own derivation, so the result stays right while the counter shows
    // that the replacement was called.
    return aescrypt_testing::DerivePasswordKey(iv1, pw16, key);
  });
  Bytes plain;
  EXPECT_EQ(AesCryptDecrypt(image.data(), image.size(), kKnownPassword, plain), AesCryptStatus::Ok);
  EXPECT_EQ(plain, FromText(kKnownText));
  EXPECT_EQ(derived, 1);
  // A derivation that gives another key makes even the right password fail, which proves that the
  // decryption uses the key it is handed.
  aescrypt_testing::SetKeyDerivation([](const std::uint8_t*, const std::vector<std::uint8_t>&, std::uint8_t* key) {
    std::fill_n(key, 32, 0);
    return true;
  });
  EXPECT_EQ(AesCryptDecrypt(image.data(), image.size(), kKnownPassword, plain), AesCryptStatus::WrongPassword);
  // Restored before the test ends, since the replacement would otherwise stay in force for later
  // tests. The count is still 1 afterwards because the counting function is no longer installed.
  aescrypt_testing::SetKeyDerivation({});
  EXPECT_EQ(AesCryptDecrypt(image.data(), image.size(), kKnownPassword, plain), AesCryptStatus::Ok);
  EXPECT_EQ(derived, 1);
}

TEST(AesCrypt, PassesOverFurtherExtensions) {
  // Writers may add extensions, e.g. an empty 128-byte container after CREATED_BY.
  Bytes image = FromHex(kKnownImage);
  // Offset 25, where the two zero bytes that end the list of extensions stand: 5 bytes of
  // signature, version and reserved byte, 2 of length, 18 of CREATED_BY. The new extension has to
  // go in front of them, or it would be read as the start of IV1.
  const std::size_t terminator = 5 + 2 + 18;
  // The length of an extension is big-endian: 00 80 is 128, the length bytes themselves not
  // counted.
  Bytes extra{0x00, 0x80};
  extra.resize(2 + 128, 0);
  image.insert(image.begin() + static_cast<long>(terminator), extra.begin(), extra.end());
  Bytes plain;
  ASSERT_EQ(AesCryptDecrypt(image.data(), image.size(), kKnownPassword, plain), AesCryptStatus::Ok);
  EXPECT_EQ(plain, FromText(kKnownText));
}

TEST(AesCrypt, RoundTripsSizesAndPasswords) {
  struct Case {
    std::size_t size;
    std::string password;
  };
  // The sizes lie around the 16-byte block: nothing, one byte, one short of a block, exactly one,
  // one over, and 4099 = 256 * 16 + 3. The last two passwords are not ASCII; the second begins
  // with a character beyond U+FFFF, which takes two units in UTF-16.
  const Case cases[] = {{0, "1234567"}, {1, "a"}, {15, "pass word"}, {16, "1234567"},
                        {17, "\xE3\x83\x91\xE3\x82\xB9"}, {4099, "\xF0\x9F\x94\x91key"}};
  for (const Case& c : cases) {
    Bytes plain(c.size);
    // As 7 is odd, 256 successive bytes all differ, so swapped or repeated neighbouring blocks
    // would show.
    for (std::size_t i = 0; i < c.size; ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
    Bytes image;
    ASSERT_EQ(AesCryptEncrypt(plain, c.password, image), AesCryptStatus::Ok) << c.size;
    // Starts with a stale byte, so the case of size 0 also shows that a success replaces the
    // output and does not append to it.
    Bytes back{0xEE};
    ASSERT_EQ(AesCryptDecrypt(image.data(), image.size(), c.password, back), AesCryptStatus::Ok) << c.size;
    EXPECT_EQ(back, plain) << c.size;
  }
}

// Runs on the real random source: the same text and password must still give different images,
// because the IVs and the payload key are drawn anew.
TEST(AesCrypt, TwoEncryptionsDiffer) {
  Bytes a, b;
  ASSERT_EQ(AesCryptEncrypt(FromText("same"), "pw", a), AesCryptStatus::Ok);
  ASSERT_EQ(AesCryptEncrypt(FromText("same"), "pw", b), AesCryptStatus::Ok);
  EXPECT_NE(a, b);
}

TEST(AesCrypt, RefusesDamagedImagesAndKeepsOutput) {
  const Bytes good = FromHex(kKnownImage);
  // 27, the offset of IV1 in the known image.
  const std::size_t header = 5 + 2 + 18 + 2;  // signature, extension, terminator
  struct Case {
    const char* what;
    Bytes image;
    std::string password;
    AesCryptStatus expected;
  };
  auto flip = [&](std::size_t at) {
    Bytes b = good;
    b[at] ^= 0x01;
    return b;
  };
  // Turns the size byte 3 into 0x13, which is 19. Flipping the lowest bit would give 2, a possible
  // size that could not be told from a true one.
  auto flip16 = [&](std::size_t at) {
    Bytes b = good;
    b[at] ^= 0x10;
    return b;
  };
  auto cut = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<long>(n)); };
  Bytes v1 = good;
  // Byte 3 holds the version, right after the three letters of the signature.
  v1[3] = 1;
  Bytes badSig = good;
  badSig[0] = 'B';
  Bytes longExt = cut(5);
  // Announces 65535 bytes where a single one follows, so a reader that trusted the length would
  // run past the end.
  longExt.insert(longExt.end(), {0xFF, 0xFF, 'X'});  // extension longer than the file
  Bytes badTail = good;
  badTail[good.size() - 33] = 16;  // last-block size must be below 16
  // With header = 27, the flips hit IV1 at 27, the sealed key at 47 (43 to 90), the header MAC at
  // 97 (91 to 122) and the first payload byte at 123. Damage before the payload cannot be told
  // from a wrong password; damage after a header that checks out is Damaged. An image of no bytes
  // is NotAesCrypt, while two right letters of the signature are Truncated. In the last password
  // the byte C3 opens a two-byte character that "(" cannot complete.
  const Case cases[] = {
      {"wrong password", good, "1234568", AesCryptStatus::WrongPassword},
      {"flipped IV1", flip(header), "1234567", AesCryptStatus::WrongPassword},
      {"flipped sealed key", flip(header + 20), "1234567", AesCryptStatus::WrongPassword},
      {"flipped header MAC", flip(header + 70), "1234567", AesCryptStatus::WrongPassword},
      {"flipped payload", flip(header + 16 + 48 + 32), "1234567", AesCryptStatus::Damaged},
      {"flipped payload MAC", flip(good.size() - 1), "1234567", AesCryptStatus::Damaged},
      // The last-block size is outside both MACs in this format version; only an
      // impossible value can be told.
      {"last-block size 19", flip16(good.size() - 33), "1234567", AesCryptStatus::Malformed},
      {"last-block size 16", badTail, "1234567", AesCryptStatus::Malformed},
      {"empty", {}, "1234567", AesCryptStatus::NotAesCrypt},
      {"signature", badSig, "1234567", AesCryptStatus::NotAesCrypt},
      {"version 1", v1, "1234567", AesCryptStatus::UnsupportedVersion},
      {"cut in signature", cut(2), "1234567", AesCryptStatus::Truncated},
      {"cut in extension", cut(10), "1234567", AesCryptStatus::Truncated},
      {"cut in header", cut(header + 40), "1234567", AesCryptStatus::Truncated},
      {"cut in payload", cut(good.size() - 40), "1234567", AesCryptStatus::Truncated},
      {"cut off MAC", cut(good.size() - 1), "1234567", AesCryptStatus::Truncated},
      {"extension past end", longExt, "1234567", AesCryptStatus::Truncated},
      {"empty password", good, "", AesCryptStatus::BadPassword},
      {"invalid UTF-8 password", good, "\xC3(", AesCryptStatus::BadPassword},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so that a refusal which cleared or partly wrote the output would be
    // noticed.
    Bytes plain{1, 2, 3};
    EXPECT_EQ(AesCryptDecrypt(c.image.data(), c.image.size(), c.password, plain), c.expected) << c.what;
    EXPECT_EQ(plain, (Bytes{1, 2, 3})) << c.what;
  }
}

// A whole image followed by bytes of zero (a copy padded to a medium's
// block) is told as that, with the bytes past its end, whatever their count
// (a whole number of blocks or not), also where the image's own MAC ends in
// zeros; nothing is handed out. An image cut short, or followed by other
// bytes, or by zeros under another password, is told as before.
TEST(AesCrypt, AWholeImageFollowedByZerosIsToldAsThat) {
  const Bytes good = FromHex(kKnownImage);
  auto padded = [](Bytes image, std::size_t zeros) {
    image.insert(image.end(), zeros, 0);
    return image;
  };
  // 1, 15 and 33 zeros are no whole number of blocks, 16 is one. The two large counts, 50 MiB and
  // one byte more, show that the size of the padding does not matter either.
  for (const std::size_t zeros : {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{33},
                                  std::size_t{50u << 20}, std::size_t{(50u << 20) + 1}}) {
    SCOPED_TRACE(zeros);
    const Bytes image = padded(good, zeros);
    Bytes plain{1, 2, 3};
    std::size_t extra = 0;
    EXPECT_EQ(AesCryptDecrypt(image.data(), image.size(), "1234567", plain, &extra), AesCryptStatus::TrailingZeros);
    EXPECT_EQ(extra, zeros);
    EXPECT_EQ(plain, (Bytes{1, 2, 3}));
  }
  // An image whose own last bytes are zeros: they are its own, not extra.
  Bytes endsInZeros;
  // Searches for an image whose MAC happens to end in a zero byte, about one in 256. The low 8
  // bits of n give the random bytes and the rest the text length, 0 to 15: n = 300 is seed 44 with
  // one "x". So the 4096 inputs all differ, and as nothing is drawn at random, the same image is
  // found on each run.
  for (int n = 0; endsInZeros.empty() && n < 4096; ++n) {
    const auto seed = static_cast<std::uint8_t>(n);
    aescrypt_testing::SetRandomSource([seed](std::uint8_t* b, std::size_t size) {
      std::fill(b, b + size, seed);
      return true;
    });
    Bytes image;
    ASSERT_EQ(AesCryptEncrypt(FromText(std::string(static_cast<std::size_t>(n >> 8), 'x')), "secret", image),
              AesCryptStatus::Ok);
    if (image.back() == 0) endsInZeros = image;
  }
  // The real source comes back before the assertion below, which leaves the test when it fails.
  aescrypt_testing::SetRandomSource({});
  ASSERT_FALSE(endsInZeros.empty()) << "no image ending in a zero byte";
  Bytes plain;
  EXPECT_EQ(AesCryptDecrypt(endsInZeros.data(), endsInZeros.size(), "secret", plain), AesCryptStatus::Ok);
  const Bytes image = padded(endsInZeros, 100);
  std::size_t extra = 0;
  // Counting zeros back from the end would give at least 101 here; the right answer of 100 needs
  // the true end of the image, found through its MAC.
  EXPECT_EQ(AesCryptDecrypt(image.data(), image.size(), "secret", plain, &extra), AesCryptStatus::TrailingZeros);
  EXPECT_EQ(extra, 100u);
  // Not so told.
  Bytes cutToZero(good.begin(), good.end() - 40);
  cutToZero.back() = 0;
  Bytes other = good;
  other.insert(other.end(), 17, 0x5A);
  // Under the wrong password no MAC can confirm where the image ends, so the zeros cannot be told
  // as padding.
  const Bytes wrong = padded(good, 100);
  Bytes kept;
  EXPECT_EQ(AesCryptDecrypt(cutToZero.data(), cutToZero.size(), "1234567", kept), AesCryptStatus::Truncated);
  EXPECT_EQ(AesCryptDecrypt(other.data(), other.size(), "1234567", kept), AesCryptStatus::Truncated);
  EXPECT_EQ(AesCryptDecrypt(wrong.data(), wrong.size(), "1234568", kept), AesCryptStatus::Truncated);
  EXPECT_TRUE(kept.empty());
}

TEST(AesCrypt, FileDecryptWritesOnlyAfterChecks) {
  TempDir dir;
  const fs::path src = dir.path() / "keys.kyx";
  const fs::path out = dir.path() / "keys.txt";
  WriteBytes(src, FromHex(kKnownImage));

  EXPECT_EQ(AesCryptDecryptFile(src, out, "0000000"), AesCryptStatus::WrongPassword);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(dir.Count(), 1u);  // no temporary file left behind

  Bytes flipped = FromHex(kKnownImage);
  // Byte 148 of 188 lies in the second payload block, so the password is accepted and the payload
  // MAC fails.
  flipped[flipped.size() - 40] ^= 0x80;
  WriteBytes(src, flipped);
  // An older target is put in place to see that a failed decryption leaves its content alone.
  WriteBytes(out, FromText("old"));
  EXPECT_EQ(AesCryptDecryptFile(src, out, kKnownPassword), AesCryptStatus::Damaged);
  EXPECT_EQ(ReadBytes(out), FromText("old"));
  // The source and the old target, with no temporary file beside them.
  EXPECT_EQ(dir.Count(), 2u);

  WriteBytes(src, FromHex(kKnownImage));
  ASSERT_EQ(AesCryptDecryptFile(src, out, kKnownPassword), AesCryptStatus::Ok);
  EXPECT_EQ(ReadBytes(out), FromText(kKnownText));
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  // The target replaced here was made by a plain stream with default permissions; the decrypted
  // file must be private all the same.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(dir.Count(), 2u);
}

TEST(AesCrypt, FileRoundTripAndMissingInputs) {
  TempDir dir;
  const fs::path enc = dir.path() / "plain.aes";
  const fs::path back = dir.path() / "back.txt";
  const Bytes text = FromText("[KEY_SETUP_01]\r\nKEY=0123456789ABCDEF\r\n");
  ASSERT_EQ(AesCryptEncryptToFile(text, "secret", enc), AesCryptStatus::Ok);
  ASSERT_EQ(AesCryptDecryptFile(enc, back, "secret"), AesCryptStatus::Ok);
  EXPECT_EQ(ReadBytes(back), text);
  Bytes mem;
  ASSERT_EQ(AesCryptDecryptFromFile(enc, "secret", mem), AesCryptStatus::Ok);
  EXPECT_EQ(mem, text);

  // Both a missing source and a missing target folder are IoError; the folder is not created. The
  // check after them shows that the earlier output survived the failed call.
  EXPECT_EQ(AesCryptDecryptFile(dir.path() / "none", back, "secret"), AesCryptStatus::IoError);
  EXPECT_EQ(AesCryptEncryptToFile(text, "secret", dir.path() / "no-such-dir" / "x.aes"), AesCryptStatus::IoError);
  EXPECT_EQ(ReadBytes(back), text);
}

// The file functions tell their caller what they met: the read's outcome
// and errno, the source's size, and the errno of a target that could not
// be written.
TEST(AesCrypt, FileFunctionsTellWhatTheyMet) {
  TempDir dir;
  const fs::path enc = dir.path() / "plain.aes";
  const Bytes text = FromText("journal\r\n");
  ASSERT_EQ(AesCryptEncryptToFile(text, "secret", enc), AesCryptStatus::Ok);
  const std::size_t size = ReadBytes(enc).size();
  Bytes mem;
  AesCryptFileIo io;
  EXPECT_EQ(AesCryptDecryptFromFile(enc, "wrong", mem, &io), AesCryptStatus::WrongPassword);
  EXPECT_EQ(io.read, FileReadStatus::Ok);
  EXPECT_EQ(io.bytes, size);
  // A limit one byte below the file's size: the file is refused by the read, before the password
  // plays any part.
  EXPECT_EQ(AesCryptDecryptFromFile(enc, "secret", mem, &io, size - 1), AesCryptStatus::IoError);
  EXPECT_EQ(io.read, FileReadStatus::TooLarge);
  EXPECT_TRUE(mem.empty());
  EXPECT_EQ(AesCryptDecryptFromFile(dir.path(), "secret", mem, &io), AesCryptStatus::IoError);
  EXPECT_EQ(io.read, FileReadStatus::NotRegular);
  // The source reads and decrypts well here, so the error belongs to the target: `writing` tells
  // the caller which of the two files `err` is about.
  EXPECT_EQ(AesCryptDecryptFile(enc, dir.path() / "no-such-dir" / "x.txt", "secret", &io), AesCryptStatus::IoError);
  EXPECT_TRUE(io.writing);
  EXPECT_EQ(io.err, ENOENT);
  // A whole file followed by zeros: the bytes past its end, and no target.
  fs::resize_file(enc, size + 1000);
  // resize_file fills the added part with zeros, so the file is now a whole image with 1000 bytes
  // of padding. The password is right, yet no target may appear.
  EXPECT_EQ(AesCryptDecryptFile(enc, dir.path() / "x.txt", "secret", &io), AesCryptStatus::TrailingZeros);
  EXPECT_EQ(io.extra, 1000u);
  EXPECT_FALSE(fs::exists(dir.path() / "x.txt"));
}

}  // namespace
}  // namespace kiptel
