// AES Crypt file format, version 2 (see aescrypt.h).
#include "platform/aescrypt.h"

#include "platform/atomicfile.h"
#include "platform/cryptolib.h"
#include "platform/readfile.h"
#include "platform/wipe.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kiptel {
namespace {

// Seals byte buffers under a password into AES Crypt images and opens them again, in memory or
// from file to file. Both directions turn the password into UTF-16LE, derive a key from it and
// IV1, and use that key only for a small block holding IV2 and the payload key, which in turn
// protect the payload. Decryption checks the layout first, then the header HMAC, then the payload
// HMAC, and decrypts the payload last. The file functions wrap the in-memory ones with a bounded
// read and an atomic write. Two thread-local hooks can replace the random source and, for
// decryption, the key derivation.
constexpr std::size_t kBlock = 16;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kHmacSize = 32;
constexpr int kKeyRounds = 8192;
constexpr char kCreatedBy[] = "CREATED_BY";
constexpr char kCreator[] = "Kiptel2";

thread_local aescrypt_testing::RandomSource tRandomSource;
thread_local aescrypt_testing::KeyDerivation tKeyDerivation;

// Wipes a buffer when it goes out of scope.
template <typename T>
struct Wiper {
  // Held by reference and read only at scope exit, so a vector that was resized or swapped in the
  // meantime is wiped as it then stands.
  T& buffer;
  ~Wiper() { WipeSecret(buffer.data(), buffer.size()); }
};

// RAND_bytes takes an int length and reports success as exactly 1. The callers here ask for 16 or
// 32 bytes, so the cast loses nothing.
bool FillRandom(const CryptoFns& c, std::uint8_t* buffer, std::size_t size) {
  if (tRandomSource) return tRandomSource(buffer, size);
  return c.RAND_bytes(buffer, static_cast<int>(size)) == 1;
}

// UTF-8 text to UTF-16LE bytes; false for empty or invalid text.
bool PasswordToUtf16(std::string_view text, std::vector<std::uint8_t>& out) {
  // On a false return out may hold the part converted so far; the callers keep it under a Wiper
  // and give up.
  out.clear();
  if (text.empty()) return false;
  std::size_t i = 0;
  // Low byte first. For U+20AC this appends AC 20.
  auto put = [&out](std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  };
  while (i < text.size()) {
    auto c = static_cast<std::uint8_t>(text[i]);
    std::uint32_t cp = 0;
    std::size_t len = 0;
    // The lead byte gives the sequence length and the top bits of the code point. E2 82 AC has a
    // three-byte lead: cp starts as 2, becomes 0x82, then 0x20AC.
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      return false;
    }
    // Checked before the loop below reads the continuation bytes, so a sequence cut off at the end
    // of the text is refused rather than read past.
    if (i + len > text.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<std::uint8_t>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point that needs each length, indexed by len. C0 80 decodes to 0, below 0x80,
    // and is refused as overlong; so are surrogates and values above 0x10FFFF.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // A surrogate pair carries the 20 bits left after this subtraction. U+1F600 becomes 0xF600,
      // whose upper ten bits give D83D and lower ten bits DE00.
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
    i += len;
  }
  return true;
}

// Hashes a followed by b. out may be the same buffer as a, as in DeriveKey, because the input is
// consumed before the final call writes the digest.
bool Sha256(const CryptoFns& c, const std::uint8_t* a, std::size_t na, const std::uint8_t* b, std::size_t nb,
            std::uint8_t* out) {
  EVP_MD_CTX* ctx = c.EVP_MD_CTX_new();
  if (!ctx) return false;
  unsigned int len = 0;
  bool ok = c.EVP_DigestInit_ex(ctx, c.EVP_sha256(), nullptr) == 1 && c.EVP_DigestUpdate(ctx, a, na) == 1 &&
            c.EVP_DigestUpdate(ctx, b, nb) == 1 && c.EVP_DigestFinal_ex(ctx, out, &len) == 1 && len == kKeySize;
  c.EVP_MD_CTX_free(ctx);
  return ok;
}

// Each round hashes the previous digest and the password into the same buffer. key is written only
// after the last round, so a failure leaves it as it was.
bool DeriveKey(const CryptoFns& c, const std::uint8_t* iv1, const std::vector<std::uint8_t>& password16,
               std::uint8_t* key) {
  std::uint8_t digest[kKeySize] = {};
  std::memcpy(digest, iv1, kBlock);
  for (int round = 0; round < kKeyRounds; ++round) {
    if (!Sha256(c, digest, sizeof digest, password16.data(), password16.size(), digest)) {
      WipeSecret(digest, sizeof digest);
      return false;
    }
  }
  std::memcpy(key, digest, kKeySize);
  WipeSecret(digest, sizeof digest);
  return true;
}

bool Hmac(const CryptoFns& c, const std::uint8_t* key, const std::uint8_t* data, std::size_t size,
          std::uint8_t* out) {
  unsigned int len = 0;
  // An empty payload may come without a usable pointer; this gives HMAC a valid address together
  // with length 0.
  static const std::uint8_t kEmpty = 0;
  return c.HMAC(c.EVP_sha256(), key, static_cast<int>(kKeySize), size ? data : &kEmpty, size, out, &len) !=
             nullptr &&
         len == kHmacSize;
}

// AES-256-CBC without padding over whole blocks.
bool Cbc(const CryptoFns& c, bool encrypt, const std::uint8_t* key, const std::uint8_t* iv, const std::uint8_t* in,
         std::size_t size, std::uint8_t* out) {
  if (size % kBlock != 0) return false;
  // An empty payload has no blocks, so nothing is read or written and null pointers are fine here.
  if (size == 0) return true;
  EVP_CIPHER_CTX* ctx = c.EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  int len2 = 0;
  bool ok = c.EVP_CipherInit_ex(ctx, c.EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
            c.EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
  // EVP takes int lengths: feed large inputs in slices.
  std::size_t done = 0;
  while (ok && done < size) {
    // 1 << 30 fits an int and is a multiple of 16. With padding off, each slice then yields
    // exactly as many bytes as it took, which the check on n relies on.
    std::size_t part = std::min<std::size_t>(size - done, std::size_t{1} << 30);
    int n = 0;
    ok = c.EVP_CipherUpdate(ctx, out + done, &n, in + done, static_cast<int>(part)) == 1 &&
         static_cast<std::size_t>(n) == part;
    done += part;
  }
  // With whole blocks and no padding nothing is left over, so any byte from the final call counts
  // as a failure.
  ok = ok && c.EVP_CipherFinal_ex(ctx, out + done, &len2) == 1 && len2 == 0;
  c.EVP_CIPHER_CTX_free(ctx);
  return ok;
}

// The text of CryptoError; it names why when libcrypto could not be loaded.
const char* CryptoErrorText() {
  static constexpr char kText[] = "cryptographic library failure";
  if (CryptoLib().Get() != nullptr) return kText;
  // An unavailable library stays unavailable: its reason never changes.
  static const std::string unavailable = std::string(kText) + ": " + CryptoLib().Reason();
  // The string is static, so the pointer stays valid after the return, like the literals in
  // AesCryptStatusText.
  return unavailable.c_str();
}

} // namespace

const char* AesCryptStatusText(AesCryptStatus status) {
  switch (status) {
    case AesCryptStatus::Ok: return "ok";
    case AesCryptStatus::IoError: return "file could not be read or written";
    case AesCryptStatus::NotAesCrypt: return "not an AES Crypt file";
    case AesCryptStatus::UnsupportedVersion: return "unsupported AES Crypt version";
    case AesCryptStatus::Truncated: return "file is truncated";
    case AesCryptStatus::Malformed: return "file is malformed";
    case AesCryptStatus::WrongPassword: return "wrong password or damaged header";
    case AesCryptStatus::Damaged: return "file contents were altered";
    case AesCryptStatus::BadPassword: return "password is empty or not valid text";
    case AesCryptStatus::CryptoError: return CryptoErrorText();
    case AesCryptStatus::TrailingZeros: return "file is followed by zero bytes";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new status has no text.
  return "unknown error";
}

// Builds the image in a local vector and swaps it into out as the last step, so out keeps its old
// content on every failure.
AesCryptStatus AesCryptEncrypt(const std::vector<std::uint8_t>& plain, std::string_view password,
                               std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> pw16;
  Wiper<std::vector<std::uint8_t>> wipePw{pw16};
  // The password is judged before libcrypto is asked for, so a bad one is BadPassword even where
  // the library is unavailable.
  if (!PasswordToUtf16(password, pw16)) return AesCryptStatus::BadPassword;
  const CryptoFns* c = CryptoLib().Get();
  if (c == nullptr) return AesCryptStatus::CryptoError;

  std::uint8_t iv1[kBlock];
  std::uint8_t inner[kBlock + kKeySize]; // IV2 then the payload key
  std::uint8_t key1[kKeySize];
  // Wipes the password key, IV2 and payload key on every way out, including the early error
  // returns.
  struct Cleanse {
    std::uint8_t* a;
    std::uint8_t* b;
    ~Cleanse() {
      WipeSecret(a, kBlock + kKeySize);
      WipeSecret(b, kKeySize);
    }
  } cleanse{inner, key1};
  if (!FillRandom(*c, iv1, kBlock) || !FillRandom(*c, inner, kBlock) || !FillRandom(*c, inner + kBlock, kKeySize))
    return AesCryptStatus::CryptoError;
  if (!DeriveKey(*c, iv1, pw16, key1)) return AesCryptStatus::CryptoError;

  // Signature, version, reserved byte, one CREATED_BY extension, end of
  // extensions and IV1.
  const std::size_t extLen = sizeof kCreatedBy + sizeof kCreator - 1; // name, NUL, value
  // extLen is 11 + 8 - 1 = 18, so this part is 5 + 2 + 18 + 2 + 16 = 43 bytes. The zero fill
  // matters: the two bytes before IV1 are never written and form the zero length that ends the
  // extensions.
  std::vector<std::uint8_t> image(5 + 2 + extLen + 2 + kBlock, 0);
  std::uint8_t* p = image.data();
  std::memcpy(p, "AES\x02\x00", 5);
  // Big-endian length: 18 is stored as 00 12.
  p[5] = static_cast<std::uint8_t>(extLen >> 8);
  p[6] = static_cast<std::uint8_t>(extLen & 0xFF);
  std::memcpy(p + 7, kCreatedBy, sizeof kCreatedBy); // with its NUL
  std::memcpy(p + 7 + sizeof kCreatedBy, kCreator, sizeof kCreator - 1);
  std::memcpy(p + 7 + extLen + 2, iv1, kBlock);

  std::uint8_t sealed[kBlock + kKeySize];
  // inner is encrypted in one go, IV2 and payload key together, and the HMAC below is taken over
  // the result, so a reader can check it before decrypting.
  if (!Cbc(*c, true, key1, iv1, inner, sizeof inner, sealed)) return AesCryptStatus::CryptoError;
  std::uint8_t mac[kHmacSize];
  if (!Hmac(*c, key1, sealed, sizeof sealed, mac)) return AesCryptStatus::CryptoError;
  image.insert(image.end(), sealed, sealed + sizeof sealed);
  image.insert(image.end(), mac, mac + sizeof mac);

  // Length of the last, partly filled block. 20 bytes give tail 4 and padded 32; 32 bytes give
  // tail 0 and padded 32; an empty payload gives 0 and 0.
  const std::size_t tail = plain.size() % kBlock;
  const std::size_t padded = plain.size() + (tail ? kBlock - tail : 0);
  std::vector<std::uint8_t> work(padded, 0);
  // work is a second copy of the plain text and needs its own wipe; plain itself belongs to the
  // caller.
  Wiper<std::vector<std::uint8_t>> wipeWork{work};
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!plain.empty()) std::memcpy(work.data(), plain.data(), plain.size());
  const std::size_t start = image.size();
  // Grown before data() is taken for the cipher output, since resizing can move the buffer. The
  // payload is encrypted straight into its place.
  image.resize(start + padded);
  if (!Cbc(*c, true, inner + kBlock, inner, work.data(), padded, image.data() + start))
    return AesCryptStatus::CryptoError;
  if (!Hmac(*c, inner + kBlock, image.data() + start, padded, mac)) return AesCryptStatus::CryptoError;
  image.push_back(static_cast<std::uint8_t>(tail));
  image.insert(image.end(), mac, mac + sizeof mac);
  out.swap(image);
  return AesCryptStatus::Ok;
}

namespace {

// AesCryptDecrypt, telling `stepDone` (when set) once the checks have passed
// and once the payload is decrypted.
AesCryptStatus DecryptImage(const std::uint8_t* data, std::size_t size, std::string_view password,
                            std::vector<std::uint8_t>& plain, const std::function<void()>& stepDone) {
  std::size_t pos = 0;
  // Relies on pos never passing size, so the subtraction cannot wrap. Every advance of pos follows
  // a matching check.
  auto have = [&](std::size_t n) { return size - pos >= n; };
  // An empty input is no AES Crypt file, while one or two bytes count as truncated whatever they
  // hold.
  if (!have(3)) return size == 0 ? AesCryptStatus::NotAesCrypt : AesCryptStatus::Truncated;
  if (std::memcmp(data, "AES", 3) != 0) return AesCryptStatus::NotAesCrypt;
  pos = 3;
  if (!have(2)) return AesCryptStatus::Truncated;
  if (data[pos] != 2) return AesCryptStatus::UnsupportedVersion;
  pos += 2; // version and reserved byte
  // Steps over the extensions without looking at their content. The length 00 12 skips 18 bytes;
  // 00 00 ends the list.
  for (;;) {
    if (!have(2)) return AesCryptStatus::Truncated;
    std::size_t len = (std::size_t{data[pos]} << 8) | data[pos + 1];
    pos += 2;
    if (len == 0) break;
    if (!have(len)) return AesCryptStatus::Truncated;
    pos += len;
  }
  const std::size_t header = kBlock + kBlock + kKeySize + kHmacSize;
  // Asks for 96 header bytes, the last-block byte and the payload HMAC, 129 in all. The
  // subtraction for body below depends on this check.
  if (!have(header + 1 + kHmacSize)) return AesCryptStatus::Truncated;
  const std::uint8_t* iv1 = data + pos;
  const std::uint8_t* sealed = iv1 + kBlock;
  const std::uint8_t* sealedMac = sealed + kBlock + kKeySize;
  pos += header;
  // The payload has no stored length; it is what remains. An image made here from 20 bytes is 188
  // long with its payload at 123, so body is 188 - 123 - 33 = 32.
  const std::size_t body = size - pos - 1 - kHmacSize;
  if (body % kBlock != 0) return AesCryptStatus::Truncated;
  const std::uint8_t* cipher = data + pos;
  const std::uint8_t tail = data[pos + body];
  const std::uint8_t* bodyMac = data + pos + body + 1;
  // The cut at the end computes body - kBlock + tail, which makes sense only with a tail below 16
  // and at least one block when tail is not 0.
  if (tail >= kBlock || (body == 0 && tail != 0)) return AesCryptStatus::Malformed;

  std::vector<std::uint8_t> pw16;
  Wiper<std::vector<std::uint8_t>> wipePw{pw16};
  // Placed after the layout checks, so a broken image is reported as such whatever the password,
  // and no key is derived for it.
  if (!PasswordToUtf16(password, pw16)) return AesCryptStatus::BadPassword;
  const CryptoFns* c = CryptoLib().Get();
  if (c == nullptr) return AesCryptStatus::CryptoError;
  std::uint8_t key1[kKeySize];
  std::uint8_t inner[kBlock + kKeySize];
  struct Cleanse {
    std::uint8_t* a;
    std::uint8_t* b;
    ~Cleanse() {
      WipeSecret(a, kKeySize);
      WipeSecret(b, kBlock + kKeySize);
    }
  } cleanse{key1, inner};
  // The hook replaces only the derivation; libcrypto must still be there for the HMACs and the
  // decryption.
  if (!(tKeyDerivation ? tKeyDerivation(iv1, pw16, key1) : DeriveKey(*c, iv1, pw16, key1)))
    return AesCryptStatus::CryptoError;
  std::uint8_t mac[kHmacSize];
  if (!Hmac(*c, key1, sealed, kBlock + kKeySize, mac)) return AesCryptStatus::CryptoError;
  // CRYPTO_memcmp takes the same time wherever the bytes differ. A match also shows that key1 is
  // right, before the sealed block is decrypted with it.
  if (c->CRYPTO_memcmp(mac, sealedMac, kHmacSize) != 0) return AesCryptStatus::WrongPassword;
  if (!Cbc(*c, false, key1, iv1, sealed, kBlock + kKeySize, inner)) return AesCryptStatus::CryptoError;
  // The payload key follows IV2 in inner, hence the offset of 16. mac is reused, its header value
  // being done with.
  if (!Hmac(*c, inner + kBlock, cipher, body, mac)) return AesCryptStatus::CryptoError;
  if (c->CRYPTO_memcmp(mac, bodyMac, kHmacSize) != 0) return AesCryptStatus::Damaged;
  if (stepDone) stepDone();

  std::vector<std::uint8_t> work(body);
  if (!Cbc(*c, false, inner + kBlock, inner, cipher, body, work.data())) {
    WipeSecret(work.data(), work.size());
    return AesCryptStatus::CryptoError;
  }
  if (stepDone) stepDone();
  if (tail != 0) {
    // With body 32 and tail 4, the 12 bytes from offset 20 are wiped and 20 are kept. The wipe
    // comes first because a shrinking resize leaves the old bytes in the vector's storage.
    WipeSecret(work.data() + body - kBlock + tail, kBlock - tail);
    work.resize(body - kBlock + tail);
  }
  // The caller's old content is wiped before the swap, as its buffer is released with work on
  // return.
  WipeSecret(plain.data(), plain.size());
  plain.swap(work);
  return AesCryptStatus::Ok;
}

// The size of the whole file under `password` that stands before the bytes
// of zero that `data` ends in, with as many of them given back as its own
// trailer may end in (the payload's HMAC, the last-block byte, a last cipher
// block); 0 when there is none. Only sizes that make whole blocks get past
// the first checks, so that at most a few are tried in full.
std::size_t WholeImageBeforeZeros(const std::uint8_t* data, std::size_t size, std::string_view password) {
  std::size_t zeros = 0;
  while (zeros < size && data[size - 1 - zeros] == 0) ++zeros;
  // Without a zero at the end there is nothing to leave off; zeros - 1 below would also wrap.
  if (zeros == 0) return 0;
  const std::size_t before = size - zeros;
  // Starts with all zeros left off and gives back one at a time, up to 49 and always leaving at
  // least one over. body must be a multiple of 16, so of 50 sizes at most four reach the key
  // derivation.
  for (std::size_t back = 0; back <= std::min(zeros - 1, kBlock + 1 + kHmacSize); ++back) {
    std::vector<std::uint8_t> scratch;
    // Decrypts into a scratch buffer without a step callback, so trials neither touch the caller's
    // output nor count as progress.
    const AesCryptStatus st = DecryptImage(data, before + back, password, scratch, {});
    WipeSecret(scratch.data(), scratch.size());
    if (st == AesCryptStatus::Ok) return before + back;
    // (another password, or no way to tell: no size is a whole file)
    if (st == AesCryptStatus::WrongPassword || st == AesCryptStatus::BadPassword ||
        st == AesCryptStatus::CryptoError)
      return 0;
  }
  return 0;
}

// DecryptImage, and an image that fails its checks looked at for a whole
// file before bytes of zero (AesCryptDecrypt).
AesCryptStatus DecryptWhole(const std::uint8_t* data, std::size_t size, std::string_view password,
                            std::vector<std::uint8_t>& plain, const std::function<void()>& stepDone,
                            std::size_t* extra) {
  const AesCryptStatus st = DecryptImage(data, size, password, plain, stepDone);
  // Other results are final: success needs no second look, and a wrong password would fail again
  // at every shorter size.
  if (st != AesCryptStatus::Truncated && st != AesCryptStatus::Malformed && st != AesCryptStatus::Damaged) return st;
  const std::size_t whole = WholeImageBeforeZeros(data, size, password);
  if (whole == 0) return st;
  // Written only for TrailingZeros; with any other result the caller's value stays. A 188-byte
  // image padded to 512 gives 324.
  if (extra) *extra = size - whole;
  return AesCryptStatus::TrailingZeros;
}

// AesCryptDecryptFromFile, telling `stepDone` (when set) once the source is
// read and at DecryptImage's steps.
AesCryptStatus DecryptFromFile(const std::filesystem::path& source, std::string_view password,
                               std::vector<std::uint8_t>& plain, AesCryptFileIo* io, std::size_t maxBytes,
                               const std::function<void()>& stepDone) {
  AesCryptFileIo local;
  AesCryptFileIo& got = io ? *io : local;
  // Clears what an earlier call left in the caller's struct, so its fields describe this read
  // alone.
  got = {};
  std::vector<std::uint8_t> image;
  // The caller can lower the limit but not raise it above kMaxAesCryptFileSize.
  got.read = ReadRegularFile(source, std::min(maxBytes, kMaxAesCryptFileSize), image, &got.err);
  if (got.read != FileReadStatus::Ok) return AesCryptStatus::IoError;
  got.bytes = image.size();
  if (stepDone) stepDone();
  return DecryptWhole(image.data(), image.size(), password, plain, stepDone, &got.extra);
}

}  // namespace

AesCryptStatus AesCryptDecrypt(const std::uint8_t* data, std::size_t size, std::string_view password,
                               std::vector<std::uint8_t>& plain, std::size_t* extra) {
  return DecryptWhole(data, size, password, plain, {}, extra);
}

AesCryptStatus AesCryptEncryptToFile(const std::vector<std::uint8_t>& plain, std::string_view password,
                                     const std::filesystem::path& target) {
  std::vector<std::uint8_t> image;
  AesCryptStatus st = AesCryptEncrypt(plain, password, image);
  // The target is not touched until the whole image exists in memory.
  if (st != AesCryptStatus::Ok) return st;
  return WriteFileAtomic(target, image) ? AesCryptStatus::Ok : AesCryptStatus::IoError;
}

AesCryptStatus AesCryptDecryptFromFile(const std::filesystem::path& source, std::string_view password,
                                       std::vector<std::uint8_t>& plain, AesCryptFileIo* io, std::size_t maxBytes) {
  return DecryptFromFile(source, password, plain, io, maxBytes, {});
}

AesCryptStatus AesCryptDecryptFile(const std::filesystem::path& source, const std::filesystem::path& target,
                                   std::string_view password, AesCryptFileIo* io, const std::function<void()>& stepDone) {
  AesCryptFileIo local;
  AesCryptFileIo& got = io ? *io : local;
  std::vector<std::uint8_t> plain;
  // Wipes the decrypted text on every way out, after a failed write as well as after a good one.
  Wiper<std::vector<std::uint8_t>> wipe{plain};
  AesCryptStatus st = DecryptFromFile(source, password, plain, &got, kMaxAesCryptFileSize, stepDone);
  if (st != AesCryptStatus::Ok) return st;
  // The plain text stays private, also over a file that others could read.
  AtomicFile out(target);
  out.ForceMode();
  // Each step runs only if the one before succeeded, so a short write never reaches Commit, which
  // gives the file its name.
  const bool written = out.Open() && out.Write(plain.data(), plain.size()) && out.Commit();
  if (written && stepDone) stepDone();
  if (written) return AesCryptStatus::Ok;
  // A failed read is IoError too; this flag tells the caller that err belongs to the target and
  // not to the source.
  got.writing = true;
  got.err = out.Error();
  return AesCryptStatus::IoError;
}

namespace aescrypt_testing {
// The hook is thread-local, so it has to be set on the thread that encrypts.
void SetRandomSource(RandomSource source) { tRandomSource = std::move(source); }
bool DerivePasswordKey(const std::uint8_t* iv1, const std::vector<std::uint8_t>& password16, std::uint8_t* key) {
  const CryptoFns* c = CryptoLib().Get();
  // Calls the real derivation and not the hook, so a replacement set with SetKeyDerivation can
  // fall back on this function without calling itself.
  return c != nullptr && DeriveKey(*c, iv1, password16, key);
}
void SetKeyDerivation(KeyDerivation derivation) { tKeyDerivation = std::move(derivation); }
} // namespace aescrypt_testing

} // namespace kiptel
