// The character shadow caster's switch of the main-light shadows, its registration and light
// volume, and the character shadow pass wired into a renderer list for the test.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <map>
#include <nlohmann/json.hpp>

#include "LightTestSupport.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/Shader.h"
#include "render/CharacterShadowCaster.h"
#include "render/CharacterShadowPass.h"
#include "render/CloudTransform.h"
#include "render/KeywordStrings.h"
#include "render/TQRenderPipeline.h"

namespace {

using lighttest::PrintTo;

using lighttest::VecNear;
using render::CharacterShadowCaster;
using render::CharacterShadowPass;
using render::ShadowResolution;
using K = render::KeywordStrings;

// A caster on an object of its own, enabled once its fields are set.
CharacterShadowCaster* AddCaster(const std::string& name, bool closeSceneShadow = true,
                                 ShadowResolution resolution = ShadowResolution::_1024) {
  auto* o = engine::SceneObject::Create(name);
  // Inactive while the fields are filled in. Enabling is what clamps the resolution and closes the
  // shadows, so it has to see these values and not the defaults.
  o->SetActive(false);
  auto* c = o->AddComponent<CharacterShadowCaster>();
  c->CloseSceneShadow = closeSceneShadow;
  c->CharacterShadowReslution = resolution;
  o->SetActive(true);
  return c;
}

class Casters : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineLog::SetConsole(false);
    // Starts from an empty world, so that no object left by an earlier test can act on this test's
    // asset.
    engine::FrameLoop::ResetWorld();
    render::TQRenderPipeline::asset = &asset;
  }
  void TearDown() override {
    // The world is emptied while the pipeline still points at the asset. The pointer is cleared
    // afterwards because the asset is a member and dies with the fixture.
    engine::FrameLoop::ResetWorld();
    render::TQRenderPipeline::asset = nullptr;
    engine::EngineLog::SetConsole(true);
  }
  // Fresh for each test. The cases count on the main-light shadows being on by default: the first
  // "N+" step expects true with nothing set before it.
  render::TQRenderPipelineAsset asset;
};

// Steps: "A+" enables caster A (made at its first step), "A-" disables it, "off" and "on" are
// the game switching the main-light shadows; each step is followed by the expected switch.
struct SwitchCase {
  const char* name;
  std::vector<std::pair<const char*, bool>> steps;
};

class ShadowSwitch : public Casters, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ShadowSwitch, FollowsTheCastersOwnSwitchOnly) {
  const SwitchCase& c = GetParam();
  std::map<char, CharacterShadowCaster*> casters;
  int n = 0;
  for (const auto& [step, shadowsAfter] : c.steps) {
    const std::string s = step;
    if (s == "off" || s == "on") {
      // Writes the setting directly, as the game would, without telling a caster. A caster can
      // learn of it only by reading the asset when it is next enabled or disabled.
      asset.mainLightShadowEnable = s == "on";
    } else {
      // A caster step is two characters, the caster's letter and the sign, so "B-" disables caster
      // B.
      const char id = s[0];
      // The sign is used from a caster's second step on. The first step creates the caster already
      // enabled whatever the sign says, so a new letter has to start with "+".
      const bool enable = s[1] == '+';
      // Caster N never closes the scene's shadows.
      if (!casters.count(id))
        casters[id] = AddCaster(std::string(1, id), id != 'N');
      else
        casters[id]->SetEnabled(enable);
    }
    EXPECT_EQ(asset.mainLightShadowEnable, shadowsAfter) << c.name << ", step " << n << " " << s;
    ++n;
  }
}

// The rule behind the rows is that a caster reopens only what it closed itself at its latest
// enable. In the row with two casters, A closes and reopens, then B closes. The second "A+" finds
// the shadows off already, so A has nothing to give back and "A-" leaves them off; "B-" turns them
// on again. A caster that kept its claim from the first round would reopen them too early, at the
// second "A-".
INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowSwitch,
    ::testing::Values(
        SwitchCase{"off while the caster is enabled, on after", {{"A+", false}, {"A-", true}}},
        SwitchCase{"shadows already off stay off", {{"off", false}, {"A+", false}, {"A-", false}}},
        SwitchCase{"a caster that does not close them never touches them",
                   {{"N+", true}, {"N-", true}, {"off", false}, {"N+", false}, {"N-", false}}},
        SwitchCase{"a caster that closed them once does not reopen what another closed",
                   {{"A+", false},
                    {"A-", true},
                    {"B+", false},
                    {"A+", false},
                    {"A-", false},
                    {"B-", true}}},
        SwitchCase{"what the game switched off after a disable stays off",
                   {{"A+", false}, {"A-", true}, {"off", false}, {"A+", false}, {"A-", false}}},
        SwitchCase{"re-enabled after the game turned them on again",
                   {{"A+", false}, {"A-", true}, {"A+", false}, {"A-", true}}}),
    lighttest::ByCaseName());

