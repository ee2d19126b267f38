#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>

namespace velkaro {

// The request threads of one dialog. Each job runs on a thread of its own and hands its
// result to the dialog on the GUI thread, but only while that dialog is open: closing
// asks the jobs to stop, never waits for them, and drops whatever they bring later. The
// results of one dialog's jobs therefore never reach another dialog.
class DialogWorker {
public:
    DialogWorker() : state_(std::make_shared<State>()) {}
    ~DialogWorker() { close(); }
    DialogWorker(const DialogWorker&) = delete;
    DialogWorker& operator=(const DialogWorker&) = delete;

    // `job` runs on its thread and must own everything it uses; `deliver` runs on the
    // GUI thread while the dialog is open.
    template <typename Result>
    void start(std::function<Result(std::stop_token)> job, std::function<void(Result)> deliver) {
        std::shared_ptr<State> state = state_;
        ++state->started;
        std::thread([state, job = std::move(job), deliver = std::move(deliver)] {
            Result result = job(state->stop.get_token());
            if (QCoreApplication* app = QCoreApplication::instance(); app && !state->closed) {
                QMetaObject::invokeMethod(
                    app,
                    [state, deliver, result = std::move(result)] {
                        if (!state->closed) {
                            deliver(result);
                        }
                    },
                    Qt::QueuedConnection);
            }
            ++state->finished;
        }).detach();
    }

    // Called on the GUI thread when the dialog closes.
    void close() {
        state_->closed = true;
        state_->stop.request_stop();
    }

    // Whether every job started has ended (its result handed over or dropped).
    [[nodiscard]] bool idle() const { return state_->finished.load() == state_->started.load(); }

private:
    struct State {
        std::atomic<bool> closed{false};
        std::atomic<int> started{0};
        std::atomic<int> finished{0};
        std::stop_source stop;
    };
    std::shared_ptr<State> state_;
};

}  // namespace velkaro
