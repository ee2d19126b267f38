#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/perf/InstanceNames.h"
#include "platform/perf/ProcfsReader.h"
#include "platform/perf/ProcfsSource.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace velkaro::perf {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(VELKARO_SOURCE_DIR) / "tests/data/procfs";

// A captured tree copied to a scratch folder, so that a test can move it on to the
// "later" capture between two collections.
class ProcfsTree : public ::testing::Test {
protected:
    test::TempDir dir;
    FakeClock clock;
    std::unique_ptr<ProcfsSource> source;
    QueryHandle query = 0;

    void use(const std::string& tree) {
        fs::copy(kData / tree, dir.path(), fs::copy_options::recursive);
        source = std::make_unique<ProcfsSource>(clock, dir.path());
        ASSERT_EQ(source->connectMachine("127.0.0.1"), kSuccess);
        ASSERT_EQ(source->openQuery(query), kSuccess);
    }
    // Moves the tree to the later capture, `seconds` later.
    void later(const std::string& tree, int seconds) {
        fs::copy(kData / tree, dir.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        clock.advance(std::chrono::seconds(seconds));
    }
    CounterHandle add(const std::string& rest) {
        CounterHandle c = 0;
        EXPECT_EQ(source->addCounter(query, "\\\\127.0.0.1\\" + rest, c), kSuccess) << rest;
        return c;
    }
    Status read(CounterHandle c, std::int64_t& v) { return source->formattedLarge(c, v); }
    std::int64_t value(CounterHandle c) {
        std::int64_t v = -1;
        EXPECT_EQ(read(c, v), kSuccess);
        return v;
    }
    std::vector<std::string> instances(const std::string& object) {
        std::vector<std::string> inst, counters;
        EXPECT_EQ(source->enumObjectItems("127.0.0.1", object, inst, counters), kSuccess) << object;
        return inst;
    }
};

TEST_F(ProcfsTree, InstancesFollowTheNamingRules) {
    use("basic");
    EXPECT_EQ(instances("Processor"), (std::vector<std::string>{"0", "1", "_Total"}));
    // Partitions, loop and device-mapper devices are not whole disks.
    EXPECT_EQ(instances("PhysicalDisk"), (std::vector<std::string>{"0 sda", "1 vda", "_Total"}));
    // Up interfaces first, then the others, the loopback last.
    EXPECT_EQ(instances("Network Interface"),
              (std::vector<std::string>{"eth0", "ifb0", "lo (Loopback)"}));
    EXPECT_EQ(instances("Paging File"), (std::vector<std::string>{"/swapfile", "_Total"}));
    EXPECT_EQ(instances("Process"),
              (std::vector<std::string>{"systemd", "bash", "bash#1", "(sd-pam)", "a) b",
                                        "kworker/0:1", "_Total"}));
    EXPECT_EQ(instances("System"), std::vector<std::string>{});
    std::vector<std::string> inst, counters;
    EXPECT_EQ(source->enumObjectItems("127.0.0.1", "Telephony", inst, counters),
              PDH_CSTATUS_NO_OBJECT);
    ASSERT_EQ(source->enumObjectItems("127.0.0.1", "Process", inst, counters), kSuccess);
    EXPECT_NE(std::find(counters.begin(), counters.end(), "IO Read Bytes/sec"), counters.end());
}

TEST_F(ProcfsTree, SystemWideValuesInTheirUnits) {
    use("basic");
    const CounterHandle up = add("System\\System Up Time");
    const CounterHandle procs = add("System\\Processes");
    const CounterHandle threads = add("Process(_Total)\\Thread Count");
    const CounterHandle committed = add("Memory\\Committed Bytes");
    const CounterHandle inUse = add("Memory\\% Memory In Use");
    const CounterHandle swap = add("Paging File(_Total)\\% Usage");
    const CounterHandle swapFile = add("Paging File(/swapfile)\\% Usage");
    std::int64_t v = 0;
    EXPECT_EQ(read(up, v), PDH_INVALID_DATA) << "nothing collected yet";
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    EXPECT_EQ(value(up), 90061);
    EXPECT_EQ(value(procs), 6);
    EXPECT_EQ(value(threads), 157);
    EXPECT_EQ(value(committed), 2097152LL * 1024);
    EXPECT_EQ(value(inUse), 25) << "2 of 8 GB taken: what is not available";
    EXPECT_EQ(value(swap), 25);
    EXPECT_EQ(value(swapFile), 25);
}

TEST_F(ProcfsTree, RatesAndPercentagesBetweenTwoCollections) {
    use("basic");
    struct Case {
        const char* path;
        std::int64_t first;  // after one collection
        std::int64_t second;
    };
    const Case cases[] = {
        {"Processor(_Total)\\% Processor Time", 0, 40},
        {"Processor(0)\\% Processor Time", 0, 20},
        {"Processor(1)\\% Processor Time", 0, 60},
        // Major faults (60) and pages swapped out (40) in 2 s; a page swapped in is one of
        // the major faults already.
        {"Memory\\Pages/sec", 0, 50},
        {"PhysicalDisk(1 vda)\\Disk Read Bytes/sec", 0, 2097152},
        {"PhysicalDisk(1 vda)\\Disk Write Bytes/sec", 0, 524288},
        {"PhysicalDisk(1 vda)\\% Disk Read Time", 0, 25},
        {"PhysicalDisk(1 vda)\\% Disk Write Time", 0, 100},
        {"PhysicalDisk(0 sda)\\% Disk Read Time", 0, 50},
        {"PhysicalDisk(_Total)\\Disk Read Bytes/sec", 0, 3145728},
        {"PhysicalDisk(_Total)\\% Disk Read Time", 0, 37},
        {"PhysicalDisk(_Total)\\% Disk Write Time", 0, 50},
        {"Network Interface(eth0)\\Bytes Received/sec", 0, 102400},
        {"Network Interface(eth0)\\Bytes Sent/sec", 0, 10240},
        // The counter went back (the interface was reset): no negative or huge rate.
        {"Network Interface(ifb0)\\Bytes Received/sec", 0, 0},
        {"Network Interface(lo (Loopback))\\Bytes Sent/sec", 0, 0},
        {"Process(systemd)\\% Processor Time", 0, 100},
        {"Process(bash#1)\\% Processor Time", 0, 25},
        {"Process(systemd)\\IO Read Bytes/sec", 0, 10240},
        {"Process(systemd)\\IO Write Bytes/sec", 0, 2048},
        {"Process(systemd)\\IO Data Bytes/sec", 0, 12288},
        // Another user's process: its IO cannot be read and counts as none.
        {"Process(bash#1)\\IO Data Bytes/sec", 0, 0},
        {"Process(systemd)\\Page Faults/sec", 0, 101},
        {"Process(systemd)\\Working Set", 10240 * 1024, 10240 * 1024},
        {"Process(systemd)\\Working Set Peak", 20480 * 1024, 20480 * 1024},
        {"Process(systemd)\\Page File Bytes", 512 * 1024, 512 * 1024},
        {"Process(a) b)\\Thread Count", 3, 3},
        {"Process(kworker/0:1)\\Working Set", 0, 0},
    };
    std::vector<CounterHandle> handles;
    for (const Case& c : cases) handles.push_back(add(c.path));
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        EXPECT_EQ(value(handles[i]), cases[i].first) << cases[i].path;
    }
    later("basic-later", 2);
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        EXPECT_EQ(value(handles[i]), cases[i].second) << cases[i].path;
    }
}

