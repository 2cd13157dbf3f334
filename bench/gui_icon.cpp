// The debug window's minimized icon, a frame as the player runs it (1334x750, the GUI scaled to
// 720 units high): its cost beside the same frame without the GUI, and its heap allocations in
// a steady frame outside the renderer (none).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gui/GUI.h"
#include "platform/gui/GuiHost.h"

namespace {

constexpr int kScreenW = 1334, kScreenH = 750;
long renderAllocations = 0;  // the renderer's own, not the GUI's

// What the icon draws: a draggable window with a two-line bold caption rebuilt every pass into
// one reused buffer.
class Icon : public engine::Component {
 public:
  Icon() { text_.reserve(128); }
  void OnGui() override {
    gui::Gui::skin().label.fontSize = 18;
    gui::Gui::SetScale(engine::Screen::height() / 720.0f);
    rect_ = gui::Gui::Window(0, rect_, content_, "<b>DEBUG TOOL</b>");
  }

 private:
  void Draw() {
    gui::Gui::DragStrip({0, 0, 3.4028235e38f, 25});
    gui::Layout::Space(5);
    text_.clear();
    char line[64];
    std::snprintf(line, sizeof line, "<b>FPS:%02d MIN:%02d</b>\n", 60, 58);
    text_ += line;
    std::snprintf(line, sizeof line, "<b>Mono:%.2fMB</b>", 12.5);
    text_ += line;
    gui::Gui::SetTint({1, 235 / 255.f, 4 / 255.f, 1});
    gui::Layout::Button(text_, {gui::Layout::Height(60)});
    gui::Gui::SetTint({1, 1, 1, 1});
  }
  gui::Rect rect_{10, 10, 150, 95};
  std::string text_;
  std::function<void(int)> content_ = [this](int) { Draw(); };
};

void Start() {
  engine::FrameLoop::ResetWorld();
  engine::FrameLoop::UseFixedStep(1.0 / 30.0);
  engine::EngineLog::SetConsole(false);
  std::string error;
  if (!gfx::Device::Start({kScreenW, kScreenH}, &error)) std::abort();
  gfx::Device::SetScreenSize(kScreenW, kScreenH);
  engine::FrameLoop::SetRenderHook([] {
    long before = bench_support::NewAllocations();
    gfx::RenderFrame();
    renderAllocations += bench_support::NewAllocations() - before;
  });
  auto* camera = engine::SceneObject::Create("Camera")->AddComponent<gfx::Camera>();
  camera->SetClearFlags(gfx::CameraClearFlags::SolidColor);
}

double FrameSeconds(int frames) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    engine::FrameLoop::RunFrame();
    gfx::Device::Finish();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

// Each iteration: 20 frames with the icon, then 20 of the same frame with no GUI host.
void BM_IconFrameBesideBareFrame(benchmark::State& state) {
  Start();
  gui::GuiHost::Install();
  engine::SceneObject::Create("DebugTool")->AddComponent<Icon>();
  engine::FrameLoop::RunFrames(5);  // atlas, measures and ImGui's buffers warm up
  double withGui = 0, bare = 0;
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    long before = bench_support::NewAllocations(), beforeRender = renderAllocations;
    withGui += FrameSeconds(20);
    allocations += bench_support::NewAllocations() - before - (renderAllocations - beforeRender);
    frames += 20;
    state.PauseTiming();
    gui::GuiHost::Uninstall();
    bare += FrameSeconds(20);
    gui::GuiHost::Install();
    engine::FrameLoop::RunFrames(5);
    state.ResumeTiming();
  }
  state.counters["gui_frame_ms"] = withGui / state.iterations() * 1e3;
  state.counters["bare_frame_ms"] = bare / state.iterations() * 1e3;
  state.counters["ratio"] = withGui / bare;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  if (allocations != 0) state.SkipWithError("a steady icon frame allocated in the GUI pass");
  gui::GuiHost::Uninstall();
  engine::FrameLoop::ResetWorld();
}
BENCHMARK(BM_IconFrameBesideBareFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
