// The main-light pass in the pipeline, on the culling of real scenes: the status it leaves, the
// additional lights behind the index map, the cascade matrices, and the run-time switches.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "LightTestSupport.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Trace.h"
#include "render/CameraCommandBufferEvent.h"
#include "render/KeywordStrings.h"
#include "render/LightConstants.h"

namespace {

using lighttest::PrintTo;

using gfx::LightShadows;
using gfx::LightType;
using lighttest::VecNear;
using render::LightConstants;
using K = render::KeywordStrings;

class MainLightPass : public lighttest::LightTest {
 protected:
  // A camera above the ground looking down at a cube that casts on it.
  gfx::Camera* GroundWithCaster() {
    auto* camera = AddCamera("Camera", {0, 9, -6}, {0, 0, 0});
    AddShape("Ground", plane(), LitMaterial({0.5f, 0.5f, 0.5f, 1}), {0, 0, 0}, glm::vec3(3.0f));
    caster = AddShape("Caster", cube(), LitMaterial({0.5f, 0.5f, 0.5f, 1}), {0, 1.5f, 0});
    return camera;
  }
  // Exact equality is enough here, because an unused slot is expected to hold the constant itself
  // and not a computed matrix.
  static bool IsNoOp(const glm::mat4& m) { return m == LightConstants::NoOpShadowMatrix(); }
  // Reads the texture through the global property that shaders use, so a test can tell whether the
  // map was published or withdrawn apart from what the pass itself holds.
  static gfx::Texture* ShadowmapGlobal() {
    return gfx::Shader::GetGlobalTexture(gfx::PropertyToID(K::_MainLightShadowmapTexture));
  }
  gfx::MeshRenderer* caster = nullptr;
};

TEST_F(MainLightPass, LeavesTheLightIndicesInTheStatusAndTheRenderer) {
  AddCamera("Camera", {0, 2, -6}, {0, 0, 0});
  // The culling lists directional lights first, in creation order, then the others.
  AddLight("Lamp", LightType::Point, {0, 1, 0}, {0, -1, 0}, 3.0f);
  // By that order the dim sun is light 0, the sun light 1 and the lamp light 2, although the lamp
  // was created first. The only shadow caster is not the brightest light, which is what lets the
  // two indices differ below.
  AddLight("Dim sun", LightType::Directional, {}, {0, -1, 1}, 0.4f, LightShadows::Soft);
  AddLight("Sun", LightType::Directional, {}, {1, -1, 0}, 1.2f);
  Render();
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].mainLightIndex, 1) << "the brighter directional light";
  // The shadow index follows the main light here even though that light casts no shadows.
  EXPECT_EQ(seen()[0].shadowLightIndex, 1) << "without a shadow direction of its own";
  EXPECT_EQ(renderer()->mainLightIndex, 1);

  asset().useCutomShadowDirection = true;
  Render();
  EXPECT_EQ(seen()[0].mainLightIndex, 1);
  EXPECT_EQ(seen()[0].shadowLightIndex, 0) << "the first light that casts shadows";
}

TEST_F(MainLightPass, ShadowsOfACustomLightKeepTheMainLightsDirection) {
  GroundWithCaster();
  AddLight("Sun", LightType::Directional, {}, {0, -1, 0.5f}, 1.0f);
  AddLight("Fill", LightType::Directional, {}, {1, -1, 0}, 0.5f);
  // This is light 2, the dimmest of the three and the only one with shadows, so the main light and
  // the shadow light must come out as different indices.
  AddLight("Shadow sun", LightType::Directional, {}, {-1, -1, 0}, 0.2f, LightShadows::Hard);
  asset().useCutomShadowDirection = true;
  // The trace is emptied and switched on just around the one Render call, so the events read below
  // belong to that frame.
  gfx::Trace::Clear();
  gfx::Trace::Enable(true);
  Render();
  gfx::Trace::Enable(false);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].mainLightIndex, 0);
  EXPECT_EQ(seen()[0].shadowLightIndex, 2);
  // Each shadow event carries the index of the light drawn, so two cascades of light 2 give "2"
  // twice.
  std::vector<std::string> shadowsOf;
  for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::Shadows)) shadowsOf.push_back(e.what);
  EXPECT_EQ(shadowsOf, (std::vector<std::string>{"2", "2"})) << "one draw per cascade";
  // The global holds the direction towards the light, hence the minus sign, and w = 0 marks a
  // direction. The sun's (0, -1, 0.5) becomes about (0, 0.89, -0.45); the shadow light would have
  // given about (0.71, 0.71, 0).
  const glm::vec4 towardsSun(-glm::normalize(glm::vec3(0, -1, 0.5f)), 0.0f);
  EXPECT_TRUE(VecNear(gfx::Shader::GetGlobalVector(gfx::PropertyToID(K::_LightDirection)),
                      towardsSun, 1e-4f));
  EXPECT_TRUE(VecNear(mainLightPass()->lightConstants.mainLightPosition, towardsSun, 1e-4f));
}

