/*
 * Checks that render settings read from JSON reach the pipeline asset and the effect profile, and
 * that faulty input ends in one of two ways. A field with a wrong type, value or name is logged
 * and its default stays; a file that is no such object at all gives a null result and an error
 * text. The default tests pin the values that the faulty-field tests fall back to, and the
 * full-load tests read fixtures whose values differ from those defaults. Bad input is written to a
 * temporary directory just before it is loaded.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "RenderTestSupport.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipelineAsset.h"
#include "support/TempDir.h"

namespace {

using namespace render;
using rendertest::LogCapture;

// Ends in a slash so that a bare file name can be appended. The macro has to come from the build
// as a string.
const std::string kFixtures = std::string(WRENHOLD_FIXTURES) + "/render/";

// The stream is a temporary, so it is flushed and closed at the end of the statement and a load on
// the next line sees the whole text. An existing file of that name is replaced.
void Write(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p) << text;
}

// These values are what a settings file gets for a field it leaves out or gets wrong, so a changed
// default alters existing content as well as this list.
TEST(TQRenderPipelineAsset, DefaultsOfANewAsset) {
  TQRenderPipelineAsset a;
  EXPECT_EQ(a.currentActivePipeline, nullptr);
  EXPECT_TRUE(a.supportsDynamicBatching);
  EXPECT_TRUE(a.lightsUseLinearIntensity);
  EXPECT_EQ(a.tonemapMode, TonemapMode::None);
  EXPECT_EQ(a.renderTargetFormat, gfx::RenderTextureFormat::RGB111110Float);
  EXPECT_EQ(a.msaaQuality, MsaaQuality::Disabled);
  EXPECT_EQ(a.aaSetting, AASetting::Disabled);
  EXPECT_FALSE(a.noPostEffect);
  EXPECT_FALSE(a.blur3DSceneSetting.enabled);
  EXPECT_EQ(a.blur3DSceneSetting.downScale, 1);
  EXPECT_FLOAT_EQ(a.blur3DSceneSetting.blurRadius, 1.0f);
  EXPECT_EQ(a.blur3DSceneSetting.iteration, 3);
  EXPECT_TRUE(a.generateOpaqueTexture);
  EXPECT_TRUE(a.generateDepthTexture);
  EXPECT_TRUE(a.renderScaleWithOutUI);
  EXPECT_TRUE(a.gammaSpaceUI);
  EXPECT_TRUE(a.colorGradingDontAffectParticleLayer);
  EXPECT_FLOAT_EQ(a.renderScale, 1.0f);
  EXPECT_FALSE(a.outlineForceOn);
  EXPECT_EQ(a.CharacterShadowReslution, ShadowResolution::_1024);
  EXPECT_EQ(a.MainLightShadowReslution, ShadowResolution::_4096);
  EXPECT_EQ(a.additionalLightsRenderingMode, LightRenderingMode::PerPixel);
  EXPECT_EQ(a.additionalLightsPerObjectLimit, 4);
  EXPECT_TRUE(a.lightFalloffPipeline);
  EXPECT_FALSE(a.realTimeAddtionalLightOn);
  EXPECT_TRUE(a.mainLightShadowEnable);
  EXPECT_TRUE(a.softShadow);
  EXPECT_TRUE(a.useCascades);
  EXPECT_FALSE(a.useCutomShadowDirection);
  EXPECT_FLOAT_EQ(a.shadowDepthBias, 0.0f);
  EXPECT_FLOAT_EQ(a.shadowNormalBias, 0.0f);
  EXPECT_FLOAT_EQ(a.shadowDistance, 60.0f);
  EXPECT_FLOAT_EQ(a.MainLightShadowDistance, 0.15f);
  EXPECT_FLOAT_EQ(a.OpaqueTextureDawnSample, 0.5f);
  EXPECT_FALSE(a.effectSetting);
  EXPECT_FALSE(a.HasColorCorrectionForUIAndScene);
  EXPECT_FALSE(a.UiAndSceneLUT);
  EXPECT_FALSE(a.dynamicSkyEnabled);
  EXPECT_FALSE(a.debugOverDrawEnable);
  EXPECT_FALSE(a.debugOverDrawClear);
  EXPECT_FALSE(a.debugMipmapEnable);
  EXPECT_FALSE(a.developerMode);
}

TEST(TQRenderPipelineAsset, LoadsEveryFieldAndWhatItNames) {
  LogCapture log;
  std::string error;
  auto a = TQRenderPipelineAsset::LoadFromFile(kFixtures + "pipeline_all_fields.json", &error);
  // Stops the test on a null result, since the checks below dereference it, and prints the
  // loader's own reason.
  ASSERT_TRUE(a) << error;
  // Unknown or ill-typed fields are logged without failing the load, so an empty log is what shows
  // that the loader accepted the fixture whole. The capture has to exist before the load.
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
  // The result must also be usable as a ForwardRendererPipeAsset, not just as the type named in
  // the call.
  EXPECT_NE(dynamic_cast<ForwardRendererPipeAsset*>(a.get()), nullptr);
  EXPECT_FALSE(a->supportsDynamicBatching);
  EXPECT_FALSE(a->lightsUseLinearIntensity);
  EXPECT_EQ(a->tonemapMode, TonemapMode::ACES);
  EXPECT_EQ(a->renderTargetFormat, gfx::RenderTextureFormat::ARGBHalf);
  EXPECT_EQ(a->msaaQuality, MsaaQuality::_4x);
  EXPECT_EQ(a->aaSetting, AASetting::FXAA3_HIGH);
  EXPECT_TRUE(a->noPostEffect);
  EXPECT_TRUE(a->blur3DSceneSetting.enabled);
  EXPECT_EQ(a->blur3DSceneSetting.downScale, 2);
  EXPECT_FLOAT_EQ(a->blur3DSceneSetting.blurRadius, 1.5f);
  EXPECT_EQ(a->blur3DSceneSetting.iteration, 5);
  EXPECT_FALSE(a->generateOpaqueTexture);
  EXPECT_FALSE(a->generateDepthTexture);
  EXPECT_FALSE(a->renderScaleWithOutUI);
  EXPECT_FALSE(a->gammaSpaceUI);
  EXPECT_FALSE(a->colorGradingDontAffectParticleLayer);
  EXPECT_FLOAT_EQ(a->renderScale, 0.75f);
  EXPECT_TRUE(a->outlineForceOn);
  EXPECT_EQ(a->CharacterShadowReslution, ShadowResolution::_2048);
  EXPECT_EQ(a->MainLightShadowReslution, ShadowResolution::_1024);
  EXPECT_EQ(a->additionalLightsRenderingMode, LightRenderingMode::Disabled);
  EXPECT_EQ(a->additionalLightsPerObjectLimit, 8);
  EXPECT_FALSE(a->lightFalloffPipeline);
  EXPECT_TRUE(a->realTimeAddtionalLightOn);
  EXPECT_FALSE(a->mainLightShadowEnable);
  EXPECT_FALSE(a->softShadow);
  EXPECT_FALSE(a->useCascades);
  EXPECT_TRUE(a->useCutomShadowDirection);
  EXPECT_FLOAT_EQ(a->shadowDepthBias, 1.25f);
  EXPECT_FLOAT_EQ(a->shadowNormalBias, 0.5f);
  EXPECT_FLOAT_EQ(a->shadowDistance, 80.0f);
  EXPECT_FLOAT_EQ(a->MainLightShadowDistance, 0.3f);
  EXPECT_FLOAT_EQ(a->OpaqueTextureDawnSample, 0.25f);
  // The field names another file in the JSON, yet holds a loaded object here; its name tells that
  // the intended profile was found. ASSERT guards the dereference that follows.
  ASSERT_TRUE(a->effectSetting);
  EXPECT_EQ(a->effectSetting->name(), "AllFields");
  EXPECT_TRUE(a->HasColorCorrectionForUIAndScene);
  ASSERT_TRUE(a->UiAndSceneLUT);
  // The size identifies the image that was loaded, where a non-null check alone would accept a
  // different one.
  EXPECT_EQ(a->UiAndSceneLUT->width(), 16);
  EXPECT_EQ(a->UiAndSceneLUT->height(), 4);
  EXPECT_TRUE(a->dynamicSkyEnabled);
  EXPECT_TRUE(a->debugOverDrawEnable);
  EXPECT_TRUE(a->debugOverDrawClear);
  EXPECT_TRUE(a->debugMipmapEnable);
  EXPECT_TRUE(a->developerMode);
}

// One faulty settings file with a single thing wrong in it, so that exactly one log line can be
// expected.
struct BadFieldCase {
  const char* json;
  const char* logged;  // a fragment of the one error line
};

class BadField : public ::testing::TestWithParam<BadFieldCase> {};

// A bad field is not a failed load: the asset still comes back, and the log line has to lead a
// content author to both the file and the field.
TEST_P(BadField, KeepsTheDefaultAndNamesFileAndField) {
  testing_support::TempDir dir;
  Write(dir / "p.json", GetParam().json);
  // Capturing starts right before the load, so the count below covers the loader's messages.
  LogCapture log;
  auto a = TQRenderPipelineAsset::LoadFromFile((dir / "p.json").string());
  ASSERT_TRUE(a);
  TQRenderPipelineAsset defaults;
  // Compared exactly rather than with a float tolerance, because a refused value must leave the
  // field untouched.
  EXPECT_EQ(a->renderScale, defaults.renderScale);
  EXPECT_EQ(a->msaaQuality, defaults.msaaQuality);
  EXPECT_EQ(a->renderTargetFormat, defaults.renderTargetFormat);
  EXPECT_EQ(a->noPostEffect, defaults.noPostEffect);
  ASSERT_EQ(log.lines().size(), 1u) << log.Dump();
  EXPECT_NE(log.lines()[0].text.find((dir / "p.json").string()), std::string::npos);
  EXPECT_NE(log.lines()[0].text.find(GetParam().logged), std::string::npos) << log.Dump();
}

// The numeric cases sit at the edges of conversion. 1e39 is a valid JSON number and fits a double,
// but exceeds the largest float (about 3.4e38). 18446744073709551615 is 2^64 - 1, which would turn
// into -1 if simply narrowed to a signed int. Field names are case-sensitive, so "renderscale" is
// unknown and does not set renderScale; and 1 does not pass for true. A reference to a file that
// does not exist is reported like any other bad field.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadField,
    ::testing::Values(
        BadFieldCase{R"({"renderScale": "half"})", "\"renderScale\" must be a number"},
        BadFieldCase{R"({"renderScale": 1e39})", "\"renderScale\" must be a number in range"},
        BadFieldCase{R"({"additionalLightsPerObjectLimit": 18446744073709551615})",
                     "\"additionalLightsPerObjectLimit\" must be a whole number"},
        BadFieldCase{R"({"msaaQuality": 3})", "\"msaaQuality\" must be one of"},
        BadFieldCase{R"({"renderTargetFormat": "RGBA9"})", "render-texture format"},
        BadFieldCase{R"({"noPostEffect": 1})", "must be true or false"},
        BadFieldCase{R"({"renderscale": 0.5})", "unknown field \"renderscale\""},
        BadFieldCase{R"({"effectSetting": "missing.json"})", "missing.json"}));

// Here nothing falls back to defaults: the result is null. The error string is shared by the
// calls, but the text searched for after each one does not occur in the earlier file names, so an
// old message can't satisfy a later check.
TEST(TQRenderPipelineAsset, UnreadableFilesAreRefusedWithThePath) {
  testing_support::TempDir dir;
  std::string error;
  EXPECT_FALSE(TQRenderPipelineAsset::LoadFromFile((dir / "none.json").string(), &error));
  EXPECT_NE(error.find((dir / "none.json").string()), std::string::npos) << error;
  // Text that does not parse as JSON.
  Write(dir / "broken.json", "{ not json");
  EXPECT_FALSE(TQRenderPipelineAsset::LoadFromFile((dir / "broken.json").string(), &error));
  EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
  // Valid JSON, but the top level is a list where the fields need an object.
  Write(dir / "list.json", "[1, 2]");
  EXPECT_FALSE(TQRenderPipelineAsset::LoadFromFile((dir / "list.json").string(), &error));
  // A "$type" that names something else is refused, while the BadField files, which have no
  // "$type", load. The tag is therefore optional but must match when present.
  Write(dir / "type.json", R"({"$type": "SomethingElse"})");
  EXPECT_FALSE(TQRenderPipelineAsset::LoadFromFile((dir / "type.json").string(), &error));
  EXPECT_NE(error.find("$type"), std::string::npos) << error;
}

// The baseline for WrongShapesKeepDefaults, which expects three of these values to survive bad
// input.
TEST(TQPipelineEffectProfile, DefaultsOfANewProfile) {
  TQPipelineEffectProfile p;
  EXPECT_TRUE(p.bloomEnable);
  EXPECT_FLOAT_EQ(p.bloomThreshold, 0.9f);
  EXPECT_FLOAT_EQ(p.bloomIntensity, 1.0f);
  // glm's == compares component by component without tolerance, which suits whole numbers like
  // these.
  EXPECT_EQ(p.bloomWeights, glm::vec4(1, 1, 1, 1));
  EXPECT_EQ(p.bloomScale, glm::vec4(0, 0, 0, 0));
  EXPECT_FLOAT_EQ(p.bloomScatter, 1.0f);
  EXPECT_EQ(p.bloomTint, gfx::Color(1, 1, 1, 1));
  EXPECT_FALSE(p.blurEnable);
  EXPECT_FLOAT_EQ(p.blurSize, 1.0f);
  EXPECT_EQ(p.blurIterations, 2);
  // A flag, unlike ssaoType, which is an enum.
  EXPECT_TRUE(p.blurType);
  EXPECT_EQ(p.blurDownsample, 2);
  EXPECT_FALSE(p.dofOn);
  EXPECT_FLOAT_EQ(p.gaussianStart, 1.0f);
  EXPECT_FLOAT_EQ(p.gaussianEnd, 1.0f);
  EXPECT_FLOAT_EQ(p.gaussianMaxRadius, 1.0f);
  EXPECT_FALSE(p.radialBlurOn);
  EXPECT_FLOAT_EQ(p.radialAmount, 0.1f);
  EXPECT_EQ(p.radialCenter, glm::vec2(0.5f, 0.5f));
  EXPECT_EQ(p.radialQuality, 8);
  EXPECT_TRUE(p.sunShaftEnable);
  EXPECT_FLOAT_EQ(p.sunShaftIntensity, 0.5f);
  EXPECT_FLOAT_EQ(p.sunShaftSampleStep, 20.0f);
  EXPECT_EQ(p.sunShaftDownSample, 2);
  EXPECT_EQ(p.sunShaftColor, gfx::Color(1, 1, 1, 1));
  EXPECT_EQ(p.ssaoType, SSAOType::Disabled);
  EXPECT_FALSE(p.ssaoOnlyShowAO);
  EXPECT_FLOAT_EQ(p.ssaoBlurRadius, 2.0f);
  EXPECT_FLOAT_EQ(p.hbaoRadius, 0.5f);
  EXPECT_EQ(p.hbaoMaxRadiusPixels, 32);
  EXPECT_EQ(p.hbaoDownSample, 1);
  EXPECT_TRUE(p.hbaoDownSampleOnlyBlur);
  EXPECT_FLOAT_EQ(p.hbaoBias, 0.0f);
  EXPECT_FLOAT_EQ(p.hbaoIntensity, 1.0f);
  EXPECT_EQ(p.hbaoColor, gfx::Color(0, 0, 0, 1));
  EXPECT_FLOAT_EQ(p.hbaoDistance, 25.0f);
  EXPECT_FALSE(p.hbaoExcludePlayer);
  EXPECT_EQ(p.hbaoSceneStencilRef, 128);
  EXPECT_TRUE(p.colorGradingEnable);
  EXPECT_FLOAT_EQ(p.exposure, 0.0f);
  EXPECT_EQ(p.lift, glm::vec4(0));
  EXPECT_FALSE(p.useLift);
  EXPECT_EQ(p.gamma, glm::vec4(0));
  EXPECT_FALSE(p.useGamma);
  EXPECT_EQ(p.gain, glm::vec4(0));
  EXPECT_FALSE(p.useGain);
  EXPECT_EQ(p.offset, glm::vec4(0));
  EXPECT_FALSE(p.useOffset);
  EXPECT_FALSE(p.planeSSREnable);
  EXPECT_FLOAT_EQ(p.planeHeightOfPSSR, 0.0f);
  EXPECT_EQ(p.bgColorOfPSSR, gfx::Color(0, 0, 0, 1));
  EXPECT_FLOAT_EQ(p.fadeOutEdgeSSR, 0.0f);
  EXPECT_TRUE(p.fixZFight);
  EXPECT_FALSE(p.isDebugMode);
}

// As with the asset, the fixture moves each field away from its default; the flags are all
// inverted, so a flag that is not read can't pass by luck.
TEST(TQPipelineEffectProfile, LoadsEveryField) {
  LogCapture log;
  std::string error;
  auto p = TQPipelineEffectProfile::LoadFromFile(kFixtures + "profile_all_fields.json", &error);
  ASSERT_TRUE(p) << error;
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
  EXPECT_NE(dynamic_cast<PostProcessingAsset*>(p.get()), nullptr);
  EXPECT_FALSE(p->bloomEnable);
  EXPECT_FLOAT_EQ(p->bloomThreshold, 0.5f);
  EXPECT_FLOAT_EQ(p->bloomIntensity, 2.0f);
  // An exact comparison even for fractions: the loader has to arrive at the very float that the
  // literal 0.1f stands for.
  EXPECT_EQ(p->bloomWeights, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(p->bloomScale, glm::vec4(1, 2, 3, 4));
  EXPECT_FLOAT_EQ(p->bloomScatter, 0.7f);
  EXPECT_EQ(p->bloomTint, gfx::Color(1, 0.5f, 0.25f, 1));
  EXPECT_TRUE(p->blurEnable);
  EXPECT_FLOAT_EQ(p->blurSize, 3.0f);
  EXPECT_EQ(p->blurIterations, 4);
  EXPECT_FALSE(p->blurType);
  EXPECT_EQ(p->blurDownsample, 3);
  EXPECT_TRUE(p->dofOn);
  EXPECT_FLOAT_EQ(p->gaussianStart, 2.0f);
  EXPECT_FLOAT_EQ(p->gaussianEnd, 3.0f);
  EXPECT_FLOAT_EQ(p->gaussianMaxRadius, 4.0f);
  EXPECT_TRUE(p->radialBlurOn);
  EXPECT_FLOAT_EQ(p->radialAmount, 0.2f);
  EXPECT_EQ(p->radialCenter, glm::vec2(0.25f, 0.75f));
  EXPECT_EQ(p->radialQuality, 12);
  EXPECT_FALSE(p->sunShaftEnable);
  EXPECT_FLOAT_EQ(p->sunShaftIntensity, 0.9f);
  EXPECT_FLOAT_EQ(p->sunShaftSampleStep, 10.0f);
  EXPECT_EQ(p->sunShaftDownSample, 4);
  EXPECT_EQ(p->sunShaftColor, gfx::Color(1, 0, 0, 1));
  EXPECT_EQ(p->ssaoType, SSAOType::HBAO);
  EXPECT_TRUE(p->ssaoOnlyShowAO);
  EXPECT_FLOAT_EQ(p->ssaoBlurRadius, 3.0f);
  EXPECT_FLOAT_EQ(p->hbaoRadius, 0.8f);
  EXPECT_EQ(p->hbaoMaxRadiusPixels, 64);
  EXPECT_EQ(p->hbaoDownSample, 2);
  EXPECT_FALSE(p->hbaoDownSampleOnlyBlur);
  EXPECT_FLOAT_EQ(p->hbaoBias, 0.1f);
  EXPECT_FLOAT_EQ(p->hbaoIntensity, 1.5f);
  EXPECT_EQ(p->hbaoColor, gfx::Color(0.1f, 0.1f, 0.1f, 1));
  EXPECT_FLOAT_EQ(p->hbaoDistance, 30.0f);
  EXPECT_TRUE(p->hbaoExcludePlayer);
  EXPECT_EQ(p->hbaoSceneStencilRef, 64);
  EXPECT_FALSE(p->colorGradingEnable);
  EXPECT_FLOAT_EQ(p->exposure, 1.0f);
  EXPECT_EQ(p->lift, glm::vec4(1, 2, 3, 4));
  EXPECT_TRUE(p->useLift);
  EXPECT_EQ(p->gamma, glm::vec4(0.5f, 0.5f, 0.5f, 0));
  EXPECT_TRUE(p->useGamma);
  EXPECT_EQ(p->gain, glm::vec4(2, 2, 2, 0));
  EXPECT_TRUE(p->useGain);
  EXPECT_EQ(p->offset, glm::vec4(1, 1, 1, 1));
  EXPECT_TRUE(p->useOffset);
  EXPECT_TRUE(p->planeSSREnable);
  EXPECT_FLOAT_EQ(p->planeHeightOfPSSR, 1.5f);
  EXPECT_EQ(p->bgColorOfPSSR, gfx::Color(0, 0, 1, 1));
  EXPECT_FLOAT_EQ(p->fadeOutEdgeSSR, 0.5f);
  EXPECT_FALSE(p->fixZFight);
  EXPECT_TRUE(p->isDebugMode);
}

// Three faults in one file give three errors, so loading goes on after a bad field.
TEST(TQPipelineEffectProfile, WrongShapesKeepDefaults) {
  testing_support::TempDir dir;
  Write(dir / "p.json", R"({"ssaoType": 1, "bloomWeights": [1, 2], "radialCenter": {"x": 1}})");
  LogCapture log;
  auto p = TQPipelineEffectProfile::LoadFromFile((dir / "p.json").string());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->ssaoType, SSAOType::Disabled) << "there is no SSAO type 1";
  // A list of two is refused whole. Copying what is there would have given (1, 2, 1, 1).
  EXPECT_EQ(p->bloomWeights, glm::vec4(1, 1, 1, 1));
  // The same goes for an object without y, which would otherwise have left (1, 0.5).
  EXPECT_EQ(p->radialCenter, glm::vec2(0.5f, 0.5f));
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 3u) << log.Dump();
}

}  // namespace
