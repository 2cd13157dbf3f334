/*
 * Uploads the built-in shader globals in two groups. The frame group covers ambient colour and
 * time and is set directly through gfx::Shader, while the camera group is recorded on a command
 * buffer and so takes effect in order with the other commands there. The camera group reads its
 * pixel rectangle and view matrix from the ContextStatus, which must be filled in first. Both lean
 * on SafeReciprocal, so zero sizes, planes or time steps produce 0 instead of infinity.
 */
#include "render/PipelineConstants.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/RenderSettings.h"
#include "render/ColorUtils.h"
#include "render/ContextStatus.h"
#include "render/TQRenderPipeline.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {

namespace {

// The tolerance is relative, a millionth of the larger value, with a tiny absolute floor. Against
// 0 only the floor matters, so just values below about 1e-44 count as equal.
bool Approximately(float a, float b) {
  float scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <
         std::max(1e-6f * scale, 8.0f * std::numeric_limits<float>::denorm_min());
}

struct FrameIds {
  int glossyEnvironmentColor = gfx::PropertyToID("_GlossyEnvironmentColor");
  int subtractiveShadowColor = gfx::PropertyToID("_SubtractiveShadowColor");
  int time = gfx::PropertyToID("_Time");
  int sinTime = gfx::PropertyToID("_SinTime");
  int cosTime = gfx::PropertyToID("_CosTime");
  int deltaTime = gfx::PropertyToID("engine_DeltaTime");
  int timeParameters = gfx::PropertyToID("_TimeParameters");
};

struct CameraIds {
  int scaledScreenParams = gfx::PropertyToID("_ScaledScreenParams");
  int worldSpaceCameraPos = gfx::PropertyToID("_WorldSpaceCameraPos");
  int screenParams = gfx::PropertyToID("_ScreenParams");
  int zBufferParams = gfx::PropertyToID("_ZBufferParams");
  int projectionParams = gfx::PropertyToID("_ProjectionParams");
  int orthoParams = gfx::PropertyToID("engine_OrthoParams");
  int worldToCamera = gfx::PropertyToID("engine_WorldToCamera");
  int cameraToWorld = gfx::PropertyToID("engine_CameraToWorld");
};

}  // namespace

float SafeReciprocal(float x) {
  if (Approximately(x, 0.0f)) return 0.0f;
  float r = 1.0f / x;
  // Catches what the first test lets through: 1e-40 is not approximately 0, yet its reciprocal
  // overflows a float. A NaN input also ends up as 0.
  return std::isfinite(r) ? r : 0.0f;
}

void PerFrameConstants::Update() {
  // A function-local static, so the ids are looked up on the first Update and not during static
  // initialisation.
  static const FrameIds ids;
  const glm::vec3 probe = gfx::RenderSettings::ambientProbeConstant();
  const float i = gfx::RenderSettings::reflectionIntensity;
  gfx::Shader::SetGlobalVector(
      ids.glossyEnvironmentColor,
      ColorUtils::ConvertLinearToActiveColorSpace({probe.r * i, probe.g * i, probe.b * i, i}));
  gfx::Shader::SetGlobalVector(
      ids.subtractiveShadowColor,
      ColorUtils::ConvertSRGBToActiveColorSpace(gfx::RenderSettings::subtractiveShadowColor));

  const float t = engine::Time::time();
  const float dt = engine::Time::deltaTime();
  const float sdt = engine::Time::smoothDeltaTime();
  // At 10 seconds this holds 0.5, 10, 20 and 30.
  gfx::Shader::SetGlobalVector(ids.time, {t / 20.0f, t, 2.0f * t, 3.0f * t});
  gfx::Shader::SetGlobalVector(
      ids.sinTime, {std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)});
  gfx::Shader::SetGlobalVector(
      ids.cosTime, {std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)});
  // A step of 0.02 is paired with 50; a step of 0, as when time stands still, is paired with 0.
  gfx::Shader::SetGlobalVector(ids.deltaTime, {dt, SafeReciprocal(dt), sdt, SafeReciprocal(sdt)});
  gfx::Shader::SetGlobalVector(ids.timeParameters, {t, std::sin(t), std::cos(t), 0.0f});
}

void PerCameraConstants::Update(gfx::Camera* camera, ContextStatus& status,
                                gfx::CommandBuffer& cmd) {
  static const CameraIds ids;
  const float w = status.pixelRect.width;
  const float h = status.pixelRect.height;
  // Without a pipeline asset the scaled size equals the plain one.
  const float s = TQRenderPipeline::asset ? TQRenderPipeline::asset->renderScale : 1.0f;
  const float n = camera->nearClipPlane();
  const float f = camera->farClipPlane();
  const float invN = SafeReciprocal(n);
  const float invF = SafeReciprocal(f);

  cmd.SetGlobalVector(ids.scaledScreenParams,
                      {w * s, h * s, 1.0f + SafeReciprocal(w * s), 1.0f + SafeReciprocal(h * s)});
  const glm::vec3 pos = camera->transform().position();
  cmd.SetGlobalVector(ids.worldSpaceCameraPos, {pos, 0.0f});
  cmd.SetGlobalVector(ids.screenParams, {w, h, 1.0f + SafeReciprocal(w), 1.0f + SafeReciprocal(h)});

  // These make 1 / (a * depth + b) the linear depth as a fraction of the far plane. With n = 1 and
  // f = 1000, a is -999 and b is 1000, so depth 0 gives 0.001 and depth 1 gives 1. The last two
  // components, divided by f, give eye distance the same way.
  const float a = 1.0f - f * invN;
  const float b = f * invN;
  glm::vec4 zBuffer{a, b, a * invF, b * invF};
  // Substitutes 1 - depth into the same formula. The example becomes 999 and 1, so depth 1 is now
  // the near plane and depth 0 the far plane.
  if (gfx::SystemInfo::usesReversedZBuffer()) zBuffer = {-a, b + a, -a * invF, b * invF + a * invF};
  cmd.SetGlobalVector(ids.zBufferParams, zBuffer);
  cmd.SetGlobalVector(ids.projectionParams, {1.0f, n, f, invF});

  const float size = camera->orthographicSize();
  // Taken from the pixel rectangle, with 0 for an empty height. A size of 5 at 1920 by 1080 gives
  // about 8.89 and 5.
  const float aspect = h != 0.0f ? w / h : 0.0f;
  cmd.SetGlobalVector(ids.orthoParams,
                      {aspect * size, size, 0.0f, camera->orthographic() ? 1.0f : 0.0f});

  // Scaling from the left negates the view-space z, so a point at -5 comes out at 5. The inverse
  // below is taken from this flipped matrix, which keeps the two uploads a matching pair.
  const glm::mat4 worldToCamera =
      glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * status.viewMatrix;
  cmd.SetGlobalMatrix(ids.worldToCamera, worldToCamera);
  cmd.SetGlobalMatrix(ids.cameraToWorld, glm::inverse(worldToCamera));
}

}  // namespace render
