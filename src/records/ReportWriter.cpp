/*
 * Decides after a sample whether a report row is due and, if so, formats it as tab-separated text
 * and appends it to the configured file. Check measures the interval against a mark kept under the
 * mutex, then has writeRow turn the reading into values, a row and a failure text. The steady
 * clock measures the interval, so setting the system time neither shortens nor stretches it.
 */
#include "records/ReportWriter.h"

#include <fmt/format.h>

#include <ctime>

#include "base/AppSettings.h"
#include "base/Prompt.h"
#include "platform/io/LockedAppend.h"

namespace velkaro {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::tm localTm(Clock::WallTime when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

// Keeps the low 32 bits and reads them as signed: 4294967301 becomes 5, and 3000000000 becomes
// -1294967296.
std::int32_t low32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
}

}  // namespace

ReportWriter::ReportWriter(const AppSettings& settings, const Clock& clock, Prompt* prompt,
                           std::chrono::milliseconds minute)
    : settings_(settings), clock_(clock), prompt_(prompt), minute_(minute) {}

std::string ReportWriter::header() {
    std::string text = "Velkaro [REPORTVERSION 1.0]\r\n-\r\nDate\tTime\tIP Address";
    for (ResourceKind kind : kAllResources) {
        text += '\t';
        text += namesOf(kind).reportColumn;
    }
    text += kLineEnd;
    return text;
}

std::string ReportWriter::row(Clock::WallTime mark, std::string_view address,
                              const Values& values) {
    const std::tm t = localTm(mark);
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 print as 2026-01.
    std::string text = fmt::format("{:04d}-{:02d}-{:02d}\t{:02d}:{:02d}\t{}", t.tm_year + 1900,
                                   t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, address);
    for (std::int32_t value : values) {
        text += '\t';
        text += fmt::to_string(value);
    }
    text += kLineEnd;
    return text;
}

ReportWriter::Values ReportWriter::valuesOf(const ReportReading& reading, bool average) {
    Values values{};
    for (ResourceKind kind : kAllResources) {
        // Values are stored by indexOf while header() names the columns in kAllResources order;
        // the two orders must agree for a value to stand under its name.
        values[indexOf(kind)] =
            low32(average ? reading.totals.average(kind) : reading.current.value(kind));
    }
    return values;
}

void ReportWriter::Check(const ReportReading& reading) {
    // writeRow returns string literals, so this view stays valid after the lock is released.
    std::string_view failure;
    {
        std::lock_guard lock(mutex_);
        const Clock::SteadyTime steadyNow = clock_.steadyNow();
        const Clock::WallTime wallNow = clock_.wallNow();
        const bool hostChanged = marked_ && reading.hostAddress != hostMark_;
        if (!marked_ || (reading.sampleValid && hostChanged)) {
            // The interval begins: at the first check of the run, or for a new host, for
            // which the old host's unfinished interval writes nothing.
            marked_ = true;
            hostMark_ = reading.hostAddress;
            steadyMark_ = steadyNow;
            wallMark_ = wallNow;
            return;
        }
        // An invalid sample neither writes nor moves the marks, so a row that is due waits for the
        // next valid one.
        if (!reading.sampleValid) {
            return;
        }
        const auto elapsed = steadyNow - steadyMark_;
        // The division drops the fraction: with an interval of 5 and a minute of 60000 ms, 299999
        // ms gives 4 and returns, while 300000 ms gives 5 and writes.
        if (elapsed / minute_ < static_cast<std::int64_t>(settings_.effectiveReportInterval())) {
            return;
        }
        // Both marks move before the write and whatever its outcome, so after a failure the next
        // attempt, and the next message, come a full interval later.
        steadyMark_ = steadyNow;
        wallMark_ = wallNow;
        failure = writeRow(reading, wallMark_);
    }
    // Outside the lock: the message box waits for the operator.
    if (!failure.empty() && prompt_ != nullptr) {
        prompt_->show(failure, PromptIcon::Error);
    }
}

std::string_view ReportWriter::writeRow(const ReportReading& reading, Clock::WallTime mark) {
    const bool average = settings_.report.reportAverage.load() == 1;
    const std::string text = row(mark, reading.hostAddress, valuesOf(reading, average));
    switch (io::appendLocked(settings_.report.reportFilename.get(), header(), text)) {
        case io::AppendOutcome::Written:
            return "";
        case io::AppendOutcome::OpenFailed:
            return "Failed to create report file";
        case io::AppendOutcome::WriteFailed:
            return "Failed to write to report file";
    }
    return "";
}

}  // namespace velkaro
