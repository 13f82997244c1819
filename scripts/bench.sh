#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its result as a ratio against a
# reference measured in the same run (never a bare time) beside its goal, and
# ends with 0 when its goal is met, 1 when it is missed, 2 when the run itself
# failed. The script runs them all and ends non-zero when one did not end
# with 0; the last lines sum them up.
#
# Usage: scripts/bench.sh [build folder]   (default build)
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
bash scripts/install-deps.sh || exit 2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 2
cmake --build "$build" -j "$(nproc)" || exit 2
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# Each benchmark with its goal (the programs' defaults, given here so that
# the goals stand in one place).
benches=(
  "$build/bench/devlib/bench_devlib --goal 1.1"
  "$build/bench/tftp/bench_tftp --goal 0.9 9"
  "$build/bench/tracexlate/bench_morvask --goal 0.3"
  "$build/bench/bench_startup --goal 1.1 75"
  "$build/bench/guistall/bench_gui_stall --goal-ms 30"
)
status=0
summary=()
for b in "${benches[@]}"; do
  echo "== $b"
  # shellcheck disable=SC2086  # the command line is split on purpose
  $b
  rc=$?
  case $rc in
    0) summary+=("met     $b") ;;
    1) summary+=("MISSED  $b") ;;
    *) summary+=("FAILED  $b (exit $rc)") ;;
  esac
  [ "$rc" -eq 0 ] || status=1
done
echo "== summary"
printf '%s\n' "${summary[@]}"
exit "$status"
