/*
 * Pins down how a scripted performance source behaves when it is driven like PDH: connect, open a
 * query, add counters, collect, then read. Hosts get their counters, instances, registry and
 * failures from chained calls or from JSON. A scripted value belongs to a collection and not to a
 * read, so the number of collections decides what a read returns. The fixture holds one source and
 * one query handle, and a test opens that query before it uses add().
 */
#include <gtest/gtest.h>

#include "support/ScriptedSource.h"
#include "support/TempDir.h"

namespace velkaro::perf {
namespace {

constexpr const char* kHost = "10.0.0.5";

std::string path(const std::string& rest) {
    return std::string("\\\\") + kHost + "\\" + rest;
}

class ScriptedSourceTest : public ::testing::Test {
protected:
    ScriptedSource source;
    QueryHandle query = 0;

    // Uses EXPECT because the ASSERT macros need a function that returns void; after a failed
    // addition the test therefore runs on with whatever handle it got.
    CounterHandle add(const std::string& rest) {
        CounterHandle c = 0;
        EXPECT_EQ(source.addCounter(query, path(rest), c), kSuccess) << rest;
        return c;
    }
    std::int64_t read(CounterHandle c) {
        // Starts at -1, which no test here scripts, so a read that leaves v untouched cannot pass
        // for a value.
        std::int64_t v = -1;
        EXPECT_EQ(source.formattedLarge(c, v), kSuccess);
        return v;
    }
};

TEST_F(ScriptedSourceTest, ValuesFollowTheCollectionsAndTheLastRepeats) {
    source.host(kHost).counter("Processor", "_Total", "% Processor Time", {10, 20, 30});
    source.host(kHost).object("Processor", {"0", "_Total"});
    ASSERT_EQ(source.connectMachine(kHost), kSuccess);
    ASSERT_EQ(source.openQuery(query), kSuccess);
    const CounterHandle c = add("Processor(_Total)\\% Processor Time");
    std::int64_t v = 0;
    // The addition alone gives no value: the counter is known, but there is nothing to format
    // before the first collection.
    EXPECT_EQ(source.formattedLarge(c, v), PDH_INVALID_DATA) << "no collection yet";
    std::vector<std::int64_t> seen;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(source.collectQueryData(query), kSuccess);
        seen.push_back(read(c));
    }
    // Collections 1 to 3 take 10, 20 and 30; the fourth and fifth run past the end of the list and
    // keep its last value.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{10, 20, 30, 30, 30}));
}

TEST_F(ScriptedSourceTest, WildcardInstancesAndUnknownInstances) {
    source.host(kHost).object("Process", {"bash", "bash#1", "_Total"});
    // The wildcard serves listed instances that have no entry of their own, so bash reads 4096
    // while the exact entry gives bash#1 its 8192. It does not reach an instance that the object
    // does not list, as the read of "ended" below shows.
    source.host(kHost).counter("Process", "*", "Working Set", {4096});
    source.host(kHost).counter("Process", "bash#1", "Working Set", {8192});
    ASSERT_EQ(source.openQuery(query), kSuccess);
    const CounterHandle a = add("Process(bash)\\Working Set");
    const CounterHandle b = add("Process(bash#1)\\Working Set");
    // A process that ended between the enumeration and the addition: the addition succeeds
    // and only its reading fails.
    const CounterHandle gone = add("Process(ended)\\Working Set");
    ASSERT_EQ(source.collectQueryData(query), kSuccess);
    EXPECT_EQ(read(a), 4096);
    EXPECT_EQ(read(b), 8192);
    std::int64_t v = 0;
    EXPECT_EQ(source.formattedLarge(gone, v), PDH_CSTATUS_NO_INSTANCE);
}

TEST_F(ScriptedSourceTest, MissingCountersAndObjects) {
    // Missing is meant per object and counter: Processes is refused under System but still found
    // under Objects.
    source.host(kHost).standard().missingCounter("System", "Processes");
    ASSERT_EQ(source.openQuery(query), kSuccess);
    CounterHandle c = 0;
    EXPECT_EQ(source.addCounter(query, path("System\\Processes"), c), PDH_CSTATUS_NO_COUNTER);
    EXPECT_EQ(source.addCounter(query, path("Objects\\Processes"), c), kSuccess);
    // The same unknown object gives a different status by call: adding a counter reports no
    // counter, while the enumeration further down reports no object.
    EXPECT_EQ(source.addCounter(query, path("Telephony\\Lines"), c), PDH_CSTATUS_NO_COUNTER);
    EXPECT_EQ(source.addCounter(query, path("System\\No Such Counter"), c), PDH_CSTATUS_NO_COUNTER);
    // A well-formed path to a host that was never scripted is told apart from text that is no
    // counter path at all.
    EXPECT_EQ(source.addCounter(query, "\\\\10.9.9.9\\System\\Processes", c),
              PDH_CSTATUS_NO_MACHINE);
    EXPECT_EQ(source.addCounter(query, "garbage", c), PDH_CSTATUS_BAD_COUNTERNAME);
    std::vector<std::string> instances, counters;
    EXPECT_EQ(source.enumObjectItems(kHost, "Telephony", instances, counters),
              PDH_CSTATUS_NO_OBJECT);
}

TEST_F(ScriptedSourceTest, ScriptedFailures) {
    ScriptedHost& h = source.host(kHost);
    // Both limits count calls from one: the first two collections work and the third fails, and
    // Process can be enumerated once before the second call fails.
    h.standard()
        .failCollectFrom(3)
        .failFormatted("Memory", "", "Committed Bytes")
        .failEnumFrom("Process", 2);
    source.host("10.0.0.6").failConnect();
    EXPECT_EQ(source.connectMachine("10.0.0.6"), PDH_CANNOT_CONNECT_MACHINE);
    EXPECT_EQ(source.connectMachine("10.0.0.7"), PDH_CSTATUS_NO_MACHINE) << "never scripted";
    ASSERT_EQ(source.openQuery(query), kSuccess);
    const CounterHandle mem = add("Memory\\Committed Bytes");
    EXPECT_EQ(source.collectQueryData(query), kSuccess);
    std::int64_t v = 0;
    // Only the reading of this one counter is scripted to fail; the collection before it
    // succeeded.
    EXPECT_EQ(source.formattedLarge(mem, v), PDH_INVALID_DATA);
    EXPECT_EQ(source.collectQueryData(query), kSuccess);
    EXPECT_EQ(source.collectQueryData(query), PDH_CSTATUS_NO_MACHINE);
    EXPECT_EQ(source.collectQueryData(query), PDH_CSTATUS_NO_MACHINE) << "stays lost";
    // Failed collections are counted too: two that worked and two that did not.
    EXPECT_EQ(source.collections(kHost), 4);

    std::vector<std::string> instances, counters;
    EXPECT_EQ(source.enumObjectItems(kHost, "Process", instances, counters), kSuccess);
    EXPECT_EQ(instances.size(), 5u);
    EXPECT_EQ(source.enumObjectItems(kHost, "Process", instances, counters), PDH_CSTATUS_NO_OBJECT);
    // The vector still held five names from the first call, so a failed enumeration must clear its
    // output and not leave old instances behind.
    EXPECT_TRUE(instances.empty());

    // Opening a query names no host, so a failure scripted on one host hits the whole source. It
    // comes last here because the steps above need an open query.
    source.host("10.0.0.8").failOpenQuery(PDH_INVALID_HANDLE);
    QueryHandle q2 = 0;
    EXPECT_EQ(source.openQuery(q2), PDH_INVALID_HANDLE);
}

TEST_F(ScriptedSourceTest, EmptyQueryCollectsNoData) {
    source.host(kHost).standard();
    ASSERT_EQ(source.openQuery(query), kSuccess);
    // An open query without counters is told apart from a handle that was never given out.
    EXPECT_EQ(source.collectQueryData(query), PDH_NO_DATA);
    EXPECT_EQ(source.collectQueryData(query + 100), PDH_INVALID_HANDLE);
}

TEST_F(ScriptedSourceTest, NamesByIndexAndObjectItems) {
    // The entry for index 238 is replaced after standard(), while 510 keeps its standard name, so
    // a host with names in another language needs only its differences scripted.
    source.host(kHost).standard().name(238, "Prozessor").object("Prozessor", {"0", "_Total"});
    std::string name;
    EXPECT_EQ(source.lookupNameByIndex(kHost, 238, name), kSuccess);
    EXPECT_EQ(name, "Prozessor");
    EXPECT_EQ(source.lookupNameByIndex(kHost, 510, name), kSuccess);
    EXPECT_EQ(name, "Network Interface");
    EXPECT_EQ(source.lookupNameByIndex(kHost, 4242, name), PDH_INVALID_ARGUMENT);
    EXPECT_EQ(source.lookupNameByIndex("10.1.1.1", 238, name), PDH_CSTATUS_NO_MACHINE);

    std::vector<std::string> instances, counters;
    // The object is found in lower case although its name is written "Network Interface".
    ASSERT_EQ(source.enumObjectItems(kHost, "network interface", instances, counters), kSuccess);
    EXPECT_EQ(instances, (std::vector<std::string>{"eth0", "lo (Loopback)"}));
    EXPECT_EQ(counters, (std::vector<std::string>{"Bytes Received/sec", "Bytes Sent/sec"}));
}

TEST_F(ScriptedSourceTest, CallsAndOpenQueriesAreVisible) {
    source.host(kHost).standard();
    ASSERT_EQ(source.openQuery(query), kSuccess);
    QueryHandle second = 0;
    ASSERT_EQ(source.openQuery(second), kSuccess);
    const CounterHandle up = add("System\\System Up Time");
    add("Memory\\Pages/sec");
    EXPECT_EQ(source.counterPaths(query), (std::vector<std::string>{path("System\\System Up Time"),
                                                                    path("Memory\\Pages/sec")}));
    EXPECT_EQ(source.removeCounter(up), kSuccess);
    // A handle is spent after its first removal; the second attempt is refused, yet it still
    // enters the call log.
    EXPECT_EQ(source.removeCounter(up), PDH_INVALID_HANDLE);
    EXPECT_EQ(source.counterPaths(query), (std::vector<std::string>{path("Memory\\Pages/sec")}));
    EXPECT_EQ(source.openQueries(), (std::vector<QueryHandle>{query, second}));
    EXPECT_EQ(source.closeQuery(query), kSuccess);
    EXPECT_EQ(source.openQueries(), (std::vector<QueryHandle>{second}));
    // A closed query has an empty list of paths, even though one counter was never removed from
    // it.
    EXPECT_TRUE(source.counterPaths(query).empty());

    std::vector<std::string> ops;
    for (const auto& c : source.calls()) ops.push_back(c.operation);
    // counterPaths and openQueries do not show up in the log, so a test can look at the state
    // without changing the record it checks.
    EXPECT_EQ(ops, (std::vector<std::string>{"openQuery", "openQuery", "addCounter", "addCounter",
                                             "removeCounter", "removeCounter", "closeQuery"}));
    // Index 5 is the second removeCounter, so the log keeps the status along with the operation.
    EXPECT_EQ(source.calls()[5].status, PDH_INVALID_HANDLE);
}

TEST_F(ScriptedSourceTest, HostRegistry) {
    source.host(kHost).standard();
    source.host("10.0.0.6").registryUnreachable();
    RegistryValues values;
    // Key path and value name ignore case: both are asked for here in lower case.
    ASSERT_TRUE(source.readKey(kHost, RegistryRoot::LocalMachine,
                               "software\\microsoft\\windows nt\\currentversion", values));
    EXPECT_EQ(values["CurrentVersion"].text, "6.1");
    EXPECT_EQ(values["installdate"].dword, 1014385532u);
    // Only the root is wrong here, as standard() has this key under LocalMachine; roots are kept
    // apart.
    EXPECT_FALSE(
        source.readKey(kHost, RegistryRoot::CurrentUser, "HARDWARE\\DESCRIPTION\\System", values));
    EXPECT_FALSE(source.readKey("10.0.0.6", RegistryRoot::LocalMachine,
                                "HARDWARE\\DESCRIPTION\\System", values));
}

TEST(ScriptedSourceJson, LoadsAHostScript) {
    ScriptedSource source;
    std::string error;
    // A list gives one value for each collection, and a bare number such as 9 holds for all of
    // them. The other entries change the standard host in the same way as the chained calls do.
    ASSERT_TRUE(source.loadJson(R"({"hosts": {"10.1.1.1": {
        "standard": true,
        "objects": {"Processor": ["0", "_Total"]},
        "counters": {"Processor(_Total)\\% Processor Time": [5, 50], "Memory\\Pages/sec": 9},
        "missing": ["System\\Processes"],
        "fail": {"collectFrom": 3, "enumFrom": {"Process": 2}},
        "registry": {"HARDWARE\\DESCRIPTION\\System": {"SystemBiosDate": "01/15/70"}}
      }, "10.1.1.2": {"fail": {"connect": -1073738813}, "registry": false}}})",
                                error))
        << error;
    EXPECT_EQ(source.machines(), (std::vector<std::string>{"10.1.1.1", "10.1.1.2"}));
    // The number in the script comes back unchanged as the status of the connection.
    EXPECT_EQ(source.connectMachine("10.1.1.2"), -1073738813);
    QueryHandle q = 0;
    ASSERT_EQ(source.openQuery(q), kSuccess);
    CounterHandle cpu = 0, pages = 0, procs = 0;
    ASSERT_EQ(source.addCounter(q, "\\\\10.1.1.1\\Processor(_Total)\\% Processor Time", cpu),
              kSuccess);
    ASSERT_EQ(source.addCounter(q, "\\\\10.1.1.1\\Memory\\Pages/sec", pages), kSuccess);
    EXPECT_EQ(source.addCounter(q, "\\\\10.1.1.1\\System\\Processes", procs),
              PDH_CSTATUS_NO_COUNTER);
    std::int64_t v = 0;
    ASSERT_EQ(source.collectQueryData(q), kSuccess);
    ASSERT_EQ(source.collectQueryData(q), kSuccess);
    EXPECT_EQ(source.formattedLarge(cpu, v), kSuccess);
    // Two collections have run, so the read gives the second of the values 5 and 50.
    EXPECT_EQ(v, 50);
    EXPECT_EQ(source.formattedLarge(pages, v), kSuccess);
    EXPECT_EQ(v, 9);
    // The third collection is where collectFrom starts to fail.
    EXPECT_NE(source.collectQueryData(q), kSuccess);
    RegistryValues values;
    ASSERT_TRUE(source.readKey("10.1.1.1", RegistryRoot::LocalMachine,
                               "HARDWARE\\DESCRIPTION\\System", values));
    EXPECT_EQ(values["SystemBiosDate"].text, "01/15/70");
    EXPECT_FALSE(source.readKey("10.1.1.2", RegistryRoot::LocalMachine,
                                "HARDWARE\\DESCRIPTION\\System", values));
}

