// The draw lists' allocation-free stable sort orders as std::stable_sort does, equal keys kept
// in their order, at sizes around its insertion runs and merges.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "platform/gfx/internal/StableSort.h"

namespace {

TEST(StableSort, OrdersLikeTheStandardStableSort) {
  std::mt19937 random(7);
  std::vector<std::pair<int, int>> scratch;  // kept across the cases, as the draw lists keep it
  for (int size : {0, 1, 2, 15, 16, 17, 31, 32, 33, 100, 1000}) {
    std::vector<std::pair<int, int>> items;  // key, then the position it started at
    for (int i = 0; i < size; ++i) items.push_back({static_cast<int>(random() % 5), i});
    auto expected = items;
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(expected.begin(), expected.end(), byKey);
    gfx::detail::StableSort(items, scratch, byKey);
    EXPECT_EQ(items, expected) << "size " << size;
  }
}

}  // namespace
