// velkaro-cli mail-password with the password file store, and velkaro-cli mail refusing a
// login it would have to send unencrypted; the password shows up in no output and no
// setting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

namespace fs = std::filesystem;

// The space inside shows that the input line is kept whole and not cut at the first blank.
constexpr const char* kPassword = "Tr0ub4dor&3 x";

// The two paths are only names inside dir. Neither exists when a test starts, so a test can tell
// by their existence whether a command created something.
class MailPasswordCliTest : public ::testing::Test {
protected:
    test::ProcessResult run(std::vector<std::string> args, const std::string& input = "") {
        // The password is passed as standard input and never among the arguments.
        args.insert(args.begin(), {"--config-dir", config.string()});
        return test::runCliWithInput(args, input);
    }
    void setEmail(const std::string& name, const std::string& kind, const std::string& data) {
        const auto r = run({"settings", "set", "Settings\\Email", name, kind, data});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // Looks in both streams, since a leak into an error message counts as much as one into the
    // normal output.
    static bool mentions(const test::ProcessResult& r, const std::string& text) {
        return r.out.find(text) != std::string::npos || r.err.find(text) != std::string::npos;
    }

    test::TempDir dir;
    fs::path config = dir / "velkaro";
    fs::path passwordFile = dir / "smtp-password";
};

TEST_F(MailPasswordCliTest, SetWritesThePasswordFileWithMode0600AndClearRemovesIt) {
    setEmail("SmtpUser", "string", "op");
    setEmail("SmtpPasswordFile", "string", passwordFile.string());
    // The newline ends the input line and is not part of the password; the file gets the password
    // with one newline of its own.
    const auto set = run({"mail-password", "set"}, std::string(kPassword) + "\n");
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.out, "Password stored in the password file " + passwordFile.string() + ".\n");
    EXPECT_FALSE(mentions(set, kPassword));
    EXPECT_EQ(test::readFile(passwordFile), std::string(kPassword) + "\n");
    struct stat info {};
    ASSERT_EQ(::stat(passwordFile.c_str(), &info), 0);
    // st_mode also carries the file type, so the mask leaves just the permission bits: read and
    // write for the owner, nothing for anybody else.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    // Searches the raw settings file, so the password would be found under whatever key or name it
    // had been stored.
    EXPECT_EQ(test::readFile(config / "settings.reg").find(kPassword), std::string::npos);

    const auto clear = run({"mail-password", "clear"});
    EXPECT_EQ(clear.exitCode, 0) << clear.err;
    EXPECT_EQ(clear.out,
              "Password removed from the password file " + passwordFile.string() + ".\n");
    EXPECT_FALSE(fs::exists(passwordFile));
}

TEST_F(MailPasswordCliTest, SetRefusesAnEmptyInputAndALoginWithoutAUser) {
    // No setting exists yet, so the missing user is reported even though the input holds a good
    // password.
    const auto noUser = run({"mail-password", "set"}, std::string(kPassword) + "\n");
    EXPECT_EQ(noUser.exitCode, 2);
    EXPECT_NE(noUser.err.find("SmtpUser is not set"), std::string::npos) << noUser.err;

    setEmail("SmtpUser", "string", "op");
    setEmail("SmtpPasswordFile", "string", passwordFile.string());
    // A lone newline is an empty password. It is refused before the store is touched, so no
    // password file appears.
    const auto empty = run({"mail-password", "set"}, "\n");
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_EQ(empty.err, "velkaro-cli mail-password: no password on standard input\n");
    EXPECT_FALSE(fs::exists(passwordFile));

    const auto unknown = run({"mail-password", "show"});
    EXPECT_NE(unknown.exitCode, 0);
}

TEST_F(MailPasswordCliTest, MailRefusesALoginWithoutSecurityAndWithoutAPassword) {
    setEmail("SmtpHost", "string", "127.0.0.1");
    setEmail("SmtpPort", "dword", "9");  // nothing listens: the refusal comes first
    setEmail("SmtpUser", "string", "op");
    setEmail("SmtpPasswordFile", "string", passwordFile.string());
    // SmtpSecurity is not set and the password file does not exist either. The message names the
    // encryption, so that is checked before the password is looked up.
    const auto plain = run({"mail", "--to", "ops@example.org", "--subject", "x"});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_EQ(plain.err,
              "velkaro-cli mail: AUTH failed (127.0.0.1:9): a login is never sent over an "
              "unencrypted connection: set SmtpSecurity to 1 (STARTTLS) or 2 (TLS)\n");

    // With STARTTLS chosen the first refusal is out of the way, and the same command now gets as
    // far as the missing password file.
    setEmail("SmtpSecurity", "dword", "1");
    const auto missing = run({"mail", "--to", "ops@example.org", "--subject", "x"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err,
              "velkaro-cli mail: AUTH failed (127.0.0.1:9): no password stored in "
              "the password file " +
                  passwordFile.string() + " for op\n");

    test::writeFile(passwordFile, std::string(kPassword) + "\n");
    // The mode is set explicitly because that of a new file depends on the umask. 0640 lets the
    // group read, which is enough for the file to be refused.
    ASSERT_EQ(::chmod(passwordFile.c_str(), 0640), 0);
    const auto open = run({"mail", "--to", "ops@example.org", "--subject", "x"});
    EXPECT_EQ(open.exitCode, 1);
    EXPECT_NE(open.err.find("may be accessed by others (mode 0640)"), std::string::npos)
        << open.err;
    // The file did hold the password this time, so the refusal must not quote what is in it.
    EXPECT_FALSE(mentions(open, kPassword));
}

}  // namespace
}  // namespace velkaro
