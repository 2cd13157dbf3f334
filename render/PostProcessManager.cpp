/*
 * Maps a camera's instance id to a weak reference to its component, so a lookup costs one hash
 * probe without keeping the component alive.
 */
#include "render/PostProcessManager.h"

#include <string>

#include "platform/engine/EngineLog.h"
#include "render/CameraPostProcess.h"

namespace render {

PostProcessManager& PostProcessManager::instance() {
  static PostProcessManager* lazyInstance = new PostProcessManager();  // process lifetime
  return *lazyInstance;
}

void PostProcessManager::Register(CameraPostProcess* cpp) {
  if (!cpp || !cpp->camera()) return;
  int id = cpp->camera()->GetInstanceID();
  if (!m_CameraMap.emplace(id, engine::ObjectRef<CameraPostProcess>(cpp)).second)
    engine::EngineLog::Error("An item with the same key has already been added. Key: " +
                             std::to_string(id));
}

// The key is read from the component's camera at this moment, so the component must still have the
// camera it was registered with.
void PostProcessManager::Unregister(CameraPostProcess* cpp) {
  if (!cpp || !cpp->camera()) return;
  m_CameraMap.erase(cpp->camera()->GetInstanceID());
}

void PostProcessManager::GetCameraPostProcess(const gfx::Camera* camera,
                                              CameraPostProcess*& cpp) const {
  // Null therefore covers three cases: no camera, no entry, and a component already freed.
  cpp = nullptr;
  if (!camera) return;
  auto it = m_CameraMap.find(camera->GetInstanceID());
  if (it != m_CameraMap.end()) cpp = it->second.get();
}

}  // namespace render
