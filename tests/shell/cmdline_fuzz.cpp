// Fuzzer: any command-line text goes through the checks without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/shell/startparams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  // The first byte picks the ini answers, so every check is reached.
  const char* models[] = {"1", "2", "3", "0", "4", "x", "ERROR"};
  const std::string model = size ? models[data[0] % 7] : "1";
  kiptel::CheckCommandLine(line, [&](const std::string&, const std::string& key) -> std::string {
    if (key == "iTq5170") return model;
    if (key == "bEnable") return size > 1 && (data[1] & 1) ? "True" : "False";
    return size > 2 ? std::to_string(data[2] % 90) : "ERROR";
  });
  kiptel::ParamProtocolCode(line);
  return 0;
}
