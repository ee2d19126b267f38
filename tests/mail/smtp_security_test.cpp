// The steps of secure delivery that a scripted server can show without TLS of its own:
// EHLO and its extensions, STARTTLS required, a login never sent unencrypted, a stop in
// the middle of a handshake, and the password's file store.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "mail/CSMTPConnection.h"
#include "mail/NotificationMail.h"
#include "mail/ScriptedSmtpServer.h"
#include "support/Drive.h"
#include "support/PollingThread.h"
#include "support/TempDir.h"

namespace velkaro::mail {
namespace {

using namespace std::chrono_literals;
using test::ScriptedSmtpServer;
using test::ServerSession;

// Both timeouts are 2 s, so a client left without an answer fails soon instead of holding up the
// run. The test of a stop uses 60 s for each instead, so that a timeout cannot be mistaken for the
// stop.
constexpr SmtpTimeouts kShort{2000ms, 2000ms};
// Compared as a whole, once through CSMTPConnection and once through sendNotificationMail, so a
// change of wording has to be made here too.
constexpr const char* kPlainLoginRefused =
    "a login is never sent over an unencrypted connection: set SmtpSecurity to 1 (STARTTLS) "
    "or 2 (TLS)";

// A server that greets, answers EHLO with `extensions` and then plays `rest`; what the
// client said ends up in seen().
class ExtendedServer {
public:
    using Rest = std::function<void(ServerSession&, std::vector<std::string>&)>;
    // `extensions` is sent unchanged after the 250-sink.test line, so it must bring its own codes
    // and line ends and finish with a "250 " line, which ends the reply. The lambda copies both
    // arguments because a session can run after the constructor has returned.
    ExtendedServer(std::string extensions, Rest rest)
        : server_([this, extensions, rest](ServerSession& s) {
              s.send("220 sink.test ESMTP\r\n");
              auto line = s.readLine();
              if (!line) return;
              seen_.push_back(*line);
              s.send("250-sink.test\r\n" + extensions);
              rest(s, seen_);
          }) {}
    [[nodiscard]] int port() const { return server_.port(); }
    [[nodiscard]] int connections() const { return server_.connections(); }
    // seen_ has no lock and the session's code appends to it, so the sessions are finished before
    // the reference is handed out. Call this after the client's Connect has returned.
    const std::vector<std::string>& seen() {
        server_.finishSessions();
        return seen_;
    }

private:
    // Declared before server_, and so built before a session can write to it and destroyed after
    // the server.
    std::vector<std::string> seen_;
    ScriptedSmtpServer server_;
};

// Answers QUIT with 221 and everything else with 500, noting each line.
void untilQuit(ServerSession& s, std::vector<std::string>& seen) {
    // Ends after QUIT, or when readLine gives no line within its 2 s. A login sent by mistake
    // would be noted here before it gets its 500.
    while (auto line = s.readLine(2s)) {
        seen.push_back(*line);
        s.send(*line == "QUIT" ? "221 bye\r\n" : "500 not now\r\n");
        if (*line == "QUIT") return;
    }
}

// Answers STARTTLS with `reply`, then keeps silent until the client goes away.
ExtendedServer::Rest startTlsThen(std::string reply) {
    // The reply is captured by value, since the returned function outlives the parameter.
    return [reply](ServerSession& s, std::vector<std::string>& seen) {
        if (auto line = s.readLine()) {
            seen.push_back(*line);
            s.send(reply);
            s.waitForClose(10s);
        }
    };
}

SmtpSession login(SmtpSecurity security) {
    return {security, "", "op", "Secret-1"};
}

// rfind with position 0 compares the start of the line and nothing further on, so AUTH PLAIN and
// AUTH LOGIN both count, while an AUTH later in a line does not.
bool saidAuth(const std::vector<std::string>& seen) {
    for (const std::string& line : seen) {
        if (line.rfind("AUTH", 0) == 0) return true;
    }
    return false;
}

TEST(SmtpSecurity, ALoginWithoutEncryptionIsRefusedBeforeConnecting) {
    ExtendedServer server("250 AUTH PLAIN\r\n", untilQuit);
    CSMTPConnection c(kShort);
    EXPECT_FALSE(c.Connect("127.0.0.1", server.port(), login(SmtpSecurity::Plain)));
    EXPECT_EQ(c.lastFailure().step, "AUTH");
    EXPECT_EQ(c.lastFailure().reply, kPlainLoginRefused);
    // The server would have offered AUTH PLAIN; no connection at all shows that the refusal comes
    // from the settings and not from the server's answer.
    EXPECT_EQ(server.connections(), 0);
}

TEST(SmtpSecurity, StartTlsRequiredAndNotOfferedFailsWithoutALogin) {
    ExtendedServer server("250-SIZE 1000\r\n250 AUTH PLAIN LOGIN\r\n", untilQuit);
    CSMTPConnection c(kShort);
    EXPECT_FALSE(c.Connect("127.0.0.1", server.port(), login(SmtpSecurity::StartTls)));
    EXPECT_EQ(c.lastFailure().step, "STARTTLS");
    // The message repeats the extension lines without their codes, joined by commas, and leaves
    // out the server's name from the first line.
    EXPECT_EQ(c.lastFailure().reply,
              "the server does not offer STARTTLS (it offers: SIZE 1000, AUTH PLAIN LOGIN)");
    const auto& seen = server.seen();
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].rfind("EHLO ", 0), 0U) << "with security set the client greets with EHLO";
    EXPECT_EQ(seen[1], "QUIT");
    EXPECT_FALSE(saidAuth(seen));
}

