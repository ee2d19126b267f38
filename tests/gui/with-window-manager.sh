#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own with a window manager (openbox)
# and a panel that reserves the top 24 pixels (trayer), so that the work area starts
# below it: for the tests of windows the window manager places, stacks and lets clicks
# through to. Exits 77 (skipped) when one of the programs is missing.
set -u
for tool in Xvfb openbox trayer xdotool xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "with-window-manager: $tool missing; skipping" >&2
    exit 77
  fi
done

# Xvfb picks a free display itself and names it: several test runs may start at once.
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  sleep 0.1
done
if ! [ -s "$dir/display" ]; then
  echo "with-window-manager: Xvfb did not start" >&2
  cat "$dir/xvfb.log" >&2
  kill "$xvfb" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
export DISPLAY=":$(cat "$dir/display")" QT_QPA_PLATFORM=xcb VELKARO_EXPECT_WINDOW_MANAGER=1

openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do  # the window manager announces itself on the root window
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
  --SetDockType true --SetPartialStrut true >/dev/null 2>&1 &
panel=$!

"$@"
rc=$?
kill "$panel" "$wm" "$xvfb" 2>/dev/null
wait 2>/dev/null
rm -rf "$dir"
exit $rc
