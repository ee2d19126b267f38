// Secure delivery to real servers: aiosmtpd with STARTTLS and AUTH, or with TLS from the
// first byte, each with a certificate of a throw-away authority made by
// mail_test_certs.sh; what arrived is read back by Python's email package.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "integration/mail_smtp_sink.h"
#include "integration/mail_test_certs.h"
#include "mail/NotificationMail.h"
#include "mail/SmtpLogin.h"

namespace velkaro::mail {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using test::authLog;
using test::secureServer;
using test::TestCertificates;

// Sends one fixed notification through servers that differ in encryption, certificate and login,
// and checks the result, the stored message and the server's log of logins against each other. The
// certificates are made once for the suite, while each test starts its own servers, so message
// counts and login logs begin empty. A test starts the server first, because settings needs its
// port, and then passes those settings to send. Security 1 asks for STARTTLS, 2 for TLS from the
// first byte and 0 for no encryption.
constexpr const char* kUser = test::kSecureUser;
constexpr const char* kPassword = test::kSecurePassword;

class SecureDelivery : public testing::Test {
protected:
    static void SetUpTestSuite() { certs_ = new TestCertificates(); }
    static void TearDownTestSuite() {
        delete certs_;
        certs_ = nullptr;
    }
    // The constructor of the certificates cannot fail a test, so the outcome is checked here. A
    // fatal failure in SetUp skips the test body, and each test then reports the reason and not a
    // puzzling TLS error.
    void SetUp() override { ASSERT_TRUE(certs_->made()) << certs_->error(); }

    // Settings for `host` and the server's port, trusting the test authority, with the
    // password in a private file.
    MailServerSettings settings(const std::string& host, int port, std::uint32_t security,
                                const std::string& password = kPassword) {
        // The line end is not part of the password: the login log checked below holds it without
        // one. Every call overwrites the same file, so settings made earlier in a test point to
        // the newest password; send before calling this again.
        test::writeFile(passwordFile_, password + "\n");
        ::chmod(passwordFile_.c_str(), 0600);
        MailServerSettings s{host, port, "Velkaro", "velkaro@example.org"};
        s.smtpSecurity = security;
        s.smtpUser = kUser;
        // The servers' certificates come from a throw-away authority that no system store knows,
        // so without this file even the correct certificate would be refused.
        s.smtpCaFile = certs_->file("ca.pem");
        s.smtpPasswordFile = passwordFile_.string();
        return s;
    }
    static MailResult send(const MailServerSettings& s) {
        return sendNotificationMail(s, "ops@example.org", "Disk full on db1",
                                    "Disk Total: 97 %\r\nSecond line", SmtpTimeouts{5s, 10s});
    }

