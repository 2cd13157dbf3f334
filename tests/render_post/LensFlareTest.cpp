/*
 * Tests which flare target is active, where the sprites land, how they fade and when the flare is
 * drawn at all. The fixture registers the flare pass under another pass's name, then resets the
 * asset so that the renderer takes it up. A test adds a target, sets the sprite list on the shared
 * flare asset and renders. It then reads the positions, colours and mesh the pass keeps as
 * members, or a pixel of the screen.
 */
#include <glm/gtc/quaternion.hpp>

#include "PostTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "render/ColorSpace.h"
#include "render/FlareTarget.h"
#include "render/LensFlarePass.h"
#include "render/ScriptableRender.h"

namespace {

using posttest::ColorNear;
using posttest::PostTest;
using render::FlareSpriteData;
using render::FlareTarget;
using render::LensFlarePass;

// No list holds the flare pass: the tests put it in the place of the transparent pass, which
// their scenes do not need.
class LensFlare : public PostTest {
 protected:
  // The replacement pass has to be registered before ResetAsset, so that the renderer made
  // afterwards finds it under this name.
  void SetUp() override {
    PostTest::SetUp();
    flarePass_ = std::make_unique<posttest::ScopedPass>(
        "DrawTransparentPass", [] { return std::make_unique<LensFlarePass>(); });
    ResetAsset();
    sheet_ = Own(std::make_unique<gfx::Texture2D>(8, 8, gfx::TextureFormat::RGBA32, "sheet"));
    // A plain white sheet leaves the colour on screen to each sprite's own tint.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) sheet_->SetPixel(x, y, gfx::Color(1));
    sheet_->Apply(false);
    flare_ = Own(std::make_unique<render::FlareAsset>());
    flare_->flareSprite = sheet_;
    camera_ = AddCamera("cam", 0);
  }
  // Undoes SetUp in reverse: the pass registration goes first, while the base fixture is still up.
  void TearDown() override {
    flarePass_.reset();
    PostTest::TearDown();
  }
  // A target whose light travels along `towards` (so the source lies the other way).
  FlareTarget* AddTarget(const std::string& name, glm::vec3 towards) {
    auto* o = engine::SceneObject::Create(name);
    // `towards` must be neither zero nor vertical: the first cannot be normalized, and the second
    // is parallel to the up vector and leaves the rotation undefined.
    o->transform().SetLocalRotation(glm::quatLookAtLH(glm::normalize(towards), glm::vec3(0, 1, 0)));
    auto* t = o->AddComponent<FlareTarget>();
    // Targets share one flare asset, so a change to its sprites after this call still reaches
    // them.
    t->assetModel = flare_;
    return t;
  }
  // The offset places a sprite on the line from the screen centre (0) to the source (1). Negative
  // values lie on the far side of the centre.
  static FlareSpriteData Sprite(float offset, gfx::Color color, float scale = 1.0f,
                                bool rotate = false) {
    FlareSpriteData s;
    s.offset = offset;
    s.color = color;
    s.scale = scale;
    s.useRotation = rotate;
    return s;
  }
  LensFlarePass* Pass() { return FindPass<LensFlarePass>("DrawTransparentPass"); }

