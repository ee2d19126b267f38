#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace velkaro::perf {

// Values by process id, in a vector sorted by pid. /proc lists processes in pid order, so
// filling the map from a listing only appends, a look-up is a binary search, and a few
// hundred processes cost one allocation instead of one each (and one free at the end).
// Inserting or erasing in the middle moves the entries after it: a process that starts
// or ends, a few a cycle. Pointers into the map last until the next insertion or erasure.
// A look-up remembers where it ended, so the map is used under its owner's lock like any
// other of its members, look-ups included.
template <typename T>
class PidMap {
public:
    using Entry = std::pair<int, T>;

    [[nodiscard]] T* find(int pid) {
        const std::size_t at = indexOf(pid);
        return at < entries_.size() && entries_[at].first == pid ? &entries_[at].second : nullptr;
    }
    [[nodiscard]] const T* find(int pid) const {
        const std::size_t at = indexOf(pid);
        return at < entries_.size() && entries_[at].first == pid ? &entries_[at].second : nullptr;
    }
    // The value of `pid`, value-initialised when it was not there.
    T& operator[](int pid) {
        if (entries_.empty() || entries_.back().first < pid) {
            return entries_.emplace_back(pid, T{}).second;
        }
        const std::size_t at = indexOf(pid);
        if (entries_[at].first == pid) return entries_[at].second;
        return entries_.emplace(entries_.begin() + static_cast<std::ptrdiff_t>(at), pid, T{})
            ->second;
    }
    void erase(int pid) {
        const std::size_t at = indexOf(pid);
        if (at < entries_.size() && entries_[at].first == pid) {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    // Erases, in one pass, every entry for which `gone(pid, value)` is true.
    template <typename Gone>
    void eraseIf(Gone&& gone) {
        std::erase_if(entries_, [&](Entry& e) { return gone(e.first, e.second); });
    }
    void reserve(std::size_t n) { entries_.reserve(n); }
    void clear() { entries_.clear(); }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] auto begin() const { return entries_.begin(); }
    [[nodiscard]] auto end() const { return entries_.end(); }

private:
    // Where `pid` is or would go. A walk in pid order (a listing, a collection) finds each
    // entry where the last look-up ended or right after it, so those two are tried first.
    std::size_t indexOf(int pid) const {
        for (const std::size_t at : {last_, last_ + 1}) {
            if (at < entries_.size() && entries_[at].first == pid) return last_ = at;
        }
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), pid,
                                         [](const Entry& e, int p) { return e.first < p; });
        return last_ = static_cast<std::size_t>(it - entries_.begin());
    }

    std::vector<Entry> entries_;
    mutable std::size_t last_ = 0;  // where the last look-up ended
};

}  // namespace velkaro::perf
