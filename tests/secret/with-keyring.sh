#!/usr/bin/env bash
# Runs a test program inside a D-Bus session of its own with an unlocked GNOME Keyring,
# so that the secret service tests never reach the user's own keyring and no stray bus is
# left behind. Exits 77 (skipped) when dbus-run-session or gnome-keyring-daemon is missing.
set -u
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  echo "with-keyring: dbus-run-session or gnome-keyring-daemon missing; skipping" >&2
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data"
# dbus-daemon complains harmlessly that it may not raise its descriptor limit as root.
dbus-run-session -- bash -c '
  printf "test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' with-keyring "$@" 2> >(grep -v "Failed to set fd limit" >&2)
