#include <gtest/gtest.h>

#include "support/Golden.h"

#include <cstdlib>
#include <filesystem>

#include "RenderTestSupport.h"
#include "SampleScene.h"
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Texture.h"
#include "render/InstallPipeline.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipelineAsset.h"

namespace {

// The golden picture was rendered by this test on the headless software device. A pixel matches
// when every channel is within kChannelTolerance of the golden one; the picture matches when no
// more than kMismatchShare of its pixels do not. On failure the picture and a diff (mismatches in
// red) are written next to the build for a look. WRENHOLD_UPDATE_GOLDEN=1 rewrites the golden.
constexpr int kWidth = 160, kHeight = 90;
constexpr int kChannelTolerance = 6;
constexpr double kMismatchShare = 0.002;

const std::string kGolden = std::string(WRENHOLD_FIXTURES) + "/render/sample_scene.png";
const std::string kSettings = std::string(WRENHOLD_SOURCE_DIR) + "/content/render/pipeline.json";

TEST(SampleScene, RendersThroughThePipelineLikeTheGolden) {
  std::string error;
  gfx::DeviceOptions options;
  ASSERT_TRUE(gfx::Device::Start(options, &error)) << error;
  gfx::Device::SetScreenSize(kWidth, kHeight);
  engine::EngineLog::SetConsole(false);
  engine::FrameLoop::ResetWorld();
  gfx::RenderSettings::Reset();
  ASSERT_TRUE(render::InstallPipeline(kSettings, &error)) << error;
  ASSERT_TRUE(render::InstalledPipelineAsset()->effectSetting) << "the profile it names";

  player::BuildSampleScene();
  engine::FrameLoop::UseFixedStep(1.0 / 30.0);
  engine::FrameLoop::SetRenderHook(gfx::RenderFrame);
  engine::FrameLoop::RunFrames(3);
  engine::FrameLoop::SetRenderHook(nullptr);
  gfx::Image shot = gfx::Device::ReadScreen();
  render::UninstallPipeline();
  engine::FrameLoop::ResetWorld();
  gfx::Device::SetScreenSize(64, 64);
  engine::EngineLog::SetConsole(true);

  auto result =
      testing_support::CompareWithGolden(shot, kGolden, kChannelTolerance, kMismatchShare,
                                         std::string(WRENHOLD_BINARY_DIR) + "/sample_scene_");
  if (result.rewritten) GTEST_SKIP() << "golden rewritten: " << kGolden;
  EXPECT_TRUE(result.match);
}

}  // namespace
