#!/usr/bin/env python3
"""How far one fleet watcher goes: `velkaro-cli watch --fleet` over N pmcd hosts in network
namespaces (made by scripts/fleet-bench.sh), measured from outside the watcher.

Reports, for the same run:
  * the watcher's CPU per host per second, beside what the hosts' pmcd and agents spent
    answering it (the peer: the same fetches seen from the other end);
  * the watcher's memory per host: its resident size with N hosts against a watcher of the
    same build over 5 hosts, run just before;
  * the time from a host's network load rising to its Condition event;
  * what one frozen pmcd does to the other hosts' sample times (longest gap between two
    samples of a host, before and during the freeze).

With FLEET_BENCH_PROXY_PORT (and the proxy's FLEET_BENCH_PROXY_PID) set, the watcher reads every host through the pmproxy
listening there (PMPROXY_HOST), and the proxy's own CPU, memory and descriptors are given
beside the watcher's.

Usage: fleet_bench.py CLI NET FIRST LAST
"""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

CLI, NET, FIRST, LAST = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "tests", "integration", "pcp_hosts.sh")
LOAD = os.path.join(HERE, "..", "tests", "integration", "net_load.py")
TICK = os.sysconf("SC_CLK_TCK")
PROXY_PORT = os.environ.get("FLEET_BENCH_PROXY_PORT")
HOST_LINE = re.compile(r"^(\S+) \((\d+\.\d+\.\d+\.\d+)\)  (ok|above a trigger|fired|lost|connecting)")


def address(k):
    return f"10.77.{NET}.{k}"


def settings(config, *args):
    subprocess.run([CLI, "--config-dir", config, "settings", "set", *args], check=True,
                   stdout=subprocess.DEVNULL)


def configure(config, last):
    hosts = f"{address(FIRST)} - {address(last)}"
    settings(config, "Settings\\Statistics", "QueryInterval", "dword", "1")
    settings(config, "Settings\\Hosts\\List", "Host0", "string", hosts)
    settings(config, "Settings\\Hosts\\List", "Host1", "string", "")
    settings(config, "Settings\\General", "MultInstanceActive", "dword", "1")
    settings(config, "Settings\\Rules", "RulesActive", "dword", "1")
    settings(config, "Settings\\Rules\\List", "Rule0", "string", hosts)
    settings(config, "Settings\\Rules\\List", "Rule1", "string", "")
    rule = "Settings\\Rules\\Rule0"
    for name, kind, value in [("Name", "string", "Send"), ("Host", "string", hosts),
                              ("ConditionNetwork", "dword", "1"), ("ExceedValue", "dword", "3"),
                              ("LocalTriggers", "dword", "1")]:
        settings(config, rule, name, kind, value)
    for trig in ["CpuLoadTrig", "CpuProcessTrig", "CpuThreadTrig", "MemUsedTrig", "MemPagesTrig",
                 "MemPagefileTrig", "DiskReadTrig", "DiskWriteTrig", "DiskTotalTrig",
                 "NetworkRxTrig", "NetworkTotalTrig"]:
        settings(config, rule, trig, "dword", "4000000000")
    settings(config, rule, "NetworkTxTrig", "dword", "1000")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def daemon_pids():
    pids = []
    for k in range(FIRST, LAST + 1):
        out = subprocess.run(["ip", "netns", "pids", f"vk{NET}-{k}"], capture_output=True,
                             text=True).stdout
        pids += [int(p) for p in out.split()]
    return pids


def daemons_cpu(pids):
    total = 0.0
    for p in pids:
        try:
            total += cpu_seconds(p)
        except OSError:
            pass
    return total


def proxy_pid():
    pid = os.environ.get("FLEET_BENCH_PROXY_PID")
    return int(pid) if PROXY_PORT and pid else None


class Watcher:
    """velkaro-cli watch --fleet, its lines read as they come, each with its arrival time."""

    def __init__(self, config):
        env = dict(os.environ, XDG_RUNTIME_DIR=tempfile.mkdtemp())
        if PROXY_PORT:
            env.update(PMPROXY_HOST="127.0.0.1", PMPROXY_PORT=PROXY_PORT)
        self.proc = subprocess.Popen([CLI, "--config-dir", config, "watch", "--fleet"],
                                     stdout=subprocess.PIPE, text=True, env=env)
        self.samples = {}   # address -> [arrival times]
        self.events = []    # (time, line)
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.proc.stdout:
            now = time.monotonic()
            m = HOST_LINE.match(line)
            with self.lock:
                if m and m.group(3) != "lost":
                    self.samples.setdefault(m.group(2), []).append(now)
                elif not m:
                    self.events.append((now, line.rstrip("\n")))

    def sampled(self, n, count):
        with self.lock:
            return sum(1 for t in self.samples.values() if len(t) >= count) >= n

    def times(self, addr):
        with self.lock:
            return list(self.samples.get(addr, []))

    def first_event(self, part, since):
        with self.lock:
            for t, line in self.events:
                if t >= since and part in line:
                    return t, line
        return None

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait(30)
        self.reader.join(5)
        with self.lock:
            return [line for _, line in self.events if line.startswith("Fleet:")]


