#pragma once

#include <memory>
#include <string>

#include "base/AppSettings.h"
#include "base/TrayNotices.h"
#include "cli/CliView.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorState.h"
#include "platform/net/Resolver.h"
#include "platform/perf/MachineSources.h"
#include "platform/registry/RegistryStore.h"
#include "platform/time/SystemClock.h"
#include "records/EventLog.h"

namespace velkaro::cli {

struct Context;

// The engine as the command line builds it: the stored settings (read, never written),
// the real sources, the event log, and a view that prints.
class CliEngine {
public:
    // `source` is "auto", "procfs" or "pcp".
    CliEngine(const Context& context, const std::string& source);
    ~CliEngine();

    AppSettings settings;
    SystemClock clock;
    CliPrompt prompt;
    NoTray tray;
    MonitorState state;
    CliView view;
    std::unique_ptr<RegistryStore> store;
    std::unique_ptr<perf::MachineSources> sources;
    net::SystemResolver resolver;
    std::unique_ptr<EventLog> log;
    std::unique_ptr<MonitorEngine> engine;

    // False, after saying why on stderr, when the settings file cannot be used (not a
    // regular file, a symbolic link, a folder of another user): the command refuses then.
    bool settingsUsable();

    // Connects to `host` and monitors it on the calling thread until `done()`, asked after
    // each sample cycle, is true or the connection failed or was lost; returns 0 when
    // `done()` was reached, 1 otherwise (also when the settings cannot be used).
    int run(const std::string& host, const std::function<bool()>& done);
};

}  // namespace velkaro::cli
