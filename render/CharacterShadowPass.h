#pragma once

#include <array>
#include <glm/glm.hpp>

#include "platform/engine/Object.h"
#include "platform/gfx/Drawing.h"
#include "platform/gfx/Shader.h"
#include "render/CharacterShadowCaster.h"
#include "render/RenderTargetHandle.h"
#include "render/ScriptablePass.h"

namespace render {

// Draws the character shadow map from the registered caster's light volume: the opaque
// objects' "CharacterShadowCaster" passes into a depth map, then "_CHARACTER_SHADOW_ON" for
// the shaders that read it. Registered under its name but in none of the renderer's lists.
// It leaves the caster's view and projection set and keeps its map: it belongs before the
// camera's matrices are set, in the Pre list.
class CharacterShadowPass : public ScriptablePass {
 public:
  static constexpr int kTileBorder = 4;
  static constexpr int kShadowDepthBits = 16;

  // The property names this pass writes (not in the shared table: nothing else reads them).
  static constexpr std::array<const char*, 4> kSoftShadowOffsetNames = {
      "_CharacterShadowOffset0", "_CharacterShadowOffset1", "_CharacterShadowOffset2",
      "_CharacterShadowOffset3"};

  CharacterShadowPass();
  ~CharacterShadowPass() override;
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;

  // The last caster enabled; empty once any caster is disabled or the caster is gone.
  static engine::ObjectRef<CharacterShadowCaster> registeredCaster;

  std::array<gfx::ShaderTagId, 1> shaderTags;
  gfx::SortingCriteria sortingCriteria = gfx::SortingCriteria::CommonOpaque;
  RenderTargetHandle characterShadowmap;
  glm::vec4 characterShadowmapSize{0.0f};
  int cachedResolution = 0;
  bool cachedIsRectangle = false;
  int width = 0;
  int height = 0;

 private:
  void PrepareShadowmap(const ContextStatus& status);

  int sizeId_;
  int worldToLightId_;
  int lightDirectionId_;
  std::array<int, 4> softShadowOffsetIds_;
};

}  // namespace render
