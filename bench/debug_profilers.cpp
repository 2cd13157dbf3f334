// One object-profiler snapshot and one memory-page sample over 100 000 live engine objects, each
// beside a plain walk of the same registry (every object's size summed) timed in the same run:
// the counter "x walk" is how many plain walks one sample costs.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "debug/profilers/DebugMemoryProfilerPanel.h"
#include "debug/profilers/DebugObjectProfilerPanel.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Texture.h"

namespace {

constexpr int kObjects = 100000;

// A game's mix: scene objects, textures, meshes, clips and objects of no shown kind; names
// repeat the way instances of one asset do.
struct LiveObjects {
  std::vector<std::unique_ptr<engine::Object>> owned;
  LiveObjects() {
    engine::FrameLoop::ResetWorld();
    owned.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
      const std::string name = "obj" + std::to_string(i % 5000);
      switch (i % 5) {
        case 0:
          engine::SceneObject::Create(name);
          break;
        case 1:
          owned.push_back(
              std::make_unique<gfx::Texture2D>(1 + i % 7, 1, gfx::TextureFormat::RGBA32, name));
          break;
        case 2:
          owned.push_back(std::make_unique<gfx::Mesh>(name));
          break;
        case 3:
          owned.push_back(std::make_unique<engine::AnimationClip>(name, (i % 90) / 30.0f));
          break;
        default:
          owned.push_back(std::make_unique<engine::Object>(name));
      }
    }
  }
  ~LiveObjects() { engine::FrameLoop::ResetWorld(); }
};

double PlainWalkSeconds() {
  constexpr int kRuns = 5;
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < kRuns; ++r) {
    std::size_t total = 0;
    for (engine::Object* o : engine::Objects::All()) total += o->RuntimeMemoryBytes();
    benchmark::DoNotOptimize(total);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRuns;
}

template <class Sample>
void Run(benchmark::State& state, Sample sample) {
  LiveObjects live;
  const double walk = PlainWalkSeconds();
  long allocations = 0;
  double seconds = 0;
  for (auto _ : state) {
    const long before = bench_support::NewAllocations();
    const auto start = std::chrono::steady_clock::now();
    sample();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += bench_support::NewAllocations() - before;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["allocs/sample"] = benchmark::Counter(allocations / n);
  state.counters["walk ms"] = benchmark::Counter(walk * 1000);
  state.counters["x walk"] = benchmark::Counter(seconds / n / walk);
}

void BM_ObjectProfilerSnapshot(benchmark::State& state) {
  Run(state, [] {
    RJFramework::DebugObjectProfilerPanel panel;
    panel.startupClock = [] { return 0.0; };
    panel.TakeSample();
    benchmark::DoNotOptimize(panel.timeSamples().back()->count);
  });
}
BENCHMARK(BM_ObjectProfilerSnapshot)->Unit(benchmark::kMillisecond);

void BM_MemoryPageSampleOfEveryObject(benchmark::State& state) {
  RJFramework::DebugMemoryProfilerPanel<engine::Object> page;
  Run(state, [&] {
    page.TakeSample();
    benchmark::DoNotOptimize(page.samples().size());
  });
}
BENCHMARK(BM_MemoryPageSampleOfEveryObject)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
