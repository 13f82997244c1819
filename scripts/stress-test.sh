#!/usr/bin/env bash
# The release build's tests (gcc, as the first step of scripts/test.sh) run
# while the machine is busier than it has cores to be: stress-ng's processor
# workers, three a core, with I/O workers and memory workers beside them (a
# machine that builds and tests in parallel runs at such a load). A test that
# holds only on a quiet machine (a time-out that a stalled process overruns,
# a wait that counts on a quick turn of the event loop or on the window
# system answering at once) fails here. The load starts
# once the build is done and stops on every way out of the script; the exit
# code is ctest's. Arguments go to ctest (e.g. -R road).
#   bash scripts/stress-test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if ! command -v stress-ng >/dev/null 2>&1; then
  echo "installing: stress-ng"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends stress-ng >/dev/null
fi

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export TZ=UTC

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

# The load: stress-ng stops its workers when it is told to end; bounded in
# time too, should the script itself be killed.
load_pid=""
stop_load() {
  if [ -n "$load_pid" ]; then
    kill -TERM "$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
    load_pid=""
  fi
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
load="stress-ng --cpu $((3 * jobs)) --io 4 --vm 2 --vm-bytes 512M --timeout 4h --quiet"
$load &
load_pid=$!
echo "load: $load (process $load_pid)"

set +e
(cd build && ctest -j "$jobs" --output-on-failure --timeout 900 "$@")
status=$?
set -e
echo "under load ($load): load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; ctest ended with $status"
exit "$status"
