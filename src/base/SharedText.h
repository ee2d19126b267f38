#pragma once

#include <mutex>
#include <string>

namespace velkaro {

// A text that one thread replaces while others read it: every read is a whole copy.
class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string text) : text_(std::move(text)) {}
    SharedText(const SharedText&) = delete;
    SharedText& operator=(const SharedText&) = delete;

    [[nodiscard]] std::string get() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void set(std::string text) {
        std::lock_guard lock(mutex_);
        text_.swap(text);
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

}  // namespace velkaro
