#include "cli/CliEngine.h"

#include <cstdlib>

#include "cli/Commands.h"
#include "platform/time/ThreadStop.h"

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
    // A connection that failed or was lost ends its thread: a command that waits in
    // view.runUntil (watch) learns of it at once.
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
    // The command waits for nothing but the engine, so the engine runs on this thread. What
    // it posts for the window (the connection's result, the host's information) runs while
    // the command still waits: one that has what it waits for needs none of it.
    const auto enough = [&] {
        if (done()) {
            return true;
        }
        view.runPosted();
        return done();
    };
    engine->monitorHere(host, currentThreadStop(), enough);
    return done() ? 0 : 1;
}

}  // namespace velkaro::cli
