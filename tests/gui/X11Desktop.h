#pragma once

#include <sys/types.h>

#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace velkaro::test {

// The X display as a window manager's client sees it, for tests that check what is on
// screen rather than what the program believes: a window's ICCCM state, whether it is
// mapped, where its frame is; and the requests a person makes through the window
// manager (minimise, close, move, a click in the task bar).
class X11Desktop {
public:
    enum class WmState { Withdrawn = 0, Normal = 1, Iconic = 3 };
    using Window = std::uint32_t;

    X11Desktop();  // connects to $DISPLAY
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    [[nodiscard]] bool connected() const { return connection_ != nullptr; }
    // A window manager announces itself with _NET_SUPPORTING_WM_CHECK on the root window.
    [[nodiscard]] bool windowManagerRunning();
    // A system tray owns the selection _NET_SYSTEM_TRAY_S0.
    [[nodiscard]] bool trayRunning();

    // The top-level window of process `pid` whose WM_NAME is `title` (the main window:
    // "Velkaro"), or 0; the windows of a process carry its pid in _NET_WM_PID.
    [[nodiscard]] Window findWindow(pid_t pid, const QString& title);
    // The process's tray icon: its untitled window docked in the tray, or 0.
    [[nodiscard]] Window findTrayIcon(pid_t pid);

    // WM_STATE as the window manager set it; Withdrawn when there is none.
    [[nodiscard]] WmState wmState(Window window);
    [[nodiscard]] bool mapped(Window window);
    // Where the window's frame is (the window itself when it has none): the corner the
    // program stores as HorizPos and VertPos.
    [[nodiscard]] QPoint frameCorner(Window window);

    // What the window's title-bar buttons and a task bar ask of the window manager.
    void requestMinimise(Window window);
    void requestClose(Window window);
    void requestActivate(Window window);
    void requestMove(Window window, QPoint frameCorner);

private:
    std::uint32_t atom(const char* name);
    std::optional<std::vector<std::uint32_t>> cardinals(Window window, std::uint32_t property);
    QString title(Window window);
    bool hasClass(Window window);
    std::vector<Window> allWindows();
    Window parentOf(Window window);
    void sendToRoot(Window window, std::uint32_t type, const std::uint32_t (&data)[5]);

    xcb_connection_t* connection_ = nullptr;
    Window root_ = 0;
};

}  // namespace velkaro::test