TEST_F(ProcfsTree, ProcessCountersStayWithTheirProcess) {
    use("basic");
    instances("Process");
    const CounterHandle reused = add("Process(bash)\\% Processor Time");
    const CounterHandle ending = add("Process(a) b)\\Thread Count");
    const CounterHandle never = add("Process(no-such-process)\\Working Set");
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    EXPECT_EQ(value(ending), 3);
    later("basic-later", 2);
    fs::remove_all(dir.path() / "proc/90");  // "a) b" ended
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    std::int64_t v = -1;
    // pid 42 now belongs to a newer process: the counter does not follow the name.
    EXPECT_EQ(read(reused, v), PDH_CSTATUS_NO_INSTANCE);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(read(ending, v), PDH_CSTATUS_NO_INSTANCE);
    EXPECT_EQ(read(never, v), PDH_CSTATUS_NO_INSTANCE);
}

// One counter for every process reads, process by process, what a counter of that process
// would; a process that ended leaves the list, and one that took a pid over starts afresh.
TEST_F(ProcfsTree, ACounterForEveryProcessReadsWhatOneAProcessWould) {
    use("basic");
    std::vector<std::string> names = instances("Process");
    std::erase(names, std::string(instance_names::kTotal));
    const std::string counters[] = {"% Processor Time", "Page Faults/sec",   "Working Set",
                                    "Thread Count",     "IO Data Bytes/sec", "Page File Bytes"};
    std::vector<CounterHandle> every;
    std::vector<std::vector<CounterHandle>> single;
    for (const std::string& counter : counters) {
        every.push_back(add("Process(*)\\" + counter));
        single.emplace_back();
        for (const std::string& name : names) {
            single.back().push_back(add("Process(" + name + ")\\" + counter));
        }
    }
    std::vector<InstanceValue> rows;
    EXPECT_EQ(source->formattedArray(every[0], rows), PDH_INVALID_DATA) << "not collected yet";
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    ASSERT_EQ(source->formattedArray(every[0], rows), kSuccess);
    ASSERT_EQ(rows.size(), names.size());
    EXPECT_EQ(rows[4].name, "a) b");
    later("basic-later", 2);
    fs::remove_all(dir.path() / "proc/90");  // "a) b" ended
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    for (std::size_t k = 0; k < every.size(); ++k) {
        ASSERT_EQ(source->formattedArray(every[k], rows), kSuccess) << counters[k];
        std::vector<std::string> listed;
        for (const InstanceValue& row : rows) listed.push_back(row.name);
        EXPECT_EQ(listed, (std::vector<std::string>{"systemd", "bash", "bash#1", "(sd-pam)",
                                                    "kworker/0:1"}))
            << counters[k];
        for (const InstanceValue& row : rows) {
            const auto at = std::find(names.begin(), names.end(), row.name) - names.begin();
            std::int64_t v = -1;
            if (read(single[k][static_cast<std::size_t>(at)], v) == kSuccess) {
                EXPECT_EQ(row.value, v) << counters[k] << " of " << row.name;
            } else {
                // pid 42 ("bash") is a newer process now: a rate has no earlier reading.
                EXPECT_EQ(row.name, "bash") << counters[k];
                if (counters[k].ends_with("/sec") || counters[k].starts_with("%")) {
                    EXPECT_EQ(row.value, 0) << counters[k];
                }
            }
        }
    }
    EXPECT_GT(rows.size(), 0U);
    EXPECT_EQ(source->formattedArray(single[0][0], rows), PDH_INVALID_HANDLE)
        << "a counter of one process has no array";
    EXPECT_TRUE(source->collectsEveryProcess("127.0.0.1"));
}