// There is one slot for the registered caster, not a list. The newest enable overwrites it, and a
// disable empties it without looking at who is in it.
TEST_F(Casters, TheLastEnabledIsRegisteredAndAnyDisableClearsIt) {
  CharacterShadowCaster* a = AddCaster("A");
  EXPECT_EQ(CharacterShadowPass::registeredCaster.get(), a);
  CharacterShadowCaster* b = AddCaster("B");
  EXPECT_EQ(CharacterShadowPass::registeredCaster.get(), b);
  // B is the registered one and stays enabled, yet disabling A empties the slot. B does not come
  // back by itself; it would have to be enabled or registered again.
  a->SetEnabled(false);
  EXPECT_EQ(CharacterShadowPass::registeredCaster.get(), nullptr);
  a->SetEnabled(true);
  // A was registered again just before, so the slot is known to be filled. The check comes one
  // frame after Destroy, once the frame loop has dealt with the object.
  engine::Object::Destroy(a->sceneObject());
  engine::FrameLoop::RunFrames(1);
  EXPECT_EQ(CharacterShadowPass::registeredCaster.get(), nullptr) << "a destroyed caster is gone";
}

TEST_F(Casters, WithoutAPipelineTheyOnlyRegister) {
  // With no asset there is no switch to turn. Registration must still work, and the null pointer
  // must not be followed on enable or on disable.
  render::TQRenderPipeline::asset = nullptr;
  CharacterShadowCaster* a = AddCaster("A");
  EXPECT_EQ(CharacterShadowPass::registeredCaster.get(), a);
  // Stays false because nothing was closed, so the later disable has nothing to reopen.
  EXPECT_FALSE(a->sceneShadowClosed);
  a->SetEnabled(false);
  EXPECT_EQ(CharacterShadowPass::registeredCaster.get(), nullptr);
}

TEST_F(Casters, ResolutionAbove2048IsClampedWhenEnabled) {
  const std::pair<ShadowResolution, ShadowResolution> cases[] = {
      {ShadowResolution::_4096, ShadowResolution::_2048},
      {ShadowResolution::_2048, ShadowResolution::_2048},
      {ShadowResolution::_256, ShadowResolution::_256}};
  // These casters are told not to close the scene's shadows. The last check of the test needs the
  // switch still on, and a closing caster here would have turned it off.
  for (auto [set, expected] : cases)
    EXPECT_EQ(AddCaster("C", false, set)->CharacterShadowReslution, expected)
        << static_cast<int>(set);
  auto* o = engine::SceneObject::Create("R");
  o->SetActive(false);
  auto* c = o->AddComponent<CharacterShadowCaster>();
  c->CharacterShadowReslution = ShadowResolution::_4096;
  // Called directly on an inactive object, so the enable step never runs. The clamp and the
  // registration belong to this call, while closing the shadows belongs to enabling.
  c->RegisterCaster();
  EXPECT_EQ(c->CharacterShadowReslution, ShadowResolution::_2048);
  EXPECT_EQ(CharacterShadowPass::registeredCaster.get(), c);
  EXPECT_TRUE(asset.mainLightShadowEnable) << "registering alone leaves the shadows";
}

