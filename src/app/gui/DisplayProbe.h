#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace velkaro {

class Clock;

// Qt ends the process (SIGABRT) inside QApplication's constructor when it cannot open a
// display, and that cannot be caught. So the desktop program asks the display itself
// first, and says in one line what is wrong.
inline constexpr const char* kNoDisplayMessage =
    "velkaro: no display to open (DISPLAY or WAYLAND_DISPLAY); velkaro-cli works without one";

// What decides the display Qt opens, read from the environment.
struct DisplayEnvironment {
    std::string platform;        // QT_QPA_PLATFORM
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string runtimeDir;      // XDG_RUNTIME_DIR
    std::string sessionType;     // XDG_SESSION_TYPE
    static DisplayEnvironment current();
};

// The platform the program sets when the operator set none: on a Wayland session "xcb"
// (XWayland) when it offers one, since exact window placement and a bar at the top of the
// screen need X11, else "wayland". Empty: Qt's own choice (X11) stands.
std::string platformToChoose(const DisplayEnvironment& env);

enum class DisplayServer { X11, Wayland, NoneNeeded };
// The display servers the platform (a Qt list "a;b", each "name:options") may open;
// platforms such as offscreen or vnc need none.
std::vector<DisplayServer> serversOf(const std::string& platform);

// Whether the display the environment names accepts a connection now.
bool displayAnswers(const DisplayEnvironment& env);

// Asks `answers` now and then once a second through `clock` until it holds or `limit`
// has passed.
bool waitForDisplay(const std::function<bool()>& answers, Clock& clock, std::chrono::seconds limit);

// What main() runs before QApplication: sets the chosen platform, then asks the display,
// waiting up to `limit` for it. false: there is none; the caller prints the message.
bool prepareDisplay(std::chrono::seconds limit);

}  // namespace velkaro
