// Counts every operator new of the benchmark program, so a benchmark can report the heap
// allocations of a steady frame. Include it in exactly one source of a benchmark program.
#pragma once
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // the counting operator new wraps malloc

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_support {
inline std::atomic<long> g_allocations{0};
inline long Allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace bench_support

void* operator new(std::size_t n) {
  bench_support::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
