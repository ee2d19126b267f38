#!/usr/bin/env bash
# Builds Velkaro and starts the desktop program (its host box offers localhost; press
# Connect). On a fresh Debian 12 machine it first installs what is missing (as root or
# with sudo). Without a display it runs the command-line monitor on localhost instead.
#   scripts/run.sh [release|debug] [arguments for the program...]
set -euo pipefail
cd "$(dirname "$0")/.."

preset=release
if [[ ${1:-} == release || ${1:-} == debug ]]; then
  preset=$1
  shift
fi

bash scripts/install-deps.sh
mkdir -p build
echo "run.sh: building the $preset preset (log: build/$preset.log)"
if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$(nproc)"; } \
     >"build/$preset.log" 2>&1; then
  tail -n 40 "build/$preset.log" >&2
  echo "run.sh: the build failed" >&2
  exit 1
fi

bin="build/$preset/src"
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the desktop" \
       "program cannot open its window; running 'velkaro-cli sample localhost' instead" >&2
  exec "$bin/velkaro-cli" sample localhost "$@"
fi
exec "$bin/velkaro" "$@"
