#include <gtest/gtest.h>

#include <cstdlib>

#include "SampleScene.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderSettings.h"
#include "render/BlurUtils.h"
#include "render/InstallPipeline.h"
#include "render/TQRenderPipelineAsset.h"

namespace {

// The sample scene through the demo settings whose profile turns every effect on, rendered on
// the headless software device. A pixel matches when every channel is within kChannelTolerance
// of the golden; a picture matches when at most kMismatchShare of its pixels do not. On a
// mismatch the picture and a diff (mismatches in red) are written into the build folder;
// WRENHOLD_UPDATE_GOLDEN=1 writes the goldens anew.
constexpr int kWidth = 160, kHeight = 90;
constexpr int kChannelTolerance = 6;
constexpr double kMismatchShare = 0.002;
const std::string kSettings =
    std::string(WRENHOLD_SOURCE_DIR) + "/content/render_post/pipeline.json";

struct GoldenCase {
  const char* name;
  int blurFrames;  // the 3D-scene blur requested for this many frames
};

class SampleSceneGolden : public ::testing::TestWithParam<GoldenCase> {};

gfx::Image RenderSample(int blurFrames) {
  std::string error;
  EXPECT_TRUE(gfx::Device::Start({kWidth, kHeight, false}, &error)) << error;
  gfx::Device::SetScreenSize(kWidth, kHeight);
  engine::EngineLog::SetConsole(false);
  engine::FrameLoop::ResetWorld();
  gfx::RenderSettings::Reset();
  EXPECT_TRUE(render::InstallPipeline(kSettings, &error)) << error;
  player::BuildSampleScene();
  render::BlurUtils::CountDown = blurFrames;
  engine::FrameLoop::UseFixedStep(1.0 / 30.0);
  engine::FrameLoop::SetRenderHook(gfx::RenderFrame);
  engine::FrameLoop::RunFrames(3);
  engine::FrameLoop::SetRenderHook(nullptr);
  gfx::Image shot = gfx::Device::ReadScreen();
  render::BlurUtils::CountDown = 0;
  render::UninstallPipeline();
  render::BlurUtils::ReleaseRenderTexture();
  engine::FrameLoop::ResetWorld();
  gfx::Device::SetScreenSize(64, 64);
  engine::EngineLog::SetConsole(true);
  return shot;
}

TEST_P(SampleSceneGolden, MatchesTheGolden) {
  const GoldenCase& c = GetParam();
  const std::string golden =
      std::string(WRENHOLD_FIXTURES) + "/render_post/sample_scene_" + c.name + ".png";
  const gfx::Image shot = RenderSample(c.blurFrames);
  std::string error;
  if (const char* update = std::getenv("WRENHOLD_UPDATE_GOLDEN"); update && *update == '1') {
    ASSERT_TRUE(gfx::SavePng(shot, golden, &error)) << error;
    GTEST_SKIP() << "golden rewritten: " << golden;
  }
  gfx::Image expected;
  ASSERT_TRUE(gfx::LoadPng(golden, &expected, &error)) << error;
  ASSERT_EQ(expected.width, shot.width);
  ASSERT_EQ(expected.height, shot.height);
  gfx::Image diff(shot.width, shot.height);
  int mismatches = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const std::uint8_t* a = shot.At(x, y);
      const std::uint8_t* b = expected.At(x, y);
      bool same = true;
      for (int k = 0; k < 4; ++k) same = same && std::abs(a[k] - b[k]) <= kChannelTolerance;
      std::uint8_t* d = diff.At(x, y);
      d[0] = same ? a[0] / 3 : 255;
      d[1] = same ? a[1] / 3 : 0;
      d[2] = same ? a[2] / 3 : 0;
      d[3] = 255;
      mismatches += same ? 0 : 1;
    }
  const int allowed = static_cast<int>(kMismatchShare * shot.width * shot.height);
  if (mismatches > allowed) {
    const std::string out = std::string(WRENHOLD_BINARY_DIR) + "/sample_scene_" + c.name + "_";
    gfx::SavePng(shot, out + "actual.png");
    gfx::SavePng(diff, out + "diff.png");
  }
  EXPECT_LE(mismatches, allowed) << c.name << ": the picture and a diff are in "
                                 << WRENHOLD_BINARY_DIR;
}

INSTANTIATE_TEST_SUITE_P(Profiles, SampleSceneGolden,
                         ::testing::Values(GoldenCase{"all_effects", 0}, GoldenCase{"blurred", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