TEST_F(MainLightPass, AdditionalSlotsAgreeWithTheIndexMapBeyondTheLimit) {
  asset().realTimeAddtionalLightOn = true;
  AddCamera("Camera", {0, 6, -1}, {0, 0, 0});
  AddLight("Sun", LightType::Directional, {}, {0, -1, 0}, 1.0f);
  // Every lamp gets its own position and intensity, so a lamp found in the wrong slot cannot pass
  // for another one.
  for (int i = 0; i < 6; ++i)
    AddLight("Lamp " + std::to_string(i), LightType::Point, {i * 0.5f, 0.5f, 0}, {0, -1, 0},
             1.0f + i);
  Render();  // the pass is built with the limit of 4
  // The culling limit follows the asset every frame; the arrays keep their length.
  asset().additionalLightsPerObjectLimit = 8;
  Render();
  ASSERT_EQ(seen().size(), 1u);
  const lighttest::SeenStatus& s = seen()[0];
  // One sun and six lamps, all of which have to survive culling for the limit to be put to the
  // test.
  ASSERT_EQ(s.visibleLights.size(), 7u);
  const LightConstants& lc = mainLightPass()->lightConstants;
  // The arrays were sized at the first render, so raising the limit to 8 must not let a slot
  // number run past 4.
  ASSERT_EQ(lc.maxVisibleLights, 4);
  EXPECT_EQ(s.additionalLightsCount, 4);
  EXPECT_EQ(gfx::Shader::GetGlobalFloat(gfx::PropertyToID("_AdditionalLightsCount")), 4.0f);
  int mapped = 0;
  for (std::size_t j = 0; j < s.visibleLights.size(); ++j) {
    // The map goes from a visible light's index to its slot in the additional arrays; a negative
    // entry means the light has no slot.
    const int slot = s.lightIndexMap[j];
    if (slot < 0) continue;
    ++mapped;
    ASSERT_LT(slot, s.additionalLightsCount) << "light " << j;
    // Column 3 of the matrix is the light's translation, and w = 1 marks a position, unlike the 0
    // used for directions.
    const glm::vec4 position(glm::vec3(s.visibleLights[j].localToWorldMatrix[3]), 1.0f);
    EXPECT_TRUE(VecNear(lc.additionalLightPositions[slot], position))
        << "light " << j << " is given slot " << slot;
    EXPECT_TRUE(VecNear(lc.additionalLightColors[slot], s.visibleLights[j].finalColor))
        << "light " << j << " is given slot " << slot;
  }
  // Four of the seven lights have a slot; the main light and two lamps are left without one. As
  // the lamps' positions differ, two of them sharing a slot would already have failed a comparison
  // above.
  EXPECT_EQ(mapped, 4);
  EXPECT_EQ(s.lightIndexMap[s.mainLightIndex], -1);
}

TEST_F(MainLightPass, SlotsBehindAShorterCountHoldNoEarlierLight) {
  asset().realTimeAddtionalLightOn = true;
  AddCamera("Camera", {0, 6, -1}, {0, 0, 0});
  AddLight("Sun", LightType::Directional, {}, {0, -1, 0}, 1.0f);
  std::vector<gfx::Light*> lamps;
  for (int i = 0; i < 3; ++i)
    lamps.push_back(AddLight("Lamp " + std::to_string(i), LightType::Point, {i * 0.5f, 0.5f, 0},
                             {0, -1, 0}, 2.0f));
  Render();
  EXPECT_EQ(seen()[0].additionalLightsCount, 3);
  // Going from three lamps to two leaves slot 2 just behind the new count, where data of the first
  // frame could linger.
  lamps[2]->SetEnabled(false);
  Render();
  EXPECT_EQ(seen()[0].additionalLightsCount, 2);
  const LightConstants& lc = mainLightPass()->lightConstants;
  // These are the values of an empty slot: black with alpha 1, and a direction along Z with w = 0.
  EXPECT_TRUE(VecNear(lc.additionalLightColors[2], {0, 0, 0, 1}));
  EXPECT_TRUE(VecNear(lc.additionalLightPositions[2], {0, 0, 1, 0}));
}

