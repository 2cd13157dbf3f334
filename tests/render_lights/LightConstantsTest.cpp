// The light choice, the index map, the additional-light values, the shadow bias and the values
// fixed when the main-light pass is built, from scripted visible lights.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <vector>

#include "LightTestSupport.h"
#include "platform/engine/EngineLog.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Shader.h"
#include "render/DrawMainLightPass.h"
#include "render/KeywordStrings.h"
#include "render/LightConstants.h"
#include "render/TQRenderPipeline.h"

namespace {

using lighttest::PrintTo;

using gfx::LightShadows;
using gfx::LightType;
using lighttest::VecNear;
using render::DrawMainLightPass;
using render::LightConstants;
using K = render::KeywordStrings;

// One scripted visible light; `gone` stands for a light whose component no longer exists.
struct LightSpec {
  LightType type = LightType::Directional;
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::None;
  bool gone = false;
};

// Visible lights with the light components behind them, as the culling hands them over.
class ScriptedLights {
 public:
  explicit ScriptedLights(const std::vector<LightSpec>& specs) {
    for (const LightSpec& s : specs) {
      auto light = std::make_unique<gfx::Light>();
      light->type = s.type;
      light->intensity = s.intensity;
      light->shadows = s.shadows;
      gfx::VisibleLight v{};
      v.lightType = s.type;
      // Grey with the strength of the intensity, so the visible light and its component agree on
      // how bright the light is.
      v.finalColor = gfx::Color(glm::vec3(s.intensity), 1.0f);
      // The component is on the heap, so this pointer stays valid when the owning pointer is moved
      // into the vector below and when that vector grows.
      v.light = s.gone ? nullptr : light.get();
      visible.push_back(v);
      components_.push_back(std::move(light));
    }
  }
  std::vector<gfx::VisibleLight> visible;

 private:
  // Owns what the visible lights point to, so a ScriptedLights has to live as long as its list is
  // in use.
  std::vector<std::unique_ptr<gfx::Light>> components_;
};

// The pass reads the settings asset in use when it is built.
class WithAsset : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineLog::SetConsole(false);
    // Set before the test body because a pass built there reads it. The asset is a member of the
    // fixture, so the pointer must be cleared again in TearDown.
    render::TQRenderPipeline::asset = &asset;
  }
  void TearDown() override {
    render::TQRenderPipeline::asset = nullptr;
    engine::EngineLog::SetConsole(true);
  }
  render::TQRenderPipelineAsset asset;
};

struct ChoiceCase {
  const char* name;
  std::vector<LightSpec> lights;
  // Both are positions in the list of lights. 0 is also the answer when no light qualifies, so it
  // does not prove that light 0 is directional or casts shadows.
  int mainLight;
  int shadowLight;
};

class LightChoice : public WithAsset, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LightChoice, PicksTheMainAndTheShadowLight) {
  const ChoiceCase& c = GetParam();
  ScriptedLights lights(c.lights);
  DrawMainLightPass pass;
  EXPECT_EQ(pass.GetMainLightIndex(lights.visible), c.mainLight) << c.name;
  EXPECT_EQ(pass.GetShadowLightIndex(lights.visible), c.shadowLight) << c.name;
}

constexpr auto D = LightType::Directional;
constexpr auto P = LightType::Point;
constexpr auto S = LightType::Spot;

// The two choices are independent. In the last row light 0 is the brightest directional one, while
// the shadow light is 2, a spot, because the search takes the first caster of any type. In the
// dark-light row the directional light of intensity 0 loses to the one of 0.1, and no light casts
// shadows, so the shadow choice falls back to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LightChoice,
    ::testing::Values(
        ChoiceCase{"equally bright directional lights: the first", {{D, 1}, {D, 1}}, 0, 0},
        ChoiceCase{"the brightest directional light, not the brightest light",
                   {{P, 5}, {D, 0.5f}, {D, 2, LightShadows::Hard}},
                   2,
                   2},
        ChoiceCase{"no directional light: 0, whatever light that is", {{P, 3}, {S, 2}}, 0, 0},
        ChoiceCase{"a dark directional light is never chosen", {{P, 1}, {D, 0}, {D, 0.1f}}, 2, 0},
        ChoiceCase{"a light whose component is gone counts as dark",
                   {{D, 4, LightShadows::Soft, true}, {D, 0.3f, LightShadows::Soft}},
                   1,
                   1},
        ChoiceCase{"the first light that casts shadows, soft or hard",
                   {{D, 2}, {P, 1}, {S, 1, LightShadows::Soft}, {D, 1, LightShadows::Hard}},
                   0,
                   2}),
    lighttest::ByCaseName());

