// velkaro-cli: the monitoring engine without windows, for servers and scripts.
#include <CLI/CLI.hpp>

#include "cli/Commands.h"

int main(int argc, char** argv) {
    CLI::App app{"Velkaro without windows: watch a host's performance from the command line"};
    app.require_subcommand(1);
    velkaro::cli::Context context;
    app.add_option("--config-dir", context.configDir,
                   "Folder of the settings file (default: $VELKARO_CONFIG_DIR, "
                   "else $XDG_CONFIG_HOME/velkaro)");
    for (const velkaro::cli::Command* command : velkaro::cli::commandsFor(argc, argv)) {
        command->add(app, context);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    return context.exitCode;
}
