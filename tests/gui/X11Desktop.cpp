/*
 * Queries and steers the windows of a started program over an xcb connection of its own. The
 * constructor connects and picks the root window; searches walk the tree below it and match
 * windows by process id, class and title. Each query waits for its reply, and a failed one becomes
 * an empty result such as 0, false or nullopt. Requests to the window manager go out as messages
 * to the root window and return before it has acted, so a caller has to wait for the effect.
 */
#include "gui/X11Desktop.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace velkaro::test {
namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb allocates replies with malloc, hence std::free. A failed request gives a null reply, so test
// the result before use.
template <typename Reply>
Owned<Reply> own(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

constexpr std::uint32_t kWmChangeStateIconic = 3;
constexpr std::uint32_t kSourcePager = 2;  // _NET_ACTIVE_WINDOW from a task bar

}  // namespace

X11Desktop::X11Desktop() {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    // xcb_connect does not return null on failure, and even a failed connection must be
    // disconnected to release it.
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // xcb_connect stored the display's screen number: for ":0.1" it is 1, so the iterator moves
    // one step.
    for (int i = 0; i < screen; ++i) {
        xcb_screen_next(&it);
    }
    root_ = it.data->root;
}

X11Desktop::~X11Desktop() {
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
}

std::uint32_t X11Desktop::atom(const char* name) {
    // The 0 means "create if missing", so a result of 0 means that the request failed, not that
    // the name is unknown.
    auto reply = own(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : 0;
}

std::optional<std::vector<std::uint32_t>> X11Desktop::cardinals(Window window,
                                                                std::uint32_t property) {
    auto reply = own(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_ANY, 0, 64),
        nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32) {
        return std::nullopt;
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 8 bytes give 2 values. A property without data gives an empty
    // vector, not nullopt, so callers check both.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(values, values + count);
}

// WM_NAME: Qt gives the tray icon's window the program's name in _NET_WM_NAME only.
QString X11Desktop::title(Window window) {
    auto reply = own(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return {};
    }
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

// Qt's leader window has the program's title too, but no WM_CLASS.
bool X11Desktop::hasClass(Window window) {
    auto reply = own(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
        nullptr));
    // A WM_CLASS of another type than STRING comes back with its real type but no data, which the
    // length check turns down.
    return reply && reply->type != XCB_ATOM_NONE && xcb_get_property_value_length(reply.get()) > 0;
}

// Walks the whole tree, because a window manager may put a program's window inside a frame, below
// the root's direct children. The root itself is not listed. A window that vanishes during the
// walk gives no reply and is skipped.
std::vector<X11Desktop::Window> X11Desktop::allWindows() {
    std::vector<Window> out;
    std::vector<Window> todo{root_};
    while (!todo.empty()) {
        const Window w = todo.back();
        todo.pop_back();
        auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, w), nullptr));
        if (!tree) {
            continue;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            out.push_back(children[i]);
            todo.push_back(children[i]);
        }
    }
    return out;
}

X11Desktop::Window X11Desktop::parentOf(Window window) {
    auto tree =
        own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    return tree ? tree->parent : 0;
}

bool X11Desktop::windowManagerRunning() {
    return cardinals(root_, atom("_NET_SUPPORTING_WM_CHECK")).has_value();
}

bool X11Desktop::trayRunning() {
    auto reply = own(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom("_NET_SYSTEM_TRAY_S0")), nullptr));
    return reply && reply->owner != 0;
}

X11Desktop::Window X11Desktop::findWindow(pid_t pid, const QString& wanted) {
    const std::uint32_t pidAtom = atom("_NET_WM_PID");
    for (const Window w : allWindows()) {
        const auto owner = cardinals(w, pidAtom);
        if (owner && !owner->empty() && static_cast<pid_t>(owner->front()) == pid && hasClass(w) &&
            title(w) == wanted) {
            return w;
        }
    }
    return 0;
}

// An icon counts once it is viewable and sits inside another window; while its parent is still the
// root, the result is 0.
X11Desktop::Window X11Desktop::findTrayIcon(pid_t pid) {
    const std::uint32_t pidAtom = atom("_NET_WM_PID");
    for (const Window w : allWindows()) {
        const auto owner = cardinals(w, pidAtom);
        if (owner && !owner->empty() && static_cast<pid_t>(owner->front()) == pid && hasClass(w) &&
            title(w).isEmpty() && mapped(w) && parentOf(w) != root_) {
            return w;
        }
    }
    return 0;
}

X11Desktop::WmState X11Desktop::wmState(Window window) {
    const auto state = cardinals(window, atom("WM_STATE"));
    if (!state || state->empty()) {
        return WmState::Withdrawn;
    }
    return static_cast<WmState>(state->front());
}

bool X11Desktop::mapped(Window window) {
    auto reply = own(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    // Viewable needs all ancestors mapped too, so a mapped window in an unmapped frame gives
    // false.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

QPoint X11Desktop::frameCorner(Window window) {
    Window top = window;
    // Climbs to the ancestor directly below the root, whose position is therefore in root
    // coordinates.
    for (Window parent = parentOf(top); parent != 0 && parent != root_; parent = parentOf(top)) {
        top = parent;
    }
    auto geometry =
        own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, top), nullptr));
    return geometry ? QPoint(geometry->x, geometry->y) : QPoint();
}

void X11Desktop::sendToRoot(Window window, std::uint32_t type, const std::uint32_t (&data)[5]) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::memcpy(event.data.data32, data, sizeof(data));
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // No reply is awaited here, so without the flush the event could stay in the output buffer.
    xcb_flush(connection_);
}

void X11Desktop::requestMinimise(Window window) {
    sendToRoot(window, atom("WM_CHANGE_STATE"), {kWmChangeStateIconic, 0, 0, 0, 0});
}

// The time comes before the source here; _NET_ACTIVE_WINDOW takes them the other way round.
void X11Desktop::requestClose(Window window) {
    sendToRoot(window, atom("_NET_CLOSE_WINDOW"), {XCB_CURRENT_TIME, kSourcePager, 0, 0, 0});
}

void X11Desktop::requestActivate(Window window) {
    sendToRoot(window, atom("_NET_ACTIVE_WINDOW"), {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
}

// The flags add up to 1 + 256 + 512 + 8192 = 8961. The width and height bits stay clear, so the
// two trailing zeros do not resize the window.
void X11Desktop::requestMove(Window window, QPoint corner) {
    // Gravity 1 (north-west) places the frame's corner; flags: x and y given, from a pager.
    const std::uint32_t flags = 1U | (1U << 8) | (1U << 9) | (kSourcePager << 12);
    sendToRoot(window, atom("_NET_MOVERESIZE_WINDOW"),
               {flags, static_cast<std::uint32_t>(corner.x()),
                static_cast<std::uint32_t>(corner.y()), 0, 0});
}

}  // namespace velkaro::test
