#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

#include "app/InstanceLock.h"

namespace velkaro {

// Decides whether this start is the first instance for the user (the kernel's advisory
// locks of InstanceLock) and lets a second start ask the first, over a local socket in
// the same private folder, to bring its window to the front.
class CInstanceChecker final : public QObject {
    Q_OBJECT
public:
    enum class Activation { Shown, LeftInTray, NoAnswer };

    static constexpr const char* kSocketFile = "velkaro.socket";

    explicit CInstanceChecker(std::filesystem::path folder);

    // Waits (bounded) while another instance is starting.
    void lockStartup();
    [[nodiscard]] bool previousInstanceRunning() const { return lock_.previousInstanceRunning(); }
    // Asks the first instance to come to the front.
    Activation activatePreviousInstance(int timeoutMs = 3000);
    // Becomes the first instance unless one runs: takes the instance lock, listens for
    // later starts (each runs `bringToFront`, which says whether the window came up) and
    // releases the start-up lock. False, doing nothing more, when another instance runs.
    bool publishFirstInstance(std::function<bool()> bringToFront);
    void releaseStartupLock() { lock_.releaseStartupLock(); }

    [[nodiscard]] QString socketPath() const;
    [[nodiscard]] bool listening() const { return server_.isListening(); }

private:
    void onNewConnection();

    InstanceLock lock_;
    QLocalServer server_;
    std::function<bool()> bringToFront_;
};

}  // namespace velkaro
