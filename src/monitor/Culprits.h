#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ResourceModel.h"

namespace velkaro {

// The per-process figure that says which processes made a resource busy. Network has no
// per-process figure, so the processor time stands in for it.
enum class CulpritMetric { CpuPercent, WorkingSet, IoBytes };

inline constexpr std::array<CulpritMetric, 3> kCulpritMetrics = {
    CulpritMetric::CpuPercent, CulpritMetric::WorkingSet, CulpritMetric::IoBytes};
inline constexpr std::size_t kCulpritCount = 5;

CulpritMetric culpritMetricFor(ResourceGroup group);
// The Process counter that gives the metric.
std::uint32_t counterIndexOf(CulpritMetric metric);
// How a raw counter value becomes the shown one (bytes become kB).
std::int64_t scaledValue(CulpritMetric metric, std::int64_t raw);
// The unit shown after a value: "%", "kB", "kB/s".
const char* unitOf(CulpritMetric metric);

constexpr std::uint32_t bitOf(CulpritMetric metric) {
    return 1u << static_cast<std::uint32_t>(metric);
}

struct ProcessFigure {
    std::string name;
    std::int64_t value = 0;
    friend bool operator==(const ProcessFigure&, const ProcessFigure&) = default;
};

// The heaviest processes of a fired rule, as they travel with its notice.
struct Culprits {
    enum class Origin {
        None,     // nothing was asked for
        Listed,   // `processes` holds them, heaviest first
        Refused,  // the host gives no per-process data
        Pending,  // the Top 10 was off: to be read by a collection of their own
    };
    Origin origin = Origin::None;
    CulpritMetric metric = CulpritMetric::CpuPercent;
    std::vector<ProcessFigure> processes;

    friend bool operator==(const Culprits&, const Culprits&) = default;
};

// The five heaviest of `all`, heaviest first; equal values keep their listed order.
std::vector<ProcessFigure> heaviest(std::vector<ProcessFigure> all,
                                    std::size_t count = kCulpritCount);

// What one sample read of every process, for each metric: the heaviest five.
struct ProcessReadings {
    bool read = false;     // the sample read per-process figures at all
    bool refused = false;  // the host listed no process
    std::array<std::vector<ProcessFigure>, kCulpritMetrics.size()> heaviest;

    [[nodiscard]] const std::vector<ProcessFigure>& of(CulpritMetric metric) const {
        return heaviest.at(static_cast<std::size_t>(metric));
    }
    friend bool operator==(const ProcessReadings&, const ProcessReadings&) = default;
};

// The culprits of a resource group from a sample's readings: listed or refused when the
// sample read them, else pending.
Culprits culpritsFrom(const ProcessReadings& readings, ResourceGroup group);

}  // namespace velkaro
