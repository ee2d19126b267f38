#pragma once

#include <cstdint>

namespace velkaro::perf {

// Statuses as the counter API reports them: 0 is success, the codes below keep their
// traditional values, and every failure is negative when read as a signed 32-bit number
// (they are shown to the operator that way).
using Status = std::int32_t;

constexpr Status toStatus(std::uint32_t code) {
    return static_cast<Status>(code);
}

constexpr Status kSuccess = 0;
constexpr Status PDH_CSTATUS_NO_MACHINE = toStatus(0x800007D0);
constexpr Status PDH_CSTATUS_NO_INSTANCE = toStatus(0x800007D1);
constexpr Status PDH_MORE_DATA = toStatus(0x800007D2);
constexpr Status PDH_NO_DATA = toStatus(0x800007D5);
constexpr Status PDH_CSTATUS_NO_OBJECT = toStatus(0xC0000BB8);
constexpr Status PDH_CSTATUS_NO_COUNTER = toStatus(0xC0000BB9);
constexpr Status PDH_INVALID_ARGUMENT = toStatus(0xC0000BBD);
constexpr Status PDH_INVALID_HANDLE = toStatus(0xC0000BBC);
constexpr Status PDH_INVALID_DATA = toStatus(0xC0000BC6);
constexpr Status PDH_CSTATUS_BAD_COUNTERNAME = toStatus(0xC0000BC0);
constexpr Status PDH_CANNOT_CONNECT_MACHINE = toStatus(0xC0000BC3);
constexpr Status PDH_CALC_NEGATIVE_VALUE = toStatus(0x800007D8);
constexpr Status PDH_CSTATUS_INVALID_DATA = toStatus(0xC0000BBA);
constexpr Status PDH_ACCESS_DENIED = toStatus(0xC0000BDB);

// Success or a warning-free informational code.
constexpr bool succeeded(Status s) {
    return s == kSuccess;
}

}  // namespace velkaro::perf
