#include "cli/Commands.h"

namespace velkaro::cli {

std::vector<AddCommand> allCommands() {
    return {
        // One line per subcommand file.
        addSettingsCommand,     addSampleCommand,    addTopCommand,
        addInfoCommand,         addInstancesCommand, addMailCommand,
        addMailPasswordCommand, addWatchCommand,     addLogCommand,
    };
}

}  // namespace velkaro::cli
