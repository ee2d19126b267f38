#!/usr/bin/env bash
# Runs a test program on a virtual X display with a window manager (openbox) and a panel
# that reserves the top 24 pixels (trayer), so that the work area starts below it: for
# the tests of windows the window manager places, stacks and lets clicks through to.
# Exits 77 (skipped) when one of the programs is missing.
set -u
for tool in xvfb-run openbox trayer xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "with-window-manager: $tool missing; skipping" >&2
    exit 77
  fi
done
export QT_QPA_PLATFORM=xcb VELKARO_EXPECT_WINDOW_MANAGER=1
exec xvfb-run -a -s '-screen 0 1280x800x24' bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
    --SetDockType true --SetPartialStrut true >/dev/null 2>&1 &
  panel=$!
  "$@"
  rc=$?
  kill "$panel" "$wm" 2>/dev/null
  exit $rc' with-window-manager "$@"
