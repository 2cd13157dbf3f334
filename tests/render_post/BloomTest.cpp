/*
 * Checks bloom at two depths: the level sizes and the tint are computed by direct calls, and the
 * rest is rendered through the pipeline. For the rendered tests the fixture puts a probe in the
 * place of UberPass, which notes the target bloom left in the context and copies it to a float
 * texture that the test reads back. Tests about the number, size and lifetime of the levels read
 * the trace and the pool's statistics instead of pixels. A camera needs a wall in view, since
 * otherwise it gets no post-processing at all.
 */
#include <array>

#include "PostTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "render/ColorSpace.h"
#include "render/DrawBloomPass.h"
#include "render/KeywordIds.h"

namespace {

using posttest::ColorNear;
using posttest::PostTest;
using render::DrawBloomPass;

// The first level is half the target, and each component of the scale then sets one step down. The
// sizes fit a factor of 0.99 at scale 0 and 0.5 at scale 1, rounded down: 640 x 0.99 = 633.6 gives
// 633. Between them 0.5 gives 0.745, so 500 becomes 372, while 2 counts as 1 (186) and -1 as 0
// (184). The value returned is the index of the last level, not the number of levels.
TEST(BloomLevels, SizeTableFollowsTheScaleOfEachLevel) {
  struct Case {
    const char* name;
    int w, h;
    glm::vec4 scale;
    int last;
    std::vector<glm::ivec2> sizes;
  } cases[] = {
      {"default scale",
       1280,
       720,
       {0, 0, 0, 0},
       4,
       {{640, 360}, {633, 356}, {626, 352}, {619, 348}, {612, 344}}},
      {"scale 1 halves",
       1280,
       720,
       {1, 1, 1, 1},
       4,
       {{640, 360}, {320, 180}, {160, 90}, {80, 45}, {40, 22}}},
      {"0.5 gives 0.745",
       1000,
       1000,
       {0.5f, 2, -1, 0},
       4,
       {{500, 500}, {372, 372}, {186, 186}, {184, 184}, {182, 182}}},
      {"8 x 8 stops below 2 pixels", 8, 8, {1, 1, 1, 1}, 1, {{4, 4}, {2, 2}}},
      {"3 x 3 has one level", 3, 3, {0, 0, 0, 0}, 0, {{1, 1}}},
      {"1 x 1 still has a pixel", 1, 1, {0, 0, 0, 0}, 0, {{1, 1}}},
  };
  for (const Case& c : cases) {
    std::array<glm::ivec2, DrawBloomPass::kMaxLevels> sizes;
    EXPECT_EQ(DrawBloomPass::LevelSizes(c.w, c.h, c.scale, sizes), c.last) << c.name;
    for (std::size_t k = 0; k < c.sizes.size(); ++k)
      EXPECT_EQ(sizes[k], c.sizes[k]) << c.name << ", level " << k;
  }
}

// Linear red has a luminance of about 0.2127, and 1 / 0.2127 gives the 4.702, for alpha as well.
// Black has no luminance to divide by and must come out as opaque white, whatever its alpha.
TEST(BloomTint, IsLinearAndDividedByItsLuminance) {
  struct Case {
    const char* name;
    gfx::Color in, out;
  } cases[] = {
      {"white", {1, 1, 1, 1}, {1, 1, 1, 1}},
      {"black is white", {0, 0, 0, 0.5f}, {1, 1, 1, 1}},
      {"red, alpha scaled too", {1, 0, 0, 1}, {4.702f, 0, 0, 4.702f}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(ColorNear(DrawBloomPass::NormalizedTint(c.in), c.out, 1e-3f)) << c.name;
}

// Bloom only, with the composite replaced by a probe that copies the bloom result out.
class Bloom : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    // A float format, so that the copy does not round the values that the tests compare.
    result_ = std::make_unique<gfx::RenderTexture>(
        gfx::RenderTextureDescriptor(32, 32, gfx::RenderTextureFormat::ARGBFloat, 0), "result");
    probe_ = std::make_unique<posttest::ScopedPass>(
        "UberPass", posttest::Probe([this](posttest::ProbePass& p, render::ContextStatus& s) {
          seenResult_ = s.bloomRTId;
          if (s.bloomRTId.kind != gfx::RenderTargetIdentifier::Kind::None)
            p.buffer().Blit(s.bloomRTId, result_.get());
        }));
    // The profile is assigned after the reset because ResetAsset leaves the asset without one,
    // which the first case of the test with bloom off relies on.
    ResetAsset();
    profile_ = PlainProfile("bloom");
    profile_->bloomEnable = true;
    asset().effectSetting = profile_;
  }
  void TearDown() override {
    // The probe goes first because its callback blits into result_, and both go before the base
    // fixture is taken down.
    probe_.reset();
    result_.reset();
    PostTest::TearDown();
  }
  gfx::FloatImage Result() { return gfx::Device::ReadPixelsFloat(result_.get()); }
  // A camera before a wall of the colour (gamma, as a background colour is given): a camera
  // with nothing of the scene in view post-processes nothing.
  gfx::Camera* WallCamera(const std::string& name, float depth,
                          const gfx::Color& color = {0, 0, 0, 1}) {
    AddQuad(name + " wall", render::GammaToLinear(color), {0, 0, 5}, 40.0f);
    return AddCamera(name, depth);
  }
  static gfx::Color At(const gfx::FloatImage& image, int x, int y) {
    const float* p = image.At(x, y);
    return {p[0], p[1], p[2], p[3]};
  }

  render::TQPipelineEffectProfile* profile_ = nullptr;
  std::unique_ptr<gfx::RenderTexture> result_;
  std::unique_ptr<posttest::ScopedPass> probe_;
  // Written whenever the probe runs, so after a frame with several cameras it holds what the last
  // of them saw; kind None means that there was no bloom result.
  gfx::RenderTargetIdentifier seenResult_;
};

// The knee is half the threshold, so bloom begins at half the threshold, about 0.39 in linear
// light; 0.3 is about 0.07 there. The result must be exactly 0, and alpha is compared with itself
// to leave it out.
TEST_F(Bloom, OfBlackIsBlackAndUnderTheThresholdIsZero) {
  struct Case {
    const char* name;
    gfx::Color scene;
  } cases[] = {{"black", {0, 0, 0, 1}}, {"under half the threshold", {0.3f, 0.3f, 0.3f, 1}}};
  for (const Case& c : cases) {
    engine::FrameLoop::ResetWorld();
    WallCamera("cam", 0, c.scene);
    Render();
    const gfx::FloatImage image = Result();
    for (int y = 0; y < image.height; y += 5)
      for (int x = 0; x < image.width; x += 5)
        ASSERT_TRUE(ColorNear(At(image, x, y), {0, 0, 0, At(image, x, y).a}, 0.0f))
            << c.name << " at " << x << ", " << y;
  }
}

TEST_F(Bloom, OfUniformInputIsUniform) {
  WallCamera("cam", 0, {1, 1, 1, 1});
  Render();
  // The soft-knee curve worked out for a brightness of 1: the threshold is about 0.787 and the
  // knee 0.394, so soft is 0.606 and the curve gives 0.233, more than the 0.213 above the
  // threshold. Blurring a flat image changes nothing, so the levels must keep this value right up
  // to the edges.
  const float threshold = render::GammaToLinearSpace(0.9f), knee = threshold * 0.5f;
  const float soft = std::clamp(1.0f - threshold + knee, 0.0f, 2.0f * knee);
  const float expected = std::max(soft * soft / (4.0f * knee + 1e-4f), 1.0f - threshold);
  const gfx::FloatImage image = Result();
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      ASSERT_TRUE(ColorNear(At(image, x, y), {expected, expected, expected, At(image, x, y).a},
                            expected / 32.0f))
          << "at " << x << ", " << y << " (the levels keep 6 bits of mantissa)";
}

TEST_F(Bloom, AnEightPixelTargetUsesTwoLevelsAndOneUpStep) {
  profile_->bloomScale = {1, 1, 1, 1};
  gfx::Camera* cam = WallCamera("cam", 0);
  // Eight pixels give levels of 4 and 2; the next would be 1, below the limit of 2. What remains
  // is the prefilter into level 0, one step down and one step back up, which leaves the result in
  // level 0.
  cam->SetRect({0, 0, 8.0f / kScreen, 8.0f / kScreen});
  Render();
  std::vector<std::string> blits;
  for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::Blit))
    if (e.detail.find("TQ/Standard/Bloom") != std::string::npos)
      blits.push_back(e.what + " > " + e.detail.substr(0, e.detail.find(' ')));
  EXPECT_EQ(blits, (std::vector<std::string>{"_ColorTarget0 > bloomPyramid_0",
                                             "bloomPyramid_0 > bloomPyramid_1",
                                             "bloomPyramid_1 > bloomPyramid_0"}));
  auto* pass = FindPass<DrawBloomPass>("DrawBloomPass");
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->lastLevel, 1);
  EXPECT_EQ(seenResult_, gfx::RenderTargetIdentifier(gfx::PropertyToID("bloomPyramid_0")));
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0) << "every level released by the frame end";
}

