/*
 * Tests the occlusion pass in two ways: its static parameter functions against worked numbers, and
 * whole renders through a fixture whose profile has only occlusion enabled. The render tests
 * compare the screen with the effect on and off, or read the trace for the size and number of the
 * temporary targets. Settings are changed on the profile between renders and take effect in the
 * next one.
 */
#include <glm/gtc/quaternion.hpp>

#include "PostTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "render/CoreUtils.h"
#include "render/KeywordIds.h"
#include "render/SSAOPass.h"

namespace {

using posttest::ColorNear;
using posttest::PostTest;
using render::SSAOPass;

void ExpectVec(const glm::vec4& actual, const glm::vec4& expected, float tolerance,
               const std::string& what) {
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", component " << i;
}

TEST(OcclusionParameters, RadiusAndReconstructionTerms) {
  // r 0.5, 60 degrees, 720 pixels: 0.5 * 0.5 * (720 / (2 tan 30)) * 0.5, -1 / r^2.
  ExpectVec(SSAOPass::RadiusParams(0.5f, 60.0f, 720.0f, 25.0f, 1, true), {77.9423f, -4, 25, 0},
            1e-3f, "default radius");
  // The first term stays at 77.9423 for a shift of 1 or 2, so the shift does not scale the radius
  // here. The last term tells this case from the one above.
  ExpectVec(SSAOPass::RadiusParams(0.5f, 60.0f, 720.0f, 25.0f, 2, false), {77.9423f, -4, 25, 1},
            1e-3f, "a shift of 2 on the occlusion too");
  // 720 / (2 tan 30) is 623.54. A radius of 1 gives 1 * 0.5 * 623.54 * 0.5 = 155.885, and -1 / r^2
  // is -1.
  ExpectVec(SSAOPass::RadiusParams(1.0f, 60.0f, 720.0f, 10.0f, 0, false), {155.885f, -1, 10, 0},
            1e-2f, "no shift");
  // 1280 x 720 at 60 degrees: horizontal half extent t * W / H, vertical t.
  const float t = std::tan(glm::radians(30.0f));
  // The first two terms are a scale and the last two an offset: across the screen x runs from
  // -1.0264 to 2.0528 - 1.0264 = 1.0264, and y from 0.5774 down to -0.5774.
  ExpectVec(SSAOPass::ScreenToView(60.0f, 1280.0f, 720.0f),
            {2.0f * t * 1280.0f / 720.0f, -2.0f * t, -t * 1280.0f / 720.0f, t}, 1e-4f,
            "vertical terms use the vertical extent");
  ExpectVec(SSAOPass::ScreenToView(60.0f, 1280.0f, 720.0f), {2.0528f, -1.1547f, -1.0264f, 0.5774f},
            1e-4f, "the numbers");
  // Shifting a 32-bit integer by 32 or more, or by a negative count, is undefined in C++, so the
  // value is held to 0..31.
  struct Shift {
    int in, out;
  } shifts[] = {{0, 0}, {1, 1}, {31, 31}, {32, 31}, {40, 31}, {-1, 0}};
  for (const Shift& s : shifts)
    EXPECT_EQ(SSAOPass::ClampDownSample(s.in), s.out) << "shift " << s.in;
}

class Occlusion : public PostTest {
 protected:
  // The base profile has the other effects off, so a difference between two renders comes from
  // occlusion alone.
  void SetUp() override {
    PostTest::SetUp();
    asset().gammaSpaceUI = false;
    profile_ = PlainProfile("ao");
    profile_->ssaoType = render::SSAOType::HBAO;
    profile_->hbaoRadius = 1.5f;
    profile_->hbaoIntensity = 2.0f;
    asset().effectSetting = profile_;
  }
  // The screen with occlusion on and off.
  std::pair<gfx::Image, gfx::Image> OnAndOff() {
    // The first screen is stored before the second render replaces it. The profile is left with
    // occlusion disabled.
    profile_->ssaoType = render::SSAOType::HBAO;
    Render();
    gfx::Image on = Screen();
    profile_->ssaoType = render::SSAOType::Disabled;
    Render();
    return {on, Screen()};
  }
  // Takes the first word of the detail of each request for `target` and joins them with spaces.
  // Matching a single size therefore also shows that it was requested once, and an empty result
  // means never.
  static std::string Sizes(const char* target) {
    std::string out;
    for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::GetTemporary))
      if (e.what == target)
        out += (out.empty() ? "" : " ") + e.detail.substr(0, e.detail.find(' '));
    return out;
  }
  render::TQPipelineEffectProfile* profile_ = nullptr;
};

TEST_F(Occlusion, AFrontoParallelPlaneKeepsItsColour) {
  AddCamera("cam", 0);
  AddQuad("wall", {0.6f, 0.5f, 0.4f, 1}, {0, 0, 5}, 20.0f);
  auto [on, off] = OnAndOff();
  // Had the pass not run, the two images would match for the wrong reason. The count covers both
  // renders, and only the first should request the target.
  ASSERT_EQ(Count(gfx::TraceKind::GetTemporary, "_AOTex"), 1) << "occlusion ran once";
  for (int y = 0; y < kScreen; y += 3)
    for (int x = 0; x < kScreen; x += 3)
      ASSERT_EQ(Pixel(on, x, y), Pixel(off, x, y)) << "at " << x << ", " << y;
}

