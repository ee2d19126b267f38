/*
 * Keeps one current stop token per thread; scopes nest, so they must end in reverse order of their
 * creation.
 */
#include "platform/time/ThreadStop.h"

#include <utility>

namespace velkaro {

namespace {
thread_local std::stop_token current;
}  // namespace

ThreadStopScope::ThreadStopScope(std::stop_token stop) : previous_(std::exchange(current, stop)) {}

ThreadStopScope::~ThreadStopScope() {
    current = std::move(previous_);
}

std::stop_token currentThreadStop() {
    return current;
}

}  // namespace velkaro
