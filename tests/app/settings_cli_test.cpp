// velkaro-cli settings, run as a separate program against a temporary settings folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

namespace fs = std::filesystem;

using CliResult = test::ProcessResult;

// With VELKARO_CONFIG_DIR set to `dir` (through env(1), which replaces a value the test
// environment already has).
CliResult runWithConfigEnv(const std::string& dir, const std::vector<std::string>& args) {
    // env takes NAME=value arguments up to the first other one, which is the program to run. No
    // --config-dir is passed, as the option would hide what the variable does.
    std::vector<std::string> argv{"/usr/bin/env", "VELKARO_CONFIG_DIR=" + dir, VELKARO_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::runProcess(argv);
}

// The settings folder and its file are only named here, not created. The program makes both at the
// first successful set, which lets the tests use the file's existence as proof of a write.
class SettingsCliTest : public ::testing::Test {
protected:
    CliResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--config-dir", config.string()});
        return test::runCli(args);
    }

    test::TempDir configRoot;
    fs::path config = configRoot / "velkaro";
    fs::path file = config / "settings.reg";
};

TEST_F(SettingsCliTest, SetGetListAndDelete) {
    CliResult set =
        run({"settings", "set", "Settings\\Statistics", "QueryInterval", "dword", "10"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    // The file holds a number as eight lower-case hexadecimal digits: 10 becomes 0000000a.
    EXPECT_NE(test::readFile(file).find("\"QueryInterval\"=dword:0000000a"), std::string::npos);

    // A line break, quotes, a backslash and a two-byte UTF-8 letter: characters that need escaping
    // in the file or could be damaged on the way. The get below must return them unchanged.
    const std::string tricky = "line one\nline \"two\" \\ caf\xc3\xa9";
    EXPECT_EQ(run({"settings", "set", "Settings\\Email", "EmailBody", "string", tricky}).exitCode,
              0);
    // The largest 32-bit value, given in hexadecimal; get prints it in decimal as 4294967295.
    EXPECT_EQ(
        run({"settings", "set", "Settings\\Statistics", "Hex", "dword", "0xFFFFFFFF"}).exitCode, 0);

    // Key and value name are written in another case than when they were stored: lookups ignore
    // case, though the listing below shows the stored spelling.
    CliResult get = run({"settings", "get", "settings\\statistics", "queryinterval"});
    EXPECT_EQ(get.exitCode, 0);
    EXPECT_EQ(get.out, "10\n");
    EXPECT_EQ(run({"settings", "get", "Settings\\Statistics", "Hex"}).out, "4294967295\n");
    EXPECT_EQ(run({"settings", "get", "Settings\\Email", "EmailBody"}).out, tricky + "\n");

    CliResult list = run({"settings", "list", "Settings\\Statistics"});
    EXPECT_EQ(list.exitCode, 0);
    // Hex comes first although it was stored after QueryInterval, so the listing does not follow
    // the order of writing. A blank line closes each key.
    EXPECT_EQ(
        list.out,
        "[Settings\\Statistics]\n\"Hex\"=dword:ffffffff\n\"QueryInterval\"=dword:0000000a\n\n");
    CliResult all = run({"settings", "list"});
    // In the listing a line break is written as a backslash and an n, and quotes get a backslash,
    // so a value of several lines stays on one.
    EXPECT_NE(all.out.find("[Settings\\Email]\n\"EmailBody\"=\"line one\\nline \\\"two\\\""),
              std::string::npos)
        << all.out;
    EXPECT_EQ(run({"settings", "list", "Settings\\Nothing"}).exitCode, 1);

    EXPECT_EQ(run({"settings", "delete", "Settings\\Statistics", "QUERYINTERVAL"}).exitCode, 0);
    CliResult gone = run({"settings", "get", "Settings\\Statistics", "QueryInterval"});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_NE(gone.err.find("no value QueryInterval"), std::string::npos);
    // The same delete a second time finds nothing and gives 1, as get does for a missing value; 2
    // is kept for bad input.
    EXPECT_EQ(run({"settings", "delete", "Settings\\Statistics", "QueryInterval"}).exitCode, 1);
}

TEST_F(SettingsCliTest, BadInputIsRefusedWithExitCodeTwoAndChangesNothing) {
    // Each row breaks one rule. The kind must be spelled in lower case, and a number must be all
    // digits and fit 32 bits: 4294967296 is one more than the largest. The last two rows have a
    // missing argument and an unknown subcommand.
    const std::vector<std::vector<std::string>> cases = {
        {"settings", "set", "Settings\\General", "V", "qword", "1"},
        {"settings", "set", "Settings\\General", "V", "DWORD", "1"},
        {"settings", "set", "Settings\\General", "V", "dword", "4294967296"},
        {"settings", "set", "Settings\\General", "V", "dword", "-1"},
        {"settings", "set", "Settings\\General", "V", "dword", "12abc"},
        {"settings", "set", "Settings\\General", "V", "dword", ""},
        {"settings", "set", "Settings\\General", "V", "dword", "0x"},
        {"settings", "set", "Settings\\General", "V", "dword", " 1"},
        {"settings", "set", "Bad\nKey", "V", "string", "x"},
        {"settings", "set", "Settings\\General", "V", "dword"},
        {"settings", "frobnicate"},
    };
    for (const auto& args : cases) {
        CliResult r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_FALSE(r.err.empty()) << args.back();
        // No row may create the file, not even one whose key and name are good. As the folder is
        // shared by the rows, a single wrong write would also fail the rows after it.
        EXPECT_FALSE(fs::exists(file)) << args.back();
    }
}

TEST_F(SettingsCliTest, UnwritableSettingsFileFailsLoudly) {
    // A plain file stands where a parent folder is needed, so the settings folder cannot be made,
    // not even by root. The option follows the subcommand here, which the program accepts as well.
    test::writeFile(configRoot / "plain-file", "x");
    CliResult r = test::runCli({"settings", "set", "Settings\\General", "V", "dword", "1",
                                "--config-dir", (configRoot / "plain-file" / "velkaro").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write the settings file"), std::string::npos) << r.err;

    if (::geteuid() != 0) {  // root writes into read-only folders
        ASSERT_EQ(run({"settings", "set", "Settings\\General", "V", "dword", "1"}).exitCode, 0);
        // Read and execute without write: the stored file can still be read, but no file can be
        // created or replaced in the folder.
        fs::permissions(config, fs::perms::owner_read | fs::perms::owner_exec);
        CliResult ro = run({"settings", "set", "Settings\\General", "V", "dword", "2"});
        // Write permission comes back before the checks, because the folder's contents could not
        // be removed without it.
        fs::permissions(config, fs::perms::owner_all);
        EXPECT_EQ(ro.exitCode, 1);
        // The failed set of 2 must leave the earlier 1 in place.
        EXPECT_EQ(run({"settings", "get", "Settings\\General", "V"}).out, "1\n");
    }
}

// A FIFO in place of the settings file, or a folder that belongs to another user: every
// command says so and ends, rather than waiting for ever or using settings others wrote.
TEST_F(SettingsCliTest, EveryCommandRefusesSettingsItCannotTrust) {
    // Commands that only read settings are here beside the one that writes them, since each has to
    // load the settings first.
    const std::vector<std::vector<std::string>> commands = {
        {"settings", "list"},
        {"settings", "get", "Settings\\General", "V"},
        {"settings", "set", "Settings\\General", "V", "dword", "1"},
        {"sample", "localhost", "--count", "1"},
        {"info", "localhost"},
        {"mail", "--to", "ops@example.org", "--print"},
        {"watch", "localhost"},
    };
    // Runs every command against the folder as it is at that moment and looks for the same text in
    // each error, so the caller prepares the folder first.
    const auto runAll = [&](const std::string& expected) {
        for (const auto& command : commands) {
            // Bounded, so that a command that waits fails the test instead of stopping it.
            std::vector<std::string> argv{"/usr/bin/timeout", "-s",           "KILL",         "20",
                                          VELKARO_CLI_PATH,   "--config-dir", config.string()};
            argv.insert(argv.end(), command.begin(), command.end());
            // The runtime folder points into the test's own folder, away from the user's session.
            // A command killed after 20 seconds makes timeout return 137, which the check for 1
            // catches.
            const CliResult r =
                test::runProcess(argv, {"XDG_RUNTIME_DIR=" + configRoot.path().string()});
            EXPECT_EQ(r.exitCode, 1) << command[0] << " " << command[1] << ": " << r.err;
            EXPECT_NE(r.err.find(expected), std::string::npos) << command[0] << ": " << r.err;
        }
    };
    fs::create_directories(config);
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    runAll(file.string() + ": not a regular file");

    // The FIFO has to go first, or its own refusal could not be told apart from that of the
    // folder.
    fs::remove(file);
    if (::geteuid() == 0) {  // giving the folder to another user needs root
        ASSERT_EQ(::chown(config.c_str(), 65534, 65534), 0);
        runAll("refusing the settings folder " + config.string() + ": it belongs to nobody");
        // The set command was among those run, and it must not have written into the other user's
        // folder.
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST_F(SettingsCliTest, EnvironmentNamesTheFolderWhenNoOptionDoes) {
    CliResult r = runWithConfigEnv(
        config.string(), {"settings", "set", "Settings\\General", "XButtonQuit", "dword", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The file turns up in the folder from the variable, which proves that set used it; the get
    // alone could agree with a set that used some other folder.
    EXPECT_TRUE(fs::exists(file));
    CliResult get =
        runWithConfigEnv(config.string(), {"settings", "get", "Settings\\General", "XButtonQuit"});
    EXPECT_EQ(get.out, "1\n");
}

}  // namespace
}  // namespace velkaro
