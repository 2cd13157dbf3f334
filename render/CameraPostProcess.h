#pragma once

#include "platform/engine/Component.h"
#include "platform/gfx/Camera.h"
#include "render/TQPipelineEffectProfile.h"

namespace render {

// Gives the camera on the same scene object a post-processing profile of its own.
class CameraPostProcess : public engine::Component {
 public:
  engine::ObjectRef<TQPipelineEffectProfile> profile;

  gfx::Camera* camera() const { return targetCamera.get(); }

  void OnEnable() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "CameraPostProcess"; }

 private:
  engine::ObjectRef<gfx::Camera> targetCamera;
};

// The same component under the name older scenes use.
class PerCameraPostProcessSetting : public CameraPostProcess {
 public:
  std::string_view TypeName() const override { return "PerCameraPostProcessSetting"; }
};

}  // namespace render
