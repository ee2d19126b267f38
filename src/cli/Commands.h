#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace velkaro::cli {

// What the subcommands share: the global options and the exit code the chosen
// subcommand sets from its callback.
struct Context {
    std::string configDir;
    int exitCode = 0;
};

using AddCommand = std::function<void(CLI::App&, Context&)>;

// Each subcommand lives in a file of its own and is listed in Commands.cpp.
std::vector<AddCommand> allCommands();

void addSettingsCommand(CLI::App& app, Context& context);
void addSampleCommand(CLI::App& app, Context& context);
void addTopCommand(CLI::App& app, Context& context);
void addInfoCommand(CLI::App& app, Context& context);
void addInstancesCommand(CLI::App& app, Context& context);
void addMailCommand(CLI::App& app, Context& context);
void addMailPasswordCommand(CLI::App& app, Context& context);
void addWatchCommand(CLI::App& app, Context& context);
void addLogCommand(CLI::App& app, Context& context);

}  // namespace velkaro::cli
