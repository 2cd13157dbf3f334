#pragma once

#include <glm/glm.hpp>

#include "platform/gfx/Camera.h"
#include "platform/gfx/Material.h"
#include "render/PostProcessSupport.h"
#include "render/RenderTargetHandle.h"
#include "render/ScriptablePass.h"

namespace render {

class TQPipelineEffectProfile;

// Horizon-based ambient occlusion: the term is computed from the camera's depth copy, blurred,
// and multiplied into the colour target (limited by the stencil when the player is excluded).
class SSAOPass : public ScriptablePass {
 public:
  static constexpr int kOcclusionPass = 0;
  static constexpr int kBlurPass = 1;
  static constexpr int kApplyPass = 2;
  // The widest shift of a 32-bit size; a larger or negative one is clamped.
  static constexpr int kMaxDownSample = 31;

  SSAOPass();
  void CheckPassActive(ContextStatus& status) override;
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;
  void FrameCleanup() override;

  // "_Radius" for a camera of pixel height `pixelHeight` and vertical field of view `fov`.
  static glm::vec4 RadiusParams(float radius, float fovDegrees, float pixelHeight, float distance,
                                int downSample, bool downSampleOnlyBlur);
  // "_ScreenToView": texture coordinates and linear depth to view-space position.
  static glm::vec4 ScreenToView(float fovDegrees, float pixelWidth, float pixelHeight);
  // The down-sample shift the pass uses for a profile value.
  static int ClampDownSample(int downSample);

  RenderTargetHandle aoTarget;
  int _AOTexId, _ScreenToViewId, _RadiusId, _MaxRadiusPixelsId, _AngleBiasId, _AOIntensityId,
      _AOColorId, _BlurRadiusId, ssaoTempRtId;

 private:
  void SetupScreenToView(gfx::Camera* camera, gfx::Material* material);
  bool Usable(const TQPipelineEffectProfile& p, const gfx::Camera& camera) const;

  PerCameraMaterial materials_;
};

}  // namespace render
