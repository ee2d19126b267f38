#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/NoCase.h"

namespace velkaro::perf {

// A counter path taken apart: "\\machine\object(instance)\counter", "\\machine\object\counter",
// or the same without the leading "\\machine".
struct CounterPath {
    std::string machine;  // empty when the path names none
    std::string object;
    std::string instance;  // empty for counters of single-instance objects
    bool hasInstance = false;
    std::string counter;

    // The path in its usual form ("\\m\Object(inst)\Counter").
    [[nodiscard]] std::string text() const;
    friend bool operator==(const CounterPath&, const CounterPath&) = default;
};

// The same parts as views into the path text, for callers that only look.
struct CounterPathView {
    std::string_view machine;
    std::string_view object;
    std::string_view instance;
    bool hasInstance = false;
    std::string_view counter;
};

// Takes a path apart without copying; nothing where `parseCounterPath` gives nothing.
std::optional<CounterPathView> splitCounterPath(std::string_view path);
// The machine a counter path names ("" for none), or nothing when the text cannot be a path;
// enough to choose the source, which reads the rest.
std::optional<std::string_view> counterPathMachine(std::string_view path);

// Parses a path. Instance names may hold parentheses and backslashes ("lo (Loopback)",
// "(sd-pam)"): the instance runs from the first '(' after the object name to the last ")\".
// Nothing for a path without an object or counter name.
std::optional<CounterPath> parseCounterPath(std::string_view path);

}  // namespace velkaro::perf
