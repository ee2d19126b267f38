// The Add Host look-up against scripted hosts: the steps and their status texts, the host
// information and instance lists it gathers, and where it stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hosts/HostLookup.h"
#include "platform/perf/HostRegistry.h"
#include "support/FakeResolver.h"
#include "support/ScriptedSource.h"

namespace velkaro {
namespace {

using End = HostLookupOutcome::End;
using Mode = AddHostInput::Mode;
using testing::ElementsAre;

constexpr const char* kUnableToConnect =
    "Unable to connect to %s.\n\nSee the section 'Connection Problems' in the Documentation for "
    "more information.";

// Fills in the single %s by replacing its two characters, so the expected text differs from the
// template in the name alone.
std::string unableToConnect(const std::string& who) {
    std::string text = kUnableToConnect;
    return text.replace(text.find("%s"), 2, who);
}

// Records the status texts; abandons the look-up once it has shown `abandonAfter` of them.
class RecordingProgress final : public HostLookupProgress {
public:
    void status(const std::string& text) override { statuses.push_back(text); }
    // A negative limit never abandons. The test for it comes first, because -1 cast to size_t
    // would be a huge number. With a limit of 1, the answer turns true as soon as the first status
    // is recorded.
    [[nodiscard]] bool abandoned() const override {
        return abandonAfter >= 0 && statuses.size() >= static_cast<std::size_t>(abandonAfter);
    }
    std::vector<std::string> statuses;
    int abandonAfter = -1;
};

// Every test starts with one name, web1, that resolves to a complete host. Tests then break or
// replace single parts of that host, so a failure can be traced to the part changed.
class HostLookupTest : public testing::Test {
protected:
    HostLookupTest() {
        resolver_.add("web1", "10.0.0.7");
        source_.host("10.0.0.7").standard();
    }

    // The inner braces hold the mode, the single name and the two range ends. The two flags after
    // them ask for verification and for storing the address in place of the typed name.
    HostLookupOutcome single(const std::string& name, bool verify = true, bool storeIp = true) {
        return lookUpHost({{Mode::Single, name, "", ""}, verify, storeIp}, deps_, progress_);
    }
    HostLookupOutcome range(const std::string& first, const std::string& last, bool verify = true) {
        return lookUpHost({{Mode::Range, "", first, last}, verify, true}, deps_, progress_);
    }
    // Hosts 10.0.1.first to 10.0.1.last, each a complete scripted host.
    void rangeHosts(int first, int last) {
        for (int n = first; n <= last; ++n) {
            source_.host("10.0.1." + std::to_string(n)).standard();
        }
    }
    // Counts attempts, not successes: a connection that is refused is in the source's call record
    // too.
    int connects() const {
        int n = 0;
        for (const auto& call : source_.calls()) {
            n += call.operation == "connectMachine";
        }
        return n;
    }

