/*
 * Puts the boot panel under the UI root and takes it away again; UIMainPanel links the two, set by
 * a load that succeeds, then read and cleared by the destroy.
 */
#include "host/AssetUtil.h"

#include <string>

#include "platform/engine/EngineLog.h"
#include "resources/AssetObjects.h"
#include "resources/BuiltinResources.h"

namespace host {

engine::SceneObject* AssetUtil::LoadMainPanel() {
  engine::SceneObject* uiRoot = engine::SceneObject::Find(kUIRoot);
  if (!uiRoot) {
    engine::EngineLog::Error("boot: no active \"" + std::string(kUIRoot) + "\" for the " +
                             std::string(kMainPanel));
    return nullptr;
  }
  std::string error;
  auto panel = resources::BuiltinResources::LoadTemplate(kMainPanel, &error);
  if (!panel) {
    engine::EngineLog::Error("boot: " + error);
    return nullptr;
  }
  engine::SceneObject* instance = panel->Instantiate(uiRoot);
  // A load that fails has returned earlier, so the former reference stays as it was.
  UIMainPanel = instance;
  return instance;
}

void AssetUtil::DestroyMainPanel() {
  engine::Object::Destroy(UIMainPanel.get());
  UIMainPanel.reset();
}

}  // namespace host
