// The SMTP password kept in a file of the user's own: read only when nobody else may
// touch it, written with mode 0600 whatever the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/secret/PasswordFile.h"
#include "support/TempDir.h"

namespace velkaro::secret {
namespace {

namespace fs = std::filesystem;

// Runs PasswordFile against real files in a temporary folder and checks which store
// smtpPasswordStore picks. Googletest builds a new fixture for each test, and tests rely on
// finding no password file at their start. The members are initialised in declaration order, file
// from dir and store from file, so that order must stay. Tests put a file in place with write() or
// store(), then check what lookup() and the file system report.
class PasswordFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path file = dir / "smtp-password";
    PasswordFile store{file};

    // The mode is set with chmod because the umask does not reduce it there, as it would at
    // creation. A failed ASSERT leaves only this helper; the calling test runs on.
    void write(const std::string& content, mode_t mode) {
        test::writeFile(file, content);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    }
};

TEST_F(PasswordFileTest, TheFirstLineOfAPrivateFileIsThePassword) {
    struct Case {
        const char* content;
        SecretLookup::Status status;
        const char* secret;
    };
    // The line end goes, "\r\n" included, but blanks before it belong to the password. A blank
    // first line counts as no password, even with text on the next.
    const Case cases[] = {
        {"s3cret\n", SecretLookup::Status::Found, "s3cret"},
        {"s3cret", SecretLookup::Status::Found, "s3cret"},
        {"with blanks  \r\nsecond line\n", SecretLookup::Status::Found, "with blanks  "},
        {"", SecretLookup::Status::Missing, ""},
        {"\nlater", SecretLookup::Status::Missing, ""},
    };
    for (const Case& c : cases) {
        write(c.content, 0600);
        const SecretLookup found = store.lookup();
        EXPECT_EQ(found.status, c.status) << c.content;
        EXPECT_EQ(found.secret, c.secret) << c.content;
    }
    write("owner may read\n", 0400);
    EXPECT_EQ(store.lookup().secret, "owner may read");
}

TEST_F(PasswordFileTest, AFileThatIsNotThereHoldsNoPassword) {
    const SecretLookup found = store.lookup();
    EXPECT_EQ(found.status, SecretLookup::Status::Missing);
    EXPECT_TRUE(found.error.empty());
}

TEST_F(PasswordFileTest, AFileOthersMayReadIsRefusedWithItsModeAndTheRemedy) {
    // One bit for group or others is enough to refuse: 0620 lets the group only write, and 0701
    // lets others only execute.
    for (const mode_t mode : {0640, 0604, 0644, 0660, 0620, 0700 | 0001}) {
        write("s3cret\n", mode);
        const SecretLookup found = store.lookup();
        EXPECT_EQ(found.status, SecretLookup::Status::Failed) << std::oct << mode;
        EXPECT_TRUE(found.secret.empty());
        EXPECT_NE(found.error.find("may be accessed by others"), std::string::npos) << found.error;
        EXPECT_NE(found.error.find("chmod 600 " + file.string()), std::string::npos) << found.error;
        EXPECT_EQ(found.error.find("s3cret"), std::string::npos);
    }
    write("s3cret\n", 0644);
    EXPECT_NE(store.lookup().error.find("(mode 0644)"), std::string::npos);
}

TEST_F(PasswordFileTest, AFileOfAnotherUserIsRefused) {
    write("s3cret\n", 0600);
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    // The mode is still the private 0600, so the owner alone must cause the refusal.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    const SecretLookup found = store.lookup();
    EXPECT_EQ(found.status, SecretLookup::Status::Failed);
    EXPECT_NE(found.error.find("belongs to user 65534, not to this user (0)"), std::string::npos)
        << found.error;
}

TEST_F(PasswordFileTest, ALinkOrAFolderIsRefused) {
    write("s3cret\n", 0600);
    const fs::path link = dir / "link";
    // The link's target is a private file that lookup() would accept by itself, so the refusal
    // must come from the link.
    fs::create_symlink(file, link);
    EXPECT_NE(PasswordFile(link).lookup().error.find("is a symbolic link"), std::string::npos);
    EXPECT_NE(PasswordFile(dir.path()).lookup().error.find("is not a regular file"),
              std::string::npos);
}

TEST_F(PasswordFileTest, StoringWritesMode0600WhateverTheUmaskAndReplacesTheOldFile) {
    write("old\n", 0644);
    // With a umask of 0 nothing trims the mode a file is created with, so 0600 has to come from
    // store() itself. The umask belongs to the whole process and is put back before the ASSERT,
    // which could leave the test early.
    const mode_t before = ::umask(0);
    std::string error;
    const bool stored = store.store("new one", error);
    ::umask(before);
    ASSERT_TRUE(stored) << error;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    EXPECT_EQ(test::readFile(file), "new one\n");
    EXPECT_EQ(store.lookup().secret, "new one");
    EXPECT_FALSE(fs::exists(dir / "smtp-password.new"));
}

TEST_F(PasswordFileTest, APasswordWithALineEndIsNotStored) {
    std::string error;
    // lookup() reads one line, so this password would come back as "two".
    EXPECT_FALSE(store.store("two\nlines", error));
    EXPECT_EQ(error, "a password cannot hold a line end");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(PasswordFileTest, ClearingRemovesTheFileAndClearingAgainSucceeds) {
    std::string error;
    ASSERT_TRUE(store.store("s3cret", error));
    EXPECT_TRUE(store.clear(error)) << error;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(store.clear(error)) << error;
    EXPECT_EQ(store.lookup().status, SecretLookup::Status::Missing);
}

TEST(SmtpPasswordStoreTest, ANamedFileWinsOverTheSecretService) {
    test::TempDir dir;
    EXPECT_EQ(smtpPasswordStore((dir / "pw").string(), "smtp.example.com", "op")->where(),
              "the password file " + (dir / "pw").string());
    EXPECT_EQ(smtpPasswordStore("", "smtp.example.com", "op")->where(), "the secret service");
}

}  // namespace
}  // namespace velkaro::secret
