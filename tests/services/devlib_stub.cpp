// Stand-in libbrevik.so for the loader test: one export only.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t OpenCom(std::int32_t port) { return 100 + port; }
