#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace gfx::detail {

// A stable sort that merges through a caller-kept scratch vector: the same order as
// std::stable_sort, without the buffer that std::stable_sort allocates on every call. Draw
// lists are sorted several times a frame and must not touch the heap once grown.
template <class T, class Less>
void StableSort(std::vector<T>& items, std::vector<T>& scratch, Less less) {
  constexpr std::size_t kRun = 16;  // runs sorted by insertion before merging
  const std::size_t n = items.size();
  if (n < 2) return;
  for (std::size_t lo = 0; lo < n; lo += kRun) {
    const std::size_t hi = std::min(lo + kRun, n);
    for (std::size_t i = lo + 1; i < hi; ++i)
      for (std::size_t j = i; j > lo && less(items[j], items[j - 1]); --j)
        std::swap(items[j], items[j - 1]);
  }
  if (n <= kRun) return;
  scratch.resize(n);
  T* from = items.data();
  T* to = scratch.data();
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::merge(from + lo, from + mid, from + mid, from + hi, to + lo, less);
    }
    std::swap(from, to);
  }
  if (from != items.data()) std::copy(from, from + n, items.data());
}

}  // namespace gfx::detail
