/*
 * Chooses the lights of a camera, uploads their constants and draws the shadow cascades into one
 * depth texture. Excute stores the chosen indices in the status first, because the light setup and
 * RenderMainLightShadow read them from there. It then creates the map if needed, clears it, draws
 * each cascade and binds the result globally. The matrices and split data gathered in the cascade
 * loop reach the shaders through lightConstants.SetupShadow at its end. Cascade count and light
 * limit are fixed at construction, while other settings are read from the asset as they are
 * needed.
 */
#include "render/DrawMainLightPass.h"

#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/RenderContext.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Texture.h"
#include "render/CameraCommandBufferEvent.h"
#include "render/CoreUtils.h"
#include "render/KeywordIds.h"
#include "render/KeywordStrings.h"
#include "render/PassRegistry.h"
#include "render/ScriptableRender.h"
#include "render/TQRenderPipeline.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {

using K = KeywordStrings;

namespace {

// The settings in use; a pass built without a pipeline (tests) reads a new asset's defaults.
const TQRenderPipelineAsset& Asset() {
  // Returned by reference, so it has to be static; it is built on the first call even when a
  // pipeline asset is in use.
  static const TQRenderPipelineAsset defaults;
  if (const TQRenderPipelineAsset* inUse = TQRenderPipeline::asset) return *inUse;
  return defaults;
}

int AdditionalLightLimit(const TQRenderPipelineAsset& asset) {
  // Any mode other than per-pixel yields a limit of 0, whatever the per-object setting says.
  return asset.additionalLightsRenderingMode == LightRenderingMode::PerPixel
             ? asset.additionalLightsPerObjectLimit
             : 0;
}

float LightIntensity(const gfx::VisibleLight& light) {
  // An entry without a light object counts as dark, so it can never win the main light search.
  return light.light ? light.light->intensity : 0.0f;
}

// Places cascade `cascade` in its tile of a shadow map `width` wide and one tile high.
glm::mat4 SliceTransform(int cascade, int tile, int width) {
  glm::mat4 t(1.0f);
  // Squeezes x from 0..1 into the cascade's share of the width; y needs no change as the map is
  // one tile high. With tile 1024 and width 2048, cascade 1 gets scale 0.5 and offset 0.5, so x =
  // 0.5 lands at 0.75.
  t[0][0] = static_cast<float>(tile) / static_cast<float>(width);
  t[3][0] = static_cast<float>(cascade * tile) / static_cast<float>(width);
  return t;
}

// Changes global shader state at once, not through a command buffer. The cascade and soft variants
// depend on the first flag, so they are never on without shadows.
void SetShadowKeywords(bool shadows, bool cascades, bool soft) {
  auto set = [](const char* keyword, bool on) {
    if (on)
      gfx::Shader::EnableKeyword(keyword);
    else
      gfx::Shader::DisableKeyword(keyword);
  };
  set(K::MainLightShadows, shadows);
  set(K::MainLightShadowCascades, shadows && cascades);
  set(K::SoftShadows, shadows && soft);
}

}  // namespace

// Shared by all instances and written by every constructor; CreateShadowmap reads it to choose the
// filter.
bool DrawMainLightPass::shadowPointFiltering = false;

// Members are initialised in the order of their declaration, so maxAdditionalLights must stay
// declared before lightConstants, which takes it as an argument.
DrawMainLightPass::DrawMainLightPass()
    : cascadeCount(Asset().useCascades ? 2 : 1),
      maxAdditionalLights(AdditionalLightLimit(Asset())),
      useCascades(Asset().useCascades),
      lightConstants(maxAdditionalLights) {
  lightConstants.useCascades = useCascades;
  // The platform has no per-tier shader defines: Metal alone asks for point-filtered shadows.
  shadowPointFiltering = gfx::SystemInfo::graphicsDeviceType() == gfx::GraphicsDeviceType::Metal;
  const TQRenderPipelineAsset& asset = Asset();
  if (asset.mainLightShadowEnable) {
    gfx::Shader::EnableKeyword(K::MainLightShadows);
    if (useCascades) gfx::Shader::EnableKeyword(K::MainLightShadowCascades);
    if (asset.softShadow)
      gfx::Shader::EnableKeyword(K::SoftShadows);
    else
      gfx::Shader::DisableKeyword(K::SoftShadows);
  } else {
    SetShadowKeywords(false, false, false);
  }
}

DrawMainLightPass::~DrawMainLightPass() {
  // A null buffer applies the release immediately, as no command buffer can be relied on here. If
  // Dispose has already run, the handle is empty and the shader globals are left alone.
  if (mainLightShadowmap.HoldsTexture()) ReleaseShadowmap(nullptr);
}

