#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

namespace velkaro {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the GUI thread, so that a program
// asked to end by its session or a terminal ends as by Exit (placement saved, "Log ended"
// written). One per process.
class QuitOnSignal final : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(std::function<void()> onSignal);
    ~QuitOnSignal() override;
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

private:
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace velkaro
