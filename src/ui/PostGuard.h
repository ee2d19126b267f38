#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

namespace velkaro::ui {

// How a worker thread reaches a window that may close before the worker ends. The window
// and its worker share the guard; the window disconnects it when it wants no more news
// (the operator cancelled, or the window is going away), and from then on every post is
// dropped, those already queued included. The window never waits for the worker.
class PostGuard final : public std::enable_shared_from_this<PostGuard> {
public:
    // `target` is the window; its thread runs the posted tasks.
    static std::shared_ptr<PostGuard> create(QObject* target);

    // From any thread: runs the task later on the target's thread, unless disconnected by then.
    void post(std::function<void()> task);
    // On the target's thread, at the latest in the target's destructor.
    void disconnect();
    [[nodiscard]] bool connected() const;

private:
    explicit PostGuard(QObject* target) : target_(target) {}

    mutable std::mutex mutex_;
    QObject* target_;  // null once disconnected
};

}  // namespace velkaro::ui
