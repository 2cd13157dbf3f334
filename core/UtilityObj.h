#pragma once

#include <string_view>
#include <vector>

#include "core/TransformEx.h"

namespace core {

// Scene-object helpers of the shell and the loaded code.
class UtilityObj {
 public:
  // Panels whose depth is this or more keep it when a group is numbered.
  static constexpr int kKeptPanelDepth = 1000;

  // Numbers the panels of `panelGroup` and all its descendants, inactive ones included, in the
  // engine's child order from `depth` up (the i-th gets depth + i, except those that keep
  // theirs). Returns `depth` + the number of panels. Throws std::invalid_argument for a
  // missing group. Defined on the widgets floor (widgets/UtilityObjPanelDepth.cpp): core does
  // not include the toolkit whose panels it numbers.
  static int SetPanelDepth(engine::SceneObject* panelGroup, int depth);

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
