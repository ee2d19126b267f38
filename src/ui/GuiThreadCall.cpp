/*
 * Hands tasks to the thread of a context object through Qt's event queue. callAndWait() blocks on
 * a condition variable until its task is done, post() returns right away, and run() chooses
 * between a direct call and post(). All of them obey the closed flag in State, which close() sets
 * before it wakes the waiters.
 */
#include "ui/GuiThreadCall.h"

#include <QMetaObject>
#include <QThread>

namespace velkaro::ui {

GuiThreadCall::GuiThreadCall(QObject* context)
    : context_(context), state_(std::make_shared<State>()) {}

GuiThreadCall::~GuiThreadCall() {
    close();
}

bool GuiThreadCall::onGuiThread() const {
    return context_ != nullptr && QThread::currentThread() == context_->thread();
}

bool GuiThreadCall::closed() const {
    std::lock_guard lock(state_->mutex);
    return state_->closed;
}

void GuiThreadCall::close() {
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
    }
    state_->cv.notify_all();
}

bool GuiThreadCall::callAndWait(const std::function<void()>& task) {
    if (closed() || context_ == nullptr) {
        return false;
    }
    // Queueing here and then waiting would block the very thread that has to run the task, so it
    // is called directly.
    if (onGuiThread()) {
        task();
        return true;
    }
    // A waiter released by close() can return before the queued lambda runs, so the lambda shares
    // ownership of the state and both flags.
    auto state = state_;
    auto done = std::make_shared<bool>(false);
    auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        context_.data(),
        [state, done, ran, task] {
            bool skip = false;
            {
                std::lock_guard lock(state->mutex);
                skip = state->closed;
            }
            if (!skip) {
                task();
                *ran = true;
            }
            {
                std::lock_guard lock(state->mutex);
                *done = true;
            }
            state->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    // Callers share one condition variable and wake each other, so each checks its own done flag
    // again.
    state->cv.wait(lock, [&] { return *done || state->closed; });
    return *done && *ran;
}

void GuiThreadCall::post(std::function<void()> task) {
    if (closed() || context_ == nullptr) {
        return;
    }
    auto state = state_;
    QMetaObject::invokeMethod(
        context_.data(),
        [state, task = std::move(task)] {
            {
                std::lock_guard lock(state->mutex);
                // close() may have come between queueing and delivery, hence this second check.
                if (state->closed) {
                    return;
                }
            }
            task();
        },
        Qt::QueuedConnection);
}

void GuiThreadCall::run(std::function<void()> task) {
    if (onGuiThread()) {
        if (!closed()) {
            task();
        }
        return;
    }
    post(std::move(task));
}

}  // namespace velkaro::ui
