#include "platform/perf/RateCounter.h"

#include <gtest/gtest.h>

namespace velkaro::perf {
namespace {

// Two readings a second apart in milliseconds, as the disk busy times are measured.
std::int64_t percentOf(std::uint64_t busyMs, Form form, std::int64_t cores = 1) {
    RateCounter rate;
    rate.push({1000, 5000, true});
    rate.push({1000 + busyMs, 6000, true});
    return rate.value(form, cores);
}

TEST(RateCounter, PercentagesStopAtTheirTop) {
    // Overlapping requests keep a disk busy for more than the elapsed time (/proc shows 160 %
    // and more); the percentage, like the platform's formatted one, stops at 100.
    EXPECT_EQ(percentOf(400, Form::Percent), 40);
    EXPECT_EQ(percentOf(1000, Form::Percent), 100);
    EXPECT_EQ(percentOf(1770, Form::Percent), 100);
    // A process's processor time goes up to 100 per processor.
    EXPECT_EQ(percentOf(1770, Form::PercentPerCore, 4), 177);
    EXPECT_EQ(percentOf(9000, Form::PercentPerCore, 4), 400);
}

}  // namespace
}  // namespace velkaro::perf
