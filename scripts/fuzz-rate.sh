#!/usr/bin/env bash
# Prints how many inputs each libFuzzer target runs per second on one core.
#
#   bash scripts/fuzz-rate.sh [build folder] [seconds per fuzzer] [fuzzer name ...]
#
# The build folder is the sanitizer build with the fuzzers (default
# build-asan, configured as scripts/test.sh does: clang, -DKIPTEL_FUZZ=ON).
# Each fuzzer runs alone for the given seconds (default 10) on a copy of its
# seed corpus (tests/fuzz/corpus/<name>) with the options its CMake target
# gives it (fuzz/<name>.options), the way the fuzz tests of ctest start it.
# One line per fuzzer: its name, the inputs it ran, the processor seconds it
# used, the inputs per processor second (what one core of its own runs, also
# on a machine that other work shares), and "slow" when that is below 500.
# The exit status is 1 when a fuzzer failed or ran slow, else 0.
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-asan}
seconds=${2:-10}
shift $(($# > 2 ? 2 : $#))
floor=500

if [ ! -d "$build/fuzz" ]; then
  echo "no fuzzers in $build/fuzz: configure with -DKIPTEL_FUZZ=ON and build first" >&2
  exit 2
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for f in "$build"/fuzz/*; do
    [ -f "$f" ] && [ -x "$f" ] && names+=("$(basename "$f")")
  done
fi

status=0
printf '%-28s %10s %8s %10s\n' fuzzer inputs "cpu s" "inputs/s"
for name in "${names[@]}"; do
  bin="$build/fuzz/$name"
  corpus="$work/$name"
  mkdir -p "$corpus"
  [ -d "tests/fuzz/corpus/$name" ] && cp -r "tests/fuzz/corpus/$name/." "$corpus/"
  log="$work/$name.log"
  options=()
  [ -f "$build/fuzz/$name.options" ] && read -r -a options <"$build/fuzz/$name.options"
  # One process, one thread: the seeds are run first, then new inputs until
  # the time is up; its processor time (user + system) is what it cost.
  /usr/bin/time -f '%U %S' -o "$work/$name.time" \
    "$bin" -seed=1 -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "${options[@]}" "$corpus" \
    >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cpu=$(awk 'END { printf "%.2f", $1 + $2 }' "$work/$name.time")
  rate=""
  [ -n "$runs" ] && rate=$(awk -v n="$runs" -v t="$cpu" 'BEGIN { printf "%d", (t > 0 ? n / t : 0) }')
  note=""
  if [ $rc -ne 0 ] || [ -z "$rate" ]; then
    note="failed (exit $rc; see the log below)"
    status=1
  elif [ "$rate" -lt "$floor" ]; then
    note="slow"
    status=1
  fi
  printf '%-28s %10s %8s %10s %s\n' "$name" "${runs:--}" "$cpu" "${rate:--}" "$note"
  [ $rc -ne 0 ] && tail -20 "$log" | sed 's/^/    /'
done
exit $status
