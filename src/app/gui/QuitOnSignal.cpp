/*
 * Carries a signal out of its handler into the Qt event loop through a socket pair. The handler
 * writes a byte to one end; the notifier watches the other, drains it and runs the callback. The
 * pair is shared by the whole process, so a second instance would overwrite the first one's
 * descriptors.
 */
#include "app/gui/QuitOnSignal.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace velkaro {
namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: wake the GUI thread.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

QuitOnSignal::QuitOnSignal(std::function<void()> handler) : onSignal_(std::move(handler)) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        // Without the pair no handler is installed, and the signals keep their previous action.
        return;
    }
    // With a full buffer the handler's write fails instead of blocking; the bytes already queued
    // still wake the notifier.
    fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Takes up to 16 queued signals at once, so a burst can end in a single call.
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], buffer, sizeof buffer);
        if (onSignal_) {
            onSignal_();
        }
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(sig, &action, nullptr);
    }
}

QuitOnSignal::~QuitOnSignal() {
    // Goes before the closing below, or a late signal would write to a closed or reused
    // descriptor.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(sig, SIG_DFL);
    }
    for (int& fd : signalPipe) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
}

}  // namespace velkaro
