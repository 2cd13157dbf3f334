/*
 * Draws opaque objects from the registered caster's light into a depth map and publishes the map,
 * its size, the light matrix and the light direction as shader globals. Excute works out the map
 * size, lets PrepareShadowmap keep or replace the texture, commits the set-up commands and then
 * issues the draw. The texture, size and cached settings live on between calls, so an unchanged
 * caster costs no new texture.
 */
#include "render/CharacterShadowPass.h"

#include "platform/engine/SceneObject.h"
#include "platform/gfx/RenderContext.h"
#include "platform/gfx/Texture.h"
#include "render/CoreUtils.h"
#include "render/KeywordStrings.h"
#include "render/PassRegistry.h"
#include "render/ScriptableRender.h"
#include "render/TQRenderPipeline.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {

using K = KeywordStrings;
using gfx::RenderBufferLoadAction;
using gfx::RenderBufferStoreAction;

engine::ObjectRef<CharacterShadowCaster> CharacterShadowPass::registeredCaster;

namespace {
// Without a pipeline asset, the value of a default-constructed one decides.
bool SoftShadows() {
  static const TQRenderPipelineAsset defaults;
  return (TQRenderPipeline::asset ? *TQRenderPipeline::asset : defaults).softShadow;
}
}  // namespace

CharacterShadowPass::CharacterShadowPass()
    : shaderTags{gfx::ShaderTagId(K::CharacterShadowCaster)},
      characterShadowmap(K::_CharacterShadowMap),
      sizeId_(gfx::PropertyToID(K::_CharacterShadowMapSize)),
      worldToLightId_(gfx::PropertyToID(K::_WorldToCharacterLight)),
      lightDirectionId_(gfx::PropertyToID(K::_CharacterShadowLightDir)) {
  for (std::size_t i = 0; i < softShadowOffsetIds_.size(); ++i)
    softShadowOffsetIds_[i] = gfx::PropertyToID(kSoftShadowOffsetNames[i]);
}

CharacterShadowPass::~CharacterShadowPass() {
  // The map is held across frames, so it's given back only here or when its size changes.
  characterShadowmap.ReleaseRenderTexture();
}

void CharacterShadowPass::PrepareShadowmap(const ContextStatus& status) {
  // A map of another size is given back: the caster's resolution changed.
  gfx::RenderTexture* held =
      characterShadowmap.HoldsTexture() ? characterShadowmap.rt.get() : nullptr;
  if (held && held->width() == width && held->height() == height) return;
  characterShadowmap.ReleaseRenderTexture();
  // Starts from the camera target's descriptor and overrides size, depth, format and samples; its
  // other fields carry over.
  gfx::RenderTextureDescriptor desc = status.targetDescriptor;
  desc.width = width;
  desc.height = height;
  desc.depthBufferBits = kShadowDepthBits;
  desc.colorFormat = CoreUtils::shadowFormat;
  desc.msaaSamples = 1;
  // Made now rather than through the buffer, so that its depth comparison can be set.
  gfx::RenderTexture* texture = gfx::RenderTexture::GetTemporary(desc);
  texture->SetFilterMode(gfx::FilterMode::Bilinear);
  texture->SetShadowSamplingMode(gfx::ShadowSamplingMode::CompareDepths);
  texture->SetName(K::_CharacterShadowMap);
  characterShadowmap = RenderTargetHandle(texture);
}

void CharacterShadowPass::Excute(gfx::RenderContext& context, ContextStatus& status) {
  CharacterShadowCaster* caster = registeredCaster.get();
  // Disabling any caster empties the slot, also while another one is enabled.
  if (!caster) return;
  const int resolution = static_cast<int>(caster->CharacterShadowReslution);
  // The cache starts at 0, which is no resolution, so the first run always computes the size. A
  // rectangular 1024 map is 2048x1024 and its vector is (1/2048, 1/1024, 2048, 1024).
  if (resolution != cachedResolution || caster->isRectangle != cachedIsRectangle) {
    cachedResolution = resolution;
    cachedIsRectangle = caster->isRectangle;
    width = caster->isRectangle ? resolution * 2 : resolution;
    height = resolution;
    characterShadowmapSize =
        glm::vec4(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height),
                  static_cast<float>(width), static_cast<float>(height));
    gfx::Shader::SetGlobalVector(sizeId_, characterShadowmapSize);
  }
  PrepareShadowmap(status);
  const gfx::RenderTargetIdentifier map = characterShadowmap.Identifier();
  cmd->SetGlobalTexture(characterShadowmap.id(), map);

  cmd->SetGlobalVector(lightDirectionId_, glm::vec4(caster->transform().forward(), 0.0f));
  // Must come before the projection is read: this call recomputes both matrices if the transform
  // moved, whereas GetProjMatrice just returns the stored one.
  const glm::mat4 view = caster->GetViewMatrice();
  const glm::mat4 projection = caster->GetProjMatrice();
  CoreUtils::SetViewProjectionMatrices(*cmd, view, projection);
  // The argument order differs from the call above: projection first, then view.
  cmd->SetGlobalMatrix(worldToLightId_, CoreUtils::GetAdjustedMatrice(projection, view));

  SetRenderTarget(map, RenderBufferLoadAction::DontCare, RenderBufferStoreAction::Store, true,
                  true);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  cmd->SetViewport({0.0f, 0.0f, w, h});
  // Keeps casters out of the outer 4 texels; in a 1024 map they can draw from 4 up to 1020.
  cmd->EnableScissorRect({static_cast<float>(kTileBorder), static_cast<float>(kTileBorder),
                          w - 2 * kTileBorder, h - 2 * kTileBorder});
  // The draw below goes to the context directly, so target, matrices, viewport and scissor have to
  // be committed before it.
  renderer->CommitCommandBuffer(*cmd, true);

  if (SoftShadows()) {
    // Half a texel each way, for four diagonal samples around a point; at width 2048, u is about
    // 0.000244.
    const float u = 0.5f / w;
    const float v = 0.5f / h;
    const glm::vec4 offsets[4] = {{-u, -v, 0, 0}, {u, -v, 0, 0}, {-u, v, 0, 0}, {u, v, 0, 0}};
    for (int i = 0; i < 4; ++i) cmd->SetGlobalVector(softShadowOffsetIds_[i], offsets[i]);
    cmd->EnableShaderKeyword(K::SoftShadows);
  } else {
    // Keywords persist between passes, so an earlier enable has to be undone explicitly.
    cmd->DisableShaderKeyword(K::SoftShadows);
  }

  auto drawing = CreateDrawingSetting(shaderTags, sortingCriteria, gfx::PerObjectData::None);
  // An object casts only if it is in the status's culling results, in the opaque queue and on a
  // layer of the camera's mask.
  context.DrawRenderers(
      status.cullingResults, drawing,
      gfx::FilteringSettings(CoreUtils::opaqueRenderQueue, renderer->camera->cullingMask()));
  // Recorded after the draw was issued, so the draw still runs with the scissor on.
  cmd->DisableScissorRect();
  cmd->EnableShaderKeyword(K::_CharacterShadowOn);
}

RENDER_REGISTER_PASS(CharacterShadowPass);

}  // namespace render