int DrawMainLightPass::GetMainLightIndex(std::span<const gfx::VisibleLight> visibleLights) const {
  int index = 0;
  float best = 0.0f;
  for (std::size_t i = 0; i < visibleLights.size(); ++i) {
    const gfx::VisibleLight& light = visibleLights[i];
    // The strict comparison keeps the first of equally bright lights and passes over those with
    // intensity 0. For a directional light of 0.8, a point light of 5 and two directional lights
    // of 1.2, the result is index 2.
    if (light.lightType == gfx::LightType::Directional && LightIntensity(light) > best) {
      best = LightIntensity(light);
      index = static_cast<int>(i);
    }
  }
  // Without a lit directional light this is 0, and also for an empty list, so callers must check
  // for emptiness before indexing.
  return index;
}

int DrawMainLightPass::GetShadowLightIndex(std::span<const gfx::VisibleLight> visibleLights) const {
  for (std::size_t i = 0; i < visibleLights.size(); ++i) {
    const gfx::Light* light = visibleLights[i].light;
    // The first light with shadows wins, whatever its type or brightness.
    if (light && light->shadows != gfx::LightShadows::None) return static_cast<int>(i);
  }
  return 0;
}

glm::vec4 DrawMainLightPass::GetShadowBias(const glm::mat4& projection, int tileSize) const {
  // An orthographic projection spans 2 / projection[0][0] world units, so this is the world size
  // of one shadow texel. With projection[0][0] = 0.1 and a tile of 1024 it is 20 / 1024, about
  // 0.0195; a bias setting of 1 then becomes about -0.049. Cascades that cover more ground get a
  // larger bias in proportion.
  const float texel = 2.0f / projection[0][0] / static_cast<float>(tileSize);
  const TQRenderPipelineAsset& asset = Asset();
  return glm::vec4(asset.shadowDepthBias * texel * kShadowBiasScale,
                   asset.shadowNormalBias * texel * kShadowBiasScale, 0.0f, 0.0f);
}

void DrawMainLightPass::Excute(gfx::RenderContext& context, ContextStatus& status) {
  const auto& lights = status.cullingResults.visibleLights();
  if (lights.empty()) return;
  const TQRenderPipelineAsset& asset = Asset();
  status.mainLightIndex = GetMainLightIndex(lights);
  // The shadow light can differ from the main light only when the custom direction is switched on.
  status.shadowLightIndex =
      asset.useCutomShadowDirection ? GetShadowLightIndex(lights) : status.mainLightIndex;
  renderer->mainLightIndex = status.mainLightIndex;

  lightConstants.SetupMainLight(*cmd, status);
  // The player is always in play mode: the additional lights follow the switch alone.
  if (asset.realTimeAddtionalLightOn)
    lightConstants.SetupAdditionalLight(*cmd, status);
  else
    cmd->DisableShaderKeyword(K::AdditionalLightsPixel);

  if (!asset.mainLightShadowEnable) {
    // Passing cmd keeps the unbinding and the keyword changes in order with the camera's other
    // recorded commands.
    ReleaseShadowmap(cmd);
    return;
  }
  if (!mainLightShadowmap.HoldsTexture()) CreateShadowmap();
  mainLightShadowmap.rt->SetShadowSamplingMode(gfx::ShadowSamplingMode::CompareDepths);
  // The old depths need not be loaded because the whole map is cleared here, once for all
  // cascades. Tile borders and skipped cascades rely on that clear.
  SetRenderTarget(mainLightShadowmap.Identifier(), gfx::RenderBufferLoadAction::DontCare,
                  gfx::RenderBufferStoreAction::Store, true, true);
  RenderMainLightShadow(context, status);
  cmd->SetGlobalTexture(mainLightShadowmap.id(), mainLightShadowmap.Identifier());
}

void DrawMainLightPass::CreateShadowmap() {
  // RenderMainLightShadow divides by this width, so the map must be created before that method
  // runs. Two cascades at 2048 give a texture of 2048 by 1024, which keeps each tile square.
  shadowmapWidth = static_cast<int>(Asset().MainLightShadowReslution);
  gfx::RenderTextureDescriptor desc(shadowmapWidth, shadowmapWidth / cascadeCount,
                                    CoreUtils::shadowFormat, kShadowDepthBits);
  gfx::RenderTexture* texture = gfx::RenderTexture::GetTemporary(desc);
  texture->SetFilterMode(shadowPointFiltering ? gfx::FilterMode::Point : gfx::FilterMode::Bilinear);
  texture->SetWrapMode(gfx::TextureWrapMode::Clamp);
  texture->SetName(K::_MainLightShadowmapTexture);
  mainLightShadowmap = RenderTargetHandle(texture);
}

void DrawMainLightPass::ReleaseShadowmap(gfx::CommandBuffer* buffer) {
  mainLightShadowmap.ReleaseRenderTexture();
  const int id = gfx::PropertyToID(K::_MainLightShadowmapTexture);
  if (buffer) {
    // The cast states which overload is meant, since this method also accepts a render target
    // identifier.
    buffer->SetGlobalTexture(id, static_cast<gfx::Texture*>(nullptr));
    buffer->DisableShaderKeyword(K::MainLightShadows);
    buffer->DisableShaderKeyword(K::MainLightShadowCascades);
    buffer->DisableShaderKeyword(K::SoftShadows);
  } else {
    gfx::Shader::SetGlobalTexture(id, nullptr);
    SetShadowKeywords(false, false, false);
  }
}

