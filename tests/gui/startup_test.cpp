// Start-up: the command line, the platform check and the single instance between two
// real processes of the desktop program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <filesystem>

#include "app/gui/CInstanceChecker.h"
#include "app/gui/CMonitorApp.h"
#include "app/gui/PlatformCheck.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "gui/GuiTestSupport.h"
#include "platform/registry/RegistryStore.h"
#include "platform/time/Clock.h"
#include "support/RecordingPrompt.h"
#include "support/ScriptedSource.h"
#include "support/StepClock.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

// The argument is compared whole and must stand directly after the program's name, so "/in" fails
// on its length and "-x /i" fails on its place. The row with the name alone covers a list that has
// no such argument.
TEST(StartIconized, OnlyTheFirstArgumentCountsAndCaseIsIgnored) {
    struct Case {
        QStringList args;
        bool iconized;
    };
    const Case cases[] = {
        {{"velkaro"}, false},
        {{"velkaro", "/i"}, true},
        {{"velkaro", "/I"}, true},
        {{"velkaro", "/i", "more"}, true},
        {{"velkaro", "-x", "/i"}, false},
        {{"velkaro", "/in"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CMonitorApp::startIconizedFrom(c.args), c.iconized)
            << c.args.join(' ').toStdString();
    }
}

// The test hosts get this key without any values. Its presence alone is enough for the check to
// find the host information, as the later autostart run shows.
constexpr const char* kVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

struct PlatformCheckTest : ::testing::Test {
    perf::ScriptedSource source;
    test::RecordingPrompt prompt;
    test::StepClock clock;
    // This reference points into source, so source has to be declared before it. Changes made
    // through it are what checkPlatform sees when it asks for the host ".".
    perf::ScriptedHost& local = source.host(".");
};

TEST_F(PlatformCheckTest, AUsableMachinePassesWithoutMessages) {
    local.standard();
    local.registryKey(kVersionKey, {});
    // The scripted source stands in for both of the first two parameters. The last argument says
    // whether this is an autostart; with false the check must not sleep, which the empty list of
    // sleeps confirms.
    EXPECT_EQ(checkPlatform(source, source, prompt, clock, false), 0);
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_TRUE(clock.sleeps.empty());
}

// Each row starts from the machine that passed in the test before and breaks one thing, so the
// message can be put down to that fault. Source and prompt are new for each row, which keeps
// faults and messages from carrying over.
TEST_F(PlatformCheckTest, EachFailureShowsItsMessage) {
    struct Case {
        std::function<void(perf::ScriptedHost&)> breakIt;
        std::string message;
    };
    const Case cases[] = {
        {[](perf::ScriptedHost& h) { h.failConnect(); }, "Unable to load PDH.DLL"},
        {[](perf::ScriptedHost& h) { h.failOpenQuery(); }, "Unable to access functions in PDH.DLL"},
        {[](perf::ScriptedHost& h) { h.registryUnreachable(); },
         "The 'Remote Registry Service' is not running on this machine!\n\nPlease start this "
         "service and try again."},
        {[](perf::ScriptedHost& h) { h.missingCounter("System", "System Up Time"); },
         "Current user has insufficient privilegies to run this software (0, -1073738823)"},
    };
    for (const auto& c : cases) {
        perf::ScriptedSource src;
        test::RecordingPrompt shown;
        perf::ScriptedHost& h = src.host(".");
        h.standard();
        h.registryKey(kVersionKey, {});
        // The fault goes on last, over the standard counters and the version key, so that the
        // set-up cannot cover it again.
        c.breakIt(h);
        EXPECT_EQ(checkPlatform(src, src, shown, clock, false), -1) << c.message;
        // This has to be an ASSERT, because the next lines read element 0, which does not exist
        // when nothing was shown.
        ASSERT_EQ(shown.shown().size(), 1U) << c.message;
        EXPECT_EQ(shown.shown()[0], c.message);
        EXPECT_EQ(shown.icons()[0], PromptIcon::Error);
    }
}

TEST_F(PlatformCheckTest, AnAutostartWaitsForTheHostInformationAndLetsItSettle) {
    using std::chrono::seconds;
    local.standard();
    local.registryUnreachable();
    // Never answers: fifteen polls a second apart, then the message.
    EXPECT_EQ(checkPlatform(source, source, prompt, clock, true), -1);
    // The list is compared whole, so it also shows that a failed wait is not followed by the
    // twenty seconds of settling.
    EXPECT_EQ(clock.sleeps, std::vector<std::chrono::milliseconds>(15, seconds(1)));

    // Answers at the third poll: then twenty seconds more before going on.
    perf::ScriptedSource later;
    later.host(".").counter("System", "", "System Up Time", {60});  // no host information yet
    test::StepClock patient;
    // The hook gets the number of the sleep, counted from 1. Poll one fails and sleeps, poll two
    // fails and sleeps, and the key appears during that second sleep. Poll three succeeds, which
    // leaves sleeps of 1, 1 and 20 seconds.
    patient.onSleep = [&](int n) {
        if (n == 2) {
            later.host(".").registryKey(kVersionKey, {});
        }
    };
    test::RecordingPrompt quiet;
    EXPECT_EQ(checkPlatform(later, later, quiet, patient, true), 0);
    EXPECT_EQ(patient.sleeps,
              (std::vector<std::chrono::milliseconds>{seconds(1), seconds(1), seconds(20)}));
    EXPECT_TRUE(quiet.shown().empty());
}

// --- two processes of the real program ------------------------------------------

class SecondInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::guiApp();
        // The XDG base directory rules ask for a runtime directory that its owner alone can use,
        // so the mode is set before a process is pointed at it.
        ASSERT_EQ(chmod(runtime.path().c_str(), 0700), 0);
        test::storeNoUpdateCheck(config.path());
    }
    // A failed ASSERT can leave a test with its processes still up. They are ended here, while the
    // temporary directories they use still exist.
    void TearDown() override {
        for (QProcess* p : {&first, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    // All processes started here share one configuration and one runtime directory. That lets them
    // find each other's socket and settings while staying apart from a copy the user may be
    // running. A failed ASSERT in here returns from this helper, not from the calling test.
    void start(QProcess& process, const QStringList& args = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELKARO_CONFIG_DIR", QString::fromStdString(config.path().string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
        env.insert("LSAN_OPTIONS", QStringLiteral("suppressions=") + test::kLsanSuppressions);
        // Without an X display the program could not open its window, so Qt's offscreen platform
        // is used. Where a display exists, the platform already chosen in the environment stays.
        if (!env.contains("DISPLAY") || env.value("QT_QPA_PLATFORM") == "offscreen") {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        }
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VELKARO_BINARY_DIR "/src/velkaro"), args);
        ASSERT_TRUE(process.waitForStarted(5000));
    }
    // The socket file is the sign that the first process can be reached. Tests wait for it before
    // the next start, since otherwise the two would race for the role of first instance.
    bool serving() const {
        return std::filesystem::exists(runtime.path() / CInstanceChecker::kSocketFile);
    }

    test::TempDir config;
    test::TempDir runtime;
    QProcess first;
    QProcess second;
};