struct IndexMapCase {
  const char* name;
  // One entry for each visible light. After the rewrite it holds the light's slot among the
  // additional lights, or -1 for a light that gets none.
  std::vector<int> engineMap;
  int mainLight;
  int limit;
  std::vector<int> expectedMap;
  int expectedCount;
};

class IndexMap : public ::testing::TestWithParam<IndexMapCase> {};

TEST_P(IndexMap, SkipsTheMainLightAndStopsAtTheLimit) {
  const IndexMapCase& c = GetParam();
  // The function rewrites the map in place, and the case is shared and const, so it works on a
  // copy.
  std::vector<int> map = c.engineMap;
  EXPECT_EQ(LightConstants::RewriteLightIndexMap(map, c.mainLight, c.limit), c.expectedCount)
      << c.name;
  EXPECT_EQ(map, c.expectedMap) << c.name;
}

// Slots are handed out in order and the main light uses none. With six lights, main light 2 and
// limit 4, lights 0 and 1 take slots 0 and 1, light 2 gets -1, lights 3 and 4 take slots 2 and 3,
// and light 5 gets -1 because the limit is reached. The count is the number of slots given out,
// here 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexMap,
    ::testing::Values(
        IndexMapCase{"main light first", {0, 1, 2, 3}, 0, 4, {-1, 0, 1, 2}, 3},
        IndexMapCase{"main light third", {0, 1, 2, 3}, 2, 4, {0, 1, -1, 2}, 3},
        IndexMapCase{
            "more lights than the limit", {0, 1, 2, 3, 4, 5}, 2, 4, {0, 1, -1, 2, 3, -1}, 4},
        IndexMapCase{
            "main light behind the limit", {0, 1, 2, 3, 4, 5}, 5, 4, {0, 1, 2, 3, -1, -1}, 4},
        IndexMapCase{"no additional lights allowed", {0, 1, 2}, 0, 0, {-1, -1, -1}, 0},
        IndexMapCase{"the main light alone", {0}, 0, 4, {-1}, 0},
        IndexMapCase{"no visible light", {}, 0, 4, {}, 0}),
    lighttest::ByCaseName());

struct SlotCase {
  const char* name;
  LightType type;
  glm::vec3 position;
  glm::vec3 forward;
  float range;
  float spotAngle;
  float innerSpotAngle;  // negative: the light component is gone
  // The colour is left empty in the rows because the test compares it with the one fixed colour it
  // sets itself.
  LightConstants::AdditionalLight expected;
};

class AdditionalSlot : public ::testing::TestWithParam<SlotCase> {};

TEST_P(AdditionalSlot, HoldsPositionAttenuationAndSpotTerms) {
  const SlotCase& c = GetParam();
  gfx::Light component;
  component.innerSpotAngle = c.innerSpotAngle;
  gfx::VisibleLight v{};
  v.lightType = c.type;
  v.finalColor = {0.5f, 0.25f, 1.0f, 1.0f};
  v.localToWorldMatrix = glm::translate(glm::mat4(1.0f), c.position);
  // Replaces only the forward axis; the other two axes stay as they were, so this is not a proper
  // rotation. The position sits in the fourth column and is untouched.
  v.localToWorldMatrix[2] = glm::vec4(c.forward, 0.0f);
  v.range = c.range;
  v.spotAngle = c.spotAngle;
  v.light = c.innerSpotAngle < 0 ? nullptr : &component;
  const LightConstants::AdditionalLight slot = LightConstants::AdditionalLightValues(v);
  EXPECT_TRUE(VecNear(slot.position, c.expected.position)) << c.name << ": position";
  EXPECT_TRUE(VecNear(slot.color, {0.5f, 0.25f, 1.0f, 1.0f})) << c.name << ": colour";
  EXPECT_TRUE(VecNear(slot.attenuation, c.expected.attenuation, 1e-4f))
      << c.name << ": attenuation";
  EXPECT_TRUE(VecNear(slot.spotDirection, c.expected.spotDirection)) << c.name << ": spot";
}

