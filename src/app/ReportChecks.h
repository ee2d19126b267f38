#pragma once

#include <functional>

namespace velkaro {

class MonitorEngine;
class MonitorState;
class ReportWriter;

// Runs a task on the view's thread and waits for it; false when the view is closing.
using OnViewThread = std::function<bool(const std::function<void()>&)>;

// Has the engine run the report check after each presented sample (while ReportActive
// is 1), with the sample that was presented. The desktop program passes its window's
// thread; without `onViewThread` the check runs on the monitoring thread that presented
// the sample, which waits for it either way, so the sample stays still while it is read.
void runReportChecks(MonitorEngine& engine, const MonitorState& state, ReportWriter& writer,
                     OnViewThread onViewThread = {});

}  // namespace velkaro
