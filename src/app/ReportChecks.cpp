/*
 * Registers a callback with the engine that takes a snapshot of the state and hands it to the
 * report writer. The state and the writer are captured by reference, so both must outlive the
 * callback.
 */
#include "app/ReportChecks.h"

#include "monitor/MonitorEngine.h"
#include "monitor/MonitorState.h"
#include "records/ReportWriter.h"

namespace velkaro {

void runReportChecks(MonitorEngine& engine, const MonitorState& state, ReportWriter& writer,
                     OnViewThread onViewThread) {
    engine.setReportCheck([&state, &writer, onViewThread = std::move(onViewThread)] {
        const auto check = [&state, &writer] {
            const MonitorSnapshot now = state.snapshot();
            writer.Check({now.hostAddress, now.sampleValid, now.current, now.totals});
        };
        if (onViewThread) {
            // A false result is ignored: when the view is closing, this check is dropped.
            onViewThread(check);
        } else {
            check();
        }
    });
}

}  // namespace velkaro
