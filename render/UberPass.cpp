/*
 * Composites the 3D scene to its target in one full-screen draw, with an optional blurred copy for
 * the UI. CheckPassActive decides whether the pass runs and keeps the blur textures sized or
 * released. Excute then takes a material, lets SetEffects write its keywords and inputs, commits
 * the command buffer, and picks one of three destinations from the camera status. When a blur is
 * wanted, the first and third go through Render3DSceneBlur, the second through the renderer's own
 * blur blit. FrameCleanup ends the round of materials.
 */
#include "render/UberPass.h"

#include "render/BlurUtils.h"
#include "render/CoreUtils.h"
#include "render/DrawBloomPass.h"
#include "render/KeywordStrings.h"
#include "render/PassRegistry.h"
#include "render/ScriptableRender.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {

using K = KeywordStrings;

// Property ids are looked up by name once here, so SetEffects can pass integers on each draw.
UberPass::UberPass()
    : tintId(gfx::PropertyToID("_Tint")),
      internalLutId(gfx::PropertyToID("_InternalLut")),
      bloomTexId(gfx::PropertyToID("_BloomTex")),
      sunShaftTexId(gfx::PropertyToID("_SunShaftTex")),
      sunShaftIntensityId(gfx::PropertyToID("_SunShaftIntensity")),
      radialAmountId(gfx::PropertyToID("_RadialAmount")),
      radialCenterId(gfx::PropertyToID("_RadialCenter")),
      radialQualityId(gfx::PropertyToID("_RadialQuality")),
      materials_(&CoreUtils::uberMat) {}

// A blur request makes the pass active by itself, before the pipeline asset or the effect setting
// is looked at. SetEffects therefore has to cope with a camera that has no live effect setting.
void UberPass::CheckPassActive(ContextStatus& status) {
  if (BlurUtils::Blur3DSceneEnabled()) {
    passActive = true;
    // Each camera blurs at its own target size.
    BlurUtils::InsureRenderTexture(status.targetDescriptor.width, status.targetDescriptor.height,
                                   false);
    return;
  }
  // Reached only while no blur is requested, so the textures are not freed under a running blur.
  if (BlurUtils::releaseRT) BlurUtils::ReleaseRenderTexture();
  const TQRenderPipelineAsset* asset = PipelineAsset();
  // With noPostEffect set, the pass still runs if the UI has its own target, because the scene
  // must be carried over to it. With noPostEffect set and no separate target there is nothing to
  // do, and the pass stays inactive.
  passActive = asset && gfx::Alive(status.effectSetting) &&
               !(asset->noPostEffect && !status.differentRTForUI);
}

// Each keyword is written as on or off in every call, so nothing switched on by an earlier use of
// the material survives into this draw.
void UberPass::SetEffects(gfx::Material& m, ContextStatus& status) {
  const TQRenderPipelineAsset& asset = *PipelineAsset();
  // Set before the early return below: the conversion depends on the UI's colour space, not on the
  // effects, and is needed even when they are all off.
  CoreUtils::SetKeywordByMat(&m, K::_LINEARTOSRGB, asset.gammaSpaceUI);
  if (asset.noPostEffect) {
    for (const char* k : {K::BLOOM_ENABLE, K::SUNSHAFT_ENABLE, K::COLORGRADING_ENABLE, K::_FXAA,
                          K::FXAA3_HIGH, K::RADIALBLUR_ENABLE})
      CoreUtils::SetKeywordByMat(&m, k, false);
    return;
  }
  // The profile may be missing when only the blur made the pass active. All four profile-driven
  // effects then come out false, and p is not dereferenced further down.
  TQPipelineEffectProfile* p = gfx::Alive(status.effectSetting) ? status.effectSetting : nullptr;
  const bool bloom = p && p->bloomEnable;
  // The profile's wish is not enough: unless the shafts were rendered, sunShaftRtId would be
  // sampled without a picture in it.
  const bool sunShafts = p && p->sunShaftEnable && status.sunShaftRendered;
  const bool grading = p && p->colorGradingEnable;
  const bool radial = p && p->radialBlurOn;
  CoreUtils::SetKeywordByMat(&m, K::BLOOM_ENABLE, bloom);
  CoreUtils::SetKeywordByMat(&m, K::SUNSHAFT_ENABLE, sunShafts);
  CoreUtils::SetKeywordByMat(&m, K::COLORGRADING_ENABLE, grading);
  CoreUtils::SetKeywordByMat(&m, K::RADIALBLUR_ENABLE, radial);
  // aaSetting holds one value, so at most one of the two FXAA keywords is on. FXAA gives true and
  // false, FXAA3_HIGH gives false and true, and any other setting turns both off.
  CoreUtils::SetKeywordByMat(&m, K::_FXAA, asset.aaSetting == AASetting::FXAA);
  CoreUtils::SetKeywordByMat(&m, K::FXAA3_HIGH, asset.aaSetting == AASetting::FXAA3_HIGH);
  if (bloom) {
    tint = DrawBloomPass::NormalizedTint(p->bloomTint);
    // One vector carries both values: the normalized tint in xyz and the intensity in w.
    m.SetVector(tintId, glm::vec4(tint.r, tint.g, tint.b, p->bloomIntensity));
    cmd->SetGlobalTexture(bloomTexId, status.bloomRTId);
  }
  if (sunShafts) {
    cmd->SetGlobalTexture(sunShaftTexId, status.sunShaftRtId);
    m.SetFloat(sunShaftIntensityId, p->sunShaftIntensity);
  }
  if (grading && (status.internalLut.isActive || status.internalLut.HoldsTexture()))
    cmd->SetGlobalTexture(internalLutId, status.internalLut.Identifier());
  if (radial) {
    m.SetFloat(radialAmountId, p->radialAmount);
    m.SetVector(radialCenterId, glm::vec4(p->radialCenter.x, p->radialCenter.y, 0.0f, 0.0f));
    m.SetFloat(radialQualityId, static_cast<float>(p->radialQuality));
  }
}

