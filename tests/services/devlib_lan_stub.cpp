// Stand-in libtonmar.so for the loader test: the LAN set-up and two exports.
#include <cstdint>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT std::int32_t StartupWinsock(const std::int32_t* version) { return version[0] == 2 && version[1] == 0 ? 0 : 1; }
EXPORT std::int32_t SetWSTOut(std::int32_t normal, std::int32_t flash) { return normal == 20 && flash == 120 ? 0 : 1; }
EXPORT std::int32_t LKobReset(std::int32_t slot) { return slot; }
EXPORT std::int32_t EndLan(std::int32_t slot) { return slot; }
