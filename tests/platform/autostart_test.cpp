// The XDG autostart entry: its Exec quoting, recognising our own entry, writing and
// removing it.
#include "platform/desktop/Autostart.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace velkaro {
namespace {

using desktop::Autostart;

// The cases run from a plain path to one that needs both layers of escaping. A space needs only
// the quotes. A percent sign is doubled, since a single one starts a field code in an Exec value.
// A quote goes through both steps: a"b becomes a\"b inside the quotes, then a\\"b in the file. A
// backslash ends up as four.
TEST(AutostartTest, ExecQuotesThePathByTheDesktopEntryRules) {
    struct Case {
        const char* program;
        const char* exec;  // as it stands in the file after "Exec="
    };
    const Case cases[] = {
        {"/usr/bin/velkaro", R"("/usr/bin/velkaro" /i)"},
        {"/opt/my tools/velkaro", R"("/opt/my tools/velkaro" /i)"},
        {"/opt/100%/velkaro", R"("/opt/100%%/velkaro" /i)"},
        // Inside the quotes " ` $ \ take a backslash; the file's own escaping then
        // doubles every backslash.
        {R"(/opt/a"b/velkaro)", R"("/opt/a\\"b/velkaro" /i)"},
        {"/opt/a`b$c/velkaro", R"("/opt/a\\`b\\$c/velkaro" /i)"},
        {R"(/opt/a\b/velkaro)", R"("/opt/a\\\\b/velkaro" /i)"},
    };
    for (const Case& c : cases) {
        // The path is followed by the /i argument in the value, and reading the entry back must
        // drop it again.
        EXPECT_EQ(Autostart::execValue(c.program), c.exec) << c.program;
        // What we write, we recognise.
        EXPECT_EQ(Autostart::programOf(Autostart::entryText(c.program)), c.program);
    }
}

TEST(AutostartTest, TheEntryStartsTheProgramIconized) {
    EXPECT_EQ(Autostart::entryText("/usr/bin/velkaro"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Velkaro\n"
              "Comment=Watches the performance of the machines of your network\n"
              "Exec=\"/usr/bin/velkaro\" /i\n"
              "Terminal=false\n");
}

// Spaces around the equals sign are allowed and an unquoted program ends at the first space.
TEST(AutostartTest, OnlyTheExecOfTheDesktopEntryGroupCounts) {
    EXPECT_EQ(Autostart::programOf("[Desktop Entry]\nName=X\nExec = /usr/bin/other -x\n"),
              "/usr/bin/other");
    // Four near misses surround the right line: a commented Exec, the Exec of another group, a key
    // that merely begins with Exec, and CRLF line ends that must not stick to the path.
    EXPECT_EQ(Autostart::programOf("# Exec=/a\n[Desktop Action new]\nExec=\"/b\"\n"
                                   "[Desktop Entry]\nExecutable=/c\r\nExec=\"/d e\" /i\r\n"),
              "/d e");
    EXPECT_EQ(Autostart::programOf("[Desktop Entry]\nName=X\n"), std::nullopt);
    EXPECT_EQ(Autostart::programOf(""), std::nullopt);
}

// Members are built in the order they stand: file needs dir, and ours needs file, so they can't be
// reordered. Nothing is written until enable() is called.
struct AutostartFileTest : ::testing::Test {
    test::TempDir dir;
    std::filesystem::path file = dir / "autostart" / "velkaro.desktop";
    Autostart ours{file, "/opt/velkaro/bin/velkaro"};
};

TEST_F(AutostartFileTest, WrittenRecognisedAndRemoved) {
    EXPECT_FALSE(ours.enabled());
    ASSERT_TRUE(ours.enable());  // creates the autostart folder too
    EXPECT_TRUE(ours.enabled());
    EXPECT_EQ(test::readFile(file), Autostart::entryText("/opt/velkaro/bin/velkaro"));
    EXPECT_TRUE(ours.disable());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(ours.disable());  // nothing of ours left: nothing to do
}

// The paths compared include one that extends ours and one that is a prefix of it, so only a match
// of the whole path may count as ours.
TEST_F(AutostartFileTest, AnotherCopysEntryIsNotOursAndStays) {
    for (const char* other :
         {"/usr/bin/velkaro", "/opt/velkaro/bin/velkaro-old", "/opt/velkaro/bin"}) {
        Autostart theirs(file, other);
        ASSERT_TRUE(theirs.enable());
        EXPECT_FALSE(ours.enabled()) << other;
        // Disabling succeeds although the file stays, because our own entry isn't the one in it.
        EXPECT_TRUE(ours.disable());
        EXPECT_TRUE(theirs.enabled()) << other;
    }
    // Ticking the box writes our entry in its place.
    EXPECT_TRUE(ours.enable());
    EXPECT_TRUE(ours.enabled());
}

TEST_F(AutostartFileTest, ForThisProgramNamesThisExecutableUnderTheConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer getenv returned; afterwards
    // saved only tells whether the variable was set.
    const std::string restore = saved != nullptr ? saved : "";
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    const Autostart mine = Autostart::forThisProgram();
    // These are EXPECTs, not ASSERTs, so that a failure still reaches the lines that restore the
    // environment.
    EXPECT_EQ(mine.entryFile(), file);
    EXPECT_EQ(mine.program(), std::filesystem::canonical("/proc/self/exe").string());
    if (saved != nullptr) {
        setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
}  // namespace velkaro
