/*
 * Builds post-processing profiles from JSON files, writing the stored values over the defaults
 * that the header gives each field. Loading parses the file, picks the class from "$type", sets
 * the name, copies the fields and then logs what the reader complained about; an unreadable file
 * or an unknown type gives null instead. The curves come from a shared factory that other code
 * registers, and it has to be set before a profile is made for the curves to be filled.
 */
#include "render/TQPipelineEffectProfile.h"

#include <nlohmann/json.hpp>

#include "platform/engine/EngineLog.h"
#include "render/AssetJson.h"

namespace render {

// Null asks the factory for default curves, so a profile whose file says nothing about them still
// gets those. With no factory registered the pointer stays empty.
TQPipelineEffectProfile::TQPipelineEffectProfile() : engine::Object("TQPipelineEffectProfile") {
  if (colorCurvesFactory()) colorCurves = colorCurvesFactory()(nullptr);
}

TQPipelineEffectProfile::~TQPipelineEffectProfile() = default;

// Returned by reference so that other code can assign it. The local static is built on the first
// call, so a factory can be registered during another source file's static initialisation,
// whatever the order.
TQPipelineEffectProfile::ColorCurvesFactory& TQPipelineEffectProfile::colorCurvesFactory() {
  static ColorCurvesFactory factory;
  return factory;
}

namespace {

void ReadProfileFields(AssetJson& r, TQPipelineEffectProfile& p) {
  r.Read("bloomEnable", p.bloomEnable);
  r.Read("bloomThreshold", p.bloomThreshold);
  r.Read("bloomIntensity", p.bloomIntensity);
  r.Read("bloomWeights", p.bloomWeights);
  r.Read("bloomScale", p.bloomScale);
  r.Read("bloomScatter", p.bloomScatter);
  r.Read("bloomTint", p.bloomTint);
  r.Read("blurEnable", p.blurEnable);
  r.Read("blurSize", p.blurSize);
  r.Read("blurIterations", p.blurIterations);
  r.Read("blurType", p.blurType);
  r.Read("blurDownsample", p.blurDownsample);
  r.Read("dofOn", p.dofOn);
  r.Read("gaussianStart", p.gaussianStart);
  r.Read("gaussianEnd", p.gaussianEnd);
  r.Read("gaussianMaxRadius", p.gaussianMaxRadius);
  r.Read("radialBlurOn", p.radialBlurOn);
  r.Read("radialAmount", p.radialAmount);
  r.Read("radialCenter", p.radialCenter);
  r.Read("radialQuality", p.radialQuality);
  r.Read("sunShaftEnable", p.sunShaftEnable);
  r.Read("sunShaftIntensity", p.sunShaftIntensity);
  r.Read("sunShaftSampleStep", p.sunShaftSampleStep);
  r.Read("sunShaftDownSample", p.sunShaftDownSample);
  r.Read("sunShaftColor", p.sunShaftColor);
  r.ReadEnum("ssaoType", p.ssaoType, {{"Disabled", SSAOType::Disabled}, {"HBAO", SSAOType::HBAO}});
  r.Read("ssaoOnlyShowAO", p.ssaoOnlyShowAO);
  r.Read("ssaoBlurRadius", p.ssaoBlurRadius);
  r.Read("hbaoRadius", p.hbaoRadius);
  r.Read("hbaoMaxRadiusPixels", p.hbaoMaxRadiusPixels);
  r.Read("hbaoDownSample", p.hbaoDownSample);
  r.Read("hbaoDownSampleOnlyBlur", p.hbaoDownSampleOnlyBlur);
  r.Read("hbaoBias", p.hbaoBias);
  r.Read("hbaoIntensity", p.hbaoIntensity);
  r.Read("hbaoColor", p.hbaoColor);
  r.Read("hbaoDistance", p.hbaoDistance);
  r.Read("hbaoExcludePlayer", p.hbaoExcludePlayer);
  r.Read("hbaoSceneStencilRef", p.hbaoSceneStencilRef);
  r.Read("colorGradingEnable", p.colorGradingEnable);
  r.Read("exposure", p.exposure);
  r.Read("lift", p.lift);
  r.Read("useLift", p.useLift);
  r.Read("gamma", p.gamma);
  r.Read("useGamma", p.useGamma);
  r.Read("gain", p.gain);
  r.Read("useGain", p.useGain);
  r.Read("offset", p.offset);
  r.Read("useOffset", p.useOffset);
  // The factory gets the raw JSON value, and its result replaces the curves made by the
  // constructor. Without a factory the stored value is ignored.
  if (const nlohmann::json* curves = r.Raw("colorCurves"))
    if (auto& factory = TQPipelineEffectProfile::colorCurvesFactory())
      p.colorCurves = factory(curves);
  r.Read("planeSSREnable", p.planeSSREnable);
  r.Read("planeHeightOfPSSR", p.planeHeightOfPSSR);
  r.Read("bgColorOfPSSR", p.bgColorOfPSSR);
  r.Read("fadeOutEdgeSSR", p.fadeOutEdgeSSR);
  r.Read("fixZFight", p.fixZFight);
  r.Read("isDebugMode", p.isDebugMode);
}

}  // namespace

std::unique_ptr<TQPipelineEffectProfile> TQPipelineEffectProfile::LoadFromFile(
    const std::string& path, std::string* error) {
  auto json = ReadJsonFile(path, error);
  if (!json) return nullptr;
  AssetJson r(*json, path);
  std::string type = "TQPipelineEffectProfile";
  // The preset value survives when the key is absent, so a file without "$type" loads as the base
  // class.
  r.Read("$type", type);
  std::unique_ptr<TQPipelineEffectProfile> profile;
  if (type == "PostProcessingAsset")
    profile = std::make_unique<PostProcessingAsset>();
  else if (type == "TQPipelineEffectProfile")
    profile = std::make_unique<TQPipelineEffectProfile>();
  else {
    if (error) *error = path + ": \"$type\" must be TQPipelineEffectProfile or PostProcessingAsset";
    return nullptr;
  }
  std::string name;
  r.Read("name", name);
  // An empty or absent name keeps the one the constructor gave.
  if (!name.empty()) profile->SetName(name);
  ReadProfileFields(r, *profile);
  // Finish runs after the last read so that it covers all of them. Its problems do not fail the
  // load.
  for (const std::string& problem : r.Finish()) engine::EngineLog::Error(problem);
  return profile;
}

}  // namespace render
