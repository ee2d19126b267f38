// What the client reads from an EHLO reply, and what it sends to log in.
#include <gtest/gtest.h>

#include "mail/SmtpLogin.h"

namespace velkaro::mail {
namespace {

TEST(SmtpLoginTest, TheExtensionsOfAnEhloReply) {
    struct Case {
        const char* reply;
        bool startTls, plain, login;
    };
    const Case cases[] = {
        {"250-mail.example.org Hello\r\n250-SIZE 1000\r\n250-STARTTLS\r\n250 HELP", true, false,
         false},
        {"250-mail.example.org\r\n250-AUTH LOGIN PLAIN\r\n250 8BITMIME", false, true, true},
        {"250-mail.example.org\r\n250-auth=login\r\n250 starttls", true, false, true},
        {"250-mail.example.org\r\n250 AUTH CRAM-MD5 XOAUTH2", false, false, false},
        // The greeting line names the server, never an extension.
        {"250 STARTTLS AUTH PLAIN", false, false, false},
        {"250-x\n250-AUTH PLAIN\n250 STARTTLS", true, true, false},
        // A word that merely begins like a keyword is another keyword.
        {"250-x\r\n250-STARTTLSX\r\n250 AUTHX PLAIN", false, false, false},
    };
    for (const Case& c : cases) {
        const EhloFeatures f = parseEhloReply(c.reply);
        EXPECT_EQ(f.startTls, c.startTls) << c.reply;
        EXPECT_EQ(f.authPlain, c.plain) << c.reply;
        EXPECT_EQ(f.authLogin, c.login) << c.reply;
    }
}

TEST(SmtpLoginTest, Base64AsRfc4648Gives) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [in, out] : vectors) {
        EXPECT_EQ(base64(in), out) << in;
    }
    EXPECT_EQ(base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(SmtpLoginTest, AuthPlainCarriesUserAndPasswordAfterNuls) {
    // RFC 4616's example credentials without an authorisation identity.
    EXPECT_EQ(authPlainCommand("tim", "tanstaaftanstaaf"),
              "AUTH PLAIN AHRpbQB0YW5zdGFhZnRhbnN0YWFm\r\n");
}

}  // namespace
}  // namespace velkaro::mail
