#pragma once

#include <array>
#include <cstdint>

#include "base/ResourceModel.h"

namespace velkaro {

// Twelve trigger values, one per resource in the fixed order. A resource exceeds its trigger
// when its value is greater (equal does not exceed).
struct TriggerSet {
    std::array<std::uint32_t, kResourceCount> values{};

    [[nodiscard]] std::uint32_t operator[](ResourceKind kind) const {
        return values[indexOf(kind)];
    }
    std::uint32_t& operator[](ResourceKind kind) { return values[indexOf(kind)]; }

    friend bool operator==(const TriggerSet&, const TriggerSet&) = default;
};

}  // namespace velkaro
