#pragma once

#include <string_view>
#include <vector>

#include "core/TransformEx.h"

namespace core {

// Scene-object helpers of the shell and the loaded code. Panel numbering, which needs the
// toolkit above core, is widgets::UtilityObj.
class UtilityObj {
 public:
  // The object at `path` below `parent`, found by the engine's path search with the path as
  // given, as a T (transform, scene object or component); nullptr when anything is missing.
  template <class T>
  static T* GetObject(const engine::Transform* parent, std::string_view path) {
    if (!TransformEx::Alive(parent)) return nullptr;
    return TransformEx::As<T>(parent->Find(path));
  }

  // The live roots named `name`, inactive ones included: those kept across scene loads first,
  // then those of the current scene.
  static std::vector<engine::SceneObject*> FindRoots(std::string_view name);
  // The first of them, or nullptr.
  static engine::SceneObject* FindRoot(std::string_view name);
};

}  // namespace core
