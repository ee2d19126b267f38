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
        const auto it = lowerBound(pid);
        return it != entries_.end() && it->first == pid ? &it->second : nullptr;
    }
    // The value of `pid`, value-initialised when it was not there.
    T& operator[](int pid) {
        if (entries_.empty() || entries_.back().first < pid) {
            return entries_.emplace_back(pid, T{}).second;
        }
        const auto it = lowerBound(pid);
        if (it != entries_.end() && it->first == pid) return it->second;
        return entries_.emplace(it, pid, T{})->second;
    }
    void erase(int pid) {
        const auto it = lowerBound(pid);
        if (it != entries_.end() && it->first == pid) entries_.erase(it);
    }
    // Erases, in one pass, every entry for which `gone(pid, value)` is true.
    template <typename Gone>
    void eraseIf(Gone&& gone) {
        std::erase_if(entries_, [&](Entry& e) { return gone(e.first, e.second); });
    }
    void reserve(std::size_t n) { entries_.reserve(n); }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] auto begin() const { return entries_.begin(); }
    [[nodiscard]] auto end() const { return entries_.end(); }

private:
    // A walk in pid order (a listing, a collection) finds each entry right after the last
    // one found, so that is tried before the search.
    typename std::vector<Entry>::iterator lowerBound(int pid) {
        if (next_ < entries_.size() && entries_[next_].first == pid) {
            return entries_.begin() + static_cast<std::ptrdiff_t>(next_++);
        }
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), pid,
                                         [](const Entry& e, int p) { return e.first < p; });
        next_ = static_cast<std::size_t>(it - entries_.begin()) + 1;
        return it;
    }

    std::vector<Entry> entries_;
    std::size_t next_ = 0;  // where the next look-up looks first
};

}  // namespace velkaro::perf
