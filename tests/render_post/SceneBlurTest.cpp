/*
 * Checks the 3D-scene blur at three depths: the arithmetic of the level sizes and the shader ids
 * alone, whole frames rendered through the pipeline, and the blur run directly on a small float
 * image. The frame tests set the static fields of BlurUtils or the asset's blur setting, render,
 * and read back the screen, the kept result and the trace. The request count and the result carry
 * over from one Render to the next, so the number and order of renders in a test is part of what
 * it checks.
 */
#include <array>

#include "PostTestSupport.h"
#include "platform/gfx/Shader.h"
#include "render/BlurUtils.h"
#include "render/RenderTargetHandle.h"

namespace {

using posttest::ColorNear;
using posttest::PostTest;
using render::BlurUtils;

TEST(BlurLevels, HalveFromTheDownScaledSourceAndNeverReachZero) {
  struct Case {
    const char* name;
    // iteration is what the caller asks for, count what LevelSizes returns after clamping: 0
    // becomes 1 and 40 becomes 16. The down-scale applies before the first level, so 1280 x 720 by
    // 4 starts at 320 x 180.
    int w, h, downScale, iteration, count;
    std::vector<glm::ivec2> sizes;
  } cases[] = {
      {"three levels", 1280, 720, 1, 3, 3, {{1280, 720}, {640, 360}, {320, 180}}},
      {"down-scaled first", 1280, 720, 4, 2, 2, {{320, 180}, {160, 90}}},
      {"one pixel floor", 8, 4, 1, 5, 5, {{8, 4}, {4, 2}, {2, 1}, {1, 1}, {1, 1}}},
      {"iteration 0 is 1", 64, 64, 1, 0, 1, {{64, 64}}},
      {"iteration above the table is 16", 64, 64, 1, 40, 16, {{64, 64}, {32, 32}}},
      {"down-scale 0 is 1", 64, 32, 0, 1, 1, {{64, 32}}},
      {"down-scale beyond the size", 64, 32, 1000, 2, 2, {{1, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    std::array<glm::ivec2, BlurUtils::kMaxLevels> sizes;
    EXPECT_EQ(BlurUtils::LevelSizes(c.w, c.h, c.downScale, c.iteration, sizes), c.count) << c.name;
    // Only the listed sizes are compared. The case with 16 levels lists its first two and relies
    // on count for the rest.
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
      EXPECT_EQ(sizes[i], c.sizes[i]) << c.name << ", level " << i;
  }
}

// Samples the first and last entries of the 16-level table and two between, with each of the four
// ids once; an index that is off by one would give another name.
TEST(BlurLevels, PyramidIdsNameEachLevel) {
  const auto& levels = BlurUtils::dualGuassianPyramid();
  EXPECT_EQ(levels[0].downVertical, gfx::PropertyToID("_BlurMipDownV0"));
  EXPECT_EQ(levels[15].downHorizontal, gfx::PropertyToID("_BlurMipDownH15"));
  EXPECT_EQ(levels[3].upHorizontal, gfx::PropertyToID("_BlurMipUpH3"));
  EXPECT_EQ(levels[9].upVertical, gfx::PropertyToID("_BlurMipUpV9"));
}

class SceneBlur : public PostTest {
 protected:
  // A white left half on black: a sharp image has no grey at the edge, a blurred one has.
  void EdgeScene() {
    // The quad is 10 wide and centred at x = -5, so its right edge lies at x = 0, in the middle of
    // the picture.
    AddCamera("cam", 0);
    AddQuad("left half", {1, 1, 1, 1}, {-5, 0, 5}, 10.0f);
  }
  // One row is enough because the edge is vertical. The limits 0.1 and 0.9 leave room for rounding
  // in the black and the white.
  static bool HasGrey(const gfx::Image& image) {
    for (int x = 0; x < image.width; ++x) {
      const float v = Pixel(image, x, 32).r;
      if (v > 0.1f && v < 0.9f) return true;
    }
    return false;
  }
  static int Draws(const std::string& what) {
    int n = 0;
    for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::Draw)) n += e.what == what ? 1 : 0;
    return n;
  }
  // Blurs `image` (32 x 32, half floats) in place outside any camera.
  gfx::FloatImage BlurDirect(const std::function<gfx::Color(int, int)>& image, int iteration) {
    Render();  // the pipeline, so that the blur has its settings
    gfx::Texture2D src(32, 32, gfx::TextureFormat::RGBAFloat, "pattern");
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) src.SetPixel(x, y, image(x, y));
    src.Apply(false);
    // The blur works in place, so the pattern is first copied into this target, which then serves
    // as source and destination.
    gfx::RenderTexture target(
        gfx::RenderTextureDescriptor(32, 32, gfx::RenderTextureFormat::ARGBHalf), "blurred");
    gfx::CommandBuffer cmd;
    cmd.Blit(&src, &target);
    gfx::Trace::Clear();
    BlurUtils::DualGuassianBlur(render::RenderTargetHandle(&target), render::RenderTargetHandle(),
                                32, 32, cmd, gfx::RenderTextureFormat::ARGBHalf, 1, 1.0f,
                                iteration);
    // The buffer holds pointers to src and target, so it has to run while both locals are alive.
    posttest::RunCommands(cmd);
    // Read as floats: one 8-bit step is about 0.004, coarser than the 0.001 and 0.002 tolerances
    // of the callers.
    return gfx::Device::ReadPixelsFloat(&target);
  }
};

TEST_F(SceneBlur, ACountDownOfThreeShowsTwoBlurredFramesThenASharpOne) {
  EdgeScene();
  BlurUtils::CountDown = 3;
  // Each Render takes one from the count until it is 0. The frame that goes from 1 to 0 already
  // shows a sharp screen, so a request of 3 gives two blurred frames. The result outlives that
  // frame and is released in the next one.
  struct Frame {
    bool blurredOnScreen;
    int countDownAfter;
    bool resultKept;
  } frames[] = {{true, 2, true}, {true, 1, true}, {false, 0, true}, {false, 0, false}};
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    Render();
    EXPECT_EQ(HasGrey(Screen()), frames[i].blurredOnScreen) << "frame " << i;
    EXPECT_EQ(BlurUtils::CountDown, frames[i].countDownAfter) << "frame " << i;
    EXPECT_EQ(BlurUtils::GetBlurResult() != nullptr, frames[i].resultKept) << "frame " << i;
    if (i == 2) {
      ASSERT_NE(BlurUtils::GetBlurResult(), nullptr);
      EXPECT_TRUE(HasGrey(gfx::Device::ReadPixels(BlurUtils::GetBlurResult())))
          << "the result keeps the blurred image of the last requested frame";
    }
  }
}

