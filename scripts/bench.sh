#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its result as a ratio against a
# reference measured in the same run (never a bare time).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for b in build/bench/devlib/bench_devlib build/bench/tftp/bench_tftp \
         build/bench/tracexlate/bench_morvask build/bench/bench_startup \
         build/bench/guistall/bench_gui_stall; do
  echo "== $b"
  "$b"
done
