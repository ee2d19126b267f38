#!/usr/bin/env bash
# Builds the benchmarks (bench preset: a release build with them) and runs them, then sets beside them what `top`
# and `pmrep` spend on this machine for the same work, as ratios.
#   scripts/bench.sh            all benchmarks under bench/
# Needs pmcd on 127.0.0.1 for the PCP figures (scripts/services/pmcd.sh start, as root).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build/bench/bench-results
mkdir -p "$out"

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null

if [ "$(id -u)" -eq 0 ]; then bash scripts/services/pmcd.sh start >/dev/null || true; fi

for b in build/bench/bench/*_bench; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  "$b" --benchmark_out="$out/$name.json" --benchmark_out_format=json
done

# CPU seconds (user + system) that a command and its children spend.
cpu_of() {
  /usr/bin/python3 - "$@" <<'PY'
import os, subprocess, sys
before = os.times()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
after = os.times()
print((after.children_user - before.children_user) + (after.children_system - before.children_system))
PY
}

# CPU seconds pmcd and its agents have spent so far.
pcp_daemons_cpu() {
  /usr/bin/python3 - <<'PY'
import os
tick = os.sysconf("SC_CLK_TCK")
total = 0
for pid in filter(str.isdigit, os.listdir("/proc")):
    try:
        text = open(f"/proc/{pid}/stat").read()
    except OSError:
        continue
    comm = text[text.find("(") + 1:text.rfind(")")]
    if comm == "pmcd" or comm.startswith("pmda"):
        f = text[text.rfind(")") + 2:].split()
        total += (int(f[11]) + int(f[12])) / tick
print(total)
PY
}

echo
echo "== the same work by other tools on this machine"
top_runs=()
for _ in 1 2 3; do top_runs+=("$(cpu_of top -b -n 2 -d 1)"); done
metrics="kernel.all.uptime kernel.all.cpu.user kernel.all.cpu.sys kernel.all.cpu.idle proc.nprocs
kernel.all.nprocs mem.util.committed_AS mem.vmstat.pswpin mem.vmstat.pswpout swap.used
disk.all.read_bytes disk.all.write_bytes disk.all.read_rawactive disk.all.write_rawactive
network.interface.in.bytes network.interface.out.bytes"
pmrep_cpu=""
pmrep_daemons=""
if [ -x /usr/bin/pmrep ]; then
  d0=$(pcp_daemons_cpu)
  # pmrep is a Python program of Debian's: run it with Debian's interpreter.
  pmrep_cpu=$(cpu_of /usr/bin/python3 /usr/bin/pmrep -h 127.0.0.1 -s 2 -t 1 $metrics)
  d1=$(pcp_daemons_cpu)
  pmrep_daemons=$(/usr/bin/python3 -c "print($d1 - $d0)")
fi

/usr/bin/python3 - "$out/perf_sources_bench.json" "${top_runs[*]}" "$pmrep_cpu" "$pmrep_daemons" <<'PY'
import json, statistics, sys
results = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
top = statistics.median(float(x) for x in sys.argv[2].split())
per_refresh = top / 2 * 1000  # ms; top -n 2 makes two refreshes
def cpu_ms(name):
    b = results.get(name)
    if not b or b.get("error_occurred"):
        return None
    scale = {"us": 1e-3, "ms": 1, "ns": 1e-6}[b["time_unit"]]
    own = b["cpu_time"] * scale
    return own, b.get("pmcd_cpu_us", 0) / 1000
print(f"top -b -n 2 -d 1: {top*1000:.1f} ms CPU, {per_refresh:.1f} ms per refresh (median of 3)")
if sys.argv[3]:
    print(f"pmrep, 2 samples of the same metrics: {float(sys.argv[3])*1000:.1f} ms CPU,"
          f" pmcd and agents {float(sys.argv[4])*1000:.1f} ms")
for src in ("Procfs", "Pcp"):
    full, top10 = cpu_ms(f"BM_{src}FullSample"), cpu_ms(f"BM_{src}Top10Sample")
    if not full or not top10:
        print(f"{src}: no figures (see above)")
        continue
    own = full[0] + top10[0]
    daemons = full[1] + top10[1]
    total = own + daemons
    print(f"{src}: full sample {full[0]:.2f} ms + Top 10 {top10[0]:.2f} ms in Velkaro"
          + (f", {daemons:.2f} ms in pmcd and agents" if daemons else "")
          + f" = {total:.2f} ms; {total / per_refresh:.2f} of one top refresh")
PY

# ---- Settings cache, rule pass and velkaro-cli start-up --------------------------------
# From settings_rules_bench (run above) each figure against its floor measured in the same
# run, and the start-up of a one-value `velkaro-cli settings get` against `cat` of the same
# file: rounds of alternating runs, min / median / max of the rounds' ratios.
settings_rules_rows() {
  local cli=build/bench/src/velkaro-cli scratch
  scratch=$(mktemp -d)
  "$cli" --config-dir "$scratch" settings set 'Settings\General' BalloonTipsActive dword 1 >/dev/null
  /usr/bin/python3 - "$out/settings_rules_bench.json" "$cli" "$scratch" <<'PY'
import json, statistics, subprocess, sys, time
results = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def ms(name):
    b = results.get(name + "_median") or results[name]  # with or without repetitions
    return b["real_time"] * {"us": 1e-3, "ms": 1, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
print("\n== settings cache, rule pass, start-up")
print(f"one rule pass over 500 rules: {ms('BM_RulePass500'):.3f} ms (goal <= 1 ms)")
for name, floor, what, goal in (
        ("BM_WriteRules500AfterOtherProcess", "BM_Floor_ParseAndReplaceFile500",
         "writeRules after another process wrote", 50),
        ("BM_ReadRules500AfterOtherProcess", "BM_Floor_ReadAndParseFile500",
         "reading 500 rules after another process wrote", 20)):
    print(f"{what}: {ms(name):.2f} ms (goal <= {goal} ms), "
          f"{ms(name) / ms(floor):.2f} x its floor ({ms(floor):.2f} ms)")
cli, folder = sys.argv[2], sys.argv[3]
ours = [cli, "--config-dir", folder, "settings", "get", "Settings\\General", "BalloonTipsActive"]
peer = ["cat", f"{folder}/settings.reg"]
def once(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start
ratios, own = [], []
for _ in range(5):
    a, b = [], []
    for _ in range(60):
        a.append(once(ours))
        b.append(once(peer))
    own.append(statistics.median(a) * 1000)
    ratios.append(statistics.median(a) / statistics.median(b))
print(f"velkaro-cli settings get: {statistics.median(own):.2f} ms, against cat of the file "
      f"min {min(ratios):.2f} / median {statistics.median(ratios):.2f} / max {max(ratios):.2f} x")
PY
  rm -rf "$scratch"
}
settings_rules_rows
