#pragma once

#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/Types.h"

namespace render {

class TQRenderPipeline;
class TQPipelineEffectProfile;

enum class TonemapMode { ACES = 0, None = 1 };
enum class MsaaQuality { Disabled = 1, _2x = 2, _4x = 4, _8x = 8 };
enum class AASetting { Disabled = 0, FXAA = 1, SMAA = 2, FXAA3_HIGH = 3 };
enum class LightRenderingMode { Disabled = 0, PerPixel = 1 };
enum class ShadowResolution { _256 = 256, _512 = 512, _1024 = 1024, _2048 = 2048, _4096 = 4096 };

// Blur of the 3D scene behind UI.
struct Blur3DSceneSetting {
  bool enabled = false;
  int downScale = 1;
  float blurRadius = 1.0f;
  int iteration = 3;
};

// The pipeline's settings. The values in use come from the stored file (LoadFromFile); the
// defaults below are those of a new asset.
class TQRenderPipelineAsset : public gfx::RenderPipelineAsset {
 public:
  TQRenderPipelineAsset();
  ~TQRenderPipelineAsset() override;

  std::unique_ptr<gfx::RenderPipeline> CreatePipeline() override;
  void OnValidate() override;
  void OnDisable() override;
  std::string_view TypeName() const override { return "TQRenderPipelineAsset"; }

  // Reads a settings file; profiles and the lookup texture it names are read relative to it
  // and kept alive with the asset. Null with the reason when the file cannot be read at all;
  // a bad field keeps its default and is logged with the path.
  static std::unique_ptr<TQRenderPipelineAsset> LoadFromFile(const std::string& path,
                                                             std::string* error = nullptr);

  TQRenderPipeline* currentActivePipeline = nullptr;
  bool supportsDynamicBatching = true;
  bool lightsUseLinearIntensity = true;
  TonemapMode tonemapMode = TonemapMode::None;
  gfx::RenderTextureFormat renderTargetFormat = gfx::RenderTextureFormat::RGB111110Float;
  MsaaQuality msaaQuality = MsaaQuality::Disabled;
  AASetting aaSetting = AASetting::Disabled;
  bool noPostEffect = false;
  Blur3DSceneSetting blur3DSceneSetting;
  bool generateOpaqueTexture = true;
  bool generateDepthTexture = true;
  bool renderScaleWithOutUI = true;
  bool gammaSpaceUI = true;
  bool colorGradingDontAffectParticleLayer = true;
  float renderScale = 1.0f;
  bool outlineForceOn = false;
  ShadowResolution CharacterShadowReslution = ShadowResolution::_1024;
  ShadowResolution MainLightShadowReslution = ShadowResolution::_4096;
  LightRenderingMode additionalLightsRenderingMode = LightRenderingMode::PerPixel;
  int additionalLightsPerObjectLimit = 4;
  bool lightFalloffPipeline = true;
  bool realTimeAddtionalLightOn = false;
  bool mainLightShadowEnable = true;
  bool softShadow = true;
  bool useCascades = true;
  bool useCutomShadowDirection = false;
  float shadowDepthBias = 0.0f;
  float shadowNormalBias = 0.0f;
  float shadowDistance = 60.0f;
  float MainLightShadowDistance = 0.15f;
  float OpaqueTextureDawnSample = 0.5f;
  engine::ObjectRef<TQPipelineEffectProfile> effectSetting;
  bool HasColorCorrectionForUIAndScene = false;
  engine::ObjectRef<gfx::Texture2D> UiAndSceneLUT;
  bool dynamicSkyEnabled = false;
  bool debugOverDrawEnable = false;
  bool debugOverDrawClear = false;
  bool debugMipmapEnable = false;
  bool developerMode = false;

 private:
  // What the file named: kept alive as long as the asset.
  std::unique_ptr<TQPipelineEffectProfile> ownedProfile_;
  std::unique_ptr<gfx::Texture2D> ownedLut_;
};

// The same settings under the name the forward renderer's files use.
class ForwardRendererPipeAsset : public TQRenderPipelineAsset {
 public:
  std::string_view TypeName() const override { return "ForwardRendererPipeAsset"; }
};

}  // namespace render