// Distances are compared squared: 0.8 squared is 0.64, which leaves 0.36 of the squared range for
// the fade.
constexpr float kFade = 2.7777778f;  // 1 / 0.36: the fade starts at 80 % of the range
const glm::vec3 kDown{0.0f, -1.0f, 0.0f};

INSTANTIATE_TEST_SUITE_P(
    Cases, AdditionalSlot,
    ::testing::Values(
        SlotCase{"point light of range 2",
                 P,
                 {1, 2, 3},
                 kDown,
                 2.0f,
                 30.0f,
                 21.8f,
                 {{1, 2, 3, 1}, {}, {0.25f, kFade, 0, 1}, {0, 0, 1, 0}}},
        SlotCase{"point light of range 0: the floor, and no 0/0",
                 P,
                 {0, 0, 0},
                 kDown,
                 0.0f,
                 30.0f,
                 21.8f,
                 {{0, 0, 0, 1}, {}, {10000, kFade, 0, 1}, {0, 0, 1, 0}}},
        SlotCase{"directional light: towards it, no attenuation",
                 D,
                 {5, 5, 5},
                 kDown,
                 10.0f,
                 30.0f,
                 21.8f,
                 {{0, 1, 0, 0}, {}, {0, 1, 0, 1}, {0, 0, 1, 0}}},
        SlotCase{"spot of 60 degrees with an inner angle of 30: its forward axis",
                 S,
                 {0, 4, 0},
                 kDown,
                 5.0f,
                 60.0f,
                 30.0f,
                 {{0, 4, 0, 1}, {}, {0.04f, kFade, 10.00997f, -8.66889f}, {0, -1, 0, 0}}},
        SlotCase{"spot without its component: the inner cone from 46/64",
                 S,
                 {0, 4, 0},
                 kDown,
                 5.0f,
                 60.0f,
                 -1.0f,
                 {{0, 4, 0, 1}, {}, {0.04f, kFade, 17.3591f, -15.0334f}, {0, -1, 0, 0}}},
        SlotCase{"spot whose cones meet: the 0.001 floor",
                 S,
                 {0, 4, 0},
                 kDown,
                 5.0f,
                 30.0f,
                 30.0f,
                 {{0, 4, 0, 1}, {}, {0.04f, kFade, 1000.0f, -965.926f}, {0, -1, 0, 0}}}),
    lighttest::ByCaseName());

struct BiasCase {
  const char* name;
  // The last value is the horizontal scale of the cascade's projection. Two divided by it is the
  // width the cascade covers, from which the size of a texel follows.
  float depthBias, normalBias, m00;
  int tile;
  bool soft;
  glm::vec4 expected;
};

class ShadowBias : public WithAsset, public ::testing::WithParamInterface<BiasCase> {};

TEST_P(ShadowBias, IsTheAssetBiasInTexelsOfTheCascade) {
  const BiasCase& c = GetParam();
  asset.shadowDepthBias = c.depthBias;
  asset.shadowNormalBias = c.normalBias;
  asset.softShadow = c.soft;
  // Built after the asset's fields are set, since it takes its settings when it is constructed.
  DrawMainLightPass pass;
  glm::mat4 projection(1.0f);
  projection[0][0] = c.m00;
  EXPECT_TRUE(VecNear(pass.GetShadowBias(projection, c.tile), c.expected, 1e-4f)) << c.name;
}

// A texel is 2 / m00 / tile wide. In the first row that is 2 / 0.02 / 2048 = 0.0488, and the bias
// is -1 * 0.0488 * 2.5 = -0.1221. The factor 2.5 is applied to hard shadows too: 2 / 0.5 / 1024 *
// 2.5 = 0.009766. The result is negative for a positive setting.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowBias,
    ::testing::Values(
        BiasCase{
            "depth bias 1, m00 0.02, tile 2048", 1, 0, 0.02f, 2048, true, {-0.1220703f, 0, 0, 0}},
        BiasCase{"normal bias 2, m00 0.1, tile 512", 0, 2, 0.1f, 512, true, {0, -0.1953125f, 0, 0}},
        BiasCase{"hard shadows scale alike",
                 1,
                 1,
                 0.5f,
                 1024,
                 false,
                 {-0.009765625f, -0.009765625f, 0, 0}}),
    lighttest::ByCaseName());

