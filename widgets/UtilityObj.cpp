#include "widgets/UtilityObj.h"

#include <stdexcept>

#include "platform/engine/SceneObject.h"
#include "widgets/kit/UIPanel.h"

namespace widgets {

int UtilityObj::SetPanelDepth(engine::SceneObject* panelGroup, int depth) {
  if (!panelGroup || panelGroup->IsDestroying())
    throw std::invalid_argument("SetPanelDepth: the panel group is missing");
  auto panels = panelGroup->GetComponentsInChildren<widgets::kit::UIPanel>(true);
  for (std::size_t i = 0; i < panels.size(); ++i)
    if (panels[i]->depth() < kKeptPanelDepth) panels[i]->SetDepth(depth + static_cast<int>(i));
  return depth + static_cast<int>(panels.size());
}

}  // namespace widgets