TEST_F(ProcfsTree, MissingCountersAndInstances) {
    use("minimal");
    CounterHandle c = 0;
    for (const char* missing :
         {"Objects\\Processes", "System\\Threads", "Process(init)\\IO Read Bytes/sec",
          "Process(_Total)\\IO Data Bytes/sec", "Telephony(x)\\Lines"}) {
        EXPECT_EQ(source->addCounter(query, std::string("\\\\h\\") + missing, c),
                  PDH_CSTATUS_NO_COUNTER)
            << missing;
    }
    EXPECT_EQ(source->addCounter(query, "nonsense", c), PDH_CSTATUS_BAD_COUNTERNAME);
    EXPECT_EQ(source->collectQueryData(query), PDH_NO_DATA) << "an empty query";
    const CounterHandle cpu7 = add("Processor(7)\\% Processor Time");
    const CounterHandle noInstance = add("Processor\\% Processor Time");
    const CounterHandle swap = add("Paging File(_Total)\\% Usage");
    const CounterHandle mem = add("Memory\\Committed Bytes");
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    std::int64_t v = 0;
    EXPECT_EQ(read(cpu7, v), PDH_CSTATUS_NO_INSTANCE);
    EXPECT_EQ(read(noInstance, v), PDH_CSTATUS_NO_INSTANCE);
    EXPECT_EQ(value(swap), 0) << "no swap at all";
    EXPECT_EQ(value(mem), 1023 * 1024);

    EXPECT_EQ(instances("Processor"), (std::vector<std::string>{"0", "_Total"}));
    EXPECT_EQ(instances("PhysicalDisk"), (std::vector<std::string>{"0 nvme0n1", "_Total"}));
    EXPECT_EQ(instances("Network Interface"), std::vector<std::string>{"lo (Loopback)"});
    EXPECT_EQ(instances("Paging File"), std::vector<std::string>{"_Total"});
    EXPECT_EQ(instances("Process"), (std::vector<std::string>{"init", "init#1", "_Total"}));
}

