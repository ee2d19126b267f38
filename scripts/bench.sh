#!/usr/bin/env bash
# Builds the benchmarks (bench preset: a release build with them), runs them, and sets each
# figure beside what a peer (`top`, `pmrep`, the kernel's floor) spends on the same work in
# the same round, as ratios with min / median / max over the rounds.
#   scripts/bench.sh                     every row, at 500 processes
#   BENCH_BUILD=DIR scripts/bench.sh     binaries of another build (say, of an older commit)
#   BENCH_ROWS="cli_top syscalls"        only these rows (names: the row_* functions below)
#   BENCH_PROCESSES, BENCH_ROUNDS, BENCH_WATCH_SECONDS, BENCH_SCALE ("100 500 1000 2000")
# As root the runs happen in a PID namespace of their own, filled with sleeping processes up
# to BENCH_PROCESSES, so that /proc holds that many whatever else the machine runs. The PCP
# figures need pmcd on 127.0.0.1 (scripts/services/pmcd.sh start), which sees the whole
# machine rather than the namespace.
# Each row is one function (row_NAME), run by the list at the end; add a row by adding a
# function and its name there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

processes=${BENCH_PROCESSES:-500}
rounds=${BENCH_ROUNDS:-3}
watch_seconds=${BENCH_WATCH_SECONDS:-60}
scale=${BENCH_SCALE:-"100 500 1000 2000"}
build=${BENCH_BUILD:-$root/build/bench}
all_rows="scale watch watch_busy sample cli_top syscalls floor strace_shape pcp_client settings_rules other_benches"
rows=${BENCH_ROWS:-$all_rows}

if [ -z "${BENCH_IN_NAMESPACE:-}" ]; then
  if [ -z "${BENCH_BUILD:-}" ]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench -j "${BENCH_JOBS:-4}" >/dev/null
  fi
  if [ "$(id -u)" -eq 0 ]; then
    bash scripts/services/pmcd.sh start >/dev/null 2>&1 || true
    export BENCH_IN_NAMESPACE=1
    exec unshare --fork --pid --mount-proc "$0" "$@"
  fi
fi

out=$(mktemp -d /tmp/velkaro-bench.XXXXXX)
export VELKARO_CONFIG_DIR=$out/config  # default settings: Top 10 on, 1 s interval
mkdir -p "$VELKARO_CONFIG_DIR"
cli=$build/src/velkaro-cli
engine_bench=$build/bench/engine_bench
sleepers=()