TEST_F(MainLightPass, AdditionalLightsFollowTheirSwitchAndCount) {
  AddCamera("Camera", {0, 6, -1}, {0, 0, 0});
  AddLight("Sun", LightType::Directional, {}, {0, -1, 0}, 1.0f);
  gfx::Light* lamp = AddLight("Lamp", LightType::Point, {0, 0.5f, 0}, {0, -1, 0}, 2.0f);
  const int countId = gfx::PropertyToID("_AdditionalLightsCount");
  struct Step {
    const char* name;
    bool on;
    bool lamp;
    bool keyword;
    float count;
  };
  // The steps run in this order on one pipeline, so each starts from the globals the one before it
  // left. The second step still expects a count of 1 with the switch off, so the keyword is what
  // tells shaders to ignore the lamps. The third keeps the keyword on and expects the count to
  // drop to 0.
  for (Step step :
       {Step{"switched on", true, true, true, 1.0f}, Step{"switched off", false, true, false, 1.0f},
        Step{"on, only the main light in view", true, false, false, 0.0f}}) {
    asset().realTimeAddtionalLightOn = step.on;
    lamp->SetEnabled(step.lamp);
    Render();
    EXPECT_EQ(gfx::Shader::IsKeywordEnabled(K::AdditionalLightsPixel), step.keyword) << step.name;
    EXPECT_EQ(gfx::Shader::GetGlobalFloat(countId), step.count) << step.name;
  }
}

// The width and height are those expected of the whole shadow map. With the fixture's resolution
// of 1024, two cascades share a 1024 x 512 map as 512-wide tiles, while a single one fills 1024 x
// 1024.
struct CascadeCase {
  const char* name;
  bool useCascades;
  int width, height;
};

// Inherits the scene helpers of MainLightPass and takes its parameter from the interface, so the
// cases run on the same fixture as the plain tests.
class CascadeMatrices : public MainLightPass, public ::testing::WithParamInterface<CascadeCase> {};

// The centre of every cascade's culling sphere lands in the middle of that cascade's tile;
// the slots behind the cascades hold the no-op matrix.
TEST_P(CascadeMatrices, PlaceEveryCascadeInItsTile) {
  const CascadeCase& c = GetParam();
  asset().useCascades = c.useCascades;
  GroundWithCaster();
  AddLight("Sun", LightType::Directional, {}, {0.5f, -1, 0.3f}, 1.0f, LightShadows::Soft);
  Render();
  render::DrawMainLightPass* pass = mainLightPass();
  // An assertion, not an expectation, because the lines below dereference both the pass and its
  // texture.
  ASSERT_TRUE(pass && pass->mainLightShadowmap.HoldsTexture()) << c.name;
  gfx::RenderTexture* map = pass->mainLightShadowmap.rt.get();
  EXPECT_EQ(map->width(), c.width) << c.name;
  EXPECT_EQ(map->height(), c.height) << c.name;
  EXPECT_EQ(map->shadowSamplingMode(), gfx::ShadowSamplingMode::CompareDepths) << c.name;
  EXPECT_EQ(ShadowmapGlobal(), map) << c.name;
  const LightConstants& lc = pass->lightConstants;
  // Tiles are square and lie in one row, so the map's height is also the side of a tile.
  const float tile = static_cast<float>(c.height);
  // The layout is (1/width, 1/height, width, height), which is (1/1024, 1/512, 1024, 512) for two
  // cascades.
  EXPECT_TRUE(VecNear(lc.shadowmapSize, {1.0f / c.width, 1.0f / tile, c.width, tile})) << c.name;
  const int cascades = c.useCascades ? 2 : 1;
  glm::vec4 radii(0.0f);
  for (int k = 0; k < cascades; ++k) {
    const glm::vec4 sphere = pass->splitData[k].cullingSphere;
    ASSERT_GT(sphere.w, 0.0f) << c.name << ", cascade " << k;
    // The shader global holds squared radii, so the sphere's w is squared before the comparison.
    // Entries for cascades that do not exist stay 0.
    radii[k] = sphere.w * sphere.w;
    const glm::vec4 p = lc.worldToShadow[k] * glm::vec4(glm::vec3(sphere), 1.0f);
    // With two cascades the centres are expected at x = 0.5 * 512 / 1024 = 0.25 and 1.5 * 512 /
    // 1024 = 0.75; a single cascade gives 0.5.
    EXPECT_NEAR(p.x, (k + 0.5f) * tile / c.width, 0.01f) << c.name << ", cascade " << k;
    EXPECT_NEAR(p.y, 0.5f, 0.01f) << c.name << ", cascade " << k;
    // The depth must lie strictly between the near and far ends of the map, or the sphere's centre
    // would fall outside the range the cascade covers.
    EXPECT_GT(p.z, 0.0f) << c.name << ", cascade " << k;
    EXPECT_LT(p.z, 1.0f) << c.name << ", cascade " << k;
  }
  for (int slot = cascades; slot < LightConstants::kShadowMatrixSlots; ++slot)
    EXPECT_TRUE(IsNoOp(lc.worldToShadow[slot])) << c.name << ", slot " << slot;
  EXPECT_TRUE(
      VecNear(gfx::Shader::GetGlobalVector(gfx::PropertyToID("_CascadeShadowSplitSphereRadii")),
              radii, 1e-4f))
      << c.name;
  EXPECT_TRUE(gfx::Shader::IsKeywordEnabled(K::MainLightShadows)) << c.name;
  // Shadows are on in both cases, but the cascade keyword has to follow the asset's switch.
  EXPECT_EQ(gfx::Shader::IsKeywordEnabled(K::MainLightShadowCascades), c.useCascades) << c.name;
}

