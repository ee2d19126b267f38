#pragma once

#include "monitor/MonitorState.h"
#include "monitor/MonitorView.h"

namespace velkaro {

// A value as the window shows it: the signed decimal of its low 32 bits.
std::string shownNumber(std::int64_t value);

// The texts of the value labels for one sample: current values, or the averages of the
// running sums when `averages` is true. Numbers are the low 32 bits, signed.
SamplePresentation buildPresentation(const MonitorSnapshot& snapshot, bool averages,
                                     bool hasNetwork);

}  // namespace velkaro
