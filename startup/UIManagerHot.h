#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "ui/UILayerMgr.h"

namespace startup {

// The start module's panel loader: instantiates "Prefabs/" + a panel name under its UI layer,
// at most once per name until Destroy.
class UIManagerHot {
 public:
  using Action = std::function<void(engine::SceneObject*)>;

  // Every template name accepted since the start or the last Destroy.
  static std::vector<std::string> m_LoadingPanels;

  // Requests the template as a panel on layer `type`. The callback gets the created object,
  // active and under its layer, before its panel depths are numbered (`setLayer`). A name
  // already requested is ignored.
  static void CreatePanel(const std::string& assetPath, ui::UILayerType type, Action action = {},
                          bool setLayer = true);
  static void Destroy();

 private:
  static engine::Routine StartCreatePanel(std::string assetPath,
                                          engine::ObjectRef<engine::SceneObject> parent,
                                          ui::UILayerType type, Action action, bool setLayer);
};

}  // namespace startup
