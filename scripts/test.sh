#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the release build with gcc (all deliverables, GUI tests headless),
#      and its window layout tests once more under Xvfb with real fonts;
#   2. the sanitizer build with clang (ASan+UBSan) of everything without Qt,
#      with the libFuzzer targets run for a bounded number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export TZ=UTC

# (line tables only: a failing test's backtrace names its lines, and the
# build of every test program stays within a small disk)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --output-on-failure --timeout 300)
# The layout tests once more under X (Xvfb, the real Japanese fonts): the
# offscreen platform's font metrics and its windows that show at once hide
# texts cut by a real font and windows checked before they come to rest.
bash scripts/screenshots.sh build -

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKIPTEL_GUI=OFF -DKIPTEL_SANITIZE=ON -DKIPTEL_FUZZ=ON -DKIPTEL_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
# intercept_tls_get_addr=0: the leak check of clang 14 misreads glibc 2.36's
# dynamic TLS of the dlopen'd device libraries (a bogus range, then a crash in
# its tracer); their thread-local values hold no heap pointers.
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest -j "$jobs" --output-on-failure --timeout 300)