// The descriptions also become test names through CaseName: "one cascade, square" turns into
// OneCascadeSquare. Two descriptions that differ only in punctuation or spacing would give the
// same name, which GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P(Cases, CascadeMatrices,
                         ::testing::Values(CascadeCase{"two cascades side by side", true, 1024,
                                                       512},
                                           CascadeCase{"one cascade, square", false, 1024, 1024}),
                         lighttest::ByCaseName());

TEST_F(MainLightPass, ASkippedCascadeKeepsNoMatrixOfAnEarlierFrame) {
  GroundWithCaster();
  AddLight("Sun", LightType::Directional, {}, {0.5f, -1, 0.3f}, 1.0f, LightShadows::Soft);
  Render();
  render::DrawMainLightPass* pass = mainLightPass();
  // Both slots must hold real matrices first; otherwise the no-op checks after the second frame
  // would prove nothing.
  ASSERT_FALSE(IsNoOp(pass->lightConstants.worldToShadow[0]));
  ASSERT_FALSE(IsNoOp(pass->lightConstants.worldToShadow[1]));
  // Nothing casts any more: both cascades are skipped.
  for (auto* r : gfx::MeshRenderer::allRenderers())
    r->shadowCastingMode = gfx::ShadowCastingMode::Off;
  // The sun still has shadows switched on, so this frame reaches the shadow code with no casters
  // rather than with shadows disabled. The pass pointer from the first frame is used again, which
  // relies on the pipeline keeping the same pass.
  Render();
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(IsNoOp(pass->lightConstants.worldToShadow[k])) << "cascade " << k;
    // A zeroed sphere goes with the no-op matrix, and it is also what makes the radii global come
    // out as zero below.
    EXPECT_EQ(pass->splitData[k].cullingSphere, glm::vec4(0.0f)) << "cascade " << k;
  }
  EXPECT_EQ(gfx::Shader::GetGlobalVector(gfx::PropertyToID("_CascadeShadowSplitSphereRadii")),
            glm::vec4(0.0f));
}

