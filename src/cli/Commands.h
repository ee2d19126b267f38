#pragma once

#include <functional>
#include <string>
#include <string_view>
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

struct Command {
    std::string_view name;  // as typed on the command line
    AddCommand add;
};

// Each subcommand lives in a file of its own and is listed in Commands.cpp.
const std::vector<Command>& allCommands();

// The subcommands to build for these arguments: only the one named, when the first word
// that is not an option names one (building every command's options costs more than
// some commands take to run), else all of them, for the help and the errors.
std::vector<const Command*> commandsFor(int argc, const char* const* argv);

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
