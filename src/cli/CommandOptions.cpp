/*
 * Adds the host argument and the instance options to a CLI11 command and, once an engine knows a
 * host's instances, turns the chosen names into complaint lines or into the name in use. The
 * options write straight into strings the caller owns, so those must outlive the parse. The value
 * of an InstanceBox indexes the words, the option targets and the names alike, so all three must
 * keep the same order.
 */
#include "cli/CommandOptions.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>

#include "cli/CliEngine.h"
#include "platform/text/NoCase.h"
#include "platform/text/PrintableText.h"

namespace velkaro::cli {

namespace {

// The option and the noun of each box, in the order of InstanceBox.
struct BoxWords {
    const char* option;
    const char* noun;
};
constexpr BoxWords kBoxWords[] = {
    {"cpu", "processor"}, {"disk", "disk"}, {"net", "network interface"}};

// The index is not checked, so a box added to the enum needs its row in the table first.
const BoxWords& wordsOf(InstanceBox box) {
    return kBoxWords[static_cast<std::size_t>(box)];
}

}  // namespace

const char* optionWord(InstanceBox box) {
    return wordsOf(box).option;
}

void addHostArgument(CLI::App& cmd, std::string& host, bool required,
                     const std::string& description) {
    CLI::Option* option = cmd.add_option("host", host, description);
    // CLI11 takes an empty result as a pass and any other text as the error to show. required()
    // alone would accept HOST given as "", since the argument is then present.
    option->check(CLI::Validator(
        [](const std::string& text) {
            return text.empty() ? std::string("HOST is empty: give a host name or an IPv4 address")
                                : std::string();
        },
        "HOST"));
    if (required) {
        option->required();
    }
}

void addInstanceOptions(CLI::App& cmd, InstanceOptions& options) {
    std::string* const targets[] = {&options.cpu, &options.disk, &options.net};
    for (InstanceBox box : kInstanceBoxes) {
        cmd.add_option(fmt::format("--{}", optionWord(box)),
                       *targets[static_cast<std::size_t>(box)],
                       fmt::format("Watch this {} (a name that `velkaro-cli instances HOST` lists)",
                                   wordsOf(box).noun))
            ->check(CLI::Validator(
                [](const std::string& text) {
                    return text.empty() ? std::string("the name is empty") : std::string();
                },
                "NAME"));
    }
}

std::vector<std::string> unmatchedChoices(const CliEngine& cli, const std::string& host,
                                          const InstanceOptions& options) {
    const InstanceNames names = options.names();
    std::vector<std::string> lines;
    for (InstanceBox box : cli.engine->unmatchedChoices()) {
        const std::string shownHost = printableText(host);
        lines.push_back(fmt::format(
            "{} has no {} \"{}\" (velkaro-cli instances {} lists them)", shownHost,
            wordsOf(box).noun, printableText(names[static_cast<std::size_t>(box)]), shownHost));
    }
    return lines;
}

std::string watchedInstance(const CliEngine& cli, InstanceBox box, const InstanceOptions& options) {
    const std::string chosen = options.names()[static_cast<std::size_t>(box)];
    if (!chosen.empty()) {
        const std::vector<std::string> names = cli.engine->choosableInstances(box);
        // Case is ignored, yet the host's own spelling is returned: with eth0 listed, ETH0 gives
        // eth0. A name that is not listed falls through to the box's selection.
        const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
            return equalNoCase(n, chosen);
        });
        if (found != names.end()) {
            return *found;
        }
    }
    const BoxContents contents = cli.engine->boxContents(box);
    const auto row = static_cast<std::size_t>(contents.selected);
    // A negative selection became a huge row in the cast above, so the sign is tested too; no
    // selection or a row past the end gives an empty name.
    return contents.selected >= 0 && row < contents.items.size() ? contents.items[row] : "";
}

}  // namespace velkaro::cli
