// The contract every performance source keeps: the same statuses, units, instance names,
// "_Total" instances and missing counters, whichever source stands behind the monitor.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "platform/perf/CounterNames.h"
#include "platform/perf/PcpSource.h"
#include "platform/perf/ProcfsSource.h"
#include "support/FakeClock.h"
#include "support/ScriptedSource.h"

namespace velkaro::perf {
namespace {

// Each kind of source as the contract meets it: the source, the machine it watches, and
// how time passes between two collections.
struct ScriptedKind {
    ScriptedSource source;
    std::string machine = "10.0.0.5";
    // The host must be scripted before the fixture connects, so it happens on construction.
    ScriptedKind() { source.host(machine).standard(); }
    bool available(std::string&) { return true; }
    // Scripted values move on with each collection, not with time.
    void pass() {}
};

struct ProcfsKind {
    FakeClock clock;
    // Must stay below clock: members are built in the order of their declaration, and the source
    // takes the clock in its constructor.
    ProcfsSource source{clock};
    std::string machine = "127.0.0.1";
    bool available(std::string&) { return true; }
    // Puts one second of fake time between two collections, so values worked out over an interval
    // have one without a real wait.
    void pass() { clock.advance(std::chrono::seconds(1)); }
};

struct PcpKind {
    PcpSource source;
    std::string machine = "127.0.0.1";
    bool available(std::string& why) {
        // Connects just to learn whether a daemon answers. SetUp then connects again, so a second
        // connection to the same machine has to succeed as well.
        if (source.connectMachine(machine) == kSuccess) return true;
        why = "no pmcd answers on 127.0.0.1 (scripts/services/pmcd.sh start)";
        return false;
    }
    void pass() {}
};

template <typename Kind>
class SourceContract : public ::testing::Test {
protected:
    void SetUp() override {
        // Built anew for each test, so queries, counters and fake time do not carry over.
        kind = std::make_unique<Kind>();
        std::string why;
        // A skip in SetUp leaves it at once and GoogleTest does not run the test body, so no test
        // meets a source that is not there. A failed ASSERT below has the same effect on the body.
        if (!kind->available(why)) GTEST_SKIP() << why;
        ASSERT_EQ(source().connectMachine(machine()), kSuccess);
        ASSERT_EQ(source().openQuery(query), kSuccess);
    }
    Source& source() { return kind->source; }
    const std::string& machine() { return kind->machine; }
    // Tests ask the source for a name by its index and do not spell it out, so a path always uses
    // the source's own wording.
    std::string name(std::uint32_t index) {
        std::string n;
        EXPECT_EQ(source().lookupNameByIndex(machine(), index, n), kSuccess) << index;
        return n;
    }
    std::string path(std::uint32_t object, std::uint32_t counter, const char* instance = nullptr) {
        std::string p = "\\\\" + machine() + "\\" + name(object);
        if (instance != nullptr) p += std::string("(") + instance + ")";
        return p + "\\" + name(counter);
    }
    std::vector<std::string> instances(std::uint32_t object) {
        std::vector<std::string> inst, counters;
        EXPECT_EQ(source().enumObjectItems(machine(), name(object), inst, counters), kSuccess);
        return inst;
    }
    CounterHandle add(const std::string& p) {
        CounterHandle c = 0;
        EXPECT_EQ(source().addCounter(query, p, c), kSuccess) << p;
        return c;
    }
    // Two collections, because a value that is a rate needs two readings. An ASSERT that fails
    // here leaves only this helper, and the calling test goes on to its reads.
    void collectTwice() {
        ASSERT_EQ(source().collectQueryData(query), kSuccess);
        kind->pass();
        ASSERT_EQ(source().collectQueryData(query), kSuccess);
    }

