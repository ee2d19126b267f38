#pragma once

#include <string>

#include "monitor/Culprits.h"

namespace velkaro {

inline constexpr const char* kNoProcessData = "(no process data from this host)";

// The culprits one process a line, names padded to one width and values right-aligned
// after them with their unit; lines end with "\r\n" where `lineEnd` says so. Control
// characters of a name show as "?". A host without per-process data gives
// kNoProcessData; culprits never read give nothing.
std::string culpritLines(const Culprits& culprits, const std::string& lineEnd = "\n");

// A process name fit to be shown: every control character (C0, DEL, C1) becomes "?".
std::string printableName(const std::string& name);

}  // namespace velkaro
