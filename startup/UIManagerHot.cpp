/*
 * Turns a panel request into a coroutine that instantiates the template, puts it under its layer's
 * object, activates it and then runs the caller's callback. CreatePanel and Destroy share the list
 * of requested names; the coroutine leaves it alone, so a name whose creation failed stays listed
 * and further requests for it return at once until Destroy.
 */
#include "startup/UIManagerHot.h"

#include <algorithm>

#include "host/CoroutineManager.h"
#include "platform/engine/EngineLog.h"
#include "resources/InstantiateObject.h"
#include "widgets/WidgetTools.h"

namespace startup {

std::vector<std::string> UIManagerHot::m_LoadingPanels;

void UIManagerHot::CreatePanel(const std::string& assetPath, ui::UILayerType type, Action action,
                               bool setLayer) {
  if (std::find(m_LoadingPanels.begin(), m_LoadingPanels.end(), assetPath) != m_LoadingPanels.end())
    return;
  // Listed before the routine starts, so a second request made while the first still waits, or
  // from inside its callback, is already ignored.
  m_LoadingPanels.push_back(assetPath);
  engine::SceneObject* parent = ui::UILayerMgr::Instance().GetParent(type);
  host::CoroutineManager::StartRoutine(
      StartCreatePanel(assetPath, parent, type, std::move(action), setLayer));
}

void UIManagerHot::Destroy() {
  m_LoadingPanels.clear();
}

// The parameters are taken by value because the routine can outlive the CreatePanel call whose
// references it was given.
engine::Routine UIManagerHot::StartCreatePanel(std::string assetPath,
                                               engine::ObjectRef<engine::SceneObject> parent,
                                               ui::UILayerType type, Action action, bool setLayer) {
  const std::string path = "Prefabs/" + assetPath;
  auto operation = resources::InstantiateObject::InstantiateAsync(path);
  operation->isActive = false;
  // A template on the device is made now: the panel comes in the frame that asks for it.
  operation->InstantiateNow();
  if (!operation->isDone()) co_await engine::WaitDone(operation);
  if (engine::SceneObject* go = operation->instanceObject()) {
    engine::SceneObject* layer = parent.get();
    widgets::WidgetTools::SetParent(layer ? &layer->transform() : nullptr, go);
    go->SetActive(true);
    if (action) action(go);
    if (setLayer) ui::UILayerMgr::Instance().SetLayer(go, type);
  } else {
    // Without the panel the start-up cannot go on: say which template and why.
    engine::EngineLog::Error("UIManagerHot: cannot create the panel " + path + ": " +
                             operation->error);
  }
  co_await engine::NextFrame{};
}

}  // namespace startup
