#!/usr/bin/env bash
# Renders Kiptel2's main window under Xvfb (the X11 platform, real fonts) into
# a PNG for a person to look at; not a test.
# Usage: scripts/screenshot.sh [build-folder] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-$build/kiptel2-main.png}"
program="$build/stage/Kiptel2"
[ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/run"
chmod 700 "$work/run"

# A private program folder (default ini), no serial port, messages logged
# instead of shown; the program saves its main window and ends.
KIPTELDIR="$work/app" XDG_RUNTIME_DIR="$work/run" KIPTEL_DIALOG_LOG="$work/dialogs.log" \
  KOB_COM1="$work/no-port" KIPTEL_SCREENSHOT="$(realpath -m "$out")" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$program"
echo "written: $out"