// The sampler lists the processes right before it collects: that listing serves the
// collection too, but only while it is fresh.
TEST_F(ProcfsTree, ACollectionTakesTheListingOfAnEnumerationJustBefore) {
    use("basic");
    const CounterHandle processes = add("System\\Processes");
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    EXPECT_EQ(value(processes), 6);
    const auto startProcess = [&](const std::string& pid) {
        fs::copy(dir.path() / "proc/42", dir.path() / "proc" / pid, fs::copy_options::recursive);
    };
    instances("Process");
    startProcess("4242");
    clock.advance(std::chrono::milliseconds(100));
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    EXPECT_EQ(value(processes), 6) << "one listing for the enumeration and the collection";
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    EXPECT_EQ(value(processes), 7) << "a listing serves one collection only";
    instances("Process");
    startProcess("4343");
    clock.advance(std::chrono::milliseconds(101));
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    EXPECT_EQ(value(processes), 8) << "too old a listing is taken again";
}

// The stat lines an enumeration read serve the collection right after it, as readings of
// the moment they were taken: the next rate runs from then.
TEST_F(ProcfsTree, AnEnumerationsReadingsServeTheNextCollectionAsOfTheirTime) {
    use("basic");
    instances("Process");
    clock.advance(std::chrono::milliseconds(50));
    // Were the file read again, systemd would have used 1 s of its 2 s by the end.
    test::writeFile(dir.path() / "proc/1/stat", test::readFile(kData / "basic-later/proc/1/stat"));
    const CounterHandle cpu = add("Process(systemd)\\% Processor Time");
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    later("basic-later", 2);
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    // 2 s of processor time over the 2.05 s since the enumeration read the line.
    EXPECT_EQ(value(cpu), 97);
}

// A single-threaded process is timed by its thread's runtime (schedstat, plus the time of
// threads it had before) while loadavg says no thread started or ended; by its stat line
// otherwise, and always when it has more threads.
TEST_F(ProcfsTree, ASingleThreadedProcessIsTimedByItsRuntimeWhileNoThreadComesOrGoes) {
    use("basic");
    fs::create_symlink(std::to_string(::getpid()), dir.path() / "proc/self");  // our own /proc
    const CounterHandle cpu = add("Process(systemd)\\% Processor Time");
    // The same for one counter of every process, in a query of its own.
    QueryHandle everyQuery = 0;
    ASSERT_EQ(source->openQuery(everyQuery), kSuccess);
    CounterHandle every = 0;
    ASSERT_EQ(source->addCounter(everyQuery, "\\\\127.0.0.1\\Process(*)\\% Processor Time", every),
              kSuccess);
    const auto systemdInArray = [&] {
        std::vector<InstanceValue> rows;
        EXPECT_EQ(source->formattedArray(every, rows), kSuccess);
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [](const InstanceValue& r) { return r.name == "systemd"; });
        return row == rows.end() ? std::int64_t{-1} : row->value;
    };
    struct Step {
        const char* what;
        int lastPid;          // loadavg's; a change means a thread came or went
        std::uint64_t ticks;  // utime in stat (stime stays 0)
        int threads;
        std::uint64_t runtimeMs;  // schedstat
        std::int64_t percent;     // over the second before
    };
    // A file that must not be read this time; a stat line so marked also tells of a newer
    // process, so that reading it shows.
    constexpr std::uint64_t kBogus = 999999;
    const Step steps[] = {
        {"first reading", 4242, 100, 1, 500, 0},
        {"stat", 4242, 150, 1, 1000, 50},
        {"stat, now with the runtime beside it", 4242, 200, 1, 1500, 50},
        {"nothing came or went: the runtime", 4242, kBogus, 1, 2200, 70},
        {"a thread came: stat again", 4243, 280, 1, 2300, 10},
        {"quiet again: the runtime", 4243, kBogus, 1, 2500, 20},
        {"a second thread: stat", 4244, 330, 2, 2600, 30},
        {"several threads: always stat", 4244, 380, 2, kBogus, 50},
    };
    for (const Step& step : steps) {
        test::writeFile(dir.path() / "proc/loadavg",
                        "0.00 0.01 0.05 1/157 " + std::to_string(step.lastPid) + "\n");
        test::writeFile(dir.path() / "proc/1/stat",
                        "1 (systemd) S 0 1 1 0 -1 4194560 500 0 10 0 " +
                            std::to_string(step.ticks) + " 0 0 0 20 0 " +
                            std::to_string(step.threads) +
                            (step.ticks == kBogus ? " 0 6" : " 0 5") +
                            " 1000000 2560 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 0 "
                            "0 0 0 0 0\n");
        test::writeFile(dir.path() / "proc/1/schedstat",
                        std::to_string(step.runtimeMs * 1000000) + " 0 0\n");
        clock.advance(std::chrono::seconds(1));
        ASSERT_EQ(source->collectQueryData(query), kSuccess) << step.what;
        ASSERT_EQ(source->collectQueryData(everyQuery), kSuccess) << step.what;
        EXPECT_EQ(value(cpu), step.percent) << step.what;
        EXPECT_EQ(systemdInArray(), step.percent) << step.what;
    }
}