TEST_F(Occlusion, DarkensTheCornerOfAFloorAndAWall) {
  // The camera looks 20 degrees down from a height of 1.5. The crease, 5 away, lies atan(1.5 / 5)
  // = 16.7 degrees down, so it shows slightly above the centre of the view.
  gfx::Camera* cam = AddCamera("cam", 0, gfx::CameraClearFlags::SolidColor, {0, 1.5f, 0});
  cam->transform().SetLocalRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)));
  const gfx::Color grey(0.7f, 0.7f, 0.7f, 1);
  AddQuad("wall", grey, {0, 0, 5}, 20.0f);
  AddMesh("floor", quadMesh(), Unlit(grey), {0, 0, 0},
          glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)), glm::vec3(20.0f));
  auto [on, off] = OnAndOff();
  // Find the crease: the row where the wall meets the floor, at the centre column.
  int darkest = 255, row = -1;
  // Rows count upwards from the floor. Among equally dark rows the lowest is kept, and the row
  // stays -1 only if the whole column is full white.
  for (int y = 0; y < kScreen; ++y) {
    const int v = static_cast<int>(Pixel(on, 32, y).r * 255.0f + 0.5f);
    if (v < darkest) darkest = v, row = y;
  }
  ASSERT_GE(row, 0);
  EXPECT_LT(Pixel(on, 32, row).r, Pixel(off, 32, row).r - 0.1f)
      << "the corner darkens, at row " << row;
  EXPECT_TRUE(ColorNear(Pixel(on, 32, kScreen - 3), Pixel(off, 32, kScreen - 3), 1.0f / 255))
      << "the wall far above the corner does not";
  EXPECT_TRUE(ColorNear(Pixel(on, 32, 2), Pixel(off, 32, 2), 1.0f / 255))
      << "nor the floor far in front of it";
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0);
}

TEST_F(Occlusion, TargetSizesFollowTheDownSample) {
  struct Case {
    int shift;
    bool onlyBlur;
    // Sizes are 64 >> shift with a floor of 1. A shift of 2 gives 16, while 40 is held to 31,
    // which would leave 0, so 1 is used. A shift of -3 counts as 0. With onlyBlur set, the
    // occlusion target keeps the full 64.
    const char *ao, *blurred;
  } cases[] = {{1, true, "64x64", "32x32"},
               {0, false, "64x64", "64x64"},
               {2, false, "16x16", "16x16"},
               {40, false, "1x1", "1x1"},
               {-3, true, "64x64", "64x64"}};
  AddCamera("cam", 0);
  AddQuad("wall", {0.6f, 0.5f, 0.4f, 1}, {0, 0, 5}, 20.0f);
  for (const Case& c : cases) {
    profile_->hbaoDownSample = c.shift;
    profile_->hbaoDownSampleOnlyBlur = c.onlyBlur;
    // Sizes would otherwise also list the requests of the earlier cases.
    gfx::Trace::Clear();
    Render();
    EXPECT_EQ(Sizes("_AOTex"), c.ao) << "shift " << c.shift;
    EXPECT_EQ(Sizes("ssaoTempRt"), c.blurred) << "shift " << c.shift;
    EXPECT_EQ(gfx::TemporaryPool::stats().live, 0) << "shift " << c.shift;
  }
}

TEST_F(Occlusion, SettingsOutOfRangeAreRefusedOrClampedWithALogLine) {
  posttest::LogCapture log;
  AddCamera("cam", 0);
  AddQuad("wall", {0.6f, 0.5f, 0.4f, 1}, {0, 0, 5}, 20.0f);
  profile_->hbaoRadius = 0.0f;
  Render();
  // The same bad radius is rendered twice, and the log must still hold a single line about it.
  Render();
  EXPECT_EQ(log.Count("profile \"ao\" has hbaoRadius 0.000000; a radius must be above 0"), 1)
      << log.Dump();
  EXPECT_EQ(Count(gfx::TraceKind::GetTemporary, "_AOTex"), 0) << "no occlusion of radius 0";
  // A usable radius is needed again, so that the next render reaches the down-sample setting.
  profile_->hbaoRadius = 1.0f;
  profile_->hbaoDownSample = 32;
  Render();
  EXPECT_EQ(log.Count("has hbaoDownSample 32; it is used as 31"), 1) << log.Dump();
}

TEST_F(Occlusion, OnlyShowingTheTermCopiesItOverTheImage) {
  profile_->ssaoOnlyShowAO = true;
  AddCamera("cam", 0);
  AddQuad("wall", {0.2f, 0.6f, 0.4f, 1}, {0, 0, 5}, 20.0f);
  Render();
  // The wall is mostly green, so pure red cannot be its own colour showing through.
  EXPECT_TRUE(ColorNear(Pixel(Screen(), 32, 32), {1, 0, 0, 1}))
      << "an unoccluded plane: a term of 1 in the red channel of the copy";
}

TEST_F(Occlusion, TheStencilTestFollowsExcludePlayer) {
  const render::KeywordIds& ids = render::KeywordIds::Get();
  AddCamera("cam", 0);
  AddQuad("wall", {0.6f, 0.5f, 0.4f, 1}, {0, 0, 5}, 20.0f);
  profile_->hbaoExcludePlayer = true;
  profile_->hbaoSceneStencilRef = 77;
  Render();
  gfx::Material* m = render::CoreUtils::hbaoMat();
  EXPECT_EQ(m->GetInt(ids._StencilComp), static_cast<int>(gfx::CompareFunction::LessEqual));
  EXPECT_EQ(m->GetInt(ids._StencilRef), 77);
  profile_->hbaoExcludePlayer = false;
  Render();
  EXPECT_EQ(m->GetInt(ids._StencilComp), static_cast<int>(gfx::CompareFunction::Always));
  // With Always the comparison ignores the reference, so leaving the old 77 in the material has no
  // effect on what is drawn.
  EXPECT_EQ(m->GetInt(ids._StencilRef), 77) << "the reference keeps its last value";
}

}  // namespace
