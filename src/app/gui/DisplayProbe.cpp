/*
 * Finds out whether a display accepts connections before Qt tries to open one. prepareDisplay sets
 * QT_QPA_PLATFORM where platformToChoose names a platform, then has waitForDisplay poll
 * displayAnswers, which turns the platform into a list of servers and tries them in turn. The
 * environment is the only state the steps share, so the variable has to be set before the polling,
 * which reads it afresh each time.
 */
#include "app/gui/DisplayProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/time/SystemClock.h"
#include "ui/XcbLibrary.h"

namespace velkaro {
namespace {

constexpr auto kPollDelay = std::chrono::seconds(1);

// An unset variable and an empty one both come out as an empty string, so the rest tests only for
// empty.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

bool waylandSession(const DisplayEnvironment& env) {
    return !env.waylandDisplay.empty() || env.sessionType == "wayland";
}

// The platform Qt will use: the operator's, ours, or Qt's default.
std::string effectivePlatform(const DisplayEnvironment& env) {
    if (!env.platform.empty()) {
        return env.platform;
    }
    const std::string chosen = platformToChoose(env);
    return chosen.empty() ? std::string("xcb") : chosen;
}

bool xServerAnswers(const std::string& display) {
    if (display.empty()) {
        return false;
    }
    const ui::XcbLibrary xcb;
    return xcb.serverAnswers(display.c_str());
}

// A Wayland compositor listens on $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ("wayland-0" when
// unset), or on the absolute path WAYLAND_DISPLAY gives.
bool compositorAnswers(const DisplayEnvironment& env) {
    const std::string name = env.waylandDisplay.empty() ? "wayland-0" : env.waylandDisplay;
    std::string path = name;
    // A relative name needs the runtime directory: "wayland-1" with "/run/user/1000" gives
    // "/run/user/1000/wayland-1".
    if (name.front() != '/') {
        if (env.runtimeDir.empty()) {
            return false;
        }
        path = env.runtimeDir + "/" + name;
    }
    sockaddr_un address{};
    // The terminating zero must fit too: with the 108 bytes Linux gives sun_path, 107 characters
    // is the longest path that passes.
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Connecting is the whole test and nothing is sent; a socket file whose listener is gone
    // refuses the connection.
    const bool answers =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return answers;
}

}  // namespace

DisplayEnvironment DisplayEnvironment::current() {
    return {environment("QT_QPA_PLATFORM"), environment("DISPLAY"), environment("WAYLAND_DISPLAY"),
            environment("XDG_RUNTIME_DIR"), environment("XDG_SESSION_TYPE")};
}

std::string platformToChoose(const DisplayEnvironment& env) {
    if (!env.platform.empty() || !waylandSession(env)) {
        return {};
    }
    return env.display.empty() ? "wayland" : "xcb";
}

std::vector<DisplayServer> serversOf(const std::string& platform) {
    std::vector<DisplayServer> servers;
    std::string_view rest = platform;
    // "wayland;xcb:opt" gives Wayland, then X11 once the part from the colon on is cut off. Empty
    // entries are skipped, so ";" gives an empty list and displayAnswers returns false.
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (name.empty()) {
            continue;
        }
        if (name == "xcb") {
            servers.push_back(DisplayServer::X11);
        } else if (name.substr(0, 7) == "wayland") {
            servers.push_back(DisplayServer::Wayland);
        } else {
            servers.push_back(DisplayServer::NoneNeeded);
        }
    }
    return servers;
}

bool displayAnswers(const DisplayEnvironment& env) {
    for (const DisplayServer server : serversOf(effectivePlatform(env))) {
        switch (server) {
            case DisplayServer::X11:
                if (xServerAnswers(env.display)) {
                    return true;
                }
                break;
            case DisplayServer::Wayland:
                if (compositorAnswers(env)) {
                    return true;
                }
                break;
            case DisplayServer::NoneNeeded:
                return true;
        }
    }
    return false;
}

bool waitForDisplay(const std::function<bool()>& answers, Clock& clock,
                    std::chrono::seconds limit) {
    const Clock::SteadyTime deadline = clock.steadyNow() + limit;
    while (!answers()) {
        // The deadline is checked after asking, so a limit of 0 still asks once. A sleep begun
        // just before the deadline runs its full second and is followed by one last question.
        if (clock.steadyNow() >= deadline) {
            return false;
        }
        clock.sleepFor(kPollDelay, {});
    }
    return true;
}

bool prepareDisplay(std::chrono::seconds limit) {
    const DisplayEnvironment env = DisplayEnvironment::current();
    if (const std::string chosen = platformToChoose(env); !chosen.empty()) {
        // The 1 overwrites: the variable may exist but be empty, which platformToChoose treats as
        // unset, and with 0 that empty value would stay.
        setenv("QT_QPA_PLATFORM", chosen.c_str(), 1);
    }
    SystemClock clock;
    return waitForDisplay([] { return displayAnswers(DisplayEnvironment::current()); }, clock,
                          limit);
}

}  // namespace velkaro