TEST_F(ProcfsTree, ATreeThatVanishesIsAHostLost) {
    use("basic");
    add("System\\System Up Time");
    ASSERT_EQ(source->collectQueryData(query), kSuccess);
    fs::remove(dir.path() / "proc/uptime");
    EXPECT_EQ(source->collectQueryData(query), PDH_CSTATUS_NO_MACHINE);
    EXPECT_EQ(source->collectQueryData(query + 99), PDH_INVALID_HANDLE);
}

TEST_F(ProcfsTree, HostRegistryFromTheTree) {
    use("basic");
    RegistryValues v;
    ASSERT_TRUE(source->readKey("127.0.0.1", RegistryRoot::LocalMachine,
                                "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", v));
    EXPECT_EQ(v["CurrentVersion"].text, "6.1");
    EXPECT_EQ(v["CurrentBuildNumber"].text, "0-18-amd64");
    // The distribution as PCP's agent names it, not os-release's PRETTY_NAME.
    EXPECT_EQ(v["CurrentType"].text, "Debian 12.11");
    ASSERT_TRUE(source->readKey("127.0.0.1", RegistryRoot::LocalMachine,
                                "HARDWARE\\DESCRIPTION\\System", v));
    EXPECT_EQ(v["SystemBiosDate"].text, "12/03/01");
    EXPECT_FALSE(source->readKey("127.0.0.1", RegistryRoot::LocalMachine, "SOFTWARE\\Other", v));
}

TEST_F(ProcfsTree, HostRegistryLeavesOutWhatTheTreeLacks) {
    use("minimal");
    RegistryValues v;
    ASSERT_TRUE(source->readKey("127.0.0.1", RegistryRoot::LocalMachine,
                                "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", v));
    EXPECT_EQ(v["CurrentVersion"].text, "6.12");
    EXPECT_EQ(v["CurrentBuildNumber"].text, "");
    EXPECT_FALSE(v.contains("CurrentType")) << "an os-release alone names no distribution";
    ASSERT_TRUE(source->readKey("127.0.0.1", RegistryRoot::LocalMachine,
                                "HARDWARE\\DESCRIPTION\\System", v));
    EXPECT_FALSE(v.contains("SystemBiosDate")) << "no firmware date in the tree";
}

