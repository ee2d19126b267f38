// velkaro-cli mail against a real SMTP server (aiosmtpd) and a refusing scripted one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integration/mail_smtp_sink.h"
#include "mail/ScriptedSmtpServer.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using test::ProcessResult;

// Drives the velkaro-cli mail command from the outside and judges it by exit code, by its two
// output streams and by what the server received. Each test starts a server, passes its port to
// configure, which writes the mail settings into a temporary configuration directory, and then
// calls mail, which runs the command on that same directory. The order matters, because the
// command learns the host and port from the stored settings and not from its arguments. GoogleTest
// builds a new fixture for each test, so no settings carry over from one test to the next.
class MailCli : public testing::Test {
protected:
    void configure(int port) {
        const auto set = [&](const std::string& name, const std::string& kind,
                             const std::string& data) {
            // Each value takes its own run of the CLI. EXPECT_EQ records a failed run but lets the
            // remaining values be written, so a later send error can stem from here.
            const ProcessResult r = test::runCli({"settings", "set", "Settings\\Email", name, kind,
                                                  data, "--config-dir", config_.path().string()});
            EXPECT_EQ(r.exitCode, 0) << r.err;
        };
        set("SmtpHost", "string", "127.0.0.1");
        set("SmtpPort", "dword", std::to_string(port));
        set("FromName", "string", "Night Ops");
        set("FromEmail", "string", "ops@example.org");
    }
    ProcessResult mail(std::vector<std::string> args) {
        args.insert(args.begin(), {"mail", "--config-dir", config_.path().string()});
        return test::runCli(args);
    }

    test::TempDir config_;
    test::TempDir work_;
};

TEST_F(MailCli, SendsWithTheStoredSettings) {
    test::SmtpSink sink;
    configure(sink.port());
    // The first line is a lone dot, which would end the SMTP data early if it were sent unescaped.
    // The literal is split before "e" because e is a hex digit and would be read as part of \x9F.
    const std::string body =
        ".\nGr\xC3\xBC\xC3\x9F"
        "e  \nlast";
    test::writeFile(work_ / "body.txt", body);
    const ProcessResult run = mail({"--to", "admin@example.net", "--subject", "Disk St\xC3\xB6rung",
                                    "--body-file", (work_ / "body.txt").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(sink.stored(), 1);
    const nlohmann::json got = test::readWithPythonEmail(sink.message(0));
    EXPECT_EQ(got["subject"], "Disk St\xC3\xB6rung");
    EXPECT_EQ(got["from_name"], "Night Ops");
    EXPECT_EQ(got["from_address"], "ops@example.org");
    EXPECT_EQ(got["to"], nlohmann::json::array({"admin@example.net"}));
    // The bare \n of the file comes back as \r\n, while the two blanks at the end of the line and
    // the missing final line end are kept.
    EXPECT_EQ(got["parts"][0]["text"],
              ".\r\nGr\xC3\xBC\xC3\x9F"
              "e  \r\nlast");
    EXPECT_EQ(sink.envelope(0)["mail_from"], "ops@example.org");
}

TEST_F(MailCli, PrintWritesTheDataAndSendsNothing) {
    test::SmtpSink sink;
    configure(sink.port());
    const ProcessResult run = mail({"--to", "admin@example.net", "--subject", "Hello", "--print"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // rfind with position 0 gives 0 only when the output begins with this text, so nothing may be
    // printed ahead of the From header.
    EXPECT_EQ(run.out.rfind("From: Night Ops <ops@example.org>\r\nTo: admin@example.net\r\n"
                            "Subject: Hello\r\n",
                            0),
              0u)
        << run.out;
    // Without --body-file, the stored body template (its default here).
    EXPECT_NE(run.out.find("\r\n\r\nEmpty body\r\n--"), std::string::npos) << run.out;
    EXPECT_EQ(sink.stored(), 0);
}

TEST_F(MailCli, FailureNamesTheStepAndTheReply) {
    test::ScriptedSmtpServer refusing([](test::ServerSession& s) {
        s.send("220 hi\r\n");
        // Everything but RCPT and QUIT gets 250, so the greeting and the sender pass and the
        // recipient is the first thing refused.
        while (auto line = s.readLine()) {
            if (line->rfind("RCPT", 0) == 0) {
                s.send("550 5.1.1 <admin@example.net>: no such user\r\n");
            } else if (*line == "QUIT") {
                s.send("221 bye\r\n");
                return;
            } else {
                s.send("250 ok\r\n");
            }
        }
    });
    configure(refusing.port());
    const ProcessResult run = mail({"--to", "admin@example.net", "--subject", "x"});
    // A refusal by the server exits with 1, whereas the unreadable body file below exits with 2;
    // scripts can tell the two apart.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("RCPT TO failed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("550 5.1.1 <admin@example.net>: no such user"), std::string::npos)
        << run.err;

    const ProcessResult missing =
        mail({"--to", "admin@example.net", "--body-file", (work_ / "none.txt").string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot read the body file"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace velkaro