void DrawMainLightPass::Dispose() {
  ReleaseShadowmap(nullptr);
}

void DrawMainLightPass::SkipCascade(int cascade) {
  // Its tile stays cleared; a matrix or sphere of an earlier frame would send receivers into
  // another cascade's depths, so the cascade casts nothing and its points go to the next one.
  lightConstants.worldToShadow[cascade] = LightConstants::NoOpShadowMatrix();
  splitData[cascade] = gfx::ShadowSplitData();
}

void DrawMainLightPass::RenderMainLightShadow(gfx::RenderContext& context, ContextStatus& status) {
  gfx::CullingResults& culling = status.cullingResults;
  const auto& lights = culling.visibleLights();
  // This method is public and indexes the list below, so it guards against an empty one itself.
  if (lights.empty()) return;
  const TQRenderPipelineAsset& asset = Asset();
  const gfx::VisibleLight& mainLight = lights[status.mainLightIndex];
  const int shadowLight = status.shadowLightIndex;
  const int tile = shadowmapWidth / cascadeCount;
  // Holds texel size, then pixel size: (1/2048, 1/1024, 2048, 1024) for two cascades at 2048.
  lightConstants.shadowmapSize =
      glm::vec4(1.0f / static_cast<float>(shadowmapWidth), 1.0f / static_cast<float>(tile),
                static_cast<float>(shadowmapWidth), static_cast<float>(tile));
  const float nearPlaneOffset = mainLight.light ? mainLight.light->shadowNearPlane : 0.0f;
  // Column 2 of the light's matrix is its forward axis; negated, it points back to the light. The
  // w of 0 marks a direction.
  const glm::vec4 towardsLight(-glm::vec3(mainLight.localToWorldMatrix[2]), 0.0f);
  const KeywordIds& ids = KeywordIds::Get();

  for (int k = 0; k < cascadeCount; ++k) {
    glm::mat4 view, projection;
    gfx::Bounds casterBounds;
    // Either failure skips the cascade. The caster bounds serve only as a test and are not used
    // afterwards. Nothing has been recorded for the cascade yet, so there is no viewport or
    // scissor to undo.
    if (!culling.ComputeDirectionalShadowMatricesAndCullingPrimitives(
            shadowLight, k, cascadeCount, glm::vec3(asset.MainLightShadowDistance, 1.0f, 0.0f),
            tile, nearPlaneOffset, &view, &projection, &splitData[k]) ||
        !culling.GetShadowCasterBounds(shadowLight, &casterBounds)) {
      SkipCascade(k);
      continue;
    }
    cmd->SetGlobalVector(ids._ShadowBiasId, GetShadowBias(projection, tile));
    cmd->SetGlobalVector(ids._LightDirectionId, towardsLight);
    const float x = static_cast<float>(k * tile);
    const float size = static_cast<float>(tile);
    // The viewport covers the full tile so that the projection maps onto it exactly, and only the
    // scissor is inset. Cascade 1 with tile 1024 has its viewport at x = 1024 and its scissor at x
    // = 1028, y = 4, 1016 pixels square.
    cmd->SetViewport({x, 0.0f, size, size});
    cmd->EnableScissorRect({x + kTileBorder, static_cast<float>(kTileBorder),
                            size - 2 * kTileBorder, size - 2 * kTileBorder});
    CoreUtils::SetViewProjectionMatrices(*cmd, view, projection);
    // DrawShadows goes to the context directly, so the bias, viewport, scissor and matrices
    // recorded so far must be committed before it.
    renderer->CommitCommandBuffer(*cmd, true);

    gfx::ShadowDrawingSettings settings(culling, shadowLight);
    settings.splitData = splitData[k];
    context.DrawShadows(settings);
    CameraCommandBufferEvent::ExecuteCommandBuffers(*renderer, CommandBufferEventType::MainShadow);
    cmd->DisableScissorRect();
    // The right-hand matrix applies first: a world point is projected, then moved into its
    // cascade's tile.
    lightConstants.worldToShadow[k] =
        SliceTransform(k, tile, shadowmapWidth) * CoreUtils::GetAdjustedMatrice(projection, view);
  }
  // Unused slots are overwritten too, so the array holds no stale matrix when it is uploaded.
  for (int slot = cascadeCount; slot < LightConstants::kShadowMatrixSlots; ++slot)
    lightConstants.worldToShadow[slot] = LightConstants::NoOpShadowMatrix();

  lightConstants.softShadow = asset.softShadow;
  // Must come after the loop and the softShadow assignment, because it uploads what they have
  // stored.
  lightConstants.SetupShadow(*cmd, splitData);
}

RENDER_REGISTER_PASS(DrawMainLightPass);

}  // namespace render
