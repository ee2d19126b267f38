// velkaro-cli watch against this machine: stored settings, the host list, a rule that
// fires, an e-mail through a real SMTP server, the spoken notice into a real sound server,
// and a clean stop on SIGINT.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>

#include "integration/mail_smtp_sink.h"
#include "integration/sound_server.h"
#include "mail/ScriptedSmtpServer.h"
#include "support/BackgroundCli.h"
#include "support/Drive.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using test::BackgroundCli;
using test::waitLong;
using namespace std::chrono_literals;
using testing::HasSubstr;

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

// A rule on the processor group names the heaviest processes by CPU (%), one a line,
// indented below its Condition line.
TEST_F(WatchCliTest, TheHeaviestProcessesFollowTheConditionLine) {
    ASSERT_NE(sink_.port(), 0);
    storeProcessRule();
    BackgroundCli watch({"--config-dir", config_.path().string(), "watch", "localhost"}, env(),
                        scratch_.path());
    // The lines below the first Condition line that has any: a firing whose sample did not
    // read the processes prints them later, once its mail thread has read them.
    const auto culprits = [&] {
        std::vector<std::string> lines;
        const std::string out = watch.out();
        for (std::size_t condition = out.find(" : C : CPU Processes ");
             condition != std::string::npos && lines.empty();
             condition = out.find(" : C : CPU Processes ", condition + 1)) {
            std::size_t at = out.find('\n', condition);
            while (at != std::string::npos && out.compare(at + 1, 2, "  ") == 0) {
                const std::size_t end = out.find('\n', at + 1);
                if (end == std::string::npos) {
                    break;
                }
                lines.push_back(out.substr(at + 1, end - at - 1));
                at = end;
            }
        }
        return lines;
    };
    ASSERT_TRUE(waitLong([&] { return culprits().size() == 5; })) << watch.out() << watch.err();
    EXPECT_EQ(watch.stop(SIGINT), 0);
    for (const std::string& line : culprits()) {
        EXPECT_THAT(line, testing::MatchesRegex("  [^ ].* +[0-9]+ %")) << watch.out();
        EXPECT_EQ(line.size(), culprits().front().size()) << "aligned";
    }
}

TEST_F(WatchCliTest, SigtermEndsItWhileAMailWaitsOnASilentServer) {
    storeProcessRule();
    // Takes the connection and never says a word; the mail's own limit is a minute.
    test::ScriptedSmtpServer silent([](test::ServerSession& s) { s.waitForClose(20s); });
    set("Settings\\Email", "SmtpPort", "dword", std::to_string(silent.port()));
    const std::string logFile = (scratch_ / "events.log").string();
    set("Settings\\Log File", "LogActive", "dword", "1");
    set("Settings\\Log File", "LogFilename", "string", logFile);

    BackgroundCli watch({"--config-dir", config_.path().string(), "watch", "localhost"}, env(),
                        scratch_.path());
    ASSERT_TRUE(waitLong([&] { return silent.connections() == 1; })) << watch.out() << watch.err();
    // The mail waits for the greeting now. The log line below is what shows the stop cut
    // that wait short; the bound only shows it did not sit out the server's 20 s hold. It is
    // loose because a sanitizer build under a full parallel run can take a second or more
    // just to exit; how fast a stop is belongs in a benchmark, not here.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(watch.stop(SIGTERM), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 5s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";

    const std::string log = test::readFile(logFile);
    const std::size_t stopped =
        log.find(" : P : Email notification to ops@example.org failed at greeting: stopped\r\n");
    EXPECT_NE(stopped, std::string::npos) << log;
    EXPECT_GT(log.find(" : I : Log ended\r\n"), stopped) << log;
}

TEST_F(WatchCliTest, ARuleSpeaksWhereASoundServerAnswersAndLeavesTheVisualNoticeOut) {
    if (!std::filesystem::exists(test::kPulseAudio) || !std::filesystem::exists(test::kParecord)) {
        GTEST_SKIP() << "PulseAudio is not installed";
    }
    test::NullSinkServer sound;
    ASSERT_TRUE(sound.ready());
    test::SinkRecorder recorder(sound);
    ASSERT_TRUE(recorder.recording());
    storeProcessRule();
    set("Settings\\Rules\\Rule0", "ActionVisual", "dword", "1");
    set("Settings\\Rules\\Rule0", "ActionAudio", "dword", "1");
    set("Settings\\Visual", "Effect", "dword", "1");
    set("Settings\\Visual", "Dialog", "dword", "1");
    set("Settings\\Audio", "Prefix", "dword", "1");  // "attention" alone
    set("Settings\\Audio", "Resource", "dword", "0");
    set("Settings\\Audio", "Ip", "dword", "0");

    std::vector<std::string> environment = env();
    environment.push_back("PULSE_SERVER=" + sound.address());
    BackgroundCli watch({"--config-dir", config_.path().string(), "watch", "localhost"},
                        environment, scratch_.path());
    ASSERT_TRUE(waitLong([&] {
        return watch.out().find(" : A : Audio notification for localhost") != std::string::npos;
    })) << watch.out()
        << watch.err();
    // The word reaches the server: a stream plays into it until the word has been heard.
    EXPECT_TRUE(waitLong([&] { return sound.playing() > 0; }));
    EXPECT_TRUE(waitLong([&] { return sound.playing() == 0; }));
    EXPECT_EQ(watch.stop(SIGINT), 0);
    EXPECT_FALSE(test::burstsOf(recorder.finish()).empty());
    EXPECT_EQ(watch.out().find("Visual notification"), std::string::npos);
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