    net::FakeResolver resolver_;
    perf::ScriptedSource source_;
    // Built from resolver_ and source_, which therefore have to be declared above it. The scripted
    // source fills two of the three places.
    HostLookupDeps deps_{resolver_, source_, &source_};
    RecordingProgress progress_;
};

TEST_F(HostLookupTest, AVerifiedHostBringsItsInformationAndInstanceLists) {
    const HostLookupOutcome out = single("web1");
    ASSERT_EQ(out.end, End::Succeeded) << out.message;
    EXPECT_EQ(out.resolvedAddress, "10.0.0.7");
    // The address replaces the typed "web1" because storeIp is on; the test without verification
    // turns it off and keeps the name.
    EXPECT_EQ(out.entry.text, "10.0.0.7");
    EXPECT_EQ(out.entry.windows, "6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))");
    EXPECT_EQ(out.entry.installed, 1014385532u);
    EXPECT_EQ(out.entry.bios, "12/03/01");
    EXPECT_EQ(out.entry.cpu, "0\n1\nAll\n");
    EXPECT_EQ(out.entry.disk, "All\n");
    EXPECT_EQ(out.entry.network, "eth0\n");
    // The look-up gathers the lists but chooses nothing from them.
    EXPECT_EQ(out.entry.cpuSel, kNoSelection);
    EXPECT_EQ(out.entry.diskSel, kNoSelection);
    EXPECT_EQ(out.entry.networkSel, kNoSelection);
    EXPECT_THAT(progress_.statuses,
                ElementsAre("Looking up computer...", "Getting info for 10.0.0.7...",
                            "Connecting to 10.0.0.7..."));
    EXPECT_TRUE(source_.openQueries().empty()) << "the test query is closed again";
}

TEST_F(HostLookupTest, WithoutVerificationAHostIsOnlyResolved) {
    // Makes any connection attempt fail, so that success shows none was made.
    source_.host("10.0.0.7").failConnect();
    const HostLookupOutcome out = single("web1", false, false);
    ASSERT_EQ(out.end, End::Succeeded);
    EXPECT_EQ(out.entry.text, "web1");
    // Comparing with an entry that has only its text set catches any other field the look-up might
    // fill.
    HostEntry expected;
    expected.text = "web1";
    EXPECT_EQ(out.entry, expected);
    EXPECT_EQ(connects(), 0);
    EXPECT_THAT(progress_.statuses, ElementsAre("Looking up computer..."));
}

TEST_F(HostLookupTest, ARangeWithoutVerificationNeedsNoNetwork) {
    const HostLookupOutcome out = range("10.0.1.1", "10.0.1.40", false);
    ASSERT_EQ(out.end, End::Succeeded);
    // The range text is put together from the two ends. Neither the resolver nor the source is
    // asked, and no status is shown, since there is no step to wait for.
    HostEntry expected;
    expected.text = "10.0.1.1 - 10.0.1.40";
    EXPECT_EQ(out.entry, expected);
    EXPECT_EQ(resolver_.lookups(), 0);
    EXPECT_TRUE(source_.calls().empty());
    EXPECT_TRUE(progress_.statuses.empty());
}

TEST_F(HostLookupTest, ARangeConnectsToEveryAddressAndTakesTheFirstOnesInformation) {
    rangeHosts(8, 10);
    // Only the first address gets a single processor. The other two would give "0\n1\nAll\n", so
    // the list tells which host it came from.
    source_.host("10.0.1.8").object("Processor", {"0", "_Total"});
    const HostLookupOutcome out = range("10.0.1.08", "10.0.1.10");
    ASSERT_EQ(out.end, End::Succeeded) << out.message;
    EXPECT_EQ(out.entry.text, "10.0.1.08 - 10.0.1.10");
    EXPECT_EQ(out.entry.cpu, "All\n") << "one processor, from the first address";
    // Information is fetched once, for the first address; after that each address is only
    // connected to.
    EXPECT_THAT(progress_.statuses,
                ElementsAre("Getting info for 10.0.1.8...", "Connecting to 10.0.1.8...",
                            "Connecting to 10.0.1.9...", "Connecting to 10.0.1.10..."));
    EXPECT_EQ(resolver_.lookups(), 0);
}

TEST_F(HostLookupTest, ARangeFailsAtTheFirstAddressThatDoesNotAnswerNamingIt) {
    rangeHosts(1, 40);
    source_.host("10.0.1.23").failConnect();
    source_.host("10.0.1.31").failConnect();
    const HostLookupOutcome out = range("10.0.1.1", "10.0.1.40");
    EXPECT_EQ(out.end, End::Failed);
    EXPECT_EQ(out.message, unableToConnect("10.0.1.23"));
    EXPECT_EQ(progress_.statuses.back(), "Connecting to 10.0.1.23...");
    EXPECT_EQ(connects(), 23);
}

TEST_F(HostLookupTest, EachFailureHasItsMessage) {
    EXPECT_EQ(single("nowhere").message, "Could not resolve nowhere");

    // This change to web1's host stays for the rest of the test, so the later cases use names and
    // addresses of their own.
    source_.host("10.0.0.7").registryUnreachable();
    EXPECT_EQ(single("web1").message, unableToConnect("web1")) << "named as typed";

    resolver_.add("web2", "10.0.0.8");
    // Here the registry answers and the connection fails, one step later than for web1, yet the
    // user sees the same message.
    source_.host("10.0.0.8").standard().failConnect();
    EXPECT_EQ(single("web2").message, unableToConnect("web2"));

    resolver_.add("web4", "10.0.0.10");
    // A failing disk enumeration ends the look-up, whereas a failing one for network adapters is
    // accepted, as the next test shows.
    source_.host("10.0.0.10").standard().failEnumFrom("PhysicalDisk", 1);
    const HostLookupOutcome noDisks = single("web4");
    EXPECT_EQ(noDisks.end, End::Failed);
    EXPECT_EQ(noDisks.message, "Enumeration of PDH objects failed.");

    source_.host("10.0.1.1").registryUnreachable();
    EXPECT_EQ(range("10.0.1.1", "10.0.1.3").message, unableToConnect("10.0.1.1"))
        << "a range names its address";

    // (The scripted source refuses queries for every host from now on.)
    resolver_.add("web3", "10.0.0.9");
    // Has to stay the last case: after it no look-up that reaches the query step could succeed or
    // fail for another reason.
    source_.host("10.0.0.9").standard().failOpenQuery();
    EXPECT_EQ(single("web3").message, "Unable to create PDH query");
}

TEST_F(HostLookupTest, NoNetworkAdaptersIsNoFailure) {
    source_.host("10.0.0.7").failEnumFrom("Network Interface", 1);
    const HostLookupOutcome out = single("web1");
    ASSERT_EQ(out.end, End::Succeeded);
    // The adapter list is simply empty, and the lists of the other objects are still filled.
    EXPECT_EQ(out.entry.network, "");
    EXPECT_EQ(out.entry.cpu, "0\n1\nAll\n");
}

TEST_F(HostLookupTest, AHostThatKnowsOnlyItsVersionLeavesTheDatesEmpty) {
    using perf::host_registry::stringValue;
    // The text is joined from three values: "6.1", a dot, "0-18-amd64", then the type in brackets.
    // The system key is present but empty, which is where the BIOS date goes missing.
    source_.host("10.0.0.7")
        .registryKey(perf::host_registry::kVersionKey,
                     {{"CurrentVersion", stringValue("6.1")},
                      {"CurrentBuildNumber", stringValue("0-18-amd64")},
                      {"CurrentType", stringValue("Debian GNU/Linux 12 (bookworm)")}})
        .registryKey(perf::host_registry::kSystemKey, {});
    const HostLookupOutcome out = single("web1");
    ASSERT_EQ(out.end, End::Succeeded);
    EXPECT_EQ(out.entry.windows, "6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))");
    EXPECT_EQ(out.entry.installed, 0u);
    EXPECT_EQ(out.entry.bios, "");

    // Replaces the version key set above with an empty one. The text must then be wholly empty,
    // with no stray dot or brackets left from the joining.
    source_.host("10.0.0.7").registryKey(perf::host_registry::kVersionKey, {});
    EXPECT_EQ(single("web1").entry.windows, "") << "no version known: no text";
}

TEST_F(HostLookupTest, AnAbandonedLookUpEndsBeforeItsNextStepAndReportsNothing) {
    // The first status is shown before resolving, so the look-up is abandoned while that step
    // runs. It must stop before the next status and leave the message empty, as nothing failed.
    progress_.abandonAfter = 1;
    const HostLookupOutcome out = single("web1");
    EXPECT_EQ(out.end, End::Abandoned);
    EXPECT_EQ(out.message, "");
    EXPECT_EQ(connects(), 0);
    EXPECT_THAT(progress_.statuses, ElementsAre("Looking up computer..."));
}

TEST_F(HostLookupTest, AnAbandonedRangeStopsBeforeTheNextAddress) {
    rangeHosts(1, 5);
    progress_.abandonAfter = 3;  // information, 10.0.1.1, 10.0.1.2
    const HostLookupOutcome out = range("10.0.1.1", "10.0.1.5");
    EXPECT_EQ(out.end, End::Abandoned);
    EXPECT_EQ(connects(), 2);
}

}  // namespace
}  // namespace velkaro
