#!/usr/bin/env bash
# How far one fleet watcher goes: N pmcd hosts in network namespaces (10.77.220.2 and up,
# net 220 being the bench's own), watched by one `velkaro-cli watch --fleet` of the release
# build; bench/fleet_bench.py measures and prints the figures (docs/ARCHITECTURE.md, "How far
# one watcher goes"). Not run by CI: it needs root and makes hundreds of processes.
#   scripts/fleet-bench.sh [N] [pmproxy]
#       N hosts, 6 to 250 (default 50); with "pmproxy", the watcher reads them through a
#       pmproxy of the bench's own (port 44399) and the proxy's costs are given too
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-50}
via=${2:-}
[[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -ge 6 ] && [ "$n" -le 250 ] || { echo "usage: $0 [6..250]" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "fleet-bench.sh: needs root (network namespaces)" >&2; exit 2; }
net=220
first=2
last=$((first + n - 1))
hosts=tests/integration/pcp_hosts.sh

cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target velkaro-cli >/dev/null
cli=$(pwd)/build/release/src/velkaro-cli

# A few hundred namespaces, veths and neighbours: the kernel's defaults are too small for
# the neighbour table (128 before it starts forgetting) and the watcher's descriptors.
sysctl -qw net.ipv4.neigh.default.gc_thresh1=1024 net.ipv4.neigh.default.gc_thresh2=2048 \
  net.ipv4.neigh.default.gc_thresh3=4096
ulimit -n 4096

proxy=
down_all() {
  [ -z "$proxy" ] || kill "$proxy" 2>/dev/null || true
  seq "$first" "$last" | xargs -P 8 -I{} bash "$hosts" down-on "$net" {} >/dev/null 2>&1 || true
}
trap down_all EXIT

# The first host makes the net's bridge; the others join it eight at a time.
bash "$hosts" up-on "$net" "$first" >/dev/null
seq $((first + 1)) "$last" | xargs -P 8 -I{} bash "$hosts" up-on "$net" {} >/dev/null
if [ "$via" = pmproxy ]; then
  work=$(mktemp -d)
  /usr/lib/pcp/bin/pmproxy -f -U root -p 44399 -s "$work/pmproxy.sock" -l "$work/pmproxy.log" \
    </dev/null >/dev/null 2>&1 &
  proxy=$!
  sleep 1
  export FLEET_BENCH_PROXY_PORT=44399 FLEET_BENCH_PROXY_PID=$proxy
fi
python3 bench/fleet_bench.py "$cli" "$net" "$first" "$last"
