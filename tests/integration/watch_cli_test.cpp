// velkaro-cli watch against this machine: stored settings, the host list, a rule that
// fires, an e-mail through a real SMTP server, and a clean stop on SIGINT.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>

#include "integration/mail_smtp_sink.h"
#include "support/BackgroundProcess.h"
#include "support/Drive.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"

extern char** environ;

namespace velkaro {
namespace {

using testing::HasSubstr;

// velkaro-cli running in the background, its output collected in files.
class BackgroundCli {
public:
    BackgroundCli(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::filesystem::path& folder)
        : process_(test::cliArgv(args), env, folder, "watch") {}

    [[nodiscard]] std::string out() const { return process_.out(); }
    [[nodiscard]] std::string err() const { return process_.err(); }

    // Sends `signal` and waits for the exit; the exit code, or -1 when it did not exit.
    int stop(int signal) { return process_.stop(signal).exitCode; }

private:
    test::BackgroundProcess process_;
};

// Waits in real time, at most a minute, for another process to get somewhere: the first
// firing comes a rule pass (five seconds) after the first sample, later in a sanitizer build.
bool waitLong(const std::function<bool()>& done) {
    for (int tries = 0; tries < 6; ++tries) {
        if (test::waitUntil(done)) {
            return true;
        }
    }
    return false;
}

class WatchCliTest : public testing::Test {
protected:
    WatchCliTest() { std::filesystem::create_directories(runtime_); }

    std::vector<std::string> env() const { return {"XDG_RUNTIME_DIR=" + runtime_.string()}; }

    void set(const std::string& key, const std::string& value, const std::string& kind,
             const std::string& data) {
        const auto result = test::runCli(
            {"--config-dir", config_.path().string(), "settings", "set", key, value, kind, data});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    // A rule on localhost that fires on the process count (always above 1) and mails.
    void storeProcessRule() {
        set("Settings\\Rules", "RulesActive", "dword", "1");
        set("Settings\\Rules\\List", "Rule0", "string", "localhost");
        set("Settings\\Rules\\List", "Rule1", "string", "");
        set("Settings\\Rules\\Rule0", "Name", "string", "Processes");
        set("Settings\\Rules\\Rule0", "Host", "string", "localhost");
        set("Settings\\Rules\\Rule0", "ConditionCpu", "dword", "1");
        set("Settings\\Rules\\Rule0", "ExceedValue", "dword", "1");
        set("Settings\\Rules\\Rule0", "LocalTriggers", "dword", "1");
        set("Settings\\Rules\\Rule0", "CpuLoadTrig", "dword", "100");
        set("Settings\\Rules\\Rule0", "CpuProcessTrig", "dword", "1");
        set("Settings\\Rules\\Rule0", "CpuThreadTrig", "dword", "4000000000");
        set("Settings\\Rules\\Rule0", "ActionEmail", "dword", "1");
        set("Settings\\Rules\\Rule0", "EmailAddress", "string", "ops@example.org");
        set("Settings\\Email", "SmtpHost", "string", "127.0.0.1");
        set("Settings\\Email", "SmtpPort", "dword", std::to_string(sink_.port()));
        set("Settings\\Email", "EmailSubject", "string", "#RESNAME# on #HOSTNAME#");
        set("Settings\\Email", "EmailBody", "string", "Host #HOSTNAME# #IP# #RESNAME# #RESTRIG#");
    }

    test::SmtpSink sink_;
    test::TempDir config_;
    test::TempDir scratch_;
    std::filesystem::path runtime_ = scratch_ / "runtime";
};

TEST_F(WatchCliTest, TheHostListAndARuleOnThisMachineSendTheMailAndSigintEndsIt) {
    ASSERT_NE(sink_.port(), 0);
    storeProcessRule();
    set("Settings\\Hosts", "HostListActive", "dword", "1");
    set("Settings\\Hosts\\List", "Host0", "string", "localhost");
    const std::string logFile = (scratch_ / "events.log").string();
    set("Settings\\Log File", "LogActive", "dword", "1");
    set("Settings\\Log File", "LogFilename", "string", logFile);

    BackgroundCli watch({"--config-dir", config_.path().string(), "watch"}, env(), scratch_.path());
    ASSERT_TRUE(waitLong([&] { return sink_.stored() >= 1; })) << watch.out() << watch.err();
    EXPECT_EQ(watch.stop(SIGINT), 0);

    const std::string out = watch.out();
    EXPECT_THAT(out, HasSubstr(" : I : Log started"));
    EXPECT_THAT(out, HasSubstr(" : I : Connected to localhost (127.0.0.1)"));
    EXPECT_THAT(out, HasSubstr("localhost (127.0.0.1)  cpu "));
    EXPECT_THAT(out, HasSubstr(" : C : CPU Processes "));
    EXPECT_THAT(out, HasSubstr(" on localhost (127.0.0.1)"));
    EXPECT_THAT(
        out, HasSubstr(" : A : Email notification to ops@example.org for localhost (127.0.0.1)"));
    EXPECT_THAT(out, HasSubstr(" : I : Log ended"));
    EXPECT_THAT(test::readFile(logFile), HasSubstr(" : C : CPU Processes "));

    const nlohmann::json mail = test::readWithPythonEmail(sink_.message(0));
    EXPECT_EQ(mail["subject"], "CPU Processes on localhost");
    ASSERT_EQ(mail["parts"].size(), 1u);
    EXPECT_THAT(mail["parts"][0]["text"].get<std::string>(),
                HasSubstr("Host localhost 127.0.0.1 CPU Processes 1"));
}

TEST_F(WatchCliTest, ASecondInstanceIsRefusedWhileTheFirstServesTheUser) {
    BackgroundCli first({"--config-dir", config_.path().string(), "watch", "localhost"}, env(),
                        scratch_.path());
    ASSERT_TRUE(test::waitUntil([&] {
        return first.out().find("Log started") != std::string::npos;
    })) << first.err();
    const auto second =
        test::runCli({"--config-dir", config_.path().string(), "watch", "localhost"}, env());
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_THAT(second.err, HasSubstr("another instance of Velkaro is running"));
    EXPECT_EQ(first.stop(SIGTERM), 0);
}

TEST_F(WatchCliTest, WithoutHostAndWithTheListOffThereIsNothingToWatch) {
    const auto result = test::runCli({"--config-dir", config_.path().string(), "watch"}, env());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.err, HasSubstr("host list is off"));
}

}  // namespace
}  // namespace velkaro
