/*
 * Bakes the active profile's grading into a lookup texture and publishes the vector that shaders
 * need to address it. Excute gets a texture when the handle is empty, compares builtProfileId with
 * the profile's instance id, and on a mismatch fills a builder material through
 * SetupLutBuilderParams before blitting with it. The texture, the id and lutScaleOffset persist
 * between frames, so a frame with an unchanged profile only sets the vector again. Wherever the
 * texture is released in Excute or Dispose, the id goes back to -1, which forces the next build.
 */
#include "render/DrawColorAdjustPass.h"

#include <cmath>

#include "render/ColorCurves.h"
#include "render/ColorSpace.h"
#include "render/ColorUtils.h"
#include "render/CoreUtils.h"
#include "render/KeywordStrings.h"
#include "render/PassRegistry.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {

namespace {
ColorCurves& CurvesOf(TQPipelineEffectProfile& profile) {
  if (profile.colorCurves) return *profile.colorCurves;
  // Allocated once and never deleted, so no static destructor touches its textures at exit.
  static ColorCurves* neutral = new ColorCurves();  // its textures live for the process
  return *neutral;
}
}  // namespace

void LutBuilderConstants::SetupLutBuilderParams(TQPipelineEffectProfile& profile,
                                                gfx::Material* m) {
  // The second test covers a shared material that is missing too; the call then sets nothing.
  if (!m) m = CoreUtils::lutBuilderMat();
  if (!m) return;
  // Lift, gamma and gain fall back to this value one by one, so a profile may use just one of
  // them.
  const glm::vec4 neutral(1.0f, 1.0f, 1.0f, 0.0f);
  const auto lgg = ColorUtils::PrepareLiftGammaGain(profile.useLift ? profile.lift : neutral,
                                                    profile.useGamma ? profile.gamma : neutral,
                                                    profile.useGain ? profile.gain : neutral);
  const auto smh = ColorUtils::PrepareShadowsMidtonesHighlights(neutral, neutral, neutral);
  const glm::vec4 splitNeutral(0.5f, 0.5f, 0.5f, 1.0f);
  const auto split = ColorUtils::PrepareSplitToning(splitNeutral, splitNeutral, 0.0f);

  // lutParams is a constant for a 1024 by 32 table, while the pass sizes its texture from lutWidth
  // and lutHeight; changing either size needs new lutParams.
  m->SetVector(_Lut_Params, lutParams);
  m->SetVector(_ColorBalance, glm::vec4(ColorUtils::ColorBalanceToLMSCoeffs(0.0f, 0.0f), 0.0f));
  const float one = GammaToLinearSpace(1.0f);
  m->SetVector(_ColorFilter, glm::vec4(one, one, one, 1.0f));
  // The three mixer vectors are the rows of an identity matrix, so each output channel takes its
  // own input unchanged.
  m->SetVector(_ChannelMixerRed, glm::vec4(1, 0, 0, 0));
  m->SetVector(_ChannelMixerGreen, glm::vec4(0, 1, 0, 0));
  m->SetVector(_ChannelMixerBlue, glm::vec4(0, 0, 1, 0));
  m->SetVector(_HueSatCon, glm::vec4(0, 1, 1, 0));
  m->SetVector(_Lift, lgg.lift);
  m->SetVector(_Gamma, lgg.gamma);
  m->SetVector(_Gain, lgg.gain);
  m->SetVector(_Shadows, smh.shadows);
  m->SetVector(_Midtones, smh.midtones);
  m->SetVector(_Highlights, smh.highlights);
  m->SetVector(_ShaHiLimits, glm::vec4(0.0f, 0.3f, 0.55f, 1.0f));
  m->SetVector(_SplitShadows, split.shadows);
  m->SetVector(_SplitHighlights, split.highlights);

  ColorCurves& curves = CurvesOf(profile);
  m->SetTexture(_CurveMaster, curves.Master().GetTexture());
  m->SetTexture(_CurveRed, curves.Red().GetTexture());
  m->SetTexture(_CurveGreen, curves.Green().GetTexture());
  m->SetTexture(_CurveBlue, curves.Blue().GetTexture());
  m->SetTexture(_CurveHueVsHue, curves.HueVsHue().GetTexture());
  m->SetTexture(_CurveHueVsSat, curves.HueVsSat().GetTexture());
  m->SetTexture(_CurveLumVsSat, curves.LumVsSat().GetTexture());
  m->SetTexture(_CurveSatVsSat, curves.SatVsSat().GetTexture());

  const TQRenderPipelineAsset* asset = PipelineAsset();
  // Written in both cases because a material that is used again keeps its keywords: an earlier
  // ACES build would otherwise carry over. Without an asset the keyword is off.
  CoreUtils::SetKeywordByMat(m, KeywordStrings::_TONEMAP_ACES,
                             asset && asset->tonemapMode == TonemapMode::ACES);
}

