#pragma once

#include <functional>
#include <string>

#include "monitor/MonitorView.h"
#include "monitor/PostedMessages.h"

namespace velkaro {

class AppSettings;
class BoxModels;
class Clock;
class ConnectionCounters;
class EventLog;
class MonitorState;
class MonitorThreads;
class RegistryStore;
class RemoteRegistry;
class TrayNotices;
struct BootTexts;

// The main window's side of a connection: the connection result that a monitoring thread
// posts and its handler, the round-robin's messages, the host list switched on or off, and
// the clearing of the display that connections and lost hosts share.
class ConnectionControl {
public:
    struct Deps {
        MonitorView& view;
        MonitorState& state;
        Clock& clock;
        EventLog& log;
        TrayNotices& tray;
        const AppSettings& settings;
        RegistryStore& store;
        RemoteRegistry* remoteRegistry;
        BoxModels& boxes;
        MonitorThreads& threads;
        const ConnectionCounters& counters;
        std::function<void(const std::string& hostText)> startConnection;
    };

    explicit ConnectionControl(Deps deps) : d_(std::move(deps)) {}

    // From a monitoring thread: the window's thread runs onConnectionResult later.
    void postResult(ConnectionResult result);
    // Empties the instance boxes and the display and resets the tray tooltip; the host is
    // forgotten unless a newer connection has already asked the loop to stop.
    void clearDisplay();

    // --- on the view's thread ---
    void onConnectionResult(ConnectionResult result);
    // A count-down shows the seconds left; a connect request is ignored unless the
    // connection state is Ready.
    void onRoundRobin(RoundRobinMessage kind, int seconds, const std::string& currentText);
    void hostListChanged(bool before, bool after);

private:
    void showConnectedHost(const std::string& address);
    HostInformationTexts hostInformation(const std::string& address, const BootTexts& boot);

    Deps d_;
};

}  // namespace velkaro