// Without a material it returns before anything is recorded, so the targets stay as they were.
void UberPass::Excute(gfx::RenderContext&, ContextStatus& status) {
  gfx::Material* m = materials_.Next();
  if (!m) return;
  SetEffects(*m, status);
  // Hands over the global textures recorded by SetEffects ahead of the blits below, which sample
  // them.
  renderer->CommitCommandBuffer(*cmd, true);

  // A request alone is not enough; without a result texture the plain composite is drawn instead.
  const bool blur = BlurUtils::Blur3DSceneEnabled() && BlurUtils::GetBlurResult();
  // Taken before the branches because GetUberToUIRT changes the colour target. Read after that
  // call, it would name the UI target as both source and destination.
  const gfx::RenderTargetIdentifier scene = renderer->colorTarget().Identifier();
  if (status.useBuildinCameraTarget) {
    const gfx::RenderTargetIdentifier destination = gfx::BuiltinRenderTextureType::CameraTarget;
    if (blur)
      Render3DSceneBlur(destination, status, m, kCompositePass, scene);
    else
      Blit(scene, destination, m, kCompositePass);
  } else if (!status.differentRTForUI) {
    // The result goes back into the colour target, which is also the source, so the renderer's own
    // blits are used here instead of Blit with two identifiers.
    const auto dontCare = gfx::RenderBufferLoadAction::DontCare;
    const auto dontStore = gfx::RenderBufferStoreAction::DontCare;
    if (blur)
      renderer->FullScreenBlitAfter3DSceneBlur(status, m, kCompositePass, dontCare, dontStore);
    else
      renderer->FullScreenBlit(status, m, kCompositePass, dontCare, dontStore);
  } else {
    // The switch to the UI target makes it the colour target; the scaled 3D image is the source.
    const gfx::RenderTargetIdentifier destination = renderer->GetUberToUIRT(status).Identifier();
    if (blur)
      Render3DSceneBlur(destination, status, m, kCompositePass, scene);
    else
      Blit(scene, destination, m, kCompositePass);
  }
}

// Composites into the blur result first; CountDown then decides whether the copy to the
// destination comes before or after the blur. Callers must have checked that GetBlurResult gives a
// texture.
void UberPass::Render3DSceneBlur(const gfx::RenderTargetIdentifier& destination,
                                 ContextStatus& status, gfx::Material* material, int pass,
                                 const gfx::RenderTargetIdentifier& source) {
  const TQRenderPipelineAsset& asset = *PipelineAsset();
  const Blur3DSceneSetting& s = asset.blur3DSceneSetting;
  const int w = status.targetDescriptor.width, h = status.targetDescriptor.height;
  const RenderTargetHandle result(BlurUtils::GetBlurResult());
  const RenderTargetHandle none;
  Blit(source, result.Identifier(), material, pass);
  // At 1 the copy comes first: the destination gets the sharp composite, and the result texture
  // ends up blurred. At other values, such as 2 or 0, the blur comes first and the destination
  // shows the blurred image. Swapping the two calls in either branch would swap what the camera
  // shows.
  if (BlurUtils::CountDown == 1) {
    Blit(result.Identifier(), destination);
    BlurUtils::DualGuassianBlur(result, none, w, h, *cmd, gfx::RenderTextureFormat::ARGB32,
                                s.downScale, s.blurRadius, s.iteration);
    // The blur leaves the result bound; what draws next (the UI) belongs on the destination.
    cmd->SetRenderTarget(destination);
  } else {
    BlurUtils::DualGuassianBlur(result, none, w, h, *cmd, gfx::RenderTextureFormat::ARGB32,
                                s.downScale, s.blurRadius, s.iteration);
    Blit(result.Identifier(), destination);
  }
}

// Counterpart of the materials_.Next() call in Excute.
void UberPass::FrameCleanup() {
  materials_.EndCall();
}

RENDER_REGISTER_PASS(UberPass);

}  // namespace render
