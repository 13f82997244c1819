#!/usr/bin/env bash
# Tries Kiptel2 without a device: starts the device simulator with its demo
# device (a TQ-5180 whose slots hold setups of several protocols, error logs,
# traces, the Zengin boards' maintenance archives, history and versions),
# prepares the program folder build/demo
# whose Kiptel2.ini points the slots at it, and starts Kiptel2 there (the
# program folder is its working folder too, so that the relative "Data" its
# file dialogs open is build/demo/Data). The simulator stops when Kiptel2
# ends.
#
# Usage: scripts/demo.sh [lan|serial]
#   lan (default)  every slot over TCP on 127.0.0.1, ports 21700 + slot
#                  (KIPTEL_DEMO_FIRST_PORT moves them; at most 32753)
#   serial         COM1 is the simulator's pty, with the modem-line shim
#                  preloaded
# Builds what is missing first (after scripts/test.sh nothing is).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

mode="${1:-lan}"
case "$mode" in
  lan | serial) ;;
  *)
    echo "usage: scripts/demo.sh [lan|serial]" >&2
    exit 2
    ;;
esac
first_port="${KIPTEL_DEMO_FIRST_PORT:-21700}"
if ! [[ "$first_port" =~ ^[0-9]+$ ]] || ((first_port < 1 || first_port > 32753)); then
  echo "KIPTEL_DEMO_FIRST_PORT must lie in 1..32753 (the connection dialog takes ports up to 32767)" >&2
  exit 2
fi

build="$root/build"
program="$build/stage/Kiptel2"
simulator="$build/tests/devsim_cli"
shim="$build/tests/libkob_modem_shim.so"
if [ ! -x "$program" ] || [ ! -x "$simulator" ] || [ ! -f "$shim" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc)" --target Kiptel2 devsim_cli kob_modem_shim brevik tonmar
fi

# The program folder: the staged data files, the folders below it, and an
# ini file written afresh for this run.
demo="$build/demo"
mkdir -p "$demo"/{Data,Pgm,Boot,Temp,Cert}
cp "$build"/stage/*.def "$build"/stage/ComParam.sql "$demo"/

work="$(mktemp -d)"
sim_pid=""
stop_simulator() {
  if [ -n "$sim_pid" ]; then
    echo quit >&3 2>/dev/null || true
    exec 3>&-
    for _ in $(seq 50); do
      kill -0 "$sim_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_simulator EXIT
trap 'exit 130' INT TERM

mkfifo "$work/control"
"$simulator" --demo --first-port "$first_port" <"$work/control" >"$work/simulator.out" 2>"$work/simulator.err" &
sim_pid=$!
exec 3>"$work/control"
for _ in $(seq 100); do
  grep -q '^set KOB_COM1' "$work/simulator.out" 2>/dev/null && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "the simulator did not start: $(cat "$work/simulator.err")" >&2
    exit 1
  fi
  sleep 0.1
done
grep -q '^set KOB_COM1' "$work/simulator.out" || {
  echo "the simulator did not start in time" >&2
  exit 1
}
pty="$(awk '$1 == "pty" { print $2 }' "$work/simulator.out")"
modem_file="$(awk '$1 == "modem-file" { print $2 }' "$work/simulator.out")"

lan=False
[ "$mode" = lan ] && lan=True
{
  for slot in $(seq 0 14); do
    protocol="$(awk -v s="$slot" '$1 == "demo" && $3 == s { print $5 }' "$work/simulator.out")"
    enabled=False
    [ "$slot" -le 12 ] && enabled=True
    printf '[SLOT_INFO_%d]\r\n' "$slot"
    printf 'bEnable=%s\r\niCom=0\r\niTejun=%s\r\niTq5170=1\r\niComPort=0\r\nbLanCon=%s\r\n' \
      "$enabled" "${protocol:-0}" "$lan"
    printf 'iIpAdr_1=127\r\niIpAdr_2=0\r\niIpAdr_3=0\r\niIpAdr_4=1\r\niPortNo=%d\r\niTftpPortNo=0\r\n' \
      $((first_port + slot))
  done
  printf '[FBSWFORM]\r\niFBSWFORM=1\r\n'
} >"$demo/Kiptel2.ini"

echo "demo device: slots 0-12 on 127.0.0.1:$first_port-$((first_port + 12)), serial line $pty"
echo "program folder: $demo ($mode connection)"
cd "$demo"
if [ "$mode" = serial ]; then
  KIPTELDIR="$demo" KOB_COM1="$pty" KOB_MODEM_TTY="$pty" KOB_MODEM_FILE="$modem_file" LD_PRELOAD="$shim" \
    "$program" || status=$?
else
  KIPTELDIR="$demo" "$program" || status=$?
fi
exit "${status:-0}"
