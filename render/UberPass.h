#pragma once

#include "platform/gfx/Material.h"
#include "platform/gfx/RenderTarget.h"
#include "render/PostProcessSupport.h"
#include "render/ScriptablePass.h"

namespace render {

// The final composite of a camera that draws the 3D scene: one full-screen draw of the uber
// material applies what the keywords switch on (bloom, sun shafts, grading, radial blur, FXAA,
// linear to sRGB) and writes to the camera's target, the full-size UI target or back into the
// colour target. It also feeds the blur of the 3D scene behind UI.
class UberPass : public ScriptablePass {
 public:
  static constexpr int kCompositePass = 2;

  UberPass();
  void CheckPassActive(ContextStatus& status) override;
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;
  void FrameCleanup() override;

  int tintId, internalLutId, bloomTexId, sunShaftTexId, sunShaftIntensityId, radialAmountId,
      radialCenterId, radialQualityId;
  gfx::Color tint{0.0f};

 private:
  void SetEffects(gfx::Material& material, ContextStatus& status);
  // The composite of `source` into the blur result, and the sharp or blurred result into
  // `destination` as the request protocol says.
  void Render3DSceneBlur(const gfx::RenderTargetIdentifier& destination, ContextStatus& status,
                         gfx::Material* material, int pass,
                         const gfx::RenderTargetIdentifier& source);

  PerCameraMaterial materials_;
};

}  // namespace render