TEST_F(MainLightPass, ShadowsSwitchedOffReleaseTheMapAndTheirKeywords) {
  GroundWithCaster();
  AddLight("Sun", LightType::Directional, {}, {0.5f, -1, 0.3f}, 1.0f, LightShadows::Soft);
  Render();
  render::DrawMainLightPass* pass = mainLightPass();
  ASSERT_TRUE(pass->mainLightShadowmap.HoldsTexture());
  // Counted after a full frame, so whatever else is live in the pool is part of the baseline and
  // only the shadow map should make the difference.
  const int live = gfx::TemporaryPool::stats().live;

  asset().mainLightShadowEnable = false;
  Render();
  EXPECT_FALSE(pass->mainLightShadowmap.HoldsTexture());
  EXPECT_EQ(gfx::TemporaryPool::stats().live, live - 1) << "the map went back to the pool";
  EXPECT_EQ(ShadowmapGlobal(), nullptr) << "no global names the released map";
  for (const char* k : {K::MainLightShadows, K::MainLightShadowCascades, K::SoftShadows})
    EXPECT_FALSE(gfx::Shader::IsKeywordEnabled(k)) << k;

  // Switching back on checks that the release was not final: the same pass must obtain a map
  // again, publish it and restore all three keywords.
  asset().mainLightShadowEnable = true;
  Render();
  ASSERT_TRUE(pass->mainLightShadowmap.HoldsTexture());
  EXPECT_EQ(ShadowmapGlobal(), pass->mainLightShadowmap.rt.get());
  for (const char* k : {K::MainLightShadows, K::MainLightShadowCascades, K::SoftShadows})
    EXPECT_TRUE(gfx::Shader::IsKeywordEnabled(k)) << k;
}

TEST_F(MainLightPass, InjectedShadowBuffersRunAfterEachCascadesCasters) {
  GroundWithCaster();
  AddLight("Sun", LightType::Directional, {}, {0.5f, -1, 0.3f}, 1.0f, LightShadows::Soft);
  gfx::CommandBuffer* injected = render::CameraCommandBufferEvent::AddCommandBuffer(
      "extra casters", render::CommandBufferEventType::MainShadow);
  gfx::Trace::Clear();
  gfx::Trace::Enable(true);
  Render();
  gfx::Trace::Enable(false);
  // The buffer was registered through a static call, so it is removed by hand, with the same event
  // type it was added under.
  render::CameraCommandBufferEvent::RemoveCommandBuffer(injected,
                                                        render::CommandBufferEventType::MainShadow);
  // Keeps just the caster draws and the injected buffer, in the order they happened. Light 0
  // appears twice because it is drawn once per cascade, and the buffer has to follow each draw
  // instead of running once at the end.
  std::vector<std::string> order;
  for (const auto& e : gfx::Trace::events()) {
    if (e.kind == gfx::TraceKind::Shadows) order.push_back("casters of " + e.what);
    if (e.kind == gfx::TraceKind::ExecuteBuffer && e.what == "extra casters")
      order.push_back("injected");
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"casters of 0", "injected", "casters of 0", "injected"}));
}

TEST_F(MainLightPass, DisposingThePipelineGivesTheMapBack) {
  GroundWithCaster();
  AddLight("Sun", LightType::Directional, {}, {0.5f, -1, 0.3f}, 1.0f, LightShadows::Soft);
  Render();
  ASSERT_TRUE(mainLightPass()->mainLightShadowmap.HoldsTexture());
  // Taken while the map is still held, so a drop of exactly one shows it was returned once.
  const int live = gfx::TemporaryPool::stats().live;
  // Clearing the asset disposes of the pipeline along with its passes. From here on the test looks
  // only at the pool and the shader globals, since a pass pointer could dangle.
  gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
  EXPECT_EQ(gfx::TemporaryPool::stats().live, live - 1);
  EXPECT_EQ(ShadowmapGlobal(), nullptr);
  EXPECT_FALSE(gfx::Shader::IsKeywordEnabled(K::MainLightShadows));
}

TEST_F(MainLightPass, ACameraWithoutLightsChangesNothing) {
  GroundWithCaster();
  gfx::Light* sun =
      AddLight("Sun", LightType::Directional, {}, {0.5f, -1, 0.3f}, 1.0f, LightShadows::Soft);
  Render();
  render::DrawMainLightPass* pass = mainLightPass();
  // The matrix and colour are copied by value because the pass updates lightConstants in place; a
  // reference would compare the new data with itself.
  const glm::mat4 matrix = pass->lightConstants.worldToShadow[0];
  const glm::vec4 color = pass->lightConstants.mainLightColor;
  // The sun is the only light, so the next frame has no visible light at all.
  sun->SetEnabled(false);
  Render();
  ASSERT_EQ(seen()[0].visibleLights.size(), 0u);
  // Compared exactly, since the values should be left untouched rather than computed again.
  EXPECT_EQ(pass->lightConstants.worldToShadow[0], matrix);
  EXPECT_EQ(pass->lightConstants.mainLightColor, color);
  // Unlike switching shadows off in the asset, a frame without lights leaves the map in the pass's
  // hands.
  EXPECT_TRUE(pass->mainLightShadowmap.HoldsTexture());
}

}  // namespace
