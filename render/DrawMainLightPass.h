#pragma once

#include <array>
#include <glm/glm.hpp>
#include <span>

#include "platform/gfx/Culling.h"
#include "render/LightConstants.h"
#include "render/RenderTargetHandle.h"
#include "render/ScriptablePass.h"

namespace render {

// The lighting input of a camera that draws the 3D scene, before its targets are bound: the
// main and shadow lights, the main light, the additional lights and the main light's cascaded
// shadow map, whose cascades lie side by side in one texture kept across frames.
class DrawMainLightPass : public ScriptablePass {
 public:
  // Pixels around every cascade tile that no caster draws into: they keep the far depth, so
  // filter taps and clamped look-ups at a tile's edge read "not shadowed".
  static constexpr int kTileBorder = 4;
  static constexpr float kShadowBiasScale = -2.5f;
  static constexpr int kShadowDepthBits = 16;

  DrawMainLightPass();
  ~DrawMainLightPass() override;

  void Excute(gfx::RenderContext& context, ContextStatus& status) override;
  void Dispose() override;

  int GetMainLightIndex(std::span<const gfx::VisibleLight> visibleLights) const;
  int GetShadowLightIndex(std::span<const gfx::VisibleLight> visibleLights) const;
  void RenderMainLightShadow(gfx::RenderContext& context, ContextStatus& status);
  glm::vec4 GetShadowBias(const glm::mat4& projection, int tileSize) const;

  int cascadeCount;
  int maxAdditionalLights;
  bool useCascades;
  static bool shadowPointFiltering;
  LightConstants lightConstants;
  int shadowmapWidth = 0;
  RenderTargetHandle mainLightShadowmap;
  std::array<gfx::ShadowSplitData, LightConstants::kMaxCascades> splitData{};

 private:
  void CreateShadowmap();
  // Releases the shadow map and, through `buffer` (at once when null), switches the shadow
  // variants off and unbinds the map, which the pool may hand to someone else.
  void ReleaseShadowmap(gfx::CommandBuffer* buffer);
  void SkipCascade(int cascade);
};

}  // namespace render
