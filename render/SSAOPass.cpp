/*
 * Computes ambient occlusion for one camera: occlusion into an R8 target, a blur into a second
 * one, then either its application to the colour target or a plain display of the term.
 * CheckPassActive has to come first, because Excute dereferences the profile unchecked. aoTarget
 * carries the blurred term past the end of Excute and is released by the next Excute or by
 * FrameCleanup, which also restarts the material instances. Values set on the material need an
 * instance per camera, while the others are recorded as globals.
 */
#include "render/SSAOPass.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/SceneObject.h"
#include "render/CoreUtils.h"
#include "render/KeywordIds.h"
#include "render/PassRegistry.h"
#include "render/ScriptableRender.h"
#include "render/TQPipelineEffectProfile.h"

namespace render {

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr int kLessEqual = static_cast<int>(gfx::CompareFunction::LessEqual);
constexpr int kAlways = static_cast<int>(gfx::CompareFunction::Always);

std::string CameraLabel(const gfx::Camera& camera) {
  return camera.sceneObject() ? camera.sceneObject()->name() : camera.name();
}

float HalfFovTan(float fovDegrees) {
  return std::tan(fovDegrees * 0.5f * kDegToRad);
}
}  // namespace

SSAOPass::SSAOPass()
    : _AOTexId(gfx::PropertyToID("_AOTex")),
      _ScreenToViewId(gfx::PropertyToID("_ScreenToView")),
      _RadiusId(gfx::PropertyToID("_Radius")),
      _MaxRadiusPixelsId(gfx::PropertyToID("_MaxRadiusPixels")),
      _AngleBiasId(gfx::PropertyToID("_AngleBias")),
      _AOIntensityId(gfx::PropertyToID("_AOIntensity")),
      _AOColorId(gfx::PropertyToID("_AOColor")),
      _BlurRadiusId(gfx::PropertyToID("_BlurRadius")),
      ssaoTempRtId(gfx::PropertyToID("ssaoTempRt")),
      materials_(&CoreUtils::hbaoMat) {}

void SSAOPass::CheckPassActive(ContextStatus& status) {
  TQPipelineEffectProfile* p = ActiveProfile(status.effectSetting);
  passActive = p && p->ssaoType != SSAOType::Disabled;
}

// Shifting a 32-bit size by a negative count or by 32 or more is undefined, hence the bounds: -3
// becomes 0 and 40 becomes 31.
int SSAOPass::ClampDownSample(int downSample) {
  return std::clamp(downSample, 0, kMaxDownSample);
}

// For radius 2, a 90 degree view (t = 1) and height 1080, x is 2 * 0.5 * 540 * 0.5 = 270 and y is
// -1 / 4 = -0.25. A shift of 1 gives w = 0.5, but w is 0 when only the blur is down-sampled, as
// the occlusion target then has full size. A zero radius or t would divide by zero; Usable rejects
// both beforehand.
glm::vec4 SSAOPass::RadiusParams(float radius, float fovDegrees, float pixelHeight, float distance,
                                 int downSample, bool downSampleOnlyBlur) {
  const float t = HalfFovTan(fovDegrees);
  const int s = ClampDownSample(downSample);
  const float c = downSampleOnlyBlur ? 0.0f : static_cast<float>(s) * 0.5f;
  return {radius * 0.5f * (pixelHeight / (2.0f * t)) * 0.5f, -1.0f / (radius * radius), distance,
          c};
}

// At 90 degrees and 1920x1080, t is 1 and a is 1920 / 1080 = 1.778, giving (3.556, -2, -1.778, 1).
// Scaling by xy and adding zw takes (0, 0) to (-1.778, 1) and (1, 1) to (1.778, -1).
glm::vec4 SSAOPass::ScreenToView(float fovDegrees, float pixelWidth, float pixelHeight) {
  const float t = HalfFovTan(fovDegrees);
  // Half extents of the view at unit depth: the horizontal one grows with the aspect ratio.
  const float a = 1.0f / ((1.0f / t) * (pixelHeight / pixelWidth));
  const float b = t;
  return {2.0f * a, -2.0f * b, -a, b};
}

bool SSAOPass::Usable(const TQPipelineEffectProfile& p, const gfx::Camera& camera) const {
  // The negated comparison makes NaN fail too.
  if (!(p.hbaoRadius > 0.0f) || !std::isfinite(p.hbaoRadius)) {
    LogSettingOnce("Ambient occlusion: " + ProfileLabel(&p) + " has hbaoRadius " +
                   std::to_string(p.hbaoRadius) + "; a radius must be above 0, so it is off");
    return false;
  }
  const float t = HalfFovTan(camera.fieldOfView());
  // A field of view of 0 gives t = 0, and one of 200 gives a negative t.
  if (!(t > 0.0f) || !std::isfinite(t) || camera.pixelWidth() < 1 || camera.pixelHeight() < 1) {
    LogSettingOnce("Ambient occlusion: camera \"" + CameraLabel(camera) + "\" with field of view " +
                   std::to_string(camera.fieldOfView()) + " has no view extent; it is off");
    return false;
  }
  if (p.hbaoDownSample != ClampDownSample(p.hbaoDownSample))
    LogSettingOnce("Ambient occlusion: " + ProfileLabel(&p) + " has hbaoDownSample " +
                   std::to_string(p.hbaoDownSample) + "; it is used as " +
                   std::to_string(ClampDownSample(p.hbaoDownSample)));
  return true;
}

