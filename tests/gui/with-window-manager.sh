#!/usr/bin/env bash
# Runs a test program on a virtual X display with a real window manager (openbox), for
# the tests that check what the window manager sees. The tests start and end the tray
# (trayer) themselves. Exits 77 (skipped) only when Xvfb or openbox is missing; the
# other tools those tests drive are required.
set -u
for tool in xvfb-run Xvfb openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "with-window-manager: $tool missing; skipping (scripts/install-deps.sh installs it)" >&2
    exit 77
  fi
done
for tool in trayer xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "with-window-manager: $tool missing: run scripts/install-deps.sh" >&2
    exit 1
  fi
done
export QT_QPA_PLATFORM=xcb VELKARO_EXPECT_WM=1
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
exec xvfb-run -a -s '-screen 0 1280x800x24' bash -c '
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  "$@"
  rc=$?
  kill "$wm" 2>/dev/null
  exit $rc' with-window-manager "$@"
