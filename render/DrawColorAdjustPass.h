#pragma once

#include <glm/glm.hpp>

#include "platform/gfx/Material.h"
#include "render/PostProcessSupport.h"
#include "render/RenderTargetHandle.h"
#include "render/ScriptablePass.h"

namespace render {

class TQPipelineEffectProfile;

// The parameters of the grading-table builder ("TQ/Standard/LutBuilder").
class LutBuilderConstants {
 public:
  // (lutHeight, 0.5 / lutWidth, 0.5 / lutHeight, lutHeight / (lutHeight - 1)).
  static inline const glm::vec4 lutParams{32.0f, 1.0f / 2048.0f, 1.0f / 64.0f, 32.0f / 31.0f};

  static inline const int _Lut_Params = gfx::PropertyToID("_Lut_Params");
  static inline const int _ColorBalance = gfx::PropertyToID("_ColorBalance");
  static inline const int _ColorFilter = gfx::PropertyToID("_ColorFilter");
  static inline const int _ChannelMixerRed = gfx::PropertyToID("_ChannelMixerRed");
  static inline const int _ChannelMixerGreen = gfx::PropertyToID("_ChannelMixerGreen");
  static inline const int _ChannelMixerBlue = gfx::PropertyToID("_ChannelMixerBlue");
  static inline const int _HueSatCon = gfx::PropertyToID("_HueSatCon");
  static inline const int _Lift = gfx::PropertyToID("_Lift");
  static inline const int _Gamma = gfx::PropertyToID("_Gamma");
  static inline const int _Gain = gfx::PropertyToID("_Gain");
  static inline const int _Shadows = gfx::PropertyToID("_Shadows");
  static inline const int _Midtones = gfx::PropertyToID("_Midtones");
  static inline const int _Highlights = gfx::PropertyToID("_Highlights");
  static inline const int _ShaHiLimits = gfx::PropertyToID("_ShaHiLimits");
  static inline const int _SplitShadows = gfx::PropertyToID("_SplitShadows");
  static inline const int _SplitHighlights = gfx::PropertyToID("_SplitHighlights");
  static inline const int _CurveMaster = gfx::PropertyToID("_CurveMaster");
  static inline const int _CurveRed = gfx::PropertyToID("_CurveRed");
  static inline const int _CurveGreen = gfx::PropertyToID("_CurveGreen");
  static inline const int _CurveBlue = gfx::PropertyToID("_CurveBlue");
  static inline const int _CurveHueVsHue = gfx::PropertyToID("_CurveHueVsHue");
  static inline const int _CurveHueVsSat = gfx::PropertyToID("_CurveHueVsSat");
  static inline const int _CurveLumVsSat = gfx::PropertyToID("_CurveLumVsSat");
  static inline const int _CurveSatVsSat = gfx::PropertyToID("_CurveSatVsSat");

  // Sets every builder parameter from the profile on `material` (the shared builder material
  // when none is given).
  static void SetupLutBuilderParams(TQPipelineEffectProfile& profile,
                                    gfx::Material* material = nullptr);
};

// Keeps the colour-grading table: 32 slices of 32 x 32 colours side by side, rebuilt when the
// camera's profile is another object than the one it was built from.
class DrawColorAdjustPass : public ScriptablePass {
 public:
  static constexpr int kLutWidth = 1024;
  static constexpr int kLutHeight = 32;

  DrawColorAdjustPass();
  ~DrawColorAdjustPass() override;
  void Excute(gfx::RenderContext& context, ContextStatus& status) override;
  void FrameCleanup() override;
  void Dispose() override;

  // The format the table is made in: the configured one when the device renders to it, else the
  // probed colour format.
  static gfx::RenderTextureFormat LutFormat();

  int lutScaleOffsetId;
  RenderTargetHandle lutHandle;
  int lutWidth = kLutWidth;
  int lutHeight = kLutHeight;
  glm::vec4 lutScaleOffset{1.0f, 1.0f, 1.0f, 1.0f};
  int builtProfileId = -1;

 private:
  PerCameraMaterial builderMaterials_;
};

}  // namespace render
