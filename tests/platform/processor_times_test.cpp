/*
 * Checks when ProcessorTimes asks for a process's runtime and when it hands out the offset between
 * stat time and runtime. The readings given to learn() build on one another, so their order
 * matters: two stat readings, one with a runtime beside it, then one with a second thread.
 */
#include <gtest/gtest.h>

#include "platform/perf/ProcessorTimes.h"

namespace velkaro::perf::procfs {
namespace {

using Sign = ProcessListing::Sign;

// When the runtime answers for a process, and with which offset.
TEST(ProcessorTimes, AnOffsetHoldsForOneProcessUnderOneSign) {
    ProcessorTimes times;
    const Sign quiet{100, 4242};
    constexpr int kPid = 7;
    constexpr std::uint64_t kStart = 55;
    times.learn(kPid, kStart, 1, 1'000, std::nullopt, quiet);
    EXPECT_FALSE(times.wantsRuntime(kPid, kStart, 1)) << "one stat line is not enough";
    times.learn(kPid, kStart, 1, 2'000, std::nullopt, quiet);
    EXPECT_TRUE(times.wantsRuntime(kPid, kStart, 1));
    EXPECT_FALSE(times.wantsRuntime(kPid, kStart, 3)) << "several threads";
    EXPECT_FALSE(times.wantsRuntime(kPid, kStart + 1, 1)) << "another process";
    EXPECT_FALSE(times.offset(kPid, kStart, quiet)) << "no runtime was read yet";

    // The offset is the stat time less the runtime read with it: 3,000 - 2,400 = 600.
    times.learn(kPid, kStart, 1, 3'000, 2'400, quiet);
    struct Case {
        const char* what;
        std::optional<std::uint64_t> start;
        std::optional<Sign> sign;
        std::optional<std::int64_t> offset;
    };
    // An empty start matches whichever process holds the pid, while an empty sign matches nothing.
    // A change in either number of the sign is enough to withhold the offset.
    const Case cases[] = {
        {"the same process, quiet", kStart, quiet, 600},
        {"any process of the pid, quiet", std::nullopt, quiet, 600},
        {"a thread came or went", kStart, Sign{101, 4242}, std::nullopt},
        {"a pid was handed out", kStart, Sign{100, 4243}, std::nullopt},
        {"an untrusted tree", kStart, std::nullopt, std::nullopt},
        {"another process", kStart + 1, quiet, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(times.offset(kPid, c.start, c.sign), c.offset) << c.what;

    // The sign stays the same here, so the offset is lost through the reading itself.
    times.learn(kPid, kStart, 2, 4'000, std::nullopt, quiet);
    EXPECT_FALSE(times.offset(kPid, kStart, quiet)) << "a second thread ends the shortcut";
    times.learn(kPid + 1, 9, 1, 10, 5, quiet);
    times.keepOnly([](int pid) { return pid == kPid; });
    EXPECT_FALSE(times.offset(kPid + 1, 9, quiet)) << "a pid no longer listed is dropped";
}

}  // namespace
}  // namespace velkaro::perf::procfs
