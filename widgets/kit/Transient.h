#pragma once

#include <type_traits>
#include <utility>

namespace widgets::kit {

// A member that a copy does not take over: caches and registrations of a component must start
// empty in its clone (the engine clones components through their copy constructors).
template <class T>
struct Transient {
  T value{};

  Transient() = default;
  Transient(T v) : value(std::move(v)) {}
  Transient(const Transient&) {}
  Transient& operator=(const Transient&) { return *this; }
  Transient& operator=(T v) {
    value = std::move(v);
    return *this;
  }
  // A pointer member reads through to its object.
  T operator->() const requires std::is_pointer_v<T> { return value; }
  T* operator->() requires(!std::is_pointer_v<T>) { return &value; }
  const T* operator->() const requires(!std::is_pointer_v<T>) { return &value; }
  T& operator*() { return value; }
  const T& operator*() const { return value; }
  operator T&() { return value; }
  operator const T&() const { return value; }
};

}  // namespace widgets::kit
