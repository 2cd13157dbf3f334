// What each lit object adds to the pipeline's frame: the player's sample scene with 0, 10, 100
// and 1000 extra small "Standard/Lit" cubes (8 materials cycling, all in view and casting
// shadows) at 1334x750, post-processing off and on (the shipped settings). Beside it, in the
// same run and in turn: the same frame with the extra cubes switched off, and an exact replay
// of the frame's own GL calls (whose picture must be the pipeline's).
// Counters: gl_calls of the steady frame, gl_calls_per_object over the frame with none,
// x_empty (the frame against the frame with none) and pipeline/replay.
#include <benchmark/benchmark.h>

#include "FrameMedians.h"
#include "GlRecorder.h"

#include <string>
#include <vector>

#include "apps/wrenhold/SampleScene.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Pipeline.h"
#include "render/InstallPipeline.h"
#include "render/SceneBuilder.h"
#include "render/TQRenderPipelineAsset.h"

namespace {

using benchutil::Clock;
using benchutil::Seconds;

constexpr int kWidth = 1334, kHeight = 750;
constexpr int kGrid = 32;  // slots on the ground in view of the sample camera, 32 x 32
constexpr int kMaterials = 8;

// `count` cubes under one parent, spread over the slots (a stride that visits every slot), so
// that 10 cubes stand apart as 1000 do.
engine::SceneObject* AddCubes(int count) {
  auto* root = engine::SceneObject::Create("Extra cubes");
  if (count == 0) return root;
  auto* cube = gfx::Assets::Adopt(gfx::primitives::Cube(1.0f));
  gfx::Material* materials[kMaterials];
  for (int m = 0; m < kMaterials; ++m)
    materials[m] = render::LitMaterial(
        {0.3f + 0.08f * m, 0.9f - 0.1f * m, 0.25f + 0.05f * (m % 3), 1.0f}, 0.1f * m);
  for (int i = 0; i < count; ++i) {
    const int slot = (i * 389) % (kGrid * kGrid);
    const glm::vec3 at{-3.0f + 6.0f * (slot % kGrid) / (kGrid - 1), 0.06f,
                       -1.0f + 7.0f * (slot / kGrid) / (kGrid - 1)};
    render::Shape("extra", cube, materials[i % kMaterials], at, glm::vec3(0.12f), root);
  }
  return root;
}

double TimedFrame() {
  const auto t = Clock::now();
  gfx::RenderFrame();
  gfx::Device::Finish();
  return Seconds(t);
}

void Settle() {
  for (int i = 0; i < 3; ++i) gfx::RenderFrame();
  gfx::Device::Finish();
}

// The GL calls of one steady frame; false when the frame made or deleted GL objects.
bool Record(glrec::Stream& stream) {
  glrec::Start(stream);
  gfx::RenderFrame();
  glrec::Stop();
  gfx::Device::Finish();
  return stream.unreplayable == 0;
}

void BM_AddedLitObjects(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool post = state.range(1) != 0;
  engine::EngineLog::SetConsole(false);
  std::string error;
  if (!gfx::Device::Start({kWidth, kHeight}, &error)) return state.SkipWithError(error.c_str());
  gfx::Device::SetScreenSize(kWidth, kHeight);
  engine::FrameLoop::ResetWorld();
  if (!render::InstallPipeline(WRENHOLD_SOURCE_DIR "/content/render/pipeline.json", &error))
    return state.SkipWithError(error.c_str());
  render::InstalledPipelineAsset()->noPostEffect = !post;
  player::BuildSampleScene();
  engine::SceneObject* extra = AddCubes(count);
  for (int i = 0; i < 2; ++i) Settle();  // variants, targets and pools settle

  glrec::Stream exact, empty;
  const bool steady = Record(exact);
  const gfx::Image picture = gfx::Device::ReadScreen();
  extra->SetActive(false);
  Settle();
  const bool emptySteady = Record(empty);
  extra->SetActive(true);
  Settle();
  if (!steady || !emptySteady)
    return state.SkipWithError("the recorded frame made or deleted GL objects: not steady");
  glrec::Replay(exact);
  gfx::Device::Finish();
  const int replayDifference = benchutil::MaxDifference(picture, gfx::Device::ReadScreen());
  if (replayDifference != 0)
    return state.SkipWithError("the replay draws another picture: a GL call is not recorded");

  // In turn, so that a busy machine slows each alike; switching the cubes is not timed.
  std::vector<double> frames, replays, emptyFrames;
  for (auto _ : state) {
    frames.push_back(TimedFrame());
    auto t = Clock::now();
    glrec::Replay(exact);
    gfx::Device::Finish();
    replays.push_back(Seconds(t));
    state.PauseTiming();
    extra->SetActive(false);
    TimedFrame();  // the first frame after a switch is not the one measured
    state.ResumeTiming();
    emptyFrames.push_back(TimedFrame());
    state.PauseTiming();
    extra->SetActive(true);
    TimedFrame();
    state.ResumeTiming();
  }
  const double f = benchutil::Median(frames), r = benchutil::Median(replays),
               e = benchutil::Median(emptyFrames);
  const double calls = static_cast<double>(exact.calls.size());
  const double emptyCalls = static_cast<double>(empty.calls.size());
  state.counters["frame_ms"] = f * 1e3;
  state.counters["empty_ms"] = e * 1e3;
  state.counters["replay_ms"] = r * 1e3;
  state.counters["x_empty"] = f / e;
  state.counters["pipeline/replay"] = f / r;
  state.counters["gl_calls"] = calls;
  state.counters["gl_calls_empty"] = emptyCalls;
  if (count > 0) state.counters["gl_calls_per_object"] = (calls - emptyCalls) / count;
  render::UninstallPipeline();
  engine::FrameLoop::ResetWorld();
}
BENCHMARK(BM_AddedLitObjects)
    ->ArgNames({"objects", "post"})
    ->ArgsProduct({{0, 10, 100, 1000}, {0, 1}})
    ->Iterations(20)  // medians of 20 frames of each kind
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
