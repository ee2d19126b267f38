#pragma once

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace velkaro::ui {

// Runs tasks on the GUI thread for callers on any thread. A blocking call waits until
// its task has run, unless the owner closes first: closing releases every waiting caller
// at once and refuses later calls, so a worker never hangs on a window that is going away.
class GuiThreadCall {
public:
    explicit GuiThreadCall(QObject* context);
    ~GuiThreadCall();
    GuiThreadCall(const GuiThreadCall&) = delete;
    GuiThreadCall& operator=(const GuiThreadCall&) = delete;

    // True when the task ran; false when closed before it could.
    bool callAndWait(const std::function<void()>& task);
    // Runs the task later on the GUI thread (even when called there); dropped once closed.
    void post(std::function<void()> task);
    // Runs at once when on the GUI thread, else like post(): keeps call order either way.
    void run(std::function<void()> task);
    void close();
    [[nodiscard]] bool closed() const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        bool closed = false;
    };
    [[nodiscard]] bool onGuiThread() const;

    QPointer<QObject> context_;
    std::shared_ptr<State> state_;
};

}  // namespace velkaro::ui
