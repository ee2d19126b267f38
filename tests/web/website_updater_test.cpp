// The website update's loop on the fake clock, posting to a real lighttpd.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>

#include "base/AppSettings.h"
#include "monitor/MonitorState.h"
#include "platform/registry/RegistryStore.h"
#include "records/EventLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/WebServer.h"
#include "web/WebsiteForm.h"
#include "web/WebsiteUpdater.h"
#include "web/WwwSettings.h"

namespace velkaro {
namespace {

using namespace std::chrono_literals;

// The updater posts to this path with "?" appended, so tests that prepare a reply or compare the
// request's address add it themselves.
constexpr const char* kScript = "/cgi-bin/status.pl";

// The events the updater writes, waited for in real time.
class EventRecorder {
public:
    explicit EventRecorder(EventLog& log) : log_(log) {
        // Subscribing in the constructor's body, after the mutex, the condition variable and the
        // list exist, matters because the callback uses them. It captures this, so the recorder
        // must stay where it is and cannot be copied.
        id_ = log.subscribe([this](const LoggedEvent& e) {
            {
                // The lock covers just the append. Notifying after it is released lets a woken
                // waiter take the mutex without blocking again.
                std::lock_guard lock(mutex_);
                events_.push_back(e);
            }
            changed_.notify_all();
        });
    }
    // Ends the callbacks before the members they use are destroyed.
    ~EventRecorder() { log_.unsubscribe(id_); }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    // Counts events since construction, so one that arrived before the call is not missed. Returns
    // false after 15 s of real time; the fake clock plays no part.
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 15s, [&] { return events_.size() >= count; });
    }
    std::vector<LoggedEvent> events() {
        // The list is copied under the lock, so a test can look through it while the updater adds
        // more.
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    EventLog& log_;
    int id_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<LoggedEvent> events_;
};

// Runs the updater between a fake clock, which moves only when a test moves it, and a real server.
// Requests and events arrive in real time and must be waited for; intervals pass only through the
// clock. The updater is not started here, so that a test can first set the state it begins with.
class WebsiteUpdaterTest : public testing::Test {
protected:
    WebsiteUpdaterTest() {
        settings.www.active = 1;
        // The interval is in minutes: the tests expect the next post after 60 s on the clock.
        settings.www.interval = 1;
        settings.www.hostChange = 1;
        settings.www.scriptUrl.set(scriptUrl());
        state.setHost("web1", "10.0.0.7");
        state.setBoot("3/20/2002", "2:03:22 PM");
        ResourceSample s;
        s.cpuLoad = 42;
        s.processes = 120;
        // Stores a sample without marking it valid, which alone does not let the updater post.
        // Tests set sampleValid or call markSampleValid() for that.
        state.setCurrent(s);
    }
    // gtest calls this even after a fatal failure in the test body, so the updater is stopped
    // while everything it refers to still exists.
    void TearDown() override { updater.stop(); }

    std::string scriptUrl() const { return server.hostPort() + kScript; }
    // A new connection's first sample, as the engine marks it.
    void connectTo(const std::string& name, const std::string& address) {
        // The name and address go in before the marks. The mark can wake the updater at once, and
        // a post made then must already carry the new host.
        state.setHost(name, address);
        state.markSampleValid();
        state.markHostChanged();
    }
    // Switches the update on or off as the WWW page does, through the store.
    void switchUpdate(bool on) {
        WwwValues values = wwwValuesOf(settings);
        values.active = on ? 1 : 0;
        // A failed ASSERT in a helper returns from the helper alone; the failure is recorded, but
        // the calling test goes on.
        ASSERT_TRUE(storeWwwValues(registry, settings, values));
    }
    // Lets the updater run until it sleeps on the clock again.
    void settle() { ASSERT_TRUE(clock.waitForParked(1)); }

