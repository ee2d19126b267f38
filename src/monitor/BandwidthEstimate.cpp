/*
 * Estimates the network load of watching a host from a table and the sampling interval.
 */
#include "monitor/BandwidthEstimate.h"

#include <algorithm>

namespace velkaro {

int bandwidthEstimate(bool top10Active, std::size_t processCountIndex, std::int64_t interval) {
    // The lower bound of 1 also keeps the division below from dividing by zero.
    const auto seconds = static_cast<int>(std::clamp<std::int64_t>(interval, 1, 60));
    // An index past the table uses its last row.
    const std::size_t row = std::min(processCountIndex, kEstimateKBPerSecond.size() - 1);
    // Row 2 at 10 seconds gives 25 / 10 = 2; long intervals can give 0, as 53 / 60 does.
    return (top10Active ? kEstimateKBPerSecond[row] : 10) / seconds;
}

}  // namespace velkaro
