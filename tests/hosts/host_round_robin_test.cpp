/*
 * Drives the host round-robin with a fake clock and checks what it posts to its owner: a Connect
 * for each address as its turn begins, and Countdown messages while the turn lasts. Tests store a
 * host list, start the round-robin, move the time on, and then read the recorded messages. The
 * settings and the monitor state are shared atomics that a test changes to steer the running
 * thread. Because the clock is fake, minutes of turns take no real waiting and the recorded
 * seconds are exact.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "hosts/HostListStore.h"
#include "hosts/HostRoundRobin.h"
#include "hosts/RoundRobinOwner.h"
#include "monitor/MonitorState.h"
#include "platform/registry/RegistryStore.h"
#include "platform/time/WakeSignal.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using namespace std::chrono_literals;

struct Message {
    RoundRobinMessage kind = RoundRobinMessage::Connect;
    int seconds = 0;
    std::string text;
    std::int64_t at = 0;  // seconds since the test started
    std::int32_t entry = 0;
};

// Records what the round-robin posts, with the fake time and the entry index of the moment.
class RecordingOwner final : public RoundRobinOwner {
public:
    RecordingOwner(const Clock& clock, const MonitorState& state)
        : clock_(clock), state_(state), start_(clock.steadyNow()) {}

    // Called while the test may be reading the record, hence the lock. The entry index is read at
    // the moment of posting, so the round-robin has to set it before it posts the Connect.
    void postRoundRobin(RoundRobinMessage kind, int seconds,
                        const std::string& currentText) override {
        const auto at =
            std::chrono::duration_cast<std::chrono::seconds>(clock_.steadyNow() - start_);
        std::lock_guard lock(mutex_);
        messages_.push_back(
            {kind, seconds, currentText, at.count(), state_.currentEntryIndex.load()});
    }

    // Returns a copy, so callers can walk through it without holding the lock while more messages
    // arrive.
    std::vector<Message> all() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<Message> connects() const {
        std::vector<Message> result;
        for (const Message& m : all()) {
            if (m.kind == RoundRobinMessage::Connect) {
                result.push_back(m);
            }
        }
        return result;
    }
    // Gives the countdown between one Connect and the next. Index 0 collects while one Connect has
    // been seen, index 3 while four have; an index beyond the last Connect gives an empty list.
    std::vector<int> countdownFor(std::size_t connectIndex) const {
        std::vector<int> seconds;
        std::size_t seen = 0;
        for (const Message& m : all()) {
            if (m.kind == RoundRobinMessage::Connect) {
                ++seen;
            } else if (seen == connectIndex + 1) {
                seconds.push_back(m.seconds);
            }
        }
        return seconds;
    }

private:
    const Clock& clock_;
    const MonitorState& state_;
    Clock::SteadyTime start_;
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
};

class HostRoundRobinTest : public testing::Test {
protected:
    void store(const std::vector<std::string>& texts) {
        std::vector<HostEntry> entries;
        for (const std::string& text : texts) {
            HostEntry entry;
            entry.text = text;
            entries.push_back(entry);
        }
        hosts_.writeEntries(entries);
    }

    void start() { robin_.start(owner_); }
    // A failed assertion ends this function alone, not the test that called it; the test is marked
    // as failed and carries on.
    void run(std::chrono::milliseconds span) { ASSERT_TRUE(clock_.runFor(span, 1)); }

    static std::vector<std::string> textsOf(const std::vector<Message>& messages) {
        std::vector<std::string> texts;
        for (const Message& m : messages) {
            texts.push_back(m.text);
        }
        return texts;
    }

    test::TempDir dir_;
    RegistryStore registry_{dir_.path()};
    HostListStore hosts_{registry_};
    FakeClock clock_;
    MonitorState state_;
    std::atomic<std::uint32_t> active_{1};
    // Counted in minutes: the value 1 gives turns of 60 seconds.
    std::atomic<std::uint32_t> interval_{1};
    WakeSignal settingsChanged_;
    RecordingOwner owner_{clock_, state_};
    // Declared last, so it is destroyed first, while the clock, store, state and owner it was
    // given still exist.
    HostRoundRobin robin_{{clock_, hosts_, active_, interval_, state_, &settingsChanged_}};
};

TEST_F(HostRoundRobinTest, VisitsEveryAddressOneIntervalEachAndStartsOver) {
    store({"host-a", "10.0.0.1 - 10.0.0.3"});
    start();
    // Turns begin at 0, 60, 120, 180 and 240 seconds. The extra half second carries the clock
    // clearly past the fifth.
    run(4min + 500ms);
    const std::vector<Message> connects = owner_.connects();
    EXPECT_EQ(textsOf(connects),
              (std::vector<std::string>{"host-a", "10.0.0.1", "10.0.0.2", "10.0.0.3", "host-a"}));
    for (std::size_t i = 0; i < connects.size(); ++i) {
        EXPECT_EQ(connects[i].at, static_cast<std::int64_t>(60 * i));
    }
    EXPECT_EQ(connects[0].entry, 0);
    EXPECT_EQ(connects[2].entry, 1);  // 10.0.0.2 comes from the second entry
    std::vector<int> expected;
    // A full turn counts from 60 down to 1. There is no 0 in it; that value is posted when the
    // round-robin is switched off.
    for (int n = 60; n >= 1; --n) {
        expected.push_back(n);
    }
    EXPECT_EQ(owner_.countdownFor(0), expected);
    EXPECT_EQ(owner_.countdownFor(3), expected);
    EXPECT_EQ(robin_.currentText(), "host-a");
}

TEST_F(HostRoundRobinTest, FailedAddressKeepsItsWholeIntervalAndTheFailureIsCleared) {
    store({"host-a", "host-b"});
    // Set before the start, so the first turn finds a failure already there.
    state_.connectState = ConnectState::Failed;
    start();
    run(1s + 500ms);
    // The failure is cleared early in the turn, but the turn is not cut short: host-b still waits
    // for second 60.
    EXPECT_EQ(state_.connectState.load(), ConnectState::Ready);
    run(59s);
    EXPECT_EQ(textsOf(owner_.connects()), (std::vector<std::string>{"host-a", "host-b"}));
    EXPECT_EQ(owner_.connects()[1].at, 60);
}

TEST_F(HostRoundRobinTest, AddressStillConnectingIsVisitedAgain) {
    store({"host-a", "host-b"});
    // An address that is still connecting when its turn ends gets another whole turn. host-a is
    // therefore posted at 0 and at 60, and host-b follows at 120, once the state is Ready.
    state_.connectState = ConnectState::Connecting;
    start();
    run(60s + 500ms);
    state_.connectState = ConnectState::Ready;
    run(60s);
    EXPECT_EQ(textsOf(owner_.connects()), (std::vector<std::string>{"host-a", "host-a", "host-b"}));
}

TEST_F(HostRoundRobinTest, SwitchingOffClearsTheCountdownAndOnStartsAtTheFirstEntry) {
    store({"host-a", "host-b"});
    start();
    run(90s + 500ms);  // on host-b
    active_ = 0;
    run(1s);
    const std::vector<Message> afterOff = owner_.all();
    // Stops here if nothing was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(afterOff.empty());
    EXPECT_EQ(afterOff.back().kind, RoundRobinMessage::Countdown);
    EXPECT_EQ(afterOff.back().seconds, 0);
    // While off, the thread must wait for the signal and not on the clock. An unchanged count over
    // five minutes shows that it does not poll.
    const std::size_t sleeps = clock_.sleeps();
    run(5min);
    EXPECT_EQ(owner_.all().size(), afterOff.size());  // idle while off
    EXPECT_EQ(clock_.sleeps(), sleeps);               // and not waking to look
    active_ = 1;
    // Needed because the idle thread does not look at active_ by itself; without the signal it
    // would go on waiting.
    settingsChanged_.notify();  // as storing the host list's settings does
    run(1s);
    // The interrupted turn was host-b's, yet the list begins again with host-a.
    EXPECT_EQ(textsOf(owner_.connects()), (std::vector<std::string>{"host-a", "host-b", "host-a"}));
}

TEST_F(HostRoundRobinTest, BackwardsRangeContributesNoAddressEntryIndicesStay) {
    store({"10.0.0.9 - 10.0.0.3", "host-b"});
    start();
    run(500ms);
    ASSERT_EQ(owner_.connects().size(), 1u);
    EXPECT_EQ(owner_.connects()[0].text, "host-b");
    // The index counts stored entries, not usable ones: the backwards range yields no address but
    // still takes up index 0.
    EXPECT_EQ(owner_.connects()[0].entry, 1);
}

TEST_F(HostRoundRobinTest, ActiveEmptyListWaitsOnTheClockInsteadOfSpinning) {
    store({});
    start();
    run(10s);  // fails if the thread never parks
    EXPECT_TRUE(owner_.connects().empty());
    // No signal is sent here. Unlike the switched-off state, an active round-robin with an empty
    // list keeps looking by the clock.
    store({"host-a"});  // the next pass reads the list again
    run(1s);
    EXPECT_EQ(textsOf(owner_.connects()), (std::vector<std::string>{"host-a"}));
}

TEST_F(HostRoundRobinTest, IntervalOfZeroStaysOneSecondPerAddress) {
    interval_ = 0;
    store({"host-a", "host-b"});
    start();
    run(3s + 500ms);
    const std::vector<Message> connects = owner_.connects();
    ASSERT_EQ(connects.size(), 4u);
    // Turns of one second begin at 0, 1, 2 and 3. Without this lower limit, a zero interval would
    // leave no time between addresses.
    EXPECT_EQ(connects[3].at, 3);
    EXPECT_EQ(textsOf(connects),
              (std::vector<std::string>{"host-a", "host-b", "host-a", "host-b"}));
}

}  // namespace
}  // namespace velkaro
