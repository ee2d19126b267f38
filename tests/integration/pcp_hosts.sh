#!/usr/bin/env bash
# Test hosts of their own: network namespaces "vkN" with the address 10.77.N.2 (this
# machine is 10.77.N.1 on the other end of a veth pair), each running its own pmcd.
#   pcp_hosts.sh up N [open|closed]   make host N; "closed" keeps its proc agent closed
#                                     to remote readers (no -A)
#   pcp_hosts.sh stop N               kill host N's pmcd (the host stops answering)
#   pcp_hosts.sh freeze N | thaw N    stop / continue host N's pmcd (it stops answering
#                                     but keeps its connections open)
#   pcp_hosts.sh down N               remove host N and everything it started
# Several hosts on one net, for ranges: host K (2 to 254) of net 10.77.N.0/24 is the
# namespace "vkN-K" with the address 10.77.N.K, behind the bridge "vkbN" (10.77.N.1).
#   pcp_hosts.sh up-on N K [open|closed] | stop-on N K | freeze-on N K | thaw-on N K |
#   down-on N K                       the same for host K of net N; the bridge goes with
#                                     the last host of its net
# Needs root. Touches nothing but the namespaces, links and folders it makes itself.
set -euo pipefail

bin=/usr/lib/pcp/bin
cmd=${1:-}
n=${2:-}
usage() { echo "usage: $0 up|stop|freeze|thaw|down N  or  up-on|stop-on|freeze-on|thaw-on|down-on N K" >&2; exit 2; }
[[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -ge 1 ] && [ "$n" -le 250 ] || usage
case "$cmd" in
  *-on)
    k=${3:-}
    [[ "$k" =~ ^[0-9]+$ ]] && [ "$k" -ge 2 ] && [ "$k" -le 254 ] || usage
    mode=${4:-open}
    ns=vk$n-$k
    link=vk$n-$k-h
    peer=vk$n-$k-n
    address=10.77.$n.$k
    bridge=vkb$n
    cmd=${cmd%-on}
    ;;
  *)
    mode=${3:-open}
    ns=vk$n
    link=vk$n-h
    peer=vk$n-ns
    address=10.77.$n.2
    bridge=
    ;;
esac
state=/run/velkaro-test-hosts/$ns

pmcd_pids() { ip netns pids "$ns" 2>/dev/null || true; }

down() {
  for p in $(pmcd_pids); do kill -CONT "$p" 2>/dev/null || true; kill -KILL "$p" 2>/dev/null || true; done
  ip netns del "$ns" 2>/dev/null || true
  ip link del "$link" 2>/dev/null || true
  rm -rf "$state"
  if [ -n "$bridge" ] && [ -z "$(ip -o link show master "$bridge" 2>/dev/null)" ]; then
    ip link del "$bridge" 2>/dev/null || true
  fi
}

# This machine's end of the host's link: its own address, or a port of the net's bridge.
link_up() {
  if [ -n "$bridge" ]; then
    if ! ip link show "$bridge" >/dev/null 2>&1; then
      ip link add "$bridge" type bridge
      ip addr add "10.77.$n.1/24" dev "$bridge"
      ip link set "$bridge" up
    fi
    ip link set "$link" master "$bridge"
  else
    ip addr add "10.77.$n.1/24" dev "$link"
  fi
  ip link set "$link" up
}

case "$cmd" in
  up)
    down
    mkdir -p "$state"/run "$state"/log/pmcd "$state"/var/pmcd
    ip netns add "$ns"
    ip link add "$link" type veth peer name "$peer"
    ip link set "$peer" netns "$ns"
    link_up
    ip netns exec "$ns" sh -c "ip link set lo up; ip addr add $address/24 dev $peer; ip link set $peer up"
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
    # Agents write their logs into the working folder: keep it the host's own.
    cd "$state/log"
    ip netns exec "$ns" env PCP_RUN_DIR="$state/run" PCP_LOG_DIR="$state/log" \
      PCP_VAR_DIR="$state/var" \
      "$bin/pmcd" -f -A -H "$ns" -n /var/lib/pcp/pmns/root -c "$state/pmcd.conf" \
      -l "$state/log/pmcd/pmcd.log" -s "$state/run/pmcd.socket" -x "$state/log/fatal.log" \
      </dev/null >/dev/null 2>&1 &
    if ! "$bin/pmcd_wait" -h "$address" -t 20; then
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
    usage
    ;;
esac
