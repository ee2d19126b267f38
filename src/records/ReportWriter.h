#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "base/ResourceModel.h"
#include "platform/time/Clock.h"

namespace velkaro {

class AppSettings;
class Prompt;

// What the report check reads of the monitor's record, taken as one consistent copy
// while the sample is presented.
struct ReportReading {
    std::string hostAddress;
    bool sampleValid = false;
    ResourceSample current;
    SampleTotals totals;
};

// Appends a row of statistics for the connected host to the report file once every
// ReportInterval minutes. The interval runs per host: it begins at the first check of the
// process and again whenever the host changes. The caller runs Check only while
// ReportActive is 1, after each presented sample.
class ReportWriter {
public:
    using Values = std::array<std::int32_t, kResourceCount>;

    // `minute` is the length of one interval minute; only tests make it shorter.
    ReportWriter(const AppSettings& settings, const Clock& clock, Prompt* prompt,
                 std::chrono::milliseconds minute = std::chrono::minutes(1));

    void Check(const ReportReading& reading);

    // The three header lines, each ending in CR LF.
    static std::string header();
    // One row with its CR LF: date and time of `mark` in local time, the address, the values.
    static std::string row(Clock::WallTime mark, std::string_view address, const Values& values);
    // The twelve values in report order: current ones, or the averages of the sums.
    static Values valuesOf(const ReportReading& reading, bool average);

private:
    // Writes the row; the failure message to show, or "" when it was written.
    std::string_view writeRow(const ReportReading& reading, Clock::WallTime mark);

    const AppSettings& settings_;
    const Clock& clock_;
    Prompt* prompt_;
    const std::chrono::milliseconds minute_;
    std::mutex mutex_;  // the marks, and one row at a time
    bool marked_ = false;
    std::string hostMark_;
    Clock::SteadyTime steadyMark_{};  // measures the interval
    Clock::WallTime wallMark_{};      // stamps the row
};

}  // namespace velkaro