TEST_F(SceneBlur, TheInterfaceDrawsOnTheScreenInSharpAndBlurredFrames) {
  EdgeScene();
  AddQuad("button", {0, 0, 1, 1}, {2.5f, 2.0f, 5}, 1.0f, engine::LayerNames::NameToLayer("UI"));
  // A count of 2 gives one blurred frame and then a sharp one, the two names in the loop.
  BlurUtils::CountDown = 2;
  for (const char* frame : {"blurred", "sharp"}) {
    Render();
    EXPECT_TRUE(ColorNear(Pixel(Screen(), 60, 56), {0, 0, 1, 1})) << frame;
  }
  ASSERT_NE(BlurUtils::GetBlurResult(), nullptr);
  EXPECT_FALSE(
      ColorNear(Pixel(gfx::Device::ReadPixels(BlurUtils::GetBlurResult()), 60, 56), {0, 0, 1, 1}))
      << "the interface stays out of the blurred scene";
}

TEST_F(SceneBlur, TheResultSurvivesTheRequestWhenNotReleased) {
  EdgeScene();
  BlurUtils::releaseRT = false;
  // A count of 1 shows no blurred frame but still fills the result. The second Render is the one
  // that would release it if releaseRT were true.
  BlurUtils::CountDown = 1;
  Render();
  Render();
  ASSERT_NE(BlurUtils::GetBlurResult(), nullptr);
  EXPECT_EQ(BlurUtils::GetBlurResult()->name(), "Blur3DSceneResult");
  EXPECT_TRUE(HasGrey(gfx::Device::ReadPixels(BlurUtils::GetBlurResult())));
  // Setting the flag releases nothing by itself; the next Render does.
  BlurUtils::releaseRT = true;
  Render();
  EXPECT_EQ(BlurUtils::GetBlurResult(), nullptr) << "released at the next check";
}

TEST_F(SceneBlur, TheSettingBlursEveryFrameWithoutCountingDown) {
  EdgeScene();
  asset().blur3DSceneSetting.enabled = true;
  for (int frame = 0; frame < 3; ++frame) {
    Render();
    EXPECT_TRUE(HasGrey(Screen())) << "frame " << frame;
    // The count must stay at 0: a decrement here would make it negative.
    EXPECT_EQ(BlurUtils::CountDown, 0);
  }
}

TEST_F(SceneBlur, DrawsAndTemporariesOfThePyramid) {
  EdgeScene();
  struct Case {
    // Each level has four ids, so n levels take 4n temporaries. The draws fit two per level on the
    // way down and two per level but the smallest on the way up: for 3 levels 6 + 4 = 10, for 1
    // level 2 + 0 = 2.
    int iteration, blurDraws, temporaries;
  } cases[] = {{1, 2, 4}, {3, 10, 12}};
  for (const Case& c : cases) {
    asset().blur3DSceneSetting.iteration = c.iteration;
    BlurUtils::CountDown = 2;
    gfx::Trace::Clear();
    Render();
    EXPECT_EQ(Draws("DualGaussianBlur/Blur"), c.blurDraws) << "iteration " << c.iteration;
    EXPECT_EQ(Draws("DualGaussianBlur/Final"), 1) << "iteration " << c.iteration;
    int gets = 0, releases = 0;
    // rfind with position 0 tests for a prefix, so the result texture and other temporaries are
    // not counted.
    for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::GetTemporary))
      gets += e.what.rfind("_BlurMip", 0) == 0 ? 1 : 0;
    for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::ReleaseTemporary))
      releases += e.what.rfind("_BlurMip", 0) == 0 ? 1 : 0;
    EXPECT_EQ(gets, c.temporaries) << "iteration " << c.iteration;
    EXPECT_EQ(releases, c.temporaries) << "iteration " << c.iteration;
    EXPECT_EQ(gfx::TemporaryPool::stats().live, 1) << "only the result is left";
  }
}

