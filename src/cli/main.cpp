// velkaro-cli: the monitoring engine without windows, for servers and scripts.
#include <malloc.h>

#include <CLI/CLI.hpp>

#include "cli/Commands.h"

int main(int argc, char** argv) {
    // One heap for every thread: the command line runs a monitoring thread or a few, and a
    // heap of its own for each grows a page at a time (a system call per page).
    mallopt(M_ARENA_MAX, 1);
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
