#!/usr/bin/env bash
# Renders every setup editor's tabs (also those of the demo unit with their
# lists filled: "Filled_...") and, where its test is built, every shared
# dialog under Xvfb (the X11 platform, real fonts, a window manager that
# frames and activates the windows as a desktop does) into one folder of
# PNG files for a person to look at, on a 1024x768 and an 800x600 main window.
# The window tests that take the pictures also check the layout; their
# failures are printed, the pictures are written either way, and the script
# ends with status 1 when a check failed. An output folder "-" writes no
# pictures: the checks alone (as scripts/test.sh runs them). The road tests
# that need the X clipboard (another program's pastes, the middle button's
# selection) run here as well, and those of the windows' shape and the boxes'
# place, which the window manager has a hand in, and the one that needs the
# desktop's own keys (Ctrl+F4 on a child window).
# Usage: scripts/screenshots.sh [build-folder] [output-folder|-]
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-$build/screenshots}"
[ "$out" = "-" ] || out="$(realpath -m "$out")"
tests=("$build/tests/editor_layout_gui_test" "$build/tests/dialog_layout_gui_test" "$build/tests/setup_custom_road_test"
       "$build/tests/paste_demo_road_test" "$build/tests/focus_select_demo_road_test" "$build/tests/window_focus_road_test"
       "$build/tests/window_shape_demo_road_test")
[ -x "${tests[0]}" ] || { echo "no ${tests[0]}: build it first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
[ "$out" = "-" ] || mkdir -p "$out"
chmod 700 "$work/run"

status=0
for t in "${tests[@]}"; do
  if [ ! -x "$t" ]; then
    echo "skipped: $t is not built"
    continue
  fi
  echo "running $(basename "$t")"
  # (the editors of the demo unit read from the device simulator: its
  # modem-line shim, short device waits and whole time-outs, as ctest runs
  # them)
  LD_PRELOAD="$(realpath "$build/tests/libkob_modem_shim.so")" KOB_TIME_SCALE=0.01 KOB_TIMEOUT_SCALE=1 \
  KIPTEL_LAYOUT_SHOTS="${out#-}" KIPTEL_STAGE_DIR="$(realpath "$build/stage")" KIPTEL_SOURCE_DIR="$PWD" TZ=UTC \
    XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash scripts/with-wm.sh "$work" "$t" --gtest_brief=1 || status=1
done
[ "$out" = "-" ] || echo "written: $out ($(find "$out" -name '*.png' | wc -l) pictures)"
exit "$status"
