// Counts the heap allocations of a benchmark or test program: every form of operator new
// (plain, array, aligned, nothrow) and the C allocator (malloc, calloc, realloc, memalign,
// aligned_alloc, posix_memalign, valloc, pvalloc), so a steady frame can be held to none.
// Include it in exactly one source of a program. Counts are per thread: a frame runs on the
// main thread, and driver or download threads allocating meanwhile must not blur its count.
#pragma once
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // the counting operator new wraps malloc

#if defined(__SANITIZE_ADDRESS__)
#define WRENHOLD_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WRENHOLD_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifndef WRENHOLD_SANITIZER_ALLOCATOR
#define WRENHOLD_SANITIZER_ALLOCATOR 0
#endif

#include <malloc.h>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);
void __libc_free(void*);
}

namespace bench_support {

#if WRENHOLD_SANITIZER_ALLOCATOR
// The address sanitizer owns the C allocator: there only operator new is counted, on top of the
// sanitizer's malloc (the C allocator's own calls go uncounted).
inline void* RawMalloc(std::size_t n) {
  return std::malloc(n);
}
inline void RawFree(void* p) {
  std::free(p);
}
inline void* RawMemalign(std::size_t align, std::size_t n) {
  return memalign(align, n);
}
#else
inline void* RawMalloc(std::size_t n) {
  return __libc_malloc(n);
}
inline void RawFree(void* p) {
  __libc_free(p);
}
inline void* RawMemalign(std::size_t align, std::size_t n) {
  return __libc_memalign(align, n);
}
#endif

// Called for each allocation on a thread while set (diagnostics: where a frame allocates).
// The hook runs with counting of its own allocations suppressed.
using AllocationHook = void (*)(std::size_t bytes);

constinit inline thread_local long t_allocations = 0;
constinit inline thread_local long t_newAllocations = 0;
constinit inline thread_local bool t_inHook = false;
constinit inline thread_local AllocationHook t_hook = nullptr;
inline std::atomic<long> g_allocations{0};

// Allocations made so far on the calling thread.
inline long Allocations() {
  return t_allocations;
}
// Of those, the ones through operator new: C++ code's. The rest are C allocator calls, such as
// the GL driver's while it draws.
inline long NewAllocations() {
  return t_newAllocations;
}
// Allocations made so far on every thread of the program.
inline long AllocationsAllThreads() {
  return g_allocations.load(std::memory_order_relaxed);
}
inline void SetAllocationHook(AllocationHook hook) {
  t_hook = hook;
}

inline void Count(std::size_t bytes) {
  if (t_inHook) return;
  ++t_allocations;
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (t_hook) {
    t_inHook = true;
    t_hook(bytes);
    t_inHook = false;
  }
}

inline void* Aligned(std::size_t n, std::size_t align) {
  Count(n);
  return RawMemalign(align < sizeof(void*) ? sizeof(void*) : align, n ? n : 1);
}

}  // namespace bench_support

#if !WRENHOLD_SANITIZER_ALLOCATOR
extern "C" {
void* malloc(std::size_t n) noexcept {
  bench_support::Count(n);
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) noexcept {
  bench_support::Count(count * n);
  return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) noexcept {
  bench_support::Count(n);
  return __libc_realloc(p, n);
}
void* memalign(std::size_t align, std::size_t n) noexcept {
  return bench_support::Aligned(n, align);
}
void* aligned_alloc(std::size_t align, std::size_t n) noexcept {
  return bench_support::Aligned(n, align);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) noexcept {
  void* p = bench_support::Aligned(n, align);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t n) noexcept {
  bench_support::Count(n);
  return __libc_valloc(n);
}
void* pvalloc(std::size_t n) noexcept {
  bench_support::Count(n);
  return __libc_pvalloc(n);
}
void free(void* p) noexcept {
  __libc_free(p);
}
}

#endif

namespace bench_support {
inline void* New(std::size_t n) {
  if (!t_inHook) ++t_newAllocations;
  Count(n);
  if (void* p = RawMalloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
inline void* NewAligned(std::size_t n, std::align_val_t a) {
  if (!t_inHook) ++t_newAllocations;
  if (void* p = Aligned(n, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
}  // namespace bench_support

void* operator new(std::size_t n) {
  return bench_support::New(n);
}
void* operator new[](std::size_t n) {
  return bench_support::New(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (!bench_support::t_inHook) ++bench_support::t_newAllocations;
  bench_support::Count(n);
  return bench_support::RawMalloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  if (!bench_support::t_inHook) ++bench_support::t_newAllocations;
  bench_support::Count(n);
  return bench_support::RawMalloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return bench_support::NewAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return bench_support::NewAligned(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  if (!bench_support::t_inHook) ++bench_support::t_newAllocations;
  return bench_support::Aligned(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  if (!bench_support::t_inHook) ++bench_support::t_newAllocations;
  return bench_support::Aligned(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
  bench_support::RawFree(p);
}
void operator delete[](void* p) noexcept {
  bench_support::RawFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
  bench_support::RawFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  bench_support::RawFree(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  bench_support::RawFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  bench_support::RawFree(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  bench_support::RawFree(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  bench_support::RawFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  bench_support::RawFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  bench_support::RawFree(p);
}
