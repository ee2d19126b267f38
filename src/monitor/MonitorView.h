#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace velkaro {

// The three instance boxes of the main window.
enum class InstanceBox { Processor, Disk, Network };

// What a drop-down list shows: its items (already in the order to show) and the selected
// row (-1 for none).
struct BoxContents {
    std::vector<std::string> items;
    int selected = -1;
    friend bool operator==(const BoxContents&, const BoxContents&) = default;
};

// Which parts of the display are enabled after a connection.
struct DisplayEnabling {
    bool hasNetwork = false;
    bool top10Active = false;
};

// Texts of the information labels, formed once per connection.
struct HostInformationTexts {
    std::string boot;           // 1005 "%s (%s)" with boot date and time
    bool haveRegistry = false;  // false: the three labels below stay empty
    std::string windows;        // 1327
    std::string installed;      // 1328
    std::string bios;           // 1329
};

// One presented sample, as texts for the value labels.
struct SamplePresentation {
    std::string uptime;                   // 1326
    std::string cpuLoad;                  // 1015
    std::string processes;                // 1016
    std::string threads;                  // 1017
    std::string memUsed;                  // 1007
    std::string memPages;                 // 1008
    std::string memPagefile;              // 1009
    std::string diskRead;                 // 1020 "%d (%d%%)"
    std::string diskWrite;                // 1021 "%d (%d%%)"
    std::string diskTotal;                // 1032
    bool hasNetwork = false;              // the three network labels are written only when true
    std::string netReceive;               // 1022
    std::string netSend;                  // 1024
    std::string netTotal;                 // 1197
    bool withTop10 = false;               // false: the Top 10 box and rows are disabled and emptied
    std::vector<std::string> top10Names;  // at most 10
    std::vector<std::string> top10Values;  // as many as names
};

// What the connection and sampling threads do to the main window. The desktop program
// implements it with queued calls onto its GUI thread (no worker thread touches a widget);
// the command line implements it with plain output. All calls may come from any thread.
class MonitorView {
public:
    virtual ~MonitorView() = default;

    virtual void showStatus(const std::string& text) = 0;    // status label 1006
    virtual void setConnectEnabled(bool enabled) = 0;        // 1027 and 1026 together
    virtual void showHostText(const std::string& text) = 0;  // the host box's text
    // Empties the instance boxes, disables and empties every display label and the
    // Top 10 box (the engine sets the tray tooltip and MonitorState itself).
    virtual void clearDisplay() = 0;
    virtual void showInstanceBox(InstanceBox box, const BoxContents& contents) = 0;
    virtual void showTop10Box(const BoxContents& contents) = 0;
    virtual void enableDisplay(const DisplayEnabling& enabling) = 0;
    virtual void showHostInformation(const HostInformationTexts& texts) = 0;
    virtual void showCountdown(const std::string& text) = 0;  // 1011
    // Synchronous: returns once the sample is shown. A closing view returns at once.
    virtual void presentSample(const SamplePresentation& sample) = 0;
    // A connection was set up: add the host to the history (unless there, case ignored)
    // and save it. The command line keeps no history.
    virtual void rememberHost(const std::string& host) = 0;
    // True while the window is hidden in the tray.
    [[nodiscard]] virtual bool iconized() const = 0;
    // Runs `task` later on the view's own thread (the posted messages of the window).
    virtual void post(std::function<void()> task) = 0;
};

}  // namespace velkaro
