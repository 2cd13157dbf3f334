// The engine's own forward renderer, used while no pipeline asset is set: per camera a clear,
// opaque objects, the sky and transparent objects, lit by the brightest directional light.
#include <algorithm>

#include "platform/gfx/Camera.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderContext.h"
#include "platform/gfx/RenderSettings.h"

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
};
const Ids& ids() {
  static Ids i;
  return i;
}

constexpr int kMaxAdditionalLights = 4;

// Main light and up to four additional lights, as the built-in lit shaders read them.
void SetupLights(CommandBuffer& cmd, CullingResults& cull) {
  const auto& lights = cull.visibleLights();
  int main = -1;
  float best = 0.0f;
  for (std::size_t i = 0; i < lights.size(); ++i) {
    float intensity = glm::length(glm::vec3(lights[i].finalColor));
    if (lights[i].lightType == LightType::Directional && intensity > best) {
      best = intensity;
      main = static_cast<int>(i);
    }
  }
  if (main >= 0) {
    glm::vec3 dir = -glm::normalize(glm::vec3(lights[main].localToWorldMatrix[2]));
    cmd.SetGlobalVector(ids().mainLightPosition, glm::vec4(dir, 0.0f));
    cmd.SetGlobalVector(ids().mainLightColor, lights[main].finalColor);
  } else {
    cmd.SetGlobalVector(ids().mainLightPosition, glm::vec4(0, 1, 0, 0));
    cmd.SetGlobalVector(ids().mainLightColor, glm::vec4(0.0f));
  }
  std::vector<int> map = cull.GetLightIndexMap();
  glm::vec4 pos[kMaxAdditionalLights], color[kMaxAdditionalLights], atten[kMaxAdditionalLights],
      spot[kMaxAdditionalLights];
  int count = 0;
  for (std::size_t i = 0; i < lights.size(); ++i) {
    if (static_cast<int>(i) == main || count >= kMaxAdditionalLights) {
      map[i] = -1;
      continue;
    }
    const VisibleLight& l = lights[i];
    float r2 = std::max(l.range * l.range, 0.0001f);
    pos[count] = l.lightType == LightType::Directional
                     ? glm::vec4(-glm::normalize(glm::vec3(l.localToWorldMatrix[2])), 0.0f)
                     : glm::vec4(glm::vec3(l.localToWorldMatrix[3]), 1.0f);
    color[count] = l.finalColor;
    atten[count] = glm::vec4(1.0f / r2, 1.0f / 0.36f, 0.0f, 1.0f);
    spot[count] = glm::vec4(0, 0, 1, 0);
    map[i] = count++;
  }
  cull.SetLightIndexMap(map);
  cmd.SetGlobalVectorArray(ids().addPos, pos);
  cmd.SetGlobalVectorArray(ids().addColor, color);
  cmd.SetGlobalVectorArray(ids().addAtten, atten);
  cmd.SetGlobalVectorArray(ids().addSpot, spot);
  cmd.SetGlobalFloat(ids().addCount, static_cast<float>(count));
  glm::vec3 amb = RenderSettings::ambientProbeConstant();
  cmd.SetGlobalVector(ids().ambient, glm::vec4(amb * RenderSettings::reflectionIntensity,
                                               RenderSettings::reflectionIntensity));
  if (count > 0)
    cmd.EnableShaderKeyword("_ADDITIONAL_LIGHTS");
  else
    cmd.DisableShaderKeyword("_ADDITIONAL_LIGHTS");
}

void RenderCamera(RenderContext& ctx, Camera* cam, CommandBuffer& cmd) {
  ScriptableCullingParameters params;
  if (!cam->TryGetCullingParameters(false, &params)) return;
  CullingResults cull = ctx.Cull(params);
  ctx.SetupCameraProperties(cam);
  cmd.Clear();
  cmd.SetRenderTarget(BuiltinRenderTextureType::CameraTarget);
  auto flags = cam->clearFlags();
  if (flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor)
    cmd.ClearRenderTarget(
        true, true,
        flags == CameraClearFlags::SolidColor ? cam->backgroundColor() : Color(0, 0, 0, 1));
  else if (flags == CameraClearFlags::Depth)
    cmd.ClearRenderTarget(true, false, Color(0.0f));
  SetupLights(cmd, cull);
  ctx.ExecuteCommandBuffer(cmd);
  static const ShaderTagId forward("ForwardLit"), unlit("DefaultUnlit"), always("Always");
  SortingSettings opaqueSort(cam);
  opaqueSort.criteria = SortingCriteria::CommonOpaque;
  DrawingSettings draw(forward, opaqueSort);
  draw.SetShaderPassName(1, unlit);
  draw.SetShaderPassName(2, always);
  draw.perObjectData = PerObjectData::LightData | PerObjectData::LightIndices;
  ctx.DrawRenderers(cull, draw, FilteringSettings(RenderQueueRange::opaque(), cam->cullingMask()));
  if (flags == CameraClearFlags::Skybox) ctx.DrawSkybox(cam);
  draw.sortingSettings.criteria = SortingCriteria::CommonTransparent;
  ctx.DrawRenderers(cull, draw,
                    FilteringSettings(RenderQueueRange::transparent(), cam->cullingMask()));
}

}  // namespace

void RenderBuiltin(RenderContext& ctx, std::vector<Camera*>& cameras) {
  if (cameras.empty()) return;
  static CommandBuffer cmd("Builtin");
  RenderPipeline::BeginFrameRendering(ctx, cameras);
  for (Camera* cam : cameras) {
    RenderPipeline::BeginCameraRendering(ctx, cam);
    RenderCamera(ctx, cam, cmd);
    ctx.Submit();
    RenderPipeline::EndCameraRendering(ctx, cam);
  }
  RenderPipeline::EndFrameRendering(ctx, cameras);
}

}  // namespace gfx::detail
