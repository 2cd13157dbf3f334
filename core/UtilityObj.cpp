/*
 * Finds live root objects by exact name across the kept and current-scene lists.
 */
#include "core/UtilityObj.h"

#include "platform/engine/SceneManager.h"

namespace core {

std::vector<engine::SceneObject*> UtilityObj::FindRoots(std::string_view name) {
  std::vector<engine::SceneObject*> found;
  // The order matters: FindRoot takes the first match, so a kept root wins over a scene root of
  // the same name.
  for (auto* roots : {&engine::SceneManager::KeptRoots, &engine::SceneManager::Roots})
    for (engine::SceneObject* root : (*roots)())
      if (!root->IsDestroying() && root->name() == name) found.push_back(root);
  return found;
}

engine::SceneObject* UtilityObj::FindRoot(std::string_view name) {
  auto found = FindRoots(name);
  return found.empty() ? nullptr : found.front();
}

}  // namespace core
