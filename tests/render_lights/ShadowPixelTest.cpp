// Real pixels of the headless device: shadows of the main light on lit surfaces, the empty
// border of the shadow map's tiles, and an additional point light within its range.
#include <gtest/gtest.h>

#include "LightTestSupport.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Shader.h"
#include "render/DrawMainLightPass.h"

namespace {

using lighttest::PrintTo;

using gfx::LightShadows;
using gfx::LightType;
using lighttest::ColorNear;
using lighttest::PixelAt;

constexpr gfx::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
// What a shadowed point must show. It is fully black only while the sun is the scene's single
// light, so a second light or an ambient term would break the tests that compare with it.
constexpr gfx::Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};

class ShadowPixels : public lighttest::LightTest {
 protected:
  // A camera straight above a grey ground with a cube at height 1..2 over the origin, lit by a
  // sun that travels +x and down: the cube's shadow falls on x 0..1.5, z -0.5..0.5.
  gfx::Camera* CubeOverGround(LightShadows shadows) {
    // Seen from height 9, the cube's top at height 2 hides the ground out to x = 0.5 x 9 / 7,
    // about 0.64. A probe for the shadow therefore has to lie between that and the shadow's end at
    // 1.5, or it reads the cube instead of the ground.
    auto* camera = AddCamera("Camera", {0, 9, 0}, {0, 0, 0});
    AddShape("Ground", plane(), LitMaterial(kGrey), {0, 0, 0});
    AddShape("Caster", cube(), LitMaterial(kGrey), {0, 1.5f, 0});
    AddLight("Sun", LightType::Directional, {}, sunTravels, 1.0f, shadows);
    return camera;
  }
  // Not of unit length: its square is 0.25 + 1 = 1.25, so the cosine against the upward ground is
  // 1 / sqrt(1.25), about 0.894, and litGround about 0.447. That figure is worked out by hand;
  // another direction needs a new litGround and moves the shadow away from the probes. The cube's
  // top at height 2 is shifted by 2 x 0.5 = 1, which puts the far end at 0.5 + 1 = 1.5.
  const glm::vec3 sunTravels{0.5f, -1.0f, 0.0f};
  // Grey ground lit by the sun alone: 0.5 x the cosine of the sun's angle.
  const float litGround = 0.5f / std::sqrt(1.25f);
};

struct ShadowCase {
  const char* name;
  LightShadows shadows;
  bool softShadow;
  bool useCascades;
  float mainLightShadowDistance;  // of the shadow distance 12; the ground is 9 away
};

// The filter, the cascades and the split differ from case to case, but the same probes must give
// the same colours in each.
class GroundShadow : public ShadowPixels, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(GroundShadow, FallsWhereTheLightPutsItAndNowhereElse) {
  const ShadowCase& c = GetParam();
  asset().softShadow = c.softShadow;
  asset().useCascades = c.useCascades;
  asset().MainLightShadowDistance = c.mainLightShadowDistance;
  gfx::Camera* camera = CubeOverGround(c.shadows);
  Render();
  const gfx::Image shot = Screen();
  const gfx::Color lit(litGround, litGround, litGround, 1.0f);
  struct Probe {
    const char* where;
    glm::vec3 point;
    bool shadowed;
  };
  // The shadowed probes stay at least 0.2 inside the shadow's edges and the lit ones at least 1
  // outside, so a softened edge does not decide the result.
  for (const Probe& p : {Probe{"in the shadow", {1.05f, 0, 0}, true},
                         Probe{"in the shadow, near its far end", {1.3f, 0, 0.2f}, true},
                         Probe{"on the side the light comes from", {-2.5f, 0, 0}, false},
                         Probe{"beyond the shadow", {2.5f, 0, 0}, false},
                         Probe{"beside the shadow", {1.05f, 0, 1.5f}, false},
                         Probe{"far off", {-3.5f, 0, -3.5f}, false}})
    EXPECT_TRUE(ColorNear(PixelAt(shot, camera, p.point), p.shadowed ? kBlack : lit))
        << c.name << ": " << p.where;
}

// The split lies at the fraction times 12: 0.15 gives 1.8, short of the ground 9 away, which falls
// to the second cascade; 0.9 gives 10.8 and keeps it in the first. The last case repeats 0.15 with
// cascades off, so the shadow must not depend on a split.
INSTANTIATE_TEST_SUITE_P(Cases, GroundShadow,
                         ::testing::Values(ShadowCase{"soft, two cascades, ground in the second",
                                                      LightShadows::Soft, true, true, 0.15f},
                                           ShadowCase{"hard, two cascades, ground in the first",
                                                      LightShadows::Hard, false, true, 0.9f},
                                           ShadowCase{"soft, one cascade", LightShadows::Soft, true,
                                                      false, 0.15f}),
                         lighttest::ByCaseName());

TEST_F(ShadowPixels, AToonCharacterCastsToo) {
  auto* camera = AddCamera("Camera", {0, 9, 0}, {0, 0, 0});
  AddShape("Ground", plane(), LitMaterial(kGrey), {0, 0, 0});
  // Adopt takes over the unique_ptr and hands back a plain pointer, which this test gives up
  // itself at its end.
  auto* toon =
      gfx::Assets::Adopt(std::make_unique<gfx::Material>(gfx::Shader::Find("TQ/Character/Toon")));
  AddShape("Character", cube(), toon, {0, 1.5f, 0});
  AddLight("Sun", LightType::Directional, {}, sunTravels, 1.0f, LightShadows::Soft);
  Render();
  const gfx::Image shot = Screen();
  EXPECT_TRUE(ColorNear(PixelAt(shot, camera, {0.9f, 0, 0}), kBlack)) << "in its shadow";
  EXPECT_TRUE(ColorNear(PixelAt(shot, camera, {-2.5f, 0, 0}),
                        gfx::Color(litGround, litGround, litGround, 1.0f)))
      << "on the side the light comes from";
  // Comes after the last render that uses the material. The checks above are EXPECTs, which do not
  // return early, so a failed one does not skip this.
  engine::Object::Destroy(toon);
}