TEST_F(Casters, TheVolumeLooksAlongTheForwardAxis) {
  auto* o = engine::SceneObject::Create("Caster");
  o->transform().SetLocalPosition({1, 2, 3});
  // The left-handed look-at turns the object's +z axis to the given direction, here straight down.
  // The up vector is +z because +y would be parallel to the direction and leave the rotation
  // undefined.
  o->transform().SetLocalRotation(glm::quatLookAtLH(glm::vec3(0, -1, 0), glm::vec3(0, 0, 1)));
  auto* c = o->AddComponent<CharacterShadowCaster>();
  EXPECT_EQ(c->lightViewMatrix, glm::mat4(1.0f)) << "identity until first computed";
  // Reading the projection does not compute it. In this test GetViewMatrice is the first call to
  // fill in both matrices, which is why the fields are set before it.
  EXPECT_EQ(c->GetProjMatrice(), glm::mat4(1.0f));
  c->size = 2.0f;
  c->near = 0.5f;
  c->far = 8.0f;
  glm::mat4 view = c->GetViewMatrice();
  EXPECT_TRUE(VecNear(view * glm::vec4(1, 2, 3, 1), {0, 0, 0, 1}, 1e-5f)) << "its position";
  // The point is at height -2 and the caster at 2, so it lies 4 along the downward axis and gets z
  // = -4 in view space.
  EXPECT_TRUE(VecNear(view * glm::vec4(1, -2, 3, 1), {0, 0, -4, 1}, 1e-5f))
      << "4 along its forward axis: 4 in front of a view looking down -z";
  const glm::mat4 proj = c->GetProjMatrice();
  // The size is half the width of the volume: with size 2, x = 2 lands on the edge at 1. Depth
  // runs from -1 at the near distance 0.5 to 1 at the far distance 8, the OpenGL clip range.
  EXPECT_TRUE(VecNear(proj * glm::vec4(2, 2, -0.5f, 1), {1, 1, -1, 1}, 1e-5f)) << "near corner";
  EXPECT_TRUE(VecNear(proj * glm::vec4(-2, -2, -8, 1), {-1, -1, 1, 1}, 1e-5f)) << "far corner";

  o->transform().SetLocalPosition({0, 5, 0});
  // Asking for the view again after the move is enough to pick up the new position; no separate
  // update is needed for it.
  view = c->GetViewMatrice();
  EXPECT_TRUE(VecNear(view * glm::vec4(0, 5, 0, 1), {0, 0, 0, 1}, 1e-5f)) << "after a move";
  c->size = 4.0f;
  // The stored projection is still the one for size 2. A changed size, near or far needs
  // UpdateMatrices, or a later GetViewMatrice, before this getter shows it.
  EXPECT_EQ(c->GetProjMatrice(), proj) << "fields take effect at UpdateMatrices";
  c->UpdateMatrices();
  // With size 4 the edge has moved out: now x = 4 is what lands on 1, while the near plane is
  // where it was.
  EXPECT_TRUE(VecNear(c->GetProjMatrice() * glm::vec4(4, 4, -0.5f, 1), {1, 1, -1, 1}, 1e-5f));
}

TEST_F(Casters, TemplatesSetTheirFields) {
  auto* o = engine::SceneObject::Create("Caster");
  // Kept inactive so that only ReadFields changes the values; enabling could clamp the resolution
  // or touch the shadows.
  o->SetActive(false);
  auto* c = o->AddComponent<CharacterShadowCaster>();
  // Resolutions are named here by their enumerator, leading underscore included.
  c->ReadFields(nlohmann::json::parse(R"({"size": 2.5, "CharacterShadowReslution": "_512",
      "isRectangle": true, "near": 1, "far": 20, "CloseSceneShadow": false,
      "debug_LineLength": 3})"));
  EXPECT_FLOAT_EQ(c->size, 2.5f);
  EXPECT_EQ(c->CharacterShadowReslution, ShadowResolution::_512);
  EXPECT_TRUE(c->isRectangle);
  EXPECT_FLOAT_EQ(c->near, 1.0f);
  EXPECT_FLOAT_EQ(c->far, 20.0f);
  EXPECT_FALSE(c->CloseSceneShadow);
  EXPECT_FLOAT_EQ(c->debug_LineLength, 3.0f);
  // An unusable value is skipped field by field and does not throw. 300 is a number but matches no
  // resolution, so the earlier _512 stays.
  c->ReadFields(nlohmann::json::parse(R"({"size": "big", "CharacterShadowReslution": 300,
      "isRectangle": 1})"));
  EXPECT_FLOAT_EQ(c->size, 2.5f) << "a wrong type keeps the value";
  EXPECT_EQ(c->CharacterShadowReslution, ShadowResolution::_512) << "not a resolution";
  EXPECT_TRUE(c->isRectangle);
  // A plain number is accepted as well when it equals one of the resolutions. Fields absent from
  // the data are left as they were.
  c->ReadFields(nlohmann::json::parse(R"({"CharacterShadowReslution": 2048})"));
  EXPECT_EQ(c->CharacterShadowReslution, ShadowResolution::_2048);
}

