#!/usr/bin/env bash
# Runs a test program on a virtual X display that has a system tray (trayer), for the
# tests that need a real tray. Exits 77 (skipped) when Xvfb or trayer is missing.
set -u
if ! command -v xvfb-run >/dev/null || ! command -v trayer >/dev/null; then
  echo "with-tray: xvfb-run or trayer missing; skipping" >&2
  exit 77
fi
export QT_QPA_PLATFORM=xcb VELKARO_EXPECT_TRAY=1
exec xvfb-run -a -s '-screen 0 1280x800x24' bash -c '
  trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
    >/dev/null 2>&1 &
  tray=$!
  "$@"
  rc=$?
  kill "$tray" 2>/dev/null
  exit $rc' with-tray "$@"
