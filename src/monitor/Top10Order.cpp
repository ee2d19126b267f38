#include "monitor/Top10Order.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace velkaro {

// Why this gives the procedure's result. The first pass (i = 0) leaves a smallest value in
// entry 0. From then on, before pass i, entries 0..i-1 are in descending order and end with
// a smallest value, and pass i never touches entries past i. Pass i carries entry i down the
// prefix: it stops behind the last entry not below it (after its equals) and, in each run of
// equal values smaller than it, it takes the run's first entry along to the start of the
// next run. So entry i joins the end of its value's run, and every run of a smaller value
// turns by one (its first entry becomes its last). Each run is thus built by "append" and
// "turn by k" steps, where k counts the larger entries that arrive between two of its own.
namespace {

// Counts of marked positions (a Fenwick tree).
class PositionCounts {
public:
    explicit PositionCounts(std::size_t n) : tree_(n + 1, 0) {}
    void add(std::size_t pos, int delta) {
        for (std::size_t i = pos + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
    }
    // Marked positions below `end`.
    [[nodiscard]] int below(std::size_t end) const {
        int sum = 0;
        for (std::size_t i = end; i > 0; i -= i & (~i + 1)) sum += tree_[i];
        return sum;
    }
    // The position of the (rank + 1)-th marked position.
    [[nodiscard]] std::size_t find(int rank) const {
        std::size_t pos = 0;
        std::size_t step = 1;
        while (step * 2 < tree_.size()) step *= 2;
        for (; step > 0; step /= 2) {
            if (pos + step < tree_.size() && tree_[pos + step] <= rank) {
                pos += step;
                rank -= tree_[pos];
            }
        }
        return pos;
    }

private:
    std::vector<int> tree_;
};

// The final order of one run, from the times its entries arrived and the number of larger
// entries after each arrival (until the next one of its own). The run is held as a circle
// anchored at its first entry, with `head` the position its shown order starts at; an
// entry is appended just before the head. The insertions are then placed backwards: each
// goes to the free slot its position names.
std::vector<std::size_t> runOrder(const std::vector<std::size_t>& entries,
                                  const std::vector<std::size_t>& turns) {
    const std::size_t m = entries.size();
    std::vector<std::size_t> insertAt(m);
    std::size_t head = 0;
    for (std::size_t k = 0; k < m; ++k) {
        const std::size_t size = k;  // before this entry
        if (size == 0 || head == 0) {
            insertAt[k] = size;
        } else {
            insertAt[k] = head;
            ++head;
        }
        head = (head + turns[k]) % (size + 1);
    }
    PositionCounts free(m);
    for (std::size_t i = 0; i < m; ++i) free.add(i, 1);
    std::vector<std::size_t> anchored(m);
    for (std::size_t k = m; k-- > 0;) {
        const std::size_t slot = free.find(static_cast<int>(insertAt[k]));
        anchored[slot] = entries[k];
        free.add(slot, -1);
    }
    std::rotate(anchored.begin(), anchored.begin() + static_cast<std::ptrdiff_t>(head),
                anchored.end());
    return anchored;
}

}  // namespace

std::vector<std::size_t> exchangeOrder(const std::vector<std::int64_t>& values) {
    const std::size_t n = values.size();
    std::vector<std::size_t> at(n);
    std::iota(at.begin(), at.end(), 0);
    if (n < 2) return at;
    // The first pass, as the procedure does it.
    for (std::size_t j = 1; j < n; ++j) {
        if (values[at[0]] > values[at[j]]) std::swap(at[0], at[j]);
    }
    // Arrival times (positions after the first pass) of each value, largest value first.
    std::map<std::int64_t, std::vector<std::size_t>, std::greater<>> runs;
    for (std::size_t t = 0; t < n; ++t) runs[values[at[t]]].push_back(t);

    std::vector<std::size_t> out;
    out.reserve(n);
    PositionCounts larger(n);  // arrival times of values above the run at hand
    for (const auto& [value, times] : runs) {
        std::vector<std::size_t> entries(times.size()), turns(times.size());
        for (std::size_t k = 0; k < times.size(); ++k) {
            entries[k] = at[times[k]];
            const std::size_t until = k + 1 < times.size() ? times[k + 1] : n;
            turns[k] = static_cast<std::size_t>(larger.below(until) - larger.below(times[k] + 1));
        }
        const std::vector<std::size_t> order = runOrder(entries, turns);
        out.insert(out.end(), order.begin(), order.end());
        for (std::size_t t : times) larger.add(t, 1);
    }
    return out;
}

}  // namespace velkaro
