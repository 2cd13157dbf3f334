#pragma once

#include <string_view>
#include <type_traits>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace core {

// Look-ups below a transform that treat a missing or destroyed object as nothing.
class TransformEx {
 public:
  // The object at `path` below `parent` (`parent` itself for an empty path) as a T: the
  // transform, its scene object, or its component of type T. nullptr when anything is missing.
  template <class T>
  static T* Find(const engine::Transform* parent, std::string_view path = {}) {
    if (!Alive(parent)) return nullptr;
    const engine::Transform* start = path.empty() ? parent : parent->Find(path);
    return As<T>(start);
  }

  // A transform whose object is absent or being destroyed counts as missing.
  static bool Alive(const engine::Transform* t) {
    return t && t->sceneObject() && !t->sceneObject()->IsDestroying();
  }

  // The found transform as the wanted kind.
  template <class T>
  static T* As(const engine::Transform* found) {
    if (!Alive(found)) return nullptr;
    auto* t = const_cast<engine::Transform*>(found);
    if constexpr (std::is_same_v<T, engine::Transform>)
      return t;
    else if constexpr (std::is_same_v<T, engine::SceneObject>)
      return t->sceneObject();
    else
      return t->sceneObject()->template GetComponent<T>();
  }
};

}  // namespace core
