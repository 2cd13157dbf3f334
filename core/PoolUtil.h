#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace core {

// One pool (a stack) of T per process. Spawn hands out the most recently returned object, or a
// new one when the pool is empty; an object keeps whatever its fields held when it went back.
// Spawn gives nothing while T's pool was never created: the boot creates the pools it fills.
// Main thread only.
template <class T>
class PoolUtil {
 public:
  // Creates T's pool when there is none and adds `count` new objects to it.
  static void CreatePool(std::size_t count) {
    created_ = true;
    pool_.reserve(pool_.size() + count);
    for (std::size_t i = 0; i < count; ++i) pool_.push_back(std::make_unique<T>());
  }
  static bool HasPool() { return created_; }
  // Objects waiting in the pool.
  static std::size_t Count() { return pool_.size(); }

  static std::unique_ptr<T> Spawn() {
    if (!created_) return nullptr;
    if (pool_.empty()) return std::make_unique<T>();
    std::unique_ptr<T> top = std::move(pool_.back());
    pool_.pop_back();
    return top;
  }
  // Puts an object back on top; without a pool of T the object is freed.
  static void Despawn(std::unique_ptr<T> object) {
    if (created_ && object) pool_.push_back(std::move(object));
  }
  // Frees the pool and its objects (tests; a process keeps its pools).
  static void DestroyPool() {
    pool_.clear();
    created_ = false;
  }

 private:
  static inline std::vector<std::unique_ptr<T>> pool_;
  static inline bool created_ = false;
};

}  // namespace core
