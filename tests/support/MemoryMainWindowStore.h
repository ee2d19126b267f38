/*
 * Holds the window's history, placement and close-button choice in members instead of a file, so
 * they last only as long as the object. Every access takes the same mutex, so a test can look at
 * the values while another thread uses the store.
 */
#pragma once

#include <mutex>

#include "monitor/gui/MainWindowStore.h"

namespace velkaro {

// A store kept in memory: for a window that must not touch the settings file.
class MemoryMainWindowStore final : public MainWindowStore {
public:
    std::vector<std::string> readHistory() override {
        std::lock_guard lock(mutex_);
        return history_;
    }
    // Replaces the whole list. A write of unchanged items counts as well, so a test can detect
    // needless writes.
    void writeHistory(const std::vector<std::string>& items) override {
        std::lock_guard lock(mutex_);
        history_ = items;
        ++historyWrites_;
    }
    WindowPlacement readPlacement() override {
        std::lock_guard lock(mutex_);
        return placement_;
    }
    void writePlacement(const WindowPlacement& placement) override {
        std::lock_guard lock(mutex_);
        placement_ = placement;
    }
    [[nodiscard]] bool xButtonQuit() const override {
        std::lock_guard lock(mutex_);
        return xButtonQuit_;
    }
    // Not part of the interface: the test uses it to choose what xButtonQuit answers.
    void setXButtonQuit(bool on) {
        std::lock_guard lock(mutex_);
        xButtonQuit_ = on;
    }
    [[nodiscard]] int historyWrites() const {
        std::lock_guard lock(mutex_);
        return historyWrites_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> history_;
    WindowPlacement placement_;
    bool xButtonQuit_ = false;
    int historyWrites_ = 0;
};

}  // namespace velkaro