    // The order of declaration matters: the registry needs dir's path, the log needs the clock,
    // and the updater refers to clock, settings, state and log. Destruction runs backwards, so the
    // updater goes first. The recorder is subscribed before the updater can write anything.
    test::WebServer server;
    test::TempDir dir;
    RegistryStore registry{dir.path()};
    FakeClock clock;
    AppSettings settings;
    MonitorState state;
    EventLog log{clock, nullptr};
    EventRecorder recorder{log};
    WebsiteUpdater updater{{clock, settings, state, log}};
};

TEST_F(WebsiteUpdaterTest, NothingIsPostedBeforeTheFirstSample) {
    updater.Start();
    // Ten intervals pass on the clock, so a post that merely waited for its time would show up
    // here.
    ASSERT_TRUE(clock.runFor(10min, 1));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(recorder.events().empty());

    state.markSampleValid();  // posted at once, without the clock moving
    ASSERT_TRUE(server.waitForRequests(1));
    // The server sees the request before the updater has logged the result, so the event needs a
    // wait of its own.
    ASSERT_TRUE(recorder.waitFor(1));
    const LoggedEvent event = recorder.events().at(0);
    EXPECT_EQ(event.category, EventCategory::Information);
    EXPECT_EQ(event.message, "Website update to " + scriptUrl());
}

TEST_F(WebsiteUpdaterTest, APostCarriesTheFormAsItsBody) {
    // The flag can be set directly because the updater has not started and nothing is waiting to
    // be woken.
    state.sampleValid = 1;
    updater.Start();
    ASSERT_TRUE(server.waitForRequests(1));
    const test::RecordedRequest request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.uri, std::string(kScript) + "?");
    EXPECT_EQ(request.headers.at("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.headers.at("User-Agent"), "Velkaro");
    // The expected body is built after the post from the same state and settings, which works
    // because the test changes neither in between.
    EXPECT_EQ(request.body, buildWebsiteForm(gatherWebsiteForm(state.snapshot(), settings)));
    EXPECT_NE(request.body.find("&HOST=web1&IP=10.0.0.7&"), std::string::npos);
    EXPECT_NE(request.body.find("&BOOTTIME=2:03:22%20PM"), std::string::npos);
}

TEST_F(WebsiteUpdaterTest, PostsEveryIntervalWhileOn) {
    state.sampleValid = 1;
    updater.Start();
    ASSERT_TRUE(server.waitForRequests(1));
    // A request at the server does not mean the updater is asleep again. Moving the clock before
    // that could shift the start of its next wait and make the 59 s and 60 s checks unreliable.
    settle();
    ASSERT_TRUE(clock.runFor(59s, 1));
    EXPECT_EQ(server.requests().size(), 1U);
    ASSERT_TRUE(clock.runFor(1s, 1));
    ASSERT_TRUE(server.waitForRequests(2));
    settle();
    // Checked after settling, so that a second post for the same interval would have been seen.
    EXPECT_EQ(server.requests().size(), 2U);
}

TEST_F(WebsiteUpdaterTest, ANewHostIsPostedWithinASecondOfItsFirstSample) {
    state.sampleValid = 1;
    updater.Start();
    ASSERT_TRUE(server.waitForRequests(1));
    settle();
    // At 20 s the regular post is still 40 s away, so the one that follows the next second can
    // only come from the changed host.
    ASSERT_TRUE(clock.runFor(20s, 1));
    connectTo("db2", "10.0.0.9");
    clock.advance(1s);
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_NE(server.requests().at(1).body.find("&HOST=db2&IP=10.0.0.9&"), std::string::npos);
    settle();
    // The updater clears the flag that connectTo() raised. Settling first makes sure it has
    // finished with this post.
    EXPECT_EQ(state.hostChanged.load(), 0);
}

TEST_F(WebsiteUpdaterTest, WithoutHostChangeANewHostWaitsForTheInterval) {
    settings.www.hostChange = 0;
    state.sampleValid = 1;
    updater.Start();
    ASSERT_TRUE(server.waitForRequests(1));
    settle();
    // The changed mark is raised here too, but the setting keeps it from causing a post. The form
    // is gathered when the post is made, so the regular one at 60 s already names db2.
    connectTo("db2", "10.0.0.9");
    ASSERT_TRUE(clock.runFor(59s, 1));
    EXPECT_EQ(server.requests().size(), 1U);
    ASSERT_TRUE(clock.runFor(1s, 1));
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_NE(server.requests().at(1).body.find("&HOST=db2&"), std::string::npos);
}

TEST_F(WebsiteUpdaterTest, SwitchingOffStopsTheCountdownAndOnAgainPostsAtOnce) {
    state.sampleValid = 1;
    updater.Start();
    ASSERT_TRUE(server.waitForRequests(1));
    settle();
    // Goes through the store while the updater runs, unlike the direct writes to the settings made
    // before a start.
    switchUpdate(false);
    ASSERT_TRUE(clock.runFor(10min, 1));
    EXPECT_EQ(server.requests().size(), 1U);
    switchUpdate(true);  // posted at once, without the clock moving
    ASSERT_TRUE(server.waitForRequests(2));
}

// Switched off or without a sample, the updater sleeps: no post and no wake however long
// that lasts. The change it waits for makes it post at once, before the clock moves.
TEST_F(WebsiteUpdaterTest, WhileOffOrWithoutASampleItSleepsUntilTheChange) {
    struct Case {
        const char* name;
        bool active;
        bool sampleValid;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"switched on", false, true, [this] { switchUpdate(true); }},
        {"first sample", true, false, [this] { state.markSampleValid(); }},
        {"a new connection's first sample", true, false, [this] { connectTo("db2", "10.0.0.9"); }},
    };
    // Counts across the cases, since they share one server whose request list keeps growing.
    std::size_t posts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These direct writes are made while the updater is not running: before the first start,
        // or after the stop that ends the previous case.
        settings.www.active = c.active ? 1 : 0;
        state.sampleValid = c.sampleValid ? 1 : 0;
        updater.Start();
        settle();
        // The count is taken once the updater is parked. A wake-up followed by another sleep would
        // raise it, so an equal count after ten minutes shows that it slept through.
        const std::size_t sleeps = clock.sleeps();
        ASSERT_TRUE(clock.runFor(10min, 1));
        EXPECT_EQ(clock.sleeps(), sleeps);
        EXPECT_EQ(server.requests().size(), posts);

        const auto before = clock.steadyNow();
        c.change();
        ASSERT_TRUE(server.waitForRequests(++posts));
        // The clock has not moved since before, so the post was caused by the change and not by
        // time running out.
        EXPECT_EQ(clock.steadyNow(), before);
        // Stopping here lets the next case set its starting state and start the same updater
        // again.
        updater.stop();
    }
}

