// The player's sample scene through the pipeline with the player's own settings: the cube's
// shadow darkens the ground where the sun puts it, and only there.
#include <gtest/gtest.h>

#include "LightTestSupport.h"
#include "SampleScene.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderSettings.h"
#include "render/InstallPipeline.h"
#include "render/TQRenderPipelineAsset.h"

namespace {

const std::string kSettings = std::string(WRENHOLD_SOURCE_DIR) + "/content/render/pipeline.json";

// The sample scene after three frames, with or without main-light shadows: the pixels where the
// main camera sees two ground points.
void SampleFrame(bool shadows, glm::vec3 shadowed, glm::vec3 lit, gfx::Color* atShadowed,
                 gfx::Color* atLit) {
  std::string error;
  gfx::DeviceOptions options;
  EXPECT_TRUE(gfx::Device::Start(options, &error)) << error;
  gfx::Device::SetScreenSize(320, 180);
  engine::EngineLog::SetConsole(false);
  engine::FrameLoop::ResetWorld();
  gfx::RenderSettings::Reset();
  EXPECT_TRUE(render::InstallPipeline(kSettings, &error)) << error;
  render::TQRenderPipelineAsset* asset = render::InstalledPipelineAsset();
  asset->mainLightShadowEnable = shadows;
  // The comparison is of lighting alone.
  asset->noPostEffect = true;
  player::BuildSampleScene();
  engine::FrameLoop::UseFixedStep(1.0 / 30.0);
  engine::FrameLoop::SetRenderHook(gfx::RenderFrame);
  engine::FrameLoop::RunFrames(3);
  engine::FrameLoop::SetRenderHook(nullptr);
  const gfx::Image shot = gfx::Device::ReadScreen();
  *atShadowed = lighttest::PixelAt(shot, gfx::Camera::main(), shadowed);
  *atLit = lighttest::PixelAt(shot, gfx::Camera::main(), lit);
  render::UninstallPipeline();
  engine::FrameLoop::ResetWorld();
  gfx::Device::SetScreenSize(64, 64);
  engine::EngineLog::SetConsole(true);
}

float Brightness(const gfx::Color& c) {
  return (c.r + c.g + c.b) / 3.0f;
}

TEST(SampleSceneShadows, TheCubeShadowsTheGroundBehindIt) {
  // Behind and left of the cube, which stands between this point and the sun; and a point in
  // front of it with nothing towards the sun.
  const glm::vec3 shadowed{-2.5f, 0.0f, 0.9f};
  const glm::vec3 lit{-2.5f, 0.0f, -1.5f};
  gfx::Color onShadowed, onLit, offShadowed, offLit;
  SampleFrame(true, shadowed, lit, &onShadowed, &onLit);
  SampleFrame(false, shadowed, lit, &offShadowed, &offLit);
  EXPECT_LT(Brightness(onShadowed), 0.8f * Brightness(offShadowed))
      << "in the shadow: " << Brightness(onShadowed) << " with shadows, " << Brightness(offShadowed)
      << " without";
  EXPECT_TRUE(lighttest::ColorNear(onLit, offLit)) << "no shadow in front of the cube";
}

}  // namespace