TEST_F(Casters, SceneDataCanNameTheComponents) {
  for (const char* name : {"CharacterShadowCaster", "CloudTransform"}) {
    // The registry name is what scene data stores, so it must equal the name the component reports
    // about itself.
    auto component = engine::ComponentRegistry::Create(name);
    ASSERT_TRUE(component) << name;
    EXPECT_EQ(component->TypeName(), name);
  }
}

// A surface with the pass that the character shadow map draws.
const char* kCharacterShader = R"(
Shader "Test/Lights/Character"
Pass "CharacterShadowCaster"
  Tags LightMode=CharacterShadowCaster
  Cull Off
  ZWrite On
  ZTest LEqual
  ColorMask 0
  Program shadow_caster.glsl
)";

// Runs the character shadow pass in a real frame. The shipped pass lists do not contain it, so the
// fixture registers it under the name of the main-light pass and the renderer builds it in that
// place.
class CharacterPass : public lighttest::LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    // Wired before the camera's matrices are set, in place of the main-light pass.
    wired_ = std::make_unique<lighttest::ScopedPass>(
        "DrawMainLightPass", [] { return std::make_unique<CharacterShadowPass>(); });
    std::string error;
    shader_ = gfx::Shader::FromSource(kCharacterShader, &error);
    ASSERT_TRUE(shader_) << error;
    // Keywords are global and outlive a test. One left on by an earlier test would spoil the check
    // that the pass leaves it off.
    gfx::Shader::DisableKeyword(K::_CharacterShadowOn);
  }
  void TearDown() override {
    LightTest::TearDown();
    // The replacement factory is taken away after the base has torn down. The registered caster is
    // static, so it is emptied here and not left for the next test.
    wired_.reset();
    CharacterShadowPass::registeredCaster.reset();
  }
  // Null until a renderer exists, and also when the first pre-pass is of another type. The pointer
  // belongs to the renderer, so it is fetched anew after each render and not used once the
  // pipeline is gone.
  CharacterShadowPass* pass() const {
    return renderer() ? dynamic_cast<CharacterShadowPass*>(renderer()->PrePasses[0].get())
                      : nullptr;
  }
  // A camera and a character under a caster looking straight down at it from 5 above.
  CharacterShadowCaster* Character(ShadowResolution resolution, bool rectangle) {
    AddCamera("Camera", {0, 3, -6}, {0, 0, 0});
    auto* material = gfx::Assets::Adopt(std::make_unique<gfx::Material>(shader_.get()));
    AddShape("Character", cube(), material, {0, 0, 0});
    auto* o = engine::SceneObject::Create("Caster");
    // The resolution and shape must be in place before the caster is enabled, as in AddCaster.
    o->SetActive(false);
    o->transform().SetLocalPosition({0, 5, 0});
    o->transform().SetLocalRotation(glm::quatLookAtLH(glm::vec3(0, -1, 0), glm::vec3(0, 0, 1)));
    auto* c = o->AddComponent<CharacterShadowCaster>();
    c->CharacterShadowReslution = resolution;
    c->isRectangle = rectangle;
    c->size = 2.0f;
    o->SetActive(true);
    return c;
  }

 private:
  std::unique_ptr<lighttest::ScopedPass> wired_;
  std::unique_ptr<gfx::Shader> shader_;
};