struct BuildCase {
  const char* name;
  bool useCascades;
  render::LightRenderingMode mode;
  int limit;
  bool shadows, soft;
  // From here on the fields are expectations; the ones above are written to the asset.
  int cascadeCount, maxAdditionalLights;
  bool shadowKeyword, cascadeKeyword, softKeyword;
};

class PassBuild : public WithAsset, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(PassBuild, FixesCascadesLimitAndKeywords) {
  const BuildCase& c = GetParam();
  // Keywords are global, so one left on by an earlier case would pass for the work of this build.
  for (const char* k : {K::MainLightShadows, K::MainLightShadowCascades, K::SoftShadows})
    gfx::Shader::DisableKeyword(k);
  asset.useCascades = c.useCascades;
  asset.additionalLightsRenderingMode = c.mode;
  asset.additionalLightsPerObjectLimit = c.limit;
  asset.mainLightShadowEnable = c.shadows;
  asset.softShadow = c.soft;
  DrawMainLightPass pass;
  EXPECT_EQ(pass.cascadeCount, c.cascadeCount) << c.name;
  EXPECT_EQ(pass.maxAdditionalLights, c.maxAdditionalLights) << c.name;
  EXPECT_EQ(pass.lightConstants.maxVisibleLights, c.maxAdditionalLights) << c.name;
  // The array is sized once to the limit, so a pass built for 4 lights has no room for a fifth.
  EXPECT_EQ(pass.lightConstants.additionalLightPositions.size(),
            static_cast<std::size_t>(c.maxAdditionalLights))
      << c.name;
  EXPECT_EQ(pass.lightConstants.useCascades, c.useCascades) << c.name;
  EXPECT_EQ(gfx::Shader::IsKeywordEnabled(K::MainLightShadows), c.shadowKeyword) << c.name;
  EXPECT_EQ(gfx::Shader::IsKeywordEnabled(K::MainLightShadowCascades), c.cascadeKeyword) << c.name;
  EXPECT_EQ(gfx::Shader::IsKeywordEnabled(K::SoftShadows), c.softKeyword) << c.name;
  // A later change of the asset does not reach the built pass.
  asset.additionalLightsPerObjectLimit = 8;
  // The flipped flag and a limit of 8 differ from the values in the rows, so a pass that read the
  // asset again would give itself away here.
  asset.useCascades = !c.useCascades;
  EXPECT_EQ(pass.maxAdditionalLights, c.maxAdditionalLights) << c.name;
  EXPECT_EQ(pass.cascadeCount, c.cascadeCount) << c.name;
}

using Mode = render::LightRenderingMode;
// The disabled mode overrides the limit: 4 allowed lights become 0. With shadows off all three
// keywords stay off although cascades and soft shadows are set, while the cascade count remains 2.
INSTANTIATE_TEST_SUITE_P(Cases, PassBuild,
                         ::testing::Values(BuildCase{"defaults", true, Mode::PerPixel, 4, true,
                                                     true, 2, 4, true, true, true},
                                           BuildCase{"one cascade, hard", false, Mode::PerPixel, 6,
                                                     true, false, 1, 6, true, false, false},
                                           BuildCase{"additional lights disabled", true,
                                                     Mode::Disabled, 4, true, true, 2, 0, true,
                                                     true, true},
                                           BuildCase{"shadows off", true, Mode::PerPixel, 4, false,
                                                     true, 2, 4, false, false, false}),
                         lighttest::ByCaseName());

TEST(NoOpShadowMatrix, PutsEveryPointAtTheNearDepthOfTheDevice) {
  // A copy of the device's own values, so only the depth direction differs during the test.
  gfx::Capabilities caps = gfx::SystemInfo::capabilities();
  for (bool reversed : {false, true}) {
    caps.usesReversedZBuffer = reversed;
    gfx::SystemInfo::Override(caps);
    glm::mat4 expected(0.0f);
    expected[2][2] = reversed ? 1.0f : 0.0f;
    EXPECT_EQ(LightConstants::NoOpShadowMatrix(), expected) << "reversed depth " << reversed;
  }
  // The override is global and would reach later tests. The check in the loop is an EXPECT, so a
  // failure still gets to this line.
  gfx::SystemInfo::ClearOverride();
}

}  // namespace
