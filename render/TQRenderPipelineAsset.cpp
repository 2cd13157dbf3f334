/*
 * Loads the pipeline's settings from JSON and creates the pipeline that uses them. LoadFromFile
 * picks the class from "$type", reads the plain fields, then loads the effect profile and lookup
 * texture that the file names by path. A failure in either of those is logged and the asset is
 * still returned without it, whereas an unreadable main file or an unknown type gives null.
 * CreatePipeline applies the held quality values before building the pipeline, because its
 * constructor reads the settings straight away.
 */
#include "render/TQRenderPipelineAsset.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "render/AssetJson.h"
#include "render/QualityBinding.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipeline.h"

namespace render {

TQRenderPipelineAsset::TQRenderPipelineAsset()
    : gfx::RenderPipelineAsset("TQRenderPipelineAsset") {}

// Defined here because ownedProfile_ points to a class the header only declares, and deleting it
// needs the full type. Clearing the static also lets a pipeline that outlives the asset skip its
// access to it in its destructor.
TQRenderPipelineAsset::~TQRenderPipelineAsset() {
  // The static stays set for the life of the asset, not longer.
  if (TQRenderPipeline::asset == this) TQRenderPipeline::asset = nullptr;
}

std::unique_ptr<gfx::RenderPipeline> TQRenderPipelineAsset::CreatePipeline() {
  // Must come first: the pipeline's constructor copies settings such as lightsUseLinearIntensity
  // into global state and picks formats from them, so values applied later would miss that.
  ApplyHeldQualityValues(*this);
  auto pipeline = std::make_unique<TQRenderPipeline>();
  // A borrowed pointer, since the caller owns the pipeline. The pipeline's destructor sets it back
  // to null if it still points there.
  currentActivePipeline = pipeline.get();
  return pipeline;
}

void TQRenderPipelineAsset::OnValidate() {
  gfx::RenderPipelineAsset::OnValidate();
}

void TQRenderPipelineAsset::OnDisable() {
  gfx::RenderPipelineAsset::OnDisable();
}

namespace {

// Reads each field that needs nothing but the JSON. The two that name other files, effectSetting
// and UiAndSceneLUT, are left to LoadFromFile, which knows the directory to resolve them against.
void ReadAssetFields(AssetJson& r, TQRenderPipelineAsset& a) {
  using R = ShadowResolution;
  // Shared by the character and main light shadow fields. The list's storage lives as long as this
  // local, so passing it twice is fine.
  const std::initializer_list<std::pair<const char*, R>> resolutions = {{"_256", R::_256},
                                                                        {"_512", R::_512},
                                                                        {"_1024", R::_1024},
                                                                        {"_2048", R::_2048},
                                                                        {"_4096", R::_4096}};
  r.Read("supportsDynamicBatching", a.supportsDynamicBatching);
  r.Read("lightsUseLinearIntensity", a.lightsUseLinearIntensity);
  r.ReadEnum("tonemapMode", a.tonemapMode,
             {{"ACES", TonemapMode::ACES}, {"None", TonemapMode::None}});
  r.Read("renderTargetFormat", a.renderTargetFormat);
  r.ReadEnum("msaaQuality", a.msaaQuality,
             {{"Disabled", MsaaQuality::Disabled},
              {"_2x", MsaaQuality::_2x},
              {"_4x", MsaaQuality::_4x},
              {"_8x", MsaaQuality::_8x}});
  r.ReadEnum("aaSetting", a.aaSetting,
             {{"Disabled", AASetting::Disabled},
              {"FXAA", AASetting::FXAA},
              {"SMAA", AASetting::SMAA},
              {"FXAA3_HIGH", AASetting::FXAA3_HIGH}});
  r.Read("noPostEffect", a.noPostEffect);
  // The nested object gets a reader of its own, so its problems are collected and logged here,
  // apart from those of r. The longer path makes the message show which object the bad field is
  // in. An absent object keeps the struct's defaults.
  if (const nlohmann::json* blur = r.Raw("blur3DSceneSetting")) {
    AssetJson b(*blur, r.path() + " blur3DSceneSetting");
    b.Read("enabled", a.blur3DSceneSetting.enabled);
    b.Read("downScale", a.blur3DSceneSetting.downScale);
    b.Read("blurRadius", a.blur3DSceneSetting.blurRadius);
    b.Read("iteration", a.blur3DSceneSetting.iteration);
    for (const std::string& problem : b.Finish()) engine::EngineLog::Error(problem);
  }
  r.Read("generateOpaqueTexture", a.generateOpaqueTexture);
  r.Read("generateDepthTexture", a.generateDepthTexture);
  r.Read("renderScaleWithOutUI", a.renderScaleWithOutUI);
  r.Read("gammaSpaceUI", a.gammaSpaceUI);
  r.Read("colorGradingDontAffectParticleLayer", a.colorGradingDontAffectParticleLayer);
  r.Read("renderScale", a.renderScale);
  r.Read("outlineForceOn", a.outlineForceOn);
  r.ReadEnum("CharacterShadowReslution", a.CharacterShadowReslution, resolutions);
  r.ReadEnum("MainLightShadowReslution", a.MainLightShadowReslution, resolutions);
  r.ReadEnum(
      "additionalLightsRenderingMode", a.additionalLightsRenderingMode,
      {{"Disabled", LightRenderingMode::Disabled}, {"PerPixel", LightRenderingMode::PerPixel}});
  r.Read("additionalLightsPerObjectLimit", a.additionalLightsPerObjectLimit);
  r.Read("lightFalloffPipeline", a.lightFalloffPipeline);
  r.Read("realTimeAddtionalLightOn", a.realTimeAddtionalLightOn);
  r.Read("mainLightShadowEnable", a.mainLightShadowEnable);
  r.Read("softShadow", a.softShadow);
  r.Read("useCascades", a.useCascades);
  r.Read("useCutomShadowDirection", a.useCutomShadowDirection);
  r.Read("shadowDepthBias", a.shadowDepthBias);
  r.Read("shadowNormalBias", a.shadowNormalBias);
  r.Read("shadowDistance", a.shadowDistance);
  r.Read("MainLightShadowDistance", a.MainLightShadowDistance);
  r.Read("OpaqueTextureDawnSample", a.OpaqueTextureDawnSample);
  r.Read("HasColorCorrectionForUIAndScene", a.HasColorCorrectionForUIAndScene);
  r.Read("dynamicSkyEnabled", a.dynamicSkyEnabled);
  r.Read("debugOverDrawEnable", a.debugOverDrawEnable);
  r.Read("debugOverDrawClear", a.debugOverDrawClear);
  r.Read("debugMipmapEnable", a.debugMipmapEnable);
  r.Read("developerMode", a.developerMode);
}

// Resolves a path against the directory of the file that names it, by text alone, without touching
// the disk. With file "settings/main.json", "../luts/a.png" becomes "settings/../luts/a.png" and
// then "luts/a.png". An absolute path comes back unchanged.
std::string Beside(const std::string& file, const std::string& relative) {
  std::filesystem::path p(relative);
  if (p.is_absolute()) return relative;
  return (std::filesystem::path(file).parent_path() / p).lexically_normal().string();
}

// Returns null with the reason when the file cannot be opened or decoded. Both failure paths write
// through error, so it must not be null.
std::unique_ptr<gfx::Texture2D> LoadLut(const std::string& path, std::string* error) {
  // Binary mode keeps the image bytes intact on platforms that translate line endings in text
  // mode.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return nullptr;
  }
  // Stream buffer iterators copy each byte, where formatted reading would skip whitespace. The
  // extra parentheses stop the line from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  // Starts at 1 x 1 because the image is not decoded yet. The name is the file's stem, so
  // "luts/warm.png" gives "warm".
  auto texture = std::make_unique<gfx::Texture2D>(1, 1, gfx::TextureFormat::RGBA32,
                                                  std::filesystem::path(path).stem().string());
  std::string why;
  if (!texture->LoadImage(bytes, &why)) {
    *error = path + ": " + why;
    return nullptr;
  }
  return texture;
}

}  // namespace