    static TestCertificates* certs_;
    // Must stay above passwordFile_, whose initializer uses it; members are initialized in the
    // order of their declaration.
    test::TempDir dir_;
    fs::path passwordFile_ = dir_ / "smtp-password";
};

TestCertificates* SecureDelivery::certs_ = nullptr;

TEST_F(SecureDelivery, StartTlsAndAuthPlainDeliverWhatTheParserReadsBack) {
    const auto server = secureServer(*certs_, "starttls", "server");
    ASSERT_GT(server->port(), 0);
    const MailResult r = send(settings("localhost", server->port(), 1));
    ASSERT_TRUE(r.ok) << r.failure.step << ": " << r.failure.reply;
    ASSERT_EQ(server->stored(), 1);
    const nlohmann::json read = test::readWithPythonEmail(server->message(0));
    EXPECT_EQ(read["subject"], "Disk full on db1");
    EXPECT_EQ(read["from_address"], "velkaro@example.org");
    EXPECT_EQ(read["to"], nlohmann::json::array({"ops@example.org"}));
    ASSERT_EQ(read["parts"].size(), 1U);
    EXPECT_EQ(read["parts"][0]["text"], "Disk Total: 97 %\r\nSecond line");
    EXPECT_EQ(server->envelope(0)["rcpt_tos"], nlohmann::json::array({"ops@example.org"}));
    // AUTH PLAIN sends a NUL, the user, a NUL and the password in one base64 text. The length 4
    // covers both NULs around "op"; without it the string would end at the first NUL and be empty.
    EXPECT_EQ(authLog(*server), "PLAIN " + base64(std::string("\0op\0", 4) + kPassword) + "\n");
}

TEST_F(SecureDelivery, AServerThatOffersOnlyLoginIsLoggedInWithIt) {
    const auto server = secureServer(*certs_, "starttls", "server", "--login-only");
    const MailResult r = send(settings("localhost", server->port(), 1));
    ASSERT_TRUE(r.ok) << r.failure.step << ": " << r.failure.reply;
    EXPECT_EQ(server->stored(), 1);
    // For this mechanism the log holds just its name, so the test shows which one was chosen, and
    // the stored message shows that the login was accepted.
    EXPECT_EQ(authLog(*server), "LOGIN\n");
}

TEST_F(SecureDelivery, TlsFromTheFirstByteDeliversOnItsOwnPort) {
    const auto server = secureServer(*certs_, "implicit", "server");
    // A dotted address: checked against the certificate's IP addresses, no SNI.
    const MailResult r = send(settings("127.0.0.1", server->port(), 2));
    ASSERT_TRUE(r.ok) << r.failure.step << ": " << r.failure.reply;
    ASSERT_EQ(server->stored(), 1);
    EXPECT_EQ(test::readWithPythonEmail(server->message(0))["subject"], "Disk full on db1");
    // Checks the mechanism only; the full text of the login is compared in the STARTTLS test.
    EXPECT_EQ(authLog(*server).rfind("PLAIN ", 0), 0U);
}

TEST_F(SecureDelivery, EachFaultFailsWithItsOwnMessageAndKeepsThePasswordBack) {
    struct Case {
        const char* what;
        const char* mode;
        const char* certificate;
        const char* host;
        std::uint32_t security;
        const char* password;
        const char* step;
        const char* reply;  // what the failure's text begins with or holds
        // True only for the wrong password, where encryption succeeds and the server itself
        // refuses the login. The other cases fail before that point, so the server must not have
        // seen a login at all.
        bool passwordSent;
    };
    // Each row spoils one thing in a setup that works in the tests above, so the step and reply
    // can be traced to that one fault.
    const Case cases[] = {
        {"wrong password", "starttls", "server", "localhost", 1, "not it", "AUTH", "535 ", true},
        {"certificate from another authority", "starttls", "stranger", "localhost", 1, kPassword,
         "TLS", "the certificate of localhost is not trusted: unable to get local issuer", false},
        {"certificate for another host name", "starttls", "elsewhere", "localhost", 1, kPassword,
         "TLS", "the certificate of localhost is not trusted: hostname mismatch", false},
        {"certificate for another address", "implicit", "elsewhere", "127.0.0.1", 2, kPassword,
         "TLS", "the certificate of 127.0.0.1 is not trusted: IP address mismatch", false},
        {"STARTTLS required and not offered", "plain", "server", "localhost", 1, kPassword,
         "STARTTLS", "the server does not offer STARTTLS (it offers: ", false},
    };
    for (const Case& c : cases) {
        // A new server for each case keeps the login log and the message count from carrying over
        // to the next one.
        const auto server = secureServer(*certs_, c.mode, c.certificate);
        const MailResult r = send(settings(c.host, server->port(), c.security, c.password));
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.failure.step, c.step) << c.what;
        // Searches for a part of the reply because the rest varies, such as the list of extensions
        // the server offers.
        EXPECT_NE(r.failure.reply.find(c.reply), std::string::npos)
            << c.what << ": " << r.failure.reply;
        // The reply may end up in front of an operator, so it must not repeat the password of the
        // case, not even a wrong one.
        EXPECT_EQ(r.failure.reply.find(c.password), std::string::npos) << c.what;
        EXPECT_EQ(!authLog(*server).empty(), c.passwordSent) << c.what;
        EXPECT_EQ(server->stored(), 0) << c.what;
    }
}

TEST_F(SecureDelivery, ALoginWithoutSecurityIsRefusedBeforeConnecting) {
    const auto server = secureServer(*certs_, "plain", "server");
    // The settings still name a user and a password file. It is this combination with security 0
    // that is refused, and the empty log below shows that no login reached the server.
    const MailResult r = send(settings("localhost", server->port(), 0));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure.step, "AUTH");
    EXPECT_EQ(r.failure.reply.rfind("a login is never sent over an unencrypted connection", 0), 0U);
    EXPECT_EQ(authLog(*server), "");
}

TEST_F(SecureDelivery, WithoutAUserNoLoginIsSent) {
    // Encrypted without a login: a relay that takes mail so delivers it...
    const auto open = secureServer(*certs_, "implicit", "server");
    MailServerSettings s = settings("127.0.0.1", open->port(), 2);
    // An empty user name is what turns the login off; the password file is still set and has no
    // effect alone.
    s.smtpUser.clear();
    const MailResult delivered = send(s);
    EXPECT_TRUE(delivered.ok) << delivered.failure.step << ": " << delivered.failure.reply;
    EXPECT_EQ(open->stored(), 1);
    EXPECT_EQ(authLog(*open), "");
    // ...and one that wants a login refuses the sender with its own reply.
    const auto strict = secureServer(*certs_, "starttls", "server");
    s = settings("localhost", strict->port(), 1);
    // The assignment above brought the user name back, so it has to be cleared again for the
    // second server.
    s.smtpUser.clear();
    const MailResult refused = send(s);
    EXPECT_FALSE(refused.ok);
    // No login was tried, so the refusal comes at the first command that needs one, and the
    // failure names that step and not AUTH.
    EXPECT_EQ(refused.failure.step, "MAIL FROM");
    EXPECT_EQ(refused.failure.reply.rfind("530", 0), 0U) << refused.failure.reply;
    EXPECT_EQ(authLog(*strict), "");
}

}  // namespace
}  // namespace velkaro::mail