TEST_F(WebsiteUpdaterTest, AServerThatIsDownGivesAProblemAndTheNextPostAnIntervalLater) {
    server.stop();
    state.sampleValid = 1;
    updater.Start();
    ASSERT_TRUE(recorder.waitFor(1));
    const LoggedEvent failed = recorder.events().at(0);
    EXPECT_EQ(failed.category, EventCategory::Problem);
    const std::string start = "Website update to " + scriptUrl() + " failed: ";
    EXPECT_EQ(failed.message.substr(0, start.size()), start) << failed.message;
    // The reason after the colon depends on the system's network error, so the test asks only that
    // there is one.
    EXPECT_GT(failed.message.size(), start.size());
    settle();
    // A failed post starts a full interval as a successful one does; there is no earlier retry.
    ASSERT_TRUE(clock.runFor(59s, 1));
    EXPECT_EQ(recorder.events().size(), 1U);

    // The script address was stored in the settings by the constructor, so the restarted server
    // has to listen at the same address for the next post to reach it.
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(clock.runFor(1s, 1));
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.events().at(1).message, "Website update to " + scriptUrl());
}

TEST_F(WebsiteUpdaterTest, AnErrorReplyIsAFailedPost) {
    // The connection works and a full reply arrives, yet a status of 500 still counts as a
    // failure. The reason is made from the status, so the whole message can be compared.
    server.reply(std::string(kScript) + "?", "broken", 500);
    state.sampleValid = 1;
    updater.Start();
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.events().at(0).message,
              "Website update to " + scriptUrl() + " failed: The server answered with status 500");
}

TEST_F(WebsiteUpdaterTest, AnAddressWithoutAPathNamesNoServer) {
    settings.www.scriptUrl.set("hostonly");
    // Without a valid sample Post() would return NoSample before the address mattered.
    state.sampleValid = 1;
    // Calls Post() directly on the test's thread. Its empty stop token never asks for a stop.
    // "hostonly" has no slash, so splitting leaves neither host nor path.
    EXPECT_EQ(updater.Post({}), WebsiteUpdater::PostResult::Failed);
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.events().at(0).message,
              "Website update to hostonly failed: The address names no web server");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebsiteUpdaterTest, PostWithoutASampleDoesNothing) {
    // A missing sample is a result of its own and not a failure, so no Problem event is written.
    EXPECT_EQ(updater.Post({}), WebsiteUpdater::PostResult::NoSample);
    EXPECT_TRUE(recorder.events().empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebsiteUpdaterTest, AStopEndsAPostOnItsWay) {
    server.reply(std::string(kScript) + "?", "", 200, 20.0);
    state.sampleValid = 1;
    updater.Start();
    // Waiting for the request makes sure that the stop meets a post already under way and not an
    // updater that has yet to connect.
    ASSERT_TRUE(server.waitForRequests(1));
    updater.stop();  // returns long before the script's 20 s
    // A post cut short by a stop is logged neither as done nor as failed.
    EXPECT_TRUE(recorder.events().empty());
}

}  // namespace
}  // namespace velkaro
