// The debug window's cost per frame at 1334 x 750: the player's frame of the sample scene through
// the render pipeline with the GUI host drawing over it, with the window minimized (the icon) and
// with the console open on 100 000 entries that collapse into a few rows, or on 100 000 distinct
// entries of one to five lines, each as a ratio to the same frame without the window, measured in
// the same run with the same wait for the GPU after every frame. Also the heap allocations of a
// frame with the icon.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "apps/wrenhold/SampleScene.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "debug/pages/DebugConsolePanel.h"
#include "debug/window/DebugTool.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StoredSettings.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gui/GuiHost.h"
#include "render/InstallPipeline.h"

namespace {
using Clock = std::chrono::steady_clock;
using RJFramework::DebugTool;

constexpr int kWidth = 1334, kHeight = 750;
constexpr int kConsoleEntries = 100000;
constexpr int kDistinctEntries = 20;  // what the collapsed list shows
constexpr int kBaselineFrames = 60;

// Player frames, each timed to the end of its GPU work: the frame loop (render and GUI pass
// included), the present and the wait for the GPU. Seconds per frame.
double FrameSeconds(int frames) {
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    engine::FrameLoop::RunFrame();
    gfx::Device::Present();
    gfx::Device::Finish();
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / frames;
}

// A busy machine slows single frames: the median moves with the frame, not with them.
double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

bool SetUp(benchmark::State& state) {
  static bool started = [] {
    engine::EngineLog::SetConsole(false);
    // Named for this process: two runs at once must not share their stored settings.
    static const std::string root = (std::filesystem::temp_directory_path() /
                                     ("wrenhold-bench-debug-window-" + std::to_string(::getpid())))
                                        .string();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
    });
    engine::Application::SetFolders(root + "/persistent", root + "/cache", root + "/data");
    engine::StoredSettings::Open(root + "/settings.db");
    engine::StoredSettings::DeleteAll();
    engine::StoredSettings::Save();
    if (!gfx::Device::Start({kWidth, kHeight, false})) return false;
    engine::Screen::SetSize(kWidth, kHeight);
    return true;
  }();
  if (!started) {
    state.SkipWithError("no graphics device");
    return false;
  }
  engine::FrameLoop::ResetWorld();
  engine::FrameLoop::UseFixedStep(1.0 / 45.0);
  engine::FrameLoop::SetRenderHook(gfx::RenderFrame);
  std::string error;
  if (!render::InstallPipeline(WRENHOLD_SOURCE_DIR "/content/render/pipeline.json", &error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  gui::GuiHost::Install();
  player::BuildSampleScene();
  return true;
}

// Runs the state's frames with the window as `prepare` leaves it, then frames with the window
// hidden, and reports the ratio of their medians.
template <class Prepare>
void RunWindow(benchmark::State& state, Prepare prepare) {
  if (!SetUp(state)) return;
  DebugTool::SetVisible(true);
  DebugTool* tool = DebugTool::instance();
  prepare(*tool);
  FrameSeconds(10);  // glyphs in the atlas, lists settled
  long allocations = 0;
  std::vector<double> frames;
  for (auto _ : state) {
    long before = bench_support::NewAllocations();
    const double seconds = FrameSeconds(1);
    allocations += bench_support::NewAllocations() - before;
    frames.push_back(seconds);
  }
  const double perFrame = Median(frames);
  DebugTool::SetVisible(false);
  FrameSeconds(5);
  std::vector<double> reference;
  reference.reserve(kBaselineFrames);
  long before = bench_support::NewAllocations();
  for (int i = 0; i < kBaselineFrames; ++i) reference.push_back(FrameSeconds(1));
  const double baseline = Median(reference);
  const double baselineAllocations =
      static_cast<double>(bench_support::NewAllocations() - before) / kBaselineFrames;
  state.counters["ms/frame"] = perFrame * 1000.0;
  state.counters["x_no_window"] = perFrame / baseline;
  // What the window adds to the frame's own allocations.
  state.counters["window_allocs/frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations()) -
      baselineAllocations;
  gui::GuiHost::Uninstall();
  engine::FrameLoop::ResetWorld();
  render::UninstallPipeline();
}

void BM_WindowMinimized(benchmark::State& state) {
  RunWindow(state, [](DebugTool&) {});
}
BENCHMARK(BM_WindowMinimized)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The console open (its first page) on a long session's errors, collapsed (as it starts).
void BM_ConsoleOpenOn100000CollapsedEntries(benchmark::State& state) {
  RunWindow(state, [](DebugTool& tool) {
    for (int i = 0; i < kConsoleEntries; ++i)
      tool.console()->OnLog("连接失败 " + std::to_string(i % kDistinctEntries), "at Net.Pump()",
                            engine::LogType::Error);
    tool.SetMinimize(false);
  });
}
BENCHMARK(BM_ConsoleOpenOn100000CollapsedEntries)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// The same console on 100 000 distinct entries of one to five lines (nothing collapses), so the
// rows of several heights are found among all of them each frame.
void BM_ConsoleOpenOn100000EntriesOfMixedHeights(benchmark::State& state) {
  RunWindow(state, [](DebugTool& tool) {
    for (int i = 0; i < kConsoleEntries; ++i) {
      std::string text = "连接失败 " + std::to_string(i);
      for (int line = 0; line < i % 5; ++line)
        text += "\n  at Net.Pump() line " + std::to_string(line);
      tool.console()->OnLog(text, "at Net.Pump()", engine::LogType::Error);
    }
    tool.SetMinimize(false);
  });
}
BENCHMARK(BM_ConsoleOpenOn100000EntriesOfMixedHeights)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