TEST(ProcfsReader, PidStatWithAwkwardNames) {
    const auto s = procfs::parsePidStat(
        "77 (a (b) c) S 1 77 77 0 -1 0 11 0 12 0 13 14 0 0 20 0 5 0 99 0 321\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->comm, "a (b) c");
    EXPECT_EQ(s->minflt, 11u);
    EXPECT_EQ(s->majflt, 12u);
    EXPECT_EQ(s->utime, 13u);
    EXPECT_EQ(s->stime, 14u);
    EXPECT_EQ(s->threads, 5u);
    EXPECT_EQ(s->startTime, 99u);
    EXPECT_EQ(s->rssPages, 321u);
    EXPECT_FALSE(procfs::parsePidStat("77 (truncated S 1 2"));
    EXPECT_FALSE(procfs::parsePidStat("77 (short) S 1 2 3"));
}

// The numbers are read in place, so the edges of a number are checked here: what ends a
// wanted field, and the longest values.
TEST(ProcfsReader, PidStatNumbersAtTheirEdges) {
    const auto line = [](const std::string& utime) {
        return "9 (x) S 1 9 9 0 -1 0 0 0 0 0 " + utime + " 4 0 0 20 0 1 0 7 0 3";
    };
    const struct {
        std::string utime;
        std::optional<std::uint64_t> read;
    } cases[] = {
        {"0", 0u},
        {"18446744073709551615", 18446744073709551615u},  // the largest there is
        {"0000000000000000000000042", 42u},               // long, but small
        {"18446744073709551616", std::nullopt},           // one past it
        {"99999999999999999999", std::nullopt},
        {"-1", std::nullopt},
        {"12x", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto s = procfs::parsePidStat(line(c.utime));
        ASSERT_EQ(s.has_value(), c.read.has_value()) << c.utime;
        if (s) {
            EXPECT_EQ(s->utime, *c.read) << c.utime;
            EXPECT_EQ(s->stime, 4u) << c.utime;
            EXPECT_EQ(s->rssPages, 3u) << c.utime;
        }
    }
    // Spaces between fields may be more than one; the last field may end the text.
    const auto spaced =
        procfs::parsePidStat("9 (x) S  1 9 9 0 -1 0 0 0 0 0 5  4 0 0 20 0 1 0 7 0 3");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->utime, 5u);
    EXPECT_EQ(spaced->stime, 4u);
}

// The line is walked a word of eight bytes at a time, so every field is tried at every place
// in a word: names of each length shift the fields, gaps of one to three spaces and numbers
// of one to eleven digits make them straddle words. A line cut before its last wanted field
// reads as nothing wherever it ends.
TEST(ProcfsReader, PidStatFieldsAreFoundWhereverTheyFallInAWord) {
    for (std::size_t nameLength = 0; nameLength < 16; ++nameLength) {
        for (std::size_t gap = 1; gap <= 3; ++gap) {
            std::uint64_t value[25] = {};
            std::string line =
                "42 (" + std::string(nameLength, 'n') + ")" + std::string(gap, ' ') + "S";
            for (std::size_t field = 4; field <= 24; ++field) {
                std::uint64_t v = field * 7919 + nameLength * 104729 + gap;
                for (std::size_t digits = 1 + (field + nameLength) % 11; digits > 6; --digits) {
                    v = v * 10 + digits;
                }
                value[field] = v;
                line += std::string(gap, ' ') + std::to_string(v);
            }
            const std::string where =
                "name of " + std::to_string(nameLength) + ", gap " + std::to_string(gap);
            for (const std::string& whole : {line, line + "\n", line + " 0 0 0\n"}) {
                const auto s = procfs::parsePidStat(whole);
                ASSERT_TRUE(s) << where;
                EXPECT_EQ(s->comm, std::string(nameLength, 'n')) << where;
                EXPECT_EQ(s->minflt, value[10]) << where;
                EXPECT_EQ(s->majflt, value[12]) << where;
                EXPECT_EQ(s->utime, value[14]) << where;
                EXPECT_EQ(s->stime, value[15]) << where;
                EXPECT_EQ(s->threads, value[20]) << where;
                EXPECT_EQ(s->startTime, value[22]) << where;
                EXPECT_EQ(s->rssPages, value[24]) << where;
            }
            // Cut after the spaces before the last field, too: what lies past the text
            // starts no field.
            const std::size_t lastField = line.rfind(' ') + 1;
            EXPECT_FALSE(procfs::parsePidStat(line.substr(0, lastField))) << where;
            for (std::size_t cut = lastField - gap; cut > line.find(')'); cut -= 5) {
                EXPECT_FALSE(procfs::parsePidStat(line.substr(0, cut)))
                    << where << ", cut at " << cut;
            }
        }
    }
}

// A file is read with one read into a buffer that fits it; one that fills the buffer is read
// again with a larger one, so sizes around the buffer's come back whole.
TEST(ProcfsReader, SmallFilesOfEverySizeComeBackWhole) {
    test::TempDir dir;
    for (const std::size_t size : {0, 1, 16383, 16384, 16385, 40000, 70000}) {
        std::string text(size, 'x');
        for (std::size_t i = 0; i < size; i += 97) text[i] = static_cast<char>('a' + i % 26);
        const fs::path file = dir.path() / ("f" + std::to_string(size));
        std::ofstream(file, std::ios::binary) << text;
        const std::optional<std::string> read = procfs::readSmallFile(file);
        ASSERT_TRUE(read) << size;
        EXPECT_EQ(*read, text) << size;
    }
    EXPECT_FALSE(procfs::readSmallFile(dir.path() / "missing"));
}

}  // namespace
}  // namespace velkaro::perf
