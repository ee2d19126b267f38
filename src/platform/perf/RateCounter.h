#pragma once

#include <cstdint>

#include "platform/perf/CounterKinds.h"
#include "platform/perf/Status.h"

namespace velkaro::perf {

// One raw reading of a counter: the quantity as the system counts it and the base it is
// measured against (for per-second forms the time of the reading in nanoseconds; for
// percentages the whole of which the reading is a part, in the same unit).
struct Reading {
    std::uint64_t value = 0;
    std::uint64_t base = 0;
    bool valid = false;
};

// The last two readings of a counter and the value they give. A counter that went back
// (a process that ended, an interface that was reset, a wrapped 32-bit counter) gives 0 for
// that interval, never a negative or huge rate; so does a counter read only once.
class RateCounter {
public:
    void push(const Reading& r) {
        previous_ = current_;
        current_ = r;
    }
    void reset() { previous_ = current_ = Reading{}; }
    [[nodiscard]] bool hasReading() const { return current_.valid; }

    // `cores` bounds PercentPerCore forms (100 per processor).
    [[nodiscard]] std::int64_t value(Form form, std::int64_t cores = 1) const {
        if (!current_.valid) return 0;
        if (form == Form::Instant) return clampSigned(current_.value);
        if (!previous_.valid || current_.value < previous_.value ||
            current_.base <= previous_.base) {
            return 0;
        }
        const long double growth = static_cast<long double>(current_.value - previous_.value);
        const long double span = static_cast<long double>(current_.base - previous_.base);
        switch (form) {
            case Form::PerSecond:
                return clampSigned(growth * 1e9L / span);
            case Form::Percent:
                return bounded(growth * 100.0L / span, 100);
            case Form::PercentPerCore:
                return bounded(growth * 100.0L / span, 100 * (cores < 1 ? 1 : cores));
            case Form::Instant:
                break;
        }
        return 0;
    }

private:
    static std::int64_t clampSigned(std::uint64_t v) {
        return v > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(v);
    }
    static std::int64_t clampSigned(long double v) {
        if (v <= 0) return 0;
        if (v >= 9.2e18L) return INT64_MAX;
        return static_cast<std::int64_t>(v);
    }
    static std::int64_t bounded(long double v, std::int64_t top) {
        const std::int64_t r = clampSigned(v);
        return r > top ? top : r;
    }

    Reading previous_;
    Reading current_;
};

// The value of a counter whose query has been collected `collections` times and whose last
// reading ended in `status`: PDH_INVALID_DATA until there is a reading, else that reading's
// failure or the value of its rate.
inline Status formattedValue(const RateCounter& rate, Status status, int collections, Form form,
                             std::int64_t cores, std::int64_t& value) {
    value = 0;
    if (collections == 0 || (status == kSuccess && !rate.hasReading())) return PDH_INVALID_DATA;
    if (status != kSuccess) return status;
    value = rate.value(form, cores);
    return kSuccess;
}

}  // namespace velkaro::perf
