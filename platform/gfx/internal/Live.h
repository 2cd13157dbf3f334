#pragma once

#include <algorithm>
#include <vector>

namespace gfx::detail {

// Every constructed instance of T, in creation order (cameras, lights, renderers); the
// per-frame look-ups walk this instead of all engine objects.
template <class T>
struct Live {
  static std::vector<T*>& all() {
    static auto* v = new std::vector<T*>();
    return *v;
  }
  static void Add(T* t) { all().push_back(t); }
  static void Remove(T* t) { std::erase(all(), t); }
  // Fills `out` (cleared first, its storage kept) with the instances that pass `p`.
  template <class Pred>
  static void Where(Pred p, std::vector<T*>& out) {
    out.clear();
    for (T* t : all())
      if (p(t)) out.push_back(t);
  }
};

}  // namespace gfx::detail
