/*
 * Drives the router over three scripted sources and reads their call logs to see where each call
 * went. This machine's addresses go to local, other hosts to remote, and the hosts scripted in
 * demo to demo whatever the mode. A router query has no counterpart in a source until its first
 * counter names a machine; from then on collecting, removing and closing are passed on to that
 * source.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>

#include "platform/perf/SourceRouter.h"
#include "support/ScriptedSource.h"

namespace velkaro::perf {
namespace {

// Scripted sources stand in for the local and the remote source, so that each call can be
// traced to the source that received it.
class SourceRouterTest : public ::testing::Test {
protected:
    ScriptedSource local, remote, demo;
    // One scripted object fills both places of a backend, as it serves counters and host registry
    // alike. The router works with pointers to the sources, so they are declared first and outlive
    // it.
    SourceRouter router{SourceBackend{&local, &local}, SourceBackend{&remote, &remote}};

    void SetUp() override {
        // Both sources know both machines, so a call sent to the wrong one would succeed as well;
        // only the call counts tell them apart.
        for (const char* m : {"127.0.0.1", "10.1.1.1"}) {
            local.host(m).standard();
            remote.host(m).standard();
        }
        demo.host("10.2.2.2").standard();
        routeScriptedHosts(router, demo);
    }
    static int callsTo(const ScriptedSource& s, const std::string& op) {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& c : s.calls()) n += c.operation == op;
        return n;
    }
};

TEST_F(SourceRouterTest, ThisMachinesAddresses) {
    for (const char* m : {"127.0.0.1", "127.8.9.10", "localhost", "LOCALHOST", "."}) {
        EXPECT_TRUE(router.isLocal(m)) << m;
    }
    for (const char* m : {"10.77.0.2", "128.0.0.1", "example.org", ""}) {
        EXPECT_FALSE(router.isLocal(m)) << m;
    }
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        // An interface may have no address, and the list also holds other families, for which the
        // cast to sockaddr_in below would be wrong.
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text,
                  sizeof text);
        EXPECT_TRUE(router.isLocal(text)) << text;
    }
    freeifaddrs(list);
    router.addLocalAddress("10.9.9.9");
    EXPECT_TRUE(router.isLocal("10.9.9.9"));
}

TEST_F(SourceRouterTest, EachMachineGoesToItsSource) {
    EXPECT_EQ(router.connectMachine("127.0.0.1"), kSuccess);
    EXPECT_EQ(router.connectMachine("10.1.1.1"), kSuccess);
    EXPECT_EQ(router.connectMachine("10.2.2.2"), kSuccess);
    EXPECT_EQ(callsTo(local, "connectMachine"), 1);
    EXPECT_EQ(callsTo(remote, "connectMachine"), 1);
    EXPECT_EQ(callsTo(demo, "connectMachine"), 1);

    router.setMode(SourceMode::Pcp);
    router.connectMachine("127.0.0.1");
    // Counts add up over the test: one call from Auto mode and this one.
    EXPECT_EQ(callsTo(remote, "connectMachine"), 2) << "pcp mode: this machine through PCP";
    router.setMode(SourceMode::Procfs);
    router.connectMachine("10.1.1.1");
    router.connectMachine("10.2.2.2");
    // The pcp call did not come here, so local goes from 1 to 2 with 10.1.1.1.
    EXPECT_EQ(callsTo(local, "connectMachine"), 2) << "procfs mode: every host local";
    EXPECT_EQ(callsTo(demo, "connectMachine"), 2) << "scripted hosts stay scripted";

    RegistryValues v;
    router.setMode(SourceMode::Auto);
    // Only the local registry is cut off, so the second read succeeds only if it goes to remote.
    local.host("127.0.0.1").registryUnreachable();
    EXPECT_FALSE(router.readKey("127.0.0.1", RegistryRoot::LocalMachine,
                                "HARDWARE\\DESCRIPTION\\System", v));
    EXPECT_TRUE(
        router.readKey("10.1.1.1", RegistryRoot::LocalMachine, "HARDWARE\\DESCRIPTION\\System", v));
}

TEST_F(SourceRouterTest, QueriesOpenOnTheSourceOfTheirCounters) {
    QueryHandle q = 0;
    ASSERT_EQ(router.openQuery(q), kSuccess);
    EXPECT_EQ(router.collectQueryData(q), PDH_NO_DATA);
    EXPECT_TRUE(remote.openQueries().empty()) << "nothing opened before a counter says where";
    CounterHandle up = 0, mem = 0, missing = 0;
    ASSERT_EQ(router.addCounter(q, "\\\\10.1.1.1\\System\\System Up Time", up), kSuccess);
    ASSERT_EQ(router.addCounter(q, "\\\\10.1.1.1\\Memory\\Committed Bytes", mem), kSuccess);
    EXPECT_EQ(router.addCounter(q, "\\\\10.1.1.1\\System\\Nothing", missing),
              PDH_CSTATUS_NO_COUNTER);
    // The additions for one host share a single source query, and the refused one does not open
    // another.
    EXPECT_EQ(remote.openQueries().size(), 1u);
    EXPECT_TRUE(local.openQueries().empty());
    ASSERT_EQ(router.collectQueryData(q), kSuccess);
    std::int64_t v = 0;
    EXPECT_EQ(router.formattedLarge(up, v), kSuccess);
    EXPECT_EQ(v, 90061);
    EXPECT_EQ(router.removeCounter(mem), kSuccess);
    // The removal reaches the source: one of its two paths is left.
    EXPECT_EQ(remote.counterPaths(remote.openQueries().front()).size(), 1u);
    EXPECT_EQ(router.closeQuery(q), kSuccess);
    EXPECT_TRUE(remote.openQueries().empty());
    EXPECT_EQ(router.formattedLarge(up, v), PDH_INVALID_HANDLE);
    EXPECT_EQ(router.closeQuery(q), PDH_INVALID_HANDLE);

    // A host that is lost fails the collection through the router too.
    remote.host("10.1.1.1").failCollectFrom(1);
    // The old handle is closed, so a new query is needed to meet the failure.
    ASSERT_EQ(router.openQuery(q), kSuccess);
    ASSERT_EQ(router.addCounter(q, "\\\\10.1.1.1\\System\\System Up Time", up), kSuccess);
    EXPECT_EQ(router.collectQueryData(q), PDH_CSTATUS_NO_MACHINE);
}

TEST(SourceMode, ParsesTheOptionValues) {
    // Each accepted word changes m from its previous value, so a parse that returned true without
    // setting it would fail.
    SourceMode m = SourceMode::Auto;
    EXPECT_TRUE(parseSourceMode("PCP", m));
    EXPECT_EQ(m, SourceMode::Pcp);
    EXPECT_TRUE(parseSourceMode("procfs", m));
    EXPECT_EQ(m, SourceMode::Procfs);
    EXPECT_TRUE(parseSourceMode("auto", m));
    EXPECT_EQ(m, SourceMode::Auto);
    EXPECT_FALSE(parseSourceMode("wmi", m));
    EXPECT_FALSE(parseSourceMode("", m));
}

}  // namespace
}  // namespace velkaro::perf
