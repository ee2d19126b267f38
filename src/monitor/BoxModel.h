#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/MonitorView.h"

namespace velkaro {

// A drop-down list's items kept in the instance order (numbers by value, the rest without
// regard to case), with a selection; searches for an item beginning with a text ignore
// case, as the window's boxes do. Safe to use
// from the monitoring thread and the window's thread.
class BoxModel {
public:
    void clear();
    void add(std::string item);
    // Index of the first item beginning with `prefix` (case ignored), or nullopt.
    [[nodiscard]] std::optional<int> findPrefix(std::string_view prefix) const;
    [[nodiscard]] bool containsPrefix(std::string_view prefix) const {
        return findPrefix(prefix).has_value();
    }
    void removeAt(int index);
    void select(std::optional<int> index);
    [[nodiscard]] int size() const;
    [[nodiscard]] std::optional<std::string> selectedText() const;
    [[nodiscard]] std::optional<std::string> itemAt(int index) const;
    [[nodiscard]] BoxContents contents() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> items_;
    int selected_ = -1;
};

}  // namespace velkaro