    std::unique_ptr<Kind> kind;
    QueryHandle query = 0;
};

using Kinds = ::testing::Types<ScriptedKind, ProcfsKind, PcpKind>;
class KindNames {
public:
    template <typename T>
    static std::string GetName(int) {
        // The last return stands for PcpKind alone; a kind added to Kinds needs a branch here, or
        // its tests would carry the name Pcp too.
        if (std::is_same_v<T, ScriptedKind>) return "Scripted";
        if (std::is_same_v<T, ProcfsKind>) return "Procfs";
        return "Pcp";
    }
};
// Each TYPED_TEST below runs once for each kind. The fixture is a template base there, so its
// members are reached through this->.
TYPED_TEST_SUITE(SourceContract, Kinds, KindNames);

TYPED_TEST(SourceContract, NamesByStandardIndex) {
    for (const CounterName& c : kCounterNames) EXPECT_EQ(this->name(c.index), c.name);
    std::string n;
    // PDH errors are negative as signed numbers, so this takes any error and does not fix which
    // one.
    EXPECT_LT(this->source().lookupNameByIndex(this->machine(), 99999, n), 0);
}

TYPED_TEST(SourceContract, InstanceNames) {
    const std::vector<std::string> cpus = this->instances(index::Processor);
    // The least possible list is one processor and "_Total".
    ASSERT_GE(cpus.size(), 2u);
    EXPECT_EQ(cpus.back(), "_Total");
    // Leaves out the last entry, "_Total": with three entries, i is 0 and 1. Writing i + 1 <
    // size() also avoids the wrap of size() - 1 on an empty list.
    for (std::size_t i = 0; i + 1 < cpus.size(); ++i) EXPECT_EQ(cpus[i], std::to_string(i));

    const std::vector<std::string> disks = this->instances(index::PhysicalDisk);
    ASSERT_FALSE(disks.empty());
    EXPECT_EQ(disks.back(), "_Total");
    for (std::size_t i = 0; i + 1 < disks.size(); ++i) {
        // Only the number and the space after it are fixed, such as "0 " for the first disk; the
        // rest is left to the source.
        EXPECT_TRUE(disks[i].starts_with(std::to_string(i) + " ")) << disks[i];
    }

    const std::vector<std::string> nets = this->instances(index::NetworkInterface);
    ASSERT_FALSE(nets.empty());
    auto loop = std::find(nets.begin(), nets.end(), "lo (Loopback)");
    ASSERT_NE(loop, nets.end());
    // Because of this order, front() gives another interface wherever the machine has one.
    EXPECT_EQ(loop, nets.end() - 1) << "the loopback is listed last";

    const std::vector<std::string> procs = this->instances(index::Process);
    ASSERT_GE(procs.size(), 2u);
    EXPECT_EQ(procs.back(), "_Total");
    // A set drops duplicates, so equal sizes mean that all names differ. Processes that share a
    // program need something to tell them apart, such as bash and bash#1 in the scripted tests.
    EXPECT_EQ(std::set<std::string>(procs.begin(), procs.end()).size(), procs.size())
        << "every process has a name of its own";

    std::vector<std::string> inst, counters;
    EXPECT_EQ(this->source().enumObjectItems(this->machine(), "No Such Object", inst, counters),
              PDH_CSTATUS_NO_OBJECT);
}

TYPED_TEST(SourceContract, MissingCountersAndBadPaths) {
    CounterHandle c = 0;
    Source& s = this->source();
    const std::string m = "\\\\" + this->machine();
    EXPECT_EQ(s.addCounter(this->query, m + "\\System\\No Such Counter", c),
              PDH_CSTATUS_NO_COUNTER);
    EXPECT_EQ(s.addCounter(this->query, m + "\\No Such Object\\Processes", c),
              PDH_CSTATUS_NO_COUNTER);
    EXPECT_EQ(s.addCounter(this->query, "not a path", c), PDH_CSTATUS_BAD_COUNTERNAME);
    // The path is a good one here, so only the unknown query can be the cause.
    EXPECT_EQ(s.addCounter(this->query + 1000, m + "\\System\\Processes", c), PDH_INVALID_HANDLE);
    // The query is still empty because all additions above were refused: a refused counter must
    // leave nothing behind in it.
    EXPECT_EQ(s.collectQueryData(this->query), PDH_NO_DATA) << "a query without counters";
    EXPECT_EQ(s.collectQueryData(this->query + 1000), PDH_INVALID_HANDLE);
    std::int64_t v = 0;
    EXPECT_EQ(s.formattedLarge(987654, v), PDH_INVALID_HANDLE);
    EXPECT_EQ(s.removeCounter(987654), PDH_INVALID_HANDLE);
}

TYPED_TEST(SourceContract, TheMonitorsCountersInTheirUnits) {
    const std::string nic = this->instances(index::NetworkInterface).front();
    struct Expect {
        std::string path;
        std::int64_t low;
        std::int64_t high;
    };
    const std::int64_t big = INT64_MAX;
    // Each row is object index, counter index and instance, then the range allowed. Ranges are
    // wide since some sources watch a live machine. A low of 1 demands a real reading where 0
    // would mean nothing was measured, and a high of 100 holds for "_Total" too, so it must not be
    // a sum over the instances.
    const std::vector<Expect> expects = {
        {this->path(2, 674), 1, big},
        {this->path(238, 6, "_Total"), 0, 100},
        {this->path(2, 248), 1, 1000000},
        {this->path(230, 680, "_Total"), 1, 10000000},
        {this->path(4, 26), 1024 * 1024, big},
        {this->path(4, 40), 0, big},
        {this->path(700, 702, "_Total"), 0, 100},
        {this->path(234, 220, "_Total"), 0, big},
        {this->path(234, 222, "_Total"), 0, big},
        {this->path(234, 202, "_Total"), 0, 100},
        {this->path(234, 204, "_Total"), 0, 100},
        {this->path(510, 264, nic.c_str()), 0, big},
        {this->path(510, 506, nic.c_str()), 0, big},
    };
    std::vector<CounterHandle> handles;
    // Handles keep the order of expects, so one index serves both lists below.
    for (const Expect& e : expects) handles.push_back(this->add(e.path));
    std::int64_t v = 0;
    // Only success is ruled out here; the exact status is left open.
    EXPECT_NE(this->source().formattedLarge(handles[0], v), kSuccess) << "nothing collected yet";
    this->collectTwice();
    for (std::size_t i = 0; i < handles.size(); ++i) {
        ASSERT_EQ(this->source().formattedLarge(handles[i], v), kSuccess) << expects[i].path;
        EXPECT_GE(v, expects[i].low) << expects[i].path;
        EXPECT_LE(v, expects[i].high) << expects[i].path;
    }
}

TYPED_TEST(SourceContract, ProcessCountersAndUnknownInstances) {
    const std::vector<std::string> procs = this->instances(index::Process);
    const std::string first = procs.front();
    std::vector<CounterHandle> handles;
    for (std::uint32_t metric : {6u, 1420u, 1422u, 1424u, 28u, 184u, 180u, 178u, 680u}) {
        handles.push_back(this->add(this->path(230, metric, first.c_str())));
    }
    const CounterHandle probe = this->add(this->path(230, 1420, "_Total"));
    // Adding a counter for an instance that does not exist must succeed, and only its read reports
    // the lack. A process that ends after it was listed therefore cannot spoil the query for the
    // others.
    const CounterHandle noCpu = this->add(this->path(238, 6, "999"));
    const CounterHandle noProcess = this->add(this->path(230, 180, "no-such-process#77"));
    this->collectTwice();
    std::int64_t v = -1;
    for (CounterHandle h : handles) {
        EXPECT_EQ(this->source().formattedLarge(h, v), kSuccess) << first;
        EXPECT_GE(v, 0);
    }
    EXPECT_EQ(this->source().formattedLarge(probe, v), kSuccess);
    EXPECT_EQ(this->source().formattedLarge(noCpu, v), PDH_CSTATUS_NO_INSTANCE);
    EXPECT_EQ(this->source().formattedLarge(noProcess, v), PDH_CSTATUS_NO_INSTANCE);
    EXPECT_EQ(this->source().removeCounter(probe), kSuccess);
    // A removed counter loses its handle at once, while the query stays open.
    EXPECT_EQ(this->source().formattedLarge(probe, v), PDH_INVALID_HANDLE);
    EXPECT_EQ(this->source().closeQuery(this->query), kSuccess);
    // Closing the query ends the handles of the counters still in it, without removing them one by
    // one.
    EXPECT_EQ(this->source().formattedLarge(handles[0], v), PDH_INVALID_HANDLE);
}

TYPED_TEST(SourceContract, HostRegistryKeysOpen) {
    // Goes to the kind's own source, since source() returns a plain Source; each kind's source
    // must therefore also be a RemoteRegistry.
    auto& registry = static_cast<RemoteRegistry&>(this->kind->source);
    RegistryValues values;
    ASSERT_TRUE(registry.readKey(this->machine(), RegistryRoot::LocalMachine,
                                 "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", values));
    ASSERT_TRUE(values.contains("CurrentVersion"));
    // The version differs by source, so only its form is checked: "6.1" on the scripted host has
    // the dot.
    EXPECT_NE(values["CurrentVersion"].text.find('.'), std::string::npos);
    EXPECT_TRUE(registry.readKey(this->machine(), RegistryRoot::LocalMachine,
                                 "HARDWARE\\DESCRIPTION\\System", values));
    EXPECT_FALSE(registry.readKey(this->machine(), RegistryRoot::LocalMachine,
                                  "SOFTWARE\\No\\Such\\Key", values));
}

}  // namespace
}  // namespace velkaro::perf