TEST_F(Bloom, ASecondCameraGetsLevelsOfItsOwnSize) {
  WallCamera("big", 0);
  // Needs no wall of its own, as it stands where the first camera does and sees the same one. Half
  // of the screen in each direction must give 16 x 16, not the 32 x 32 of the camera before it.
  gfx::Camera* small = AddCamera("small", 1);
  small->SetRect({0, 0, 0.5f, 0.5f});
  Render();
  std::vector<std::string> levels;
  for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::GetTemporary))
    if (e.what == "bloomPyramid_0") levels.push_back(e.detail.substr(0, e.detail.find(' ')));
  EXPECT_EQ(levels, (std::vector<std::string>{"32x32", "16x16"}));
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0);
}

TEST_F(Bloom, AOnePixelTargetIsFilteredAtOnePixelWithALogLine) {
  posttest::LogCapture log;
  gfx::Camera* cam = WallCamera("dot", 0);
  cam->SetRect({0, 0, 1.0f / kScreen, 1.0f / kScreen});
  Render();
  EXPECT_EQ(log.Count("a 1 x 1 target has no half size"), 1) << log.Dump();
  auto* pass = FindPass<DrawBloomPass>("DrawBloomPass");
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->lastLevel, 0);
  // A second frame with the same camera: the count must stay at 1.
  Render();
  EXPECT_EQ(log.Count("a 1 x 1 target has no half size"), 1) << "logged once, not every frame";
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0);
}

TEST_F(Bloom, DoesNotRunWithoutAProfileOrWithPostProcessingOff) {
  for (int c = 0; c < 3; ++c) {
    ResetAsset();
    if (c == 1) asset().effectSetting = profile_;
    if (c == 1) asset().noPostEffect = true;
    if (c == 2) {
      asset().effectSetting = profile_;
      // This changes the profile that the cases share, so it has to stay the last case.
      profile_->bloomEnable = false;
    }
    gfx::Trace::Clear();
    engine::FrameLoop::ResetWorld();
    WallCamera("cam", 0);
    Render();
    EXPECT_EQ(Count(gfx::TraceKind::GetTemporary, "bloomPyramid_0"), 0) << "case " << c;
    EXPECT_EQ(seenResult_.kind, gfx::RenderTargetIdentifier::Kind::None) << "case " << c;
  }
}

}  // namespace
