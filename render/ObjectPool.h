#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/EngineLog.h"

namespace render {

// A stack of idle items handed out again before new ones are made. The pool owns every item it
// ever made; callers borrow them between Get and Release.
template <class T>
class ObjectPool {
 public:
  using Action = std::function<void(T&)>;

  ObjectPool(Action actionOnGet, Action actionOnRelease, bool collectionCheck)
      : m_ActionOnGet(std::move(actionOnGet)),
        m_ActionOnRelease(std::move(actionOnRelease)),
        m_CollectionCheck(collectionCheck) {}
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  T* Get() {
    T* item;
    if (!m_Stack.empty()) {
      item = m_Stack.back();
      m_Stack.pop_back();
    } else {
      owned_.push_back(std::make_unique<T>());
      item = owned_.back().get();
      ++countAll_;
    }
    if (m_ActionOnGet) m_ActionOnGet(*item);
    return item;
  }

  // With the collection check on, an item that is already idle (a double release) or that
  // this pool never made is refused: taking it back would hand it to two borrowers.
  void Release(T* element) {
    if (!element) return;
    if (m_CollectionCheck) {
      if (std::find(m_Stack.begin(), m_Stack.end(), element) != m_Stack.end()) {
        engine::EngineLog::Error(
            "Trying to release an object that has already been released to the pool.");
        return;
      }
      if (!Owns(element)) {
        engine::EngineLog::Error("Trying to release an object that this pool did not make.");
        return;
      }
    }
    if (m_ActionOnRelease) m_ActionOnRelease(*element);
    m_Stack.push_back(element);
  }

  int countAll() const { return countAll_; }
  int countInactive() const { return static_cast<int>(m_Stack.size()); }
  int countActive() const { return countAll_ - countInactive(); }

 private:
  bool Owns(const T* element) const {
    for (const auto& p : owned_)
      if (p.get() == element) return true;
    return false;
  }

  std::vector<T*> m_Stack;
  Action m_ActionOnGet;
  Action m_ActionOnRelease;
  bool m_CollectionCheck;
  int countAll_ = 0;
  std::vector<std::unique_ptr<T>> owned_;
};

}  // namespace render
