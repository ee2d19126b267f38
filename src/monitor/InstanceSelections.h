#pragma once

#include <cstdint>

namespace velkaro {

// "No instance chosen" for a stored selection.
inline constexpr std::uint32_t kNoSelection = 255;

// The stored processor, disk and network choices of a host-list entry: the row of each
// instance box, or kNoSelection.
struct InstanceSelections {
    std::uint32_t processor = kNoSelection;
    std::uint32_t disk = kNoSelection;
    std::uint32_t network = kNoSelection;

    friend bool operator==(const InstanceSelections&, const InstanceSelections&) = default;
};

}  // namespace velkaro
