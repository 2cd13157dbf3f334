#include "core/CSGameMgrBase.h"

#include "platform/engine/SceneManager.h"

namespace core {

engine::SceneObject* GameManagerObject() {
  for (auto* roots : {&engine::SceneManager::KeptRoots, &engine::SceneManager::Roots})
    for (engine::SceneObject* root : (*roots)())
      if (!root->IsDestroying() && root->name() == kGameManagerName) return root;
  auto* root = engine::SceneObject::Create(std::string(kGameManagerName));
  root->KeepAcrossLoads();
  return root;
}

std::string ManagerObjectName(const std::type_info& type) {
  std::string name(engine::ComponentRegistry::NameOf(type));
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

}  // namespace core
