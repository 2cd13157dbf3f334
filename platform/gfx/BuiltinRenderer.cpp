// The engine's own forward renderer, used while no pipeline asset is set: per camera a clear,
// opaque objects, the sky and transparent objects, lit by the brightest directional light.
#include <algorithm>

#include "platform/gfx/Camera.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderContext.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Texture.h"

namespace gfx::detail {
namespace {

struct Ids {
  int mainLightPosition = PropertyToID("_MainLightPosition");
  int mainLightColor = PropertyToID("_MainLightColor");
  int ambient = PropertyToID("_GlossyEnvironmentColor");
  int addPos = PropertyToID("_AdditionalLightsPosition");
  int addColor = PropertyToID("_AdditionalLightsColor");
  int addAtten = PropertyToID("_AdditionalLightsAttenuation");
  int addSpot = PropertyToID("_AdditionalLightsSpotDir");
  int addCount = PropertyToID("_AdditionalLightsCount");
  int shadowBias = PropertyToID("_ShadowBias");
  int lightDirection = PropertyToID("_LightDirection");
  int worldToShadow = PropertyToID("_MainLightWorldToShadow");
  int shadowMap = PropertyToID("_MainLightShadowmapTexture");
  int shadowParams = PropertyToID("_MainLightShadowParams");
  int shadowOffset[4] = {
      PropertyToID("_MainLightShadowOffset0"), PropertyToID("_MainLightShadowOffset1"),
      PropertyToID("_MainLightShadowOffset2"), PropertyToID("_MainLightShadowOffset3")};
};
const Ids& ids() {
  static Ids i;
  return i;
}

constexpr int kMaxAdditionalLights = 4;
constexpr int kShadowMapSize = 1024;
constexpr float kShadowDistance = 25.0f;

// Returns the index into the visible lights of the directional light with the longest colour
// vector, or -1 if there is none. The comparison is strict and starts from zero, so a black light
// is not picked and a tie keeps the earlier light. Colours (1, 1, 1) and (2, 0, 0) have lengths of
// about 1.73 and 2, so the second wins.
int MainLight(const std::vector<VisibleLight>& lights) {
  int main = -1;
  float best = 0.0f;
  for (std::size_t i = 0; i < lights.size(); ++i) {
    float intensity = glm::length(glm::vec3(lights[i].finalColor));
    if (lights[i].lightType == LightType::Directional && intensity > best) {
      best = intensity;
      main = static_cast<int>(i);
    }
  }
  return main;
}

// One shadow cascade of the main light into a temporary shadow map; null when the light casts
// no shadow or nothing casts one. The caller releases the map after the camera.
RenderTexture* RenderShadows(RenderContext& ctx, CommandBuffer& cmd, CullingResults& cull,
                             int main) {
  const auto& lights = cull.visibleLights();
  Light* light = main >= 0 ? lights[main].light : nullptr;
  // The keyword is global state that outlives a camera, so the paths without shadows switch it off
  // explicitly. Otherwise a camera with no shadow map would still be lit with the keyword left on
  // by the one before.
  if (!light || light->shadows == LightShadows::None) {
    cmd.DisableShaderKeyword("_MAIN_LIGHT_SHADOWS");
    return nullptr;
  }
  glm::mat4 view, proj;
  ShadowSplitData split;
  Bounds casters;
  // Only the success of the bounds query matters here; the box itself is not read afterwards. Both
  // queries run before the map is allocated, so a failure leaves nothing to release.
  if (!cull.GetShadowCasterBounds(main, &casters) ||
      !cull.ComputeDirectionalShadowMatricesAndCullingPrimitives(
          main, 0, 1, glm::vec3(1, 0, 0), kShadowMapSize, light->shadowNearPlane, &view, &proj,
          &split)) {
    cmd.DisableShaderKeyword("_MAIN_LIGHT_SHADOWS");
    return nullptr;
  }
  RenderTexture* map = RenderTexture::GetTemporary(
      RenderTextureDescriptor(kShadowMapSize, kShadowMapSize, RenderTextureFormat::Shadowmap, 16));
  map->SetFilterMode(FilterMode::Bilinear);
  map->SetShadowSamplingMode(ShadowSamplingMode::CompareDepths);
  // World size of one shadow texel. In an orthographic projection, proj[0][0] is 2 / width, so 2 /
  // proj[0][0] gives back the width of the light's box. A box 50 units wide has proj[0][0] = 0.04,
  // which gives 50 / 1024, about 0.049 units. The biases below are multiples of this, so they grow
  // with the box.
  const float texel = 2.0f / proj[0][0] / kShadowMapSize;
  cmd.SetRenderTarget(map);
  cmd.ClearRenderTarget(true, false, Color(0.0f));
  cmd.SetViewProjectionMatrices(view, proj);
  // Pushed away from the light by a couple of texels and in along the normal: no acne on faces
  // that the light grazes.
  cmd.SetGlobalVector(ids().shadowBias,
                      glm::vec4(-(2.0f + light->shadowBias * 10.0f) * texel,
                                -(1.0f + light->shadowNormalBias * 5.0f) * texel, 0, 0));
  // Column 2 of the light's matrix is its forward axis; negated, it points from the surface
  // towards the light.
  cmd.SetGlobalVector(ids().lightDirection,
                      glm::vec4(-glm::normalize(glm::vec3(lights[main].localToWorldMatrix[2])), 0));
  // The shadow draw goes straight to the context and not through cmd, so the target, clear,
  // matrices and bias have to be handed over first. Clearing afterwards keeps them from running a
  // second time with the commands recorded below.
  ctx.ExecuteCommandBuffer(cmd);
  cmd.Clear();
  ShadowDrawingSettings shadows(cull, main);
  shadows.splitData = split;
  ctx.DrawShadows(shadows);
  // Clip space to texture space, then the slot's light matrix; unused slots stay empty.
  glm::mat4 toTexture(0.5f);
  // The constructor put 0.5 on the whole diagonal; this column adds the offset and sets w back to
  // 1. A clip coordinate of -1 becomes 0 and 1 becomes 1.
  toTexture[3] = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
  glm::mat4 slots[5] = {toTexture * proj * view, glm::mat4(0.0f), glm::mat4(0.0f), glm::mat4(0.0f),
                        glm::mat4(0.0f)};
  // From here on the commands are only recorded. RenderCamera executes them once this returns,
  // before it draws any object that samples the map.
  cmd.SetGlobalMatrixArray(ids().worldToShadow, slots);
  cmd.SetGlobalTexture(ids().shadowMap, map);
  cmd.SetGlobalVector(ids().shadowParams, glm::vec4(light->shadowStrength, 0, 0, 0));
  cmd.EnableShaderKeyword("_MAIN_LIGHT_SHADOWS");
  cmd.DisableShaderKeyword("_MAIN_LIGHT_SHADOWS_CASCADE");
  if (light->shadows == LightShadows::Soft) {
    // Four taps half a texel apart.
    const float h = 0.5f / kShadowMapSize;
    // Each tap lies half a texel (0.5 / 1024, about 0.0005 in texture coordinates) from the centre
    // on both axes, at the corners of a square one texel wide.
    const glm::vec4 offsets[4] = {{-h, -h, 0, 0}, {h, -h, 0, 0}, {-h, h, 0, 0}, {h, h, 0, 0}};
    for (int i = 0; i < 4; ++i) cmd.SetGlobalVector(ids().shadowOffset[i], offsets[i]);
    cmd.EnableShaderKeyword("_SHADOWS_SOFT");
  } else {
    cmd.DisableShaderKeyword("_SHADOWS_SOFT");
  }
  return map;
}

// Main light and up to four additional lights, as the built-in lit shaders read them.
void SetupLights(CommandBuffer& cmd, CullingResults& cull, int main) {
  const auto& lights = cull.visibleLights();
  if (main >= 0) {
    glm::vec3 dir = -glm::normalize(glm::vec3(lights[main].localToWorldMatrix[2]));
    cmd.SetGlobalVector(ids().mainLightPosition, glm::vec4(dir, 0.0f));
    cmd.SetGlobalVector(ids().mainLightColor, lights[main].finalColor);
  } else {
    // With no main light the direction is still a unit vector, and the black colour takes away its
    // contribution.
    cmd.SetGlobalVector(ids().mainLightPosition, glm::vec4(0, 1, 0, 0));
    cmd.SetGlobalVector(ids().mainLightColor, glm::vec4(0.0f));
  }
  // One entry per visible light: its slot in the arrays below, or -1 to leave it out. The loop
  // writes an entry for each visible light, so the map must be at least that long.
  std::vector<int> map = cull.GetLightIndexMap();
  glm::vec4 pos[kMaxAdditionalLights], color[kMaxAdditionalLights], atten[kMaxAdditionalLights],
      spot[kMaxAdditionalLights];
  int count = 0;
  for (std::size_t i = 0; i < lights.size(); ++i) {
    // The main light has its own globals and would count twice if it also took a slot. Once the
    // slots are full, later lights drop out by list order, not by brightness: with six lights and
    // main = 1, lights 0, 2, 3 and 4 get slots 0 to 3 and light 5 gets -1.
    if (static_cast<int>(i) == main || count >= kMaxAdditionalLights) {
      map[i] = -1;
      continue;
    }
    const VisibleLight& l = lights[i];
    // The floor keeps 1 / r2 finite for a light with zero range. A range of 10 gives 0.01.
    float r2 = std::max(l.range * l.range, 0.0001f);
    // The w component tells the two cases apart: 0 marks a direction towards the light, 1 a
    // position in the world.
    pos[count] = l.lightType == LightType::Directional
                     ? glm::vec4(-glm::normalize(glm::vec3(l.localToWorldMatrix[2])), 0.0f)
                     : glm::vec4(glm::vec3(l.localToWorldMatrix[3]), 1.0f);
    color[count] = l.finalColor;
    atten[count] = glm::vec4(1.0f / r2, 1.0f / 0.36f, 0.0f, 1.0f);
    spot[count] = glm::vec4(0, 0, 1, 0);
    map[i] = count++;
  }
  // Has to come before the renderers are drawn, since they ask for per-object light indices.
  cull.SetLightIndexMap(map);
  cmd.SetGlobalVectorArray(ids().addPos, pos);
  cmd.SetGlobalVectorArray(ids().addColor, color);
  cmd.SetGlobalVectorArray(ids().addAtten, atten);
  cmd.SetGlobalVectorArray(ids().addSpot, spot);
  // Readers must stop at this count: array entries past it were not filled.
  cmd.SetGlobalFloat(ids().addCount, static_cast<float>(count));
  glm::vec3 amb = RenderSettings::ambientProbeConstant();
  cmd.SetGlobalVector(ids().ambient, glm::vec4(amb * RenderSettings::reflectionIntensity,
                                               RenderSettings::reflectionIntensity));
  if (count > 0)
    cmd.EnableShaderKeyword("_ADDITIONAL_LIGHTS");
  else
    cmd.DisableShaderKeyword("_ADDITIONAL_LIGHTS");
}

// Draws one camera and returns the shadow map it used, which must stay allocated until the context
// has been submitted. Null means that there were no shadows, or that the camera gave no culling
// parameters and nothing was drawn.
RenderTexture* RenderCamera(RenderContext& ctx, Camera* cam, CommandBuffer& cmd) {
  ScriptableCullingParameters params;
  if (!cam->TryGetCullingParameters(false, &params)) return nullptr;
  params.shadowDistance = std::min(kShadowDistance, cam->farClipPlane());
  CullingResults cull = ctx.Cull(params);
  const int main = MainLight(cull.visibleLights());
  // The buffer is shared between cameras and still holds the last commands of the previous one.
  cmd.Clear();
  RenderTexture* shadowMap = RenderShadows(ctx, cmd, cull, main);
  ctx.ExecuteCommandBuffer(cmd);
  cmd.Clear();
  // Comes after the shadow pass, which replaced the view and projection matrices with the light's.
  ctx.SetupCameraProperties(cam);
  cmd.SetRenderTarget(BuiltinRenderTextureType::CameraTarget);
  auto flags = cam->clearFlags();
  // A skybox camera clears colour too, to opaque black, although the sky is drawn later. Depth
  // keeps the colour already in the target, and Nothing clears neither.
  if (flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor)
    cmd.ClearRenderTarget(
        true, true,
        flags == CameraClearFlags::SolidColor ? cam->backgroundColor() : Color(0, 0, 0, 1));
  else if (flags == CameraClearFlags::Depth)
    cmd.ClearRenderTarget(true, false, Color(0.0f));
  SetupLights(cmd, cull, main);
  ctx.ExecuteCommandBuffer(cmd);
  static const ShaderTagId forward("ForwardLit"), unlit("DefaultUnlit"), always("Always");
  SortingSettings opaqueSort(cam);
  opaqueSort.criteria = SortingCriteria::CommonOpaque;
  DrawingSettings draw(forward, opaqueSort);
  // Slot 0 already holds the forward tag from the constructor; these add further pass tags, so
  // objects with unlit shaders are drawn by the same call.
  draw.SetShaderPassName(1, unlit);
  draw.SetShaderPassName(2, always);
  draw.perObjectData = PerObjectData::LightData | PerObjectData::LightIndices;
  ctx.DrawRenderers(cull, draw, FilteringSettings(RenderQueueRange::opaque(), cam->cullingMask()));
  // After the opaque objects, so their depth can hide the sky, and before the transparent ones,
  // which blend over it.
  if (flags == CameraClearFlags::Skybox) ctx.DrawSkybox(cam);
  // Only the sort order changes; passes and per-object data carry over from the opaque draw.
  draw.sortingSettings.criteria = SortingCriteria::CommonTransparent;
  ctx.DrawRenderers(cull, draw,
                    FilteringSettings(RenderQueueRange::transparent(), cam->cullingMask()));
  return shadowMap;
}

}  // namespace

// With no cameras this returns before the frame callbacks, so listeners see neither a begin nor an
// end.
void RenderBuiltin(RenderContext& ctx, std::vector<Camera*>& cameras) {
  if (cameras.empty()) return;
  static CommandBuffer cmd("Builtin");
  RenderPipeline::BeginFrameRendering(ctx, cameras);
  for (Camera* cam : cameras) {
    RenderPipeline::BeginCameraRendering(ctx, cam);
    RenderTexture* shadowMap = RenderCamera(ctx, cam, cmd);
    // Submitting per camera lets the shadow map go back to the pool before the next camera asks
    // for one. Releasing it earlier would free a texture that the queued draws still use.
    ctx.Submit();
    RenderTexture::ReleaseTemporary(shadowMap);
    RenderPipeline::EndCameraRendering(ctx, cam);
  }
  RenderPipeline::EndFrameRendering(ctx, cameras);
}

}  // namespace gfx::detail
