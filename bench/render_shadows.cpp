// Frame time of the player's sample scene through the pipeline at 1334x750 headless, with the
// main light's cascaded shadows on and off (the player's settings otherwise). The run with
// shadows reports its time against the run without as "x_no_shadows".
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "render/InstallPipeline.h"
#include "render/TQRenderPipelineAsset.h"

// The player's sample scene, from its library.
#include "apps/wrenhold/SampleScene.h"

namespace {

double g_msWithoutShadows = 0.0;

void BM_SampleSceneShadows(benchmark::State& state) {
  const bool shadows = state.range(0) != 0;
  std::string error;
  if (!gfx::Device::Start({1334, 750}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  gfx::Device::SetScreenSize(1334, 750);
  engine::EngineLog::SetConsole(false);
  engine::FrameLoop::ResetWorld();
  const std::string settings = std::string(WRENHOLD_SOURCE_DIR) + "/content/render/pipeline.json";
  if (!render::InstallPipeline(settings, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  render::InstalledPipelineAsset()->mainLightShadowEnable = shadows;
  player::BuildSampleScene();
  engine::FrameLoop::UseFixedStep(1.0 / 60.0);
  engine::FrameLoop::SetRenderHook(gfx::RenderFrame);
  engine::FrameLoop::RunFrames(3);  // variants compiled, shadow map and targets made
  gfx::Device::Finish();

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    engine::FrameLoop::RunFrame();
    gfx::Device::Finish();
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  if (!shadows) g_msWithoutShadows = ms;
  if (shadows && g_msWithoutShadows > 0.0) state.counters["x_no_shadows"] = ms / g_msWithoutShadows;

  engine::FrameLoop::SetRenderHook(nullptr);
  render::UninstallPipeline();
  engine::FrameLoop::ResetWorld();
  engine::EngineLog::SetConsole(true);
}
// Without shadows first, so that the run with them can report the ratio.
BENCHMARK(BM_SampleSceneShadows)
    ->ArgName("shadows")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
