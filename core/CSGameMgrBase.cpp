/*
 * Finds or makes the root that manager components hang under, and derives a manager's object name
 * from its C++ type.
 */
#include "core/CSGameMgrBase.h"

#include "core/UtilityObj.h"

namespace core {

engine::SceneObject* GameManagerObject() {
  if (engine::SceneObject* found = UtilityObj::FindRoot(kGameManagerName)) return found;
  auto* root = engine::SceneObject::Create(std::string(kGameManagerName));
  root->KeepAcrossLoads();
  return root;
}

std::string ManagerObjectName(const std::type_info& type) {
  std::string name(engine::ComponentRegistry::NameOf(type));
  // "a::b::C" becomes "C"; a name without "::" stays whole.
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

}  // namespace core