TEST_F(SceneBlur, ASecondCameraBlursAtItsOwnSize) {
  AddCamera("big", 0);
  gfx::Camera* small = AddCamera("small", 1);
  small->SetRect({0, 0, 0.5f, 0.5f});
  BlurUtils::CountDown = 4;
  Render();
  std::vector<std::string> firstLevels;
  // The detail text starts with the size, up to the first space. The first down level has the
  // camera's own size: 64 x 64 for the whole screen, 32 x 32 for the half-size rectangle.
  for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::GetTemporary))
    if (e.what == "_BlurMipDownH0") firstLevels.push_back(e.detail.substr(0, e.detail.find(' ')));
  EXPECT_EQ(firstLevels, (std::vector<std::string>{"64x64", "32x32"}));
  ASSERT_NE(BlurUtils::GetBlurResult(), nullptr);
  // Both cameras write the same result, so it is left at the size of the one drawn last.
  EXPECT_EQ(BlurUtils::GetBlurResult()->width(), 32);
  EXPECT_EQ(BlurUtils::CountDown, 2) << "each camera that blurs consumes one";
}

TEST_F(SceneBlur, SettingsOutsideTheTableAreClampedWithALogLine) {
  posttest::LogCapture log;
  EdgeScene();
  asset().blur3DSceneSetting.iteration = 99;
  asset().blur3DSceneSetting.downScale = -2;
  // With 2 the single frame below is a blurred one; with 1 the screen would be sharp and the last
  // check would fail.
  BlurUtils::CountDown = 2;
  Render();
  EXPECT_EQ(log.Count("iteration 99 is above 16; it is used as 16"), 1) << log.Dump();
  EXPECT_EQ(log.Count("downScale -2 is below 1; it is used as 1"), 1) << log.Dump();
  EXPECT_TRUE(HasGrey(Screen()));
}

// A flat image stays flat only if the filter weights add up to one and samples at the border bring
// in no other colour. Every pixel is checked, borders included.
TEST_F(SceneBlur, OfAConstantImageIsConstant) {
  AddCamera("cam", 0);
  const gfx::FloatImage out =
      BlurDirect([](int, int) { return gfx::Color(0.25f, 0.5f, 0.75f, 1); }, 3);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const float* p = out.At(x, y);
      ASSERT_TRUE(ColorNear({p[0], p[1], p[2], p[3]}, {0.25f, 0.5f, 0.75f, 1}, 1e-3f))
          << "at " << x << ", " << y;
    }
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0) << "the pyramid is released";
}

// A single pixel has no centred place once the image is halved, so the case with three levels uses
// a 2 x 2 block across the middle line, which stays symmetric at 16 and 8 pixels.
TEST_F(SceneBlur, OfAnImpulseIsSymmetric) {
  AddCamera("cam", 0);
  struct Case {
    const char* name;
    int iteration;
    std::function<gfx::Color(int, int)> image;
    float centre;  // the mirror axis, in pixels
  } cases[] = {
      {"one level, one pixel", 1,
       [](int x, int y) { return gfx::Color(x == 16 && y == 16 ? 1.0f : 0.0f); }, 16.0f},
      {"three levels, a centred 2 x 2 block", 3,
       [](int x, int y) {
         return gfx::Color((x == 15 || x == 16) && (y == 15 || y == 16) ? 1.0f : 0.0f);
       },
       15.5f},
  };
  for (const Case& c : cases) {
    const gfx::FloatImage out = BlurDirect(c.image, c.iteration);
    auto at = [&out](int x, int y) { return out.At(x, 31 - y)[0]; };  // rows top-down
    // Twice the axis, so that cx - x is the mirrored pixel: 32 - x for the axis 16, 31 - x for
    // 15.5. With 32, pixel 0 has no partner inside the image and is skipped.
    const int cx = static_cast<int>(c.centre * 2.0f);
    float peak = 0.0f;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int mx = cx - x, my = cx - y;
        if (mx < 0 || mx > 31 || my < 0 || my > 31) continue;
        ASSERT_NEAR(at(x, y), at(mx, y), 2e-3f) << c.name << ": mirrored across x at " << x;
        ASSERT_NEAR(at(x, y), at(x, my), 2e-3f) << c.name << ": mirrored across y at " << y;
        peak = std::max(peak, at(x, y));
      }
    // 15.5 becomes 15, a pixel of the block. Two pixels further on, the input is black in both
    // cases, so any value there comes from the blur.
    const int near = static_cast<int>(c.centre);
    EXPECT_EQ(at(near, near), peak) << c.name << ": the peak stays at the impulse";
    EXPECT_LT(peak, 0.9f) << c.name << ": and is spread";
    EXPECT_GT(at(near + 2, near), 0.0f) << c.name;
  }
}

}  // namespace