def wait_for(what, limit):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if what():
            return True
        time.sleep(0.2)
    return False


def longest_gap(times, start, end):
    inside = [t for t in times if start <= t <= end]
    points = [start] + inside + [end]
    return max(b - a for a, b in zip(points, points[1:]))


def main():
    n = LAST - FIRST + 1
    report = {"hosts": n}

    # The peer for memory: the same build watching 5 hosts.
    small = tempfile.mkdtemp()
    configure(small, FIRST + 4)
    w = Watcher(small)
    wait_for(lambda: w.sampled(5, 5), 60)
    time.sleep(5)
    rss_small = rss_kb(w.proc.pid)
    w.stop()

    config = tempfile.mkdtemp()
    configure(config, LAST)
    started = time.monotonic()
    w = Watcher(config)
    ok = wait_for(lambda: w.sampled(n, 3), 300)
    report["secondsToThreeSamplesOfEveryHost"] = round(time.monotonic() - started, 1)
    if not ok:
        report["warning"] = "not every host gave three samples within 300 s"

    # A steady window: the watcher's CPU and the hosts' daemons' CPU over the same span.
    pids = daemon_pids()
    proxy = proxy_pid()
    window = 30.0
    p0 = cpu_seconds(proxy) if proxy else 0.0
    c0, d0, t0 = cpu_seconds(w.proc.pid), daemons_cpu(pids), time.monotonic()
    time.sleep(window)
    c1, d1, t1 = cpu_seconds(w.proc.pid), daemons_cpu(pids), time.monotonic()
    if proxy:
        report["proxyCpuMsPerHostSecond"] = round((cpu_seconds(proxy) - p0) * 1000 / n / (t1 - t0), 3)
        report["proxyRssKb"] = rss_kb(proxy)
        report["proxyOpenFiles"] = len(os.listdir(f"/proc/{proxy}/fd"))
    span = t1 - t0
    samples = sum(len([t for t in w.times(address(k)) if t0 <= t <= t1])
                  for k in range(FIRST, LAST + 1))
    report["samplesPerSecond"] = round(samples / span, 1)
    report["watcherCpuMsPerHostSecond"] = round((c1 - c0) * 1000 / n / span, 3)
    report["pmcdCpuMsPerHostSecond"] = round((d1 - d0) * 1000 / n / span, 3)
    report["watcherCpuPerPmcdCpu"] = round((c1 - c0) / (d1 - d0), 2) if d1 > d0 else None
    rss = rss_kb(w.proc.pid)
    report["watcherRssKb"] = rss
    report["watcherRss5HostsKb"] = rss_small
    report["rssKbPerHost"] = round((rss - rss_small) / (n - 5), 1)
    report["openFiles"] = len(os.listdir(f"/proc/{w.proc.pid}/fd"))
    report["threads"] = len(os.listdir(f"/proc/{w.proc.pid}/task"))

    # The network load inside one host: 4000 kB/s sent for 20 s; the rule's trigger is
    # 1000 kB/s for more than 3 s at a 1 s interval.
    busy = FIRST + n // 2
    load = subprocess.Popen(["ip", "netns", "exec", f"vk{NET}-{busy}", "python3", LOAD,
                             f"10.77.{NET}.1", "4000", "20"], stdout=subprocess.PIPE, text=True)
    load.stdout.readline()
    began = time.monotonic()
    fired = None
    if wait_for(lambda: w.first_event(f"({address(busy)})", began) is not None, 30):
        fired = w.first_event(f"({address(busy)})", began)
    report["secondsFromLoadToCondition"] = round(fired[0] - began, 2) if fired else None
    load.wait(30)
    others = [line for t, line in w.events if " : C : " in line and f"({address(busy)})" not in line]
    report["conditionsOnOtherHosts"] = len(others)

    # One pmcd frozen for 15 s: the other hosts' longest gap between samples, before and during.
    frozen = FIRST + 1
    before_start = time.monotonic()
    time.sleep(15)
    freeze_start = time.monotonic()
    subprocess.run(["bash", SCRIPT, "freeze-on", str(NET), str(frozen)], check=True)
    time.sleep(15)
    freeze_end = time.monotonic()
    subprocess.run(["bash", SCRIPT, "thaw-on", str(NET), str(frozen)], check=True)
    rest = [address(k) for k in range(FIRST, LAST + 1) if k != frozen]
    report["othersLongestGapBeforeFreezeS"] = round(
        max(longest_gap(w.times(a), before_start, freeze_start) for a in rest), 2)
    report["othersLongestGapDuringFreezeS"] = round(
        max(longest_gap(w.times(a), freeze_start, freeze_end) for a in rest), 2)
    report["frozenHostLongestGapS"] = round(
        longest_gap(w.times(address(frozen)), freeze_start, freeze_end), 2)

    report["summary"] = w.stop()
    print(json.dumps(report, indent=2))


if __name__ == "__main__":
    main()
