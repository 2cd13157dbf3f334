#pragma once

#include <memory>

namespace core {

// Plain lazy singleton: the one T is made on the first Instance() and owned here. Main thread
// only (no lock: two threads asking at once could make two).
template <class T>
class Singleton {
 public:
  static T& Instance() {
    // A throwing constructor leaves the slot empty, so the next call tries again.
    if (!m_instance) m_instance = std::make_unique<T>();
    return *m_instance;
  }
  // Replaces a stored instance with `value` (nullptr empties the slot, so the next Instance()
  // makes a new one). With no instance stored nothing is kept and `value` is freed.
  static void SetInstance(std::unique_ptr<T> value) {
    if (value.get() == m_instance.get()) {
      (void)value.release();  // already ours: never own it twice
      return;
    }
    if (m_instance) m_instance = std::move(value);
  }
  static bool HasInstance() { return m_instance != nullptr; }

 protected:
  Singleton() = default;

 private:
  static inline std::unique_ptr<T> m_instance;
};

}  // namespace core
