#pragma once

#include <array>
#include <glm/glm.hpp>

#include "render/PostProcessSupport.h"
#include "render/RenderTargetHandle.h"
#include "render/ScriptablePass.h"

namespace render {

// The glow of the bright parts: a bright-pass filter into a half-size level, up to four smaller
// levels, then each level added onto the next larger one. Level 0 is the result, kept for the
// composite until the end of the render call.
class DrawBloomPass : public ScriptablePass {
 public:
  static constexpr int kMaxLevels = 5;
  static constexpr int kUpsamplePass = 5;
  static constexpr float kClamp = 65472.0f;

  DrawBloomPass();
  void CheckPassActive(ContextStatus& status) override;
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;
  void FrameCleanup() override;

  // The tint as the shaders get it: linear, divided by its luminance; white for none.
  static gfx::Color NormalizedTint(const gfx::Color& gammaTint);
  // Level sizes for a camera target; returns the index of the last level (0 to 4).
  static int LevelSizes(int width, int height, const glm::vec4& bloomScale,
                        std::array<glm::ivec2, kMaxLevels>& sizes);

  int lastLevel = 0;
  float clamp = kClamp;
  float threshold = 0.0f;
  float thresholdKnee = 0.0f;
  float intensity = 0.0f;
  float scatter = 0.0f;
  gfx::Color tint{0.0f};
  int tintId, paramsId, weightsId;
  std::array<RenderTargetHandle, kMaxLevels> bloomPyramid;

 private:
  PerCameraMaterial materials_;
};

}  // namespace render
