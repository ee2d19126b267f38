/*
 * Keeps a sorted list of strings and the index of one selected item, so that the selection stays
 * on the same text while items come and go. Each method here holds the one mutex for its whole
 * body, so a single call is atomic but a sequence of calls is not: an index from findPrefix()
 * holds only until the next change. contents() copies the items and the selection under one lock,
 * so the two agree.
 */
#include "monitor/BoxModel.h"

#include <algorithm>

#include "base/InstanceOrder.h"
#include "platform/text/NoCase.h"

namespace velkaro {

void BoxModel::clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
    selected_ = -1;
}

void BoxModel::add(std::string item) {
    std::lock_guard lock(mutex_);
    const bool hadSelection = selected_ >= 0;
    // upper_bound places an equal item after those already there.
    auto at = std::upper_bound(items_.begin(), items_.end(), item, instanceLess);
    const auto index = static_cast<int>(at - items_.begin());
    items_.insert(at, std::move(item));
    // An item landing at or before the selected row pushes it down: with row 1 selected, an insert
    // at 1 makes it row 2.
    if (hadSelection && index <= selected_) {
        ++selected_;
    }
}

std::optional<int> BoxModel::findPrefix(std::string_view prefix) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (startsWithNoCase(items_[i], prefix)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

void BoxModel::removeAt(int index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        return;
    }
    items_.erase(items_.begin() + index);
    // With row 3 selected, removing row 1 moves the selection to 2, and removing row 3 itself
    // leaves nothing selected.
    if (selected_ == index) {
        selected_ = -1;
    } else if (selected_ > index) {
        --selected_;
    }
}

void BoxModel::select(std::optional<int> index) {
    std::lock_guard lock(mutex_);
    // An index outside the list clears the selection, which keeps selected_ at -1 or a valid row;
    // selectedText() relies on that when it indexes without a bounds check.
    selected_ = (index && *index >= 0 && *index < static_cast<int>(items_.size())) ? *index : -1;
}

int BoxModel::size() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
}

std::optional<std::string> BoxModel::selectedText() const {
    std::lock_guard lock(mutex_);
    if (selected_ < 0) {
        return std::nullopt;
    }
    return items_[static_cast<std::size_t>(selected_)];
}

std::optional<std::string> BoxModel::itemAt(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        return std::nullopt;
    }
    return items_[static_cast<std::size_t>(index)];
}

BoxContents BoxModel::contents() const {
    std::lock_guard lock(mutex_);
    return BoxContents{items_, selected_};
}

}  // namespace velkaro