std::unique_ptr<TQRenderPipelineAsset> TQRenderPipelineAsset::LoadFromFile(const std::string& path,
                                                                           std::string* error) {
  auto json = ReadJsonFile(path, error);
  if (!json) return nullptr;
  AssetJson r(*json, path);
  std::string type = "TQRenderPipelineAsset";
  // Without "$type" the preset name stays, and the base class is made.
  r.Read("$type", type);
  std::unique_ptr<TQRenderPipelineAsset> asset;
  if (type == "ForwardRendererPipeAsset")
    asset = std::make_unique<ForwardRendererPipeAsset>();
  else if (type == "TQRenderPipelineAsset")
    asset = std::make_unique<TQRenderPipelineAsset>();
  else {
    if (error)
      *error = path + ": \"$type\" must be TQRenderPipelineAsset or ForwardRendererPipeAsset";
    return nullptr;
  }
  ReadAssetFields(r, *asset);

  std::string profilePath, lutPath;
  // Both paths are read before Finish so that a problem with either is logged along with the rest.
  // An absent key leaves the string empty, and the matching load below is skipped.
  r.Read("effectSetting", profilePath);
  r.Read("UiAndSceneLUT", lutPath);
  for (const std::string& problem : r.Finish()) engine::EngineLog::Error(problem);

  if (!profilePath.empty()) {
    std::string why;
    // The asset owns the profile through ownedProfile_, while effectSetting merely refers to it,
    // so the reference is set only once the load has succeeded. On failure it keeps its initial
    // value and the reason goes to the log with this file's path.
    asset->ownedProfile_ = TQPipelineEffectProfile::LoadFromFile(Beside(path, profilePath), &why);
    if (asset->ownedProfile_)
      asset->effectSetting = asset->ownedProfile_.get();
    else
      engine::EngineLog::Error(path + ": effectSetting not loaded: " + why);
  }
  if (!lutPath.empty()) {
    std::string why;
    // Same arrangement as for the profile: ownedLut_ keeps the texture alive and UiAndSceneLUT
    // refers to it.
    asset->ownedLut_ = LoadLut(Beside(path, lutPath), &why);
    if (asset->ownedLut_)
      asset->UiAndSceneLUT = asset->ownedLut_.get();
    else
      engine::EngineLog::Error(path + ": UiAndSceneLUT not loaded: " + why);
  }
  return asset;
}

}  // namespace render
