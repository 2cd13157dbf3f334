#include <gtest/gtest.h>

#include "support/Golden.h"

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
  auto result = testing_support::CompareWithGolden(
      shot, golden, kChannelTolerance, kMismatchShare,
      std::string(WRENHOLD_BINARY_DIR) + "/sample_scene_" + c.name + "_");
  if (result.rewritten) GTEST_SKIP() << "golden rewritten: " << golden;
  EXPECT_TRUE(result.match) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Profiles, SampleSceneGolden,
                         ::testing::Values(GoldenCase{"all_effects", 0}, GoldenCase{"blurred", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
