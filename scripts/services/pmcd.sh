#!/usr/bin/env bash
# Starts or stops the machine's own pmcd (Performance Co-Pilot) without systemd, with the
# proc agent open to remote readers (-A), as the PCP tests and benchmarks need it.
#   scripts/services/pmcd.sh start|stop|status
# Safe to run again: a running pmcd whose configuration is already right is left alone.
set -euo pipefail

conf=/etc/pcp/pmcd/pmcd.conf
wait_bin=/usr/lib/pcp/bin/pmcd_wait

running() { "$wait_bin" -h 127.0.0.1 -t 1 >/dev/null 2>&1; }

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "pmcd.sh: must run as root" >&2
    exit 1
  fi
}

# Adds -A to the pmdaproc line unless it is there; prints "changed" when it edited the file.
open_proc_agent() {
  if grep -Eq '^proc[[:space:]].*pmdaproc' "$conf" &&
     ! grep -Eq '^proc[[:space:]].*pmdaproc.*[[:space:]]-A([[:space:]]|$)' "$conf"; then
    sed -i -E '/^proc[[:space:]].*pmdaproc/ s/[[:space:]]*$/ -A/' "$conf"
    echo changed
  fi
}

case "${1:-}" in
  start)
    need_root
    if [ ! -x /etc/init.d/pmcd ] || [ ! -f "$conf" ]; then
      echo "pmcd.sh: pcp is not installed (scripts/install-deps.sh installs it)" >&2
      exit 1
    fi
    changed=$(open_proc_agent)
    if running && [ -z "$changed" ]; then
      echo "pmcd.sh: pmcd already running"
      exit 0
    fi
    # The init script restarts a running pmcd, which picks up the edited configuration.
    /etc/init.d/pmcd start >/dev/null
    if ! "$wait_bin" -h 127.0.0.1 -t 30; then
      echo "pmcd.sh: pmcd did not answer within 30 s" >&2
      exit 1
    fi
    echo "pmcd.sh: pmcd running"
    ;;
  stop)
    need_root
    if [ -x /etc/init.d/pmcd ]; then /etc/init.d/pmcd stop >/dev/null 2>&1 || true; fi
    ;;
  status)
    if running; then echo "pmcd running"; else echo "pmcd not running"; exit 3; fi
    ;;
  *)
    echo "usage: $0 start|stop|status" >&2
    exit 2
    ;;
esac
