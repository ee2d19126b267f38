#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velkaro {

// The process counts the Statistics page offers for its estimate, and the bandwidth in
// kB/s that watching a host with that many processes needs at one sample a second with the
// Top 10 list on.
inline constexpr std::array<int, 8> kEstimateProcessCounts = {15, 25, 50, 75, 100, 125, 150, 175};
inline constexpr std::array<int, 8> kEstimateKBPerSecond = {16, 19, 25, 30, 36, 42, 47, 53};

// kB/s for the settings: the table's figure for the chosen process count with the Top 10
// list, else 10, divided (whole numbers) by the interval taken within 1 to 60 seconds.
int bandwidthEstimate(bool top10Active, std::size_t processCountIndex, std::int64_t interval);

}  // namespace velkaro
