#!/usr/bin/env bash
# Takes the pictures of a visual notice: the desktop program on a virtual X display with a
# window manager and a tray, connected to this machine, with a rule that fires at once
# (the process count above 1) and shows every part of its visual notice. Writes
# docs/notice-screen.png (the whole screen: bar, dialog, balloon, flashing tray icon),
# docs/notice-bar.png (the top of the screen) and docs/notice-dialog.png (dialog 217).
# Needs a built tree: build/debug, or the one named as the first argument or by
# VELKARO_BUILD.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${VELKARO_BUILD:-build/debug}}
[ -x "$build/src/velkaro" ] || { echo "make-notice-screenshots: build $build first" >&2; exit 1; }
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
set_value() { "$build/src/velkaro-cli" --config-dir "$config" settings set "$@" >/dev/null; }
set_value 'Settings\Rules' RulesActive dword 1
set_value 'Settings\Rules\List' Rule0 string localhost
set_value 'Settings\Rules\List' Rule1 string ''
for pair in 'Name string Processes' 'Host string localhost' 'ConditionCpu dword 1' \
            'ExceedValue dword 1' 'LocalTriggers dword 1' 'CpuLoadTrig dword 100' \
            'CpuProcessTrig dword 1' 'CpuThreadTrig dword 4000000000' 'ActionVisual dword 1'; do
  # shellcheck disable=SC2086
  set_value 'Settings\Rules\Rule0' $pair
done
for pair in 'Balloon 1' 'Dialog 1' 'Effect 1' 'Flash 1' 'Duration 60'; do
  # shellcheck disable=SC2086
  set_value 'Settings\Visual' ${pair% *} dword ${pair#* }
done

export VELKARO_CONFIG_DIR=$config VELKARO_BUILD=$build OUT=$PWD/docs
xvfb-run -a -s '-screen 0 1280x800x24' bash -c '
  openbox >/dev/null 2>&1 &
  trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel \
    --height 24 >/dev/null 2>&1 &
  sleep 1
  QT_QPA_PLATFORM=xcb "$VELKARO_BUILD/src/velkaro" >/dev/null 2>&1 &
  program=$!
  # The main window opens with localhost in its host box: Enter connects.
  for _ in $(seq 50); do
    xdotool search --name "^Velkaro" >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 1
  xdotool key Return
  dialog=""
  for _ in $(seq 150); do
    dialog=$(xdotool search --name "Velkaro - Resource Triggered" 2>/dev/null | head -1) && \
      [ -n "$dialog" ] && break
    sleep 0.2
  done
  [ -n "$dialog" ] || { echo "make-notice-screenshots: no dialog appeared" >&2; kill $program; exit 1; }
  # Let the bar fade in towards its full red, then take the screen.
  sleep 0.4
  import -window root "$OUT/notice-screen.png"
  import -window root -crop 1280x120+0+0 +repage "$OUT/notice-bar.png"
  sleep 0.5
  import -frame -window "$dialog" "$OUT/notice-dialog.png"
  kill $program
  wait $program 2>/dev/null || true'
echo "make-notice-screenshots: wrote docs/notice-bar.png, docs/notice-dialog.png, docs/notice-screen.png"
