#!/usr/bin/env bash
# Runs a test program on a session bus of its own (dbus-run-session), offscreen, for the
# tests that put a fake desktop service on the bus. Exits 77 (skipped) without D-Bus.
set -u
if ! command -v dbus-run-session >/dev/null; then
  echo "with-private-bus: dbus-run-session missing; skipping" >&2
  exit 77
fi
export QT_QPA_PLATFORM=offscreen VELKARO_PRIVATE_BUS=1
exec dbus-run-session -- "$@"
