// The debug window's cost per frame at 1334 x 750: the frame loop with the GUI host drawing over
// the engine's renderer, with the window minimized (the icon) and with the console open on
// 100 000 entries that collapse into a few rows, or on 100 000 distinct entries of one to five
// lines, each as a ratio to the same frame without the window, measured in the same run. Also
// the heap allocations of a frame with the icon.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "debug/DebugConsolePanel.h"
#include "debug/DebugTool.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StoredSettings.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gui/GuiHost.h"

namespace {
using Clock = std::chrono::steady_clock;
using RJFramework::DebugTool;

constexpr int kWidth = 1334, kHeight = 750;
constexpr int kConsoleEntries = 100000;
constexpr int kDistinctEntries = 20;  // what the collapsed list shows
constexpr int kBaselineFrames = 60;

// One player frame: the frame loop (render and GUI pass included) and the wait for the GPU.
double FrameSeconds(int frames) {
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    engine::FrameLoop::RunFrame();
    gfx::Device::Present();
  }
  gfx::Device::Finish();
  return std::chrono::duration<double>(Clock::now() - start).count() / frames;
}

bool SetUp(benchmark::State& state) {
  static bool started = [] {
    engine::EngineLog::SetConsole(false);
    engine::Application::SetFolders("/tmp/wrenhold-bench-debug-window/persistent",
                                    "/tmp/wrenhold-bench-debug-window/cache",
                                    "/tmp/wrenhold-bench-debug-window/data");
    engine::StoredSettings::Open("/tmp/wrenhold-bench-debug-window/settings.db");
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
  gui::GuiHost::Install();
  auto* cam = engine::SceneObject::Create("Main Camera")->AddComponent<gfx::Camera>();
  cam->SetMain(true);
  return true;
}

// Runs the state's frames with the window as `prepare` leaves it, then the same frames with the
// window hidden, and reports the ratio.
template <class Prepare>
void RunWindow(benchmark::State& state, Prepare prepare) {
  if (!SetUp(state)) return;
  DebugTool::SetVisible(true);
  DebugTool* tool = DebugTool::instance();
  prepare(*tool);
  FrameSeconds(10);  // glyphs in the atlas, lists settled
  long allocations = 0;
  double total = 0;
  for (auto _ : state) {
    long before = bench_support::NewAllocations();
    total += FrameSeconds(1);
    allocations += bench_support::NewAllocations() - before;
  }
  const double perFrame = total / static_cast<double>(state.iterations());
  DebugTool::SetVisible(false);
  FrameSeconds(5);
  long before = bench_support::NewAllocations();
  const double baseline = FrameSeconds(kBaselineFrames);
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
}

void BM_WindowMinimized(benchmark::State& state) {
  RunWindow(state, [](DebugTool&) {});
}
BENCHMARK(BM_WindowMinimized)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The console open (its first page) on a long session's errors, collapsed (as it starts).
void BM_ConsoleOpenOn100000CollapsedEntries(benchmark::State& state) {
  RunWindow(state, [](DebugTool& tool) {
    for (int i = 0; i < kConsoleEntries; ++i)
      tool.console()->OnLog("连接失败 " + std::to_string(i % kDistinctEntries), "at Net.Pump()",
                            engine::LogType::Error);
    tool.SetMinimize(false);
  });
}
BENCHMARK(BM_ConsoleOpenOn100000CollapsedEntries)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same console on 100 000 distinct entries of one to five lines (nothing collapses), so the
// rows of several heights are found among all of them each frame.
void BM_ConsoleOpenOn100000EntriesOfMixedHeights(benchmark::State& state) {
  RunWindow(state, [](DebugTool& tool) {
    for (int i = 0; i < kConsoleEntries; ++i) {
      std::string text = "连接失败 " + std::to_string(i);
      for (int line = 0; line < i % 5; ++line) text += "\n  at Net.Pump() line " + std::to_string(line);
      tool.console()->OnLog(text, "at Net.Pump()", engine::LogType::Error);
    }
    tool.SetMinimize(false);
  });
}
BENCHMARK(BM_ConsoleOpenOn100000EntriesOfMixedHeights)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
