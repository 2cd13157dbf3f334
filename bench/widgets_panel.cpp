// A panel of 500 labels and sprites: rebuilding and drawing it, and a frame in which nothing
// changed (no geometry built, no heap allocation).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "widgets/UIAtlas.h"
#include "widgets/UILabel.h"
#include "widgets/UISprite.h"
#include "widgets/kit/AssetSource.h"
#include "widgets/kit/DynamicFont.h"
#include "widgets/kit/UIPanel.h"
#include "widgets/kit/UIRoot.h"

namespace {

constexpr int kScreenW = 1334, kScreenH = 750;

struct Scene {
  gfx::Camera* camera = nullptr;
  std::vector<widgets::kit::UIWidget*> widgets;
};

// 250 labels and 250 sliced sprites in rows over one panel, like a full inventory screen.
Scene Build() {
  engine::FrameLoop::ResetWorld();
  engine::FrameLoop::UseFixedStep(1.0 / 45.0);
  engine::EngineLog::SetConsole(false);
  std::string error;
  if (!gfx::Device::Start({kScreenW, kScreenH}, &error)) std::abort();
  gfx::Device::SetScreenSize(kScreenW, kScreenH);
  widgets::kit::AssetSource::ClearFolders();
  widgets::kit::AssetSource::AddFolder(WRENHOLD_SOURCE_DIR "/content/ui");
  Scene s;
  auto* root = widgets::kit::UIRoot::CreateHierarchy()->sceneObject();
  s.camera = root->transform().Find("Camera")->sceneObject()->GetComponent<gfx::Camera>();
  auto* panel = engine::SceneObject::Create("panel", root);
  panel->AddComponent<widgets::kit::UIPanel>();
  auto atlas = widgets::UIAtlas::Find("Atlas/zjm_skilldi");
  auto font = widgets::kit::DynamicFont::Find("Font/simhei");
  for (int i = 0; i < 250; ++i) {
    glm::vec3 at(-620.0f + (i % 25) * 50.0f, 330.0f - (i / 25) * 70.0f, 0.0f);
    auto* bg = engine::SceneObject::Create("slot", panel);
    bg->transform().SetLocalPosition(at);
    auto* sprite = bg->AddComponent<widgets::UISprite>();
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName("zjm_skilldi");
    sprite->SetType(widgets::UISprite::Type::Sliced);
    sprite->SetDimensions(48, 40);
    sprite->SetDepth(0);
    auto* text = engine::SceneObject::Create("count", bg);
    auto* label = text->AddComponent<widgets::UILabel>();
    label->SetTrueTypeFont(font);
    label->SetOverflow(widgets::UILabel::Overflow::ResizeFreely);
    label->SetFontSize(16);
    label->effectStyle = widgets::UILabel::Effect::Outline;
    label->SetDepth(1);
    label->SetText("物品" + std::to_string(i));
    s.widgets.push_back(sprite);
    s.widgets.push_back(label);
  }
  engine::FrameLoop::RunFrames(3);
  gfx::RenderCameras({&s.camera, 1});
  return s;
}

// Every widget changed (its colour), so all geometry is built again and drawn.
void BM_RebuildAndDrawPanel(benchmark::State& state) {
  Scene s = Build();
  float t = 0;
  for (auto _ : state) {
    t = t > 0.5f ? 0.0f : t + 0.01f;
    for (widgets::kit::UIWidget* w : s.widgets) w->SetColor({1, 1 - t, 1, 1});
    engine::FrameLoop::RunFrame();
    gfx::RenderCameras({&s.camera, 1});
    gfx::Device::Finish();
  }
  state.counters["widgets"] = static_cast<double>(s.widgets.size());
  engine::FrameLoop::ResetWorld();
}
BENCHMARK(BM_RebuildAndDrawPanel)->Unit(benchmark::kMillisecond);

// Nothing changed: the panel update builds no geometry and allocates nothing.
void BM_UnchangedFrame(benchmark::State& state) {
  Scene s = Build();
  auto& stats = widgets::kit::UIPanel::stats();
  stats = {};
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    long before = bench_support::Allocations();
    engine::FrameLoop::RunFrame();
    allocations += bench_support::Allocations() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["widget_fills"] = static_cast<double>(stats.widgetFills);
  state.counters["batch_fills"] = static_cast<double>(stats.drawCallFills);
  if (allocations != 0 || stats.widgetFills != 0 || stats.drawCallFills != 0)
    state.SkipWithError("an unchanged frame built geometry or allocated");
  engine::FrameLoop::ResetWorld();
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

// Drawing the unchanged panel through the engine's renderer (the driver included), and the
// heap allocations of the frame with its draw: operator new (ours: none) and the C allocator's
// (Mesa's software renderer mallocs as it draws).
void BM_DrawUnchangedPanel(benchmark::State& state) {
  Scene s = Build();
  engine::FrameLoop::SetRenderHook(gfx::RenderFrame);  // the panel's camera is the only one
  long allocations = 0, news = 0;
  for (auto _ : state) {
    const long before = bench_support::Allocations(), newsBefore = bench_support::NewAllocations();
    engine::FrameLoop::RunFrame();
    allocations += bench_support::Allocations() - before;
    news += bench_support::NewAllocations() - newsBefore;
    gfx::Device::Finish();
  }
  engine::FrameLoop::SetRenderHook(nullptr);
  const double frames = static_cast<double>(state.iterations());
  state.counters["new_per_frame"] = news / frames;
  state.counters["malloc_per_frame"] = (allocations - news) / frames;
  engine::FrameLoop::ResetWorld();
}
BENCHMARK(BM_DrawUnchangedPanel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