TEST(ScriptedSourceJson, RefusesBrokenScripts) {
    // In turn: no text, JSON that breaks off, no hosts entry, hosts as a list, a counter key
    // without an object, and a value that is text.
    for (const char* bad : {"", "{", R"({"nohosts": {}})", R"({"hosts": []})",
                            R"({"hosts": {"h": {"counters": {"NoCounter": [1]}}}})",
                            R"({"hosts": {"h": {"counters": {"System\\X": "text"}}}})"}) {
        ScriptedSource source;
        std::string error;
        EXPECT_FALSE(source.loadJson(bad, error)) << bad;
        // A refused script must also leave a reason in error.
        EXPECT_FALSE(error.empty());
    }
    ScriptedSource source;
    std::string error;
    EXPECT_FALSE(source.loadJsonFile("/nonexistent/demo.json", error));
}

TEST(ScriptedSourceJson, TheDemoScriptLoads) {
    ScriptedSource source;
    std::string error;
    // The macro must be a string literal, since it is joined to the path at compile time; the test
    // then does not depend on its working directory.
    ASSERT_TRUE(source.loadJsonFile(VELKARO_SOURCE_DIR "/tests/data/scripted/demo.json", error))
        << error;
    EXPECT_EQ(source.machines().size(), 3u);
    EXPECT_EQ(source.connectMachine("10.20.0.3"), PDH_CANNOT_CONNECT_MACHINE);
}

}  // namespace
}  // namespace velkaro::perf
