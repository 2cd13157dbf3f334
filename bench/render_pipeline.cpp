// The pipeline's own CPU time per camera per frame (from its begin-camera to its end-camera
// event: status, globals, culling and the recording of every pass, without the queue's GL work at
// submission), and the heap allocations of a steady frame, inside the cameras and in the whole
// render call, without a light and with a shadow-casting sun (the main-light pass at work).
// Target: no allocation of ours (operator new, and C allocator calls outside the GL driver);
// the render call's malloc count is the driver's (Mesa's software renderer mallocs as it draws).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderContext.h"
#include "render/InstallPipeline.h"
#include "render/KeywordIds.h"
#include "render/SceneBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;

gfx::Material* Material(const char* shader, const gfx::Color& color, int queue) {
  auto* m = gfx::Assets::Adopt(std::make_unique<gfx::Material>(gfx::Shader::Find(shader)));
  m->SetColor("_BaseColor", color);
  m->SetRenderQueue(queue);
  return m;
}

void BuildScene(int objects, bool sun) {
  auto* cube = gfx::Assets::Adopt(gfx::primitives::Cube(1.0f));
  const char* shaders[] = {"TQ/Scene/Lit", "TQ/Scene/Unlit", "TQ/Character/Toon"};
  const int queues[] = {2000, 2450, 3000};
  for (int i = 0; i < objects; ++i)
    render::Shape("object", cube, Material(shaders[i % 3], {0.8f, 0.4f, 0.2f, 1.0f}, queues[i % 3]),
                  {(i % 10) - 4.5f, (i / 10 % 10) - 4.5f, 12.0f + i / 100});
  if (sun) render::AddSun({-0.4f, -0.8f, 0.4f})->shadows = gfx::LightShadows::Soft;
  auto* main = engine::SceneObject::Create("Main Camera")->AddComponent<gfx::Camera>();
  main->SetClearFlags(gfx::CameraClearFlags::SolidColor);
  main->SetCullingMask(render::KeywordIds::Get().exceptUILayer);
  auto* ui = engine::SceneObject::Create("UI Camera")->AddComponent<gfx::Camera>();
  ui->SetDepth(1);
  ui->SetClearFlags(gfx::CameraClearFlags::Depth);
  ui->SetCullingMask(render::KeywordIds::Get().uiLayer);
}

void BM_PipelinePerCamera(benchmark::State& state) {
  engine::EngineLog::SetConsole(false);
  gfx::DeviceOptions options;
  options.width = 320;
  options.height = 180;
  if (!gfx::Device::Start(options)) {
    state.SkipWithError("no graphics device");
    return;
  }
  engine::FrameLoop::ResetWorld();
  std::string error;
  if (!render::InstallPipeline(std::string(WRENHOLD_SOURCE_DIR) + "/content/render/pipeline.json",
                               &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  BuildScene(static_cast<int>(state.range(0)), state.range(1) != 0);

  Clock::time_point cameraStart;
  long cameraNs = 0, cameraAllocs = 0, allocStart = 0, cameras = 0;
  bool calibrating = false;
  int begin = gfx::RenderPipelineManager::beginCameraRendering().Add(
      [&](gfx::RenderContext&, gfx::Camera*) {
        allocStart = bench_support::Allocations();
        cameraStart = Clock::now();
      });
  int end = gfx::RenderPipelineManager::endCameraRendering().Add([&](gfx::RenderContext&,
                                                                     gfx::Camera*) {
    if (calibrating) return;
    cameraNs +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - cameraStart).count();
    cameraAllocs += bench_support::Allocations() - allocStart;
    ++cameras;
  });
  // Raising an event copies its listeners: that is the measurement's cost, not the pipeline's,
  // and is taken off each camera's count (the end event) and the render call's (both events).
  calibrating = true;
  const long beforeEvent = bench_support::Allocations();
  gfx::RenderPipelineManager::endCameraRendering().Invoke(gfx::frameContext(), nullptr);
  const long eventAllocs = bench_support::Allocations() - beforeEvent;
  const long beforeBegin = bench_support::Allocations();
  gfx::RenderPipelineManager::beginCameraRendering().Invoke(gfx::frameContext(), nullptr);
  const long beginAllocs = bench_support::Allocations() - beforeBegin;
  calibrating = false;
  for (int i = 0; i < 5; ++i) gfx::RenderFrame();  // pools, variants and caches settle
  cameraNs = cameraAllocs = cameras = 0;

  long frameAllocs = 0, frameNews = 0;
  for (auto _ : state) {
    const long before = bench_support::Allocations(), newsBefore = bench_support::NewAllocations();
    gfx::RenderFrame();
    frameAllocs += bench_support::Allocations() - before;
    frameNews += bench_support::NewAllocations() - newsBefore;
  }
  gfx::RenderPipelineManager::beginCameraRendering().Remove(begin);
  gfx::RenderPipelineManager::endCameraRendering().Remove(end);
  const double frames = static_cast<double>(state.iterations());
  state.counters["pipeline_us/camera"] = cameras ? cameraNs / 1000.0 / cameras : 0.0;
  state.counters["allocs/frame(cameras)"] = (cameraAllocs - eventAllocs * cameras) / frames;
  state.counters["new/frame(render call)"] =
      (frameNews - (eventAllocs + beginAllocs) * cameras) / frames;
  state.counters["malloc/frame(render call)"] = (frameAllocs - frameNews) / frames;
  render::UninstallPipeline();
  engine::FrameLoop::ResetWorld();
}
BENCHMARK(BM_PipelinePerCamera)
    ->ArgNames({"objects", "sun"})
    ->ArgsProduct({{30, 300}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