void SSAOPass::SetupScreenToView(gfx::Camera* camera, gfx::Material* material) {
  material->SetVector(_ScreenToViewId,
                      ScreenToView(camera->fieldOfView(), static_cast<float>(camera->pixelWidth()),
                                   static_cast<float>(camera->pixelHeight())));
}

void SSAOPass::Excute(gfx::RenderContext&, ContextStatus& status) {
  TQPipelineEffectProfile& p = *status.effectSetting;
  gfx::Camera* camera = renderer->camera;
  // An earlier camera of this call still holds its blurred term at its own size.
  aoTarget.ReleaseTemporaryRT(*cmd);
  if (!Usable(p, *camera)) return;
  const int s = ClampDownSample(p.hbaoDownSample);
  auto shifted = [s](int size) { return std::max(1, size >> s); };

  aoTarget = RenderTargetHandle(_AOTexId);
  gfx::RenderTextureDescriptor desc = status.targetDescriptor;
  desc.msaaSamples = 1;
  desc.depthBufferBits = 0;
  // The first target shrinks only if the occlusion itself is down-sampled; the blurred one below
  // uses the shift either way. At shift 1, 1920x1080 becomes 960x540.
  if (!p.hbaoDownSampleOnlyBlur) {
    desc.width = shifted(desc.width);
    desc.height = shifted(desc.height);
  }
  desc.colorFormat = gfx::RenderTextureFormat::R8;
  aoTarget.GetTemporaryRT(*cmd, desc, gfx::FilterMode::Bilinear);

  cmd->SetGlobalVector(_RadiusId, RadiusParams(p.hbaoRadius, camera->fieldOfView(),
                                               static_cast<float>(camera->pixelHeight()),
                                               p.hbaoDistance, s, p.hbaoDownSampleOnlyBlur));
  cmd->SetGlobalFloat(_AngleBiasId, p.hbaoBias);
  cmd->SetGlobalFloat(_AOIntensityId, p.hbaoIntensity);
  cmd->SetGlobalFloat(_MaxRadiusPixelsId, static_cast<float>(p.hbaoMaxRadiusPixels));
  cmd->SetGlobalColor(_AOColorId, p.hbaoColor);
  // Taken after Usable, so a skipped camera uses up no instance.
  gfx::Material* m = materials_.Next();
  SetupScreenToView(camera, m);
  Blit(renderer->colorTarget().Identifier(), aoTarget.Identifier(), m, kOcclusionPass);

  desc.width = shifted(status.targetDescriptor.width);
  desc.height = shifted(status.targetDescriptor.height);
  RenderTargetHandle blurred(ssaoTempRtId);
  blurred.GetTemporaryRT(*cmd, desc, gfx::FilterMode::Bilinear);
  cmd->SetGlobalVector(_BlurRadiusId, glm::vec4(p.ssaoBlurRadius, p.ssaoBlurRadius, 0.0f, 0.0f));
  Blit(aoTarget.Identifier(), blurred.Identifier(), m, kBlurPass);
  aoTarget.ReleaseTemporaryRT(*cmd);
  cmd->SetGlobalTexture(_AOTexId, blurred.Identifier());
  renderer->CommitCommandBuffer(*cmd, true);

  if (p.ssaoOnlyShowAO) {
    Blit(blurred.Identifier(), renderer->colorTarget().Identifier());
  } else {
    const KeywordIds& ids = KeywordIds::Get();
    if (p.hbaoExcludePlayer) {
      m->SetInt(ids._StencilComp, kLessEqual);
      m->SetInt(ids._StencilRef, p.hbaoSceneStencilRef);
    } else {
      // Set explicitly because the instance serves later calls and may still hold LessEqual; the
      // reference value does not matter to Always.
      m->SetInt(ids._StencilComp, kAlways);
    }
    renderer->FullScreenBlitDrawMesh(status, m, kApplyPass, false,
                                     gfx::RenderBufferLoadAction::Load, true,
                                     gfx::RenderBufferLoadAction::Load);
  }
  // The allocated state moves with the handle; without this the blurred temporary would not be
  // released.
  aoTarget = blurred;
}

void SSAOPass::FrameCleanup() {
  aoTarget.ReleaseTemporaryRT(*cmd);
  materials_.EndCall();
}

RENDER_REGISTER_PASS(SSAOPass);

}  // namespace render