cleanup() {
  if [ ${#sleepers[@]} -gt 0 ]; then kill "${sleepers[@]}" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT

process_count() { find /proc -maxdepth 1 -name '[0-9]*' | wc -l; }

# Starts or ends sleeping processes until /proc lists about `$1` (as many as it can: the
# machine's own processes stay when outside a namespace).
fill_to() {
  local have
  have=$(process_count)
  while [ "$have" -lt "$1" ]; do
    sleep 3600 &
    sleepers+=($!)
    have=$((have + 1))
  done
  while [ "$have" -gt "$1" ] && [ ${#sleepers[@]} -gt 0 ]; do
    kill "${sleepers[-1]}"
    wait "${sleepers[-1]}" 2>/dev/null || true
    unset 'sleepers[-1]'
    have=$((have - 1))
  done
}

# The python helpers: CPU of a command from its own rusage (wait4), and statistics.
py() { /usr/bin/python3 - "$@"; }

# The Python every CPU figure of a whole process comes from: cpu(cmd), the CPU seconds
# (user + system) that the command and its waited-for children spend, and top_pair(), one
# top refresh as `top -b -n 2 -d 1` less `top -b -n 1`.
cpu_python='
import os, subprocess
def cpu(cmd):
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, ru = os.wait4(p.pid, 0)
    return ru.ru_utime + ru.ru_stime
def top_pair():
    return cpu(["top", "-b", "-n", "2", "-d", "1"]) - cpu(["top", "-b", "-n", "1"])
'
# Runs the Python on standard input after cpu_python.
py_cpu() { /usr/bin/python3 -c "$cpu_python$(cat)" "$@"; }

# cpu() of the command that follows, for the shell.
cpu_of() {
  py_cpu "$@" <<'PY'
import sys
print(cpu(sys.argv[1:]))
PY
}

# CPU seconds of two commands run side by side for `$1` seconds, then stopped with SIGINT
# (the first) and SIGTERM (the second): "first second".
paired_cpu() {
  py "$@" <<'PY'
import os, shlex, signal, subprocess, sys, time
span = float(sys.argv[1])
a = subprocess.Popen(shlex.split(sys.argv[2]), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
b = subprocess.Popen(shlex.split(sys.argv[3]), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(span)
a.send_signal(signal.SIGINT)
b.send_signal(signal.SIGTERM)
ra = os.wait4(a.pid, 0)[2]
rb = os.wait4(b.pid, 0)[2]
print(ra.ru_utime + ra.ru_stime, rb.ru_utime + rb.ru_stime)
PY
}

# "min / median / max" of the numbers given, with `$1` decimals.
spread() {
  py "$@" <<'PY'
import statistics, sys
d = int(sys.argv[1]); v = sorted(float(x) for x in sys.argv[2:])
print(f"{v[0]:.{d}f} / {statistics.median(v):.{d}f} / {v[-1]:.{d}f}")
PY
}

calc() { py "$1" <<'PY'
import sys
print(eval(sys.argv[1]))
PY
}

# Median CPU seconds of `$1` runs of the command that follows. One run of a short command
# varies by several milliseconds on a shared machine; the median of a few is steadier.
cpu_median() {
  local n=$1 i runs=()
  shift
  for ((i = 0; i < n; i++)); do runs+=("$(cpu_of "$@")"); done
  py "${runs[@]}" <<'PY'
import statistics, sys
print(statistics.median(float(x) for x in sys.argv[1:]))
PY
}

# CPU seconds of one `top` refresh: `top -b -n 2 -d 1` reads /proc three times, so one
# refresh is what it spends beyond `top -b -n 1`. The two run in turns, 7 pairs, and the
# refresh is the median of the pairs' differences: a difference of two medians taken one
# after the other moved with the machine's minute (10 to 30 ms in one session).
top_refresh() {
  py_cpu <<'PY'
import statistics
print(max(statistics.median(top_pair() for _ in range(7)), 1e-6))
PY
}

# Process CPU in seconds of one iteration of an engine benchmark, and its "processes".
engine_figure() {
  "$engine_bench" --benchmark_filter="^$1(/|\$)" --benchmark_min_time="${2:-1}" \
    --benchmark_format=json >"$out/engine.json" 2>/dev/null
  py "$out/engine.json" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[b["time_unit"]]
print(b["cpu_time"] * scale, int(b.get("processes", 0)))
PY
}

row_scale() {
  echo "== cost per process of one sample with the Top 10 (engine, process CPU), by process count"
  local n figure
  for n in $scale; do
    fill_to "$n"
    read -r figure n_seen < <(engine_figure BM_SampleCycleWithTop10)
    echo "  $n_seen processes: $(calc "round($figure * 1e6 / $n_seen, 2)") µs per process" \
      "($(calc "round($figure * 1e3, 3)") ms a sample)"
  done
  fill_to "$processes"
}

row_watch() {
  echo "== velkaro-cli watch localhost (Top 10, 1 s) against top -d 1, side by side for ${watch_seconds} s"
  local ratios=() i pair
  for ((i = 0; i < rounds; i++)); do
    pair=$(paired_cpu "$watch_seconds" "$cli watch localhost" "top -b -d 1")
    ratios+=("$(calc "${pair% *} / ${pair#* }")")
  done
  echo "  ratio (min / median / max): $(spread 2 "${ratios[@]}")   goal ≤ 0.35"
}

# The same on a machine where processes start all the time: a loop starts one every 100 ms,
# so loadavg's figures change before every sample and neither the kept listing of /proc
# nor the schedstat times of single-threaded processes may serve (the worst case of both).
row_watch_busy() {
  echo "== the same, with a process started every 100 ms (every sample lists /proc and reads stat)"
  local ratios=() i pair starter
  bash -c 'while :; do /bin/true; sleep 0.1; done' &
  starter=$!
  for ((i = 0; i < rounds; i++)); do
    pair=$(paired_cpu "$watch_seconds" "$cli watch localhost" "top -b -d 1")
    ratios+=("$(calc "${pair% *} / ${pair#* }")")
  done
  kill "$starter"
  wait "$starter" 2>/dev/null || true
  echo "  ratio (min / median / max): $(spread 2 "${ratios[@]}")   (no goal: the worst case)"
}

row_sample() {
  echo "== one full sample with the Top 10 (engine_bench, process CPU) against one top refresh"
  local ratios=() i refresh sample n
  for ((i = 0; i < rounds; i++)); do
    refresh=$(top_refresh)
    read -r sample n < <(engine_figure BM_SampleCycleWithTop10)
    ratios+=("$(calc "$sample / $refresh")")
    echo "  round $((i + 1)): sample $(calc "round($sample * 1e3, 2)") ms, top refresh" \
      "$(calc "round($refresh * 1e3, 2)") ms, $n processes"
  done
  echo "  ratio (min / median / max): $(spread 2 "${ratios[@]}")   goal ≤ 0.6"
}

# The floor is bench/top_floor: the same two reads of every stat file a second apart, with
# nothing else, as a whole process like the command. In each round the command, the floor
# and a top refresh (a pair, as in top_refresh) take turns 7 times, and each is the median
# of its 7, so that a slower minute of the machine weighs on all three alike.
row_cli_top() {
  echo "== the whole velkaro-cli top localhost process against one top refresh (7 runs in turns)"
  local ratios=() floors=() i refresh whole floor
  for ((i = 0; i < rounds; i++)); do
    read -r refresh whole floor < <(py_cpu "$cli" "$build/bench/top_floor" <<'PY'
import statistics, sys
cli, floor = sys.argv[1:3]
refresh, whole, bare = [], [], []
for _ in range(7):
    refresh.append(top_pair())
    whole.append(cpu([cli, "top", "localhost"]))
    bare.append(cpu([floor]))
print(max(statistics.median(refresh), 1e-6), statistics.median(whole), statistics.median(bare))
PY
    )
    ratios+=("$(calc "$whole / $refresh")")
    floors+=("$(calc "$floor / $refresh")")
    echo "  round $((i + 1)): velkaro-cli top $(calc "round($whole * 1e3, 2)") ms, top refresh" \
      "$(calc "round($refresh * 1e3, 2)") ms, floor $(calc "round($floor * 1e3, 2)") ms"
  done
  echo "  ratio (min / median / max): $(spread 2 "${ratios[@]}")   goal ≤ 1.0"
  echo "  the floor against the same refresh: $(spread 2 "${floors[@]}")"
  echo "  of which start-up alone (velkaro-cli --help): $(calc "round($(cpu_median 5 "$cli" --help) * 1e3, 2)") ms"
}

# System calls (strace -c -f) in the output of `strace -c`.
strace_total() { awk '$NF == "total" { print $(NF-2) }' "$1"; }

# System calls per process of one steady-state sample of `velkaro-cli watch`: strace attaches
# to every thread of a watch that has run a while, for 10 s, and the calls are divided by
# the samples printed meanwhile and the processes listed. The peer is one top refresh
# (top -b -n 2 -d 1 less top -b -n 1), per process.
row_syscalls() {
  echo "== system calls per process of a steady-state sample (strace -c -f)"
  local i n log pid before after calls samples ours=() tops=() ratios=() two one top
  for ((i = 0; i < rounds; i++)); do
    n=$(process_count)
    log=$out/watch.out
    "$cli" watch localhost >"$log" 2>/dev/null &
    pid=$!
    sleep 4
    before=$(wc -l <"$log")
    timeout -s INT 10 strace -c -f -p "$pid" -o "$out/watch.strace" 2>/dev/null || true
    after=$(wc -l <"$log")
    kill -INT "$pid"
    wait "$pid" || true
    calls=$(strace_total "$out/watch.strace")
    samples=$((after - before))
    [ "$samples" -gt 0 ] || samples=1
    ours+=("$(calc "$calls / $samples / $n")")
    strace -c -f -o "$out/top2.strace" top -b -n 2 -d 1 >/dev/null
    strace -c -f -o "$out/top1.strace" top -b -n 1 >/dev/null
    two=$(strace_total "$out/top2.strace")
    one=$(strace_total "$out/top1.strace")
    top=$(calc "($two - $one) / $n")
    tops+=("$top")
    ratios+=("$(calc "${ours[-1]} / $top")")
  done
  echo "  velkaro (min / median / max): $(spread 2 "${ours[@]}") per process   goal ≤ 1.5"
  echo "  top refresh: $(spread 2 "${tops[@]}") per process; ratio $(spread 2 "${ratios[@]}")"
}

row_floor() {
  echo "== the floors: one pread of every open stat file, and of every open schedstat file (what"
  echo "   a quiet sample reads for a single-threaded process), against one sample with the Top 10"
  local ratios=() quiet=() tops=() i floor sched n sample refresh
  for ((i = 0; i < rounds; i++)); do
    refresh=$(top_refresh)
    read -r floor n < <(engine_figure BM_PreadEveryStat)
    read -r sched n < <(engine_figure BM_PreadEverySchedstat)
    read -r sample n < <(engine_figure BM_SampleCycleWithTop10)
    ratios+=("$(calc "$sample / $floor")")
    quiet+=("$(calc "$sample / $sched")")
    tops+=("$(calc "$floor / $refresh")")
    echo "  round $((i + 1)): stat floor $(calc "round($floor * 1e3, 3)") ms for $n files" \
      "($(calc "round($floor * 1e6 / max($n, 1), 2)") µs each), schedstat floor" \
      "$(calc "round($sched * 1e3, 3)") ms, sample $(calc "round($sample * 1e3, 2)") ms"
  done
  echo "  sample / stat floor (min / median / max): $(spread 2 "${ratios[@]}")"
  echo "  sample / schedstat floor: $(spread 2 "${quiet[@]}")"
  echo "  stat floor / top refresh: $(spread 2 "${tops[@]}")"
}

# What one sleeping process costs in one steady-state sample of watch: every call that
# names its /proc files, over a few samples.
row_strace_shape() {
  echo "== the system calls of one process in steady-state samples (strace -f -y of watch)"
  local log pid
  log=$out/watch.out
  "$cli" watch localhost >"$log" 2>/dev/null &
  pid=$!
  sleep 4
  timeout -s INT 3 strace -f -y -p "$pid" -o "$out/shape.strace" 2>/dev/null || true
  kill -INT "$pid"
  wait "$pid" || true
  local one=${sleepers[0]}
  echo "  process $one, calls naming /proc/$one over about 3 samples:"
  grep "/proc/$one/" "$out/shape.strace" | sed -E 's/^[0-9]+ +/  /; s/"[^"]{40}[^"]*"/"..."/' | head -20
  echo "  over those samples, every call by name:"
  sed -E 's/^[0-9]+ +//' "$out/shape.strace" | grep -oE '^[a-z0-9_]+\(' | sort | uniq -c |
    sort -rn | head -8 | awk '{ printf "  %8d %s\n", $1, $2 }'
}

row_pcp_client() {
  echo "== PCP: pmrep's two samples of the monitor's metrics, with what pmcd and its agents spend"
  if ! [ -x /usr/bin/pmrep ]; then
    echo "  no pmrep"
    return
  fi
  local metrics="kernel.all.uptime kernel.all.cpu.user kernel.all.cpu.sys kernel.all.cpu.idle proc.nprocs
kernel.all.nprocs mem.util.committed_AS mem.vmstat.pswpin mem.vmstat.pswpout swap.used
disk.all.read_bytes disk.all.write_bytes disk.all.read_rawactive disk.all.write_rawactive
network.interface.in.bytes network.interface.out.bytes"
  local runs=() i
  # pmrep is a Python program of Debian's: run it with Debian's interpreter.
  for ((i = 0; i < rounds; i++)); do
    # shellcheck disable=SC2086
    runs+=("$(cpu_of /usr/bin/python3 /usr/bin/pmrep -h 127.0.0.1 -s 2 -t 1 $metrics)")
  done
  echo "  pmrep CPU (min / median / max): $(spread 4 "${runs[@]}") s"
  echo "  (the PCP sources' own figures: $build/bench/perf_sources_bench)"
}

# The other benchmark programs under bench/, as they print themselves.
row_other_benches() {
  local b
  for b in "$build"/bench/*_bench; do
    case $(basename "$b") in engine_bench | settings_rules_bench) continue ;; esac
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" 2>&1 | grep -E '^(BM_|-|Benchmark)' || true
  done
}

# ---- Settings cache, rule pass and velkaro-cli start-up --------------------------------
# From settings_rules_bench each figure against its floor measured in the same
# run, and the start-up of a one-value `velkaro-cli settings get` against `cat` of the same
# file: rounds of alternating runs, min / median / max of the rounds' ratios.
row_settings_rules() {
  local scratch
  scratch=$(mktemp -d)
  "$build/bench/settings_rules_bench" --benchmark_out="$out/settings_rules_bench.json" \
    --benchmark_out_format=json >/dev/null
  "$cli" --config-dir "$scratch" settings set 'Settings\General' BalloonTipsActive dword 1 >/dev/null
  /usr/bin/python3 - "$out/settings_rules_bench.json" "$cli" "$scratch" <<'PY'
import json, statistics, subprocess, sys, time
results = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def ms(name):
    b = results.get(name + "_median") or results[name]  # with or without repetitions
    return b["real_time"] * {"us": 1e-3, "ms": 1, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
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

echo "velkaro benchmarks with $build; rounds: $rounds; $(nproc) processors"
for row in $rows; do
  [ "$row" = scale ] || fill_to "$processes"
  echo "(at $(process_count) processes)"
  "row_$row"
  echo
done
