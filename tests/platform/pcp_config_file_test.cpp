#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "platform/lazy/LazyLibrary.h"
#include "platform/perf/PcpConfigFile.h"
#include "platform/perf/PcpSource.h"
#include "support/TempDir.h"

namespace velkaro::perf::pcp {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// Sets or removes a variable for the test's length, putting back what was there, so that a
// later test of the same program (a real libpcp among them) finds the environment it had.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<std::string>& value)
        : name_(name), saved_(variable(name)) {
        set(value);
    }
    ~EnvironmentVariable() { set(saved_); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(PcpConfigFile, SetsEachVariableAsLibpcpReadsTheFile) {
    struct Case {
        const char* what;
        const char* text;
        std::optional<std::string> before;    // the variable's value before loading
        std::optional<std::string> expected;  // and after
        int set;                              // what loadConfigFile returns
    };
    const Case cases[] = {
        {"plain", "VELKARO_TEST_PCP_VAR=/var/lib/pcp\n", std::nullopt, "/var/lib/pcp", 1},
        {"comment", "#VELKARO_TEST_PCP_VAR=/var/lib/pcp\n", std::nullopt, std::nullopt, 0},
        {"double quotes", "VELKARO_TEST_PCP_VAR=\"gawk --posix\"\n", std::nullopt, "gawk --posix",
         1},
        {"single quotes", "VELKARO_TEST_PCP_VAR='a b'\n", std::nullopt, "a b", 1},
        {"quotes that do not match", "VELKARO_TEST_PCP_VAR=\"a b'\n", std::nullopt, "\"a b'", 1},
        {"one pair only", "VELKARO_TEST_PCP_VAR=\"\"x\"\"\n", std::nullopt, "\"x\"", 1},
        {"a lone quote", "VELKARO_TEST_PCP_VAR=\"\n", std::nullopt, "\"", 1},
        {"already set", "VELKARO_TEST_PCP_VAR=/var/lib/pcp\n", "mine", "mine", 0},
        {"already set, empty", "VELKARO_TEST_PCP_VAR=/var/lib/pcp\n", "", "", 0},
        {"no '='", "VELKARO_TEST_PCP_VAR\n", std::nullopt, std::nullopt, 0},
        {"empty value", "VELKARO_TEST_PCP_VAR=\n", std::nullopt, "", 1},
        {"'=' in the value", "VELKARO_TEST_PCP_VAR=a=b\n", std::nullopt, "a=b", 1},
        {"no name", "=x\nVELKARO_TEST_PCP_VAR=y\n", std::nullopt, "y", 1},
        {"last line without newline", "\n\nVELKARO_TEST_PCP_VAR=/run/pcp", std::nullopt, "/run/pcp",
         1},
        {"the first of two", "VELKARO_TEST_PCP_VAR=1\nVELKARO_TEST_PCP_VAR=2\n", std::nullopt, "1",
         1},
    };
    for (const Case& c : cases) {
        const test::TempDir dir;
        test::writeFile(dir / "pcp.conf", c.text);
        const EnvironmentVariable file("PCP_CONF", (dir / "pcp.conf").string());
        const EnvironmentVariable tested("VELKARO_TEST_PCP_VAR", c.before);
        EXPECT_EQ(loadConfigFile(), c.set) << c.what;
        EXPECT_EQ(variable("VELKARO_TEST_PCP_VAR"), c.expected) << c.what;
    }
}

TEST(PcpConfigFile, AMissingFileSetsNothing) {
    const test::TempDir dir;
    const EnvironmentVariable file("PCP_CONF", (dir / "pcp.conf").string());
    const EnvironmentVariable tested("VELKARO_TEST_PCP_VAR", std::nullopt);
    EXPECT_EQ(loadConfigFile(), -1);
    EXPECT_EQ(variable("VELKARO_TEST_PCP_VAR"), std::nullopt);
}

TEST(PcpConfigFile, TheFileIsPcpConfElsePcpDirsElseTheSystemsOne) {
    const test::TempDir dir;
    std::filesystem::create_directories(dir / "etc");
    test::writeFile(dir / "etc" / "pcp.conf", "VELKARO_TEST_PCP_VAR=from PCP_DIR\n");
    const EnvironmentVariable tested("VELKARO_TEST_PCP_VAR", std::nullopt);
    {
        const EnvironmentVariable file("PCP_CONF", std::nullopt);
        const EnvironmentVariable root("PCP_DIR", std::nullopt);
        EXPECT_EQ(configFilePath(), "/etc/pcp.conf");
    }
    {
        const EnvironmentVariable file("PCP_CONF", std::nullopt);
        const EnvironmentVariable root("PCP_DIR", dir.path().string());
        EXPECT_EQ(configFilePath(), (dir / "etc" / "pcp.conf").string());
        EXPECT_EQ(loadConfigFile(), 1);
        EXPECT_EQ(variable("VELKARO_TEST_PCP_VAR"), "from PCP_DIR");
    }
    {
        const EnvironmentVariable file("PCP_CONF", "/elsewhere/pcp.conf");
        const EnvironmentVariable root("PCP_DIR", dir.path().string());
        EXPECT_EQ(configFilePath(), "/elsewhere/pcp.conf");
    }
}

// The environment a fresh process has after `load` read `file` (its only variable before
// is PCP_CONF), one "NAME=VALUE" an item; each load runs in a child of its own, since
// libpcp reads its file once a process.
std::set<std::string> environmentAfter(void (*load)(), const std::string& file) {
    int out[2];
    if (::pipe(out) != 0) return {"pipe failed"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        ::clearenv();
        ::setenv("PCP_CONF", file.c_str(), 1);
        load();
        std::string text;
        for (char** entry = environ; *entry != nullptr; ++entry) text.append(*entry).append("\n");
        const bool written =
            ::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"the child failed"};
    std::set<std::string> entries;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        entries.insert(text.substr(start, end - start));
    }
    return entries;
}

void libpcpsOwnPass() {
    static velkaro::lazy::LazyLibrary libpcp("libpcp.so.3");
    (void)libpcp.resolve<char* (*)(const char*)>("pmGetOptionalConfig")("PCP_VAR_DIR");
}
void ourPass() {
    (void)loadConfigFile();
}
void ourPassThenLibpcps() {
    ourPass();
    libpcpsOwnPass();
}

// Against the real libpcp: the same file gives the same variables, and libpcp's own pass
// after ours (its first use, on whichever thread) changes nothing.
TEST(PcpConfigFile, GivesWhatLibpcpGivesSoThatItsOwnPassWritesNothing) {
    const test::TempDir dir;
    test::writeFile(dir / "tricky.conf",
                    "# PCP settings\n\nVELKARO_TEST_A=/var/lib/pcp\nVELKARO_TEST_B=\"gawk "
                    "--posix\"\nVELKARO_TEST_C='a b'\nVELKARO_TEST_D=\"a b'\nVELKARO_TEST_E=\n"
                    "VELKARO_TEST_F=a=b\nVELKARO_TEST_G\n#VELKARO_TEST_H=1\n VELKARO_TEST_I=1\n"
                    "VELKARO_TEST_J=1\r\nVELKARO_TEST_A=again\nVELKARO_TEST_K=last");
    for (const std::string& file : {std::string("/etc/pcp.conf"), (dir / "tricky.conf").string()}) {
        const std::set<std::string> libpcps = environmentAfter(&libpcpsOwnPass, file);
        EXPECT_GT(libpcps.size(), 1u) << file;
        EXPECT_EQ(environmentAfter(&ourPass, file), libpcps) << file;
        EXPECT_EQ(environmentAfter(&ourPassThenLibpcps, file), libpcps) << file;
    }
}

// libpcp treats its file as essential on first use and ends the program with exit(1)
// without it. A program started with PCP_CONF naming a missing file lives on through its
// first connection, as it did when libpcp was loaded at start: it reaches this machine's
// pmcd (0), or, where none runs, is told so (2). In a fresh process, since libpcp reads its
// file once a process and the first PcpSource sets the environment once.
TEST(PcpConfigFileDeathTest, WithoutTheFileAPcpHostIsStillReached) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const test::TempDir dir;
    EXPECT_EXIT(
        {
            ::setenv("PCP_CONF", (dir / "missing.conf").c_str(), 1);
            PcpSource source;
            // _exit: the host's call thread is still there, and the exit code is all we ask.
            ::_exit(source.connectMachine("127.0.0.1") == kSuccess ? 0 : 2);
        },
        [](int status) {
            return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2);
        },
        "");
}

}  // namespace
}  // namespace velkaro::perf::pcp
