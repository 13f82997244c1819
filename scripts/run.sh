#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Kiptel2 from the
# staged program folder (build/stage: program, libraries, tools, data files).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/stage/Kiptel2 ]; then
  exec build/stage/Kiptel2 "$@"
fi
echo "Kiptel2's main window is not built yet: everything else is built in build/stage."
