// The spoken notice: which clips a pattern plays for a rule and an address, and the
// notice playing them one after the other on a recording player.
#include <gtest/gtest.h>

#include <algorithm>

#include "monitor/MonitorState.h"
#include "notify/AudioClips.h"
#include "notify/AudioNotice.h"
#include "notify/NotificationDispatcher.h"
#include "platform/sound/ClipIds.h"
#include "platform/sound/Clips.h"
#include "records/EventLog.h"
#include "support/FakeClock.h"
#include "support/LoggedMessages.h"
#include "support/RecordingPlayer.h"

namespace velkaro {
namespace {

using namespace sound;  // the clip numbers

// Digits by value, for readable expectations.
constexpr int d(int digit) {
    // The digit must be 0 to 9, as the subscript checks no range.
    return kClipDigits[static_cast<std::size_t>(digit)];
}

TEST(AudioClips, EachPatternPlaysItsClips) {
    struct Case {
        const char* what;
        AudioPattern pattern;
        std::string name;
        std::string address;
        std::vector<int> clips;
    };
    const Case cases[] = {
        {"the defaults on 192.168.0.20",
         {1, 1, 1},
         "CPU Load (%)",
         "192.168.0.20",
         {kClipAttention, kClipResource, kClipCpu, kClipTriggered, kClipOn, kClipIp, d(1), d(9),
          d(2), kClipDot, d(1), d(6), d(8), kClipDot, d(0), kClipDot, d(2), d(0)}},
        {"only the last group of 10.0.0.254",
         {0, 0, 3},
         "CPU Load (%)",
         "10.0.0.254",
         {d(2), d(5), d(4)}},
        {"warning, the resource and IP",
         {2, 2, 2},
         "Disk Read (%)",
         "10.1.2.3",
         {kClipWarning, kClipDisk, kClipTriggered, kClipIp, d(1), d(0), kClipDot, d(1), kClipDot,
          d(2), kClipDot, d(3)}},
        {"the resource alone", {0, 3, 0}, "Memory Pages (per/sec)", "10.0.0.1", {kClipMemory}},
        {"the network clip", {0, 3, 0}, "Network Total (kB/sec)", "10.0.0.1", {kClipNetwork}},
        {"a name no clip speaks keeps the words around it",
         {0, 1, 0},
         "Threads",
         "10.0.0.1",
         {kClipResource, kClipTriggered}},
        {"the first word of the list wins", {0, 3, 0}, "Memory of the CPU", "", {kClipCpu}},
        {"words match with regard to case", {0, 3, 0}, "cpu load", "", {}},
        {"all three settings 0", {0, 0, 0}, "CPU Load (%)", "192.168.0.20", {}},
        {"indices beyond the lists play nothing", {3, 4, 4}, "CPU Load (%)", "192.168.0.20", {}},
        {"characters other than digits and dots are silent",
         {0, 0, 2},
         "",
         "fe80::1",
         {kClipIp, d(8), d(0), d(1)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(noticeClips(c.pattern, c.name, c.address), c.clips) << c.what;
    }
}

TEST(AudioClips, EveryClipNumberHasOneEmbeddedRecordingAndNoneIsLeftOver) {
    // Every number the notice may play is one of the clips the program carries.
    std::vector<int> used = {kClipAttention, kClipWarning, kClipResource, kClipCpu,
                             kClipMemory,    kClipDisk,    kClipNetwork,  kClipTriggered,
                             kClipOn,        kClipIp,      kClipDot};
    used.insert(used.end(), kClipDigits.begin(), kClipDigits.end());
    std::sort(used.begin(), used.end());
    // Both lists must match element by element, so a number without a recording, a recording
    // without a use and a number used twice all fail. Only the used numbers are sorted here; the
    // embedded ones have to come in ascending order.
    EXPECT_EQ(used, embeddedClipIds());
}

// firedName is the text the resource clip is picked from.
RuleEntry rule(std::string name) {
    RuleEntry entry;
    entry.ActionAudio = 1;
    entry.firedName = std::move(name);
    return entry;
}

class AudioNoticeTest : public ::testing::Test {
protected:
    AudioNoticeTest() { state_.setHost("db-01", "192.168.0.20"); }

    MonitorState state_;
    test::RecordingPlayer player_;
    // Left at its defaults, which the tests below expect to equal {1, 1, 1}.
    AudioPattern pattern_;
    // The pattern is handed over as a function, so the notice asks for it instead of holding a
    // copy from construction. It refers to the members above, which therefore have to be declared
    // first.
    AudioNotice notice_{{player_, state_, [this] { return pattern_; }}};
};

TEST_F(AudioNoticeTest, PlaysTheDefaultPatternClipByClip) {
    notice_.runAudioNotice(rule("CPU Load (%)"), {});
    // The expected list comes from noticeClips, whose own results the table above pins down. What
    // is tested here is that the notice passes on the right pattern, name and address and keeps
    // the order.
    EXPECT_EQ(player_.played(), noticeClips({1, 1, 1}, "CPU Load (%)", "192.168.0.20"));
}

TEST_F(AudioNoticeTest, ANoticeCarryingItsHostSpeaksThatHostsAddress) {
    RuleEntry notice = rule("Network Send (kB/sec)");
    auto fired = std::make_shared<MonitorSnapshot>();
    fired->hostAddress = "10.77.201.5";
    notice.host = fired;
    notice_.runAudioNotice(notice, {});
    EXPECT_EQ(player_.played(), noticeClips({1, 1, 1}, "Network Send (kB/sec)", "10.77.201.5"));
}

TEST_F(AudioNoticeTest, WithoutSoundEveryClipIsSkippedAndTheSequenceGoesOn) {
    player_.playable = false;
    notice_.runAudioNotice(rule("CPU Load (%)"), {});
    EXPECT_TRUE(player_.played().empty());
    // A clip counts as attempted even when it could not play, which shows that a failed clip does
    // not end the sequence.
    EXPECT_EQ(player_.attempted(), noticeClips({1, 1, 1}, "CPU Load (%)", "192.168.0.20"));
}

TEST_F(AudioNoticeTest, AStopEndsTheNoticeBeforeItsNextClip) {
    std::stop_source stop;
    // Requested before the notice starts, so not even the first clip may be tried; checking
    // attempted() and not played() proves that the player was never asked.
    stop.request_stop();
    notice_.runAudioNotice(rule("CPU Load (%)"), stop.get_token());
    EXPECT_TRUE(player_.attempted().empty());
}

// A player that connects another host while the resource part plays.
class HostChangingPlayer final : public Player {
public:
    explicit HostChangingPlayer(MonitorState& state) : state_(state) {}
    bool playClip(int id, std::stop_token stop) override {
        // This is the last clip of the resource part, so the host changes after that part was
        // chosen and before the address part begins.
        if (id == kClipTriggered) {
            state_.setHost("web-02", "10.0.0.254");
        }
        return inner_.playClip(id, std::move(stop));
    }
    test::RecordingPlayer inner_;

private:
    MonitorState& state_;
};

TEST(AudioNoticeAddress, TheAddressIsTheOneConnectedWhenItsPartBegins) {
    MonitorState state;
    state.setHost("db-01", "192.168.0.20");
    HostChangingPlayer player(state);
    AudioNotice notice({player, state, [] { return AudioPattern{0, 2, 3}; }});
    notice.runAudioNotice(rule("CPU Load (%)"), {});
    EXPECT_EQ(player.inner_.played(),
              (std::vector<int>{kClipCpu, kClipTriggered, d(2), d(5), d(4)}));
}

// The event does not depend on there being clips to play: the pattern yields an empty list, yet
// the log gets its line.
TEST(AudioNoticeDispatch, WithAllThreeSettingsZeroTheEventIsWrittenAndNothingPlays) {
    FakeClock clock;
    EventLog log{clock, nullptr};
    MonitorState state;
    state.setHost("db-01", "192.168.0.20");
    const test::LoggedMessages events(log);
    test::RecordingPlayer player;
    AudioNotice audio({player, state, [] { return AudioPattern{0, 0, 0}; }});
    NoVisualNotifier visual;
    NotificationDispatcher dispatcher({state, log, visual, audio, [] { return NoticeSettings{}; }});
    dispatcher.dispatch(rule("CPU Load (%)"));
    // The checks below need the notice to be finished, and the busy count is back at 0 only then.
    dispatcher.waitIdle();
    EXPECT_EQ(events.all(),
              (std::vector<std::string>{"Audio notification for db-01 (192.168.0.20)"}));
    EXPECT_TRUE(player.attempted().empty());
    EXPECT_EQ(dispatcher.audioBusy.load(), 0);
}

}  // namespace
}  // namespace velkaro
