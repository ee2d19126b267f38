#include "cli/CliEngine.h"

#include <cstdlib>

#include "cli/Commands.h"

namespace velkaro::cli {

CliEngine::CliEngine(const Context& context, const std::string& source) {
    store = std::make_unique<RegistryStore>(RegistryStore::chooseFolder(context.configDir));
    store->setReadOnly(true);  // the command line never writes the window's settings
    settings.load(*store);
    // The command line shows its problems on stderr and never waits for the host list.
    settings.hosts.hostListActive = 0;
    perf::SourceMode mode = perf::SourceMode::Auto;
    perf::parseSourceMode(source, mode);
    sources = std::make_unique<perf::MachineSources>(clock, mode);
    log = std::make_unique<EventLog>(clock, &prompt);
    log->configure(EventLogSettings{settings.logFile.logActive.load(),
                                    settings.logFile.logDetails.load(),
                                    settings.logFile.logFilename.get()});
    engine = std::make_unique<MonitorEngine>(
        MonitorEngine::Deps{sources->router, resolver, clock, *log, prompt, tray, settings, *store,
                            &sources->router, state, view});
    // A connection that failed or was lost ends its thread: run() learns of it at once.
    engine->setThreadEndObserver([this] { view.wake(); });
}

CliEngine::~CliEngine() {
    view.close();
    engine->stop();
}

bool CliEngine::settingsUsable() {
    const std::string problem = store->problem();
    if (!problem.empty()) {
        prompt.show(problem, PromptIcon::Error, PromptButtons::Ok);
    }
    return problem.empty();
}

int CliEngine::run(const std::string& host, const std::function<bool()>& done) {
    if (!settingsUsable()) {
        return 1;
    }
    bool failed = false;
    engine->startConnection(host);
    view.runUntil([&] {
        if (done()) {
            return true;
        }
        // The connection failed, or the host was lost and its thread has ended.
        if (state.connectState.load() == ConnectState::Failed ||
            (state.connectState.load() == ConnectState::Ready && engine->liveThreads() == 0)) {
            failed = true;
            return true;
        }
        return false;
    });
    return failed ? 1 : 0;
}

}  // namespace velkaro::cli
