// Ini text, CP932 bytes and file text from outside: parsing, lookups, edits,
// the codec and the text helpers must stay in bounds, and an edit must read
// back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <sstream>

#include "app/services/textutil.h"
#include "platform/cp932.h"
#include "platform/inifile.h"

// The whole input is the text; its length modulo 3 picks which of the three
// groups below reads it (a real file reaches each group as its mutations
// change its length), so that each input costs one group's work.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t half = text.size() / 2;
  switch (size % 3) {
    case 0: {  // the ini file: parse, look up, edit and read back
      kiptel::IniFile ini = kiptel::IniFile::Parse(text);
      (void)ini.Get("SLOT_INFO_0", "bEnable");
      (void)ini.Get(text.substr(0, half), text.substr(half));
      if (ini.Set("SLOT_INFO_3", "iTejun", "81")) {
        const kiptel::IniFile again = kiptel::IniFile::Parse(ini.Text());
        if (again.Get("slot_info_3", "ITEJUN") != "81") __builtin_trap();
      }
      break;
    }
    case 1: {  // the codec
      (void)kiptel::Cp932ToUtf8Lossy(text);
      (void)kiptel::Utf8ToCp932Lossy(text);
      const std::size_t width = kiptel::Cp932Width(text);
      if (kiptel::Cp932TruncateToWidth(text, width / 2).size() > width / 2) __builtin_trap();
      break;
    }
    default: {  // number and line helpers that read text taken from files
      (void)kiptel::ValText(text);
      (void)kiptel::ClngText(text);
      (void)kiptel::HexValText(text);
      (void)kiptel::NormalizeIpText(2, text, true);
      (void)kiptel::TextToByteArray(text);
      (void)kiptel::CountSubstr(text, text.substr(0, half));
      std::istringstream lines{std::string(text)};
      (void)kiptel::SearchFileLines(lines, text.substr(0, 3), text.substr(half, 2));
      break;
    }
  }
  return 0;
}
