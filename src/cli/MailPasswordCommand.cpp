// velkaro-cli mail-password set|clear: the SMTP login's password, read from standard input
// and kept where the delivery looks for it (the SmtpPasswordFile when one is set,
// otherwise the session's secret service). The password never appears in an argument or
// in the output.
#include <fmt/format.h>
#include <termios.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "base/AppSettings.h"
#include "cli/Commands.h"
#include "cli/ReadSettings.h"
#include "mail/NotificationMail.h"

namespace velkaro::cli {

namespace {

constexpr int kFailed = 1;
constexpr int kBadInput = 2;

void complain(const std::string& message) {
    std::fputs(fmt::format("velkaro-cli mail-password: {}\n", message).c_str(), stderr);
}

// Standard input's echo switched off while a terminal types the password.
class QuietTerminal {
public:
    // With input from a pipe or a file there is no prompt and active_ is false. It ends true only
    // if the terminal's settings were read into saved_, so the destructor never restores settings
    // it does not have.
    QuietTerminal() : active_(::isatty(STDIN_FILENO) == 1) {
        if (active_ && ::tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            // Only ECHO is cleared, so line editing and the Enter key go on working as before.
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
            // The prompt goes to standard error, which leaves standard output to the result.
            std::fputs("Password: ", stderr);
        } else {
            active_ = false;
        }
    }
    ~QuietTerminal() {
        if (active_) {
            ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
            // The Enter typed with echo off did not move the cursor, so the line is ended here.
            std::fputs("\n", stderr);
        }
    }
    // A copy would restore the terminal and print the line end a second time.
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

private:
    bool active_;
    termios saved_{};
};

// The first line of standard input without its line end; nothing when it is empty.
std::optional<std::string> readPassword() {
    // Its destructor brings the echo back on each way out of this function.
    const QuietTerminal quiet;
    std::string line;
    // At the end of input the line stays empty and is reported as no password below.
    std::getline(std::cin, line);
    // Input with CRLF line ends leaves the CR behind, which would otherwise become part of the
    // password.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.empty()) {
        return std::nullopt;
    }
    return line;
}

int runMailPassword(const Context& context, const std::string& action) {
    AppSettings settings;
    if (const std::string problem = readSettings(context, settings); !problem.empty()) {
        complain(problem);
        return kFailed;
    }
    const mail::MailServerSettings server = mail::mailServerSettingsFrom(settings);
    // Either one is enough to go on; only with neither set is the command refused.
    if (server.smtpUser.empty() && server.smtpPasswordFile.empty()) {
        complain(
            "SmtpUser is not set: a password belongs to a login (velkaro-cli settings set "
            "'Settings\\Email' SmtpUser string NAME)");
        return kBadInput;
    }
    const auto secrets = mail::passwordStoreFor(server);
    std::string error;
    // Handled before readPassword, so clear neither prompts nor waits for input. The option's
    // check lets only set and clear through, so whatever passes this block is set.
    if (action == "clear") {
        if (!secrets->clear(error)) {
            complain(error);
            return kFailed;
        }
        std::printf("Password removed from %s.\n", secrets->where().c_str());
        return 0;
    }
    const std::optional<std::string> password = readPassword();
    if (!password) {
        complain("no password on standard input");
        return kBadInput;
    }
    if (!secrets->store(*password, error)) {
        complain(error);
        return kFailed;
    }
    std::printf("Password stored in %s.\n", secrets->where().c_str());
    return 0;
}

}  // namespace

void addMailPasswordCommand(CLI::App& app, Context& context) {
    // The callback shares ownership of this text, which CLI11 fills only when it parses.
    auto action = std::make_shared<std::string>();
    CLI::App* command = app.add_subcommand(
        "mail-password",
        "Store (set, reading its first line from standard input) or remove (clear) the SMTP "
        "login's password: in SmtpPasswordFile when it is set, otherwise in the secret service");
    command->add_option("action", *action, "set or clear")
        ->required()
        ->check(CLI::IsMember({"set", "clear"}));
    command->add_option("--config-dir", context.configDir, "Folder of the settings file");
    command->callback([&context, action] { context.exitCode = runMailPassword(context, *action); });
}

}  // namespace velkaro::cli
