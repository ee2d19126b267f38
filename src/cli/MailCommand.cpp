// velkaro-cli mail: sends one message as an e-mail notification would, from the stored
// e-mail settings, or prints the data that would follow DATA.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "base/AppSettings.h"
#include "cli/Commands.h"
#include "mail/NotificationMail.h"
#include "platform/registry/RegistryStore.h"
#include "platform/text/PrintableText.h"

namespace velkaro::cli {

namespace {

constexpr int kFailed = 1;
constexpr int kBadInput = 2;

// subject and bodyFile are optional so that runMail can tell when to fall back: without a value
// the stored template is used.
struct MailArgs {
    std::string to;
    std::optional<std::string> subject;
    std::optional<std::string> bodyFile;
    bool print = false;
};

void complain(const std::string& message) {
    std::fputs(fmt::format("velkaro-cli mail: {}\n", message).c_str(), stderr);
}

// A server's reply as it can go to a terminal: its lines on lines of their own, control
// characters shown as "?".
std::string printable(std::string_view reply) {
    // The reply is split before printableText sees it, because a line end is a control character
    // too. "250-a\r\n250 b" comes out as two lines without the CR. The last piece has no line end:
    // find gives npos, substr takes the rest and the loop returns.
    std::string out;
    for (;;) {
        const std::size_t end = reply.find('\n');
        std::string_view line = reply.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        out += printableText(line);
        if (end == std::string_view::npos) {
            return out;
        }
        out += '\n';
        reply.remove_prefix(end + 1);
    }
}

// Gives no value only when the file cannot be opened; an empty file is an empty body. A single -
// reads standard input to its end, so a file of that name has to be given as ./-.
std::optional<std::string> readBody(const std::string& file) {
    if (file == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int runMail(const Context& context, const MailArgs& args) {
    RegistryStore store(RegistryStore::chooseFolder(context.configDir));
    store.setReadOnly(true);  // sending a message changes no setting
    // Tested before the load, so that no message is composed or sent from a store that reports a
    // problem.
    if (const std::string problem = store.problem(); !problem.empty()) {
        complain(problem);
        return kFailed;
    }
    AppSettings settings;
    settings.load(store);

    // Without --subject or --body-file, the stored templates, tags as typed.
    const std::string subject = args.subject.value_or(settings.email.emailSubject.get());
    // Starts as the stored template and is replaced as a whole when a body file is given. A file
    // that cannot be opened ends the command before anything is sent.
    std::string body = settings.email.emailBody.get();
    if (args.bodyFile) {
        auto text = readBody(*args.bodyFile);
        if (!text) {
            complain(fmt::format("cannot read the body file {}", *args.bodyFile));
            return kBadInput;
        }
        body = std::move(*text);
    }
    const mail::MailServerSettings server = mail::mailServerSettingsFrom(settings);

    // Printing composes from the same server settings, recipient, subject and body that a sending
    // would get, and returns before sendNotificationMail.
    if (args.print) {
        const auto message = mail::composeNotificationMail(server, args.to, subject, body);
        const std::string data = mail::CSMTPConnection::messageData(message);
        // fwrite takes the length from the string, so a zero byte does not end the output and no
        // line end is added.
        std::fwrite(data.data(), 1, data.size(), stdout);
        return 0;
    }
    const mail::MailResult result = mail::sendNotificationMail(server, args.to, subject, body);
    if (!result.ok) {
        // The reply is the server's own text and may have several lines, so it goes through
        // printable before it reaches the terminal.
        complain(fmt::format("{} failed ({}:{}): {}", result.failure.step, server.smtpHost,
                             server.smtpPort, printable(result.failure.reply)));
        return kFailed;
    }
    return 0;
}

}  // namespace

void addMailCommand(CLI::App& app, Context& context) {
    // Shared with the callback, since the parse writes into args after this function has returned.
    auto args = std::make_shared<MailArgs>();
    CLI::App* mail = app.add_subcommand(
        "mail", "Send one e-mail as a notification would, with the stored e-mail settings");
    mail->add_option("--to", args->to, "Recipient's e-mail address")->required();
    mail->add_option("--subject", args->subject, "Subject (default: the stored EmailSubject)");
    mail->add_option("--body-file", args->bodyFile,
                     "File holding the body, - for standard input (default: the stored "
                     "EmailBody)");
    mail->add_flag("--print", args->print,
                   "Write the data that would follow DATA to standard output; send nothing");
    mail->add_option("--config-dir", context.configDir, "Folder of the settings file");
    mail->callback([&context, args] { context.exitCode = runMail(context, *args); });
}

}  // namespace velkaro::cli
