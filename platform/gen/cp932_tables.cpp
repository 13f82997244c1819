// Writes the CP932 code tables of platform/cp932.cpp (to the file its
// argument names, else to standard output)
// from the build machine's glibc iconv "CP932" converter, so that the
// program's codec converts exactly as that converter does without loading it
// at run time:
//   kCp932Single[256]       the code point of each byte alone (kNoChar when
//                           it is no character by itself, lead bytes included);
//   kCp932Double[60][189]   the code point of each lead byte (0x81-0x9F,
//                           0xE0-0xFC) with each trail byte 0x40-0xFC;
//   kCp932EncodeIndex[256]  for each block of 256 code points (U+xx00-U+xxFF),
//                           1 + its row in kCp932EncodeBlocks, 0 when the
//                           converter encodes none of them;
//   kCp932EncodeBlocks[][256] the CP932 code of each code point of a block
//                           (one byte below 0x100, else lead << 8 | trail),
//                           kNoCode (0xFFFF) when it has none;
//   kCp932SkippedFirst/Last the code points it converts to nothing (the
//                           language tags), an empty range when none.
// Ends non-zero when the converter is missing or gives something the tables
// cannot hold (a code point past the BMP, more than one character).
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kNoChar = 0xFFFF;
constexpr unsigned kNoCode = 0xFFFF;

// `in` converted by `cd` into `out`; false when it does not convert whole.
bool Convert(iconv_t cd, const std::string& in, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buf[64];
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = buf;
  std::size_t dstLeft = sizeof buf;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return false;
  if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return false;
  out.assign(buf, static_cast<std::size_t>(dst - buf));
  return true;
}

// The one code point of UTF-32LE `s`, or kNoChar when it holds none or more.
std::uint32_t OneCodePoint(const std::string& s, bool& tooMany) {
  tooMany = s.size() > 4;
  if (s.size() != 4) return kNoChar;
  return static_cast<std::uint8_t>(s[0]) | static_cast<std::uint8_t>(s[1]) << 8 |
         static_cast<std::uint8_t>(s[2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[3])) << 24;
}

bool IsLead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !std::freopen(argv[1], "w", stdout)) {
    std::fprintf(stderr, "cp932_tables: cannot write %s\n", argv[1]);
    return 1;
  }
  iconv_t decode = iconv_open("UTF-32LE", "CP932");
  iconv_t encode = iconv_open("CP932", "UTF-32LE");
  if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "cp932_tables: iconv has no CP932 converter\n");
    return 1;
  }
  bool bad = false;
  auto decodeOne = [&](const std::string& bytes) {
    std::string out;
    if (!Convert(decode, bytes, out)) return kNoChar;
    bool tooMany = false;
    const std::uint32_t cp = OneCodePoint(out, tooMany);
    if (tooMany || cp >= kNoChar) bad = true;
    return cp;
  };

  std::printf("// Generated from glibc iconv \"CP932\" by platform/gen/cp932_tables.cpp.\n");
  std::printf("constexpr std::uint16_t kCp932Single[256] = {");
  for (int b = 0; b < 256; ++b) {
    const std::uint32_t cp = IsLead(b) ? kNoChar : decodeOne(std::string(1, static_cast<char>(b)));
    std::printf("%s0x%04X,", b % 16 ? "" : "\n", static_cast<unsigned>(cp));
  }
  std::printf("\n};\n\nconstexpr std::uint16_t kCp932Double[60][189] = {");
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    std::printf("\n{");
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::uint32_t cp = decodeOne(std::string{static_cast<char>(lead), static_cast<char>(trail)});
      std::printf("%s0x%04X,", (trail - 0x40) % 16 ? "" : "\n", static_cast<unsigned>(cp));
    }
    std::printf("},");
  }
  std::printf("\n};\n");
  // The encoder: for each block of 256 code points of the BMP, the codes of
  // its code points (kNoCode where the converter has none).
  std::vector<std::vector<std::uint16_t>> blocks(256);
  std::vector<std::uint32_t> dropped;  // first and last of each run of code points converted to nothing
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8 & 0xFF),
                        static_cast<char>(cp >> 16 & 0xFF), static_cast<char>(cp >> 24)};
    std::string out;
    if (!Convert(encode, std::string(in, 4), out)) continue;
    if (out.empty()) {  // the language tags
      if (dropped.empty() || dropped.back() + 1 != cp) dropped.push_back(cp), dropped.push_back(cp);
      dropped.back() = cp;
      continue;
    }
    const unsigned code = out.size() == 1 ? static_cast<std::uint8_t>(out[0])
                                          : static_cast<unsigned>(static_cast<std::uint8_t>(out[0])) << 8 |
                                                static_cast<std::uint8_t>(out[1]);
    if (cp > 0xFFFF || out.size() > 2 || code == kNoCode) {
      bad = true;
      continue;
    }
    auto& block = blocks[cp >> 8];
    if (block.empty()) block.assign(256, kNoCode);
    block[cp & 0xFF] = static_cast<std::uint16_t>(code);
  }
  std::printf("\nconstexpr std::uint8_t kCp932EncodeIndex[256] = {");
  int used = 0;
  for (int i = 0; i < 256; ++i) std::printf("%s%d,", i % 16 ? "" : "\n", blocks[i].empty() ? 0 : ++used);
  std::printf("\n};\n\nconstexpr std::uint16_t kCp932EncodeBlocks[%d][256] = {", used);
  for (const auto& block : blocks) {
    if (block.empty()) continue;
    std::printf("\n{");
    for (int i = 0; i < 256; ++i) std::printf("%s0x%04X,", i % 16 ? "" : "\n", static_cast<unsigned>(block[i]));
    std::printf("},");
  }
  std::printf("\n};\n");
  // One run at most: the codec skips it as the converter does.
  if (dropped.size() > 2) bad = true;
  std::printf("\nconstexpr std::uint32_t kCp932SkippedFirst = 0x%X, kCp932SkippedLast = 0x%X;\n",
              dropped.empty() ? 1u : static_cast<unsigned>(dropped[0]), dropped.empty() ? 0u : static_cast<unsigned>(dropped[1]));
  iconv_close(decode);
  iconv_close(encode);
  if (std::fflush(stdout) != 0) bad = true;
  if (bad) {
    std::fprintf(stderr, "cp932_tables: the tables were not written (a mapping they cannot hold, or a write error)\n");
    return 1;
  }
  return 0;
}