TEST(SmtpSecurity, DataAfterTheStartTlsReplyIsNotTakenAsEncrypted) {
    // Both lines go out in one send, after the client's STARTTLS and before any handshake. Were
    // the second one kept in the client's buffer, it could later pass for a reply that came over
    // TLS.
    ExtendedServer server("250 STARTTLS\r\n", startTlsThen("220 go ahead\r\n250 injected\r\n"));
    CSMTPConnection c(kShort);
    EXPECT_FALSE(c.Connect("127.0.0.1", server.port(), login(SmtpSecurity::StartTls)));
    EXPECT_EQ(c.lastFailure().step, "STARTTLS");
    EXPECT_EQ(c.lastFailure().reply, "the server sent data before the TLS handshake");
    EXPECT_FALSE(saidAuth(server.seen()));
}

// With Tls the handshake comes first, so the client meets the text "220 sink.test ESMTP" where it
// expects a TLS record. The server then holds the connection open, so the failure does not come
// from a close.
TEST(SmtpSecurity, ImplicitTlsToAServerThatGreetsInPlainTextFailsAtTls) {
    ScriptedSmtpServer plain([](ServerSession& s) {
        s.send("220 sink.test ESMTP\r\n");
        s.waitForClose(10s);
    });
    CSMTPConnection c(kShort);
    EXPECT_FALSE(c.Connect("127.0.0.1", plain.port(), login(SmtpSecurity::Tls)));
    EXPECT_EQ(c.lastFailure().step, "TLS");
    EXPECT_NE(c.lastFailure().reply.find("TLS handshake failed"), std::string::npos)
        << c.lastFailure().reply;
}

TEST(SmtpSecurity, AStopEndsAHandshakeThatIsNotAnswered) {
    // Answers STARTTLS, takes the client's first handshake record and answers nothing.
    std::atomic<bool> inHandshake{false};
    ExtendedServer server("250 STARTTLS\r\n",
                          [&](ServerSession& s, std::vector<std::string>& seen) {
                              if (auto line = s.readLine()) {
                                  seen.push_back(*line);
                                  s.send("220 go ahead\r\n");
                                  inHandshake = s.receiveAny();
                                  s.waitForClose(10s);
                              }
                          });
    std::stop_source stop;
    // Set on the client's own thread and read here; 0 stands for not started yet. waitUntilPolling
    // needs this id to look at the right thread.
    std::atomic<pid_t> client{0};
    auto connected = std::async(std::launch::async, [&] {
        client = test::threadId();
        // With 60 s for both timeouts, an end within the 500 ms checked below can only come from
        // the stop.
        CSMTPConnection c(SmtpTimeouts{60s, 60s}, stop.get_token());
        const bool ok = c.Connect("127.0.0.1", server.port(), login(SmtpSecurity::StartTls));
        return std::make_pair(ok, c.lastFailure());
    });
    while (client.load() == 0) {
        std::this_thread::yield();
    }
    // Its first handshake record has arrived: the client now waits for the server's.
    ASSERT_TRUE(test::waitUntil([&] { return inHandshake.load(); }));
    ASSERT_TRUE(test::waitUntilPolling(client.load()));
    // The time is taken after both waits above, so `took` measures the stop alone and not the
    // connecting before it.
    const auto asked = std::chrono::steady_clock::now();
    stop.request_stop();
    // Checked before get(), which has no time limit and would turn a missed stop into a long wait
    // instead of a failure.
    ASSERT_EQ(connected.wait_for(2s), std::future_status::ready);
    const auto took = std::chrono::steady_clock::now() - asked;
    const auto [ok, failure] = connected.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(failure.step, "TLS") << failure.reply;
    EXPECT_EQ(failure.reply, "stopped");
    EXPECT_LT(took, 500ms);
    EXPECT_FALSE(saidAuth(server.seen()));
}

