/*
 * Waits for a condition set by other threads or processes. The drive functions move a fake clock,
 * but only while enough threads are asleep on it, whereas the wait functions poll in real time.
 * Each has a limit and reports by its result whether the condition held.
 */
#include "support/Drive.h"

#include <thread>

#include "support/RecordingView.h"

namespace velkaro::test {

bool driveUntil(FakeClock& clock, const std::function<bool()>& done,
                std::chrono::milliseconds simulated, std::size_t participants) {
    const auto realLimit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::chrono::milliseconds moved{0};
    while (!done()) {
        // `done` gets a last look, as it may have come true since the loop tested it. The fake
        // limit may be passed by one step: with 200 ms, the clock moves to 300 ms before this
        // gives up.
        if (std::chrono::steady_clock::now() > realLimit || moved > simulated) {
            return done();
        }
        // Real time passes only while the threads under test are busy, never as the
        // measure of fake time.
        if (clock.waitForParked(participants, std::chrono::milliseconds(20))) {
            clock.advance(std::chrono::milliseconds(100));
            moved += std::chrono::milliseconds(100);
        }
    }
    return true;
}

bool driveShowing(FakeClock& clock, RecordingView& view, const std::function<bool()>& done,
                  std::size_t participants) {
    return driveUntil(
        clock,
        [&] {
            // Work must run first, because `done` may depend on what it does.
            view.runPosted();
            return done();
        },
        kDriveSimulated, participants);
}

}  // namespace velkaro::test

namespace velkaro::test {

bool waitUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool waitLong(const std::function<bool()>& done) {
    // Six rounds of 10 s make up the minute.
    for (int tries = 0; tries < 6; ++tries) {
        if (waitUntil(done)) {
            return true;
        }
    }
    return false;
}

}  // namespace velkaro::test
