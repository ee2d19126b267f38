#!/usr/bin/env bash
# How far one fleet watcher goes: N pmcd hosts in network namespaces (10.77.220.2 and up,
# net 220 being the bench's own), watched by one `velkaro-cli watch --fleet` of the release
# build; bench/fleet_bench.py measures and prints the figures (docs/ARCHITECTURE.md, "How far
# one watcher goes"). Not run by CI: it needs root and makes hundreds of processes.
#   scripts/fleet-bench.sh [N]     N hosts, 2 to 250 (default 50)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-50}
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

down_all() {
  seq "$first" "$last" | xargs -P 8 -I{} bash "$hosts" down-on "$net" {} >/dev/null 2>&1 || true
}
trap down_all EXIT

# The first host makes the net's bridge; the others join it eight at a time.
bash "$hosts" up-on "$net" "$first" >/dev/null
seq $((first + 1)) "$last" | xargs -P 8 -I{} bash "$hosts" up-on "$net" {} >/dev/null
python3 bench/fleet_bench.py "$cli" "$net" "$first" "$last"
