#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "support/FakeClock.h"

namespace velkaro::test {

// How much fake time a drive may move the clock by default before it gives up.
inline constexpr std::chrono::milliseconds kDriveSimulated = std::chrono::minutes(10);

// Moves the fake clock in 100 ms steps whenever `participants` threads sleep on it, until
// `done` holds. Gives up after `simulated` of fake time or 10 s of real time; returns done().
// A test with several threads on the clock names them all, or time races ahead of a busy one.
bool driveUntil(FakeClock& clock, const std::function<bool()>& done,
                std::chrono::milliseconds simulated = kDriveSimulated,
                std::size_t participants = 1);

class RecordingView;

// driveUntil for a test whose threads post to the window: runs what they posted before
// each look at `done`, as the window's thread would.
bool driveShowing(FakeClock& clock, RecordingView& view, const std::function<bool()>& done,
                  std::size_t participants = 1);

}  // namespace velkaro::test

namespace velkaro::test {

// Waits in real time (at most 10 s) for `done`, without moving any clock.
bool waitUntil(const std::function<bool()>& done);
// The same for another process getting somewhere, at most a minute: its first sample, a
// rule pass or a post may come late in a sanitizer build.
bool waitLong(const std::function<bool()>& done);

}  // namespace velkaro::test
