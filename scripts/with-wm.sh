#!/usr/bin/env bash
# Runs a command on the X display of $DISPLAY under a window manager
# (openbox), as a desktop shows windows: framed, activated and given the
# keyboard focus by the manager. Without openbox installed the command runs
# alone. The manager ends with the command; the command's status is this
# script's.
# Usage: scripts/with-wm.sh work-folder command [arguments...]
set -uo pipefail
work="$1"
shift
wm=""
if command -v openbox >/dev/null 2>&1; then
  ready="$work/wm-ready.$$"
  rm -f "$ready"
  openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
  wm=$!
  # The manager has taken the display once its start-up command has run. A
  # loaded machine may take long to start it: the windows must not show
  # before it manages them, so the wait ends only when it is ready, when it
  # has ended, or after two minutes (a manager that never starts).
  for _ in $(seq 2400); do
    [ -e "$ready" ] && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
  done
  [ -e "$ready" ] || echo "openbox did not start: the windows show without a window manager" >&2
  rm -f "$ready"
else
  echo "no openbox: the windows show without a window manager" >&2
fi
"$@"
status=$?
if [ -n "$wm" ]; then
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
fi
exit "$status"
