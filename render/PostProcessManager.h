#pragma once

#include <unordered_map>

#include "platform/engine/Object.h"
#include "platform/gfx/Camera.h"

namespace render {

class CameraPostProcess;

// Which camera carries which post-process component, by the camera's instance id.
class PostProcessManager {
 public:
  static PostProcessManager& instance();

  // Adds camera id -> cpp when the component has a camera; a camera already present keeps its
  // first entry (the later one is refused with an error).
  void Register(CameraPostProcess* cpp);
  void Unregister(CameraPostProcess* cpp);
  void GetCameraPostProcess(const gfx::Camera* camera, CameraPostProcess*& cpp) const;

 private:
  PostProcessManager() = default;
  // Weak: a component freed without being disabled reads as none.
  std::unordered_map<int, engine::ObjectRef<CameraPostProcess>> m_CameraMap;
};

}  // namespace render
