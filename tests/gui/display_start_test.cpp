// The desktop program's start without a display: it asks the display before Qt starts
// (which would abort), says so in one line and exits 1; started by the autostart entry it
// waits a bounded time for the display first.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/gui/DisplayProbe.h"
#include "app/gui/StartWaits.h"
#include "gui/GuiTestSupport.h"
#include "support/StepClock.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"

namespace velkaro {
namespace {

using std::chrono::seconds;

// Each environment lists platform, display, waylandDisplay, runtimeDir and sessionType in that
// order. An empty result leaves the choice to Qt. With the platform unset, either WAYLAND_DISPLAY
// or a session type of wayland marks a Wayland session; it then gets xcb if DISPLAY is set and
// wayland if not.
TEST(DisplayPlatform, AWaylandSessionRunsOnXWaylandUnlessTheOperatorChose) {
    struct Case {
        DisplayEnvironment env;
        std::string chosen;
    };
    const Case cases[] = {
        {{"", ":0", "wayland-0", "/run/user/1000", "wayland"}, "xcb"},
        {{"", ":0", "wayland-0", "/run/user/1000", ""}, "xcb"},  // WAYLAND_DISPLAY says it
        {{"", ":0", "", "/run/user/1000", "wayland"}, "xcb"},
        {{"", "", "wayland-0", "/run/user/1000", "wayland"}, "wayland"},  // no XWayland
        {{"wayland", ":0", "wayland-0", "/run/user/1000", "wayland"}, ""},
        {{"offscreen", "", "", "", ""}, ""},
        {{"", ":0", "", "", "x11"}, ""},  // X11: Qt's own choice is xcb already
        {{"", "", "", "", ""}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platformToChoose(c.env), c.chosen)
            << c.env.platform << "|" << c.env.display << "|" << c.env.waylandDisplay << "|"
            << c.env.sessionType;
    }
}

// Entries are split at semicolons and keep their order, and whatever follows a colon is dropped,
// so "xcb:nograb" still needs X11. Empty entries are skipped: ";xcb;" gives one server, and an
// empty string gives an empty list, which is not the same as NoneNeeded.
TEST(DisplayPlatform, EachPlatformOfAQtListNamesTheServerItNeeds) {
    using S = DisplayServer;
    struct Case {
        std::string platform;
        std::vector<S> servers;
    };
    const Case cases[] = {
        {"xcb", {S::X11}},
        {"wayland", {S::Wayland}},
        {"wayland-egl", {S::Wayland}},
        {"wayland;xcb", {S::Wayland, S::X11}},
        {"xcb:nograb", {S::X11}},
        {"offscreen", {S::NoneNeeded}},
        {"vnc:size=800x600", {S::NoneNeeded}},
        {"", {}},
        {";xcb;", {S::X11}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(serversOf(c.platform), c.servers) << c.platform;
    }
}

// A display number no X server holds on this machine.
std::string unusedDisplay() {
    // The process id spreads the starting point over 700 to 899, so test processes running side by
    // side seldom try the same number. Process 12345 starts at 700 + 145 and gets ":845" if that
    // is free.
    int n = 700 + static_cast<int>(getpid() % 200);
    // Either trace of a server, its lock file or its socket, rules the number out. The number is
    // only looked up, not reserved.
    while (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
           std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
        ++n;
    }
    return ":" + std::to_string(n);
}

// A socket where a Wayland compositor would listen; it accepts nothing, which is enough
// for the question "does something listen there".
class ListeningSocket {
public:
    // A failure does not throw; it leaves listening_ false, so a test has to assert listening()
    // before it relies on the socket.
    explicit ListeningSocket(const std::filesystem::path& path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed address and the byte held back keep sun_path terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        // bind creates the socket file, and listen is tried only if that worked. A failed socket
        // call leaves fd_ at -1, which makes bind fail too.
        listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     listen(fd_, 4) == 0;
    }
    ~ListeningSocket() { close(); }
    // Resetting fd_ makes a second call harmless, so the destructor may follow an explicit close.
    // The socket file stays on disk.
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    [[nodiscard]] bool listening() const { return listening_; }

private:
    int fd_ = -1;
    bool listening_ = false;
};

TEST(DisplayProbe, AnswersOnlyWhereADisplayListens) {
    test::TempDir runtime;
    DisplayEnvironment wayland{"wayland", "", "wayland-velkaro", runtime.path().string(), ""};
    EXPECT_FALSE(displayAnswers(wayland)) << "nothing listens yet";
    {
        // The inner scope bounds the compositor's life: its descriptor is closed at the brace,
        // before the last Wayland question is asked.
        ListeningSocket compositor(runtime.path() / "wayland-velkaro");
        ASSERT_TRUE(compositor.listening());
        EXPECT_TRUE(displayAnswers(wayland));
        DisplayEnvironment absolute = wayland;
        // An absolute WAYLAND_DISPLAY is a complete socket path, so it has to work without a
        // runtime directory; the bare name below cannot be resolved without one.
        absolute.waylandDisplay = (runtime.path() / "wayland-velkaro").string();
        absolute.runtimeDir.clear();
        EXPECT_TRUE(displayAnswers(absolute));
        DisplayEnvironment noRuntimeDir = wayland;
        noRuntimeDir.runtimeDir.clear();
        EXPECT_FALSE(displayAnswers(noRuntimeDir));
    }
    // Closing a Unix socket does not unlink its file, so the test removes it as a departing
    // compositor would.
    std::filesystem::remove(runtime.path() / "wayland-velkaro");
    EXPECT_FALSE(displayAnswers(wayland)) << "the compositor has gone";

    EXPECT_FALSE(displayAnswers({"xcb", unusedDisplay(), "", "", ""}));
    EXPECT_FALSE(displayAnswers({"", "", "", "", ""}));  // Qt would try X11, and no DISPLAY
    EXPECT_TRUE(displayAnswers({"offscreen", "", "", "", ""}));
    // A list falls back as Qt does.
    EXPECT_TRUE(displayAnswers({"xcb;offscreen", unusedDisplay(), "", "", ""}));
}

TEST(DisplayProbe, AnAutostartAsksOnceASecondUntilItsLimit) {
    struct Case {
        int answersAtAsk;  // 0: never
        seconds limit;
        bool found;
        std::size_t sleeps;
    };
    // Every failed ask within the limit costs one sleep. With an answer at ask 4, asks 1 to 3 fail
    // and give three sleeps; a limit of 0 leaves one ask and no sleep.
    const Case cases[] = {
        {1, seconds(30), true, 0},    // there at once: no wait
        {4, seconds(30), true, 3},    // comes after three seconds
        {0, seconds(30), false, 30},  // never: gives up after thirty
        {0, seconds(0), false, 0},    // a start by the user asks once
    };
    for (const auto& c : cases) {
        test::StepClock clock;
        int asked = 0;
        // The count is raised before it is compared, so the first ask is number 1 and a row with 0
        // can never match.
        const bool found =
            waitForDisplay([&] { return ++asked == c.answersAtAsk; }, clock, c.limit);
        EXPECT_EQ(found, c.found) << c.answersAtAsk << " " << c.limit.count();
        EXPECT_EQ(clock.sleeps.size(), c.sleeps) << c.answersAtAsk << " " << c.limit.count();
        for (const auto d : clock.sleeps) {
            EXPECT_EQ(d, seconds(1));
        }
    }
}

TEST(StartWaits, TheTestCapShortensBothWaitsAndNothingElse) {
    struct Case {
        const char* cap;  // nullptr: unset
        seconds display;
        seconds tray;
    };
    // The variable is an upper bound on each wait, not a replacement: "20" lowers the display wait
    // from 30 to 20 but leaves the tray at 15. Zero is a valid cap, while text, negative numbers
    // and trailing letters are ignored.
    const Case cases[] = {
        {nullptr, seconds(30), seconds(15)}, {"1", seconds(1), seconds(1)},
        {"20", seconds(20), seconds(15)},    {"0", seconds(0), seconds(0)},
        {"abc", seconds(30), seconds(15)},   {"-3", seconds(30), seconds(15)},
        {"5s", seconds(30), seconds(15)},
    };
    for (const auto& c : cases) {
        if (c.cap == nullptr) {
            unsetenv("VELKARO_START_WAIT_SECONDS");
        } else {
            setenv("VELKARO_START_WAIT_SECONDS", c.cap, 1);
        }
        const StartWaits waits = StartWaits::fromEnvironment();
        EXPECT_EQ(waits.display, c.display) << (c.cap ? c.cap : "unset");
        EXPECT_EQ(waits.tray, c.tray) << (c.cap ? c.cap : "unset");
    }
    // The environment belongs to the whole process, so the cap is removed before later tests read
    // it.
    unsetenv("VELKARO_START_WAIT_SECONDS");
}

// The real program, with no display it could open.
TEST(NoDisplayStart, SaysSoInOneLineAndExitsOne) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string display;
    };
    // Both cases of the autostart switch are covered, each with a different kind of missing
    // display.
    const Case cases[] = {
        {"no DISPLAY", {}, ""},
        {"DISPLAY pointing nowhere", {}, unusedDisplay()},
        {"autostart, no DISPLAY", {"/i"}, ""},
        {"autostart, DISPLAY pointing nowhere", {"/I"}, unusedDisplay()},
    };
    test::TempDir config;
    for (const auto& c : cases) {
        std::vector<std::string> argv{VELKARO_BINARY_DIR "/src/velkaro"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The empty variables hide the desktop session the tests may run in; an inherited
        // offscreen platform would let the program start. The cap of 1 keeps the autostart rows
        // from waiting the full thirty seconds.
        const test::ProcessResult result = test::runProcess(
            argv,
            {"DISPLAY=" + c.display, "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=",
             "VELKARO_START_WAIT_SECONDS=1", "VELKARO_CONFIG_DIR=" + config.path().string(),
             std::string("LSAN_OPTIONS=suppressions=") + test::kLsanSuppressions});
        EXPECT_EQ(result.exitCode, 1) << c.what << "\n" << result.err;
        // The whole error output is compared, so one extra line, such as a message from Qt, fails
        // the test.
        EXPECT_EQ(result.err, std::string(kNoDisplayMessage) + "\n") << c.what;
        EXPECT_TRUE(result.out.empty()) << c.what;
    }
    // Nothing of the program ran: no settings were written.
    EXPECT_FALSE(std::filesystem::exists(config.path() / "settings.reg"));
}

}  // namespace
}  // namespace velkaro