DrawColorAdjustPass::DrawColorAdjustPass()
    : lutScaleOffsetId(gfx::PropertyToID("_LutScaleOffset")),
      builderMaterials_(&CoreUtils::lutBuilderMat) {}

DrawColorAdjustPass::~DrawColorAdjustPass() {
  lutHandle.ReleaseRenderTexture();
}

gfx::RenderTextureFormat DrawColorAdjustPass::LutFormat() {
  const TQRenderPipelineAsset* asset = PipelineAsset();
  if (asset && CoreUtils::SupportsRenderTextureFormat(asset->renderTargetFormat))
    return asset->renderTargetFormat;
  // The probed format is checked as well; ARGB32 is the last resort and is returned without asking
  // the device.
  if (CoreUtils::SupportsRenderTextureFormat(CoreUtils::colorFormat)) return CoreUtils::colorFormat;
  return gfx::RenderTextureFormat::ARGB32;
}

void DrawColorAdjustPass::Excute(gfx::RenderContext&, ContextStatus& status) {
  TQPipelineEffectProfile* profile = ActiveProfile(status.effectSetting);
  if (!profile || !profile->colorGradingEnable) {
    lutHandle.ReleaseRenderTexture();
    builtProfileId = -1;
    CoreUtils::SetKeyword(*cmd, KeywordStrings::COLORGRADING_ENABLE, false);
    return;
  }
  if (!lutHandle.HoldsTexture()) {
    gfx::RenderTexture* lut = gfx::RenderTexture::GetTemporary(
        gfx::RenderTextureDescriptor(lutWidth, lutHeight, LutFormat(), 0));
    lut->SetFilterMode(gfx::FilterMode::Bilinear);
    // Clamping stops the bilinear filter from mixing column 1023 with column 0, which belong to
    // opposite ends of the table.
    lut->SetWrapMode(gfx::TextureWrapMode::Clamp);
    lut->SetName(KeywordStrings::_InternalLut);
    lutHandle = RenderTargetHandle(lut);
    builtProfileId = -1;  // a pooled texture holds no table yet
  }
  if (builtProfileId != profile->GetInstanceID()) {
    builtProfileId = profile->GetInstanceID();
    gfx::Material* builder = builderMaterials_.Next();
    // The parameters must be on the material before the blit that draws with it is recorded.
    LutBuilderConstants::SetupLutBuilderParams(*profile, builder);
    // The builder computes each texel from its position; the source is not read.
    Blit(lutHandle.Identifier(), lutHandle.Identifier(), builder, 0);
    // For the default size and an exposure of 1 this is (1/1024, 1/32, 31, 2): texel size, index
    // of the last slice, and exposure stops turned into a factor. An exposure of 0 gives the
    // factor 1.
    lutScaleOffset =
        glm::vec4(1.0f / static_cast<float>(lutWidth), 1.0f / static_cast<float>(lutHeight),
                  static_cast<float>(lutHeight - 1), std::exp2(profile->exposure));
    status.internalLut = lutHandle;
  }
  cmd->SetGlobalVector(lutScaleOffsetId, lutScaleOffset);
}

void DrawColorAdjustPass::FrameCleanup() {
  builderMaterials_.EndCall();
}

void DrawColorAdjustPass::Dispose() {
  // The pass can run again after this: the empty handle makes Excute fetch a texture and rebuild.
  lutHandle.ReleaseRenderTexture();
  builtProfileId = -1;
}

RENDER_REGISTER_PASS(DrawColorAdjustPass);

}  // namespace render
