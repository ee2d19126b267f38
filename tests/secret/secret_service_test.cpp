// The SMTP password in the session's secret service (a GNOME Keyring of this test's own,
// started by with-keyring.sh), and velkaro-cli mail-password with both stores.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "integration/mail_test_certs.h"
#include "platform/secret/SecretService.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro::secret {
namespace {

// What secret-tool, an independent client of the secret service, finds.
std::string lookedUpOutside(const std::string& server, const std::string& user) {
    // Only the standard output is returned: an entry that does not exist shows as an empty string,
    // and the exit code is not looked at.
    return test::runProcess({"/usr/bin/secret-tool", "lookup", "server", server, "user", user}).out;
}

class SecretServiceTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on to talk to a
    // bus that is not there.
    void SetUp() override {
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(bus != nullptr && *bus != '\0') << "run through tests/secret/with-keyring.sh";
    }
};

TEST_F(SecretServiceTest, StoredLookedUpAndClearedAsSecretToolSeesIt) {
    SecretService service("smtp.example.com", "op");
    std::string error;
    // Expects a keyring with no entry yet for this server and user; the clear further down
    // restores that state.
    EXPECT_EQ(service.lookup().status, SecretLookup::Status::Missing);
    // The space, the tab and the non-ASCII letter must come back byte for byte, both here and
    // through secret-tool.
    ASSERT_TRUE(service.store("pa ss\twörd", error)) << error;
    const SecretLookup found = service.lookup();
    EXPECT_EQ(found.status, SecretLookup::Status::Found) << found.error;
    EXPECT_EQ(found.secret, "pa ss\twörd");
    EXPECT_EQ(lookedUpOutside("smtp.example.com", "op"), "pa ss\twörd");

    // A second store for the same server and user replaces the first: the lookup gives the new
    // text, and one clear is then enough to leave nothing.
    ASSERT_TRUE(service.store("replaced", error)) << error;
    EXPECT_EQ(service.lookup().secret, "replaced");
    ASSERT_TRUE(service.clear(error)) << error;
    EXPECT_EQ(service.lookup().status, SecretLookup::Status::Missing);
    EXPECT_EQ(lookedUpOutside("smtp.example.com", "op"), "");
    // Clearing when nothing is stored counts as success.
    EXPECT_TRUE(service.clear(error)) << error;
}

// The entries are told apart by server and user together: the same server with another user, or
// the same user on another server, is a different entry. These entries stay in the keyring
// afterwards, so other tests should use other server names.
TEST_F(SecretServiceTest, EachServerAndUserHasAPasswordOfItsOwn) {
    std::string error;
    ASSERT_TRUE(SecretService("a.example.com", "op").store("first", error)) << error;
    ASSERT_TRUE(SecretService("a.example.com", "other").store("second", error)) << error;
    // A new object does each lookup, so the password must come from the secret service and not
    // from the object that stored it.
    EXPECT_EQ(SecretService("a.example.com", "op").lookup().secret, "first");
    EXPECT_EQ(SecretService("a.example.com", "other").lookup().secret, "second");
    EXPECT_EQ(SecretService("b.example.com", "op").lookup().status, SecretLookup::Status::Missing);
}

TEST_F(SecretServiceTest, WithoutASessionBusNothingIsAskedAndTheReasonIsGiven) {
    // Copied into strings, because the pointers from getenv may no longer hold the old values once
    // the environment is changed.
    const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    // Clearing the address alone would not be enough: D-Bus clients can also find the session bus
    // as a socket in XDG_RUNTIME_DIR, so that is pointed at an empty folder.
    test::TempDir empty;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", empty.path().c_str(), 1);
    SecretService service("smtp.example.com", "op");
    // Both results are collected first and checked only once the environment is back, since later
    // tests in this process need the bus.
    const SecretLookup found = service.lookup();
    std::string error;
    const bool stored = service.store("x", error);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(found.status, SecretLookup::Status::Failed);
    EXPECT_EQ(found.error, "no secret service: this session has no D-Bus session bus");
    EXPECT_FALSE(stored);
    // A store fails with the same reason as a lookup.
    EXPECT_EQ(error, found.error);
}

// The desktop's way: no password file, so velkaro-cli keeps the password in the secret
// service, and a delivery through STARTTLS with a login finds it there.
TEST_F(SecretServiceTest, MailPasswordSetThenMailDeliversWithTheStoredLogin) {
    test::TestCertificates certs;
    ASSERT_TRUE(certs.made()) << certs.error();
    const auto server = test::secureServer(certs, "starttls", "server");
    test::TempDir config;
    // Puts --config-dir in front of the arguments, so that every run shares the settings of this
    // test's temporary folder and leaves the user's own alone.
    const auto cli = [&](std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"--config-dir", config.path().string()});
        return test::runCliWithInput(args, input);
    };
    // Writes one value of the Settings\Email key through the command line, as an operator would.
    const auto set = [&](const std::string& name, const std::string& kind,
                         const std::string& data) {
        const auto r = cli({"settings", "set", "Settings\\Email", name, kind, data});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    };
    set("SmtpHost", "string", "localhost");
    set("SmtpPort", "dword", std::to_string(server->port()));
    set("SmtpSecurity", "dword", "1");
    set("SmtpUser", "string", test::kSecureUser);
    set("SmtpCaFile", "string", certs.file("ca.pem"));

    // The password goes in on standard input, not as an argument. The newline ends the line and is
    // not part of the password, as the secret-tool lookup below confirms.
    const auto stored = cli({"mail-password", "set"}, std::string(test::kSecurePassword) + "\n");
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_EQ(stored.out, "Password stored in the secret service.\n");
    EXPECT_EQ(lookedUpOutside("localhost", test::kSecureUser), test::kSecurePassword);
    // The settings file must not contain the password in plain text; npos means it was not found.
    EXPECT_EQ(test::readFile(config / "settings.reg").find(test::kSecurePassword),
              std::string::npos);

    const auto sent = cli({"mail", "--to", "ops@example.org", "--subject", "Through the keyring"});
    EXPECT_EQ(sent.exitCode, 0) << sent.err;
    // Fatal unless exactly one message arrived, because message(0) is read next.
    ASSERT_EQ(server->stored(), 1);
    EXPECT_EQ(test::readWithPythonEmail(server->message(0))["subject"], "Through the keyring");
    // The password must not leak into the error output either.
    EXPECT_EQ(sent.err.find(test::kSecurePassword), std::string::npos);

    const auto cleared = cli({"mail-password", "clear"});
    EXPECT_EQ(cleared.exitCode, 0) << cleared.err;
    EXPECT_EQ(lookedUpOutside("localhost", test::kSecureUser), "");
    // With the password cleared, the same settings must lead to a failed login that names the
    // missing entry.
    const auto refused = cli({"mail", "--to", "ops@example.org", "--subject", "x"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("AUTH failed"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("no password stored in the secret service for op"),
              std::string::npos)
        << refused.err;
    // Still one message, the one sent before the clear: the refused run delivered nothing.
    EXPECT_EQ(server->stored(), 1);
}

}  // namespace
}  // namespace velkaro::secret