TEST_F(ShadowPixels, NoShadowWhileShadowsAreSwitchedOff) {
  // The light itself still asks for soft shadows, so only the pipeline's switch can remove the
  // shadow. The probe is a point that GroundShadow expects to be black.
  asset().mainLightShadowEnable = false;
  gfx::Camera* camera = CubeOverGround(LightShadows::Soft);
  Render();
  const gfx::Color lit(litGround, litGround, litGround, 1.0f);
  EXPECT_TRUE(ColorNear(PixelAt(Screen(), camera, {1.05f, 0, 0}), lit));
}

TEST_F(ShadowPixels, TheBorderOfEveryTileStaysAtFarDepth) {
  // Ground far wider than the shadow distance under a sun straight above, and a camera looking
  // down so that both cascades hold it: it fills every tile.
  asset().MainLightShadowDistance = 0.5f;
  AddCamera("Camera", {0, 4, 0}, {0, 0, 0});
  AddShape("Ground", plane(), LitMaterial(kGrey), {0, 0, 0}, glm::vec3(20.0f));
  AddLight("Sun", LightType::Directional, {}, {0, -1, 0}, 1.0f, LightShadows::Soft);
  Render();
  render::DrawMainLightPass* pass = mainLightPass();
  ASSERT_TRUE(pass && pass->mainLightShadowmap.HoldsTexture());
  const gfx::FloatImage depth = gfx::Device::ReadPixelsFloat(pass->mainLightShadowmap.rt.get());
  const int tile = depth.height;
  // The map is one row of two square tiles, so its height is the tile size and cascade k covers
  // the columns from k x tile up to (k + 1) x tile.
  ASSERT_EQ(depth.width, 2 * tile);
  const int border = render::DrawMainLightPass::kTileBorder;
  for (int k = 0; k < 2; ++k) {
    int borderTexels = 0, farBorderTexels = 0, innerTexels = 0, drawnInnerTexels = 0;
    for (int y = 0; y < tile; ++y)
      for (int x = k * tile; x < (k + 1) * tile; ++x) {
        // The column within the tile. Without it the border between the two tiles, in the middle
        // of the map, would count as inner texels.
        const int tx = x - k * tile;
        const bool inBorder =
            tx < border || tx >= tile - border || y < border || y >= tile - border;
        const float d = depth.At(x, y)[0];
        if (inBorder) {
          ++borderTexels;
          // Compared exactly: 1 is the far depth, and a texel that anything was drawn to in front
          // of it reads less.
          farBorderTexels += d == 1.0f ? 1 : 0;
        } else {
          ++innerTexels;
          drawnInnerTexels += d < 1.0f ? 1 : 0;
        }
      }
    // Both counts must match in full: one drawn border texel fails the first check, and one
    // untouched inner texel fails the second, which also shows that the border is no wider than
    // kTileBorder.
    EXPECT_EQ(farBorderTexels, borderTexels) << "cascade " << k;
    EXPECT_EQ(drawnInnerTexels, innerTexels) << "cascade " << k << ": the ground fills the tile";
  }
}

TEST_F(ShadowPixels, APointLightBrightensInsideItsRangeOnly) {
  asset().realTimeAddtionalLightOn = true;
  auto* camera = AddCamera("Camera", {0, 12, 0}, {0, 0, 0});
  AddShape("Ground", plane(), LitMaterial(kGrey), {0, 0, 0}, glm::vec3(2.0f));
  AddLight("Sun", LightType::Directional, {}, {0, -1, 0}, 0.2f);
  gfx::Light* lamp = AddLight("Lamp", LightType::Point, {0, 2, 0}, {0, -1, 0}, 3.0f);
  lamp->range = 5.0f;
  Render();
  const gfx::Image shot = Screen();
  // Grey 0.5 times the sun's 0.2, with the sun straight above and so a cosine of 1: 0.1 wherever
  // the lamp does not reach.
  const float sunOnly = 0.5f * 0.2f;
  struct Probe {
    const char* where;
    glm::vec3 point;
    bool inRange;
  };
  // The lamp is 2 above the ground with a range of 5: it reaches 4.58 to the side.
  for (const Probe& p : {Probe{"under the lamp", {0, 0, 0}, true},
                         Probe{"inside its range, at a slant", {3.0f, 0, 0}, true},
                         Probe{"out of its range", {4.8f, 0, 0}, false},
                         Probe{"out of its range, the other way", {0, 0, -5.5f}, false}}) {
    // In range the lamp must add more than four steps of an 8-bit channel, so rounding alone
    // cannot pass. The probe at x 3 is sqrt(9 + 4) = 3.6 from the lamp; the one at 4.8 is 5.2
    // away, just past the range of 5.
    const gfx::Color c = PixelAt(shot, camera, p.point);
    if (p.inRange)
      EXPECT_GT(c.r, sunOnly + 4.0f / 255.0f) << p.where << ": " << c.r;
    else
      EXPECT_TRUE(ColorNear(c, {sunOnly, sunOnly, sunOnly, 1})) << p.where;
  }
  EXPECT_GT(PixelAt(shot, camera, {0, 0, 0}).r, sunOnly + 0.3f) << "full strength under it";
}

}  // namespace
