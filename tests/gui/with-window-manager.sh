#!/usr/bin/env bash
# Runs a test program on a virtual X display with a real window manager (openbox), for
# the tests that check what the window manager sees. The tests start and end the tray
# (trayer) themselves. Exits 77 (skipped) only when Xvfb or openbox is missing; the
# other tools those tests drive are required.
set -u
for tool in Xvfb openbox xprop; do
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

# Xvfb picks a free display itself and names it, so runs started at the same moment (by
# ctest -j, or on a shared machine) never end up on one display.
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
export DISPLAY=":$(cat "$dir/display")" QT_QPA_PLATFORM=xcb VELKARO_EXPECT_WM=1
unset WAYLAND_DISPLAY XDG_SESSION_TYPE

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do  # the window manager announces itself on the root window
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

"$@"
rc=$?
kill "$wm" "$xvfb" 2>/dev/null
wait 2>/dev/null
rm -rf "$dir"
exit $rc