TEST_F(SecondInstanceTest, ASecondStartBringsTheFirstWindowUpAndEnds) {
    const std::filesystem::path logFile = config.path() / "events.log";
    {
        // The block ends the store's life before the program opens the same directory.
        RegistryStore store(config.path());
        RegistryKey key(store);
        key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kLogFile));
        key.writeDword("LogActive", 1);
        key.writeString("LogFilename", logFile.string());
    }
    start(first);
    ASSERT_TRUE(test::processUntil([&] { return serving(); }, 15000));
    start(second);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError())
                    .contains("already running; its window was brought to the front"));
    EXPECT_EQ(first.state(), QProcess::Running);

    // Asked to end by its session, the first ends as by Exit.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitCode(), 0);
    // Both starts logged "Log started"; only the one that ran logged "Log ended".
    const std::string log = test::readFile(logFile);
    auto count = [&](const std::string& what) {
        std::size_t n = 0;
        // The search goes on one character after each match, so it moves forward every time and
        // stops at npos.
        for (auto at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("Log started"), 2U) << log;
    EXPECT_EQ(count("Log ended"), 1U) << log;
    // It saved where its window was.
    RegistryStore store(config.path());
    RegistryKey init(store);
    init.open(RegistryRoot::CurrentUser, registry::productKey(registry::kInit));
    // 7 serves as both the start value and the default, so neither can pass for the expected 0,
    // which stands for a window that was not hidden.
    std::uint32_t iconized = 7;
    EXPECT_EQ(init.readDword("Iconized", iconized, 7), 1);
    EXPECT_EQ(iconized, 0U);
}

TEST_F(SecondInstanceTest, WithSeveralInstancesAllowedBothRun) {
    {
        RegistryStore store(config.path());
        RegistryKey key(store);
        key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kGeneral));
        // The setting is stored before the first start, so it is already in place when both
        // processes come up.
        key.writeDword("MultInstanceActive", 1);
    }
    start(first);
    ASSERT_TRUE(test::processUntil([&] { return serving(); }, 15000));
    start(second);
    // The second never asks the first; a third start, with the setting back at 0, finds
    // the first instance still serving.
    {
        RegistryStore store(config.path());
        RegistryKey key(store);
        key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kGeneral));
        key.writeDword("MultInstanceActive", 0);
    }
    QProcess third;
    start(third);
    ASSERT_TRUE(third.waitForFinished(15000));
    EXPECT_TRUE(QString::fromUtf8(third.readAllStandardError()).contains("already running"));
    EXPECT_EQ(second.state(), QProcess::Running);
    EXPECT_EQ(first.state(), QProcess::Running);
}

}  // namespace
}  // namespace velkaro