// The delivery looks its password up in the file store before it connects.
class PasswordFileDelivery : public ::testing::Test {
protected:
    // The default of 1 asks for STARTTLS, which this fixture's server does not offer. A delivery
    // that gets past the password therefore ends at the STARTTLS step.
    MailServerSettings settings(int port, std::uint32_t security = 1) {
        MailServerSettings s{"127.0.0.1", port, "Velkaro", "velkaro@example.org"};
        s.smtpSecurity = security;
        s.smtpUser = "op";
        s.smtpPasswordFile = passwordFile.string();
        return s;
    }
    MailResult send(const MailServerSettings& s) {
        return sendNotificationMail(s, "ops@example.org", "Alert", "body", kShort);
    }
    // chmod comes after the write because the mode of a new file depends on the umask, and the
    // tests need exactly 0600 or 0644.
    void writePassword(const std::string& text, mode_t mode) {
        test::writeFile(passwordFile, text);
        ASSERT_EQ(::chmod(passwordFile.c_str(), mode), 0);
    }

    // The order matters: passwordFile is initialised from dir. The file itself does not exist
    // until writePassword is called.
    test::TempDir dir;
    std::filesystem::path passwordFile = dir / "smtp-password";
    ExtendedServer server{"250 AUTH PLAIN\r\n", untilQuit};
};

TEST_F(PasswordFileDelivery, NoPasswordStoredFailsBeforeConnecting) {
    const MailResult r = send(settings(server.port()));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure.step, "AUTH");
    EXPECT_EQ(r.failure.reply,
              "no password stored in the password file " + passwordFile.string() + " for op");
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(PasswordFileDelivery, AFileOthersMayReadIsRefusedBeforeConnecting) {
    writePassword("Secret-1\n", 0644);
    const MailResult r = send(settings(server.port()));
    EXPECT_EQ(r.failure.step, "AUTH");
    EXPECT_EQ(r.failure.reply.rfind("no password stored: the password file ", 0), 0U)
        << r.failure.reply;
    EXPECT_NE(r.failure.reply.find("(mode 0644)"), std::string::npos);
    // The message may name the file and its mode, but must not repeat what the file holds.
    EXPECT_EQ(r.failure.reply.find("Secret-1"), std::string::npos);
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(PasswordFileDelivery, AStoredPasswordLetsTheSessionGoOnToItsSecurity) {
    writePassword("Secret-1\n", 0600);
    const MailResult r = send(settings(server.port()));
    EXPECT_EQ(r.failure.step, "STARTTLS");  // found, and never sent: no STARTTLS offered
    EXPECT_EQ(server.connections(), 1);
    EXPECT_FALSE(saidAuth(server.seen()));
}

TEST_F(PasswordFileDelivery, ASecurityNumberNobodyMeantIsNotTakenAsPlain) {
    writePassword("Secret-1\n", 0600);
    MailServerSettings s = settings(server.port(), 3);
    // Without a user there is no login to refuse, so the failure can only be about the number 3.
    s.smtpUser.clear();
    const MailResult r = send(s);
    EXPECT_EQ(r.failure.step, "connect");
    EXPECT_EQ(r.failure.reply, "SmtpSecurity 3 is not 0 (plain), 1 (STARTTLS) or 2 (TLS)");
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(PasswordFileDelivery, PlainWithALoginIsRefusedWithoutLookingForThePassword) {
    // No password file is written here. Had the lookup come first, the reply would have been the
    // one about no password stored.
    const MailResult r = send(settings(server.port(), 0));
    EXPECT_EQ(r.failure.step, "AUTH");
    EXPECT_EQ(r.failure.reply, kPlainLoginRefused);
    EXPECT_EQ(server.connections(), 0);
}

}  // namespace
}  // namespace velkaro::mail
