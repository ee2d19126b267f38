/*
 * Keeps the table of subcommands and scans the raw arguments for the one to build; when none is
 * named, all are returned in table order.
 */
#include "cli/Commands.h"

#include <algorithm>

namespace velkaro::cli {

const std::vector<Command>& allCommands() {
    // One line per subcommand file.
    static const std::vector<Command> commands{
        {"settings", addSettingsCommand},
        {"sample", addSampleCommand},
        {"top", addTopCommand},
        {"info", addInfoCommand},
        {"instances", addInstancesCommand},
        {"mail", addMailCommand},
        {"mail-password", addMailPasswordCommand},
        {"watch", addWatchCommand},
        {"log", addLogCommand},
    };
    return commands;
}

std::vector<const Command*> commandsFor(int argc, const char* const* argv) {
    const std::vector<Command>& commands = allCommands();
    std::vector<const Command*> out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word(argv[i]);
        // Skipping the value keeps it from being taken for a command: --config-dir log top names
        // top. The form --config-dir=DIR is one word and falls to the next test.
        if (word == "--config-dir") {
            ++i;  // its value
            continue;
        }
        if (word.starts_with('-')) continue;
        const auto named = std::find_if(commands.begin(), commands.end(),
                                        [&](const Command& c) { return c.name == word; });
        // The pointer stays valid because the table is static.
        if (named != commands.end()) out.push_back(&*named);
        // Only the first plain word counts, known or not: with "foo log" nothing matches and every
        // command is returned.
        break;
    }
    if (out.empty()) {
        for (const Command& c : commands) out.push_back(&c);
    }
    return out;
}

}  // namespace velkaro::cli
