#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velkaro {

// The order the Top 10 list takes: by value, descending, with equal values in exactly the
// order that this exchange procedure leaves them in:
//   for i in 0..n-1: for j in 0..n-1: if v[i] > v[j]: exchange entries i and j
// The result is the same, computed in O(n log n): element k of the answer is the index in
// `values` of the entry that ends at position k.
std::vector<std::size_t> exchangeOrder(const std::vector<std::int64_t>& values);

}  // namespace velkaro
