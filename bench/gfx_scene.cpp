// Frames per second of the player's sample scene at 1334x750 headless, and the CPU time the
// graphics layer spends per draw apart from the GL calls it issues.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/Stats.h"
#include "platform/gfx/Texture.h"
#include "render/SceneBuilder.h"

// The player's sample scene, from its library.
#include "apps/wrenhold/SampleScene.h"

namespace {

bool StartDevice(benchmark::State& state, int width, int height) {
  std::string error;
  if (!gfx::Device::Start({width, height}, &error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  gfx::Device::SetScreenSize(width, height);
  engine::FrameLoop::ResetWorld();
  engine::FrameLoop::UseFixedStep(1.0 / 60.0);
  engine::FrameLoop::SetRenderHook(gfx::RenderFrame);
  return true;
}

void BM_SampleSceneFrame(benchmark::State& state) {
  if (!StartDevice(state, 1334, 750)) return;
  player::BuildSampleScene();
  engine::FrameLoop::RunFrames(3);  // variants compiled, temporaries made
  gfx::Device::Finish();
  gfx::Stats::Reset();
  for (auto _ : state) {
    engine::FrameLoop::RunFrame();
    gfx::Device::Finish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws_per_frame"] =
      static_cast<double>(gfx::Stats::current().draws) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SampleSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Many small cubes with a few materials drawn into a tiny target, so that rasterising costs
// nothing; the time outside the GL calls of the draws is the layer's (culling, sorting,
// variant and value look-ups, queueing).
void BM_LayerCpuPerDraw(benchmark::State& state) {
  if (!StartDevice(state, 64, 64)) return;
  const int count = static_cast<int>(state.range(0));
  auto* cube = gfx::Assets::Adopt(gfx::primitives::Cube(0.5f));
  std::vector<gfx::Material*> materials;
  for (int i = 0; i < 4; ++i)
    materials.push_back(render::LitMaterial({0.2f * i, 0.5f, 0.8f, 1.0f}, 0.5f));
  const int side = static_cast<int>(std::ceil(std::sqrt(count)));
  for (int i = 0; i < count; ++i)
    render::Shape("box", cube, materials[i % 4],
                  {(i % side - side / 2) * 0.8f, (i / side - side / 2) * 0.8f, 30.0f});
  auto* target = gfx::Assets::Adopt(std::make_unique<gfx::RenderTexture>(
      gfx::RenderTextureDescriptor(16, 16, gfx::RenderTextureFormat::ARGB32, 24), "bench"));
  auto* cam = render::AddCamera("Camera", glm::vec3(0.0f), {0, 0, 1});
  cam->SetTargetTexture(target);
  cam->SetClearFlags(gfx::CameraClearFlags::SolidColor);
  render::AddSun({0, 0, 1});
  gfx::RenderCameras({&cam, 1});
  gfx::Device::Finish();
  gfx::Stats::EnableSubmitTiming(true);
  gfx::Stats::Reset();
  double layer = 0.0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    gfx::RenderCameras({&cam, 1});
    layer += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    gfx::Device::Finish();
    state.ResumeTiming();
  }
  const auto& stats = gfx::Stats::current();
  gfx::Stats::EnableSubmitTiming(false);
  const double draws = static_cast<double>(stats.draws);
  state.counters["draws"] = draws / static_cast<double>(state.iterations());
  state.counters["layer_ns_per_draw"] = (layer - stats.submitSeconds) / draws * 1e9;
  state.counters["gl_ns_per_draw"] = stats.submitSeconds / draws * 1e9;
}
BENCHMARK(BM_LayerCpuPerDraw)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
