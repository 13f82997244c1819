// Stored form of the service-mode access code; see accesscode.h.
#include "app/services/accesscode.h"

#include "platform/cryptolib.h"
#include "platform/wipe.h"

#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace kiptel {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kSha256Size = 32;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly 2 x size hex digits as bytes.
std::optional<std::vector<unsigned char>> HexBytes(std::string_view hex, std::size_t size) {
  // The length check comes first, so that reading digits 2 * i and 2 * i + 1 stays inside the
  // text.
  if (hex.size() != 2 * size) return std::nullopt;
  std::vector<unsigned char> out(size);
  for (std::size_t i = 0; i < size; ++i) {
    const int hi = HexValue(hex[2 * i]);
    const int lo = HexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For example, "aF" gives 10 * 16 + 15 = 175.
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return out;
}

std::string LowerHex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

// After a successful Parse the salt has exactly kSaltSize bytes, the key kKeySize bytes, and the
// iterations lie within 1 to kAccessCodeMaxIterations.
struct Parsed {
  int iterations = 0;
  std::vector<unsigned char> salt;
  std::vector<unsigned char> key;
};

// The three fields after the scheme name, "$"-separated.
std::optional<Parsed> Parse(std::string_view stored) {
  // The scheme name has 13 characters. A text must be longer than that before character 13 can be
  // tested for "$", and the fields then start at character 14.
  if (stored.size() <= kScheme.size() || stored.substr(0, kScheme.size()) != kScheme ||
      stored[kScheme.size()] != '$')
    return std::nullopt;
  std::string_view rest = stored.substr(kScheme.size() + 1);
  const std::size_t d1 = rest.find('$');
  if (d1 == std::string_view::npos) return std::nullopt;
  const std::size_t d2 = rest.find('$', d1 + 1);
  if (d2 == std::string_view::npos) return std::nullopt;
  const std::string_view count = rest.substr(0, d1);
  Parsed p;
  // The number must fill its whole field: "600000x" stops early and is refused, an overflow sets
  // `ec`, and a negative count fails the lower bound.
  const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), p.iterations);
  if (ec != std::errc() || end != count.data() + count.size() || p.iterations < 1 ||
      p.iterations > kAccessCodeMaxIterations)
    return std::nullopt;
  auto salt = HexBytes(rest.substr(d1 + 1, d2 - d1 - 1), kSaltSize);
  // The key field runs to the end of the text, so a further "$" or trailing characters fail its
  // length or digit check.
  auto key = HexBytes(rest.substr(d2 + 1), kKeySize);
  if (!salt || !key) return std::nullopt;
  p.salt = std::move(*salt);
  p.key = std::move(*key);
  return p;
}

// The password fed to PBKDF2 is the hex text, not the 32 bytes it stands for, so letter case
// changes the key. Callers must pass lower case.
bool Derive(const CryptoFns& c, std::string_view sha256Hex, const std::vector<unsigned char>& salt, int iterations,
            std::array<unsigned char, kKeySize>& key) {
  return c.PKCS5_PBKDF2_HMAC(sha256Hex.data(), static_cast<int>(sha256Hex.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, c.EVP_sha256(), static_cast<int>(key.size()),
                             key.data()) == 1;
}

}  // namespace

// An empty result can only mean failure, because even an empty code has a digest of 64 digits.
// AccessCodeMatches relies on this to refuse.
std::string AccessCodeSha256(std::string_view code) {
  const CryptoFns* c = CryptoLib().Get();
  if (c == nullptr) return {};
  std::array<unsigned char, kSha256Size> digest{};
  unsigned int len = 0;
  if (c->EVP_Digest(code.data(), code.size(), digest.data(), &len, c->EVP_sha256(), nullptr) != 1 ||
      len != digest.size())
    return {};
  return LowerHex(digest.data(), digest.size());
}

bool IsAccessCodeHash(std::string_view stored) { return Parse(stored).has_value(); }

bool IsAccessCodeSha256(std::string_view stored) { return HexBytes(stored, kSha256Size).has_value(); }

std::string MakeAccessCodeHash(std::string_view sha256Hex, int iterations) {
  const auto digest = HexBytes(sha256Hex, kSha256Size);
  const CryptoFns* c = CryptoLib().Get();
  if (!digest || iterations < 1 || iterations > kAccessCodeMaxIterations || c == nullptr) return {};
  // Upper-case input is brought to the lower case that AccessCodeSha256 produces; otherwise the
  // key made here would never equal the one derived from a typed code.
  const std::string lower = LowerHex(digest->data(), digest->size());
  std::vector<unsigned char> salt(kSaltSize);
  std::array<unsigned char, kKeySize> key{};
  // The key is derived only once the salt has been filled with random bytes, so a failed generator
  // never yields a hash under an all-zero salt.
  if (c->RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 || !Derive(*c, lower, salt, iterations, key))
    return {};
  std::string out(kScheme);
  // The field order must stay the one Parse reads. With 600000 iterations the text is 13 + 1 + 6 +
  // 1 + 32 + 1 + 64 = 118 characters long.
  out += '$' + std::to_string(iterations) + '$' + LowerHex(salt.data(), salt.size()) + '$' +
         LowerHex(key.data(), key.size());
  WipeSecret(key.data(), key.size());
  return out;
}

bool AccessCodeMatches(std::string_view stored, std::string_view code) {
  const CryptoFns* lib = CryptoLib().Get();
  const std::string typed = AccessCodeSha256(code);
  if (lib == nullptr || typed.empty()) return false;
  const CryptoFns& c = *lib;
  // The two forms cannot be confused, since the scheme name contains characters that are not hex
  // digits. Comparing bytes instead of text accepts a stored digest in either letter case.
  if (const auto legacy = HexBytes(stored, kSha256Size)) {
    const auto mine = HexBytes(typed, kSha256Size);
    return c.CRYPTO_memcmp(legacy->data(), mine->data(), kSha256Size) == 0;
  }
  const auto p = Parse(stored);
  std::array<unsigned char, kKeySize> key{};
  // Salt and iteration count come from the stored value, so hashes made with another count than
  // today's default still match. A value of neither form ends here with false.
  if (!p || !Derive(c, typed, p->salt, p->iterations, key)) return false;
  const bool same = c.CRYPTO_memcmp(key.data(), p->key.data(), kKeySize) == 0;
  WipeSecret(key.data(), key.size());
  return same;
}

}  // namespace kiptel
