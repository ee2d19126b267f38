#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Velkaro needs.
# Safe to run again: it installs only what is missing. Needs root or sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang clang-tidy clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libfmt-dev nlohmann-json3-dev libcli11-dev libcurl4-openssl-dev
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-multimedia-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libgl1-mesa-dev libxkbcommon-dev libxcb1-dev
  pcp libpcp3-dev
  libidn2-dev
  python3 python3-aiosmtpd lighttpd
  iproute2 procps
  xvfb xauth x11-apps x11-utils imagemagick trayer openbox xdotool wmctrl
  espeak-ng sox
  libpulse-dev pulseaudio pulseaudio-utils dbus-daemon
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: not root and no sudo; install these by hand: ${PACKAGES[*]}" >&2
    exit 1
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# pcp's maintainer scripts call systemctl; without systemd a shim that succeeds lets
# dpkg finish configuring, and we start pmcd by hand later.
shim=$(mktemp -d)
trap 'rm -rf "$shim"' EXIT
printf '#!/bin/sh\nexit 0\n' >"$shim/systemctl"
chmod +x "$shim/systemctl"

# Keep package scripts from starting daemons (lighttpd, pcp) while installing.
created_policy=0
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  created_policy=1
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO env PATH="$shim:$PATH" DEBIAN_FRONTEND=noninteractive \
    apt-get -o "DPkg::Path=$shim:/usr/sbin:/usr/bin:/sbin:/bin" install -y -q \
    --no-install-recommends "${missing[@]}"
fi
# A machine left half-configured by an earlier attempt.
if dpkg --audit 2>/dev/null | grep -q .; then
  $SUDO env PATH="$shim:$PATH" dpkg --configure -a
fi

if [ "$created_policy" -eq 1 ]; then $SUDO rm -f /usr/sbin/policy-rc.d; fi
