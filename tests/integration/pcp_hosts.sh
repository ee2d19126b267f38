#!/usr/bin/env bash
# Test hosts of their own: network namespaces "vkN" with the address 10.77.N.2 (this
# machine is 10.77.N.1 on the other end of a veth pair), each running its own pmcd.
#   pcp_hosts.sh up N [open|closed]   make host N; "closed" keeps its proc agent closed
#                                     to remote readers (no -A)
#   pcp_hosts.sh stop N               kill host N's pmcd (the host stops answering)
#   pcp_hosts.sh freeze N | thaw N    stop / continue host N's pmcd (it stops answering
#                                     but keeps its connections open)
#   pcp_hosts.sh down N               remove host N and everything it started
# Needs root. Touches nothing but the namespaces, links and folders it makes itself.
set -euo pipefail

bin=/usr/lib/pcp/bin
cmd=${1:-}
n=${2:-}
[[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -ge 1 ] && [ "$n" -le 250 ] || { echo "usage: $0 up|stop|freeze|thaw|down N" >&2; exit 2; }
ns=vk$n
link=vk$n-h
peer=vk$n-ns
state=/run/velkaro-test-hosts/$ns

pmcd_pids() { ip netns pids "$ns" 2>/dev/null || true; }

down() {
  for p in $(pmcd_pids); do kill -CONT "$p" 2>/dev/null || true; kill -KILL "$p" 2>/dev/null || true; done
  ip netns del "$ns" 2>/dev/null || true
  ip link del "$link" 2>/dev/null || true
  rm -rf "$state"
}

case "$cmd" in
  up)
    mode=${3:-open}
    down
    mkdir -p "$state"/run "$state"/log/pmcd "$state"/var/pmcd
    ip netns add "$ns"
    ip link add "$link" type veth peer name "$peer"
    ip link set "$peer" netns "$ns"
    ip addr add "10.77.$n.1/24" dev "$link"
    ip link set "$link" up
    ip netns exec "$ns" sh -c "ip link set lo up; ip addr add 10.77.$n.2/24 dev $peer; ip link set $peer up"
    procflags="-d 3"
    [ "$mode" = open ] && procflags="-d 3 -A"
    # The linux agent as a DSO inside pmcd, so that it reads the namespace's own network.
    cat >"$state/pmcd.conf" <<CONF
pmcd	2	dso	pmcd_init	/var/lib/pcp/pmdas/pmcd/pmda_pmcd.so
linux	60	dso	linux_init	/var/lib/pcp/pmdas/linux/pmda_linux.so
proc	3	pipe	binary		/var/lib/pcp/pmdas/proc/pmdaproc $procflags

[access]
disallow ".*" : store;
disallow ":*" : store;
allow "local:*" : all;
CONF
    chown -R pcp:pcp "$state"/run "$state"/log "$state"/var
    ip netns exec "$ns" env PCP_RUN_DIR="$state/run" PCP_LOG_DIR="$state/log" \
      PCP_VAR_DIR="$state/var" \
      "$bin/pmcd" -f -A -H "$ns" -n /var/lib/pcp/pmns/root -c "$state/pmcd.conf" \
      -l "$state/log/pmcd/pmcd.log" -s "$state/run/pmcd.socket" -x "$state/log/fatal.log" \
      </dev/null >/dev/null 2>&1 &
    if ! "$bin/pmcd_wait" -h "10.77.$n.2" -t 20; then
      echo "pcp_hosts.sh: pmcd of $ns did not answer" >&2
      cat "$state/log/pmcd/pmcd.log" >&2 || true
      down
      exit 1
    fi
    ;;
  stop)
    for p in $(pmcd_pids); do kill -KILL "$p" 2>/dev/null || true; done
    ;;
  freeze)
    for p in $(pmcd_pids); do kill -STOP "$p" 2>/dev/null || true; done
    ;;
  thaw)
    for p in $(pmcd_pids); do kill -CONT "$p" 2>/dev/null || true; done
    ;;
  down)
    down
    ;;
  *)
    echo "usage: $0 up|stop|freeze|thaw|down N" >&2
    exit 2
    ;;
esac