  std::unique_ptr<posttest::ScopedPass> flarePass_;
  gfx::Texture2D* sheet_ = nullptr;
  render::FlareAsset* flare_ = nullptr;
  gfx::Camera* camera_ = nullptr;
};

TEST_F(LensFlare, TheTargetEnabledLastIsActiveAndAnyDisabledEndsIt) {
  FlareTarget* a = AddTarget("a", {0, 0, -1});
  EXPECT_EQ(LensFlarePass::activeTarget.get(), a);
  FlareTarget* b = AddTarget("b", {0, 0, -1});
  EXPECT_EQ(LensFlarePass::activeTarget.get(), b);
  // `b` is the active target here, yet disabling `a` clears it. Enabling `a` again makes it active
  // without a frame being run.
  a->SetEnabled(false);
  EXPECT_EQ(LensFlarePass::activeTarget.get(), nullptr) << "disabling either ends the flare";
  a->SetEnabled(true);
  EXPECT_EQ(LensFlarePass::activeTarget.get(), a);
  engine::Object::Destroy(a->sceneObject());
  // A frame runs after Destroy before the handle is expected to read null.
  engine::FrameLoop::RunFrames(1);
  EXPECT_EQ(LensFlarePass::activeTarget.get(), nullptr) << "a destroyed target counts as none";
}

TEST_F(LensFlare, SpritesSitOnTheLineThroughTheCentreAndFadeOutward) {
  flare_->spriteBlocks = {Sprite(1.0f, {1, 1, 1, 1}), Sprite(0.0f, {1, 1, 1, 0.8f}),
                          Sprite(-0.5f, {1, 0.5f, 0, 1}), Sprite(1.5f, {1, 1, 1, 1})};
  // The source up and to the right of the centre.
  AddTarget("sun", -glm::vec3(0.2f, 0.15f, 1.0f));
  Render();
  Render();  // the second frame refills the kept mesh
  LensFlarePass* pass = Pass();
  ASSERT_NE(pass, nullptr);
  ASSERT_TRUE(pass->meshBuilt);
  const glm::vec2 centre = pass->screenCenter;
  EXPECT_EQ(centre, glm::vec2(32, 32));
  const glm::vec2 source(pass->sourceScreenPosition);
  EXPECT_GT(source.x, 40.0f);
  EXPECT_GT(source.y, 38.0f);
  EXPECT_NEAR(pass->sourceScreenPosition.z, camera_->nearClipPlane() + 0.1f, 1e-6f);
  ASSERT_EQ(pass->spriteScreenPositions.size(), 4u);
  // For a source at (44, 40) the distance from the centre is (12, 8). Offset -0.5 then lands at
  // (26, 28) and offset 1.5 at (50, 44).
  const glm::vec2 expected[] = {source, centre, centre - (source - centre) * 0.5f,
                                centre + (source - centre) * 1.5f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(pass->spriteScreenPositions[i].x, expected[i].x, 1e-3f) << "sprite " << i;
    EXPECT_NEAR(pass->spriteScreenPositions[i].y, expected[i].y, 1e-3f) << "sprite " << i;
  }
  // Each sprite has four vertices of one colour, so sprite n starts at index 4n and the checks
  // below read 0, 4, 8 and 12.
  ASSERT_EQ(pass->meshColors.size(), 16u);
  // Falls from 1 at the centre to 0 at the corner distance. A source at (44, 40) is 14.4 of 45.3
  // pixels out, which gives about 0.68.
  const float edge = 1.0f - std::min(glm::length(source - centre) / glm::length(centre), 1.0f);
  // With 1.5 the largest offset in the list, offset 1 keeps (1.5 - 1) / 1.5, a third of its alpha,
  // before the edge term.
  EXPECT_NEAR(pass->meshColors[0].a, (0.5f / 1.5f) * edge, 1e-5f) << "on the source";
  EXPECT_NEAR(pass->meshColors[4].a, 0.8f, 1e-6f) << "on the centre: its own alpha";
  EXPECT_NEAR(pass->meshColors[8].g, render::GammaToLinearSpace(0.5f), 1e-6f) << "linear tint";
  EXPECT_NEAR(pass->meshColors[12].a, 0.0f, 1e-6f) << "offset 1.5 fades to nothing";
  for (const glm::vec3& p : pass->meshSourcePositions)
    EXPECT_NEAR(glm::length(p), 10000.0f, 1e-1f) << "the source, far behind the target";
}

// The light runs straight at the camera, so the source falls on the centre and there is no line to
// turn the sprite along. The rotated sprite must then keep its corners in the same order: vertices
// 0 to 3 are its own, 4 to 7 the unrotated one's.
TEST_F(LensFlare, ARotatedSquareOnTheCentreMatchesAnUnrotatedOne) {
  flare_->spriteBlocks = {Sprite(0.0f, {1, 1, 1, 1}, 2.0f, true),
                          Sprite(0.0f, {1, 1, 1, 1}, 2.0f, false)};
  AddTarget("sun", {0, 0, -1});
  Render();
  LensFlarePass* pass = Pass();
  ASSERT_NE(pass, nullptr);
  ASSERT_TRUE(pass->meshBuilt);
  const auto& v = pass->flareMesh->vertices();
  ASSERT_EQ(v.size(), 8u);
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(v[k][c], v[4 + k][c], 1e-5f) << "corner " << k << ", axis " << c;
}

TEST_F(LensFlare, DrawsOnlyWhenTheSourceFacesTheCameraOnScreen) {
  asset().gammaSpaceUI = false;
  flare_->spriteBlocks = {Sprite(0.0f, {1, 0, 0, 1}, 2.0f)};
  // Turns the light about the vertical axis: 0 degrees points it at the camera along -Z, 180 away
  // from it.
  auto from = [](float degrees) {
    return glm::vec3(-std::sin(glm::radians(degrees)), 0, -std::cos(glm::radians(degrees)));
  };
  // Two conditions must hold. Facing is the cosine of the angle: 0.34 at 70 degrees passes the
  // limit of 0.2, 0.17 at 80 does not. The source must also be in view: 70 degrees fits the half
  // angle of 85, but not that of 30.
  struct Case {
    const char* name;
    float fov;
    glm::vec3 towards;
    bool drawn;
  } cases[] = {
      {"straight at the camera", 60, from(0), true},
      {"70 degrees off, on a wide screen", 170, from(70), true},
      {"80 degrees off: facing below 0.2", 170, from(80), false},
      {"70 degrees off, beside a narrow screen", 60, from(70), false},
      {"from behind", 60, from(180), false},
  };
  for (const Case& c : cases) {
    // Clears the last case's camera and target, which is why both are added again and `camera_` is
    // reassigned.
    engine::FrameLoop::ResetWorld();
    camera_ = AddCamera("cam", 0);
    camera_->SetFieldOfView(c.fov);
    AddTarget("sun", c.towards);
    Render();
    // A sprite of offset 0 sits at the centre wherever the source is, so one pixel serves every
    // case.
    EXPECT_EQ(Pixel(Screen(), 32, 32).r > 0.5f, c.drawn) << c.name;
  }
}

TEST_F(LensFlare, AChangedSpriteCountBuildsTheMeshAgain) {
  flare_->spriteBlocks = {Sprite(0.0f, {1, 1, 1, 1})};
  AddTarget("sun", {0, 0, -1});
  Render();
  ASSERT_NE(Pass(), nullptr);
  EXPECT_EQ(Pass()->flareMesh->vertexCount(), 4);
  flare_->spriteBlocks.push_back(Sprite(0.5f, {1, 1, 1, 1}));
  flare_->spriteBlocks.push_back(Sprite(-0.5f, {1, 1, 1, 1}));
  Render();
  // Three sprites need 3 * 4 = 12 vertices and 3 * 6 = 18 indices. The mesh kept from the first
  // render has room for only one.
  EXPECT_EQ(Pass()->flareMesh->vertexCount(), 12);
  EXPECT_EQ(Pass()->spriteScreenPositions.size(), 3u);
  EXPECT_EQ(Pass()->flareMesh->GetIndices(0).size(), 18u);
}

TEST_F(LensFlare, NoListHoldsThePassByItself) {
  flarePass_.reset();
  ResetAsset();
  Render();
  // Looks for the pass by type, so it would be found under any name.
  for (auto* list : {&Renderer()->PrePasses, &Renderer()->MainPasses, &Renderer()->UIPasses,
                     &Renderer()->RTPasses})
    for (auto& p : *list) EXPECT_EQ(dynamic_cast<LensFlarePass*>(p.get()), nullptr) << p->name;
  EXPECT_TRUE(render::PassRegistry::Has("LensFlarePass")) << "but it can be made by name";
}

}  // namespace
