// The spoken notice played for real into a PulseAudio null sink whose monitor is
// recorded: the recording holds each clip in turn, for about as long as the clips last,
// and a stop ends the sound at once. Skipped where PulseAudio is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "integration/sound_server.h"
#include "monitor/MonitorState.h"
#include "notify/AudioClips.h"
#include "notify/AudioNotice.h"
#include "platform/sound/Clips.h"
#include "platform/sound/PulsePlayer.h"
#include "platform/sound/WavClip.h"

namespace velkaro {
namespace {

using namespace std::chrono_literals;

std::int64_t lengthOfClip(int id) {
    const auto clip = sound::parseWav(sound::embeddedClip(id));
    return clip ? clip->durationMs() : 0;
}

class NullSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(test::kPulseAudio) ||
            !std::filesystem::exists(test::kParecord)) {
            GTEST_SKIP() << "PulseAudio is not installed";
        }
        server_ = std::make_unique<test::NullSinkServer>();
        ASSERT_TRUE(server_->ready()) << "the PulseAudio server did not start";
        state_.setHost("db-01", "192.168.0.20");
    }

    sound::PulsePlayer::Options options() const {
        sound::PulsePlayer::Options o;
        o.server = server_->address();
        return o;
    }
    static RuleEntry cpuRule() {
        RuleEntry rule;
        rule.ActionAudio = 1;
        rule.firedName = "CPU Load (%)";
        return rule;
    }

    std::unique_ptr<test::NullSinkServer> server_;
    MonitorState state_;
};

TEST_F(NullSinkTest, EachClipSoundsForItsLengthOneAfterTheOther) {
    test::SinkRecorder recorder(*server_);
    ASSERT_TRUE(recorder.recording());
    sound::PulsePlayer player(options());
    state_.setHost("db-01", "10.0.0.254");
    const AudioPattern pattern{1, 3, 3};  // attention, CPU, 2 5 4
    AudioNotice notice({player, state_, [pattern] { return pattern; }});
    notice.runAudioNotice(cpuRule(), {});
    const std::vector<test::Burst> bursts = test::burstsOf(recorder.finish());

    const std::vector<int> clips = noticeClips(pattern, "CPU Load (%)", "10.0.0.254");
    std::int64_t expected = 0;
    std::int64_t heard = 0;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const std::int64_t length = lengthOfClip(clips[i]);
        expected += length;
        if (i < bursts.size()) {
            heard += bursts[i].lengthMs;
            std::printf("clip %d: %lld ms, heard from %lld ms for %lld ms\n", clips[i],
                        static_cast<long long>(length), static_cast<long long>(bursts[i].startMs),
                        static_cast<long long>(bursts[i].lengthMs));
        }
    }
    // A null sink holds two seconds of sound, so each word comes out whole and apart
    // from the next: one burst per clip, and the sound lasts about as long as the clips.
    EXPECT_EQ(bursts.size(), clips.size());
    EXPECT_GE(heard, expected * 6 / 10);
    EXPECT_LE(heard, expected * 11 / 10);
    for (std::size_t i = 1; i < bursts.size(); ++i) {
        EXPECT_GE(bursts[i].startMs, bursts[i - 1].startMs + bursts[i - 1].lengthMs);
    }
}

TEST_F(NullSinkTest, AStopEndsTheSoundAtOnce) {
    sound::PulsePlayer player(options());
    AudioNotice notice({player, state_, [] { return AudioPattern{}; }});
    std::stop_source stop;
    std::thread speaking([&] { notice.runAudioNotice(cpuRule(), stop.get_token()); });
    ASSERT_TRUE(test::waitUntil([&] { return server_->playing() > 0; }));
    const auto asked = std::chrono::steady_clock::now();
    stop.request_stop();
    speaking.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 500ms);
    EXPECT_TRUE(test::waitUntil([&] { return server_->playing() == 0; }));
}

}  // namespace
}  // namespace velkaro
