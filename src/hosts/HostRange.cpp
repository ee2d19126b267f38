/*
 * Tells range entries from plain ones and turns a range into its addresses. parseRange finds the
 * separator, cuts each side after its third dot and reads the number there; expand builds on it to
 * list the addresses. Text without the separator passes through expand and splitRange unchanged.
 */
#include "hosts/HostRange.h"

#include <fmt/format.h>

namespace velkaro {
namespace {

// Position just after the third "." of `text`, or npos.
std::size_t afterThirdDot(std::string_view text) {
    std::size_t pos = 0;
    for (int dots = 0; dots < 3; ++dots) {
        pos = text.find('.', pos);
        if (pos == std::string_view::npos) {
            return pos;
        }
        ++pos;
    }
    return pos;
}

// The decimal number at `pos`, read as far as digits go; nullopt without a digit or above 255.
std::optional<std::uint32_t> lastGroup(std::string_view text, std::size_t pos) {
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
        value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
        // Tested after each digit, so value never exceeds 2559 and a long row of digits cannot
        // overflow it.
        if (value > 255) {
            return std::nullopt;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

bool isRangeText(std::string_view text) {
    return text.find(kRangeSeparator) != std::string_view::npos;
}

std::optional<HostRange> parseRange(std::string_view text) {
    const std::size_t separator = text.find(kRangeSeparator);
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view firstAddress = text.substr(0, separator);
    const std::string_view lastAddress = text.substr(separator + kRangeSeparator.size());

    const std::size_t firstGroupAt = afterThirdDot(firstAddress);
    const std::size_t lastGroupAt = afterThirdDot(lastAddress);
    if (firstGroupAt == std::string_view::npos || lastGroupAt == std::string_view::npos) {
        return std::nullopt;
    }
    const auto first = lastGroup(firstAddress, firstGroupAt);
    const auto last = lastGroup(lastAddress, lastGroupAt);
    if (!first || !last) {
        return std::nullopt;
    }
    return HostRange{std::string(firstAddress.substr(0, firstGroupAt - 1)), *first, *last};
}

std::vector<std::string> expand(std::string_view text) {
    if (!isRangeText(text)) {
        return {std::string(text)};
    }
    std::vector<std::string> addresses;
    const auto range = parseRange(text);
    // Rejecting last < first here also keeps the unsigned subtraction below from wrapping.
    if (!range || range->last < range->first) {
        return addresses;
    }
    addresses.reserve(range->last - range->first + 1);
    // Both ends count: 5 to 9 gives five addresses, and equal ends give one.
    for (std::uint32_t n = range->first; n <= range->last; ++n) {
        addresses.push_back(fmt::format("{}.{}", range->prefix, n));
    }
    return addresses;
}

std::pair<std::string, std::string> splitRange(std::string_view text) {
    const std::size_t separator = text.find(kRangeSeparator);
    if (separator == std::string_view::npos) {
        return {std::string(text), std::string()};
    }
    return {std::string(text.substr(0, separator)),
            std::string(text.substr(separator + kRangeSeparator.size()))};
}

}  // namespace velkaro