TEST_F(CharacterPass, DrawsTheCharacterMapFromTheCastersVolume) {
  Character(ShadowResolution::_256, true);
  Render();
  CharacterShadowPass* p = pass();
  ASSERT_TRUE(p && p->characterShadowmap.HoldsTexture());
  gfx::RenderTexture* map = p->characterShadowmap.rt.get();
  // A rectangular map is twice as wide as the resolution and keeps its height: 256 gives 512 by
  // 256.
  EXPECT_EQ(map->width(), 512);
  EXPECT_EQ(map->height(), 256);
  EXPECT_EQ(map->shadowSamplingMode(), gfx::ShadowSamplingMode::CompareDepths);
  EXPECT_EQ(gfx::Shader::GetGlobalTexture(gfx::PropertyToID(K::_CharacterShadowMap)), map);
  // The size vector holds the texel size first and the size in texels after it, so a shader can
  // scale either way without dividing.
  EXPECT_TRUE(VecNear(gfx::Shader::GetGlobalVector(gfx::PropertyToID(K::_CharacterShadowMapSize)),
                      {1.0f / 512, 1.0f / 256, 512, 256}));
  // The direction is the way the caster looks, straight down, and not the way back to the light.
  // The zero in w marks it as a direction.
  EXPECT_TRUE(VecNear(gfx::Shader::GetGlobalVector(gfx::PropertyToID(K::_CharacterShadowLightDir)),
                      {0, -1, 0, 0}, 1e-5f));
  EXPECT_TRUE(gfx::Shader::IsKeywordEnabled(K::_CharacterShadowOn));
  // The character's top, 4.5 below the caster, in the middle of the map; the border is empty.
  const glm::mat4 toMap =
      gfx::Shader::GetGlobalMatrix(gfx::PropertyToID(K::_WorldToCharacterLight));
  // The matrix ends in map coordinates from 0 to 1, not in clip space. A point right under the
  // caster therefore lands on 0.5, 0.5, which is texel 256, 128 of this map.
  const glm::vec4 top = toMap * glm::vec4(0, 0.5f, 0, 1);
  EXPECT_NEAR(top.x, 0.5f, 1e-4f);
  EXPECT_NEAR(top.y, 0.5f, 1e-4f);
  const gfx::FloatImage depth = gfx::Device::ReadPixelsFloat(map);
  EXPECT_NEAR(depth.At(256, 128)[0], top.z, 0.01f) << "the top's depth";
  // Exactly 1, the cleared far depth: nothing was drawn to these texels, so a lookup there finds
  // no shadow.
  EXPECT_EQ(depth.At(2, 128)[0], 1.0f) << "border";
  EXPECT_EQ(depth.At(256, 254)[0], 1.0f) << "border";
  EXPECT_EQ(depth.At(60, 20)[0], 1.0f) << "beside the character";
}

TEST_F(CharacterPass, FollowsAChangedResolution) {
  CharacterShadowCaster* caster = Character(ShadowResolution::_256, false);
  Render();
  ASSERT_TRUE(pass()->characterShadowmap.HoldsTexture());
  EXPECT_EQ(pass()->characterShadowmap.rt->width(), 256);
  // Counted while the first map is held. An equal count after the change means that the new map
  // replaced the old one and was not added to it.
  const int live = gfx::TemporaryPool::stats().live;
  // Set on the enabled caster without enabling it again, so the pass itself has to notice the new
  // size when it renders.
  caster->CharacterShadowReslution = ShadowResolution::_512;
  Render();
  gfx::RenderTexture* map = pass()->characterShadowmap.rt.get();
  ASSERT_TRUE(map);
  EXPECT_EQ(map->width(), 512);
  EXPECT_EQ(map->height(), 512);
  EXPECT_EQ(gfx::TemporaryPool::stats().live, live) << "the smaller map went back";
}

TEST_F(CharacterPass, GivesItsMapBackWhenThePipelineGoes) {
  Character(ShadowResolution::_256, false);
  Render();
  ASSERT_TRUE(pass()->characterShadowmap.HoldsTexture());
  const int live = gfx::TemporaryPool::stats().live;
  // Dropping the asset takes the renderer and its passes with it, so pass() is not used after
  // this. The pass keeps its map between frames, and the count falls by that one texture.
  gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
  EXPECT_EQ(gfx::TemporaryPool::stats().live, live - 1);
}

TEST_F(CharacterPass, DoesNothingWithoutARegisteredCaster) {
  CharacterShadowCaster* caster = Character(ShadowResolution::_256, false);
  // Empties the registration while the pass stays in the renderer. The pass must then take no map
  // and leave the keyword off.
  caster->SetEnabled(false);
  Render();
  // The pass has to be there for the next checks to mean anything; a missing pass would hold no
  // map either.
  ASSERT_TRUE(pass());
  EXPECT_FALSE(pass()->characterShadowmap.HoldsTexture());
  EXPECT_FALSE(gfx::Shader::IsKeywordEnabled(K::_CharacterShadowOn));
}

TEST(CharacterPassWiring, IsRegisteredButInNoList) {
  EXPECT_TRUE(render::PassRegistry::Has("CharacterShadowPass"));
  EXPECT_TRUE(render::PassRegistry::Has("DrawMainLightPass"));
  using R = render::ScriptableRender;
  for (const auto* list :
       {&R::RTPassNames(), &R::PrePassNames(), &R::MainPassNames(), &R::UIPassNames()})
    for (const char* name : *list) EXPECT_STRNE(name, "CharacterShadowPass");
  // The fixture above relies on this list: replacing its one entry is what puts the character pass
  // at index 0 of the pre-passes.
  ASSERT_EQ(R::PrePassNames().size(), 1u);
  EXPECT_STREQ(R::PrePassNames()[0], "DrawMainLightPass");
}

}  // namespace
