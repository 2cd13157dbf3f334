#include "core/UtilityObj.h"

#include <stdexcept>

#include "platform/engine/SceneManager.h"
#include "platform/widgetkit/UIPanel.h"

namespace core {

int UtilityObj::SetPanelDepth(engine::SceneObject* panelGroup, int depth) {
  if (!panelGroup || panelGroup->IsDestroying())
    throw std::invalid_argument("SetPanelDepth: the panel group is missing");
  auto panels = panelGroup->GetComponentsInChildren<widgetkit::UIPanel>(true);
  for (std::size_t i = 0; i < panels.size(); ++i)
    if (panels[i]->depth() < kKeptPanelDepth) panels[i]->SetDepth(depth + static_cast<int>(i));
  return depth + static_cast<int>(panels.size());
}

std::vector<engine::SceneObject*> UtilityObj::FindRoots(std::string_view name) {
  std::vector<engine::SceneObject*> found;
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
