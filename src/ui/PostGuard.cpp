#include "ui/PostGuard.h"

#include <QMetaObject>

namespace velkaro::ui {

std::shared_ptr<PostGuard> PostGuard::create(QObject* target) {
    return std::shared_ptr<PostGuard>(new PostGuard(target));
}

void PostGuard::post(std::function<void()> task) {
    // The lock keeps the target alive while the task is queued: it disconnects, under the
    // same lock, before it is destroyed, and Qt drops what is queued for a destroyed object.
    std::lock_guard lock(mutex_);
    if (target_ == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(
        target_,
        [self = shared_from_this(), task = std::move(task)] {
            if (self->connected()) {
                task();
            }
        },
        Qt::QueuedConnection);
}

void PostGuard::disconnect() {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
}

bool PostGuard::connected() const {
    std::lock_guard lock(mutex_);
    return target_ != nullptr;
}

}  // namespace velkaro::ui
