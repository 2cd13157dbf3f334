// One frame of 10,000 components with empty updates, and the heap allocations a steady frame makes.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"

namespace {
struct Empty : engine::Component {
  void OnUpdate() override {}
};

void BM_FrameOfEmptyUpdates(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::FrameLoop::ResetWorld();
  engine::FrameLoop::UseFixedStep(1.0 / 45.0);
  // Each component gets an object of its own, so the per-component figure also carries whatever
  // the loop spends per object.
  for (int i = 0; i < count; ++i) engine::SceneObject::Create("o")->AddComponent<Empty>();
  engine::FrameLoop::RunFrames(3);  // starts done, lists settled

  long allocations = 0;
  for (auto _ : state) {
    // Read right around the frame, so allocations by the benchmark's own loop stay out of the sum.
    long before = bench_support::NewAllocations();
    engine::FrameLoop::RunFrame();
    allocations += bench_support::NewAllocations() - before;
  }
  // The cast keeps fractions: one allocation in four frames reads 0.25, not 0.
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  // Rate inverted gives CPU seconds per component update: a 100 us frame over 10,000 components
  // reads 1e-8, printed as 10n.
  state.counters["ns/component"] =
      benchmark::Counter(static_cast<double>(count) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  engine::FrameLoop::ResetWorld();
}
BENCHMARK(BM_FrameOfEmptyUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
