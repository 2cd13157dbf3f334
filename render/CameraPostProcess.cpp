/*
 * Enabling looks up the object's camera, then registers the component with PostProcessManager;
 * disabling only unregisters it, so the camera reference stays.
 */
#include "render/CameraPostProcess.h"

#include "platform/engine/SceneObject.h"
#include "render/PostProcessManager.h"

namespace render {

void CameraPostProcess::OnEnable() {
  targetCamera = sceneObject() ? sceneObject()->GetComponent<gfx::Camera>() : nullptr;
  PostProcessManager::instance().Register(this);
}

void CameraPostProcess::OnDisable() {
  PostProcessManager::instance().Unregister(this);
}

WRENHOLD_COMPONENT(CameraPostProcess);
WRENHOLD_COMPONENT(PerCameraPostProcessSetting);

}  // namespace render
