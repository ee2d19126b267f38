/*
 * Checks which commands commandsFor builds for a given argument list: just the one named by the
 * first word that is neither an option nor an option's value, or the full set if that word is
 * absent or unknown. Both helpers reduce commands to their names so that results compare as plain
 * lists, order included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Commands.h"

namespace velkaro::cli {
namespace {

std::vector<std::string> built(std::vector<const char*> args) {
    // The first argument is the program's name, as in main, and is not looked at as a command. The
    // vector is a copy, so the caller's list stays unchanged.
    args.insert(args.begin(), "velkaro-cli");
    std::vector<std::string> names;
    for (const Command* c : commandsFor(static_cast<int>(args.size()), args.data())) {
        names.emplace_back(c->name);
    }
    return names;
}

std::vector<std::string> everyCommand() {
    std::vector<std::string> names;
    for (const Command& c : allCommands()) names.emplace_back(c.name);
    return names;
}

TEST(CommandsFor, BuildsOnlyTheNamedCommand) {
    const struct {
        std::vector<const char*> args;
        std::string only;
    } cases[] = {
        {{"top", "localhost"}, "top"},
        {{"mail-password", "--stdin"}, "mail-password"},
        {{"--config-dir", "/tmp/x", "watch", "host"}, "watch"},
        {{"--config-dir=/tmp/x", "settings", "get", "K"}, "settings"},
        // The folder's value is no command, even when it is spelt like one.
        {{"--config-dir", "top", "log"}, "log"},
        {{"top", "--help"}, "top"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(built(c.args), std::vector<std::string>{c.only}) << c.only;
    }
}

TEST(CommandsFor, BuildsAllWhenNoneIsNamed) {
    // Help, an unknown word and a missing command all need every command listed.
    for (const std::vector<const char*>& args : std::vector<std::vector<const char*>>{
             {}, {"--help"}, {"frobnicate", "top"}, {"--config-dir", "/tmp/x"}}) {
        // In the case "frobnicate top" the unknown first word settles it; the valid name after it
        // is not picked up.
        EXPECT_EQ(built(args), everyCommand());
    }
}

}  // namespace
}  // namespace velkaro::cli
