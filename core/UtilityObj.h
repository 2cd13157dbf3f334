#pragma once

#include <string_view>

#include "core/TransformEx.h"

namespace core {

// Scene-object helpers of the shell and the loaded code.
class UtilityObj {
 public:
  // The object at `path` below `parent`, found by the engine's path search with the path as
  // given, as a T (transform, scene object or component); nullptr when anything is missing.
  template <class T>
  static T* GetObject(const engine::Transform* parent, std::string_view path) {
    if (!TransformEx::Alive(parent)) return nullptr;
    return TransformEx::As<T>(parent->Find(path));
  }
};

}  // namespace core
